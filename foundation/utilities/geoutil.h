// Engine utilities: dates and model time, file copies and settings items,
// grid keys and cell names, numeric routines, polygon geometry and clipping,
// axis scaling, timed phase calls, banner and project choice. The console and
// text routines that the lower layers use are declared in geoutil_text.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/runsettings.h"

// ===========================================================================
// Dates and model time
// ===========================================================================

// Time is counted in seconds. Absolute times count whole days from 1900 so
// that 1 January 1900 is 86400 s; model time is the absolute time minus the
// model reference date. Dates are written as the 10-character text
// dd.mm.yyyy. The model reference date is MODEL_REFERENCE_DATE (model_time.h);
// ArcEGMO couplings cut times to whole days (RUN.arcegmoSwitch).

// True for years divisible by 4 and not by 100, or divisible by 400.
bool ISLEAPYEAR(int32_t year);
// Mode 1 reads the date text (a blank day or month tens digit becomes "0")
// and sets the absolute time, 0 for a date that is not valid; any other mode
// writes the date text of the absolute time (blank after the year 9999).
void GEODAD(std::string& date, double& time, int32_t mode);
// As GEODAD for model time in single and double precision.
void GEODAT(std::string& date, float& time, int32_t mode);
void GEODATD(std::string& date, double& time, int32_t mode);
// GEODAT for times relative to the given reference date in place of the
// model's: mode 1 time = the date's absolute time - reference (0 for a date
// that is not valid), any other mode the date of reference + time.
void GEODAT(std::string& date, float& time, int32_t mode, double reference);
// Writes the date of the model time as yyyymmdd into the first eight
// characters of name (at least eight long afterwards), the rest blank.
void SAVTIME(float time, std::string& name);
// The time label of a model time (seconds) in the time unit 1 to 5 (another
// unit counts in seconds): the whole number of units nearest to it (halves
// away from zero), without blanks, however many digits it has (31,536,000
// seconds: "31536000"). The saved run, the result tables and the listings of
// an output time are named by it, and a restart looks for them by it.
std::string unitTimeLabel(double time, int32_t unit);
// That whole number itself: a time held in single precision counts the time
// it stands for (meantTime), as its label does; the tables' time fields
// hold it.
double unitTimeNumber(double time, int32_t unit);
// A whole number of time units as a label writes it: its digits (and sign)
// without blanks, however many there are.
std::string wholeUnitsText(double units);
// A model time as messages name it, in 10 characters: its date
// (dd.mm.yyyy) in a calendar model, otherwise the time in the model's time
// unit with six significant digits, left-aligned.
std::string MODELTIMETEXT(double time);
// The same with its unit where the model is not in calendar time ("96 h",
// "4 d"), the date alone where it is; without blanks at its ends.
std::string MODELTIMEUNITTEXT(double time);
// The time of MODELTIMETEXT without its blanks, right-aligned in a field of
// the width (longer where it needs: never cut), as a message shows it in a
// column before its unit.
std::string modelTimeInField(double time, size_t width);

// ===========================================================================
// File copy, configuration items and hydrograph legend texts
// ===========================================================================

// Copies the source file byte for byte to the target file. The copy is
// written under a temporary name beside the target and renamed over it when
// complete, so a failed copy leaves an existing target as it was. Failures
// show TALVERON 20 (source) or 30 (target) and add "geocopy" to the traceback.
void GEOCOPY(std::string_view source, std::string_view target, int32_t& status);
// Copies a project's catalogue filname into another folder (the
// installation's, when a project is chosen there): as GEOCOPY does, byte for
// byte, unless the catalogue names folders from its own folder ("./...",
// "../..." values and path( items): those are written as they are named from
// the target's folder, so that the copy names the same folders. Failures as
// GEOCOPY.
void COPYCATALOGUE(std::string_view source, std::string_view target, int32_t& status);
// Whether the catalogue names a folder from its own folder (a value or a
// path( item beginning "./" or "../"): such a catalogue serves a program
// working in that folder.
bool catalogueNamesFoldersFromItsFolder(std::string_view catalogue);
// Whether the two names (trailing blanks dropped) are one file: when both
// exist, the same device and inode (another spelling, a link, a folder of
// another name); when not, the same name.
bool SAMEFILE(std::string_view first, std::string_view second);
// Copies the first size bytes of the source (a file of known size) to the
// target in one piece; failures as GEOCOPY, traceback "geocops".
void GEOCOPS(std::string_view source, std::string_view target, int32_t size, int32_t& status);
// The value of the item (lower case) in a settings file of "name value" lines:
// the word after the first line whose first word is the item; blank when no
// line holds the item. A file that cannot be opened or read gives the run
// time's error text, the traceback entry "readcfgitem" and a positive status.
void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& status);
// The problems READCFGITEM meets, for the program's own way of showing
// them: a file that cannot be opened or read (error: the run time's error
// number, also the status), and a blank line or an item line without a
// value (error 0), after which the search goes on or ends with a blank value.
enum class SettingsProblem { cannotOpen, cannotRead, invalidLine };
using SettingsReport = void (*)(SettingsProblem problem, std::string_view file, int32_t error);
// READCFGITEM with the problems shown by report, which also decides what
// goes on the traceback (READCFGITEM itself puts nothing there).
void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& status,
                 SettingsReport report);
