#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small window that says goodbye when the user leaves a stage. Dismissing it, by its
// button or its close box, ends the program. A dialog (shown modeless, with no owner), so that
// assistive technology presents it as a window named by its caption.
class frmFarewell final : public QDialog
{
    Q_OBJECT

public:
    frmFarewell();

    QLabel *lblFarewell = nullptr;
    QPushButton *cmdExit = nullptr;

    void cmdExit_Click();

signals:
    // Dismissed, by its exit button, its close box or Escape: the program ends.
    void dismissed();
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape dismisses the form as its exit button does.
    void keyPressEvent(QKeyEvent *event) override;
};
