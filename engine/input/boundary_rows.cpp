/*
 * Answers which table row defined a boundary, a filter element or a count; rows are returned as
 * copies, and a failed lookup adds nothing to the maps.
 */
#include "boundary_rows.h"

#include "foundation/base/subsystem.h"

BoundaryRows BOUNDARY_ROWS;

BoundaryRow boundaryRow(int32_t j) {
    if (j < 1 || static_cast<size_t>(j) > BOUNDARY_ROWS.rows.size()) return {};
    return BOUNDARY_ROWS.rows[static_cast<size_t>(j - 1)];
}

BoundaryRow screenRow(int32_t w, int32_t s, std::string_view field, int32_t ns) {
    const auto it = BOUNDARY_ROWS.screens.find({w, s});
    // No entry means the head row gave all fields: with ns = 5, well 2 is boundary 7.
    if (it == BOUNDARY_ROWS.screens.end()) return boundaryRow(ns + w);
    // Any name but "sohle" and "fl" gives the radius row.
    return field == "sohle" ? it->second.bottom : field == "fl" ? it->second.length : it->second.radius;
}

BoundaryRow countRow(int32_t j, int32_t nb) {
    const auto it = BOUNDARY_ROWS.counts.find({j, nb});
    return it == BOUNDARY_ROWS.counts.end() ? BoundaryRow{} : it->second;
}

bool headRowGivesBottom(int32_t w) {
    return BOUNDARY_ROWS.headBottoms.contains(w);
}

void resetBoundaryRows() {
    BOUNDARY_ROWS = BoundaryRows{};
}

VELDRA_SUBSYSTEM(boundary_rows, resetBoundaryRows)
