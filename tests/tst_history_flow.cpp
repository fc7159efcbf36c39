// The history in the program's flow: a finished run is recorded once its result is on screen,
// the File menus open the history window, and a stored run opens as a document without
// touching the run on screen.

#include "Fakes.h"
#include "Version.h"
#include "app/frmFarewell.h"
#include "document/frmSave.h"
#include "history/HistoryStore.h"
#include "history/frmHistory.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

namespace {
// Ticks the chakras of the mask, starts the test and answers every question Yes with the
// Next button, the last one included. Returns the wizard's pointer, which the hand-over
// unloads.
void answerAllYes(ProgramFixture &f, int mask, int answered = -1)
{
    frmMain *main = f.program->form<frmMain>();
    main->show();
    for (int c = 0; c < 7; ++c)
        main->chkChakras[c]->setChecked((mask >> c) & 1);
    QTest::mouseClick(main->cmdTest, Qt::LeftButton);
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    QVERIFY(wizard);
    const int n = answered < 0 ? f.program->chakra().questionCount() : answered;
    for (int p = 0; p < n; ++p)
        QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
}

int storedRuns(const QString &path)
{
    HistoryStore store(path);
    if (store.open() != HistoryStore::Status::Ok)
        return -1;
    return int(store.runs().size());
}

// Runs `inside` once the modal window of that class is up, then closes it.
template <class Window> void whenModal(QObject *context, std::function<void(Window *)> inside)
{
    QTimer::singleShot(0, context, [inside] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (window)
            inside(window);
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
}
} // namespace

class HistoryFlowTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void finishedRun_recordedOnceTheResultIsPainted();
    void runLeftBeforeTheEnd_recordsNothing();
    void keepHistoryOff_recordsNothing();
    void recordingFails_saysSoOnce_andTheResultStays();
    void damagedFile_runWaitsBesideIt_addedToTheNewHistory();
    void fileHeldToTheEnd_runWaitsBesideIt_addedAtNextOpen();
    void fileMenus_openTheHistoryAndReturn_data();
    void fileMenus_openTheHistoryAndReturn();
    void storedRun_opensAsItsDocument_runTablesUntouched();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void HistoryFlowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("history.sqlite"));
}

void HistoryFlowTest::cleanup()
{
    for (QWidget *widget : ProgramFixture::visibleTopLevels())
        widget->hide();
}

void HistoryFlowTest::finishedRun_recordedOnceTheResultIsPainted()
{
    ProgramFixture f(m_path);
    // The run ends at 15:00 in a zone 5 h 30 min east of UTC.
    f.clock.moment = QDateTime(QDate(2026, 12, 3), QTime(15, 0), Qt::OffsetFromUTC, 19800);
    answerAllYes(f, 0b1001); // Root and Heart
    // The last Next has returned: the result is on screen, nothing is recorded yet.
    QVERIFY(f.program->forms().loaded<frmMDI>());
    QVERIFY(!QFile::exists(m_path));
    QTRY_COMPARE(storedRuns(m_path), 1);

    HistoryStore store(m_path);
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const RecordedRun run = store.run(store.runs().first().id);
    QCOMPARE(run.moment, f.clock.moment);
    QCOMPARE(run.moment.timeSpec(), Qt::UTC);
    QCOMPARE(run.utcOffsetSeconds, 19800);
    QCOMPARE(run.version, QStringLiteral(LOTUSWHEEL_VERSION));
    QCOMPARE(run.chakras.size(), 2);
    QCOMPARE(run.chakras[0].chakra, 0);
    QCOMPARE(run.chakras[0].tally, f.program->intChakraScores()[0]);
    QCOMPARE(run.chakras[1].chakra, 3);
    QCOMPARE(run.answers.size(), 16);
    for (int p = 0; p < 16; ++p) {
        QCOMPARE(run.answers[p].question, int(f.program->chakra().intQuestionOrder[p]));
        QCOMPARE(run.answers[p].text, f.program->chakra().strAskedQuestions[p]);
        QCOMPARE(run.answers[p].answer, QStringLiteral("Yes"));
    }
    QVERIFY(f.prompts.calls.isEmpty());
}

