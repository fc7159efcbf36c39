#pragma once

#include <QProxyStyle>

// The desktop's style, drawing the same pictures without loading Qt's image-format plugins for
// them. Qt reads a picture file by first asking every image-format plugin whether it reads the
// file's format, loading each (and the JPEG library with one), before it turns to its own PNG
// reader; the styles' pictures are all PNG files.
// - The overflow button that every menu bar and tool bar makes gets its icon from the style
//   only when the button is first drawn: it shows only on a bar too narrow for its menus.
// - The Fusion style draws a group box's frame from a picture, which is read here as PNG.
class ProgramStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgramStyle)

public:
    // Takes over `base` (the application's style until now).
    explicit ProgramStyle(QStyle *base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Makes this the application's style, over the one the application has chosen.
    static void install();

private:
    const QPixmap &groupBoxFrame() const;

    const bool m_fusion;
    mutable bool m_groupBoxFrameRead = false;
    mutable QPixmap m_groupBoxFrame;
};
