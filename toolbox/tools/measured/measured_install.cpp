#include "measured_install.h"

#include "tlvdata.h"
#include "tlvdoubl.h"

namespace MEASURED {

void install() {
    TLV::registerTool("Tlvdoubl", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVDOUBL(a.file, status); });
}

}  // namespace MEASURED
