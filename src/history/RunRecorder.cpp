/*
 * Turns an ended run into a RecordedRun and gets it into the history file. Runs collect in m_kept.
 * tryToRecord opens a fresh store and writes them one at a time, ending done, busy or failed. On
 * busy the runs stay kept and the single-shot timer tries again; on failure they go to the side
 * file and the user is told. finish does the same at program end, polling a held file for a
 * limited time.
 */
#include "RunRecorder.h"

#include "HistoryStore.h"
#include "PendingRuns.h"
#include "common/AppInfo.h"
#include "common/ChakraTable.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

RecordedRun recordedRunOf(const modChakra &run, const Tallies &scores, const QDateTime &endedAt,
                          const QString &version)
{
    RecordedRun recorded;
    // The moment is stored in UTC and the local offset apart, so the local time is not lost.
    recorded.moment = endedAt.toUTC();
    recorded.utcOffsetSeconds = endedAt.offsetFromUtc();
    recorded.version = version;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        // Only tested chakras are kept, in index order, with the state StateOfTally gives.
        // chakraOf requires this same pairing when the run is read back.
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

RunRecorder::RunRecorder(const QString &historyPath, const Clock &clock, Prompts &prompts,
                         QObject *parent)
    : QObject(parent), m_path(historyPath), m_clock(clock), m_prompts(prompts)
{
    // Single shot: recordKept restarts it only after another Busy outcome, so retries stop once
    // the file is free or fails in another way.
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryInterval);
    QObject::connect(&m_retry, &QTimer::timeout, this, &RunRecorder::recordKept);
}

void RunRecorder::runEnded(const modChakra &run, const Tallies &scores)
{
    m_kept.append(recordedRunOf(run, scores, m_clock.now(), AppInfo::version()));
}

void RunRecorder::recordKept()
{
    if (tryToRecord() == Outcome::Busy)
        m_retry.start();
}

RunRecorder::Outcome RunRecorder::tryToRecord()
{
    if (m_kept.isEmpty())
        return Outcome::Done;
    // A store of its own each time: the file is not held open between runs.
    HistoryStore store(m_path);
    HistoryStore::Status status = store.open();
    if (status == HistoryStore::Status::Ok) {
        // With history turned off the kept runs are dropped, the loop has nothing to do, and
        // allRecorded is still emitted.
        if (!store.keepHistory())
            m_kept.clear();
        // Each run leaves m_kept only after its own record succeeds. A failure midway keeps the
        // unrecorded runs at the front, and the recorded ones are not written twice.
        while (status == HistoryStore::Status::Ok && !m_kept.isEmpty()) {
            status = store.record(m_kept.constFirst());
            if (status == HistoryStore::Status::Ok)
                m_kept.removeFirst();
        }
        if (status == HistoryStore::Status::Ok) {
            emit allRecorded();
            return Outcome::Done;
        }
    }
    if (store.isBusy())
        return Outcome::Busy;
    // Damaged, full, read-only: said once; the runs wait beside the file until it opens again.
    const QString notRecorded =
        tr("This result was not recorded in your history.\n\n%1").arg(store.errorText());
    QString where, why;
    if (keepBesideTheFile(&where, &why)) {
        m_prompts.MsgBox(notRecorded + QStringLiteral("\n\n") +
                             tr("It was kept in %1 and will be added to your history when the "
                                "history can next be opened.")
                                 .arg(where),
                         Prompts::Critical);
    } else {
        m_prompts.MsgBox(notRecorded + QStringLiteral("\n\n") +
                             tr("It could not be kept in %1 either (%2).").arg(where, why),
                         Prompts::Critical);
    }
    return Outcome::Failed;
}

bool RunRecorder::keepBesideTheFile(QString *where, QString *why)
{
    PendingRuns pending(m_path);
    *where = QDir::toNativeSeparators(pending.path());
    const bool kept = pending.append(m_kept, why);
    // The kept runs are let go even when the append failed; the caller's message then says they
    // were not recorded.
    m_kept.clear();
    return kept;
}

void RunRecorder::finish(std::chrono::milliseconds wait)
{
    m_retry.stop();
    QElapsedTimer waited;
    waited.start();
    // At least one attempt is made even with a zero wait. Retries come every quarter of
    // RetryInterval (50 ms) until the wait, 1000 ms by default, runs out.
    while (tryToRecord() == Outcome::Busy && !waited.hasExpired(wait.count()))
        QThread::msleep(RetryInterval.count() / 4);
    // Done and Failed both leave m_kept empty, so only runs held up by a busy file reach the side
    // file here.
    if (m_kept.isEmpty())
        return;
    QString where, why;
    if (keepBesideTheFile(&where, &why)) {
        m_prompts.MsgBox(tr("Another program is using your history file, so your result was "
                            "kept in %1 and will be added to your history when it is next "
                            "opened.")
                             .arg(where),
                         Prompts::Information);
    } else {
        m_prompts.MsgBox(tr("Another program is using your history file, and your result "
                            "could not be kept in %1 (%2), so it was not recorded.")
                             .arg(where, why),
                         Prompts::Critical);
    }
}
