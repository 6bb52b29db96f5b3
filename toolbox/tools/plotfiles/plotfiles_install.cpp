/*
 * Binds two tool names to their routines through small adapters that hand on just the file
 * argument and the status.
 */
#include "plotfiles_install.h"

#include "bohrriss.h"
#include "hpgspool.h"
#include "toolbox/launcher/tlvdata.h"

namespace PLOTFILES {

void install() {
    TLV::registerTool("Bohrriss", [](const TLV::ToolArguments& a, int32_t& status) { BOHRRISS(a.file, status); });
    TLV::registerTool("Hpgspool", [](const TLV::ToolArguments& a, int32_t& status) { HPGSPOOL(a.file, status); });
}

}  // namespace PLOTFILES
