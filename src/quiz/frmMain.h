#pragma once

#include "QuizContext.h"
#include "common/FormParts.h"

#include <QList>
#include <QMainWindow>

class ClickableLabel;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;

// The selection form: the user ticks chakras and starts a test run.
class frmMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(const QuizContext &context);

    QLabel *lblIntro = nullptr;
    QList<QCheckBox *> chkChakras; // indexed by chakra index
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdNav1 = nullptr; // element 1 of the cmdNav array: "Exit"
    QPushButton *Command3 = nullptr;
    ClickableLabel *Label61 = nullptr;
    FormParts::PromotionLabels promotions;
    QAction *mnuHistory = nullptr;
    QAction *mnuExit = nullptr;
    FormParts::HelpMenu help;

    void cmdTest_Click();
    void mnuExit_Click();
    // True while START TEST draws the question order and lets pending input through.
    bool isDrawing() const { return m_drawing; }

signals:
    // START TEST drew the order of a new run; the form is still loaded.
    void runStarted();
    // The user leaves the program from here (Exit or the close box, not START TEST).
    void leaving();
    // File > History...: the history window over this form.
    void historyAsked();
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QuizContext m_context;
    bool m_cmdTestDown = false;
    bool m_drawing = false;
};
