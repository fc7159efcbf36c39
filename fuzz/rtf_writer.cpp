// Fuzzes the RTF writer with documents of arbitrary text and formatting. The input is a small
// program that builds a QTextDocument: text runs (braces, backslashes, CR/LF, controls, Windows-
// 1252 characters, lone and paired surrogates, frame and paragraph markers), bold, colours,
// sizes, families, paragraphs, tables, images and cursor moves.
//
// The RTF that comes out is then read by a small, strict reader of the subset the writer uses,
// which checks: the file starts with {\rtf1, is printable 7-bit ASCII (CR/LF aside), its braces
// balance with one outer group, and it reads back to the document's own text, with every
// character's bold, colour, size and family.

#include "FuzzSupport.h"

#include "document/RtfWriter.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// --- Building the document -------------------------------------------------------------------

constexpr std::array<char16_t, 40> InterestingUnits = {
    0x00A0, 0x00E9, 0x00FF, 0x0080, 0x0081, 0x008D, 0x009F, 0x20AC, 0x2019, 0x201C,
    0x2026, 0x0152, 0x0178, 0x2028, 0x2029, 0xFDD0, 0xFDD1, 0xFFFC, 0xFEFF, 0xFFFF,
    0xFFFE, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0x7FFF, 0x8000, 0x0300, 0x05D0,
    0x0627, 0x4E2D, 0x3000, 0x200B, 0x200E, 0x0000, 0x000B, 0x000C, 0x0085, 0x0192};

// Each call reads one byte and appends one UTF-16 unit, or two for the table's high surrogate.
// Below 0x80 the byte is the unit itself, so ASCII is the most likely choice. Past the end of the
// input byte() gives 0, so a short input appends U+0000 rather than stopping.
void appendUnit(QString &text, ByteReader &in)
{
    const std::uint8_t b = in.byte();
    if (b < 0x80) {
        text += QChar(char16_t(b));
    } else if (b < 0xC0) {
        // Bytes 0x80 to 0xBF index the 40-entry table modulo its size: 0x80 picks entry 0, 0xA8
        // (offset 40) wraps back to entry 0, and 0xBF (offset 63) picks entry 23.
        const char16_t unit = InterestingUnits[(b - 0x80) % InterestingUnits.size()];
        // The paired low half is 0xDE00 plus the byte's low six bits, which keeps it within 0xDE00
        // to 0xDE3F.
        text += QChar(unit);
        if (unit == 0xD83D) // the high half of an emoji, here with its low half
            text += QChar(char16_t(0xDE00 + (b & 0x3F)));
    } else {
        // Bytes 0xC0 and above read two more bytes, high byte first, so any 16-bit unit can
        // appear, lone surrogates included.
        text += QChar(char16_t(in.unit16()));
    }
}

// The empty entry means "clear the family property". The others carry ';', braces, a backslash and
// non-ASCII letters, all of which the writer has to escape inside its font table. The list is
// static, so it is built once and shared by every input.
const QStringList &families()
{
    static const QStringList list = {
        QString(),
        QStringLiteral("Verdana"),
        QStringLiteral("DejaVu Sans"),
        QStringLiteral("Times New Roman"),
        QStringLiteral("Fam;ily"),
        QStringLiteral("{Brace}"),
        QStringLiteral("Back\\slash"),
        QStringLiteral("\u00dcn\u00efc\u00f6d\u00e9"),
        QStringLiteral("\u65e5\u672c\u8a9e"),
        QStringLiteral(";"),
    };
    return list;
}

