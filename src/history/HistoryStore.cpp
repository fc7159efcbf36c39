#include "HistoryStore.h"

#include "common/ChakraTable.h"
#include "run/modChakra.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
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

// A name the program never writes reads as OverActive, as an out-of-range tally scores.
ChakraState storedState(const QString &name)
{
    return stateOfName(name).value_or(ChakraState::OverActive);
}

// The schema's statements from the text that also serves as the test fixture of a version-1
// file: comment lines dropped, then one statement per semicolon.
QStringList schemaStatements()
{
    QFile file(QStringLiteral(":/history/history-v1.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines.append(line);
    }
    QStringList statements;
    for (const QString &part : lines.join(u'\n').split(u';')) {
        if (!part.trimmed().isEmpty())
            statements.append(part.trimmed());
    }
    return statements;
}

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

// SQLite's own words for a failure, without the driver's additions.
QString reasonOf(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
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
QVariant valueOf(QSqlDatabase &db, const QString &statement, QSqlError *error)
{
    QSqlQuery query(db);
    if (query.exec(statement) && query.next())
        return query.value(0);
    *error = query.lastError();
    return {};
}

// Another program holding the file: busy or locked, not damaged.
bool isLocked(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */;
}

std::atomic<int> connectionCount{0};

} // namespace

RecordedRun recordedRunOf(const modChakra &run, const Tallies &scores,
                          const QDateTime &endedAt, const QString &version)
{
    RecordedRun recorded;
    recorded.moment = endedAt.toUTC();
    recorded.utcOffsetSeconds = endedAt.offsetFromUtc();
    recorded.version = version;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        if (run.isTested(c))
            recorded.chakras.append({c, scores[c], StateOfTally(scores[c])});
    }
    const int n = run.questionCount();
    for (int p = 0; p < n; ++p) {
        recorded.answers.append(
            {run.intQuestionOrder.at(p), run.strAskedQuestions.at(p), run.strAnswers.at(p)});
    }
    return recorded;
}

QString HistoryStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/history.sqlite");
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

HistoryStore::Status HistoryStore::fail(Status status, const QString &why)
{
    m_error = why;
    return status;
}

void HistoryStore::close()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.isOpen())
        db.close();
}

HistoryStore::Status HistoryStore::open()
{
    close();
    m_status = openFile();
    if (m_status == Status::Ok)
        m_error.clear();
    else
        close();
    return m_status;
}

HistoryStore::Status HistoryStore::openFile()
{
    const QString shown = QDir::toNativeSeparators(m_path);
    const QFileInfo file(m_path);
    if (!file.exists() && !file.isSymLink()) {
        if (const QString why = createEmptyFile(m_path); !why.isEmpty())
            return fail(Status::WriteFailed, why);
    } else if (!file.isDir()) {
        // SQLite needs to write the file and, for its log and index, the folder; without that
        // it would open the file read-only and fail later for another reason.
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
    }

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid()) {
        return fail(Status::WriteFailed,
                    tr("The history cannot be kept: Qt SQL has no SQLite driver here."));
    }
    const auto notWritten = [&](const QSqlError &error) {
        return fail(Status::WriteFailed,
                    tr("The history file %1 cannot be written: %2.").arg(shown, reasonOf(error)));
    };
    // A file another program holds is busy, not damaged: it must never be offered for moving
    // aside.
    const auto unreadable = [&](const QSqlError &error, const QString &reason = {}) {
        if (isLocked(error))
            return notWritten(error);
        return fail(Status::Unreadable,
                    tr("The history file %1 cannot be read: %2.")
                        .arg(shown, reason.isEmpty() ? reasonOf(error) : reason));
    };
    db.setDatabaseName(m_path);
    if (!db.open())
        return unreadable(db.lastError());

    // Read before anything is written: a file from a newer program is left as it is, and a
    // file that is not SQLite at all only shows it here, at its first query.
    QSqlError error;
    const QVariant version = valueOf(db, QStringLiteral("PRAGMA user_version"), &error);
    if (!version.isValid())
        return unreadable(error);
    if (version.toInt() > SchemaVersion) {
        return fail(Status::TooNew,
                    tr("The history file %1 was written by a newer version of Lotuswheel. This "
                       "version leaves it as it is.")
                        .arg(shown));
    }
    const QVariant check = valueOf(db, QStringLiteral("PRAGMA quick_check"), &error);
    if (!check.isValid())
        return unreadable(error);
    if (check.toString() != QLatin1String("ok"))
        return unreadable(QSqlError(), tr("it is damaged"));
    if (version.toInt() == 0) {
        const QVariant tables =
            valueOf(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &error);
        if (!tables.isValid())
            return unreadable(error);
        if (tables.toInt() != 0)
            return unreadable(QSqlError(), tr("it holds another program's data"));
    }

    // The log makes a recorded run one append and one flush at commit; NORMAL leaves out the
    // flush per transaction, and a power cut can lose at most the last run, never the file.
    const QVariant mode = valueOf(db, QStringLiteral("PRAGMA journal_mode = WAL"), &error);
    if (!mode.isValid())
        return notWritten(error);
    if (mode.toString() != QLatin1String("wal"))
        return notWritten(QSqlError(QString(), tr("its log cannot be started")));
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
        !pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return notWritten(pragma.lastError());

    if (version.toInt() == 0) {
        const QStringList statements = schemaStatements();
        if (statements.isEmpty())
            return notWritten(QSqlError(QString(), tr("this program lacks its schema")));
        if (!db.transaction())
            return notWritten(db.lastError());
        QSqlQuery create(db);
        for (const QString &statement : statements) {
            if (!create.exec(statement)) {
                const QSqlError failed = create.lastError();
                create.finish();
                db.rollback();
                return notWritten(failed);
            }
        }
        if (!db.commit())
            return notWritten(db.lastError());
    }
    // Upgrades from older schema versions go here, each in its own transaction.
    return Status::Ok;
}

