// The history window on a long history: a file of 1,000 runs over about three years, from the
// construction of frmHistory (which opens the file and reads every run) through show() until
// both the list's viewport and the trend chart have had their first paint event and that
// repaint has finished. Offscreen, on a 1280x1024 screen.
//
// The anchor is a bare dialog of the same size with a tree of the same 1,000 rows of text
// (already in memory) and an empty widget below it, timed the same way in the same iterations:
// what is left over is the reading of the file and the chart.
//
//   bench_history_window [--iterations N] [--runs N]
//   bench_history_window --picture FILE.png [--runs N]   a picture of the window: four months of
//                                                       weekly runs, or N daily runs
//
// Prints one tab-separated row: measure, median, spread, anchor, anchor median, ratio, goal,
// verdict.

#include "common/ChakraTable.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/WindowContext.h"
#include "history/HistoryStore.h"
#include "history/frmHistory.h"

#include "BenchTable.h"
#include "PaintWatch.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// Nothing is asked while the window is timed; a question would be a fault of the benchmark.
class SilentPrompts final : public Prompts
{
public:
    int MsgBox(const QString &text, int) override
    {
        std::fprintf(stderr, "bench_history_window: unexpected message: %s\n", qPrintable(text));
        std::exit(1);
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return {};
    }
};

// Runs that drift as a user's might: every run tests a few chakras, and each chakra's tally
// moves by at most two from its last one. A fixed seed, so that every run of the benchmark
// reads the same file.
QList<RecordedRun> generatedRuns(int count, const QDateTime &last, qint64 secondsApart)
{
    quint32 state = 2463534242u;
    const auto next = [&state](int below) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % quint32(below));
    };
    std::array<int, ChakraTable::Count> tally{2, 4, 5, 3, 6, 4, 7};
    QList<RecordedRun> runs;
    for (int i = 0; i < count; ++i) {
        RecordedRun run;
        run.moment = last.addSecs(-secondsApart * (count - 1 - i) + next(3600)).toUTC();
        run.version = QStringLiteral("1.95");
        for (int c = 0; c < ChakraTable::Count; ++c) {
            if (next(7) >= 4 && !(c == ChakraTable::Count - 1 && run.chakras.isEmpty()))
                continue;
            tally[c] = std::clamp(tally[c] + next(5) - 2, 0, 8);
            run.chakras.append({c, tally[c], StateOfTally(qint16(tally[c]))});
            for (int q = 0; q < ChakraTable::QuestionsPerChakra; ++q)
                run.answers.append({c * 8 + q, QStringLiteral("Question %1?").arg(c * 8 + q),
                                    q < tally[c] ? QStringLiteral("Yes") : QStringLiteral("No")});
        }
        runs.append(run);
    }
    return runs;
}

bool fill(const QString &path, const QList<RecordedRun> &runs)
{
    HistoryStore store(path);
    if (store.open() != HistoryStore::Status::Ok)
        return false;
    for (const RecordedRun &run : runs) {
        if (store.record(run) != HistoryStore::Status::Ok)
            return false;
    }
    return true;
}

double openHistory(const HistoryContext &context)
{
    PaintWatch watch(
        [](QObject *watched) {
        const QObject *parent = watched->parent();
        return watched->objectName() == QLatin1String("chart") ||
               (parent && parent->objectName() == QLatin1String("lstRuns") &&
                watched->objectName() == QLatin1String("qt_scrollarea_viewport"));
        },
        2); // the list's viewport and the chart
    QElapsedTimer timer;
    timer.start();
    auto *window = new frmHistory(context);
    window->show();
    spinUntilPainted(watch);
    const double elapsed = ms(timer);
    window->close();
    settle();
    return elapsed;
}

double bareHistory(const QList<RecordedRun> &runs)
{
    QList<QStringList> rows;
    for (const RecordedRun &run : runs)
        rows.append({QLocale().toString(run.moment.toLocalTime(), QLocale::ShortFormat),
                     QStringLiteral("Root, Heart"), QStringLiteral("Root: Open, Heart: Open")});
    PaintWatch watch(
        [](QObject *watched) {
        const QObject *parent = watched->parent();
        return watched->objectName() == QLatin1String("bareChart") ||
               (parent && parent->objectName() == QLatin1String("bareList") &&
                watched->objectName() == QLatin1String("qt_scrollarea_viewport"));
        },
        2); // the list's viewport and the chart
    QElapsedTimer timer;
    timer.start();
    auto *dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *tree = new QTreeWidget(dialog);
    tree->setObjectName(QStringLiteral("bareList"));
    tree->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QList<QTreeWidgetItem *> items;
    for (const QStringList &row : std::as_const(rows))
        items.append(new QTreeWidgetItem(row));
    tree->addTopLevelItems(items);
    auto *chart = new QWidget(dialog);
    chart->setObjectName(QStringLiteral("bareChart"));
    layout->addWidget(tree, 3);
    layout->addWidget(chart, 4);
    dialog->resize(720, 540);
    dialog->show();
    spinUntilPainted(watch);
    const double elapsed = ms(timer);
    dialog->close();
    settle();
    return elapsed;
}

int takePicture(const QString &file, const HistoryContext &context, int runCount)
{
    // Weekly runs over four months, or daily ones when there are many.
    const qint64 apart = runCount > 18 ? 86400 : 7 * 86400;
    if (!fill(context.storePath, generatedRuns(runCount, QDateTime::currentDateTime(), apart)))
        return 1;
    auto *window = new frmHistory(context);
    window->show();
    settle();
    const bool saved = window->grab().save(file);
    window->close();
    settle();
    return saved ? 0 : 1;
}
} // namespace

int main(int argc, char *argv[])
{
    int iterations = 21;
    int runCount = 0;
    QString picture;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--iterations") == 0)
            iterations = std::max(1, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--runs") == 0)
            runCount = std::max(1, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--picture") == 0)
            picture = QString::fromLocal8Bit(argv[i + 1]);
    }
    const std::filesystem::path screen =
        std::filesystem::temp_directory_path() / "lotuswheel-bench-history-screen.json";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::ofstream(screen) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280,
                                 "height": 1024, "logicalDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(screen.c_str()));
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir dir;
    SilentPrompts prompts;
    const WindowContext window{prompts, [] {}};
    const SystemClock clock;
    const HistoryContext context{window, dir.filePath(QStringLiteral("history.sqlite")), clock};
    if (!picture.isEmpty())
        return takePicture(picture, context, runCount > 0 ? runCount : 18);
    if (runCount == 0)
        runCount = 1000;

    // About one run a day for three years.
    const QList<RecordedRun> runs = generatedRuns(runCount, QDateTime::currentDateTime(), 86400);
    if (!fill(context.storePath, runs)) {
        std::fprintf(stderr, "bench_history_window: the history could not be written\n");
        return 1;
    }
    constexpr int warmUp = 3;
    Series measured, anchor;
    for (int i = 0; i < warmUp + iterations; ++i) {
        const double m = openHistory(context);
        const double a = bareHistory(runs);
        if (i < warmUp)
            continue;
        measured.push_back(m);
        anchor.push_back(a);
    }
    row(QStringLiteral("history window: constructed, shown and painted (%1 runs)").arg(runCount),
        measured, QStringLiteral("bare dialog with the same rows in a tree, shown and painted"),
        anchor, 150);
    return 0;
}
