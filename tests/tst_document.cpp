#include "document/RtfWriter.h"
#include "document/UrlFinder.h"

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <array>
#include <cctype>
#include <memory>

namespace {

// ---- Documents and what they show ---------------------------------------------------------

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

// A document set up as the program's document windows set theirs up.
std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    document->setDefaultFont(font);
    return document;
}

void insert(QTextCursor &cursor, const QString &text, bool bold, QRgb colour)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(QColor::fromRgb(colour));
    cursor.insertText(text, format);
}

// The document as Qt itself shows it, block by block: text without a colour of its own shows
// in the palette's text colour, black in our windows.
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
            paragraph.styles.append(QList<CharStyle>(fragment.length(), style));
        }
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

QString describe(const CharStyle &style)
{
    return QStringLiteral("%1 #%2 %3pt %4")
        .arg(style.bold ? QStringLiteral("bold") : QStringLiteral("regular"))
        .arg(style.colour, 8, 16, QLatin1Char('0'))
        .arg(style.points)
        .arg(style.family);
}

// Empty when a reader saw what the document shows, else the first difference. RTF sizes are
// in half-points, so a size may be off by a quarter point. Readers that do not report fonts
// leave the family empty and it is not compared.
QString difference(const Paragraphs &expected, const Paragraphs &actual)
{
    for (qsizetype p = 0; p < qMin(expected.size(), actual.size()); ++p) {
        const Paragraph &want = expected.at(p);
        const Paragraph &got = actual.at(p);
        if (want.text != got.text) {
            return QStringLiteral("paragraph %1: text\n  expected %2\n  actual   %3")
                .arg(p)
                .arg(QString::fromLatin1(
                         QJsonDocument(QJsonArray{want.text}).toJson(QJsonDocument::Compact)),
                     QString::fromLatin1(
                         QJsonDocument(QJsonArray{got.text}).toJson(QJsonDocument::Compact)));
        }
        for (qsizetype i = 0; i < want.styles.size(); ++i) {
            const CharStyle &w = want.styles.at(i);
            const CharStyle &g = got.styles.at(i);
            if (w.bold != g.bold || w.colour != g.colour || qAbs(w.points - g.points) > 0.25 ||
                (!g.family.isEmpty() && w.family != g.family)) {
                return QStringLiteral("paragraph %1, unit %2 (\"%3\"): expected %4, actual %5")
                    .arg(p)
                    .arg(i)
                    .arg(want.text.mid(qMax<qsizetype>(0, i - 10), 20), describe(w), describe(g));
            }
        }
    }
    if (expected.size() != actual.size()) {
        return QStringLiteral("%1 paragraphs expected, %2 read")
            .arg(expected.size())
            .arg(actual.size());
    }
    return {};
}

// Random documents of awkward text in random runs of random weight, colour and size, some
// of them empty.
std::unique_ptr<QTextDocument> randomDocument(quint32 seed)
{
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
    static const std::array<QRgb, 4> Colours = {Black, Teal, Maroon, NoColour};
    static const std::array<qreal, 4> Sizes = {0, 8, 12, 13.5}; // 0: the document's own

    QRandomGenerator random(seed);
    auto document = newDocument();
    QTextCursor cursor(document.get());
    const int runs = random.bounded(25);
    for (int r = 0; r < runs; ++r) {
        QTextCharFormat format;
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
        for (int n = random.bounded(7); n > 0; --n)
            text += Pieces[random.bounded(int(Pieces.size()))];
        cursor.insertText(text, format); // with no text: an empty run
    }
    return document;
}

// ---- A small RTF reader -------------------------------------------------------------------

// Windows-1252 decoded by hand for 0x80-0x9F (Qt 6 has no codec for it); U+FFFD marks the
// bytes the code page leaves undefined.
constexpr QStringView Cp1252High =
    u"\u20ac\ufffd\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\ufffd"
    u"\u017d\ufffd\ufffd\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a"
    u"\u0153\ufffd\u017e\u0178";
