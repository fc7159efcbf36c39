// The history store against real SQLite files in a temporary folder, with the core library
// alone: what is recorded comes back whole and rebuilds the same document, a version-1 file
// opens as it is, damaged, hostile and newer files are recognised and never destroyed, a disk
// or a place that refuses writes is reported for what it is, and a file another program holds
// never makes the window wait.

#include "FileSizeLimit.h"
#include "FinishedRun.h"
#include "common/AppInfo.h"
#include "common/ChakraTable.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/RandomSource.h"
#include "document/DocumentText.h"
#include "history/HistoryStore.h"
#include "history/PendingRuns.h"
#include "history/RunRecorder.h"
#include "history/StoreFailure.h"
#include "history/StoredRun.h"
#include "result/ChakraCatalogue.h"
#include "run/modChakra.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::array<const char *, 3> Siblings{"-journal", "-wal", "-shm"};

// A run as the program ends it: the ticked chakras' questions drawn in a random order,
// answered, and scored.
RecordedRun endedRun(const std::array<bool, modChakra::ChakraCount> &ticked,
                     const QDateTime &endedAt, modChakra *tables = nullptr,
                     Tallies *tallies = nullptr, int answerShift = 0)
{
    // Matching answers per chakra, so that the tallies give every state; a shift gives
    // another run of the same chakras.
    const QList<int> matching{2, 5, 8, 0, 3, 6, 4};
    QList<int> keyed;
    for (int c = 0; c < modChakra::ChakraCount; ++c)
        keyed << (ticked[c] ? matching[(c + answerShift) % matching.size()] : -1);
    modChakra run;
    ClockSeededRandom random;
    const Tallies scores = finishRun(run, random, keyed);
    // Text beyond Latin-1 and SQL's own quote must come back as it went in.
    run.strAskedQuestions[0] += QStringLiteral(" \u2018it's\u2019 \u00fc \u0928");
    if (tables)
        *tables = run;
    if (tallies)
        *tallies = scores;
    return recordedRunOf(run, scores, endedAt, QStringLiteral("1.95"));
}

RecordedRun wholeRun(const QDateTime &endedAt)
{
    std::array<bool, modChakra::ChakraCount> all;
    all.fill(true);
    return endedRun(all, endedAt);
}

// Every field of a run in one text, so that a comparison names what differs.
QString dump(const RecordedRun &run)
{
    QString text = QStringLiteral("%1 %2 (time kind %3) %4 %5\n")
                       .arg(run.id)
                       .arg(run.moment.toString(Qt::ISODateWithMs))
                       .arg(int(run.moment.timeSpec()))
                       .arg(run.utcOffsetSeconds)
                       .arg(run.version);
    for (const RecordedChakra &c : run.chakras)
        text += QStringLiteral("chakra %1 %2 %3\n").arg(c.chakra).arg(c.tally).arg(int(c.state));
    for (const RecordedAnswer &a : run.answers)
        text += QStringLiteral("answer %1 [%2] %3\n").arg(a.question).arg(a.text, a.answer);
    return text;
}

QDateTime at(int hour, int minute, int offsetSeconds = 3600)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute, 30, 250), Qt::OffsetFromUTC,
                     offsetSeconds);
}

int modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A plain connection of the test's own to a file, for looking behind the store's back.
class Raw final
{
public:
    explicit Raw(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Raw()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Q_DISABLE_COPY_MOVE(Raw)

    bool exec(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        const bool ok = query.exec(statement);
        if (!ok)
            qWarning() << statement << query.lastError().text();
        return ok;
    }
    QStringList column(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        QStringList values;
        if (!query.exec(statement))
            qWarning() << statement << query.lastError().text();
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields.append(query.value(i).toString());
            values.append(fields.join(u'|'));
        }
        return values;
    }
    QString value(const QString &statement) { return column(statement).value(0); }

private:
    QString m_name = QStringLiteral("raw");
};

// Loads a file of SQL statements, each ending with ';' at the end of a line, into a fresh
// database, as the sqlite3 shell would.
bool loadSql(const QString &path, const QString &sqlPath)
{
    Raw raw(path);
    QString statement;
    for (const QString &line : QString::fromUtf8(bytesOf(sqlPath)).split(u'\n')) {
        if (line.startsWith(QLatin1String("--")))
            continue;
        statement += line + u'\n';
        if (line.endsWith(u';')) {
            if (!raw.exec(statement.trimmed().chopped(1)))
                return false;
            statement.clear();
        }
    }
    return statement.trimmed().isEmpty();
}

// A real history of several pages, closed, with its log gone into the file: the store leaves
// the log when it closes, a plain connection folds it in as SQLite does by default.
bool makeRealHistory(const QString &path, int runs)
{
    {
        HistoryStore store(path);
        if (store.open() != HistoryStore::Status::Ok)
            return false;
        for (int i = 0; i < runs; ++i) {
            if (store.record(wholeRun(at(6, i % 60))) != HistoryStore::Status::Ok)
                return false;
        }
    }
    Raw fold(path);
    return fold.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// The immutable flag, which stops root too: permissions do not.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Makes paths read-only for the life of the object, and writable again after.
class ReadOnly final
{
public:
    explicit ReadOnly(const QStringList &paths)
    {
        for (const QString &path : paths) {
            const bool done = ::geteuid() == 0
                                  ? setImmutable(path, true)
                                  : ::chmod(QFile::encodeName(path).constData(),
                                            QFileInfo(path).isDir() ? 0500 : 0400) == 0;
            if (!done)
                return;
            m_paths.append(path);
        }
        m_active = true;
    }
    ~ReadOnly()
    {
        for (const QString &path : m_paths) {
            if (::geteuid() == 0)
                setImmutable(path, false);
            else
                ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0700 : 0600);
        }
    }
    Q_DISABLE_COPY_MOVE(ReadOnly)
    bool isActive() const { return m_active; }

private:
    QStringList m_paths;
    bool m_active = false;
};

class FixedClock final : public Clock
{
public:
    QDateTime moment = at(6, 15);
    QDateTime now() const override { return moment; }
};

class KeptPrompts final : public Prompts
{
public:
    QStringList texts;
    int MsgBox(const QString &text, int) override
    {
        texts.append(text);
        return Ok;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return {};
    }
};

