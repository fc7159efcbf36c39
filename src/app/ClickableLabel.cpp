#include "ClickableLabel.h"

#include "AccessibleLink.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

ClickableLabel::ClickableLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    AccessibleLink::installFactory();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAccessibleName(text);
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(linkPalette);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
}

void ClickableLabel::click() { emit clicked(); }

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

void ClickableLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The mark goes round the text rather than the whole (often much wider) label. The focus
    // only ever comes here by Tab (a click does not give it), so the mark is always wanted,
    // even by styles that draw it only after keyboard navigation.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(backgroundRole());
    const QRect textRect = fontMetrics().boundingRect(
        contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
    option.rect = textRect.adjusted(-2, -1, 2, 1) & rect();
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
