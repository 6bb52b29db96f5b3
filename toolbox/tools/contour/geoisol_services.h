// The services that the contour map tool takes from subsystems above or
// beside it: the overlay and blanking steps of a contour map, the limits
// dialog, the point list, the cross-section view and its trace, the
// topology conversion and the project control table, and, while they are
// not linked in, the contour construction and the save and export stage
// of the contour pipeline.
//
// Each service is a function pointer in one of two records; the subsystem
// that provides it fills it at start-up (its install()). An empty field has
// a fallback, documented at the field:
//   - an overlay step is skipped and its layer left out of the map;
//   - a dialog takes its preset;
//   - a service the user asked for explicitly (the section view) shows a
//     catalog message that it is not available, and the pass goes on.
// Tests fill the fields with recorders and empty them again with
// resetGeoisolServices().
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/contours/contour_grid.h"
#include "isoarrow.h"
#include "isobln.h"
#include "isodatm.h"
#include "isodemo.h"
#include "isogrid.h"
#include "isoreb.h"
#include "isorwalk.h"
#include "isowalk.h"

namespace GEOISOL {

struct PassState;  // isoipr.h: everything one pass of ISOIPR hands on

// One protection target as the gauge overlay collects it: its name (16
// characters), the computed head and the highest admissible head.
struct ProtectionTarget {
    std::string name;
    float head = 0.0f;
    float admissible = 0.0f;
};

// The arguments of the gauge layer (isopew, isopewi).
struct IsopewArguments {
    // The shown result per map cell (5e37 or more in magnitude: no value)
    // and the cells' key records.
    std::span<const float> cellValues;
    std::span<const CellRecord> keys;
    // The layer selection of the map; none selects nothing.
    const LayerTable* layerSelection = nullptr;
    // Heads ("pasci"), else concentrations ("masci") of the component.
    bool headsSwitch = true;
    int32_t component = 0;
    // The saved result shown (8 characters: kind and time label).
    std::string_view resultName;
    // Applied to measured concentrations.
    float unitFactor = 1.0f;
    // The map's lowest contour level (1e38: none).
    float lowestLevel = 1e38f;
    // The groundwater-free options (GWL, MGWL) of a head map.
    std::array<int32_t, 2> groundwaterFree{};
    bool showMeasured = false;
    bool database = false;
    // The observation wells' time window (years) and tolerance (metres).
    float timeWindow = 1.0f;
    float tolerance = 0.5f;
    // Gauges without a measurement in the window drawn too.
    bool includeUnmeasured = false;
};

// The overlay and blanking steps of a contour map. Chunks are point chunks
// of 32767 8-byte words; the layer table is the pass's.
struct OverlayServices {
    // Blanking set-up: lakes configuration per theme, pit-lake and
    // boundary files. continueFlag false: the user declined to go on (the
    // map ends without error). Empty: continueFlag stays true.
    void (*isorebrd)(std::string_view gaugeArray, int32_t layerSelector, std::span<double> chunk1,
                     std::span<double> chunk2, const LayerTable& layers, std::string_view bareName,
                     bool themesPresent, std::span<const int32_t> themes, bool& continueFlag,
                     int32_t& status) = nullptr;
    // Gauges (filter wells, boundary conditions) and pit-lake contours
    // into the layer file resPath ("iso.res"); leaves the filter-well and
    // boundary-point counts in GEOISOL_LAKES. Empty: no gauges written,
    // the counts stay 0.
    void (*isoreb)(const IsorebArguments& arguments, bool& gaugesWritten, int32_t& status) = nullptr;
    // Layer blanking where the aquifer layer is absent, layer "iso.bln".
    // Empty: no blanking, the layer left out.
    void (*isobln)(const IsoblnArguments& arguments, int32_t& status) = nullptr;
    // Path lines of the selected layers into "iso.wlk". Empty: the layer
    // left out.
    void (*isowalk)(const IsowalkArguments& arguments, int32_t& status) = nullptr;
    // Random-walk particles of the selected layers into "iso.wlk". Empty:
    // the layer left out.
    void (*isorwalk)(const IsorwalkArguments& arguments, int32_t& status) = nullptr;
    // The construction's overlays (flow arrows, gauges, rivers, the
    // analytical solution of a verification project). Empty: the layer is
    // left out and the map goes on; the gauge hooks leave the list of
    // protection targets empty then.
    // Flow arrows into the layer file with its last three characters
    // replaced by "arr" (the velocity buffers: max(32767, n) values each).
    void (*isoarrow)(const IsoarrowArguments& arguments, int32_t& status) = nullptr;
    // The gauge layer iso.peg (isopewi: the variant of a map over themes,
    // which takes the key table in the place of the layer table); collects
    // the map's protection targets.
    using GaugeLayer = void (*)(const IsopewArguments& arguments, int32_t& gaugeSum,
                                std::vector<ProtectionTarget>& targets, int32_t& status);
    GaugeLayer isopew = nullptr;
    GaugeLayer isopewi = nullptr;
    // The river layer (added to iso.peg).
    void (*isopegfl)(std::string_view fieldName, std::string_view riverCode, std::span<const CellRecord> keys,
                     std::span<const CellGeometry> geometry, const LayerTable& layers, bool selectedRivers,
                     bool allRivers, int32_t& status) = nullptr;
    // Asks whether to compare with the analytical solution and appends its
    // layer to the open layer file.
    void (*isodemo)(const IsodemoArguments& arguments, int32_t& status) = nullptr;
};

// Services of the contour map tool outside the overlays.
struct ToolServices {
    // The contour construction of one pass: levels, iso.lin, overlays and
    // the display. Empty: the built construction (constructionPass,
    // isoline.h).
    void (*contourConstruction)(PassState& pass, int32_t& status) = nullptr;
    // The save and export stage after the display (dialogs, or in
    // command-line mode the direct grid export). Empty: the built stage
    // (savePass, isoline.h).
    void (*saveAndExport)(PassState& pass, int32_t& status) = nullptr;
    // The cross-section view of a field along a trace. Empty: the
    // "not available" message, no section.
    void (*geocut)(std::string_view fieldName, std::string_view traceName, std::span<const double> traceX,
                   std::span<const double> traceY, int32_t pointCount, int32_t& status) = nullptr;
    // A section trace from a ".cut" file or two picked points. Empty: no
    // trace (pointCount 0).
    void (*isopcut)(double xmin, double xmax, double ymin, double ymax, std::span<double> traceX,
                    std::span<double> traceY, int32_t& pointCount, std::string& traceName,
                    int32_t& status) = nullptr;
    // Converts a 14-column "topology" into 12 columns ("divzmn",
    // "pavgel"). Empty: the topology is taken as it is.
    void (*topo1412)(int32_t& status) = nullptr;
    // The model time unit and the simulated period of the project control
    // table. Empty: unit code 4 (days), letter "d"; period 0 to 0.
    void (*timeUnit)(int32_t& code, std::string& letter, int32_t& status) = nullptr;
    void (*simRunTime)(double& start, double& end, int32_t& status) = nullptr;
    // The date of model time 0 of a run with dates (CONTRLFILE). Empty:
    // the path lines' dates come from their time labels alone.
    void (*referenceDate)(double& date, int32_t& status) = nullptr;
    // The point list of a map's node values (save stage, ".dat"). Empty:
    // GEOISOL 190 ("not available"), nothing written, the save dialog
    // comes back.
    void (*isoasdat)(const IsoasdatArguments& arguments, int32_t& status) = nullptr;
};

OverlayServices& overlayServices();
ToolServices& toolServices();
// Empties both records.
void resetGeoisolServices();

// The counts that the gauge layer leaves for the pipeline (filter wells
// and boundary points) and the theme count the pipeline leaves for the
// lakes configuration, with the main grid's layer count.
struct LakesShared {
    int32_t themeCount = 0;
    // Layers of the main grid of the map (the columns of "seen.cfg").
    int32_t mainLayers = 0;
    int32_t filterWells = 0;
    int32_t boundaryPoints = 0;
};
extern LakesShared GEOISOL_LAKES;

}  // namespace GEOISOL
