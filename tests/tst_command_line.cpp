// The real program's command line: what it answers, on which stream, with which exit code, all
// without a display. Each case runs the built binary with DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM unset, so a case that reached for a window would end in "no display" (exit
// 1) or an abort instead of its own answer.

#include "Version.h"

#include <QProcess>
#include <QTest>

class CommandLineTest final : public QObject
{
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
    void noDisplay_saysSoInOneLine();
};

namespace {
struct Outcome
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

Outcome run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(QStringLiteral(LOTUSWHEEL_BINARY), arguments);
    Outcome outcome;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.status = process.exitStatus();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}
} // namespace

void CommandLineTest::answer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Where the answer goes; the other stream stays empty.
    QTest::addColumn<bool>("onStdout");
    // What the answer starts with, and a line it also holds ("" for none).
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("alsoHolds");

    const QString usage = QStringLiteral("Usage: lotuswheel [options]\n");
    const QString version = QStringLiteral("lotuswheel " LOTUSWHEEL_VERSION "\n");
    auto row = [](const char *name, QStringList arguments, int exitCode, bool onStdout,
                  const QString &start, const QString &alsoHolds) {
        QTest::newRow(name) << arguments << exitCode << onStdout << start << alsoHolds;
    };
    row("--help", {QStringLiteral("--help")}, 0, true, usage, QStringLiteral("-v, --version"));
    row("-h", {QStringLiteral("-h")}, 0, true, usage, QStringLiteral("-h, --help"));
    row("--version", {QStringLiteral("--version")}, 0, true, version, QString());
    row("-v", {QStringLiteral("-v")}, 0, true, version, QString());
    // Qt's own options are taken as Qt's, not refused.
    row("Qt's options before --version",
        {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-platform"),
         QStringLiteral("offscreen"), QStringLiteral("-reverse"), QStringLiteral("--version")},
        0, true, version, QString());
    row("unknown long option", {QStringLiteral("--frobnicate")}, 2, false,
        QStringLiteral("lotuswheel: Unknown option 'frobnicate'.\n"), usage);
    row("unknown short option", {QStringLiteral("-x")}, 2, false,
        QStringLiteral("lotuswheel: Unknown option 'x'.\n"), usage);
    row("an argument", {QStringLiteral("result.rtf")}, 2, false,
        QStringLiteral("lotuswheel: Unexpected argument 'result.rtf'.\n"), usage);
    row("an argument after --help", {QStringLiteral("--help"), QStringLiteral("extra")}, 2, false,
        QStringLiteral("lotuswheel: Unexpected argument 'extra'.\n"), usage);
    row("Qt's option without its value", {QStringLiteral("-style")}, 2, false,
        QStringLiteral("lotuswheel: Missing value after '-style'.\n"), usage);
}

void CommandLineTest::answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, onStdout);
    QFETCH(QString, start);
    QFETCH(QString, alsoHolds);

    const Outcome outcome = run(arguments);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, exitCode);
    const QString answer = onStdout ? outcome.out : outcome.err;
    const QString other = onStdout ? outcome.err : outcome.out;
    QVERIFY2(answer.startsWith(start), qPrintable(answer));
    if (!alsoHolds.isEmpty())
        QVERIFY2(answer.contains(alsoHolds), qPrintable(answer));
    QVERIFY2(other.isEmpty(), qPrintable(other));
}

// With a good command line and nowhere to show a window, the program says so in one line and
// ends with 1 rather than aborting inside Qt.
void CommandLineTest::noDisplay_saysSoInOneLine()
{
    const Outcome outcome = run({});
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY(outcome.out.isEmpty());
    QVERIFY2(outcome.err.startsWith(QLatin1String("lotuswheel: no display")),
             qPrintable(outcome.err));
    QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
