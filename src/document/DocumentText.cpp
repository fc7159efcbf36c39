#include "DocumentText.h"

#include "common/ChakraTable.h"
#include "result/ChakraCatalogue.h"
#include "result/ResultText.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

using namespace RichTextColours;

QList<StyledRun> documentTextRuns(const modChakra &run, const Tallies &scores,
                                  const ChakraCatalogue &cat)
{
    QList<StyledRun> runs;
    // The introduction sets only the colour; its weight is the document's default.
    runs << StyledRun{std::nullopt, black(), cat.strChakraIntro + CrLf + CrLf};

    for (int c = 0; c < modChakra::ChakraCount; ++c) {
        if (!run.isTested(c))
            continue;
        // No remedies here: those are for the result view only.
        runs << chakraSectionRuns(c, StateOfTally(scores[c]), cat);
    }

    // Bounded by the question texts table: its last slot is the spare one.
    runs << questionsAnswersRuns(run, int(run.strAskedQuestions.size()) - 1);
    return runs;
}
