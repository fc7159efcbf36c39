/*
 * Builds the About box: a fixed-size white dialog whose controls are placed by twip coordinates
 * converted to pixels. It has two clickable labels that open pages through modHelp and one OK
 * button. OK, Enter and Escape all go through cmdOK_Click, which closes the box. The close event
 * then emits unloaded, and WA_DeleteOnClose deletes the widget. The dialog has no parent, so after
 * being fitted to the screen it is centred on the primary screen rather than over another window.
 */
#include "frmAbout.h"

#include "common/AppIcon.h"
#include "common/AppInfo.h"
#include "common/ClickableLabel.h"
#include "common/FormParts.h"
#include "common/Surface.h"
#include "common/Twips.h"
#include "common/modHelp.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

frmAbout::frmAbout() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Deleted once closed, after closeEvent has emitted unloaded, so a later request for the box
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppInfo::caption());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(AppInfo::formFont());
    setAutoFillBackground(true);
    Surface::fix(this, Qt::white);
    // The box is 6900 by 5040 twips. Every geometry below is also given in twips and goes through
    // the same conversion, so all positions share one scale.
    setFixedSize(Twips::toPixels(6900), Twips::toPixels(5040));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The icon is drawn at the picture's own 960-twip size, so it fills its square.
    Picture1->setPixmap(AppIcon::pixmap(Twips::toPixels(960)));
    Picture1->setGeometry(Twips::rect(240, 240, 960, 960));
    Picture1->setAccessibleName(tr("Lotuswheel picture"));

    Label2 = new QLabel(AppInfo::caption(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(AppInfo::formFont(12));
    Label2->setGeometry(Twips::rect(1440, 300, 5220, 405));

    // The run of spaces wraps the label, which sets the last sentence apart.
    Label1 = new QLabel(
        QStringLiteral("Lotuswheel is all about getting your self closer to your spiritual soul. "
                       "Each chakra has its own importance in our lives, and must be well "
                       "balanced. Well balanced chakras mean a balanced life.") +
            QString(101, QLatin1Char(' ')) +
            QStringLiteral("The software is compatible on all windows OS and requires typical "
                           "minimum PC configuration to run."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text, so the description is never interpreted as rich text.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(Twips::rect(1440, 840, 5220, 1740));

    auto *Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(Twips::rect(240, 2700, 6420, 30));

    Label3 = new QLabel(tr("Would you like Lotuswheel under your own name and brand, to offer "
                           "to the visitors of your web site?"),
                        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setGeometry(Twips::rect(240, 2880, 6420, 600));

    lblCoBrand = new ClickableLabel(QStringLiteral("Click here for more details."), this);
    lblCoBrand->setObjectName(QStringLiteral("lblCoBrand"));
    lblCoBrand->setGeometry(Twips::rect(240, 3540, 6420, 270));
    connect(lblCoBrand, &ClickableLabel::clicked, this, [] { modHelp::OpenFullBrandPage(); });

    lblHomePage =
        new ClickableLabel(tr("Meet other users at %1").arg(modHelp::homePage().toString()), this);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
    lblHomePage->setGeometry(Twips::rect(240, 3900, 6420, 270));
    connect(lblHomePage, &ClickableLabel::clicked, this, [] { modHelp::OpenHomePage(); });

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Twips::rect(5400, 4380, 1260, 435));
    // Default and auto-default, so Enter in the box presses OK.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    // Tab runs from OK to the brand link, then to the home page link.
    setTabOrder(cmdOK, lblCoBrand);
    setTabOrder(lblCoBrand, lblHomePage);
    cmdOK->setFocus();

    // The box is fitted to the screen and then centred on the primary screen's available area.
    // With no primary screen, it stays wherever the window system places it.
    FormParts::fitToScreen(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmAbout::cmdOK_Click()
{
    // close() sends the close event, so every way out of the box reaches closeEvent and emits
    // unloaded.
    close();
}

void frmAbout::reject()
{
    // Rejection is routed through cmdOK_Click instead of QDialog's own reject, so the box always
    // leaves by close() and its close event.
    cmdOK_Click();
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    // Unloading hides the box, which also ends a modal exec().
    emit unloaded();
    // Always accepted: nothing here can keep the box open.
    event->accept();
}
