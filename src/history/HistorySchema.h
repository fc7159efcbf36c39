#pragma once

// The history file's schema: the statements that create it, and its shape as SQLite itself
// describes it (tables, columns, keys, indexes), which is what an opened file must match.

#include <QSqlError>
#include <QStringList>

class QSqlDatabase;

namespace HistorySchema {

// The statements every new history is created from, user_version last.
QStringList statements();

// The tables of a database, each with its columns, indexes and foreign keys as SQLite's own
// pragmas report them, one line each in a fixed order; empty with *error set when SQLite
// could not read them.
QStringList shapeOf(const QSqlDatabase &db, QSqlError *error);

// The shape of a history as this program writes it: made once per process from statements()
// in a database in memory, so that the check can never drift from the schema.
const QStringList &expectedShape();

} // namespace HistorySchema
