#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// When the update reminder speaks up, and how the moment it keeps is written as text. Nothing
// here touches the settings store or the screen.
namespace ReminderRule {

// The text kept in the store: the locale's short date and long time, to the second. The
// locale's formats are adapted so that the text always reads back: the time-zone name is left
// out (most zone abbreviations do not parse) and a two-digit year is widened to four (it would
// read back as 19yy). A locale whose text needs characters the store cannot keep (native
// digits, CJK time units) is written as "yyyy-MM-dd HH:mm:ss" instead.
QString momentText(const QDateTime &moment, const QLocale &locale);

// Reads a text written by momentText() for the same locale back into a local moment; nothing
// when the text is not such a moment.
std::optional<QDateTime> parseMoment(const QString &text, const QLocale &locale);

// Calendar days from one moment to another: the number of midnights between their local dates,
// negative when the second lies before the first. Elapsed hours play no part.
qint64 calendarDays(const QDateTime &from, const QDateTime &to);

// d1 and d2 are calendar days from now to the stored moment, each from its own reading of the
// clock. The reminder is due once the stored moment lies 15 or more calendar days in the past,
// or as far in the future (a clock that was set back).
bool isDue(qint64 d1, qint64 d2);

} // namespace ReminderRule
