/*
 * Holds both station series and the climate time grid; one reset clears them together, so no grid
 * outlasts its series.
 */
#include "climate_stations.h"

#include "foundation/base/subsystem.h"

StationSeries CLIMATE_STATIONS;
StationSeries EVAPORATION_SERIES;
ClimateTimeGrid CLIMATE_TIME_GRID;

void resetClimateStations() {
    CLIMATE_STATIONS = StationSeries{};
    EVAPORATION_SERIES = StationSeries{};
    CLIMATE_TIME_GRID = ClimateTimeGrid{};
}

VELDRA_SUBSYSTEM(climate_stations, resetClimateStations)
