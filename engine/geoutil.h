// Engine utilities of the console, text fields and code pages, and the
// run-wide magnifier code mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Magnifier code mode: narrow (magnifiers 1 to 31 written as one character)
// or wide (numbers up to 99). Narrow until the input driver decides.
enum class MagnifierMode { Narrow, Wide };
extern MagnifierMode MAGNIFIER_MODE;

// ---------------------------------------------------------------------------
// Console prompts, pauses and progress.

// Writes an empty line, then by mode: 1 the text (when not blank) and the
// Enter prompt, waiting for a line; 2 the text; 3 the text, also to the
// protocol file. Always true.
bool DAFFIRM(std::string_view text, int32_t mode);
// Writes the text (when not blank), prompts for Enter and waits for a line.
void GEOPAUSE(std::string_view text);
// Shows or extends the progress line of a caption.
void GEOWORK(std::string_view caption, float percent);
// Returns the progress line to its start state (tests).
void resetGeowork();
// Lets the user pick names of 12 characters by pattern ("?" one character,
// "*" any tail); the picked names stand first in selected, in list order.
void GEOSELCT(std::span<const std::string> names, int32_t n, std::span<std::string> selected, int32_t& count,
              int32_t& status);

// ---------------------------------------------------------------------------
// Text fields, numbers and code pages.

// Take the next integer, real or double token from the front of the text and
// remove it. flag 0 success (or empty text), -1 a token that is not a number.
void GEOINT(std::string& text, int32_t& value, int32_t& flag);
void GEOREA(std::string& text, float& value, int32_t& flag);
void GEOREA8(std::string& text, double& value, int32_t& flag);
// Cleans a line read from a text file (first CR, first Ctrl-Z and every tab
// become blanks) and copies it to cleaned (cut or padded to cleaned's length;
// an empty cleaned takes the line's length).
void GEOLINE(std::string& line, std::string& cleaned);
// True when the first 128 characters are equal without regard to case.
bool GEOEQUAL(std::string_view first, std::string_view second);
// Windows code page letters to console code page 850 letters. The target
// takes the source's length when it is empty.
void GEOANTOAS(std::string_view source, std::string& target);
// Umlauts and sharp s written as two ASCII letters, backslashes as slashes,
// colons pulled back to keep their column. The target takes the source's
// length when it is empty.
void GEOASTOAT(std::string_view source, std::string& target);

// ---------------------------------------------------------------------------
// Writes into result (of its own length; width when empty) the text centred
// in width columns: (width - n) div 2 blanks, the text without trailing
// blanks, the same number of blanks, the rest blank.
void GEOCENTR(int32_t width, std::string_view text, std::string& result);

// ===========================================================================
// Dates and model time
// (section DATES: its declarations follow this comment)
// ===========================================================================

// Time is counted in seconds. Absolute times count whole days from 1900 so
// that 1 January 1900 is 86400 s; model time is the absolute time minus the
// model reference date. Dates are written as the 10-character text
// dd.mm.yyyy.

// Absolute time of the model's start (set by the input driver).
extern double MODEL_REFERENCE_DATE;
// Non-zero when the run is coupled with ArcEGMO: times then become whole
// days by cutting instead of rounding.
extern int32_t ARCEGMO_SWITCH;
// Returns the reference date and the ArcEGMO switch to 0 (tests).
void resetModelTime();

// True for years divisible by 4 and not by 100, or divisible by 400.
bool ISLEAPYEAR(int32_t year);
// Mode 1 reads the date text (a blank day or month tens digit becomes "0")
// and sets the absolute time, 0 for a date that is not valid; any other mode
// writes the date text of the absolute time (blank after the year 9999).
void GEODAD(std::string& date, double& time, int32_t mode);
// As GEODAD for model time in single and double precision.
void GEODAT(std::string& date, float& time, int32_t mode);
void GEODATD(std::string& date, double& time, int32_t mode);
// Writes the date of the model time as yyyymmdd into the first eight
// characters of name (at least eight long afterwards), the rest blank.
void SAVTIME(float time, std::string& name);

// ===========================================================================
// File copy, configuration items and hydrograph legend texts
// (section FILECOPY: its declarations follow this comment)
// ===========================================================================

