#include "isoline_state.h"

#include "subsystem.h"
#include "tlvdata.h"

namespace GEOISOL {

IsolineState ISOLINE_STATE;
PipelineState PIPELINE;

bool commandLineMode() {
    return TLV::LAUNCH.titleSkipRequest || ISOLINE_STATE.seriesRunning;
}

void resetIsolineState() {
    ISOLINE_STATE = IsolineState();
    PIPELINE = PipelineState();
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(contour_isolines, GEOISOL::resetIsolineState)
