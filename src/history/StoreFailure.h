#pragma once

// What a failure of SQLite means for the user's history: whether the file cannot be read
// (damaged, not a history: it may be moved aside for a new one) or only cannot be written now
// (a full disk, a read-only place, another program holding it: the file is kept as it is),
// and its cause in words.

#include <QString>

class QSqlError;

struct StoreFailure
{
    bool unreadable = false; // else: cannot be written
    bool busy = false;       // another program holds the file; trying again later may work
    QString reason;          // the cause, for a sentence "... cannot be read: <reason>."

    static StoreFailure of(const QSqlError &error);
};
