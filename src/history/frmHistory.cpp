/*
 * The history window. It reads the recorded runs from the store, cuts them to the chosen period,
 * and feeds the same shown runs to the list model, the detail text and the trend chart. The list's
 * selection is the one choice: chosenIds puts the current row first, chooseRows sets the selection
 * from ids given by code or by the chart's runsChosen, and the chart's mark follows it. A failing
 * store goes through showProblem, which empties and disables the views; an unreadable file is
 * offered a fresh start, and a busy one is retried every second. The period and the chakras shown
 * are kept as settings in the store, and once the window is shown the whole file is checked on a
 * thread of its own.
 */
#include "frmHistory.h"

#include "CompareDialog.h"
#include "HistoryCsv.h"
#include "HistoryDates.h"
#include "RunListModel.h"
#include "TrendChart.h"
#include "common/AppInfo.h"
#include "common/ChakraTable.h"
#include "common/Clock.h"
#include "common/FormParts.h"
#include "common/Prompts.h"
#include "common/WholeFile.h"
#include "common/WindowContext.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The window's size where the screen has room for it.
constexpr QSize DesignSize(800, 600);

// The keys of the choices kept in the history file, and the periods' words there.
const QString PeriodKey = QStringLiteral("historyPeriod");
// The value holds one character per chakra: '0' hides that chakra, and any other character or a
// missing one shows it.
const QString ChakrasKey = QStringLiteral("trendChakras");
// The order follows the period combo's items and the Period values; the word at an index is what
// gets stored, and indexOf reads it back.
const QStringList PeriodWords{QStringLiteral("month"), QStringLiteral("3months"),
                              QStringLiteral("year"), QStringLiteral("all")};

QPushButton *addButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Enter in the list opens the run it is on; no button may take it as the default.
    button->setAutoDefault(false);
    return button;
}

// The pointer shows the program at work while a long history is read or changed.
class BusyCursor final
{
public:
    // Override cursors stack in Qt, so nested BusyCursors, as in openStore calling fillFromStore,
    // each pop only their own.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(BusyCursor)
};
} // namespace

