#include "frmHistory.h"

#include "TrendChart.h"
#include "common/AppInfo.h"
#include "common/ChakraTable.h"
#include "common/FormParts.h"
#include "common/Prompts.h"
#include "common/WholeFile.h"
#include "common/WindowContext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The window's size where the screen has room for it.
constexpr QSize DesignSize(720, 540);

enum Column { When, Chakras, States };

QTreeWidgetItem *itemOf(const RecordedRun &run)
{
    QStringList names;
    QStringList states;
    for (const RecordedChakra &tested : run.chakras) {
        names << ChakraTable::shortName(tested.chakra);
        states << QStringLiteral("%1: %2").arg(ChakraTable::shortName(tested.chakra),
                                               stateName(tested.state));
    }
    auto *item = new QTreeWidgetItem;
    item->setText(When, QLocale().toString(run.moment.toLocalTime(), QLocale::ShortFormat));
    item->setText(Chakras, names.join(QStringLiteral(", ")));
    item->setText(States, states.join(QStringLiteral(", ")));
    // All seven states do not fit the column; the whole text shows when the pointer rests.
    item->setToolTip(States, item->text(States));
    item->setData(When, Qt::UserRole, run.id);
    return item;
}

QPushButton *addButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Enter in the list opens the run it is on; no button may take it as the default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmHistory::frmHistory(const HistoryContext &context)
    : QDialog(nullptr), m_context(context), m_store(context.storePath)
{
    setObjectName(QStringLiteral("frmHistory"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Lotuswheel History"));
    setFont(AppInfo::formFont());
    buildControls();
    openStore();
    // On a screen smaller than the window, the list and the chart give up room first; only
    // where even their least does not fit does the content scroll, every control within reach.
    resize(DesignSize.boundedTo(screen()->availableGeometry().size()).expandedTo(minimumSize()));
    m_page->setGeometry(rect());
    FormParts::fitToScreen(this);
}

void frmHistory::buildControls()
{
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(m_page);

    m_problem = new QLabel(m_page);
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->hide();
    m_startNew = addButton(tr("Start a &New History"), "cmdStartNew", m_page);
    m_startNew->hide();
    connect(m_startNew, &QPushButton::clicked, this, &frmHistory::startNewHistory);
    auto *problemRow = new QHBoxLayout;
    problemRow->addWidget(m_problem, 1);
    problemRow->addWidget(m_startNew, 0, Qt::AlignTop);
    layout->addLayout(problemRow);

    auto *listLabel = new QLabel(tr("Past &results:"), m_page);
    m_list = new QTreeWidget(m_page);
    m_list->setObjectName(QStringLiteral("lstRuns"));
    m_list->setAccessibleName(tr("Past results"));
    listLabel->setBuddy(m_list);
    m_list->setHeaderLabels({tr("Date and time"), tr("Chakras tested"), tr("States")});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &frmHistory::updateButtons);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        openRun(item->data(When, Qt::UserRole).toLongLong());
    });
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 3);

    auto *chartLabel = new QLabel(tr("&Trend:"), m_page);
    m_chart = new TrendChart(m_page);
    chartLabel->setBuddy(m_chart);
    layout->addWidget(chartLabel);
    layout->addWidget(m_chart, 4);

    m_open = addButton(tr("&Open"), "cmdOpen", m_page);
    m_export = addButton(tr("&Export CSV..."), "cmdExport", m_page);
    m_delete = addButton(tr("&Delete"), "cmdDelete", m_page);
    m_close = addButton(tr("&Close"), "cmdClose", m_page);
    connect(m_open, &QPushButton::clicked, this, &frmHistory::openChosen);
    connect(m_export, &QPushButton::clicked, this, &frmHistory::exportCsv);
    connect(m_delete, &QPushButton::clicked, this, &frmHistory::deleteChosen);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_export);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    m_keep = new QCheckBox(tr("&Keep a history of my results"), m_page);
    m_keep->setObjectName(QStringLiteral("chkKeepHistory"));
    connect(m_keep, &QCheckBox::toggled, this, &frmHistory::keepHistoryToggled);
    layout->addWidget(m_keep);

    setTabOrder(m_startNew, m_list);
    setTabOrder(m_list, m_chart);
    setTabOrder(m_chart, m_open);
    setTabOrder(m_open, m_export);
    setTabOrder(m_export, m_delete);
    setTabOrder(m_delete, m_close);
    setTabOrder(m_close, m_keep);
    setMinimumSize(m_page->minimumSizeHint());
}

void frmHistory::openStore()
{
    switch (m_store.open()) {
    case HistoryStore::Status::Ok:
        fillFromStore();
        m_list->setFocus();
        return;
    case HistoryStore::Status::Unreadable:
        showProblem(m_store.errorText() +
                        tr("\n\nYou can start a new history; the file that could not be read "
                           "is kept beside it, not deleted."),
                    true);
        return;
    case HistoryStore::Status::TooNew:
    case HistoryStore::Status::WriteFailed:
        showProblem(m_store.errorText(), false);
        return;
    }
}

