// Contour lines of the engine: at the output times of the contour-output
// mask, contour maps of the heads of the selected layers or aquifers.
//
// A contour job (ISOIPR) turns the heads of the model cells into a contour
// grid: grid lines along the edges and centres of the cells (ISOXYN), the
// cells laid over it (ISORAY), the cell values put on the nodes at their
// centres, the gaps filled (ISOWRT, ISOINT) and the nodes along the cell
// edges redone (ISOINTER), faults recorded as barriers on the grid edges
// (ISOSTOER, ISOSTOXY). The drawing step (ISOLINE) then chooses the levels
// and writes the map frame, the filled iso-areas (ISOFAR), the contour
// lines of every level (ISOLINXY) and the flow arrows (ISOARROW) into line
// graphics files of the temporary folder ("jso.lin", "jso.arr"), and the
// job exports the grid as a raster (ISOGRDA, ISOGRDB, ISOGRD), keeps the
// layer files beside the map's name and writes the map as a ".tlv" graphic
// file (ISOBLPWT). GEOISOLIN prepares a job for one topic of the mask.
//
// Every routine reports a failure by a positive status after its catalog
// message (section GEOISOL unless said otherwise), with its lower-case name
// added to the traceback.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contour_data.h"
#include "foundation/contours/contour_trace.h"

struct ContourJob;

// ===========================================================================
// The contour output driver and the contour job.

// Draws the contour map of one topic of the contour-output mask at the
// current output time: builds the topology table when it is missing (or
// anew when parameters change in time), finds the model extent, defaults
// the topic's window to it (x1 = x2 or y1 = y2), stores the window as the
// named array "limits", names the output file ("<geoout>/isoline/<name>.lin",
// or "h<time label>_m<layer>" or "_i<aquifer>" for a topic without a name),
// reserves the job's work arrays in the block "geoisol" and runs ISOIPR.
void GEOISOLIN(ContourJob& topic, int32_t& status);

// Runs one contour job over the work arrays that job holds (filled by
// GEOISOLIN): the options, the cell values, the selection, the grid, the
// node values, the drawing and the files the topic's switches ask for.
// Status 0 also after a map that had to be skipped (message 40) and after
// an options file that cannot be used.
void ISOIPR(ContourJobData& job, int32_t& status);

// The selection step of a job (its steps 9 to 11): the mode (layers or
// aquifers), the layer selection flags, the selected cells (layer field
// negated), reverseOrder and smallestLayer.
void selectContourCells(ContourJobData& job);

// Writes the random-walk particles of the selected layers (the grid and
// layer of their position codes, PLACECODE::particlePlace) from the values
// of "walpoint" (m values per particle) into the layer file walk as point
// elements of at most batch points, after a layer element "random-walk".
void ISORWALK(const LayerSelection& selection, std::span<const float> particles, int32_t m, std::string_view walk,
              std::span<double> x, std::span<double> y, int32_t batch, int32_t colour, int32_t& status);

// Writes the graphic block (fill slots of x and y) as a ".tlv" graphic
// file of 1024-byte records: record 1 with the slot count, the counts of
// label lines ("isolab": 21) and legend lines ("isoleg"), the tag "kgra"
// and the first x slots, then the x slots, the y slots, the label and the
// legend lines, each kind from a new record.
void ISOBLPWT(std::string_view file, std::span<const double> x, std::span<const double> y, int64_t fill,
              int32_t& status);

// ===========================================================================
// The contour grid.

// The line search of a coordinate among grid lines (no search start): the line equal to c,
// else the nearest (the lowest index on a tie); 1-based, 1 when no line is
// near (CONTOURGRID::nearestGridLine gives 0 there).
int32_t gridLineSearch(std::span<const double> lines, double c);
// The grid lines of a point (px, py), from and into the shared search
// starts.
void ISOSUCH(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& ix,
             int32_t& iy);
// The grid cell that holds the point: i1 < i2 = i1 + 1 and j1 < j2, 1-based;
// i1 = i2 = 0 (j1 = j2 = 0) when px (py) lies outside the grid lines.
void ISOGSU(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& i1,
            int32_t& i2, int32_t& j1, int32_t& j2);
