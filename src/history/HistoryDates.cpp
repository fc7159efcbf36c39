#include "HistoryDates.h"

#include <QLocale>
#include <QRegularExpression>

namespace HistoryDates {

QString shortDate(const QDateTime &moment)
{
    return QLocale().toString(moment.toLocalTime().date(), QLocale::ShortFormat);
}

QString shortDateTime(const QDateTime &moment)
{
    return QLocale().toString(moment.toLocalTime(), QLocale::ShortFormat);
}

QString dayAndMonth(const QDate &date)
{
    const QLocale locale;
    return locale.toString(date, withoutYear(locale.dateFormat(QLocale::ShortFormat)));
}

QString withoutYear(const QString &format)
{
    // The year with what parts it from the day or month: after them when it comes last, before
    // them when it comes first, and on one side only when it stands between them.
    static const QRegularExpression last(QStringLiteral("[^dMy]*y+[^dM]*$"));
    static const QRegularExpression first(QStringLiteral("^[^dM]*y+[^dM]*"));
    static const QRegularExpression between(QStringLiteral("y+[^dM]*"));
    QString shortened = format;
    if (last.match(shortened).hasMatch())
        shortened.remove(last);
    else if (first.match(shortened).hasMatch())
        shortened.remove(first);
    else
        shortened.remove(between);
    return shortened.trimmed();
}

} // namespace HistoryDates
