/*
 * Builds the selection form and turns its ticks into a new test run. Every widget is placed in
 * twips on a fixed-size client area. START TEST hands the ticked boxes to modChakra, draws the
 * question order while letting pending input through, then emits runStarted. While that draw runs,
 * m_drawing makes every command of the form, and its close, do nothing. closeEvent uses
 * m_cmdTestDown to tell a close made inside the START TEST click from one by Exit or the close
 * box, and only the latter emits leaving.
 */
#include "frmMain.h"

#include "common/AppInfo.h"
#include "common/ClickableLabel.h"
#include "common/Prompts.h"
#include "common/RandomSource.h"
#include "common/Twips.h"
#include "common/WindowContext.h"
#include "common/modHelp.h"
#include "run/modChakra.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {
// The top-left corner of a chakra check box, in twips; each box's width and height are set to 3315
// by 345 in the constructor.
struct BoxPlace
{
    int left;
    int top;
};

// Root, Sacral and Navel on the left, Throat, Third Eye and Crown on the right, Heart
// centred below both; the Index, not the place, says which chakra a box stands for.
constexpr BoxPlace boxPlaces[modChakra::ChakraCount] = {
    {1350, 2280}, {1350, 2700}, {1350, 3120}, {3195, 3570},
    {4890, 2280}, {4890, 2700}, {4890, 3120},
};

// Only the middle sentence goes through tr. The pieces are joined by a space and a newline, and
// the label shows plain text, so the newline starts a new line on screen.
QString introText()
{
    return QStringLiteral(
               "The Seven Chakras are as seen below. This test will help you in determining how "
               "active or inactive your Chakras are. All you need to do is answer the questions "
               "truthfully and to the best of your ability. Taking this test on a regular basis "
               "and taking time to take appropriate steps to activate your chakras will help you "
               "develop your inner self and lead a happy and more fruitful life.") +
           QLatin1Char(' ') +
           QObject::tr("You are welcome to share your experience on our discussion board.") +
           QLatin1Char('\n') +
           QStringLiteral("There are 8 Questions for each Chakra. You can take the test "
                          "individually or in any combination you feel comfortable.");
}
} // namespace

// The client area has a fixed size of 9540 by 6420 twips; adjustSize and fitToScreen at the end
// fit the window around it. WA_DeleteOnClose deletes the form once a close is accepted.
frmMain::frmMain(const QuizContext &context) : QMainWindow(nullptr), m_context(context)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppInfo::caption());
    setFont(AppInfo::formFont());

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    client->setFixedSize(Twips::toPixels(9540), Twips::toPixels(6420));

    lblIntro = new QLabel(client);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setTextFormat(Qt::PlainText);
    lblIntro->setText(introText());
    lblIntro->setWordWrap(true);
    lblIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblIntro->setGeometry(Twips::rect(240, 120, 9060, 2100));

    // Boxes are made in chakra index order, so chkChakras[c] is the tick that cmdTest_Click passes
    // as ticked[c].
    for (int c = 0; c < modChakra::ChakraCount; ++c) {
        auto *box = new QCheckBox(ChakraTable::name(c), client);
        box->setObjectName(QStringLiteral("chkChakras_%1").arg(c));
        box->setGeometry(Twips::rect(boxPlaces[c].left, boxPlaces[c].top, 3315, 345));
        chkChakras.append(box);
    }

    cmdTest = new QPushButton(QStringLiteral("START TEST"), client);
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    cmdTest->setGeometry(Twips::rect(2160, 4170, 2175, 495));
    QFont bold = cmdTest->font();
    bold.setBold(true);
    cmdTest->setFont(bold);
    // The rollback puts the flag back to false when cmdTest_Click returns, so a later Exit or
    // close box emits leaving again.
    connect(cmdTest, &QPushButton::clicked, this, [this] {
        // The unload that START TEST causes must know that the button is being pressed.
        const QScopedValueRollback<bool> pressed(m_cmdTestDown, true);
        cmdTest_Click();
    });

    cmdNav1 = new QPushButton(QStringLiteral("Exit"), client);
    cmdNav1->setObjectName(QStringLiteral("cmdNav_1"));
    cmdNav1->setGeometry(Twips::rect(4500, 4170, 1335, 495));
    connect(cmdNav1, &QPushButton::clicked, this, &frmMain::mnuExit_Click);

    Command3 = new QPushButton(QStringLiteral("Donate"), client);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(Twips::rect(6000, 4170, 1335, 495));
    // Donate, History and the help menu items are ignored during the draw, because processEvents
    // can deliver their clicks before the run is built.
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (!m_drawing)
            modHelp::OpenDonationPage();
    });

    Label61 = FormParts::addDiscussionLabel(client, 240, 4860, 9060);
    promotions = FormParts::addPromotionLabels(client, 240, 5280, 9060);

    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuHistory = mnuFile->addAction(tr("&History..."));
    mnuHistory->setObjectName(QStringLiteral("mnuHistory"));
    connect(mnuHistory, &QAction::triggered, this, [this] {
        if (!m_drawing)
            emit historyAsked();
    });
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    help = FormParts::addHelpMenu(
        menuBar(), m_context.window.showAbout, QStringLiteral("&Visit Us Online"),
        QStringLiteral("Check for Software &Update"), [this] { return m_drawing; });

    // Tab order follows the Index of the boxes, then the buttons and the links.
    QList<QWidget *> tabOrder(chkChakras.cbegin(), chkChakras.cend());
    tabOrder << cmdTest << cmdNav1 << Command3 << Label61 << promotions.lblCobrand
             << promotions.lblFullBrand;
    // Each call places the widget after the one before it, chaining the list from the first box to
    // the last link.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    chkChakras.constFirst()->setFocus();
    adjustSize();
    FormParts::fitToScreen(this);
}

void frmMain::cmdTest_Click()
{
    if (m_drawing)
        return; // a second START TEST while the first is still drawing
    modChakra &chakra = m_context.chakra;
    std::array<bool, modChakra::ChakraCount> ticked{};
    for (int c = 0; c < modChakra::ChakraCount; ++c)
        ticked[c] = chkChakras[c]->isChecked();
    // When selectChakras returns false, a message is shown and nothing is drawn; the form stays
    // open.
    if (!chakra.selectChakras(ticked)) {
        m_context.window.prompts.MsgBox(QStringLiteral("Please Select at least One Chakras"),
                                        Prompts::Information);
        return;
    }

    // Pending input is let through before every draw, so the window stays responsive; every
    // command of this form ignores it meanwhile, since the run is only half built.
    m_drawing = true;
    chakra.drawQuestionOrder(m_context.random, [] { QCoreApplication::processEvents(); });
    // Cleared before runStarted, so a handler of that signal can close the form; while the flag is
    // set, closeEvent ignores the close.
    m_drawing = false;

    emit runStarted();
}

void frmMain::mnuExit_Click()
{
    if (m_drawing)
        return;
    close();
}

// An accepted close always emits unloaded. leaving is emitted first only when the close does not
// come from inside the START TEST click.
void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_drawing) {
        event->ignore();
        return;
    }
    if (!m_cmdTestDown)
        emit leaving();
    emit unloaded();
    event->accept();
}
