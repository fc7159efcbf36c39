// Input that must not act: a double click that lands on the window that has just replaced the
// one clicked, keys held down, and which control Enter presses in each window.

#include "Fakes.h"
#include "UrlCatcher.h"
#include "WidgetChecks.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "common/ClickableLabel.h"
#include "document/frmSave.h"
#include "history/HistoryStore.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QMultiMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace QTest {
extern Q_TESTLIB_EXPORT int lastMouseTimestamp;
}

namespace {
// Ticks Root and starts the test from the keyboard-free path, so the wizard is on screen.
frmQuestions *startRootRun(ProgramFixture &f)
{
    frmMain *main = f.program->form<frmMain>();
    main->show();
    main->chkChakras[0]->setChecked(true);
    QTest::mouseClick(main->cmdTest, Qt::LeftButton);
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    if (wizard) {
        wizard->activateWindow(); // keys and access keys go to the active window
        if (!QTest::qWaitForWindowActive(wizard))
            return nullptr;
    }
    return wizard;
}

// A key event as X11 brings it: with the server's time in milliseconds, through the shortcut
// map first as a press is. flagged says whether Qt marked it as an auto-repeat.
void sendTimedKey(QWidget *to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                  ulong time, bool flagged)
{
    if (type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(to, time, key, modifiers, QString(), flagged))
        return;
    QKeyEvent event(type, key, modifiers, QString(), flagged);
    event.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(to, &event);
}

// Plays a script of one key's events, such as "p1000 r1500 P1500 r2000": p a press, r a
// release, each at its time; a capital letter is an event Qt flagged as an auto-repeat. In real
// time, the events are as far apart as their times say, so that timers between them run.
void playKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers, const QString &script,
             bool inRealTime = false)
{
    ulong previous = 0;
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar kind = step.at(0);
        const ulong time = step.mid(1).toULong();
        if (inRealTime && previous != 0)
            QTest::qWait(int(time - previous));
        previous = time;
        sendTimedKey(to, kind.toLower() == QLatin1Char('p') ? QEvent::KeyPress : QEvent::KeyRelease,
                     key, modifiers, time, kind.isUpper());
    }
}

// About a second of Enter held down under load: the first repeats flagged by Qt, the later
// ones not (their press was not yet queued when Qt read the release).
const QString heldUnderLoad = QStringLiteral(
    "p1000 R1500 P1500 R1533 P1533 r1566 p1566 r1599 p1599 R1632 P1632 r1665 p1665 r2000");

// Every access key that Alt+letter reaches in a window: its buttons and the menu bar's titles,
// as "letter: caption" for each caption that claims the letter.
QMultiMap<QChar, QString> accessKeysOf(QWidget *window)
{
    QMultiMap<QChar, QString> keys;
    for (auto *button : window->findChildren<QAbstractButton *>()) {
        if (const QChar key = accessKey(button->text()); !key.isNull())
            keys.insert(key, button->text());
    }
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        for (QAction *title : main->menuBar()->actions()) {
            if (const QChar key = accessKey(title->text()); !key.isNull())
                keys.insert(key, title->text());
        }
    }
    return keys;
}
} // namespace

class InputTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void doubleClickOnStartTest_opensNothingInTheWizard_data();
    void doubleClickOnStartTest_opensNothingInTheWizard();
    void linkActsOnlyOnAPressAndReleaseBothOnIt();
    void keyHeld_actsOnce_data();
    void keyHeld_actsOnce();
    void enterHeldDown_movesOnByOneQuestion();
    void wizardEnter_dependsOnTheFocus_data();
    void wizardEnter_dependsOnTheFocus();
    void enterOnAFocusedButton_pressesIt();
    void enterOnAnyWindowsButton_clicksIt_data();
    void enterOnAnyWindowsButton_clicksIt();
    void result_arrivesWithTheFocusOnTheText();
    void accessKeys_noDuplicatesAmongOurOwnControls();
};

void InputTest::cleanup()
{
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void InputTest::doubleClickOnStartTest_opensNothingInTheWizard_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("pages");
    QTest::newRow("double click") << true << 0;
    // The same two clicks, far enough apart in time: the second one is the user's own.
    QTest::newRow("two separate clicks") << false << 1;
}

void InputTest::doubleClickOnStartTest_opensNothingInTheWizard()
{
    QFETCH(bool, doubleClick);
    QFETCH(int, pages);
    UrlCatcher catcher;
    ProgramFixture f;
    frmMain *main = f.program->form<frmMain>();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    main->chkChakras[0]->setChecked(true);
    const QPoint where = main->cmdTest->mapToGlobal(main->cmdTest->rect().center());

    // Through the window system's path, where double clicks are paired.
    QWindow *first = main->windowHandle();
    QTest::mousePress(first, Qt::LeftButton, {}, first->mapFromGlobal(where));
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFromGlobal(where));
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    QVERIFY(wizard);
    // The wizard's discussion link lies right under the pointer.
    wizard->move(where - wizard->Label61->mapTo(wizard, wizard->Label61->rect().center()));
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    if (doubleClick)
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 50;
    QWindow *second = wizard->windowHandle();
    QTest::mousePress(second, Qt::LeftButton, {}, second->mapFromGlobal(where));
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->mapFromGlobal(where));

    QCOMPARE(catcher.urls.size(), pages);
    delete wizard;
}