// A small file system of its own, as a disk that fills up: only root may mount one.
class SmallDisk final
{
public:
    explicit SmallDisk(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=512k,mode=0700") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    Q_DISABLE_COPY_MOVE(SmallDisk)
    bool isMounted() const { return m_mounted; }
    // Takes up every free byte with a file of its own.
    bool fill()
    {
        QFile filler(QFile::decodeName(m_folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }
    bool makeRoom()
    {
        return QFile::remove(QFile::decodeName(m_folder) + QStringLiteral("/filler"));
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Runs `work` in a child process as the ordinary user nobody (root ignores permissions) and
// returns its exit code, or -1 when the child could not become that user.
int asNobody(const std::function<int()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(255);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// Opens a file and reads all of it as the window would, then checks every page as the
// window does once a day: the first status that is not Ok.
HistoryStore::Status openAndReadAll(HistoryStore &store)
{
    if (const HistoryStore::Status status = store.open(); status != HistoryStore::Status::Ok)
        return status;
    for (const RecordedRun &run : store.runs())
        store.run(run.id);
    if (store.status() != HistoryStore::Status::Ok)
        return store.status();
    return store.checkIntegrity(QDateTime::currentDateTime());
}

int storedRuns(const QString &path)
{
    HistoryStore store(path);
    if (store.open() != HistoryStore::Status::Ok)
        return -1;
    return int(store.runs().size());
}

// The run of the frozen version-1 file: its moment, offset, chakras, and each question asked
// with its answer; the texts are those of the question bank.
struct FixtureRun
{
    QDateTime moment;
    int offset;
    QList<RecordedChakra> chakras;
    QList<int> order;
    QStringList answers;
};

RecordedRun recordedOf(const FixtureRun &fixture, const modChakra &bank)
{
    RecordedRun run;
    run.moment = fixture.moment;
    run.utcOffsetSeconds = fixture.offset;
    run.version = QStringLiteral("1.95");
    run.chakras = fixture.chakras;
    for (int p = 0; p < fixture.order.size(); ++p) {
        const int q = fixture.order[p];
        run.answers.append({q, bank.strQuestions[q], fixture.answers[p]});
    }
    return run;
}

} // namespace

class HistoryStoreTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordedRunOf_takesTheTickedChakrasAndTheAskedQuestions();
    void record_wholeRun_comesBackField_byField();
    void record_runAfterRun_logStaysShort();
    void storedRun_rebuildsTheSameDocument_data();
    void storedRun_rebuildsTheSameDocument();
    void runs_newestFirst_withoutAnswers();
    void runs_since_onlyThoseAtOrAfter();
    void remove_takesTheRunsWithTheirRows();
    void keepHistory_onByDefault_keptInTheFile();
    void newFile_privateFolderAndFiles();
    void open_logsAhead_withNormalSync_neverWaits();
    void open_frozenVersion1File_readsBackWhole();
    void open_newerFile_refusedAndUntouched();
    void open_badFile_unreadable_movedAsideWhole_data();
    void open_badFile_unreadable_movedAsideWhole();
    void read_impossibleValue_runLeftOutAndCounted_data();
    void read_impossibleValue_runLeftOutAndCounted();
    void moveAside_nameTaken_replacesNothing();
    void failure_sqliteCode_readOrWrite_data();
    void failure_sqliteCode_readOrWrite();
    void record_refusedWrite_writeFailed_data();
    void record_refusedWrite_writeFailed();
    void integrityCheck_oncePerDay();
    void recorder_heldFile_recordedOnceFree_loopKeepsTurning();
    void recorder_heldAtTheEnd_waitsBesideTheFile_addedAtNextOpen();
    void csvField_quotesOnlyWhatNeedsIt_data();
    void csvField_quotesOnlyWhatNeedsIt();
    void historyCsv_rowPerRunAndChakra();
    void defaultPath_lotuswheelFolder_whateverTheExecutable();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void HistoryStoreTest::initTestCase()
{
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

void HistoryStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void HistoryStoreTest::recordedRunOf_takesTheTickedChakrasAndTheAskedQuestions()
{
    modChakra tables;
    const RecordedRun run =
        endedRun({true, false, false, true, false, false, true}, at(6, 15), &tables);

    QCOMPARE(run.moment, at(6, 15));
    QCOMPARE(run.moment.timeSpec(), Qt::UTC);
    QCOMPARE(run.utcOffsetSeconds, 3600);
    QCOMPARE(run.version, QStringLiteral("1.95"));
    Tallies scores{};
    ScoreTestRun(tables, scores);
    QCOMPARE(run.chakras.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const int chakra = std::array{0, 3, 6}[i];
        QCOMPARE(run.chakras[i].chakra, chakra);
        QCOMPARE(run.chakras[i].tally, scores[chakra]);
        QCOMPARE(run.chakras[i].state, StateOfTally(scores[chakra]));
    }
    QCOMPARE(run.answers.size(), 24);
    for (int p = 0; p < 24; ++p) {
        QCOMPARE(run.answers[p].question, tables.intQuestionOrder[p]);
        QCOMPARE(run.answers[p].text, tables.strAskedQuestions[p]);
        QCOMPARE(run.answers[p].answer, tables.strAnswers[p]);
    }
}

void HistoryStoreTest::record_wholeRun_comesBackField_byField()
{
    RecordedRun run = wholeRun(at(6, 15));
    QCOMPARE(run.answers.size(), 56);
    QCOMPARE(run.chakras.size(), 7);
    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QCOMPARE(store.record(run), HistoryStore::Status::Ok);
    }
    // A fresh store reads what the first one wrote.
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const QList<RecordedRun> listed = store.runs();
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed[0].id != 0);
    run.id = listed[0].id;
    QCOMPARE(dump(store.run(run.id)), dump(run));
    QCOMPARE(store.run(run.id + 1).id, 0);
}

void HistoryStoreTest::record_runAfterRun_logStaysShort()
{
    // As the program records: a store of its own for each run, closed after it. Closing
    // leaves the log; once it has grown, a closing folds it into the file and empties it.
    const QString log = path() + QStringLiteral("-wal");
    qint64 longest = 0;
    bool emptied = false;
    for (int i = 0; i < 80; ++i) {
        {
            HistoryStore store(path());
            QCOMPARE(store.open(), HistoryStore::Status::Ok);
            QCOMPARE(store.record(wholeRun(at(6, i % 60))), HistoryStore::Status::Ok);
        }
        const qint64 size = QFileInfo(log).size();
        longest = std::max(longest, size);
        emptied = emptied || (i > 0 && size == 0);
    }
    QVERIFY(emptied);
    QVERIFY2(longest < 512 * 1024, qPrintable(QString::number(longest)));
    QCOMPARE(storedRuns(path()), 80);
}

void HistoryStoreTest::storedRun_rebuildsTheSameDocument_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("answerShift");
    QTest::newRow("Root alone") << 0b0000001 << 0;
    QTest::newRow("Heart and Crown") << 0b1001000 << 1;
    QTest::newRow("every other chakra") << 0b1010101 << 2;
    QTest::newRow("all seven") << 0b1111111 << 0;
    QTest::newRow("all seven, other answers") << 0b1111111 << 1;
}

void HistoryStoreTest::storedRun_rebuildsTheSameDocument()
{
    QFETCH(int, mask);
    QFETCH(int, answerShift);
    std::array<bool, modChakra::ChakraCount> ticked{};
    for (int c = 0; c < modChakra::ChakraCount; ++c)
        ticked[c] = (mask >> c) & 1;
    modChakra tables;
    Tallies scores{};
    const RecordedRun ended = endedRun(ticked, at(6, 15), &tables, &scores, answerShift);
    ChakraCatalogue catalogue;
    catalogue.Fill();
    const QList<StyledRun> original = documentTextRuns(tables, scores, catalogue);
    QVERIFY(!original.isEmpty());

    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QCOMPARE(store.record(ended), HistoryStore::Status::Ok);
    }
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const RecordedRun stored = store.run(store.runs().value(0).id);
    QVERIFY(stored.id != 0);
    modChakra rebuilt;
    Tallies rebuiltScores{};
    toRunTables(stored, rebuilt, rebuiltScores);
    const QList<StyledRun> composed = documentTextRuns(rebuilt, rebuiltScores, catalogue);
    QCOMPARE(composed.size(), original.size());
    for (qsizetype i = 0; i < original.size(); ++i)
        QCOMPARE(composed[i].text, original[i].text);
    QVERIFY(composed == original);
}

void HistoryStoreTest::runs_newestFirst_withoutAnswers()
{
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    // Recorded out of time order; the two at 07:00 (one of them written as 08:00 at +2 h)
    // are the same moment, the later recorded coming first.
    const QList<QDateTime> moments{at(6, 0), at(9, 0), at(7, 0), at(5, 0), at(8, 0, 7200)};
    for (const QDateTime &moment : moments)
        QCOMPARE(store.record(wholeRun(moment)), HistoryStore::Status::Ok);

    const QList<RecordedRun> runs = store.runs();
    QCOMPARE(runs.size(), 5);
    const QList<int> expected{1, 4, 2, 0, 3}; // indexes into moments
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(runs[i].moment, moments[expected[i]]);
        QCOMPARE(runs[i].utcOffsetSeconds, moments[expected[i]].offsetFromUtc());
        QCOMPARE(runs[i].chakras.size(), 7);
        QVERIFY(runs[i].answers.isEmpty());
    }
    QVERIFY(runs[1].id > runs[2].id);
}

void HistoryStoreTest::runs_since_onlyThoseAtOrAfter()
{
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const QList<QDateTime> moments{at(5, 0), at(6, 0), at(7, 0), at(8, 0)};
    for (const QDateTime &moment : moments)
        QCOMPARE(store.record(wholeRun(moment)), HistoryStore::Status::Ok);

    const auto momentsOf = [](const QList<RecordedRun> &runs) {
        QList<QDateTime> listed;
        for (const RecordedRun &run : runs)
            listed.append(run.moment);
        return listed;
    };
    // The same moment given in another zone: a run exactly at it is included.
    const QDateTime since = at(6, 0).toOffsetFromUtc(-5 * 3600);
    QCOMPARE(momentsOf(store.runs(since)), (QList<QDateTime>{at(8, 0), at(7, 0), at(6, 0)}));
    QCOMPARE(momentsOf(store.runs(at(8, 0).addMSecs(1))), QList<QDateTime>{});
    QCOMPARE(store.runs(QDateTime()).size(), 4);
    // Any list exports, not only the whole history.
    QCOMPARE(historyCsv(store.runs(at(8, 0))).count("\r\n"), 1 + 7);
}

void HistoryStoreTest::remove_takesTheRunsWithTheirRows()
{
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(store.record(wholeRun(at(6, i))), HistoryStore::Status::Ok);
    const QList<RecordedRun> before = store.runs();

    QCOMPARE(store.remove({before[0].id, before[2].id}), HistoryStore::Status::Ok);
    const QList<RecordedRun> after = store.runs();
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].id, before[1].id);
    QCOMPARE(store.run(before[0].id).id, 0);
    QCOMPARE(store.run(before[1].id).answers.size(), 56);

    // No chakra or answer of a removed run is left behind in the file.
    Raw raw(path());
    QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM chakras")), QStringLiteral("7"));
    QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM answers")), QStringLiteral("56"));
}

