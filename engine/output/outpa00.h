// Parameter tables of the model written back from the run: the grid arrays
// gathered from the per-volume arrays, and the update of the grid parameter
// table of a vertical cross-section model.
//
// Grid arrays hold one real per cell, column fastest, then row, then layer;
// cell (i, j, l) of a grid of c columns and r rows is element
// (l - 1) c r + (j - 1) c + i (1-based). A cell without a value holds
// -1e38; a per-volume value counts as present when it is above -1e35.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace OUTPA00 {
// The missing value of the grid arrays and the limit above which a source
// value counts as present.
constexpr float kMissing = -1.0e38f;
constexpr float kPresentLimit = -1.0e35f;
}  // namespace OUTPA00

// Turns the per-volume real array source (N values; zeros when no array of
// that name exists) into the global grid array and one array per magnifier
// in use, named after target: "geo" in place of the target's first three
// characters for the global array, the magnifier's code ("lu1", ...) for
// its own. A global cell takes the value of its global volume; with
// includeMagnifiers a global cell covered by a magnifier takes the mean of
// the present values of the magnifier volumes inside it. Sub-volumes of
// subdivided cells add nothing to the global array (their cell's centre
// volume carries the cell's value). A magnifier array takes every value of
// its volumes as it is.
//
// Buffers: sourceBuffer N reals, counts nx ny nz integers, target the
// largest of the global grid and the magnifier grids (callers pass
// max(nx ny nz, N) reals); their contents are overwritten. Arrays written
// before a failure of the work area stay; the failure adds "outauf" to the
// traceback.
void OUTGRID(std::string_view source, std::string_view target, std::span<const int32_t> divizu,
             std::span<float> sourceBuffer, std::span<int32_t> counts, std::span<float> targetBuffer,
             bool includeMagnifiers, int32_t& status);

// Scratch buffers of the cross-section update, taken by its caller (grid
// buffers hold max(nx ny nz, N) values).
struct CrossSectionScratch {
    std::span<float> dx, dy;                  // nx and ny widths
    std::span<double> x, y;                   // nx + 1 and ny + 1 node coordinates
    std::span<float> z, m, kf, h, gel;        // grid buffers
    std::span<float> source;                  // N reals (OUTGRID)
    std::span<int32_t> counts;                // nx ny nz integers (OUTGRID)
    std::span<float> target;                  // grid buffer (OUTGRID)
    std::span<int32_t> contact, isolation;    // integer grid buffers
    std::span<int32_t> names;                 // 1000 balance-area names
};

// Writes the element parameters of a vertical cross-section model back
// into its grid parameter table (one record per grid node and layer,
// sorted by row edge, column edge, layer): node coordinates, magnifier
// field, balance areas, vertical contact, bottom, thickness, conductivity
// as mantissa and exponent, head, isolation and ground level; the fields
// after "mg" of a node without a cell become empty, and those of a cell
// thinner than 0.011 m keep only the balance areas, contact and bottom. The
// grid arrays of heads, recharge, elevations, thicknesses, conductivities
// and ground levels are gathered first (OUTGRID) and stay in the work area.
// The table is changed only when every record was written: it is updated in
// a copy that replaces it at the end. A table that cannot be opened is told
// on the console and is no error.
void OUTPARU(std::string_view table, const CrossSectionScratch& scratch, int32_t& status);

