#include "ClickableLabel.h"

#include "AccessibleLink.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ClickableLabel::ClickableLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    AccessibleLink::installFactory();
    setCursor(Qt::PointingHandCursor);
    setWordWrap(true);
    setContentsMargins(2, 0, 2, 0); // room for the focus frame beside the text
    setTextFormat(Qt::PlainText);
    setText(text);
    setFocusPolicy(Qt::TabFocus); // after the text: see event()
    setAccessibleName(text);
    // The palette's link colour: the desktop's, or the designed blue on a fixed surface.
    setForegroundRole(QPalette::Link);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
}

void ClickableLabel::click()
{
    emit clicked();
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pressedHere = m_pressed;
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (pressedHere && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        click();
    QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

bool ClickableLabel::event(QEvent *event)
{
    if (event->type() != QEvent::Polish)
        return QLabel::event(event);
    // Polished as a label that takes the focus, QLabel would build and lay out a whole text
    // document for the text before the window shows; a link of plain text never needs one.
    setFocusPolicy(Qt::NoFocus);
    const bool handled = QLabel::event(event);
    setFocusPolicy(Qt::TabFocus);
    return handled;
}

void ClickableLabel::focusInEvent(QFocusEvent *event)
{
    // Not QLabel's, which would build that text document now; the focus mark is our own.
    QFrame::focusInEvent(event);
}

void ClickableLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A dotted frame round the text (not the whole, often much wider, label) in the link's
    // own colour: the style's focus frame is a faint grey that is easily missed on these forms.
    const QRect textRect = fontMetrics().boundingRect(
        contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1, Qt::DotLine));
    painter.drawRect(textRect.adjusted(-2, -1, 1, 0) & rect().adjusted(0, 0, -1, -1));
}
