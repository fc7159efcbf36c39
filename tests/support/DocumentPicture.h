#pragma once

// Rich-text documents as tests compare them: per character (weight, colour, size, font) for
// what a reader reads back, or per paragraph as "[weight colour]text" for what a window shows.

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <memory>

class QTextCursor;
class QTextDocument;

constexpr QRgb Black = 0xff000000;
constexpr QRgb Teal = 0xff008080;
constexpr QRgb Maroon = 0xff800000;
constexpr QRgb NoColour = 0; // "automatic" in a reader: not what any of our documents shows

// What one UTF-16 unit of text looks like.
struct CharStyle
{
    bool bold = false;
    QRgb colour = NoColour;
    qreal points = -1;
    QString family;
};

struct Paragraph
{
    QString text;
    QList<CharStyle> styles; // one per unit of text
};
using Paragraphs = QList<Paragraph>;

// A document set up as the program's document windows set theirs up: Verdana, 9.75 points.
std::unique_ptr<QTextDocument> newDocument();
void insert(QTextCursor &cursor, const QString &text, bool bold, QRgb colour);

// A random document of awkward text (RTF's own characters, the whole of Windows-1252 and
// beyond it, every kind of break) in random runs of random weight, colour and size, some of
// them empty.
std::unique_ptr<QTextDocument> randomDocument(quint32 seed);

// The document as Qt itself shows it, block by block: text without a colour of its own shows
// in the palette's text colour, black in our windows.
Paragraphs paragraphsOf(const QTextDocument &document);

// Empty when a reader saw what the document shows, else the first difference. RTF sizes are
// in half-points, so a size may be off by a quarter point. Readers that do not report fonts
// leave the family empty and it is not compared.
QString difference(const Paragraphs &expected, const Paragraphs &actual);

// The document as one line per paragraph, each fragment written as "[weight colour]text":
// weight "bold", "regular" or a number; colour "black", "teal", "maroon", "unset" (none of its
// own) or #rrggbb. An empty paragraph is an empty line.
QStringList styleLines(const QTextDocument &document);

// The same picture built from the texts a document should be made of, where a CR LF, a lone
// CR or a lone LF ends a paragraph.
class ExpectedLines final
{
public:
    // look: weight and colour as styleLines writes them, "bold teal".
    void add(const char *look, const QString &text);
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines{QString()};
};
