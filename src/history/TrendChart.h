#pragma once

#include "HistoryStore.h"
#include "TrendSeries.h"

#include <QDateTime>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>
#include <array>
#include <optional>

// Each chakra's tally over time, one line per chakra in its own colour and with its own marker
// shape, over the three shaded bands of the states. Where the runs crowd together the lines show
// weekly or monthly means with the range of each stretch as a pale band. One stretch of time
// (a run, or a week or month of means) can be marked: the list's chosen run, or one picked here
// by a click or with Left and Right; the chart's accessible description reads the marked points,
// or a summary of the latest state of each chakra while nothing is marked.
class TrendChart final : public QWidget
{
    Q_OBJECT

public:
    explicit TrendChart(QWidget *parent = nullptr);

    // The runs to draw, in any order.
    void setRuns(const QList<RecordedRun> &runs);
    // Whether a chakra's line is drawn; all are at first.
    void setChakraShown(int chakra, bool shown);
    bool isChakraShown(int chakra) const { return m_shown[chakra]; }
    // Marks the points of these runs; the first is the one Left and Right move on from.
    void markRuns(const QList<qint64> &ids);

    TrendSeries::Grain grain() const { return m_grain; }
    // How many points a chakra's line has as drawn now (runs, or weeks or months of means).
    qsizetype pointCount(int chakra) const { return m_lines[chakra].points.size(); }
    // The point of a line, as drawn now.
    const TrendSeries::Point &point(int chakra, qsizetype index) const
    {
        return m_lines[chakra].points[index];
    }
    // Where the point of a chakra in a run stands, when runs are drawn one by one and that run
    // tested it; where the point of the stretch holding the run stands, when means are drawn.
    std::optional<QPointF> pointOf(qint64 runId, int chakra) const;
    // The text of a point, as its tooltip shows it: "Heart, 3 Dec 2026: 5 of 8, Open".
    static QString pointText(int chakra, const QDateTime &moment, int tally);
    // The text of a point of means: "Heart, 30 Nov 2026 to 6 Dec 2026: mean 4.5, from 3 to 6".
    static QString meanText(int chakra, const TrendSeries::Point &point, TrendSeries::Grain grain);
    // Per chakra tested, its latest state and its move since the run before:
    // "Root: UnderActive, steady; Heart: Open, rising".
    static QString summary(const QList<RecordedRun> &runs);
    // The shade behind the tallies of a state: the palette's base with a tint of its own.
    static QColor bandColour(ChakraState state, const QPalette &palette);
    // The outline of a chakra's marker: circle, square, triangle, diamond, ...
    static QPainterPath markerPath(int chakra, const QPointF &centre, double radius);
    // The check box's picture of a chakra: a swatch of its colour with its marker on it.
    static QPixmap legendPixmap(int chakra, const QPalette &palette, int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A point was picked by a click or with the arrow keys: the runs it stands for.
    void runsChosen(const QList<qint64> &ids);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Run
    {
        qint64 id;
        QDateTime moment;
        qint64 msecs;
        QDate day;                    // where it was taken
        std::array<qint8, 7> tallies; // -1 where the chakra was not tested
    };
    // One line as drawn: its points, where they stand, and the stretch of time each marks.
    struct Line
    {
        QList<TrendSeries::Point> points;
        QList<QPointF> at;
        QList<int> slot;
    };
    // A stretch of time that can be marked: one run, or the runs of a week or month.
    struct Slot
    {
        int firstRun, lastRun; // in m_runs
        double x;
    };

    QRectF plotArea() const;
    QFont smallFont() const;
    double xOfMsecs(qint64 msecs, const QRectF &plot) const;
    double yOfTally(double tally, const QRectF &plot) const;
    void placePoints();
    int slotOfRun(int run) const;
    void setMark(int slot, bool announce);
    QString markText() const;
    QString pointTextOf(int chakra, qsizetype index) const;
    const Line *nearestPoint(const QPointF &at, qsizetype &index, int &chakra) const;
    void paintBands(QPainter &painter, const QRectF &plot) const;
    void paintAxes(QPainter &painter, const QRectF &plot) const;
    void paintLines(QPainter &painter, const QRectF &plot) const;
    void paintGuides(QPainter &painter, const QRectF &plot) const;
    void paintRings(QPainter &painter) const;
    void resolveMarks();

    QList<Run> m_runs; // oldest first
    QString m_summary;
    qint64 m_usualSpacing = 0;
    std::array<bool, 7> m_shown{true, true, true, true, true, true, true};
    std::array<Line, 7> m_lines;
    QList<Slot> m_slots;
    TrendSeries::Grain m_grain = TrendSeries::Grain::Runs;
    QList<qint64> m_markedRuns; // the runs marked; the first is where the arrows move on from
    QList<int> m_marked;        // their slots, as drawn now
    double m_markerRadius = 4;
};
