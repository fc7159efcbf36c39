// Fuzzes the reminder's stored value: the codec that disguises it and the text form of the
// moment it keeps. The stored text comes from a file the user can edit, so whatever it holds
// must read back as a moment or as nothing, never as a crash.
//
// Input: [locale selector] [locale index] [day offset] payload...
// The payload is read as stored text in several ways and also gives one moment to write.

#include "FuzzSupport.h"

#include "update/ReminderRule.h"
#include "update/SettingCodec.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

QList<QLocale> g_curated;
QList<QLocale> g_all;

// Locales whose formats differ in the ways that matter: 12- and 24-hour clocks, day-period
// text, native digits, time units in words, two-digit years, right-to-left scripts.
void setUpLocales()
{
    g_curated.append(QLocale::c());
    for (const char *name : {"en_US", "en_GB", "de_DE", "fr_FR", "zh_CN", "ja_JP", "ko_KR", "ar_EG",
                             "fa_IR", "ru_RU", "hi_IN", "he_IL", "th_TH", "bg_BG", "es_MX"})
        g_curated.append(QLocale(QString::fromLatin1(name)));
    g_all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
}

QLocale pickLocale(std::uint8_t selector, std::uint8_t index)
{
    // Mostly the curated few, sometimes any locale Qt knows.
    if (selector < 0xC0 || g_all.isEmpty())
        return g_curated.at(selector % g_curated.size());
    return g_all.at((int(selector & 0x3F) << 8 | index) % g_all.size());
}

QString keptOnly(const QString &text, int low, int high)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= low && c.unicode() <= high)
            out += c;
    }
    return out;
}

// The codec's documented contract: codes 0..170 survive a round trip, everything else is left
// out, and the encoded text only uses codes 85..255.
void checkCodec(const QString &plain)
{
    const QString encoded = EncodeSetting(plain);
    for (const QChar c : encoded)
        FUZZ_CHECK(c.unicode() >= 85 && c.unicode() <= 255, visible(plain), visible(encoded));
    const QString survivors = keptOnly(plain, 0, 170);
    FUZZ_CHECK(encoded.size() == survivors.size(), visible(plain), visible(encoded));
    FUZZ_CHECK(DecodeSetting(encoded) == survivors, visible(plain), visible(encoded));

    const QString decoded = DecodeSetting(plain);
    for (const QChar c : decoded)
        FUZZ_CHECK(c.unicode() <= 170, visible(plain), visible(decoded));
    FUZZ_CHECK(EncodeSetting(decoded) == keptOnly(plain, 85, 255), visible(plain),
               visible(decoded));
}

// Texts without zone cannot tell apart the two occurrences of an hour that the clock repeats
// when summer time ends. Such a pair is the one accepted difference.
bool sameWallClockInRepeatedHour(const QDateTime &a, const QDateTime &b, const QLocale &locale)
{
    return a.offsetFromUtc() != b.offsetFromUtc() &&
           ReminderRule::momentText(a, locale) == ReminderRule::momentText(b, locale);
}

// Writing a moment and reading the text back gives the same moment, to the second, and the
// text is one the store keeps.
void checkWritesBack(const QDateTime &moment, const QLocale &locale, const char *origin)
{
    const QString text = ReminderRule::momentText(moment, locale);
    FUZZ_CHECK(!text.isEmpty(), origin, locale.name(), moment);
    FUZZ_CHECK(DecodeSetting(EncodeSetting(text)) == text, origin, locale.name(), moment,
               visible(text));
    const auto back = ReminderRule::parseMoment(text, locale);
    FUZZ_CHECK(back.has_value(), origin, locale.name(), moment, visible(text));
    FUZZ_CHECK(ReminderRule::storedDate(text, locale, QDate(2000, 1, 1)) == back->date(), origin,
               locale.name(), moment, visible(text));
    const QDateTime expected = moment.addMSecs(-moment.time().msec());
    FUZZ_CHECK(*back == expected || sameWallClockInRepeatedHour(*back, expected, locale), origin,
               locale.name(), moment, visible(text), *back);
}

// Whatever the stored text, its date is a valid one or none; a text a locale reads exactly
// names the date of that moment.
void checkDate(const QString &text, const QLocale &locale, const QDate &today, const char *origin)
{
    const auto date = ReminderRule::storedDate(text, locale, today);
    FUZZ_CHECK(!date || date->isValid(), origin, locale.name(), visible(text));
    const auto moment = ReminderRule::parseMoment(text, locale);
    if (moment)
        FUZZ_CHECK(date == moment->date(), origin, locale.name(), visible(text), *moment);
}

void checkParsed(const QString &text, const QLocale &locale, const char *origin)
{
    const auto moment = ReminderRule::parseMoment(text, locale);
    if (!moment)
        return;
    FUZZ_CHECK(moment->isValid(), origin, locale.name(), visible(text));
    FUZZ_CHECK(moment->timeSpec() == Qt::LocalTime, origin, locale.name(), visible(text), *moment);
    FUZZ_CHECK(moment->time().msec() == 0, origin, locale.name(), visible(text), *moment);
    checkWritesBack(*moment, locale, origin);
}