void HistoryStoreTest::keepHistory_onByDefault_keptInTheFile()
{
    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QVERIFY(store.keepHistory());
        QCOMPARE(store.setKeepHistory(false), HistoryStore::Status::Ok);
    }
    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QVERIFY(!store.keepHistory());
        QCOMPARE(store.setKeepHistory(true), HistoryStore::Status::Ok);
    }
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QVERIFY(store.keepHistory());
    // The program's other settings are elsewhere and stay as they were.
    QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("config"))));
}

void HistoryStoreTest::newFile_privateFolderAndFiles()
{
    // Whatever the umask lets through, the history is the user's alone.
    const mode_t savedMask = ::umask(0);
    const QString folder = m_dir->filePath(QStringLiteral("share/lotuswheel"));
    const QString file = folder + QStringLiteral("/history.sqlite");
    HistoryStore store(file);
    const HistoryStore::Status status = store.open();
    const HistoryStore::Status recorded = store.record(wholeRun(at(6, 15)));
    ::umask(savedMask);
    QCOMPARE(status, HistoryStore::Status::Ok);
    QCOMPARE(recorded, HistoryStore::Status::Ok);

    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(file), 0600);
    QCOMPARE(modeOf(file + QStringLiteral("-wal")), 0600);
    QCOMPARE(modeOf(file + QStringLiteral("-shm")), 0600);
}

