// Parameter tables of the model written back from the run: the grid arrays
// gathered from the per-volume arrays, and the update of the grid parameter
// table of a vertical cross-section model.
//
// Grid arrays hold one real per cell, column fastest, then row, then layer;
// cell (i, j, l) of a grid of c columns and r rows is element
// (l - 1) c r + (j - 1) c + i (1-based). A cell without a value holds
// -1e38; a per-volume value counts as present when it is above -1e35.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/dbwiden.h"

namespace PARTABLE {
// The missing value of the grid arrays and the limit above which a source
// value counts as present.
constexpr float kMissing = -1.0e38f;
constexpr float kPresentLimit = -1.0e35f;
}  // namespace PARTABLE

// Turns the per-volume real array source (N values; zeros when no array of
// that name exists) into the global grid array and one array per magnifier
// in use, named after target: "geo" in place of the target's first three
// characters for the global array, the magnifier's code ("lu1", ...) for
// its own. A global cell takes the value of its global volume; with
// includeMagnifiers a global cell covered by a magnifier takes the mean of
// the present values of the magnifier volumes inside it. Sub-volumes of
// subdivided cells add nothing to the global array (their cell's centre
// volume carries the cell's value). A magnifier array takes every value of
// its volumes as it is.
//
// Buffers: sourceBuffer N reals, counts nx ny nz integers, target the
// largest of the global grid and the magnifier grids (callers pass
// max(nx ny nz, N) reals); their contents are overwritten. Arrays written
// before a failure of the work area stay; the failure adds "outauf" to the
// traceback.
void OUTGRID(std::string_view source, std::string_view target, std::span<const int32_t> divizu,
             std::span<float> sourceBuffer, std::span<int32_t> counts, std::span<float> targetBuffer,
             bool includeMagnifiers, int32_t& status);

// Scratch buffers of the cross-section update, taken by its caller (grid
// buffers hold max(nx ny nz, N) values).
struct CrossSectionScratch {
    std::span<float> dx, dy;                  // nx and ny widths
    std::span<double> x, y;                   // nx + 1 and ny + 1 node coordinates
    std::span<float> z, m, kf, h, gel;        // grid buffers
    std::span<float> source;                  // N reals (OUTGRID)
    std::span<int32_t> counts;                // nx ny nz integers (OUTGRID)
    std::span<float> target;                  // grid buffer (OUTGRID)
    std::span<int32_t> contact, isolation;    // integer grid buffers
    std::span<int32_t> names;                 // 1000 balance-area names
};

// Writes the element parameters of a vertical cross-section model back
// into its grid parameter table (one record per grid node and layer,
// sorted by row edge, column edge, layer): node coordinates, magnifier
// field, balance areas, vertical contact, bottom, thickness, conductivity
// as mantissa and exponent, head, isolation and ground level; the fields
// after "mg" of a node without a cell become empty, and those of a cell
// thinner than 0.011 m keep only the balance areas, contact and bottom. The
// grid arrays of heads, recharge, elevations, thicknesses, conductivities
// and ground levels are gathered first (OUTGRID) and stay in the work area.
// The table is changed only when every record was written: it is updated in
// a copy that replaces it at the end, the previous table kept as ".bak". A
// table that cannot be opened is told on the console and is no error.
void OUTPARU(std::string_view table, const CrossSectionScratch& scratch, int32_t& status);


// ---------------------------------------------------------------------------
// Parameter tables written back into the model's data folder. Each is made
// complete beside the table it replaces and put in its place only after its
// last record was written and it was closed; the previous table is kept as
// the table's name followed by ".bak". On any failure the partial table is
// removed and the previous one stays byte for byte.