static_assert(Cp1252High.size() == 32);

QChar fromCp1252(int byte)
{
    return byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : QChar(byte);
}

// Just enough of RTF for what a writer of plain paragraphs may use: groups, the font, colour
// and other destination tables (skipped; the colour table is read), \par as the end of a
// paragraph, \line, \tab, \b, \cf, \fs, \plain, \'hh in Windows-1252, \uN with its fallback
// characters (\uc) skipped, escaped \ { }. Anything it does not know is an error, not a guess.
class MiniRtfReader final
{
public:
    explicit MiniRtfReader(const QByteArray &rtf) : m_rtf(rtf) {}

    // The paragraphs, or an error in `error`.
    Paragraphs read(QString &error)
    {
        if (!parse()) {
            error = m_error + QStringLiteral(" at byte %1").arg(m_at);
            return {};
        }
        return m_paragraphs;
    }

private:
    struct State
    {
        bool skip = false;
        bool colourTable = false;
        bool bold = false;
        int colour = 0;
        int halfPoints = 24;
        int fallback = 1;
    };

    bool fail(const char *why)
    {
        m_error = QString::fromLatin1(why);
        return false;
    }

    bool parse()
    {
        if (!m_rtf.startsWith("{\\rtf1"))
            return fail("no {\\rtf1 header");
        QList<State> outer;
        State state;
        bool groupStart = false;
        for (m_at = 0; m_at < m_rtf.size();) {
            const char c = m_rtf.at(m_at);
            if (c == '\r' || c == '\n') {
                ++m_at;
            } else if (!m_open && m_at > 0) {
                return fail("text after the closing brace");
            } else if (c == '{') {
                outer.append(state);
                m_open = true;
                groupStart = true;
                ++m_at;
            } else if (c == '}') {
                if (outer.isEmpty())
                    return fail("unbalanced }");
                state = outer.takeLast();
                m_open = !outer.isEmpty();
                groupStart = false;
                ++m_at;
            } else if (c == '\\') {
                if (!controlWord(state, groupStart))
                    return false;
                groupStart = false;
            } else {
                if (uchar(c) >= 0x80)
                    return fail("8-bit byte in the text");
                character(state, QChar::fromLatin1(c));
                groupStart = false;
                ++m_at;
            }
        }
        if (m_open)
            return fail("unclosed group");
        if (!m_current.text.isEmpty())
            m_paragraphs.append(m_current);
        return true;
    }

