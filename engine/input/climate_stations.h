// The stations of the climate series and of the evaporation series.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The series of the climate stations ("#klima") and of the evaporation
// stations ("#evapor"), indexed by station number (1-based, element 0 for
// station 1, up to the highest station number of the table).
//
// read: the table was read and the series were built (the climate-data and
// the evaporation-data flag). hasData: the station's arrays exist (a station
// number without records has none; a station whose records all lie outside
// the simulation period has arrays of length 0). times: the n times of the
// station's series (model seconds, strictly increasing). values: per time
// `columns` rates in m/s, row after row; entry i holds from times[i] to
// times[i + 1], the last row repeats the rates of the row before it. A
// climate station has two columns, the precipitation and the potential
// evapotranspiration; an evaporation station one column per water-depth
// class (1 to 6), whose depths (m) are in depths.
struct StationSeries {
    bool read = false;
    std::vector<uint8_t> hasData;
    std::vector<std::vector<float>> times;
    std::vector<std::vector<float>> values;
    std::vector<int32_t> columns;
    std::vector<std::vector<float>> depths;
    bool holds(int32_t station) const {
        return station >= 1 && static_cast<size_t>(station) <= hasData.size() &&
               hasData[static_cast<size_t>(station - 1)] != 0;
    }
    // The rate of column c (1-based) at row i (1-based); 0 outside.
    float value(int32_t station, size_t i, int32_t c) const {
        if (!holds(station) || static_cast<size_t>(station) > values.size()) return 0.0f;
        const size_t s = static_cast<size_t>(station - 1);
        const size_t width = s < columns.size() ? static_cast<size_t>(std::max(columns[s], 1)) : 1;
        const size_t at = (i - 1) * width + static_cast<size_t>(c - 1);
        return i >= 1 && c >= 1 && static_cast<size_t>(c) <= width && at < values[s].size() ? values[s][at] : 0.0f;
    }
};
extern StationSeries CLIMATE_STATIONS;
extern StationSeries EVAPORATION_SERIES;

// The climate time grid: the times of the lowest-numbered climate station
// whose series exists (station 0 and no times when there is none); the
// soil-water balance and the lysimeter series run on it. At most
// kClimateGridTimes times.
constexpr size_t kClimateGridTimes = 30000;
struct ClimateTimeGrid {
    int32_t station = 0;
    std::vector<float> times;
};
extern ClimateTimeGrid CLIMATE_TIME_GRID;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetClimateStations();