HistoryStore::Status HistoryStore::record(const RecordedRun &run)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return m_status == Status::Ok ? Status::WriteFailed : m_status;

    const auto notWritten = [&](const QString &reason) {
        db.rollback();
        return fail(Status::WriteFailed,
                    tr("Your result could not be added to the history file %1: %2. Check that "
                       "the disk has room and that the folder can be written.")
                        .arg(QDir::toNativeSeparators(m_path), reason));
    };
    if (!db.transaction())
        return notWritten(reasonOf(db.lastError()));
    {
        QSqlQuery query(db);
        query.prepare(
            QStringLiteral("INSERT INTO runs (moment, utc_offset, version) VALUES (?, ?, ?)"));
        query.addBindValue(run.moment.toUTC().toString(Qt::ISODateWithMs));
        query.addBindValue(run.utcOffsetSeconds);
        query.addBindValue(run.version);
        if (!query.exec())
            return notWritten(reasonOf(query.lastError()));
        const qint64 id = query.lastInsertId().toLongLong();

        query.prepare(
            QStringLiteral("INSERT INTO chakras (run, chakra, tally, state) VALUES (?, ?, ?, ?)"));
        for (const RecordedChakra &chakra : run.chakras) {
            query.addBindValue(id);
            query.addBindValue(chakra.chakra);
            query.addBindValue(chakra.tally);
            query.addBindValue(stateName(chakra.state));
            if (!query.exec())
                return notWritten(reasonOf(query.lastError()));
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
                return notWritten(reasonOf(query.lastError()));
        }
    }
    if (!db.commit())
        return notWritten(reasonOf(db.lastError()));
    return Status::Ok;
}

QList<RecordedRun> HistoryStore::runs()
{
    QList<RecordedRun> runs;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return runs;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT runs.id, moment, utc_offset, version, chakra, tally, state FROM runs "
            "LEFT JOIN chakras ON chakras.run = runs.id "
            "ORDER BY moment DESC, runs.id DESC, chakra"))) {
        m_error = reasonOf(query.lastError());
        return runs;
    }
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (runs.isEmpty() || runs.last().id != id) {
            RecordedRun run;
            run.id = id;
            run.moment = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
            run.utcOffsetSeconds = query.value(2).toInt();
            run.version = query.value(3).toString();
            runs.append(run);
        }
        if (!query.isNull(4)) {
            runs.last().chakras.append({query.value(4).toInt(), query.value(5).toInt(),
                                        storedState(query.value(6).toString())});
        }
    }
    return runs;
}

