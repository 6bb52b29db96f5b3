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

#include "hash_table_instruction.h"
#include "memory.h"
#include "modliste.h"

// Shared discretisation data, alive for the run unless stated.
struct DivierData {
    int32_t nvol = 0;        // number of finite volumes
    int32_t systemSize = 0;  // nvol + wells + surface waters
    // Leading dimension of "luigit": the largest magnifier columns x rows x
    // layers over the magnifiers with a code; maxany = max(maxcells, m n l).
    int32_t maxcells = 0;
    int32_t maxany = 0;
    int32_t neighbourEntries = 0;    // entries of the complete coupling matrix
    int32_t forwardConnections = 0;  // x+, y+ and z+ entries of the complete matrix
    int32_t activeCouplings = 0;     // pairs of "divind" after the last update

    // Subdivided cells: the index from the volume number of a centre volume
    // to its entry in the subdivided-cell list (alive while the driver runs),
    // the volume numbers of the sub-volumes (sx, sy, entry) at
    // (sx - 1) + (sy - 1) R + (entry - 1) R R, the outer sub-volumes of each
    // entry in numbering order, and the centre volume of each entry (entry e
    // at e - 1).
    HASH_TABLE_INSTRUCTION::HASH_TABLE subdividedIndex;
    bool subdividedIndexOpen = false;
    std::vector<int32_t> subVolumes;
    std::vector<TYPEDLISTMODULE::LIST_INT> outerVolumes;
    std::vector<int32_t> centreVolumes;

    // Plan geometry of the volumes: widths along x and y, centre coordinates.
    std::vector<float> dxfv, dyfv;
    std::vector<double> xfv, yfv;

    // The cell block that the block search answered last (packed cell index
    // of its global cell, 0 for none) and its extents; the block itself lies
    // in the caller's cache array.
    int32_t blockCacheKey = 0;
    int32_t blockCacheEx = 0, blockCacheEy = 0, blockCacheEz = 0;

    bool adjustmentNoticeShown = false;  // the notice of further thickness changes was shown
    int32_t couplingListings = 0;        // coupling-matrix listings written in this run
};
extern DivierData DIVIERDATA;

// Returns the discretisation data to its start state (tests).
void resetDivierData();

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

// The cell block of global cell (i, j, k): its volume numbers at the finest
// resolution inside it, position (x, y, z) at (x - 1) + (y - 1) fmax +
// (z - 1) fmax tmax of block, with extents ex, ey, ez; found is false when it
// holds no volume. A repeated request for the same cell is answered from
// cache (fmax tmax lmax integers, kept with DIVIERDATA's cache key).
void DIVINDEX(int32_t i, int32_t j, int32_t k, std::span<const int32_t> geogit, std::span<const int32_t> luigit,
              int32_t maxcells, std::span<int32_t> block, std::span<int32_t> cache, int32_t fmax, int32_t tmax,
              int32_t lmax, int32_t& ex, int32_t& ey, int32_t& ez, bool& found);

// Builds the coupling matrix: defines "divindst", "divindex", "pavindst" and,
// with subdivided cells, "divlnvf"; deletes "luigit"; writes the random-walk
// index file for random-walk runs and, on request, the coupling-matrix
// listing. own, neighbour and cache hold fmax tmax lmax integers; capacity
// is the neighbour-list capacity 20 nvol + 6144; flags holds nvol bytes
// when the subdivision factor is 2 or more.
void DIVDX3(std::span<const int32_t> divizu, std::span<const int32_t> geogit, std::span<const int32_t> luigit,
            int32_t maxcells, std::span<int32_t> own, std::span<int32_t> neighbour, std::span<int32_t> cache,
            int32_t fmax, int32_t tmax, int32_t lmax, int32_t capacity, std::span<uint8_t> flags,
            int32_t& status);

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
// Build steps of other parts of the model (run control, rivers, wells and
// waters, observation points), run by the build phase. They are built with
// their subsystems; until then each does nothing and succeeds.
void CONTRL(int32_t& status);
void RGVIER(int32_t& status);
void BGVIER(int32_t& status);
void PIVIER(int32_t& status);

// Shared records of the wells and waters build that the build phase reads:
// the water-coupling lists, one per finite volume (empty while waters are
// not coupled), and the work arrays that the river and waters control
// builds leave allocated for the build phase to release.
namespace BGVGEW {
extern std::vector<TYPEDLISTMODULE::LIST_INT> LISTS;
}
namespace RGVCON {
extern std::vector<int32_t> WORK;
}
namespace BGVCON {
extern std::vector<int32_t> WORK;
}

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

