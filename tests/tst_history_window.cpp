// The history window on a real history file in a scratch folder: the list of past runs, Open,
// Delete, Export CSV, the keep-history box, a file it cannot read or may not touch, the trend
// chart's points, tooltips, summary and picture, the keyboard, and a 640x480 screen.

#include "Fakes.h"
#include "WidgetChecks.h"
#include "common/InputGuard.h"
#include "common/WindowContext.h"
#include "history/HistoryStore.h"
#include "history/TrendChart.h"
#include "history/frmHistory.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <cstdio>

namespace {
QDateTime noonUtc(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::UTC);
}

// A run of the given chakras (in chakra order) and tallies, with one answer per chakra.
RecordedRun runOf(const QDateTime &moment, const QList<std::pair<int, int>> &tallies)
{
    RecordedRun run;
    run.moment = moment;
    run.version = QStringLiteral("1.95");
    for (const auto &[chakra, tally] : tallies) {
        run.chakras.append({chakra, tally, StateOfTally(qint16(tally))});
        run.answers.append({chakra * 8, QStringLiteral("Question %1?").arg(chakra * 8),
                            tally > 4 ? QStringLiteral("Yes") : QStringLiteral("Not Sure")});
    }
    return run;
}

// Four runs over ten weeks: Root rises and then holds, Heart falls, Crown appears once.
QList<RecordedRun> sampleRuns()
{
    return {runOf(noonUtc(2026, 10, 1), {{0, 1}, {3, 4}}),
            runOf(noonUtc(2026, 11, 15), {{0, 5}, {6, 8}}), runOf(noonUtc(2026, 12, 3), {{3, 2}}),
            runOf(noonUtc(2026, 12, 10), {{0, 5}})};
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A history file in a scratch folder, and what the window is handed.
struct HistoryFixture
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("history.sqlite"));
    ScriptedPrompts prompts;
    WindowContext window{prompts, [] {}};
    HistoryContext context{window, path};

    // Records the runs, in the order given, and returns the ids the store gave them.
    QList<qint64> record(const QList<RecordedRun> &runs)
    {
        HistoryStore store(path);
        QList<qint64> ids;
        if (store.open() != HistoryStore::Status::Ok) {
            qWarning() << store.errorText();
            return ids;
        }
        for (const RecordedRun &run : runs) {
            if (store.record(run) != HistoryStore::Status::Ok) {
                qWarning() << store.errorText();
                return {};
            }
            qint64 newest = 0;
            for (const RecordedRun &stored : store.runs())
                newest = qMax(newest, stored.id);
            ids.append(newest);
        }
        return ids;
    }

    QList<qint64> storedIds()
    {
        HistoryStore store(path);
        QList<qint64> ids;
        if (store.open() == HistoryStore::Status::Ok) {
            for (const RecordedRun &run : store.runs())
                ids.append(run.id);
        }
        return ids;
    }
};

template <class Control> Control *child(QWidget *window, const char *name)
{
    return window->findChild<Control *>(QLatin1String(name));
}

QString accessibleName(QWidget *control)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

// Run in a child process on a small screen: the window with a few runs, as "name yes|no" lines.
int printSmallScreenReport()
{
    HistoryFixture f;
    f.record(sampleRuns());
    auto *window = new frmHistory(f.context);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    const QRect screen = window->screen()->availableGeometry();
    std::printf("screen %dx%d\n", screen.width(), screen.height());
    std::printf("fits %s\n", screen.contains(window->frameGeometry()) ? "yes" : "no");
    // The list and the chart give up room before anything has to scroll.
    std::printf("unscrolled %s\n", window->findChild<QScrollArea *>() ? "no" : "yes");
    for (const char *name :
         {"lstRuns", "chart", "cmdOpen", "cmdExport", "cmdDelete", "cmdClose", "chkKeepHistory"}) {
        auto *control = child<QWidget>(window, name);
        std::printf("%s %s\n", name, control && reachable(control) ? "yes" : "no");
    }
    delete window;
    return 0;
}
} // namespace

class HistoryWindowTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void list_showsRunsNewestFirstWithTheirStates();
    void open_emitsTheChosenRunWhole_data();
    void open_emitsTheChosenRunWhole();
    void open_onlyForExactlyOneChosenRun();
    void delete_removesTheChosenRunsOnlyAfterYes_data();
    void delete_removesTheChosenRunsOnlyAfterYes();
    void exportCsv_writesTheHistoryOrSaysWhyNot_data();
    void exportCsv_writesTheHistoryOrSaysWhyNot();
    void keepHistoryBox_roundTrip();
    void unreadableFile_isReportedAndMovedAsideForANewHistory();
    void tooNewFile_isReportedAndLeftUntouched();
    void chart_tooltipAtAPointGivesItsText_data();
    void chart_tooltipAtAPointGivesItsText();
    void chart_isOneSummarisedChartToAScreenReader();
    void chart_picture_showsChakraColoursOnTheLinesAndTheThreeBands();
    void keyboard_tabOrderNamesAccessKeysAndEscape();
    void keyboard_enterOnAFocusedButtonPressesIt();
    void smallScreen_fitsWithEveryControlInView();
};

void HistoryWindowTest::cleanup()
{
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void HistoryWindowTest::list_showsRunsNewestFirstWithTheirStates()
{
    HistoryFixture f;
    const QList<RecordedRun> runs = sampleRuns();
    // Recorded out of time order: the list goes by the moment, not by the order of recording.
    const QList<qint64> ids = f.record({runs[1], runs[3], runs[0], runs[2]});
    QCOMPARE(ids.size(), 4);
    frmHistory window(f.context);
    auto *list = child<QTreeWidget>(&window, "lstRuns");
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 4);

    const QList<int> newestFirst{3, 2, 1, 0};
    const QStringList chakras{"Root", "Heart", "Root, Crown", "Root, Heart"};
    const QStringList states{"Root: Open", "Heart: UnderActive", "Root: Open, Crown: OverActive",
                             "Root: UnderActive, Heart: Open"};
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    QVERIFY(face && face->tableInterface());
    QAccessibleTableInterface *table = face->tableInterface();
    QCOMPARE(table->columnDescription(0), QStringLiteral("Date and time"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Chakras tested"));
    QCOMPARE(table->columnDescription(2), QStringLiteral("States"));
    for (int row = 0; row < 4; ++row) {
        const RecordedRun &run = runs[newestFirst[row]];
        const QString when = QLocale().toString(run.moment.toLocalTime(), QLocale::ShortFormat);
        QTreeWidgetItem *item = list->topLevelItem(row);
        QCOMPARE(item->text(0), when);
        QCOMPARE(item->text(1), chakras[row]);
        QCOMPARE(item->text(2), states[row]);
        // What a screen reader reads in the cells.
        QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), when);
        QCOMPARE(table->cellAt(row, 2)->text(QAccessible::Name), states[row]);
    }
}

void HistoryWindowTest::open_emitsTheChosenRunWhole_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Open button") << "button";
    QTest::newRow("double click") << "double click";
    QTest::newRow("Enter in the list") << "enter";
}

