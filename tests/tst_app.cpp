// The application shell: start-up and its single-instance guard, EndProgram and the
// farewell form, the About box, the page openers and the real message box.

#include "Fakes.h"
#include "common/ClickableLabel.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "result/frmMDI.h"
#include "common/modHelp.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Records the Close events that reach the forms, i.e. which unload handlers ran, in order.
class CloseRecorder final : public QObject
{
public:
    QStringList closed;
    void watch(QWidget *form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            closed.append(watched->objectName());
        return false;
    }
};

template <class Form> Form *startRun(ProgramFixture &f, int mask)
{
    std::array<bool, modChakra::ChakraCount> ticks{};
    for (int c = 0; c < modChakra::ChakraCount; ++c)
        ticks[c] = (mask >> c) & 1;
    f.program->chakra.selectChakras(ticks);
    f.program->chakra.drawQuestionOrder(f.random, [] {});
    return f.program->form<Form>();
}
} // namespace

class AppTest final : public QObject
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void init();
    void cleanup();

    void start_secondCopyShowsTheMessageAndEnds();
    void start_reminderComesBeforeTheFirstWindow();

    void endProgram_unloadsInLoadOrderThenEnds();
    void endProgram_nestedFromTheFarewellEndsThere();
    void farewell_dismissingEndsTheProgram_data();
    void farewell_dismissingEndsTheProgram();

    void pages_eachControlOpensItsPage_data();
    void pages_eachControlOpensItsPage();
    void pages_addressesAreNeutralPlaceholders();

    void about_contentAndLayout();
    void about_enterAndEscapeClose_data();
    void about_enterAndEscapeClose();

    void messageBox_realBoxAnswers_data();
    void messageBox_realBoxAnswers();

private:
    QList<QUrl> m_opened;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void AppTest::init()
{
    m_opened.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    m_runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
}

void AppTest::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void AppTest::start_secondCopyShowsTheMessageAndEnds()
{
    ProgramFixture f;
    bool reminded = false;
    f.program->StartProgram([] { return true; }, [&reminded] { reminded = true; });
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.calls[0].text, QStringLiteral("Lotuswheel is already running."));
    QCOMPARE(f.prompts.calls[0].style, 64);
    QVERIFY(!reminded);
    QCOMPARE(f.endings, 1);
    QVERIFY(f.program->forms.forms().isEmpty());
}

void AppTest::start_reminderComesBeforeTheFirstWindow()
{
    ProgramFixture f;
    QStringList order;
    f.program->StartProgram(
        [&order] {
            order << QStringLiteral("guard");
            return false;
        },
        [&] {
            order << QStringLiteral("reminder");
            QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
            QVERIFY(f.program->forms.forms().isEmpty());
        });
    order << QStringLiteral("shown");
    QCOMPARE(order, (QStringList{"guard", "reminder", "shown"}));
    frmMain *form = f.program->forms.loaded<frmMain>();
    QVERIFY(form && form->isVisible());
    QVERIFY(f.prompts.calls.isEmpty());
    QCOMPARE(f.endings, 0);
}

void AppTest::endProgram_unloadsInLoadOrderThenEnds()
{
    // The wizard's unload shows the farewell form, which is loaded after the About box; the
    // walk still reaches it, and its own unload ends the program there.
    ProgramFixture f;
    CloseRecorder recorder;
    auto *wizard = startRun<frmQuestions>(f, 0b1);
    auto *main = f.program->form<frmMain>();
    auto *about = f.program->form<frmAbout>();
    for (QWidget *form : f.program->forms.forms())
        recorder.watch(form);
    f.program->EndProgram();
    QCOMPARE(recorder.closed.mid(0, 3), (QStringList{"frmQuestions", "frmMain", "frmAbout"}));
    QCOMPARE(f.endings, 1);
    QVERIFY(f.program->hasEnded());
    // Nothing runs after the end: a second call does nothing.
    f.program->EndProgram();
    QCOMPARE(f.endings, 1);
    QVERIFY(f.program->forms.forms().size() <= 1);
    delete wizard;
    delete main;
    delete about;
}

