/*
 * Builds the result view in twips, the unit its layout is designed in, and converts to pixels only
 * when placing widgets. The constructor lays out the title, seven hidden bars with their captions,
 * a baseline, the introduction label and a read-only text box. drawChart then sizes and shows the
 * bars from the run's tallies, and writeText appends the result text. The frame's layout rule
 * resizes the view and its text box through the twips setters. Closing the view detaches link
 * detection and emits unloaded.
 */
#include "frmResult.h"

#include "BarChart.h"
#include "ChakraCatalogue.h"
#include "ResultText.h"
#include "StyledRun.h"
#include "common/AppInfo.h"
#include "common/ChakraTable.h"
#include "common/Surface.h"
#include "common/Twips.h"
#include "common/modRTB.h"
#include "run/Scoring.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QTextEdit>

namespace {
// The text box's design placement in twips; only its height ever changes, so setRtbHeightInTwips
// reuses the other three and rtbTopInTwips returns RtbTop.
constexpr double RtbLeft = 90, RtbTop = 3510, RtbWidth = 11235, RtbDesignHeight = 1965;

// A bar: a filled rectangle of its chakra's colour.
void fill(QWidget *widget, const QColor &colour)
{
    // Set the role too: the frame's client area paints with another one, which children
    // would otherwise inherit.
    widget->setBackgroundRole(QPalette::Window);
    // Without auto-fill the palette colour is never painted and the bar stays invisible.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// Where Verdana is missing, a wider substitute must not cut a one-line label short.
void widenToFit(QLabel *label)
{
    // Only widens: a label already wider than its hint keeps its width, and its height is never
    // changed.
    label->resize(qMax(label->width(), label->sizeHint().width()), label->height());
}
} // namespace

// The stored sizes stay in twips; the widget gets rounded pixels, so reading heightInTwips back
// gives the exact value with no rounding drift.
frmResult::frmResult(const ResultContext &context)
    : QWidget(nullptr), m_context(context), m_height(5535), m_width(11400),
      m_rtbHeight(RtbDesignHeight)
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(AppInfo::caption());
    setFont(AppInfo::formFont());
    // White as designed, and so is everything on it: title, captions, baseline and text.
    Surface::fix(this, Qt::white);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    resize(Twips::toPixels(m_width), Twips::toPixels(m_height));

