// The stations of the climate series and of the evaporation series.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The stations of the climate series and of the evaporation series as the
// lakes see them: whether the table was read at all, and per station number
// (1-based, element 0 for station 1) whether it holds data; as the run
// control sees them: the row times of each station that has them (model
// seconds, element 0 for station 1); as the waters build sees them: the daily
// values of each row, row after row, columns of them per row (one for a
// climate station, several for an evaporation series).
struct StationSeries {
    bool read = false;
    std::vector<uint8_t> hasData;
    std::vector<std::vector<float>> times;
    std::vector<std::vector<float>> values;
    std::vector<int32_t> columns;
    bool holds(int32_t station) const {
        return station >= 1 && static_cast<size_t>(station) <= hasData.size() &&
               hasData[static_cast<size_t>(station - 1)] != 0;
    }
};
extern StationSeries CLIMATE_STATIONS;
extern StationSeries EVAPORATION_SERIES;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetClimateStations();
