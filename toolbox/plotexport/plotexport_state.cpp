#include "plotexport_state.h"

#include "arrays.h"
#include "memory.h"

namespace PLOTEXPORT {

PlotExportState EXPORT;

void resetPlotExport() {
    EXPORT = PlotExportState{};
}

bool labelOrLegend() {
    return MEMNR(ARR::isolab) != 0 || MEMNR(ARR::isoleg) != 0;
}

}  // namespace PLOTEXPORT
