#include "ProgramStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QIconEngine>
#include <QImageReader>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>
#include <qdrawutil.h>

namespace {
// An icon that asks the base style for its picture the first time it is drawn or measured,
// and from then on is that icon.
class StyleIconOnDemand final : public QIconEngine
{
public:
    StyleIconOnDemand(QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The style always has a picture for the buttons this stands in for; asking the real
    // icon here would read it.
    bool isNull() override { return m_style.isNull(); }
    QString key() const override { return QStringLiteral("StyleIconOnDemand"); }
    QIconEngine *clone() const override { return new StyleIconOnDemand(*this); }

private:
    StyleIconOnDemand(const StyleIconOnDemand &) = default;

    const QIcon &icon()
    {
        if (!m_read) {
            m_read = true;
            if (m_style)
                m_icon = m_style->standardIcon(m_which, nullptr, m_widget);
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
    bool m_read = false;
    QIcon m_icon;
};
} // namespace

ProgramStyle::ProgramStyle(QStyle *base)
    : QProxyStyle(base), m_fusion(baseStyle()->name() == QLatin1String("fusion"))
{
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    if (element != PE_FrameGroupBox || !m_fusion || groupBoxFrame().isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's own drawing of the frame, from the same picture: below the title, or close to
    // the top when there is neither a title nor a check box.
    constexpr int topMargin = 3;
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    const int top =
        box && !box->isCheckable() && box->title().isEmpty()
            ? topMargin
            : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) +
                  topMargin;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6),
                      groupBoxFrame());
}

// Fusion's picture of a group box's frame, read once, when a frame is first drawn.
const QPixmap &ProgramStyle::groupBoxFrame() const
{
    if (!m_groupBoxFrameRead) {
        m_groupBoxFrameRead = true;
        QImageReader reader(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
            "png");
        reader.setAutoDetectImageFormat(false);
        m_groupBoxFrame = QPixmap::fromImage(reader.read());
    }
    return m_groupBoxFrame;
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    // The option is not kept: it lives only for this call. The base style reads the layout
    // direction from the application when it has none.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new StyleIconOnDemand(baseStyle(), standardIcon, widget));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void ProgramStyle::install()
{
    // The application has already made its style (the desktop's, or the one asked for on the
    // command line or in QT_STYLE_OVERRIDE); that one becomes the base, once.
    if (!qobject_cast<ProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle(QApplication::style()));
}
