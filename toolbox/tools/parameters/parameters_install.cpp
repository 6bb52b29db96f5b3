#include "parameters_install.h"

#include "contrlfile.h"
#include "dbftopar.h"
#include "grastate.h"
#include "isoparasw.h"
#include "isoshuk.h"
#include "measured_services.h"
#include "isoparrd.h"
#include "shpplot.h"
#include "tlvdata.h"
#include "tlvsatop.h"
#include "tlvwator.h"

namespace PARAMETERS {

void install() {
    // The shapefile export's projection file names the project's system.
    SHAPE::shapeExportServices().projectEpsg = CONTRLFILE::GETEPSG;
    // The parameters of the cell under the mouse pointer in the map loops.
    TLV::graphicsServices().readParameters = &ISOPARRD;
    // Control + left click on a parameter map edits the cell's values.
    TLV::graphicsServices().editParameter = &editParameterAtMouse;
    // The edited cells drawn again whenever the map is redrawn.
    DISPLAY::mapRedrawServices().parameterOverlay = &drawEditedCells;
    // The interpolation onto parameter tables writes through the update by
    // cell key.
    TLV::measuredServices().pupdat = TLV::PUPDAT;
    TLV::registerTool("Dbftopar", [](const TLV::ToolArguments& a, int32_t& status) { TLV::DBFTOPAR(a.file, status); });
    TLV::registerTool("Tlvsatop", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVSATOP(a.file, status); });
    TLV::registerTool("Tlvwator", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVWATOR(a.file, status); });
}

}  // namespace PARAMETERS