    lblTitle = new QLabel(QStringLiteral("Results From The Chakra Test"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = AppInfo::formFont(9.75);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    lblTitle->setFont(titleFont);
    lblTitle->setGeometry(Twips::rect(120, 90, 3225, 240));
    widenToFit(lblTitle);

    // Each bar starts at full height at the chart top and stays hidden until drawChart gives it a
    // tally. That full height is the previous height drawChart hands to barForTally.
    for (int c = 0; c < 7; ++c) {
        const BarChart::Bar &bar = BarChart::Bars[c];
        auto *curve = new QLabel(this);
        curve->setObjectName(QStringLiteral("lblCurve_%1").arg(c));
        fill(curve, ChakraTable::colour(c));
        barHeight[c] = BarChart::FullHeight;
        barTop[c] = BarChart::BarTop;
        curve->setGeometry(Twips::rect(bar.left, barTop[c], BarChart::BarWidth, barHeight[c]));
        curve->hide();
        lblCurve.append(curve);

        auto *caption = new QLabel(ChakraTable::shortName(c), this);
        caption->setObjectName(QStringLiteral("lblCaption_%1").arg(c));
        caption->setGeometry(Twips::rect(bar.captionLeft, BarChart::CaptionTop, bar.captionWidth,
                                         BarChart::CaptionHeight));
        widenToFit(caption);
        lblCaptions.append(caption);
    }

    auto *baseline = new QFrame(this);
    baseline->setObjectName(QStringLiteral("baseline"));
    baseline->setFrameShape(QFrame::HLine);
    baseline->setFrameShadow(QFrame::Plain);
    // A one-pixel line whose width is the twips distance between the baseline's two end points.
    baseline->setGeometry(Twips::toPixels(BarChart::BaselineFrom.x),
                          Twips::toPixels(BarChart::BaselineFrom.y),
                          Twips::toPixels(BarChart::BaselineTo.x - BarChart::BaselineFrom.x), 1);

    lblChakra = new QLabel(ChakraCatalogue::introCaption(), this);
    lblChakra->setObjectName(QStringLiteral("lblChakra"));
    // Plain text, so markup-like characters in the catalogue caption are shown as written.
    lblChakra->setTextFormat(Qt::PlainText);
    lblChakra->setWordWrap(true);
    lblChakra->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblChakra->setMargin(3);
    Surface::fix(lblChakra, QColor(255, 192, 255), QColor(128, 0, 128));
    lblChakra->setBackgroundRole(QPalette::Window);
    lblChakra->setAutoFillBackground(true);
    lblChakra->setGeometry(Twips::rect(6690, 60, 4620, 3195));

    RTB = new QTextEdit(this);
    RTB->setObjectName(QStringLiteral("RTB"));
    RTB->setReadOnly(true);
    // Read-only, yet the mouse and keyboard can still select text, so it can be copied.
    RTB->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RTB->setAccessibleName(tr("Result text"));
    RTB->setFont(AppInfo::formFont(9.75));
    RTB->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RTB->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RTB->setGeometry(Twips::rect(RtbLeft, RtbTop, RtbWidth, m_rtbHeight));

    // Detached again in closeEvent before unloaded is emitted.
    modRTB::AttachLinkDetection(RTB, this);
}

// Tally slot 7 is never read. When barForTally gives no bar, the widget keeps its hidden state and
// its stored height and top.
void frmResult::drawChart(const Tallies &tallies)
{
    for (int c = 0; c < 7; ++c) {
        const auto bar = BarChart::barForTally(tallies[c], barHeight[c]);
        if (!bar)
            continue;
        barHeight[c] = bar->height;
        barTop[c] = bar->top;
        lblCurve[c]->setGeometry(
            Twips::rect(BarChart::Bars[c].left, barTop[c], BarChart::BarWidth, barHeight[c]));
        // A tally of 5 falls in StateOfTally's 3 to 5 range, so the name ends in "5 of 8, Open".
        lblCurve[c]->setAccessibleName(tr("%1: %2 of 8, %3")
                                           .arg(ChakraTable::shortName(c))
                                           .arg(tallies[c])
                                           .arg(stateName(StateOfTally(tallies[c]))));
        lblCurve[c]->setToolTip(lblCurve[c]->accessibleName()); // for the pointer too
        lblCurve[c]->show();
    }
}

void frmResult::writeText()
{
    // characterCount() counts the document's closing paragraph separator, so characterCount() - 1
    // is the last position. Runs go after any text already there and are never replaced.
    QTextCursor cursor(RTB->document());
    cursor.setPosition(RTB->document()->characterCount() - 1);
    appendRuns(cursor,
               resultTextRuns(m_context.chakra, m_context.intChakraScores, m_context.catalogue));
}

double frmResult::heightInTwips() const
{
    return m_height;
}

// Only the height changes; the current pixel width is kept.
void frmResult::setHeightInTwips(double twips)
{
    m_height = twips;
    resize(width(), Twips::toPixels(twips));
}

void frmResult::setWidthInTwips(double twips)
{
    m_width = twips;
    resize(Twips::toPixels(twips), height());
}

double frmResult::rtbTopInTwips() const
{
    return RtbTop;
}

void frmResult::setRtbHeightInTwips(double twips)
{
    m_rtbHeight = twips;
    RTB->setGeometry(Twips::rect(RtbLeft, RtbTop, RtbWidth, twips));
}

void frmResult::closeEvent(QCloseEvent *event)
{
    // The link detection goes before unloaded, so listeners never see a view that is still
    // attached. Accepting the event lets the close go ahead.
    modRTB::DetachLinkDetection(this);
    emit unloaded();
    event->accept();
}
