/*
 * Draws each chakra's tallies over time as a line chart over shaded state bands. The user can mark
 * one run, or one week's or month's runs, by clicking a point or with the arrow, Home and End
 * keys. setRuns turns records into time-sorted runs, each with per-chakra tallies and a local day.
 * placePoints then groups those runs into slots at the grain TrendSeries picks, and caches each
 * shown line's points, slots and screen positions. It must run again whenever the runs, the shown
 * chakras, the size or the font change. Marks are kept as run ids and mapped back to slots after
 * every placement, and painting, tooltips and input only read these caches.
 */
#include "TrendChart.h"

#include "HistoryDates.h"
#include "common/ChakraTable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QToolTip>
#include <algorithm>
#include <cmath>

using TrendSeries::Grain;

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
// The LL suffix makes the constant a 64-bit qint64, so the millisecond arithmetic it takes part in
// stays 64-bit.
constexpr qint64 DayMsecs = 24 * 3600 * 1000LL;

// The shaded bands behind the lines, one per state, and the tallies they span.
struct Band
{
    ChakraState state;
    double from, to;
};
// With edges at 2.5 and 5.5, tallies 0 to 2 lie in the under-active band, 3 to 5 in the open band
// and 6 to 8 in the over-active band. paintBands draws them and plotArea sizes the name column in
// this order.
constexpr Band Bands[] = {{ChakraState::UnderActive, Lowest, 2.5},
                          {ChakraState::Open, 2.5, 5.5},
                          {ChakraState::OverActive, 5.5, Highest}};

// OverActive breaks out to the shared return after the switch, so every path, including a value
// outside the three cases, yields a name.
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

// Blends each channel linearly, dropping alpha: share 0 gives the base and 1 the tint. For
// example, a base red of 255 and a tint red of 40 at share 0.14 give 255 × 0.86 + 40 × 0.14 =
// 224.9, rounded to 225.
QColor mixed(const QColor &base, const QColor &tint, double share)
{
    const auto part = [share](int a, int b) { return qRound(a * (1 - share) + b * share); };
    return QColor(part(base.red(), tint.red()), part(base.green(), tint.green()),
                  part(base.blue(), tint.blue()));
}

// Angles run clockwise from straight up, because screen y grows downward. For example, 0° gives
// centre + (0, −radius) and 90° gives centre + (radius, 0).
QPointF polar(const QPointF &centre, double radius, double degrees)
{
    const double a = qDegreesToRadians(degrees);
    return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

// Places the corners evenly round the circle, starting at turn degrees. With turn 0 the first
// corner is at the top, so a triangle points up; with turn 180 it points down.
QPolygonF regular(const QPointF &centre, double radius, int corners, double turn)
{
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i)
        polygon << polar(centre, radius, turn + 360.0 * i / corners);
    return polygon;
}

// Qt asks each installed factory with the object's class name. Returning a widget interface with
// the Chart role makes assistive tools report this widget as a chart, while nullptr leaves every
// other class to the next factory or to the default handling.
QAccessibleInterface *chartFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TrendChart") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Chart);
    return nullptr;
}
} // namespace

TrendChart::TrendChart(QWidget *parent) : QWidget(parent)
{
    // A function-local static is initialised once per process, so the factory is installed only
    // once however many charts are built. Q_UNUSED then silences the unused-variable warning.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("chart"));
    setAccessibleName(tr("Trend of your results"));
    // Strong focus lets both Tab and a click give the chart the keyboard, which keyPressEvent
    // needs for moving the mark.
    setFocusPolicy(Qt::StrongFocus);
    // Qt may skip clearing the background, because paintEvent fills the whole rect with the base
    // colour before drawing anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Runs the full setup on an empty list, so the summary, slots, lines and marker radius are
    // consistent before any data or any paint arrives.
    setRuns({});
}

QSize TrendChart::sizeHint() const
{
    return QSize(560, 240);
}

QSize TrendChart::minimumSizeHint() const
{
    return QSize(280, 150);
}