namespace PARTABLE {
// Field texts of the parameter tables. The Fortran edit descriptor Ew.d of
// value as a mantissa field (0.d..., sign dropped) and an exponent field of
// three characters (" -3", "-11", " +0").
void exponentPair(double value, int32_t width, int32_t decimals, std::string& mantissa, std::string& exponent);
// Fw.d and Iw of a field of a parameter table (DBASE::fieldText,
// DBASE::fieldInteger).
std::string fixed(double value, int32_t width, int32_t decimals);
std::string integer(int64_t value, int32_t width);
// The decimals of a level or thickness (ZU, M1, ZO) in a field of width:
// decimals, or for a value below 1 m that they do not hold to single
// precision (a layer of 0.0125 m, whose 0.01 would be read back as
// another), as many more as it needs and the field holds.
int32_t lengthDecimals(double value, int32_t width, int32_t decimals);

using TableNumbers = DBASE::TableNumbers;
// The soil code of a soil class (1 to 99), four characters, blank when the
// class has none.
std::string soilCode(int32_t soilClass);
// The packed cell indices of the cells the parameter tables mark for
// subdivision (their LNVF field), sorted.
std::vector<int32_t> markedCells();
// Magnifier number k in two digits, a leading blank written as "0".
std::string twoDigits(int32_t k);
// The data folder of the model's tables ("geodbs"), without a trailing
// separator.
bool dataFolder(std::string& folder, int32_t& status);
// The magnifier that covers each cell of the global grid (0: none), at the
// cell's grid position - 1; cover holds at least m n l values.
void magnifierCover(std::span<int32_t> cover);
// The node lines (cell edges) of one direction of a grid level: for the
// global grid (level 0) from the origin over the cells' widths; for a
// magnifier from the left edge of its first global cell, factor lines per
// global cell it covers, then the far edge of its last one. lines receives
// cells + 1 values.
void nodeLines(double origin, std::span<const float> widths, int32_t first, int32_t factor, int32_t cells,
               int32_t level, std::span<double> lines);
}  // namespace PARTABLE

// The one layout of the time-dependent parameter table of the new parameter
// model, which this writer, the mining-progress tool and the engine's
// reader (READPAZN) share: its fields in record order (field 25 IGWF N 5.0
// with recharge classes, else GWR N 5.1) and its table image (language byte
// 16, each descriptor with the field's position in the first byte of its
// data address and 1 in its byte 20). The elevations ZU, ZO, GEL and HAN are
// 6 wide with 2 decimals; a writer whose values need more passes a larger
// width, which moves the later fields on.
namespace PARTABLE {
std::vector<DBASE::ImageField> timedFields(bool classes, int32_t elevationWidth = 6);
std::vector<unsigned char> timedImage(bool classes, int32_t elevationWidth = 6);
}  // namespace PARTABLE

// The time-dependent parameter table "pa0z.dbf" of the new parameter model,
// one record per time-dependent parameter record (the parameter records of
// CHANGE_LIST, the volume and time row set by the build): date,
// cell, cell key and the values the record sets; a fault factor or leakage
// the record leaves open is taken from pavsto (through pavindst and the
// neighbour counts of divindst) or the leakage copy. parzne and parzns hold
// one porosity pair per record. With a time unit other than calendar dates
// a warning is shown and Enter awaited first. "outpa0z" or "outpa00" on the
// traceback.
void OUTPA0Z(std::string_view table, std::span<const int32_t> divizu, std::span<const float> contim,
             std::span<const int32_t> divindst, std::span<const int32_t> pavindst, std::span<const float> pavsto,
             std::span<const float> leakage, std::span<const float> parzne, std::span<const float> parzns,
             int32_t& status);

