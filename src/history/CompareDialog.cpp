/*
 * Shows two recorded runs side by side in a read-only table. The constructor sorts the runs by
 * moment and collects every chakra index that either run tested. It then fills one row per chakra
 * with resultText for each run and changeText for the difference. tallyIn is the only lookup into
 * a run, and its -1 flows through both text helpers as "not tested".
 */
#include "CompareDialog.h"

#include "HistoryDates.h"
#include "common/ChakraTable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// A chakra's tally in a run; -1 when the run did not test it.
int tallyIn(const RecordedRun &run, int chakra)
{
    // A linear search where the first entry for the chakra wins.
    for (const RecordedChakra &tested : run.chakras) {
        if (tested.chakra == chakra)
            return tested.tally;
    }
    return -1;
}

QString resultText(int tally)
{
    // The -1 that tallyIn returns for a chakra the run did not test.
    if (tally < 0)
        return CompareDialog::tr("not tested");
    return CompareDialog::tr("%1 of 8, %2")
        .arg(QString::number(tally), stateName(StateOfTally(qint16(tally))));
}
} // namespace

CompareDialog::CompareDialog(const RecordedRun &one, const RecordedRun &other, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompare"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Compare Two Results"));
    // With equal moments the first argument counts as older, so the argument order decides the
    // columns.
    const bool oneIsOlder = one.moment <= other.moment;
    const RecordedRun &older = oneIsOlder ? one : other;
    const RecordedRun &newer = oneIsOlder ? other : one;

    QList<int> chakras;
    // Rows follow chakra-index order, and a chakra tested in neither run gets no row; two empty
    // runs give a table with no rows.
    for (int c = 0; c < ChakraTable::Count; ++c) {
        if (tallyIn(older, c) >= 0 || tallyIn(newer, c) >= 0)
            chakras.append(c);
    }
    auto *table = new QTableWidget(int(chakras.size()), 3, this);
    table->setObjectName(QStringLiteral("tblCompare"));
    table->setAccessibleName(tr("Two results side by side"));
    table->setHorizontalHeaderLabels(
        {tr("Older: %1").arg(HistoryDates::shortDateTime(older.moment)),
         tr("Newer: %1").arg(HistoryDates::shortDateTime(newer.moment)), tr("Change")});
    QStringList rowNames;
    for (int row = 0; row < chakras.size(); ++row) {
        const int c = chakras[row];
        rowNames << ChakraTable::shortName(c);
        const int before = tallyIn(older, c);
        const int after = tallyIn(newer, c);
        const QStringList cells{resultText(before), resultText(after), changeText(before, after)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // Without ItemIsEditable the cells can be selected and read but never edited.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            table->setItem(row, column, item);
        }
    }
    table->setVerticalHeaderLabels(rowNames);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves focus on to the Close button instead of from cell to cell.
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setCurrentCell(0, 0);

    auto *label = new QLabel(tr("&Results compared:"), this);
    // The label's mnemonic, Alt+R, moves focus into the table.
    label->setBuddy(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(560, 300);
}

QString CompareDialog::changeText(int older, int newer)
{
    if (older < 0 || newer < 0)
        return tr("not in both");
    if (older == newer)
        return tr("no change");
    // For example, older 3 and newer 5 give "+2", and older 5 and newer 4 give "-1".
    return newer > older ? tr("+%1").arg(newer - older) : tr("-%1").arg(older - newer);
}