void TrendChart::setRuns(const QList<RecordedRun> &runs)
{
    m_runs.clear();
    m_runs.reserve(runs.size());
    for (const RecordedRun &run : runs) {
        // The tallies are first set to −1, meaning "not tested". The loop below fills only the
        // chakras the run actually has.
        Run entry{run.id, run.moment, run.moment.toMSecsSinceEpoch(), {}, {}};
        entry.tallies.fill(-1);
        // The day where the run was taken, from its own offset: no time-zone look-up per run.
        entry.day =
            QDate(1970, 1, 1)
                .addDays(std::floor(double(entry.msecs + qint64(run.utcOffsetSeconds) * 1000) /
                                    double(DayMsecs)));
        for (const RecordedChakra &tested : run.chakras) {
            // A chakra index outside the table is ignored. If a run lists the same chakra twice,
            // the later entry overwrites the earlier one.
            if (tested.chakra >= 0 && tested.chakra < ChakraTable::Count)
                entry.tallies[tested.chakra] = qint8(tested.tally);
        }
        m_runs.append(entry);
    }
    // Equal moments keep their input order. slotOfRun's binary search, the slot grouping and
    // xOfMsecs all rely on m_runs being in ascending time.
    std::stable_sort(m_runs.begin(), m_runs.end(),
                     [](const Run &a, const Run &b) { return a.msecs < b.msecs; });
    QList<qint64> moments;
    moments.reserve(m_runs.size());
    for (const Run &run : std::as_const(m_runs))
        moments.append(run.msecs);
    // The usual spacing is computed from the sorted moments. It feeds the grain choice and the
    // marker size in placePoints.
    m_usualSpacing = TrendSeries::usualSpacing(moments);
    // summary sorts its own copy of the raw records, so it reads the tallies as they were
    // recorded, not the table's filtered copy.
    m_summary = summary(runs);
    // Marks are dropped because their ids may not exist in the new runs. placePoints then resolves
    // an empty list.
    m_markedRuns.clear();
    placePoints();
    setAccessibleDescription(m_summary);
    update();
}

void TrendChart::setChakraShown(int chakra, bool shown)
{
    // Returns early when nothing changes, to skip a relayout. Otherwise the lines, the closest
    // spacing and so the marker radius all depend on which chakras are shown.
    if (m_shown[chakra] == shown)
        return;
    m_shown[chakra] = shown;
    placePoints();
    update();
}

void TrendChart::markRuns(const QList<qint64> &ids)
{
    // Unlike setMark, this emits no runsChosen and announces nothing. Ids that match no run simply
    // yield no slot.
    m_markedRuns = ids;
    resolveMarks();
    setAccessibleDescription(m_marked.isEmpty() ? m_summary : markText());
    update();
}

// The slots of the marked runs: they change whenever the points are placed anew, as a run
// that stood alone may now be part of a week or month of means.
void TrendChart::resolveMarks()
{
    // Runs again after every placement, since the same run can move from its own slot into a week
    // or month slot when the grain changes.
    m_marked.clear();
    if (m_markedRuns.isEmpty())
        return;
    // One pass over the runs, however many are chosen; the first chosen run's slot first.
    const QSet<qint64> ids(m_markedRuns.cbegin(), m_markedRuns.cend());
    for (int i = 0; i < m_runs.size(); ++i) {
        if (!ids.contains(m_runs[i].id))
            continue;
        const int slot = slotOfRun(i);
        // The first chosen id's slot goes to the front, so markText and the keys treat it as
        // current. Other slots are appended only when they differ from the last one added, which
        // folds the adjacent runs of one slot into a single entry.
        if (m_runs[i].id == m_markedRuns.constFirst())
            m_marked.prepend(slot);
        else if (m_marked.isEmpty() || m_marked.constLast() != slot)
            m_marked.append(slot);
    }
}

// Slots are ordered by firstRun and start at run 0. upper_bound finds the first slot that starts
// after the run, and the one before it holds the run. For example, with first runs 0, 3 and 5, run
// 4 gives index 2 − 1 = 1.
int TrendChart::slotOfRun(int run) const
{
    const auto found = std::upper_bound(m_slots.cbegin(), m_slots.cend(), run,
                                        [](int r, const Slot &slot) { return r < slot.firstRun; });
    return int(found - m_slots.cbegin()) - 1;
}

void TrendChart::setMark(int slot, bool announce)
{
    // Out-of-range slots are ignored, which covers an empty chart and a −1 from any caller.
    if (slot < 0 || slot >= m_slots.size())
        return;
    // The slot's runs are collected from last to first, so the ids come newest first.
    QList<qint64> ids;
    for (int r = m_slots[slot].lastRun; r >= m_slots[slot].firstRun; --r)
        ids.append(m_runs[r].id); // newest first, as the list has them
    m_markedRuns = ids;
    m_marked = {slot};
    setAccessibleDescription(markText());
    update();
    // Only callers that pass announce (clicks and keys) raise DescriptionChanged, so screen
    // readers speak the new mark. runsChosen is emitted in every case.
    if (announce) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    emit runsChosen(ids);
}

