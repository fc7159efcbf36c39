#include "HistoryStore.h"

#include "HistorySchema.h"
#include "PendingRuns.h"
#include "SqliteConnection.h"
#include "StoreFailure.h"
#include "StoredValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryStore", text);
}

// The files SQLite keeps beside the database: a rollback journal, or the write-ahead log and
// its index. They belong to the database and go wherever it goes.
constexpr std::array<const char *, 3> SiblingSuffixes{"-journal", "-wal", "-shm"};

constexpr auto IntegrityCheckedKey = "integrityChecked";

// The size of the log past which closing folds it into the file: a recorded run adds a few
// pages of 4 KiB.
constexpr qint64 LogFoldBytes = 256 * 1024;

// Creates the folder (0700 when it is new) and an empty file, 0600 (a umask only takes bits
// away), before SQLite sees it: SQLite gives its journal, log and index files the mode of the
// database. An empty file is an empty database to SQLite. Returns why it failed, or nothing.
QString createEmptyFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return tr("The folder %1 could not be created.").arg(QDir::toNativeSeparators(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return tr("The history file %1 could not be created: %2.")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
    return {};
}

// Renames a file or folder, failing rather than replacing whatever has the new name (QFile
// would fall back to copying and removing). Returns why it failed, or nothing.
QString renameWithoutReplacing(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The first row's first column of a statement, or an invalid QVariant with the error in
// *error.
QVariant valueOf(const QSqlDatabase &db, const QString &statement, QSqlError *error)
{
    QSqlQuery query(db);
    if (query.exec(statement) && query.next())
        return query.value(0);
    *error = query.lastError();
    return {};
}

std::atomic<int> connectionCount{0};

} // namespace

QString HistoryStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/lotuswheel/history.sqlite");
}

HistoryStore::HistoryStore(const QString &path)
    : m_path(path), m_connection(QStringLiteral("history-%1").arg(connectionCount.fetch_add(1))),
      m_error(tr("The history has not been opened."))
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
}

HistoryStore::~HistoryStore()
{
    close();
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase HistoryStore::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

HistoryStore::Status HistoryStore::notOpen() const
{
    return m_status == Status::Ok ? Status::WriteFailed : m_status;
}

HistoryStore::Status HistoryStore::fail(Status status, const QString &why)
{
    m_error = why;
    return status;
}

HistoryStore::Status HistoryStore::failed(const QSqlError &error, const QString &sentence)
{
    const StoreFailure failure = StoreFailure::of(error);
    m_busy = failure.busy;
    const QString shown = QDir::toNativeSeparators(m_path);
    if (failure.unreadable) {
        // Whatever was asked, the file is not what it should be: nothing more is read from
        // it or written to it until it is opened again.
        m_status = Status::Unreadable;
        close();
        return fail(Status::Unreadable,
                    tr("The history file %1 cannot be read: %2.").arg(shown, failure.reason));
    }
    if (!sentence.isEmpty())
        return fail(Status::WriteFailed, sentence.arg(shown, failure.reason));
    if (failure.busy) {
        return fail(Status::WriteFailed,
                    tr("The history file %1 cannot be used now: %2.").arg(shown, failure.reason));
    }
    return fail(Status::WriteFailed,
                tr("The history file %1 cannot be written: %2.").arg(shown, failure.reason));
}

void HistoryStore::close()
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    // The first connection to open the file reads the whole log back, and counts none of it
    // as copied into the file: a long log would slow every opening, and SQLite's own copying
    // at commit would start over after each. So the log is folded in and emptied here once
    // it has grown (every thirty runs or so), and never for a file found wanting.
    if (m_status == Status::Ok && QFileInfo(m_path + QStringLiteral("-wal")).size() > LogFoldBytes)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
}

HistoryStore::Status HistoryStore::open()
{
    close();
    m_busy = false;
    m_unreadableWaiting = 0;
    m_status = Status::Ok;
    // In the order a file is judged: its place, whether SQLite opens it, its version, its log,
    // its tables; then the runs that waited beside it go in.
    using Step = Status (HistoryStore::*)();
    for (const Step step :
         {&HistoryStore::checkPlace, &HistoryStore::connect, &HistoryStore::readVersion,
          &HistoryStore::startLog, &HistoryStore::createOrUpgrade, &HistoryStore::checkShape,
          &HistoryStore::addPendingRuns}) {
        m_status = (this->*step)();
        if (m_status != Status::Ok) {
            close();
            return m_status;
        }
    }
    m_error.clear();
    return m_status;
}

