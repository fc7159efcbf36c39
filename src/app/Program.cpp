#include "Program.h"

#include "common/AppInfo.h"
#include "common/ProgramStyle.h"
#include "common/Prompts.h"
#include "common/Surface.h"
#include "document/frmSave.h"
#include "frmAbout.h"
#include "frmFarewell.h"
#include "history/frmHistory.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"

#include <QCoreApplication>
#include <QSet>

Program::Program(Seams seams) : m_seams(std::move(seams))
{
    QCoreApplication::instance()->installEventFilter(&m_inputGuard);
    ProgramStyle::install();
    Surface::keepApplicationInksReadable();
}

// The navigation asks for a form by its class.
QWidget *Program::loadForm(const QMetaObject &type)
{
    if (&type == &frmMain::staticMetaObject)
        return form<frmMain>();
    if (&type == &frmQuestions::staticMetaObject)
        return form<frmQuestions>();
    if (&type == &frmMDI::staticMetaObject)
        return form<frmMDI>();
    if (&type == &frmResult::staticMetaObject)
        return form<frmResult>();
    if (&type == &frmSave::staticMetaObject)
        return form<frmSave>();
    if (&type == &frmHistory::staticMetaObject)
        return form<frmHistory>();
    if (&type == &frmAbout::staticMetaObject)
        return form<frmAbout>();
    if (&type == &frmFarewell::staticMetaObject)
        return form<frmFarewell>();
    Q_UNREACHABLE();
    return nullptr;
}

void Program::holdInFrame(frmMDI *frame, frmResult *view)
{
    frame->adoptView(view);
}

void Program::StartProgram(const std::function<bool()> &prevInstance,
                           const std::function<void()> &remindOfUpdate)
{
    if (prevInstance()) {
        // The running copy is left alone: not contacted, not raised.
        prompts().MsgBox(QStringLiteral("Lotuswheel is already running."), Prompts::Information);
        EndProgram();
        return;
    }
    remindOfUpdate();
    form<frmMain>()->show();
}

void Program::EndProgram()
{
    if (m_ended)
        return;
    if (!m_ending) {
        m_ending = true;
        // Walk the forms in load order. A form loaded during the walk (an unload handler
        // that shows the farewell form) is unloaded in its turn too.
        QSet<QWidget *> visited;
        for (;;) {
            QWidget *next = nullptr;
            for (QWidget *form : m_forms.forms()) {
                if (!visited.contains(form)) {
                    next = form;
                    break;
                }
            }
            if (!next)
                break;
            visited.insert(next);
            FormRegistry::unload(next);
            if (m_ended)
                return; // a nested EndProgram has already ended the process
        }
    }
    m_ended = true;
    // A finished run still waiting for the history file is not lost with the process.
    m_navigation.finishRecording();
    m_seams.endProcess();
}