QString TrendChart::pointTextOf(int chakra, qsizetype index) const
{
    const TrendSeries::Point &point = m_lines[chakra].points[index];
    // A point with a run index stands for a single run, and its lowest value is read as that run's
    // tally. Otherwise the point is a week or month mean.
    if (point.run >= 0)
        return pointText(chakra, m_runs[point.run].moment, point.lowest);
    return meanText(chakra, point, m_grain);
}

QString TrendChart::markText() const
{
    if (m_marked.isEmpty())
        return m_summary;
    // Only the first marked slot is described, listing the point of every shown chakra in that
    // slot, joined with semicolons.
    const int slot = m_marked.constFirst();
    QStringList parts;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        if (!m_shown[c])
            continue;
        const Line &line = m_lines[c];
        for (qsizetype i = 0; i < line.points.size(); ++i) {
            if (line.slot[i] == slot)
                parts << pointTextOf(c, i);
        }
    }
    if (!parts.isEmpty())
        return parts.join(QStringLiteral("; "));
    // When no shown line has a point in the slot, the text names the date of the slot's newest run
    // instead.
    const Slot &s = m_slots[slot];
    return tr("%1: none of the chakras shown was tested")
        .arg(HistoryDates::shortDate(m_runs[s.lastRun].moment));
}

QString TrendChart::pointText(int chakra, const QDateTime &moment, int tally)
{
    // For example, a tally of 5 reads "…: 5 of 8," followed by the name of StateOfTally(5).
    return tr("%1, %2: %3 of 8, %4")
        .arg(ChakraTable::shortName(chakra), HistoryDates::shortDate(moment),
             QString::number(tally), stateName(StateOfTally(qint16(tally))));
}

QString TrendChart::meanText(int chakra, const TrendSeries::Point &point, Grain grain)
{
    const QLocale locale;
    const QDate first = TrendSeries::firstDayOf(point.stretch, grain);
    // A month stretch reads as the standalone month name and the year. A week reads as its first
    // and last days in the locale's short format.
    const QString stretch =
        grain == Grain::Months
            ? locale.standaloneMonthName(first.month(), QLocale::LongFormat) + u' ' +
                  QString::number(first.year())
            : tr("%1 to %2")
                  .arg(locale.toString(first, QLocale::ShortFormat),
                       locale.toString(TrendSeries::lastDayOf(point.stretch, grain),
                                       QLocale::ShortFormat));
    // The singular or plural text is chosen by count. The arguments fill %1 to %6 in order: the
    // count goes to %6, which only the plural text has, and the mean is written in the locale with
    // one decimal.
    const QString text = point.count == 1
                             ? tr("%1, %2: mean %3 of 8 over 1 result, from %4 to %5")
                             : tr("%1, %2: mean %3 of 8 over %6 results, from %4 to %5");
    return text.arg(ChakraTable::shortName(chakra), stretch, locale.toString(point.mean, 'f', 1),
                    QString::number(point.lowest), QString::number(point.highest),
                    QString::number(point.count));
}

QString TrendChart::summary(const QList<RecordedRun> &runs)
{
    QList<RecordedRun> oldestFirst = runs;
    // The stable sort keeps the input order for equal moments, which decides which of two
    // simultaneous results counts as the later one.
    std::stable_sort(
        oldestFirst.begin(), oldestFirst.end(),
        [](const RecordedRun &a, const RecordedRun &b) { return a.moment < b.moment; });
    std::array<int, ChakraTable::Count> latest;
    std::array<int, ChakraTable::Count> before;
    latest.fill(-1);
    before.fill(-1);
    for (const RecordedRun &run : std::as_const(oldestFirst)) {
        for (const RecordedChakra &tested : run.chakras) {
            if (tested.chakra < 0 || tested.chakra >= ChakraTable::Count)
                continue;
            // Every time a chakra is tested, the previous latest tally shifts into before. At the
            // end, the pair holds its last two tallies in time order.
            before[tested.chakra] = latest[tested.chakra];
            latest[tested.chakra] = tested.tally;
        }
    }
    QStringList parts;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        if (latest[c] < 0)
            continue;
        QString direction = tr("first result");
        // For example, tallies 4 then 6 read "rising", 6 then 4 "falling", and 5 then 5 "steady".
        // A chakra tested once reads "first result", and one never tested is left out.
        if (before[c] >= 0) {
            direction = latest[c] > before[c]   ? tr("rising")
                        : latest[c] < before[c] ? tr("falling")
                                                : tr("steady");
        }
        parts << tr("%1: %2, %3")
                     .arg(ChakraTable::shortName(c), stateName(StateOfTally(qint16(latest[c]))),
                          direction);
    }
    if (parts.isEmpty())
        return tr("No results yet.");
    return parts.join(QStringLiteral("; "));
}

