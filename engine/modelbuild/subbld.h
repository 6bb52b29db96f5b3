// Build phase: turns the grid with its local refinements into the finite
// volumes of the flow equations and assembles what the run works on.
//
// Finite volumes are numbered 1 .. nvol over the global grid, the magnifiers
// (local refinements of blocks of global cells) and the subdivided cells
// (single cells split in plan into R x R sub-volumes). Every per-volume named
// array has nvol elements in this numbering; the packed cell index of each
// volume is the named array "divizu".
//
// The coupling matrix lists the neighbours of every volume in six direction
// groups, always in the order x+, y+, z+, x-, y-, z- (z+ is the volume
// above). "divindst" holds one neighbour record of 8 integers per volume:
//   1    position of the volume's first entry in "divindex" (1-based)
//   2-7  number of entries in each direction group
//   8    1 + the forward connections (x+, y+, z+ entries) of all volumes
//        before it; the discretisation update overwrites it with the position
//        of the volume's first pair in "divind" ("pavindst" keeps the value)
// The forward entries of a volume always name higher volume numbers. A
// negative entry is an inactive coupling (set by the discretisation update).
//
// Every routine reports failures by a positive status after its catalog
// message, with its own lower-case name added to the traceback.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/store/memory.h"

// ---------------------------------------------------------------------------
// Phase and driver.

// The build phase: run control, discretisation, element parameters, rivers,
// wells and waters, air volumes, observation points, the initial output,
// the old heads "sovha" and the deletion of the consumed input arrays.
void SUBBLD(int32_t& status);

// The discretisation: numbering, coupling matrix, volume geometry,
// sub-layers, the copy "divindem" of the neighbour entries (when
// time-dependent parameters were read) and the discretisation update, each
// step in a work-area block of its name whose chunks are its scratch space.
void DIVIER(int32_t& status);

// ---------------------------------------------------------------------------
// Finite-volume numbering.

// Marks the activity of the grid cells (global thickness "geom" above 0), the
// magnifiers and the subdivided cells, defines "geogit" (m, n, l) and, with
// magnifiers, "luigit" (maxcells, number of magnifiers), allocates the
// sub-volume table and outer-volume lists and counts nvol. buffer holds
// maxany reals, grid m n l integers, table maxcells x magnifiers integers.
void DIVDX1(std::span<float> buffer, std::span<int32_t> grid, std::span<int32_t> table, int32_t maxcells,
            int32_t& status);

// Numbers the volumes layer by layer from the lowest layer upward (all
// volumes of a global cell together), writes the volume numbers into geogit
// and luigit (in place) and the packed cell index of volume N into index
// element N, and defines "divizu". luigit is a one-element placeholder
// without magnifiers.
void DIVDX2(std::span<int32_t> index, std::span<int32_t> geogit, std::span<int32_t> luigit, int32_t maxcells,
            int32_t& status);

// ---------------------------------------------------------------------------
// Cell blocks and the coupling matrix.

// The look-up of cell blocks: the grid index "geogit", the subdivision
// index "luigit" with maxcells cells per entry, the cache of the last block
// asked for (fmax tmax lmax integers, kept with DIVIERDATA's cache key) and
// the block extents fmax, tmax, lmax.
struct CellBlockLookup {
    std::span<const int32_t> geogit, luigit;
    int32_t maxcells = 0;
    std::span<int32_t> cache;
    int32_t fmax = 0, tmax = 0, lmax = 0;
};

// The cell block of global cell (i, j, k): its volume numbers at the finest
// resolution inside it, position (x, y, z) at (x - 1) + (y - 1) fmax +
// (z - 1) fmax tmax of block, with extents ex, ey, ez; found is false when it
// holds no volume. A repeated request for the same cell is answered from
// the look-up's cache.
void DIVINDEX(int32_t i, int32_t j, int32_t k, const CellBlockLookup& lookup, std::span<int32_t> block,
              int32_t& ex, int32_t& ey, int32_t& ez, bool& found);

// Builds the coupling matrix: defines "divindst", "divindex", "pavindst" and,
// with subdivided cells, "divlnvf"; deletes "luigit"; writes the random-walk
// index file for random-walk runs and, on request, the coupling-matrix
// listing. own and neighbour hold fmax tmax lmax integers, as the look-up's
// cache; capacity is the neighbour-list capacity 20 nvol + 6144; flags holds
// nvol bytes when the subdivision factor is 2 or more.
void DIVDX3(std::span<const int32_t> divizu, const CellBlockLookup& lookup, std::span<int32_t> own,
            std::span<int32_t> neighbour, int32_t capacity, std::span<uint8_t> flags, int32_t& status);

