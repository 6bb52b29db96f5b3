/*
 * Turns the cell flows of a boundary row into the shares that spread hands out.
 */
#include "edge_cells.h"

#include <cmath>

#include "foundation/base/subsystem.h"

EdgeCellRows EDGE_CELLS;

void EdgeCellRows::shareOut(size_t k, std::span<const double> flows) {
    const size_t b = begin(k), e = end(k);
    if (e <= b || flows.size() < e - b) return;
    double q = 0.0, c = 0.0, moved = 0.0;
    for (size_t i = b; i < e; ++i) {
        q += flows[i - b];
        moved += std::fabs(flows[i - b]);
        c += conductance[i];
    }
    const size_t n = e - b;
    for (size_t i = b; i < e; ++i) {
        // Flows 3 and 1 give shares 0.75 and 0.25. Flows 2 and -2 cancel, and dividing by their
        // near-zero sum would blow the shares up, so conductances decide instead.
        if (std::fabs(q) > 1e-6 * moved && moved > 1e-30) {
            share[i] = flows[i - b] / q;
        } else {
            share[i] = c > 0.0 ? conductance[i] / c : 1.0 / static_cast<double>(n);
        }
    }
}

void resetEdgeCells() {
    EDGE_CELLS = EdgeCellRows{};
}

VELDRA_SUBSYSTEM(edge_cells, resetEdgeCells)
