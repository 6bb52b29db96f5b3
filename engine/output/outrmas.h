// Result tables with their shapes, written through shapelib: the element
// result table of one grid at an output time, and the writers of the
// boundary results that the result-table driver calls.
//
// Every table and shapefile is made complete in a staging folder beside
// its target and only then moved over the files of that name
// (output_files.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace OUTRMAS {

// The per-cell values of one grid of nI columns, nJ rows and nK layers,
// cell (i, j, k) at (k - 1) nI nJ + (j - 1) nI + i - 1; flows per model time
// unit (already multiplied by the rate factor), velocities per second.
struct ElementCells {
    std::span<const float> dx, dy;    // widths of the columns and rows
    std::span<const double> x, y;     // centres of the columns and rows
    std::span<const float> zb, m1, g;  // bottom, thickness, ground level
    std::span<const int32_t> balance;  // three balance-area numbers per cell (0: none)
    std::span<const float> h;
    std::span<const float> qgn, qra, qbr, qwa, qxm, qxp, qym, qyp, qzu, qzo;
    std::span<const float> vx, vy, vz;
    std::span<const float> components;  // cells x n, component last
    std::span<const float> kf, leak, ne, ns, s0;
    std::span<const int32_t> isotherm;
    std::span<const int32_t> areaNames;  // balance-area names, four characters packed each
    std::span<const int32_t> igwf;       // recharge-function numbers
    std::span<const char> gwl;           // four characters per cell
    std::span<const int8_t> kop;         // vertical contact code
    std::span<const float> stx, sty, stz;  // fault factors
    std::span<const char> lnvf;          // one character per cell
    std::span<const char> comments;      // twenty characters per cell
};

// Writes the element result table of grid k (0 the global grid) with its
// polygon shapes and, when a projection is chosen, its projection file: a
// record for every cell at least 0.011 m thick, rows in the order row,
// column, layer (layer fastest). time: the output time label (or date as
// yyyymmdd in calendar models); table: the table's path (".dbf", or the
// ".dNN" names of magnifier tables, whose shapes then take the table's
// whole name as their stem); withIgwf: the field IGWF exists; storage: the
// stored water volume per cell; rateFactor: the seconds of the flow-rate
// unit. A table that cannot be created is reported and the run goes on
// (status 0).
void OUTRPARA(int32_t time, const ElementCells& cells, std::string_view table, int32_t k, int32_t nI, int32_t nJ,
              int32_t nK, bool withIgwf, std::span<const double> storage, float rateFactor, int32_t& status);

// The boundary results of an output time, each beside the boundary table
// whose path it is given: rivers, wells, lake results of the waters,
// surface waters, and the boundary table itself. Their writers are not part
// of the engine yet: they write nothing and succeed.
void OUTRFLU(int32_t time, std::string_view table, int32_t& status);
void OUTRBRU(int32_t time, std::string_view table, int32_t& status);
void OUTRSEE(int32_t time, std::string_view table, int32_t& status);
void OUTRGEW(int32_t time, std::string_view table, int32_t& status);
void OUTRRAND(int32_t time, std::string_view table, int32_t& status);

}  // namespace OUTRMAS

namespace GISMOD {
// Writes the projection file of the projection code (1 to 6) as one line,
// after deleting a file of that name; no file for other codes.
void WRITEPRJFILE(std::string_view file, int32_t code, int32_t& status);
}  // namespace GISMOD
