// Paged number tables on the console: a table of single-precision values
// with columns i, rows j and layers k (i varying fastest) shown one page at
// a time.
//
// A page has 10 columns and 20 rows in the 80-column layout, 17 columns and
// 35 rows (40 when the system code is 3) in the 132-column layout, which the
// wide-table setting of the installation (INSTALL.largeScreen) selects. The
// console is cleared, then come the title (with ", layer:" and the layer when
// the table has two or more), the header of column numbers between corner
// labels, one line per row from the last row of the page down to the first
// (the row number, the values in fields of 7 with one decimal, or two where
// the first two places stay blank, the row number again), the header again
// and an empty line; the 132-column layout puts empty lines around the rows.
// Values above 1.0e34 in magnitude show as "bl" (above 1.7e38, the blanking
// value), "+u" or "-u".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// Shows the table page by page: the first page holds the first columns and
// rows of layer 1; after each page DIPCON asks for a move (r, l: the next or
// previous columns; u, d: the next or previous rows; a layer number; t, b:
// the page again) until the answer is blank, then the console is cleared.
void TPRINTF(std::string_view title, std::span<const float> table, int32_t columns, int32_t rows,
             int32_t layers);
// Prints columns firstColumn..lastColumn and rows firstRow..lastRow of the
// layer once, in the 80-column or the 132-column layout.
void TPRIF80(std::string_view title, std::span<const float> table, int32_t columns, int32_t rows,
             int32_t layers, int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
             int32_t layer);
void TPRIF132(std::string_view title, std::span<const float> table, int32_t columns, int32_t rows,
              int32_t layers, int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
              int32_t layer);
// Prompts for a move and reads it (INSKEY, the cursor keys giving their
// letters): "r", "l", "u", "d", "t", "b" give -1 to -6, a blank answer 0.
// With layers set and a model of other than one layer the prompt offers
// layers ("r, l, u, d, t, b, layer: ", German "GWL"), and a number of one or
// two digits from 1 to the model's layers (TLVDATA.layerCount) is returned.
// Any other answer asks again; the end of input gives 0.
void DIPCON(bool layers, int32_t& move);

}  // namespace TLV
