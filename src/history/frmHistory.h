#pragma once

#include "HistoryContext.h"
#include "HistoryStore.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeView;
class RunListModel;
class TrendChart;

// The history of the user's results: the runs of a chosen period in a list, newest or oldest
// first, with the chosen run's results in a pane beside it, and each chakra's tally over time in
// a chart below, whose lines can be shown one chakra at a time. List and chart share one choice.
// Runs can be opened again, two compared, the period exported as CSV, runs deleted, and the
// history switched off. A tool window beside the stages: closing it ends nothing. The history
// file is opened when the window is made, not before.
class frmHistory final : public QDialog
{
    Q_OBJECT

public:
    // The periods of the "Period" box, in its order.
    enum class Period { LastMonth, Last3Months, LastYear, All };

    explicit frmHistory(const HistoryContext &context);

    // Escape closes the window like its close box.
    void reject() override;
    // How many stored results could not be read: said in a line under the list, hidden at 0.
    void showUnreadable(int count);

    // The days a period reaches back from now; 0 for all.
    static int daysOf(Period period);
    // The question before deleting runs: "Delete your result of <date and time>?" for one, "Delete
    // <count> results, from <date> to <date>?" for several.
    static QString deleteQuestion(const QList<RecordedRun> &runs);
    // "Heart 5 of 8, Open (was 3, UnderActive, on 3 Nov 2026)": each tested chakra of a run and
    // its change since that chakra's result before, from runs given newest first.
    static QString detailText(const RecordedRun &run, const QList<RecordedRun> &newestFirst);

signals:
    // "Open" on one chosen run: the run read whole, answers and all.
    void openAsked(const RecordedRun &run);
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QWidget *buildChakraBoxes();
    void openStore();
    void checkWholeFileLater();
    void wholeFileChecked(HistoryStore::Status found, const QDateTime &now);
    void fillFromStore();
    void readChoices();
    void showPeriod();
    void showProblem(const QString &text, bool canStartNew);
    // The file cannot be read: why, and Start a New History.
    void offerNewHistory();
    QList<int> chosenRows() const;
    QList<qint64> chosenIds() const;
    void chooseRows(const QList<qint64> &ids);
    void choiceChanged();
    void updateButtons();
    void updateDetail();
    void storeSetting(const QString &key, const QString &value);

    void periodChosen(int index);
    void chakraToggled(int chakra, bool shown);
    void openChosen();
    void openRun(qint64 id);
    void compareChosen();
    void exportCsv();
    void deleteChosen();
    void keepHistoryToggled(bool keep);
    void startNewHistory();

    HistoryContext m_context;
    HistoryStore m_store;
    QList<RecordedRun> m_allRuns;   // every run, newest first, without their answers
    QList<RecordedRun> m_shownRuns; // those of the chosen period
    // Everything the window shows, in one widget: it fills the window, or scrolls inside it on
    // a screen too small for it.
    QWidget *m_page = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_startNew = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_order = nullptr;
    RunListModel *m_model = nullptr;
    QTreeView *m_list = nullptr;
    // Under the list: how many stored results could not be read, hidden while there are none.
    QLabel *m_unreadable = nullptr;
    QPlainTextEdit *m_detail = nullptr;
    TrendChart *m_chart = nullptr;
    std::array<QCheckBox *, 7> m_chakraBoxes{};
    QPushButton *m_open = nullptr;
    QPushButton *m_compare = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_close = nullptr;
    QCheckBox *m_keep = nullptr;
    QPointer<QDialog> m_comparison;
    // While another program holds the file, it is tried again on this timer, never waited for.
    QTimer *m_retry = nullptr;
    bool m_shownOnce = false;
};
