#pragma once

#include "history/HistoryStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class Clock;
class FormRegistry;
class Prompts;
class QWidget;
class RunRecorder;
struct ResultContext;
struct WindowContext;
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
    // What the navigation may ask of the program: its forms, the contexts and seams it hands
    // on, and the end. The program implements it; the navigation never sees the program.
    class Handle
    {
    public:
        // The form's one instance, loading it first when it is not loaded.
        template <class Form> Form *form()
        {
            return static_cast<Form *>(loadForm(Form::staticMetaObject));
        }
        virtual const FormRegistry &forms() const = 0;
        virtual ResultContext &resultContext() = 0;
        virtual const WindowContext &windowContext() const = 0;
        virtual Prompts &prompts() const = 0;
        virtual const Clock &clock() const = 0;
        virtual QString historyPath() const = 0;
        virtual void EndProgram() = 0;

    protected:
        ~Handle() = default;
        virtual QWidget *loadForm(const QMetaObject &type) = 0;
    };

    explicit Navigation(Handle &program);
    ~Navigation() override;

    void wire(frmMain *selection);
    void wire(frmQuestions *wizard);
    void wire(frmMDI *frame);
    void wire(frmFarewell *farewell);
    void wire(frmHistory *history);
    void wire(frmResult *) {} // its frame speaks for it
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

    Handle &m_program;
    std::unique_ptr<RunRecorder> m_recorder; // made on the first finished run
    QPointer<QObject> m_paintWatched;
};
