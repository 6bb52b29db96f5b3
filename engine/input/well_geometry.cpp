/*
 * Owns the global well geometry list.
 */
#include "well_geometry.h"

#include "foundation/base/subsystem.h"

WellGeometryList WELL_GEOMETRY;

void allocateWellGeometry(int32_t wells) {
    // A second call keeps the records already filled, even for another well count.
    if (WELL_GEOMETRY.allocated) return;
    WELL_GEOMETRY.allocated = true;
    WELL_GEOMETRY.records.assign(static_cast<size_t>(wells > 0 ? wells : 0), WellGeometry{});
}

void resetWellGeometry() {
    WELL_GEOMETRY = WellGeometryList{};
}

VELDRA_SUBSYSTEM(well_geometry, resetWellGeometry)