void HistoryWindowTest::open_emitsTheChosenRunWhole()
{
    QFETCH(QString, how);
    HistoryFixture f;
    const QList<RecordedRun> runs = sampleRuns();
    const QList<qint64> ids = f.record(runs);
    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = child<QTreeWidget>(&window, "lstRuns");
    QSignalSpy opened(&window, &frmHistory::openAsked);
    QTreeWidgetItem *second = list->topLevelItem(2); // the run of 15 November
    list->setCurrentItem(second);
    if (how == QLatin1String("button")) {
        QTest::mouseClick(child<QPushButton>(&window, "cmdOpen"), Qt::LeftButton);
    } else if (how == QLatin1String("double click")) {
        // As the window system sends one: a click, then the second press as a double click.
        const QPoint at = list->visualItemRect(second).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    }
    QCOMPARE(opened.size(), 1);
    const auto run = opened.at(0).at(0).value<RecordedRun>();
    QCOMPARE(run.id, ids[1]);
    QCOMPARE(run.moment, runs[1].moment);
    QCOMPARE(run.chakras.size(), 2);
    QCOMPARE(run.chakras[1].chakra, 6);
    QCOMPARE(run.chakras[1].tally, 8);
    // Read whole: the answers come with it.
    QCOMPARE(run.answers.size(), 2);
    for (int a = 0; a < 2; ++a) {
        QCOMPARE(run.answers[a].question, runs[1].answers[a].question);
        QCOMPARE(run.answers[a].text, runs[1].answers[a].text);
        QCOMPARE(run.answers[a].answer, runs[1].answers[a].answer);
    }
    QVERIFY(window.isVisible()); // opening a run leaves the history where it is
    window.hide();
}

void HistoryWindowTest::open_onlyForExactlyOneChosenRun()
{
    HistoryFixture f;
    f.record(sampleRuns());
    frmHistory window(f.context);
    auto *list = child<QTreeWidget>(&window, "lstRuns");
    auto *open = child<QPushButton>(&window, "cmdOpen");
    auto *remove = child<QPushButton>(&window, "cmdDelete");
    // The newest run is chosen as the window opens.
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{list->topLevelItem(0)});
    QVERIFY(open->isEnabled());
    list->topLevelItem(2)->setSelected(true);
    QVERIFY(!open->isEnabled());
    QVERIFY(remove->isEnabled());
    list->clearSelection();
    QVERIFY(!open->isEnabled());
    QVERIFY(!remove->isEnabled());
}

void HistoryWindowTest::delete_removesTheChosenRunsOnlyAfterYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Yes") << int(Prompts::Yes) << true;
    QTest::newRow("No") << int(Prompts::No) << false;
}

void HistoryWindowTest::delete_removesTheChosenRunsOnlyAfterYes()
{
    QFETCH(int, answer);
    QFETCH(bool, removed);
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    frmHistory window(f.context);
    auto *list = child<QTreeWidget>(&window, "lstRuns");
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true); // 10 December
    list->topLevelItem(3)->setSelected(true); // 1 October
    f.prompts.answers.enqueue(answer);
    QTest::mouseClick(child<QPushButton>(&window, "cmdDelete"), Qt::LeftButton);

    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::InformationYesNo));
    QVERIFY2(f.prompts.calls[0].text.contains(QLatin1String("2")),
             qPrintable(f.prompts.calls[0].text));
    const QList<qint64> kept =
        removed ? QList<qint64>{ids[2], ids[1]} : QList<qint64>{ids[3], ids[2], ids[1], ids[0]};
    QCOMPARE(f.storedIds(), kept);
    QCOMPARE(list->topLevelItemCount(), kept.size());
    QCOMPARE(list->topLevelItem(0)->data(0, Qt::UserRole).toLongLong(), kept[0]);
}

void HistoryWindowTest::exportCsv_writesTheHistoryOrSaysWhyNot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("a new file") << "results.csv" << true;
    QTest::newRow("a folder that is not there") << "missing/results.csv" << false;
}

void HistoryWindowTest::exportCsv_writesTheHistoryOrSaysWhyNot()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    HistoryFixture f;
    f.record(sampleRuns());
    frmHistory window(f.context);
    const QString target = f.dir.filePath(name);
    f.prompts.savePaths.enqueue(target);
    QTest::mouseClick(child<QPushButton>(&window, "cmdExport"), Qt::LeftButton);

    HistoryStore store(f.path);
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    const QByteArray expected = historyCsv(store.runs());
    QCOMPARE(expected.count("\r\n"), 1 + 6); // the header and one row per tested chakra
    if (written) {
        QCOMPARE(contentOf(target), expected);
        QVERIFY(f.prompts.calls.isEmpty());
    } else {
        QVERIFY(!QFile::exists(target));
        QCOMPARE(f.prompts.calls.size(), 1);
        QCOMPARE(f.prompts.calls[0].style, int(Prompts::Critical));
        QVERIFY(f.prompts.calls[0].text.contains(QDir::toNativeSeparators(target)));
    }
}

