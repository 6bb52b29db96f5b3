/*
 * Holds the single export state of the run and resets it together with the DGN and shapefile
 * settings, which live outside EXPORT.
 */
#include "plotexport_state.h"

#include "foundation/register/arrays.h"
#include "cellattributes.h"
#include "dgnplot.h"
#include "foundation/store/memory.h"
#include "shpsettings.h"

namespace PLOTEXPORT {

PlotExportState EXPORT;

void resetPlotExport() {
    EXPORT = PlotExportState{};
    resetDgnSettings();
    SHAPE::resetShape();
    SHAPE::resetBoundaryIndex();
}

bool labelOrLegend() {
    return MEMNR(ARR::isolab) != 0 || MEMNR(ARR::isoleg) != 0;
}

}  // namespace PLOTEXPORT
