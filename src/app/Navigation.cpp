#include "Navigation.h"

#include "FormRegistry.h"
#include "common/AppInfo.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "document/frmSave.h"
#include "frmAbout.h"
#include "frmFarewell.h"
#include "history/RunRecorder.h"
#include "history/StoredRun.h"
#include "history/frmHistory.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/ChakraCatalogue.h"
#include "result/ResultContext.h"
#include "result/ResultRun.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"
#include "run/Tallies.h"
#include "run/modChakra.h"

#include <QEvent>
#include <QTextEdit>
#include <QTimer>

Navigation::Navigation(Handle &program) : m_program(program) {}

Navigation::~Navigation() = default;

void Navigation::wire(frmMain *selection)
{
    // Emitted inside the click on START TEST, whose pressed state keeps the farewell away.
    connect(selection, &frmMain::runStarted, this, [this, selection] {
        m_program.form<frmQuestions>()->show();
        FormRegistry::unload(selection);
    });
    connect(selection, &frmMain::leaving, this, &Navigation::showFarewell);
    connect(selection, &frmMain::historyAsked, this, &Navigation::showHistory);
}

void Navigation::wire(frmQuestions *wizard)
{
    // The whole result run completes inside the click of the last Next.
    connect(wizard, &frmQuestions::lastAnswerStored, this, [this, wizard] {
        showResult();
        FormRegistry::unload(wizard);
        recordAfterPainting(m_program.forms().loaded<frmResult>());
    });
    connect(wizard, &frmQuestions::leaving, this, &Navigation::showFarewell);
}

void Navigation::wire(frmMDI *frame)
{
    connect(frame, &frmMDI::startAgain, this, [this, frame] {
        m_program.form<frmMain>()->show();
        FormRegistry::unload(frame);
        // The frame's unload has just shown the farewell form; the program goes on.
        if (auto *farewell = m_program.forms().loaded<frmFarewell>())
            farewell->hide();
    });
    connect(frame, &frmMDI::saveAsked, this,
            [this, frame] { m_program.form<frmSave>()->openModal(frame); });
    connect(frame, &frmMDI::leaving, this, &Navigation::showFarewell);
    connect(frame, &frmMDI::historyAsked, this, &Navigation::showHistory);
}

void Navigation::wire(frmHistory *history)
{
    connect(history, &frmHistory::openAsked, this,
            [this, history](const RecordedRun &run) { openStoredRun(run, history); });
}

void Navigation::wire(frmFarewell *farewell)
{
    connect(farewell, &frmFarewell::dismissed, this, [this] { m_program.EndProgram(); });
}

void Navigation::showResult()
{
    frmResult *view = m_program.form<frmResult>();
    ResultRun::DisplayResult(m_program.resultContext(), *m_program.form<frmMDI>(), *view);
    m_program.resultContext().takenAt = m_program.clock().now();
}

RunRecorder &Navigation::recorder()
{
    if (!m_recorder) {
        m_recorder = std::make_unique<RunRecorder>(m_program.historyPath(), m_program.clock(),
                                                   m_program.prompts());
    }
    return *m_recorder;
}

void Navigation::recordAfterPainting(frmResult *view)
{
    if (m_program.historyPath().isEmpty() || !view)
        return;
    recorder().runEnded(m_program.resultContext().chakra, m_program.resultContext().intChakraScores);
    m_paintWatched = view->RTB->viewport();
    m_paintWatched->installEventFilter(this);
}

bool Navigation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_paintWatched && event->type() == QEvent::Paint) {
        m_paintWatched->removeEventFilter(this);
        m_paintWatched = nullptr;
        // After this paint has reached the screen, not within it.
        QTimer::singleShot(0, this, &Navigation::recordPendingRun);
    }
    return QObject::eventFilter(watched, event);
}

void Navigation::recordPendingRun()
{
    if (m_recorder)
        m_recorder->recordKept();
}

void Navigation::finishRecording()
{
    if (m_recorder)
        m_recorder->finish();
}

void Navigation::showHistory()
{
    if (!m_program.historyPath().isEmpty()) // a program that keeps no history has none to show
        m_program.form<frmHistory>()->exec();
}

void Navigation::openStoredRun(const RecordedRun &stored, QWidget *over)
{
    // Tables of its own, so the run on screen, if any, stays as it is.
    modChakra run;
    Tallies scores{};
    ChakraCatalogue catalogue;
    toRunTables(stored, run, scores);
    catalogue.Fill();
    const ResultContext context{
        m_program.windowContext(), run, catalogue, scores, stored.moment, true};
    // Not one of the program's forms: it lives for this one showing.
    auto *document = new frmSave(context);
    document->openModal(over);
}

void Navigation::showAbout()
{
    m_program.form<frmAbout>()->exec();
}

void Navigation::showFarewell()
{
    m_program.form<frmFarewell>()->show();
}
