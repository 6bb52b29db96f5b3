#include "climate_stations.h"

#include "subsystem.h"

StationSeries CLIMATE_STATIONS;
StationSeries EVAPORATION_SERIES;

void resetClimateStations() {
    CLIMATE_STATIONS = StationSeries{};
    EVAPORATION_SERIES = StationSeries{};
}

VELDRA_SUBSYSTEM(climate_stations, resetClimateStations)
