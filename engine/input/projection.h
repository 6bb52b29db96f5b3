// The projection of the result shapefiles.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Projection of the result shapefiles: the EPSG numbers of the projection
// table (entries 1 to 6) and the entry chosen, 0 while none is (then no
// projection file is written). "#epsgis" chooses it.
constexpr std::array<std::string_view, 6> kProjectionEpsg = {"3396", "3397",  "3398",
                                                             "3399", "25832", "25833"};
extern int32_t PROJECTION_CODE;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetProjection();
