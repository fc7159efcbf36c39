// The run model: the question bank, the run tables with their shuffle, and scoring, with the
// core library alone.

#include "FinishedRun.h"
#include "ScriptedRandom.h"
#include "run/QuestionBank.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

#include <QTest>
#include <cmath>
#include <numeric>

using Scores = Tallies;

namespace {

// Copies the tallies in their own order into a list of ints, so QCOMPARE can set them against
// expected lists of eight values, where every case here expects the eighth to stay 0.
QList<int> toList(const Scores &scores)
{
    return QList<int>(scores.begin(), scores.end());
}

// Any key other than exactly "Yes" maps to "Yes", so "No" and an empty spare key both come out as
// "Yes".
QString opposite(const QString &key)
{
    return key == QLatin1String("Yes") ? QStringLiteral("No") : QStringLiteral("Yes");
}
} // namespace

// Each slot ending in _data adds rows that QTest runs through the slot of the same name without
// the suffix, which reads them back with QFETCH.
class RunTest final : public QObject
{
    Q_OBJECT

private slots:
    void bank_textsAndKeysExact_data();
    void bank_textsAndKeysExact();
    void bank_yesKeysPerChakra();

    void shuffle_everySelectionIsAPermutationOfTheTickedBlocks();
    void shuffle_scriptedDrawsGiveTheStepwiseOrder_data();
    void shuffle_scriptedDrawsGiveTheStepwiseOrder();
    void shuffle_drawsNeverLeaveOneToN();
    void shuffle_noTickKeepsTheEarlierRunButItsKeys();

    void stateOfTally_data();
    void stateOfTally();
    void scoreTestRun_data();
    void scoreTestRun();
    void scoreTestRun_addsToExistingTallies();
    void scoreTestRun_questionOutsideBankCountsNothing();
};

// Rows pick the texts easiest to get wrong: a doubled blank, trailing blanks, a quote, the first
// and the last. Row 56 lies one past question 55 and expects empty text and key, so the bank
// tables hold a spare slot at the end.
void RunTest::bank_textsAndKeysExact_data()
{
    QTest::addColumn<int>("q");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("first") << 0 << "Do you have a good sense of direction?"
                           << "Yes";
    QTest::newRow("double blank") << 15
                                  << "Do you feel better when you don't let go of  your emotions?"
                                  << "No";
    QTest::newRow("trailing blank 39") << 39 << "Do you believe in loyalty? "
                                       << "Yes";
    QTest::newRow("trailing blank 40") << 40 << "Do you depend on others to make your decisions? "
                                       << "No";
    QTest::newRow("quote") << 45 << "Do you fail to see the 'big picture'?"
                           << "No";
    QTest::newRow("last") << 55 << "Do you feel unattached from the real world?"
                          << "No";
    QTest::newRow("spare slot") << 56 << ""
                                << "";
}

void RunTest::bank_textsAndKeysExact()
{
    QFETCH(int, q);
    QFETCH(QString, text);
    QFETCH(QString, key);
    modChakra chakra;
    chakra.LoadQuestionBank();
    chakra.LoadQuestionBank(); // loading again changes nothing
    // QCOMPARE on QString is exact, so a lost or added blank fails the row.
    QCOMPARE(chakra.strQuestions[q], text);
    QCOMPARE(chakra.strAnswerKeys[q], key);
}

// Questions come eight to a chakra, so q / 8 is the chakra: question 17 counts for chakra 2, the
// one with five Yes keys. That is 29 Yes keys out of 56.
void RunTest::bank_yesKeysPerChakra()
{
    modChakra chakra;
    chakra.LoadQuestionBank();
    QList<int> yes(modChakra::ChakraCount, 0);
    for (int q = 0; q < QuestionBank::QuestionCount; ++q) {
        QVERIFY(chakra.strAnswerKeys[q] == QLatin1String("Yes") ||
                chakra.strAnswerKeys[q] == QLatin1String("No"));
        QVERIFY(!chakra.strQuestions[q].isEmpty());
        if (chakra.strAnswerKeys[q] == QLatin1String("Yes"))
            ++yes[q / 8];
    }
    QCOMPARE(yes, (QList<int>{4, 4, 5, 4, 4, 4, 4}));
}