// ---------------------------------------------------------------------------
// Geometry of the volumes.

// Widths, plan areas "divdf" and centres of the volumes (DIVIERDATA), bottom
// elevations "divz" and thicknesses "divdz", the latter made consistent with
// the volumes above. xWidths and yWidths hold m and n reals; maxany sizes
// the buffer into which one cell array at a time is read.
void DIVDX4(std::span<const int32_t> divizu, std::span<const int32_t> records, std::span<const int32_t> entries,
            std::span<float> xWidths, std::span<float> yWidths, int32_t maxany, int32_t& status);

// Sub-layer thicknesses "divdzm" (3, nvol) from "geom2", "geom3" and their
// magnifier variants, when any of them exists. thickness holds nvol reals,
// grid maxany reals, sublayers 3 nvol reals.
void DIVDX5(std::span<const int32_t> divizu, std::span<float> thickness, std::span<float> grid,
            std::span<float> sublayers, int32_t& status);

// ---------------------------------------------------------------------------
// Discretisation update.

// Decouples thin volumes (thinner than 0.011 m) from the coupling matrix,
// relinks the volumes above and below them, and defines the active
// couplings "divind", the stack bases "divzmn", the boundary factors
// "divlrf" and, in grids one column or one row wide, "divextra"; keeps the
// ground levels "pavgela" and "pavgel" consistent when they exist. records
// and entries are "divindst" and "divindex", changed in place; z,
// thickness, result and ground hold nvol reals, pairs two integers per
// forward connection of the complete coupling matrix.
void DIVDCO(std::span<int32_t> records, std::span<int32_t> entries, std::span<float> z,
            std::span<float> thickness, std::span<int32_t> pairs, std::span<float> result,
            std::span<float> ground, int32_t& status);

// Relinks the z+ (DIVZOBEN) or z- (DIVZUNTEN) entries of a volume that is
// not thin past the thin volumes above (below) it to the next volumes that
// are not thin.
void DIVZOBEN(int32_t volume, std::span<const int32_t> records, std::span<int32_t> entries,
              std::span<const float> thickness);
void DIVZUNTEN(int32_t volume, std::span<const int32_t> records, std::span<int32_t> entries,
               std::span<const float> thickness);

// ---------------------------------------------------------------------------
// Listings.

// The coupling-matrix listing "comatrix.txt" (a later one in the same run
// "comatrix<k>.txt") in the folder "input" of the output folder.
void WRTCPLMTX(std::span<const int32_t> divizu, std::span<const int32_t> records,
               std::span<const int32_t> entries, int32_t& status);
// The random-walk index file "rwaindex" in the folder "save" of the output
// folder. A failure is written to the protocol; the status stays 0.
void WRTIDRWLK(std::span<const int32_t> divizu, int32_t& status);

// ---------------------------------------------------------------------------

// ===========================================================================
// Element parameters
// ===========================================================================
//
// The element parameter assembly turns the cell input of the global grid
// ("geo..." arrays, dimensioned columns x rows x layers) and of every
// magnifier (the same names with the magnifier's code in characters 1 to 3)
// into one value per finite volume ("pav..." arrays of nvol elements). A
// volume takes the value of its cell; an outer sub-volume of a subdivided
// cell takes the value of the cell's centre volume. A real input value at
// or below -5e37 is missing; the build writes -1e38 for a missing value.
// Every quotient is guarded: no array of the assembly receives an infinite
// or undefined value.

// The element parameter assembly: runs the steps below in order, each in a
// work-area block of its name whose chunks are its scratch space, and stops
// at the first failure.
void PAVIER(int32_t& status);

// The volume index, the neighbour lists and the scratch of PAVIED below.
struct VolumeParameterArrays {
    std::span<const int32_t> divizu;
    std::span<int32_t> divindst;
    std::span<int32_t> divindex;
    std::span<int32_t> cells;
    std::span<float> w1;
    std::span<float> w2;
    std::span<float> w3;
    std::span<float> w4;
    std::span<float> w5;
    std::span<float> w6;
    std::span<float> w7;
    std::span<double> x;
    std::span<double> y;
    std::span<float> entries;
    int32_t G = 0;
    std::span<int32_t> drainage;
};