void setSize(QTextCharFormat &format, ByteReader &in)
{
    const std::uint8_t mode = in.byte();
    const std::uint8_t value = in.byte();
    // Both bytes are always read, whatever the mode, so the input is used up the same way in every
    // branch. Case 0 spans 0.25 pt (value 0) to 64 pt (value 255).
    switch (mode % 5) {
    case 0: // the program's own sizes and their neighbours, in quarter points
        format.setFontPointSize(0.25 * (value + 1));
        break;
    case 1:
        // The point size is dropped so that format.font() reports only a pixel size, which
        // documentContent then converts at 0.75 points per pixel.
        format.setProperty(QTextFormat::FontPixelSize, int(value) + 1);
        format.clearProperty(QTextFormat::FontPointSize);
        break;
    case 2:
        // With neither size set, the format states no size of its own.
        format.clearProperty(QTextFormat::FontPointSize);
        format.clearProperty(QTextFormat::FontPixelSize);
        break;
    case 3: // whole points, up to banner sizes
        // This gives 0 to 1020 points; value 0 yields a zero size, which documentContent treats as
        // one RTF cannot state.
        format.setFontPointSize(value * 4.0);
        break;
    default: { // values no dialog would offer
        static constexpr std::array<qreal, 6> odd = {0.0, -1.0, 0.01, 1638.0, 1e6, 0.74};
        // The odd sizes cover zero, negative, tiny and huge values, taken by value modulo 6.
        format.setFontPointSize(odd[value % odd.size()]);
        break;
    }
    }
}

void setColour(QTextCharFormat &format, ByteReader &in)
{
    const std::uint8_t mode = in.byte();
    // All four bytes are read before the switch, so the input is used up the same way whatever the
    // mode. Modes 4 and 5 both give a plain opaque colour.
    const std::uint8_t r = in.byte(), g = in.byte(), b = in.byte();
    switch (mode % 6) {
    case 0:
        format.clearForeground();
        break;
    case 1: {
        QLinearGradient gradient(0, 0, 10, 10);
        gradient.setColorAt(0, QColor(r, g, b));
        gradient.setColorAt(1, Qt::white);
        format.setForeground(QBrush(gradient));
        break;
    }
    case 2:
        // The alpha is the mode byte itself, one of 2, 8, 14 and so on. documentContent masks
        // alpha off, so only the RGB part has to survive the round trip.
        format.setForeground(QColor(r, g, b, mode)); // translucent
        break;
    case 3:
        format.setForeground(QBrush(QColor(r, g, b), Qt::Dense4Pattern));
        break;
    default:
        format.setForeground(QColor(r, g, b));
        break;
    }
}

void setWeight(QTextCharFormat &format, ByteReader &in)
{
    static constexpr std::array<int, 7> weights = {
        QFont::Thin, QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::Black, -1};
    // The seventh entry, -1, clears the weight. The check later compares only font().bold(), which
    // QFont reports as true for weights above Medium, so DemiBold, Bold and Black all count as
    // bold.
    const int weight = weights[in.byte() % weights.size()];
    if (weight < 0)
        format.clearProperty(QTextFormat::FontWeight);
    else
        format.setFontWeight(weight);
}

void setFamily(QTextCharFormat &format, ByteReader &in)
{
    const std::uint8_t choice = in.byte();
    // Bytes below 0xF0 pick from the list. Bytes 0xF0 to 0xFF build a name of (choice & 0x0F)
    // generated units: 0xF3 reads three units, and 0xF0 sets an empty family instead of clearing
    // it.
    if (choice < 0xF0) {
        const QString family = families().at(choice % families().size());
        if (family.isEmpty())
            format.clearProperty(QTextFormat::FontFamilies);
        else
            format.setFontFamilies({family});
    } else {
        QString family;
        for (int n = choice & 0x0F; n > 0; --n)
            appendUnit(family, in);
        format.setFontFamilies({family});
    }
}