// Element-parameter data kept outside the work area, alive for the run.
struct PavierData {
    // Two flags per volume: element 2 (v - 1) tells that the effective
    // porosity, element 2 (v - 1) + 1 that the second porosity of volume v
    // was derived from its conductivity.
    std::vector<uint8_t> porosityFromKf;
    std::vector<float> transportPorosity;  // transport porosity per volume
    std::vector<double> volumeBalance;     // volume balance store (filled by the water balance)
    std::vector<int32_t> isolineTopics;    // isoline-topic number per volume (when any is given)
    // Text (20 characters, field "comf") and code (4 characters, field "gwl")
    // of every volume, volume after volume; allocated when the input gives them.
    std::string volumeTexts, volumeCodes;
    bool textsAllocated = false, codesAllocated = false;
    double modelArea = 0.0;  // plan area of the top volumes (m2)
};
extern PavierData PAVIERDATA;
void resetPavierData();

// Services of later subsystems that the build calls: the identification
// set-up (k sub-layer columns of kf and ne in "pidpar"), the layered
// soil-water-balance recharge model (returns the recharge rate in m/s of
// one recharge element for one period; it resets mode after its first
// call) and the result output, which writes the initial state at the end of
// the build. Each subsystem installs its routine; an assembly that needs
// one that is not installed ends with a positive status, and without the
// result output the build writes no initial state.
struct BuildServices {
    void (*output)(int32_t& status) = nullptr;
    void (*pidset)(int32_t k, int32_t& status) = nullptr;
    float (*vermgwr)(double time, float period, float climateA, float climateB, float parameter,
                     std::string_view codeA, std::string_view codeB, int32_t code, float depth, int32_t element,
                     std::span<int32_t> state, int32_t elements, float& resultA, float& resultB,
                     int32_t& mode) = nullptr;
};
extern BuildServices BUILD_SERVICES;

// The element parameter assembly: runs the steps below in order, each in a
// work-area block of its name whose chunks are its scratch space, and stops
// at the first failure.
void PAVIER(int32_t& status);

// Parameters per volume: conductivity, porosities, storage, leakage,
// retardation, dispersivity, densities, initial heads, head extremes,
// recharge rate, ground levels, fault factors, isoline topics, texts and
// soil classes. cells holds 3 G words (G the largest grid's cell count),
// w1 to w7 nvol reals, x and y nvol doubles, entries one real per forward
// coupling entry, drainage 2 nvol integers.
void PAVIED(std::span<const int32_t> divizu, std::span<int32_t> divindst, std::span<int32_t> divindex,
            std::span<int32_t> cells, std::span<float> w1, std::span<float> w2, std::span<float> w3,
            std::span<float> w4, std::span<float> w5, std::span<float> w6, std::span<float> w7,
            std::span<double> x, std::span<double> y, std::span<float> entries, int32_t G,
            std::span<int32_t> drainage, int32_t& status);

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
// whose cell is a finite volume the volume and the row's zone values.
// zones holds 15 Z integers, records 12 Z.
void PAVZONE(std::span<int32_t> zones, std::span<int32_t> records, std::span<const int32_t> divizu,
             int32_t& status);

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
// Vertical contact check of the leakage factors.
void PAVTKL(std::span<float> leak, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
            std::span<const float> z, std::span<const float> dz, std::span<const float> df,
            std::span<const float> kf, int32_t& status);

// Recharge per finite volume. Variants: depth tables per cell (PAVGWF, with
// PAVRDG and PAVGWB), depth tables per class (PAVGWFI, with PAVGWBI), the
// soil-water balance (PAVGWV) and recharge functions by class (PAVGWFU);
// column passes on classes (PAVGWCI) and rates (PAVGWC). mask holds
// (magnifiers + 1) x columns x rows flags (columns and rows the largest of
// all grids), cleared by the caller.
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
void PAVGWV(std::span<float> ground, std::span<int32_t> classes, std::span<int32_t> elements,
            std::span<float> head, std::span<float> dz, std::span<float> rates, std::span<int32_t> classTable,
            int32_t V1, std::span<float> classRecords, int32_t V2, double time, float period, int32_t& status);
void PAVGWCI(std::span<int32_t> classes, std::span<float> rates, std::span<uint8_t> mask, int32_t columns,
             int32_t rows, std::span<const int32_t> divizu, std::span<float> dz, int32_t& status);
void PAVGWC(std::span<float> rates, std::span<uint8_t> mask, int32_t columns, int32_t rows,
            std::span<const int32_t> divizu, std::span<float> dz, int32_t& status);
