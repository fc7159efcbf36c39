#pragma once

#include <QByteArray>

class QIODevice;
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

    static QByteArray toRtf(const QTextDocument &document);
    // Returns false when the device did not take every byte; its errorString() tells why.
    static bool write(const QTextDocument &document, QIODevice *device);
};
