#pragma once

#include "ResultContext.h"
#include "common/FormParts.h"

#include <QMainWindow>

class QAction;
class QPushButton;
class QScrollArea;
class frmResult;

// The frame window of the result stage: the result view inside, the commands around it.
class frmMDI final : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMDI(const ResultContext &context);

    QWidget *picTop = nullptr;
    QWidget *picBottom = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdDonate = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdSave = nullptr;
    FormParts::PromotionLabels promotions;
    QAction *mnuSave = nullptr;
    QAction *mnuStart = nullptr;
    QAction *mnuHistory = nullptr;
    QAction *mnuExit = nullptr;
    FormParts::HelpMenu help;

    // The client area that holds the result view at its top-left corner.
    QScrollArea *viewArea() const { return m_viewArea; }
    void adoptView(frmResult *view);

    // Opens the frame maximized.
    void openMaximized();

    void MDIForm_Resize();
    void MDIForm_Activate();
    void mnuStart_Click();
    void mnuExit_Click();
    void cmdSave_Click();

signals:
    // "&Start Again": a fresh selection form follows and the frame goes.
    void startAgain();
    // "&Save" or "Save &As": the result document window, modally over the frame.
    void saveAsked();
    // File > History...: the history window over the frame.
    void historyAsked();
    // Exit or the close box, and every other unload: the farewell form appears.
    void leaving();
    void unloaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    frmResult *resultView() const;
    void keepTextReadable(frmResult &view);
    double leastTextHeight(const frmResult &view) const;

    ResultContext m_context;
    QScrollArea *m_lowerArea = nullptr;
    QScrollArea *m_viewArea = nullptr;
};
