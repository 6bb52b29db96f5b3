// The contour grid of the contour map tool: the element key and geometry
// tables of a saved run's topology (ISOTOPO), the grid lines of a map
// (ISOXYN, ISOSOR), the nearest-grid-line lookup (ISOSUCH), the test
// whether a polyline crosses a grid edge (SCHNITTX, SCHNITTY) and the node
// coverage by the map's elements (ISORAY).
//
// The grid-line builder, the lookup, the sort, the coverage and the edge
// test are those of the engine's contour lines (contour_grid.h); what this
// tool does differently is said where it is handed over: its extra grid
// lines are the observation wells (gauges) of a gauge record array, a
// node covered by elements of different grids is shared whatever their
// layers, a packed element of a marked-element map carries its own
// refinement as its mark, and a polyline along a vertical edge crosses it
// in the middle of their overlap.
//
// Topology: one row of 12 single-precision reals per element (column 1
// refinement, negative for a packed element; 2 and 3 column and row, or
// the packed cell key and sub-cell word as bit patterns; 4 layer; 5 and 6
// the centre; 7 bottom; 8 and 9 the widths; 10 thickness; 11 a value; 12
// theme). All indices are 1-based.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/contours/contour_grid.h"

namespace GEOISOL {

// Reals per topology row.
constexpr int32_t kTopologyColumns = 12;
// Grid lines per axis that every caller gives room for.
constexpr int32_t kGridLineCapacity = 6000;
// Layers per grid of the layer table.
constexpr int32_t kLayerTableRows = CONTOURGRID::kLayerFlagsPerLevel;

// The layer table of a map: entry (layer, refinement) for layers 1 to 127
// and refinements 0 to the largest; at 127 r + L - 1.
struct LayerTable {
    std::vector<uint8_t> entries;
    // Sized for refinements 0 .. largest, all false.
    void resize(int32_t largestRefinement);
    // The entry; false outside the table.
    bool selected(int32_t layer, int32_t refinement) const;
    void set(int32_t layer, int32_t refinement, bool on = true);
};

// The remembered indices of ISOSUCH, shared by every caller for the whole
// program run (1 at its start).
extern CONTOURGRID::GridLineHints SEARCH_HINTS;
void resetSearchHints();

// The nearest-grid-line lookup: for px the index of the x line equal to it,
// else of the nearest x line (the lower one on a tie); for py likewise
// among the y lines. 0 for an axis without lines or whose lines all lie
// 1e38 or farther. The results become the remembered indices.
void ISOSUCH(std::span<const double> x, std::span<const double> y, double px, double py, int32_t& ix, int32_t& iy);

// Whether the polyline (px, py) crosses the horizontal grid segment from
// (xa, y) to (xb, y): tried unchanged, then with every px shifted by
// (xb - xa) / 4, then by minus that; the crossing (with the shift) in xs,
// ys. A segment along the grid line crosses at xa when xa lies on it, else
// at xb. Fewer than two points: false, xs and ys unchanged.
bool SCHNITTX(double xa, double xb, double y, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys);
// The same for the vertical grid segment from (x, ya) to (x, yb), the shift
// applied to py; a segment along the grid line crosses at the midpoint of
// its overlap with the grid segment.
bool SCHNITTY(double x, double ya, double yb, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys);

// Sorts ascending in place (the shared sort).
using CONTOURGRID::ISOSOR;

// The grid lines of a map: the edges and centres of the elements of the
// geometry table inside the extent and, when name (8 characters) names a
// gauge record array of the work area (4-byte words, 4 per column: word 2
// x, word 3 y as reals, word 4 a packed 4-character tag), the gauge
// positions; at least 0.05 apart, sorted. Gauge columns are walked as
// stored: a column whose x is -5e37 or less is passed over alone, a column
// tagged "rand" with the two after it, any other with the one after it
// (its position is a candidate). nx and ny the counts (at least 2). The
// capacities are those of xlines and ylines; scratch holds at least the
// larger. A full line set: GEOISOL 10 with the value 10, status positive,
// "isoxyn" on the traceback.
void ISOXYN(std::string_view name, std::span<const CellGeometry> geometry, double xmin, double xmax, double ymin,
            double ymax, std::span<double> xlines, std::span<double> ylines, std::span<double> scratch, int32_t& nx,
            int32_t& ny, int32_t& status);

// The node coverage of a map (nx ny nodes, x fastest): every node kOutside
// and mark kNoCell, then each element (last to first) that the map shows,
// not thinner than 0.011, with a value below 1.1e38 and a box that meets
// the grid extent, puts kEmpty and its mark on the nodes of its box: layer
// selector 0 takes the elements with a negative layer (mark the refinement,
// the unpacked one for a packed element), any other the elements whose
// (layer, refinement) entry of the layer table is true (mark the
// refinement, 99 for a packed element, whose pair is unpacked from its
// key). A node covered by elements of different marks gets kShared. A
// layer outside the table selects nothing. Status 0.
void ISORAY(std::span<const float> values, std::span<const CellRecord> keys, std::span<const CellGeometry> geometry,
            int32_t layerSelector, std::span<const double> xlines, std::span<const double> ylines,
            std::span<float> nodeValues, std::span<int32_t> nodeMarks, const LayerTable& layers, int32_t& status);

// The element key and geometry tables of a topology (n rows of 12 reals):
// keys from columns 1 to 4, 7, 10, 11 and 12 (whole numbers to the nearest,
// halves away from zero; a packed element's key and sub-cell word and the
// three reals as bit patterns); geometry from the grid lines of the
// magnifier record (the main grid in hundredths, each active refinement
// dividing its block evenly), a sub-cell of a subdivided cell a 1/N part of
// it (N the sub-cell division found by ISOMAX). Elements of a refinement
// that no pass reaches (inactive, above the magnifier count) get a zero
// geometry row. keys and geometry hold n rows each. A refinement whose grid
// counts are not positive or whose lines lie outside the line tables is
// passed over. Status 0.
void ISOTOPO(std::span<const float> topology, std::span<CellRecord> keys, std::span<CellGeometry> geometry,
             int32_t& status);

}  // namespace GEOISOL