void frmHistory::fillFromStore()
{
    m_runs = m_store.runs();
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(m_runs.size());
    for (const RecordedRun &run : std::as_const(m_runs))
        items.append(itemOf(run));
    m_list->addTopLevelItems(items);
    m_list->resizeColumnToContents(When);
    m_list->resizeColumnToContents(Chakras);
    // The newest run is the one in hand, chosen, as the list opens.
    if (!items.isEmpty())
        m_list->setCurrentItem(items.constFirst());
    m_chart->setRuns(m_runs);
    {
        const QSignalBlocker quiet(m_keep);
        m_keep->setChecked(m_store.keepHistory());
    }
    m_list->setEnabled(true);
    m_chart->setEnabled(true);
    m_keep->setEnabled(true);
    updateButtons();
}

void frmHistory::showProblem(const QString &text, bool offerNewHistory)
{
    m_problem->setText(text);
    m_problem->show();
    m_startNew->setVisible(offerNewHistory);
    m_runs.clear();
    m_list->clear();
    m_chart->setRuns({});
    m_list->setEnabled(false);
    m_chart->setEnabled(false);
    m_keep->setEnabled(false);
    updateButtons();
    // The window opens on the button that answers the problem; a screen reader reads the
    // problem with it, as the label beside it is never focused.
    QPushButton *answer = offerNewHistory ? m_startNew : m_close;
    answer->setAccessibleDescription(text);
    answer->setFocus();
}

QList<qint64> frmHistory::chosenIds() const
{
    QList<qint64> ids;
    for (const QTreeWidgetItem *item : m_list->selectedItems())
        ids.append(item->data(When, Qt::UserRole).toLongLong());
    return ids;
}

void frmHistory::updateButtons()
{
    const qsizetype chosen = m_list->selectedItems().size();
    m_open->setEnabled(chosen == 1);
    m_delete->setEnabled(chosen > 0);
    m_export->setEnabled(!m_runs.isEmpty());
}

void frmHistory::openChosen()
{
    const QList<qint64> ids = chosenIds();
    if (ids.size() == 1)
        openRun(ids.constFirst());
}

void frmHistory::openRun(qint64 id)
{
    const RecordedRun run = m_store.run(id);
    if (run.id == 0) {
        m_context.window.prompts.MsgBox(tr("This result is no longer in your history."),
                                        Prompts::Information);
        fillFromStore();
        return;
    }
    emit openAsked(run);
}

void frmHistory::exportCsv()
{
    const QString path =
        m_context.window.prompts.saveFileName(this, tr("Export Your History as CSV"),
                                              QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return; // cancelled
    QString reason;
    if (!writeWholeFile(historyCsv(m_runs), path, reason)) {
        if (reason.isEmpty())
            reason = tr("Unknown error");
        m_context.window.prompts.MsgBox(tr("Your history could not be exported as\n%1\n\n%2")
                                            .arg(QDir::toNativeSeparators(path), reason),
                                        Prompts::Critical);
    }
}

void frmHistory::deleteChosen()
{
    const QList<qint64> ids = chosenIds();
    if (ids.isEmpty())
        return;
    const QString question =
        ids.size() == 1 ? tr("Delete the chosen result from your history?")
                        : tr("Delete the %1 chosen results from your history?").arg(ids.size());
    if (m_context.window.prompts.MsgBox(question, Prompts::InformationYesNo) != Prompts::Yes)
        return;
    if (m_store.remove(ids) != HistoryStore::Status::Ok) {
        m_context.window.prompts.MsgBox(
            tr("The chosen results could not be deleted.\n\n%1").arg(m_store.errorText()),
            Prompts::Critical);
    }
    fillFromStore();
    m_list->setFocus();
}

void frmHistory::keepHistoryToggled(bool keep)
{
    if (m_store.setKeepHistory(keep) == HistoryStore::Status::Ok)
        return;
    m_context.window.prompts.MsgBox(
        tr("Your choice could not be stored.\n\n%1").arg(m_store.errorText()), Prompts::Critical);
    const QSignalBlocker quiet(m_keep);
    m_keep->setChecked(!keep);
}

void frmHistory::startNewHistory()
{
    const QString keptAs = m_store.moveAside();
    if (keptAs.isEmpty()) {
        m_context.window.prompts.MsgBox(
            tr("The history could not be moved aside.\n\n%1").arg(m_store.errorText()),
            Prompts::Critical);
        return;
    }
    m_startNew->hide();
    m_problem->hide();
    openStore();
    if (!m_problem->isVisible()) {
        // Nothing was deleted: the user may want the old file back, or to show it to someone.
        m_problem->setText(tr("A new history has been started. The history that could not be "
                              "read was kept as\n%1")
                               .arg(QDir::toNativeSeparators(keptAs)));
        m_problem->show();
    }
}

void frmHistory::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The page fills the window, unless it has moved into a scroll area on a small screen.
    if (m_page && m_page->parentWidget() == this)
        m_page->setGeometry(rect());
}

void frmHistory::reject()
{
    close();
}

void frmHistory::closeEvent(QCloseEvent *event)
{
    emit unloaded();
    event->accept();
}
