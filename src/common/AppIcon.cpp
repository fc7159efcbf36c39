#include "AppIcon.h"

#include "ChakraTable.h"

#include <QPainter>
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
    // One petal a chakra, in the chakra's colour, at the corners of a regular heptagon, the
    // first at the top: each petal's direction is the last one's turned by a seventh of a
    // turn. The cosine and sine of that turn are written out, so that painting the icon calls
    // nothing of the maths library, which the start-up would otherwise page in for it.
    static_assert(ChakraTable::Count == 7);
    constexpr double turnCos = 0.6234898018587336; // cos(2 pi / 7)
    constexpr double turnSin = 0.7818314824680298; // sin(2 pi / 7)
    QPointF direction(0, -1);
    for (int i = 0; i < ChakraTable::Count; ++i) {
        const QPointF at = centre + direction * ring;
        direction = QPointF(direction.x() * turnCos - direction.y() * turnSin,
                            direction.x() * turnSin + direction.y() * turnCos);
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
