// The quiz on screen: the selection form, starting a run, and the question wizard.

#include "Fakes.h"
#include "FinishedRun.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// Registers Ticks with Qt's meta-type system so that a QVariant, and with it a QTest data column,
// can hold one.
Q_DECLARE_METATYPE(Ticks)

namespace {

// A run of Root alone, asked in bank order: the draws 8, 1, 2, ..., 7 give the indexes 0..7
// (the one draw of N becomes index 0), and Root's list is questions 0..7. The wizard, or none
// when the draws did not give that order.
frmQuestions *wizardInBankOrder(ProgramFixture &f)
{
    // Queues eight draws for the fake random source; the draws feed the order of Root's eight
    // questions as the comment above traces.
    f.random.script({8, 1, 2, 3, 4, 5, 6, 7}, 8);
    // The mask selects chakras by bit, bit 0 being Root; each chakra c owns questions 8c to 8c+7,
    // so Root's are 0 to 7.
    f.drawRun(0b1);
    // Every scripted draw must have been used and the order must read 0..7 with a trailing 0 in
    // the ninth slot; on either mismatch the caller gets null and fails with its own message
    // instead of testing against an unknown order.
    if (!f.random.draws.isEmpty() ||
        asInts(f.program->chakra().intQuestionOrder) != QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 0})
        return nullptr;
    return f.program->form<frmQuestions>();
}

// Steps: n = "&Next >>" clicked, N = File > Next, b = "<< &Back", y/o/s = select Yes, No or
// Not Sure, e = Enter on the control with the focus.
void takeSteps(frmQuestions *wizard, const QString &steps)
{
    // Steps are separated by spaces and empty parts are skipped, so "" takes no step at all and "o
    // n" selects No, then clicks Next.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Any step other than n, N, b and e is looked up in "yos", so y, o and s give the answer
        // buttons 0, 1 and 2.
        if (step == QLatin1String("n"))
            QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
        else if (step == QLatin1String("N"))
            wizard->mnuNext->trigger();
        else if (step == QLatin1String("b"))
            QTest::mouseClick(wizard->cmdBack, Qt::LeftButton);
        else if (step == QLatin1String("e"))
            QTest::keyClick(wizard->focusWidget(), Qt::Key_Return);
        else
            wizard->optAnswer[QStringLiteral("yos").indexOf(step)]->click();
    }
}
} // namespace

// Each test builds its own ProgramFixture on the stack, so the program and its forms go away at
// the end of the function; cleanup then checks nothing is left on screen.
class QuizTest final : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after every test function and after every data row of a data-driven one.
    void cleanup();

    void startTest_noTickShowsTheMessageAndStays();
    void startTest_opensTheWizardAndUnloadsWithoutFarewell();
    void startTest_commandsDuringTheDrawDoNotTouchTheRun();
    // QTest feeds each row added by a _data slot to the slot of the same name, one run per row.
    void selectionForm_leavingShowsTheFarewell_data();
    void selectionForm_leavingShowsTheFarewell();
    void selectionForm_layoutAndTabOrder();

    void wizard_nextAndBack_data();
    void wizard_nextAndBack();
    void wizard_closingEarlyKeepsAnswersAndShowsFarewell();
    void wizard_layoutAndMenus();
    void wizard_answeredByKeysAlone();
    void wizard_controlsDescribeTheQuestionOnScreen_data();
    void wizard_controlsDescribeTheQuestionOnScreen();
};

void QuizTest::cleanup()
{
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

// With no chakra ticked, START TEST shows exactly one prompt and changes nothing else: the
// selection form stays loaded and visible and neither the wizard nor the farewell is loaded.
void QuizTest::startTest_noTickShowsTheMessageAndStays()
{
    ProgramFixture f;
    frmMain *form = f.program->form<frmMain>();
    form->show();
    QTest::mouseClick(form->cmdTest, Qt::LeftButton);
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.calls[0].text, QStringLiteral("Please Select at least One Chakras"));
    QCOMPARE(f.prompts.calls[0].style, 64);
    QCOMPARE(f.program->forms().loaded<frmMain>(), form);
    QVERIFY(form->isVisible());
    QVERIFY(!f.program->forms().loaded<frmQuestions>());
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
}

