#pragma once

#include "result/StyledRun.h"
#include "run/Tallies.h"

#include <QList>
#include <QtGlobal>
#include <array>

struct ChakraCatalogue;
struct modChakra;

// The result document: the introduction, a section for every ticked chakra in chakra-index
// order with its state but without the remedies (those are for the screen), then every
// question in asked order with its answer. Weight and colour carry over from run to run where
// a run leaves them unset, starting from the document's default regular weight.
QList<StyledRun> documentTextRuns(const modChakra &run, const Tallies &scores,
                                  const ChakraCatalogue &cat);
