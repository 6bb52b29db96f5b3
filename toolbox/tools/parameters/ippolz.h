// Interpolation of point values onto the grid of an interpolation parameter
// table and their writing into the value fields w and wexp of one layer.
//
// Methods: 1 the mean of the points inside a cell (bounds included: a point
// on the line between two cells counts in both); 2 and 3 the growing-radius
// interpolation (growing_radius.h) around the cell centres with 1/r**2 or
// 1/r**3 over the distances 25 .. 10000 m up to the one chosen. A cell that
// no point reaches, and a weighted value beyond 1e25, has no value: its w
// and wexp stay blank (never 0 or -1e38 written as a number) and it is
// counted. The table is written through the update by cell key (PUPDAT,
// dbftopar.h): whole, or after a failure left as it was byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "growing_radius.h"

namespace TLV {

// The distances of the radius choice (metres).
inline constexpr std::array<float, 12> kInterpolationDistances = {25,   50,   75,   100,  250,  500,
                                                                  1000, 1500, 2000, 2500, 5000, 10000};

// The arrays of one table, kept by the caller between the calls for its
// layers: grid lines xg (nx + 1) and yg (ny + 1), the cell arrays (nx * ny
// each), the table's cells and layers; filled by the first call.
struct InterpolationGrid {
    std::span<double> xg, yg;
    std::span<float> acc, wsum;
    std::span<int32_t> cnt;
    int32_t nx = 0, ny = 0, nl = 0;
    bool computed = false;  // the cell values are there (first call done)
    int32_t empty = 0;      // cells without a value
    int32_t changed = 0;    // records whose bytes the writes changed, over the layers
};

// first: the radius choice (methods 2 and 3; "Select interpolation
// distance (in m)", "50" preselected), the grid read (PARDIM8) and the
// computation, then the write; later calls write the values computed. keep
// false blanks w and wexp of every other record of the table; keep true
// leaves them as they are. cancelled is set when the radius choice was
// cancelled: status 0 and nothing written. status positive after a failure
// ("ippolz"): a table that cannot be read or written, a number of the grid
// that cannot be read (TLVTOOLS 20), a w narrower than seven places or a
// record not its key's (DBOPEN 10, TLVTOOLS 170).
void IPPOLZ(std::string_view path, bool first, const ScatteredPoints& points, InterpolationGrid& grid,
            int32_t layer, bool keep, int32_t method, bool& cancelled, int32_t& status);

}  // namespace TLV