void QuizTest::startTest_opensTheWizardAndUnloadsWithoutFarewell()
{
    ProgramFixture f;
    frmMain *form = f.program->form<frmMain>();
    form->show();
    form->chkChakras[6]->setChecked(true); // Crown
    // As in wizardInBankOrder, a draw of 8 gives offset 0 and a draw d of 1..7 gives offset d, so
    // Crown's questions 48..55 come out as 48, 55, 54, ..., 49.
    f.random.script({8, 7, 6, 5, 4, 3, 2, 1}, 8);
    QTest::mouseClick(form->cmdTest, Qt::LeftButton);

    QVERIFY(f.prompts.calls.isEmpty());
    QVERIFY(!f.program->forms().loaded<frmMain>());
    QVERIFY(!form->isVisible());
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    QVERIFY(wizard && wizard->isVisible());
    QCOMPARE(asInts(f.program->chakra().intQuestionOrder),
             (QList<int>{48, 55, 54, 53, 52, 51, 50, 49, 0}));
    // The first question on screen is therefore question 48, the first of Crown's.
    QCOMPARE(wizard->txtQuestions->toPlainText(),
             QStringLiteral("Do you believe in spirituality?"));
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *>{wizard});
    delete form; // already unloaded; let it go now rather than at the next event loop
}

void QuizTest::startTest_commandsDuringTheDrawDoNotTouchTheRun()
{
    // Input that is pending when START TEST begins is processed while the order is drawn.
    // Each command must wait for, or ignore, the half-built run.
    ProgramFixture f;
    frmMain *form = f.program->form<frmMain>();
    form->show();
    form->chkChakras[0]->setChecked(true);

    int seenDuringDraw = 0;
    QString modalDuringDraw; // a modal window that came up, closed again so as not to hang
    // A zero-delay timer fires inside the event processing the draw does, so the lambda sees the
    // form mid-draw; seenDuringDraw proves it ran exactly once and isDrawing confirms the timing.
    QTimer::singleShot(0, form, [&] {
        ++seenDuringDraw;
        QVERIFY(form->isDrawing());
        // Queued behind the commands below, this closes any modal window they opened so a modal
        // loop cannot hang the test, and records its name so the test fails if one appeared.
        QTimer::singleShot(0, form, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                modalDuringDraw = modal->objectName();
                modal->close();
            }
        });
        form->cmdTest->click();         // a second START TEST
        form->cmdNav1->click();         // Exit
        form->mnuExit->trigger();       // File > Exit
        form->help.mnuAbout->trigger(); // would open a modal box in the middle of the draw
        form->help.mnuOnline->trigger();
        // close returning false means the close box is refused while the draw runs.
        QVERIFY(!form->close()); // the close box
    });
    QTest::mouseClick(form->cmdTest, Qt::LeftButton);

    QCOMPARE(seenDuringDraw, 1);
    QCOMPARE(modalDuringDraw, QString());
    QVERIFY(!f.program->forms().loaded<frmAbout>());
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
    QVERIFY(!f.program->forms().loaded<frmMain>());
    QVERIFY(f.program->forms().loaded<frmQuestions>());
    // A single seed shows the second START TEST did not start a second draw.
    QCOMPARE(f.random.seeds, 1);
    QCOMPARE(f.program->chakra().questionCount(), 8);
    // The random source is not scripted here, so only the set of drawn questions is known; sorting
    // lets the first eight be compared with Root's 0..7 whatever their order.
    QList<int> drawn = asInts(f.program->chakra().intQuestionOrder.first(8));
    std::sort(drawn.begin(), drawn.end());
    QCOMPARE(drawn, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    delete form;
}

void QuizTest::selectionForm_leavingShowsTheFarewell_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Exit button") << "button";
    QTest::newRow("File > Exit") << "menu";
    QTest::newRow("close box") << "close";
}

// Each of the three ways of leaving unloads the selection form and leaves only the farewell
// visible.
void QuizTest::selectionForm_leavingShowsTheFarewell()
{
    QFETCH(QString, way);
    ProgramFixture f;
    frmMain *form = f.program->form<frmMain>();
    form->show();
    if (way == QLatin1String("button"))
        QTest::mouseClick(form->cmdNav1, Qt::LeftButton);
    else if (way == QLatin1String("menu"))
        form->mnuExit->trigger();
    else
        form->close();
    QVERIFY(!f.program->forms().loaded<frmMain>());
    frmFarewell *farewell = f.program->forms().loaded<frmFarewell>();
    QVERIFY(farewell && farewell->isVisible());
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *>{farewell});
    QCOMPARE(f.endings, 0); // only dismissing the farewell form ends the program
    delete form;
}

