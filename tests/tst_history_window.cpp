// The history window on a real history file in a scratch folder: the list of past runs, Open,
// Delete, Export CSV, the keep-history box, a file it cannot read or may not touch, the trend
// chart's points, tooltips, summary and picture, the keyboard, and a 640x480 screen.

#include "Fakes.h"
#include "WidgetChecks.h"
#include "common/InputGuard.h"
#include "common/WindowContext.h"
#include "history/CompareDialog.h"
#include "history/HistoryStore.h"
#include "history/RunListModel.h"
#include "history/TrendChart.h"
#include "history/frmHistory.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <cmath>
#include <cstdio>
#include <numeric>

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
    ScriptedClock clock;
    HistoryContext context{window, path, clock};

    HistoryFixture() { clock.moment = QDateTime(QDate(2026, 12, 13), QTime(9, 0)); }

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

QTreeView *listOf(QWidget *window)
{
    return child<QTreeView>(window, "lstRuns");
}

QString cellText(QTreeView *list, int row, int column)
{
    return list->model()->index(row, column).data().toString();
}

qint64 idAt(QTreeView *list, int row)
{
    return list->model()->index(row, 0).data(Qt::UserRole).toLongLong();
}

// Chooses these rows of the list, and no others, as a user would with Ctrl held.
void chooseRows(QTreeView *list, const QList<int> &rows)
{
    list->clearSelection();
    for (int row : rows) {
        list->selectionModel()->setCurrentIndex(
            list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QList<qint64> chosenIds(QTreeView *list)
{
    QList<qint64> ids;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        ids.append(index.data(Qt::UserRole).toLongLong());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Five runs reaching back from the fixture's clock (13 December 2026): 3 days, 42 days, 165
// days, 332 days and two and a half years.
QList<RecordedRun> periodRuns()
{
    return {runOf(noonUtc(2024, 6, 1), {{0, 8}}), runOf(noonUtc(2026, 1, 15), {{0, 2}, {6, 7}}),
            runOf(noonUtc(2026, 7, 1), {{3, 6}}), runOf(noonUtc(2026, 11, 1), {{0, 3}}),
            runOf(noonUtc(2026, 12, 10), {{0, 5}, {3, 4}})};
}

// A run a day, each testing Root and Heart with tallies that wander, up to the fixture's clock.
QList<RecordedRun> dailyRuns(int count)
{
    QList<RecordedRun> runs;
    for (int i = 0; i < count; ++i) {
        const QDateTime moment = noonUtc(2026, 12, 12).addDays(i - count + 1);
        runs.append(runOf(moment, {{0, (i * 7) % 9}, {3, (i * 5 + 2) % 9}}));
    }
    return runs;
}

// Whether a picture holds a pixel of exactly this colour.
bool holdsColour(const QImage &picture, const QColor &colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) == (wanted & 0xffffff))
                return true;
        }
    }
    return false;
}

// The pixels of a picture at or near a colour: the strokes of thin glyphs and smoothed edges
// come near their colour, seldom onto it.
int inkOf(const QImage &picture, const QColor &ink)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            inked += qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) +
                         qAbs(c.blue() - ink.blue()) <=
                     150;
        }
    }
    return inked;
}

