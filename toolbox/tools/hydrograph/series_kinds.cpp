/*
 * Reads all names of "georbn" in one block, then sorts each 12-character entry by its blank tail
 * and its position.
 */
#include "series_kinds.h"

#include <algorithm>

#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"

namespace HYDROGRAPH {

bool countSeriesKinds(int32_t nodesAndWells, SeriesKinds& kinds, int32_t& status) {
    kinds = SeriesKinds{};
    const int32_t rb = MEMNR(ARR::georbn);
    // Without the array the counts stay 0 and the call still succeeds.
    if (rb == 0) return true;
    int32_t length = 0, m = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(rb, length, m, d2, d3, d4, status);
    if (status != 0) return false;
    std::string names(12 * static_cast<size_t>(std::max(m, 0)), ' ');
    if (m > 0) MEMRC1(rb, names, 1, m, status);
    if (status != 0) return false;
    kinds.names = std::max(m, 0);
    for (int32_t i = 1; i <= m; ++i) {
        const std::string_view name = std::string_view(names).substr(12 * static_cast<size_t>(i - 1), 12);
        // Must precede the filter well test, which such a short name also passes: with
        // nodesAndWells 5, entry 5 counts as a well, entry 6 as a water.
        if (FIXEDTEXT::isBlank(name.substr(3)) && i > nodesAndWells) {
            ++kinds.nSW;
        } else if (FIXEDTEXT::isBlank(name.substr(10))) {
            ++kinds.nFW;
        } else {
            ++kinds.nBC;
        }
    }
    return true;
}

}  // namespace HYDROGRAPH