void QuizTest::selectionForm_layoutAndTabOrder()
{
    ProgramFixture f;
    frmMain *form = f.program->form<frmMain>();
    const QStringList captions{"Root Chakra (Muladhara)",   "Sacral Chakra (Swadhisthanna)",
                               "Navel Chakra (Manipura)",   "Heart Chakra (Anahata)",
                               "Throat Chakra (Vishuddha)", "Third Eye Chakra (Ajna)",
                               "Crown Chakra (Sahasrara)"};
    // Geometries are in pixels relative to the form; the fourth box, Heart, sits alone on a fourth
    // row.
    const QList<QRect> places{{90, 152, 221, 23},  {90, 180, 221, 23},  {90, 208, 221, 23},
                              {213, 238, 221, 23}, {326, 152, 221, 23}, {326, 180, 221, 23},
                              {326, 208, 221, 23}};
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(form->chkChakras[c]->text(), captions[c]);
        QCOMPARE(form->chkChakras[c]->geometry(), places[c]);
        QVERIFY(!form->chkChakras[c]->isChecked());
        // The focus chain must run from each chakra box to the next, and below from Crown on to
        // START TEST.
        if (c > 0)
            QCOMPARE(form->chkChakras[c - 1]->nextInFocusChain(), form->chkChakras[c]);
    }
    QCOMPARE(form->windowTitle(), QStringLiteral("Lotuswheel v1.95"));
    QCOMPARE(form->cmdTest->text(), QStringLiteral("START TEST"));
    QCOMPARE(form->cmdNav1->text(), QStringLiteral("Exit"));
    QCOMPARE(form->chkChakras[6]->nextInFocusChain(), form->cmdTest);
    QVERIFY(
        form->lblIntro->text().startsWith(QStringLiteral("The Seven Chakras are as seen below.")));
    QVERIFY(form->lblIntro->text().endsWith(
        QStringLiteral("\nThere are 8 Questions for each Chakra. You can take the test "
                       "individually or in any combination you feel comfortable.")));
}

void QuizTest::wizard_nextAndBack_data()
{
    // Steps as takeSteps reads them, in a run of Root alone asked in bank order.
    QTest::addColumn<QString>("steps");
    // counter is the label text, position the index into strQuestions of the question shown,
    // option the checked id of the answer group (0 Yes, 1 No, 2 Not Sure), answers the stored
    // answers of the eight questions.
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("answers");

    const QString e;
    const QString Y = QStringLiteral("Yes"), O = QStringLiteral("No"),
                  S = QStringLiteral("Not Sure");
    // Opened and untouched, nothing is stored and Yes is preselected.
    QTest::newRow("opened") << ""
                            << "Question No. 1 of 8" << 0 << 0
                            << QStringList{e, e, e, e, e, e, e, e};
    QTest::newRow("next") << "o n"
                          << "Question No. 2 of 8" << 1 << 1 << QStringList{O, e, e, e, e, e, e, e};
    // Back on the first question moves nowhere and stores nothing, and the group then reads Not
    // Sure.
    QTest::newRow("back on first, unanswered")
        << "b"
        << "Question No. 1 of 8" << 0 << 2 << QStringList{e, e, e, e, e, e, e, e};
    QTest::newRow("back shows the stored answer")
        << "n s b"
        << "Question No. 1 of 8" << 0 << 0 << QStringList{Y, e, e, e, e, e, e, e};
    QTest::newRow("back on first shows stored")
        << "n s b b"
        << "Question No. 1 of 8" << 0 << 0 << QStringList{Y, e, e, e, e, e, e, e};
    // Traced: n stores Yes for 1; o, n store No for 2; y selects Yes on 3; b returns to 2 showing
    // its stored No without storing 3; n comes back to 3, which being unanswered carries No over,
    // so option is 1 and only two answers are kept.
    QTest::newRow("back from 3 keeps the answer of 2")
        << "n o n y b n"
        << "Question No. 3 of 8" << 2 << 1 << QStringList{Y, O, e, e, e, e, e, e};
    QTest::newRow("next onto an answered question shows it")
        << "o n s n b b n"
        << "Question No. 2 of 8" << 1 << 2 << QStringList{O, S, e, e, e, e, e, e};
    QTest::newRow("a new question carries the option over")
        << "o n s n b y n"
        << "Question No. 3 of 8" << 2 << 0 << QStringList{O, Y, e, e, e, e, e, e};
    // Each Next stores the preselected Yes, so seven of them answer questions 1..7 and leave 8
    // unanswered.
    QTest::newRow("seven nexts") << "n n n n n n n"
                                 << "Question No. 8 of 8" << 7 << 0
                                 << QStringList{Y, Y, Y, Y, Y, Y, Y, e};
    QTest::newRow("menu next and back")
        << "N o N b"
        << "Question No. 2 of 8" << 1 << 1 << QStringList{Y, O, e, e, e, e, e, e};
}

