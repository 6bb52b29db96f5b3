#include "contour_install.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "foundation/store/area.h"
#include "toolbox/tools/parameters/contrlfile.h"
#include "geoisol.h"
#include "geoisol_services.h"
#include "isoline.h"
#include "isoarrow.h"
#include "isoblnpu.h"
#include "isobln.h"
#include "isodatm.h"
#include "isodemo.h"
#include "toolbox/tools/measured/isohcut.h"
#include "isorwalk.h"
#include "isowalk.h"
#include "isopegfl.h"
#include "isopew.h"
#include "isoreb.h"
#include "toolbox/display/isoshuc.h"
#include "toolbox/display/isoshug.h"
#include "toolbox/display/isoshuk.h"
#include "isorebrd.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/launcher/tlvdata.h"
#include "tlvisol.h"

namespace CONTOUR {

namespace {

// Tool 3 on the main loop's work arrays A and B.
void contourTool(const TLV::ToolArguments& arguments, int32_t& status) {
    const std::span<double> a = AREA::viewAs<double>(arguments.a);
    const std::span<double> b = AREA::viewAs<double>(arguments.b);
    GEOISOL::GEOISOL(a, b, static_cast<int32_t>(std::min(a.size(), b.size())), status);
}

// Tool Tlvisol: the map series of the project's map list (or of the table
// named on the command line).
void seriesTool(const TLV::ToolArguments& arguments, int32_t& status) {
    const std::span<double> a = AREA::viewAs<double>(arguments.a);
    const std::span<double> b = AREA::viewAs<double>(arguments.b);
    GEOISOL::TLVISOL(arguments.file, a, b, static_cast<int32_t>(std::min(a.size(), b.size())), status);
}

}  // namespace

void install() {
    TLV::registerTool("Geoisol", contourTool);
    TLV::registerTool("Tlvisol", seriesTool);
    GEOISOL::ToolServices& tools = GEOISOL::toolServices();
    tools.topo1412 = TLV::TOPO1412;
    tools.isopcut = TLV::ISOPCUT;
    tools.timeUnit = CONTRLFILE::TIME_UNIT;
    GEOISOL::OverlayServices& overlays = GEOISOL::overlayServices();
    overlays.isorebrd = GEOISOL::ISOREBRD;
    overlays.isoreb = GEOISOL::ISOREB;
    overlays.isobln = GEOISOL::ISOBLN;
    overlays.isoarrow = GEOISOL::ISOARROW;
    overlays.isowalk = GEOISOL::ISOWALK;
    overlays.isodemo = GEOISOL::ISODEMO;
    overlays.isorwalk = GEOISOL::ISORWALK;
    overlays.isopew = GEOISOL::ISOPEW;
    overlays.isopewi = GEOISOL::ISOPEWI;
    overlays.isopegfl = GEOISOL::ISOPEGFL;
    tools.simRunTime = CONTRLFILE::SIMRUNTIME;
    tools.referenceDate = CONTRLFILE::REFERENCE_DATE;
    tools.isoasdat = GEOISOL::ISOASDAT;
    // The built construction and save stages of a pass (a test puts its
    // own in their place).
    tools.contourConstruction = GEOISOL::constructionPass;
    tools.saveAndExport = GEOISOL::savePass;
    // The gauge labels of every drawn map, section, diagram and time graph.
    DISPLAY::mapRedrawServices().labelPlacement = GEOISOL::ISOBLNPU;
    DISPLAY::sectionRedrawServices().labelPlacement = GEOISOL::ISOBLNPU;
    DISPLAY::timeDrawServices().placeLabels = GEOISOL::ISOBLNPU;
}

}  // namespace CONTOUR