// Parameters per volume: conductivity, porosities, storage, leakage,
// retardation, dispersivity, densities, initial heads, head extremes,
// recharge rate, ground levels, fault factors, isoline topics, texts and
// soil classes. cells holds 3 G words (G the largest grid's cell count),
// w1 to w7 nvol reals, x and y nvol doubles, entries one real per forward
// coupling entry, drainage 2 nvol integers.
void PAVIED(const VolumeParameterArrays& arrays, int32_t& status);

// Sub-layer conductivities "pavkfs", porosities "pavnes" and vertical
// conductivity "pavkfv" from "pavkf", "pavne", "geokf2" and "geokf3"; the
// volume's kf, ne (and ns when "geons" is absent) weighted over its
// saturated sub-layers. cells holds G reals, work1 to work3 nvol reals,
// kfs, nes and dzm 3 nvol reals.
void PAVKFS(std::span<float> cells, std::span<float> work1, std::span<float> work2, std::span<float> work3,
            std::span<const int32_t> divizu, std::span<float> kfs, std::span<float> nes, std::span<float> dzm,
            int32_t& status);
// The untouched copy "pidpar" (nvol, 2k + 4) of the parameters that the
// identification varies: kf of k sub-layers, leakage, ne of k sub-layers,
// storage coefficient, dispersivity, retardation.
void PAVPAR(std::span<float> table, std::span<float> kf, std::span<float> s0, std::span<float> ne,
            std::span<float> leak, std::span<float> dispersivity, std::span<float> retardation, int32_t k,
            int32_t& status);

// Ties every time-dependent parameter record to the finite volume of its
// cell (word 2) and to the row of the time list "contim" whose time it
// falls on (word 3, 0 for none), and defines the row marks "pavstp".
// keys holds R integers, marks and times T words (T the time-list length).
void PAVTIM(std::span<const int32_t> divizu, std::span<int32_t> keys, int32_t R,
            std::span<MEMORYMOD::LogicalWord> marks, std::span<float> times, int32_t& status);

// Turns the zone table "geozone" (15, Z) into "pivzone" (12, K): per row
// whose cell is a finite volume the volume and the row's zone values, and
// per row of a global cell that a magnifier divides one record for each
// of the magnifier's cells in it that no row of its own names; a row of a
// cell divided by #lokale gives a record to each of its sub-volumes. zones
// holds 15 Z integers.
void PAVZONE(std::span<int32_t> zones, std::span<const int32_t> divizu, int32_t& status);

// Cell-to-volume readers. PAVRD: the real cell values of the named array of
// every grid (0 for a volume whose grid has no such array), the sub-volume
// records of its restart array "lnv..." applied. PAVRDM: integer
// identifiers, checked against maximum (in: the highest defined, out: the
// highest found), defining "pav" + characters 4 to 8 of the name when any
// is not 0. PAVRDM2: the same without the array and the recharge-identifier
// rule. PAVRDC: isoline topics of "geoisotm" into the target and the
// isoline-topic list. PAVRDI: the three balance areas of "geobin" into
// "pavbin". buffer holds one cell array of the largest grid.
void PAVRD(std::string_view name, std::span<float> buffer, std::span<const int32_t> divizu,
           std::span<float> target, int32_t& status);
void PAVRDM(std::string_view name, int32_t& maximum, std::span<int32_t> buffer, std::span<const int32_t> divizu,
            std::span<int32_t> target, int32_t& status);
void PAVRDM2(std::string_view name, int32_t& maximum, std::span<int32_t> buffer, std::span<const int32_t> divizu,
             std::span<int32_t> target, int32_t& status);
void PAVRDC(std::span<int32_t> buffer, std::span<const int32_t> divizu, std::span<int32_t> target,
            int32_t& status);
void PAVRDI(std::span<int32_t> buffer, std::span<const int32_t> divizu, std::span<int32_t> target,
            int32_t& status);

// Fills the missing values (below -5e37) of a per-volume array, layer by
// layer, with the inverse-distance-weighted mean of at most five nearest
// given values of the same layer (PAVIPL), one layer's points at a time
// (PAVIPS). Work buffers of nvol elements each.
void PAVIPL(std::span<float> values, std::span<const double> x, std::span<const double> y,
            std::span<const int32_t> divizu, std::span<float> layerX, std::span<float> layerY,
            std::span<float> layerValues, std::span<int32_t> layerVolumes, std::span<float> filled,
            std::span<float> distances, std::span<float> candidates, int32_t& status);
