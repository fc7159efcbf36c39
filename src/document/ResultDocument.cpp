/*
 * Builds the result document as a QTextDocument: compose gives a new document the default font,
 * then appends the runs through a cursor that starts from the start format.
 */
#include "ResultDocument.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace ResultDocument {
QFont font()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    return font;
}

QTextCharFormat startFormat()
{
    QTextCharFormat format;
    format.setFont(font());
    format.setFontWeight(QFont::Normal);
    format.setForeground(RichTextColours::black());
    return format;
}

void setUp(QTextDocument &document)
{
    document.setDefaultFont(font());
}

std::unique_ptr<QTextDocument> compose(const QList<StyledRun> &runs)
{
    auto document = std::make_unique<QTextDocument>();
    setUp(*document);
    QTextCursor cursor(document.get());
    // Runs that leave weight or colour unset carry this regular black on until a run sets them.
    cursor.setCharFormat(startFormat());
    appendRuns(cursor, runs);
    return document;
}
} // namespace ResultDocument