HistoryStore::Status HistoryStore::checkPlace()
{
    const QString shown = QDir::toNativeSeparators(m_path);
    const QFileInfo file(m_path);
    if (file.isSymLink() && !file.exists()) {
        // Its target may be on a disk that is not there now: the link is left alone.
        return fail(Status::WriteFailed,
                    tr("The history file %1 is missing: it is a link to %2, which does not "
                       "exist.")
                        .arg(shown, QDir::toNativeSeparators(file.symLinkTarget())));
    }
    if (!file.exists()) {
        if (const QString why = createEmptyFile(m_path); !why.isEmpty())
            return fail(Status::WriteFailed, why);
        return Status::Ok;
    }
    if (file.isDir()) {
        return fail(Status::Unreadable,
                    tr("The history file %1 cannot be read: it is a folder.").arg(shown));
    }
    // SQLite needs to write the file and, for its log and index, the folder; without that it
    // would open the file read-only and fail later for another reason.
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isWritable()) {
        return fail(Status::WriteFailed,
                    tr("The history cannot be written: the folder %1 is read-only.")
                        .arg(QDir::toNativeSeparators(folder)));
    }
    if (!file.isWritable()) {
        return fail(Status::WriteFailed,
                    tr("The history cannot be written: the file %1 is read-only.").arg(shown));
    }
    return Status::Ok;
}

HistoryStore::Status HistoryStore::connect()
{
    QSqlDatabase db = database();
    if (!db.isValid()) {
        return fail(Status::WriteFailed,
                    tr("The history cannot be kept: Qt SQL has no SQLite driver here."));
    }
    db.setDatabaseName(m_path);
    // Never wait for another program's lock: the caller is the window's thread, which must
    // keep turning; a busy file is reported at once and tried again later.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open())
        return failed(db.lastError());
    return Status::Ok;
}

HistoryStore::Status HistoryStore::readVersion()
{
    // Read before anything is written: a file from a newer program is left as it is, and a
    // file that is not SQLite at all only shows it here, at its first query.
    QSqlError error;
    const QVariant version = valueOf(database(), QStringLiteral("PRAGMA user_version"), &error);
    if (!version.isValid())
        return failed(error);
    m_fileVersion = version.toInt();
    if (m_fileVersion > SchemaVersion) {
        return fail(Status::TooNew,
                    tr("The history file %1 was written by a newer version of Lotuswheel. This "
                       "version leaves it as it is.")
                        .arg(QDir::toNativeSeparators(m_path)));
    }
    if (m_fileVersion == 0) {
        // No version is a new, empty file, or another program's database.
        const QVariant tables =
            valueOf(database(), QStringLiteral("SELECT count(*) FROM sqlite_master"), &error);
        if (!tables.isValid())
            return failed(error);
        if (tables.toInt() != 0) {
            return fail(Status::Unreadable,
                        tr("The history file %1 cannot be read: it holds another program's "
                           "data.")
                            .arg(QDir::toNativeSeparators(m_path)));
        }
    }
    return Status::Ok;
}

HistoryStore::Status HistoryStore::startLog()
{
    // The log makes a recorded run one append and one flush at commit; NORMAL leaves out the
    // flush per transaction, and a power cut can lose at most the last run, never the file.
    QSqlError error;
    const QVariant mode = valueOf(database(), QStringLiteral("PRAGMA journal_mode = WAL"), &error);
    if (!mode.isValid())
        return failed(error);
    if (mode.toString() != QLatin1String("wal")) {
        return fail(Status::WriteFailed,
                    tr("The history file %1 cannot be written: its log cannot be started.")
                        .arg(QDir::toNativeSeparators(m_path)));
    }
    // Closing then costs nothing: recording a run is an open, an append and a close. Only
    // for a file of ours: one that is refused is closed as SQLite always closes.
    if (!SqliteConnection::keepLogOnClose(database()))
        qWarning("The history's log will be copied into it whenever it is closed.");
    QSqlQuery pragma(database());
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
        !pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return failed(pragma.lastError());
    return Status::Ok;
}

HistoryStore::Status HistoryStore::createOrUpgrade()
{
    if (m_fileVersion == SchemaVersion)
        return Status::Ok;
    // Upgrades from older schema versions go here, each in its own transaction, before the
    // shape is checked against what this program writes.
    const QStringList statements = HistorySchema::statements();
    if (statements.isEmpty()) {
        return fail(Status::WriteFailed,
                    tr("The history cannot be kept: this program lacks its schema."));
    }
    return write(tr("The history file %1 could not be created: %2."), [&](QSqlQuery &query) {
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                return false;
        }
        return true;
    });
}