frmHistory::frmHistory(const HistoryContext &context)
    : QDialog(nullptr), m_context(context), m_store(context.storePath)
{
    setObjectName(QStringLiteral("frmHistory"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Lotuswheel History"));
    setFont(AppInfo::formFont());
    buildControls();
    // openStore starts this again each time the store is still busy, so the window keeps trying
    // once a second until the hold ends or the window closes.
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(1000);
    connect(m_retry, &QTimer::timeout, this, [this] {
        m_problem->hide();
        m_startNew->hide();
        openStore();
    });
    openStore();
    // On a screen smaller than the window, the list and the chart give up room first; only
    // where even their least does not fit does the content scroll, every control within reach.
    resize(DesignSize.boundedTo(screen()->availableGeometry().size()).expandedTo(minimumSize()));
    // The page belongs to no layout of the dialog, so its geometry is set by hand here and in
    // resizeEvent.
    m_page->setGeometry(rect());
    FormParts::fitToScreen(this);
}

// Zero stands for All and means no cut is made.
int frmHistory::daysOf(Period period)
{
    switch (period) {
    case Period::LastMonth:
        return 31;
    case Period::Last3Months:
        return 92;
    case Period::LastYear:
        return 365;
    case Period::All:
        break;
    }
    return 0;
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

    m_period = new QComboBox(m_page);
    m_period->setObjectName(QStringLiteral("cboPeriod"));
    m_period->setAccessibleName(tr("Period"));
    m_period->addItems({tr("Last month"), tr("Last 3 months"), tr("Last year"), tr("All")});
    // showPeriod casts the combo index to Period, so these items must stay in the enum's order.
    m_period->setCurrentIndex(int(Period::All));
    auto *periodLabel = new QLabel(tr("&Period:"), m_page);
    periodLabel->setBuddy(m_period);
    // Connected after the first index is set, so building the combo neither stores a setting nor
    // fills the list.
    connect(m_period, &QComboBox::currentIndexChanged, this, &frmHistory::periodChosen);
    m_order = new QComboBox(m_page);
    m_order->setObjectName(QStringLiteral("cboOrder"));
    m_order->setAccessibleName(tr("Sort"));
    m_order->addItems({tr("Newest first"), tr("Oldest first")});
    auto *orderLabel = new QLabel(tr("&Sort:"), m_page);
    orderLabel->setBuddy(m_order);
    auto *choices = new QHBoxLayout;
    choices->addWidget(periodLabel);
    choices->addWidget(m_period);
    choices->addSpacing(12);
    choices->addWidget(orderLabel);
    choices->addWidget(m_order);
    choices->addStretch(1);
    layout->addLayout(choices);

    m_model = new RunListModel(this);
    m_list = new QTreeView(m_page);
    m_list->setObjectName(QStringLiteral("lstRuns"));
    m_list->setAccessibleName(tr("Past results"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sized from one sample, not from every row: a history of years is never measured whole.
    m_list->header()->resizeSection(
        RunListModel::When, m_list->fontMetrics().horizontalAdvance(HistoryDates::shortDateTime(
                                QDateTime(QDate(2026, 12, 30), QTime(23, 59, 59)))) +
                                24);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(RunListModel::When, Qt::DescendingOrder);
    // Sorting by another header is turned back onto the dates with the header's signals blocked so
    // this handler does not run again. The combo is updated quietly so its own handler does not
    // sort a second time.
    connect(m_list->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                // Any header sorts by date; the arrow stays over the dates.
                if (column != RunListModel::When) {
                    const QSignalBlocker quietHeader(m_list->header());
                    m_list->header()->setSortIndicator(RunListModel::When, order);
                }
                const QSignalBlocker quiet(m_order);
                m_order->setCurrentIndex(order == Qt::DescendingOrder ? 0 : 1);
            });
    connect(m_order, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_list->sortByColumn(RunListModel::When,
                             index == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
        if (m_list->currentIndex().isValid())
            m_list->scrollTo(m_list->currentIndex());
    });
    // Both selection and current-row changes are needed, because chosenIds puts the current row
    // first.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmHistory::choiceChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmHistory::choiceChanged);
    connect(m_list, &QTreeView::activated, this,
            [this](const QModelIndex &index) { openRun(m_model->runAt(index.row()).id); });
    // WidgetShortcut limits the Delete key to times when the list has focus.
    auto *deleteKey = new QAction(m_list);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteKey, &QAction::triggered, this, &frmHistory::deleteChosen);
    m_list->addAction(deleteKey);
    auto *listLabel = new QLabel(tr("Past &results:"), m_page);
    listLabel->setBuddy(m_list);
    // The store counts the results it finds it cannot read; that count is shown here.
    m_unreadable = new QLabel(m_page);
    m_unreadable->setObjectName(QStringLiteral("lblUnreadable"));
    m_unreadable->hide();

    m_detail = new QPlainTextEdit(m_page);
    m_detail->setObjectName(QStringLiteral("txtDetail"));
    m_detail->setReadOnly(true);
    m_detail->setTabChangesFocus(true);
    m_detail->setAccessibleName(tr("Chosen result"));
    auto *detailLabel = new QLabel(tr("C&hosen result:"), m_page);
    detailLabel->setBuddy(m_detail);

    auto *runs = new QGridLayout;
    runs->addWidget(listLabel, 0, 0);
    runs->addWidget(m_list, 1, 0);
    runs->addWidget(m_unreadable, 2, 0);
    runs->addWidget(detailLabel, 0, 1);
    runs->addWidget(m_detail, 1, 1, 2, 1);
    // The list takes three parts of the width and the detail two; in height the runs take 3 parts
    // against the chart's 4.
    runs->setColumnStretch(0, 3);
    runs->setColumnStretch(1, 2);
    layout->addLayout(runs, 3);

    auto *chartLabel = new QLabel(tr("&Trend:"), m_page);
    m_chart = new TrendChart(m_page);
    chartLabel->setBuddy(m_chart);
    connect(m_chart, &TrendChart::runsChosen, this, &frmHistory::chooseRows);
    layout->addWidget(chartLabel);
    auto *chartRow = new QHBoxLayout;
    chartRow->addWidget(m_chart, 1);
    chartRow->addWidget(buildChakraBoxes());
    layout->addLayout(chartRow, 4);

    m_open = addButton(tr("&Open"), "cmdOpen", m_page);
    m_compare = addButton(tr("Co&mpare"), "cmdCompare", m_page);
    m_export = addButton(tr("&Export CSV..."), "cmdExport", m_page);
    m_delete = addButton(tr("&Delete"), "cmdDelete", m_page);
    m_close = addButton(tr("&Close"), "cmdClose", m_page);
    connect(m_open, &QPushButton::clicked, this, &frmHistory::openChosen);
    connect(m_compare, &QPushButton::clicked, this, &frmHistory::compareChosen);
    connect(m_export, &QPushButton::clicked, this, &frmHistory::exportCsv);
    connect(m_delete, &QPushButton::clicked, this, &frmHistory::deleteChosen);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_compare);
    buttons->addWidget(m_export);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    m_keep = new QCheckBox(tr("&Keep a history of my results"), m_page);
    m_keep->setObjectName(QStringLiteral("chkKeepHistory"));
    connect(m_keep, &QCheckBox::toggled, this, &frmHistory::keepHistoryToggled);
    layout->addWidget(m_keep);

    // The chakra boxes exist by now because buildChakraBoxes ran while the chart row was being
    // built.
    QList<QWidget *> order{m_startNew, m_period, m_order, m_list, m_detail, m_chart};
    for (QCheckBox *box : m_chakraBoxes)
        order << box;
    order << m_open << m_compare << m_export << m_delete << m_close << m_keep;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setMinimumSize(m_page->minimumSizeHint());
}

QWidget *frmHistory::buildChakraBoxes()
{
    auto *column = new QWidget(m_page);
    column->setObjectName(QStringLiteral("chakraBoxes"));
    auto *boxes = new QVBoxLayout(column);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(2);
    // Each icon is twice as wide as a line of text is high; legendPixmap is given that height.
    const int iconHeight = fontMetrics().height();
    for (int c = 0; c < ChakraTable::Count; ++c) {
        auto *box = new QCheckBox(ChakraTable::shortName(c), column);
        box->setObjectName(QStringLiteral("chkChakra%1").arg(c));
        box->setChecked(true);
        box->setIconSize(QSize(iconHeight * 2, iconHeight));
        box->setIcon(TrendChart::legendPixmap(c, palette(), iconHeight));
        box->setAccessibleDescription(
            tr("Shows the %1 line in the trend").arg(ChakraTable::shortName(c)));
        // c is captured by value, so each box reports its own chakra.
        connect(box, &QCheckBox::toggled, this, [this, c](bool shown) { chakraToggled(c, shown); });
        boxes->addWidget(box);
        m_chakraBoxes[c] = box;
    }
    boxes->addStretch(1);
    return column;
}

void frmHistory::openStore()
{
    const BusyCursor busy;
    switch (m_store.open()) {
    case HistoryStore::Status::Ok:
        readChoices();
        fillFromStore();
        // Choices are read before filling, so showPeriod cuts the runs by the stored period and
        // the chart knows which lines are shown.
        m_list->setFocus();
        return;
    case HistoryStore::Status::Unreadable:
        offerNewHistory();
        return;
    case HistoryStore::Status::TooNew:
    case HistoryStore::Status::WriteFailed:
        // Neither of these offers a new history; only a busy store is retried.
        showProblem(m_store.errorText(), false);
        // Another program's hold ends by itself: the window tries again instead of waiting.
        if (m_store.isBusy())
            m_retry->start();
        return;
    }
}

void frmHistory::checkWholeFileLater()
{
    // Nothing runs unless the store is open and its daily check is due.
    const QDateTime now = m_context.clock.now();
    if (m_store.status() != HistoryStore::Status::Ok || !m_store.integrityCheckDue(now))
        return;
    // Checking every page takes a while on a long history: it reads on a connection of its own
    // beside the window, which goes on answering; the window records the day or the damage.
    const QString path = m_store.path();
    QPointer<frmHistory> window(this);
    // The thread gets the path, not the store object. The result is handed to the main thread
    // through the application object, and the QPointer drops it if the window has gone in the
    // meantime.
    QThread *check = QThread::create([path, now, window] {
        const HistoryStore::Status found = HistoryStore::checkPages(path);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [window, found, now] {
            if (window)
                window->wholeFileChecked(found, now);
        });
    });
    // The thread object deletes itself once its work ends.
    connect(check, &QThread::finished, check, &QObject::deleteLater);
    check->start(QThread::LowPriority);
}

