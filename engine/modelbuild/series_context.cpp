/*
 * Defines the shared series context and its reset.
 */
#include "series_context.h"

#include "foundation/base/subsystem.h"

SeriesContext RGVSERIES;

void resetSeriesContext() {
    // Empties the work arrays T and V too.
    RGVSERIES = SeriesContext{};
}

VELDRA_SUBSYSTEM(boundary_series, resetSeriesContext)
