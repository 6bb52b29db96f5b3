// The element topology table: 14 single-precision values per finite volume
// (element), element i at words 14 (i - 1) + 1 .. 14 i, for the contour
// tools of both programs and the saving of a run's structure:
//    1 magnifier number of the element's cell (0 the global grid); -1.0 for
//      an element of a subdivided cell
//    2 column; for a sub-cell element the bits of the parent cell's packed
//      index, copied unconverted
//    3 row; for a sub-cell element the bits of its own packed index
//    4 layer (of the parent cell for a sub-cell element)
//    5, 6 x and y of the element's centre
//    7 bottom elevation ("divz")
//    8, 9 widths in x and y
//   10 thickness ("divdz"); the top is column 7 + column 10
//   11 conductivity: "sovkf" when it exists, else "pavkf"
//   12 isotm class ("pavisotm"), 0.0 when the model has none
//   13 "divzmn"
//   14 ground level ("pavgela")
// A model whose geometry changes during the run keeps extreme-geometry
// tables of the same layout ("tohmin", "tohmax", "tohqu" and those of the
// head-extremes time windows), updated after every flow step.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Fills all 14 columns of every element. divizu: the packed cell index of
// every finite volume; buffer: scratch of one real per finite volume, into
// which each named array is read before its column is filled. A named array
// that cannot be read ends the routine with "outtopo" in the traceback; the
// columns filled before keep their new values.
void OUTTOPO(std::span<float> table, std::span<const int32_t> divizu, std::span<float> buffer, int32_t& status);

// Updates an extreme-geometry table after a flow step: columns 1 to 6, 8, 9,
// 11 and 12 take the current values; 7, 13 and 14 the lower (minimum mode)
// or higher of the current value and the column; column 10 in maximum mode
// the higher thickness, in minimum mode the lower thickness above 0.011 m,
// 0.011 marking a step in which the element had no water-bearing thickness
// (a later thickness above 0.011 replaces it).
void OUTTOPO_HEXTR(std::span<float> table, std::span<const int32_t> divizu, std::span<float> buffer, bool minimum,
                   int32_t& status);

// The extreme-geometry table records (a named array of 14 reals per finite
// volume) after a flow step, as the flow step's hook asks for it: minimum
// mode for the first table of a set ("tohmin", "tohmn" + period), maximum
// mode for the other two. Reads "divizu" and takes a scratch buffer of one
// real per finite volume for the call. "outtopo" on the traceback after a
// failure.
void updateExtremeGeometry(std::string_view records, bool first, int32_t& status);

// The named array "topology" of the run: built (OUTTOPO, in the block
// "topology") when it does not exist yet, and anew when rebuild is set (the
// grid or the parameters change with time). False after a failure.
bool buildTopologyTable(bool rebuild, int32_t& status);
