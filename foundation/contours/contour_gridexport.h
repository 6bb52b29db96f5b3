// Raster exports of a contour grid and the raster of filled iso-areas, as
// both programs write them.
//
// A contour grid is a rectilinear grid: nx ascending x lines, ny ascending
// y lines and one single-precision node value per crossing, node (i, j)
// (1-based) at position (j - 1) nx + (i - 1), x fastest. A node value is
// usable when its magnitude is below 5e37.
//
// The exports resample the grid on a regular raster and write one of three
// files; how the raster is chosen (a dialog, a settings file, a fixed
// spacing) and what is shown afterwards is the business of each program.
// The differences between the engine and the tool box that remain inside
// this file are the parameters of RasterWalk and the routine names passed
// in; the file layouts, the bracketing search and the resampling rule are
// the same for both:
//
// Surfer ASCII grid ("DSAA"): line 2 the node counts (two I5), lines 3 and 4
// the x and y range (two F10.0 each: rounded, ending in a point), line 5
// the value range of the contour grid (two 1P E12.5), then per row from
// south to north ten values a line (1P E13.5), the last line of a row the
// remainder, and a line of one blank after every row; no data 1.70141e38.
// ArcView ASCII grid: "ncols", "nrows", "xllcorner", "yllcorner",
// "cellsize" with the value from column 15 and "NODATA_value  -9999", then
// the rows from north to south, the values separated by single blanks.
// ArcView binary grid: 12 + ncols nrows little-endian reals: ncols, nrows,
// x and y of the lower-left corner, the cell size, -9999, six zeros, then
// the values, northernmost row first, each west to east.
//
// An ArcView grid knows one cell size for both axes: its raster comes from
// cellRaster, which takes the rows and columns from the one size and widens
// the extent to whole cells to the east and north (the lower-left corner
// stays), so that every cell lies where it was sampled. Its values are
// written as the shortest text that reads back as the same single-precision
// number (at most 9 significant digits); the header coordinates with three
// decimals when that is exact, else as the shortest text of the double.
//
// Every file is written under a temporary name beside its final name and
// renamed into place when complete, so that a failed export leaves an older
// file of the name whole; a failure shows message 30 of GEOISOL ("I/O-error
// during write:") with the name given and a positive status.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace GRIDEXPORT {

constexpr float kUsableBound = 5e37f;     // a node value of this magnitude or more has no value
constexpr float kSurferNoData = 1.70141e38f;
constexpr float kArcNoData = -9999.0f;

// The search hints of the bracketing search: the last found x-line and
// y-line index (1-based), 1 at the start. They only speed the search up.
struct SearchHints {
    int32_t x = 1, y = 1;
    // A hint beyond the last line (the lines changed since) restarts at the
    // last line (the engine) or at line 1 (the tool box).
    bool beyondToLast = false;
};

// The bracketing search on one axis: the lines lo < hi that hold p, or 0
// and 0 when p lies outside the lines (hint then 1). Upward from the hint
// when p >= c(hint): the first k with p <= c(k) gives (max(k-1, 1),
// max(k, 2)); downward otherwise: the first k with p >= c(k) gives
// (min(k+1, n) - 1, min(k+1, n)). The found k becomes the hint.
void bracket(std::span<const double> lines, double p, int32_t& hint, int32_t& lo, int32_t& hi,
             bool beyondToLast = false);

// Both axes (ISOGSU): i1 < i2 and j1 < j2, or 0 and 0 on an axis where the
// point lies outside.
void ISOGSU(std::span<const double> gx, std::span<const double> gy, double px, double py, SearchHints& hints,
            int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2);

// The resampling rule: false when the point lies outside the lines or a
// corner of its grid cell has no usable value; otherwise the value
// interpolated first along y on the two x lines, then along x (differences
// of node values in single precision, the products and quotients with the
// coordinates in double precision, each intermediate rounded to single
// precision). Two coinciding lines count as one: the value of the lower.
bool sample(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes, double x,
            double y, SearchHints& hints, float& value);