void frmHistory::wholeFileChecked(HistoryStore::Status found, const QDateTime &now)
{
    // A store that has failed since the check began ignores the result.
    if (m_store.status() != HistoryStore::Status::Ok)
        return;
    if (found == HistoryStore::Status::Ok) {
        m_store.noteIntegrityChecked(now);
        return;
    }
    // Damage found on the other connection is confirmed on the window's own before a new history
    // is offered; other results are neither recorded nor shown.
    if (found == HistoryStore::Status::Unreadable && m_store.checkIntegrity(now) == found)
        offerNewHistory();
}

void frmHistory::offerNewHistory()
{
    showProblem(m_store.errorText() +
                    tr("\n\nYou can start a new history; the file that could not be read is "
                       "kept beside it, not deleted."),
                true);
}

void frmHistory::readChoices()
{
    // A missing or unknown word gives -1, which falls back to All. The combo's signals are blocked
    // so the stored word is not written back.
    const qsizetype period = PeriodWords.indexOf(m_store.setting(PeriodKey));
    {
        const QSignalBlocker quiet(m_period);
        m_period->setCurrentIndex(period < 0 ? int(Period::All) : int(period));
    }
    const QString shown = m_store.setting(ChakrasKey);
    for (int c = 0; c < ChakraTable::Count; ++c) {
        // "1101111" hides only chakra 2; a shorter string leaves the rest shown, and an empty
        // setting shows every chakra.
        const bool on = c >= shown.size() || shown.at(c) != u'0';
        const QSignalBlocker quiet(m_chakraBoxes[c]);
        m_chakraBoxes[c]->setChecked(on);
        m_chart->setChakraShown(c, on);
    }
}

