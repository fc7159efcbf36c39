#pragma once

// Waiting for what a user waits for: the first paint of the widgets that make up a window.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

// Counts the first paint event of each widget that `match` picks; onSeen runs at the first.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(std::function<bool(QObject *)> match, int expected = 1)
        : m_match(std::move(match)), m_expected(expected)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::function<void()> onSeen;
    bool seen() const { return !m_painted.isEmpty(); }
    bool done() const { return m_painted.size() >= m_expected; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted.contains(watched) && m_match(watched)) {
            m_painted.append(watched);
            if (m_painted.size() == 1 && onSeen)
                onSeen();
        }
        return false;
    }

private:
    std::function<bool(QObject *)> m_match;
    int m_expected;
    QList<QObject *> m_painted;
};

// Runs the event loop until every watched widget has been painted; the repaint they belong
// to is finished when processEvents returns.
inline void spinUntilPainted(const PaintWatch &watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.done()) {
        QCoreApplication::processEvents();
        if (limit.elapsed() > 10000) {
            std::fprintf(stderr, "bench: the expected paint never came\n");
            std::exit(1);
        }
    }
}

// Lets everything pending happen, deletions included, so one measurement does not pay for
// the last one's leftovers.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