void HistoryStoreTest::open_logsAhead_withNormalSync_neverWaits()
{
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    // The store's own connection, the only other one in this thread.
    const QStringList names = QSqlDatabase::connectionNames();
    QCOMPARE(names.size(), 1);
    QSqlQuery query(QSqlDatabase::database(names[0], false));
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(query.exec(QStringLiteral("PRAGMA synchronous")) && query.next());
    QCOMPARE(query.value(0).toInt(), 1); // NORMAL
    QVERIFY(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    // Another program's lock is reported at once, never waited for on the window's thread.
    QVERIFY(query.exec(QStringLiteral("PRAGMA busy_timeout")) && query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

void HistoryStoreTest::open_frozenVersion1File_readsBackWhole()
{
    // A history exactly as version 1 wrote it. Whatever the schema becomes, this file must
    // open with the current program and read back whole.
    QVERIFY(loadSql(path(), QFINDTESTDATA("fixtures/history-v1.sql")));
    modChakra bank;
    bank.LoadQuestionBank();
    const QList<FixtureRun> fixture{
        {QDateTime(QDate(2026, 6, 15), QTime(19, 5), Qt::UTC),
         19800,
         {{3, 3, ChakraState::Open}, {6, 3, ChakraState::Open}},
         {50, 27, 24, 55, 31, 49, 26, 52, 29, 48, 25, 53, 30, 51, 28, 54},
         {"No", "Yes", "Not Sure", "Yes", "No", "No", "Yes", "Not Sure", "Yes", "Yes", "No", "No",
          "Yes", "Not Sure", "Yes", "No"}},
        {QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC),
         3600,
         {{0, 4, ChakraState::Open}},
         {3, 0, 7, 5, 1, 6, 2, 4},
         {"Yes", "Yes", "No", "Not Sure", "No", "Yes", "Yes", "Yes"}},
    };

    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const QList<RecordedRun> runs = store.runs();
    QCOMPARE(store.unreadableRuns(), 0);
    QCOMPARE(runs.size(), fixture.size());
    for (qsizetype i = 0; i < fixture.size(); ++i) {
        RecordedRun expected = recordedOf(fixture[i], bank);
        expected.id = runs[i].id;
        QCOMPARE(dump(store.run(runs[i].id)), dump(expected));
        expected.answers.clear();
        QCOMPARE(dump(runs[i]), dump(expected));
    }
    QVERIFY(store.keepHistory());
    QCOMPARE(store.record(wholeRun(at(6, 15))), HistoryStore::Status::Ok);
    QCOMPARE(store.runs().size(), 3);
    Raw raw(path());
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")),
             QString::number(HistoryStore::SchemaVersion));
}

void HistoryStoreTest::open_newerFile_refusedAndUntouched()
{
    QVERIFY(makeRealHistory(path(), 1));
    {
        Raw raw(path());
        QVERIFY(raw.exec(
            QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::SchemaVersion + 1)));
    }
    const QByteArray bytes = bytesOf(path());
    QVERIFY(!bytes.isEmpty());
    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::TooNew);
        QVERIFY2(store.errorText().contains(QLatin1String("newer")), qPrintable(store.errorText()));
        QCOMPARE(store.record(wholeRun(at(6, 15))), HistoryStore::Status::TooNew);
        QCOMPARE(store.setKeepHistory(false), HistoryStore::Status::TooNew);
        QVERIFY(store.runs().isEmpty());
    }
    // Not a byte changed (a switch to the log would change the header) and nothing beside it.
    QCOMPARE(bytesOf(path()), bytes);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("history.sqlite")});
}

void HistoryStoreTest::open_badFile_unreadable_movedAsideWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("truncated database") << "truncated";
    QTest::newRow("damaged page") << "damaged";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("a folder at its place") << "folder";
    QTest::newRow("a table missing") << "missing table";
    QTest::newRow("a column added") << "extra column";
    QTest::newRow("a column's type changed") << "retyped column";
    QTest::newRow("an index missing") << "missing index";
    QTest::newRow("a key missing") << "missing key";
    QTest::newRow("a trigger added") << "trigger";
}

