// Tool Grdtodbf: a raster grid into a measured-points table, one record
// per cell at the cell's centre with the cell's value.
//
// Two grid layouts are read. The ArcView ASCII grid: the header lines
// "ncols", "nrows", "xllcorner", "yllcorner", "cellsize" (any letter case,
// each key in column 1 of its line) and an optional "nodata_value", then
// nrows rows of ncols values in free format, the top row first. A file
// whose first five lines are not these keys is read in the binary layout:
// six 4-byte reals (ncols and nrows truncated to integers, the corner, the
// cell size, the nodata value), 24 bytes not read, and from byte 48 the
// values as 4-byte reals, top row first. Cells equal to the nodata value
// (in the ASCII layout only with its nodata line) carry no value. Both
// readers take only as many values as the file's size can hold.
//
// The table (dBase III): X and Y (11.3, wider when a coordinate needs it),
// Z (7.3), ZEXP (3), PNAME (16), SYM (2, 10), COL (2, 1), DEL (1) and COM
// (20). A value with -99.999 < v < 999.999 and |v| > 0.1 is written into Z
// with a blank ZEXP, any other in exponent form (pointtable.h); a cell
// without value is written as Z -1.000 with ZEXP 38 when the user takes
// the nodata cells, else left out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/tables/dbopen.h"
#include "toolbox/util/tlv_dbase.h"

namespace TLV {

// The header of a grid.
struct GridHeader {
    int32_t ncols = 0, nrows = 0;
    double xll = 0.0, yll = 0.0;
    float cellSize = 0.0f, nodata = 0.0f;
    bool hasNodata = false;  // ASCII: the nodata line is present
    bool binary = false;
};

// The tool. file: the grid (blank: the file selector in the project's
// isoline folder with "grd", "asc" and "sum"). status 0 after the table
// or a Cancel, 1 after a message ("grdtodbf"): TALVERON 20 for a grid that
// cannot be read, 10 for too little work area.
void GRDTODBF(std::string_view file, int32_t& status);
// Reads the header of the grid: false (a damaged or missing file) without
// a message.
bool gridHeader(const std::string& file, GridHeader& header);
// The values of an ASCII grid whose header has been read: TALVERON 20 with
// the file's name and "gridrdas" on the traceback when the file ends early
// or a value does not read.
void GRIDRDAS(std::string_view file, bool nodataLine, float nodata, std::span<float> grid, int32_t ncols,
              int32_t nrows, int32_t& status);
// The values of a binary grid; failures as GRIDRDAS ("gridrdbi").
void GRIDRDBI(std::string_view file, float nodata, std::span<float> grid, int32_t ncols, int32_t nrows,
              int32_t& status);
// Asks for the table (the file selector in save mode in the project's
// database folder, preset with the grid's name) and whether the nodata
// cells are taken, and writes the table. status 0 after the table or a
// Cancel; 1 after the table layer's message or TALVERON 30 ("gridwrt").
void GRIDWRT(std::string_view file, double xll, double yll, float cellSize, std::span<const float> grid,
             int32_t ncols, int32_t nrows, int32_t& status);
// The fields of the points table whose X and Y are width characters wide.
std::vector<DBASE::ImageField> gridFields(int32_t width);
// The values of one cell's record: false (no record) for a cell without
// value when nodata cells are not taken.
bool gridValues(double x, double y, float v, bool takeNodata, RecordValues& record);

}  // namespace TLV
