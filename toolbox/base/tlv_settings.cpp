/*
 * Holds the tool box's one settings record and reports its values as text; a reset assigns a newly
 * built TlvData, so every member, escapeRequest included, takes the default written in the struct.
 */
#include "tlv_settings.h"

#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"

TlvData TLVDATA;

void resetTlvData() {
    TLVDATA = TlvData{};
}

namespace {

std::string tlvDataState() {
    const TlvData& d = TLVDATA;
    return SUBSYSTEM::StateText()("windowMode", d.windowMode)("escapeRequest", d.escapeRequest)(
               "progressSwitch", d.progressSwitch)("lupewidth", d.lupewidth)("magnifierCount", d.magnifierCount)(
               "layerCount", d.layerCount)("refdate", d.refdate)
        .text();
}

}  // namespace

VELDRA_SUBSYSTEM(toolbox_settings, resetTlvData)
VELDRA_SUBSYSTEM_STATE(toolbox_settings, tlvDataState)
