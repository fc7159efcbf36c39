// The trend's series without a screen: which grain a chart of a given width draws, the weekly and
// monthly means and ranges against values worked out by hand, the gaps a line does not bridge,
// and the year-less short date formats of the time axis.

#include "history/HistoryDates.h"
#include "history/TrendSeries.h"

#include <QTest>

using namespace TrendSeries;

namespace {
constexpr qint64 Day = 24 * 3600 * 1000LL;

// A sample at noon UTC of a day.
Sample at(int run, const QDate &day, int tally)
{
    return {run, QDateTime(day, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch(), day, tally};
}
} // namespace

Q_DECLARE_METATYPE(TrendSeries::Grain)

class TrendSeriesTest final : public QObject
{
    Q_OBJECT

private slots:
    void grainFor_followsThePixelsBetweenRuns_data();
    void grainFor_followsThePixelsBetweenRuns();
    void weeklyMeans_andRanges();
    void monthlyMeans_andRanges();
    void gaps_ofMoreThanTwiceTheUsualSpacingAreLeftOpen_data();
    void gaps_ofMoreThanTwiceTheUsualSpacingAreLeftOpen();
    void withoutYear_dropsTheYearAndItsSeparator_data();
    void withoutYear_dropsTheYearAndItsSeparator();
};

void TrendSeriesTest::grainFor_followsThePixelsBetweenRuns_data()
{
    QTest::addColumn<qint64>("usual");
    QTest::addColumn<double>("pixelsPerDay");
    QTest::addColumn<Grain>("grain");
    // 560 pixels over a month, 300 days and ten years of daily runs.
    QTest::newRow("a month, daily") << Day << 560.0 / 30 << Grain::Runs;
    QTest::newRow("300 days, daily") << Day << 560.0 / 300 << Grain::Weeks;
    QTest::newRow("ten years, daily") << Day << 560.0 / 3650 << Grain::Months;
    // At the borders: six pixels between runs, six between weeks.
    QTest::newRow("runs 6 px apart") << Day << 6.0 << Grain::Runs;
    QTest::newRow("runs just under 6 px") << Day << 5.99 << Grain::Weeks;
    QTest::newRow("weeks 6 px apart") << Day << 6.01 / 7 << Grain::Weeks;
    QTest::newRow("weeks just under 6 px") << Day << 5.99 / 7 << Grain::Months;
    // Runs a month apart are drawn one by one: a month of means would hold one run.
    QTest::newRow("monthly runs, crowded") << 30 * Day << 0.05 << Grain::Runs;
    QTest::newRow("a single run") << qint64(0) << 0.0 << Grain::Runs;
}

void TrendSeriesTest::grainFor_followsThePixelsBetweenRuns()
{
    QFETCH(qint64, usual);
    QFETCH(double, pixelsPerDay);
    QFETCH(Grain, grain);
    QCOMPARE(grainFor(usual, pixelsPerDay / double(Day)), grain);
}

void TrendSeriesTest::weeklyMeans_andRanges()
{
    // Monday 30 November 2026 to Sunday 13 December 2026: two weeks, and one run in the week
    // after a week without any.
    const QList<Sample> samples{at(0, QDate(2026, 11, 30), 2), at(1, QDate(2026, 12, 2), 5),
                                at(2, QDate(2026, 12, 6), 8),  at(3, QDate(2026, 12, 7), 4),
                                at(4, QDate(2026, 12, 13), 3), at(5, QDate(2026, 12, 28), 6)};
    const QList<Point> points = pointsOf(samples, Grain::Weeks);
    QCOMPARE(points.size(), 3);
    // Week 1: 2, 5, 8 -> mean 5, range 2..8; its moment the mean of Mon, Wed and Sun at noon.
    QCOMPARE(firstDayOf(points[0].stretch, Grain::Weeks), QDate(2026, 11, 30));
    QCOMPARE(lastDayOf(points[0].stretch, Grain::Weeks), QDate(2026, 12, 6));
    QCOMPARE(points[0].count, 3);
    QCOMPARE(points[0].mean, 5.0);
    QCOMPARE(points[0].lowest, 2);
    QCOMPARE(points[0].highest, 8);
    QCOMPARE(points[0].msecs, samples[0].msecs + (0 + 2 + 6) * Day / 3);
    QCOMPARE(points[0].run, -1);
    // Week 2: 4, 3 -> mean 3.5, range 3..4.
    QCOMPARE(firstDayOf(points[1].stretch, Grain::Weeks), QDate(2026, 12, 7));
    QCOMPARE(points[1].count, 2);
    QCOMPARE(points[1].mean, 3.5);
    QCOMPARE(points[1].lowest, 3);
    QCOMPARE(points[1].highest, 4);
    QVERIFY(points[1].joined);
    // Week 4 (28 December) follows an empty week: two weeks on, twice the usual step, joined.
    QCOMPARE(firstDayOf(points[2].stretch, Grain::Weeks), QDate(2026, 12, 28));
    QCOMPARE(points[2].mean, 6.0);
    QVERIFY(points[2].joined);
}

void TrendSeriesTest::monthlyMeans_andRanges()
{
    const QList<Sample> samples{at(0, QDate(2026, 1, 31), 1), at(1, QDate(2026, 2, 1), 7),
                                at(2, QDate(2026, 2, 14), 2), at(3, QDate(2026, 2, 28), 6),
                                at(4, QDate(2026, 3, 1), 0)};
    const QList<Point> points = pointsOf(samples, Grain::Months);
    QCOMPARE(points.size(), 3);
    QCOMPARE(points[0].count, 1);
    QCOMPARE(points[0].mean, 1.0);
    // February: 7, 2, 6 -> mean 5, range 2..7.
    QCOMPARE(firstDayOf(points[1].stretch, Grain::Months), QDate(2026, 2, 1));
    QCOMPARE(lastDayOf(points[1].stretch, Grain::Months), QDate(2026, 2, 28));
    QCOMPARE(points[1].count, 3);
    QCOMPARE(points[1].mean, 5.0);
    QCOMPARE(points[1].lowest, 2);
    QCOMPARE(points[1].highest, 7);
    QCOMPARE(points[1].msecs, samples[1].msecs + (0 + 13 + 27) * Day / 3);
    QCOMPARE(firstDayOf(points[2].stretch, Grain::Months), QDate(2026, 3, 1));
    QCOMPARE(points[2].lowest, 0);
    // Across the turn of a year, months follow on.
    QCOMPARE(stretchOf(QDate(2027, 1, 5), Grain::Months) -
                 stretchOf(QDate(2026, 12, 31), Grain::Months),
             1);
}

void TrendSeriesTest::gaps_ofMoreThanTwiceTheUsualSpacingAreLeftOpen_data()
{
    QTest::addColumn<Grain>("grain");
    QTest::addColumn<QList<int>>("days"); // from 1 March 2026 (a Sunday)
    QTest::addColumn<QList<bool>>("joined");
    QTest::newRow("daily runs, a two-day gap is bridged")
        << Grain::Runs << QList<int>{0, 1, 2, 4, 5} << QList<bool>{false, true, true, true, true};
    QTest::newRow("daily runs, a three-day gap is not")
        << Grain::Runs << QList<int>{0, 1, 2, 5, 6} << QList<bool>{false, true, true, false, true};
    QTest::newRow("weekly runs, a month away is not")
        << Grain::Runs << QList<int>{0, 7, 14, 21, 50}
        << QList<bool>{false, true, true, true, false};
    QTest::newRow("weeks, two empty weeks are not bridged")
        << Grain::Weeks << QList<int>{1, 8, 15, 36, 43}
        << QList<bool>{false, true, true, false, true};
    QTest::newRow("months, an empty month is bridged")
        << Grain::Months << QList<int>{0, 31, 92} << QList<bool>{false, true, true};
    QTest::newRow("months, two empty months are not")
        << Grain::Months << QList<int>{0, 31, 61, 153} << QList<bool>{false, true, true, false};
}

void TrendSeriesTest::gaps_ofMoreThanTwiceTheUsualSpacingAreLeftOpen()
{
    QFETCH(Grain, grain);
    QFETCH(QList<int>, days);
    QFETCH(QList<bool>, joined);
    QList<Sample> samples;
    for (int i = 0; i < days.size(); ++i)
        samples.append(at(i, QDate(2026, 3, 1).addDays(days[i]), 4));
    const QList<Point> points = pointsOf(samples, grain);
    QCOMPARE(points.size(), joined.size());
    QList<bool> actual;
    for (const Point &point : points)
        actual.append(point.joined);
    QCOMPARE(actual, joined);
}

void TrendSeriesTest::withoutYear_dropsTheYearAndItsSeparator_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("C") << "d MMM yyyy"
                       << "d MMM";
    QTest::newRow("British") << "dd/MM/yyyy"
                             << "dd/MM";
    QTest::newRow("American") << "M/d/yy"
                              << "M/d";
    QTest::newRow("German") << "dd.MM.yy"
                            << "dd.MM";
    QTest::newRow("ISO") << "yyyy-MM-dd"
                         << "MM-dd";
    QTest::newRow("Korean") << "yy. M. d."
                            << "M. d.";
    QTest::newRow("year between") << "dd yyyy MM"
                                  << "dd MM";
    // The locale's own format, as the axis uses it: no year letter is left.
    for (const char *name : {"en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "sv_SE", "hu_HU"}) {
        const QString format = QLocale(QLatin1String(name)).dateFormat(QLocale::ShortFormat);
        QString expected = HistoryDates::withoutYear(format);
        QVERIFY2(!expected.contains(u'y') && expected.contains(u'd') && expected.contains(u'M'),
                 qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + expected));
    }
}

void TrendSeriesTest::withoutYear_dropsTheYearAndItsSeparator()
{
    QFETCH(QString, format);
    QFETCH(QString, shortened);
    QCOMPARE(HistoryDates::withoutYear(format), shortened);
}

QTEST_GUILESS_MAIN(TrendSeriesTest)
#include "tst_trend_series.moc"
