#pragma once

#include "HistoryStore.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <optional>

// Each chakra's tally over time, one line per chakra in its own colour, over the three shaded
// bands of the states. Drawn with QPainter like the result's bar chart. A screen reader gets one
// summary of the latest state of each chakra and where it is heading, not one object per point.
class TrendChart final : public QWidget
{
    Q_OBJECT

public:
    explicit TrendChart(QWidget *parent = nullptr);

    // The runs to draw, in any order.
    void setRuns(const QList<RecordedRun> &runs);

    // Where the point of a chakra in a run stands; none when that run did not test it.
    std::optional<QPointF> pointOf(qint64 runId, int chakra) const;
    // The text of a point, as its tooltip shows it: "Heart, 3 Dec 2026: 5 of 8, Open".
    static QString pointText(int chakra, const QDateTime &moment, int tally);
    // Per chakra tested, its latest state and its move since the run before:
    // "Root: UnderActive, steady; Heart: Open, rising".
    static QString summary(const QList<RecordedRun> &runs);
    // The shade behind the tallies of a state.
    static QColor bandColour(ChakraState state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Point
    {
        qint64 runId;
        int chakra;
        QDateTime moment;
        int tally;
        QPointF at;
    };

    QRectF plotArea() const;
    QFont bandFont() const;
    double yOfTally(double tally) const;
    void placePoints();
    void paintBands(QPainter &painter, const QRectF &plot) const;
    void paintAxes(QPainter &painter, const QRectF &plot) const;
    void paintLegend(QPainter &painter) const;
    void paintLines(QPainter &painter) const;

    // Ordered by chakra, then oldest first: each chakra's line is one run of the list.
    QList<Point> m_points;
    QDateTime m_first;
    QDateTime m_last;
    double m_markerRadius = 4;
    bool m_markersShown = true;
};
