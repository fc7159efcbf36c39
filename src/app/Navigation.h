#pragma once

#include "history/HistoryStore.h"

#include <QObject>
#include <QPointer>
#include <memory>

class Program;
class RunRecorder;
class frmAbout;
class frmFarewell;
class frmHistory;
class frmMDI;
class frmMain;
class frmQuestions;
class frmResult;
class frmSave;

// Which window follows which. The stage windows only say what happened (a run started, the
// last answer was stored, the user asked to start again, to save or to leave); here each of
// those is answered with the window that comes next. Each wire() runs once, when its form
// is loaded.
class Navigation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigation)

public:
    explicit Navigation(Program &program);
    ~Navigation() override;

    // The frame is loaded before the view it holds, so that the program unloads it first.
    void beforeLoading(frmResult *);
    template <class Form> void beforeLoading(Form *) {}

    void wire(frmMain *selection);
    void wire(frmQuestions *wizard);
    void wire(frmResult *view);
    void wire(frmMDI *frame);
    void wire(frmFarewell *farewell);
    void wire(frmHistory *history);
    void wire(frmSave *) {}
    void wire(frmAbout *) {}

    // The result run after the last answer: the frame with the result view on screen.
    void showResult();
    void showAbout();
    // The history window, a tool window beside the stages: closing it returns to where the
    // user was, with no farewell.
    void showHistory();
    // The result document of a stored run, over `over`, built from that run alone.
    void openStoredRun(const RecordedRun &run, QWidget *over);
    // At the end of the program: a finished run still waiting for the history file gets a
    // bounded last chance, then waits in a side file beside it.
    void finishRecording();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFarewell();
    // The run that has just ended is recorded once its result has been painted, never
    // inside the last Next.
    void recordAfterPainting(frmResult *view);
    void recordPendingRun();
    RunRecorder &recorder();

    Program &m_program;
    std::unique_ptr<RunRecorder> m_recorder; // made on the first finished run
    QPointer<QObject> m_paintWatched;
};