// Copies the source file byte for byte to the target file. The copy is
// written under a temporary name beside the target and renamed over it when
// complete, so a failed copy leaves an existing target as it was. Failures
// show TALVERON 20 (source) or 30 (target) and add "geocopy" to the traceback.
void GEOCOPY(std::string_view source, std::string_view target, int32_t& status);
// Copies the first size bytes of the source (a file of known size) to the
// target in one piece; failures as GEOCOPY, traceback "geocops".
void GEOCOPS(std::string_view source, std::string_view target, int32_t size, int32_t& status);
// The value of the item (lower case) in a settings file of "name value" lines:
// the word after the first line whose first word is the item; blank when no
// line holds the item. A file that cannot be opened or read gives the run
// time's error text, the traceback entry "readcfgitem" and a positive status.
void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& status);
// The legend, name and annotation texts that gangline/gangline.txt of the
// output folder gives the hydrograph identifier (24, 8 and 24 characters).
// The file is read once per run; without it, or for an identifier it does
// not hold, the legend is the identifier and name and annotation are blank.
void GEOTRANS(std::string_view identifier, std::string& legend, std::string& name, std::string& annotation,
              int32_t& status);
// Forgets the hydrograph legend table so that the next GEOTRANS reads the
// file again (tests).
void resetGeotrans();

// ===========================================================================
// Grid keys and cell names
// (section GRIDKEYS: its declarations follow this comment)
// ===========================================================================

// Magnifier geometry of the model, filled by the magnifier input: the highest
// magnifier number N and one record per magnifier number 1 to 99.
struct MagnifierRecord {
    int32_t lucode = 0;                       // 0 while the magnifier is not defined
    int32_t iteil = 1, jteil = 1, kteil = 1;  // magnifier cells per main-grid cell
    int32_t i1 = 0, j1 = 0, k1 = 0;           // first main-grid column, row, layer
};
struct MagnifierGeometry {
    int32_t count = 0;
    std::array<MagnifierRecord, 100> record{};  // index 0 unused
};
extern MagnifierGeometry MAGNIFIERS;

// Model section of a sub-model run: the block of main-grid columns i1..i2,
// rows j1..j2 and layers k1..k2 that the input keeps.
struct ModelSection {
    bool subModel = false;  // false: no section restricts the input
    int32_t i1 = 1, i2 = 1, j1 = 1, j2 = 1, k1 = 1, k2 = 1;
};
extern ModelSection MODEL_SECTION;

// Subdivided-cell table: element 0 holds the number of subdivided grid
// cells, elements 1 to that number their packed cell indices.
extern std::vector<int32_t> SUBDIVIDED_CELLS;

// Node counts of the boundary-condition input: the first A + B nodes of the
// equation system are boundary nodes; node n of them is named by element
// n + C of the boundary names "georbn".
struct BoundaryNodeCounts {
    int32_t a = 0, b = 0, c = 0;
};
extern BoundaryNodeCounts BOUNDARY_NODES;

// Returns the magnifier geometry, model section, subdivided-cell table and
// node counts to their start state (tests).
void resetGridShare();

// Packed cell index: mode 1 packs magnifier, column, row and layer into key,
// any other mode unpacks key. Narrow mode: column bits 0-9, row 10-19, layer
// 20-26, magnifier 27-31; wide mode: 0-8, 9-17, 18-24, 25-31. Parts wider
// than their fields are cut.
void INDEXPK(int32_t mode, int32_t& key, int32_t& magnifier, int32_t& column, int32_t& row, int32_t& layer);
// Packed sub-cell index: first sub-index bits 0-3, second 4-7, cell number
// from bit 8 up to the top field (bits 27-31 narrow, 25-31 wide).
void INDEXPX(int32_t mode, int32_t& key, int32_t& top, int32_t& cell, int32_t& first, int32_t& second);
// Cell index in a double: key = 1e8 a + 1e5 b + 1e2 c + d (mode 1), or back.
void IDXFVPK(int32_t mode, double& key, int32_t& a, int32_t& b, int32_t& c, int32_t& d);
// Parses the magnifier field of an input table. status 0: magnifier and its
// code character (code 32 + magnifier) set; -1: not a magnifier (magnifier 0).
void GEOLUPRD(std::string_view text, int32_t& magnifier, char& code, int32_t& status);
// The magnifier number that a data-set name carries at its end (-1 when it
// carries none).
int32_t LUPENNR(std::string_view name);
// Display forms of a boundary name for the magnifier code mode state (0 not
// decided, 1 narrow, 2 wide): 13 characters (GEORBNAME) or 17 with the
// groups separated by blanks (GEORBNAME2). In mode 1 the magnifier character
// at position 4 of a long name is turned into its code letter in place.
std::string GEORBNAME(std::string& name, int32_t mode);
std::string GEORBNAME2(std::string& name, int32_t mode);
// True when the cell lies in the model section (or no section is set); a
// magnifier cell is tested through its main-grid cell.
bool GEOPARD(int32_t magnifier, int32_t column, int32_t row, int32_t layer);
// The same with the magnifier given as its code character (blank: main grid).
bool GEOPART(char code, int32_t column, int32_t row, int32_t layer);
// The printable name of the grid cell or sub-cell whose packed index is
// given: 12 or 16 characters.
std::string cellName(int32_t packed, int32_t width);
// Names of finite volume n from its packed index in the named array
// "divizu": 12 characters packed into three integers (GEONAM) or 16 into
// four (GEONAME). A failed read of the array passes its status on.
void GEONAM(int32_t n, std::span<int32_t, 3> name, int32_t& status);
void GEONAME(int32_t n, std::span<int32_t, 4> name, int32_t& status);
// Name of node n of the equation system: a boundary name of "georbn" for
// n <= A + B (element -n for n < 0, n + C otherwise), else the 12-character
// name of finite volume n - A - B.
void GEONAG(int32_t n, std::string& name, int32_t& status);