// The legend, name and annotation texts that gangline/gangline.txt of the
// output folder gives the hydrograph identifier (24, 8 and 24 characters).
// The file is read once per run; without it, or for an identifier it does
// not hold, the legend is the identifier and name and annotation are blank.
void GEOTRANS(std::string_view identifier, std::string& legend, std::string& name, std::string& annotation,
              int32_t& status);
// Where GEOTRANS finds the output folder (a lookup of logical names shaped
// as FILENAME) and the catalog section of message 20 that names a file it
// cannot read: FILENAME and INPUT in the engine.
struct LegendSource {
    void (*lookUp)(std::string_view name, std::string& value, int32_t& sp, int32_t& blk, int32_t& status);
    std::string_view section;
};
void GEOTRANS(std::string_view identifier, std::string& legend, std::string& name, std::string& annotation,
              int32_t& status, const LegendSource& source);
// Forgets the hydrograph legend table so that the next GEOTRANS reads the
// file again (tests).
void resetGeotrans();

// ===========================================================================
// Grid keys and cell names
// ===========================================================================

// The grid-key routines read the magnifier geometry, model section,
// subdivided-cell table and boundary node counts (magnifiers.h,
// model_section.h, subdivided_cells.h, boundary_counts.h).

// Packed cell index: mode 1 packs magnifier, column, row and layer into key,
// any other mode unpacks key. Narrow mode: column bits 0-9, row 10-19, layer
// 20-26, magnifier 27-31; wide mode: 0-8, 9-17, 18-24, 25-31. Parts wider
// than their fields are cut.
inline void INDEXPK(int32_t mode, int32_t& key, int32_t& magnifier, int32_t& column, int32_t& row, int32_t& layer);
// Packed sub-cell index: first sub-index bits 0-3, second 4-7, cell number
// from bit 8 up to the top field (bits 27-31 narrow, 25-31 wide).
inline void INDEXPX(int32_t mode, int32_t& key, int32_t& top, int32_t& cell, int32_t& first, int32_t& second);
// The same in a given layout, for a program that chooses it by a switch of
// its own.
inline void INDEXPK(MagnifierMode layout, int32_t mode, int32_t& key, int32_t& magnifier, int32_t& column,
                    int32_t& row, int32_t& layer);
inline void INDEXPX(MagnifierMode layout, int32_t mode, int32_t& key, int32_t& top, int32_t& cell, int32_t& first,
                    int32_t& second);

// The packed indices are unpacked for every volume in the passes of the
// model build: they are defined here, inline.
namespace GRIDKEYS {
// Bit layout of the packed indices in a magnifier code mode.
struct KeyLayout {
    int fieldBits;  // width of column and row fields
    int topShift;   // first bit of the magnifier (top) field
};
inline KeyLayout keyLayout(MagnifierMode mode) {
    return mode == MagnifierMode::Wide ? KeyLayout{9, 25} : KeyLayout{10, 27};
}
// The largest layer, column (and row) and top field that the packed cell
// index holds: the limits of every grid of a model, which the model spool
// and the discretisation check.
inline constexpr int32_t kLargestLayer = 0x7F;
inline int32_t largestColumn(MagnifierMode mode) {
    return (1 << keyLayout(mode).fieldBits) - 1;
}
inline int32_t largestTop(MagnifierMode mode) {
    return (1 << (32 - keyLayout(mode).topShift)) - 1;
}
}  // namespace GRIDKEYS

