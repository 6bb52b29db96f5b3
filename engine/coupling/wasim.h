// The coupling with the hydrological model WaSiM: its raster files, the
// river zones and their runoff, the groundwater grids handed to WaSiM, its
// recharge grid, and the yearly sums of its results.
//
// Grid files come in two forms. The text form is the ESRI ASCII grid with
// the corner keys ("ncols", "nrows", "xllcorner", "yllcorner", "cellsize",
// optionally "nodata_value", each at the start of its line, any letter
// case) and then the rows from the north. The binary form is a header of
// twelve little-endian float32 (columns, rows, x and y of the lower-left
// corner, cell size, no-data value, six values not read) from byte 0 and
// the cell values from byte 48, rows from the north, each from the west.
// A grid in memory is a real named array (columns, rows) in file order;
// a cell without value holds -1e38 (kNoValue, present above -5e37).
//
// All files of the exchange lie in the folder "wasim/exchange/" of the save
// folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace WASIM {

inline constexpr float kNoValue = -1.0e38f;
inline constexpr float kPresent = -5.0e37f;

// The WaSiM grid geometry: the header of the grid file read last.
struct Geometry {
    int32_t ncols = 0;
    int32_t nrows = 0;
    float xll = 0.0f;
    float yll = 0.0f;
    float cellsize = 0.0f;
};
extern Geometry GRID;

// Back to the start state (tests).
void reset();

// The exchange folder "<save folder>wasim/exchange/" (path separator at
// its end); the given folder when it is not empty.
std::string exchangeFolder(const std::string& given, int32_t& status);

// Reads a grid file of either form into the named real array name
// (columns, rows), with the no-value marker in every cell that held the
// file's no-data value (the text form only with a "nodata_value" line);
// the header goes into the five places given. TALVERON 20 with the path
// for a file that cannot be read, a header that is no grid (counts below 1,
// no positive cell size, more cells than the file can hold) or a binary
// file too short for its cells; traceback "wasgrdrd" (after "gridrdbi" or
// "gridrdas" for the values).
void WASGRDRD(std::string_view path, std::string_view name, int32_t& ncols, int32_t& nrows, float& xll,
              float& yll, float& cellsize, int32_t& status);
// Reads the header alone (traceback "wasgrdim").
void WASGRDIM(std::string_view path, int32_t& ncols, int32_t& nrows, float& xll, float& yll, float& cellsize,
              int32_t& status);
// The value steps of WASGRDRD, into a caller's grid of ncols x nrows.
void GRIDRDBI(std::string_view path, float nodata, std::span<float> grid, int32_t ncols, int32_t nrows,
              int32_t& status);
void GRIDRDAS(std::string_view path, bool hasNodata, float nodata, std::span<float> grid, int32_t ncols,
              int32_t nrows, int32_t& status);

// Writes a grid in the binary form: the header from the geometry (no-data
// -9999, six zeros), then the cells; the file is replaced whole.
// TALVERON 30 with the path on failure.
void writeGrid(std::string_view path, const Geometry& g, std::span<const float> cells, int32_t& status);

// The cells of the WaSiM grid that a finite volume covers (centre, widths):
// the cells whose centres lie in its rectangle (a centre on the west or
// south edge outside, on the east or north edge inside), none when the
// rectangle is not wholly inside the grid. Columns c1..c2, rows from the
// north r1..r2 (1-based; empty when c1 > c2 or r1 > r2); inside tells
// whether the rectangle lies wholly inside the grid.
struct Cover {
    bool inside = false;
    int32_t c1 = 1, c2 = 0, r1 = 1, r2 = 0;
    bool empty() const { return c1 > c2 || r1 > r2; }
};
Cover cover(const Geometry& g, double xc, double yc, float wx, float wy);

// Zone assignment of the river elements (once per run, "zone.grd").
void WASZGRDR(const std::string& folder, int32_t& status);
void WASZGRDU(const std::string& path, std::span<float> grid, std::span<int32_t> gewzone,
              std::span<float> shares, std::span<const int32_t> bgvschl, std::span<const float> lengths,
              int32_t& status);
// Runoff of the zones ("qdir.tab", "qifl.tab") into "sovqabfl".
void WASITABR(const std::string& folder, int32_t& status);
void WASITABU(const std::string& folder, std::span<const int32_t> gewzone, std::span<const float> shares,
              std::span<float> sovqabfl, std::span<const float> sovvr, int32_t& status);

// The groundwater table and terrain grids for WaSiM ("gwtable.grd",
// "bh.grd"), with the terrain prepared at the first call.
void WASHGRDW(const std::string& folder, int32_t& status);
// The same from a given groundwater-level grid "gwstand.grd".
void WASHGRDC(const std::string& folder, int32_t& status);

// WaSiM's recharge grid "gwn.grd" onto "pavgwnf".
void WASGGRDR(const std::string& folder, int32_t& status);

// Yearly sums: the four monthly sum grids added into yearly ones, and the
// data lines of the sixteen statistics tables appended to sum tables.
// Both folders end with the path separator; time is model time (s).
void WASSAVGRD(std::string_view source, std::string_view target, float time, std::span<float> month,
               std::span<float> year, std::span<float> buffer, int32_t& status);
void WASSAVTAB(std::string_view source, std::string_view target, float time, int32_t& status);

}  // namespace WASIM
