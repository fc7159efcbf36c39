// The application shell: start-up and its single-instance guard, EndProgram and the
// farewell form, the About box and the page openers.

#include "ConfiguredPages.h"
#include "Fakes.h"
#include "PageLinks.h"
#include "UrlCatcher.h"
#include "app/Navigation.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "common/ClickableLabel.h"
#include "common/modHelp.h"
#include "document/frmSave.h"
#include "history/frmHistory.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

using Opener = std::function<void()>;
Q_DECLARE_METATYPE(Opener)

namespace {
// Records the Close events that reach any window while it lives, i.e. which unload handlers
// ran, in order; also those of forms loaded after it was made.
class CloseRecorder final : public QObject
{
public:
    QStringList closed;
    CloseRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            closed.append(watched->objectName());
        return false;
    }
};

// The navigation's handle names a form by its class; it must hand out the program's own
// instance of that very class, loading it as the program does.
template <class Form> void checkHandleLoads(ProgramFixture &f)
{
    Navigation::Handle &handle = *f.program;
    Form *viaHandle = handle.form<Form>();
    QVERIFY(viaHandle);
    QCOMPARE(f.program->forms().loaded<Form>(), viaHandle);
    QCOMPARE(f.program->form<Form>(), viaHandle);
}
} // namespace

class AppTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void start_secondCopyShowsTheMessageAndEnds();
    void start_reminderComesBeforeTheFirstWindow();

    void endProgram_unloadsInLoadOrderThenEnds();
    void endProgram_nestedFromTheFarewellEndsThere();
    void forms_resultViewComesInItsFrameLoadedFirst();
    void forms_navigationHandleLoadsEachFormOnce();
    void farewell_dismissingEndsTheProgram_data();
    void farewell_dismissingEndsTheProgram();

    void pages_eachControlOpensItsPage_data();
    void pages_eachControlOpensItsPage();
    void pages_openersOpenTheConfiguredAddresses_data();
    void pages_openersOpenTheConfiguredAddresses();

    void about_contentAndLayout();
    void about_enterAndEscapeClose_data();
    void about_enterAndEscapeClose();

private:
    std::optional<UrlCatcher> m_pages;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void AppTest::init()
{
    m_pages.emplace();
    m_runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_runtime->path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
}

void AppTest::cleanup()
{
    m_pages.reset();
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
    QVERIFY(f.program->forms().forms().isEmpty());
}

void AppTest::start_reminderComesBeforeTheFirstWindow()
{
    // Each step notes what is on screen and loaded when it runs.
    ProgramFixture f;
    int guards = 0, reminders = 0, guardsBeforeReminder = -1;
    QList<QWidget *> shownAtGuard{nullptr}, shownAtReminder{nullptr}, loadedAtReminder{nullptr};
    f.program->StartProgram(
        [&] {
            ++guards;
            shownAtGuard = ProgramFixture::visibleTopLevels();
            return false;
        },
        [&] {
            ++reminders;
            guardsBeforeReminder = guards;
            shownAtReminder = ProgramFixture::visibleTopLevels();
            loadedAtReminder = f.program->forms().forms();
        });
    QCOMPARE(guards, 1);
    QCOMPARE(reminders, 1);
    QCOMPARE(guardsBeforeReminder, 1);
    QCOMPARE(shownAtGuard, QList<QWidget *>());
    QCOMPARE(shownAtReminder, QList<QWidget *>());
    QCOMPARE(loadedAtReminder, QList<QWidget *>());
    // The first window comes after the reminder, and alone.
    frmMain *form = f.program->forms().loaded<frmMain>();
    QVERIFY(form);
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *>{form});
    QVERIFY(f.prompts.calls.isEmpty());
    QCOMPARE(f.endings, 0);
}

