#include "Scoring.h"

#include "modChakra.h"

ChakraState StateOfTally(qint16 s)
{
    // Two steps, so that a value outside 0 to 8 falls through to OverActive rather than Open.
    if (!(s > 2 || s < 0))
        return ChakraState::UnderActive;
    if (s > 5 || s < 3)
        return ChakraState::OverActive;
    return ChakraState::Open;
}

QString statePhrase(ChakraState state)
{
    return QStringLiteral(" is ") + stateName(state);
}

void ScoreTestRun(const modChakra &run, Tallies &intChakraScores)
{
    const int n = run.questionCount();
    for (int p = 0; p < n; ++p) {
        const int q = run.intQuestionOrder.at(p);
        // A question number outside the bank belongs to no chakra and counts for nothing.
        for (int k = 0; k < modChakra::ChakraCount; ++k) {
            constexpr int perChakra = ChakraTable::QuestionsPerChakra;
            if (q < perChakra * k || q > perChakra * k + perChakra - 1)
                continue;
            // Whole-string, case-sensitive: "Not Sure" and an unanswered "" never score.
            if (run.strAnswers.at(p) == run.strAskedAnswerKeys.at(p))
                ++intChakraScores[k];
            break;
        }
    }
}
