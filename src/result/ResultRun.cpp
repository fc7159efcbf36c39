#include "ResultRun.h"

#include "Scoring.h"
#include "app/Program.h"
#include "frmMDI.h"
#include "frmResult.h"

#include <QTextEdit>

namespace ResultRun {
void DisplayResult(Program &program)
{
    program.catalogue.Fill();
    frmResult *view = program.form<frmResult>();
    view->show();

    ScoreTestRun(program.chakra, program.intChakraScores);
    view->drawChart(program.intChakraScores);
    view->writeText();
    view->setWidthInTwips(11500);
    view->show();
    frmMDI *frame = program.form<frmMDI>();
    frame->openMaximized();
    view->move(0, 0);
    frame->MDIForm_Resize();
    // Shown, the frame is the active window: the text is read from its start, and it has the
    // keyboard focus, so one more Enter or Space after the last answer acts on nothing.
    view->RTB->setFocus(Qt::OtherFocusReason);
    frame->MDIForm_Activate();
}
} // namespace ResultRun