void HistoryStoreTest::open_badFile_unreadable_movedAsideWhole()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("text")) {
        QVERIFY(writeBytes(path(), "moment,chakra,tally,state\r\n2026-12-13,Root,3,Open\r\n"));
    } else if (kind == QLatin1String("random")) {
        QByteArray bytes(16384, Qt::Uninitialized);
        QRandomGenerator random(1234);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QVERIFY(writeBytes(path(), bytes));
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(makeRealHistory(path(), 20));
        QVERIFY(QFile::resize(path(), QFileInfo(path()).size() / 2));
    } else if (kind == QLatin1String("damaged")) {
        QVERIFY(makeRealHistory(path(), 20));
        QByteArray bytes = bytesOf(path());
        const qsizetype page = 4096;
        QVERIFY(bytes.size() > 8 * page);
        const qsizetype middle = bytes.size() / 2 / page * page;
        for (qsizetype i = middle; i < middle + page; ++i)
            bytes[i] = char(0xa5 ^ (i & 0xff));
        QVERIFY(writeBytes(path(), bytes));
    } else if (kind == QLatin1String("foreign")) {
        Raw raw(path());
        QVERIFY(raw.exec(QStringLiteral("CREATE TABLE notes (body TEXT)")));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("history.sqlite")));
    } else {
        // The same version number over other tables: what the tables are is checked, not
        // what the file says it is.
        QVERIFY(makeRealHistory(path(), 2));
        Raw raw(path());
        const QHash<QString, QStringList> changes{
            {QStringLiteral("missing table"), {QStringLiteral("DROP TABLE answers")}},
            {QStringLiteral("extra column"),
             {QStringLiteral("ALTER TABLE runs ADD COLUMN note TEXT")}},
            {QStringLiteral("retyped column"),
             {QStringLiteral("CREATE TABLE s2 (key TEXT PRIMARY KEY NOT NULL, value BLOB "
                             "NOT NULL)"),
              QStringLiteral("DROP TABLE settings"),
              QStringLiteral("ALTER TABLE s2 RENAME TO settings")}},
            {QStringLiteral("missing index"), {QStringLiteral("DROP INDEX runs_by_moment")}},
            {QStringLiteral("trigger"),
             {QStringLiteral("CREATE TRIGGER forget AFTER INSERT ON runs BEGIN "
                             "DELETE FROM runs WHERE id < new.id; END")}},
            {QStringLiteral("missing key"),
             {QStringLiteral("PRAGMA foreign_keys = OFF"),
              QStringLiteral("CREATE TABLE c2 (run INTEGER NOT NULL, chakra INTEGER NOT NULL "
                             "CHECK (chakra BETWEEN 0 AND 6), tally INTEGER NOT NULL, state TEXT "
                             "NOT NULL CHECK (state IN ('UnderActive', 'Open', 'OverActive')), "
                             "PRIMARY KEY (run, chakra)) WITHOUT ROWID"),
              QStringLiteral("INSERT INTO c2 SELECT * FROM chakras"),
              QStringLiteral("DROP TABLE chakras"),
              QStringLiteral("ALTER TABLE c2 RENAME TO chakras")}},
        };
        QVERIFY(changes.contains(kind));
        for (const QString &statement : changes.value(kind))
            QVERIFY(raw.exec(statement));
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
    }

    {
        HistoryStore store(path());
        QCOMPARE(openAndReadAll(store), HistoryStore::Status::Unreadable);
        QVERIFY(!store.errorText().isEmpty());
        QVERIFY2(store.errorText().contains(QDir::toNativeSeparators(path())),
                 qPrintable(store.errorText()));

        // SQLite's companions of the file, as a crash would leave them.
        for (const char *sibling : Siblings)
            QVERIFY(writeBytes(path() + QLatin1String(sibling), sibling));
        const QDir dir(m_dir->path());
        const QStringList entriesBefore = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(entriesBefore.size(), 4);
        const QByteArray main = bytesOf(path());

        const QString moved = store.moveAside();
        QVERIFY2(!moved.isEmpty(), qPrintable(store.errorText()));
        QCOMPARE(QFileInfo(moved).absolutePath(), QFileInfo(path()).absolutePath());
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^history-\\d{4}-\\d\\d-\\d\\dT\\d{6}(-\\d+)?\\.sqlite$"))
                     .match(QFileInfo(moved).fileName())
                     .hasMatch(),
                 qPrintable(moved));
        QVERIFY(!QFileInfo::exists(path()));
        QCOMPARE(QFileInfo(moved).isDir(), kind == QLatin1String("folder"));
        QCOMPARE(bytesOf(moved), main);
        for (const char *sibling : Siblings) {
            QVERIFY(!QFileInfo::exists(path() + QLatin1String(sibling)));
            QCOMPARE(bytesOf(moved + QLatin1String(sibling)), QByteArray(sibling));
        }
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);

        // The place is free again: a fresh history starts there.
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QCOMPARE(store.record(wholeRun(at(6, 15))), HistoryStore::Status::Ok);
    }
}

void HistoryStoreTest::read_impossibleValue_runLeftOutAndCounted_data()
{
    // Each statement spoils the second of three runs, as a hostile or damaged file might
    // (its checks ignored); `listed`: whether the run still shows in the list, where its
    // answers are not read.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("listed");
    const QString chakra = QStringLiteral("UPDATE chakras SET %1 WHERE run = 2 AND chakra = 0");
    QTest::newRow("chakra -1") << chakra.arg(QLatin1String("chakra = -1")) << false;
    QTest::newRow("chakra 7") << chakra.arg(QLatin1String("chakra = 7")) << false;
    QTest::newRow("chakra 99") << chakra.arg(QLatin1String("chakra = 99")) << false;
    QTest::newRow("chakra 2^31-1") << chakra.arg(QLatin1String("chakra = 2147483647")) << false;
    QTest::newRow("chakra as text") << chakra.arg(QLatin1String("chakra = 'Root'")) << false;
    QTest::newRow("tally -5") << chakra.arg(QLatin1String("tally = -5")) << false;
    QTest::newRow("tally 99") << chakra.arg(QLatin1String("tally = 99, state = 'OverActive'"))
                              << false;
    QTest::newRow("tally a fraction") << chakra.arg(QLatin1String("tally = 2.5")) << false;
    QTest::newRow("state unknown") << chakra.arg(QLatin1String("state = 'Sleepy'")) << false;
    QTest::newRow("state not the tally's")
        << chakra.arg(QLatin1String("state = CASE state WHEN 'Open' THEN 'OverActive' "
                                    "ELSE 'Open' END"))
        << false;
    QTest::newRow("moment not a moment")
        << "UPDATE runs SET moment = 'yesterday' WHERE id = 2" << false;
    const QString moment = QStringLiteral("UPDATE runs SET moment = '%1' WHERE id = 2");
    QTest::newRow("moment in month 13")
        << moment.arg(QLatin1String("2026-13-03T14:05:40.123Z")) << false;
    QTest::newRow("moment on 30 February")
        << moment.arg(QLatin1String("2026-02-30T14:05:40.123Z")) << false;
    QTest::newRow("moment at 24:00")
        << moment.arg(QLatin1String("2026-12-03T24:00:00.000Z")) << false;
    QTest::newRow("moment without its zone")
        << moment.arg(QLatin1String("2026-12-03T14:05:40.123")) << false;
    QTest::newRow("moment in another zone")
        << moment.arg(QLatin1String("2026-12-03T14:05:40.123+01:00")) << false;
    QTest::newRow("moment with a space")
        << moment.arg(QLatin1String("2026-12-03 14:05:40.123Z")) << false;
    QTest::newRow("offset beyond any zone")
        << "UPDATE runs SET utc_offset = 100000 WHERE id = 2" << false;
    QTest::newRow("no chakras") << "DELETE FROM chakras WHERE run = 2" << false;
    const QString answer = QStringLiteral("UPDATE answers SET %1 WHERE run = 2 AND position = 3");
    QTest::newRow("question 56") << answer.arg(QLatin1String("question = 56")) << true;
    QTest::newRow("question -1") << answer.arg(QLatin1String("question = -1")) << true;
    QTest::newRow("answer unknown") << answer.arg(QLatin1String("answer = 'Maybe'")) << true;
    QTest::newRow("a position missing")
        << "DELETE FROM answers WHERE run = 2 AND position = 3" << true;
}