// Sorts ascending in place (the sort of the shared contour grid).
using CONTOURGRID::ISOSOR;
// The grid lines of a job: the cell edges and centres inside the extent
// (and the path points of horizontal wells), at least 0.05 apart, sorted.
// gx and gy are the output arrays (their sizes the capacities); work holds
// at least as many values. A full list shows message 10 with the value 10.
void ISOXYN(std::span<const CellGeometry> geometry, double xmin, double xmax, double ymin, double ymax,
            std::span<double> gx, std::span<double> gy, std::span<double> work, int32_t& nx, int32_t& ny,
            int32_t& status);
// Lays the cells of the pass (layer 0: the selected cells) over the grid:
// nodes inside a cell become kEmpty with the cell's refinement as node
// code, the rest kOutside with kNoCell (kTwoRefinements where cells of two
// refinements of one layer meet).
void ISORAY(std::span<const float> values, std::span<const CellRecord> cells, std::span<const CellGeometry> geometry,
            int32_t layer, std::span<const double> gx, std::span<const double> gy, std::span<float> nodeValues,
            std::span<int32_t> nodeCodes, const LayerSelection& selection, int32_t& status);
// The same with the cells' boxes on the grid (CONTOURGRID::cellBoxes) or
// none.
void ISORAY(std::span<const float> values, std::span<const CellRecord> cells, std::span<const CellGeometry> geometry,
            int32_t layer, std::span<const double> gx, std::span<const double> gy, std::span<float> nodeValues,
            std::span<int32_t> nodeCodes, const LayerSelection& selection,
            std::span<const CONTOURGRID::CellBox> boxes, int32_t& status);
// The model extent and the highest refinement, column, row and layer of
// the topology table (14 reals per cell).
void ISOMAX(std::span<const float> topology, int32_t& maxRefinement, int32_t& maxColumn, int32_t& maxRow,
            int32_t& maxLayer, double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status);
// Bilinear value of the grid at (x, y); false when the point lies outside
// the grid or a corner of its cell has no value.
bool sampleContourGrid(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes,
                       double x, double y, float& value);
// Raster exports of the grid, resampled on a regular raster over its
// extent: ArcView ASCII grid (cell size), the binary grid (12 real*4 header
// words: ncols, nrows, x and y of the lower-left corner, cell size, -9999,
// then the rows from the top) and the Surfer ASCII grid ("DSAA", node
// based, spacings dx and dy, 0 for 250 nodes along the longer side).
void ISOGRDA(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, double cellSize, int32_t& status);
void ISOGRDB(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, double cellSize, int32_t& status);
void ISOGRD(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, double dx, double dy, int32_t& status);
// A regular raster over an extent: 250 lines along the longer side, at
// least 10 on each, fewer while columns x rows exceed the budget; dx = dy =
// 0 when both fell below 10.
void GETSURFER(double xmin, double xmax, double& dx, double ymin, double ymax, double& dy, int32_t code,
               int32_t& codeOut, int32_t budget);
// The line counts of a 10 m raster over the extent.
void GETGRID(double xmin, double xmax, double ymin, double ymax, int32_t& columns, int32_t& rows);

// ===========================================================================
// Node values.

// The cell records and cell geometry of the topology table (the geometry
// from the grid lines of the global grid and the refinements).
void ISOTOPO(std::span<const float> topology, std::span<CellRecord> cells, std::span<CellGeometry> geometry,
             int32_t& status);
// Puts the value of every selected cell of the job (its cell values,
// cells, geometry and selection) on the node of its grid at the cell's
// centre, fills the empty nodes (ISOINT, cut by the job's faults), redoes
// the nodes along the cell edges (ISOINTER) and stores the cell values it
// used as "isodat" (4 doubles each, as the tool box stores it: x, y, value,
// width). Writes the job's node values (nx ny of them); the neighbour lists
// are the job's. scattered: room for 4 reals per cell.
void ISOWRT(const ContourJobData& job, std::span<float> scattered, bool extrapolate, int32_t& status);
// Makes the nodes on the sides of every cell of the pass vary linearly
// between its corners and side midpoints.
void ISOINTER(int32_t layer, std::span<const double> gx, std::span<const double> gy,
              std::span<const CellRecord> cells, std::span<const CellGeometry> geometry, std::span<float> nodeValues,
              std::span<const int32_t> nodeCodes, float minThickness, int32_t& status);