void frmHistory::fillFromStore()
{
    const BusyCursor busy;
    m_allRuns = m_store.runs();
    // Reading the runs can itself find damage and set this status.
    if (m_store.status() == HistoryStore::Status::Unreadable) { // damage met while reading
        offerNewHistory();
        return;
    }
    showUnreadable(m_store.unreadableRuns());
    // The controls are enabled again after any earlier showProblem disabled them.
    showPeriod();
    {
        const QSignalBlocker quiet(m_keep);
        m_keep->setChecked(m_store.keepHistory());
    }
    m_list->setEnabled(true);
    m_chart->setEnabled(true);
    m_keep->setEnabled(true);
    m_period->setEnabled(true);
    updateButtons();
}

void frmHistory::showPeriod()
{
    // The choice is taken before the model is replaced so it can be restored afterwards.
    const QList<qint64> chosen = chosenIds();
    const int days = daysOf(Period(m_period->currentIndex()));
    if (days == 0) {
        m_shownRuns = m_allRuns;
    } else {
        // The runs are newest first: those of the period are the ones before the first older run.
        const QDateTime since = m_context.clock.now().addDays(-days);
        // partition_point relies on m_allRuns being newest first: with Last month, since is now
        // minus 31 days and the cut falls at the first run older than that.
        const auto end =
            std::partition_point(m_allRuns.cbegin(), m_allRuns.cend(),
                                 [&since](const RecordedRun &run) { return run.moment >= since; });
        m_shownRuns = m_allRuns.mid(0, end - m_allRuns.cbegin());
    }
    m_model->setRuns(m_shownRuns);
    m_chart->setRuns(m_shownRuns);
    // The choice stays where it can; otherwise the run at the top is chosen, the newest as the
    // window opens.
    chooseRows(chosen);
    if (chosenIds().isEmpty() && m_model->rowCount() > 0)
        chooseRows({m_model->runAt(0).id});
    // Called by hand because chooseRows blocks the selection signals, and so that the detail and
    // buttons update even when nothing could be chosen.
    choiceChanged();
}

