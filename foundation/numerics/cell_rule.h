// The rule by which a cell of the model grid holds a point, shared by the
// engine (the finite volume of an observation point) and the tool box (the
// cell key of an observation well), so that a key the tool box writes is
// the cell the engine uses: along each direction a cell reaches from its
// lower line (included) to its upper line (excluded). A point on the line
// between two cells belongs to the upper one.
#pragma once

#include <cstdint>
#include <span>

namespace CELLRULE {

inline bool holds(double lower, double upper, double p) {
    return lower <= p && p < upper;
}

// The cell (1 to lines.size() - 1) of the increasing lines that holds p, 0
// when none does.
int32_t cellOf(std::span<const double> lines, double p);

}  // namespace CELLRULE