void structure(QTextDocument &document, QTextCursor &cursor, const QTextCharFormat &format,
               ByteReader &in)
{
    const std::uint8_t choice = in.byte();
    // Only the low three bits choose the action; case 1 uses the higher bits as the table's size.
    switch (choice % 8) {
    case 0: {
        QTextImageFormat image;
        image.setName(QStringLiteral("image"));
        cursor.insertImage(image);
        break;
    }
    case 1:
        // Rows are 1 + (choice >> 3) % 2 and columns are 1 + (choice >> 4) % 3. For choice 57: 57
        // % 8 = 1, (57 >> 3) % 2 = 1 gives 2 rows, and (57 >> 4) % 3 = 0 gives 1 column.
        cursor.insertTable(1 + (choice >> 3) % 2, 1 + (choice >> 4) % 3);
        break;
    case 2:
        cursor.insertList(QTextListFormat::ListDisc);
        break;
    case 3:
    case 4: // somewhere else in the document, splitting the fragment that is there
        // characterCount is at least 1 even for an empty document, so the modulo never divides by
        // zero and the position stays in range.
        cursor.setPosition(in.unit16() % document.characterCount());
        break;
    case 5: { // format a span that is already there
        // Anchor and position come from separate reads, so the span may be empty (the merge then
        // changes nothing) or run backwards.
        const int anchor = in.unit16() % document.characterCount();
        cursor.setPosition(anchor);
        cursor.setPosition(in.unit16() % document.characterCount(), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
        cursor.clearSelection();
        break;
    }
    case 6: { // the document's default font, which unset properties fall back to
        // The family may be the empty entry. An odd size byte gives a pixel size of size / 2 + 1,
        // so 7 gives 4 px. An even byte gives a point size of size / 4 + 1, so 10 gives 3.5 pt.
        QFont font(families().at(in.byte() % families().size()));
        const std::uint8_t size = in.byte();
        if (size & 1)
            font.setPixelSize(size / 2 + 1);
        else
            font.setPointSizeF(size / 4.0 + 1);
        // This can run at any step, so it may change the default after text already exists.
        document.setDefaultFont(font);
        break;
    }
    default:
        cursor.movePosition(QTextCursor::End);
        break;
    }
}

void build(QTextDocument &document, ByteReader &in)
{
    QTextCursor cursor(&document);
    QTextCharFormat format;
    int steps = 0;
    // steps starts at 0 and is incremented before the test, so at most 399 operations run even on
    // a long input.
    while (!in.atEnd() && ++steps < 400) {
        const std::uint8_t op = in.byte();
        // Four of the eleven codes insert text, so text is the most common step.
        switch (op % 11) {
        case 0:
        case 1:
        case 2:
        case 3: {
            QString text;
            // Each run holds 0 to 47 units. An empty run still inserts with the current format.
            for (int n = in.byte() % 48; n > 0; --n)
                appendUnit(text, in);
            cursor.insertText(text, format);
            break;
        }
        case 4:
            setWeight(format, in);
            break;
        case 5:
            setColour(format, in);
            break;
        case 6:
            setSize(format, in);
            break;
        case 7:
            setFamily(format, in);
            break;
        case 8:
            cursor.insertBlock(QTextBlockFormat(), format);
            break;
        case 9:
            // The running format carries over from step to step until this reset, so every setter
            // affects all later text.
            format = QTextCharFormat();
            break;
        default:
            structure(document, cursor, format, in);
            break;
        }
    }
}

// --- What the document says --------------------------------------------------------------------

struct Styled
{
    // One UTF-16 unit, so a surrogate pair takes two entries.
    char16_t unit = 0;
    // In a paragraph-end entry the other fields are ignored by the comparison.
    bool paragraphEnd = false;
    bool bold = false;
    QRgb colour = 0; // without alpha
    // A value of -1 means no size RTF can state, and the comparison skips it.
    int halfPoints = -1;
    QString family;
};

// The expected side of the check. It walks every block and fragment, adds one entry per UTF-16
// unit, and adds a paragraph end after every block, the last one included. So the reader must see
// a \par for each block.
QList<Styled> documentContent(const QTextDocument &document)
{
    QList<Styled> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QFont font = format.font();
            Styled style;
            style.bold = font.bold();
            const QBrush brush = format.foreground();
            // A brush with no style counts as black, and the alpha byte is masked off.
            style.colour =
                (brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color()).rgb() & 0xFFFFFF;
            // A size RTF can state: the point size, or the pixel size at 96 dpi, in half-points.
            qreal points = font.pointSizeF();
            // A pixel-only size is converted at 96 dpi: 20 px gives 15 pt, which is 30
            // half-points.
            if (points <= 0 && font.pixelSize() > 0)
                points = font.pixelSize() * 0.75;
            if (points > 0 && points < 10000)
                style.halfPoints = qMax(1, int(std::lround(points * 2)));
            // An empty family is expected to come back as Verdana. Semicolons are removed before
            // comparing, so "Fam;ily" is expected as "Family" and ";" as an empty name.
            style.family = font.family().isEmpty() ? QStringLiteral("Verdana") : font.family();
            style.family.remove(u';');
            for (const QChar c : fragment.text()) {
                style.unit = c.unicode();
                out.append(style);
            }
        }
        Styled end;
        end.paragraphEnd = true;
        out.append(end);
    }
    return out;
}

