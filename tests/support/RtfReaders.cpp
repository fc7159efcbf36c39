/*
 * The program's RTF output can be read in two ways, one strict and in-process, one through a
 * Python script that drives LibreOffice. MiniRtfReader walks the bytes once, copying a state on
 * each '{' and restoring it on '}', and builds Paragraphs in which every character carries its own
 * style. It stops with a message and the byte offset on anything outside its subset.
 * readBackWithLibreOffice first checks each file with bracesBalance, then runs the script and
 * parses its JSON. paragraphsFromReadBack turns one file's entry into the same Paragraphs form.
 */
#include "RtfReaders.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <array>
#include <cctype>

namespace {
// Windows-1252 decoded by hand for 0x80-0x9F (Qt 6 has no codec for it); U+FFFD marks the
// bytes the code page leaves undefined.
constexpr QStringView Cp1252High =
    u"\u20ac\ufffd\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\ufffd"
    u"\u017d\ufffd\ufffd\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a"
    u"\u0153\ufffd\u017e\u0178";
// The table needs exactly one entry for each byte from 0x80 to 0x9F.
static_assert(Cp1252High.size() == 32);
} // namespace

QChar fromCp1252(int byte)
{
    // Any other value is taken as the code point itself, e.g. 0xE9 gives U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : QChar(byte);
}

namespace {
class MiniRtfReader final
{
public:
    // Parse results build up in members, so each reader is used for one read.
    explicit MiniRtfReader(const QByteArray &rtf) : m_rtf(rtf) {}

    // The paragraphs, or an error in `error`.
    Paragraphs read(QString &error)
    {
        if (!parse()) {
            // m_at is where parsing stopped, so the message points at the offending byte.
            error = m_error + QStringLiteral(" at byte %1").arg(m_at);
            return {};
        }
        return m_paragraphs;
    }

private:
    // Copied onto the stack at each '{' and restored at the matching '}', so formatting and
    // skipping set inside a group end with it.
    struct State
    {
        bool skip = false;
        // Inside the colour table, text is read as colour entries instead of paragraph text.
        bool colourTable = false;
        bool bold = false;
        int colour = 0;
        // Half-points: 24 is 12 pt, the same value \plain restores.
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
            // Line ends are ignored everywhere, inside text too.
            if (c == '\r' || c == '\n') {
                ++m_at;
            } else if (!m_open && m_at > 0) {
                return fail("text after the closing brace");
            } else if (c == '{') {
                outer.append(state);
                m_open = true;
                // Destination words such as fonttbl and \* count only as the first token of a
                // group.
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
        // A last paragraph without \par is kept only when it has text.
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
            // The bound check ensures both digits exist, since toInt would also take a single
            // digit; e.g. \'e9 gives 0xE9, and the reader then moves past the quote and both
            // digits.
            const int byte = m_rtf.mid(m_at + 1, 2).toInt(&ok, 16);
            if (!ok || m_at + 2 >= m_rtf.size())
                return fail("bad \\'hh");
            character(state, fromCp1252(byte));
            m_at += 3;
            return true;
        }
        if (c == '*') {
            // \* starts skipping only at the start of a group; elsewhere it changes nothing.
            state.skip = state.skip || groupStart;
            ++m_at;
            return true;
        }
        if (!std::isalpha(uchar(c)))
            return fail("unknown control symbol");
        // A control word is its letters, then an optional signed number, then one optional space,
        // which is consumed with it.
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
        // Without digits the number is 0, so \cf alone selects colour 0 and \fs alone sets size 0.
        const int number = m_rtf.mid(numberStart, m_at - numberStart).toInt(&numberOk);
        // Parameters are signed 16-bit numbers; \u above 32767 must be written negative.
        if (hasNumber && (!numberOk || number < -32768 || number > 32767))
            return fail("parameter outside the signed 16-bit range");
        if (m_at < m_rtf.size() && m_rtf.at(m_at) == ' ')
            ++m_at; // the delimiter belongs to the word

