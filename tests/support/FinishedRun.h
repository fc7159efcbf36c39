#pragma once

// A finished run built straight into the run tables, with no window: what the wizard leaves
// when the last question is answered, scored as the result stage scores it.

#include "common/RandomSource.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

#include <QList>
#include <array>

// The real bank, the chakras with keyed[c] >= 0 ticked, the order drawn from random. keyed[c]
// answers of chakra c (the first ones in bank order) match their key; the others are
// "Not Sure" or the opposite of the key, in turn. Returns the run's tallies.
inline Tallies finishRun(modChakra &run, RandomSource &random, const QList<int> &keyed)
{
    run.LoadQuestionBank();
    std::array<bool, modChakra::ChakraCount> ticks{};
    for (int c = 0; c < modChakra::ChakraCount; ++c)
        ticks[c] = keyed[c] >= 0;
    run.selectChakras(ticks);
    run.drawQuestionOrder(random, [] {});
    run.copyRunTexts();
    for (int p = 0; p < run.questionCount(); ++p) {
        const int q = run.intQuestionOrder[p];
        const QString &key = run.strAskedAnswerKeys[p];
        const QString opposite = key == u"Yes" ? QStringLiteral("No") : QStringLiteral("Yes");
        run.strAnswers[p] = q % 8 < keyed[q / 8] ? key
                            : q % 2              ? QStringLiteral("Not Sure")
                                                 : opposite;
    }
    Tallies scores{};
    ScoreTestRun(run, scores);
    return scores;
}
