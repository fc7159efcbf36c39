// The result stage on screen: the result run after the last answer, the result view with its
// chart and text, and the frame window around it.

#include "BarHeights.h"
#include "Fakes.h"
#include "common/Twips.h"
#include "app/frmFarewell.h"
#include "result/frmMDI.h"
#include "document/frmSave.h"
#include "result/BarChart.h"
#include "result/frmResult.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>

namespace {
// Starts a run of the ticked chakras and answers it in the wizard: for each chakra, the first
// keyed[c] of its questions (in asked order) get their keyed answer, the rest the opposite.
// The last answer is given with the button, or with File > Next when byMenu is set.
void answerRun(ProgramFixture &f, const QList<int> &keyed, bool byMenu = false)
{
    // Ticks every chakra whose count is not negative on the selection form and starts the run; the
    // selection form is deleted once the click has opened the wizard.
    frmMain *main = f.program->form<frmMain>();
    main->show();
    for (int c = 0; c < 7; ++c)
        main->chkChakras[c]->setChecked(keyed[c] >= 0);
    QTest::mouseClick(main->cmdTest, Qt::LeftButton);
    delete main;

    // The wizard must be loaded by now; a failing QVERIFY returns only from this helper, and the
    // calling test then fails on its own checks.
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    QVERIFY(wizard);
    modChakra &chakra = f.program->chakra();
    const int n = chakra.questionCount();
    // given counts, per chakra, how many of its questions have been answered so far.
    QList<int> given(7, 0);
    for (int p = 0; p < n; ++p) {
        // Dividing the stored index by 8 gives the chakra of the question asked at position p; for
        // example, 27 belongs to chakra 3, Heart.
        const int c = chakra.intQuestionOrder[p] / 8;
        const bool keyedYes = chakra.strAskedAnswerKeys[p] == QLatin1String("Yes");
        // The first keyed[c] answers for a chakra match their key; the post-increment counts this
        // question only after the comparison.
        const bool matching = given[c]++ < keyed[c];
        // Picks option 0 when keyedYes and matching agree and option 1 when they differ, so a
        // No-keyed question that should match gets option 1.
        wizard->optAnswer[keyedYes == matching ? 0 : 1]->click();
        if (p == n - 1 && byMenu)
            wizard->mnuNext->trigger();
        else
            QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
    }
    delete wizard;
}

// Converts a bar's twips geometry into the pixel rectangle its widget should have, using that
// chakra's left edge and the common bar width.
QRect barRect(int chakra, double top, double height)
{
    return Twips::rect(BarChart::Bars[chakra].left, top, BarChart::BarWidth, height);
}
} // namespace

class ResultStageTest final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after each test function, so every test must hide or delete each
    // window it showed or this check fails.
    void cleanup();

    void resultRun_followsTheLastAnswer_data();
    void resultRun_followsTheLastAnswer();
    void resultRun_textAndChartOfTheRun();

    void chart_barsForTallies_data();
    void chart_barsForTallies();

    void frame_layoutRule_data();
    void frame_layoutRule();
    void frame_startAgainLeavesOnlyAFreshSelectionForm();
    void frame_leavingShowsOnlyTheFarewell_data();
    void frame_leavingShowsOnlyTheFarewell();
    void frame_menusAndButtons();
    void frame_activationPutsTheCaretAtTheStart();
    void frame_saveOpensTheDocumentModally_data();
    void frame_saveOpensTheDocumentModally();
    void frame_exitWhileTheDocumentIsOpen();
};

void ResultStageTest::cleanup()
{
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void ResultStageTest::resultRun_followsTheLastAnswer_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Next button: the result only") << false;
    QTest::newRow("File > Next: the result and the farewell form") << true;
}

// Gives Root alone five matching answers, then expects the wizard to be unloaded and the maximised
// frame to hold the result view at the origin, 11500 twips wide, in its view area.
void ResultStageTest::resultRun_followsTheLastAnswer()
{
    QFETCH(bool, byMenu);
    ProgramFixture f;
    answerRun(f, {5, -1, -1, -1, -1, -1, -1}, byMenu);

    QVERIFY(!f.program->forms().loaded<frmQuestions>());
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    frmResult *view = f.program->forms().loaded<frmResult>();
    QVERIFY(frame && view);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->windowState() & Qt::WindowMaximized);
    QVERIFY(view->isVisible());
    QCOMPARE(view->pos(), QPoint(0, 0));
    QCOMPARE(view->width(), Twips::toPixels(11500));
    QCOMPARE(frame->viewArea()->widget(), view);
    // Tallies has eight slots, and only Root's holds the five matching answers.
    QCOMPARE(f.program->intChakraScores(), (Tallies{5, 0, 0, 0, 0, 0, 0, 0}));

    frmFarewell *farewell = f.program->forms().loaded<frmFarewell>();
    QCOMPARE(farewell && farewell->isVisible(), byMenu);
    // Hiding the frame and the farewell form keeps cleanup's leak check from failing.
    frame->hide();
    if (farewell)
        farewell->hide();
}