QColor TrendChart::bandColour(ChakraState state, const QPalette &palette)
{
    // A light tint of the base, whatever the base: dark themes keep dark bands, so the text
    // drawn on them keeps the palette's own contrast.
    const QColor base = palette.color(QPalette::Base);
    // On a white base the under-active tint gives (225, 235, 250). The over-active tint takes a
    // 0.16 share, slightly more than the 0.14 of the other two.
    switch (state) {
    case ChakraState::UnderActive:
        return mixed(base, QColor(40, 110, 220), 0.14);
    case ChakraState::Open:
        return mixed(base, QColor(30, 160, 30), 0.14);
    case ChakraState::OverActive:
        break;
    }
    return mixed(base, QColor(240, 130, 20), 0.16);
}

QPainterPath TrendChart::markerPath(int chakra, const QPointF &centre, double r)
{
    QPainterPath path;
    // Each shape is scaled from r by its own factor, and the triangles are shifted 0.2 r toward
    // their base. The default case covers index 6 and any other index.
    switch (chakra) {
    case 0: // Root: a circle
        path.addEllipse(centre, r, r);
        break;
    case 1: // Sacral: a square
        path.addRect(QRectF(centre - QPointF(r * 0.85, r * 0.85), QSizeF(r * 1.7, r * 1.7)));
        break;
    case 2: // Navel: a triangle, point up
        path.addPolygon(regular(centre + QPointF(0, r * 0.2), r * 1.2, 3, 0));
        break;
    case 3: // Heart: a diamond
        path.addPolygon(regular(centre, r * 1.2, 4, 0));
        break;
    case 4: // Throat: a triangle, point down
        path.addPolygon(regular(centre - QPointF(0, r * 0.2), r * 1.2, 3, 180));
        break;
    case 5: { // Third Eye: a plus
        const double t = r * 0.45;
        path.addPolygon(QPolygonF{centre + QPointF(-t, -r * 1.1), centre + QPointF(t, -r * 1.1),
                                  centre + QPointF(t, -t), centre + QPointF(r * 1.1, -t),
                                  centre + QPointF(r * 1.1, t), centre + QPointF(t, t),
                                  centre + QPointF(t, r * 1.1), centre + QPointF(-t, r * 1.1),
                                  centre + QPointF(-t, t), centre + QPointF(-r * 1.1, t),
                                  centre + QPointF(-r * 1.1, -t), centre + QPointF(-t, -t)});
        break;
    }
    default: { // Crown: a five-pointed star
        QPolygonF star;
        // Ten corners 36° apart alternate between an outer radius of 1.35 r and an inner radius of
        // 0.6 r, starting with an outer point at the top, which gives five points.
        for (int i = 0; i < 10; ++i)
            star << polar(centre, i % 2 == 0 ? r * 1.35 : r * 0.6, 36.0 * i);
        path.addPolygon(star);
        break;
    }
    }
    // Closing the subpath makes the outline of every shape end where it began.
    path.closeSubpath();
    return path;
}

