#pragma once

#include <QString>
#include <optional>

// A chakra's state, from the number of its answers that equal the keyed answer.
enum class ChakraState { UnderActive, Open, OverActive };

// "UnderActive", "Open" or "OverActive": the one spelling of the states, as the result texts,
// the history file and its CSV have them.
QString stateName(ChakraState state);
// The state a stored name stands for; none for any other text.
std::optional<ChakraState> stateOfName(const QString &name);
