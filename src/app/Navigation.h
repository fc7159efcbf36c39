#pragma once

#include <QObject>

class Program;
class frmAbout;
class frmFarewell;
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

    // The frame is loaded before the view it holds, so that the program unloads it first.
    void beforeLoading(frmResult *);
    template <class Form> void beforeLoading(Form *) {}

    void wire(frmMain *selection);
    void wire(frmQuestions *wizard);
    void wire(frmResult *view);
    void wire(frmMDI *frame);
    void wire(frmFarewell *farewell);
    void wire(frmSave *) {}
    void wire(frmAbout *) {}

    // The result run after the last answer: the frame with the result view on screen.
    void showResult();
    void showAbout();

private:
    void showFarewell();

    Program &m_program;
};
