#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QKeyEvent;
class QWindow;

// Keeps stray input from acting, for the whole program:
// - a held-down Enter or Space (its auto-repeats) presses nothing and answers nothing; the
//   repeats are told apart by the window system's time stamps (isRepeat), not by the
//   auto-repeat flag alone, which Qt sets on X11 only when the next press was already queued;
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
    bool filterKey(QObject *watched, QEvent *event);
    bool isRepeat(const QKeyEvent *key);

    QPointer<QWindow> m_lastPressWindow;
    QPointF m_lastPressPosition;
    quint64 m_lastPressTime = 0;
    int m_lastPressButton = 0;
    bool m_lastPressDropped = false;
    int m_droppedButtons = 0;

    // Per key, the window system's time of its last release. X11 sends a held key as pairs of
    // a release and a press that share one time stamp, and Qt flags the pair as a repeat only
    // when the press was already queued as it read the release; a user's own next press
    // never shares the release's time.
    QHash<int, quint64> m_releasedAt;
};