// ===========================================================================
// Layer overlap check and numeric routines
// (section NUMERIC: its declarations follow this comment)
// ===========================================================================

// Harmonic mean 2ab/(a+b) in single precision when b > 0; else a.
float GEOHARMEAN(float a, float b);
// Saturated fraction of a cell from top, bottom and head, 0 to 1, with both
// ends smoothed by quadratic pieces over a width of 1e-6.
double SQUADRATICSATURATION(double top, double bottom, double head);
// Uniform random number in [0, 1) from the minimal-standard generator
// (multiplier 48271); every run draws the same sequence.
float RANGL();
// Approximately standard-normal random number: the sum of 12 uniform numbers
// minus 6.
float RANNOR();
// Returns the random generator to its start state (tests).
void resetRandom();
// Keeps a flag in bit 0 of the bit pattern of a real (GEOWFLAG, GEOWFLAG8)
// and reads it back (GEORFLAG, GEORFLAG8). GEORFLAG's result is the value
// with bit 1 (weight 2) cleared, bit 0 kept.
void GEOWFLAG(float value, bool flag, float& result);
void GEOWFLAG8(double value, bool flag, double& result);
void GEORFLAG(float value, bool& flag, float& result);
bool GEORFLAG8(double value);

// Neighbour structure of the finite volumes: per volume a record of 8
// integers in records (integer 1: where the volume's neighbours begin in
// list, 1-based; integers 2 to 7: the numbers of neighbours in six direction
// groups, stored one group after the other; group 3 lies above, group 6
// below). List entries are volume numbers; their sign is ignored, 0 means no
// neighbour.
//
// Follow thin volumes (thickness below 0.011) upward (ZOBENT) or downward
// (ZUNTENT) from the volume through the first neighbour of each step and set
// result to the first volume that is not thin; result stays as it was when
// the chain ends first.
void ZOBENT(int32_t volume, std::span<const int32_t> records, std::span<const int32_t> list,
            std::span<const float> z, std::span<const float> dz, int32_t& result);
void ZUNTENT(int32_t volume, std::span<const int32_t> records, std::span<const int32_t> list,
             std::span<const float> unused, std::span<const float> dz, int32_t& result);
// Checks that no finite volume reaches above the first full volume over the
// thin volumes on top of it: reads the elevations "divz" into z and the
// thicknesses "divdz" into dz (work buffers of one element per volume) and
// reports every such overlap with DIVIER 130; status 4 after an overlap.
void ZOBEN(std::span<const int32_t> records, std::span<const int32_t> list, std::span<float> z,
           std::span<float> dz, int32_t& status);

// ===========================================================================
// Polygon geometry and clipping
// (section POLYGON: its declarations follow this comment)
// ===========================================================================

// Polygons are given by the coordinate arrays x(1..n), y(1..n); a count n
// beyond the arrays' size is cut to it.

// Signed area: positive for clockwise vertex order, negative for
// counter-clockwise; the closing edge from vertex n to vertex 1 is added.
double GEOAREA(int32_t n, std::span<const double> x, std::span<const double> y);
// Point in polygon by a horizontal ray (shifted by a tolerance when it runs
// through a vertex); points on the boundary count as inside. INPOLY and
// INDREI (the triangle of three corners) work in single precision.
bool INPOLYD(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n);
bool INPOLY(float px, float py, std::span<const float> x, std::span<const float> y, int32_t n);
bool INDREI(float x1, float y1, float x2, float y2, float x3, float y3, float px, float py);
// Point in polygon by winding parity (Hormann and Agathos, even-odd form);
// the polygon must repeat its first vertex at the end; the boundary counts
// as inside.
bool POINTINPOLYGON(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n);

// Clipping to the window [xmin, xmax] x [ymin, ymax].
//
// A piece list (CLIPL, CLIPL4) holds one piece after the other in xo and yo:
// a header of (number of points + 0.5), then the points; a 0 after the last
// piece. m is the capacity of xo and yo (cut to their size).
void CLIPL(double xmin, double xmax, double ymin, double ymax, std::span<const double> x,
           std::span<const double> y, int32_t n, std::span<double> xo, std::span<double> yo, int32_t m);
