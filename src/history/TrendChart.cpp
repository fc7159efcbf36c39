#include "TrendChart.h"

#include "common/ChakraTable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace {
// The tallies run 0 to 8; the plot reaches half a step beyond both, so that the bands meet
// halfway between the tallies that part them and no point sits on the edge.
constexpr double Lowest = -0.5;
constexpr double Highest = 8.5;
// Room beside the first and the last run, so that their markers are drawn whole.
constexpr double SidePadding = 10;
// Lines that run on the same tallies lie side by side, a little apart, instead of hiding one
// another.
constexpr double ChakraSpread = 1.5;

// The shaded bands behind the lines, one per state, and the tallies they span.
struct Band
{
    ChakraState state;
    double from, to;
};
constexpr Band Bands[] = {{ChakraState::UnderActive, Lowest, 2.5},
                          {ChakraState::Open, 2.5, 5.5},
                          {ChakraState::OverActive, 5.5, Highest}};

QString bandName(ChakraState state)
{
    switch (state) {
    case ChakraState::UnderActive:
        return TrendChart::tr("Under-active");
    case ChakraState::Open:
        return TrendChart::tr("Open");
    case ChakraState::OverActive:
        break;
    }
    return TrendChart::tr("Over-active");
}

QString dateText(const QDateTime &moment)
{
    return QLocale().toString(moment.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
}

// The text under a tick of the time axis: the date, and where the runs lie within two days
// the time of day as well, so that two runs of one day are told apart on the axis.
QString tickText(const QDateTime &moment, qint64 spanMsecs)
{
    constexpr qint64 TwoDays = 2 * 24 * 3600 * 1000LL;
    if (spanMsecs >= TwoDays)
        return dateText(moment);
    const QDateTime local = moment.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("d MMM")) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QAccessibleInterface *chartFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TrendChart") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Chart);
    return nullptr;
}
} // namespace

TrendChart::TrendChart(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("chart"));
    setAccessibleName(tr("Trend of your results"));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setRuns({});
}

QSize TrendChart::sizeHint() const
{
    return QSize(640, 260);
}

QSize TrendChart::minimumSizeHint() const
{
    return QSize(320, 160);
}

void TrendChart::setRuns(const QList<RecordedRun> &runs)
{
    m_points.clear();
    for (int c = 0; c < ChakraTable::Count; ++c) {
        const qsizetype first = m_points.size();
        for (const RecordedRun &run : runs) {
            for (const RecordedChakra &tested : run.chakras) {
                if (tested.chakra == c)
                    m_points.append({run.id, c, run.moment, tested.tally, {}});
            }
        }
        std::stable_sort(m_points.begin() + first, m_points.end(),
                         [](const Point &a, const Point &b) { return a.moment < b.moment; });
    }
    m_first = m_last = QDateTime();
    for (const Point &point : std::as_const(m_points)) {
        if (!m_first.isValid() || point.moment < m_first)
            m_first = point.moment;
        if (!m_last.isValid() || point.moment > m_last)
            m_last = point.moment;
    }
    setAccessibleDescription(summary(runs));
    placePoints();
    update();
}

QString TrendChart::pointText(int chakra, const QDateTime &moment, int tally)
{
    return tr("%1, %2: %3 of 8, %4")
        .arg(ChakraTable::shortName(chakra), dateText(moment), QString::number(tally),
             stateName(StateOfTally(qint16(tally))));
}

QString TrendChart::summary(const QList<RecordedRun> &runs)
{
    QList<RecordedRun> oldestFirst = runs;
    std::stable_sort(
        oldestFirst.begin(), oldestFirst.end(),
        [](const RecordedRun &a, const RecordedRun &b) { return a.moment < b.moment; });
    QStringList parts;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        QList<int> tallies;
        for (const RecordedRun &run : std::as_const(oldestFirst)) {
            for (const RecordedChakra &tested : run.chakras) {
                if (tested.chakra == c)
                    tallies.append(tested.tally);
            }
        }
        if (tallies.isEmpty())
            continue;
        const int latest = tallies.constLast();
        QString direction = tr("first result");
        if (tallies.size() > 1) {
            const int before = tallies.at(tallies.size() - 2);
            direction = latest > before   ? tr("rising")
                        : latest < before ? tr("falling")
                                          : tr("steady");
        }
        parts << tr("%1: %2, %3")
                     .arg(ChakraTable::shortName(c), stateName(StateOfTally(qint16(latest))),
                          direction);
    }
    if (parts.isEmpty())
        return tr("No results yet.");
    return parts.join(QStringLiteral("; "));
}

