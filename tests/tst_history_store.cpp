// The history store against real SQLite files in a temporary folder, with the core library
// alone: what is recorded comes back whole, damaged and newer files are recognised and never
// destroyed, and a disk that refuses writes is reported.

#include "FileSizeLimit.h"
#include "FinishedRun.h"
#include "common/ChakraTable.h"
#include "common/RandomSource.h"
#include "history/HistoryStore.h"
#include "run/modChakra.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::array<const char *, 3> Siblings{"-journal", "-wal", "-shm"};

// A run as the program ends it: the ticked chakras' questions drawn in a random order,
// answered, and scored.
RecordedRun endedRun(const std::array<bool, modChakra::ChakraCount> &ticked,
                     const QDateTime &endedAt, modChakra *tables = nullptr)
{
    // Matching answers per chakra, so that the tallies give every state.
    const QList<int> matching{2, 5, 8, 0, 3, 6, 4};
    QList<int> keyed;
    for (int c = 0; c < modChakra::ChakraCount; ++c)
        keyed << (ticked[c] ? matching[c] : -1);
    modChakra run;
    ClockSeededRandom random;
    const Tallies scores = finishRun(run, random, keyed);
    // Text beyond Latin-1 and SQL's own quote must come back as it went in.
    run.strAskedQuestions[0] += QStringLiteral(" \u2018it's\u2019 \u00fc \u0928");
    if (tables)
        *tables = run;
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

// The version-1 fixture, statement by statement: lines of comments dropped, then split at
// every semicolon.
QStringList fixtureStatements()
{
    const QByteArray text = bytesOf(QFINDTESTDATA("fixtures/history-v1.sql"));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(text).split(u'\n')) {
        if (!line.startsWith(QLatin1String("--")))
            lines.append(line);
    }
    QStringList statements;
    for (const QString &part : lines.join(u'\n').split(u';')) {
        if (!part.trimmed().isEmpty())
            statements.append(part.trimmed());
    }
    return statements;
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

bool makeFromFixture(const QString &path, int userVersion = 1)
{
    Raw raw(path);
    for (const QString &statement : fixtureStatements()) {
        if (!raw.exec(statement))
            return false;
    }
    return userVersion == 1 ||
           raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
}

// A real history of several pages, closed, so that its log has gone into the file.
bool makeRealHistory(const QString &path, int runs)
{
    HistoryStore store(path);
    if (store.open() != HistoryStore::Status::Ok)
        return false;
    for (int i = 0; i < runs; ++i) {
        if (store.record(wholeRun(at(6, i % 60))) != HistoryStore::Status::Ok)
            return false;
    }
    return true;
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

} // namespace

class HistoryStoreTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordedRunOf_takesTheTickedChakrasAndTheAskedQuestions();
    void record_wholeRun_comesBackField_byField();
    void runs_newestFirst_withoutAnswers();
    void remove_takesTheRunsWithTheirRows();
    void keepHistory_onByDefault_keptInTheFile();
    void newFile_privateFolderAndFiles();
    void open_logsAhead_withNormalSync();
    void schema_isTheFixture();
    void open_fileFromTheVersion1Fixture();
    void open_newerFile_refusedAndUntouched();
    void open_badFile_unreadable_movedAsideWhole_data();
    void open_badFile_unreadable_movedAsideWhole();
    void moveAside_nameTaken_replacesNothing();
    void record_refusedWrite_writeFailed_data();
    void record_refusedWrite_writeFailed();
    void csvField_quotesOnlyWhatNeedsIt_data();
    void csvField_quotesOnlyWhatNeedsIt();
    void historyCsv_rowPerRunAndChakra();
    void defaultPath_underTheUsersDataFolder();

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

void HistoryStoreTest::open_logsAhead_withNormalSync()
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
}

void HistoryStoreTest::schema_isTheFixture()
{
    const QString fromFixture = m_dir->filePath(QStringLiteral("fixture.sqlite"));
    QVERIFY(makeFromFixture(fromFixture));
    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
    }
    const QString schema = QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                          "ORDER BY name");
    QStringList expected;
    {
        Raw raw(fromFixture);
        expected = raw.column(schema);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
    }
    QCOMPARE(expected.size(), 6); // four tables, one index, the settings key's own index
    Raw raw(path());
    QCOMPARE(raw.column(schema), expected);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")),
             QString::number(HistoryStore::SchemaVersion));
}

void HistoryStoreTest::open_fileFromTheVersion1Fixture()
{
    QVERIFY(makeFromFixture(path()));
    const RecordedRun run = wholeRun(at(6, 15));
    HistoryStore store(path());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QCOMPARE(store.record(run), HistoryStore::Status::Ok);
    const QList<RecordedRun> runs = store.runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(store.run(runs[0].id).answers.size(), 56);
}

void HistoryStoreTest::open_newerFile_refusedAndUntouched()
{
    QVERIFY(makeFromFixture(path(), 2));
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
    } else {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("history.sqlite")));
    }

    {
        HistoryStore store(path());
        QCOMPARE(store.open(), HistoryStore::Status::Unreadable);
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

void HistoryStoreTest::record_refusedWrite_writeFailed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("full disk") << "full";
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("file made read-only while open") << "file";
    QTest::newRow("a run the schema refuses") << "refused";
    QTest::newRow("file held by another program") << "locked";
}

void HistoryStoreTest::record_refusedWrite_writeFailed()
{
    QFETCH(QString, kind);
    QVERIFY(makeRealHistory(path(), 1));
    const RecordedRun run = wholeRun(at(7, 0));

    HistoryStore store(path());
    HistoryStore::Status status = HistoryStore::Status::Ok;
    if (kind == QLatin1String("full")) {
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
        QVERIFY2(store.errorText().contains(QLatin1String("read-only")),
                 qPrintable(store.errorText()));
        status = store.record(run);
    } else if (kind == QLatin1String("locked")) {
        // Busy is not damaged: such a file must never be offered for moving aside. The store
        // waits for its lock a few seconds first.
        Raw other(path());
        QVERIFY(other.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QCOMPARE(store.open(), HistoryStore::Status::WriteFailed);
        status = store.record(run);
    } else if (kind == QLatin1String("refused")) {
        // Refused halfway, after its first rows went in.
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        RecordedRun refused = run;
        refused.chakras.last().chakra = 9;
        status = store.record(refused);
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
    QVERIFY2(store.errorText().contains(QDir::toNativeSeparators(path())) ||
                 store.errorText().contains(QDir::toNativeSeparators(m_dir->path())),
             qPrintable(store.errorText()));

    // Once the writes go through again the same store records, and the failed run left
    // nothing behind.
    if (kind == QLatin1String("folder") || kind == QLatin1String("locked"))
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QCOMPARE(store.record(run), HistoryStore::Status::Ok);
    HistoryStore reader(path());
    QCOMPARE(reader.open(), HistoryStore::Status::Ok);
    QCOMPARE(reader.runs().size(), 2);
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

void HistoryStoreTest::defaultPath_underTheUsersDataFolder()
{
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("lotuswheel"));
    const QString path = HistoryStore::defaultPath();
    QCoreApplication::setApplicationName(savedName);
    QCOMPARE(path, m_home.filePath(QStringLiteral("data/lotuswheel/history.sqlite")));
}

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "tst_history_store.moc"
