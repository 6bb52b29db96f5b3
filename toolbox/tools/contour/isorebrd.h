// The residual pit lakes of one contour map: the lakes of the map's saved
// boundary array that the lake configuration declares present in the map's
// layers and whose pit contour comes within 500 m of the map, with their
// levels in the lake table, each with a lake outline file current for its
// level (rebuilt by ISORECON from the pit's triangulation when its level
// moved by 0.1 m or more).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "isogrid.h"

namespace GEOISOL {

// One lake of the lake table: its name (3 characters and a blank, blank for
// a lake number without lake), its level rounded to 0.1 m (-1e38 when not
// active) and its active flag (1 or 0).
struct LakeRecord {
    std::string name = "    ";
    float level = -1e38f;
    float active = 0.0f;
};
// The lake table of the current map: lake k at index k - 1 (its number in
// the lake name list), and the highest lake number of the map's lakes.
struct LakeTable {
    std::array<LakeRecord, 250> lakes{};
    int32_t highest = 0;
    // Missing pit contours asked about in the program run.
    int32_t missingAsked = 0;
};
extern LakeTable LAKE_TABLE;
void resetLakeTable();

// The lakes of the map (the hook isorebrd): gaugeArray the saved boundary
// array, layer the map's layer (0 for several layers: the layer table's
// selected layers of the main grid decide, or with themes the theme
// columns), chunk1 and chunk2 the point buffers of an element. Without the
// saved array the lake table is emptied (no lake of an earlier map stays).
// A missing configuration is offered to be created; "do not use" leaves
// the map without lakes. continueFlag false when the user gives the map up
// at a missing pit contour. Errors (GEOISOL 20, TALVERON 100, those of the
// readers and of ISORECON) with "isorebrd" on the traceback.
void ISOREBRD(std::string_view gaugeArray, int32_t layer, std::span<double> chunk1, std::span<double> chunk2,
              const LayerTable& layers, std::string_view mapName, bool themesPresent,
              std::span<const int32_t> themes, bool& continueFlag, int32_t& status);

// How a caller keeps a lake's outline current: its traceback name, whether
// an outline that does not close is tried again with 20 m and 50 m (and then
// reported as incorrect in a box), and the message of a Cancel in the
// choice of triangulation variants.
struct OutlineRules {
    std::string_view owner;
    bool retry = false;
    std::string_view cancelSection;
    int32_t cancelNumber = 0;
};
// Brings the outline "<out>isoline/<name>.blh" of the lake up to date for
// the level: kept when its level lies within 0.1 m, else rebuilt by
// ISORECON from the triangulation variant found under <out>result/ or
// <alternative>result/ (chosen from a list when there are several; a first
// record without both counts is a damaged file). x and y buffer the
// elements read. outlined false when no folder holds a triangulation: the
// information GEOISOL 640/641 names the places looked at, the map goes on
// without the lake. False after a message (GEOISOL 20, Cancel's message)
// or a failure of ISORECON, with rules.owner on the traceback.
bool keepOutlineCurrent(std::string_view name, float level, const std::string& out, const std::string& alternative,
                        const OutlineRules& rules, std::span<double> x, std::span<double> y, bool& outlined,
                        int32_t& status);

// The level of the first element of a lake outline file that carries one
// (above -5e37); false when none does. status after a read failure.
bool outlineLevel(const std::string& path, std::span<double> x, std::span<double> y, float& level,
                  int32_t& status);

}  // namespace GEOISOL