void InputTest::linkActsOnlyOnAPressAndReleaseBothOnIt()
{
    UrlCatcher catcher;
    ProgramFixture f; // the program watches every window's input
    ClickableLabel link(QStringLiteral("a link"));
    int clicks = 0;
    connect(&link, &ClickableLabel::clicked, this, [&clicks] { ++clicks; });
    link.resize(200, 30);
    link.show();
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    QTest::mouseRelease(&link, Qt::LeftButton); // its press went elsewhere
    QCOMPARE(clicks, 0);
    QTest::mouseClick(&link, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QTest::mousePress(&link, Qt::LeftButton);
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(250, 15)); // let go outside
    QCOMPARE(clicks, 1);
}

void InputTest::keyHeld_actsOnce_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("acts");

    const auto none = Qt::KeyboardModifiers();
    const QString flagged = QStringLiteral("p1000 R1500 P1500 R1533 P1533 R1566 P1566 r2000");
    const QString unflagged = QStringLiteral("p1000 r1500 p1500 r1533 p1533 r1566 p1566 r2000");
    // A fast typist: separate presses 40 ms apart, each released in between.
    const QString typed = QStringLiteral("p1000 r1020 p1040 r1060 p1080 r1100 p1120 r1140");
    for (const QString &control : {QStringLiteral("button"), QStringLiteral("link")}) {
        for (const auto &[keyName, key] :
             {std::pair{"Enter", int(Qt::Key_Return)}, std::pair{"Space", int(Qt::Key_Space)}}) {
            const QByteArray row = control.toLatin1() + ' ' + keyName;
            QTest::newRow(row + " held, repeats flagged") << control << key << none << flagged << 1;
            QTest::newRow(row + " held, repeats unflagged")
                << control << key << none << unflagged << 1;
            QTest::newRow(row + " held under load") << control << key << none << heldUnderLoad << 1;
            QTest::newRow(row + " typed fast") << control << key << none << typed << 4;
        }
    }
    // The access key of "&Next": a shortcut, which acts on the press and animates the click
    // for 100 ms, swallowing presses within that time; so these rows play in real time, and a
    // typist's presses are 150 ms apart.
    QTest::newRow("button Alt+N held, repeats unflagged")
        << "button" << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::AltModifier) << unflagged << 1;
    QTest::newRow("button Alt+N held under load")
        << "button" << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::AltModifier) << heldUnderLoad
        << 1;
}

void InputTest::keyHeld_actsOnce()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, script);
    QFETCH(int, acts);

    ProgramFixture f; // the program watches every window's input
    QWidget window;
    QPushButton button(QStringLiteral("&Next >>"), &window);
    ClickableLabel link(QStringLiteral("a link"), &window);
    link.move(0, 40);
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    connect(&link, &ClickableLabel::clicked, this, [&clicks] { ++clicks; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *target = control == QLatin1String("link") ? static_cast<QWidget *>(&link) : &button;
    target->setFocus();
    QVERIFY(target->hasFocus());

    playKey(target, key, modifiers, script, modifiers != Qt::NoModifier);
    QTest::qWait(300); // a shortcut's animated click lands within this
    QCOMPARE(clicks, acts);
}

void InputTest::enterHeldDown_movesOnByOneQuestion()
{
    ProgramFixture f;
    frmQuestions *wizard = startRootRun(f);
    QVERIFY(wizard);
    wizard->optAnswer[1]->setFocus(); // Enter on an answer means Next
    playKey(wizard->optAnswer[1], Qt::Key_Return, Qt::NoModifier, heldUnderLoad);
    QCOMPARE(wizard->lblQNo->text(), QStringLiteral("Question No. 2 of 8"));
    QCOMPARE(f.program->chakra().strAnswers.first(2),
             (QStringList{QStringLiteral("Yes"), QString()}));

    // A held-down access key presses its button once too.
    QTest::keyPress(wizard, Qt::Key_N, Qt::AltModifier);
    for (int repeat = 0; repeat < 10; ++repeat)
        QTest::simulateEvent(wizard, true, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"), true);
    QTest::keyRelease(wizard, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(wizard->lblQNo->text(), QStringLiteral("Question No. 3 of 8"));
    QTest::qWait(300); // an animated click would land within this
    QCOMPARE(wizard->lblQNo->text(), QStringLiteral("Question No. 3 of 8"));
    wizard->hide();
    delete wizard;
}

void InputTest::wizardEnter_dependsOnTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("pages");
    // Each starts on question 2, answered Yes on question 1.
    QTest::newRow("on Next") << "cmdNext"
                             << "Question No. 3 of 8" << 0;
    QTest::newRow("on an answer") << "optAnswer_2"
                                  << "Question No. 3 of 8" << 0;
    QTest::newRow("on Back") << "cmdBack"
                             << "Question No. 1 of 8" << 0;
    QTest::newRow("on a link") << "Label61"
                               << "Question No. 2 of 8" << 1;
}

void InputTest::wizardEnter_dependsOnTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(QString, counter);
    QFETCH(int, pages);
    UrlCatcher catcher;
    ProgramFixture f;
    frmQuestions *wizard = startRootRun(f);
    QVERIFY(wizard);
    QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
    auto *target = wizard->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(wizard->lblQNo->text(), counter);
    QCOMPARE(catcher.urls.size(), pages);
    wizard->hide();
    delete wizard;
}

void InputTest::enterOnAFocusedButton_pressesIt()
{
    // Buttons of the main windows, which Qt presses on Enter only inside dialogs.
    ProgramFixture f;
    frmMain *main = f.program->form<frmMain>();
    main->show();
    main->chkChakras[3]->setChecked(true);
    main->cmdTest->setFocus();
    QTest::keyClick(main->cmdTest, Qt::Key_Enter);
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    QVERIFY(wizard && wizard->isVisible());
    // The test started by the button, not by leaving: no farewell.
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
    wizard->hide();
    delete wizard;
    delete main;
}

void InputTest::enterOnAnyWindowsButton_clicksIt_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    for (const char *name : {"cmdTest", "cmdNav_1", "Command3"}) // START TEST, Exit, Donate
        QTest::addRow("selection %s", name) << "frmMain" << name;
    for (const char *name : {"cmdStart", "cmdSave", "cmdDonate", "cmdExit"})
        QTest::addRow("frame %s", name) << "frmMDI" << name;
    for (const char *name : {"cmdSave", "cmdPrint", "cmdExportPdf"})
        QTest::addRow("document %s", name) << "frmSave" << name;
    QTest::addRow("farewell cmdExit") << "frmFarewell"
                                      << "cmdExit";
    QTest::addRow("about cmdOK") << "frmAbout"
                                 << "cmdOK";
    for (const char *name : {"cmdOpen", "cmdExport", "cmdDelete", "cmdClose"})
        QTest::addRow("history %s", name) << "frmHistory" << name;
}