void frmHistory::showProblem(const QString &text, bool canStartNew)
{
    m_problem->setText(text);
    m_problem->show();
    m_startNew->setVisible(canStartNew);
    // With no runs kept, updateButtons turns Export off as well.
    m_allRuns.clear();
    m_shownRuns.clear();
    m_model->setRuns({});
    m_chart->setRuns({});
    m_detail->clear();
    m_list->setEnabled(false);
    m_chart->setEnabled(false);
    m_keep->setEnabled(false);
    m_period->setEnabled(false);
    updateButtons();
    // The window opens on the button that answers the problem; a screen reader reads the
    // problem with it, as the label beside it is never focused.
    QPushButton *answer = canStartNew ? m_startNew : m_close;
    answer->setAccessibleDescription(text);
    answer->setFocus();
}

QList<int> frmHistory::chosenRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows does not come in row order; sorting makes the first and last the top and bottom
    // rows that compareChosen and deleteChosen use.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<qint64> frmHistory::chosenIds() const
{
    // The run the list is on comes first: the chart moves on from it.
    QList<qint64> ids;
    const QModelIndex current = m_list->currentIndex();
    const bool currentChosen =
        current.isValid() && m_list->selectionModel()->isRowSelected(current.row());
    if (currentChosen)
        ids.append(m_model->runAt(current.row()).id);
    for (int row : chosenRows()) {
        if (!currentChosen || row != current.row())
            ids.append(m_model->runAt(row).id);
    }
    return ids;
}

void frmHistory::chooseRows(const QList<qint64> &ids)
{
    QItemSelection selection;
    int first = -1;
    for (qint64 id : ids) {
        const int row = m_model->rowOf(id);
        // Ids of runs outside the period, or already deleted, have no row and are skipped.
        if (row < 0)
            continue;
        // The first id found becomes the current row, so the chart's first run stays the first of
        // chosenIds.
        if (first < 0)
            first = row;
        selection.select(m_model->index(row, 0),
                         m_model->index(row, RunListModel::ColumnCount - 1));
    }
    if (first < 0)
        return;
    QItemSelectionModel *model = m_list->selectionModel();
    // With the selection model quiet, choiceChanged does not run and the view is not told to
    // repaint, so the steps below do that work by hand.
    const QSignalBlocker quiet(model);
    model->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(m_model->index(first, 0));
    m_list->viewport()->update();
    // The chart keeps its own mark where the choice came from it; the rest follows.
    updateButtons();
    updateDetail();
    if (sender() != m_chart)
        m_chart->markRuns(chosenIds());
}

void frmHistory::choiceChanged()
{
    updateButtons();
    updateDetail();
    m_chart->markRuns(chosenIds());
}

void frmHistory::updateButtons()
{
    // Open needs exactly one row and Compare exactly two; Delete takes any number, and Export
    // depends only on the runs shown.
    const qsizetype chosen = m_list->selectionModel()->selectedRows().size();
    m_open->setEnabled(chosen == 1);
    m_compare->setEnabled(chosen == 2);
    m_delete->setEnabled(chosen > 0);
    m_export->setEnabled(!m_shownRuns.isEmpty());
}

QString frmHistory::detailText(const RecordedRun &run, const QList<RecordedRun> &newestFirst)
{
    QStringList lines{HistoryDates::shortDateTime(run.moment)};
    const auto self = std::find_if(newestFirst.cbegin(), newestFirst.cend(),
                                   [&run](const RecordedRun &r) { return r.id == run.id; });
    // For each chakra the run tested, the nearest older run that also tested it gives the change.
    // If the run is missing from newestFirst, self is the end and every chakra reads as a first
    // result. Chakra numbers outside the table are skipped.
    for (const RecordedChakra &tested : run.chakras) {
        if (tested.chakra < 0 || tested.chakra >= ChakraTable::Count)
            continue;
        QString change = tr("first result");
        for (auto older = self == newestFirst.cend() ? self : self + 1; older != newestFirst.cend();
             ++older) {
            const auto before = std::find_if(
                older->chakras.cbegin(), older->chakras.cend(),
                [&tested](const RecordedChakra &c) { return c.chakra == tested.chakra; });
            if (before != older->chakras.cend()) {
                change = tr("was %1, %2, on %3")
                             .arg(QString::number(before->tally), stateName(before->state),
                                  HistoryDates::shortDate(older->moment));
                break;
            }
        }
        // A line reads, for example, "Heart 5 of 8, Open (first result)".
        lines << tr("%1 %2 of 8, %3 (%4)")
                     .arg(ChakraTable::shortName(tested.chakra), QString::number(tested.tally),
                          stateName(tested.state), change);
    }
    return lines.join(u'\n');
}