RecordedRun HistoryStore::run(qint64 id)
{
    RecordedRun run;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return run;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT moment, utc_offset, version FROM runs WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return run;
    run.id = id;
    run.moment = QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs);
    run.utcOffsetSeconds = query.value(1).toInt();
    run.version = query.value(2).toString();

    query.prepare(
        QStringLiteral("SELECT chakra, tally, state FROM chakras WHERE run = ? ORDER BY chakra"));
    query.addBindValue(id);
    if (query.exec()) {
        while (query.next()) {
            run.chakras.append({query.value(0).toInt(), query.value(1).toInt(),
                                storedState(query.value(2).toString())});
        }
    }
    query.prepare(QStringLiteral(
        "SELECT question, text, answer FROM answers WHERE run = ? ORDER BY position"));
    query.addBindValue(id);
    if (query.exec()) {
        while (query.next()) {
            run.answers.append(
                {query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
        }
    }
    return run;
}

HistoryStore::Status HistoryStore::remove(const QList<qint64> &ids)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return m_status == Status::Ok ? Status::WriteFailed : m_status;
    const auto notWritten = [&](const QString &reason) {
        db.rollback();
        return fail(Status::WriteFailed,
                    tr("The results could not be removed from the history file %1: %2.")
                        .arg(QDir::toNativeSeparators(m_path), reason));
    };
    if (!db.transaction())
        return notWritten(reasonOf(db.lastError()));
    {
        // Their chakras and answers go with them (ON DELETE CASCADE).
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM runs WHERE id = ?"));
        for (const qint64 id : ids) {
            query.addBindValue(id);
            if (!query.exec())
                return notWritten(reasonOf(query.lastError()));
        }
    }
    if (!db.commit())
        return notWritten(reasonOf(db.lastError()));
    return Status::Ok;
}

bool HistoryStore::keepHistory()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return true;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT value FROM settings WHERE key = 'keepHistory'")) ||
        !query.next())
        return true;
    return query.value(0).toString() != QLatin1String("0");
}

HistoryStore::Status HistoryStore::setKeepHistory(bool keep)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return m_status == Status::Ok ? Status::WriteFailed : m_status;
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('keepHistory', ?)"));
    query.addBindValue(keep ? QStringLiteral("1") : QStringLiteral("0"));
    if (!query.exec()) {
        return fail(Status::WriteFailed,
                    tr("The preference could not be stored in the history file %1: %2.")
                        .arg(QDir::toNativeSeparators(m_path), reasonOf(query.lastError())));
    }
    return Status::Ok;
}

QString HistoryStore::moveAside()
{
    // Whatever comes of it, the store has no file open until the next open().
    close();
    m_status = Status::Unreadable;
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

QByteArray csvField(const QString &field)
{
    QByteArray bytes = field.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') &&
        !bytes.contains('\n'))
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

QByteArray historyCsv(const QList<RecordedRun> &runs)
{
    QByteArray csv = "moment,chakra,tally,state\r\n";
    for (const RecordedRun &run : runs) {
        // The moment as it was where the run ended: local time with its offset.
        const QString moment =
            run.moment.toOffsetFromUtc(run.utcOffsetSeconds).toString(Qt::ISODate);
        for (const RecordedChakra &chakra : run.chakras) {
            if (chakra.chakra < 0 || chakra.chakra >= ChakraTable::Count)
                continue;
            csv += csvField(moment) + ',' + csvField(ChakraTable::name(chakra.chakra)) + ',' +
                   QByteArray::number(chakra.tally) + ',' + csvField(stateName(chakra.state)) +
                   "\r\n";
        }
    }
    return csv;
}

QString HistoryStore::setting(const QString &key)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return {};
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0).toString();
}

HistoryStore::Status HistoryStore::setSetting(const QString &key, const QString &value)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return m_status == Status::Ok ? Status::WriteFailed : m_status;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(value);
    if (!query.exec()) {
        return fail(Status::WriteFailed,
                    tr("The preference could not be stored in the history file %1: %2.")
                        .arg(QDir::toNativeSeparators(m_path), reasonOf(query.lastError())));
    }
    return Status::Ok;
}