    bool controlWord(State &state, bool groupStart)
    {
        if (++m_at >= m_rtf.size())
            return fail("backslash at the end");
        const char c = m_rtf.at(m_at);
        if (c == '\\' || c == '{' || c == '}') {
            character(state, QChar::fromLatin1(c));
            ++m_at;
            return true;
        }
        if (c == '\'') {
            bool ok = false;
            const int byte = m_rtf.mid(m_at + 1, 2).toInt(&ok, 16);
            if (!ok || m_at + 2 >= m_rtf.size())
                return fail("bad \\'hh");
            character(state, fromCp1252(byte));
            m_at += 3;
            return true;
        }
        if (c == '*') {
            state.skip = state.skip || groupStart;
            ++m_at;
            return true;
        }
        if (!std::isalpha(uchar(c)))
            return fail("unknown control symbol");
        const qsizetype wordStart = m_at;
        while (m_at < m_rtf.size() && std::isalpha(uchar(m_rtf.at(m_at))))
            ++m_at;
        const QByteArray word = m_rtf.mid(wordStart, m_at - wordStart);
        const qsizetype numberStart = m_at;
        if (m_at < m_rtf.size() && m_rtf.at(m_at) == '-')
            ++m_at;
        while (m_at < m_rtf.size() && std::isdigit(uchar(m_rtf.at(m_at))))
            ++m_at;
        const bool hasNumber = m_at > numberStart;
        bool numberOk = !hasNumber;
        const int number = m_rtf.mid(numberStart, m_at - numberStart).toInt(&numberOk);
        // Parameters are signed 16-bit numbers; \u above 32767 must be written negative.
        if (hasNumber && (!numberOk || number < -32768 || number > 32767))
            return fail("parameter outside the signed 16-bit range");
        if (m_at < m_rtf.size() && m_rtf.at(m_at) == ' ')
            ++m_at; // the delimiter belongs to the word

        if (groupStart && (word == "fonttbl" || word == "stylesheet" || word == "info"))
            state.skip = true;
        if (groupStart && word == "colortbl")
            state.skip = state.colourTable = true;

        if (word == "par") {
            if (!state.skip) {
                m_paragraphs.append(m_current);
                m_current = {};
            }
        } else if (word == "line") {
            character(state, QChar::LineSeparator);
        } else if (word == "tab") {
            character(state, u'\t');
        } else if (word == "b") {
            state.bold = !hasNumber || number != 0;
        } else if (word == "cf") {
            state.colour = number;
        } else if (word == "fs") {
            state.halfPoints = number;
        } else if (word == "plain") {
            state.bold = false;
            state.colour = 0;
            state.halfPoints = 24;
        } else if (word == "uc") {
            state.fallback = number;
        } else if (word == "u") {
            character(state, QChar(char16_t(number < 0 ? number + 65536 : number)));
            m_pendingFallback = state.fallback;
        } else if (state.colourTable && (word == "red" || word == "green" || word == "blue")) {
            m_entry[word == "red" ? 0 : word == "green" ? 1 : 2] = number;
            m_entryHasComponents = true;
        }
        return true;
    }

    void character(const State &state, QChar c)
    {
        if (state.colourTable) {
            if (c == u';') {
                m_colours.append(m_entryHasComponents ? qRgb(m_entry[0], m_entry[1], m_entry[2])
                                                      : NoColour);
                m_entry = {};
                m_entryHasComponents = false;
            }
            return;
        }
        if (state.skip)
            return;
        if (m_pendingFallback > 0) {
            --m_pendingFallback;
            return;
        }
        const QRgb colour = m_colours.value(state.colour, NoColour);
        m_current.text += c;
        m_current.styles.append({state.bold, colour, state.halfPoints / 2.0, QString()});
    }

    const QByteArray m_rtf;
    qsizetype m_at = 0;
    bool m_open = false;
    QString m_error;
    QList<QRgb> m_colours;
    std::array<int, 3> m_entry{};
    bool m_entryHasComponents = false;
    int m_pendingFallback = 0;
    Paragraph m_current;
    Paragraphs m_paragraphs;
};

// Braces that are not escaped must pair up, and the first group must close at the very end.
bool bracesBalance(const QByteArray &rtf)
{
    int depth = 0;
    const QByteArray trimmed = rtf.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed.at(i);
        if (c == '\\')
            ++i;
        else if (c == '{')
            ++depth;
        else if (c == '}' && (--depth < 0 || (depth == 0 && i != trimmed.size() - 1)))
            return false;
    }
    return depth == 0;
}

// ---- LibreOffice as the reader ------------------------------------------------------------

