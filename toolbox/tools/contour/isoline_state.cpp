#include "isoline_state.h"

#include "subsystem.h"
#include "tlvdata.h"

namespace GEOISOL {

IsolineState ISOLINE_STATE;

bool commandLineMode() {
    return TLV::LAUNCH.titleSkipRequest || ISOLINE_STATE.seriesRunning;
}

void resetIsolineState() {
    ISOLINE_STATE = IsolineState();
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(contour_isolines, GEOISOL::resetIsolineState)
