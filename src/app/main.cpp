#include "Program.h"
#include "SingleInstanceGuard.h"
#include "common/AppIcon.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/RandomSource.h"
#include "history/HistoryStore.h"
#include "update/UpdateReminder.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Windows come and go between the stages; only EndProgram ends the process.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationDisplayName(QString());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Lotuswheel"));

    WidgetPrompts prompts;
    ClockSeededRandom random;
    SystemClock clock;
    SingleInstanceGuard guard(QStringLiteral("lotuswheel"));

    Program program({prompts, random, clock,
                     [&guard] {
                         // Nothing runs after this: no handler, no destructor. The setting is
                         // synced when written, so only the lock needs letting go.
                         guard.release();
                         std::fflush(nullptr);
                         std::_Exit(0);
                     },
                     HistoryStore::defaultPath()});
    UpdateReminder reminder(prompts, clock, UpdateReminder::defaultSettingsName());

    program.StartProgram([&guard] { return guard.anotherCopyIsRunning(); },
                         [&reminder] { reminder.RemindOfUpdate(); });
    // Painting the icon's sizes costs more than a tenth of a bare window's start; it is set
    // once the first window is up (the desktop entry names the icon meanwhile).
    QTimer::singleShot(0, &app, [] { QApplication::setWindowIcon(AppIcon::icon()); });
    return QApplication::exec();
}