Paragraphs paragraphsFromReadBack(const QJsonArray &json)
{
    Paragraphs paragraphs;
    for (const QJsonValue &p : json) {
        Paragraph paragraph;
        for (const QJsonValue &r : p.toArray()) {
            const QJsonObject run = r.toObject();
            const QString text = run.value(u"text").toString();
            const QString colour = run.value(u"color").toString();
            QString size = run.value(u"size").toString();
            const bool inPoints = size.endsWith(u"pt");
            size.chop(2);
            const CharStyle style{run.value(u"bold").toBool(),
                                  colour.isEmpty() ? NoColour : QColor(colour).rgb(),
                                  inPoints ? size.toDouble() : -1, run.value(u"font").toString()};
            paragraph.text += text;
            paragraph.styles.append(QList<CharStyle>(text.size(), style));
        }
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

} // namespace

class tst_document final : public QObject
{
    Q_OBJECT

private slots:
    // RTF writer
    void rtfLibreOfficeReadsTextBoldColourAndFont();
    void rtfRandomTextKeepsBalanceAndReadsBack();
    void rtfWriteReportsDeviceFailure();

    // URL finder
    void urlFinderFindsAddresses_data();
    void urlFinderFindsAddresses();
    void urlFinderOpenableLink_data();
    void urlFinderOpenableLink();
};

void tst_document::rtfLibreOfficeReadsTextBoldColourAndFont()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Shaped like the result document: plain introduction, bold teal headings, regular black
    // texts, bold black questions, plus a maroon run as the result view has.
    auto result = newDocument();
    {
        QTextCursor cursor(result.get());
        insert(cursor,
               QStringLiteral("Chakras are centres: caf\u00e9 \u2013 na\u00efve \u20ac "
                              "\u65e5\u672c, {braces}, back\\slashes, \\par and \\'e9 stay "
                              "text.\r\n\r\n"),
               false, Black);
        insert(cursor, QStringLiteral("Heart Chakra (Anahata)\r\n"), true, Teal);
        insert(cursor, QStringLiteral("Love and\tcompassion.\u2028Second line.\r\n\r\n"), false,
               Black);
        insert(cursor, QStringLiteral("Your Heart Chakra (Anahata) is Open\r\n"), true, Teal);
        insert(cursor, QStringLiteral("A maroon remark. "), false, Maroon);
        insert(cursor, QStringLiteral("Then black again.\r\n\r\n"), false, Black);
        insert(cursor, QStringLiteral("Questions-Answers\r\n\r\n"), true, Teal);
        insert(cursor, QStringLiteral("Do you feel \u201cstuck\u201d {often}?\r\n"), true, Black);
        insert(cursor, QStringLiteral("Not Sure\r\n\r\n"), false, Black);
    }
    // Every character of Windows-1252's upper half, the C1 controls that share its byte
    // values, and characters beyond the code page.
    auto charset = newDocument();
    {
        QString upper, controls;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            if (fromCp1252(byte) != QChar::ReplacementCharacter)
                upper += fromCp1252(byte);
        }
        for (char16_t c = 0x80; c < 0xA0; ++c)
            controls += QChar(c);
        QTextCursor cursor(charset.get());
        insert(cursor, upper + QStringLiteral("\n") + controls, false, Black);
        insert(cursor,
               QStringLiteral("\n\u03a9\u03bb \u0141\u0151 \u65e5\u672c\u8a9e \uac00 \ufb01 "
                              "\ufffd \U0001D11E\U0001F600"),
               true, Teal);
    }

    struct Case
    {
        QString name;
        const QTextDocument *document;
    };
    // Random documents with many runs and paragraphs (see the property test below).
    auto random5 = randomDocument(5);
    auto random7 = randomDocument(7);
    auto random34 = randomDocument(34);
    const QList<Case> cases = {{QStringLiteral("result.rtf"), result.get()},
                               {QStringLiteral("charset.rtf"), charset.get()},
                               {QStringLiteral("random5.rtf"), random5.get()},
                               {QStringLiteral("random7.rtf"), random7.get()},
                               {QStringLiteral("random34.rtf"), random34.get()}};
    QStringList arguments = {QFINDTESTDATA("rtf-readback.py"), dir.path()};
    QVERIFY2(!arguments.first().isEmpty(), "tests/rtf-readback.py not found");
    for (const Case &c : cases) {
        QFile file(dir.filePath(c.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(RtfWriter::write(*c.document, &file));
        file.close();
        // LibreOffice takes anything for plain text, so make sure it is given RTF.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY2(written.startsWith("{\\rtf1"), qPrintable(c.name));
        QVERIFY2(bracesBalance(written), qPrintable(c.name));
        arguments.append(file.fileName());
    }

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed to read LibreOffice's output");
    QElapsedTimer timer;
    timer.start();
    QProcess readBack;
    readBack.start(python, arguments);
    QVERIFY2(readBack.waitForFinished(240000), "LibreOffice did not finish in time");
    const QByteArray errors = readBack.readAllStandardError();
    QVERIFY2(readBack.exitStatus() == QProcess::NormalExit && readBack.exitCode() == 0,
             errors.constData());
    qInfo("LibreOffice read %lld files back in %lld ms", qlonglong(cases.size()), timer.elapsed());

    QJsonParseError parseError;
    const QJsonObject read =
        QJsonDocument::fromJson(readBack.readAllStandardOutput(), &parseError).object();
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
    for (const Case &c : cases) {
        QVERIFY2(read.contains(c.name), qPrintable(c.name));
        const Paragraphs actual = paragraphsFromReadBack(read.value(c.name).toArray());
        const QString diff = difference(paragraphsOf(*c.document), actual);
        QVERIFY2(diff.isEmpty(), qPrintable(c.name + QStringLiteral(": ") + diff));
    }
    // The points that matter most, spelled out as well, so that a fault in the comparison
    // above cannot hide them.
    const Paragraphs shown = paragraphsFromReadBack(read.value(u"result.rtf").toArray());
    QCOMPARE(shown.size(), 14);
    QCOMPARE(shown.at(2).text, QStringLiteral("Heart Chakra (Anahata)"));
    QVERIFY(shown.at(2).styles.first().bold);
    QCOMPARE(shown.at(2).styles.first().colour, Teal);
    QCOMPARE(shown.at(2).styles.first().family, QStringLiteral("Verdana"));
    QCOMPARE(shown.at(10).text, QStringLiteral("Do you feel \u201cstuck\u201d {often}?"));
    QVERIFY(shown.at(10).styles.first().bold);
    QCOMPARE(shown.at(10).styles.first().colour, Black);
    QVERIFY(!shown.at(11).styles.first().bold);
}

void tst_document::rtfRandomTextKeepsBalanceAndReadsBack()
{
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const auto document = randomDocument(seed);
        const QByteArray rtf = RtfWriter::toRtf(*document);
        const QByteArray where = "seed " + QByteArray::number(seed) + ": ";
        QVERIFY2(bracesBalance(rtf), where + rtf);
        QString error;
        const Paragraphs read = MiniRtfReader(rtf).read(error);
        QVERIFY2(error.isEmpty(), where + error.toUtf8() + '\n' + rtf);
        const QString diff = difference(paragraphsOf(*document), read);
        QVERIFY2(diff.isEmpty(), where + diff.toUtf8() + '\n' + rtf);
    }
}