// The arrays of a per-cell parameter table. Per finite volume unless said
// otherwise; an empty span of an optional array means that the model has
// none. The scratch spans are overwritten.
struct CellTableArrays {
    std::span<const float> divz, divdz, pavgela, pavkf;
    std::span<const float> pavsto;   // one value per neighbour of the groups 1 to 3, from pavindst(v) on
    std::span<const float> leakage;  // the copy of "paraleak"
    std::span<const float> parane, parans, pavs0, pavha;
    std::span<const float> pavrh1;            // optional
    std::span<const int32_t> paviso;          // optional
    std::span<const int32_t> pavbin;          // optional, three per volume
    std::span<const int32_t> pavboden;        // optional
    std::span<const int32_t> isoth;           // optional ISOTH value per volume
    std::span<const int32_t> divizu, divindst, divindex, pavindst;
    // Scratch.
    std::span<float> dx, dy;      // m and n widths
    std::span<double> x, y;       // the largest column and row count + 1
    std::span<float> gwn;         // cells of the level; empty: no recharge array
    std::span<int32_t> gwl;       // cells of the level; empty: no GWL codes
    std::span<int32_t> names;     // 1000 balance-area names
    std::span<int32_t> cover;     // one per global cell
    std::span<int32_t> index;     // (nx + 1)(ny + 1) nz of the level
};

// Writes the per-cell parameter table of one grid level (0 the global
// grid, k magnifier k of nx x ny x nz cells): one record per node position
// (column line, row line, layer), rows outermost, layers innermost, with
// its coordinates and cell key, and the parameters of the finite volume at
// the position. The recharge and GWL buffers are filled from the level's
// "gwn" and "gwl" arrays when they are given. "outpa00" on the traceback.
// Takes the scratch of the per-cell tables in the open work-area block and
// locks the model arrays they read (a missing required array is refused
// with the store's message); leakage receives the copy of "paraleak".
// False after a failure, with the status set.
bool takeCellTableArrays(CellTableArrays& arrays, std::vector<float>& leakage, int32_t& status);

void OUTPA00(std::string_view table, const CellTableArrays& arrays, int32_t level, int32_t nx, int32_t ny,
             int32_t nz, int32_t& status);

// The change to the new parameter model: the per-cell parameter tables
// "pa00.dbf" and "paNN.dbf" of every magnifier in use and, when the model
// has time-dependent parameter records, "pa0z.dbf", written into the data
// folder. A failure of any table, "pa0z.dbf" included, is returned with
// "outdbpn" on the traceback.
void OUTDBPN(int32_t& status);

// Scratch of the old-layout table writer, taken by its caller: cell arrays
// hold one value per cell of the larger of the global grid and the level,
// and at least one per finite volume.
struct OldTableScratch {
    std::span<float> dx, dy;                          // m and n widths
    std::span<double> x, y;                           // columns + 1 and rows + 1 corners
    std::span<float> z, m, m2, m3, kf, kf2, kf3, gwn, h, gela;
    std::span<int32_t> iso, contact, marker;
    std::span<int32_t> bin;                           // three per cell
    std::span<int32_t> carried;                       // eight per cell
    std::span<int32_t> names;                         // 1000 balance-area names
};

// Writes the parameter table of the old layout of one grid level (0 the
// global grid with the global layout, k magnifier k with the magnifier
// layout): one record per cell, rows outermost, layers innermost, with the
// element parameters gathered onto the level's cells. The first call of a
// run gathers the grid arrays of every level ("geoh", "geoz", "geom",
// "geokf", ... and the magnifiers' variants) and builds the magnifier
// marker grid "&lupe"; "<p>plupe", the columns carried from the input, is
// deleted once its table is written. "outpar" on the traceback.
void OUTPAR(std::string_view table, const OldTableScratch& scratch, int32_t level, int32_t columns, int32_t rows,
            int32_t layers, bool globalLayout, int32_t& status);
// Returns the writer to its start state (a new run; tests).
void resetOutpar();

// The parameter table update: finds which parameter tables the model has,
// asks whether they are to be updated (and, for a model of the old
// parameter model, first whether to change to the new one) and writes
// them: old-layout tables (OUTPAR), per-cell tables of the new layout
// (OUTPA00), the grid table of a vertical section (OUTPARU) or the change
// to the new model (OUTDBPN). "outdbp" on the traceback.
void OUTDBP(int32_t& status);
