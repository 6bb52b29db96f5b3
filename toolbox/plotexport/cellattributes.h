// The parameter values of model cells for the shapefile export of a
// parameter map: the map's layer "background" holds one area a cell, its
// text the cell key, and each such area's header line in the ArcView
// device's area file gets the cell's parameters behind column 104 before
// the conversion, which then writes them as the columns of the parameter
// cell table.
//
// A cell key has 12 characters: "<", the magnifier code (2), the column
// (3), the row (3) and the layer (2), ">". The parameter table of the
// key's grid is found among the tables that the parameter maps opened in
// this run (DBOPENP's list): para.dbf or pa00.dbf for the code " 0",
// pa<code>.dbf or para.d<code> for the others. The cell's record is read
// by its number through the tool box's dBase layer, the grid holding its
// cells row by row, column by column, the layers of a cell together, and
// is used only when its own column, row and layer equal the key's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace SHAPE {

// The parameter text of a cell (90 characters): x and y (F11.3 each), the
// key's characters 2 to 11, then zu (7), m1 (7), kf1 (3), ke1 (3), gwr
// (4), bil1, bil2, bil3, gwl, boden (4 each), isoth (2), gel (7), 5
// blanks; a field the table lacks stays blank. A key that cannot be read,
// a grid without its table, a record that cannot be read or whose cell is
// not the key's: TALVERON 20 with the table (or the key), a positive status
// and "rdparas" on the traceback.
void RDPARAS(std::string_view key, std::string& text, int32_t& status);
// Closes the table RDPARAS keeps open between calls.
void closeParameterTable();

// Whether a header line of the device's area file is a cell of the
// parameter layer: "<" in column 40, ">" in column 51, "background" in
// columns 73 to 82.
bool parameterCell(const std::string& line);

// Fills the cell areas of the first area file of the device's layers
// whose first object is a parameter cell. Failures: their message, a
// positive status with "arcplot" on the traceback; the file stays as the
// device wrote it.
void fillCells(int32_t& status);

}  // namespace SHAPE
