// Result output of the run: the hydrograph files of the save folder with
// the turn-taking with the tool box, the result tables of an output time
// and the boundary result table.
//
// Every routine returns status 0 on success and a positive status after the
// message of the failure, with its own lower-case name added to the
// traceback.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Result tables of an output time.

// Writes the result tables of the current output time (the current model
// time of the time loop) into the folder "db" + time label below the
// folder "result" of the output folder: with result >= 1 the element result
// table of the global grid and of every magnifier in use (1: velocities
// (ne + ns) v / ne, 2: (ne + ns) v, 3: the stored components, other values:
// none), with rand >= 1 the boundary result tables (when the model has
// boundary conditions, wells, waters or rivers).
void OUTDBR(int32_t result, int32_t rand, int32_t& status);

// The time label of an output at model time t (seconds) in the model's time
// unit: the whole number of units (halves away from zero), or in calendar
// models the date as eight digits year, month, day; label is that number in
// minimal width, left-adjusted in 10 characters.
void outputTimeLabel(double t, std::string& label, int32_t& number);
// The name of the folder of an output time's tables: "db" and the first six
// characters of the label, then a point and characters 7 and 8 when they
// are not blank (db365, db202301.15).
std::string timeFolderName(std::string_view label);
// The file name of grid k's element result table (k = 0 the global grid)
// for the base name "re00.dbf", "res0.dbf" or "resu.dbf" with the project
// prefix before it.
std::string elementTableName(std::string_view prefix, std::string_view base, int32_t k);

// Scratch arrays of the element assembly, sized by the caller for the
// largest grid (cells = columns x rows x layers of it; columns and rows
// their largest counts over the grids).
struct ElementScratch {
    std::span<float> dxGlobal, dyGlobal;  // global column and row widths
    std::span<double> x, y;               // centre coordinates (largest column and row count)
    std::span<float> zb, m1, m2, m3, g, h;
    std::span<float> qgn, qra, qbr, qwa, qxm, qxp, qym, qyp, qzu, qzo;
    std::span<float> vx, vy, vz;
    std::span<int32_t> balance;  // 3 x cells
    std::span<int32_t> spare;    // one integer per cell
    std::span<float> components;  // cells x components
    std::span<float> volume;     // one real per finite volume
};

// Assembles the element result values of grid k (0 the global grid, else
// magnifier k) with nc columns, nr rows and nl layers and writes its
// element result table through the element-table writer. The named arrays
// are those of the driver (ne: "sovne" or "pavne"; components: "traeig" or
// "rwaeig", empty without transport). A grid without a finite volume of its
// own gets no table.
void OUTRDBF(const ElementScratch& scratch, std::span<const float> sovvx, std::span<const float> sovvy,
             std::span<const float> sovvz, std::span<const float> ne, std::span<const float> pavns,
             std::span<const int32_t> geobln, std::span<const double> components,
             std::span<const int32_t> divizu, std::span<const int32_t> divindst,
             std::span<const int32_t> divindex, std::span<const float> pavsto,
             std::span<const int32_t> pavindst, std::span<const float> sovrat, std::string_view table,
             int32_t k, int32_t nc, int32_t nr, int32_t nl, int32_t result, int32_t label, int32_t& status);

// Writes the boundary result table of one output time: a record per
// boundary node, per finite volume of every water and a summary record per
// water. keys: "divizu"; nodeVolumes: the volume of each of the B nodes;
// waterVolumes: the volumes of all waters, water after water, with
// volumesPerWater of each of the S1 + S2 waters; levels and flows per node
// and water (a level of -5e37 or less: no results), volumeFlows per water
// volume (flows per second); nodeConcentrations (B, C), waterConcentrations
// (S1 + S2, C), volumeConcentrations (N, C); date: ten characters whose
// first eight fill DATUM in the dated layout. The counts come from the
// boundary input (B single conditions, S1 wells, S2 surface waters).
void OUTRADBF(std::span<const int32_t> keys, std::span<const int32_t> nodeVolumes,
              std::span<const int32_t> waterVolumes, std::span<const int32_t> volumesPerWater,
              std::span<const float> levels, std::span<const float> flows, std::span<const float> volumeFlows,
              std::span<const float> nodeConcentrations, std::span<const float> waterConcentrations,
              std::span<const double> volumeConcentrations, std::string_view table, std::string_view date,
              int32_t& status);
