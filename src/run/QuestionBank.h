#pragma once

#include "common/ChakraTable.h"

#include <QString>
#include <array>

// The 56 questions of the self-assessment, eight per chakra in chakra order, each with the
// answer that counts one point for its chakra.
namespace QuestionBank {
inline constexpr int QuestionCount = ChakraTable::Count * ChakraTable::QuestionsPerChakra;

struct Entry
{
    const char *text;
    const char *keyedAnswer; // "Yes" or "No"
};

const std::array<Entry, QuestionCount> &entries();
} // namespace QuestionBank
