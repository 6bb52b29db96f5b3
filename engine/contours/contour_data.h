// What the steps of one contour job hand each other: the cells of the model
// as the job sees them, the contour grid with its node codes and fault
// flags, the layer selection, and the codes that node values and node
// codes carry.
//
// The contour grid is a rectilinear raster: nx grid lines grid_x (ascending,
// metres) and ny grid lines grid_y, and one value per crossing (node), node
// (i, j) at 0-based position (j - 1) nx + (i - 1) for the 1-based line
// indices i and j. Grid lines, cells, levels and layers are 1-based where
// they cross an interface (as the files and messages count them); the
// arrays are 0-based.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/contours/contour_grid.h"

struct ContourJob;
struct ContourOptions;

namespace CONTOUR {

// Node values: any magnitude of kNoValueBound or more is no value.
constexpr float kOutside = CONTOURGRID::kOutside;  // no contoured cell covers the node, or blanked
constexpr float kEmpty = CONTOURGRID::kEmpty;      // inside a contoured cell, its value still to come
constexpr float kDry = 1e38f;            // node of a cell without water
constexpr float kNoValueBound = 5e37f;
constexpr float kMissing = -1e38f;  // a missing value written to a file (a level, an element value)

// Node codes: 0 to 99 the refinement of the covering cell (99 for a cell
// whose key is packed); 99 + k a node of pit lake k (set by the pit step).
constexpr int32_t kNoCell = CONTOURGRID::kNoCell;          // no contoured cell covers the node
constexpr int32_t kTwoRefinements = CONTOURGRID::kShared;  // cells of two refinements of one layer meet
constexpr int32_t kPitAboveWater = -1;    // a pit area above its water

// Capacities of the work arrays of a job.
constexpr int32_t kLinePoints = 32767;            // points of a line buffer
constexpr int32_t kGridLineCapacity = 6000;       // grid lines in x and in y
constexpr int64_t kGraphicSlots = 10000000;       // slots of the graphic block in x and in y
constexpr int32_t kSelectionFlagsPerLevel = CONTOURGRID::kLayerFlagsPerLevel;  // layer selection flags of one refinement level

}  // namespace CONTOUR

// CellRecord and CellGeometry, the elements as the contour steps read them,
// are shared with the tool box (contour_grid.h).

// The refinement level and the layer of a cell: its own for a plain cell,
// those of its packed cell key otherwise.
void cellLevelAndLayer(const CellRecord& cell, int32_t& level, int32_t& layer);

// Which layers (or aquifers) a contour job draws.
struct LayerSelection {
    // Flag of layer L (1 .. 127) of refinement level r at 127 r + L - 1,
    // for the levels 0 (the global grid) to the number of refinements.
    std::vector<uint8_t> flags;
    bool aquiferMode = false;
    std::vector<int32_t> selectedAquifers;  // the topic's positive aquifer numbers, in list order
    std::vector<int32_t> presentAquifers;   // aquifer numbers 1 to 99 of the cells, ascending
    bool reverseOrder = false;              // the list's last entry is not below its first
    int32_t smallestLayer = CONTOUR::kSelectionFlagsPerLevel;  // smallest layer of a selected cell

    // The flag of layer L of level r; false outside the flags.
    bool selected(int32_t level, int32_t layer) const;
    void set(int32_t level, int32_t layer);
};

// The data of one contour job, as its steps pass it on (the hooks of the
// steps owned by the line graphics subsystem receive it whole).
struct ContourJobData {
    ContourJob* topic = nullptr;
    ContourOptions* options = nullptr;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // model extent
    std::span<float> topology;                              // 14 reals per cell
    std::span<float> cellValues;                            // the contoured value of every cell
    std::span<float> cellBottoms;
    std::span<CellRecord> cells;
    std::span<CellGeometry> geometry;
    LayerSelection selection;
    // The cell table: one 4-byte entry per (refinement, column, row).
    std::span<float> cellTable;
    int32_t maxRefinement = 0, maxColumn = 0, maxRow = 0;
    // The contour grid.
    std::span<double> gridX, gridY;  // capacities kGridLineCapacity; nx and ny used
    int32_t nx = 0, ny = 0;
    std::span<float> nodeValues;    // nx ny
    std::span<int32_t> nodeCodes;   // nx ny
    std::span<uint8_t> faultX;      // nx ny: a barrier across the edge (i, j) - (i + 1, j)
    std::span<uint8_t> faultY;      // nx ny: a barrier across the edge (i, j) - (i, j + 1)
    std::span<double> lineX, lineY;  // line buffers of kLinePoints points
    // The boxes of the cells on the grid (their corners' and centre's
    // nearest lines), found once after the grid lines for every step that
    // looks them up; none when they could not be kept.
    std::vector<CONTOURGRID::CellBox> boxes;
    const double* boxesGridX = nullptr;  // the grid they were found on
    const double* boxesGridY = nullptr;
    int32_t boxesNx = 0, boxesNy = 0;
    // The boxes when they are those of the cells on the job's grid, else
    // none.
    std::span<const CONTOURGRID::CellBox> cellBoxes() const {
        const bool fit = boxes.size() == geometry.size() && boxesGridX == gridX.data() && boxesGridY == gridY.data() &&
                         boxesNx == nx && boxesNy == ny;
        return fit ? std::span<const CONTOURGRID::CellBox>(boxes) : std::span<const CONTOURGRID::CellBox>{};
    }
    // The neighbour lists of the cells ("divindst", "divindex"), bound
    // while the node arrays live.
    std::span<const int32_t> divindst, divindex;
    std::string tempFolder;          // "geotmp", no trailing separator
    std::string outputName;          // the map's file name, ending in ".lin"
    // The graphic block of the map and its fill count.
    std::span<double> blockX, blockY;
    int64_t blockFill = 0;
    // The drawing found no level: the map was skipped with its warning.
    bool skipped = false;
};
