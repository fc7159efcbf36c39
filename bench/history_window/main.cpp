// The history window on a long history: ten years of a run a day (3,650 runs), and ten years of
// ten runs a day (36,500), from the construction of frmHistory (which opens the file and reads
// every run) through show() until both the list's viewport and the trend chart have had their
// first paint event and that repaint has finished. Offscreen, on a 1280x1024 screen.
//
// The anchor is a bare dialog of the same size with a tree of the same rows of text (already in
// memory) and an empty widget below it, timed the same way in the same iterations: what is left
// over is the reading of the file, the list and the chart.
//
// The history of 36,500 runs takes a while to write; it is written once into the temporary
// folder and kept there for the next run of the benchmark (a setting in it says how many runs
// it holds, so a file that is not whole is written anew).
//
//   bench_history_window [--iterations N] [--runs N]
//   bench_history_window --picture FILE.png [--runs N]   a picture of the window: four months of
//                                                       weekly runs, or N daily runs
//
// Prints one tab-separated row per size: measure, median, spread, anchor, anchor median, ratio,
// goal, verdict.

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
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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

// Writes the runs as the program would, but in one transaction: thirty-six thousand commits
// would take minutes. The store creates the file and its schema first.
bool fill(const QString &path, const QList<RecordedRun> &runs)
{
    {
        HistoryStore store(path);
        if (store.open() != HistoryStore::Status::Ok)
            return false;
    }
    bool written = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        if (db.open() && db.transaction()) {
            QSqlQuery run(db), chakra(db), answer(db);
            run.prepare(
                QStringLiteral("INSERT INTO runs (moment, utc_offset, version) VALUES (?, ?, ?)"));
            chakra.prepare(QStringLiteral(
                "INSERT INTO chakras (run, chakra, tally, state) VALUES (?, ?, ?, ?)"));
            answer.prepare(QStringLiteral("INSERT INTO answers (run, position, question, text, "
                                          "answer) VALUES (?, ?, ?, ?, ?)"));
            written = true;
            for (const RecordedRun &r : runs) {
                run.addBindValue(r.moment.toUTC().toString(Qt::ISODateWithMs));
                run.addBindValue(r.utcOffsetSeconds);
                run.addBindValue(r.version);
                written = written && run.exec();
                const QVariant id = run.lastInsertId();
                for (const RecordedChakra &c : r.chakras) {
                    chakra.addBindValue(id);
                    chakra.addBindValue(c.chakra);
                    chakra.addBindValue(c.tally);
                    chakra.addBindValue(stateName(c.state));
                    written = written && chakra.exec();
                }
                for (int position = 0; position < r.answers.size(); ++position) {
                    const RecordedAnswer &a = r.answers[position];
                    answer.addBindValue(id);
                    answer.addBindValue(position);
                    answer.addBindValue(a.question);
                    answer.addBindValue(a.text);
                    answer.addBindValue(a.answer);
                    written = written && answer.exec();
                }
                if (!written)
                    break;
            }
            written = written && db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return written;
}

// Ten years of runs: one a day for 3,650, ten a day for 36,500.
qint64 secondsApart(int count)
{
    return qMax<qint64>(1, 3650LL * 86400 / count);
}

// The history of `count` runs over ten years at `path`: the one kept from an earlier run of the
// benchmark when it is whole, else written anew.
bool keptHistory(const QString &path, int count)
{
    const QString key = QStringLiteral("benchRunsOverTenYears");
    {
        HistoryStore store(path);
        if (QFile::exists(path) && store.open() == HistoryStore::Status::Ok &&
            store.setting(key) == QString::number(count))
            return true;
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    std::fprintf(stderr, "bench_history_window: writing a history of %d runs to %s\n", count,
                 qPrintable(path));
    if (!fill(path, generatedRuns(count, QDateTime::currentDateTime(), secondsApart(count))))
        return false;
    HistoryStore store(path);
    return store.open() == HistoryStore::Status::Ok &&
           store.setSetting(key, QString::number(count)) == HistoryStore::Status::Ok;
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

double openStore(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    HistoryStore store(path);
    if (store.open() != HistoryStore::Status::Ok || store.runs().isEmpty())
        std::exit(1);
    return ms(timer);
}

double bareHistory(const QList<QStringList> &rows)
{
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
    tree->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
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
    if (!picture.isEmpty()) {
        const HistoryContext context{window, dir.filePath(QStringLiteral("history.sqlite")), clock};
        return takePicture(picture, context, runCount > 0 ? runCount : 18);
    }

    const QList<int> sizes = runCount > 0 ? QList<int>{runCount} : QList<int>{3650, 36500};
    for (const int size : sizes) {
        const QString path = QString::fromStdString(
            (std::filesystem::temp_directory_path() /
             ("lotuswheel-bench-history-" + std::to_string(size) + ".sqlite"))
                .string());
        if (!keptHistory(path, size)) {
            std::fprintf(stderr, "bench_history_window: the history could not be written\n");
            return 1;
        }
        const HistoryContext context{window, path, clock};
        // The anchor's rows: the same number of dates, and texts as long as the window's.
        QList<QStringList> rows;
        for (const RecordedRun &run :
             generatedRuns(size, QDateTime::currentDateTime(), secondsApart(size)))
            rows.append({QLocale().toString(run.moment.toLocalTime(), QLocale::ShortFormat),
                         QStringLiteral("Root 4 Open, Heart 5 Open")});
        constexpr int warmUp = 3;
        Series measured, anchor, store;
        for (int i = 0; i < warmUp + iterations; ++i) {
            const double m = openHistory(context);
            const double a = bareHistory(rows);
            const double s = openStore(path);
            if (i < warmUp)
                continue;
            measured.push_back(m);
            anchor.push_back(a);
            store.push_back(s);
        }
        // Ten years of daily runs open in a tenth of a second; ten times as many in three times
        // that.
        row(QStringLiteral("history window: constructed, shown and painted (%1 runs)")
                .arg(QLocale(QLocale::English).toString(size)),
            measured, QStringLiteral("bare dialog with the same rows in a tree, shown and painted"),
            anchor, size <= 3650 ? 100 : 300);
        // The share of the file: the store opened (with its check) and every run listed, as the
        // window does first; no goal of its own, set against the whole window.
        row(QStringLiteral("  of which the store: opened and every run listed (%1 runs)")
                .arg(QLocale(QLocale::English).toString(size)),
            store, QStringLiteral("the history window as above"), measured, 0);
    }
    return 0;
}