// --- Reading the RTF back ----------------------------------------------------------------------

constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A byte offset into the RTF, plus the reason the read stopped there.
struct ReadFailure
{
    qsizetype at;
    QString reason;
};

// A strict reader of just the RTF subset the check accepts. Any control word or text outside that
// subset fails with the offset where it stopped. content, fonts and colours are filled as the read
// goes.
class RtfReader
{
public:
    explicit RtfReader(const QByteArray &rtf) : m_rtf(rtf) {}

    std::optional<ReadFailure> read()
    {
        if (!m_rtf.startsWith("{\\rtf1"))
            return fail(QStringLiteral("does not start with {\\rtf1"));
        // The byte check covers the whole file before any parsing, so a bad byte is reported at
        // its own offset. A raw tab byte is rejected too, so tabs must come as \tab.
        for (qsizetype i = 0; i < m_rtf.size(); ++i) {
            const uchar c = uchar(m_rtf.at(i));
            if (c >= 0x7F || (c < 0x20 && c != '\r' && c != '\n'))
                return ReadFailure{i, QStringLiteral("byte %1 is not printable ASCII").arg(c)};
        }
        // Each '{' saves the parent's state on the stack, and its '}' restores it, which undoes
        // any formatting changed inside the group.
        QList<State> stack;
        State state;
        bool closed = false;
        while (m_at < m_rtf.size()) {
            const char c = m_rtf.at(m_at);
            if (closed) {
                if (c != '\r' && c != '\n')
                    return fail(QStringLiteral("text after the outer group closed"));
                ++m_at;
                continue;
            }
            if (c == '{') {
                // A group keeps its parent's destination unless its first control word names
                // another one.
                stack.append(state);
                // This flag tells controlWord whether a word comes first in its group; \fonttbl,
                // \colortbl and a font entry's \f are accepted only there.
                state.groupStart = true;
                ++m_at;
                continue;
            }
            if (c == '}') {
                if (stack.isEmpty())
                    return fail(QStringLiteral("unbalanced '}'"));
                // A font entry that is still collecting a name at its '}' never reached the ';'
                // that ends the name.
                if (state.destination == Font && !m_fontName.isEmpty())
                    return fail(QStringLiteral("font entry without ';'"));
                state = stack.takeLast();
                // An empty stack after the pop means the outermost group has just closed.
                closed = stack.isEmpty();
                ++m_at;
                continue;
            }
            if (c == '\r' || c == '\n') { // not text in RTF
                ++m_at;
                continue;
            }
            if (c == '\\') {
                if (auto failure = control(state))
                    return failure;
                continue;
            }
            ++m_at;
            // Bytes here have already passed the printable-ASCII check, so widening them keeps
            // their value.
            if (auto failure = text(state, char16_t(uchar(c)), false))
                return failure;
        }
        if (!closed)
            return fail(QStringLiteral("outer group never closed (depth %1)").arg(stack.size()));
        if (m_skip > 0)
            return fail(QStringLiteral("file ends inside a \\u fallback"));
        return std::nullopt;
    }

    // Entries in the same form as documentContent produces, so the two lists can be compared one
    // by one.
    QList<Styled> content;
    // Indexed by font number; entries must arrive numbered 0, 1, 2 and so on.
    QStringList fonts;
    QList<QRgb> colours; // entry 0 is the automatic colour

private:
    // Body is document text, FontTable lies between font entries, Font is inside one entry, and
    // ColourTable is the colour table.
    enum Destination { Body, FontTable, Font, ColourTable };

    struct State
    {
        Destination destination = Body;
        bool groupStart = false;
        bool bold = false;
        int font = 0;
        // 24 half-points is 12 pt, which is also what \plain restores.
        int halfPoints = 24;
        // 0 names the automatic colour, which text() rejects for body text, so every character
        // needs an explicit \cf of 1 or more.
        int colour = 0;
    };

    ReadFailure fail(const QString &reason) const { return {m_at, reason}; }

