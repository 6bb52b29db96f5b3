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
#include <vector>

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

// The boundary records of a cell (75 characters each) from the project's
// boundary table (the project code's first four characters and
// "rast.dbf" in the data folder "geodbs"), indexed by the cell key of each
// record on the first call of the run: name (as wide as the table has it)
// and the key's characters 2 to 11, cut to 13; the first characters of
// art, steu and zeit; qmin F6.3, qmine I2, qmax F6.3, qmaxe I2, hmin
// F6.1, hmax F6.1, la rounded I4, kfk F3.1, kek I3, d_r F4.2, fl F8.1,
// sohle F6.1, 3 blanks. count the records of the cell (up to most stored).
// A missing table, a record that cannot be read or a cell without a
// boundary record: TALVERON 20, a positive status and "rdrasts" on the
// traceback.
void RDRASTS(std::string_view key, std::vector<std::string>& records, int32_t& count, int32_t most,
             int32_t& status);
// Forgets the boundary index (tests; a new run).
void resetBoundaryIndex();

// Whether a header line of the device's area file is a cell of the
// boundary layer: "<" in column 40, ">" in column 51, "bcground" in
// columns 73 to 80.
bool boundaryCell(const std::string& line);

// Whether a header line of the device's area file is a cell of the
// parameter layer: "<" in column 40, ">" in column 51, "background" in
// columns 73 to 82.
bool parameterCell(const std::string& line);

// Fills the cell areas of the first area file of the device's layers
// whose first object is a parameter cell (its parameters behind column
// 104) or a boundary cell (the area once a boundary record of the cell, at
// most ten, each with its record behind column 104). Failures: their
// message, a positive status with "arcplot" on the traceback; the file
// stays as the device wrote it.
void fillCells(int32_t& status);

}  // namespace SHAPE