void frmHistory::updateDetail()
{
    const QList<int> rows = chosenRows();
    // All runs are passed, not just those shown, so the earlier result may lie outside the period.
    if (rows.size() == 1)
        m_detail->setPlainText(detailText(m_model->runAt(rows.constFirst()), m_allRuns));
    else if (rows.isEmpty())
        m_detail->setPlainText(m_shownRuns.isEmpty() ? tr("No results in this period.")
                                                     : QString());
    else
        m_detail->setPlainText(tr("%n results chosen.", nullptr, int(rows.size())));
}

void frmHistory::storeSetting(const QString &key, const QString &value)
{
    // On failure the choice stays in effect on screen; only storing it failed.
    if (m_store.setSetting(key, value) != HistoryStore::Status::Ok) {
        m_context.window.prompts.MsgBox(
            tr("Your choice could not be stored.\n\n%1").arg(m_store.errorText()),
            Prompts::Critical);
    }
}

void frmHistory::periodChosen(int index)
{
    // The list changes first, so a failed store does not keep the period from taking effect.
    showPeriod();
    storeSetting(PeriodKey, PeriodWords.value(index));
}

void frmHistory::chakraToggled(int chakra, bool shown)
{
    m_chart->setChakraShown(chakra, shown);
    QString shownText;
    // The string is built from every box in order, the form readChoices expects.
    for (const QCheckBox *box : m_chakraBoxes)
        shownText += box->isChecked() ? u'1' : u'0';
    storeSetting(ChakrasKey, shownText);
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
    // An id of 0 means the run was not found or could not be read; the list is refilled so it
    // matches the store again.
    if (run.id == 0) {
        m_context.window.prompts.MsgBox(m_store.unreadableRuns() > 0
                                            ? tr("This result could not be read.")
                                            : tr("This result is no longer in your history."),
                                        Prompts::Information);
        fillFromStore();
        return;
    }
    emit openAsked(run);
}

void frmHistory::compareChosen()
{
    const QList<int> rows = chosenRows();
    if (rows.size() != 2)
        return;
    // Only one comparison stays open; a new one closes the last.
    if (m_comparison)
        m_comparison->close();
    m_comparison = new CompareDialog(m_model->runAt(rows.constFirst()),
                                     m_model->runAt(rows.constLast()), this);
    m_comparison->show();
}

void frmHistory::exportCsv()
{
    // The proposed name holds today's local date in ISO form.
    const QString proposed =
        QStringLiteral("lotuswheel-history-%1.csv")
            .arg(m_context.clock.now().toLocalTime().date().toString(Qt::ISODate));
    const QString path = m_context.window.prompts.saveFileName(
        this, tr("Export Your History as CSV"), QStringLiteral("CSV (*.csv)"),
        QStringLiteral("csv"), proposed);
    if (path.isEmpty())
        return; // cancelled
    QString reason;
    const BusyCursor busy;
    // What is exported is the runs of the period, not the chosen rows.
    if (!writeWholeFile(historyCsv(m_shownRuns), path, reason)) {
        if (reason.isEmpty())
            reason = tr("Unknown error");
        m_context.window.prompts.MsgBox(tr("Your history could not be exported as\n%1\n\n%2")
                                            .arg(QDir::toNativeSeparators(path), reason),
                                        Prompts::Critical);
    }
}

QString frmHistory::deleteQuestion(const QList<RecordedRun> &runs)
{
    if (runs.size() == 1)
        return tr("Delete your result of %1?").arg(HistoryDates::shortDateTime(runs[0].moment));
    // Row order depends on the chosen sort, so the oldest and newest are found by moment.
    const auto [oldest, newest] = std::minmax_element(
        runs.cbegin(), runs.cend(),
        [](const RecordedRun &a, const RecordedRun &b) { return a.moment < b.moment; });
    return tr("Delete %1 results, from %2 to %3?")
        .arg(QLocale().toString(runs.size()), HistoryDates::shortDate(oldest->moment),
             HistoryDates::shortDate(newest->moment));
}