// The same with the cells' boxes on the grid (CONTOURGRID::cellBoxes) or
// none.
void ISOINTER(int32_t layer, std::span<const double> gx, std::span<const double> gy,
              std::span<const CellRecord> cells, std::span<const CellGeometry> geometry, std::span<float> nodeValues,
              std::span<const int32_t> nodeCodes, float minThickness, std::span<const CONTOURGRID::CellBox> boxes,
              int32_t& status);
// Fills the empty nodes: straight lines along rows and columns, then a
// discrete Laplace equation (faults cut its links), solved by conjugate
// gradients (by the multigrid solver for more than 100,000,000 nodes).
void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> faultX, std::span<const uint8_t> faultY,
            std::span<const int32_t> nodeCodes, bool extrapolate, int32_t& status);
// The same with the node count above which the multigrid solver takes over.
void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> faultX, std::span<const uint8_t> faultY,
            std::span<const int32_t> nodeCodes, bool extrapolate, int64_t multigridNodes, int32_t& status);

// ===========================================================================
// Faults as barriers.

// Clears the fault flags and sets those of the grid edges that the lines
// of the fault file "<geoout>/isoline/<code><layer>.sto" cross (code: the
// first four letters of the project code, lower case; layer two digits).
void ISOSTOER(std::span<uint8_t> faultX, std::span<uint8_t> faultY, std::span<const double> gx,
              std::span<const double> gy, int32_t layer, std::span<double> px, std::span<double> py,
              int32_t& status);
// The faulted faces of the selected cells (a factor of "pavsto" below 1
// and at most threshold): kept as face lines to be drawn (draw) and set as
// barriers (barriers).
// The fault factors: each volume's entries ("divindst") and the factors
// of its faces ("pavsto", indexed by "pavindst").
struct FaultFactors {
    std::span<const int32_t> divindst;
    std::span<const float> pavsto;
    std::span<const int32_t> pavindst;
};
void ISOSTOXY(std::span<uint8_t> faultX, std::span<uint8_t> faultY, std::span<const double> gx,
              std::span<const double> gy, const LayerSelection& selection, std::span<const CellRecord> cells,
              std::span<const CellGeometry> geometry, float threshold, bool draw, bool barriers,
              const FaultFactors& factors, int32_t& status);
// Appends the kept fault lines to "jso.lin" of the folder of file.
void ISOSTOXYD(std::string_view file, bool draw, int32_t colour, int32_t& status);
// Whether the polyline cuts the grid row edge (x1, y0) - (x2, y0), or the
// column edge (x0, y1) - (x0, y2); the polyline is also tried shifted by a
// quarter of the edge length both ways along the edge.
bool SCHNITTX(double x1, double x2, double y0, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys);
bool SCHNITTY(double x0, double y1, double y2, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys);

// ===========================================================================
// Drawing.

// Levels and their colours and line codes.
struct LevelTables {
    std::vector<float> levels;                       // in drawing order, at most 500
    std::vector<std::array<float, 2>> colourZones;   // (value, colour)
    std::vector<std::array<float, 2>> lineTypes;     // (value, line code)
    bool noLevel = false;  // lowest and highest both 0 without a level file, or a count of 0
};
// The levels of a map: from the level file "<m4><NN>.lvl" (else
// "<model>.lvl") of the folder "isoline", else from lowest, highest and
// step (rounded by GEOSCA when step is 0); the colour zones and line codes
// from the ".czn" and ".ltp" files of the same name.
void GETWERT(float& lowest, float& highest, float& step, int32_t defaultColour, int32_t widthIndex,
             LevelTables& tables, int32_t levelFileNumber, int32_t& status);
// Reads a number list file (numbers separated by blanks, ":" or tabs) into
// numbers (count in: the capacity; out: the numbers read); up to five
// files stay cached for the run. A missing file is created empty.
void ISORD(std::string_view file, std::span<float> numbers, int32_t& count, int32_t& status);
// The drawing step of a job: frame, iso-areas, contour lines, arrows,
// overlays and faults into the layer files of the temporary folder, then
// the layers gathered into the graphic block.
void ISOLINE(ContourJobData& job, bool heads, bool faultSwitch, int32_t& status);

