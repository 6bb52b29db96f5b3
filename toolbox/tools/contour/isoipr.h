// The contour pipeline of the contour map tool: ISOIPR turns one result
// field of a saved run (alone, or minus a second field) into one contour
// map. It sets the field up (subject, values, unit, options, reference
// height, difference, groundwater-free elements), fills the element key
// and geometry tables, chooses the elements of the map (by aquifer layer
// or by theme), and runs one pass over the contouring steps, each in its
// own work-area block: blanking set-up, grid lines, node coverage, gauges
// and pit lakes, perturbation lines, node values, layer blanking, path
// lines, the contour construction with its display, and the save and
// export stage.
//
// Topology: one row of 12 single-precision reals per element (isogrid.h).
// Special element values: -1e38 blank, -1.70141e38 dry density, +1e38 dry
// head (dry_areas_on). An element thinner than 0.011 is absent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/contours/contour_grid.h"
#include "isogrid.h"
#include "toolbox/dialog/isolinecfg.h"

namespace GEOISOL {

// The arguments of the contour pipeline, in the order of its argument
// list (the selection mode and the status are its own arguments):
//  1 fieldName     the named array to contour; its first characters choose
//                  the subject ("h_", "hc", "hm", "hq", "hw" heads; "ho",
//                  "he" limited heads; "zu", "zo", "zs" bottoms and tops;
//                  "pavgel" ground level; "r" densities; "rp" their
//                  negative logarithm; "q" volume flows)
//  2 secondName    the field to subtract; blank for a single field
//  3 tag           two characters handed to the construction
//  4-7             map extent xmin, xmax, ymin, ymax
//  8 topology      12 x n reals (work; holds "topology" on return)
//  9 values        n reals: the element values (output)
// 10 companion     n reals (work)
// 11, 12           x-line array and its capacity
// 13, 14           y-line array and its capacity
// 15 keyGrid       (refinementMax + 1) x columnMax x rowMax reals (work)
// 16-19            largest refinement number, column, row and layer
// 20 mainLayers    layer count of the main grid
// 21-23            two work arrays and their length, handed on
// 25 bareName      the bare name of the saved result (32 characters)
struct PipelineArguments {
    std::string_view fieldName, secondName, tag;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::span<float> topology, values, companion;
    std::span<double> xlines;
    int32_t xCapacity = 0;
    std::span<double> ylines;
    int32_t yCapacity = 0;
    std::span<float> keyGrid;
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0, layerMax = 0, mainLayers = 0;
    std::span<double> work1, work2;
    int32_t workLength = 0;
    std::string_view bareName;
};

// The contour pipeline on the arguments a. selectionMode: 1 aquifer
// layers, 2 themes, other: no map (in/out: becomes 2 when the layer dialog
// is cancelled). status: 0 on success and when the map is abandoned
// without error; positive after an error ("isoipr" traced).
void ISOIPR(const PipelineArguments& a, int32_t& selectionMode, int32_t& status);

// The subject of a field by the first characters of its name (argument 1
// above): 1 heads, 2 and 20 limited heads, 3 to 5 bottoms and tops, 6
// ground level, 7 densities, 8 their negative logarithm, 9 volume flows;
// 0 when the name begins with none of the prefixes (kFieldPrefixes, as
// the messages list them).
int32_t fieldSubject(std::string_view name);
inline constexpr const char* kFieldPrefixes = "h_ hc hm hq hw ho he zu zo zs pavgel r q";

// Everything one pass hands to the contour construction and to the save
// and export stage. The spans point into the pipeline's module arrays and
// the pass's work-area chunks; they are valid during the call only.
struct PassState {
    // The pipeline's arguments 1 to 7, 15 to 18 and 21 to 23.
    std::string fieldName, secondName, tag;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::span<float> keyGrid;
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0;
    std::span<double> work1, work2;
    int32_t workLength = 0;
    // The field: its values per element, its unit, the contour options.
    std::span<float> values;
    std::string unit;
    const OPTDLG::IsolineSettings* options = nullptr;
    bool headMap = false;
    int32_t densityComponent = 0;
    float valueFactor = 1.0f;
    // Filter wells plus boundary points of the gauge layer (0 when no
    // gauges were written).
    int32_t gaugeSum = 0;
    // The element tables and the contour grid of the map.
    std::span<const CellRecord> keys;
    std::span<const CellGeometry> geometry;
    std::span<float> nodeValues;
    std::span<int32_t> nodeMarks;
    int32_t nx = 0, ny = 0;
    std::span<double> xlines, ylines;  // the first nx and ny lines
    std::span<uint8_t> perturbX, perturbY;
    // The selection: layer of the pass (0 marked elements), layer table,
    // dry-area switch and chosen layer (0 after a range or themes).
    int32_t layerSelector = 0;
    const LayerTable* layers = nullptr;
    bool dryAreaSwitch = false;
    int32_t chosenLayer = 0;
    bool themesPresent = false;
    bool descending = false;
    int32_t firstLayer = 0, lastLayer = 0;
    bool perturbationsDrawn = false;
    // The two point chunks of 32767 words of the pass.
    std::span<double> chunk1, chunk2;
    // The temporary layer path as the pass left it: "iso.bln" when the
    // layer blanking ran, else "iso.res".
    std::string layerPath;
};

}  // namespace GEOISOL
