#include "InputGuard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QWindow>

namespace {
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

InputGuard::InputGuard(QObject *parent) : QObject(parent) {}

bool InputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // Judged once per event, where the window system hands it to a window, before any
        // widget sees it.
        if (watched->isWindowType())
            return filterMouse(static_cast<QWindow *>(watched), event);
        return false;
    case QEvent::ShortcutOverride:
        // A held-down access key would press its button again and again. Claiming the
        // repeats as plain keys keeps them from firing the shortcut; nobody acts on them.
        if (isRepeat(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return filterKey(watched, event);
    default:
        return false;
    }
}

bool InputGuard::filterMouse(QWindow *window, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int button = int(mouse->button());
    if (event->type() == QEvent::MouseButtonRelease) {
        if (!(m_droppedButtons & button))
            return false;
        m_droppedButtons &= ~button;
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick)
        return m_droppedButtons & button;

    const QStyleHints *hints = QGuiApplication::styleHints();
    // A second press counts as one half of a double click when it follows the first as the
    // window system would pair them: soon, close by, with the same button. A press of a double
    // click dropped before does not start a new pair.
    const bool secondOfDouble =
        !m_lastPressDropped && button == m_lastPressButton &&
        mouse->timestamp() - m_lastPressTime < quint64(hints->mouseDoubleClickInterval()) &&
        QLineF(mouse->globalPosition(), m_lastPressPosition).length() <=
            hints->mouseDoubleClickDistance();
    // Menus open under the pointer by design; only a window that replaced another is judged.
    const bool drop = secondOfDouble && window != m_lastPressWindow && window->type() != Qt::Popup;
    m_lastPressWindow = window;
    m_lastPressPosition = mouse->globalPosition();
    m_lastPressTime = mouse->timestamp();
    m_lastPressButton = button;
    m_lastPressDropped = drop;
    if (drop)
        m_droppedButtons |= button;
    return drop;
}

bool InputGuard::filterKey(QObject *watched, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    const bool pressingKey = isEnter(key->key()) || key->key() == Qt::Key_Space;
    if (isRepeat(key))
        return pressingKey;
    if (event->type() != QEvent::KeyPress || !isEnter(key->key()))
        return false;
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // Enter on a focused push button presses it, as Space does. Buttons inside dialogs did so
    // already; the main windows' buttons did not. Keys go to the focused widget first, so a
    // button that receives one has the focus.
    auto *button = qobject_cast<QPushButton *>(watched);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool InputGuard::isRepeat(const QKeyEvent *key)
{
    if (key->isAutoRepeat())
        return true;
    // Events made up inside the program carry no time: only their flag can tell.
    const quint64 time = key->timestamp();
    if (time == 0)
        return false;
    // One event reaches this filter several times (the window, then each widget it
    // propagates to): the answer must stay the same each time it is asked.
    if (key->type() == QEvent::KeyRelease) {
        m_releasedAt.insert(key->key(), time);
        return false;
    }
    return m_releasedAt.value(key->key()) == time;
}
