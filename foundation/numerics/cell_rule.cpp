/*
 * Finds the grid cell of a coordinate by binary search over the grid lines.
 */
#include "cell_rule.h"

#include <algorithm>

namespace CELLRULE {

int32_t cellOf(std::span<const double> lines, double p) {
    if (lines.size() < 2) return 0;
    // The last line at or below p.
    const auto above = std::upper_bound(lines.begin(), lines.end(), p);
    if (above == lines.begin() || above == lines.end()) return 0;
    const auto cell = static_cast<int32_t>(above - lines.begin());
    return holds(lines[static_cast<size_t>(cell - 1)], lines[static_cast<size_t>(cell)], p) ? cell : 0;
}

}  // namespace CELLRULE
