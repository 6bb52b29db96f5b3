#include "parameters_install.h"

#include "dbftopar.h"
#include "grastate.h"
#include "isoparrd.h"
#include "tlvdata.h"
#include "tlvsatop.h"
#include "tlvwator.h"

namespace PARAMETERS {

void install() {
    // The parameters of the cell under the mouse pointer in the map loops.
    TLV::graphicsServices().readParameters = &ISOPARRD;
    TLV::registerTool("Dbftopar", [](const TLV::ToolArguments& a, int32_t& status) { TLV::DBFTOPAR(a.file, status); });
    TLV::registerTool("Tlvsatop", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVSATOP(a.file, status); });
    TLV::registerTool("Tlvwator", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVWATOR(a.file, status); });
}

}  // namespace PARAMETERS