void HistoryFlowTest::runLeftBeforeTheEnd_recordsNothing()
{
    ProgramFixture f(m_path);
    answerAllYes(f, 0b1, 5);
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    QVERIFY(wizard);
    wizard->close();
    QTest::qWait(50);
    QVERIFY(!QFile::exists(m_path));
}

void HistoryFlowTest::keepHistoryOff_recordsNothing()
{
    {
        HistoryStore store(m_path);
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QCOMPARE(store.setKeepHistory(false), HistoryStore::Status::Ok);
    }
    ProgramFixture f(m_path);
    answerAllYes(f, 0b10);
    QVERIFY(f.program->forms().loaded<frmMDI>());
    QTest::qWait(100);
    QCOMPARE(storedRuns(m_path), 0);
    QVERIFY(f.prompts.calls.isEmpty());
}

void HistoryFlowTest::recordingFails_saysSoOnce_andTheResultStays()
{
    // A file where the history's folder should be: nothing can be created there.
    QFile blocker(m_dir->filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProgramFixture f(blocker.fileName() + QStringLiteral("/history.sqlite"));
    answerAllYes(f, 0b100);
    QTRY_COMPARE(f.prompts.calls.size(), 1);
    QVERIFY(f.prompts.calls[0].text.startsWith(
        QStringLiteral("This result was not recorded in your history.")));
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::Critical));
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    QVERIFY(frame && frame->isVisible());
    QTest::qWait(50);
    QCOMPARE(f.prompts.calls.size(), 1);
}

void HistoryFlowTest::damagedFile_runWaitsBesideIt_addedToTheNewHistory()
{
    {
        QFile damaged(m_path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        QVERIFY(damaged.write(QByteArray(4096, 'x')) == 4096);
    }
    const QString sideFile = m_path + QStringLiteral(".pending");
    {
        ProgramFixture f(m_path);
        answerAllYes(f, 0b100);
        QTRY_COMPARE(f.prompts.calls.size(), 1);
        const QString said = f.prompts.calls[0].text;
        QVERIFY2(said.startsWith(QStringLiteral("This result was not recorded in your history.")) &&
                     said.contains(QStringLiteral("cannot be read")) &&
                     said.contains(QStringLiteral("It was kept in ") + sideFile),
                 qPrintable(said));
        QVERIFY(QFile::exists(sideFile));
        f.program->EndProgram();
        QCOMPARE(f.prompts.calls.size(), 1); // nothing left waiting at the end
    }
    // The damaged file is left as it was; a new history, once started, takes the run in.
    QFile damaged(m_path);
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QCOMPARE(damaged.readAll(), QByteArray(4096, 'x'));
    damaged.close();
    HistoryStore store(m_path);
    QCOMPARE(store.open(), HistoryStore::Status::Unreadable);
    QVERIFY(!store.moveAside().isEmpty());
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const QList<RecordedRun> runs = store.runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].chakras.size(), 1);
    QCOMPARE(runs[0].chakras[0].chakra, 2);
    QVERIFY(!QFile::exists(sideFile));
}

