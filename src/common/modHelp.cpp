/*
 * Turns each of six build-time addresses into a QUrl and pairs it with an opener that hands that
 * address to the desktop's URL handler.
 */
#include "modHelp.h"

#include <QDesktopServices>

namespace modHelp {
namespace {
void open(const QUrl &url)
{
    // Nothing is reported: with no browser the click simply has no visible effect.
    QDesktopServices::openUrl(url);
}
} // namespace

QUrl onlineHelpPage()
{
    // The macro must expand to a string literal, since QStringLiteral accepts only literals.
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_ONLINE_HELP));
}
QUrl homePage()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_HOME));
}
QUrl downloadPage()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_DOWNLOAD));
}
QUrl donationPage()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_DONATION));
}
QUrl coBrandPage()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_COBRAND));
}
QUrl fullBrandPage()
{
    return QUrl(QStringLiteral(LOTUSWHEEL_URL_FULLBRAND));
}

void OpenOnlineHelpPage()
{
    // Each opener builds its address afresh through the matching getter, so the two always agree.
    open(onlineHelpPage());
}
void OpenHomePage()
{
    open(homePage());
}
void OpenDownloadPage()
{
    open(downloadPage());
}
void OpenDonationPage()
{
    open(donationPage());
}
void OpenCoBrandPage()
{
    open(coBrandPage());
}
void OpenFullBrandPage()
{
    open(fullBrandPage());
}
} // namespace modHelp
