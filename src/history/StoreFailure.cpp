#include "StoreFailure.h"

#include <QCoreApplication>
#include <QSqlError>

namespace {

// SQLite's primary result codes (the low byte of an extended one).
enum SqliteCode {
    Error = 1,
    Perm = 3,
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADb = 26,
};

QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryStore", text);
}

} // namespace

StoreFailure StoreFailure::of(const QSqlError &error)
{
    const QString sqliteText = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    switch (ok ? code : 0) {
    case Busy:
    case Locked:
        return {false, true, tr("another program is using it")};
    case Full:
        return {false, false, tr("the disk is full")};
    case IoErr:
        return {false, false, tr("the disk reported an error (%1)").arg(sqliteText)};
    case CantOpen:
        return {false, false, tr("it cannot be opened (%1)").arg(sqliteText)};
    case ReadOnly:
    case Perm:
        return {false, false, tr("it may not be written (%1)").arg(sqliteText)};
    case Corrupt:
        return {true, false, tr("it is damaged")};
    case NotADb:
        return {true, false, tr("it is not a history file")};
    case Error:
        // A table or column gone: not a history as this program writes it. Any other plain
        // error says nothing against the file, which is kept.
        return {sqliteText.startsWith(QLatin1String("no such table")) ||
                    sqliteText.startsWith(QLatin1String("no such column")),
                false, sqliteText};
    default:
        return {false, false, sqliteText};
    }
}