void QuizTest::wizard_nextAndBack()
{
    QFETCH(QString, steps);
    QFETCH(QString, counter);
    QFETCH(int, position);
    QFETCH(int, option);
    QFETCH(QStringList, answers);
    ProgramFixture f;
    const modChakra &chakra = f.program->chakra();
    frmQuestions *wizard = wizardInBankOrder(f);
    QVERIFY2(wizard, "the draws 8, 1, ..., 7 did not give the order 0..7");
    wizard->show();
    QCOMPARE(wizard->focusWidget(), wizard->cmdNext); // what gets the focus on activation
    takeSteps(wizard, steps);
    QCOMPARE(wizard->lblQNo->text(), counter);
    QCOMPARE(wizard->txtQuestions->toPlainText(), chakra.strQuestions[position]);
    QCOMPARE(wizard->optAnswerGroup->checkedId(), option);
    QCOMPARE(chakra.strAnswers.first(8), answers);
    // The ninth slot, past Root's eight questions, stays empty whatever the steps.
    QCOMPARE(chakra.strAnswers[8], QString());
    // The answer keys of the first three questions in bank order do not depend on the steps taken.
    QCOMPARE(chakra.strAskedAnswerKeys.first(3),
             (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Yes")}));
    delete wizard;
}

// The mask 0b100 selects Navel alone; four Next clicks store Yes for its first four questions
// before the window is closed on the fifth.
void QuizTest::wizard_closingEarlyKeepsAnswersAndShowsFarewell()
{
    ProgramFixture f;
    modChakra &chakra = f.program->chakra();
    QVERIFY(chakra.selectChakras(ticksOf(0b100)));
    chakra.drawQuestionOrder(f.random, [] {});
    frmQuestions *wizard = f.program->form<frmQuestions>();
    wizard->show();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
    QCOMPARE(wizard->lblQNo->text(), QStringLiteral("Question No. 5 of 8"));
    QVERIFY(wizard->close());

    // All nine slots are compared: the four answers survive the close and the rest stay empty.
    QCOMPARE(chakra.strAnswers, (QStringList{"Yes", "Yes", "Yes", "Yes", "", "", "", "", ""}));
    QVERIFY(!f.program->forms().loaded<frmQuestions>());
    frmFarewell *farewell = f.program->forms().loaded<frmFarewell>();
    QVERIFY(farewell && farewell->isVisible());
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *>{farewell});
    delete wizard;
}

void QuizTest::wizard_layoutAndMenus()
{
    ProgramFixture f;
    QVERIFY(f.program->chakra().selectChakras(ticksOf(0b1)));
    f.program->chakra().drawQuestionOrder(f.random, [] {});
    frmQuestions *wizard = f.program->form<frmQuestions>();
    const QStringList captions{"Yes", "No", "Not Sure"};
    const QList<QRect> places{{252, 154, 43, 25}, {296, 154, 49, 25}, {338, 154, 83, 25}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(wizard->optAnswer[i]->text(), captions[i]);
        QCOMPARE(wizard->optAnswer[i]->geometry(), places[i]);
        // The group ids equal the button indexes, which is what lets checkedId serve as an index
        // into optAnswer.
        QCOMPARE(wizard->optAnswerGroup->id(wizard->optAnswer[i]), i);
    }
    QCOMPARE(wizard->Label1->text(),
             QStringLiteral("Remember to answer each question as truthfully as you can."));
    QCOMPARE(wizard->cmdNext->text(), QStringLiteral("&Next >>"));
    QCOMPARE(wizard->cmdBack->text(), QStringLiteral("<< &Back"));
    QCOMPARE(wizard->cmdNext->nextInFocusChain(), wizard->cmdBack);
    // Next sits below the answer buttons.
    QVERIFY(wizard->cmdNext->y() > wizard->optAnswer[0]->y());
    QCOMPARE(wizard->mnuNext->text(), QStringLiteral("&Next"));
    QCOMPARE(wizard->mnuBack->text(), QStringLiteral("&Back"));
    QCOMPARE(wizard->help.mnuVisit->text(), QStringLiteral("&Visit us Online"));
    QCOMPARE(wizard->help.mnuUpdate->text(), QStringLiteral("&Check for Software Update"));
    QCOMPARE(wizard->windowTitle(), QStringLiteral("Lotuswheel v1.95"));
}

void QuizTest::wizard_answeredByKeysAlone()
{
    ProgramFixture f;
    // The mask 0b1001 selects Root and Heart, so the run has 16 questions and 16 Enters finish it.
    QVERIFY(f.program->chakra().selectChakras(ticksOf(0b1001)));
    f.program->chakra().drawQuestionOrder(f.random, [] {});
    frmQuestions *wizard = f.program->form<frmQuestions>();
    wizard->show();
    QCOMPARE(wizard->lblKeys->text(), QStringLiteral("Keys: 1 Yes, 2 No, 3 Not Sure, Enter Next"));
    QCOMPARE(wizard->optAnswer[1]->toolTip(), QStringLiteral("Keys: 2 or N"));

    // Keys go to the control with the focus and reach the form from there, as typed keys do.
    const QList<Qt::Key> keys{Qt::Key_2, Qt::Key_S, Qt::Key_Y, Qt::Key_3,
                              Qt::Key_N, Qt::Key_1, Qt::Key_Y};
    const QStringList words{"No", "Not Sure", "Yes", "Not Sure", "No", "Yes", "Yes"};
    QStringList expected;
    // keys and words both have seven entries, so p % 7 pairs each key with its answer across the
    // 16 questions; for p = 7, Key_2 again means No.
    for (int p = 0; p < 16; ++p) {
        QTest::keyClick(wizard->focusWidget(), keys[p % keys.size()]);
        expected << words[p % words.size()];
        // Moving the focus to Not Sure does not check it: question 6 keeps Yes from Key_1, and
        // Enter there still advances.
        if (p == 5)
            wizard->optAnswer[2]->setFocus(); // Enter on an answer means Next too
        // Odd steps press Return and even ones the keypad Enter, so both keys are shown to mean
        // Next.
        QTest::keyClick(wizard->focusWidget(), p % 2 ? Qt::Key_Return : Qt::Key_Enter);
    }
    QCOMPARE(f.program->chakra().strAnswers.first(16), expected);
    // Finished by Enter, as by the button: the result and nothing else.
    QVERIFY(!f.program->forms().loaded<frmQuestions>());
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
    QWidget *frame = f.program->forms().loaded<frmMDI>();
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *>{frame});
    // Hidden so that cleanup's check for visible windows passes.
    frame->hide();
    delete wizard;
}