    // Called with m_at on the backslash. It handles an escaped brace or backslash as text, \'hh as
    // one byte, and otherwise a control word with an optional signed number.
    std::optional<ReadFailure> control(State &state)
    {
        ++m_at; // the backslash
        if (m_at >= m_rtf.size())
            return fail(QStringLiteral("backslash at the end"));
        const char c = m_rtf.at(m_at);
        if (c == '\\' || c == '{' || c == '}') {
            ++m_at;
            return text(state, char16_t(c), false);
        }
        if (c == '\'') {
            // mid returns fewer than two bytes near the end of the file, so a truncated escape
            // fails instead of reading past the end.
            const QByteArray hex = m_rtf.mid(m_at + 1, 2);
            if (hex.size() != 2 || !std::isxdigit(uchar(hex[0])) || !std::isxdigit(uchar(hex[1])))
                return fail(QStringLiteral("bad \\' escape"));
            const int byte = hex.toInt(nullptr, 16);
            m_at += 3;
            char16_t unit = char16_t(byte);
            // Bytes 0x80 to 0x9F go through Cp1252High, where a zero entry marks a byte with no
            // character. Bytes from 0xA0 up keep their value as the code point, so \'e9 reads as
            // U+00E9.
            if (byte >= 0x80 && byte < 0xA0) {
                unit = Cp1252High[byte - 0x80];
                if (unit == 0)
                    return fail(
                        QStringLiteral("\\'%1 is undefined in Windows-1252").arg(byte, 0, 16));
            }
            return text(state, unit, true);
        }
        // Control symbols other than \\, \{, \} and \' are rejected, for example "\~".
        if (!std::isalpha(uchar(c)))
            return fail(QStringLiteral("unexpected control symbol '%1'").arg(QLatin1Char(c)));
        const qsizetype wordStart = m_at;
        while (m_at < m_rtf.size() && std::isalpha(uchar(m_rtf.at(m_at))))
            ++m_at;
        const QByteArray word = m_rtf.mid(wordStart, m_at - wordStart);
        std::optional<int> parameter;
        const qsizetype numberStart = m_at;
        if (m_at < m_rtf.size() && m_rtf.at(m_at) == '-')
            ++m_at;
        while (m_at < m_rtf.size() && std::isdigit(uchar(m_rtf.at(m_at))))
            ++m_at;
        if (m_at > numberStart) {
            bool ok = false;
            // A lone '-' or a number too large for int fails here.
            parameter = m_rtf.mid(numberStart, m_at - numberStart).toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("bad number after \\%1").arg(QLatin1String(word)));
        }
        // Only one space is taken; a second space would be read as text.
        if (m_at < m_rtf.size() && m_rtf.at(m_at) == ' ')
            ++m_at; // the delimiter belongs to the control word
        return controlWord(state, word, parameter);
    }

    std::optional<ReadFailure> controlWord(State &state, const QByteArray &word,
                                           std::optional<int> parameter)
    {
        // Reading clears the flag, so only the first word of a group counts as its first.
        const bool groupStart = state.groupStart;
        state.groupStart = false;
        if (word == "fonttbl" && groupStart) {
            state.destination = FontTable;
            return std::nullopt;
        }
        if (word == "colortbl" && groupStart) {
            state.destination = ColourTable;
            m_colourOpen = false;
            return std::nullopt;
        }
        if (state.destination == FontTable || state.destination == Font) {
            // The font number must equal the number of fonts read so far, so entries come in order
            // and their index matches their position in the list.
            if (word == "f" && groupStart && parameter) {
                if (*parameter != fonts.size())
                    return fail(QStringLiteral("font %1 out of order").arg(*parameter));
                state.destination = Font;
                m_fontName.clear();
                return std::nullopt;
            }
            if (word == "fswiss" || word == "fnil" || word == "fcharset")
                return std::nullopt;
            if (state.destination == Font && word == "u" && parameter)
                return unicode(state, *parameter);
            // A family name is text like any other, tabs and line breaks included.
            if (state.destination == Font && word == "tab" && !parameter)
                return text(state, u'\t', true);
            if (state.destination == Font && word == "line" && !parameter)
                return text(state, char16_t(QChar::LineSeparator), true);
            return fail(QStringLiteral("\\%1 in the font table").arg(QLatin1String(word)));
        }
        if (state.destination == ColourTable) {
            // Every word in the colour table needs a component between 0 and 255.
            if (!parameter || *parameter < 0 || *parameter > 255)
                return fail(QStringLiteral("bad colour component"));
            // The first component after a ';' opens a new entry at 0, and the later ones are ORed
            // in: \red255\green0\blue16 gives 0xFF0010.
            if (!m_colourOpen)
                colours.append(0);
            m_colourOpen = true;
            const int shift = word == "red" ? 16 : word == "green" ? 8 : word == "blue" ? 0 : -1;
            if (shift < 0)
                return fail(QStringLiteral("\\%1 in the colour table").arg(QLatin1String(word)));
            colours.last() |= QRgb(*parameter) << shift;
            return std::nullopt;
        }
        // The header's words, which the writer only puts before the body.
        if (word == "rtf" || word == "ansi" || word == "ansicpg" || word == "deff" ||
            word == "pard")
            return std::nullopt;
        if (word == "uc") {
            if (parameter != 1)
                return fail(QStringLiteral("the writer promises one fallback character"));
            return std::nullopt;
        }
        if (word == "plain") {
            // \plain resets the formatting to State's defaults but keeps the destination.
            state.bold = false;
            state.font = 0;
            state.halfPoints = 24;
            state.colour = 0;
            return std::nullopt;
        }
        if (word == "b") {
            // \b and \b1 turn bold on; \b0 turns it off.
            state.bold = !parameter || *parameter != 0;
            return std::nullopt;
        }
        if (word == "f" && parameter) {
            state.font = *parameter;
            return std::nullopt;
        }
        if (word == "fs" && parameter) {
            state.halfPoints = *parameter;
            return std::nullopt;
        }
        if (word == "cf" && parameter) {
            state.colour = *parameter;
            return std::nullopt;
        }
        if (word == "par" && !parameter) {
            // A \par would otherwise stand where the '?' fallback is due.
            if (m_skip > 0)
                return fail(QStringLiteral("\\par inside a \\u fallback"));
            Styled end;
            end.paragraphEnd = true;
            // Paragraph ends are recorded with no format, matching documentContent.
            content.append(end);
            return std::nullopt;
        }
        if (word == "tab" && !parameter)
            return text(state, u'\t', true);
        if (word == "line" && !parameter)
            return text(state, char16_t(QChar::LineSeparator), true);
        if (word == "u" && parameter)
            return unicode(state, *parameter);
        return fail(QStringLiteral("unexpected control word \\%1").arg(QLatin1String(word)));
    }

    // Negative parameters wrap into 16 bits, so -4 gives 0xFFFC. After the unit, exactly one '?'
    // must follow.
    std::optional<ReadFailure> unicode(State &state, int value)
    {
        if (value < -32768 || value > 32767)
            return fail(QStringLiteral("\\u out of the signed 16-bit range"));
        if (m_skip > 0)
            return fail(QStringLiteral("\\u inside a \\u fallback"));
        if (auto failure = text(state, char16_t(value < 0 ? value + 65536 : value), true))
            return failure;
        m_skip = 1;
        return std::nullopt;
    }

    // A character of text; escaped ones cannot end a font name or a colour entry.
    std::optional<ReadFailure> text(State &state, char16_t unit, bool escaped)
    {
        state.groupStart = false;
        // The fallback is taken from any text path, escaped or not, before any destination is
        // considered.
        if (m_skip > 0) {
            --m_skip;
            if (unit != u'?')
                return fail(QStringLiteral("fallback of \\u is not '?'"));
            return std::nullopt;
        }
        switch (state.destination) {
        case FontTable:
            return fail(QStringLiteral("text outside a font entry"));
        case Font:
            // An unescaped ';' ends the name. An escaped ';' stays part of it.
            if (unit == u';' && !escaped) {
                fonts.append(m_fontName);
                m_fontName.clear();
            } else {
                m_fontName += QChar(unit);
            }
            return std::nullopt;
        case ColourTable:
            if (unit == u';' && !escaped) {
                // A ';' with no component before it is an empty entry, stored as 0.
                if (!m_colourOpen)
                    colours.append(0); // the automatic colour's empty entry
                m_colourOpen = false;
                return std::nullopt;
            }
            if (unit == u' ')
                return std::nullopt;
            return fail(QStringLiteral("text in the colour table"));
        case Body:
            break;
        }
        // Index 0 is the automatic colour, so body text needs a \cf of at least 1 that names an
        // existing entry.
        if (state.colour < 1 || state.colour >= colours.size())
            return fail(QStringLiteral("\\cf%1 names no colour").arg(state.colour));
        // The font index must name an entry from the font table.
        if (state.font < 0 || state.font >= fonts.size())
            return fail(QStringLiteral("\\f%1 names no font").arg(state.font));
        Styled styled;
        styled.unit = unit;
        styled.bold = state.bold;
        styled.colour = colours.at(state.colour);
        styled.halfPoints = state.halfPoints;
        styled.family = fonts.at(state.font);
        content.append(styled);
        return std::nullopt;
    }

    // The reader holds a reference, so the array passed in must outlive it; the fuzz target's
    // local rtf does.
    const QByteArray &m_rtf;
    qsizetype m_at = 0;
    int m_skip = 0;
    // The name of the font entry being read, moved into fonts at its ';'.
    QString m_fontName;
    // True once the current colour entry has a component, until the ';' that closes it.
    bool m_colourOpen = false;
};