QColor TrendChart::bandColour(ChakraState state)
{
    switch (state) {
    case ChakraState::UnderActive:
        return QColor(226, 234, 246); // a cool pale blue
    case ChakraState::Open:
        return QColor(226, 242, 226); // a pale green
    case ChakraState::OverActive:
        return QColor(250, 234, 218); // a warm pale orange
    }
    return Qt::white;
}

std::optional<QPointF> TrendChart::pointOf(qint64 runId, int chakra) const
{
    for (const Point &point : m_points) {
        if (point.runId == runId && point.chakra == chakra)
            return point.at;
    }
    return std::nullopt;
}

QRectF TrendChart::plotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    const double legend = metrics.height() + 8;
    const double left = metrics.horizontalAdvance(QStringLiteral("8")) + 12;
    const double bottom = metrics.height() + 10;
    // The band names stand in a column right of the plot, where no point can cover them.
    const QFontMetrics small(bandFont());
    double names = 0;
    for (const Band &band : Bands)
        names = qMax(names, double(small.horizontalAdvance(bandName(band.state))));
    return QRectF(rect()).adjusted(left, legend, -(names + 12), -bottom);
}

QFont TrendChart::bandFont() const
{
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.9);
    return small;
}

double TrendChart::yOfTally(double tally) const
{
    const QRectF plot = plotArea();
    return plot.bottom() - (tally - Lowest) / (Highest - Lowest) * plot.height();
}

void TrendChart::placePoints()
{
    const QRectF plot = plotArea();
    const double left = plot.left() + SidePadding;
    const double width = qMax(1.0, plot.width() - 2 * SidePadding);
    const qint64 span = m_first.isValid() ? m_first.msecsTo(m_last) : 0;
    qsizetype longestLine = 1;
    for (qsizetype i = 0, start = 0; i < m_points.size(); ++i) {
        Point &point = m_points[i];
        const double x = span > 0
                             ? left + width * double(m_first.msecsTo(point.moment)) / double(span)
                             : left + width / 2;
        point.at = QPointF(x, yOfTally(point.tally) + (point.chakra - 3) * ChakraSpread);
        if (i + 1 == m_points.size() || m_points[i + 1].chakra != point.chakra) {
            longestLine = qMax(longestLine, i + 1 - start);
            start = i + 1;
        }
    }
    // Markers shrink as the runs crowd together, so that the lines between them still show;
    // where they would overlap, as over years of daily runs, only the lines are drawn.
    const double spacing = width / double(qMax<qsizetype>(1, longestLine - 1));
    m_markerRadius = std::clamp(spacing / 3, 2.5, 4.0);
    m_markersShown = spacing >= 2 * m_markerRadius + 1;
}

void TrendChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePoints();
}

void TrendChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        placePoints();
}

bool TrendChart::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QPointF at = help->pos();
    const double reach = m_markerRadius + 3;
    const Point *nearest = nullptr;
    double nearestDistance = reach * reach;
    for (const Point &point : std::as_const(m_points)) {
        const QPointF d = point.at - at;
        const double distance = d.x() * d.x() + d.y() * d.y();
        // The later of two equally near points is the one drawn on top.
        if (distance <= nearestDistance) {
            nearest = &point;
            nearestDistance = distance;
        }
    }
    if (!nearest) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QRect around = QRectF(nearest->at, QSizeF()).toRect().adjusted(-4, -4, 4, 4);
    QToolTip::showText(help->globalPos(),
                       pointText(nearest->chakra, nearest->moment, nearest->tally), this, around);
    return true;
}

void TrendChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QRectF plot = plotArea();
    paintBands(painter, plot);
    paintAxes(painter, plot);
    paintLegend(painter);
    if (m_points.isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(plot, Qt::AlignCenter, tr("No results yet"));
    } else {
        paintLines(painter);
    }
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TrendChart::paintBands(QPainter &painter, const QRectF &plot) const
{
    painter.setFont(bandFont());
    for (const Band &band : Bands) {
        // The band runs on under its name, right of the plot.
        const QRectF area(plot.left(), yOfTally(band.to), rect().right() - plot.left(),
                          yOfTally(band.from) - yOfTally(band.to));
        painter.fillRect(area, bandColour(band.state));
        // In the text colour: the pale grey of a hint is too faint on the shaded bands.
        painter.setPen(palette().color(QPalette::Text));
        const QRectF name(plot.right() + 6, area.top(), area.right() - plot.right() - 6,
                          area.height());
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, bandName(band.state));
    }
    painter.setFont(font());
}

void TrendChart::paintAxes(QPainter &painter, const QRectF &plot) const
{
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::Text);
    painter.setPen(text);
    // The tallies, every one where there is room, else every other one.
    const int step = plot.height() / 9 >= metrics.height() ? 1 : 2;
    for (int tally = 0; tally <= 8; tally += step) {
        const double y = yOfTally(tally);
        painter.drawLine(QPointF(plot.left() - 3, y), QPointF(plot.left(), y));
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, plot.left() - 5, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(tally));
    }
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (!m_first.isValid())
        return;

    // Dates under the time axis, as many as fit side by side, none twice.
    const double left = plot.left() + SidePadding;
    const double width = qMax(1.0, plot.width() - 2 * SidePadding);
    const qint64 span = m_first.msecsTo(m_last);
    const double labelWidth = metrics.horizontalAdvance(tickText(m_last, span)) + 24;
    const int ticks = span > 0 ? qMax(2, int(width / labelWidth)) : 1;
    QString previous;
    for (int i = 0; i < ticks; ++i) {
        const double share = ticks > 1 ? double(i) / (ticks - 1) : 0.5;
        const QDateTime moment = m_first.addMSecs(qint64(double(span) * share));
        const QString label = tickText(moment, span);
        if (label == previous)
            continue;
        previous = label;
        const double x = left + width * share;
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        const double labelLeft =
            std::clamp(x - labelWidth / 2, 0.0, double(this->width()) - labelWidth);
        painter.drawText(QRectF(labelLeft, plot.bottom() + 4, labelWidth, metrics.height()),
                         Qt::AlignCenter, label);
    }
}

void TrendChart::paintLegend(QPainter &painter) const
{
    const QFontMetrics metrics = fontMetrics();
    double x = plotArea().left();
    const double swatch = metrics.height() * 0.7;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int c = 0; c < ChakraTable::Count; ++c) {
        const bool drawn = std::any_of(m_points.cbegin(), m_points.cend(),
                                       [c](const Point &point) { return point.chakra == c; });
        if (!drawn)
            continue;
        const QRectF box(x, 4 + (metrics.height() - swatch) / 2, swatch, swatch);
        painter.setPen(palette().color(QPalette::Text));
        painter.setBrush(ChakraTable::colour(c));
        painter.drawRect(box);
        x += swatch + 4;
        const QString name = ChakraTable::shortName(c);
        painter.drawText(QPointF(x, 4 + metrics.ascent()), name);
        x += metrics.horizontalAdvance(name) + 14;
    }
}

void TrendChart::paintLines(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark edge keeps the light colours (the yellow above all) visible on the pale bands.
    const QColor edge(40, 40, 40);
    QList<QLineF> segments;
    for (qsizetype start = 0; start < m_points.size();) {
        qsizetype end = start;
        while (end < m_points.size() && m_points[end].chakra == m_points[start].chakra)
            ++end;
        segments.clear();
        for (qsizetype i = start + 1; i < end; ++i)
            segments.append(QLineF(m_points[i - 1].at, m_points[i].at));
        // Separate segments, not one polyline: the rasterizer fills a wide polyline that
        // crosses itself hundreds of times (years of runs) as one shape, ten times slower.
        // Square caps close the joints between them.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(edge, 3.5, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(segments);
        const QColor colour = ChakraTable::colour(m_points[start].chakra);
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(segments);
        if (m_markersShown) {
            painter.setPen(QPen(edge, 1));
            painter.setBrush(colour);
            for (qsizetype i = start; i < end; ++i)
                painter.drawEllipse(m_points[i].at, m_markerRadius, m_markerRadius);
        }
        start = end;
    }
}
