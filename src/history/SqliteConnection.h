#pragma once

// What Qt SQL does not expose of SQLite's connection settings, asked of SQLite itself.

class QSqlDatabase;

namespace SqliteConnection {

// Leaves the write-ahead log as it is when the connection closes, instead of copying it into
// the database and syncing both to the disk (two flushes, tens of milliseconds on a slow
// disk). The log is a part of the database that SQLite reads with it, the same program or
// another; it is copied in when it grows past SQLite's threshold, and by the daily check.
// False when the driver's connection could not be reached.
bool keepLogOnClose(const QSqlDatabase &db);

} // namespace SqliteConnection
