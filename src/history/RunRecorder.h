#pragma once

// Recording a finished run in the history, without ever making the window wait for the file.
// The run is kept from the moment it ends; it goes into the file once its result is on screen,
// or, while another program holds the file, on a timer as soon as the file is free. When the
// program ends with the file still held, it waits about a second, then leaves the run in the
// side file beside the history (PendingRuns), which the next open adds. A file that cannot be
// written for another reason (damaged, a full disk, a read-only folder) gets the run in the
// side file at once, so that it joins the history once the file can be opened again.

#include "RecordedRun.h"
#include "run/Tallies.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class Clock;
class Prompts;
struct modChakra;

// The run that has just ended: its ticked chakras with tallies and states, and every question
// with the answer given.
RecordedRun recordedRunOf(const modChakra &run, const Tallies &scores, const QDateTime &endedAt,
                          const QString &version);

class RunRecorder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunRecorder)

public:
    // How often a held file is tried again, and how long the end of the program waits for it.
    static constexpr std::chrono::milliseconds RetryInterval{200};
    static constexpr std::chrono::milliseconds FinalWait{1000};

    RunRecorder(const QString &historyPath, const Clock &clock, Prompts &prompts,
                QObject *parent = nullptr);

    // Keeps the run that has just ended, stamped with the clock's moment.
    void runEnded(const modChakra &run, const Tallies &scores);
    // Records the kept runs now, or once the file is free. A failure other than a held file
    // is told to the user once, and the runs go to the side file.
    void recordKept();
    // Ended runs not in the file yet.
    qsizetype waitingRuns() const { return m_kept.size(); }
    // At the end of the program: waits up to `wait` for a held file, then leaves what is
    // still waiting in the side file and tells the user so in one line.
    void finish(std::chrono::milliseconds wait = FinalWait);

signals:
    // Every kept run is in the file (or was let go because the user keeps no history).
    void allRecorded();

private:
    enum class Outcome { Done, Busy, Failed };
    Outcome tryToRecord();
    // Moves the kept runs into the side file, whose name it gives; false, with the reason, when
    // it could not be written.
    bool keepBesideTheFile(QString *where, QString *why);

    QString m_path;
    const Clock &m_clock;
    Prompts &m_prompts;
    QList<RecordedRun> m_kept;
    QTimer m_retry;
};