QPixmap TrendChart::legendPixmap(int chakra, const QPalette &palette, int size)
{
    // The image is twice as wide as it is high, with a transparent background, so it sits on any
    // row colour.
    QPixmap picture(size * 2, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette.color(QPalette::Text);
    // A short stretch of the line with the marker on it, as in the chart.
    const QPointF centre(size, size / 2.0);
    // The line is drawn twice, as in paintLines: first a wide stroke in the text colour, then a
    // narrower one in the chakra colour, leaving a thin edge on each side.
    painter.setPen(QPen(ink, 4));
    painter.drawLine(QPointF(1, centre.y()), QPointF(size * 2 - 1, centre.y()));
    painter.setPen(QPen(ChakraTable::colour(chakra), 2));
    painter.drawLine(QPointF(1, centre.y()), QPointF(size * 2 - 1, centre.y()));
    painter.setPen(QPen(ink, 1));
    painter.setBrush(ChakraTable::colour(chakra));
    painter.drawPath(markerPath(chakra, centre, size * 0.3));
    return picture;
}

// Returns nullopt for an unknown run, or when the chakra's line has no point in the run's slot, as
// for a hidden or untested chakra. At the run grain the point must also belong to this very run.
std::optional<QPointF> TrendChart::pointOf(qint64 runId, int chakra) const
{
    for (int r = 0; r < m_runs.size(); ++r) {
        if (m_runs[r].id != runId)
            continue;
        const int slot = slotOfRun(r);
        const Line &line = m_lines[chakra];
        for (qsizetype i = 0; i < line.points.size(); ++i) {
            if (line.slot[i] == slot && (m_grain != Grain::Runs || line.points[i].run == r))
                return line.at[i];
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QFont TrendChart::smallFont() const
{
    QFont small = font();
    // The small font is 90% of the widget font's point size. It is used for the band names.
    small.setPointSizeF(font().pointSizeF() * 0.9);
    return small;
}

QRectF TrendChart::plotArea() const
{
    // The top margin is half a text line, so the label "8" centred on the top tally stays inside
    // the widget.
    const QFontMetrics metrics = fontMetrics();
    const double top = metrics.height() / 2.0 + 2;
    // The left margin holds the widest tally label, "8", plus room for the tick marks and a gap.
    const double left = metrics.horizontalAdvance(QStringLiteral("8")) + 12;
    // The dates, and a line beneath them saying when means are shown.
    const double bottom = 2 * metrics.height() + 10;
    // The band names stand in a column right of the plot, where no point can cover them.
    const QFontMetrics small(smallFont());
    double names = 0;
    for (const Band &band : Bands)
        names = qMax(names, double(small.horizontalAdvance(bandName(band.state))));
    // The right margin holds the widest band name in the small font plus 12 pixels, so no point
    // can cover the names.
    return QRectF(rect()).adjusted(left, top, -(names + 12), -bottom);
}

// Maps time linearly from the first run to the last across the padded width. For example, with a
// plot left of 20, a padded width of 500, a span of 1000 ms and a run 250 ms in, x = 30 + 125 =
// 155. No runs, or a zero span, centres everything.
double TrendChart::xOfMsecs(qint64 msecs, const QRectF &plot) const
{
    const double left = plot.left() + SidePadding;
    const double width = qMax(1.0, plot.width() - 2 * SidePadding);
    if (m_runs.isEmpty())
        return left + width / 2;
    const qint64 first = m_runs.constFirst().msecs;
    const qint64 span = m_runs.constLast().msecs - first;
    return span > 0 ? left + width * double(msecs - first) / double(span) : left + width / 2;
}

double TrendChart::yOfTally(double tally, const QRectF &plot) const
{
    // Lowest sits at the bottom and Highest at the top. For example, tally 4 gives (4 + 0.5) / 9 =
    // 0.5, halfway up the plot.
    return plot.bottom() - (tally - Lowest) / (Highest - Lowest) * plot.height();
}

void TrendChart::placePoints()
{
    const QRectF plot = plotArea();
    const double width = qMax(1.0, plot.width() - 2 * SidePadding);
    const qint64 span =
        m_runs.size() > 1 ? m_runs.constLast().msecs - m_runs.constFirst().msecs : 0;
    // The grain comes from the usual spacing and the pixels per millisecond. With one run, or all
    // runs at the same moment, each run keeps its own point.
    m_grain = span > 0 ? TrendSeries::grainFor(m_usualSpacing, width / double(span)) : Grain::Runs;

    // The stretches that can be marked: each run, or the runs of each week or month.
    m_slots.clear();
    qint64 previous = -1;
    // Runs are time-sorted, so the runs of one week or month are adjacent and form one slot. At
    // the run grain the stretch is the run's index, so every run gets its own slot.
    for (int r = 0; r < m_runs.size(); ++r) {
        const qint64 stretch =
            m_grain == Grain::Runs ? r : TrendSeries::stretchOf(m_runs[r].day, m_grain);
        if (m_slots.isEmpty() || stretch != previous)
            m_slots.append({r, r, 0});
        m_slots.last().lastRun = r;
        previous = stretch;
    }
    // Each slot's x is the mean time of its runs, summed as offsets from the first run to keep the
    // sum small. For example, runs at 1000, 1600 and 2600 ms give offsets summing to 2200, a mean
    // of 733 and so 1733 ms.
    for (Slot &slot : m_slots) {
        const qint64 first = m_runs[slot.firstRun].msecs;
        qint64 sum = 0;
        for (int r = slot.firstRun; r <= slot.lastRun; ++r)
            sum += m_runs[r].msecs - first;
        slot.x = xOfMsecs(first + sum / (slot.lastRun - slot.firstRun + 1), plot);
    }

    // Starting from the full width, this tracks the smallest horizontal gap between neighbouring
    // points on any shown line.
    double closest = width;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        Line &line = m_lines[c];
        // Every line is reset first, so a hidden chakra keeps empty points, slots and positions,
        // which the painting, hit tests and rings all skip.
        line = {};
        if (!m_shown[c])
            continue;
        QList<TrendSeries::Sample> samples;
        for (int r = 0; r < m_runs.size(); ++r) {
            if (m_runs[r].tallies[c] >= 0)
                samples.append({r, m_runs[r].msecs, m_runs[r].day, m_runs[r].tallies[c]});
        }
        line.points = TrendSeries::pointsOf(samples, m_grain);
        // At the run grain a point's run index equals its slot. Otherwise the slot walks only
        // forward, so it relies on the points coming in ascending stretch order.
        int slot = 0;
        for (const TrendSeries::Point &point : std::as_const(line.points)) {
            if (m_grain == Grain::Runs) {
                slot = point.run;
            } else {
                while (slot + 1 < m_slots.size() &&
                       TrendSeries::stretchOf(m_runs[m_slots[slot].firstRun].day, m_grain) <
                           point.stretch)
                    ++slot;
            }
            line.slot.append(slot);
            // The offset (c − 3) × 1.5 spreads the chakras from −4.5 px for chakra 0 to +4.5 px
            // for chakra 6, so equal means stay visible side by side.
            line.at.append(QPointF(xOfMsecs(point.msecs, plot),
                                   yOfTally(point.mean, plot) + (c - 3) * ChakraSpread));
            if (line.at.size() > 1)
                closest = qMin(closest, line.at.constLast().x() - line.at[line.at.size() - 2].x());
        }
    }
    // Markers shrink a little as the points crowd together, but are always drawn: their shapes
    // tell the lines apart without their colours.
    const double spacing =
        m_usualSpacing > 0 && span > 0 && m_grain == Grain::Runs
            ? width * double(m_usualSpacing) / double(span)
            : (m_grain == Grain::Weeks ? width * 7.0 * DayMsecs / qMax<double>(1, span)
                                       : width * 30.0 * DayMsecs / qMax<double>(1, span));
    // The radius is the smaller of the usual-spacing estimate and four times the closest gap,
    // divided by 2.5 and held between 2.5 and 4.5. For example, a closest gap of 2 px gives 8 /
    // 2.5 = 3.2, and a gap of 5 px gives 8, clamped to 4.5.
    m_markerRadius = std::clamp(qMin(spacing, closest * 4) / 2.5, 2.5, 4.5);
    // Slots may have changed, so the marked run ids are mapped to slots again, and a visible
    // mark's description is rewritten.
    resolveMarks();
    if (!m_marked.isEmpty())
        setAccessibleDescription(markText());
}

void TrendChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Positions, grain and slots all depend on the plot area, so any size change places the points
    // again.
    placePoints();
}

void TrendChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The plot margins come from font metrics, so a font change moves the plot area and every
    // point in it.
    if (event->type() == QEvent::FontChange)
        placePoints();
}

const TrendChart::Line *TrendChart::nearestPoint(const QPointF &at, qsizetype &index,
                                                 int &chakra) const
{
    // Only points within the marker radius plus 4 pixels count as hits, and distances are compared
    // squared. chakra and index are written only when a point is found.
    const double reach = m_markerRadius + 4;
    double nearestDistance = reach * reach;
    const Line *nearest = nullptr;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        const Line &line = m_lines[c];
        for (qsizetype i = 0; i < line.at.size(); ++i) {
            const QPointF d = line.at[i] - at;
            const double distance = d.x() * d.x() + d.y() * d.y();
            // The later of two equally near points is the one drawn on top.
            if (distance <= nearestDistance) {
                nearest = &line;
                nearestDistance = distance;
                index = i;
                chakra = c;
            }
        }
    }
    return nearest;
}