void PAVIPS(std::span<const float> values, std::span<const float> x, std::span<const float> y, int32_t count,
            int32_t layer, std::span<float> filled, std::span<float> distances, std::span<float> candidates,
            std::span<const int32_t> volumes, std::span<const int32_t> divizu, int32_t& flag, int32_t& status);

// Fault factors "pavsto" (one per forward coupling entry): 1 for x and y
// entries, the vertical anisotropy factor for z entries, replaced by the
// fault table "geosto" or else by "geostx", "geosty", "geostz"; then the
// listings of PAVSTOWT. cells3 holds 3 G reals, cells1 G reals (may be the
// same storage).
void PAVRDS(std::span<float> cells3, std::span<float> cells1, std::span<const int32_t> divizu,
            std::span<const int32_t> divindst, std::span<float> factors, std::span<const int32_t> divindex,
            std::span<const int32_t> pavindst, int32_t& status);
// On request the listing "stmatrix.txt" of the factors other than 1 (folder
// "input" of the output folder) and, per layer with x or y factors other
// than 1, the line graphics file "stoexy<layer>.bln" of those faces with its
// list "stoexyal.bln" (folder "isoline").
void PAVSTOWT(std::span<const int32_t> divizu, std::span<const int32_t> divindst, std::span<const float> factors,
              std::span<const int32_t> divindex, std::span<const int32_t> pavindst, int32_t& status);

// Volume text table (field "comf") and volume code table (field "gwl").
void PAVRDCOMF(std::span<const int32_t> divizu, int32_t& status);
void PAVRDGWL(std::span<int32_t> buffer, std::span<const int32_t> divizu, int32_t& status);

// Soil classes "pavboden" from the four-character soil codes of "geoboden"
// (and its magnifier variants); classes the effective porosity of their
// volumes (PAVBODNE: air capacity / 100).
void PAVRDBOD(std::span<int32_t> buffer, std::span<const int32_t> divizu, std::span<int32_t> classes,
              int32_t& status);
void PAVBODNE(std::span<const int32_t> classes, std::span<float> ne, int32_t& status);
// Ground levels of the time-dependent parameter records of the first row of
// the time list, checked against the volume tops and passed down.
void PAVGEL(std::span<float> ground, std::span<const float> z, std::span<const float> dz,
            std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t& status);
// Vertical contact check of the leakage factors: a factor of a volume
// without a gap below becomes 0; with the limit on (no #advanc) one whose
// conductance across the gap exceeds a tenth of the larger transmissivity
// is cut to a twentieth of it, PAVIER 75 naming the count and the first
// volume with its factor before and after.
void PAVTKL(std::span<float> leak, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
            std::span<const float> z, std::span<const float> dz, std::span<const float> df,
            std::span<const float> kf, int32_t& status);

// Recharge per finite volume. Variants: depth tables per cell (PAVGWF, with
// PAVRDG and PAVGWB), depth tables per class (PAVGWFI, with PAVGWBI), the
// soil-water balance (PAVGWV) and recharge functions by class (PAVGWFU);
// column passes on classes (PAVGWCI) and rates (PAVGWC). mask holds
// (magnifiers + 1) x columns x rows flags (columns and rows the largest of
// all grids), cleared by the caller.
// Rate at depth d below ground between the points of a rate table of n
// depths and rates: the first rate above the first depth, the last beyond
// the last, else linear between the two points around d (1e-10 m added to
// each depth difference).
float rechargeInterpolated(float d, const float* depths, const float* rates, int32_t n);
// Rate of a depth table (7 depths, then 7 rates) at depth d, a positive
// rate reduced by the sealed share in percent; 0 for a result that is not a
// finite number.
float rechargeTableRate(float d, const float* table, float reduction);
// Rate of a recharge function's row at depth d: above (the rate above the
// first depth) before the first depth, the last rate from the last depth
// on, else interpolated; 0 for a result that is not a finite number.
float rechargeFunctionRate(float d, const float* depths, const float* rates, int32_t n, float above);
void PAVGWF(std::span<float> z, std::span<float> dz, std::span<float> cells, std::span<float> cellTables,
            std::span<float> ground, std::span<float> tables, std::span<float> reduction, std::span<float> rates,
            std::span<float> head, std::span<const int32_t> divizu, int32_t& status);
void PAVRDG(std::span<float> cellTables, std::span<const int32_t> divizu, std::span<float> tables,
            int32_t& status);
