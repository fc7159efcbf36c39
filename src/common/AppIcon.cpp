#include "AppIcon.h"

#include "ChakraTable.h"

#include <QPainter>
#include <QtMath>
#include <array>

namespace AppIcon {
QPixmap pixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    const double ring = size * 0.30;
    const double petal = size * 0.19;
    // One petal a chakra, in the chakra's colour.
    for (int i = 0; i < ChakraTable::Count; ++i) {
        const double angle = -M_PI / 2 + i * 2 * M_PI / ChakraTable::Count;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * ring;
        painter.setPen(QPen(QColor(60, 60, 60), qMax(1.0, size / 64.0)));
        painter.setBrush(ChakraTable::colour(i));
        painter.drawEllipse(at, petal, petal);
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, size * 0.14, size * 0.14);
    return pixmap;
}

QIcon icon()
{
    QIcon result;
    // Window sizes only: every size is painted and sent to the window system before the first
    // window shows; the desktop takes larger ones from the installed icon theme.
    for (int size : {16, 24, 32, 48, 64})
        result.addPixmap(pixmap(size));
    return result;
}
} // namespace AppIcon
