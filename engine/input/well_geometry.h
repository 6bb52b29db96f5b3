// The geometry of the wells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/register/no_value.h"

// Well geometry: head point and up to ten path points of every well (nw
// records, record w - 1 for well w).
constexpr int32_t kWellPoints = 11;
struct WellGeometry {
    std::array<float, kWellPoints> x{}, y{};  // head, then path points 1 to 10; kNoValue when not given
    int32_t well = 0;                         // the well number w; 0 while the record is free
    int32_t path = 0;  // 1: horizontal well running through every point given; 0: the head alone
    std::string name = std::string(16, ' ');  // name_ext
    WellGeometry() {
        x.fill(kNoValue);
        y.fill(kNoValue);
    }
};
struct WellGeometryList {
    bool allocated = false;
    std::vector<WellGeometry> records;
};
extern WellGeometryList WELL_GEOMETRY;
// Allocates the well geometry list with nw free records unless it is
// allocated already.
void allocateWellGeometry(int32_t wells);

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetWellGeometry();