void checkCalendarDays(const QDateTime &a, const QDateTime &b, int dayOffset)
{
    using ReminderRule::calendarDays;
    const QDate bDate = b.toLocalTime().date();
    const qint64 ab = calendarDays(a, bDate);
    FUZZ_CHECK(calendarDays(b, a.toLocalTime().date()) == -ab, a, b);
    FUZZ_CHECK(calendarDays(a, a.toLocalTime().date()) == 0, a);
    // The same instant in another time representation is the same local date.
    FUZZ_CHECK(calendarDays(a.toUTC(), bDate) == ab, a, b);
    FUZZ_CHECK(calendarDays(a.toOffsetFromUtc(13 * 3600), bDate) == ab, a, b);
    // Noon on a day and the date k days later are k calendar days apart, however long the days
    // were (summer time makes some 23 or 25 hours).
    const QDateTime noon(a.toLocalTime().date(), QTime(12, 0));
    if (noon.isValid()) {
        const QDate later = noon.date().addDays(dayOffset);
        if (later.isValid())
            FUZZ_CHECK(calendarDays(noon, later) == dayOffset, noon, dayOffset);
        // One second before midnight is a calendar day from the next date.
        const QDateTime lastSecond(noon.date(), QTime(23, 59, 59));
        if (lastSecond.isValid())
            FUZZ_CHECK(calendarDays(lastSecond, noon.date().addDays(1)) == 1, lastSecond);
    }
}

// Due once the stored moment lies 15 or more calendar days away in either direction; d1 and d2
// are the same distance taken from two readings of the clock. Further away stays due.
void checkIsDue(qint64 d1, qint64 d2)
{
    using ReminderRule::isDue;
    FUZZ_CHECK(isDue(d1, d1) == (d1 <= -15 || d1 >= 15), d1);
    FUZZ_CHECK(!isDue(0, 0));
    if (isDue(d1, d2)) {
        if (d1 > std::numeric_limits<qint64>::min())
            FUZZ_CHECK(isDue(d1 - 1, d2), d1, d2);
        if (d2 < std::numeric_limits<qint64>::max())
            FUZZ_CHECK(isDue(d1, d2 + 1), d1, d2);
    }
}

// A moment between the years 1000 and 9999, to the millisecond: the range that "yyyy" writes
// in four digits.
QDateTime momentFrom(std::uint64_t bits)
{
    static const qint64 first =
        QDateTime(QDate(1000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    static const qint64 last =
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
    const auto span = std::uint64_t(last - first) + 1;
    return QDateTime::fromMSecsSinceEpoch(first + qint64(bits % span), Qt::LocalTime);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietQtWarnings();
    // Local time decides what a stored moment means. Unless told otherwise, use a zone with
    // summer time, whose skipped and repeated hours are where local-time text goes wrong.
    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Berlin", 1);
    tzset();
    setUpLocales();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteReader in(data, size);
    const std::uint8_t selector = in.byte();
    const std::uint8_t index = in.byte();
    const int dayOffset = int(in.byte()) - 128;
    const QByteArray payload = in.rest();
    const QLocale locale = pickLocale(selector, index);

    // The codec over every single-byte code and over arbitrary UTF-16, lone surrogates included.
    const QString latin1 = QString::fromLatin1(payload);
    checkCodec(latin1);
    QString utf16;
    for (qsizetype i = 0; i + 1 < payload.size(); i += 2)
        utf16 += QChar(char16_t(uchar(payload[i]) << 8 | uchar(payload[i + 1])));
    checkCodec(utf16);

    // The moment as a person might type it into the file, and as the store hands it over.
    const QDate today = QDate(2026, 1, 1).addDays(qint64(dayOffset) * 30);
    checkDate(QString::fromUtf8(payload), locale, today, "typed");
    checkDate(DecodeSetting(latin1), locale, today, "stored");
    checkParsed(QString::fromUtf8(payload), locale, "typed");
    checkParsed(DecodeSetting(latin1), locale, "stored");
    checkParsed(QString::fromUtf8(payload).trimmed(), QLocale::c(), "typed, C");

    // A moment the clock might give, written and read back.
    ByteReader moments(reinterpret_cast<const std::uint8_t *>(payload.constData()),
                       std::size_t(payload.size()));
    const QDateTime moment = momentFrom(moments.bits64());
    checkWritesBack(moment, locale, "written");
    const QDateTime other = momentFrom(moments.bits64());
    checkCalendarDays(moment, other, dayOffset);

    ByteReader days(reinterpret_cast<const std::uint8_t *>(payload.constData()),
                    std::size_t(payload.size()));
    const auto d1 = qint64(days.bits64());
    checkIsDue(d1, qint64(days.bits64()));
    checkIsDue(d1 % 64, d1 % 61);
    return 0;
}
