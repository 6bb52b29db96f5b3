// The stage of the contour pipeline after the display of a map: the map
// stored as a graphic file (or exported through the save dialog as a point
// list ".dat", a grid ".grd" or onto the points of a dBase table ".dbf"),
// shown again on request; in command-line mode, instead, one grid written
// directly as grid.cfg beside the temporary folder describes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/contours/contour_grid.h"
#include "isogrid.h"

namespace GEOISOL {

// What the pass hands to the stage.
struct MapHandOver {
    std::string_view fieldName;               // the pipeline's argument 1
    std::string_view secondName;              // argument 2: blank for a single field
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // arguments 4 to 7
    std::span<double> display1, display2;     // arguments 21 and 22 (label arrays)
    int32_t display3 = 0;                     // argument 23
    std::span<const float> nodeValues;        // nx by ny
    std::span<const int32_t> nodeMarks;       // nx by ny
    int32_t nx = 0, ny = 0;
    std::span<const double> xlines, ylines;
    std::span<const CellRecord> elementKeys;
    std::span<const CellGeometry> elementGeometry;
    const LayerTable* layerTable = nullptr;
    bool descending = false;
    int32_t chosenLayer = 0;
    std::span<double> chunk1, chunk2;         // two point chunks of 32767 words
    std::string_view layerPath;               // path of iso.bln (or iso.res) in the temporary folder
};

// Runs the stage: the save loop after the display, or the grid export in
// command-line mode (the row of the map series in ISOLINE_STATE.seriesRow).
// status 0, or positive after an error with "isoipr" on the traceback.
void ISOIPRSAVE(const MapHandOver& map, int32_t& status);

// Pieces of the stage that the tests reach directly.
namespace ISOSAVE_DETAIL {
// The name of the stored graphic (16 characters, blank-padded): the stem
// of ISONAME (isoname.h), a layer outside the 1 to 127 of the cell index
// taken as none.
std::string graphicName(std::string_view fieldName, std::string_view secondName, int32_t chosenLayer);
// The name of the grid of command-line mode (without extension).
std::string commandLineGridName(std::string_view mapName, std::string_view fieldName, std::span<const int32_t> layers,
                                std::span<const int32_t> themes);
// grid.cfg beside the temporary folder of a layer path.
std::string gridSettingsPath(std::string_view layerPath);
// Grid type and cell sizes from grid.cfg (type 3 and 0 without it).
void gridSettings(std::string_view file, int32_t& type, double& cell, double& cell2);
// Half the smaller width of the first main-grid element, 0 without one.
double gridCellSize(std::span<const CellRecord> elementKeys, std::span<const CellGeometry> elementGeometry);
}  // namespace ISOSAVE_DETAIL

}  // namespace GEOISOL