inline void INDEXPK(int32_t mode, int32_t& key, int32_t& magnifier, int32_t& column, int32_t& row, int32_t& layer) {
    INDEXPK(RUN.magnifierMode, mode, key, magnifier, column, row, layer);
}

inline void INDEXPK(MagnifierMode layout, int32_t mode, int32_t& key, int32_t& magnifier, int32_t& column,
                    int32_t& row, int32_t& layer) {
    const GRIDKEYS::KeyLayout k = GRIDKEYS::keyLayout(layout);
    const uint32_t fieldMask = (1u << k.fieldBits) - 1;
    constexpr uint32_t layerMask = GRIDKEYS::kLargestLayer;
    if (mode == 1) {
        const uint32_t bits = (static_cast<uint32_t>(column) & fieldMask) |
                              ((static_cast<uint32_t>(row) & fieldMask) << k.fieldBits) |
                              ((static_cast<uint32_t>(layer) & layerMask) << (2 * k.fieldBits)) |
                              (static_cast<uint32_t>(magnifier) << k.topShift);
        key = static_cast<int32_t>(bits);
        return;
    }
    // Unsigned fields: a key with its top bit set holds a large magnifier,
    // not a negative one.
    const uint32_t bits = static_cast<uint32_t>(key);
    column = static_cast<int32_t>(bits & fieldMask);
    row = static_cast<int32_t>((bits >> k.fieldBits) & fieldMask);
    layer = static_cast<int32_t>((bits >> (2 * k.fieldBits)) & layerMask);
    magnifier = static_cast<int32_t>(bits >> k.topShift);
}

inline void INDEXPX(int32_t mode, int32_t& key, int32_t& top, int32_t& cell, int32_t& first, int32_t& second) {
    INDEXPX(RUN.magnifierMode, mode, key, top, cell, first, second);
}

inline void INDEXPX(MagnifierMode layout, int32_t mode, int32_t& key, int32_t& top, int32_t& cell, int32_t& first,
                    int32_t& second) {
    const GRIDKEYS::KeyLayout k = GRIDKEYS::keyLayout(layout);
    const uint32_t cellMask = (1u << (k.topShift - 8)) - 1;
    if (mode == 1) {
        const uint32_t bits =
            (static_cast<uint32_t>(first) & 0xFu) | ((static_cast<uint32_t>(second) & 0xFu) << 4) |
            ((static_cast<uint32_t>(cell) & cellMask) << 8) | (static_cast<uint32_t>(top) << k.topShift);
        key = static_cast<int32_t>(bits);
        return;
    }
    const uint32_t bits = static_cast<uint32_t>(key);
    first = static_cast<int32_t>(bits & 0xFu);
    second = static_cast<int32_t>((bits >> 4) & 0xFu);
    cell = static_cast<int32_t>((bits >> 8) & cellMask);
    top = static_cast<int32_t>(bits >> k.topShift);
}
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
// A name of at most 4 characters (trailing blanks aside) shows its first 3;
// one of 5 to plainUpTo characters shows as it is (the engine's names up to
// 8; the tool box gives every name above 4 characters its mode's form).
std::string GEORBNAME(std::string& name, int32_t mode, int32_t plainUpTo = 8);
std::string GEORBNAME2(std::string& name, int32_t mode);
// The 12-character name under which the boundary readers store the node of
// a cell in "georbn": the first three characters of the stem (blank-padded),
// the magnifier's code character (code 32 + magnifier: a blank for the main
// grid), then column and row in 3 places and layer in 2, as the cell keys
// write them (foundation/base/cellkey.h).
std::string boundaryNodeName(std::string_view stem, int32_t magnifier, int32_t column, int32_t row,
                             int32_t layer);
