#include "modChakra.h"

#include "QuestionBank.h"
#include "common/RandomSource.h"

#include <cmath>

void modChakra::LoadQuestionBank()
{
    const auto &bank = QuestionBank::entries();
    for (int q = 0; q < QuestionBank::QuestionCount; ++q)
        strQuestions[q] = QString::fromUtf8(bank[q].text);
    for (int q = 0; q < QuestionBank::QuestionCount; ++q)
        strAnswerKeys[q] = QString::fromUtf8(bank[q].keyedAnswer);
}

bool modChakra::selectChakras(const std::array<bool, ChakraCount> &ticked)
{
    intSelectedChakras.fill(0);
    intQuestionList.clear();
    strAskedAnswerKeys.clear();

    for (int c = 0; c < ChakraCount; ++c)
        intSelectedChakras[c] = ticked[c] ? qint16(c) : qint16(-1);

    int unselectedCount = 0;
    for (int c = 0; c < ChakraCount; ++c) {
        if (intSelectedChakras[c] == -1)
            ++unselectedCount;
    }
    return unselectedCount != ChakraCount;
}

void modChakra::drawQuestionOrder(RandomSource &random,
                                  const std::function<void()> &letInputThrough)
{
    int n = 0;
    for (int c = 0; c < ChakraCount; ++c) {
        if (intSelectedChakras[c] != -1)
            n += ChakraTable::QuestionsPerChakra;
    }

    intQuestionList = QList<qint16>(n + 1, 0);
    int w = 0;
    for (int c = 0; c < ChakraCount; ++c) {
        if (intSelectedChakras[c] != c)
            continue;
        for (int i = 0; i < ChakraTable::QuestionsPerChakra; ++i)
            intQuestionList[w++] = qint16(ChakraTable::QuestionsPerChakra * c + i);
    }

    intQuestionOrder = QList<qint16>(n + 1, 0);
    strAskedQuestions = QList<QString>(n + 1);
    strAskedAnswerKeys = QList<QString>(n + 1);
    strAnswers = QList<QString>(n + 1);

    random.seedFromClock();

    // Draw 1..N with rejection: a value already in the table (all slots searched; undrawn
    // slots and the spare hold 0, which never matches) is drawn again.
    for (int p = 0; p < n; ++p) {
        for (;;) {
            letInputThrough();
            // The product is exact in double precision, so a draw below 1 always gives r <= N;
            // in single precision N * Rnd + 1 can round up to N + 1. A source that breaks its
            // promise of [0, 1) gets its draw rejected like a repeat.
            const double rnd = random.next();
            const int r = int(std::floor(n * rnd)) + 1;
            if (r < 1 || r > n)
                continue;
            if (!intQuestionOrder.contains(qint16(r))) {
                intQuestionOrder[p] = qint16(r);
                break;
            }
        }
    }

    // The values are now 1..N; the single N becomes index 0.
    for (int p = 0; p < n; ++p) {
        if (intQuestionOrder[p] == n) {
            intQuestionOrder[p] = 0;
            break;
        }
    }

    // Indexes into intQuestionList become question numbers in place. A slot replaced earlier
    // may already hold a question number equal to a later v; the first match in slot order
    // is replaced even then, and each step still swaps one v for one list entry.
    for (int v = 0; v < n; ++v) {
        for (int j = 0; j < n; ++j) {
            if (intQuestionOrder[j] == v) {
                intQuestionOrder[j] = intQuestionList[v];
                break;
            }
        }
    }
}

void modChakra::copyRunTexts()
{
    const int n = questionCount();
    for (int p = 0; p < n; ++p)
        strAskedQuestions[p] = strQuestions[intQuestionOrder[p]];
    for (int p = 0; p < n; ++p)
        strAskedAnswerKeys[p] = strAnswerKeys[intQuestionOrder[p]];
}
