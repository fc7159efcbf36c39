#include "ReminderRule.h"

#include "SettingCodec.h"

#include <QSet>

namespace {
// A moment's text: its date, one space, its time.
struct MomentFormat
{
    QString date;
    QString time;

    QString joined() const { return date + QLatin1Char(' ') + time; }
};

MomentFormat fixedFormat()
{
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
}

bool isZoneSeparator(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char(',') || ch == QLatin1Char('(');
}

// How a rewritten format writes the year.
enum class Year { Widened, AsTheLocaleHasIt };

// A locale's format rewritten so that its text parses back to the same second, a two-digit
// year widened to four unless asked to keep it. Quoted literals are copied untouched.
QString readableFormat(const QString &format, Year year = Year::Widened)
{
    QString result;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar ch = format.at(i);
        if (ch == QLatin1Char('\'')) {
            qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                end = format.size() - 1;
            result += format.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        qsizetype run = i;
        while (run < format.size() && format.at(run) == ch)
            ++run;
        const qsizetype length = run - i;
        if (ch == QLatin1Char('t')) {
            // Zone names such as "CET" do not parse, and the moment is local time anyway. The
            // separators that tied the zone to the time go with it: a dangling ", " after the
            // day-period text makes Qt reject the whole text.
            while (!result.isEmpty() && isZoneSeparator(result.back()))
                result.chop(1);
            while (run < format.size() && format.at(run) == QLatin1Char(')'))
                ++run;
        } else if (ch == QLatin1Char('y') && length == 2 && year == Year::Widened) {
            result += QStringLiteral("yyyy");
        } else {
            result += format.mid(i, length);
        }
        i = run;
    }
    return result;
}

// The locale's short date and long time. A zone name at the start of the time leaves a space
// there, which the one space between date and time already gives.
MomentFormat localeFormat(const QLocale &locale)
{
    return {readableFormat(locale.dateFormat(QLocale::ShortFormat)),
            readableFormat(locale.timeFormat(QLocale::LongFormat)).trimmed()};
}

// The same with the locale's own two-digit year, as earlier versions wrote the moment; nothing
// for a locale whose short date has a four-digit year anyway.
std::optional<MomentFormat> shortYearFormat(const QLocale &locale)
{
    const MomentFormat format{
        readableFormat(locale.dateFormat(QLocale::ShortFormat), Year::AsTheLocaleHasIt),
        localeFormat(locale).time};
    if (format.date == localeFormat(locale).date)
        return std::nullopt;
    return format;
}

// True when every character keeps its identity through the setting's encoding.
bool storable(const QString &text)
{
    return DecodeSetting(EncodeSetting(text)) == text;
}

// No locale writes a moment half this long. Longer text is read no further: trying every split
// of it under every locale would only hold up start-up.
constexpr qsizetype longestMomentText = 64;

// The date of a text written in the given format. Date and time are read apart because a local
// time the clock skipped makes no valid moment, and the date is all that counts.
std::optional<QDate> dateIn(const QString &text, const QLocale &locale, const MomentFormat &format)
{
    for (qsizetype space = text.indexOf(QLatin1Char(' ')); space >= 0;
         space = text.indexOf(QLatin1Char(' '), space + 1)) {
        const QDate date = locale.toDate(text.left(space), format.date);
        if (date.isValid() && locale.toTime(text.mid(space + 1), format.time).isValid())
            return date;
    }
    return std::nullopt;
}

// A year of two digits in the century around today: from 80 years before it to 19 after.
std::optional<QDate> inCenturyWindow(const QDate &date, const QDate &today)
{
    const int earliest = today.year() - 80;
    const int year = earliest + ((date.year() % 100 - earliest % 100) % 100 + 100) % 100;
    const QDate moved(year, date.month(), date.day());
    if (!moved.isValid())
        return std::nullopt;
    return moved;
}

// The date of a text written by this version or, with a two-digit year, by an earlier one.
std::optional<QDate> dateUnder(const QString &text, const QLocale &locale,
                               const MomentFormat &format,
                               const std::optional<MomentFormat> &shortYear, const QDate &today)
{
    if (const auto date = dateIn(text, locale, format))
        return date;
    if (!shortYear)
        return std::nullopt;
    // Qt reads two digits as a year of the 1900s.
    if (const auto date = dateIn(text, locale, *shortYear))
        return inCenturyWindow(*date, today);
    return std::nullopt;
}

std::optional<QDate> isoDate(const QString &text)
{
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (moment.isValid())
        return moment.date();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date;
    return std::nullopt;
}

// Whether a reading is nearer to today than the best so far, a date not after today before one
// after it: of two readings, the later past one means the fewer reminders.
bool nearer(const QDate &reading, const std::optional<QDate> &best, const QDate &today)
{
    if (!best)
        return true;
    const bool readingPast = reading <= today;
    if (readingPast != (*best <= today))
        return readingPast;
    return readingPast ? reading > *best : reading < *best;
}

struct Reader
{
    QLocale locale;
    MomentFormat format;
    std::optional<MomentFormat> shortYear;
};

// What decides how a locale reads a moment's text: its formats, its digits and, where the
// formats use them, its month and day names and day-period texts.
QString readerKey(const QLocale &locale, const MomentFormat &format,
                  const std::optional<MomentFormat> &shortYear)
{
    QStringList parts = {format.joined(), shortYear ? shortYear->date : QString(),
                         locale.zeroDigit(), locale.groupSeparator()};
    if (format.date.contains(QLatin1String("MMM"))) {
        for (int month = 1; month <= 12; ++month) {
            for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat})
                parts << locale.monthName(month, type) << locale.standaloneMonthName(month, type);
        }
    }
    if (format.date.contains(QLatin1String("ddd"))) {
        for (int day = 1; day <= 7; ++day) {
            for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat})
                parts << locale.dayName(day, type) << locale.standaloneDayName(day, type);
        }
    }
    if (format.time.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        parts << locale.amText() << locale.pmText();
    return parts.join(QLatin1Char('\n'));
}