bool TrendChart::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    qsizetype index = 0;
    int chakra = 0;
    const Line *line = nearestPoint(help->pos(), index, chakra);
    // Away from every point the tooltip is hidden, yet the event is still reported as handled, so
    // QWidget shows no tooltip of its own.
    if (!line) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tooltip stays only while the pointer is inside an 8 × 8 pixel square around the point.
    const QRect around = QRectF(line->at[index], QSizeF()).toRect().adjusted(-4, -4, 4, 4);
    QToolTip::showText(help->globalPos(), pointTextOf(chakra, index), this, around);
    return true;
}

void TrendChart::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    qsizetype index = 0;
    int chakra = 0;
    // A click that hits no point leaves the current mark as it is.
    if (const Line *line = nearestPoint(event->position(), index, chakra))
        setMark(line->slot[index], true);
}

void TrendChart::keyPressEvent(QKeyEvent *event)
{
    if (m_slots.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With no mark, both Left and Right jump to the newest slot. At either end the keys stay put,
    // but setMark still runs and emits again.
    const int current = m_marked.isEmpty() ? -1 : m_marked.constFirst();
    int next = current;
    switch (event->key()) {
    case Qt::Key_Left:
        next = current < 0 ? int(m_slots.size()) - 1 : qMax(0, current - 1);
        break;
    case Qt::Key_Right:
        next = current < 0 ? int(m_slots.size()) - 1 : qMin(int(m_slots.size()) - 1, current + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = int(m_slots.size()) - 1;
        break;
    // Every other key goes to QWidget, so Tab and shortcuts keep working.
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    setMark(next, true);
}

void TrendChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill covers the whole widget, which the opaque-paint attribute requires.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QRectF plot = plotArea();
    paintBands(painter, plot);
    paintAxes(painter, plot);
    if (m_runs.isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(plot, Qt::AlignCenter, tr("No results yet"));
    } else {
        // Guides go before the lines and rings after them, so the dashed line lies behind the
        // markers and the rings lie over them.
        paintGuides(painter, plot);
        paintLines(painter, plot);
        paintRings(painter);
    }
    // A dotted frame shows keyboard focus, drawn without smoothing so it stays one pixel wide.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TrendChart::paintBands(QPainter &painter, const QRectF &plot) const
{
    painter.setFont(smallFont());
    // Everything drawn on the bands is in the palette's text colour; the bands are tints of
    // its base, so the two keep the contrast the palette gives them.
    painter.setPen(palette().color(QPalette::Text));
    for (const Band &band : Bands) {
        // The band runs on under its name, right of the plot.
        const QRectF area(plot.left(), yOfTally(band.to, plot), rect().right() - plot.left(),
                          yOfTally(band.from, plot) - yOfTally(band.to, plot));
        painter.fillRect(area, bandColour(band.state, palette()));
        const QRectF name(plot.right() + 6, area.top(), area.right() - plot.right() - 6,
                          area.height());
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, bandName(band.state));
    }
    painter.setFont(font());
}

void TrendChart::paintAxes(QPainter &painter, const QRectF &plot) const
{
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::Text));
    // The tallies, every one where there is room, else every other one.
    const int step = plot.height() / 9 >= metrics.height() ? 1 : 2;
    for (int tally = 0; tally <= 8; tally += step) {
        const double y = yOfTally(tally, plot);
        painter.drawLine(QPointF(plot.left() - 3, y), QPointF(plot.left(), y));
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, plot.left() - 5, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(tally));
    }
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (m_runs.isEmpty())
        return;

    // Dates under the time axis, as many as fit side by side, none twice. The year is written
    // at the first date and wherever it changes; the dates between go without it.
    const qint64 first = m_runs.constFirst().msecs;
    const qint64 span = m_runs.constLast().msecs - first;
    // When the runs span less than two days, the labels add the time of day, since the dates alone
    // would mostly repeat.
    const bool withTime = span < 2 * DayMsecs;
    const auto label = [withTime](const QDateTime &moment, bool withYear) {
        const QDateTime local = moment.toLocalTime();
        QString text = withYear ? QLocale().toString(local.date(), QLocale::ShortFormat)
                                : HistoryDates::dayAndMonth(local.date());
        if (withTime)
            text += u' ' + QLocale().toString(local.time(), QLocale::ShortFormat);
        return text;
    };
    const QDateTime lastMoment = m_runs.constLast().moment;
    // The width of the last label with its year, plus a 24 px gap, decides how many labels fit.
    // For example, a 500 px width and 100 px labels give 5 ticks at shares 0, 0.25, 0.5, 0.75 and
    // 1. A zero span gives one centred tick.
    const double labelWidth = metrics.horizontalAdvance(label(lastMoment, true)) + 24;
    const double left = plot.left() + SidePadding;
    const double width = qMax(1.0, plot.width() - 2 * SidePadding);
    const int ticks = span > 0 ? qMax(2, int(width / labelWidth)) : 1;
    QString previous;
    int previousYear = 0;
    for (int i = 0; i < ticks; ++i) {
        const double share = ticks > 1 ? double(i) / (ticks - 1) : 0.5;
        const QDateTime moment =
            QDateTime::fromMSecsSinceEpoch(first + qint64(double(span) * share), Qt::UTC);
        // The year is compared in local time. previousYear changes only when a label is drawn, so
        // a skipped repeat never hides a change of year.
        const int year = moment.toLocalTime().date().year();
        const QString text = label(moment, year != previousYear);
        if (text == previous)
            continue;
        previous = text;
        previousYear = year;
        const double x = left + width * share;
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        const double labelLeft =
            std::clamp(x - labelWidth / 2, 0.0, double(this->width()) - labelWidth);
        painter.drawText(QRectF(labelLeft, plot.bottom() + 4, labelWidth, metrics.height()),
                         Qt::AlignCenter, text);
    }
    // The note that points are means goes on the second line below the axis, which plotArea
    // reserved.
    if (m_grain != Grain::Runs) {
        painter.drawText(QRectF(plot.left(), plot.bottom() + 4 + metrics.height(), plot.width(),
                                metrics.height()),
                         Qt::AlignCenter,
                         m_grain == Grain::Weeks ? tr("weekly means") : tr("monthly means"));
    }
}

