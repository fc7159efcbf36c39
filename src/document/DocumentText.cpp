#include "DocumentText.h"

#include "common/ChakraTable.h"
#include "run/modChakra.h"
#include "result/ChakraCatalogue.h"
#include "result/ResultText.h"
#include "run/Scoring.h"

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

    runs << StyledRun{true, teal(), QStringLiteral("Questions-Answers") + CrLf + CrLf};
    // Only the weight goes back to regular here; the colour stays teal until the first
    // question sets black.
    runs << StyledRun{false, std::nullopt, QString()};

    // Bounded by the question texts table: its last slot is the spare one.
    const int lastPosition = int(run.strAskedQuestions.size()) - 1;
    for (int p = 0; p < lastPosition; ++p)
        runs << questionAnswerRuns(run.strAskedQuestions.at(p), run.strAnswers.at(p));
    return runs;
}
