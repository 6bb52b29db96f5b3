// The grid description: the current project's model grid as its parameter
// tables describe it, shared by every tool that draws, cuts or fills cells
// of the grid (the saved-result and parameter maps, the mining-progress
// tool, the interpolation of measured values).
//
// The global parameter table (prefix + "par0.dbf", "para.dbf" or
// "pa00.dbf", searched in that order, each first in the data folder and
// then in the shared one) holds one record per grid node and layer, row by
// row (jz), within a row column by column (is), the layers of a node next
// to each other (mg); its last record is the node (m + 1, n + 1, l). The
// magnifier table prefix + "lupe.dbf" holds one record per local
// refinement, read by the names of its fields (iteil, jteil, kteil,
// i1 .. k2, name) as the engine reads it, so that columns and rows of four
// places are read whole; a table without those names at the fixed
// positions of the engine's older widths (three places for a column or
// row). A blank kteil is 1, blank k1 and k2 the first and the last layer.
// The code is always the record's first one or two characters.
//
// Grid-line coordinates are kept in hundredths of the plan unit, truncated
// towards zero (5.678 m is 567), at most 1024 lines per direction, the
// 1,023 columns and rows the engine's cell index numbers: a table with
// more columns or rows is refused (TALVERON 240), as is one
// whose records of the first layer do not come row by row and column by
// column (TALVERON 250).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/base/cellkey.h"

namespace GRID {

// The magnifier codes of layout kind 1: magnifier k is the k-th character.
inline constexpr std::string_view kMagnifierAlphabet = "123456789abcdefghijklmnopqrstuv";
inline constexpr int32_t kMagnifiers = 99;
// The most grid lines of a direction: the cell index's 1,023 columns or
// rows and one more.
inline constexpr int32_t kLines = 1024;

struct Magnifier {
    std::string name;        // 8 characters
    std::string code;        // the code text, 4 characters; empty: no such magnifier
    int32_t iteil = 1, jteil = 1, kteil = 1;
    int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, k1 = 0, k2 = 0;
    int32_t nc = 0, nr = 0, nl = 0;  // refined columns, rows, layers
    bool exists() const { return !code.empty(); }
};

struct GridDescription {
    int32_t m = 0, n = 0, l = 0;  // columns, rows, layers of the global grid
    // 1 one-character magnifier codes (par0 family), 2 two-digit codes
    // (pa00), 0 the single table para.dbf without a lupe field.
    int32_t layoutKind = 0;
    bool newLayout = false;  // the global table is a pa00.dbf
    int32_t magnifierCount = 0;
    std::array<Magnifier, kMagnifiers + 1> magnifier{};  // 1..99; entry 0 unused
    int32_t mx = 0, ny = 0, nz = 0;                     // m + 1, n + 1, l
    // Lines 1..mx, 1..ny in centimetres; 64 bits, as a map in centimetres
    // holds them times 100 again (a line at 4600000 m is 4.6e10 there).
    std::array<int64_t, kLines + 1> gx{}, gy{};
    // The lines hold hundredths of centimetres: the plan extent of a map
    // in centimetres scaled them (once; loading the lines clears it).
    bool linesInCentimetres = false;
};
GridDescription& gridDescription();
void resetGridDescription();
// The lines in the unit of the map about to be drawn: scaled by 100 for
// a map in centimetres, back for one in metres, and left as they are
// when an earlier map left them in that unit already.
void linesInUnit(GridDescription& g, bool centimetres);
// The widths of the cell key IDX of the model's parameter tables: those
// that hold the most columns, rows and layers of its grids (the global
// grid and each magnifier), as the engine writes them.
CELLKEY::KeyWidths cellKeyWidths(const GridDescription& d);

// A message of the section with the path (its last 64 characters) as its
// value; status positive after it.
void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status);

// The table prefix: the first (up to) four characters of the project code
// without trailing blanks.
std::string tablePrefix(std::string_view projectCode);

// The last record of a grid table (the node of the largest column, row and
// layer): its is, jz and mg, and its lupe field (width 0 when it has none).
struct LastNode {
    int32_t is = 0, jz = 0, mg = 0;
    int32_t lupeWidth = 0;
    std::string lupe;        // the field's characters
    bool readable = false;   // is, jz and mg read as numbers
    int32_t record = 0;      // the record read (the table's record count)
};
// Opens the table, reads its last record and closes it. status the dBase
// layer's failure (its message shown); a record whose numbers cannot be
// read leaves readable false with status 0, for the caller's own message.
void readLastNode(std::string_view table, LastNode& node, int32_t& status);

// Finds the global parameter table (folders end in the path separator; a
// blank second folder is not searched) and takes m, n, l, the layout kind
// and the new-layout flag from it; file the table's full name. Without a
// table: with create GEOINIT asks for a new grid and writes its tables
// (file names the table written), without create the message box "Global
// parameter file not found" and status 1.
void GEOPDIM(std::string_view folder1, std::string_view folder2, std::string_view projectCode, bool create,
             std::string& file, int32_t& status);

// GEOPDIM, then the magnifier table and the grid-line coordinates: the
// whole description. Messages: GRAPHIK 50 without a grid, TALVERON 20
// for an unreadable table, value or a covered range outside the grid,
// TALVERON 40 for a magnifier code out of 1..99, TALVERON 240 and 250 (see
// above).
void GEOPLUP(std::string_view folder1, std::string_view folder2, std::string_view projectCode, bool create,
             std::string& file, int32_t& status);

}  // namespace GRID
