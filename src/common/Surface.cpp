#include "Surface.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {
constexpr QPalette::ColorGroup shownGroups[] = {QPalette::Active, QPalette::Inactive};

// x to the power 2.4, as x squared times the fifth root of x squared, the root found by Newton's
// method. The mended palette is worked out before the first window shows, and calling the maths
// library's pow for it alone brought a third of a megabyte of that library into memory.
double toThePower2point4(double x)
{
    const double square = x * x;
    if (square <= 0)
        return 0;
    // From 1, above the root for every square up to 1, each step comes down toward the root;
    // when a step no longer does, the root is as close as a double can hold it.
    double root = std::max(1.0, square);
    for (;;) {
        const double fourth = root * root * root * root;
        const double next = (4 * root + square / fourth) / 5;
        if (next >= root)
            return square * root;
        root = next;
    }
}

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : toThePower2point4((value + 0.055) / 1.055);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Whole 8-bit channels, so that a colour mixed again from the same parts compares equal.
QColor mix(const QColor &from, const QColor &to, double share)
{
    const auto part = [share](int a, int b) { return qRound(a + (b - a) * share); };
    return QColor(part(from.red(), to.red()), part(from.green(), to.green()),
                  part(from.blue(), to.blue()));
}

// A half-transparent colour as it shows on a background.
QColor over(const QColor &colour, const QColor &background)
{
    return mix(background, QColor(colour.red(), colour.green(), colour.blue()), colour.alphaF());
}

// Mends the application's palette whenever it changes.
class InkKeeper final : public QObject
{
public:
    using QObject::QObject;

    static void mend()
    {
        const QPalette palette = QApplication::palette();
        const QPalette mended = Surface::withReadableInks(palette);
        // Setting it brings one more change event, which finds nothing left to mend.
        if (mended != palette)
            QApplication::setPalette(mended);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            mend();
        return false;
    }
};
} // namespace

namespace Surface {

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &ink, const QList<QColor> &backgrounds, const QColor &toward,
                  double ratio)
{
    const auto readable = [&](const QColor &candidate) {
        return std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor &background) {
            return contrast(candidate, background) >= ratio;
        });
    };
    if (readable(ink))
        return ink;
    // Small steps, so that a colour that falls only a little short keeps its look.
    constexpr int steps = 40;
    for (int step = 1; step < steps; ++step) {
        const QColor candidate = mix(ink, toward, double(step) / steps);
        if (readable(candidate))
            return candidate;
    }
    return toward;
}

QPalette withReadableInks(const QPalette &palette)
{
    QPalette result = palette;
    for (const QPalette::ColorGroup group : shownGroups) {
        const QColor window = palette.color(group, QPalette::Window);
        const QList<QColor> backgrounds{window, palette.color(group, QPalette::Base)};
        const QColor text = palette.color(group, QPalette::WindowText);
        for (const QPalette::ColorRole role :
             {QPalette::Link, QPalette::LinkVisited, QPalette::PlaceholderText}) {
            const QColor ink = over(palette.color(group, role), window);
            const QColor readable = readableOn(ink, backgrounds, text);
            if (readable != palette.color(group, role))
                result.setColor(group, role, readable);
        }
    }
    return result;
}

void keepApplicationInksReadable()
{
    static InkKeeper *keeper = nullptr;
    if (!keeper) {
        keeper = new InkKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
    InkKeeper::mend();
}

void fix(QWidget *widget, const QColor &background, const QColor &ink)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        palette.setColor(role, background);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(role, ink);
    // The links as designed, where that colour reads on the background.
    const QColor designedLink(0, 0, 255);
    palette.setColor(QPalette::Link, readableOn(designedLink, {background}, ink));
    palette.setColor(QPalette::LinkVisited, readableOn(QColor(128, 0, 128), {background}, ink));
    // Lines drawn on it: the shaded edges of frames and separators.
    for (const QPalette::ColorRole role : {QPalette::Dark, QPalette::Mid, QPalette::Shadow})
        palette.setColor(role, readableOn(palette.color(role), {background}, ink, GraphicContrast));
    const QColor hint = readableOn(mix(ink, background, 0.5), {background}, ink);
    palette.setColor(QPalette::PlaceholderText, hint);
    // Greyed-out text as the palette greys it: half-way to the background.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, mix(ink, background, 0.5));
    widget->setPalette(palette);
}

} // namespace Surface
