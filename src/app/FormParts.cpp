/*
 * Builds the window parts that several forms share: a Help menu with two extra menu-bar actions, a
 * framed pair of promotion labels, and a discussion label. Each click or menu choice runs one
 * modHelp page opener, or the about box. Sizes and positions are given in twips and turned into
 * pixels by Twips::rect.
 */
#include "FormParts.h"

#include "ClickableLabel.h"
#include "Program.h"
#include "Twips.h"
#include "frmAbout.h"
#include "modHelp.h"

#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>

namespace FormParts {
// The returned actions belong to the menu bar; the caller keeps them only to name or change them.
HelpMenu addHelpMenu(QMenuBar *menuBar, Program &program, const QString &visitCaption,
                     const QString &updateCaption, std::function<bool()> busy)
{
    HelpMenu items;
    QMenu *mnuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    items.mnuOnline = mnuHelp->addAction(QStringLiteral("&Online Help"));
    items.mnuVisit = mnuHelp->addAction(visitCaption);
    mnuHelp->addSeparator();
    items.mnuUpdate = mnuHelp->addAction(updateCaption);
    mnuHelp->addSeparator();
    items.mnuAbout = mnuHelp->addAction(QStringLiteral("&About Software"));
    // Donate and Make Money Online sit on the menu bar itself, beside Help, not inside it.
    items.mnuDonate = menuBar->addAction(QStringLiteral("&Donate"));
    items.mnuMakeMoney = menuBar->addAction(QStringLiteral("Make Money &Online"));

    items.mnuOnline->setObjectName(QStringLiteral("mnuOnline"));
    items.mnuVisit->setObjectName(QStringLiteral("mnuVisit"));
    items.mnuUpdate->setObjectName(QStringLiteral("mnuUpdate"));
    items.mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    items.mnuDonate->setObjectName(QStringLiteral("mnuDonate"));
    items.mnuMakeMoney->setObjectName(QStringLiteral("mnuMakeMoney"));

    // A command runs only when busy is empty or returns false. busy is asked again on every
    // trigger, so a form can refuse commands while it is working.
    const auto wire = [busy](QAction *action, std::function<void()> command) {
        QObject::connect(action, &QAction::triggered, [busy, command] {
            if (!busy || !busy())
                command();
        });
    };
    wire(items.mnuOnline, modHelp::OpenOnlineHelpPage);
    wire(items.mnuVisit, modHelp::OpenHomePage);
    wire(items.mnuUpdate, modHelp::OpenDownloadPage);
    // The program is captured by reference, so it must outlive the menu that holds this action.
    wire(items.mnuAbout, [&program] { frmAbout::showModal(program); });
    wire(items.mnuDonate, modHelp::OpenDonationPage);
    wire(items.mnuMakeMoney, modHelp::OpenFullBrandPage);
    return items;
}

PromotionLabels addPromotionLabels(QWidget *parent, double left, double top, double width)
{
    PromotionLabels labels;
    labels.fraFullBrand = new QGroupBox(parent);
    labels.fraFullBrand->setObjectName(QStringLiteral("fraFullBrand"));
    // The frame is 855 twips high. Each label is 270 high and inset 120 on each side, at 120 and
    // 465 from the top. The lower one ends at 735, which leaves the same 120 below it.
    labels.fraFullBrand->setGeometry(Twips::rect(left, top, width, 855));

    labels.lblCobrand = new ClickableLabel(
        QObject::tr("Put Lotuswheel on your web site with your own name on it."),
        labels.fraFullBrand);
    labels.lblCobrand->setObjectName(QStringLiteral("lblCobrand"));
    labels.lblCobrand->setGeometry(Twips::rect(120, 120, width - 240, 270));
    QObject::connect(labels.lblCobrand, &ClickableLabel::clicked,
                     [] { modHelp::OpenCoBrandPage(); });

    labels.lblFullBrand = new ClickableLabel(
        QObject::tr("Offer Lotuswheel fully under your own brand: see the details."),
        labels.fraFullBrand);
    labels.lblFullBrand->setObjectName(QStringLiteral("lblFullBrand"));
    labels.lblFullBrand->setGeometry(Twips::rect(120, 465, width - 240, 270));
    QObject::connect(labels.lblFullBrand, &ClickableLabel::clicked,
                     [] { modHelp::OpenFullBrandPage(); });
    return labels;
}

ClickableLabel *addDiscussionLabel(QWidget *parent, double left, double top, double width)
{
    auto *label = new ClickableLabel(
        QObject::tr("Talk about your results with other users on our discussion board."),
        parent);
    label->setObjectName(QStringLiteral("Label61"));
    label->setGeometry(Twips::rect(left, top, width, 270));
    // This label opens the same page as the Visit menu item.
    QObject::connect(label, &ClickableLabel::clicked, [] { modHelp::OpenHomePage(); });
    return label;
}
} // namespace FormParts