void AppTest::endProgram_unloadsInLoadOrderThenEnds()
{
    // The wizard's unload shows the farewell form, which is loaded after the About box; the
    // walk still reaches it, and its own unload ends the program there.
    ProgramFixture f;
    CloseRecorder recorder;
    f.drawRun(0b1);
    f.program->form<frmQuestions>();
    f.program->form<frmMain>();
    f.program->form<frmAbout>();
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
    f.program->EndProgram();
    QCOMPARE(recorder.closed, (QStringList{"frmQuestions", "frmMain", "frmAbout", "frmFarewell"}));
    QCOMPARE(f.endings, 1);
    QVERIFY(f.program->hasEnded());
    QCOMPARE(f.program->forms().forms(), QList<QWidget *>());
    // Nothing runs after the end: a second call does nothing.
    f.program->EndProgram();
    QCOMPARE(recorder.closed.size(), 4);
    QCOMPARE(f.endings, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AppTest::endProgram_nestedFromTheFarewellEndsThere()
{
    ProgramFixture f;
    CloseRecorder recorder;
    auto *farewell = f.program->form<frmFarewell>();
    f.program->form<frmMain>(); // loaded after the farewell form
    farewell->show();
    QTest::mouseClick(farewell->cmdExit, Qt::LeftButton);
    // The walk unloads the farewell form first; its unload ends the program at once, so the
    // selection form, later in load order, never sees its unload.
    QCOMPARE(recorder.closed, QStringList{"frmFarewell"});
    QCOMPARE(f.endings, 1);
    delete farewell;
}

void AppTest::forms_resultViewComesInItsFrameLoadedFirst()
{
    ProgramFixture f;
    CloseRecorder recorder;
    frmResult *view = f.program->form<frmResult>();
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    QVERIFY(frame);
    QCOMPARE(f.program->forms().forms(), (QList<QWidget *>{frame, view}));
    QVERIFY(frame->isAncestorOf(view));
    QCOMPARE(f.program->form<frmMDI>(), frame);
    QCOMPARE(f.program->form<frmResult>(), view);
    // Loaded first, the frame is unloaded first; its unload shows the farewell form.
    f.program->EndProgram();
    QCOMPARE(recorder.closed.value(0), QStringLiteral("frmMDI"));
    QCOMPARE(recorder.closed.last(), QStringLiteral("frmFarewell"));
    QCOMPARE(f.endings, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AppTest::forms_navigationHandleLoadsEachFormOnce()
{
    QTemporaryDir home;
    ProgramFixture f(home.filePath(QStringLiteral("history.sqlite")));
    f.drawRun(0b1);
    checkHandleLoads<frmMain>(f);
    checkHandleLoads<frmQuestions>(f);
    checkHandleLoads<frmMDI>(f);
    checkHandleLoads<frmResult>(f);
    checkHandleLoads<frmSave>(f);
    checkHandleLoads<frmHistory>(f);
    checkHandleLoads<frmAbout>(f);
    checkHandleLoads<frmFarewell>(f);
    QCOMPARE(f.program->forms().forms().size(), 8);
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
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
    delete farewell;
}

void AppTest::pages_eachControlOpensItsPage_data()
{
    addPageLinkRows();
}

void AppTest::pages_eachControlOpensItsPage()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QUrl, page);
    ProgramFixture f;
    f.drawRun(0b1); // the wizard asks Root's questions
    QWidget *window = f.form(form);
    window->show();
    const auto before = f.program->forms().forms();

    if (auto *action = window->findChild<QAction *>(control)) {
        action->trigger();
    } else {
        auto *widget = window->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        QVERIFY(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    QCOMPARE(m_pages->urls, QList<QUrl>{page});
    // Opening a page changes nothing in the program.
    QCOMPARE(f.program->forms().forms(), before);
    QVERIFY(window->isVisible());
    window->hide();
}

void AppTest::pages_openersOpenTheConfiguredAddresses_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<QUrl>("configured");
    const auto row = [](const char *name, void (*opener)(), const QUrl &configured) {
        QTest::newRow(name) << Opener(opener) << configured;
    };
    row("online help", modHelp::OpenOnlineHelpPage, ConfiguredPages::onlineHelp());
    row("home", modHelp::OpenHomePage, ConfiguredPages::home());
    row("download", modHelp::OpenDownloadPage, ConfiguredPages::download());
    row("donation", modHelp::OpenDonationPage, ConfiguredPages::donation());
    row("co-brand", modHelp::OpenCoBrandPage, ConfiguredPages::coBrand());
    row("full brand", modHelp::OpenFullBrandPage, ConfiguredPages::fullBrand());
}

void AppTest::pages_openersOpenTheConfiguredAddresses()
{
    // The addresses are build settings: whatever the build was given, each opener opens its
    // own, and only a web page.
    QFETCH(Opener, opener);
    QFETCH(QUrl, configured);
    QVERIFY2(configured.isValid() && !configured.host().isEmpty() &&
                 (configured.scheme() == u"https" || configured.scheme() == u"http"),
             qPrintable(configured.toString()));
    opener();
    QCOMPARE(m_pages->urls, QList<QUrl>{configured});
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
    QVERIFY(about->lblHomePage->text().contains(ConfiguredPages::home().toString()));
    QVERIFY(about->cmdOK->isDefault());
    QVERIFY(about->minimumSize() == about->maximumSize()); // fixed border
    QVERIFY(
        !(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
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
    // Opened modally from the Help menu, as the user does; the box is driven from a timer,
    // which closes whatever is up if the input did not, so that a fault fails instead of
    // leaving the test waiting in the box's own loop.
    QFETCH(int, key);
    QFETCH(QString, focus);
    ProgramFixture f;
    auto *main = f.program->form<frmMain>();
    main->show();
    bool seen = false, registered = false, focusFound = false, closedByInput = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *about = qobject_cast<frmAbout *>(modal);
        seen = about;
        if (about) {
            registered = f.program->forms().loaded<frmAbout>() == about;
            auto *focused = about->findChild<QWidget *>(focus);
            focusFound = focused;
            if (focused) {
                focused->setFocus();
                if (key)
                    QTest::keyClick(focused, Qt::Key(key));
                else
                    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
            }
            closedByInput = !about->isVisible();
        }
        if (modal && modal->isVisible())
            modal->close();
    });
    main->help.mnuAbout->trigger();
    QVERIFY(seen);
    QVERIFY(registered);
    QVERIFY(focusFound);
    QVERIFY(closedByInput);
    QVERIFY(!f.program->forms().loaded<frmAbout>());
    QVERIFY(main->isVisible());
    main->hide();
}

QTEST_MAIN(AppTest)
#include "tst_app.moc"
