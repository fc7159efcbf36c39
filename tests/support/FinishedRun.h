#pragma once

// A finished run built straight into the run tables, with no window: what the wizard leaves
// when the last question is answered, scored as the result stage scores it.

#include "ScriptedRandom.h"
#include "common/RandomSource.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

#include <QList>
#include <array>
#include <utility>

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

// The ticks of a selection from a bit mask: bit c ticks chakra c.
using Ticks = std::array<bool, modChakra::ChakraCount>;
inline Ticks ticksOf(int mask)
{
    Ticks ticks{};
    for (int c = 0; c < modChakra::ChakraCount; ++c)
        ticks[c] = (mask >> c) & 1;
    return ticks;
}

inline QList<int> asInts(const QList<qint16> &values)
{
    return QList<int>(values.cbegin(), values.cend());
}

// A finished run of the real bank with scripted draws, and its tallies.
inline std::pair<modChakra, Tallies> scoredRun(const QList<int> &keyed)
{
    modChakra run;
    ScriptedRandom random;
    const Tallies scores = finishRun(run, random, keyed);
    return {run, scores};
}
