#pragma once

#include "HistoryContext.h"
#include "HistoryStore.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TrendChart;

// The history of the user's results: past runs in a list, newest first, and each chakra's
// tally over time in a chart. A run can be opened again, the history exported as CSV, runs
// deleted, and the history switched off. A tool window beside the stages: closing it ends
// nothing. The history file is opened when the window is made, not before.
class frmHistory final : public QDialog
{
    Q_OBJECT

public:
    explicit frmHistory(const HistoryContext &context);

    // Escape closes the window like its close box.
    void reject() override;

signals:
    // "Open" on one chosen run: the run read whole, answers and all.
    void openAsked(const RecordedRun &run);
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void openStore();
    void fillFromStore();
    void showProblem(const QString &text, bool offerNewHistory);
    QList<qint64> chosenIds() const;
    void updateButtons();

    void openChosen();
    void openRun(qint64 id);
    void exportCsv();
    void deleteChosen();
    void keepHistoryToggled(bool keep);
    void startNewHistory();

    HistoryContext m_context;
    HistoryStore m_store;
    QList<RecordedRun> m_runs; // as listed: newest first, without their answers
    // Everything the window shows, in one widget: it fills the window, or scrolls inside it on
    // a screen too small for it.
    QWidget *m_page = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_startNew = nullptr;
    QTreeWidget *m_list = nullptr;
    TrendChart *m_chart = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_close = nullptr;
    QCheckBox *m_keep = nullptr;
};
