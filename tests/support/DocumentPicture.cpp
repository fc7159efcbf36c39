/*
 * Builds, reads and compares rich-text documents for tests. newDocument and insert build documents
 * by hand, and randomDocument builds one from a seed. paragraphsOf turns any document into
 * per-unit styles, and difference reports the first place where two such pictures disagree.
 * styleLines draws a document as one tagged line per paragraph, and ExpectedLines builds the same
 * kind of lines from plain texts, so a test can compare the two lists directly.
 */
#include "DocumentPicture.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <array>

std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    document->setDefaultFont(font);
    return document;
}

// Weight and colour are always set explicitly, so styleLines never shows "unset" for text inserted
// here.
void insert(QTextCursor &cursor, const QString &text, bool bold, QRgb colour)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(QColor::fromRgb(colour));
    cursor.insertText(text, format);
}

std::unique_ptr<QTextDocument> randomDocument(quint32 seed)
{
    // The pieces are parted by '|', so none of them may contain that character itself.
    static const QStringList Pieces =
        QStringLiteral(
            // RTF's own characters, and text that looks like control words or fallbacks
            u"a|Z|0|7| |  |{|}|\\|\\par|\\'e9|\\u8364?|}{|;|?|'"
            // Windows-1252 beyond ASCII, and the C1 controls that share its bytes 0x80-0x9F
            u"|\u00e9|\u00ff|\u00a0|\u20ac|\u201a|\u0178|\u017e|\u2122"
            u"|\u0080|\u0081|\u008d|\u0090|\u009d|\u0085"
            // beyond the code page: above U+7FFF and astral ones too
            u"|\u65e5\u672c|\u03a9|\u0141|\U0001D11E|\U0001F600|\ufffd|\ufb01"
            // breaks inside and between paragraphs
            u"|\t|\u2028|\r\n|\n|\r|\n\r|\r\n\r\n")
            .split(u'|');
    // Index 4, one past this table, stands for a random opaque colour: 0xff000000 ORed with a
    // 24-bit value below 0x1000000. NoColour leaves the run without a foreground of its own.
    static const std::array<QRgb, 4> Colours = {Black, Teal, Maroon, NoColour};
    static const std::array<qreal, 4> Sizes = {0, 8, 12, 13.5}; // 0: the document's own

    QRandomGenerator random(seed);
    auto document = newDocument();
    QTextCursor cursor(document.get());
    // From 0 to 24 runs, so a seed may give an empty document.
    const int runs = random.bounded(25);
    for (int r = 0; r < runs; ++r) {
        QTextCharFormat format;
        // One run in three leaves the weight unset, which tests the reader's default as well as
        // explicit regular and bold.
        if (random.bounded(3) > 0)
            format.setFontWeight(random.bounded(2) ? QFont::Bold : QFont::Normal);
        const int pick = random.bounded(int(Colours.size()) + 1);
        const QRgb colour =
            pick < int(Colours.size()) ? Colours[pick] : 0xff000000 | random.bounded(0x1000000u);
        if (colour != NoColour)
            format.setForeground(QColor::fromRgb(colour));
        if (const qreal size = Sizes[random.bounded(int(Sizes.size()))]; size > 0)
            format.setFontPointSize(size);
        QString text;
        // Up to six pieces are drawn, with repeats; zero pieces gives the empty runs.
        for (int n = random.bounded(7); n > 0; --n)
            text += Pieces[random.bounded(int(Pieces.size()))];
        cursor.insertText(text, format); // with no text: an empty run
    }
    return document;
}

// A run without a foreground brush is recorded as Black, because that is how the window shows it.
Paragraphs paragraphsOf(const QTextDocument &document)
{
    Paragraphs paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QFont font = format.font();
            const QBrush brush = format.foreground();
            const CharStyle style{font.bold(),
                                  brush.style() == Qt::NoBrush ? Black : brush.color().rgb(),
                                  font.pointSizeF(), font.family()};
            paragraph.text += fragment.text();
            // The style is repeated once per UTF-16 unit, so an astral character such as U+1F600
            // takes two entries. This keeps styles the same length as text.
            paragraph.styles.append(QList<CharStyle>(fragment.length(), style));
        }
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

