#pragma once

// A finished run as the history keeps it: its moment, its ticked chakras with their tallies
// and states, and every asked question with the answer given.

#include "run/Scoring.h" // a recorded state is the one its tally scores

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// One tested chakra of a run.
struct RecordedChakra
{
    int chakra = 0; // chakra index, 0 Root .. 6 Crown
    int tally = 0;  // 0..8
    ChakraState state = ChakraState::UnderActive;
};

// One asked question, in the order asked.
struct RecordedAnswer
{
    int question = 0; // its number in the bank, 0..55
    QString text;
    QString answer; // "Yes", "No" or "Not Sure"
};

struct RecordedRun
{
    qint64 id = 0;                 // 0 until stored
    QDateTime moment;              // UTC
    int utcOffsetSeconds = 0;      // the local offset when the run ended
    QString version;               // the program version that recorded it
    QList<RecordedChakra> chakras; // the ticked chakras, in chakra order
    QList<RecordedAnswer> answers; // empty when listed, filled when one run is read whole
};