// The contrast ratio of two colours, as WCAG 2 defines it.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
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
         {"cboPeriod", "lstRuns", "txtDetail", "chart", "chkChakra6", "cmdOpen", "cmdCompare",
          "cmdExport", "cmdDelete", "cmdClose", "chkKeepHistory"}) {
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
    void period_choosesWhatListAndChartShowAndIsKept_data();
    void period_choosesWhatListAndChartShowAndIsKept();
    void chakraBoxes_takeLinesOffTheChartAndAreKept();
    void chart_densityDecidesRunsWeeksOrMonths_data();
    void chart_densityDecidesRunsWeeksOrMonths();
    void chart_markerShapesAreDistinct();
    void chart_coloursFollowThePaletteWithTheirContrast_data();
    void chart_coloursFollowThePaletteWithTheirContrast();
    void linking_listMarksTheChartAndTheChartChoosesInTheList();
    void compare_showsTwoRunsSideBySideCellByCell();
    void detail_showsEachChakraWithItsChange_data();
    void detail_showsEachChakraWithItsChange();
    void deleteQuestion_namesWhatGoes_data();
    void deleteQuestion_namesWhatGoes();
    void deleteQuestion_enterOrEscapeKeepsEverything_data();
    void deleteQuestion_enterOrEscapeKeepsEverything();
    void exportCsv_writesTheChosenPeriod();
    void unreadable_isSaidUnderTheListOnlyWhenThereAreAny();
    void store_unreadableRunsAreLeftOutAndCounted();
    void store_heldFileIsTriedAgainUntilItIsFree();
    void store_wholeFileIsCheckedOnceShownAndTheDayKept();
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
    QTreeView *list = listOf(&window);
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 4);

    const QList<int> newestFirst{3, 2, 1, 0};
    const QStringList results{"Root 5 Open", "Heart 2 UnderActive",
                              "Root 5 Open, Crown 8 OverActive",
                              "Root 1 UnderActive, Heart 4 Open"};
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    QVERIFY(face && face->tableInterface());
    QAccessibleTableInterface *table = face->tableInterface();
    QCOMPARE(table->columnDescription(0), QStringLiteral("Date and time"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Results"));
    for (int row = 0; row < 4; ++row) {
        const RecordedRun &run = runs[newestFirst[row]];
        const QString when = QLocale().toString(run.moment.toLocalTime(), QLocale::ShortFormat);
        QCOMPARE(cellText(list, row, 0), when);
        QCOMPARE(cellText(list, row, 1), results[row]);
        // What a screen reader reads in the cells.
        QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), when);
        QCOMPARE(table->cellAt(row, 1)->text(QAccessible::Name), results[row]);
    }

    // Oldest first, from the Sort box, with the choice kept on the run it was on.
    const qint64 chosen = idAt(list, 0);
    child<QComboBox>(&window, "cboOrder")->setCurrentIndex(1);
    QCOMPARE(cellText(list, 0, 1), results[3]);
    QCOMPARE(cellText(list, 3, 1), results[0]);
    QCOMPARE(chosenIds(list), QList<qint64>{chosen});
    QCOMPARE(idAt(list, 3), chosen);
    // A click on a header sorts by date too, and the box follows.
    list->header()->setSortIndicator(RunListModel::Results, Qt::DescendingOrder);
    QCOMPARE(cellText(list, 0, 1), results[0]);
    QCOMPARE(child<QComboBox>(&window, "cboOrder")->currentIndex(), 0);
    QCOMPARE(list->header()->sortIndicatorSection(), int(RunListModel::When));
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
    QTreeView *list = listOf(&window);
    QSignalSpy opened(&window, &frmHistory::openAsked);
    const QModelIndex second = list->model()->index(2, 0); // the run of 15 November
    list->setCurrentIndex(second);
    if (how == QLatin1String("button")) {
        QTest::mouseClick(child<QPushButton>(&window, "cmdOpen"), Qt::LeftButton);
    } else if (how == QLatin1String("double click")) {
        // As the window system sends one: a click, then the second press as a double click.
        const QPoint at = list->visualRect(second).center();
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
    const QList<qint64> ids = f.record(sampleRuns());
    frmHistory window(f.context);
    QTreeView *list = listOf(&window);
    auto *open = child<QPushButton>(&window, "cmdOpen");
    auto *compare = child<QPushButton>(&window, "cmdCompare");
    auto *remove = child<QPushButton>(&window, "cmdDelete");
    // The newest run is chosen as the window opens, and its results fill the pane.
    QCOMPARE(chosenIds(list), QList<qint64>{ids[3]});
    QVERIFY(open->isEnabled());
    QVERIFY(!compare->isEnabled());
    chooseRows(list, {0, 2});
    QVERIFY(!open->isEnabled());
    QVERIFY(compare->isEnabled());
    QVERIFY(remove->isEnabled());
    chooseRows(list, {0, 1, 2});
    QVERIFY(!compare->isEnabled());
    list->clearSelection();
    QVERIFY(!open->isEnabled());
    QVERIFY(!compare->isEnabled());
    QVERIFY(!remove->isEnabled());
}

void HistoryWindowTest::delete_removesTheChosenRunsOnlyAfterYes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("button, Yes") << "button" << int(Prompts::Yes) << true;
    QTest::newRow("button, No") << "button" << int(Prompts::No) << false;
    QTest::newRow("Delete key, Yes") << "key" << int(Prompts::Yes) << true;
    QTest::newRow("Delete key, No") << "key" << int(Prompts::No) << false;
}

