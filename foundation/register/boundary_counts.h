// The counts of the boundary input.
#pragma once

#include <cstdint>

// Boundary counts of the boundary nodes reader: single conditions ns, wells
// nw, surface waters nl and river reaches nf (the four blocks of "georbn"),
// and the further counts of the boundary readers. The input phase clears
// them before its walk.
struct BoundaryCounts {
    int32_t ns = 0, nw = 0, nl = 0, nf = 0;
    int32_t nfe = 0;             // river elements: "f" rows with a cell (the first nfe names of "georbn")
    int32_t nce = 0;             // coupling elements of the waters: distinct cells of "s" rows
    int32_t nh = 0;              // rows of horizontal wells, heads and elements
    int32_t maxbc = 0;           // most boundary conditions in one cell of any grid
    int32_t nk = 0;              // well-river couplings of the waters table
    int32_t balanceClasses = 0;  // balance classes of the coupling elements ("geobilgn")
    int32_t sum() const { return ns + nw + nl + nf; }
};
extern BoundaryCounts BOUNDARY_COUNTS;

// Node counts of the boundary-condition input: the first A + B nodes of the
// equation system are boundary nodes; node n of them is named by element
// n + C of the boundary names "georbn".
struct BoundaryNodeCounts {
    int32_t a = 0, b = 0, c = 0;
};
extern BoundaryNodeCounts BOUNDARY_NODES;

// The words of one row of the filling heads' and held wells' state that a
// restart continues ("fillsave", save/fh<date>): the flow's save and load
// write and read it, the restart's loader checks a saved file against it.
inline constexpr int32_t kFillingHeadWords = 9;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetBoundaryCounts();
