#include "gangdata.h"

#include "foundation/base/subsystem.h"

namespace GANGDATA {

HydrographState STATE;
SavedSeries HRASAV, QRASAV, PEGSAV, PEQSAV, PEMSAV;

void reset() {
    STATE = HydrographState{};
    for (SavedSeries* s : {&HRASAV, &QRASAV, &PEGSAV, &PEQSAV, &PEMSAV}) *s = SavedSeries{};
}

}  // namespace GANGDATA

VELDRA_SUBSYSTEM(hydrograph_series, GANGDATA::reset)
