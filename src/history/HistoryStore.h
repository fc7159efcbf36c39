#pragma once

// The result history: every finished run, kept in one SQLite file per user through Qt SQL.
// Nothing here touches the screen; the history window and the recording after a run use it.

#include "run/Scoring.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>

struct modChakra;

// One tested chakra of a run.
struct RecordedChakra
{
    int chakra = 0; // chakra index, 0 Root .. 6 Crown
    int tally = 0;  // 0..8
    ChakraState state = ChakraState::UnderActive;
};

// One asked question, in the order asked.
struct RecordedAnswer
{
    int question = 0; // its number in the bank, 0..55
    QString text;
    QString answer; // "Yes", "No" or "Not Sure"
};

struct RecordedRun
{
    qint64 id = 0;                 // 0 until stored
    QDateTime moment;              // UTC
    int utcOffsetSeconds = 0;      // the local offset when the run ended
    QString version;               // the program version that recorded it
    QList<RecordedChakra> chakras; // the ticked chakras, in chakra order
    QList<RecordedAnswer> answers; // empty when listed, filled when one run is read whole
};

// The run that has just ended: its ticked chakras with tallies and states, and every question
// with the answer given.
RecordedRun recordedRunOf(const modChakra &run, const Tallies &scores,
                          const QDateTime &endedAt, const QString &version);

class HistoryStore final
{
public:
    enum class Status {
        Ok,
        Unreadable,  // cannot be opened, is not SQLite, or fails its integrity check
        TooNew,      // written by a newer program: refused and left untouched
        WriteFailed, // a full disk, a read-only folder, a locked file...
    };

    static constexpr int SchemaVersion = 1;

    // The history file of this user: <AppDataLocation>/history.sqlite.
    static QString defaultPath();

    explicit HistoryStore(const QString &path);
    ~HistoryStore();
    Q_DISABLE_COPY_MOVE(HistoryStore)

    // Opens (creating it, 0700 folder and 0600 file, when missing) and checks the file.
    Status open();
    QString path() const { return m_path; }
    // Why the last call failed, in words for the user.
    QString errorText() const { return m_error; }

    // Records one run in one transaction.
    Status record(const RecordedRun &run);
    // Every run, newest first, without their answers.
    QList<RecordedRun> runs();
    // One run with its answers; id 0 when there is none.
    RecordedRun run(qint64 id);
    Status remove(const QList<qint64> &ids);

    // "Keep a history of my results", on unless the user turned it off.
    bool keepHistory();
    Status setKeepHistory(bool keep);

    // Any other preference kept in the history file; empty when it was never set.
    QString setting(const QString &key);
    Status setSetting(const QString &key, const QString &value);

    // Moves an unreadable file aside (with its -journal, -wal and -shm files) under a dated
    // name beside it, deleting nothing; returns the new name of the main file.
    QString moveAside();

private:
    Status openFile();
    Status fail(Status status, const QString &why);
    void close();

    QString m_path;
    QString m_connection;
    QString m_error;
    Status m_status = Status::Unreadable; // of the last open(); what the other calls answer
                                          // while the file is not open
};

// The runs as CSV (RFC 4180, UTF-8, CR LF line ends, a header row): one row per run and
// tested chakra: moment, chakra, tally, state.
QByteArray historyCsv(const QList<RecordedRun> &runs);
// One CSV field: quoted, with its quotes doubled, when it holds a comma, a quote, CR or LF.
QByteArray csvField(const QString &field);
