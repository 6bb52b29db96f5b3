// The contour construction of one map (ISOLINE): from the node values of a
// contour grid to the layers of the map and its display. It settles the
// value range and the levels (level dialog, or the unattended level step in
// command-line mode), writes the main layer file iso.lin in the temporary
// folder (frame, filled areas from the project's fill-zone file, contour
// lines level by level, the analytical solution of a verification project),
// lets the overlays write their layers (flow arrows, gauges, rivers: the
// hooks of overlayServices()), writes the protection-target table, appends
// the perturbation lines and shows the map.
//
// Comparison pass 2 writes the map without showing it; pass 3 appends its
// lines to the same iso.lin as compare lines and shows both.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contour_grid.h"
#include "geoisol_services.h"
#include "isogrid.h"

namespace GEOISOL {

// The arguments in the order the pipeline passes them; in/out where a
// reference is not const. elementKeys: the element key table (a negative
// layer marks an element); elementGeometry: the element geometry table;
// layerTable: the layers of the pass. display1 to
// display3 go unchanged to the display (label arrays and their capacity).
// dryAreaSwitch: (dry-area switch, chosen layer). status: 0 success, -1 no
// contour level (nothing written), positive after an error ("isoline" on
// the traceback).
void ISOLINE(std::string_view fieldUnit, std::span<const CellRecord> elementKeys,
             std::span<const CellGeometry> elementGeometry,
             std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const int32_t> nodeMarks,
             std::span<const double> xlines, std::span<const double> ylines, int32_t layerSelector,
             std::span<const uint8_t> perturbationFlagsX, std::span<const uint8_t> perturbationFlagsY,
             std::span<const float> elementValues, bool headMap, int32_t gaugeSum, std::string_view fieldName,
             std::string_view riverCode, int32_t densityComponent, const LayerTable& layerTable,
             float valueFactor, std::span<double> display1, std::span<double> display2, int32_t display3,
             int32_t& lineColour, int32_t arrowColour, const std::array<int32_t, 2>& dryAreaSwitch,
             int32_t lineWidthIndex, bool measuredValuesOn, bool databaseOn, float gaugeInterval,
             float gaugeTolerance, bool selectedRiversOn, bool allRiversOn, float arrowLength, float arrowSpacing,
             bool topographyOn, bool labelsLegendOn, bool linesOn, bool& areasOn, bool themesPresent,
             int32_t velocityKind, bool descendingFlag, int32_t firstMapLayer, int32_t lastMapLayer,
             bool perturbationsDrawn, int32_t perturbationColour, bool gaugesWithoutValueOn, int32_t& status);



// The protection-target table of a map (file sz<rest>.txt in the folder
// result of geosav): asks once per program run for the decimal separator.
// GEOISOL 30 with the file name on a failed write ("isoschu").
void ISOSCHU(std::string_view fieldName, std::span<const ProtectionTarget> targets, int32_t& status);

// Pieces of the construction that the tests reach directly.
namespace ISOLINE_DETAIL {
// The fill-zone file name of a pass: <code>.czs, or for a layer selector
// other than 0 the whole code and the selector in two digits (two projects
// that begin alike never share a file).
std::string fillZoneName(std::string_view projectCode, int32_t layerSelector);
// The name of the protection-target table (without folder).
std::string protectionTableName(std::string_view fieldName);
// One line of the protection-target table.
std::string protectionLine(const ProtectionTarget& target, bool decimalComma);
// The verification date of a field name (dd.mm.yyyy).
std::string verificationDate(std::string_view fieldName);
// The conductivity and storage values of dlong.txt (defaults 25 and 0.2).
void readDlong(std::string_view file, float& k, float& s);
}  // namespace ISOLINE_DETAIL

// The graphic block that the display fills (isoxgraf, isoygraf): defined
// with 1 000 000 slots when it is not there yet.
bool graphicBlockThere(int32_t& status);

}  // namespace GEOISOL

namespace GEOISOL {

// The construction and the save stage of one pass of the pipeline, from
// what the pass holds (the pipeline calls them unless a test put its own
// into toolServices()).
void constructionPass(PassState& pass, int32_t& status);
void savePass(PassState& pass, int32_t& status);

// The graphic block that the display fills (isoxgraf, isoygraf): defined
// with 1 000 000 slots when it is not there yet.
bool graphicBlockThere(int32_t& status);

}  // namespace GEOISOL