HistoryStore::Status HistoryStore::checkShape()
{
    // Tables, columns, keys and indexes as SQLite reports them, not the text they were made
    // from. The checks inside the tables do not show here; every value read is checked.
    QSqlError error;
    const QStringList shape = HistorySchema::shapeOf(database(), &error);
    if (shape.isEmpty())
        return failed(error);
    if (shape != HistorySchema::expectedShape()) {
        return fail(Status::Unreadable,
                    tr("The history file %1 cannot be read: its tables are not those of a "
                       "Lotuswheel history.")
                        .arg(QDir::toNativeSeparators(m_path)));
    }
    return Status::Ok;
}

HistoryStore::Status HistoryStore::addPendingRuns()
{
    PendingRuns pending(m_path);
    if (!pending.exists())
        return Status::Ok;
    int unreadable = 0;
    const QList<RecordedRun> runs = pending.read(&unreadable);
    // A run already in the file (added before its side file could be removed) is not added
    // twice.
    const Status status =
        write(tr("The results that waited could not be added to the history file %1: %2."),
              [&](QSqlQuery &query) {
                  for (const RecordedRun &run : runs) {
                      query.prepare(
                          QStringLiteral("SELECT 1 FROM runs WHERE moment = ? AND version = ?"));
                      query.addBindValue(StoredValues::momentText(run.moment));
                      query.addBindValue(run.version);
                      if (!query.exec())
                          return false;
                      const bool there = query.next();
                      query.finish();
                      if (!there && !insertRun(query, run))
                          return false;
                  }
                  return true;
              });
    if (status != Status::Ok)
        return status;
    // A line that cannot be read is kept where it is, and counted.
    m_unreadableWaiting = unreadable;
    if (unreadable == 0)
        pending.remove();
    return Status::Ok;
}

HistoryStore::Status HistoryStore::write(const QString &sentence,
                                         const std::function<bool(QSqlQuery &)> &work)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return notOpen();
    // BEGIN and COMMIT as statements of our own: the driver's commit() drops SQLite's error
    // code, which tells a full disk from a held file. IMMEDIATE takes the write lock first,
    // so a held file is met before any work is done.
    QSqlQuery control(db);
    QSqlError error;
    if (control.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        {
            QSqlQuery query(db);
            const bool done = work(query);
            error = query.lastError();
            query.finish();
            if (done) {
                if (control.exec(QStringLiteral("COMMIT")))
                    return Status::Ok;
                error = control.lastError();
            }
        }
        control.exec(QStringLiteral("ROLLBACK"));
    } else {
        error = control.lastError();
    }
    return failed(error, sentence);
}

bool HistoryStore::insertRun(QSqlQuery &query, const RecordedRun &run)
{
    query.prepare(
        QStringLiteral("INSERT INTO runs (moment, utc_offset, version) VALUES (?, ?, ?)"));
    query.addBindValue(StoredValues::momentText(run.moment));
    query.addBindValue(run.utcOffsetSeconds);
    query.addBindValue(run.version);
    if (!query.exec())
        return false;
    const qint64 id = query.lastInsertId().toLongLong();

    query.prepare(
        QStringLiteral("INSERT INTO chakras (run, chakra, tally, state) VALUES (?, ?, ?, ?)"));
    for (const RecordedChakra &chakra : run.chakras) {
        query.addBindValue(id);
        query.addBindValue(chakra.chakra);
        query.addBindValue(chakra.tally);
        query.addBindValue(stateName(chakra.state));
        if (!query.exec())
            return false;
    }

    query.prepare(QStringLiteral(
        "INSERT INTO answers (run, position, question, text, answer) VALUES (?, ?, ?, ?, ?)"));
    for (int p = 0; p < run.answers.size(); ++p) {
        const RecordedAnswer &answer = run.answers.at(p);
        query.addBindValue(id);
        query.addBindValue(p);
        query.addBindValue(answer.question);
        query.addBindValue(answer.text);
        query.addBindValue(answer.answer);
        if (!query.exec())
            return false;
    }
    return true;
}

HistoryStore::Status HistoryStore::record(const RecordedRun &run)
{
    return write(tr("Your result could not be added to the history file %1: %2."),
                 [&](QSqlQuery &query) { return insertRun(query, run); });
}

