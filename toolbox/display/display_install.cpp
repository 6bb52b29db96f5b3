#include "display_install.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/compose/grapco.h"
#include "toolbox/graphics/grastate.h"
#include "isodigi.h"
#include "isodraw.h"
#include "isoedit.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/compose/isolab.h"
#include "isoshuc.h"
#include "isoschac.h"
#include "isoschag.h"
#include "isoschau.h"
#include "isoshud.h"
#include "isoshug.h"
#include "isoshuk.h"
#include "redraw_hooks.h"
#include "toolbox/launcher/tlvdata.h"
#include "tlvviewu.h"

namespace DISPLAY {

namespace {

// Tool 8: the viewer on the main loop's work arrays A and B.
void viewerTool(const TLV::ToolArguments& arguments, int32_t& status) {
    std::string name = FIXEDTEXT::fit(FIXEDTEXT::trimRight(arguments.file), 256);
    const std::span<double> x = AREA::viewAs<double>(arguments.a);
    const std::span<double> y = AREA::viewAs<double>(arguments.b);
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
    // The objects of a map's object list, placed and replayed over it.
    mapRedrawServices().objectReplay = [](std::string_view name, std::span<double> x, std::span<double> y,
                                          int32_t capacity,
                                          int32_t& status) { COMPOSE::GRAPCO(name, x, y, capacity, status); };
}

}  // namespace DISPLAY
