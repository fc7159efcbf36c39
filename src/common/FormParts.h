#pragma once

#include <QString>
#include <functional>

class ClickableLabel;
class QAction;
class QGroupBox;
class QMenuBar;
class QWidget;

// Parts that several forms share: the Help menu with the two promotional menu-bar entries,
// and the promotional labels.
namespace FormParts {
struct HelpMenu
{
    QAction *mnuOnline = nullptr;
    QAction *mnuVisit = nullptr;
    QAction *mnuUpdate = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *mnuDonate = nullptr;
    QAction *mnuMakeMoney = nullptr;
};

// Adds "&Help" (online help, visit, separator, update, separator, about) and then the
// menu-bar entries "&Donate" and "Make Money &Online", each wired to its page or window.
// While `busy` returns true, the items do nothing.
HelpMenu addHelpMenu(QMenuBar *menuBar, const std::function<void()> &showAbout,
                     const QString &visitCaption, const QString &updateCaption,
                     std::function<bool()> busy = {});

struct PromotionLabels
{
    QGroupBox *fraFullBrand = nullptr;
    ClickableLabel *lblCobrand = nullptr;
    ClickableLabel *lblFullBrand = nullptr;
};

// The frame with the co-branding and full-branding offers, at the given place in twips.
PromotionLabels addPromotionLabels(QWidget *parent, double left, double top, double width);

// The label that invites the user to the discussion board.
ClickableLabel *addDiscussionLabel(QWidget *parent, double left, double top, double width);

// Fits a window of fixed design size onto a screen too small for it: its content moves into a
// scroll area and the window takes the size that the screen leaves, instead of being cut off.
// On a screen that holds the design, nothing changes. The content of a main window is its
// central widget; of any other window, its child widgets. Call it at the end of the
// constructor, before the window is placed.
void fitToScreen(QWidget *window);
} // namespace FormParts
