// The EPS export (device 4) of maps and sections through the export frame
// (EPSPLOT), and of diagrams (EPSPLOD) and time graphs (EPSPLOG): these
// read their axis titles from the comment lines ("*xdim:" or "*tdim:",
// "*ydim:", "*zdim:", "*title:"), their axis ranges from the first
// elements of the block, ask the diagram or time-graph questions and draw
// with the display loop's diagram or time-graph redraw. A time graph whose
// head has no "*tdim:" line is refused (GRAPHIK 380): its time origin is
// not known.
#pragma once

#include <cstdint>

#include "exportframe.h"
#include "isoques.h"

namespace PLOTEXPORT {

// The EPS device's steps of the export frame.
const MapExportDevice& epsDevice();

void EPSPLOT(const ExportBlock& block, float& exaggeration, int32_t& status);
void EPSPLOD(const ExportBlock& block, int32_t& status);
void EPSPLOG(const ExportBlock& block, int32_t& status);

// The axis titles and ranges of a diagram or time graph as its head gives
// them (shared by the exports of every format).
struct DiagramHead {
    std::string dTitle = std::string(32, ' ');  // D axis; of a time graph the time unit (4 characters)
    std::string yTitle = std::string(32, ' ');
    std::string zTitle = std::string(32, ' ');
    std::string text;       // the first element's text, lower case
    bool timeLine = false;  // a "*tdim:" line was met
    double origin = 0.0;    // time graphs: the calendar origin in seconds, else 0
    DiagramAxes axes;
    // The numbers the frames carry in their texts, as the viewer reads them
    // (its value steps): the first element's (0 for a frame marked "o" or
    // "i", or without a number) and that of the second axis' element (0
    // without one).
    float firstValue = 0.0f, secondValue = 0.0f;
};
// Reads the head: false with a positive status when the block cannot be
// read or (time graphs) has no "*tdim:" line, after its message. routine:
// the traceback name.
bool readDiagramHead(const ExportBlock& block, bool time, DiagramHead& head, const char* routine, int32_t& status);
// A time graph's calendar axis (time unit "k") taken at the window's
// calendar limits around its frame's dates, so that a plot or an object
// proposes and draws the window's axis; another time unit is left as it is.
void windowCalendarAxis(DiagramHead& head);

// The steps of one format in the export of diagrams and time graphs.
struct DiagramExportDevice {
    int32_t device = 0;
    const char* diagramRoutine = "";  // traceback names
    const char* timeRoutine = "";
    PlotSettings* settings = nullptr;
    // Sets the device state from the answers before the redraw.
    void (*beforeDraw)(PlotSettings& s, bool time, const TimeGraphSize& size) = nullptr;
    // After a saved plot (may be empty).
    void (*afterSaved)(PlotSettings& s, bool time) = nullptr;
    void (*abandon)() = nullptr;
    bool (*writeFailed)() = nullptr;
};
// The time-graph steps of the EPS and the HP-GL/2 device.
const DiagramExportDevice& epsTimeDevice();
const DiagramExportDevice& hpglTimeDevice();

// The export of a diagram (time false) or time graph: its head, the
// questions, the redraw on the device, its close and the message.
void exportDiagram(const DiagramExportDevice& device, const ExportBlock& block, bool time, int32_t& status);

// The drawing of a diagram (time false) or time graph into the current
// device, from the plot limits 0 .. xmax, 0 .. ymax; a menu event left
// pending by the window that started the export is answered first.
void drawDiagram(const ExportBlock& block, bool time, DiagramHead& head, double xmax, double ymax, int32_t& status);

}  // namespace PLOTEXPORT
