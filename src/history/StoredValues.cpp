/*
 * Checks each value read back from the store or from a side-file line, and answers nullopt for
 * anything outside what the program writes. Integers may arrive as Int, LongLong or a JSON Double.
 * integerIn folds all three into one range check, which the chakra, answer and offset readers
 * build on. momentText writes the only form momentOf accepts.
 */
#include "StoredValues.h"

#include "common/ChakraTable.h"
#include "run/QuestionBank.h"
#include "run/Scoring.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <string_view>

namespace StoredValues {

std::optional<int> integerIn(const QVariant &value, int low, int high)
{
    qint64 number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        number = value.toLongLong();
        break;
    case QMetaType::Double: {
        // JSON has numbers only; a whole one stands for an integer.
        const double d = value.toDouble();
        // Whole doubles within 1e15 convert exactly: 3.0 gives 3, while 3.5, infinities and NaN
        // are refused. A string such as "3" reaches the default case and is refused too.
        if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > 1e15)
            return std::nullopt;
        number = qint64(d);
        break;
    }
    default:
        return std::nullopt;
    }
    // Both bounds are inclusive.
    if (number < low || number > high)
        return std::nullopt;
    return int(number);
}

std::optional<RecordedChakra> chakraOf(const QVariant &chakra, const QVariant &tally,
                                       const QVariant &state)
{
    const std::optional<int> c = integerIn(chakra, 0, ChakraTable::Count - 1);
    const std::optional<int> t = integerIn(tally, 0, ChakraTable::QuestionsPerChakra);
    if (!c || !t || state.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<ChakraState> s = stateOfName(state.toString());
    // The stored state must be the one its tally scores, so a chakra whose state and tally
    // disagree is refused.
    if (!s || *s != StateOfTally(qint16(*t)))
        return std::nullopt;
    return RecordedChakra{*c, *t, *s};
}

std::optional<RecordedAnswer> answerOf(const QVariant &question, const QVariant &text,
                                       const QVariant &answer)
{
    const std::optional<int> q = integerIn(question, 0, QuestionBank::QuestionCount - 1);
    if (!q || text.typeId() != QMetaType::QString || answer.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString given = answer.toString();
    // The comparison is exact, so "yes" or "Not sure" is refused.
    if (given != QLatin1String("Yes") && given != QLatin1String("No") &&
        given != QLatin1String("Not Sure"))
        return std::nullopt;
    return RecordedAnswer{*q, text.toString(), given};
}

std::optional<QDateTime> momentOf(const QVariant &moment)
{
    if (moment.typeId() != QMetaType::QString)
        return std::nullopt;
    // Only the form the program writes, "2026-12-03T14:05:40.123Z", read by hand: a history of
    // ten years is read in one go, and Qt's general date parser costs most of that time.
    const QString text = moment.toString();
    constexpr std::string_view Form = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != qsizetype(Form.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A 'd' in Form stands for any ASCII digit; every other character must match itself. This
        // fixes the length and each separator before any number is read.
        if (Form[size_t(i)] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(Form[size_t(i)]))
            return std::nullopt;
    }
    const auto number = [&text](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i)
            value = value * 10 + (text.at(i).unicode() - u'0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    // The shape allows impossible values: "2025-02-30T10:00:00.000Z" passes it and is refused here
    // by QDate.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<int> utcOffsetOf(const QVariant &offset)
{
    // Within ±18 hours, that is ±64800 seconds.
    return integerIn(offset, -18 * 3600, 18 * 3600);
}

QString momentText(const QDateTime &moment)
{
    // Converting to UTC first makes the text end in Z with three millisecond digits, the one form
    // momentOf reads.
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace StoredValues