void AppTest::endProgram_nestedFromTheFarewellEndsThere()
{
    ProgramFixture f;
    CloseRecorder recorder;
    auto *farewell = f.program->form<frmFarewell>();
    auto *main = f.program->form<frmMain>(); // loaded after the farewell form
    recorder.watch(farewell);
    recorder.watch(main);
    farewell->show();
    QTest::mouseClick(farewell->cmdExit, Qt::LeftButton);
    // The walk unloads the farewell form first; its unload ends the program at once, so the
    // selection form, later in load order, never sees its unload.
    QCOMPARE(recorder.closed, QStringList{"frmFarewell"});
    QCOMPARE(f.endings, 1);
    delete farewell;
}

void AppTest::farewell_dismissingEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("exit button") << "click";
    QTest::newRow("close box") << "close";
    QTest::newRow("Enter on the exit button") << "Enter";
    QTest::newRow("Escape") << "Escape";
}

void AppTest::farewell_dismissingEndsTheProgram()
{
    QFETCH(QString, how);
    ProgramFixture f;
    auto *farewell = f.program->form<frmFarewell>();
    farewell->show();
    QVERIFY(!farewell->lblFarewell->text().isEmpty());
    QCOMPARE(farewell->windowTitle(), QStringLiteral("Lotuswheel v1.95"));
    QVERIFY(!farewell->parentWidget());
    if (how == QLatin1String("close"))
        farewell->close();
    else if (how == QLatin1String("click"))
        QTest::mouseClick(farewell->cmdExit, Qt::LeftButton);
    else // keys go to the focused control, the exit button
        QTest::keyClick(farewell->cmdExit,
                        how == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    QCOMPARE(f.endings, 1);
    QVERIFY(!f.program->forms.loaded<frmFarewell>());
    delete farewell;
}

void AppTest::pages_eachControlOpensItsPage_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QUrl>("page");
    const QUrl help = modHelp::onlineHelpPage(), home = modHelp::homePage(),
               download = modHelp::downloadPage(), donation = modHelp::donationPage(),
               cobrand = modHelp::coBrandPage(), fullbrand = modHelp::fullBrandPage();
    for (const char *form : {"frmMain", "frmQuestions"}) {
        const auto row = [form](const char *control, const QUrl &page) {
            QTest::addRow("%s %s", form, control)
                << QString::fromLatin1(form) << QString::fromLatin1(control) << page;
        };
        row("mnuOnline", help);
        row("mnuVisit", home);
        row("mnuUpdate", download);
        row("mnuDonate", donation);
        row("mnuMakeMoney", fullbrand);
        row("lblFullBrand", fullbrand);
        row("lblCobrand", cobrand);
        row("Label61", home);
    }
    for (const auto &[control, page] : {std::pair{"mnuOnline", help}, std::pair{"mnuVisit", home},
                                        std::pair{"mnuUpdate", download},
                                        std::pair{"mnuDonate", donation},
                                        std::pair{"cmdDonate", donation},
                                        std::pair{"mnuMakeMoney", fullbrand},
                                        std::pair{"lblFullBrand", fullbrand},
                                        std::pair{"lblCobrand", cobrand}})
        QTest::addRow("frmMDI %s", control) << "frmMDI" << QString::fromLatin1(control) << page;
    QTest::newRow("frmMain Command3") << "frmMain" << "Command3" << donation;
    QTest::newRow("frmAbout lblHomePage") << "frmAbout" << "lblHomePage" << home;
    QTest::newRow("frmAbout lblCoBrand") << "frmAbout" << "lblCoBrand" << fullbrand;
}