void HistoryWindowTest::delete_removesTheChosenRunsOnlyAfterYes()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, removed);
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeView *list = listOf(&window);
    chooseRows(list, {1, 2}); // 3 December and 15 November
    f.prompts.answers.enqueue(answer);
    if (how == QLatin1String("button")) {
        QTest::mouseClick(child<QPushButton>(&window, "cmdDelete"), Qt::LeftButton);
    } else {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    }

    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::QuestionYesNoDefaultNo));
    QCOMPARE(f.prompts.calls[0].text,
             QStringLiteral("Delete 2 results, from 15 Nov 2026 to 3 Dec 2026?"));
    const QList<qint64> kept =
        removed ? QList<qint64>{ids[3], ids[0]} : QList<qint64>{ids[3], ids[2], ids[1], ids[0]};
    QCOMPARE(f.storedIds(), kept);
    QCOMPARE(list->model()->rowCount(), kept.size());
    QCOMPARE(idAt(list, 0), kept[0]);
    // After a deletion the choice moves to the row that took the place of the first one gone,
    // not back to the top.
    QCOMPARE(chosenIds(list), (removed ? QList<qint64>{ids[0]} : QList<qint64>{ids[1], ids[2]}));
    window.hide();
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
    QCOMPARE(f.prompts.proposedNames, QStringList{"lotuswheel-history-2026-12-13.csv"});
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
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart = child<TrendChart>(&window, "chart");
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(chart);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Chart);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Trend of your results"));
    // The chosen run's points, the newest as the window opens.
    QCOMPARE(face->text(QAccessible::Description),
             QStringLiteral("Root, 10 Dec 2026: 5 of 8, Open"));
    QCOMPARE(face->childCount(), 0); // no object per point
    // With nothing chosen, a summary of where each chakra stands.
    listOf(&window)->clearSelection();
    QCOMPARE(face->text(QAccessible::Description),
             QStringLiteral("Root: Open, steady; Heart: UnderActive, falling; "
                            "Crown: OverActive, first result"));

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
        QVERIFY2(colourAt(*chart->pointOf(ids[run], chakra)) == ChakraTable::colour(chakra),
                 qPrintable(QStringLiteral("run %1, chakra %2: %3")
                                .arg(run)
                                .arg(chakra)
                                .arg(colourAt(*chart->pointOf(ids[run], chakra)).name())));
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
    const QPalette palette = chart->palette();
    const auto band = [&palette](ChakraState state) {
        return TrendChart::bandColour(state, palette);
    };
    QCOMPARE(colourAt({x, tallyHeight(0, 0)}), band(ChakraState::UnderActive));
    QCOMPARE(colourAt({x, tallyHeight(0, 3)}), band(ChakraState::Open));
    QCOMPARE(colourAt({x, tallyHeight(1, 6)}), band(ChakraState::OverActive));
    QVERIFY(band(ChakraState::UnderActive) != band(ChakraState::Open));
    QVERIFY(band(ChakraState::Open) != band(ChakraState::OverActive));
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
    for (int step = 0; step < 16; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"lstRuns", "txtDetail", "chart", "chkChakra0", "chkChakra1",
                                 "chkChakra2", "chkChakra3", "chkChakra4", "chkChakra5",
                                 "chkChakra6", "cmdOpen", "cmdExport", "cmdDelete", "cmdClose",
                                 "chkKeepHistory", "cboPeriod", "cboOrder"}));

    // Every control the keyboard reaches has a name, and no two share an access key.
    QMultiMap<QChar, QString> keys;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(window) ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QVERIFY2(!accessibleName(control).isEmpty(), qPrintable(control->objectName()));
    }
    // The chakras' boxes go by their names alone, one Tab apart.
    for (auto *button : window->findChildren<QAbstractButton *>()) {
        if (!button->objectName().startsWith(QLatin1String("chkChakra")))
            keys.insert(accessKey(button->text()), button->text());
    }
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
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::QuestionYesNoDefaultNo));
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
    QCOMPARE(lines.size(), 14);
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(QLatin1String(" yes")), qPrintable(line));
}

void HistoryWindowTest::period_choosesWhatListAndChartShowAndIsKept_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<int>>("runs"); // of periodRuns(), newest first
    // Points on the chart: Root, Heart, Crown.
    QTest::addColumn<QList<int>>("points");
    QTest::newRow("last month") << 0 << QList<int>{4} << QList<int>{1, 1, 0};
    QTest::newRow("last 3 months") << 1 << QList<int>{4, 3} << QList<int>{2, 1, 0};
    QTest::newRow("last year") << 2 << QList<int>{4, 3, 2, 1} << QList<int>{3, 2, 1};
    QTest::newRow("all") << 3 << QList<int>{4, 3, 2, 1, 0} << QList<int>{4, 2, 1};
}

void HistoryWindowTest::period_choosesWhatListAndChartShowAndIsKept()
{
    QFETCH(int, period);
    QFETCH(QList<int>, runs);
    QFETCH(QList<int>, points);
    HistoryFixture f;
    const QList<qint64> ids = f.record(periodRuns());
    const auto check = [&](frmHistory &window) {
        QTreeView *list = listOf(&window);
        QCOMPARE(list->model()->rowCount(), runs.size());
        for (int row = 0; row < runs.size(); ++row)
            QCOMPARE(idAt(list, row), ids[runs[row]]);
        auto *chart = child<TrendChart>(&window, "chart");
        QCOMPARE(chart->grain(), TrendSeries::Grain::Runs);
        QCOMPARE(chart->pointCount(0), points[0]);
        QCOMPARE(chart->pointCount(3), points[1]);
        QCOMPARE(chart->pointCount(6), points[2]);
        // The newest run of the period is chosen.
        QCOMPARE(chosenIds(list), QList<qint64>{ids[runs[0]]});
    };
    {
        frmHistory window(f.context);
        auto *box = child<QComboBox>(&window, "cboPeriod");
        QCOMPARE(box->currentText(), QStringLiteral("All")); // at first
        QCOMPARE(box->count(), 4);
        box->setCurrentIndex(period);
        check(window);
    }
    // Kept in the history file: the next window opens on the same period.
    frmHistory again(f.context);
    QCOMPARE(child<QComboBox>(&again, "cboPeriod")->currentIndex(), period);
    check(again);
}

