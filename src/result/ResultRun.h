#pragma once

struct ResultContext;
class frmMDI;
class frmResult;

// What follows the last answer, inside the same click: the catalogue is filled, the run is
// scored, the chart drawn and the text written into the result view, and the frame window
// shows it.
namespace ResultRun {
void DisplayResult(ResultContext &run, frmMDI &frame, frmResult &view);
} // namespace ResultRun