QString describe(const Styled &s)
{
    if (s.paragraphEnd)
        return QStringLiteral("<paragraph end>");
    // The unit is printed as four hex digits, the colour as six, and the family through visible(),
    // so surrogates and control characters show up.
    return QStringLiteral("U+%1 bold=%2 colour=%3 halfPoints=%4 family=\"%5\"")
        .arg(unsigned(s.unit), 4, 16, QLatin1Char('0'))
        .arg(s.bold)
        .arg(s.colour, 6, 16, QLatin1Char('0'))
        .arg(s.halfPoints)
        .arg(visible(s.family));
}

QByteArray around(const QByteArray &rtf, qsizetype at)
{
    // The window starts 60 bytes before the failure, clamped at 0, and is up to 120 bytes long: a
    // failure at 10 shows bytes 0 to 119.
    const qsizetype from = qMax<qsizetype>(0, at - 60);
    return rtf.mid(from, 120);
}

} // namespace

// Runs once before any input, sets up the process-wide Qt state that every input shares, and
// returns 0.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietQtWarnings();
    // Fonts need a QGuiApplication; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because QGuiApplication needs argc and argv to stay valid for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz_rtf_writer";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process

    // Let Qt load its font database and other caches now, so that the first input is not
    // mistaken for a leak.
    QTextDocument warmUp;
    QTextCursor(&warmUp).insertText(QStringLiteral("warm up"));
    (void)RtfWriter::toRtf(warmUp);
    return 0;
}