void HistoryWindowTest::chakraBoxes_takeLinesOffTheChartAndAreKept()
{
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    {
        frmHistory window(f.context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *chart = child<TrendChart>(&window, "chart");
        listOf(&window)->clearSelection(); // no mark over the points
        for (int c = 0; c < ChakraTable::Count; ++c) {
            auto *box = child<QCheckBox>(&window, qPrintable(QStringLiteral("chkChakra%1").arg(c)));
            QVERIFY(box);
            QCOMPARE(box->text(), ChakraTable::shortName(c));
            QVERIFY(box->isChecked());
            QVERIFY(!box->icon().isNull()); // the swatch with the marker
        }
        QCOMPARE(chart->pointCount(3), 2);
        QVERIFY(holdsColour(chart->grab().toImage(), ChakraTable::colour(3)));
        // From the keyboard: the box takes the focus and Space unticks it.
        auto *heart = child<QCheckBox>(&window, "chkChakra3");
        heart->setFocus();
        QTest::keyClick(heart, Qt::Key_Space);
        QVERIFY(!heart->isChecked());
        QCOMPARE(chart->pointCount(3), 0);
        QVERIFY(!chart->pointOf(ids[0], 3));
        QCOMPARE(chart->pointCount(0), 3); // the others stay
        QVERIFY(!holdsColour(chart->grab().toImage(), ChakraTable::colour(3)));
        QVERIFY(holdsColour(chart->grab().toImage(), ChakraTable::colour(0)));
        window.hide();
    }
    frmHistory again(f.context);
    QVERIFY(!child<QCheckBox>(&again, "chkChakra3")->isChecked());
    QVERIFY(child<QCheckBox>(&again, "chkChakra0")->isChecked());
    QCOMPARE(child<TrendChart>(&again, "chart")->pointCount(3), 0);
    QCOMPARE(child<TrendChart>(&again, "chart")->pointCount(0), 3);
}

void HistoryWindowTest::chart_densityDecidesRunsWeeksOrMonths_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("grain");
    QTest::addColumn<QString>("note");
    QTest::newRow("a month of daily runs") << 30 << int(TrendSeries::Grain::Runs) << "";
    QTest::newRow("300 daily runs") << 300 << int(TrendSeries::Grain::Weeks) << "weekly means";
    QTest::newRow("ten years of daily runs")
        << 3650 << int(TrendSeries::Grain::Months) << "monthly means";
}

