#pragma once

#include "common/FormParts.h"

#include <QList>
#include <QMainWindow>

class ClickableLabel;
class Program;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;

// The selection form: the user ticks chakras and starts a test run.
class frmMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(Program &program);

    QLabel *lblIntro = nullptr;
    QList<QCheckBox *> chkChakras; // indexed by chakra index
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdNav1 = nullptr; // element 1 of the cmdNav array: "Exit"
    QPushButton *Command3 = nullptr;
    ClickableLabel *Label61 = nullptr;
    FormParts::PromotionLabels promotions;
    QAction *mnuExit = nullptr;
    FormParts::HelpMenu help;

    void cmdTest_Click();
    void mnuExit_Click();
    // True while START TEST draws the question order and lets pending input through.
    bool isDrawing() const { return m_drawing; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Program &m_program;
    bool m_cmdTestDown = false;
    bool m_drawing = false;
};
