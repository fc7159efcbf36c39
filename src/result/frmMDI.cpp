#include "frmMDI.h"

#include "common/AppInfo.h"
#include "common/ClickableLabel.h"
#include "common/Surface.h"
#include "common/Twips.h"
#include "common/WindowContext.h"
#include "common/modHelp.h"
#include "frmResult.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

namespace {
constexpr double ButtonWidth = 1290;
constexpr double RightMargin = 300;

QPushButton *button(const QString &caption, const char *name, QWidget *strip, double top,
                    double height)
{
    auto *result = new QPushButton(caption, strip);
    result->setObjectName(QString::fromLatin1(name));
    result->setGeometry(Twips::rect(0, top, ButtonWidth, height));
    return result;
}

// Moves a button's left edge, keeping its top and size.
void setLeft(QWidget *widget, double twips)
{
    widget->move(Twips::toPixels(twips), widget->y());
}
} // namespace

frmMDI::frmMDI(const ResultContext &context) : QMainWindow(nullptr), m_context(context)
{
    setObjectName(QStringLiteral("frmMDI"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppInfo::caption());
    setFont(AppInfo::formFont());

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    picTop = new QWidget(client);
    picTop->setObjectName(QStringLiteral("picTop"));
    picTop->setFixedHeight(Twips::toPixels(1035));
    // Below the top strip, the result view and the bottom strip scroll together when the frame
    // is too short to show the result text readably; the top strip's commands stay in view.
    m_lowerArea = new QScrollArea(client);
    m_lowerArea->setObjectName(QStringLiteral("lowerArea"));
    m_lowerArea->setFrameShape(QFrame::NoFrame);
    m_lowerArea->setFocusPolicy(Qt::NoFocus);
    m_lowerArea->setWidgetResizable(true);
    auto *lower = new QWidget(m_lowerArea);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    m_viewArea = new QScrollArea(lower);
    m_viewArea->setObjectName(QStringLiteral("mdiClient"));
    m_viewArea->setFrameShape(QFrame::NoFrame);
    m_viewArea->setFocusPolicy(Qt::NoFocus); // the result text inside takes the focus
    m_viewArea->setAccessibleName(tr("Result"));
    m_viewArea->setWidgetResizable(false);
    m_viewArea->setBackgroundRole(QPalette::Base);
    Surface::fix(m_viewArea, Qt::white); // white round the result view, as the view itself
    picBottom = new QWidget(lower);
    picBottom->setObjectName(QStringLiteral("picBottom"));
    picBottom->setFixedHeight(Twips::toPixels(645));
    lowerLayout->addWidget(m_viewArea, 1);
    lowerLayout->addWidget(picBottom);
    m_lowerArea->setWidget(lower);
    layout->addWidget(picTop);
    layout->addWidget(m_lowerArea, 1);

    // The promotion frame is taller than the strip, as designed; its labels sit in the part
    // that shows.
    promotions = FormParts::addPromotionLabels(picBottom, 0, 0, 9195);
    promotions.lblCobrand->setGeometry(Twips::rect(120, 60, 8955, 270));
    promotions.lblFullBrand->setGeometry(Twips::rect(120, 345, 8955, 270));
    cmdExit = button(QStringLiteral("E&xit"), "cmdExit", picBottom, 90, 465);

    cmdDonate = button(QStringLiteral("&Donate"), "cmdDonate", picTop, 540, 375);
    QFont bold = cmdDonate->font();
    bold.setBold(true);
    cmdDonate->setFont(bold);
    cmdStart = button(QStringLiteral("&Start Again"), "cmdStart", picTop, 120, 375);
    cmdSave = button(QStringLiteral("&Save"), "cmdSave", picTop, 120, 795);

    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSave = mnuFile->addAction(QStringLiteral("Save &As"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileSep1"));
    mnuStart = mnuFile->addAction(QStringLiteral("&Start Again"));
    mnuStart->setObjectName(QStringLiteral("mnuStart"));
    mnuHistory = mnuFile->addAction(tr("&History..."));
    mnuHistory->setObjectName(QStringLiteral("mnuHistory"));
    connect(mnuHistory, &QAction::triggered, this, &frmMDI::historyAsked);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileSep2"));
    mnuExit = mnuFile->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    help = FormParts::addHelpMenu(menuBar(), m_context.window.showAbout,
                                  QStringLiteral("&Visit Us Online"),
                                  QStringLiteral("Check for Software &Update"));

    connect(cmdStart, &QPushButton::clicked, this, &frmMDI::mnuStart_Click);
    connect(mnuStart, &QAction::triggered, this, &frmMDI::mnuStart_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMDI::mnuExit_Click);
    connect(mnuExit, &QAction::triggered, this, &frmMDI::mnuExit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmMDI::cmdSave_Click);
    connect(mnuSave, &QAction::triggered, this, &frmMDI::cmdSave_Click);
    connect(cmdDonate, &QPushButton::clicked, this, [] { modHelp::OpenDonationPage(); });

    setTabOrder(cmdStart, cmdSave);
    setTabOrder(cmdSave, cmdDonate);
    setTabOrder(cmdDonate, cmdExit);

    resize(Twips::toPixels(11880), Twips::toPixels(7350) + menuBar()->sizeHint().height());
}

void frmMDI::openMaximized()
{
    // Without a window manager nothing would enlarge the window; fill the screen first.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    QMainWindow::showMaximized();
}

void frmMDI::adoptView(frmResult *view)
{
    m_viewArea->setWidget(view);
}

frmResult *frmMDI::resultView() const
{
    return qobject_cast<frmResult *>(m_viewArea->widget());
}

void frmMDI::MDIForm_Resize()
{
    // The frame's outer size, borders, title and menu bar included. A step whose result the
    // window system would reject (a negative height) is skipped; the next one still runs.
    const double w = Twips::fromPixels(frameGeometry().width());
    const double h = Twips::fromPixels(frameGeometry().height());
    if (frmResult *view = resultView()) {
        if (h - 2500 >= 0)
            view->setHeightInTwips(h - 2500);
        const double rtbHeight = view->heightInTwips() - view->rtbTopInTwips() - 500;
        if (rtbHeight >= 0)
            view->setRtbHeightInTwips(rtbHeight);
        keepTextReadable(*view);
    }
    setLeft(cmdExit, w - ButtonWidth - RightMargin);
    setLeft(cmdStart, w - ButtonWidth - RightMargin);
    setLeft(cmdSave, Twips::fromPixels(cmdStart->x()) - ButtonWidth - RightMargin);
    setLeft(cmdDonate, w - ButtonWidth - RightMargin);
}

void frmMDI::keepTextReadable(frmResult &view)
{
    // The rule above suits screens as tall as the design; on a smaller one it leaves the text
    // box a line or two high, or out of view altogether. The box keeps a readable height then
    // and the view grows to hold it; the whole view stays in its area, so that it is the part
    // below the top strip that scrolls.
    const double least = leastTextHeight(view);
    if (view.rtbHeightInTwips() < least)
        view.setRtbHeightInTwips(least);
    const double holdsBox = view.rtbTopInTwips() + view.rtbHeightInTwips() + 500;
    const bool raised = view.heightInTwips() < holdsBox;
    if (raised)
        view.setHeightInTwips(holdsBox);
    m_viewArea->setMinimumSize(raised ? view.size() : QSize(0, 0));
}

double frmMDI::leastTextHeight(const frmResult &view) const
{
    // Twelve lines, or as many as the screen has room for below everything above the box
    // with the frame filling the screen, but never fewer than eight. The box lays its lines
    // out whole pixels apart, the font's spacing rounded up.
    const int line = qCeil(QFontMetricsF(view.RTB->font()).lineSpacing());
    int room = screen()->availableGeometry().height() - (frameGeometry().height() - height()) -
               menuBar()->height() - picTop->height() - Twips::toPixels(view.rtbTopInTwips() + 500);
    if (view.width() > width()) // the view then scrolls sideways, under a scroll bar
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return Twips::fromPixels(qBound(8, room / line, 12) * line);
}

void frmMDI::MDIForm_Activate()
{
    // Show the result from its beginning whenever the frame comes back to the front.
    if (frmResult *view = resultView()) {
        QTextCursor cursor = view->RTB->textCursor();
        cursor.setPosition(0);
        view->RTB->setTextCursor(cursor);
    }
}

void frmMDI::mnuStart_Click()
{
    emit startAgain();
}

void frmMDI::mnuExit_Click()
{
    emit leaving();
    close();
}

void frmMDI::cmdSave_Click()
{
    // A click already on its way to Exit or Start Again (a button's access key animates it)
    // can unload the frame while the document window is open.
    const QPointer<frmMDI> frame(this);
    emit saveAsked(); // returns once the modal document window is unloaded
    // Coming back from the modal window activates the frame again.
    if (frame)
        MDIForm_Activate();
}

void frmMDI::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void frmMDI::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        MDIForm_Activate();
}

void frmMDI::closeEvent(QCloseEvent *event)
{
    // The child windows go with the frame; then every tally is cleared and the farewell form
    // appears. The unload is never cancelled.
    if (frmResult *view = resultView())
        view->close();
    m_context.intChakraScores.fill(0);
    emit leaving();
    emit unloaded();
    event->accept();
}