void CLIPL4(double xmin, double xmax, double ymin, double ymax, std::span<const float> x,
            std::span<const float> y, int32_t n, std::span<float> xo, std::span<float> yo, int32_t m);
// Clips an area outline; the result runs along the window border where the
// outline leaves the window and is closed: xo(1) = k + 0.5, the k points in
// elements 2 to k + 1, a 0 in element k + 2, and m returns k + 2. An empty
// result has the header 0 and m returns 1.
void CLIPF(double xmin, double xmax, double ymin, double ymax, std::span<const double> x,
           std::span<const double> y, int32_t n, std::span<double> xo, std::span<double> yo, int32_t& m);
// Marks a missing piece in XA of CLIPP and CLIPPRO (values below kClipNoPieceLimit).
constexpr double kClipNoPiece = -1e38;
constexpr double kClipNoPieceLimit = -5e37;
// Splits a segment, given relative to the window [0, W] x [0, H], into the
// part before it enters the window, the part inside and the part after it
// leaves: piece i runs from (XA(i), YA(i)) to (XB(i), YB(i)).
void CLIPP(double w, double h, double x1, double y1, double x2, double y2, std::span<double, 3> xa,
           std::span<double, 3> ya, std::span<double, 3> xb, std::span<double, 3> yb);
// Projects a segment outside the window onto the window border: at most two
// border pieces, joined end to start.
void CLIPPRO(double w, double h, double x1, double y1, double x2, double y2, std::span<double, 2> xa,
             std::span<double, 2> ya, std::span<double, 2> xb, std::span<double, 2> yb);
// Clips one segment to [0, W] x [0, H]: code 1 inside and unchanged, 2
// shortened to its visible part, 3 not visible.
void CLIPG(double w, double h, double x1, double y1, double x2, double y2, double& x1o, double& y1o,
           double& x2o, double& y2o, int32_t& code);
void CLIPG4(float w, float h, float x1, float y1, float x2, float y2, float& x1o, float& y1o, float& x2o,
            float& y2o, int32_t& code);

// ===========================================================================
// Axis scaling
// (section AXIS: its declarations follow this comment)
// ===========================================================================

// Tick step for a value range: 1, 2 or 5 times a power of ten, about a tenth
// of the range, at least 1e-5.
double GEOSTEPSZ(double range);
// Widens [lower, upper] (given in either order) to multiples of the tick
// step; the step returned is halved for axes of at most 5 intervals.
void GEOSCA(float& lower, float& upper, float& step);
// Scales two axes as GEOSCA and widens one of them until both have the same
// number of tick intervals.
void GEOSCAD(float a1, float b1, float a2, float b2, float& lower1, float& upper1, float& lower2,
             float& upper2, float& step1, float& step2);
// Widens the date range [date1, date2] (dd.mm.yyyy, date1 not after date2)
// outward to calendar boundaries chosen by its length: days up to 31 days,
// months up to 186, quarters up to 732, half years up to 1830, else years.
// span is the time from start to end in seconds.
void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span);

// ===========================================================================
// Timed phase calls, banner and project choice
// (section STARTUP: its declarations follow this comment)
// ===========================================================================

#include "cback.h"

// Timed calls: run the routine, then (unless it failed) write one timing line
// with the model, the step name in capitals, the time of day at which the
// step returned and the processor seconds it used. A positive status adds
// the call's own name to the traceback and writes no line.
using PhaseFn = void (*)(int32_t&);
using CallbackPhaseFn = void (*)(CallbackFn, int32_t&);
// Input and build phases: the line on the console and in the protocol.
void GEOCSP(PhaseFn routine, std::string_view name, int32_t& status);
// Run phase and flow steps: as GEOCSP, with the callback handed on.
void GEOCSP2(CallbackPhaseFn routine, std::string_view name, CallbackFn callback, int32_t& status);
// Steps inside the phases: while the run is unattended, only the transport,
// random-walk and path-line steps write their lines.
void GEOCSB(PhaseFn routine, std::string_view name, int32_t& status);
// The 80-character timing line of a step (without the blank line before it).
std::string GEOCSLINE(std::string_view stepName, int32_t cpuHundredths, int32_t hour, int32_t minute,
                      int32_t second, int32_t hundredths);

// Shows the framed banner of the program after storing its name (upper
// case, 8 characters) and reading the installation configuration.
void UVTZTIT(std::string_view programName);
// The banner lines as bytes of the console code page (escape sequences of
// the colours included), one per line, for the current settings.
std::vector<std::string> UVTZTITLINES(std::string_view programName);

// Project choice at start: when the current folder is not the project's
// folder, asks whether to keep the project, else offers the project folders
// of the current folder and copies the chosen project's file-name table
// into it. Status above 0 only when the copy failed.
void TLVPROJC(int32_t& status);