void HistoryStoreTest::read_impossibleValue_runLeftOutAndCounted()
{
    QFETCH(QString, statement);
    QFETCH(bool, listed);
    QVERIFY(makeRealHistory(path(), 3));
    {
        Raw raw(path());
        QVERIFY(raw.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
        QVERIFY(raw.exec(statement));
    }

    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const QList<RecordedRun> runs = store.runs();
    QList<qint64> ids;
    for (const RecordedRun &run : runs)
        ids.append(run.id);
    QCOMPARE(ids, listed ? (QList<qint64>{3, 2, 1}) : (QList<qint64>{3, 1}));
    QCOMPARE(store.unreadableRuns(), listed ? 0 : 1);
    // Never shown, exported or opened; the others are.
    QCOMPARE(historyCsv(runs).count("\r\n"), 1 + 7 * runs.size());
    QCOMPARE(store.run(2).id, 0);
    QCOMPARE(store.unreadableRuns(), 1);
    QCOMPARE(store.run(1).answers.size(), 56);
    QCOMPARE(store.run(3).answers.size(), 56);
    QCOMPARE(store.unreadableRuns(), 0);
    // One spoilt run does not make the file unreadable.
    QCOMPARE(store.status(), HistoryStore::Status::Ok);
    QCOMPARE(store.record(wholeRun(at(7, 0))), HistoryStore::Status::Ok);
}

void HistoryStoreTest::moveAside_nameTaken_replacesNothing()
{
    QVERIFY(writeBytes(path(), "not a database"));
    // Earlier files under the dated names of this second and the next two, and a log under
    // one of them: each name with anything under it is passed over.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = 0; s < 3; ++s) {
        const QString stamp = now.addSecs(s).toString(QStringLiteral("yyyy-MM-ddTHHmmss"));
        taken << m_dir->filePath(QStringLiteral("history-%1.sqlite").arg(stamp))
              << m_dir->filePath(QStringLiteral("history-%1-2.sqlite-wal").arg(stamp));
    }
    for (const QString &file : taken)
        QVERIFY(writeBytes(file, file.toUtf8()));

    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Unreadable);
    const QString moved = store.moveAside();
    QVERIFY2(!moved.isEmpty(), qPrintable(store.errorText()));
    QVERIFY(moved.endsWith(QLatin1String("-3.sqlite")));
    QCOMPARE(bytesOf(moved), QByteArray("not a database"));
    for (const QString &file : taken)
        QCOMPARE(bytesOf(file), file.toUtf8());
}

void HistoryStoreTest::failure_sqliteCode_readOrWrite_data()
{
    // Codes as SQLite reports them, extended ones included, with SQLite's words: only damage
    // or a file that is not a history may lead to moving it aside; everything else keeps it
    // where it is.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("busy");
    QTest::newRow("SQLITE_FULL") << 13 << "database or disk is full" << false << false;
    QTest::newRow("SQLITE_IOERR") << 10 << "disk I/O error" << false << false;
    QTest::newRow("SQLITE_IOERR_WRITE") << (10 | (3 << 8)) << "disk I/O error" << false << false;
    QTest::newRow("SQLITE_IOERR_SHORT_READ")
        << (10 | (2 << 8)) << "disk I/O error" << false << false;
    QTest::newRow("SQLITE_CANTOPEN") << 14 << "unable to open database file" << false << false;
    QTest::newRow("SQLITE_READONLY")
        << 8 << "attempt to write a readonly database" << false << false;
    QTest::newRow("SQLITE_PERM") << 3 << "access permission denied" << false << false;
    QTest::newRow("SQLITE_BUSY") << 5 << "database is locked" << false << true;
    QTest::newRow("SQLITE_BUSY_SNAPSHOT")
        << (5 | (2 << 8)) << "database is locked" << false << true;
    QTest::newRow("SQLITE_LOCKED") << 6 << "database table is locked" << false << true;
    QTest::newRow("SQLITE_CONSTRAINT") << 19 << "CHECK constraint failed" << false << false;
    QTest::newRow("SQLITE_ERROR, another") << 1
                                           << "cannot start a transaction within a "
                                              "transaction"
                                           << false << false;
    QTest::newRow("SQLITE_CORRUPT") << 11 << "database disk image is malformed" << true << false;
    QTest::newRow("SQLITE_CORRUPT_INDEX")
        << (11 | (3 << 8)) << "database disk image is malformed" << true << false;
    QTest::newRow("SQLITE_NOTADB") << 26 << "file is not a database" << true << false;
    QTest::newRow("SQLITE_ERROR, a table gone") << 1 << "no such table: answers" << true << false;
    QTest::newRow("SQLITE_ERROR, a column gone") << 1 << "no such column: tally" << true << false;
}

void HistoryStoreTest::failure_sqliteCode_readOrWrite()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, unreadable);
    QFETCH(bool, busy);
    const StoreFailure failure =
        StoreFailure::of(QSqlError(QStringLiteral("Unable to fetch row"), text,
                                   QSqlError::StatementError, QString::number(code)));
    QCOMPARE(failure.unreadable, unreadable);
    QCOMPARE(failure.busy, busy);
    QVERIFY(!failure.reason.isEmpty());
    // A full disk is the only failure called one.
    QCOMPARE(failure.reason.contains(QLatin1String("full")), code == 13);
}

void HistoryStoreTest::record_refusedWrite_writeFailed_data()
{
    // `cause`: words the message must hold, naming what really went wrong.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << "small disk"
                               << "the disk is full";
    QTest::newRow("file size limit") << "limit"
                                     << "disk";
    QTest::newRow("read-only folder") << "folder"
                                      << "read-only";
    QTest::newRow("read-only folder of an ordinary user") << "nobody"
                                                          << "read-only";
    QTest::newRow("file made read-only while open") << "file"
                                                    << "";
    QTest::newRow("a run the schema refuses") << "refused"
                                              << "CHECK constraint";
    QTest::newRow("file held by another program") << "locked"
                                                  << "another program";
    QTest::newRow("a link pointing nowhere") << "link"
                                             << "missing";
}