        // These destinations are skipped only when they open their group.
        if (groupStart && (word == "fonttbl" || word == "stylesheet" || word == "info"))
            state.skip = true;
        if (groupStart && word == "colortbl")
            state.skip = state.colourTable = true;

        // \par in a skipped group is ignored; otherwise it ends the paragraph even when empty, so
        // empty paragraphs are kept.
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
            // \b and \b1 turn bold on, and \b0 turns it off.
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
            // Set after the character, so the next characters that reach character(), \'hh ones
            // included, are dropped as fallbacks.
            m_pendingFallback = state.fallback;
        } else if (state.colourTable && (word == "red" || word == "green" || word == "blue")) {
            m_entry[word == "red" ? 0 : word == "green" ? 1 : 2] = number;
            m_entryHasComponents = true;
        }
        return true;
    }

    void character(const State &state, QChar c)
    {
        // In the colour table only ';' matters, and it closes an entry; one without components is
        // the default colour, so ";\red0\green128\blue128;" gives NoColour, then qRgb(0,128,128).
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
        // Checked after skip, so characters in skipped groups do not use up the fallback count.
        if (m_pendingFallback > 0) {
            --m_pendingFallback;
            return;
        }
        // An index outside the colour table gives NoColour.
        const QRgb colour = m_colours.value(state.colour, NoColour);
        m_current.text += c;
        // One style for each character, its size in points (24 half-points become 12.0), with no
        // font.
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
} // namespace

bool bracesBalance(const QByteArray &rtf)
{
    int depth = 0;
    // Trimmed, so whitespace after the last brace does not count as text after it.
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
    // Unclosed groups fail; text with no braces at all passes.
    return depth == 0;
}

Paragraphs readMiniRtf(const QByteArray &rtf, QString &error)
{
    return MiniRtfReader(rtf).read(error);
}

Paragraphs paragraphsFromReadBack(const QJsonArray &json)
{
    Paragraphs paragraphs;
    // Each element is one paragraph of runs, and each run's style is repeated for every character
    // of its text.
    for (const QJsonValue &p : json) {
        Paragraph paragraph;
        for (const QJsonValue &r : p.toArray()) {
            const QJsonObject run = r.toObject();
            const QString text = run.value(u"text").toString();
            const QString colour = run.value(u"color").toString();
            QString size = run.value(u"size").toString();
            // "12pt" gives 12.0; a size without "pt" gives -1.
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

QJsonObject readBackWithLibreOffice(const QString &workDir, const QStringList &files,
                                    QString &error)
{
    const QString script = QFINDTESTDATA("rtf-readback.py");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (script.isEmpty() || python.isEmpty()) {
        error =
            QStringLiteral("tests/support/rtf-readback.py and python3 are needed to read RTF back");
        return {};
    }
    for (const QString &name : files) {
        // LibreOffice takes anything for plain text, so make sure it is given RTF.
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            error = name + QStringLiteral(": ") + file.errorString();
            return {};
        }
        const QByteArray written = file.readAll();
        // Checked before the external read starts.
        if (!written.startsWith("{\\rtf1") || !bracesBalance(written)) {
            error = name + QStringLiteral(": not RTF with balanced braces");
            return {};
        }
    }
    QElapsedTimer timer;
    timer.start();
    QProcess readBack;
    // The script gets the work folder first, then every file.
    readBack.start(python, QStringList{script, workDir} + files);
    // Allows up to four minutes for the whole batch.
    if (!readBack.waitForFinished(240000)) {
        error = QStringLiteral("LibreOffice did not finish in time");
        return {};
    }
    if (readBack.exitStatus() != QProcess::NormalExit || readBack.exitCode() != 0) {
        error = QString::fromLocal8Bit(readBack.readAllStandardError());
        return {};
    }
    qInfo("LibreOffice read %lld files back in %lld ms", qlonglong(files.size()), timer.elapsed());
    QJsonParseError parseError;
    const QJsonObject read =
        QJsonDocument::fromJson(readBack.readAllStandardOutput(), &parseError).object();
    // A parse failure sets error, and the returned object is then empty.
    if (parseError.error != QJsonParseError::NoError)
        error = parseError.errorString();
    return read;
}
