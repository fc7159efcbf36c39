#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWindow;

// Keeps stray input from acting, for the whole program:
// - a held-down Enter or Space (its auto-repeats) presses nothing and answers nothing;
// - the second press of a double click that lands on another window than the first (the
//   window that has just replaced the one clicked) is dropped with its release, so a double
//   click on START TEST cannot open a link of the wizard that appears under the pointer;
// - Enter on a focused push button presses it, in every window, as desktop users expect.
class InputGuard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InputGuard)

public:
    explicit InputGuard(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterMouse(QWindow *window, QEvent *event);
    static bool filterKey(QObject *watched, QEvent *event);

    QPointer<QWindow> m_lastPressWindow;
    QPointF m_lastPressPosition;
    quint64 m_lastPressTime = 0;
    int m_lastPressButton = 0;
    bool m_lastPressDropped = false;
    int m_droppedButtons = 0;
};
