#pragma once

#include <QLabel>

// A label that acts on a left click, like the promotional and home-page labels of the forms.
// It also takes the keyboard focus by Tab and acts on Space or Enter, so no page is out of
// reach without a mouse; it shows a focus mark while it has the focus, and assistive
// technology sees it as a link (AccessibleLink).
class ClickableLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ClickableLabel(const QString &text, QWidget *parent = nullptr);

    // Acts as a click does.
    void click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A click needs its press here too: a release alone (the press went to a window that has
    // since gone) opens nothing.
    bool m_pressed = false;
};