void PAVGWB(std::span<const float> ground, std::span<const float> tables, std::span<const float> reduction,
            std::span<float> head, std::span<const float> dz, std::span<float> rates, float thin, int32_t& status);
void PAVGWFI(std::span<float> ground, std::span<int32_t> classes, std::span<float> head, std::span<float> dz,
             std::span<float> tables, std::span<float> reduction, std::span<float> rates, int32_t& status);
void PAVGWBI(std::span<const float> ground, std::span<const int32_t> classes, std::span<const float> head,
             std::span<const float> dz, std::span<const float> tables, std::span<const float> reduction,
             std::span<float> rates, int32_t& status);
void PAVGWFU(std::span<float> ground, std::span<int32_t> classes, std::span<float> head, std::span<float> dz,
             std::span<float> rates, double time, int32_t& status);

// The arrays of PAVGWV: ground levels, recharge classes and elements,
// heads, thicknesses and rates per volume, the class table (2 V1 integers)
// and the class records (6 V2 reals).
struct SoilWaterStartArrays {
    std::span<float> ground;
    std::span<int32_t> classes;
    std::span<int32_t> elements;
    std::span<float> head;
    std::span<float> dz;
    std::span<float> rates;
    std::span<int32_t> classTable;
    int32_t V1 = 0;
    std::span<float> classRecords;
    int32_t V2 = 0;
};

void PAVGWV(const SoilWaterStartArrays& arrays, double time, float period, int32_t& status);
void PAVGWCI(std::span<int32_t> classes, std::span<float> rates, std::span<uint8_t> mask, int32_t columns,
             int32_t rows, std::span<const int32_t> divizu, std::span<float> dz, int32_t& status);
void PAVGWC(std::span<float> rates, std::span<uint8_t> mask, int32_t columns, int32_t rows,
            std::span<const int32_t> divizu, std::span<float> dz, int32_t& status);

// ===========================================================================
// Run control
// ===========================================================================
//
// The time list "contim" is the clock of the run: one row per time at which
// anything in the model changes or is reported, strictly ascending, row 1
// the start and the last row the end of the run (model seconds in single
// precision). It is built from a candidate list of at most 60000 times.
constexpr int32_t kTimeListLimit = 60000;

// Sorts the times x(1..n) ascending in place and drops near-equal ones: of
// times that differ by no more than a millionth of their magnitudes the
// first stays; n becomes the number kept. A list of fewer than two times
// is left as it is.
void CONSOR(std::span<float> x, int32_t& n);
void CONSORD(std::span<double> x, int32_t& n);
// Appends to the list x(1..n) every value of v that lies inside the run:
// more than 1e-4 s after the start and before the end (CONSTO), strictly
// after and before them (CONSTOD). A list that is full (60000 times, or the
// span's size) is sorted and thinned by CONSOR first; when it is still full
// CONTRL 80 ends the append (x and n keep the thinned list).
void CONSTO(std::span<float> x, int32_t& n, std::span<const float> v, double start, double end,
            int32_t& status);
void CONSTOD(std::span<double> x, int32_t& n, std::span<const double> v, double start, double end,
             int32_t& status);

// Layer order and layer geometry of one grid. name: the grid's array prefix
// ("geo" or a magnifier's) in its first three characters. The layers come
// from prefix + "z" (bottoms) and prefix + "m" (thicknesses; one below
// threshold is no layer) or else from prefix + "zu" and prefix + "zo"
// (bottoms and tops), read into bottoms and tops (nc x nr x nl each).
// order becomes 1 when the bottoms of the cells' present layers (top more
// than 0.02 above the bottom) rise more often than they fall with the layer
// number, else 2 (also for one layer). With order 1 every pair of
// neighbouring present layers whose bottoms (CONTRL 40) or tops (CONTRL 50)
// fall is reported, and then CONTRL 20 ends the check. values and layers
// hold nl elements (one cell's list).
void CONZUO(std::string_view name, std::span<float> bottoms, std::span<float> tops, int32_t nc, int32_t nr,
            int32_t nl, std::span<float> values, std::span<int32_t> layers, int32_t& order, float threshold,
            int32_t& status);