// The smallest and largest usable node value (1e38 and -1e38 when none).
void valueRange(std::span<const float> nodes, float& zmin, float& zmax);

// How the raster points of an export are generated: by repeated addition
// of the spacing to the first coordinate (the tool box) or by multiplying
// the spacing by the point's index (the engine).
enum class RasterWalk { kAddition, kMultiplication };

// The regular raster of an export and how its values come about.
struct Raster {
    int64_t ncols = 0, nrows = 0;  // Surfer: nodes; ArcView: cells
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    double dx = 0.0, dy = 0.0;
    RasterWalk walk = RasterWalk::kAddition;
    // The number forms of the measured-values tool's text grids (false: the
    // exact texts above): the ArcView header's lower-left corner rounded to
    // a whole number in 7 columns, its cell size a whole number in 7 columns
    // when it is one, else with two decimals in 8 (a number that does not
    // fit with fewer decimals, and then whole), its values the short number label (ISOENCOD, -9999 for
    // no data); the Surfer values after the first of each line of ten with
    // a 0 before the point (0.12345E+03), the first with one digit
    // (1.23450E+02).
    bool measuredValueForms = false;
};

// A value at a raster point; false for no data.
using Sampler = std::function<bool(double x, double y, float& value)>;
// The progress display (caption, percent); may be empty.
using Progress = std::function<void(std::string_view caption, float percent)>;

// The raster of an ArcView grid over the extent for one cell size: the
// columns and rows that cover the extent in whole cells (a side within a
// millionth of a cell of a whole count takes that count), xmax and ymax
// moved out to the last cell's edge, dx = dy = cell. No cells (0 and 0)
// for a cell size that is not positive or an extent without area.
Raster cellRaster(double xmin, double xmax, double ymin, double ymax, double cell, RasterWalk walk);

// False, with message 200 of GEOISOL ("fewer than 2 nodes"), the routine in
// the traceback and a positive status, when the contour grid has fewer than
// two lines on an axis or fewer node values than lines crossing.
bool enoughNodes(size_t nx, size_t ny, size_t nodes, std::string_view routine, int32_t& status);

// The text of a value in the measured values' ArcView ASCII grid: the
// short label (three decimals, trailing zeros dropped; the exponent form
// below 0.001 and from 99999.99) where it holds the value to six
// significant digits, else the fewest significant digits up to six that do
// (-0.0025, not -0.002; 95.4871; 123457, not 1.235E+5).
std::string measuredValueText(float value);

// The text of a value in an ArcView ASCII grid: the shortest that reads
// back as the same single-precision number.
std::string arcValueText(float value);

// The three writers. The ArcView binary writer places its cells by
// raster.dx alone; the ASCII writer by dx along x and dy along y, and a
// raster whose dy is positive and differs from dx gets the header lines
// "dx" and "dy" in place of "cellsize". nodes are only read for the value range of the
// Surfer header (zmin, zmax given by the caller). routine is the name
// added to the traceback, messageName the file name shown in the message.
void writeSurfer(std::string_view file, const Raster& raster, float zmin, float zmax, const Sampler& sampler,
                 const Progress& progress, std::string_view routine, std::string_view messageName,
                 int32_t& status);
void writeArcAscii(std::string_view file, const Raster& raster, const Sampler& sampler, const Progress& progress,
                   std::string_view routine, std::string_view messageName, int32_t& status);
// The whole raster is built in memory; a failed allocation is reported by
// the caller's choice: alloc(status) is called with the error number and
// must show it; status is that number then.
void writeArcBinary(std::string_view file, const Raster& raster, const Sampler& sampler, const Progress& progress,
                    std::string_view routine, std::string_view messageName,
                    const std::function<void(int32_t)>& allocationFailed, int32_t& status);

// The header lines of the ArcView ASCII grid (six lines, no line ends).
std::string arcHeaderLine(std::string_view key, const std::string& number);

// Rounds half away from zero, within the range of 64-bit integers.
int64_t nearest(double v);

}  // namespace GRIDEXPORT
