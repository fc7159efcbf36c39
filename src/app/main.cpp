#include "Program.h"
#include "SingleInstanceGuard.h"
#include "common/AppIcon.h"
#include "common/AppInfo.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/RandomSource.h"
#include "history/HistoryStore.h"
#include "update/UpdateReminder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
const char usage[] = "Usage: lotuswheel [options]\n"
                     "A self-assessment of the seven chakras.\n"
                     "\n"
                     "Options:\n"
                     "  -h, --help     Show this help and exit.\n"
                     "  -v, --version  Show the version and exit.\n"
                     "\n"
                     "Qt's own options (-platform, -style, -session, ...) are accepted too.\n";

// The options Qt takes out of the command line when QApplication starts. They are known here
// so that the command line can be judged before there is any display: a wrong option is
// refused even on a machine with no desktop at all.
const char *const qtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qwindowgeometry",
                                          "qwindowicon",
                                          "qwindowtitle",
                                          "session",
                                          "style",
                                          "stylesheet",
                                          "display",
                                          "geometry",
                                          "title",
                                          "name",
                                          "visual",
                                          "ncols",
                                          "cmap",
                                          "qmljsdebugger",
                                          "inputstyle",
                                          "im"};
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Answers what needs no window: help, version and a command line that cannot be used. Returns
// the exit code when the program is to end here.
std::optional<int> answerCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform xcb); ours are -h and -v as well.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({help, version});
    for (const char *name : qtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    QString problem;
    if (!parser.parse(arguments))
        problem = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments()[0]);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "lotuswheel: %s\n\n%s", qPrintable(problem), usage);
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("lotuswheel %s\n", LOTUSWHEEL_VERSION);
        return 0;
    }
    return std::nullopt;
}

QString environment(const char *name)
{
    return qEnvironmentVariable(name);
}

// Qt's Wayland support is a plugin of its own package; it may be missing where the desktop is
// a Wayland one.
bool hasWaylandPlugin()
{
    QStringList folders = environment("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const QStringList platformFolders =
        environment("QT_QPA_PLATFORM_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (QString &folder : folders)
        folder += QStringLiteral("/platforms");
    for (const QString &folder : folders + platformFolders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// The compositor's socket: $WAYLAND_DISPLAY, relative to $XDG_RUNTIME_DIR unless absolute.
bool hasWaylandCompositor()
{
    const QString name = environment("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    const QString socket =
        QDir::isAbsolutePath(name) ? name : QDir(environment("XDG_RUNTIME_DIR")).filePath(name);
    return QFileInfo(socket).exists();
}

// Picks Wayland where it can be used and X11 (also XWayland) otherwise, unless the user chose a
// platform. Where neither can be used, QApplication would abort; the program says instead what
// is missing. Returns false when there is nothing to show a window on.
bool choosePlatform(const QStringList &arguments)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
        arguments.contains(QStringLiteral("-platform")) ||
        arguments.contains(QStringLiteral("--platform")))
        return true;
    const bool wayland = hasWaylandCompositor();
    const bool waylandUsable = wayland && hasWaylandPlugin();
    const bool x11 = !environment("DISPLAY").isEmpty();
    if (waylandUsable)
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    else if (x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (wayland)
        std::fputs("lotuswheel: cannot open a window on this Wayland desktop: the qt6-wayland "
                   "package is not installed and there is no X display (DISPLAY) either.\n",
                   stderr);
    else
        std::fputs("lotuswheel: no display to open a window on: neither WAYLAND_DISPLAY nor "
                   "DISPLAY names one.\n",
                   stderr);
    return waylandUsable || x11;
}
} // namespace

int main(int argc, char *argv[])
{
    // The command line is answered before anything needs a display.
    const QStringList arguments = argumentsOf(argc, argv);
    if (const std::optional<int> exitCode = answerCommandLine(arguments))
        return *exitCode;
    if (!choosePlatform(arguments))
        return 1;

    QApplication app(argc, argv);
    // Windows come and go between the stages; only EndProgram ends the process.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationDisplayName(QString());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.lotuswheel"));

    // The save dialogs keep their folders beside the reminder's setting.
    WidgetPrompts prompts(UpdateReminder::defaultSettingsName());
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