// The run-control builder: checks that "geokf2", "geom2", "geokf3" and
// "geom3" are used together (CONTRL 180), checks the layer geometry of the
// main grid and of every magnifier in use (CONZUO; the layer order flag is
// BUILD_INPUT.layerOrder, that of the last grid checked of two layers or
// more), builds the time
// list (CONTIM, with two scratch lists of 60000 reals) and the hydrograph
// times (CONGANG). A work area too small shows CONTRL 10.
void CONTRL(int32_t& status);

// Builds the time list "contim" in the candidate list L, using B as the
// second scratch list (60000 reals each): start and end; the hydrograph
// raster, also kept as "contgang"; the calendar raster of the largest step;
// the recharge time rows; the output, save, print and isochrone times; the
// times of "&pmaske" and of the save masks, result masks and contour jobs
// (released afterwards in PEST mode); the stop time; the time rows of the
// inputs (CONTRA). Sorted and thinned, the gaps longer than the largest
// step (with path lines the smaller of it and the path-line step; with
// Hydro_AS the exchange time span) are split into equal steps. Then the
// save mask "smaske" (6 x n), the rows of the result masks and the print
// mask "pmaske" (25 x n). More than 60000 times: CONTRL 80.
void CONTIM(std::span<float> L, std::span<float> B, int32_t& status);

// Appends to the candidate list L(1..count) every time row of the inputs
// that lies inside the run: of the boundary objects with a time series
// ("georbg" rows 3 to 5, times in "georst"; a series without rows is CONTRL
// 160), the time-dependent parameter records, the surface-water couplings
// (start and end), the recharge functions, the climate stations, the
// evaporation series, the soil-water-balance records ("gwverm" row 1) and,
// in identification runs or with hydrograph export, the reading times
// "geopst". B is a scratch list of 60000 reals.
void CONTRA(std::span<float> L, int32_t& count, std::span<float> B, int32_t& status);

// The hydrograph times "geotg": "contgang" (or "contim" without it); a run
// that continues an earlier one keeps its CONTINUED_HYDROGRAPHS.count
// earlier times first and appends the new ones from the second on. Nothing
// when the model has no boundary objects. The hydrograph cursor becomes 1.
void CONGANG(int32_t& status);

// ===========================================================================
// Boundary nodes and their control
// ===========================================================================

// The values that the series of the current object record (word 3 the
// kind: 2 linear, other stepwise; word 4 the row count n, at most 60000,
// RAVIER 20 beyond; word 5 the first row) prescribes at ta and at tb. Value
// codes -2e35, -3e35 and -4e35 stand for the volume's bottom, ground level
// and initial head. An interval that ends before the series begins or
// begins after it ends (within the time tolerance), and a series without
// rows, give -1e38 at both ends. Both values come from the segment that
// holds ta; a series of one row gives its value.
void RGVRD(int32_t object, float ta, float tb, float& va, float& vb, int32_t& status);
// The line through rows i and i + 1 of the work arrays at time t (the value
// of the later row from its time on, when both rows have one time).
float RGVINT(float t, int32_t i);

// The boundary nodes build: places every boundary node into its finite
// volume (RGVRKL), then runs the boundary condition control (RGVCON) with
// the conductivity "pavkfv" (else "pavkf"). Nothing without boundary nodes.
void RGVIER(int32_t& status);

// Places boundary node i = 1 .. nbn (BOUNDARY_COUNTS.ns) into the finite
// volume of the cell its name gives (magnifier character 4, column 5 to 7,
// row 8 to 10, layer 11 to 12; an unreadable name is RGVIER 20), or, in a
// subdivided cell and with coordinates, into the sub-volume of the nearest
// centre, in the first free of the maxper (BOUNDARY_COUNTS.maxbc) slots of
// the volume; "rgvrkl" (maxper x nvol) lists the nodes of every volume,
// followed by zeros. A node outside every volume or in a full volume is
// RGVIER 60, and then RGVIER 70 ends the step. The nodes of object type 13
// become the coupled elements of Hydro_AS-2D (numbered by volume and slot),
// which, with the coupling active, take the mesh nodes in their volumes.
// placement holds maxper x nvol integers.
void RGVRKL(std::span<const int32_t> divizu, std::span<int32_t> placement, int32_t& status);

namespace HYDRO_AS {
// The mesh nodes of Hydro_AS-2D whose x and y lie in the plan rectangle of
// the volume (lower edges included, upper ones not) become the node list of
// the coupled element of the boundary node.
void ASSIGNHYDRONODE2TLVELEMENT(int32_t volume, int32_t node, int32_t& status);
}  // namespace HYDRO_AS