// The cell of a boundary name as the boundary readers write it (above; a
// well head's name leaves the layer's places blank, a name without a cell
// all of them): the magnifier from the code character, the column, row and
// layer from their places, each left blank read as 0. False, all of them 0,
// when the name is shorter or a place holds no number.
bool boundaryNodeCell(std::string_view name, int32_t& magnifier, int32_t& column, int32_t& row, int32_t& layer);
// The name of a boundary as a message shows it before the cell it names in
// words: a name the boundary readers made of the row's name and its cell
// (longer than 8 characters) as the row's name alone, any other in its
// display form (GEORBNAME).
std::string boundaryRowName(std::string name, int32_t mode);
// The fields of a message naming a boundary and its cell in words: its name
// (boundaryRowName, width characters), then the cell's column, row, layer
// and magnifier (CatValues::cell; 0 where the name gives none).
CatValues& boundaryPlace(CatValues& values, const std::string& name, int32_t mode, int32_t width = 16);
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
// ===========================================================================

// Harmonic mean 2ab/(a+b) in single precision when b > 0; else a.
float GEOHARMEAN(float a, float b);
// Effective porosity ne and storage porosity ns of a conductivity kf, within
// the smallest ne and largest ns of the run settings (the input's
// time-dependent parameters and the build's element parameters derive them
// alike): below 1.26e-8 the limits themselves; below 0.99, with d =
// log10(kf), ne = max(limit, 0.4 + 0.05 d) and ns = min(limit, max(0, -0.16 -
// 0.08 d)); else (also not a number) ne = 1 and ns = 0.
void PAVKFN(float kf, float& ne, float& ns);
// The same within the given smallest ne and largest ns.
void PAVKFN(float kf, float neMin, float nsMax, float& ne, float& ns);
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
// Starts the generator afresh from a state derived from the seed and a
// stream key (the random walk: the run's seed and the start time of the
// interval), so that the same seed and key give the same numbers.
void seedRandom(uint64_t seed, uint64_t key);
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
// reports every such overlap with DIVIER 130, each of its two volumes named
// by `place` (which appends a volume's column, row, layer, magnifier and
// sub-cell to the message's values); status 4 after an overlap.
using VolumePlaceFunction = std::function<CatValues&(CatValues&, int32_t)>;
void ZOBEN(std::span<const int32_t> records, std::span<const int32_t> list, std::span<float> z,
           std::span<float> dz, const VolumePlaceFunction& place, int32_t& status);

// ===========================================================================
// Polygon geometry and clipping
// ===========================================================================

// Polygons are given by the coordinate arrays x(1..n), y(1..n); a count n
// beyond the arrays' size is cut to it.

// Signed area: positive for clockwise vertex order, negative for
// counter-clockwise; the closing edge from vertex n to vertex 1 is added.
double GEOAREA(int32_t n, std::span<const double> x, std::span<const double> y);
// The crossing test behind the point-in-polygon tests of both programs. The
// edges of the ring are taken from vertex k to k + 1 and from vertex n back
// to vertex 1, the last one left out when vertex n repeats vertex 1; n < 1
// gives false. Relative to the working point, a horizontal edge through it
// holds it (true); any other edge is cut by the horizontal ray through the
// point, or, when one of its ends lies on that ray, by the ray moved up by
// t = rayFactor x (largest vertical distance of a vertex from the point),
// down instead when an end lies exactly at t. A crossing that counts as
// zero puts the point on the edge (true); otherwise the point is inside when
// the crossings left of it and those right of it are both odd in number.
// The working point is the point itself, unless moveOffVertices first moves
// it off the vertices: visiting the vertices in order, a vertex that matches
// the point in x and y makes the result true at once; one that matches in x
// only sets the working x to the point's x + shift, one that matches in y
// only sets the working y to the point's y + shift. A match compares the
// vertex with the working point exactly (matchWorkingPoint), or with the
// point itself to within vertexMatch (matchGivenPoint). The single-
// precision form computes in single precision throughout.
struct RayRule {
    enum class Vertices { kept, matchWorkingPoint, matchGivenPoint };
    enum class Crossing { exactlyZero, within, belowRayTolerance };
    Vertices moveOffVertices = Vertices::kept;
    double vertexMatch = 0;  // matchGivenPoint: the distance below which a coordinate matches
    double shift = 0;
    double rayFactor = 0;
    Crossing onEdge = Crossing::exactlyZero;  // within: |crossing| <= onEdgeWithin; belowRayTolerance: < t
    double onEdgeWithin = 0;
};
bool rayCrossingTest(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n,
                     const RayRule& rule);
