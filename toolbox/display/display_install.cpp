#include "display_install.h"

#include <algorithm>
#include <span>
#include <string>

#include "fixedtext.h"
#include "isograph.h"
#include "isoschac.h"
#include "isoschag.h"
#include "isoschau.h"
#include "tlvdata.h"
#include "isoshuk.h"
#include "redraw_hooks.h"
#include "tlvdata.h"
#include "tlvviewu.h"

namespace DISPLAY {

namespace {

// Tool 8: the viewer on the main loop's work arrays A and B.
void viewerTool(const TLV::ToolArguments& arguments, int32_t& status) {
    std::string name = FIXEDTEXT::fit(FIXEDTEXT::trimRight(arguments.file), 256);
    const std::span<double> x(reinterpret_cast<double*>(arguments.a.data()), arguments.a.size());
    const std::span<double> y(reinterpret_cast<double*>(arguments.b.data()), arguments.b.size());
    TLVVIEWU(name, x, y, static_cast<int32_t>(std::min(x.size(), y.size())), status);
}

}  // namespace

void install() {
    // Each part of the display layer sets its hooks here.
    COMPOSE::viewerServices().map = mapViewer;
    COMPOSE::viewerServices().timeGraph = viewTimeGraph;
    COMPOSE::viewerServices().timePlot = viewTimePlot;
    TLV::registerTool("Tlvview", viewerTool);
    COMPOSE::viewerServices().section = sectionViewer;
    COMPOSE::viewerServices().diagram = diagramViewer;
    // The repaints of the editors: the map redraw.
    redrawServices().map = ISOSHUK;
}

}  // namespace DISPLAY
