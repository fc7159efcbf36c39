#pragma once

// Reading a history's values defensively: SQLite keeps whatever it is given, whatever a
// column's type or the checks the program wrote, so every value is checked before it is used.
// A value out of its range makes the run it belongs to unreadable.

#include "RecordedRun.h"

#include <QVariant>
#include <optional>

namespace StoredValues {

// An integer value (not text, not a fraction) within [low, high].
std::optional<int> integerIn(const QVariant &value, int low, int high);
// A chakra 0..6 with a tally 0..8 and the state that tally scores, spelled as the program
// writes it.
std::optional<RecordedChakra> chakraOf(const QVariant &chakra, const QVariant &tally,
                                       const QVariant &state);
// A question 0..55 with its text and one of the three answers.
std::optional<RecordedAnswer> answerOf(const QVariant &question, const QVariant &text,
                                       const QVariant &answer);
// A moment in UTC exactly as the program writes it (ISO 8601 with milliseconds and a Z).
std::optional<QDateTime> momentOf(const QVariant &moment);
// Seconds east of UTC, within the range of real time zones.
std::optional<int> utcOffsetOf(const QVariant &offset);

// The text a moment is stored as, in which text order is time order.
QString momentText(const QDateTime &moment);

} // namespace StoredValues