void HistoryFlowTest::fileHeldToTheEnd_runWaitsBesideIt_addedAtNextOpen()
{
    {
        HistoryStore store(m_path);
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
    }
    // Another program holds the file from before the run ends until after the program has.
    const QString holder = QStringLiteral("holder");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
        db.setDatabaseName(m_path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    {
        ProgramFixture f(m_path);
        answerAllYes(f, 0b1);
        QVERIFY(f.program->forms().loaded<frmMDI>());
        QTest::qWait(100); // the result painted, the file found held and tried again
        f.program->EndProgram();
        QCOMPARE(f.endings, 1);
        QCOMPARE(f.prompts.calls.size(), 1);
        QVERIFY2(f.prompts.calls[0].text.contains(m_path + QStringLiteral(".pending")),
                 qPrintable(f.prompts.calls[0].text));
    }
    QSqlQuery(QSqlDatabase::database(holder)).exec(QStringLiteral("COMMIT"));
    QSqlDatabase::database(holder).close();
    QSqlDatabase::removeDatabase(holder);
    QCOMPARE(storedRuns(m_path), 1);
    QVERIFY(!QFile::exists(m_path + QStringLiteral(".pending")));
}

void HistoryFlowTest::fileMenus_openTheHistoryAndReturn_data()
{
    QTest::addColumn<bool>("fromTheFrame");
    QTest::newRow("selection form") << false;
    QTest::newRow("result frame") << true;
}

void HistoryFlowTest::fileMenus_openTheHistoryAndReturn()
{
    QFETCH(bool, fromTheFrame);
    ProgramFixture f(m_path);
    QWidget *origin = nullptr;
    QAction *menuItem = nullptr;
    if (fromTheFrame) {
        answerAllYes(f, 0b1);
        auto *frame = f.program->forms().loaded<frmMDI>();
        origin = frame;
        menuItem = frame->mnuHistory;
    } else {
        auto *main = f.program->form<frmMain>();
        main->show();
        origin = main;
        menuItem = main->mnuHistory;
    }
    QCOMPARE(menuItem->text(), QStringLiteral("&History..."));
    bool shown = false;
    bool registered = false;
    whenModal<frmHistory>(this, [&](frmHistory *history) {
        shown = history->windowTitle() == QStringLiteral("Lotuswheel History");
        registered = f.program->forms().forms().contains(history);
    });
    menuItem->trigger();
    QVERIFY(shown);
    QVERIFY(registered); // so the end of the program unloads it with the others
    QVERIFY(!f.program->forms().loaded<frmHistory>());
    // A tool window: the user is back where they were, with no farewell.
    QVERIFY(origin->isVisible());
    QVERIFY(!f.program->forms().loaded<frmFarewell>());
}

void HistoryFlowTest::storedRun_opensAsItsDocument_runTablesUntouched()
{
    ProgramFixture f(m_path);
    answerAllYes(f, 0b1); // Root, recorded
    QTRY_COMPARE(storedRuns(m_path), 1);
    // A second run, of Heart, is on screen now.
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    QVERIFY(frame);
    frame->mnuStart->trigger();
    answerAllYes(f, 0b1000);
    frame = f.program->forms().loaded<frmMDI>();
    QVERIFY(frame);
    const QList<qint16> order = f.program->chakra().intQuestionOrder;
    const Tallies scores = f.program->intChakraScores();

    QString documentText;
    bool documentOverHistory = false;
    whenModal<frmHistory>(this, [&](frmHistory *history) {
        auto *list = history->findChild<QTreeView *>(QStringLiteral("lstRuns"));
        auto *open = history->findChild<QPushButton *>(QStringLiteral("cmdOpen"));
        if (!list || !open)
            return;
        list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 0));
        whenModal<frmSave>(this, [&](frmSave *document) {
            documentText = document->RTB->toPlainText();
            documentOverHistory = document->parentWidget() == history;
        });
        open->click();
    });
    frame->mnuHistory->trigger();

    QVERIFY(documentOverHistory);
    QVERIFY(documentText.contains(QStringLiteral("Your Root Chakra (Muladhara) is ")));
    QVERIFY(!documentText.contains(QStringLiteral("Heart Chakra")));
    // The run on screen is the program's, as it was.
    QCOMPARE(f.program->chakra().intQuestionOrder, order);
    QCOMPARE(f.program->intChakraScores(), scores);
    QVERIFY(!f.program->forms().loaded<frmSave>());
}

QTEST_MAIN(HistoryFlowTest)
#include "tst_history_flow.moc"