void tst_document::rtfWriteReportsDeviceFailure()
{
    auto document = newDocument();
    QTextCursor(document.get()).insertText(QStringLiteral("Not Sure"));

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(RtfWriter::write(*document, &buffer));
    QCOMPARE(buffer.data(), RtfWriter::toRtf(*document));

    // The save path relies on the result to report a failure rather than claim success.
    QBuffer readOnly;
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ReadOnly device")));
    QVERIFY(!RtfWriter::write(*document, &readOnly));
    QVERIFY(!RtfWriter::write(*document, nullptr));
}

void tst_document::urlFinderFindsAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("addresses"); // as they stand in the text
    QTest::addColumn<QStringList>("urls");      // as they are opened

    QTest::newRow("http") << QStringLiteral("See http://example.com/a?b=1#c now")
                          << QStringList{QStringLiteral("http://example.com/a?b=1#c")}
                          << QStringList{QStringLiteral("http://example.com/a?b=1#c")};
    QTest::newRow("https, whole text")
        << QStringLiteral("https://example.org/path/page.html")
        << QStringList{QStringLiteral("https://example.org/path/page.html")}
        << QStringList{QStringLiteral("https://example.org/path/page.html")};
    QTest::newRow("ftp") << QStringLiteral("Files: ftp://ftp.example.net/pub/x.zip")
                         << QStringList{QStringLiteral("ftp://ftp.example.net/pub/x.zip")}
                         << QStringList{QStringLiteral("ftp://ftp.example.net/pub/x.zip")};
    QTest::newRow("www opens as http")
        << QStringLiteral("Visit www.example.com/help today")
        << QStringList{QStringLiteral("www.example.com/help")}
        << QStringList{QStringLiteral("http://www.example.com/help")};
    QTest::newRow("mailto") << QStringLiteral("Write to mailto:someone@example.com.")
                            << QStringList{QStringLiteral("mailto:someone@example.com")}
                            << QStringList{QStringLiteral("mailto:someone@example.com")};
    QTest::newRow("trailing punctuation")
        << QStringLiteral("Go http://example.com/a. Or http://example.com/b, "
                          "http://example.com/c; http://example.com/d: "
                          "http://example.com/e! http://example.com/f?")
        << QStringList{QStringLiteral("http://example.com/a"),
                       QStringLiteral("http://example.com/b"),
                       QStringLiteral("http://example.com/c"),
                       QStringLiteral("http://example.com/d"),
                       QStringLiteral("http://example.com/e"),
                       QStringLiteral("http://example.com/f")}
        << QStringList{
               QStringLiteral("http://example.com/a"), QStringLiteral("http://example.com/b"),
               QStringLiteral("http://example.com/c"), QStringLiteral("http://example.com/d"),
               QStringLiteral("http://example.com/e"), QStringLiteral("http://example.com/f")};
    QTest::newRow("quotes") << QStringLiteral("\"http://example.com/q?x=1\" and 'www.example.com'")
                            << QStringList{QStringLiteral("http://example.com/q?x=1"),
                                           QStringLiteral("www.example.com")}
                            << QStringList{QStringLiteral("http://example.com/q?x=1"),
                                           QStringLiteral("http://www.example.com")};
    QTest::newRow("in parentheses") << QStringLiteral("(see http://example.com/page).")
                                    << QStringList{QStringLiteral("http://example.com/page")}
                                    << QStringList{QStringLiteral("http://example.com/page")};
    QTest::newRow("parentheses inside the address")
        << QStringLiteral("(http://example.org/wiki/Mandala_(symbol)), www.example.org/a_(b)")
        << QStringList{QStringLiteral("http://example.org/wiki/Mandala_(symbol)"),
                       QStringLiteral("www.example.org/a_(b)")}
        << QStringList{QStringLiteral("http://example.org/wiki/Mandala_(symbol)"),
                       QStringLiteral("http://www.example.org/a_(b)")};
    QTest::newRow("ends at white space and brackets")
        << QStringLiteral("http://example.com/a\tb http://example.com/c\r\nd "
                          "http://example.com/e\u2028f <http://example.com/g>")
        << QStringList{QStringLiteral("http://example.com/a"),
                       QStringLiteral("http://example.com/c"),
                       QStringLiteral("http://example.com/e"),
                       QStringLiteral("http://example.com/g")}
        << QStringList{
               QStringLiteral("http://example.com/a"), QStringLiteral("http://example.com/c"),
               QStringLiteral("http://example.com/e"), QStringLiteral("http://example.com/g")};
    QTest::newRow("several kinds in one text")
        << QStringLiteral("Home www.example.com, help https://example.com/help and "
                          "mailto:help@example.com; files ftp://example.com")
        << QStringList{QStringLiteral("www.example.com"),
                       QStringLiteral("https://example.com/help"),
                       QStringLiteral("mailto:help@example.com"),
                       QStringLiteral("ftp://example.com")}
        << QStringList{
               QStringLiteral("http://www.example.com"), QStringLiteral("https://example.com/help"),
               QStringLiteral("mailto:help@example.com"), QStringLiteral("ftp://example.com")};
    QTest::newRow("letter case")
        << QStringLiteral("HTTP://Example.COM/Path WWW.EXAMPLE.ORG MailTo:A@Example.com")
        << QStringList{QStringLiteral("HTTP://Example.COM/Path"), QStringLiteral("WWW.EXAMPLE.ORG"),
                       QStringLiteral("MailTo:A@Example.com")}
        << QStringList{QStringLiteral("http://example.com/Path"),
                       QStringLiteral("http://www.example.org"),
                       QStringLiteral("mailto:A@Example.com")};
    QTest::newRow("non-ASCII after ASCII")
        << QStringLiteral("Voil\u00e0 http://example.com/stra\u00dfe \u2013 fin")
        << QStringList{QStringLiteral("http://example.com/stra\u00dfe")}
        << QStringList{QStringLiteral("http://example.com/stra\u00dfe")};
    QTest::newRow("plain text")
        << QStringLiteral("Your Heart Chakra (Anahata) is Open.\r\nYes, No, Not Sure: 3.5 www")
        << QStringList{} << QStringList{};
    QTest::newRow("prefix alone") << QStringLiteral("http:// and www. and mailto: and https://.")
                                  << QStringList{} << QStringList{};
    QTest::newRow("other schemes")
        << QStringLiteral("javascript:alert(1) file:///etc/passwd data:text/html,x "
                          "file://www.example.com/share news:comp.lang")
        << QStringList{} << QStringList{};
    QTest::newRow("inside a word")
        << QStringLiteral("xhttp://example.com swww.example.com") << QStringList{} << QStringList{};
}

