/*
 * Shows a newest-first list of runs as a two-column table that can be flipped to oldest first
 * without copying or re-sorting the list. Every row a view asks for passes through indexOfRow,
 * which maps it to a place in m_runs. sort only flips the flag and moves persistent indexes to
 * match.
 */
#include "RunListModel.h"

#include "HistoryDates.h"
#include "common/ChakraTable.h"

RunListModel::RunListModel(QObject *parent) : QAbstractTableModel(parent) {}

void RunListModel::setRuns(const QList<RecordedRun> &newestFirst)
{
    beginResetModel();
    m_runs = newestFirst;
    endResetModel();
}

int RunListModel::indexOfRow(int row) const
{
    // With 5 runs shown oldest first, row 0 maps to index 4 (the oldest) and row 4 to index 0.
    return m_newestFirst ? row : int(m_runs.size()) - 1 - row;
}

const RecordedRun &RunListModel::runAt(int row) const
{
    return m_runs[indexOfRow(row)];
}

int RunListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].id == id)
            return indexOfRow(i); // the mapping is its own inverse
    }
    return -1;
}

QString RunListModel::resultsText(const RecordedRun &run)
{
    QStringList parts;
    for (const RecordedChakra &tested : run.chakras) {
        if (tested.chakra < 0 || tested.chakra >= ChakraTable::Count)
            continue;
        parts << tr("%1 %2 %3")
                     .arg(ChakraTable::shortName(tested.chakra), QString::number(tested.tally),
                          stateName(tested.state));
    }
    return parts.join(QStringLiteral(", "));
}

int RunListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_runs.size());
}

int RunListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives no data rather than an out-of-range read.
    if (!index.isValid() || index.row() >= m_runs.size())
        return {};
    const RecordedRun &run = runAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.column() == When)
            return HistoryDates::shortDateTime(run.moment);
        return resultsText(run);
    // UserRole carries the run's id, which does not depend on the display order.
    case Qt::UserRole:
        return run.id;
    default:
        return {};
    }
}

QVariant RunListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == When ? tr("Date and time") : tr("Results");
}

void RunListModel::sort(int, Qt::SortOrder order)
{
    // The column is ignored. Only a change of direction does anything, since both orders come from
    // the one list.
    const bool newestFirst = order == Qt::DescendingOrder;
    if (newestFirst == m_newestFirst)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    m_newestFirst = newestFirst;
    QModelIndexList after;
    after.reserve(before.size());
    // Row r becomes row size-1-r, so a selection stays on the same run. With 5 runs, row 1 moves
    // to row 3.
    for (const QModelIndex &index : before)
        after.append(this->index(int(m_runs.size()) - 1 - index.row(), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