void HistoryStoreTest::record_refusedWrite_writeFailed()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QString file = path();
    if (kind == QLatin1String("small disk"))
        file = m_dir->filePath(QStringLiteral("small/history.sqlite"));
    else if (kind == QLatin1String("nobody"))
        file = m_dir->filePath(QStringLiteral("nobody/history.sqlite"));
    std::optional<SmallDisk> disk;
    if (kind == QLatin1String("small disk")) {
        disk.emplace(QFileInfo(file).absolutePath());
        if (!disk->isMounted())
            QSKIP("Only root can mount a small disk");
    }
    if (kind != QLatin1String("link"))
        QVERIFY(makeRealHistory(file, 1));
    const RecordedRun run = wholeRun(at(7, 0));

    HistoryStore store(file);
    HistoryStore::Status status = HistoryStore::Status::Ok;
    if (kind == QLatin1String("small disk")) {
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QVERIFY(disk->fill());
        status = store.record(run);
    } else if (kind == QLatin1String("limit")) {
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        const FileSizeLimit limit(1);
        QVERIFY(limit.isActive());
        status = store.record(run);
    } else if (kind == QLatin1String("folder")) {
        // Made read-only before the store opens it: nothing in it can be written.
        const ReadOnly readOnly({path(), m_dir->path()});
        if (!readOnly.isActive())
            QSKIP("This file system does not take the immutable flag");
        QCOMPARE(store.open(), HistoryStore::Status::WriteFailed);
        QVERIFY2(store.errorText().contains(cause), qPrintable(store.errorText()));
        status = store.record(run);
    } else if (kind == QLatin1String("nobody")) {
        if (::geteuid() != 0)
            QSKIP("Only root can hand a folder to another user");
        // The user's own folder and file, the folder made read-only by its owner.
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0711), 0);
        for (const QString &owned : QDir(QFile::decodeName(folder)).entryList(QDir::Files))
            QCOMPARE(
                ::chown(QFile::encodeName(QFile::decodeName(folder) + u'/' + owned).constData(),
                        65534, 65534),
                0);
        QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(folder.constData(), 0500), 0);
        const QByteArray before = bytesOf(file);
        const int outcome = asNobody([&] {
            HistoryStore child(file);
            const bool refused = child.open() == HistoryStore::Status::WriteFailed &&
                                 child.record(run) == HistoryStore::Status::WriteFailed;
            return refused && child.errorText().contains(cause) &&
                           child.errorText().contains(QFile::decodeName(folder))
                       ? 0
                       : 1;
        });
        ::chmod(folder.constData(), 0700);
        QCOMPARE(outcome, 0);
        QCOMPARE(bytesOf(file), before);
        return;
    } else if (kind == QLatin1String("locked")) {
        // Busy is not damaged: such a file must never be offered for moving aside, and the
        // store reports it at once instead of waiting for the lock.
        Raw other(path());
        QVERIFY(other.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QCOMPARE(store.open(), HistoryStore::Status::WriteFailed);
        QVERIFY(store.isBusy());
        status = store.record(run);
    } else if (kind == QLatin1String("refused")) {
        // Refused halfway, after its first rows went in.
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        RecordedRun refused = run;
        refused.chakras.last().chakra = 9;
        status = store.record(refused);
    } else if (kind == QLatin1String("link")) {
        // The history's place links to a disk that is not there: said to be missing, and
        // the link left as it is.
        const QString target = m_dir->filePath(QStringLiteral("unplugged/history.sqlite"));
        QVERIFY(QFile::link(target, path()));
        QCOMPARE(store.open(), HistoryStore::Status::WriteFailed);
        QVERIFY2(store.errorText().contains(target), qPrintable(store.errorText()));
        status = store.record(run);
        QCOMPARE(QFileInfo(path()).symLinkTarget(), target);
        QVERIFY(!QFileInfo::exists(target));
    } else {
        // Permissions are checked when a file is opened; only the immutable flag stops the
        // writes of a store that already has the file open.
        if (::geteuid() != 0)
            QSKIP("Only root can make a file immutable; an open file stays writable to its owner");
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        const QStringList files{path(), path() + QStringLiteral("-wal"), m_dir->path()};
        const ReadOnly readOnly(files);
        if (!readOnly.isActive())
            QSKIP("This file system does not take the immutable flag");
        status = store.record(run);
    }
    QCOMPARE(status, HistoryStore::Status::WriteFailed);
    const QString why = store.errorText();
    QVERIFY2(why.contains(QDir::toNativeSeparators(file)) ||
                 why.contains(QDir::toNativeSeparators(m_dir->path())),
             qPrintable(why));
    QVERIFY2(why.contains(cause), qPrintable(why));
    if (kind != QLatin1String("small disk") && kind != QLatin1String("limit"))
        QVERIFY2(!why.contains(QLatin1String("full")), qPrintable(why));
    if (kind == QLatin1String("link"))
        return;

    // Once the writes go through again the same store records, and the failed run left
    // nothing behind.
    if (disk)
        QVERIFY(disk->makeRoom());
    if (kind == QLatin1String("folder") || kind == QLatin1String("locked"))
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QCOMPARE(store.record(run), HistoryStore::Status::Ok);
    HistoryStore reader(file);
    QCOMPARE(reader.open(), HistoryStore::Status::Ok);
    QCOMPARE(reader.runs().size(), 2);
}

void HistoryStoreTest::integrityCheck_oncePerDay()
{
    QVERIFY(makeRealHistory(path(), 2));
    const QDateTime morning = at(6, 15);
    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QCOMPARE(store.record(wholeRun(at(6, 30))), HistoryStore::Status::Ok);
        QVERIFY(store.integrityCheckDue(morning));
        QCOMPARE(store.checkIntegrity(morning), HistoryStore::Status::Ok);
        QVERIFY(!store.integrityCheckDue(morning));
    }
    // The run just recorded went from the log into the file itself: a copy of the file
    // alone holds the whole history.
    const QString copy = m_dir->filePath(QStringLiteral("copy.sqlite"));
    QVERIFY(QFile::copy(path(), copy));
    QCOMPARE(storedRuns(copy), 3);
    // Kept in the file: a later store the same day has nothing to do, the next day it has.
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QVERIFY(!store.integrityCheckDue(at(23, 0)));
    QVERIFY(store.integrityCheckDue(morning.addDays(1)));
    QCOMPARE(store.runs().size(), 3);
}