void tst_document::urlFinderFindsAddresses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, urls);

    const QList<UrlFinder::Match> found = UrlFinder::find(text);
    QStringList foundAddresses, foundUrls;
    for (const UrlFinder::Match &match : found) {
        QVERIFY(match.start >= 0 && match.length > 0 && match.start + match.length <= text.size());
        foundAddresses.append(text.mid(match.start, match.length));
        foundUrls.append(match.url.toString());
        QVERIFY2(UrlFinder::isOpenableLink(match.url), qPrintable(match.url.toString()));
    }
    QCOMPARE(foundAddresses, addresses);
    QCOMPARE(foundUrls, urls);
    for (qsizetype i = 1; i < found.size(); ++i)
        QVERIFY(found.at(i).start >= found.at(i - 1).start + found.at(i - 1).length);
}

void tst_document::urlFinderOpenableLink_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("openable");

    QTest::newRow("http") << QUrl(QStringLiteral("http://example.com/")) << true;
    QTest::newRow("https") << QUrl(QStringLiteral("https://example.com/x")) << true;
    QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://example.com/f")) << true;
    QTest::newRow("mailto") << QUrl(QStringLiteral("mailto:a@example.com")) << true;
    QTest::newRow("upper-case scheme") << QUrl(QStringLiteral("HTTPS://example.com")) << true;
    QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
    QTest::newRow("local file") << QUrl::fromLocalFile(QStringLiteral("/tmp/x.html")) << false;
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,<b>x</b>")) << false;
    QTest::newRow("no scheme") << QUrl(QStringLiteral("www.example.com")) << false;
    QTest::newRow("http without host") << QUrl(QStringLiteral("http:/path")) << false;
    QTest::newRow("mailto without address") << QUrl(QStringLiteral("mailto:")) << false;
    QTest::newRow("empty") << QUrl() << false;
}

void tst_document::urlFinderOpenableLink()
{
    QFETCH(QUrl, url);
    QFETCH(bool, openable);
    QCOMPARE(UrlFinder::isOpenableLink(url), openable);
}

QTEST_MAIN(tst_document)
#include "tst_document.moc"