QList<RecordedRun> HistoryStore::runs(const QDateTime &since)
{
    QList<RecordedRun> runs;
    m_unreadableRuns = m_unreadableWaiting;
    if (!database().isOpen())
        return runs;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT runs.id, moment, utc_offset, version, chakra, tally, "
                                 "state FROM runs LEFT JOIN chakras ON chakras.run = runs.id ") +
                  (since.isValid() ? QStringLiteral("WHERE moment >= ? ") : QString()) +
                  QStringLiteral("ORDER BY moment DESC, runs.id DESC, chakra"));
    if (since.isValid())
        query.addBindValue(StoredValues::momentText(since));
    if (!query.exec()) {
        failed(query.lastError());
        return {};
    }
    // The rows of one run follow each other; a run is kept once all of them have read well.
    RecordedRun current;
    bool readable = false;
    const auto finishRun = [&] {
        if (current.id == 0)
            return;
        if (readable && !current.chakras.isEmpty())
            runs.append(current);
        else
            ++m_unreadableRuns;
    };
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (id != current.id) {
            finishRun();
            current = RecordedRun();
            current.id = id;
            const auto moment = StoredValues::momentOf(query.value(1));
            const auto offset = StoredValues::utcOffsetOf(query.value(2));
            readable = moment && offset && query.value(3).typeId() == QMetaType::QString;
            if (readable) {
                current.moment = *moment;
                current.utcOffsetSeconds = *offset;
                current.version = query.value(3).toString();
            }
        }
        if (query.isNull(4))
            continue;
        const auto chakra = StoredValues::chakraOf(query.value(4), query.value(5), query.value(6));
        if (chakra)
            current.chakras.append(*chakra);
        else
            readable = false;
    }
    if (query.lastError().isValid()) {
        failed(query.lastError());
        return {};
    }
    finishRun();
    return runs;
}

RecordedRun HistoryStore::run(qint64 id)
{
    m_unreadableRuns = m_unreadableWaiting;
    if (!database().isOpen())
        return {};
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // Its listing row first: a run that is left out of the list cannot be opened either.
    query.prepare(QStringLiteral("SELECT moment, utc_offset, version FROM runs WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        if (query.lastError().isValid())
            failed(query.lastError());
        return {};
    }
    RecordedRun run;
    const auto moment = StoredValues::momentOf(query.value(0));
    const auto offset = StoredValues::utcOffsetOf(query.value(1));
    bool readable = moment && offset && query.value(2).typeId() == QMetaType::QString;
    if (readable) {
        run.moment = *moment;
        run.utcOffsetSeconds = *offset;
        run.version = query.value(2).toString();
    }

    query.prepare(
        QStringLiteral("SELECT chakra, tally, state FROM chakras WHERE run = ? ORDER BY chakra"));
    query.addBindValue(id);
    if (!query.exec()) {
        failed(query.lastError());
        return {};
    }
    while (readable && query.next()) {
        const auto chakra = StoredValues::chakraOf(query.value(0), query.value(1), query.value(2));
        readable = chakra.has_value();
        if (chakra)
            run.chakras.append(*chakra);
    }
    query.prepare(QStringLiteral(
        "SELECT position, question, text, answer FROM answers WHERE run = ? ORDER BY position"));
    query.addBindValue(id);
    if (!query.exec()) {
        failed(query.lastError());
        return {};
    }
    while (readable && query.next()) {
        const auto answer = StoredValues::answerOf(query.value(1), query.value(2), query.value(3));
        // The positions run 0, 1, 2...: a gap would shift every later answer.
        readable =
            answer && StoredValues::integerIn(query.value(0), 0, 1000) == int(run.answers.size());
        if (readable)
            run.answers.append(*answer);
    }
    if (query.lastError().isValid()) {
        failed(query.lastError());
        return {};
    }
    if (!readable || run.chakras.isEmpty()) {
        ++m_unreadableRuns;
        return {};
    }
    run.id = id;
    return run;
}

HistoryStore::Status HistoryStore::remove(const QList<qint64> &ids)
{
    return write(tr("The results could not be removed from the history file %1: %2."),
                 [&](QSqlQuery &query) {
                     // Their chakras and answers go with them (ON DELETE CASCADE).
                     query.prepare(QStringLiteral("DELETE FROM runs WHERE id = ?"));
                     for (const qint64 id : ids) {
                         query.addBindValue(id);
                         if (!query.exec())
                             return false;
                     }
                     return true;
                 });
}

QString HistoryStore::setting(const QString &key)
{
    if (!database().isOpen())
        return {};
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0).toString();
}