void HistoryWindowTest::chart_densityDecidesRunsWeeksOrMonths()
{
    QFETCH(int, count);
    QFETCH(int, grain);
    QFETCH(QString, note);
    HistoryFixture f;
    const QList<RecordedRun> runs = dailyRuns(count);
    {
        HistoryStore store(f.path);
        QCOMPARE(store.open(), HistoryStore::Status::Ok);
        for (const RecordedRun &run : runs)
            QCOMPARE(store.record(run), HistoryStore::Status::Ok);
    }
    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart = child<TrendChart>(&window, "chart");
    QCOMPARE(int(chart->grain()), grain);
    const qsizetype points = chart->pointCount(0);
    QVERIFY(points > 1);
    QList<qint64> ids;
    for (int row = 0; row < listOf(&window)->model()->rowCount(); ++row)
        ids.append(idAt(listOf(&window), row));
    std::sort(ids.begin(), ids.end()); // recorded oldest first
    const double span = chart->pointOf(ids.constLast(), 0)->x() - chart->pointOf(ids[0], 0)->x();
    // Runs or weeks are drawn only where they stand six pixels apart; else one point a month.
    if (grain == int(TrendSeries::Grain::Months))
        QCOMPARE(points,
                 (runs.constLast().moment.date().year() - runs[0].moment.date().year()) * 12 +
                     runs.constLast().moment.date().month() - runs[0].moment.date().month() + 1);
    else
        QVERIFY2(span / double(points - 1) >= 6, qPrintable(QString::number(span / (points - 1))));

    // The tooltip of the first point: the run, or the stretch with its mean and range.
    const QPointF first = *chart->pointOf(ids[0], 0);
    const QPoint at = first.toPoint();
    QHelpEvent hover(QEvent::ToolTip, at, chart->mapToGlobal(at));
    QApplication::sendEvent(chart, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    const TrendSeries::Point &point = chart->point(0, 0);
    if (grain == int(TrendSeries::Grain::Runs)) {
        QCOMPARE(QToolTip::text(), TrendChart::pointText(0, runs[0].moment, 0));
    } else {
        // Root's tallies are i * 7 mod 9 for the run i days into the history.
        const QDate from = TrendSeries::firstDayOf(point.stretch, TrendSeries::Grain(grain));
        QList<int> tallies;
        for (int i = 0; i < count; ++i) {
            if (runs[i].moment.date() >
                TrendSeries::lastDayOf(point.stretch, TrendSeries::Grain(grain)))
                break;
            if (runs[i].moment.date() >= from)
                tallies.append((i * 7) % 9);
        }
        QCOMPARE(point.count, tallies.size());
        QCOMPARE(point.lowest, *std::min_element(tallies.cbegin(), tallies.cend()));
        QCOMPARE(point.highest, *std::max_element(tallies.cbegin(), tallies.cend()));
        QCOMPARE(point.mean,
                 std::accumulate(tallies.cbegin(), tallies.cend(), 0.0) / double(tallies.size()));
        const QString text = QToolTip::text();
        QVERIFY2(text.startsWith(QStringLiteral("Root, ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("mean %1 of 8").arg(point.mean, 0, 'f', 1)),
                 qPrintable(text));
        QVERIFY2(
            text.contains(QStringLiteral("from %1 to %2").arg(point.lowest).arg(point.highest)),
            qPrintable(text));
        QCOMPARE(text, TrendChart::meanText(0, point, TrendSeries::Grain(grain)));
    }
    QToolTip::hideText();

    // The note under the axis says what the points are.
    const QImage picture = chart->grab().toImage();
    const QRect noteArea(0, chart->height() - chart->fontMetrics().height() - 4, chart->width(),
                         chart->fontMetrics().height() + 4);
    const QImage noteStrip = picture.copy(noteArea);
    QCOMPARE(holdsColour(noteStrip, chart->palette().color(QPalette::Text)), !note.isEmpty());
    window.hide();
}

void HistoryWindowTest::chart_markerShapesAreDistinct()
{
    // Drawn alone, in one colour, each marker's shape differs from every other one's in a good
    // many pixels: the lines are told apart without their colours.
    constexpr int Size = 32;
    QList<QImage> shapes;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        QImage image(Size, Size, QImage::Format_Grayscale8);
        image.fill(0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(TrendChart::markerPath(c, QPointF(Size / 2.0, Size / 2.0), 10));
        painter.end();
        shapes.append(image);
    }
    for (int a = 0; a < ChakraTable::Count; ++a) {
        for (int b = a + 1; b < ChakraTable::Count; ++b) {
            int differing = 0;
            for (int y = 0; y < Size; ++y) {
                for (int x = 0; x < Size; ++x)
                    differing += (qGray(shapes[a].pixel(x, y)) > 127) !=
                                 (qGray(shapes[b].pixel(x, y)) > 127);
            }
            QVERIFY2(differing >= 30,
                     qPrintable(QStringLiteral("%1 and %2 differ in %3 pixels")
                                    .arg(ChakraTable::shortName(a), ChakraTable::shortName(b))
                                    .arg(differing)));
        }
    }
}

void HistoryWindowTest::chart_coloursFollowThePaletteWithTheirContrast_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
    // As a dark desktop theme gives it (the view colours of a Breeze Dark scheme).
    QTest::newRow("dark") << QColor(27, 30, 32) << QColor(252, 252, 252);
    QTest::newRow("white on black") << QColor(Qt::black) << QColor(Qt::white);
}

void HistoryWindowTest::chart_coloursFollowThePaletteWithTheirContrast()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    frmHistory window(f.context);
    QPalette palette = window.palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        palette.setColor(role, base);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        palette.setColor(role, text);
    window.setPalette(palette);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    listOf(&window)->clearSelection(); // no mark over the points
    auto *chart = child<TrendChart>(&window, "chart");
    const QImage picture = chart->grab().toImage();

    // Each band is a tint of the base, with the names, axes and marker edges in the text colour
    // on it: text at least 4.5:1, and every line and marker edged at least 3:1 against it.
    const double x = chart->pointOf(ids[0], 0)->x() - 7;
    const QList<std::pair<ChakraState, double>> bands{
        {ChakraState::UnderActive, 1}, {ChakraState::Open, 4}, {ChakraState::OverActive, 7}};
    const double y0 = chart->pointOf(ids[0], 0)->y() + 1.5 * 3; // Root's tally 1, unshifted
    const double y4 = chart->pointOf(ids[0], 3)->y();           // Heart's tally 4
    const double step = (y0 - y4) / 3;
    for (const auto &[state, tally] : bands) {
        const QColor band = TrendChart::bandColour(state, chart->palette());
        QCOMPARE(picture.pixelColor(int(x), int(y0 - (tally - 1) * step)), band);
        QVERIFY2(contrast(text, band) >= 4.5, qPrintable(QString::number(contrast(text, band))));
    }
    // The band names are written in the text colour: the strokes of their small glyphs come
    // near it (their smoothed edges lie between it and the band).
    const QRect names(chart->width() - 80, 0, 80, chart->height() * 3 / 4);
    const int inked = inkOf(picture.copy(names), text);
    QVERIFY2(inked >= 10, qPrintable(QString::number(inked)));
    // Every marker has an edge in the text colour: around Root's first point, on the
    // under-active band, the edge is there however dark or light Root's red is.
    const QPointF root = *chart->pointOf(ids[0], 0);
    QVERIFY2(inkOf(picture.copy(QRectF(root - QPointF(7, 7), QSizeF(14, 14)).toRect()), text) >= 10,
             "no edge around Root's marker");
    // The boxes' pictures too: a swatch of the chakra's colour edged in the text colour.
    for (int c = 0; c < ChakraTable::Count; ++c) {
        const QImage swatch = TrendChart::legendPixmap(c, chart->palette(), 16).toImage();
        QVERIFY(holdsColour(swatch, text));
        QVERIFY(holdsColour(swatch, ChakraTable::colour(c)));
    }
    window.hide();
}

void HistoryWindowTest::linking_listMarksTheChartAndTheChartChoosesInTheList()
{
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeView *list = listOf(&window);
    auto *chart = child<TrendChart>(&window, "chart");
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(chart);
    const auto description = [face] { return face->text(QAccessible::Description); };

    // List to chart: the chosen run's points are marked and read out.
    chooseRows(list, {2});
    QCOMPARE(description(), QStringLiteral("Root, 15 Nov 2026: 5 of 8, Open; "
                                           "Crown, 15 Nov 2026: 8 of 8, OverActive"));
    // The mark is drawn around Crown's point of 15 November, and goes when another run is
    // chosen.
    const QRect aroundCrown =
        QRectF(*chart->pointOf(ids[1], 6) - QPointF(10, 10), QSizeF(20, 20)).toRect();
    const QImage marked = chart->grab().toImage().copy(aroundCrown);
    chooseRows(list, {0});
    QVERIFY(chart->grab().toImage().copy(aroundCrown) != marked);

    // Chart to list: a click on Heart's point of 1 October chooses that run.
    const QPoint heart = chart->pointOf(ids[0], 3)->toPoint();
    QTest::mouseClick(chart, Qt::LeftButton, {}, heart);
    QCOMPARE(chosenIds(list), QList<qint64>{ids[0]});
    QCOMPARE(list->currentIndex().row(), 3);
    QCOMPARE(description(), QStringLiteral("Root, 1 Oct 2026: 1 of 8, UnderActive; "
                                           "Heart, 1 Oct 2026: 4 of 8, Open"));
    QVERIFY(chart->hasFocus());

    // Left and Right move from run to run, and the list follows.
    QTest::keyClick(chart, Qt::Key_Right);
    QCOMPARE(chosenIds(list), QList<qint64>{ids[1]});
    QTest::keyClick(chart, Qt::Key_Right);
    QCOMPARE(chosenIds(list), QList<qint64>{ids[2]});
    QCOMPARE(description(), QStringLiteral("Heart, 3 Dec 2026: 2 of 8, UnderActive"));
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right); // stays on the last
    QCOMPARE(chosenIds(list), QList<qint64>{ids[3]});
    QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(chosenIds(list), QList<qint64>{ids[2]});
    QTest::keyClick(chart, Qt::Key_Home);
    QCOMPARE(chosenIds(list), QList<qint64>{ids[0]});
    // With Heart's line off, its points are no longer read out.
    child<QCheckBox>(&window, "chkChakra3")->setChecked(false);
    QCOMPARE(description(), QStringLiteral("Root, 1 Oct 2026: 1 of 8, UnderActive"));
    window.hide();
}