// The boundary condition control: evaluates every boundary node over every
// interval of "contim" (level and flow at its start and end, by object
// type, from its constant or its series), checks them against its volume
// and the other nodes of the volume, and fills rows 1 .. nbn of the control
// tables; links open-cut mines above a mine with a level in one aquifer and
// appends their time-dependent parameter records. kf: the conductivity per
// volume; seriesRows: the rows of "georst" (0 without); georbg: the object
// records, changed in place (value codes of constant levels, the level of
// type 8, the serial numbers of flooding nodes). Two first-kind values
// (RAVIER 40) or two type q values (RAVIER 110) in one volume at one time
// are reported once per volume and end the control with status 4 after the
// walk; a flooding node whose volume's ground or bed differs from the
// volume's top ends it at once (RAVIER 30).
void RGVCON(std::span<const float> kf, int32_t seriesRows, std::span<const int32_t> divindst,
            std::span<const int32_t> divindex, std::span<int32_t> georbg, std::span<const int32_t> pavindst,
            std::span<const float> pavsto, std::span<const int32_t> divizu, int32_t& status);

// ===========================================================================
// Wells, waters and rivers
// ===========================================================================
//
// The boundary objects are numbered in one sequence: the nbn boundary nodes
// of a cell (BOUNDARY_COUNTS.ns), then the wells (nw), the waters (nl) and the
// rivers (nf); object nbn + w is well w. Each has a name in "georbn" and a
// record (a column of "georbg", integers and reals bit for bit). The build
// gives every well and water its list of finite volumes ("elements": wells'
// first, in well order, then the waters'), every river element its key
// curves, and the flow system its connection list "solind", in which the
// wells and waters are unknowns 1 .. nw + nl before the volumes.

// Allocates the control tables anew for the objects (nodes of them boundary
// nodes, whose mine flags they keep) and rows of "contim", every value
// -1e38 and every flag 0; false after an allocation failure (the run time's
// text shown, the status set).
bool allocateControlTables(int32_t objects, int32_t nodes, int32_t rows, int32_t& status);

// The wells and waters build: the wells' elements (BGVIED), the waters
// (BGVGEW and, with evaporation input of the waters, BGVGEWKL), the key
// curves of the river elements (BGVKEYC), the connection list "solind"
// (BGVIND) and the control of the wells, waters and rivers (BGVCON), each
// in a work-area block of its name.
void BGVIER(int32_t& status);

// Scratch of BGVIED, taken from the work area by BGVIER. Per well and
// layer position (d1 x nw): the well input "geobrb", "geobfl", "geobkf",
// "geobso" and "geopin" (cell keys), and room for the elements' volumes,
// screen lengths, well factors, radii, conductivities, bottoms and screen
// elevations (2 per element), (3 C) div 2 elements per layer position with
// subdivided cells; per well its element count and (nw x ntimes)
// its operating counts; 60000 series times and values; the time list,
// "divz" and "divdz".
struct WellScratch {
    std::span<float> brb, bfl, bkf, bso;
    std::span<int32_t> keys, elements, counts, operating;
    std::span<float> lengths, factors, radii, conductivities, bottoms, elevations;
    std::span<float> times, values, contim, z, dz;
};
// Builds the wells' elements: their finite volumes (a vertical well's
// screen in a subdivided cell in the sub-volume nearest the well, a
// horizontal well's path clipped to the sub-volumes), screen lengths, radii,
// conductivities, screen elevations and logarithmic well factors, and the
// operating count of each well in each output interval. Defines "bgvinl",
// "bgvnrb", "bgvbrz", "bgvfak", "bgvbrb", "bgvbfl", "bgvkfb", "bgvefuo" and,
// with "geobso", "bgvbso"; sets the well element count and words 9 and 12 of
// the well records.
void BGVIED(std::span<const int32_t> divizu, const WellScratch& scratch, int32_t d1, int32_t& status);

// The connection list "solind" (2, nwe + nse + ndivind): one pair (object,
// nobj + volume) per element of every well and water in the order of
// "bgvinl", then the pairs of "divind" with nobj added. pairs holds 2 (nwe +
// nse + ndivind), counts nobj and list nwe + nse integers.
void BGVIND(std::span<int32_t> pairs, std::span<int32_t> counts, std::span<int32_t> list, int32_t ndivind,
            int32_t nobj, int32_t elements, int32_t& status);

