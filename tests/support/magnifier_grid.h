// A saved run's magnifier record for the contour tool's tests: a main grid
// of 2 x 1 cells of 10 m from (0, 0) (lines in hundredths) and refinement 1
// over main column 2 with 2 x 2 cells of 5 m; refinement 2 with the same
// block but inactive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/tools/contour/isomax.h"
#include "toolbox/graphics/modstruct.h"

inline void twoCellsAndARefinement() {
    TLV::resetModelStructure();
    GEOISOL::mainColumns() = 2;
    GEOISOL::mainRows() = 1;
    GEOISOL::mainLayers() = 1;
    GEOISOL::mainXLine(1) = 0;
    GEOISOL::mainXLine(2) = 1000;
    GEOISOL::mainXLine(3) = 2000;
    GEOISOL::mainYLine(1) = 0;
    GEOISOL::mainYLine(2) = 1000;
    auto& m = TLV::STRUCTURE.magnify;
    m[0] = 2;
    m[199 + 1 - 1] = 1;  // refinement 1 active
    const int32_t range[6] = {2, 2, 1, 1, 1, 1};
    for (int32_t c = 0; c < 6; ++c) m[static_cast<size_t>(589 + 6 + c)] = range[c];
    m[1186 + 3] = 2;
    m[1187 + 3] = 2;
    m[1188 + 3] = 1;
    // Refinement 2 inactive.
    for (int32_t c = 0; c < 6; ++c) m[static_cast<size_t>(589 + 12 + c)] = range[c];
    m[1186 + 6] = 2;
    m[1187 + 6] = 2;
}
