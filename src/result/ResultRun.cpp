#include "ResultRun.h"

#include "ChakraCatalogue.h"
#include "ResultContext.h"
#include "run/Scoring.h"
#include "frmMDI.h"
#include "frmResult.h"

#include <QTextEdit>

namespace ResultRun {
void DisplayResult(ResultContext &run, frmMDI &frame, frmResult &view)
{
    run.catalogue.Fill();
    view.show();

    ScoreTestRun(run.chakra, run.intChakraScores);
    view.drawChart(run.intChakraScores);
    view.writeText();
    view.setWidthInTwips(11500);
    view.show();
    frame.openMaximized();
    view.move(0, 0);
    frame.MDIForm_Resize();
    // Shown, the frame is the active window: the text is read from its start, and it has the
    // keyboard focus, so one more Enter or Space after the last answer acts on nothing.
    view.RTB->setFocus(Qt::OtherFocusReason);
    frame.MDIForm_Activate();
}
} // namespace ResultRun