// Each input is built into a fresh document, written, then read back strictly. A read failure
// aborts with its reason, offset and the RTF around it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteReader in(data, size);
    QTextDocument document;
    build(document, in);

    const QByteArray rtf = RtfWriter::toRtf(document);
    RtfReader reader(rtf);
    if (const auto failure = reader.read()) {
        FUZZ_CHECK(false, failure->reason, failure->at, around(rtf, failure->at));
    }

    const QList<Styled> expected = documentContent(document);
    const QList<Styled> &got = reader.content;
    // The loop runs to the longer length, so a surplus entry on either side is reported as a
    // length difference before at() could go out of range.
    for (qsizetype i = 0; i < qMax(expected.size(), got.size()); ++i) {
        FUZZ_CHECK(i < expected.size() && i < got.size(), "lengths differ", expected.size(),
                   got.size(), i);
        const Styled &e = expected.at(i);
        const Styled &g = got.at(i);
        bool same = e.paragraphEnd == g.paragraphEnd;
        if (same && !e.paragraphEnd) {
            // Sizes are compared only where documentContent could state one. Paragraph ends are
            // compared by their flag alone.
            same = e.unit == g.unit && e.bold == g.bold && e.colour == g.colour &&
                   e.family == g.family && (e.halfPoints < 0 || e.halfPoints == g.halfPoints);
        }
        FUZZ_CHECK(same, "character", i, "expected", describe(e), "read", describe(g));
    }
    return 0;
}
