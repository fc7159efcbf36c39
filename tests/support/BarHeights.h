#pragma once

// What a tally shows on the chart, for the chart's own test and for the result view's: its
// percent of a full bar (halves rounded to even), and the bar's height and top in twips on a
// fresh chart, where a full bar is 1995 high and every bar stands on 2745.

#include <QTest>

inline void addBarRows()
{
    QTest::addColumn<int>("tally");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("top");
    QTest::newRow("0: hidden") << 0 << false << 0 << 0.0 << 0.0;
    QTest::newRow("1: 12.5 to 12") << 1 << true << 12 << 239.4 << 2505.6;
    QTest::newRow("2") << 2 << true << 25 << 498.75 << 2246.25;
    QTest::newRow("3: 37.5 to 38") << 3 << true << 38 << 758.1 << 1986.9;
    QTest::newRow("4") << 4 << true << 50 << 997.5 << 1747.5;
    QTest::newRow("5: 62.5 to 62") << 5 << true << 62 << 1236.9 << 1508.1;
    QTest::newRow("6") << 6 << true << 75 << 1496.25 << 1248.75;
    QTest::newRow("7: 87.5 to 88") << 7 << true << 88 << 1755.6 << 989.4;
    QTest::newRow("8: full") << 8 << true << 100 << 1995.0 << 750.0;
}
