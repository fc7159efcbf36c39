#pragma once

#include <QWidget>

class Program;
class QLabel;
class QPushButton;

// The small window that says goodbye when the user leaves a stage. Dismissing it, by its
// button or its close box, ends the program.
class frmFarewell final : public QWidget
{
    Q_OBJECT

public:
    explicit frmFarewell(Program &program);

    QLabel *lblFarewell = nullptr;
    QPushButton *cmdExit = nullptr;

    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape dismisses the form as its exit button does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Program &m_program;
};