void ResultStageTest::resultRun_textAndChartOfTheRun()
{
    ProgramFixture f;
    // With Root at 1, Heart at 4 and Crown at 8, the text shows UnderActive, Open and OverActive
    // sections in chakra order, and unticked chakras are absent.
    answerRun(f, {1, -1, -1, 4, -1, -1, 8});
    frmResult *view = f.program->forms().loaded<frmResult>();
    QVERIFY(view);
    const modChakra &chakra = f.program->chakra();

    const QString text = view->RTB->toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("Root Chakra (Muladhara)\n")));
    QVERIFY(text.contains(QStringLiteral("\nYour Root Chakra (Muladhara) is UnderActive\n")));
    QVERIFY(text.contains(QStringLiteral("\nYour Heart Chakra (Anahata) is Open\n")));
    QVERIFY(text.contains(QStringLiteral("\nYour Crown Chakra (Sahasrara) is OverActive\n")));
    QVERIFY(text.indexOf(QStringLiteral("Heart Chakra")) < text.indexOf(QStringLiteral("Crown Chakra")));
    QVERIFY(!text.contains(QStringLiteral("Sacral Chakra")));
    // The questions follow in the order they were asked, each with its answer.
    QString questions = QStringLiteral("Questions-Answers\n\n");
    // Each asked question is followed by its answer and a blank line, so the plain text ends in a
    // double newline.
    for (int p = 0; p < chakra.questionCount(); ++p)
        questions += chakra.strAskedQuestions[p] + QLatin1Char('\n') + chakra.strAnswers[p] + QStringLiteral("\n\n");
    QVERIFY(text.endsWith(questions));
    QVERIFY(view->RTB->isReadOnly());

    // Bars for the non-zero tallies only: Root at 12 percent, Heart at half, Crown full.
    const QList<bool> visible{true, false, false, true, false, false, true};
    for (int c = 0; c < 7; ++c)
        QCOMPARE(view->lblCurve[c]->isVisible(), visible[c]);
    QCOMPARE(view->lblCurve[0]->accessibleName(), QStringLiteral("Root: 1 of 8, UnderActive"));
    // Crown at 8 of 8 gets the full height of 1995 with its top at 750, so its bottom lands on
    // 2745.
    QCOMPARE(view->lblCurve[6]->geometry(), barRect(6, 750, 1995));
    // What the user sees: each bar painted in its colour.
    const QImage picture = view->grab().toImage();
    const QMap<int, QColor> colours{{0, QColor(255, 0, 0)}, {3, QColor(0, 128, 0)},
                                    {6, QColor(154, 100, 236)}};
    for (int c : colours.keys()) {
        const QRect bar = view->lblCurve[c]->geometry();
        QCOMPARE(picture.pixelColor(bar.center()), colours[c]);
    }
    QCOMPARE(picture.pixelColor(view->lblChakra->geometry().topLeft() + QPoint(1, 1)),
             QColor(255, 192, 255));
    f.program->forms().loaded<frmMDI>()->hide();
}

void ResultStageTest::chart_barsForTallies_data()
{
    addBarRows();
}