void HistoryStoreTest::recorder_heldFile_recordedOnceFree_loopKeepsTurning()
{
    QVERIFY(makeRealHistory(path(), 1));
    FixedClock clock;
    KeptPrompts prompts;
    RunRecorder recorder(path(), clock, prompts);
    modChakra tables;
    Tallies scores{};
    endedRun({true, true, false, false, false, false, false}, at(6, 15), &tables, &scores);

    auto other = std::make_unique<Raw>(path());
    QVERIFY(other->exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
    QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    recorder.runEnded(tables, scores);
    recorder.recordKept();
    QCOMPARE(recorder.waitingRuns(), 1);

    // While the file is held, a timer of the window's thread keeps firing on time: the
    // recorder's tries never wait for the lock.
    QTimer ticker;
    ticker.setInterval(10);
    QElapsedTimer sinceLast;
    qint64 longestGap = 0;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        if (ticks++ > 0)
            longestGap = std::max(longestGap, sinceLast.elapsed());
        sinceLast.start();
    });
    ticker.start();
    QTest::qWait(int(RunRecorder::RetryInterval.count()) * 4);
    ticker.stop();
    // Waiting for the lock would stop it for seconds; a busy machine may delay a tick a little.
    QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
    QCOMPARE(recorder.waitingRuns(), 1);

    QVERIFY(other->exec(QStringLiteral("COMMIT")));
    other.reset();
    QTRY_COMPARE(recorder.waitingRuns(), 0);
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const QList<RecordedRun> runs = store.runs();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].moment, clock.moment);
    QCOMPARE(store.run(runs[0].id).answers.size(), 16);
    QCOMPARE(prompts.texts, QStringList());
}

void HistoryStoreTest::recorder_heldAtTheEnd_waitsBesideTheFile_addedAtNextOpen()
{
    QVERIFY(makeRealHistory(path(), 1));
    FixedClock clock;
    KeptPrompts prompts;
    modChakra tables;
    Tallies scores{};
    endedRun({false, false, true, false, false, false, false}, at(6, 15), &tables, &scores);
    const QString sideFile = path() + QStringLiteral(".pending");
    {
        Raw other(path());
        QVERIFY(other.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        RunRecorder recorder(path(), clock, prompts);
        recorder.runEnded(tables, scores);
        recorder.recordKept();
        recorder.finish(std::chrono::milliseconds(300));
        QCOMPARE(recorder.waitingRuns(), 0);
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
    }
    QCOMPARE(modeOf(sideFile), 0600);
    // Told once, in one line, with the real cause and where the result is.
    QCOMPARE(prompts.texts.size(), 1);
    QVERIFY2(!prompts.texts[0].contains(u'\n'), qPrintable(prompts.texts[0]));
    QVERIFY2(prompts.texts[0].contains(QLatin1String("another program"), Qt::CaseInsensitive) &&
                 prompts.texts[0].contains(QDir::toNativeSeparators(sideFile)),
             qPrintable(prompts.texts[0]));

    for (int opening = 0; opening < 2; ++opening) {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QVERIFY(!QFileInfo::exists(sideFile));
        const QList<RecordedRun> runs = store.runs();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].moment, clock.moment);
        QCOMPARE(runs[0].chakras.size(), 1);
        QCOMPARE(runs[0].chakras[0].chakra, 2);
        QCOMPARE(store.run(runs[0].id).answers.size(), 8);
    }
    // A line that does not read is counted and kept where it is, with the file.
    QVERIFY(writeBytes(sideFile, "{\"moment\": \"yesterday\"}\n"));
    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QCOMPARE(store.runs().size(), 2);
        QCOMPARE(store.unreadableRuns(), 1);
    }
    QVERIFY(QFile::remove(sideFile));
    // A side file whose runs were added, left behind by a crash, adds nothing twice: the run as
    // the recorder wrote it, by this program's version.
    QVERIFY(PendingRuns(path()).append(
        {recordedRunOf(tables, scores, clock.moment, AppInfo::version())}, nullptr));
    QCOMPARE(storedRuns(path()), 2);
    QVERIFY(!QFileInfo::exists(sideFile));
}

void HistoryStoreTest::csvField_quotesOnlyWhatNeedsIt_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("plain") << "Root Chakra (Muladhara)" << QByteArray("Root Chakra (Muladhara)");
    QTest::newRow("empty") << "" << QByteArray("");
    QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\"");
    QTest::newRow("quote") << "say \"yes\"" << QByteArray("\"say \"\"yes\"\"\"");
    QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return") << "a\rb" << QByteArray("\"a\rb\"");
    QTest::newRow("UTF-8") << QStringLiteral("Gr\u00fc\u00dfe \u0928")
                           << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                         "e \xe0\xa4\xa8");
}

void HistoryStoreTest::csvField_quotesOnlyWhatNeedsIt()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, csv);
    QCOMPARE(csvField(field), csv);
}

void HistoryStoreTest::historyCsv_rowPerRunAndChakra()
{
    RecordedRun first;
    first.moment = at(6, 15).toUTC();
    first.utcOffsetSeconds = 3600;
    first.chakras = {{0, 2, ChakraState::UnderActive}, {3, 5, ChakraState::Open}};
    RecordedRun second;
    second.moment = QDateTime(QDate(2026, 7, 1), QTime(23, 30), Qt::UTC);
    second.utcOffsetSeconds = -4 * 3600;
    second.chakras = {{6, 8, ChakraState::OverActive}};

    QCOMPARE(historyCsv({first, second}),
             QByteArray("moment,chakra,tally,state\r\n"
                        "2026-12-13T06:15:30+01:00,Root Chakra (Muladhara),2,UnderActive\r\n"
                        "2026-12-13T06:15:30+01:00,Heart Chakra (Anahata),5,Open\r\n"
                        "2026-07-01T19:30:00-04:00,Crown Chakra (Sahasrara),8,OverActive\r\n"));
    QCOMPARE(historyCsv({}), QByteArray("moment,chakra,tally,state\r\n"));
}

void HistoryStoreTest::defaultPath_lotuswheelFolder_whateverTheExecutable()
{
    // A history an earlier build kept in a folder named after its executable.
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("lotuswheel-renamed"));
    const QString older = m_home.filePath(QStringLiteral("data/lotuswheel-renamed/history.sqlite"));
    QVERIFY(makeRealHistory(older, 1));
    const QByteArray olderBytes = bytesOf(older);
    const QString path = HistoryStore::defaultPath();
    QCoreApplication::setApplicationName(savedName);

    QCOMPARE(path, m_home.filePath(QStringLiteral("data/lotuswheel/history.sqlite")));
    HistoryStore store(path);
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QCOMPARE(store.record(wholeRun(at(6, 15))), HistoryStore::Status::Ok);
    QCOMPARE(store.runs().size(), 1);
    // The other one is left where it is, as it was.
    QCOMPARE(bytesOf(older), olderBytes);
    QCOMPARE(QDir(QFileInfo(older).absolutePath()).entryList(QDir::Files),
             QStringList{QStringLiteral("history.sqlite")});
}

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "tst_history_store.moc"