bool rayCrossingTest(float px, float py, std::span<const float> x, std::span<const float> y, int32_t n,
                     const RayRule& rule);
// Point in polygon by the crossing test with the vertices kept, a ray
// factor of 1e-12 (INPOLYD) or 1e-5 (INPOLY, and INDREI for the triangle of
// three corners, in single precision) and only an exact zero on the edge.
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
// Copies the ring x(1..n), y(1..n) as one closed piece of a piece list
// (vertex 1 appended when the last vertex differs from it): the header in
// slot 1, the points, the closing 0 after them; count receives the slot of
// the closing 0. False, with nothing written, for n < 1 or when xo and yo
// (capacity slots at most) hold fewer than n + 3 slots.
bool copyClosedRing(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> xo,
                    std::span<double> yo, int32_t capacity, int32_t& count);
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
// ===========================================================================

// Tick step for a value range: 1, 2 or 5 times a power of ten, about a tenth
// of the range, at least 1e-5.
double GEOSTEPSZ(double range);
// Widens [lower, upper] (given in either order) to multiples of the tick
// step; the step returned is halved for axes of at most 5 intervals.
void GEOSCA(float& lower, float& upper, float& step);
// Scales two axes as GEOSCA and widens one of them until both have the same
// number of tick intervals; an axis with at least twice the intervals of the
// other first takes a double step, its top moved to a whole number of them.
void GEOSCAD(float a1, float b1, float a2, float b2, float& lower1, float& upper1, float& lower2,
             float& upper2, float& step1, float& step2);
// Widens the date range [date1, date2] (dd.mm.yyyy, date1 not after date2)
// outward to calendar boundaries chosen by its length: days up to 31 days,
// months up to 186, quarters up to 732, half years up to 1830, else years.
// span is the time from start to end in seconds.
void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span);

// The axes of another program. GEOSCA, its double twin GEOSCA8 and GEOSCAD
// with an upper limit that lies less than tolerance above a multiple of the
// step kept at that multiple (0: as GEOSCA).
void GEOSCA(float& lower, float& upper, float& step, double tolerance);
void GEOSCA8(double& lower, double& upper, double& step, double tolerance);
void GEOSCAD(float a1, float b1, float a2, float b2, float& lower1, float& upper1, float& lower2,
             float& upper2, float& step1, float& step2, double tolerance);
// Where calendar axes may differ: whether a start date on a quarter or
// half-year boundary belongs to the period before it (else it begins the
// boundary's own period), and whether ranges above 1830 days are widened to
// whole years (else they are kept as they are).
struct CalendarRules {
    bool boundaryBelongsBefore = true;
    bool wholeYears = true;
};
void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span, const CalendarRules& rules);

// ===========================================================================
// Global balance of a steady iteration
// ===========================================================================

// The balance error of the net flows "sovq" of the finite volumes in
// percent, max(|in + out|, storing) 200 / (in - out) (200 where in - out is
// 0 and the cells store or release water, else 0), after VELDRA 70
// has shown it with the inflow and the outflow in the flow unit of the run;
// storing (m3/s) is the sum over the cells of the magnitudes of the water
// each still stores or releases, which the sum of the flows cannot show
// where the cells' changes cancel. A model with
// densities ("pavrho") gives 0 without a message. Too little work space is
// VELDRA 15; a failure leaves error as it was (traceback "geobil").
void GEOBIL(float& error, int32_t& status, double storing = 0.0, double swing = 0.0);
// The imbalance of the last GEOBIL, max(|inflow - outflow|, storing) in m3/s.
extern float STEADY_IMBALANCE;
// Its inflow and outflow, in - out (m3/s).
extern float STEADY_TURNOVER;
// Its inflow and outflow apart, each the sum of the cells' net flows of its
// sign (m3/s, both at least 0): a model whose cells only give water up (or
// only take it up) has one of them 0.
extern float STEADY_INFLOW;
extern float STEADY_OUTFLOW;

// ===========================================================================
// Timed phase calls, banner and project choice
// ===========================================================================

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
// of the current folder (those that hold a file-name table "filname") and
// copies the chosen project's file-name table into it. Returns false when
// the user left the menu with its exit ("e"): the program then ends without
// a run. "0" (return) and the end of input keep the project. Status above 0
// only when the copy failed.
bool TLVPROJC(int32_t& status);
