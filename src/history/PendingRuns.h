#pragma once

// Runs that could not go into the history before the program ended (another program held the
// file) wait in a small side file beside it, <history>.pending, readable by the user alone,
// one run per line as JSON. The store adds them at its next open and removes the file.

#include "RecordedRun.h"

#include <QList>
#include <QString>

class PendingRuns final
{
public:
    // The side file of a history file.
    explicit PendingRuns(const QString &historyPath);

    QString path() const { return m_path; }
    bool exists() const;
    // Appends the runs (created 0600 when missing) and flushes them to the disk; false with
    // *why set when they could not be written.
    bool append(const QList<RecordedRun> &runs, QString *why);
    // Every run that reads back whole; *unreadable counts the lines that do not.
    QList<RecordedRun> read(int *unreadable) const;
    bool remove();

private:
    QString m_path;
};