HistoryStore::Status HistoryStore::setSetting(const QString &key, const QString &value)
{
    return write(tr("The preference could not be stored in the history file %1: %2."),
                 [&](QSqlQuery &query) {
                     query.prepare(QStringLiteral(
                         "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
                     query.addBindValue(key);
                     query.addBindValue(value);
                     return query.exec();
                 });
}

bool HistoryStore::keepHistory()
{
    return setting(QStringLiteral("keepHistory")) != QLatin1String("0");
}

HistoryStore::Status HistoryStore::setKeepHistory(bool keep)
{
    return setSetting(QStringLiteral("keepHistory"),
                      keep ? QStringLiteral("1") : QStringLiteral("0"));
}

bool HistoryStore::integrityCheckDue(const QDateTime &now)
{
    return database().isOpen() &&
           setting(QLatin1String(IntegrityCheckedKey)) != now.date().toString(Qt::ISODate);
}

HistoryStore::Status HistoryStore::checkIntegrity(const QDateTime &now)
{
    if (!database().isOpen())
        return notOpen();
    if (checkPages(m_path) == Status::Unreadable) {
        m_status = Status::Unreadable;
        close();
        return fail(Status::Unreadable, tr("The history file %1 cannot be read: it is damaged.")
                                            .arg(QDir::toNativeSeparators(m_path)));
    }
    return noteIntegrityChecked(now);
}

HistoryStore::Status HistoryStore::checkPages(const QString &path)
{
    // A read-only connection of its own, so that the check can run on another thread beside
    // an open store and never holds a write lock the store could meet.
    static std::atomic<int> checks{0};
    const QString name = QStringLiteral("lotuswheel-page-check-%1").arg(++checks);
    Status status = Status::Ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlError error;
            const QVariant check = valueOf(db, QStringLiteral("PRAGMA quick_check"), &error);
            // Only a check that ran and found damage says so; a file that could not be
            // checked now is checked another time.
            if (check.isValid() && check.toString() != QLatin1String("ok"))
                status = Status::Unreadable;
            else if (!check.isValid() && StoreFailure::of(error).unreadable)
                status = Status::Unreadable;
            else if (!check.isValid())
                status = Status::WriteFailed;
        } else {
            status = Status::WriteFailed;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return status;
}

HistoryStore::Status HistoryStore::noteIntegrityChecked(const QDateTime &now)
{
    const Status status =
        setSetting(QLatin1String(IntegrityCheckedKey), now.date().toString(Qt::ISODate));
    // Sound: what the log holds goes into the file itself too, so that a copy of the file
    // alone is the whole history as of today.
    if (status == Status::Ok)
        QSqlQuery(database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return status;
}

QString HistoryStore::moveAside()
{
    // Whatever comes of it, the store has no file open until the next open().
    m_status = Status::Unreadable;
    close();
    const QFileInfo file(m_path);
    if (!file.exists() && !file.isSymLink()) {
        m_error = tr("There is no history file at %1.").arg(QDir::toNativeSeparators(m_path));
        return {};
    }
    // history-2026-12-13T051500.sqlite beside it, with a count added should that be taken;
    // a name is only used when none of the four files under it exists, so nothing is replaced.
    const QString stem = file.absolutePath() + u'/' + file.completeBaseName() + u'-' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHHmmss"));
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    QString target;
    for (int n = 1;; ++n) {
        target = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + suffix;
        bool free = !QFileInfo::exists(target);
        for (const char *sibling : SiblingSuffixes)
            free = free && !QFileInfo::exists(target + QLatin1String(sibling));
        if (free)
            break;
    }

    if (const QString why = renameWithoutReplacing(m_path, target); !why.isEmpty()) {
        m_error = tr("The history file %1 could not be moved aside: %2.")
                      .arg(QDir::toNativeSeparators(m_path), why);
        return {};
    }
    for (const char *sibling : SiblingSuffixes) {
        const QString companion = m_path + QLatin1String(sibling);
        if (!QFileInfo::exists(companion))
            continue;
        if (const QString why = renameWithoutReplacing(companion, target + QLatin1String(sibling));
            !why.isEmpty()) {
            m_error = tr("%1 could not be moved aside: %2.")
                          .arg(QDir::toNativeSeparators(companion), why);
        }
    }
    return target;
}