void HistoryWindowTest::keepHistoryBox_roundTrip()
{
    HistoryFixture f;
    f.record(sampleRuns());
    {
        frmHistory window(f.context);
        auto *keep = child<QCheckBox>(&window, "chkKeepHistory");
        QVERIFY(keep->isChecked()); // on unless the user turned it off
        QTest::mouseClick(keep, Qt::LeftButton);
        QVERIFY(!keep->isChecked());
        HistoryStore store(f.path);
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        QVERIFY(!store.keepHistory());
    }
    frmHistory again(f.context);
    auto *keep = child<QCheckBox>(&again, "chkKeepHistory");
    QVERIFY(!keep->isChecked());
    QTest::mouseClick(keep, Qt::LeftButton);
    HistoryStore store(f.path);
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QVERIFY(store.keepHistory());
    QCOMPARE(store.runs().size(), 4); // the runs stay whatever the box says
}

void HistoryWindowTest::unreadableFile_isReportedAndMovedAsideForANewHistory()
{
    HistoryFixture f;
    const QByteArray garbage = QByteArray("not a history at all\n").repeated(200);
    {
        QFile file(f.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    QString why;
    {
        HistoryStore store(f.path);
        QCOMPARE(store.open(), HistoryStore::Status::Unreadable);
        why = store.errorText();
    }
    frmHistory window(f.context);
    auto *problem = child<QLabel>(&window, "lblProblem");
    auto *startNew = child<QPushButton>(&window, "cmdStartNew");
    QVERIFY(problem->isVisibleTo(&window));
    QVERIFY2(problem->text().startsWith(why), qPrintable(problem->text()));
    QVERIFY(startNew->isVisibleTo(&window));
    // The button the window opens on carries the problem to a screen reader.
    QCOMPARE(window.focusWidget(), startNew);
    QVERIFY(QAccessible::queryAccessibleInterface(startNew)
                ->text(QAccessible::Description)
                .startsWith(why));
    for (const char *name :
         {"lstRuns", "chart", "cmdOpen", "cmdExport", "cmdDelete", "chkKeepHistory"})
        QVERIFY2(!child<QWidget>(&window, name)->isEnabled(), name);
    QCOMPARE(contentOf(f.path), garbage); // nothing done until the user asks

    QTest::mouseClick(startNew, Qt::LeftButton);
    // The old file lies beside the new history, whole, under the name the window gives.
    const QStringList files = filesIn(f.dir.path());
    QStringList aside;
    for (const QString &file : files) {
        if (contentOf(f.dir.filePath(file)) == garbage)
            aside << file;
    }
    QCOMPARE(aside.size(), 1);
    QVERIFY2(problem->text().contains(aside[0]), qPrintable(problem->text()));
    QVERIFY(!startNew->isVisibleTo(&window));
    QVERIFY(child<QWidget>(&window, "lstRuns")->isEnabled());
    QVERIFY(child<QWidget>(&window, "chkKeepHistory")->isEnabled());
    HistoryStore store(f.path);
    QCOMPARE(store.open(), HistoryStore::Status::Ok);
    QVERIFY(store.runs().isEmpty());
}

void HistoryWindowTest::tooNewFile_isReportedAndLeftUntouched()
{
    HistoryFixture f;
    f.record(sampleRuns());
    {
        // What a later version might leave: a schema version beyond ours.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(f.path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        QVERIFY(query.exec(
            QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::SchemaVersion + 1)));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    const QStringList filesBefore = filesIn(f.dir.path());
    const QByteArray before = contentOf(f.path);
    {
        frmHistory window(f.context);
        auto *problem = child<QLabel>(&window, "lblProblem");
        QVERIFY(problem->isVisibleTo(&window));
        QVERIFY2(problem->text().contains(QLatin1String("newer version")),
                 qPrintable(problem->text()));
        QVERIFY(!child<QWidget>(&window, "cmdStartNew")->isVisibleTo(&window));
        for (const char *name : {"lstRuns", "cmdOpen", "cmdExport", "cmdDelete", "chkKeepHistory"})
            QVERIFY2(!child<QWidget>(&window, name)->isEnabled(), name);
        QVERIFY(child<QWidget>(&window, "cmdClose")->isEnabled());
    }
    QCOMPARE(filesIn(f.dir.path()), filesBefore);
    QCOMPARE(contentOf(f.path), before);
}

