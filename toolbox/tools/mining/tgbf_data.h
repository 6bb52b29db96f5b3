// The run data of the mining-progress tool (Tgb_fort): the dated outlines of
// the progress table, the cell change list that joins the tool's steps, the
// layer reference thicknesses beside it and the switches the steps share.
// The model grid is the grid description of the project (griddesc.h).
//
// One run: the progress rows are read, every grid's parameter table is
// scanned into the cell change list, the list is sorted, the writers read
// it (the time-dependent parameter table writer also changes the bottoms,
// thicknesses and fill bases of later entries, which the writers after it
// see), the boundary table is stamped from it and the plan is drawn. The
// data stay until the next run, which starts from reset().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace MINING {

// The limits of a run.
inline constexpr int32_t kMaxChanges = 150000;  // entries of the cell change list
inline constexpr int32_t kOutlinePoints = 15;   // points of one outline
inline constexpr int32_t kLayers = 99;          // layers of the reference table
inline constexpr int32_t kGrids = 100;          // the main grid and magnifiers 1..99
// A point that is not given.
inline constexpr double kAbsent = -1.0e38;
// The bottom that marks a layer without own thickness that a dump refills.
inline constexpr float kRefill = -1000.0f;

// One row of the progress table: the outline of a mine (kf not positive) or
// a dump (kf positive) at its date.
struct ProgressRow {
    std::string name = std::string(12, ' ');  // 12 characters; blank for a template row
    std::string com = std::string(20, ' ');   // 20 characters, lower case
    float level = 0.0f;                       // a_ebene: the new terrain elevation
    float kf = 0.0f;                          // kf1 10^ke1
    float gwr = 0.0f;                         // 1e-9 gwr (tables without igwf)
    std::string date = std::string(10, ' ');  // dd.mm.yyyy
    int32_t igwf = 0;                         // tables with igwf
    int32_t isoth = 0;
    int32_t firstLayer = 0, lastLayer = 0;    // mgwla, mgwle when mgwla < mgwle, else 0 and 0
    std::array<double, kOutlinePoints> x{}, y{};
    ProgressRow() {
        x.fill(kAbsent);
        y.fill(kAbsent);
    }
    // The points from the first while present.
    int32_t leadingPoints() const;
};

// One entry of the cell change list: a cell between two successive outlines
// of one name, with the values of the later outline.
struct CellChange {
    std::string name = std::string(12, ' ');
    std::string com = std::string(20, ' ');
    std::string gwl = std::string(4, ' ');
    float bottom = 0.0f;     // zu; kRefill: a layer without own thickness
    float thickness = 0.0f;  // m1 + m2 + m3, or the reference thickness
    float kf = 0.0f;         // dump: the row's kf (> 0); excavation: minus the cell's own kf
    float level = 0.0f;
    float gwr = 0.0f;
    float fillBase = 0.0f;   // where a dump fills the column from
    std::string date = std::string(10, ' ');  // dd.mm.yyyy
    int32_t igwf = 0, isoth = 0, firstLayer = 0, lastLayer = 0;
    int32_t cell = 0;        // packed (magnifier, column, row, layer), TLV::INDEXPK
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;  // the same, unpacked
    double x = 0.0, y = 0.0;  // the cell's lower-left corner
    bool sameColumn(const CellChange& o) const {
        return magnifier == o.magnifier && column == o.column && row == o.row;
    }
    bool sameCell(const CellChange& o) const { return sameColumn(o) && layer == o.layer; }
    // An excavation that lowers the cell's top: kf below 0 and the level
    // below bottom + thickness.
    bool excavation() const { return kf < 0.0f && level < bottom + thickness; }
    // The date as yyyymmdd.
    std::string dbaseDate() const { return date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2); }
};

struct MiningRun {
    std::vector<ProgressRow> rows;
    bool igwf = false;  // the progress table has a field igwf
    std::vector<CellChange> changes;
    // Reference thickness of grid g (0..99) and layer l (1..99).
    std::array<std::array<float, kLayers + 1>, kGrids> reference{};
    // The first name change of the program run writes one legend element.
    bool legend = true;
    // The gwl text carried to cells without own thickness.
    std::string carriedGwl = std::string(4, ' ');
    float thicknessOf(int32_t grid, int32_t layer) const {
        if (grid < 0 || grid >= kGrids || layer < 1 || layer > kLayers) return 0.0f;
        return reference[static_cast<size_t>(grid)][static_cast<size_t>(layer)];
    }
};
MiningRun& miningRun();
// A new run: rows, list and reference thicknesses emptied (the legend
// switch and the carried gwl text stay for the program run).
void startRun();
// The start state of the program run (tests).
void reset();

}  // namespace MINING
