/*
 * Ties the saved-map tools to the launcher under their names, adapting the launcher's arguments to
 * what each tool takes.
 */
#include <algorithm>
#include <span>

#include "foundation/store/area.h"
#include "geopara.h"
#include "geosaver.h"
#include "toolbox/launcher/tlvdata.h"

namespace SAVEDMAPS {

namespace {

// Tool 6 on the main loop's work arrays A and B.
void geosaverTool(const TLV::ToolArguments& arguments, int32_t& status) {
    const std::span<double> a = AREA::viewAs<double>(arguments.a);
    const std::span<double> b = AREA::viewAs<double>(arguments.b);
    // The smaller view sets the capacity, so a point index below it is valid in both buffers.
    GEOSAVER(a, b, static_cast<int32_t>(std::min(a.size(), b.size())), status);
}

}  // namespace

void install() {
    TLV::registerTool("Geosaver", geosaverTool);
    TLV::registerTool("Geopara", [](const TLV::ToolArguments&, int32_t& status) { GEOPARA(status); });
}

}  // namespace SAVEDMAPS
