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
#include <vector>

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
void OUTRPARA(double time, const ElementCells& cells, std::string_view table, int32_t k, int32_t nI, int32_t nJ,
              int32_t nK, bool withIgwf, std::span<const double> storage, float rateFactor, int32_t& status);

// The boundary results of an output time, each beside the boundary table
// whose path it is given (a name ending in "rand.dbf"): its stem is that
// path without its last 8 characters. time is the output time as the
// tables write it (the date yyyymmdd in calendar models). Each writer makes
// its files complete beside them and moves them into place; a file that
// cannot be created is reported and the run goes on (status 0); a named
// array that cannot be read, or a failed write, leaves status positive with
// the writer on the traceback. A number too wide for its column at its
// decimals is written with fewer decimals, or in the column widened to hold
// it, and reported once per table and column; a value that is no number
// fails the table (OUTPUT 37).
//
// OUTRFLU: the rivers shapefile "<stem>rflu": per element of every river
// that takes part a record and the outline of its finite volume: position,
// cell, conductance, head, river level (raised to the river's backwater
// level), exchange (QR), depth, discharge (QF), and the flows and names of
// what enters the element (Q1 ... with Q1_NAME ...; the receiving water of
// the river's end in COM). It leaves the discharge and inflow of every
// river element in RIVER_LISTS.
void OUTRFLU(double time, std::string_view table, int32_t& status);
// OUTRBRU: the wells shapefile "<stem>rbru": a point per screen element of
// every well (its cell, screen, conductivity, heads and flow) followed by
// one for the well (its head, flow and prescribed rate).
void OUTRBRU(double time, std::string_view table, int32_t& status);
// OUTRSEE: the lakes result shapefile "<stem>rsee": per pit lake a record
// of its level (H), volume, area, mean depth, flow (Q), surface inflow,
// precipitation, evaporation and exchange with the aquifer (QZUGWL,
// QABGWL), and its outline at the level (OUTPUT_SERVICES.lakeOutline) as a
// polygon with z, or a null shape when there is none; a lake without a
// level of its own gets only the time and its name.
void OUTRSEE(double time, std::string_view table, int32_t& status);
// OUTRGEW: the table "<stem>rgew.dbf" of the couplings between waters and
// of wells with river elements in force during the output interval, each
// with its flow.
void OUTRGEW(double time, std::string_view table, int32_t& status);
// OUTRRAND: the boundary table itself: a record per boundary condition, per
// element of every well and water and per well and water, each with its
// kind letter (ART), head (HR), flow (QR), the head of its volume (H) and
// the partial densities of the components.
void OUTRRAND(double time, std::string_view table, int32_t& status);

// The lists that the rivers shapefile leaves for the surface-waters table of
// the same output time: per river element (in river order) the river's
// discharge there (-1e38 at the head of a river that takes no part) and
// what enters the river there, m3/s.
struct RiverLists {
    std::vector<float> discharge, inflow;
};
extern RiverLists RIVER_LISTS;
void resetRiverLists();

}  // namespace OUTRMAS

namespace GISMOD {
// The projection file beside a shapefile: WRITEPRJFILE of prjfile.h,
// shared with the tool box.
// Writes a point shapefile of the nodes of a regular grid: x (n values)
// and y (m values), values n x m with x fastest; the file name ends in
// ".shp", the table and index beside it. One record per node, rows of y
// first: "V1" (the value; in the single-precision form above 1e37 as 9999
// and below -1e37 as -9999), "XISO" and "YISO" (the node's indices). The
// files of that name are deleted first; no projection file, no completion
// message. A file that cannot be created is shown and the routine ends
// with "write_p_shape" on the traceback and status 0.
void WRITE_P_SHAPE_2D_F(std::string_view file, std::span<const double> x, std::span<const double> y,
                        std::span<const float> values, int32_t n, int32_t m, int32_t& status);
void WRITE_P_SHAPE_2D_D(std::string_view file, std::span<const double> x, std::span<const double> y,
                        std::span<const double> values, int32_t n, int32_t m, int32_t& status);
// Routines of the same family that write nothing.
void WRITE_P_SHAPE_3D_F();
void WRITE_P_SHAPE_2D_2V_D();
void WRITELAKES2SHP();
void WRITEOBS2SHP();
}  // namespace GISMOD