// The work arrays of the tracing of one level.
struct TracingWork {
    std::span<uint8_t> freeNodes;  // nx ny: inside no contoured cell
    std::span<uint8_t> visited;    // nx ny: true until the cell of the centre node was handled
    std::span<int32_t> segmentX;   // 2 per segment: start and end x in millimetres from the first x line
    std::span<int32_t> segmentY;   // 2 per segment: the same for y
    int32_t segments = 0;
    std::span<double> pointX, pointY;  // kLinePoints each
    // The cells of the cell pass with the grid lines of their boxes, in
    // pass order, found at the first level of a job and kept for its other
    // levels (the boxes do not depend on the level); the job, cells and
    // grid they were found for.
    // With each box, whether it lies on the grid, and the lowest and highest
    // node values over it: a level not strictly between them crosses none
    // of its edges.
    struct PassCell {
        size_t cell = 0;
        int32_t i1 = 0, j1 = 0, ic = 0, jc = 0, i2 = 0, j2 = 0;
        bool onGrid = false;
        float lowest = 0.0f, highest = 0.0f;
    };
    std::vector<PassCell> passCells;
    // The same cells' lowest and highest node values, side by side, for
    // the test of every level; and whether another cell of the pass has
    // the same centre node (only then does a cell that the level does not
    // cross keep that cell from its centre).
    std::vector<float> passLowest, passHighest;
    std::vector<uint8_t> passSharedCentre;
    // The cells of the pass that a level crosses, or whose centre another
    // cell shares: 1 for each, made for every level.
    std::vector<uint8_t> passTaken;
    // The node values' blocks for moving the levels off them.
    CONTOURTRACE::NodeBlocks levelBlocks;
    // The visited flags that the last level cleared: the next level of the
    // same pass sets only these again.
    std::vector<size_t> visitedCleared;
    // The grid cells of the leftover pass, found with them.
    std::vector<CONTOURTRACE::GridCell> leftoverCells;
    const void* passJob = nullptr;
    size_t passCellCount = 0, passNx = 0, passNy = 0;
    const double* passGridX = nullptr;
    const double* passGridY = nullptr;
};
// Traces the contour lines of one level and writes them into the combined
// layer file: VALUE the level as given, colour, line type and width from
// the line code (a code of 10 or more: type code / 10, width code % 10).
void ISOLINXY(const ContourJobData& job, int32_t layer, TracingWork& work, float& level, int32_t colour,
              int32_t lineCode, bool& firstLevel, int32_t& status);
// The segments of the store chained into lines and written into the open
// line graphics file: a line begins at the first segment (in store order)
// whose start no remaining segment ends within 1 mm of (else at the first
// one) and goes on with the segment whose start lies nearest its end
// (|dx| + |dy| at most 5 mm); x1 and y1 the origin of the millimetre
// coordinates. A line of more points than the point buffers is written as
// several elements, each beginning where the one before ended.
void chainContourSegments(TracingWork& work, double x1, double y1, float value, int32_t colour, int32_t type,
                          int32_t width, int32_t& status);
// The segments of a level in one grid cell or cell quarter (its corner
// values lower left, lower right, upper left, upper right, its lower-left
// corner and size), relative to (x1, y1); skip: bottom, left, right, top
// edge may not be crossed (in and out).
void ISOVIER(float level, float threshold, const CONTOURTRACE::Cell& cell, double x1, double y1,
             std::array<int32_t, 4>& skip, TracingWork& work, int32_t& status);

// The raster of the iso-areas: 10 m cells over the extent (mode 0).
void ISOGMX(double x1, double x2, double y1, double y2, int32_t& nx2, int32_t& ny2, int32_t mode, int32_t& status);
// Writes one filled rectangle per raster cell whose value lies in the colour
// scale (zones: 4 reals per record: lower value, colour, pattern at the
// lower and at the upper value).
void ISOFAR(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, int32_t nx2, int32_t ny2, std::span<const float> zones, int32_t& status);

// Effective and remaining porosity of a conductivity kf (m/s).
void ISOKFN(float kf, float& ne, float& nr);
// The flow arrows of the selected cells into "jso.arr" beside file: a
// two-point line of line type 9 per cell along its velocity, labelled with
// the speed in m/d; vx, vy: work arrays of one value per cell.
void ISOARROW(std::string_view file, const ContourJobData& job, std::span<float> vx, std::span<float> vy,
              int32_t colour, int32_t kind, float length, float spacing, bool marked, int32_t& status);
