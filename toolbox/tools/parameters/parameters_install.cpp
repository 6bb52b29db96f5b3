#include "parameters_install.h"

#include "asctodbf.h"
#include "co31to99.h"
#include "contrlfile.h"
#include "dbftopar.h"
#include "grastate.h"
#include "isoparasw.h"
#include "isoshuk.h"
#include "isoparrd.h"
#include "shpplot.h"
#include "tlvdata.h"
#include "grdtodbf.h"
#include "tlvinter.h"
#include "tlvpoint.h"
#include "tlvrwalk.h"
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
    TLV::registerTool("Grdtodbf", [](const TLV::ToolArguments& a, int32_t& status) { TLV::GRDTODBF(a.file, status); });
    TLV::registerTool("Asctodbf", [](const TLV::ToolArguments& a, int32_t& status) { TLV::ASCTODBF(a.file, status); });
    TLV::registerTool("Co31to99", [](const TLV::ToolArguments&, int32_t& status) { TLV::CO31TO99(status); });
    TLV::registerTool("Tlvinter", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::TLVINTER(file, status);
    });
    TLV::registerTool("Tlvpoint", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::TLVPOINT(file, status);
    });
    TLV::registerTool("Tlvrwalk", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::TLVRWALK(file, status);
    });
    TLV::registerTool("Dbftopar", [](const TLV::ToolArguments& a, int32_t& status) { TLV::DBFTOPAR(a.file, status); });
    TLV::registerTool("Tlvsatop", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVSATOP(a.file, status); });
    TLV::registerTool("Tlvwator", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVWATOR(a.file, status); });
}

}  // namespace PARAMETERS
