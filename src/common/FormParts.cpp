/*
 * Builds the parts several forms share and fits oversized windows onto the screen. The menu and
 * label builders create widgets parented to the given menu bar or widget, name each, and connect
 * it to a modHelp page opener or the given callback, returning the pointers for the form to keep.
 * fitToScreen works on a window whose widgets already exist, and moves them into a scroll area
 * only when the design size exceeds the screen's available area.
 */
#include "FormParts.h"

#include "ClickableLabel.h"
#include "Twips.h"
#include "modHelp.h"

#include <QGroupBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace FormParts {
HelpMenu addHelpMenu(QMenuBar *menuBar, const std::function<void()> &showAbout,
                     const QString &visitCaption, const QString &updateCaption,
                     std::function<bool()> busy)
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
    items.mnuDonate = menuBar->addAction(QStringLiteral("&Donate"));
    items.mnuMakeMoney = menuBar->addAction(QStringLiteral("Make Money &Online"));

    items.mnuOnline->setObjectName(QStringLiteral("mnuOnline"));
    items.mnuVisit->setObjectName(QStringLiteral("mnuVisit"));
    items.mnuUpdate->setObjectName(QStringLiteral("mnuUpdate"));
    items.mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    items.mnuDonate->setObjectName(QStringLiteral("mnuDonate"));
    items.mnuMakeMoney->setObjectName(QStringLiteral("mnuMakeMoney"));

    // Each handler captures busy by value and asks it when triggered. An empty busy (the default)
    // lets the command always run.
    const auto wire = [busy](QAction *action, std::function<void()> command) {
        QObject::connect(action, &QAction::triggered, [busy, command] {
            if (!busy || !busy())
                command();
        });
    };
    wire(items.mnuOnline, modHelp::OpenOnlineHelpPage);
    wire(items.mnuVisit, modHelp::OpenHomePage);
    wire(items.mnuUpdate, modHelp::OpenDownloadPage);
    wire(items.mnuAbout, showAbout);
    wire(items.mnuDonate, modHelp::OpenDonationPage);
    wire(items.mnuMakeMoney, modHelp::OpenFullBrandPage);
    return items;
}

PromotionLabels addPromotionLabels(QWidget *parent, double left, double top, double width)
{
    PromotionLabels labels;
    labels.fraFullBrand = new QGroupBox(parent);
    labels.fraFullBrand->setObjectName(QStringLiteral("fraFullBrand"));
    // Height 855 and the label offsets are in the same twip units as left, top and width; each
    // label is inset 120 on both sides, hence width - 240.
    labels.fraFullBrand->setGeometry(Twips::rect(left, top, width, 855));

    labels.lblCobrand =
        new ClickableLabel(QObject::tr("Put Lotuswheel on your web site with your own name on it."),
                           labels.fraFullBrand);
    labels.lblCobrand->setObjectName(QStringLiteral("lblCobrand"));
    labels.lblCobrand->setGeometry(Twips::rect(120, 120, width - 240, 270));
    QObject::connect(labels.lblCobrand, &ClickableLabel::clicked,
                     [] { modHelp::OpenCoBrandPage(); });

    labels.lblFullBrand = new ClickableLabel(
        QObject::tr("Offer Lotuswheel fully under your own brand: see the details."),
        labels.fraFullBrand);
    labels.lblFullBrand->setObjectName(QStringLiteral("lblFullBrand"));
    // 465 is the first label's top 120 plus its height 270, plus a gap of 75.
    labels.lblFullBrand->setGeometry(Twips::rect(120, 465, width - 240, 270));
    QObject::connect(labels.lblFullBrand, &ClickableLabel::clicked,
                     [] { modHelp::OpenFullBrandPage(); });
    return labels;
}

ClickableLabel *addDiscussionLabel(QWidget *parent, double left, double top, double width)
{
    auto *label = new ClickableLabel(
        QObject::tr("Talk about your results with other users on our discussion board."), parent);
    label->setObjectName(QStringLiteral("Label61"));
    label->setGeometry(Twips::rect(left, top, width, 270));
    // Opens the home page, the same page as mnuVisit.
    QObject::connect(label, &ClickableLabel::clicked, [] { modHelp::OpenHomePage(); });
    return label;
}

void fitToScreen(QWidget *window)
{
    // The window manager's title and borders are not known before the window is shown; the
    // screen's available part already leaves out its panels.
    const QRect screen = window->screen()->availableGeometry();
    const QSize room = screen.size();
    const QSize design = window->size();
    // With an 800x700 design and 1024x600 of room, the height is cut, so fitting goes on; a design
    // that fits both ways leaves the window untouched.
    if (design.width() <= room.width() && design.height() <= room.height())
        return;

    // Moving widgets to another parent takes the keyboard focus from them; it comes back.
    QWidget *focus = window->focusWidget();
    auto *area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("fittedArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus); // the controls inside take the focus
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window)) {
        // The old central widget becomes the area's content, and the area takes its place.
        area->setWidget(mainWindow->takeCentralWidget());
        mainWindow->setCentralWidget(area);
    } else {
        // A parent inside the same window first, so that the moved controls keep their tab
        // order.
        auto *content = new QWidget(window);
        content->setObjectName(QStringLiteral("content"));
        // The scroll area does not resize its widget by default, so content keeps the design size
        // and scrolls over all of it.
        content->resize(design);
        const QList<QWidget *> children =
            window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            // Children that are windows of their own are left with the window rather than embedded
            // in the content.
            if (child == area || child == content || child->isWindow())
                continue;
            // setParent hides a widget, so each child's own hidden state is read first and
            // restored afterwards.
            const bool hidden = child->isHidden();
            child->setParent(content);
            child->setHidden(hidden);
        }
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        area->setWidget(content);
    }
    // Room for the scroll bar across a cut, so that the other way needs none where it fits.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Example with bar 16: the height is cut, so the width gains 16 and becomes 816; the width
    // fits, so the height stays 700; bounded to 1024x600, the fixed size is 816x600.
    const QSize withBars(design.width() + (design.height() > room.height() ? bar : 0),
                         design.height() + (design.width() > room.width() ? bar : 0));
    window->setFixedSize(withBars.boundedTo(room));
    // A window already placed for its design size comes back onto the screen.
    if (window->testAttribute(Qt::WA_Moved)) {
        // right() and bottom() are inclusive, hence +1. The upper bound is the last position at
        // which the whole window is still on the screen.
        window->move(qBound(screen.left(), window->x(), screen.right() + 1 - window->width()),
                     qBound(screen.top(), window->y(), screen.bottom() + 1 - window->height()));
    }
    if (focus)
        focus->setFocus();
}
} // namespace FormParts
