#include "Program.h"

#include "common/AppInfo.h"
#include "common/Prompts.h"
#include "common/Surface.h"
#include "quiz/frmMain.h"

#include <QCoreApplication>
#include <QSet>

Program::Program(Seams seams) : m_seams(std::move(seams))
{
    QCoreApplication::instance()->installEventFilter(&m_inputGuard);
    Surface::keepApplicationInksReadable();
}

void Program::unload(QWidget *form)
{
    if (form)
        form->close();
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
            for (QWidget *form : forms.forms()) {
                if (!visited.contains(form)) {
                    next = form;
                    break;
                }
            }
            if (!next)
                break;
            visited.insert(next);
            unload(next);
            if (m_ended)
                return; // a nested EndProgram has already ended the process
        }
    }
    m_ended = true;
    // A finished run still waiting for the history file is not lost with the process.
    navigation.finishRecording();
    m_seams.endProcess();
}
