#pragma once

// The result texts as a test expects them, built from the catalogue and the run: a chakra's
// section and the questions with their answers, in the pictures styleLines draws.

#include "DocumentPicture.h"
#include "result/ChakraCatalogue.h"
#include "result/StyledRun.h"
#include "run/ChakraState.h"
#include "run/modChakra.h"

#include <QTextCursor>
#include <QTextDocument>
#include <memory>

inline std::unique_ptr<QTextDocument> render(const QList<StyledRun> &runs)
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    appendRuns(cursor, runs);
    return doc;
}

// U UnderActive, O Open, anything else OverActive.
inline ChakraState stateFromLetter(QChar letter)
{
    return letter == QLatin1Char('U')   ? ChakraState::UnderActive
           : letter == QLatin1Char('O') ? ChakraState::Open
                                        : ChakraState::OverActive;
}

// The name, the description, "Your <name> is <state>" and the text of that state.
inline void addChakraSection(ExpectedLines &e, const ChakraCatalogue &cat, int c, ChakraState state)
{
    const QString crlf = QStringLiteral("\r\n");
    const char *stateWord = state == ChakraState::UnderActive ? " is UnderActive"
                            : state == ChakraState::Open      ? " is Open"
                                                              : " is OverActive";
    const QString &stateText = state == ChakraState::UnderActive ? cat.strUnderActiveTexts[c]
                               : state == ChakraState::Open      ? cat.strOpenTexts[c]
                                                                 : cat.strOverActiveTexts[c];
    e.add("bold teal", cat.strChakraNames[c] + crlf);
    e.add("regular black", cat.strChakraDescriptions[c] + crlf + crlf);
    e.add("bold teal",
          QStringLiteral("Your ") + cat.strChakraNames[c] + QLatin1String(stateWord) + crlf);
    e.add("regular black", stateText + crlf + crlf);
}

// "Questions-Answers", then each question asked in bold with its answer below it.
inline void addQuestionsAnswers(ExpectedLines &e, const modChakra &run)
{
    const QString crlf = QStringLiteral("\r\n");
    e.add("bold teal", QStringLiteral("Questions-Answers") + crlf + crlf);
    for (int p = 0; p < run.questionCount(); ++p) {
        e.add("bold black", run.strAskedQuestions[p] + crlf);
        e.add("regular black", run.strAnswers[p] + crlf + crlf);
    }
}