void AppTest::pages_eachControlOpensItsPage()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QUrl, page);
    ProgramFixture f;
    QWidget *window = nullptr;
    if (form == QLatin1String("frmMain"))
        window = f.program->form<frmMain>();
    else if (form == QLatin1String("frmQuestions"))
        window = startRun<frmQuestions>(f, 0b1);
    else if (form == QLatin1String("frmMDI"))
        window = f.program->form<frmMDI>();
    else
        window = f.program->form<frmAbout>();
    window->show();
    const auto before = f.program->forms.forms();

    if (auto *action = window->findChild<QAction *>(control)) {
        action->trigger();
    } else {
        auto *widget = window->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        QVERIFY(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    QCOMPARE(m_opened, QList<QUrl>{page});
    // Opening a page changes nothing in the program.
    QCOMPARE(f.program->forms.forms(), before);
    QVERIFY(window->isVisible());
    window->hide();
}

void AppTest::pages_addressesAreNeutralPlaceholders()
{
    const QList<QUrl> pages{modHelp::onlineHelpPage(), modHelp::homePage(),
                            modHelp::downloadPage(),   modHelp::donationPage(),
                            modHelp::coBrandPage(),    modHelp::fullBrandPage()};
    for (const QUrl &page : pages) {
        QVERIFY2(page.isValid() && page.scheme() == QLatin1String("https"), qPrintable(page.toString()));
        QVERIFY(page.host().endsWith(QLatin1String("example.org")));
    }
    QCOMPARE(QSet<QUrl>(pages.cbegin(), pages.cend()).size(), pages.size());
}

void AppTest::about_contentAndLayout()
{
    ProgramFixture f;
    auto *about = f.program->form<frmAbout>();
    QCOMPARE(about->windowTitle(), QStringLiteral("Lotuswheel v1.95"));
    QCOMPARE(about->Label2->text(), QStringLiteral("Lotuswheel v1.95"));
    QCOMPARE(about->lblCoBrand->text(), QStringLiteral("Click here for more details."));
    const QString label1 = about->Label1->text();
    QVERIFY(label1.startsWith(QStringLiteral("Lotuswheel is all about getting your self closer")));
    QVERIFY(label1.contains(QStringLiteral("a balanced life.") + QString(101, QLatin1Char(' ')) +
                            QStringLiteral("The software is compatible")));
    QVERIFY(about->lblHomePage->text().contains(modHelp::homePage().toString()));
    QVERIFY(about->cmdOK->isDefault());
    QVERIFY(about->minimumSize() == about->maximumSize()); // fixed border
    QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(about->palette().color(QPalette::Window), QColor(Qt::white));
}

void AppTest::about_enterAndEscapeClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus"); // the control that has the keyboard focus
    QTest::newRow("Enter") << int(Qt::Key_Return) << "cmdOK";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "cmdOK";
    QTest::newRow("Escape on a link") << int(Qt::Key_Escape) << "lblHomePage";
    QTest::newRow("OK clicked") << 0 << "cmdOK";
}

void AppTest::about_enterAndEscapeClose()
{
    // Opened modally from the Help menu, as the user does; the box is driven from a timer.
    QFETCH(int, key);
    QFETCH(QString, focus);
    ProgramFixture f;
    auto *main = f.program->form<frmMain>();
    main->show();
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *about = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        QVERIFY(about);
        seen = true;
        QCOMPARE(f.program->forms.loaded<frmAbout>(), about);
        auto *focused = about->findChild<QWidget *>(focus);
        QVERIFY(focused);
        focused->setFocus();
        if (key)
            QTest::keyClick(focused, Qt::Key(key));
        else
            QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    });
    main->help.mnuAbout->trigger();
    QVERIFY(seen);
    QVERIFY(!f.program->forms.loaded<frmAbout>());
    QVERIFY(main->isVisible());
    main->hide();
}

void AppTest::messageBox_realBoxAnswers_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("press"); // "default" presses Enter
    QTest::addColumn<int>("answer");
    QTest::newRow("info OK") << 64 << "default" << 1;
    QTest::newRow("yes/no Enter is Yes") << 68 << "default" << 6;
    QTest::newRow("yes/no No") << 68 << "No" << 7;
    QTest::newRow("yes/no Escape is No") << 68 << "Escape" << 7;
}

void AppTest::messageBox_realBoxAnswers()
{
    QFETCH(int, style);
    QFETCH(QString, press);
    QFETCH(int, answer);
    WidgetPrompts prompts;
    QString shownText;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Lotuswheel"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        shownText = box->text();
        if (press == QLatin1String("No"))
            box->button(QMessageBox::No)->click();
        else if (press == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(prompts.MsgBox(QStringLiteral("First line\rsecond line"), style), answer);
    QCOMPARE(shownText, QStringLiteral("First line\nsecond line"));
}

QTEST_MAIN(AppTest)
#include "tst_app.moc"
