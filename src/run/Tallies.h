#pragma once

#include <QtGlobal>
#include <array>

// A run's tally per chakra: slots 0 to 6 are Root to Crown; slot 7 is a spare that is never
// written, kept because the result texts and their readers loop to it.
using Tallies = std::array<qint16, 8>;
