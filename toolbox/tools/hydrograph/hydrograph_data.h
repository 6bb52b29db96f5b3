// The hydrograph data of a saved run as the tool box's hydrograph tools read
// it: the header of the run's hydrograph files, the unit state chosen when
// it was loaded, and the series that the loader keeps outside the work area
// (heads, flows, river flows, lake values and the observation wells'
// series). A load replaces what it reaches and leaves the rest; everything
// stays until the next load or reset().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/formats/gangline_layout.h"

namespace HYDROGRAPH {

// A series of up to four dimensions, first index fastest, 1-based access.
template <class T>
struct Series {
    std::vector<T> values;
    std::array<int32_t, 4> extent{0, 0, 0, 0};
    bool allocated = false;

    T& at(int32_t i, int32_t j = 1, int32_t k = 1, int32_t l = 1) {
        return values[offset(i, j, k, l)];
    }
    const T& at(int32_t i, int32_t j = 1, int32_t k = 1, int32_t l = 1) const {
        return values[offset(i, j, k, l)];
    }

  private:
    size_t offset(int32_t i, int32_t j, int32_t k, int32_t l) const {
        const int64_t e0 = extent[0], e1 = std::max(extent[1], 1), e2 = std::max(extent[2], 1);
        return static_cast<size_t>((i - 1) + e0 * ((j - 1) + e1 * ((k - 1) + e2 * static_cast<int64_t>(l - 1))));
    }
};

// The unit state of a loaded run.
struct Units {
    float hnoffset = 0.0f;  // m NHN - m HN, subtracted from every head shown
    int32_t qunitfile = 0;  // the flow unit the run stored (header word 5 as read)
    int32_t rhounit = 3;    // chosen partial-density unit, 1 to 6
    int32_t timekind = 0;   // header word 4 as read (6: calendar dates)
};

struct HydrographData {
    // The header; word 5 is the chosen flow unit, word 3 the output times
    // read.
    GANGLINE::Header ganghead{};
    Units units;
    // True after a load that read the files (false after a cancelled wait
    // or a failure).
    bool loaded = false;
    Series<float> gnghra, gngqra, gngqfl;  // (series, time)
    Series<double> gnglake;                // (value, water, time)
    std::vector<std::string> gngpnam;      // observation-well names, 16 characters
    Series<float> gngpeg, gngpeq;          // (well, value 1 or 2, time)
    Series<float> gngpegmm, gngpeqmm;      // (1 smallest / 2 largest, well)
    // The measured series of the boundary and well groups that the table
    // tool's loader splits off the observation wells: their numbers among
    // the wells before the split (ascending), names and values (group,
    // 1 computed / 2 measured flow in m3/s, time); gnggflg when any.
    std::vector<int32_t> gnggix;
    std::vector<std::string> gnggnam;
    Series<float> gnggval;
    bool gnggflg = false;
};

extern HydrographData GNG;

// Returns the data to its start state.
void reset();

}  // namespace HYDROGRAPH
