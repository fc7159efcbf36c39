#pragma once

#include <QDialog>

class ClickableLabel;
class QLabel;
class QPushButton;

// The About box: the program's name and version, a short description and two page links.
class frmAbout final : public QDialog
{
    Q_OBJECT

public:
    frmAbout();

    QLabel *Picture1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    ClickableLabel *lblCoBrand = nullptr;
    ClickableLabel *lblHomePage = nullptr;
    QPushButton *cmdOK = nullptr;

    void cmdOK_Click();
    // Enter and Escape both act as OK.
    void reject() override;

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
};
