#pragma once

#include "common/ChakraTable.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>

class RandomSource;

// The test's program-wide tables: the question bank and the state of the current test run.
//
// Run tables have bounds 0 to N (N + 1 slots): slots 0 to N - 1 carry the run and slot N is a
// spare that is never written. An empty list stands for a table that has no bounds yet (or
// was discarded). Loops over a run table therefore go from 0 to its upper bound minus 1.
struct modChakra
{
    static constexpr int ChakraCount = ChakraTable::Count;

    // The question bank: slots 0 to 55; slot 56 exists and stays empty.
    std::array<QString, 57> strQuestions;
    std::array<QString, 57> strAnswerKeys;

    // Slot c: c when chakra c was ticked at START TEST, -1 when not; slot 7 is never written.
    std::array<qint16, 8> intSelectedChakras{};
    QList<qint16> intQuestionList;     // question numbers of the ticked chakras, ascending
    QList<qint16> intQuestionOrder;    // slot p: question number asked at position p
    QList<QString> strAskedQuestions;  // slot p: its text
    QList<QString> strAskedAnswerKeys; // slot p: its keyed answer
    QList<QString> strAnswers;         // slot p: "Yes", "No", "Not Sure", or "" until answered

    // N, the upper bound of intQuestionOrder; -1 while it has no bounds.
    int questionCount() const { return int(intQuestionOrder.size()) - 1; }
    bool isTested(int chakra) const { return intSelectedChakras[chakra] != -1; }

    // Fills the bank: the texts in question order, then the keyed answers.
    void LoadQuestionBank();

    // START TEST up to the check for a ticked box: clears and refills intSelectedChakras from
    // the boxes and discards intQuestionList and strAskedAnswerKeys. Returns false when no
    // chakra is ticked; the other run tables then keep what the previous run left in them.
    bool selectChakras(const std::array<bool, ChakraCount> &ticked);

    // The rest of START TEST: lists the questions of the ticked chakras, gives the run tables
    // fresh contents and draws the order. letInputThrough runs before every draw, rejected
    // draws included, so the window system can process pending input meanwhile.
    void drawQuestionOrder(RandomSource &random, const std::function<void()> &letInputThrough);

    // When the wizard opens: the texts of the run in asked order, then their keyed answers.
    void copyRunTexts();
};
