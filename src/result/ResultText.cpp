#include "ResultText.h"

#include "ChakraCatalogue.h"
#include "common/ChakraTable.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

using namespace RichTextColours;

QList<StyledRun> resultTextRuns(const modChakra &run, const Tallies &scores,
                                const ChakraCatalogue &cat)
{
    QList<StyledRun> runs;
    for (int c = 0; c < modChakra::ChakraCount; ++c) {
        if (!run.isTested(c))
            continue;
        const ChakraState state = StateOfTally(scores[c]);
        runs << chakraSectionRuns(c, state, cat);
        // How to open the chakra: maroon when it is under-active; an over-active chakra's
        // instructions stay in the black of its state text.
        if (state == ChakraState::UnderActive) {
            runs << StyledRun{true, maroon(), cat.strOpeningHeadings[c]}
                 << StyledRun{false, std::nullopt, cat.strRemedies[c]};
        } else if (state == ChakraState::OverActive) {
            runs << StyledRun{true, std::nullopt, cat.strOpeningHeadings[c]}
                 << StyledRun{false, std::nullopt, cat.strRemedies[c]};
        }
    }

    runs << questionsAnswersRuns(run, run.questionCount());
    return runs;
}

QList<StyledRun> chakraSectionRuns(int chakra, ChakraState state, const ChakraCatalogue &cat)
{
    const QString &name = cat.strChakraNames[chakra];
    return {StyledRun{true, teal(), name + CrLf},
            StyledRun{false, black(), cat.strChakraDescriptions[chakra] + CrLf + CrLf},
            StyledRun{true, teal(), QStringLiteral("Your ") + name + statePhrase(state) + CrLf},
            StyledRun{false, black(), cat.stateText(chakra, state) + CrLf + CrLf}};
}

QList<StyledRun> questionsAnswersRuns(const modChakra &run, int count)
{
    QList<StyledRun> runs;
    runs << StyledRun{true, teal(), QStringLiteral("Questions-Answers") + CrLf + CrLf};
    // Only the weight goes back to regular here; the colour stays teal until the first
    // question sets black. (Each question sets both, so nothing shows of this step.)
    runs << StyledRun{false, std::nullopt, QString()};
    for (int p = 0; p < count; ++p) {
        runs << StyledRun{true, black(), run.strAskedQuestions.at(p) + CrLf}
             << StyledRun{false, black(), run.strAnswers.at(p) + CrLf + CrLf};
    }
    return runs;
}