// Runs all 127 non-empty selections of the seven chakras, where bit c of the mask ticks chakra c.
// For mask 0b101, chakras 0 and 2 give questions 0 to 7 and 16 to 23, so n is 16 and each run
// table holds 17 entries.
void RunTest::shuffle_everySelectionIsAPermutationOfTheTickedBlocks()
{
    // One source serves every mask, so its draw count keeps rising; each run subtracts the count
    // taken before it.
    ScriptedRandom random;
    for (int mask = 1; mask < 128; ++mask) {
        modChakra chakra;
        QVERIFY(chakra.selectChakras(ticksOf(mask)));
        // Each time input is let through, the draws made so far: 0, 1, 2, ... when it is let
        // through once before every draw, rejected draws too.
        const int drawnBefore = random.drawn;
        QList<int> drawnAtLetThrough;
        chakra.drawQuestionOrder(random, [&] { drawnAtLetThrough << random.drawn - drawnBefore; });

        QList<int> expected;
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(chakra.intSelectedChakras[c], (mask >> c) & 1 ? c : -1);
            if ((mask >> c) & 1) {
                for (int i = 0; i < 8; ++i)
                    expected.append(8 * c + i);
            }
        }
        // The eighth selection entry stays 0 while each unticked chakra reads -1.
        QCOMPARE(chakra.intSelectedChakras[7], 0);
        const int n = int(expected.size());
        QCOMPARE(chakra.questionCount(), n);
        for (const auto size : {chakra.intQuestionList.size(), chakra.intQuestionOrder.size(),
                                chakra.strAskedQuestions.size(), chakra.strAskedAnswerKeys.size(),
                                chakra.strAnswers.size()})
            QCOMPARE(size, n + 1);
        // Entry n is a spare past the asked questions, and it holds 0 in both the order and the
        // list.
        QCOMPARE(chakra.intQuestionOrder[n], 0);
        QCOMPARE(chakra.intQuestionList[n], 0);
        QList<int> drawn = asInts(chakra.intQuestionOrder.first(n));
        std::sort(drawn.begin(), drawn.end());
        QCOMPARE(drawn, expected);
        // The callback must report 0, 1, 2 and so on, one value per draw, rejected draws included;
        // because each asked position needs one accepted draw, there are at least n draws.
        QList<int> everyDraw(random.drawn - drawnBefore);
        std::iota(everyDraw.begin(), everyDraw.end(), 0);
        QCOMPARE(drawnAtLetThrough, everyDraw);
        QVERIFY(everyDraw.size() >= n);
    }
}

void RunTest::shuffle_scriptedDrawsGiveTheStepwiseOrder_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QList<int>>("order");

    // Root alone: the list is 0..7, so indexes are question numbers; the repeated 3 is drawn
    // again and the drawn 8 becomes index 0.
    QTest::newRow("root") << 0b1 << QList<int>{3, 3, 8, 1, 5, 2, 7, 4, 6}
                          << QList<int>{3, 0, 1, 5, 2, 7, 4, 6};
    // Sacral and Navel: the list is 8..23. Index 8 first meets slot 2, which already holds
    // question number 8 from index 0, and is replaced there, not in slot 15.
    QTest::newRow("sacral and navel")
        << 0b110 << QList<int>{9, 1, 16, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8}
        << QList<int>{17, 9, 16, 18, 10, 19, 11, 20, 12, 21, 13, 22, 14, 23, 15, 8};

    QList<int> draws;
    // 23 and 56 share no factor, so (p * 23) % 56 + 1 runs through every value from 1 to 56
    // exactly once. 56 comes at p = 17 and, like the 8 in the root row, lands as 0 at position 17
    // of the order. The six inserted 1s give 62 draws in all.
    for (int p = 0; p < 56; ++p) {
        draws.append((p * 23) % 56 + 1);
        if (p % 10 == 3)
            draws.append(1); // already drawn: rejected
    }
    QTest::newRow("all seven") << 0b1111111 << draws
                               << QList<int>{1,  24, 47, 14, 37, 4,  27, 50, 17, 40, 7,  30,
                                             53, 20, 43, 10, 33, 0,  23, 46, 13, 36, 3,  26,
                                             49, 16, 39, 6,  29, 52, 19, 42, 9,  32, 55, 22,
                                             45, 12, 35, 2,  25, 48, 15, 38, 5,  28, 51, 18,
                                             41, 8,  31, 54, 21, 44, 11, 34};
}

void RunTest::shuffle_scriptedDrawsGiveTheStepwiseOrder()
{
    QFETCH(int, mask);
    QFETCH(QList<int>, draws);
    QFETCH(QList<int>, order);
    modChakra chakra;
    ScriptedRandom random;
    QVERIFY(chakra.selectChakras(ticksOf(mask)));
    random.script(draws, int(order.size()));
    chakra.drawQuestionOrder(random, [] {});
    // A leftover draw would mean the shuffle stopped early; the source must also be seeded exactly
    // once per call.
    QVERIFY2(random.draws.isEmpty(), "every scripted draw is used");
    QCOMPARE(random.seeds, 1);
    // The expected order is followed by the spare 0 at position n.
    QCOMPARE(asInts(chakra.intQuestionOrder), order + QList<int>{0});
}

