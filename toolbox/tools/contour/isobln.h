// Where the mapped aquifer exists, on a contour map (the hook isobln): the
// project's topography layer clipped to the map (".top" beside the
// blanking layer), the aquifer extent as lines along the contour grid where
// the aquifer ends (in the blanking layer "iso.bln") or, with a background
// colour, as its filled cells (".bls"), and the outline of the union of the
// empty cells (the aquifer there but dry) in the blanking layer.
//
// Beside it, ready for a caller (the contour map tool itself uses ISOBLN):
// the cell drawing on its own (ISOBGSHA, exactly what ISOBLN draws with a
// background colour), its variant that sizes every cell from the main-grid
// lines and refinement blocks of the saved run (ISOBGSHV), and the extent
// of several stored maps at once (ISOBLNV).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/contours/contour_grid.h"
#include "isogrid.h"

namespace GEOISOL {

// The arguments of ISOBLN (and of the cell drawings ISOBGSHA, ISOBGSHV,
// which read the cells, the window, the layer name, the cell marks and the
// colour from it).
struct IsoblnArguments {
    // The cell list: key records and geometry records, one per cell.
    std::span<const CellRecord> keys;
    std::span<const CellGeometry> geometry;
    // The map's layer; 0 is the map of layer 0 (its cells the records with
    // a negative layer word).
    int32_t mapLayer = 0;
    // The layer selection of the map; none selects nothing.
    const LayerTable* layerSelection = nullptr;
    // The map window.
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    // The contour grid: node values and node refinement numbers (nx by ny,
    // i fastest) on the x and y grid lines.
    std::span<float> nodeValues;
    int32_t nx = 0, ny = 0;
    std::span<int32_t> nodeRefinements;
    std::span<const double> xLines, yLines;
    // Point buffers for the copy of the topography layer.
    std::span<double> xBuffer, yBuffer;
    // The blanking work layer ("<work folder>iso.bln"): its last three
    // characters replaced by "top" name the topography layer, its last one
    // by "s" the cell layer.
    std::string_view blankingLayer;
    // Cell marks (work): one entry per (refinement 0..refinementMax, column
    // 1..columnMax, row 1..rowMax), the refinement varying fastest.
    std::span<float> cellMarks;
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0;
    // 1 or more: the extent drawn as cells in this colour.
    int32_t backgroundColour = 0;
};

// The outlines' segment lists grow as the grid needs (the point buffers
// serve the copy of the topography); memory running out is GEOISOL 10.
// Status 0, else positive after its message with "isobln" on the traceback.
void ISOBLN(const IsoblnArguments& a, int32_t& status);

// The aquifer's cells of the map in the background colour, into the cell
// layer: a cell list with records of layer 0 (negative layer words) draws
// each main-grid or refinement cell once, sized from the saved run's
// main-grid lines and refinement blocks (isomax.h); otherwise every
// selected cell thicker than 0.011, sized by its geometry record. Cells
// overlapping the window, after one layer element. Status 0, else positive
// after the writer's message with "isobgsha" on the traceback.
void ISOBGSHA(const IsoblnArguments& a, int32_t& status);

// The cells of the selected layers (records with a packed key skipped),
// each cell once, all sized from the main-grid lines and refinement blocks;
// the cell marks span refinements 0 to a.refinementMax and the largest
// column and row counts of the main grid and those refinements (the
// caller's a.columnMax and a.rowMax play no part). Area elements of pen 5. Status as ISOBGSHA, "isobgshv".
void ISOBGSHV(const IsoblnArguments& a, int32_t& status);

// The arguments of ISOBLNV.
struct IsoblnvArguments {
    std::span<const CellRecord> keys;
    std::span<const CellGeometry> geometry;
    const LayerTable* layerSelection = nullptr;
    // The number of stored maps in "isow" and "isollupe".
    int32_t mapCount = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    int32_t nx = 0, ny = 0;
    std::span<const double> xLines, yLines;
    std::span<double> xBuffer, yBuffer;
    // The most segments the outline may have (message GEOISOL 110 beyond).
    int32_t capacity = 32767;
    std::string_view blankingLayer;
    std::span<float> cellMarks;
    int32_t backgroundColour = 0;
};

// The aquifer extent of the union of the stored maps' valued areas (a node
// is blanked only when no stored map gives it a value; nodes inside a pit
// or lake outline of any map count as valued), as lines in whole
// coordinate units under the extent's layer element (written also when
// there is no line), or with a background colour the cells of ISOBGSHV.
// No empty-aquifer outline. Missing or misshapen "isow" / "isollupe": the
// work area's message. Status 0, else positive after its message with
// "isoblnv" on the traceback.
void ISOBLNV(const IsoblnvArguments& a, int32_t& status);

}  // namespace GEOISOL
