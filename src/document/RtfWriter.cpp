#include "RtfWriter.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <array>
#include <cmath>
#include <utility>

namespace {

// The family every document of the program uses; it is font 0 and the default font (\deff0),
// declared as a sans-serif face (\fswiss) so that a reader without it picks a similar one.
const QString DefaultFamily = QStringLiteral("Verdana");

// Black and teal always head the colour table, so that they have the same numbers in every file.
constexpr QRgb Black = 0xff000000;
constexpr QRgb Teal = 0xff008080;

// Windows-1252 matches Latin-1 except at 0x80-0x9F, where it puts typographic characters. Qt 6
// has no codec for it. A zero marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a UTF-16 unit, or -1 when the code page has no such character. The
// C1 controls U+0080-U+009F are not in it: their bytes mean other characters there.
int toCp1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (std::size_t i = 0; i < Cp1252High.size(); ++i) {
        if (Cp1252High[i] == unit)
            return int(0x80 + i);
    }
    return -1;
}

void appendText(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'\\':
        case u'{':
        case u'}':
            out += '\\';
            out += char(unit);
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        case QChar::LineSeparator:
            out += "\\line ";
            continue;
        default:
            break;
        }
        // Printable ASCII goes as it is. Control characters go as \'hh too: readers drop raw
        // CR and LF, and other raw controls are not text in RTF.
        if (unit >= 0x20 && unit < 0x7F) {
            out += char(unit);
        } else if (const int byte = toCp1252(unit); byte >= 0) {
            out += "\\'";
            out += QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            // \u takes a signed 16-bit number; '?' is the one fallback character (\uc1) that
            // readers without Unicode show instead. Astral characters arrive here as two
            // surrogates, each written on its own, as the format expects.
            out += "\\u";
            out += QByteArray::number(qint16(unit));
            out += '?';
        }
    }
}

struct RunFormat
{
    int font = -1;
    int size = -1; // half-points
    bool bold = false;
    int colour = -1;
};

// Size in half-points, the unit of \fs. 9.75 pt, the program's default, becomes 10 pt.
int halfPoints(const QFont &font)
{
    qreal points = font.pointSizeF();
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 0.75; // pixels at the 96 dpi that Qt assumes for fonts
    if (points <= 0)
        return -1;
    return qMax(1, int(std::lround(points * 2)));
}

QRgb textColour(const QTextCharFormat &format)
{
    // Text with no colour of its own shows in the palette's text colour, black in our windows;
    // writing it as black rather than as the reader's automatic colour keeps it so everywhere.
    const QBrush brush = format.foreground();
    return brush.style() == Qt::NoBrush ? Black : brush.color().rgb();
}

class Writer final
{
public:
    Writer(const QTextDocument &document, const QDateTime &created)
        : m_document(document), m_created(created)
    {
        m_families.append(DefaultFamily);
        m_colours = {Black, Teal};
    }

    QByteArray run()
    {
        // The body first: it fills the font and colour tables that head the file.
        QByteArray body;
        writeBody(body);

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
        for (qsizetype i = 0; i < m_families.size(); ++i) {
            out +=
                "{\\f" + QByteArray::number(i) + (i == 0 ? "\\fswiss" : "\\fnil") + "\\fcharset0 ";
            // A ';' would end the entry early; no real family name has one.
            appendText(out, QString(m_families.at(i)).remove(u';'));
            out += ";}";
        }
        out += "}\r\n{\\colortbl;"; // entry 0 stays empty: the reader's automatic colour
        for (const QRgb rgb : std::as_const(m_colours)) {
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                   QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                   ';';
        }
        out += "}\r\n";
        if (m_created.isValid()) {
            const QDateTime local = m_created.toLocalTime();
            const auto number = [](int n) { return QByteArray::number(n); };
            out += "{\\info{\\creatim\\yr" + number(local.date().year()) + "\\mo" +
                   number(local.date().month()) + "\\dy" + number(local.date().day()) + "\\hr" +
                   number(local.time().hour()) + "\\min" + number(local.time().minute()) + "}}\r\n";
        }
        out += "\\pard\\plain\r\n";
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    int familyIndex(const QFont &font)
    {
        const QString family = font.family().isEmpty() ? DefaultFamily : font.family();
        qsizetype index = m_families.indexOf(family);
        if (index < 0) {
            index = m_families.size();
            m_families.append(family);
        }
        return int(index);
    }

    int colourIndex(QRgb rgb)
    {
        qsizetype index = m_colours.indexOf(rgb);
        if (index < 0) {
            index = m_colours.size();
            m_colours.append(rgb);
        }
        return int(index) + 1;
    }

    RunFormat formatOf(const QTextCharFormat &format)
    {
        // The collection hands out fragment fonts already resolved against the document's
        // default font, so unset properties come out as the document shows them.
        const QFont font = format.font();
        return {familyIndex(font), halfPoints(font), font.bold(), colourIndex(textColour(format))};
    }

    void writeBody(QByteArray &out)
    {
        // Nothing is known about the reader's state after \plain, so the first run states
        // every property.
        bool first = true;
        RunFormat current;
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const RunFormat next = formatOf(fragment.charFormat());
                QByteArray words;
                if (first || next.font != current.font)
                    words += "\\f" + QByteArray::number(next.font);
                if ((first || next.size != current.size) && next.size > 0)
                    words += "\\fs" + QByteArray::number(next.size);
                if (first || next.bold != current.bold)
                    words += next.bold ? "\\b" : "\\b0";
                if (first || next.colour != current.colour)
                    words += "\\cf" + QByteArray::number(next.colour);
                // The space ends the last control word, so text starting with a letter or a
                // digit cannot run into it.
                if (!words.isEmpty())
                    out += words + ' ';
                first = false;
                current = next;
                appendText(out, fragment.text());
            }
            // \par ends a paragraph, so every block gets one: readers drop what follows the
            // last \par when it is empty, and a document ending in an empty block keeps it.
            out += "\\par\r\n";
        }
    }

    const QTextDocument &m_document;
    const QDateTime m_created;
    QStringList m_families;
    QList<QRgb> m_colours;
};

} // namespace

QByteArray RtfWriter::toRtf(const QTextDocument &document, const QDateTime &created)
{
    return Writer(document, created).run();
}
