// The boundary, well and lake layers of a contour map and the blanking of
// open-pit-mine areas in its contour grid (the hook isoreb).
//
// From the saved boundary array (4 values a column): boundary labels
// (3 columns, "rand" in the fourth value: layer, x, y; layer, head, flow;
// the node name) and wells (2 columns: layer, x, y, well value; rate and
// the 12-character name) of the map's layers go into "iso.peg" of the
// temporary folder (head maps of an output time only), the wells also into
// the well table; the boundary gauges (1 column, second value 0: layer, 0,
// node number, value) into the named array "randpeg". Then the active pit
// lakes' outlines are kept current, the contour grid's nodes inside a
// lake's pit contour (above the water: emptied with mark -1) and inside its
// outline (the water level, mark 99 + lake) are marked, and the outlines
// and lake labels go into the lake layer (when it does not exist yet).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "isogrid.h"

namespace GEOISOL {

// One well of the map: name (12 characters), position, well value less the
// output height offset, rate and the number of its group's first entry (0
// for a well of no group). The table grows as the map needs.
struct WellEntry {
    std::string name;
    float x = 0.0f, y = 0.0f, value = 0.0f, rate = 0.0f, group = 0.0f;
};
struct WellTable {
    std::vector<WellEntry> wells;
    // The blanking question of the run: asked once, its answer kept.
    bool firstCall = true;
    bool blank = false;
};
extern WellTable WELL_TABLE;
void resetWellTable();

// The arguments of ISOREB.
struct IsorebArguments {
    // The saved boundary array (8 characters).
    std::string_view arrayName;
    // The layer of a map of one layer, 0 otherwise.
    int32_t mapLayer = 0;
    // The contour grid: x and y grid lines, node refinement numbers and
    // node values (nx by ny, i fastest; in and out).
    std::span<const double> xLines, yLines;
    int32_t nx = 0, ny = 0;
    std::span<int32_t> nodeRefinements;
    std::span<float> nodeValues;
    // Point buffers of each element read.
    std::span<double> xBuffer, yBuffer;
    // The lake layer file.
    std::string_view lakeLayerFile;
    // The head map of an output time.
    bool outputTime = false;
    // The layer selection of the map; none selects nothing.
    const LayerTable* layerSelection = nullptr;
    // Lake types from the theme layer list (model layer numbers).
    bool themeFlag = false;
    std::span<const int32_t> themeLayers;
};

// boundaryLayerWritten: anything went into "iso.peg". With more than five
// lakes the marking pass shows the progress display "Lake <name>".
void ISOREB(const IsorebArguments& arguments, bool& boundaryLayerWritten, int32_t& status);

}  // namespace GEOISOL
