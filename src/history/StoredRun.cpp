/*
 * Fills a caller's run tables from a stored run: tested chakras and tallies by chakra index, then
 * question numbers, texts and answers in ask order.
 */
#include "StoredRun.h"

#include "RecordedRun.h"
#include "run/modChakra.h"

void toRunTables(const RecordedRun &stored, modChakra &run, Tallies &scores)
{
    // -1 marks each chakra the stored run did not test; a tested one holds its own index.
    run.intSelectedChakras.fill(-1);
    scores.fill(0);
    for (const RecordedChakra &chakra : stored.chakras) {
        run.intSelectedChakras[chakra.chakra] = qint16(chakra.chakra);
        scores[chakra.chakra] = qint16(chakra.tally);
    }
    // Run tables have one spare slot at the top.
    const qsizetype n = stored.answers.size();
    run.intQuestionOrder = QList<qint16>(n + 1, 0);
    run.strAskedQuestions = QList<QString>(n + 1);
    run.strAnswers = QList<QString>(n + 1);
    for (qsizetype p = 0; p < n; ++p) {
        run.intQuestionOrder[p] = qint16(stored.answers[p].question);
        run.strAskedQuestions[p] = stored.answers[p].text;
        run.strAnswers[p] = stored.answers[p].answer;
    }
}
