// Fuzzes the web-address finder that turns text into clickable links. The text it scans comes
// from the program's documents and whatever is typed or pasted into them, and a link is opened
// by the system's handler, so the finder must never crash, and never hand out a link of a scheme
// other than http, https, ftp and mailto.
//
// Input: a text written as bytes, where ASCII stands for itself, 0x80-0xDF picks a piece that
// addresses are made of or around (prefixes in any case, other schemes, brackets, punctuation,
// Unicode spaces, marks and surrogates), and 0xE0-0xFF is followed by a raw UTF-16 unit.

#include "FuzzSupport.h"

#include "common/UrlFinder.h"

#include <QStringList>
#include <QUrl>

#include <array>

namespace {

const QStringList &pieces()
{
    static const QStringList list = {
        QStringLiteral("http://"),
        QStringLiteral("https://"),
        QStringLiteral("HTTP://"),
        QStringLiteral("hTtPs://"),
        QStringLiteral("ftp://"),
        QStringLiteral("FTP://"),
        QStringLiteral("mailto:"),
        QStringLiteral("MAILTO:"),
        QStringLiteral("www."),
        QStringLiteral("WWW."),
        QStringLiteral("file://"),
        QStringLiteral("javascript:"),
        QStringLiteral("data:"),
        QStringLiteral("ftps://"),
        QStringLiteral("example.com"),
        QStringLiteral("user@host"),
        QStringLiteral("@"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("."),
        QStringLiteral(","),
        QStringLiteral(";"),
        QStringLiteral(":"),
        QStringLiteral("!"),
        QStringLiteral("?"),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("<"),
        QStringLiteral(">"),
        QStringLiteral("/"),
        QStringLiteral("%"),
        QStringLiteral("%zz"),
        QStringLiteral("%41"),
        QStringLiteral("#"),
        QStringLiteral("&"),
        QStringLiteral("="),
        QStringLiteral("~"),
        QStringLiteral("-"),
        QStringLiteral("_"),
        QStringLiteral("+"),
        QStringLiteral("\\"),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QStringLiteral("\n"),
        QStringLiteral("\r"),
        QStringLiteral("\u00a0"),
        QStringLiteral("\u2028"),
        QStringLiteral("\u3000"),
        QStringLiteral("\u0301"),
        QStringLiteral("\u00e9"),
        QStringLiteral("\u4e2d"),
        QString::fromUtf16(u"\U0001F600"),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        QStringLiteral("\u200b"),
        QStringLiteral("\ufeff"),
        QStringLiteral("\uff48\uff54\uff54\uff50://"),
        QStringLiteral("xn--"),
        QStringLiteral("[::1]"),
        QStringLiteral(":80"),
        QStringLiteral(":99999"),
        QStringLiteral("127.0.0.1"),
        QStringLiteral("localhost"),
        QStringLiteral(".."),
        QStringLiteral("..."),
        QStringLiteral("a"),
        QStringLiteral("0"),
        QString(QChar(0)),
        QStringLiteral("\u007f"),
        QStringLiteral("\u0085"),
        QStringLiteral("\u2029"),
        QStringLiteral("\ufffd"),
        QStringLiteral("\u0130"),
        QStringLiteral("\u212a"),
        QStringLiteral("\u017f"),
    };
    return list;
}

QString textFrom(ByteReader &in)
{
    QString text;
    while (!in.atEnd()) {
        const std::uint8_t b = in.byte();
        if (b < 0x80)
            text += QChar(char16_t(b));
        else if (b < 0xE0)
            text += pieces().at((b - 0x80) % pieces().size());
        else
            text += QChar(char16_t(in.unit16()));
    }
    return text;
}

constexpr std::array<QStringView, 5> Prefixes = {u"https://", u"http://", u"ftp://", u"mailto:",
                                                 u"www."};

bool allowedScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"mailto";
}

// Whatever produced the URL, an openable link is one of the four schemes, with somewhere to go.
void checkOpenable(const QUrl &url, const QString &origin)
{
    if (!UrlFinder::isOpenableLink(url))
        return;
    FUZZ_CHECK(url.isValid(), visible(origin), url);
    FUZZ_CHECK(allowedScheme(url.scheme()), visible(origin), url);
    if (url.scheme() == u"mailto")
        FUZZ_CHECK(!url.path().isEmpty(), visible(origin), url);
    else
        FUZZ_CHECK(!url.host().isEmpty(), visible(origin), url);
}

QList<UrlFinder::Match> checkedFind(const QString &text)
{
    const QList<UrlFinder::Match> matches = UrlFinder::find(text);
    qsizetype previousEnd = 0;
    for (const UrlFinder::Match &m : matches) {
        FUZZ_CHECK(m.start >= 0 && m.length > 0 && m.start + m.length <= text.size(), visible(text),
                   m.start, m.length);
        FUZZ_CHECK(m.start >= previousEnd, "overlap or out of order", visible(text), m.start,
                   previousEnd);
        previousEnd = m.start + m.length;

        const QStringView spelled = QStringView(text).sliced(m.start, m.length);
        FUZZ_CHECK(UrlFinder::isOpenableLink(m.url), visible(text), m.url);
        checkOpenable(m.url, text);

        // It starts with one of the prefixes, in any case, and has something after it.
        const QStringView *prefix = nullptr;
        for (const QStringView &p : Prefixes) {
            if (spelled.startsWith(p, Qt::CaseInsensitive)) {
                prefix = &p;
                break;
            }
        }
        FUZZ_CHECK(prefix, "no known prefix", visible(spelled.toString()));
        FUZZ_CHECK(spelled.size() > prefix->size(), visible(spelled.toString()));
        if (*prefix == u"www.")
            FUZZ_CHECK(m.url.scheme() == u"http", visible(spelled.toString()), m.url);
        else
            FUZZ_CHECK(m.url.scheme() == prefix->left(prefix->indexOf(u':')).toString().toLower(),
                       visible(spelled.toString()), m.url);

        // It begins a word, holds no white space or delimiter, and keeps no trailing
        // punctuation of the sentence around it.
        if (m.start > 0)
            FUZZ_CHECK(!text.at(m.start - 1).isLetterOrNumber(), visible(text), m.start);
        for (const QChar c : spelled) {
            FUZZ_CHECK(!c.isSpace() && c.category() != QChar::Other_Control && c != u'<' &&
                           c != u'>' && c != u'"',
                       visible(spelled.toString()));
        }
        FUZZ_CHECK(!QStringView(u".,;:!?'\"").contains(spelled.back()),
                   visible(spelled.toString()));
    }
    return matches;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietQtWarnings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteReader in(data, size);
    const QString text = textFrom(in);
    const QList<UrlFinder::Match> matches = checkedFind(text);

    // Scanning again gives the same; each address found alone is found alone, the same.
    FUZZ_CHECK(UrlFinder::find(text) == matches, visible(text));
    for (const UrlFinder::Match &m : matches) {
        const QString spelled = text.sliced(m.start, m.length);
        const QList<UrlFinder::Match> alone = checkedFind(spelled);
        FUZZ_CHECK(alone.size() == 1 && alone.first().start == 0 &&
                       alone.first().length == m.length && alone.first().url == m.url,
                   visible(text), visible(spelled), alone.size());
    }

    // Whatever came before, a plain address after a space is found, whole.
    const QString known = QStringLiteral("https://example.org/a_(b)");
    const QList<UrlFinder::Match> withKnown = checkedFind(text + u' ' + known + u'.');
    FUZZ_CHECK(!withKnown.isEmpty() && withKnown.last().start == text.size() + 1 &&
                   withKnown.last().length == known.size(),
               visible(text));

    // isOpenableLink on URLs that did not come from the finder.
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &candidate : {text, raw, text.trimmed()}) {
        checkOpenable(QUrl(candidate, QUrl::TolerantMode), candidate);
        checkOpenable(QUrl(candidate, QUrl::StrictMode), candidate);
    }
    return 0;
}