void RunTest::shuffle_drawsNeverLeaveOneToN()
{
    // The largest float below 1 must still give N, and values a faulty source might return
    // (1, above 1, below 0) are drawn again rather than stored.
    modChakra chakra;
    ScriptedRandom random;
    QVERIFY(chakra.selectChakras(ticksOf(0b1)));
    for (float faulty : {std::nextafter(1.0f, 0.0f), 1.0f, 1.5f, -0.25f})
        random.draws.enqueue(faulty);
    random.script({1, 2, 3, 4, 5, 6, 7}, 8);
    chakra.drawQuestionOrder(random, [] {});
    // The float just below 1 gives 8 and lands as 0, as in the root row. The 1, 1.5 and -0.25 are
    // drawn again, and the scripted 1 to 7 fill the rest, giving 0 to 7 and then the spare 0.
    QCOMPARE(asInts(chakra.intQuestionOrder), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
}

void RunTest::shuffle_noTickKeepsTheEarlierRunButItsKeys()
{
    modChakra chakra;
    ScriptedRandom random;
    chakra.LoadQuestionBank();
    // Mask 0b1000000 ticks chakra 6 alone, giving a full earlier run to compare against.
    QVERIFY(chakra.selectChakras(ticksOf(0b1000000)));
    chakra.drawQuestionOrder(random, [] {});
    chakra.copyRunTexts();
    // A changed answer shows whether the answers survive the empty selection.
    chakra.strAnswers[0] = QStringLiteral("No");
    const auto order = chakra.intQuestionOrder;
    const auto texts = chakra.strAskedQuestions;

    // An empty selection returns false and clears the selection, the question list and the asked
    // keys. The order, the asked texts and the answers stay as they were.
    QVERIFY(!chakra.selectChakras(ticksOf(0)));
    for (int c = 0; c < 7; ++c)
        QCOMPARE(chakra.intSelectedChakras[c], -1);
    QCOMPARE(chakra.intSelectedChakras[7], 0);
    QVERIFY(chakra.intQuestionList.isEmpty());
    QVERIFY(chakra.strAskedAnswerKeys.isEmpty());
    QCOMPARE(chakra.intQuestionOrder, order);
    QCOMPARE(chakra.strAskedQuestions, texts);
    QCOMPARE(chakra.strAnswers[0], QStringLiteral("No"));
}

// Tallies 0 to 2 give UnderActive and 3 to 5 give Open. Anything else, a negative tally included,
// gives OverActive.
void RunTest::stateOfTally_data()
{
    QTest::addColumn<int>("tally");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("phrase");
    const int under = int(ChakraState::UnderActive);
    const int open = int(ChakraState::Open);
    const int over = int(ChakraState::OverActive);
    const QString underPhrase = QStringLiteral(" is UnderActive");
    const QString openPhrase = QStringLiteral(" is Open");
    const QString overPhrase = QStringLiteral(" is OverActive");
    QTest::newRow("0") << 0 << under << underPhrase;
    QTest::newRow("2, below the first border") << 2 << under << underPhrase;
    QTest::newRow("3, above the first border") << 3 << open << openPhrase;
    QTest::newRow("4") << 4 << open << openPhrase;
    QTest::newRow("5, below the second border") << 5 << open << openPhrase;
    QTest::newRow("6, above the second border") << 6 << over << overPhrase;
    QTest::newRow("8, all keyed") << 8 << over << overPhrase;
    QTest::newRow("-1 falls through to OverActive") << -1 << over << overPhrase;
    QTest::newRow("9") << 9 << over << overPhrase;
}

void RunTest::stateOfTally()
{
    QFETCH(int, tally);
    QFETCH(int, state);
    QFETCH(QString, phrase);
    // StateOfTally takes a qint16, and each expected phrase begins with a blank.
    const ChakraState actual = StateOfTally(qint16(tally));
    QCOMPARE(int(actual), state);
    QCOMPARE(statePhrase(actual), phrase);
}

void RunTest::scoreTestRun_data()
{
    // keyed: the finished run as finishRun builds it, in a drawn order; answering: every
    // answer then replaced by that word, by the key in another case, or by none.
    QTest::addColumn<QList<int>>("keyed");
    QTest::addColumn<QString>("answering");
    QTest::addColumn<QList<int>>("expected");

    // Each value in keyed is the number of answers that match their keys in one chakra, and -1
    // leaves that chakra unticked. Eight per chakra makes every answer match.
    const QList<int> all(7, 8);
    const QList<int> zeros(8, 0);
    QTest::newRow("Root only, keyed") << QList<int>{8, -1, -1, -1, -1, -1, -1} << "as built"
                                      << QList<int>{8, 0, 0, 0, 0, 0, 0, 0};
    // Slot N is a spare holding question 0 (Root) with empty answer and key: it must not count.
    QTest::newRow("Crown only, keyed: Root stays 0")
        << QList<int>{-1, -1, -1, -1, -1, -1, 8} << "as built"
        << QList<int>{0, 0, 0, 0, 0, 0, 8, 0};
    QTest::newRow("all keyed") << all << "as built" << QList<int>{8, 8, 8, 8, 8, 8, 8, 0};
    QTest::newRow("all opposite") << all << "opposite" << zeros;
    QTest::newRow("all Not Sure") << all << "Not Sure" << zeros;
    QTest::newRow("all unanswered") << all << "unanswered" << zeros;
    QTest::newRow("key in lower case") << all << "lower case" << zeros;
    QTest::newRow("key in upper case") << all << "upper case" << zeros;
    // Answering Yes everywhere scores the Yes keys per chakra, so Navel gets 5. Answering No
    // scores 8 minus that, so Navel gets 3.
    QTest::newRow("Yes throughout: Navel has five Yes keys")
        << all << "Yes" << QList<int>{4, 4, 5, 4, 4, 4, 4, 0};
    QTest::newRow("No throughout") << all << "No" << QList<int>{4, 4, 3, 4, 4, 4, 4, 0};
    QTest::newRow("borders 2/3 and 5/6")
        << QList<int>{2, 3, -1, 5, 6, -1, -1} << "as built" << QList<int>{2, 3, 0, 5, 6, 0, 0, 0};
    QTest::newRow("Sacral 2, Crown 7")
        << QList<int>{-1, 2, -1, -1, -1, -1, 7} << "as built" << QList<int>{0, 2, 0, 0, 0, 0, 7, 0};
}

void RunTest::scoreTestRun()
{
    QFETCH(QList<int>, keyed);
    QFETCH(QString, answering);
    QFETCH(QList<int>, expected);

    modChakra run;
    ScriptedRandom random;
    finishRun(run, random, keyed);
    if (answering != QLatin1String("as built")) {
        // Only the first questionCount answers are changed; the spare slot at n keeps its empty
        // answer and key.
        for (int p = 0; p < run.questionCount(); ++p) {
            const QString &key = run.strAskedAnswerKeys[p];
            QString &answer = run.strAnswers[p];
            if (answering == QLatin1String("opposite"))
                answer = opposite(key);
            else if (answering == QLatin1String("lower case"))
                answer = key.toLower();
            else if (answering == QLatin1String("upper case"))
                answer = key.toUpper();
            else if (answering == QLatin1String("unanswered"))
                answer.clear();
            else
                answer = answering;
        }
    }

    // Scores start at zero, because ScoreTestRun adds to the tallies it is given. The lower-case
    // and upper-case rows score 0, so an answer counts only when it matches its key exactly.
    Scores scores{};
    ScoreTestRun(run, scores);
    QCOMPARE(toList(scores), expected);
}

void RunTest::scoreTestRun_addsToExistingTallies()
{
    modChakra run;
    ScriptedRandom random;
    // Starting from 1 and 2, a Root run with three matches gives 4 for Root and leaves Sacral at
    // 2.
    finishRun(run, random, {3, -1, -1, -1, -1, -1, -1});
    Scores scores = {1, 2, 0, 0, 0, 0, 0, 0};
    ScoreTestRun(run, scores);
    QCOMPARE(toList(scores), (QList<int>{4, 2, 0, 0, 0, 0, 0, 0}));
}

void RunTest::scoreTestRun_questionOutsideBankCountsNothing()
{
    modChakra run;
    // Question numbers -1, 56 and 63 fall outside 0 to 55 and add nothing. Question 55 belongs to
    // chakra 55 / 8 = 6 and adds 1. The final 0 has an empty key and answer and, as in the
    // Crown-only row, adds nothing to Root.
    run.intQuestionOrder = {-1, 56, 63, 55, 0};
    run.strAskedAnswerKeys = {QStringLiteral("Yes"), QStringLiteral("Yes"), QStringLiteral("Yes"),
                              QStringLiteral("Yes"), QString()};
    run.strAnswers = run.strAskedAnswerKeys;
    run.strAskedQuestions = QList<QString>(5);
    Scores scores{};
    ScoreTestRun(run, scores);
    QCOMPARE(toList(scores), (QList<int>{0, 0, 0, 0, 0, 0, 1, 0}));
}

// The moc include is needed because RunTest declares Q_OBJECT inside this .cpp file.
QTEST_MAIN(RunTest)
#include "tst_run.moc"