void HistoryWindowTest::chart_tooltipAtAPointGivesItsText_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<int>("chakra");
    QTest::addColumn<QString>("text");
    QTest::newRow("Root in October") << 0 << 0 << "Root, 1 Oct 2026: 1 of 8, UnderActive";
    QTest::newRow("Heart in October") << 0 << 3 << "Heart, 1 Oct 2026: 4 of 8, Open";
    QTest::newRow("Crown in November") << 1 << 6 << "Crown, 15 Nov 2026: 8 of 8, OverActive";
    QTest::newRow("Root in December") << 3 << 0 << "Root, 10 Dec 2026: 5 of 8, Open";
}

void HistoryWindowTest::chart_tooltipAtAPointGivesItsText()
{
    QFETCH(int, run);
    QFETCH(int, chakra);
    QFETCH(QString, text);
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart = child<TrendChart>(&window, "chart");
    const std::optional<QPointF> at = chart->pointOf(ids[run], chakra);
    QVERIFY(at);
    QVERIFY(chart->rect().contains(at->toPoint()));
    const QPoint inside = at->toPoint() + QPoint(1, 1); // a pointer rests near, not exactly on
    QHelpEvent hover(QEvent::ToolTip, inside, chart->mapToGlobal(inside));
    QApplication::sendEvent(chart, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    // Between the points there is nothing to say.
    const QPoint empty(chart->width() / 2, chart->height() - 2);
    QHelpEvent nothing(QEvent::ToolTip, empty, chart->mapToGlobal(empty));
    QApplication::sendEvent(chart, &nothing);
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
    window.hide();
}

void HistoryWindowTest::chart_isOneSummarisedChartToAScreenReader()
{
    HistoryFixture f;
    f.record(sampleRuns());
    frmHistory window(f.context);
    auto *chart = child<TrendChart>(&window, "chart");
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(chart);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Chart);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Trend of your results"));
    QCOMPARE(face->text(QAccessible::Description),
             QStringLiteral("Root: Open, steady; Heart: UnderActive, falling; "
                            "Crown: OverActive, first result"));
    QCOMPARE(face->childCount(), 0); // no object per point

    // After a rise the summary says so; an empty history says there is nothing yet.
    QList<RecordedRun> rising = sampleRuns();
    rising.append(runOf(noonUtc(2026, 12, 20), {{0, 7}}));
    QCOMPARE(TrendChart::summary(rising), QStringLiteral("Root: OverActive, rising; Heart: "
                                                         "UnderActive, falling; Crown: "
                                                         "OverActive, first result"));
    QCOMPARE(TrendChart::summary({}), QStringLiteral("No results yet."));
}

