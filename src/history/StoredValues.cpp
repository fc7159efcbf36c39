#include "StoredValues.h"

#include "common/ChakraTable.h"
#include "run/QuestionBank.h"
#include "run/Scoring.h"

#include <cmath>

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
        if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > 1e15)
            return std::nullopt;
        number = qint64(d);
        break;
    }
    default:
        return std::nullopt;
    }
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
    if (given != QLatin1String("Yes") && given != QLatin1String("No") &&
        given != QLatin1String("Not Sure"))
        return std::nullopt;
    return RecordedAnswer{*q, text.toString(), given};
}

std::optional<QDateTime> momentOf(const QVariant &moment)
{
    if (moment.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = moment.toString();
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid() || momentText(parsed) != text)
        return std::nullopt;
    return parsed.toUTC();
}

std::optional<int> utcOffsetOf(const QVariant &offset)
{
    return integerIn(offset, -18 * 3600, 18 * 3600);
}

QString momentText(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace StoredValues