// Every chakra gets the same tally from the shared bar rows, so each bar must match one height and
// top while keeping its own caption, place and colour.
void ResultStageTest::chart_barsForTallies()
{
    QFETCH(int, tally);
    QFETCH(bool, visible);
    QFETCH(double, height);
    QFETCH(double, top);
    // Every chakra's bar and caption in its own place, name and colour.
    const QStringList captions{"Root", "Sacral", "Navel", "Heart", "Throat", "Third Eye", "Crown"};
    const QList<QColor> colours{{255, 0, 0}, {255, 128, 0}, {255, 255, 0},  {0, 128, 0},
                                {0, 0, 255}, {68, 51, 164}, {154, 100, 236}};
    ProgramFixture f;
    frmResult *view = f.program->form<frmResult>();
    f.program->form<frmMDI>()->show();
    Tallies tallies{};
    // Only the seven chakra slots get the tally; slot 7 stays 0.
    std::fill(tallies.begin(), tallies.begin() + 7, qint16(tally));
    view->drawChart(tallies);
    const QImage picture = view->grab().toImage();
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(view->lblCaptions[c]->text(), captions[c]);
        QCOMPARE(view->lblCurve[c]->isVisible(), visible);
        if (!visible) {
            // A hidden bar keeps the full-size rectangle at top 750 with height 1995.
            QCOMPARE(view->lblCurve[c]->geometry(), barRect(c, 750, 1995));
            continue;
        }
        // barHeight and barTop hold the exact twips values; they are checked before the rounded
        // pixel rectangle.
        QCOMPARE(view->barHeight[c], height);
        QCOMPARE(view->barTop[c], top);
        const QRect bar = view->lblCurve[c]->geometry();
        QCOMPARE(bar, barRect(c, top, height));
        QCOMPARE(picture.pixelColor(bar.center()), colours[c]);
    }
    f.program->forms().loaded<frmMDI>()->hide();
}

// Expected positions in twips for each outer frame size. Start, Donate and Exit sit 1590 in from
// the right edge (12000 - 1590 = 10410), and Save sits 3180 in (8820), which goes negative on the
// narrow row: 1800 - 3180 = -1380.
void ResultStageTest::frame_layoutRule_data()
{
    QTest::addColumn<int>("width");  // twips, outer size
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rightColumn");
    QTest::addColumn<int>("saveLeft");
    QTest::addColumn<int>("viewHeight"); // -1: as tall as the text box needs
    QTest::addColumn<int>("rtbHeight");  // -1: twelve lines of its font, the least it keeps
    // In the first two rows the view is the outer height less 2500 (9900 - 2500 = 7400), and it
    // holds the box's top at 3510, the text box, and 500 below it: 3510 + 3390 + 500 = 7400.
    QTest::newRow("12000 x 9900") << 12000 << 9900 << 10410 << 8820 << 7400 << 3390;
    QTest::newRow("15000 x 12000") << 15000 << 12000 << 13410 << 11820 << 9500 << 5490;
    // Where the rule would leave fewer than twelve lines of text, or none in view, the box
    // keeps twelve and the view grows to hold it, on a screen with room for them.
    QTest::newRow("12000 x 9000: the text box keeps twelve lines")
        << 12000 << 9000 << 10410 << 8820 << -1 << -1;
    QTest::newRow("short: the view holds the text box")
        << 12000 << 5250 << 10410 << 8820 << -1 << -1;
    QTest::newRow("narrow: buttons move out to the left")
        << 1800 << 3300 << 210 << -1380 << -1 << -1;
}

void ResultStageTest::frame_layoutRule()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rightColumn);
    QFETCH(int, saveLeft);
    QFETCH(int, viewHeight);
    QFETCH(int, rtbHeight);
    ProgramFixture f;
    frmResult *view = f.program->form<frmResult>();
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    frame->show();
    frame->resize(Twips::toPixels(11000), Twips::toPixels(8000)); // a known state first
    // Lines are laid out whole pixels apart.
    const int twelveLines = 12 * qCeil(QFontMetricsF(view->RTB->font()).lineSpacing());
    QVERIFY(frame->screen()->availableGeometry().height() >= 800); // room for twelve lines

    // The rule works on the outer size, borders and menu bar included.
    const QSize outer(Twips::toPixels(width), Twips::toPixels(height));
    // Subtracting the frame's decorations from the wanted outer size gives the client size to
    // request.
    frame->resize(outer - (frame->frameGeometry().size() - frame->size()));
    // QTRY_COMPARE waits, because the window system may apply the resize after the call returns.
    QTRY_COMPARE(frame->frameGeometry().size(), outer);
    QCOMPARE(frame->cmdStart->x(), Twips::toPixels(rightColumn));
    QCOMPARE(frame->cmdDonate->x(), Twips::toPixels(rightColumn));
    QCOMPARE(frame->cmdExit->x(), Twips::toPixels(rightColumn));
    QCOMPARE(frame->cmdSave->x(), Twips::toPixels(saveLeft));
    QCOMPARE(frame->cmdStart->y(), Twips::toPixels(120));
    QCOMPARE(frame->cmdDonate->y(), Twips::toPixels(540));
    QCOMPARE(frame->cmdSave->height(), Twips::toPixels(795));
    // When a row gives -1, the box is twelve whole-pixel lines tall and the view height is 3510
    // plus the box converted back to twips plus 500.
    QCOMPARE(view->RTB->height(), rtbHeight < 0 ? twelveLines : Twips::toPixels(rtbHeight));
    QCOMPARE(view->heightInTwips(),
             viewHeight < 0 ? 3510 + Twips::fromPixels(twelveLines) + 500 : viewHeight);
    QCOMPARE(view->RTB->y(), Twips::toPixels(3510));
    frame->hide();
}

