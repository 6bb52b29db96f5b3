/*
 * Holds the two records of module data and resets both by assigning freshly built ones, so a field
 * with a default initialiser in its struct returns to that value.
 */
#include "isoline_state.h"

#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvdata.h"

namespace GEOISOL {

IsolineState ISOLINE_STATE;
PipelineState PIPELINE;

bool commandLineMode() {
    return TLV::LAUNCH.titleSkipRequest || ISOLINE_STATE.seriesRunning;
}

void lakeBox(std::string_view text) {
    if (ISOLINE_STATE.lakeMessages) TLV::DAFFIRM(text, 1);
}

void resetIsolineState() {
    ISOLINE_STATE = IsolineState();
    PIPELINE = PipelineState();
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(contour_isolines, GEOISOL::resetIsolineState)
