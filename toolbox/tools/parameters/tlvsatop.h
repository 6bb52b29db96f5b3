// Tool Tlvsatop: one saved result array of a run (one real per model
// element: heads, flows, concentrations at an output time) into the value
// fields w and wexp of chosen parameter tables, for a chosen range of
// layers.
//
// The array comes with its topology (the first four rows: magnifier,
// column, row, layer of each element): the file named like the result file
// with "to" for its first two characters, else the file topology, in the
// same folder. Arrays whose names hold "trarh" are scaled by the project's
// unit of partial densities, those holding "&print" or "q" by its unit of
// flows (contrlfile.h). A value v is written as: blank when the element has
// none; 0.1 <= v <= 999 fixed (7.3) into w; otherwise a mantissa of four
// digits into w and the exponent into wexp. Records of the last column and
// row (the grid's bounding lines) are never changed; an element outside
// the table's grid is passed over and counted in the report. Each table is
// updated through the safe replacement: after a failure it stays as it
// was.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dbftopar.h"

namespace TLV {

// The driver. status 0 after the run or a cancelled choice; 1 after a
// failure ("tlvsatop"): a file that cannot be read (saverd), an array that
// is no one-dimensional real array (TLVTOOLS 30), a topology that does not
// match (GEOISOL 90), a work area too small (TLVTOOLS 10), a table update
// that failed.
void TLVSATOP(std::string_view file, int32_t& status);
// Writes one table: topology the first four rows of each of the n
// elements, values their values, grid room for ni * nj * nl reals, l the
// table's magnifier. status 1 after a failure ("stpupdat"): a record whose
// is, jz or mg cannot be read or a value that does not fit w (DBOPEN 10).
void STPUPDAT(std::string_view table, std::string_view name, std::span<const float> topology,
              std::span<const float> values, std::span<float> grid, int32_t n, int32_t l, int32_t ni, int32_t nj,
              int32_t nl, int32_t& status);

extern LayerRange TLVSATOP_LAYERS;

}  // namespace TLV