// After Start Again, the only visible window must be a fresh selection form with no box ticked;
// the frame and view must be unloaded, the scores cleared, and the endings count left at 0.
void ResultStageTest::frame_startAgainLeavesOnlyAFreshSelectionForm()
{
    ProgramFixture f;
    answerRun(f, {-1, 3, 6, -1, -1, -1, -1});
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    QVERIFY(frame);
    const auto order = f.program->chakra().intQuestionOrder;
    QTest::mouseClick(frame->cmdStart, Qt::LeftButton);

    frmMain *main = f.program->forms().loaded<frmMain>();
    QVERIFY(main && main->isVisible());
    for (QCheckBox *box : main->chkChakras)
        QVERIFY(!box->isChecked());
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *>{main});
    QVERIFY(!f.program->forms().loaded<frmMDI>());
    QVERIFY(!f.program->forms().loaded<frmResult>());
    QCOMPARE(f.program->intChakraScores(), (Tallies{}));
    frmFarewell *farewell = f.program->forms().loaded<frmFarewell>();
    QVERIFY(farewell && !farewell->isVisible()); // shown by the unload, hidden again
    QCOMPARE(f.endings, 0);
    QCOMPARE(f.program->chakra().intQuestionOrder, order); // the run itself is left alone
    delete frame;
    main->hide();
}

void ResultStageTest::frame_leavingShowsOnlyTheFarewell_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Exit button") << "button";
    QTest::newRow("File > Exit") << "menu";
    QTest::newRow("close box") << "close";
}

// All three ways of leaving must end the same way: only the farewell form on screen, the frame and
// view unloaded, the scores cleared, and endings still 0.
void ResultStageTest::frame_leavingShowsOnlyTheFarewell()
{
    QFETCH(QString, way);
    ProgramFixture f;
    answerRun(f, {2, -1, -1, -1, -1, -1, -1});
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    if (way == QLatin1String("button"))
        QTest::mouseClick(frame->cmdExit, Qt::LeftButton);
    else if (way == QLatin1String("menu"))
        frame->mnuExit->trigger();
    else
        QVERIFY(frame->close());

    frmFarewell *farewell = f.program->forms().loaded<frmFarewell>();
    QVERIFY(farewell);
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *>{farewell});
    QVERIFY(!f.program->forms().loaded<frmMDI>());
    QVERIFY(!f.program->forms().loaded<frmResult>());
    QCOMPARE(f.program->intChakraScores(), (Tallies{}));
    QCOMPARE(f.endings, 0);
    delete frame;
    farewell->hide();
}