namespace {
QString describe(const CharStyle &style)
{
    // The colour is written as eight hex digits with alpha first: Teal reads "ff008080".
    return QStringLiteral("%1 #%2 %3pt %4")
        .arg(style.bold ? QStringLiteral("bold") : QStringLiteral("regular"))
        .arg(style.colour, 8, 16, QLatin1Char('0'))
        .arg(style.points)
        .arg(style.family);
}

QString quoted(const QString &text)
{
    // Wrapping the text in a one-element JSON array makes line breaks and other control characters
    // visible as escapes in the message.
    return QString::fromLatin1(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
}

QString weightName(const QTextCharFormat &format)
{
    switch (format.fontWeight()) {
    case QFont::Bold:
        return QStringLiteral("bold");
    case QFont::Normal:
        return QStringLiteral("regular");
    default:
        // Any weight other than Bold or Normal is written as its number.
        return QString::number(format.fontWeight());
    }
}

QString colourName(const QTextCharFormat &format)
{
    // Only a brush set on the format itself counts, so an inherited colour still shows as "unset".
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return QStringLiteral("unset");
    switch (format.foreground().color().rgba()) {
    case Black:
        return QStringLiteral("black");
    case Teal:
        return QStringLiteral("teal");
    case Maroon:
        return QStringLiteral("maroon");
    default:
        // name() gives #rrggbb and drops the alpha.
        return format.foreground().color().name();
    }
}
} // namespace

QString difference(const Paragraphs &expected, const Paragraphs &actual)
{
    // Only paragraphs present on both sides are compared. A count mismatch is reported only once
    // all of the shared paragraphs agree.
    for (qsizetype p = 0; p < qMin(expected.size(), actual.size()); ++p) {
        const Paragraph &want = expected.at(p);
        const Paragraph &got = actual.at(p);
        if (want.text != got.text) {
            return QStringLiteral("paragraph %1: text\n  expected %2\n  actual   %3")
                .arg(p)
                .arg(quoted(want.text), quoted(got.text));
        }
        // The texts are equal at this point, so both style lists have one entry per unit and
        // indexing got by want's size stays in range.
        for (qsizetype i = 0; i < want.styles.size(); ++i) {
            const CharStyle &w = want.styles.at(i);
            const CharStyle &g = got.styles.at(i);
            if (w.bold != g.bold || w.colour != g.colour || qAbs(w.points - g.points) > 0.25 ||
                (!g.family.isEmpty() && w.family != g.family)) {
                // The context is up to 20 units of the expected text, starting 10 units before the
                // differing one. For unit 3 it begins at 0.
                return QStringLiteral("paragraph %1, unit %2 (\"%3\"): expected %4, actual %5")
                    .arg(p)
                    .arg(i)
                    .arg(want.text.mid(qMax<qsizetype>(0, i - 10), 20), describe(w), describe(g));
            }
        }
    }
    if (expected.size() != actual.size()) {
        // For example, expected 3 paragraphs and actual 2 with both shared paragraphs equal gives
        // "3 paragraphs expected, 2 read".
        return QStringLiteral("%1 paragraphs expected, %2 read")
            .arg(expected.size())
            .arg(actual.size());
    }
    return {};
}

QStringList styleLines(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            line += QStringLiteral("[%1 %2]%3")
                        .arg(weightName(format), colourName(format), it.fragment().text());
        }
        lines << line;
    }
    return lines;
}

void ExpectedLines::add(const char *look, const QString &text)
{
    // CR LF is listed first so that it counts as a single break and not as two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList pieces = text.split(lineBreak);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Every break starts a new line. For example, "A\r\n" with "bold teal" adds "[bold teal]A"
        // and then leaves an empty line open for the next add.
        if (i > 0)
            m_lines << QString();
        // An empty piece adds no tag, so a blank paragraph stays an empty line, as in styleLines.
        if (!pieces.at(i).isEmpty())
            m_lines.last() += QStringLiteral("[%1]%2").arg(QLatin1String(look), pieces.at(i));
    }
}
