#pragma once

// The addresses this build was configured with. tests/CMakeLists.txt compiles them in from the
// same LOTUSWHEEL_URL_* cache variables the program is built from, so that a build with real
// pages is tested against its own pages.

#include <QUrl>

namespace ConfiguredPages {
inline QUrl onlineHelp()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_ONLINE_HELP));
}
inline QUrl home()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_HOME));
}
inline QUrl download()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_DOWNLOAD));
}
inline QUrl donation()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_DONATION));
}
inline QUrl coBrand()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_COBRAND));
}
inline QUrl fullBrand()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_FULLBRAND));
}
} // namespace ConfiguredPages