void TrendChart::paintLines(QPainter &painter, const QRectF &plot) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // An edge in the text colour keeps every chakra's colour visible on the bands, the yellow
    // on a light base and the blue on a dark one.
    const QColor edge = palette().color(QPalette::Text);
    QList<QLineF> segments;
    for (int c = 0; c < ChakraTable::Count; ++c) {
        const Line &line = m_lines[c];
        if (line.points.isEmpty())
            continue;
        const QColor colour = ChakraTable::colour(c);
        // The range of each stretch of means: a pale band around the line.
        if (m_grain != Grain::Runs) {
            QColor pale = colour;
            pale.setAlpha(45);
            // Unsmoothed: the pale band needs no soft edge, and a smoothed fill of a long
            // outline costs ten times as much.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(pale);
            for (qsizetype start = 0; start < line.points.size();) {
                qsizetype end = start + 1;
                while (end < line.points.size() && line.points[end].joined)
                    ++end;
                QPolygonF band;
                for (qsizetype i = start; i < end; ++i)
                    band << QPointF(line.at[i].x(), yOfTally(line.points[i].highest, plot));
                for (qsizetype i = end - 1; i >= start; --i)
                    band << QPointF(line.at[i].x(), yOfTally(line.points[i].lowest, plot));
                // A stretch of a single point has no width, so it gets a 4 px wide bar, from
                // band.first() at the highest tally to band.last() at the lowest.
                if (end - start == 1) {
                    const double x = line.at[start].x();
                    painter.drawRect(
                        QRectF(QPointF(x - 2, band.first().y()), QPointF(x + 2, band.last().y())));
                } else {
                    painter.drawPolygon(band);
                }
                start = end;
            }
        }
        painter.setRenderHint(QPainter::Antialiasing);
        segments.clear();
        for (qsizetype i = 1; i < line.points.size(); ++i) {
            // A gap of more than twice the usual spacing is left open.
            if (line.points[i].joined)
                segments.append(QLineF(line.at[i - 1], line.at[i]));
        }
        // Separate segments, not one polyline: the rasterizer fills a wide polyline that
        // crosses itself hundreds of times as one shape, ten times slower. Square caps close
        // the joints between them.
        painter.setBrush(Qt::NoBrush);
        // The 4.5 px text-coloured stroke under the 2.5 px coloured stroke leaves a 1 px edge on
        // each side.
        painter.setPen(QPen(edge, 4.5, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(segments);
        painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(segments);
        painter.setPen(QPen(edge, 1.5));
        painter.setBrush(colour);
        // Each chakra's markers are drawn right after its line, so later chakras cover earlier
        // ones where they overlap.
        for (const QPointF &at : line.at)
            painter.drawPath(markerPath(c, at, m_markerRadius));
    }
}

// A dashed line down through each marked stretch, behind the lines.
void TrendChart::paintGuides(QPainter &painter, const QRectF &plot) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
    for (int slot : m_marked) {
        if (slot >= 0 && slot < m_slots.size()) {
            // x is rounded to a whole pixel with smoothing off, so the one-pixel dashed line stays
            // sharp.
            const double x = std::round(m_slots[slot].x);
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
    }
}

// A ring around each marked point, over the markers.
void TrendChart::paintRings(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    painter.setBrush(Qt::NoBrush);
    for (const Line &line : m_lines) {
        for (qsizetype i = 0; i < line.at.size(); ++i) {
            // Every point of every line that lies in any marked slot gets a ring 3 px wider than
            // the marker.
            if (m_marked.contains(line.slot[i]))
                painter.drawEllipse(line.at[i], m_markerRadius + 3, m_markerRadius + 3);
        }
    }
}
