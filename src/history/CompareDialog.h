#pragma once

#include "HistoryStore.h"

#include <QDialog>

class QTableWidget;

// Two results side by side: for each chakra tested in either, its tally and state in the older
// and the newer run and the change between them, in a table a screen reader reads cell by cell
// under its headers.
class CompareDialog final : public QDialog
{
    Q_OBJECT

public:
    // The two runs in any order.
    CompareDialog(const RecordedRun &one, const RecordedRun &other, QWidget *parent);

    // "+2", "-1", "no change", or "not in both" where one of the runs did not test it.
    static QString changeText(int older, int newer);
};
