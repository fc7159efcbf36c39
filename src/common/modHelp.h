#pragma once

#include <QUrl>

// The page openers: each opens one fixed web page in the user's browser and reports nothing.
// The addresses are build settings (see the LOTUSWHEEL_URL_* cache variables).
namespace modHelp {
void OpenOnlineHelpPage();
void OpenHomePage();
void OpenDownloadPage();
void OpenDonationPage();
void OpenCoBrandPage();
void OpenFullBrandPage();

QUrl onlineHelpPage();
QUrl homePage();
QUrl downloadPage();
QUrl donationPage();
QUrl coBrandPage();
QUrl fullBrandPage();
} // namespace modHelp