// Checks the menu bar texts with their ampersand mnemonics, separators shown as "-", the button
// captions, the heights of the two strips in twips, and the window title.
void ResultStageTest::frame_menusAndButtons()
{
    ProgramFixture f;
    frmMDI *frame = f.program->form<frmMDI>();
    QStringList bar;
    for (QAction *action : frame->menuBar()->actions())
        bar << action->text();
    QCOMPARE(bar, (QStringList{"&File", "&Help", "&Donate", "Make Money &Online"}));
    const auto items = [](QMenu *menu) {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    QCOMPARE(items(frame->menuBar()->actions()[0]->menu()),
             (QStringList{"Save &As", "-", "&Start Again", "&History...", "-", "&Exit"}));
    QCOMPARE(items(frame->menuBar()->actions()[1]->menu()),
             (QStringList{"&Online Help", "&Visit Us Online", "-", "Check for Software &Update",
                          "-", "&About Software"}));
    QCOMPARE(frame->cmdExit->text(), QStringLiteral("E&xit"));
    QCOMPARE(frame->cmdStart->text(), QStringLiteral("&Start Again"));
    QCOMPARE(frame->cmdSave->text(), QStringLiteral("&Save"));
    QCOMPARE(frame->cmdDonate->text(), QStringLiteral("&Donate"));
    QVERIFY(frame->cmdDonate->font().bold());
    QCOMPARE(frame->picTop->height(), Twips::toPixels(1035));
    QCOMPARE(frame->picBottom->height(), Twips::toPixels(645));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Lotuswheel v1.95"));
}

void ResultStageTest::frame_activationPutsTheCaretAtTheStart()
{
    ProgramFixture f;
    answerRun(f, {4, -1, -1, -1, -1, -1, -1});
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    frmResult *view = f.program->forms().loaded<frmResult>();
    QTextCursor end = view->RTB->textCursor();
    end.movePosition(QTextCursor::End);
    view->RTB->setTextCursor(end);
    // The result text must not be empty, or a caret at position 0 would prove nothing.
    QVERIFY(view->RTB->textCursor().position() > 0);
    QApplication::setActiveWindow(f.program->form<frmFarewell>());
    f.program->form<frmFarewell>()->show();
    // Activating another window and then the frame again must move the caret back to position 0;
    // QTRY_COMPARE waits for the activation to be handled.
    QApplication::setActiveWindow(frame);
    QTRY_COMPARE(view->RTB->textCursor().position(), 0);
    frame->hide();
    f.program->forms().loaded<frmFarewell>()->hide();
}

void ResultStageTest::frame_saveOpensTheDocumentModally_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Save button") << false;
    QTest::newRow("File > Save As") << true;
}

void ResultStageTest::frame_saveOpensTheDocumentModally()
{
    QFETCH(bool, byMenu);
    ProgramFixture f;
    answerRun(f, {6, -1, -1, -1, -1, -1, -1});
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    frmResult *view = f.program->forms().loaded<frmResult>();
    QTextCursor end = view->RTB->textCursor();
    end.movePosition(QTextCursor::End);
    view->RTB->setTextCursor(end);

    // What is up is noted from a timer and then closed whatever it is, so that the checks
    // come once the modal loop has returned instead of leaving a failing test inside it.
    QString seen;
    bool showsTheResult = false;
    // The lambda captures seen and showsTheResult by reference; both outlive it, because the modal
    // loop ends before this function returns.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // With no modal widget up, seen stays empty and the compare after the click fails.
        if (!modal)
            return;
        seen = modal->objectName();
        if (auto *document = qobject_cast<frmSave *>(modal)) {
            showsTheResult = document->RTB->toPlainText().contains(
                QStringLiteral("Your Root Chakra (Muladhara) is OverActive"));
        }
        modal->close();
    });
    if (byMenu)
        frame->mnuSave->trigger();
    else
        QTest::mouseClick(frame->cmdSave, Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("frmSave"));
    // Root at 6 of 8 reads OverActive, and the document must show that line.
    QVERIFY(showsTheResult);
    QVERIFY(!f.program->forms().loaded<frmSave>());
    // The caret moved to the end above must be back at the start once the document window is
    // closed.
    QCOMPARE(view->RTB->textCursor().position(), 0);
    QVERIFY(frame->isVisible());
    frame->hide();
}

void ResultStageTest::frame_exitWhileTheDocumentIsOpen()
{
    // Alt+X animates the Exit click for a moment; a click on Save in that moment opens the
    // document window, and the Exit click lands while it is up, unloading the frame under it.
    ProgramFixture f;
    answerRun(f, {3, -1, -1, -1, -1, -1, -1});
    // The QPointer becomes null if the frame is destroyed while the document window is up.
    QPointer<frmMDI> frame = f.program->forms().loaded<frmMDI>();
    frame->cmdExit->animateClick();
    // After 500 ms this closes the document window if it is still up, so the modal loop cannot
    // hold the test forever.
    QTimer::singleShot(500, this, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QTest::mouseClick(frame->cmdSave, Qt::LeftButton);
    // QTRY_VERIFY waits for the animated Exit click to land and unload the frame.
    QTRY_VERIFY(!f.program->forms().loaded<frmMDI>());
    frmFarewell *farewell = f.program->forms().loaded<frmFarewell>();
    QVERIFY(farewell && farewell->isVisible());
    QCOMPARE(f.program->intChakraScores(), (Tallies{}));
    farewell->hide();
    // Deleting through the QPointer does nothing if the frame was already destroyed, because it
    // then yields a null pointer.
    delete frame.data();
}

// QTEST_MAIN creates the main function for this test class; the moc include supplies the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(ResultStageTest)
#include "tst_result_stage.moc"
#include "run/Tallies.h"
