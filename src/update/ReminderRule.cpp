#include "ReminderRule.h"

#include "SettingCodec.h"

namespace {
QString fixedFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

bool isZoneSeparator(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char(',') || ch == QLatin1Char('(');
}

// The locale's short date and long time, rewritten so that its text parses back to the same
// second. Quoted literals are copied untouched.
QString localeFormat(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.timeFormat(QLocale::LongFormat);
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
        } else if (ch == QLatin1Char('y') && length == 2) {
            result += QStringLiteral("yyyy");
        } else {
            result += format.mid(i, length);
        }
        i = run;
    }
    return result;
}

// True when every character keeps its identity through the setting's encoding.
bool storable(const QString &text)
{
    return DecodeSetting(EncodeSetting(text)) == text;
}
} // namespace

namespace ReminderRule {

QString momentText(const QDateTime &moment, const QLocale &locale)
{
    const QDateTime local = moment.toLocalTime();
    const QString text = locale.toString(local, localeFormat(locale));
    if (storable(text))
        return text;
    return QLocale::c().toString(local, fixedFormat());
}

std::optional<QDateTime> parseMoment(const QString &text, const QLocale &locale)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime moment = locale.toDateTime(text, localeFormat(locale));
    if (!moment.isValid())
        moment = QLocale::c().toDateTime(text, fixedFormat());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

qint64 calendarDays(const QDateTime &from, const QDateTime &to)
{
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}

bool isDue(qint64 d1, qint64 d2)
{
    return d1 < -14 || d2 > 14;
}

} // namespace ReminderRule
