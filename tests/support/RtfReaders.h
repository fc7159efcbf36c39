#pragma once

// Two independent readers of the RTF the program writes: a strict one of our own, quick
// enough for hundreds of documents, and LibreOffice, the word processor a user opens it in.

#include "DocumentPicture.h"

#include <QByteArray>
#include <QChar>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A byte of Windows-1252; U+FFFD for the bytes the code page leaves undefined.
QChar fromCp1252(int byte);

// Braces that are not escaped must pair up, and the first group must close at the very end.
bool bracesBalance(const QByteArray &rtf);

// Just enough of RTF for what a writer of plain paragraphs may use: groups, the font, colour
// and other destination tables (skipped; the colour table is read), \par as the end of a
// paragraph, \line, \tab, \b, \cf, \fs, \plain, \'hh in Windows-1252, \uN with its fallback
// characters (\uc) skipped, escaped \ { }. Anything it does not know is an error, not a guess.
// Fonts are not reported.
Paragraphs readMiniRtf(const QByteArray &rtf, QString &error);

// What LibreOffice reads in RTF files (see rtf-readback.py): each file's name maps to its
// paragraphs as JSON, and "properties" to each file's document properties. Empty, with the reason
// in error, when it could not read them.
QJsonObject readBackWithLibreOffice(const QString &workDir, const QStringList &files,
                                    QString &error);
// One file's paragraphs from that answer.
Paragraphs paragraphsFromReadBack(const QJsonArray &json);