void QuizTest::wizard_controlsDescribeTheQuestionOnScreen_data()
{
    // Steps as takeSteps reads them.
    QTest::addColumn<QString>("steps");
    // number is the 1-based number of the question on screen after the steps.
    QTest::addColumn<int>("number");
    QTest::newRow("opened") << "" << 1;
    QTest::newRow("next") << "n" << 2;
    QTest::newRow("next by Enter") << "e" << 2;
    QTest::newRow("back") << "n n b" << 2;
    QTest::newRow("back on the first question") << "b" << 1;
    // Three menu Nexts reach question 4 and Back returns to 3.
    QTest::newRow("menu next and back") << "N N N b" << 3;
}

void QuizTest::wizard_controlsDescribeTheQuestionOnScreen()
{
    QFETCH(QString, steps);
    QFETCH(int, number);
    ProgramFixture f;
    const modChakra &chakra = f.program->chakra();
    frmQuestions *wizard = wizardInBankOrder(f);
    QVERIFY2(wizard, "the draws 8, 1, ..., 7 did not give the order 0..7");
    wizard->show();
    takeSteps(wizard, steps);

    // The question box never has the focus, so the controls that can have it carry the
    // question a screen reader is to read; an option keeps its key hint after it.
    QCOMPARE(wizard->txtQuestions->toPlainText(), chakra.strQuestions[number - 1]);
    // For number 2 this gives "Question No. 2 of 8: " followed by the text of question index 1,
    // since Root is asked in bank order.
    const QString question =
        QStringLiteral("Question No. %1 of 8: %2").arg(number).arg(chakra.strQuestions[number - 1]);
    QCOMPARE(wizard->cmdNext->accessibleDescription(), question);
    QCOMPARE(wizard->cmdBack->accessibleDescription(), question);
    // Each option's description is the question followed by " Keys: " and its hint, as in "2 or N"
    // for No.
    const QStringList keys{"1 or Y", "2 or N", "3 or S"};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(wizard->optAnswer[i]->accessibleDescription(),
                 question + QStringLiteral(" Keys: ") + keys[i]);
    delete wizard;
}

// QTEST_MAIN supplies main, creating the application and running every private slot in turn; the
// moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(QuizTest)
#include "tst_quiz.moc"
