#include "SqliteConnection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace SqliteConnection {

bool keepLogOnClose(const QSqlDatabase &db)
{
    // The QSQLITE driver hands out its connection as "sqlite3*"; the driver and this program
    // use the same system library.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    int set = 0;
    return connection &&
           sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &set) == SQLITE_OK &&
           set == 1;
}

} // namespace SqliteConnection
