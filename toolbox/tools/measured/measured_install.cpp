/*
 * Hooks two tools into the tool list by name; one receives just the file argument, the other the
 * whole argument set.
 */
#include "measured_install.h"

#include "orvantie.h"
#include "toolbox/launcher/tlvdata.h"
#include "tlvdoubl.h"

namespace MEASURED {

void install() {
    TLV::registerTool("Tlvdoubl", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVDOUBL(a.file, status); });
    TLV::registerTool("Orvantie", [](const TLV::ToolArguments& a, int32_t& status) { TLV::ORVANTIE(a, status); });
}

}  // namespace MEASURED
