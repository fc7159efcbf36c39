#pragma once

// The history as CSV, for the user to take elsewhere.

#include "RecordedRun.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The runs as CSV (RFC 4180, UTF-8, CR LF line ends, a header row): one row per run and
// tested chakra: moment, chakra, tally, state.
QByteArray historyCsv(const QList<RecordedRun> &runs);
// One CSV field: quoted, with its quotes doubled, when it holds a comma, a quote, CR or LF.
QByteArray csvField(const QString &field);
