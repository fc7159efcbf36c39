#include "HistorySchema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Every row of a query, its fields joined by '|'; false with *error set on failure.
bool rowsOf(QSqlQuery &query, QStringList &rows, QSqlError *error)
{
    if (!query.exec()) {
        *error = query.lastError();
        return false;
    }
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields.append(query.isNull(i) ? QStringLiteral("null") : query.value(i).toString());
        rows.append(fields.join(u'|'));
    }
    return true;
}

// One pragma function of one table or index, each row prefixed with `label`.
bool pragmaRows(const QSqlDatabase &db, const char *pragma, const QString &of, const QString &label,
                QStringList &shape, QSqlError *error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT * FROM pragma_%1(?)").arg(QLatin1String(pragma)));
    query.addBindValue(of);
    QStringList rows;
    if (!rowsOf(query, rows, error))
        return false;
    rows.sort();
    for (const QString &row : std::as_const(rows))
        shape.append(label + u' ' + row);
    return true;
}

} // namespace

namespace HistorySchema {

QStringList statements()
{
    QFile file(QStringLiteral(":/history/history-schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // A line is dropped only when it starts with "--" after trimming; a comment after code on the
    // same line stays in.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines.append(line);
    }
    QStringList statements;
    for (const QString &part : lines.join(u'\n').split(u';')) {
        if (!part.trimmed().isEmpty())
            statements.append(part.trimmed());
    }
    return statements;
}

QStringList shapeOf(const QSqlDatabase &db, QSqlError *error)
{
    // Every object by kind and name first, so that a view or trigger of someone else's is
    // seen too; then each table in detail.
    QSqlQuery objects(db);
    objects.prepare(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master "
                                   "ORDER BY type, name"));
    QStringList shape;
    // The object rows go straight into the shape, so an object of any kind changes it.
    if (!rowsOf(objects, shape, error))
        return {};
    QSqlQuery tables(db);
    tables.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "ORDER BY name"));
    QStringList names;
    if (!rowsOf(tables, names, error))
        return {};
    for (const QString &table : std::as_const(names)) {
        shape.append(QStringLiteral("table ") + table);
        if (!pragmaRows(db, "table_info", table, table + QStringLiteral(" column"), shape, error) ||
            !pragmaRows(db, "foreign_key_list", table, table + QStringLiteral(" key"), shape,
                        error))
            return {};
        QSqlQuery indexes(db);
        indexes.prepare(QStringLiteral("SELECT name, \"unique\", origin, partial "
                                       "FROM pragma_index_list(?) ORDER BY name"));
        indexes.addBindValue(table);
        QStringList indexRows;
        if (!rowsOf(indexes, indexRows, error))
            return {};
        for (const QString &index : std::as_const(indexRows)) {
            // The name is the first selected column, and index_xinfo is asked for by that name.
            const QString name = index.section(u'|', 0, 0);
            shape.append(table + QStringLiteral(" index ") + index);
            if (!pragmaRows(db, "index_xinfo", name, name + QStringLiteral(" part"), shape, error))
                return {};
        }
    }
    return shape;
}

const QStringList &expectedShape()
{
    // The lambda runs once, on first call; every later call returns the same list.
    static const QStringList shape = [] {
        const QString name = QStringLiteral("history-expected-shape");
        QStringList made;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                QSqlQuery query(db);
                bool ok = true;
                for (const QString &statement : statements())
                    ok = ok && query.exec(statement);
                QSqlError error;
                if (ok)
                    made = shapeOf(db, &error);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return made;
    }();
    return shape;
}

} // namespace HistorySchema
