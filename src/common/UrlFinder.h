#pragma once

#include <QList>
#include <QStringView>
#include <QUrl>

// Finds the web addresses in a plain text, so that a rich-text view can show them as links:
// addresses starting with http://, https://, ftp:// or mailto: (in any letter case), and host
// names starting with "www.", which open as http://. Nothing else becomes a link, so a text
// can never make the program open a script, a local file or another program's scheme.
class UrlFinder final
{
public:
    struct Match
    {
        qsizetype start = 0; // in UTF-16 units, as QTextCursor counts
        qsizetype length = 0;
        QUrl url; // what to open

        bool operator==(const Match &) const = default;
    };

    UrlFinder() = delete;

    static QList<Match> find(QStringView text);
    // Whether a link may be opened: http, https and ftp with a host, or mailto with an
    // address. Checked once more before opening, whatever produced the URL.
    static bool isOpenableLink(const QUrl &url);
};
