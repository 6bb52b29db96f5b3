// The boundaries given by a cell that #lokale divides on the model's edge:
// the sub-cells along the edge on whose open outer faces such a boundary's
// head acts, kept outside the work area for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A boundary row keeps its one volume ("ravinr", the centre sub-cell of its
// divided cell) for its name, its results and its numbering; a row listed
// here exchanges its water through the outer faces of the sub-cells along
// the edge instead, each sub-cell taking its share of the row's flow.
struct EdgeCellRows {
    // Per boundary row (from 0) the first of its entries, nB + 1 offsets;
    // empty where no row has edge cells.
    std::vector<int32_t> first;
    std::vector<int32_t> cells;        // the sub-volumes (from 1)
    std::vector<double> conductance;   // per entry, of the sub-step (m2/s)
    std::vector<double> share;         // per entry, its share of the row's flow

    bool any() const { return !cells.empty(); }
    // The entries [begin, end) of row k (from 0); none for a row without.
    size_t begin(size_t k) const { return k + 1 < first.size() ? static_cast<size_t>(first[k]) : 0; }
    size_t end(size_t k) const { return k + 1 < first.size() ? static_cast<size_t>(first[k + 1]) : 0; }
    bool holds(size_t k) const { return end(k) > begin(k); }
    // Calls add(volume, share) for every cell where row k exchanges: its
    // edge sub-cells with their shares, or its one volume with all of it.
    template <class Add>
    void spread(size_t k, int32_t volume, Add add) const {
        if (!holds(k)) {
            add(volume, 1.0);
            return;
        }
        for (size_t e = begin(k); e < end(k); ++e) add(cells[e], share[e]);
    }
    // The shares of row k from its cells' flows (their sum q); by the cells'
    // conductances where the row carries no flow.
    void shareOut(size_t k, std::span<const double> flows);
};
extern EdgeCellRows EDGE_CELLS;

// Returns the record to its start state.
void resetEdgeCells();
