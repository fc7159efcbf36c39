#pragma once

#include <QProxyStyle>

// The desktop's style, with one difference nobody sees: the overflow button that every menu bar
// and tool bar makes gets its icon from the style only when the button is first drawn. The
// style reads that icon from image files, which loads Qt's image-format plugins; the button
// shows only on a bar too narrow for its menus, so most runs never draw it.
class ProgramStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgramStyle)

public:
    // Takes over `base` (the application's style until now).
    explicit ProgramStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Makes this the application's style, over the one the application has chosen.
    static void install();
};
