#pragma once

#include "result/StyledRun.h"

#include <QList>
#include <memory>

class QFont;
class QTextCharFormat;
class QTextDocument;

// The result document as a QTextDocument: Verdana 9.75 pt, each run starting from regular black
// where it leaves a property unset. The window shows it so, and every output (RTF, PDF, the
// printed copy) builds its own from the composed runs in the same way, never from the window.
namespace ResultDocument {
QFont font();
// The format the first run starts from: the document font, regular, black.
QTextCharFormat startFormat();
// Gives a document the result document's default font.
void setUp(QTextDocument &document);
std::unique_ptr<QTextDocument> compose(const QList<StyledRun> &runs);
} // namespace ResultDocument