// Key curves of the river elements: every element of "geoflu" (6, nre) gets
// its own curve, the nearest one at the river's ends, or the two around it
// weighted by the distance along the river; defines "bgvschl" (11, nre).
// rgvrkl is "rgvrkl" (maxper x nvol; empty without boundary nodes). Checks
// the rivers into which residual lakes overflow.
void BGVKEYC(std::span<const int32_t> geoflu, std::span<const int32_t> rgvrkl, int32_t maxper,
             std::span<int32_t> result, int32_t& status);

namespace BGVGEW {
// Surface waters: each water's finite volumes from its coupling rows (levels
// raised to its lowest level), written to "bgvinl" and "bgvnrb" behind the
// wells', the drainage marks of the waters in "pavindgl" and the volume
// waters lists. counts holds nl, volumes nse integers. The routine shares
// its name with the module of the lists.
void BGVGEW(std::span<const int32_t> divizu, std::span<int32_t> counts, std::span<int32_t> volumes,
            std::span<const int32_t> divindst, std::span<const int32_t> divindex, std::span<const int32_t> rgvrkl,
            int32_t maxper, int32_t& status);
}  // namespace BGVGEW
// Climate means of the residual lakes per output interval and station.
void BGVGEWKL(int32_t& status);

// The control of the wells, waters and rivers: their levels and flows at
// every output time into the control tables, with the levels of a continued
// run, the rates of optimised wells and the key-curve levels of rivers.
// rows: rows of the series arrays; points: the length of "keycq".
void BGVCON(int32_t rows, int32_t points, int32_t& status);
// The values that the loaded series of an object gives at t1 and t2 (-1e38
// when the interval lies before or after it). RAVIER 20 beyond 60000 rows.
void BGVRD(std::string_view name, float t1, float t2, float& v1, float& v2, int32_t& status);
// The line through rows i and i + 1 at t when both have the same row kind,
// else the value of row i.
float BGVINT(float t, int32_t i);
// Level above the bed that a key curve of n points at position s of
// "keycq" and "keycw" gives for the discharge q.
float keyCurveLevel(std::span<const float> keycq, std::span<const float> keycw, int32_t s, int32_t n, float q);

// ===========================================================================
// Observation points
// ===========================================================================

// The observation points build: a master record per observation well
// (kind, groups, the finite volumes and weights of its place, or the
// boundary object or group it watches), "pivkop" with the gradient pairs,
// and the readings matched to the output times.
void PIVIER(int32_t& status);
void PIVGEW(std::span<const int32_t> divizu, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
            std::span<int32_t> pivkop, std::span<float> contim, std::span<uint8_t> flags, std::span<float> row1,
            std::span<float> row2, std::span<float> row3, int32_t& status);

// The second half of PIVGEW: the readings of every point matched to the
// output times ("pegtime", "pegbewer", the measurement tables, the valid
// readings, "pemtime" and "pembeweg" for the concentrations, "pivltim"),
// then the release of the raw readings. contim, flags and the rows hold T
// elements each; keyNodes are the boundary nodes of the river elements (row
// 2 of "bgvschl").
void matchReadings(std::span<float> contim, std::span<uint8_t> flags, std::span<float> row1, std::span<float> row2,
                   std::span<float> row3, std::span<const int32_t> keyNodes, int32_t& status);

// The finite volume that holds the point (x, y) in layer L of magnifier m, 0
// when none. With m 0, L is a layer of the main grid and the point is taken
// by whichever grid holds that layer there: a magnifier refining the layer
// gives its first sub-layer in volume order, one refining only other
// layers leaves the main grid's cell. The volume's cell
// reaches from its centre half its width back to half its width forward,
// by the grid's cell rule (foundation/numerics/cell_rule.h: lower line included, upper
// line excluded).
int32_t containingVolume(double x, double y, int32_t m, int32_t L, std::span<const int32_t> divizu);
// Interpolation over up to three volumes: V and its nearest neighbours in
// the x and y directions that face the point's quadrant, with barycentric
// weights (linear ones along one direction, weight 1 alone). A point on a
// volume's centre takes that volume's value; a degenerate triangle falls back
// to the line, and a line without length to V alone, so no weight is
// infinite or undefined. The weights are computed in double, from the
// point's offsets to the centres.
void interpolationWeights(double x, double y, int32_t V, bool whole, std::span<const int32_t> divindst,
                          std::span<const int32_t> divindex, int32_t& count, std::span<int32_t, 3> volumes,
                          std::span<float, 3> weights);
