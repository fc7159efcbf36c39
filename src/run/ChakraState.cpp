/*
 * Converts between a chakra state and its stored name, using the enum's value as the index into
 * the name table.
 */
#include "ChakraState.h"

#include <array>

namespace {
constexpr std::array<const char *, 3> StateNames{"UnderActive", "Open", "OverActive"};
}

QString stateName(ChakraState state)
{
    return QString::fromLatin1(StateNames[int(state)]);
}

std::optional<ChakraState> stateOfName(const QString &name)
{
    for (int s = 0; s < int(StateNames.size()); ++s) {
        // Whole-string and case-sensitive: "open" gives none.
        if (name == QLatin1String(StateNames[s]))
            return ChakraState(s);
    }
    return std::nullopt;
}