// One locale for each way of reading a moment's text. Most locales share their way with others:
// there are about a quarter as many ways as locales, and trying each way once keeps the search
// through all of them quick.
const QList<Reader> &everyReader()
{
    static const QList<Reader> readers = [] {
        QList<Reader> result;
        QSet<QString> seen;
        const QList<QLocale> locales = QLocale::matchingLocales(
            QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : locales) {
            const MomentFormat format = localeFormat(locale);
            const std::optional<MomentFormat> shortYear = shortYearFormat(locale);
            const QString key = readerKey(locale, format, shortYear);
            if (!seen.contains(key)) {
                seen.insert(key);
                result.append({locale, format, shortYear});
            }
        }
        return result;
    }();
    return readers;
}
} // namespace

namespace ReminderRule {

QString momentText(const QDateTime &moment, const QLocale &locale)
{
    const QDateTime local = moment.toLocalTime();
    const QString text = locale.toString(local, localeFormat(locale).joined());
    if (storable(text))
        return text;
    return QLocale::c().toString(local, fixedFormat().joined());
}

std::optional<QDateTime> parseMoment(const QString &text, const QLocale &locale)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime moment = locale.toDateTime(text, localeFormat(locale).joined());
    if (!moment.isValid())
        moment = QLocale::c().toDateTime(text, fixedFormat().joined());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

std::optional<QDate> storedDate(const QString &text, const QLocale &locale, const QDate &today)
{
    if (text.isEmpty() || text.size() > longestMomentText)
        return std::nullopt;
    if (const auto date =
            dateUnder(text, locale, localeFormat(locale), shortYearFormat(locale), today))
        return date;
    const QLocale c = QLocale::c();
    if (const auto date = dateUnder(text, c, localeFormat(c), shortYearFormat(c), today))
        return date;
    if (const auto date = dateIn(text, c, fixedFormat()))
        return date;
    if (const auto date = isoDate(text))
        return date;

    // Written under another locale, such as the one the user had before.
    std::optional<QDate> best;
    for (const Reader &other : everyReader()) {
        const auto date = dateUnder(text, other.locale, other.format, other.shortYear, today);
        if (date && nearer(*date, best, today))
            best = date;
    }
    return best;
}

qint64 calendarDays(const QDateTime &now, const QDate &date)
{
    return now.toLocalTime().date().daysTo(date);
}

bool isDue(qint64 d1, qint64 d2)
{
    return d1 < -14 || d2 > 14;
}

} // namespace ReminderRule
