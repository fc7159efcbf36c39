// Timings of the history store on real files in a temporary folder, each set against a bare
// SQLite operation of the same shape timed in the same process, measurement and anchor taking
// turns, so that a busy machine moves both and the ratio stays readable:
//
//   record      one finished 56-question run recorded (one transaction: the run, its seven
//               chakras, its 56 answers) into a history that grows by one run each time.
//               Anchor: one row inserted and committed on its own in a second file with the
//               same log and sync settings, the least any commit costs.
//   record at 3,650 runs   what the program does once a result is on screen: a fresh store
//               opens a history of ten years of daily runs (its checks of version and tables,
//               not of every page), records one run and closes. Anchor: a bare connection
//               with the same log settings opening a copy of that file, committing one row
//               and closing.
//   open+list   a history of 1,000 runs opened by a fresh store and listed, newest first.
//               Anchor: reading the same file's bytes.
//   check pages the once-a-day check of every page of the 3,650-run history; no goal.
//
//   bench_history [--runs N] [--rounds M]   (defaults 200 and 15)
//
// Prints tab-separated rows: measure, median, spread, anchor, anchor median, ratio, goal,
// verdict.

#include "common/RandomSource.h"
#include "history/HistoryStore.h"
#include "history/RunRecorder.h"
#include "history/SqliteConnection.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

#include "BenchTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A finished run with every chakra ticked, as the program records it.
RecordedRun wholeRun(int minute)
{
    modChakra run;
    run.LoadQuestionBank();
    std::array<bool, modChakra::ChakraCount> all;
    all.fill(true);
    run.selectChakras(all);
    ClockSeededRandom random;
    run.drawQuestionOrder(random, [] {});
    run.copyRunTexts();
    for (int p = 0; p < run.questionCount(); ++p)
        run.strAnswers[p] = p % 2 ? QStringLiteral("Yes") : QStringLiteral("No");
    Tallies scores{};
    ScoreTestRun(run, scores);
    const QDateTime endedAt(QDate(2026, 12, 13), QTime(0, 0).addSecs(60 * minute),
                            Qt::OffsetFromUTC, 3600);
    return recordedRunOf(run, scores, endedAt, QStringLiteral("1.95"));
}

bool fail(const char *what, const HistoryStore &store)
{
    std::fprintf(stderr, "bench_history: %s: %s\n", what, qPrintable(store.errorText()));
    return false;
}

bool benchRecord(const QTemporaryDir &dir, int runs)
{
    HistoryStore store(dir.filePath(QStringLiteral("record.sqlite")));
    if (store.open() != HistoryStore::Status::Ok)
        return fail("open", store);

    const QString anchorName = QStringLiteral("anchor");
    Series record, anchor;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), anchorName);
        db.setDatabaseName(dir.filePath(QStringLiteral("anchor.sqlite")));
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) ||
            !query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
            !query.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"))) {
            std::fprintf(stderr, "bench_history: the anchor's file could not be made\n");
            return false;
        }
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO t (x) VALUES (?)"));
        QElapsedTimer timer;
        for (int i = 0; i < runs; ++i) {
            const RecordedRun run = wholeRun(i);
            timer.start();
            const HistoryStore::Status status = store.record(run);
            record.push_back(ms(timer));
            if (status != HistoryStore::Status::Ok)
                return fail("record", store);

            timer.start();
            db.transaction();
            insert.addBindValue(i);
            insert.exec();
            db.commit();
            anchor.push_back(ms(timer));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(anchorName);
    row(QStringLiteral("record a 56-question run"), record, QStringLiteral("one-row commit"),
        anchor, 5);
    return true;
}

// A history of `count` runs, recorded one by one as the program would.
bool makeHistory(const QString &path, int count)
{
    HistoryStore store(path);
    if (store.open() != HistoryStore::Status::Ok)
        return fail("open", store);
    for (int i = 0; i < count; ++i) {
        if (store.record(wholeRun(i)) != HistoryStore::Status::Ok)
            return fail("record", store);
    }
    return true;
}

bool benchRecordWithOpen(const QTemporaryDir &dir, int rounds)
{
    constexpr int HistoryRuns = 3650;
    const QString path = dir.filePath(QStringLiteral("ten-years.sqlite"));
    const QString anchorPath = dir.filePath(QStringLiteral("ten-years-anchor.sqlite"));
    if (!makeHistory(path, HistoryRuns) || !QFile::copy(path, anchorPath))
        return false;
    const QString anchorName = QStringLiteral("anchor-open");
    Series record, anchor;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        const RecordedRun run = wholeRun(HistoryRuns + r);
        timer.start();
        {
            HistoryStore store(path);
            if (store.open() != HistoryStore::Status::Ok)
                return fail("open", store);
            if (store.record(run) != HistoryStore::Status::Ok)
                return fail("record", store);
        }
        record.push_back(ms(timer));

        timer.start();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), anchorName);
            db.setDatabaseName(anchorPath);
            QSqlQuery query(db);
            if (!db.open() || !SqliteConnection::keepLogOnClose(db) ||
                !query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
                !query.exec(QStringLiteral("BEGIN")) ||
                !query.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) "
                                           "VALUES ('anchor', '%1')")
                                .arg(r)) ||
                !query.exec(QStringLiteral("COMMIT"))) {
                std::fprintf(stderr, "bench_history: the anchor could not commit\n");
                return false;
            }
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(anchorName);
        anchor.push_back(ms(timer));
    }
    row(QStringLiteral("record a run, opening included, at 3,650 runs"), record,
        QStringLiteral("open, one-row commit, close"), anchor, 5);

    Series check, read;
    for (int r = 0; r < std::min(rounds, 5); ++r) {
        HistoryStore store(path);
        if (store.open() != HistoryStore::Status::Ok)
            return fail("open", store);
        timer.start();
        if (store.checkIntegrity(QDateTime::currentDateTime().addDays(r)) !=
            HistoryStore::Status::Ok)
            return fail("check", store);
        check.push_back(ms(timer));

        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll().isEmpty())
            return false;
        read.push_back(ms(timer));
    }
    row(QStringLiteral("check every page at 3,650 runs"), check,
        QStringLiteral("read the file's bytes"), read, 0);
    return true;
}

bool benchOpenAndList(const QTemporaryDir &dir, int rounds)
{
    constexpr int HistoryRuns = 1000;
    const QString path = dir.filePath(QStringLiteral("thousand.sqlite"));
    if (!makeHistory(path, HistoryRuns))
        return false;

    Series openList, anchor;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        timer.start();
        {
            HistoryStore store(path);
            if (store.open() != HistoryStore::Status::Ok)
                return fail("open", store);
            if (store.runs().size() != HistoryRuns) {
                std::fprintf(stderr, "bench_history: the history lists the wrong number of runs\n");
                return false;
            }
        }
        openList.push_back(ms(timer));

        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll().isEmpty())
            return false;
        anchor.push_back(ms(timer));
    }
    row(QStringLiteral("open and list 1,000 runs"), openList,
        QStringLiteral("read the file's bytes"), anchor, 0);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 200;
    int rounds = 15;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    return benchRecord(dir, runs) && benchRecordWithOpen(dir, std::max(rounds, 31)) &&
                   benchOpenAndList(dir, rounds)
               ? 0
               : 1;
}
