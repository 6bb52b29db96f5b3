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

#include "foundation/contours/contour_grid.h"
#include "geoisol_services.h"
#include "isogrid.h"

namespace GEOISOL {

// The map of one pass of the pipeline (isoipr.h): its field (unit,
// values, name, river code in tag, density component, value factor, head
// map), its element tables (keys: a negative layer marks an element), its
// contour grid (node values in and out, marks, lines, perturbation flags),
// its layers (selector, layer table, dry-area switch and chosen layer,
// themes, stack order, the drawn perturbations), its gauge sum and the
// contour options (pass.options); work1, work2 and workLength go unchanged
// to the display (label arrays and their capacity). lineColour and areasOn
// start as the caller's and come back as the map used them (the level
// dialog may change the colour; a fill-zone file that is not chosen turns
// the areas off). status: 0 success, -1 no contour level (nothing
// written), positive after an error ("isoline" on the traceback); a pass
// without options or layer table is status 1.
void ISOLINE(const PassState& pass, int32_t& lineColour, bool& areasOn, int32_t& status);



// The protection-target table of a map (file sz<rest>.txt in the folder
// result of geosav): asks once per program run for the decimal separator.
// GEOISOL 30 with the file name on a failed write ("isoschu").
void ISOSCHU(std::string_view fieldName, std::span<const ProtectionTarget> targets, int32_t& status);

// Pieces of the construction that the tests reach directly.
namespace ISOLINE_DETAIL {
// The fill-zone file name of a pass: <code>.czs, or for a layer selector
// other than 0 the whole code and the selector in two digits, three from
// layer 100 on (two projects that begin alike never share a file).
std::string fillZoneName(std::string_view projectCode, int32_t layerSelector);
// The name of the protection-target table (without folder).
std::string protectionTableName(std::string_view fieldName);
// One line of the protection-target table: the name, the head (8.2), the
// admissible head (12.2) and their difference (9.2), each number after at
// least one blank, with fewer decimals where it does not fit, then whole.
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