void HistoryWindowTest::compare_showsTwoRunsSideBySideCellByCell()
{
    HistoryFixture f;
    const QList<RecordedRun> runs = sampleRuns();
    f.record(runs);
    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 15 November (Root 5, Crown 8) and 1 October (Root 1, Heart 4), chosen newer first.
    chooseRows(listOf(&window), {2, 3});
    auto *compare = child<QPushButton>(&window, "cmdCompare");
    QVERIFY(compare->isEnabled());
    QTest::mouseClick(compare, Qt::LeftButton);
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("tblCompare"));
    QVERIFY(table);
    QVERIFY(table->isVisible());
    const QStringList columns{
        QStringLiteral("Older: %1")
            .arg(QLocale().toString(runs[0].moment.toLocalTime(), QLocale::ShortFormat)),
        QStringLiteral("Newer: %1")
            .arg(QLocale().toString(runs[1].moment.toLocalTime(), QLocale::ShortFormat)),
        QStringLiteral("Change")};
    const QStringList rows{"Root", "Heart", "Crown"};
    const QList<QStringList> cells{{"1 of 8, UnderActive", "5 of 8, Open", "+4"},
                                   {"4 of 8, Open", "not tested", "not in both"},
                                   {"not tested", "8 of 8, OverActive", "not in both"}};
    QCOMPARE(table->rowCount(), rows.size());
    QCOMPARE(table->columnCount(), columns.size());
    // As a screen reader has it: every cell under its column's and its row's header.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(table);
    QVERIFY(face && face->tableInterface());
    QAccessibleTableInterface *cellsOf = face->tableInterface();
    for (int column = 0; column < columns.size(); ++column)
        QCOMPARE(cellsOf->columnDescription(column), columns[column]);
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(cellsOf->rowDescription(row), rows[row]);
        for (int column = 0; column < columns.size(); ++column)
            QCOMPARE(cellsOf->cellAt(row, column)->text(QAccessible::Name), cells[row][column]);
    }
    QCOMPARE(CompareDialog::changeText(6, 2), QStringLiteral("-4"));
    QCOMPARE(CompareDialog::changeText(3, 3), QStringLiteral("no change"));
    table->window()->close();
    window.hide();
}

