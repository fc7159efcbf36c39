#pragma once

#include "HistoryStore.h"

#include <QAbstractTableModel>

// The runs of the history window's list, one row each, newest or oldest first. Rows are texts
// made when a view asks for them, so that a history of years costs nothing up front.
class RunListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { When, Results, ColumnCount };

    explicit RunListModel(QObject *parent = nullptr);

    // The runs, newest first.
    void setRuns(const QList<RecordedRun> &newestFirst);
    const RecordedRun &runAt(int row) const;
    // The row of a run; -1 when it is not listed.
    int rowOf(qint64 id) const;
    bool isNewestFirst() const { return m_newestFirst; }

    // "Heart 5 Open, Crown 8 OverActive": each tested chakra with its tally and state.
    static QString resultsText(const RecordedRun &run);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Any column sorts by date: descending is newest first.
    void sort(int column, Qt::SortOrder order) override;

private:
    int indexOfRow(int row) const;

    QList<RecordedRun> m_runs; // newest first
    bool m_newestFirst = true;
};
