#pragma once

// Dates of the history as the user writes them: the locale's own short forms, never a fixed
// pattern. Moments are shown in local time.

#include <QDateTime>
#include <QString>

namespace HistoryDates {

// "3 Dec 2026" in the C locale, "03/12/2026" in a British one.
QString shortDate(const QDateTime &moment);
// The date and the time of day, in the locale's short forms.
QString shortDateTime(const QDateTime &moment);
// The locale's short date without its year, where the year is plain from elsewhere.
QString dayAndMonth(const QDate &date);
// A short date format without its year part and the separator that joins it to the rest:
// "d MMM yyyy" -> "d MMM", "dd/MM/yyyy" -> "dd/MM", "yyyy-MM-dd" -> "MM-dd".
QString withoutYear(const QString &format);

} // namespace HistoryDates