void InputTest::enterOnAnyWindowsButton_clicksIt()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QTemporaryDir history;
    const QString historyPath = history.filePath(QStringLiteral("history.sqlite"));
    {
        // One past run, so that the history window's buttons have something to act on.
        HistoryStore store(historyPath);
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        RecordedRun run;
        run.moment = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
        run.version = QStringLiteral("1.95");
        run.chakras = {{0, 4, ChakraState::Open}};
        QCOMPARE(store.record(run), HistoryStore::Status::Ok);
    }
    ProgramFixture f(historyPath);
    QWidget *form = f.form(window);
    QVERIFY(form);
    auto *target = form->findChild<QPushButton *>(button);
    QVERIFY(target);
    // Only whether Enter clicks the button is in question here, not what the click does.
    target->disconnect();
    QSignalSpy clicks(target, &QPushButton::clicked);
    form->show();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicks.size(), 2);
    form->hide();
}

void InputTest::result_arrivesWithTheFocusOnTheText()
{
    UrlCatcher catcher;
    ProgramFixture f;
    frmQuestions *wizard = startRootRun(f);
    QVERIFY(wizard);
    for (int p = 0; p < 8; ++p)
        QTest::keyClick(wizard->cmdNext, Qt::Key_Return);
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    frmResult *view = f.program->forms().loaded<frmResult>();
    QVERIFY(frame && view);
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QCOMPARE(QApplication::focusWidget(), view->RTB);
    QCOMPARE(view->RTB->textCursor().position(), 0);
    // One more Enter or Space after the last answer acts on nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(catcher.urls.isEmpty());
    QVERIFY(frame->isVisible());
    frame->hide();
}

void InputTest::accessKeys_noDuplicatesAmongOurOwnControls()
{
    // The designed captions share some letters, and Alt+letter then moves between them as on
    // the platform they come from; a caption of our own must take a letter of its own.
    const QMultiMap<QString, QStringList> designedPairs{
        {QStringLiteral("frmMDI"), {QStringLiteral("&Donate"), QStringLiteral("&Donate")}},
        {QStringLiteral("frmMDI"), {QStringLiteral("&Save"), QStringLiteral("&Start Again")}},
    };
    QTemporaryDir history;
    ProgramFixture f(history.filePath(QStringLiteral("history.sqlite")));
    const QList<QWidget *> windows{f.program->form<frmMain>(),   f.program->form<frmQuestions>(),
                                   f.program->form<frmMDI>(),    f.program->form<frmSave>(),
                                   f.program->form<frmAbout>(),  f.program->form<frmFarewell>(),
                                   f.program->form<frmHistory>()};
    QStringList clashes;
    for (QWidget *window : windows) {
        const QMultiMap<QChar, QString> keys = accessKeysOf(window);
        for (const QChar key : keys.uniqueKeys()) {
            QStringList captions = keys.values(key);
            if (captions.size() < 2)
                continue;
            captions.sort();
            if (!designedPairs.values(window->objectName()).contains(captions))
                clashes << window->objectName() + QStringLiteral(": ") + captions.join(u", ");
        }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u"; ")));
}

QTEST_MAIN(InputTest)
#include "tst_input.moc"
