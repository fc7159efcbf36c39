#include "UrlFinder.h"

#include <array>

namespace {

struct Prefix
{
    QStringView text;
    bool opensAsHttp; // "www." names a host without a scheme
};

constexpr std::array<Prefix, 5> Prefixes = {{
    {u"https://", false},
    {u"http://", false},
    {u"ftp://", false},
    {u"mailto:", false},
    {u"www.", true},
}};

// An address starts only at the beginning of a word: not inside another word ("xhttp://"),
// nor inside an address that we do not open ("file://www.example.com").
bool startsWord(QStringView text, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = text.at(at - 1);
    if (before.isLetterOrNumber() || before.isMark())
        return false;
    return !QStringView(u"/.@-_%+~#=&?\\").contains(before);
}

// Where an address would end if nothing were trimmed: at white space, at a control character
// or at a character that cannot appear in an address and usually delimits one.
qsizetype rawEnd(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'<' || c == u'>' ||
            c == u'"')
            break;
        ++end;
    }
    return end;
}

// Punctuation that ends a sentence or a quotation is not part of the address before it, and a
// closing bracket belongs to the address only when the address opened it, as in
// "http://example.com/Mandala_(symbol)" against "(see http://example.com)". The prefix itself
// is never trimmed: the '.' of "www." is not a full stop.
qsizetype trimmedEnd(QStringView text, qsizetype start, qsizetype prefixEnd, qsizetype end)
{
    while (end > prefixEnd) {
        const QChar last = text.at(end - 1);
        if (QStringView(u".,;:!?'\"").contains(last)) {
            --end;
            continue;
        }
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : QChar();
        if (!open.isNull()) {
            const QStringView candidate = text.sliced(start, end - start);
            if (candidate.count(open) < candidate.count(last)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

bool hasLetterOrNumber(QStringView text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

} // namespace

QList<UrlFinder::Match> UrlFinder::find(QStringView text)
{
    QList<Match> matches;
    qsizetype at = 0;
    while (at < text.size()) {
        const Prefix *prefix = nullptr;
        if (startsWord(text, at)) {
            for (const Prefix &p : Prefixes) {
                if (text.sliced(at).startsWith(p.text, Qt::CaseInsensitive)) {
                    prefix = &p;
                    break;
                }
            }
        }
        if (!prefix) {
            ++at;
            continue;
        }
        const qsizetype prefixEnd = at + prefix->text.size();
        const qsizetype end = trimmedEnd(text, at, prefixEnd, rawEnd(text, at));
        const QStringView address = text.sliced(at, end - at);
        // "http://" or "www." alone, or followed only by punctuation, is no address.
        if (hasLetterOrNumber(text.sliced(prefixEnd, end - prefixEnd))) {
            const QString spelled = address.toString();
            const QUrl url(prefix->opensAsHttp ? QStringLiteral("http://") + spelled : spelled,
                           QUrl::TolerantMode);
            if (isOpenableLink(url)) {
                matches.append({at, end - at, url});
                at = end;
                continue;
            }
        }
        at = prefixEnd;
    }
    return matches;
}

bool UrlFinder::isOpenableLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // QUrl keeps schemes in lower case, whatever case the text used.
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https" || scheme == u"ftp")
        return !url.host().isEmpty();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return false;
}
