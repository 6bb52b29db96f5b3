// The interpolation of the measured values onto a parameter table of the
// model grid: every cell of the chosen layers gets the surface's value at
// its centre (IPPOL) or the average, minimum or maximum of the surface
// over nine points of the cell, its centre, corners and side midpoints
// (IPPOLM), in its fields w and wexp.
//
// The grid: the largest is, jz and mg over all records (the closing
// column and row carry only grid-line coordinates); the grid lines from
// x of the records of layer 1, row 1 and y of layer 1, column 1. Template
// records ("muster" in com) are passed over. The table is written once,
// through the update by cell key (measured_services.h), which checks
// every record against its key and replaces the table only when the whole
// update succeeded. A cell without a value (its centre outside the
// triangulation) is left as it was (keep) or blank, never 0, and counted
// in the message "<table> saved" (", <n> cells without a value").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ipolgri.h"

namespace TLV {

// keep false: w and wexp of every record (all layers) blank before the
// values are written; true: the cells without a new value keep theirs.
// Layers first..last (1-based). status 0 also after Cancel of IPPOLM's
// question (table unchanged); 1 after a message ("ippol", "ippolm"):
// ORVANTIE 20 for a record whose is, jz, mg, x or y cannot be read,
// ORVANTIE 40 for a table without the field w,
// ORVANTIE 10 when the work arrays cannot be had, DBOPEN 10 for a value
// that cannot be written, the update's own messages.
void IPPOL(std::string_view table, const TriangulatedSurface& surface, int32_t first, int32_t last, bool keep,
           int32_t& status);
void IPPOLM(std::string_view table, const TriangulatedSurface& surface, int32_t first, int32_t last, bool keep,
            int32_t& status);

// The grid of a parameter table as the interpolation reads it: the
// largest is, jz, mg over the records (nis = is - 1, njz = jz - 1, nmg =
// mg) and the grid lines xe(1..nis + 1), ye(1..njz + 1).
struct ParameterGrid {
    int32_t nis = 0, njz = 0, nmg = 0;
    std::vector<double> xe, ye;
};
bool readParameterGrid(std::string_view table, ParameterGrid& grid, std::string_view routine, int32_t& status);

}  // namespace TLV