void HistoryWindowTest::detail_showsEachChakraWithItsChange_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("lines"); // after the date and time
    QTest::newRow("Root held") << 0
                               << QStringList{"Root 5 of 8, Open (was 5, Open, on 15 Nov 2026)"};
    QTest::newRow("Heart fell since October")
        << 1 << QStringList{"Heart 2 of 8, UnderActive (was 4, Open, on 1 Oct 2026)"};
    QTest::newRow("Root rose, Crown first")
        << 2
        << QStringList{"Root 5 of 8, Open (was 1, UnderActive, on 1 Oct 2026)",
                       "Crown 8 of 8, OverActive (first result)"};
    QTest::newRow("the first run") << 3
                                   << QStringList{"Root 1 of 8, UnderActive (first result)",
                                                  "Heart 4 of 8, Open (first result)"};
}

void HistoryWindowTest::detail_showsEachChakraWithItsChange()
{
    QFETCH(int, row);
    QFETCH(QStringList, lines);
    HistoryFixture f;
    const QList<RecordedRun> runs = sampleRuns();
    f.record(runs);
    frmHistory window(f.context);
    chooseRows(listOf(&window), {row});
    const QString when =
        QLocale().toString(runs[3 - row].moment.toLocalTime(), QLocale::ShortFormat);
    QCOMPARE(child<QPlainTextEdit>(&window, "txtDetail")->toPlainText(),
             (QStringList{when} + lines).join(u'\n'));
}

void HistoryWindowTest::deleteQuestion_namesWhatGoes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("question");
    QTest::newRow("one, C") << "C" << 1 << "Delete your result of 10 Dec 2026 14:05:00?";
    QTest::newRow("one, American") << "en_US" << 1 << "Delete your result of 12/10/26 2:05 PM?";
    QTest::newRow("3,000, C") << "C" << 3000
                              << "Delete 3000 results, from 2 Mar 2017 to 10 Dec 2026?";
    QTest::newRow("3,000, British")
        << "en_GB" << 3000 << "Delete 3,000 results, from 02/03/2017 to 10/12/2026?";
}

void HistoryWindowTest::deleteQuestion_namesWhatGoes()
{
    QFETCH(QString, locale);
    QFETCH(int, count);
    QFETCH(QString, question);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    // Newest first, as chosen; the first on 10 December 2026 at 14:05 local time.
    QList<RecordedRun> runs;
    const QDateTime newest(QDate(2026, 12, 10), QTime(14, 5));
    for (int i = 0; i < count; ++i)
        runs.append(runOf((i + 1 == count && count > 1 ? QDateTime(QDate(2017, 3, 2), QTime(9, 0))
                                                       : newest.addSecs(-60 * i))
                              .toUTC(),
                          {{0, 4}}));
    QCOMPARE(frmHistory::deleteQuestion(runs), question);
}

void HistoryWindowTest::deleteQuestion_enterOrEscapeKeepsEverything_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void HistoryWindowTest::deleteQuestion_enterOrEscapeKeepsEverything()
{
    QFETCH(int, key);
    // The real message box: No is its default button, so a hasty Enter keeps the results.
    WidgetPrompts prompts;
    QString shown;
    QString defaultButton;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key(key));
    });
    const int answer = prompts.MsgBox(QStringLiteral("Delete your result of 3 Dec 2026 14:05?"),
                                      Prompts::QuestionYesNoDefaultNo);
    QCOMPARE(shown, QStringLiteral("Delete your result of 3 Dec 2026 14:05?"));
    QCOMPARE(defaultButton.remove(u'&'), QStringLiteral("No"));
    QCOMPARE(answer, int(Prompts::No));
}

