#include "Navigation.h"

#include "Program.h"
#include "document/frmSave.h"
#include "frmAbout.h"
#include "frmFarewell.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/ResultRun.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"

Navigation::Navigation(Program &program) : m_program(program) {}

void Navigation::beforeLoading(frmResult *) { m_program.form<frmMDI>(); }

void Navigation::wire(frmMain *selection)
{
    // Emitted inside the click on START TEST, whose pressed state keeps the farewell away.
    connect(selection, &frmMain::runStarted, this, [this, selection] {
        m_program.form<frmQuestions>()->show();
        Program::unload(selection);
    });
    connect(selection, &frmMain::leaving, this, &Navigation::showFarewell);
}

void Navigation::wire(frmQuestions *wizard)
{
    // The whole result run completes inside the click of the last Next.
    connect(wizard, &frmQuestions::lastAnswerStored, this, [this, wizard] {
        showResult();
        Program::unload(wizard);
    });
    connect(wizard, &frmQuestions::leaving, this, &Navigation::showFarewell);
}

void Navigation::wire(frmResult *view)
{
    // The frame exists to hold the view; it was loaded just before it.
    m_program.form<frmMDI>()->adoptView(view);
}

void Navigation::wire(frmMDI *frame)
{
    connect(frame, &frmMDI::startAgain, this, [this, frame] {
        m_program.form<frmMain>()->show();
        Program::unload(frame);
        // The frame's unload has just shown the farewell form; the program goes on.
        if (auto *farewell = m_program.forms.loaded<frmFarewell>())
            farewell->hide();
    });
    connect(frame, &frmMDI::saveAsked, this,
            [this, frame] { m_program.form<frmSave>()->openModal(frame); });
    connect(frame, &frmMDI::leaving, this, &Navigation::showFarewell);
}

void Navigation::wire(frmFarewell *farewell)
{
    connect(farewell, &frmFarewell::dismissed, this, [this] { m_program.EndProgram(); });
}

void Navigation::showResult()
{
    frmResult *view = m_program.form<frmResult>();
    ResultRun::DisplayResult(m_program.resultContext(), *m_program.form<frmMDI>(), *view);
}

void Navigation::showAbout() { m_program.form<frmAbout>()->exec(); }

void Navigation::showFarewell() { m_program.form<frmFarewell>()->show(); }
