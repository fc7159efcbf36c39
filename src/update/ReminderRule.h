#pragma once

#include <QDate>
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

// The calendar date a stored text names, however the clock and the locale have changed since
// it was written. Only the date counts, so a time the clock skips (the hour summer time leaves
// out) does not spoil it. The text is read under the given locale, then in the C locale and as
// ISO 8601, and only when none of these reads it, under every locale Qt knows. Each locale also
// reads its short date with a two-digit year, as earlier versions wrote it; such a year is taken
// in the century from 80 years before today to 19 years after. Readings of other
// locales may disagree ("03/04/2026" is 3 April or 4 March); the one nearest to today wins,
// a date not after today before one after it. Nothing when no locale reads a date.
std::optional<QDate> storedDate(const QString &text, const QLocale &locale, const QDate &today);

// Calendar days from now to a date: the number of midnights between now's local date and that
// date, negative when the date lies before now. Elapsed hours play no part.
qint64 calendarDays(const QDateTime &now, const QDate &date);

// d1 and d2 are calendar days from now to the stored date, each from its own reading of the
// clock. The reminder is due once the stored date lies 15 or more calendar days in the past, or
// as far in the future (a clock that was set back).
bool isDue(qint64 d1, qint64 d2);

} // namespace ReminderRule