void HistoryWindowTest::chart_picture_showsChakraColoursOnTheLinesAndTheThreeBands()
{
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart = child<TrendChart>(&window, "chart");
    const QImage picture = chart->grab().toImage();
    QCOMPARE(picture.size(), chart->size());
    const auto colourAt = [&picture](const QPointF &at) {
        return picture.pixelColor(int(at.x()), int(at.y()));
    };

    // Every point's marker in its chakra's colour.
    const QList<std::pair<int, int>> points{{0, 0}, {0, 3}, {1, 0}, {1, 6}, {2, 3}, {3, 0}};
    for (const auto &[run, chakra] : points)
        QCOMPARE(colourAt(*chart->pointOf(ids[run], chakra)), ChakraTable::colour(chakra));
    // Root's line, held at 5 from November to December, between its two markers.
    const QPointF from = *chart->pointOf(ids[1], 0);
    const QPointF to = *chart->pointOf(ids[3], 0);
    QCOMPARE(colourAt((from + to) / 2), ChakraTable::colour(0));

    // The bands, just right of the tally axis, where no line reaches: the earliest run's points
    // stand a little way in. Each point lies 1.5 pixels per chakra off its tally's height.
    const double x = chart->pointOf(ids[0], 0)->x() - 7;
    const auto tallyHeight = [&](int run, int chakra) {
        return chart->pointOf(ids[run], chakra)->y() - (chakra - 3) * 1.5;
    };
    QCOMPARE(colourAt({x, tallyHeight(0, 0)}), TrendChart::bandColour(ChakraState::UnderActive));
    QCOMPARE(colourAt({x, tallyHeight(0, 3)}), TrendChart::bandColour(ChakraState::Open));
    QCOMPARE(colourAt({x, tallyHeight(1, 6)}), TrendChart::bandColour(ChakraState::OverActive));
    QVERIFY(TrendChart::bandColour(ChakraState::UnderActive) !=
            TrendChart::bandColour(ChakraState::Open));
    QVERIFY(TrendChart::bandColour(ChakraState::Open) !=
            TrendChart::bandColour(ChakraState::OverActive));
    window.hide();
}

void HistoryWindowTest::keyboard_tabOrderNamesAccessKeysAndEscape()
{
    HistoryFixture f;
    f.record(sampleRuns());
    QPointer<frmHistory> window = new frmHistory(f.context);
    const auto deleteLeftOver = qScopeGuard([&window] { delete window.data(); });
    QSignalSpy unloaded(window.data(), &frmHistory::unloaded);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    QCOMPARE(QApplication::focusWidget(), child<QWidget>(window, "lstRuns"));
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"lstRuns", "chart", "cmdOpen", "cmdExport", "cmdDelete",
                                 "cmdClose", "chkKeepHistory"}));

    // Every control the keyboard reaches has a name, and no two share an access key.
    QMultiMap<QChar, QString> keys;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(window) ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QVERIFY2(!accessibleName(control).isEmpty(), qPrintable(control->objectName()));
    }
    for (auto *button : window->findChildren<QAbstractButton *>())
        keys.insert(accessKey(button->text()), button->text());
    for (auto *label : window->findChildren<QLabel *>()) {
        if (label->buddy())
            keys.insert(accessKey(label->text()), label->text());
    }
    QVERIFY(!keys.contains(QChar()));
    for (const QChar key : keys.uniqueKeys())
        QVERIFY2(keys.count(key) == 1, qPrintable(QStringList(keys.values(key)).join(u", ")));

    // Escape closes the window wherever the focus is, and unloads it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(unloaded.size(), 1);
    QTRY_VERIFY(window.isNull());
}

void HistoryWindowTest::keyboard_enterOnAFocusedButtonPressesIt()
{
    HistoryFixture f;
    f.record(sampleRuns());
    InputGuard guard; // what the program installs for every window
    qApp->installEventFilter(&guard);
    frmHistory window(f.context);
    window.show();
    auto *remove = child<QPushButton>(&window, "cmdDelete");
    remove->setFocus();
    f.prompts.answers.enqueue(Prompts::No);
    QTest::keyClick(remove, Qt::Key_Return);
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::InformationYesNo));
    qApp->removeEventFilter(&guard);
    window.hide();
}

void HistoryWindowTest::smallScreen_fitsWithEveryControlInView()
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(R"({"windowFrameMargins": false, "screens": [{"name": "s", "x": 0, "y": 0,
                    "width": 640, "height": 480}]})");
    config.close();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + config.fileName());
    run.setProcessEnvironment(env);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--small-screen")});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("screen 640x480"));
    QCOMPARE(lines.size(), 10);
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(QLatin1String(" yes")), qPrintable(line));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--small-screen")))
        return printSmallScreenReport();
    HistoryWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history_window.moc"
