// Contour levels: the dialog that asks for the range, the step and the
// level files (template 115/215), its unattended form, and the level,
// line-type and colour-zone files of the project's contour folder (the
// folder isoline of the folder that geoout names).
//
// Files (read by ISORD, isord.h): ".lvl" up to 500 levels in file order;
// ".ltp" up to 500 pairs of a level and a line value (a value of 11 or
// more is the line code itself, a value v below 11 gives the line code
// line colour + 11 v); ".czn" up to 500 pairs of a lower bound and a
// colour number. An odd number at the end of a pair file is ignored.
//
// Without a level file the levels run from the first to the last level by
// the step (more than 500 enlarge the step to give exactly 500; a level
// within 0.001 step of 0 is 0); first and last level both 0 give none.
// Without a line-type file each level gets the line code line colour + 11;
// without a colour-zone file there is one zone (first level, zone colour).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/platform/plt_dialog.h"

namespace TLV {

constexpr int32_t kMaxLevels = 500;

// The levels and the two tables of a contour map.
struct LevelTables {
    std::vector<float> levels;
    std::vector<std::pair<float, float>> lineTypes;  // level, line code
    std::vector<std::pair<float, float>> zones;      // lower bound, colour number
};

// Asks for the levels of a map: subject names the level files (subject.lvl,
// else the project code's), title is shown in the group box. While the
// title skip request is set it asks nothing (the step from GEOSCA). An
// empty level list after the call means Cancel or no levels. status 0, or
// positive after a failure (geoout not resolved, a file that cannot be
// read, the file selector that cannot be shown: ORVANTIE 190) with
// "getwert" on the traceback.
void GETWERT(std::string_view subject, float& first, float& last, float& step, std::string_view title,
             int32_t zoneColour, int32_t lineColour, LevelTables& tables, int32_t& status);
// The same without dialog, file selector or message: the level file of
// the project prefix and the contour job's aquifer (LEVELDIALOG), else the
// project code's, with its .czn and .ltp. Traceback "getwertn".
void GETWERTN(float& first, float& last, float& step, int32_t zoneColour, int32_t lineColour, LevelTables& tables,
              int32_t& status);
// The dialog alone: range, step and the three file switches (written back
// after OK; all 0 and off after any other end; step 0 when it cannot be
// created).
void GETWERTE(float& first, float& last, float& step, std::string_view title, bool& levelFile, bool& lineFile,
              bool& zoneFile);
// A value range and a water level for a section through measured values
// (template 115; the upper value must lie above the lower one).
void GETZWERT(float& lower, float& upper, float& waterLevel);
// The routine of the three check boxes.
void GETWERTB(PLATFORM::Dialog& dialog, int32_t control);

// The contour folder of the project: "isoline" in the folder that geoout
// names, followed by the separator. False after FILENAME's failure (its
// message shown, status positive, trace on the traceback).
bool contourFolder(std::string& folder, std::string_view trace, int32_t& status);

// The levels of a range as above: none when first and last are both 0,
// one when they are equal, else CONTOURLEVELS::rangeLevels (each level
// first + k * step in double; with more than 500 the step grows and
// enlarged is set). A step that is not positive gives the 500 levels of
// the range.
void levelsFromRange(float first, float last, float& step, std::vector<float>& levels, bool& enlarged);

}  // namespace TLV
