#pragma once

// What Qt SQL does not expose of SQLite's connection settings, asked of SQLite itself.

class QSqlDatabase;

namespace SqliteConnection {

// Leaves the write-ahead log as it is when the connection closes, instead of copying it into
// the database and syncing both to the disk (two flushes, tens of milliseconds on a slow
// disk). The log is a part of the database that SQLite reads with it, the same program or
// another; the store folds it in once it has grown, and the daily check does too.
// False when the driver's connection could not be reached.
bool keepLogOnClose(const QSqlDatabase &db);

} // namespace SqliteConnection
