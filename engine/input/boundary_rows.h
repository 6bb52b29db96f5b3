// The rows of the boundary table that define the boundaries.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where each boundary of "georbn" is defined: the table (the boundary table
// or its extension) and the record of its row, boundary j at j - 1 (a well,
// water or reach by its head row; an inflow of the ArcEGMO coupling by no
// row, record 0). Filled by the boundary nodes reader, for the refusals of
// the later readers that name a boundary's row.
struct BoundaryRow {
    std::string table;
    int32_t record = 0;
    // The earlier boundary of the same name and cell, 0 when none: the
    // later row's master data replace its, and no table can give this one
    // values of its own.
    int32_t sameAs = 0;
};
// The rows that gave a screen row's filter element its bottom, length and
// radius (sohle, fl, d_r): the screen row itself, or the well's head row
// where the screen row leaves the field to it (a blank sohle, an fl or d_r
// of 0).
struct ScreenRows {
    BoundaryRow bottom, length, radius;
};
struct BoundaryRows {
    std::vector<BoundaryRow> rows;
    std::string table;  // the boundary table's file name
    // The filter elements of screen rows by well (1-based among the wells)
    // and slot (1-based, the element's place in the well's filter element
    // arrays); an element that a head row gives alone, one per layer of
    // its column, has none: its fields are all its head row's.
    std::map<std::pair<int32_t, int32_t>, ScreenRows> screens;
    // The first row of the values table that gives a well (boundary j of
    // "georbn") the operating count nb, by (j, nb).
    std::map<std::pair<int32_t, int32_t>, BoundaryRow> counts;
    // The wells (1-based among the wells) whose head row gives its sohle,
    // 0.00 included. The well's record keeps a blank sohle as 0, so that
    // only this tells the build a bottom at 0 m from none.
    std::set<int32_t> headBottoms;
};
extern BoundaryRows BOUNDARY_ROWS;

// The row of boundary j (1-based), an empty one when none is known.
BoundaryRow boundaryRow(int32_t j);

// The row that gave field "sohle", "fl" or "d_r" of the filter element in
// slot s of well w: its screen row's or its head row's (boundary ns + w of
// "georbn", ns the single conditions before the wells).
BoundaryRow screenRow(int32_t w, int32_t s, std::string_view field, int32_t ns);

// The first row of the values table that gives boundary j (a well) the
// operating count nb, an empty one when none is known.
BoundaryRow countRow(int32_t j, int32_t nb);

// Whether the head row of well w (1-based among the wells) gives its sohle,
// 0.00 included.
bool headRowGivesBottom(int32_t w);

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetBoundaryRows();
