#pragma once

#include <QByteArray>
#include <QDateTime>

class QTextDocument;

// Writes a rich-text document as Rich Text Format, the form in which the result document is
// saved. Qt reads no RTF and writes none, so this covers what the program's documents use:
// paragraphs, bold, text colour, font family and size. The output is plain 7-bit ASCII with
// balanced braces whatever the text: characters of Windows-1252 are written as \'hh and every
// other UTF-16 unit as \uN? so that any reader gets the same text back.
class RtfWriter final
{
public:
    RtfWriter() = delete;

    // A valid created moment goes into the information group as the creation time (\creatim,
    // local time to the minute), which word processors show as the document's creation date;
    // it adds nothing to the text.
    static QByteArray toRtf(const QTextDocument &document, const QDateTime &created = {});
};