void frmHistory::deleteChosen()
{
    const QList<int> rows = chosenRows();
    if (rows.isEmpty())
        return;
    QList<RecordedRun> chosen;
    QList<qint64> ids;
    for (int row : rows) {
        chosen.append(m_model->runAt(row));
        ids.append(chosen.constLast().id);
    }
    if (m_context.window.prompts.MsgBox(deleteQuestion(chosen), Prompts::QuestionYesNoDefaultNo) !=
        Prompts::Yes)
        return;
    {
        // The busy cursor lasts only for the removal; fillFromStore sets its own.
        const BusyCursor busy;
        if (m_store.remove(ids) != HistoryStore::Status::Ok) {
            m_context.window.prompts.MsgBox(
                tr("The chosen results could not be deleted.\n\n%1").arg(m_store.errorText()),
                Prompts::Critical);
        }
    }
    // The list is refilled even after a failed delete, so it shows what the store holds. With rows
    // 3 to 5 deleted from 10, row 3 of the 7 left is chosen; with rows 8 and 9 deleted, qMin moves
    // the choice to row 7.
    fillFromStore();
    // The choice moves to the row that took the place of the first one deleted.
    const int count = m_model->rowCount();
    if (count > 0)
        chooseRows({m_model->runAt(qMin(rows.constFirst(), count - 1)).id});
    m_list->setFocus();
}

void frmHistory::keepHistoryToggled(bool keep)
{
    if (m_store.setKeepHistory(keep) == HistoryStore::Status::Ok)
        return;
    m_context.window.prompts.MsgBox(
        tr("Your choice could not be stored.\n\n%1").arg(m_store.errorText()), Prompts::Critical);
    const QSignalBlocker quiet(m_keep);
    // Put back without signals, so the box shows the stored value and this handler does not run
    // again.
    m_keep->setChecked(!keep);
}

void frmHistory::startNewHistory()
{
    // An empty path means the old file could not be moved, and nothing else is changed.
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
    // Nothing was deleted: the user may want the old file back, or to show it to someone. Where
    // it went is said whether or not the new history could be started.
    const QString kept = tr("The history that could not be read was kept as\n%1")
                             .arg(QDir::toNativeSeparators(keptAs));
    // If opening the new history raised a problem, where the old file went is put before that
    // problem; otherwise the start is announced.
    m_problem->setText(m_problem->isVisible() ? kept + QStringLiteral("\n\n") + m_problem->text()
                                              : tr("A new history has been started. %1").arg(kept));
    m_problem->show();
}

void frmHistory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // exchange returns the old value, so the check is scheduled only on the first show.
    if (std::exchange(m_shownOnce, true))
        return;
    // Once the window is on screen, not before: the once-a-day check of every page.
    QTimer::singleShot(0, this, &frmHistory::checkWholeFileLater);
}

void frmHistory::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // The pictures beside the chakras' names are drawn with the palette's text colour.
    for (int c = 0; c < ChakraTable::Count; ++c) {
        // The check covers palette changes that arrive before the boxes exist.
        if (m_chakraBoxes[c])
            m_chakraBoxes[c]->setIcon(
                TrendChart::legendPixmap(c, palette(), m_chakraBoxes[c]->iconSize().height()));
    }
}

void frmHistory::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The page fills the window, unless it has moved into a scroll area on a small screen.
    if (m_page && m_page->parentWidget() == this)
        m_page->setGeometry(rect());
}

void frmHistory::showUnreadable(int count)
{
    m_unreadable->setText(count == 1
                              ? tr("1 result could not be read")
                              : tr("%1 results could not be read").arg(QLocale().toString(count)));
    m_unreadable->setVisible(count > 0);
}

void frmHistory::reject()
{
    // Escape would otherwise only hide the dialog; closing runs closeEvent and, with
    // WA_DeleteOnClose, deletes the window.
    close();
}

void frmHistory::closeEvent(QCloseEvent *event)
{
    // Every accepted close tells listeners that the window is going.
    emit unloaded();
    event->accept();
}
