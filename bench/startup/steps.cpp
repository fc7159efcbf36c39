// Where start-up time goes: runs the program's start-up (the steps of main.cpp, with the same
// objects) or the bare window's, stamps each step with the monotonic clock, and after the
// first paint of the window prints one line of tab-separated "step=milliseconds" pairs and
// exits. The first step counts from BENCH_SPAWNED_NS, the monotonic time at which the caller
// spawned the process, so loading the libraries shows as its own step.
//
//   bench_startup_steps real|bare

#include "common/AppIcon.h"
#include "app/Program.h"
#include "common/Prompts.h"
#include "app/SingleInstanceGuard.h"
#include "common/RandomSource.h"
#include "quiz/frmMain.h"
#include "common/Clock.h"
#include "update/UpdateReminder.h"

#include <QApplication>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {
qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class Steps
{
public:
    Steps() : m_last(qEnvironmentVariableIsSet("BENCH_SPAWNED_NS")
                         ? qgetenv("BENCH_SPAWNED_NS").toLongLong()
                         : nowNs())
    {
    }
    void mark(const char *name)
    {
        const qint64 now = nowNs();
        m_line += QByteArray(name) + '=' + QByteArray::number(double(now - m_last) / 1e6, 'f', 3) + '\t';
        m_last = now;
    }
    void print() const { std::printf("%s\n", m_line.constData()); }

private:
    qint64 m_last;
    QByteArray m_line;
};

// Ends the process right after the window's first paint has been flushed.
class FirstPaint final : public QObject
{
public:
    FirstPaint(QWidget *window, Steps &steps) : m_window(window), m_steps(steps)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched == m_window) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_steps.mark("first paint");
                    m_steps.print();
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    Steps &m_steps;
    bool m_seen = false;
};
} // namespace

int main(int argc, char *argv[])
{
    Steps steps;
    steps.mark("libraries loaded");
    const bool real = argc > 1 && qstrcmp(argv[1], "real") == 0;
    QApplication app(argc, argv);
    steps.mark("QApplication");

    if (!real) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Bare Qt Widgets"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("A label, and two buttons below it."), &window));
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(new QPushButton(QStringLiteral("OK"), &window));
        buttons->addWidget(new QPushButton(QStringLiteral("Quit"), &window));
        layout->addLayout(buttons);
        steps.mark("window built");
        FirstPaint watch(&window, steps);
        window.show();
        steps.mark("show");
        return QApplication::exec();
    }

    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationDisplayName(QString());

    WidgetPrompts prompts;
    ClockSeededRandom random;
    SystemClock clock;
    SingleInstanceGuard guard(QStringLiteral("lotuswheel"));
    Program program({prompts, random, clock, [&guard] {
                         guard.release();
                         std::_Exit(0);
                     }});
    UpdateReminder reminder(prompts, clock, UpdateReminder::defaultSettingsName());
    const bool running = guard.anotherCopyIsRunning();
    steps.mark("single-instance lock");
    reminder.RemindOfUpdate();
    steps.mark("update reminder");
    frmMain *main = program.form<frmMain>();
    steps.mark("window built");
    FirstPaint watch(main, steps);
    program.StartProgram([running] { return running; }, [] {});
    steps.mark("show");
    // As main.cpp does: the icon once the first window is up.
    QTimer::singleShot(0, &app, [&steps] {
        QApplication::setWindowIcon(AppIcon::icon());
        steps.mark("window icon");
    });
    return QApplication::exec();
}