void HistoryWindowTest::exportCsv_writesTheChosenPeriod()
{
    HistoryFixture f;
    f.record(periodRuns());
    frmHistory window(f.context);
    child<QComboBox>(&window, "cboPeriod")->setCurrentIndex(1); // last 3 months
    const QString target = f.dir.filePath(QStringLiteral("period.csv"));
    f.prompts.savePaths.enqueue(target);
    QTest::mouseClick(child<QPushButton>(&window, "cmdExport"), Qt::LeftButton);
    QCOMPARE(f.prompts.proposedNames, QStringList{"lotuswheel-history-2026-12-13.csv"});
    QCOMPARE(contentOf(target),
             QByteArray("moment,chakra,tally,state\r\n"
                        "2026-12-10T12:00:00Z,Root Chakra (Muladhara),5,Open\r\n"
                        "2026-12-10T12:00:00Z,Heart Chakra (Anahata),4,Open\r\n"
                        "2026-11-01T12:00:00Z,Root Chakra (Muladhara),3,Open\r\n"));
}

void HistoryWindowTest::unreadable_isSaidUnderTheListOnlyWhenThereAreAny()
{
    HistoryFixture f;
    f.record(sampleRuns());
    frmHistory window(f.context);
    auto *line = child<QLabel>(&window, "lblUnreadable");
    QVERIFY(!line->isVisibleTo(&window));
    window.showUnreadable(3);
    QVERIFY(line->isVisibleTo(&window));
    QCOMPARE(line->text(), QStringLiteral("3 results could not be read"));
    window.showUnreadable(1);
    QCOMPARE(line->text(), QStringLiteral("1 result could not be read"));
    window.showUnreadable(0);
    QVERIFY(!line->isVisibleTo(&window));
}

// A run whose stored tally no answer count can give is left out of the list and counted under
// it, from the real file.
void HistoryWindowTest::store_unreadableRunsAreLeftOutAndCounted()
{
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    {
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(f.path);
        QVERIFY(raw.open());
        QSqlQuery query(raw);
        QVERIFY(
            query.exec(QStringLiteral("UPDATE chakras SET tally = 99 WHERE run = %1").arg(ids[1])));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    frmHistory window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *line = child<QLabel>(&window, "lblUnreadable");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("1 result could not be read"));
    QCOMPARE(listOf(&window)->model()->rowCount(), ids.size() - 1);
}

// Another program holding the file never makes the window wait: it says so, and shows the
// history by itself once the file is free.
void HistoryWindowTest::store_heldFileIsTriedAgainUntilItIsFree()
{
    HistoryFixture f;
    const QList<qint64> ids = f.record(sampleRuns());
    const QString holder = QStringLiteral("holder");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
        other.setDatabaseName(f.path);
        QVERIFY(other.open());
        // Held as another program can hold it: out of the write-ahead log, so that the lock
        // keeps readers out too.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));

        QElapsedTimer opening;
        opening.start();
        frmHistory window(f.context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(opening.elapsed() < 1000, "the window waited for the lock");
        auto *problem = child<QLabel>(&window, "lblProblem");
        QVERIFY(problem->isVisible());
        QVERIFY2(problem->text().contains(QStringLiteral("another program")),
                 qPrintable(problem->text()));
        QVERIFY(!child<QPushButton>(&window, "cmdStartNew")->isVisible());
        QTest::qWait(1500); // still held: still no list
        QCOMPARE(listOf(&window)->model()->rowCount(), 0);

        QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        other.close();
        QTRY_COMPARE_WITH_TIMEOUT(listOf(&window)->model()->rowCount(), int(ids.size()), 5000);
        QVERIFY(!problem->isVisible());
    }
    QSqlDatabase::removeDatabase(holder);
}

// The check of every page waits until the window is on screen, and is kept for the day.
void HistoryWindowTest::store_wholeFileIsCheckedOnceShownAndTheDayKept()
{
    HistoryFixture f;
    f.record(sampleRuns());
    const auto checkedDay = [&f] {
        HistoryStore store(f.path);
        return store.open() == HistoryStore::Status::Ok
                   ? store.setting(QStringLiteral("integrityChecked"))
                   : QStringLiteral("not open");
    };
    QCOMPARE(checkedDay(), QString());
    frmHistory window(f.context);
    QCOMPARE(checkedDay(), QString()); // not while the window is being made
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(checkedDay(), QStringLiteral("2026-12-13"), 5000);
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
