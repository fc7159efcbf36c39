#pragma once

// The result history: every finished run, kept in one SQLite file per user through Qt SQL.
// Nothing here touches the screen; the history window and the run recorder use it.
//
// The store in parts: HistorySchema says what a history file must look like, StoreFailure
// what a failure of SQLite means for the user, StoredValues checks every value read,
// PendingRuns keeps the runs that wait beside the file, HistoryCsv exports runs.

#include "HistoryCsv.h"
#include "RecordedRun.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

class HistoryStore final
{
public:
    enum class Status {
        Ok,
        Unreadable,  // damaged, not SQLite, not a history: may be moved aside for a new one
        TooNew,      // written by a newer program: refused and left untouched
        WriteFailed, // a full disk, a read-only place, a file another program holds...: kept
    };

    static constexpr int SchemaVersion = 1;

    // The history file of this user: <GenericDataLocation>/lotuswheel/history.sqlite, the same
    // whatever the executable is called.
    static QString defaultPath();

    explicit HistoryStore(const QString &path);
    ~HistoryStore();
    Q_DISABLE_COPY_MOVE(HistoryStore)

    // Opens (creating it, 0700 folder and 0600 file, when missing) and checks the file: its
    // version and the shape of its tables, not every page (see checkIntegrity). Runs waiting
    // in the side file beside it are added. Never waits for another program's lock.
    Status open();
    QString path() const { return m_path; }
    // Why the last call failed, in words for the user; it names the file.
    QString errorText() const { return m_error; }
    // The file as last met: Ok while it is open and sound.
    Status status() const { return m_status; }
    // The last failure was another program holding the file: trying again later may work.
    bool isBusy() const { return m_busy; }

    // Records one run in one transaction.
    Status record(const RecordedRun &run);
    // The runs at or after `since` (all of them for a null one), newest first, without their
    // answers. A run with an impossible value is left out and counted in unreadableRuns().
    QList<RecordedRun> runs(const QDateTime &since = {});
    // The runs the last runs() or run() left out because a value was impossible, with the
    // waiting runs in the side file that could not be read at open() (the file is kept).
    int unreadableRuns() const { return m_unreadableRuns; }
    // One run with its answers; id 0 when there is none or it cannot be read.
    RecordedRun run(qint64 id);
    Status remove(const QList<qint64> &ids);

    // "Keep a history of my results", on unless the user turned it off.
    bool keepHistory();
    Status setKeepHistory(bool keep);

    // The full check of every page is too slow for opening (most of a second on a hundred
    // years of daily runs); it runs once a day, after the window is shown. Damage met while
    // reading is reported by SQLite in any case.
    bool integrityCheckDue(const QDateTime &now);
    // Checks every page; Unreadable when the file is damaged, else records the day.
    Status checkIntegrity(const QDateTime &now);
    // The same check of every page on a read-only connection of its own, safe on another
    // thread: Unreadable when damage was found, WriteFailed when it could not be checked now.
    static Status checkPages(const QString &path);
    // Records that the file was found sound today.
    Status noteIntegrityChecked(const QDateTime &now);
    // Any other preference kept in the history file; empty when it was never set.
    QString setting(const QString &key);
    Status setSetting(const QString &key, const QString &value);

    // Moves an unreadable file aside (with its -journal, -wal and -shm files) under a dated
    // name beside it, deleting nothing; returns the new name of the main file, which every
    // message about it must show.
    QString moveAside();

private:
    // The steps of open(), in the order a file is judged.
    Status checkPlace();
    Status connect();
    Status readVersion();
    Status startLog();
    Status createOrUpgrade();
    Status checkShape();
    Status addPendingRuns();

    QSqlDatabase database() const;
    // What a call answers while no file is open: the reason it is not.
    Status notOpen() const;
    // Runs `work` in one transaction, committed when it returns true and rolled back
    // otherwise; a failure is reported in `sentence` (%1 the file, %2 the cause).
    Status write(const QString &sentence, const std::function<bool(QSqlQuery &)> &work);
    bool insertRun(QSqlQuery &query, const RecordedRun &run);
    // Records a failure of SQLite as cannot-be-read or cannot-be-written, in `sentence` or
    // else the plain sentence for its kind. A file found unreadable is closed.
    Status failed(const QSqlError &error, const QString &sentence = {});
    Status fail(Status status, const QString &why);
    void close();

    QString m_path;
    QString m_connection;
    QString m_error;
    Status m_status = Status::Unreadable;
    bool m_busy = false;
    int m_fileVersion = 0;
    int m_unreadableRuns = 0;
    int m_unreadableWaiting = 0; // lines of the side file that did not read, kept there
};
