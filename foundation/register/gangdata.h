// The run's hydrograph series: the state that the hydrograph set-up, the
// continuation of an earlier run's hydrograph files, the hydrograph writer
// and its readers share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace GANGDATA {

struct HydrographState {
    // Output times that the hydrograph files already hold from the run that
    // this run continues: the position of this run's start among them
    // (0 for a run that continues nothing). The writer keeps those records
    // and goes on after them.
    int32_t storedTimes = 0;
    // At least one observation well watches the discharge of a boundary
    // series that is not a surface water: the discharge gauges are written.
    bool wellDischarge = false;
    // Balance areas plus one, and balance groups of the waters, as the
    // hydrograph set-up found them in the model or the continuation in the
    // files it continues.
    int32_t areasPlusOne = 1;
    int32_t balanceGroups = 0;
    // The latest output time (record) that the writer of this run wrote,
    // 0 before its first call: the number of output times the files hold.
    int32_t timesWritten = 0;
    // The restart check found no hydrograph header in the saved run and
    // said so (INPUT 280): the continuation of the hydrograph files, which
    // finds the same file missing, starts new ones without saying it again.
    bool missingHeaderSaid = false;
};
extern HydrographState STATE;

// The series of a saved run as the readers of the hydrograph files load
// them, every value a single-precision real, the first index fastest.
struct SavedSeries {
    bool allocated = false;
    int32_t rank = 0;                 // dimensions in use
    std::array<int32_t, 4> extent{};  // the extent of each dimension in use
    std::vector<float> values;

    // Element (i, j, k, l), 1-based; indices beyond the rank are ignored.
    float& at(int32_t i, int32_t j = 1, int32_t k = 1, int32_t l = 1) {
        std::size_t position = 0, stride = 1;
        const std::array<int32_t, 4> index{i, j, k, l};
        for (std::size_t d = 0; d < static_cast<std::size_t>(rank); ++d) {
            position += static_cast<std::size_t>(index[d] - 1) * stride;
            stride *= static_cast<std::size_t>(extent[d]);
        }
        return values[position];
    }
};
// Heads and discharges per series and output time (series, time).
extern SavedSeries HRASAV, QRASAV;
// Observation wells: heads and discharges (well, value, time), values of
// the components (well, value, component, time); value 1 computed, 2
// measured.
extern SavedSeries PEGSAV, PEQSAV, PEMSAV;

// Whether the run records hydrographs: its model has boundary objects
// (single conditions, wells, surface waters or river reaches) or
// observation wells. A model of neither keeps no hydrograph times, files,
// tables or graphs.
bool recordsHydrographs();

// Returns the state to its start (tests, and a run that starts anew).
void reset();

}  // namespace GANGDATA
