// The contour options of measured values (template 130 German, 230
// English) and their settings file "orvantie.cfg".
//
// The file lies in the folder of the path the caller names (up to and
// including its last "/"; the current folder for a path without one). It
// is plain text in the language of the dialog that wrote it, lines ending
// in CR LF: "*", a header line ("* Standards for Orvantie contour line
// output" / "* Standards für die Orvantie-Isolinienausgabe"), "*", then
// fourteen value lines, each a value field of 8 columns and a describing
// text: 1 contour lines, 2 iso-areas or iso-solids, 3 contour line colour,
// 4 line width, 5 dash interpolated contour lines, 6 round contour lines,
// 7 maximum deviation of rounded lines, 8 gradient arrow colour, 9 arrow
// length, 10 arrow spacing, 11 database, 12 rivers, 13 topography, 14 label
// and legend. Lines beginning with "*" are skipped wherever they stand;
// numbers are read from the first 5 columns, limited to the language's
// range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/platform/plt_dialog.h"

namespace OPTDLG {

struct MeasuredContourOptions {
    bool contourLines = true;
    bool isoAreas = false;
    bool isoSolids = false;
    int32_t lineColour = 4;   // 1 to 9
    int32_t lineWidth = 2;    // 0 to 7, into kLineWidths
    int32_t arrowColour = 0;  // 0 none, 1 to 9
    float maxDeviation = 250.0f;
    float arrowLength = 0.0f;   // the caller's preset
    float arrowSpacing = 0.0f;  // the caller's preset
    bool roundLines = false;
    bool dashInterpolated = false;
    bool database = true;
    bool rivers = false;
    bool topography = true;
    bool labelLegend = true;
};

// The dialog. In: options.arrowLength and arrowSpacing (the presets);
// areasPermitted (otherwise the iso-areas box is disabled and iso-areas
// never chosen), areasPreset (the file may preset iso-areas; otherwise the
// box starts unchecked). The other options start from their defaults, then
// the file. Out: the options. Status 0 accepted, -1 cancelled (the options
// then hold what the dialog last showed) or the settings file exists but
// cannot be examined or opened, or the dialog cannot be created. A changed
// or refused length shows the dialog once more. With "Save changes" on at
// the accepting OK the file is written (beside the old one and renamed
// into place); a failure shows the path and " cannot be saved" /
// " konnte nicht gesichert werden" and leaves the old file.
void GETISYL(std::string_view path, MeasuredContourOptions& options, bool areasPermitted, bool areasPreset,
             int32_t& status);
void GETISYLG(std::string_view path, MeasuredContourOptions& options, bool areasPermitted, bool areasPreset,
              int32_t& status);
void GETISYLE(std::string_view path, MeasuredContourOptions& options, bool areasPermitted, bool areasPreset,
              int32_t& status);
void GETISYLB(PLATFORM::Dialog& dialog, int32_t control);

// The file's name for the path, its reader and its bytes (17 lines).
std::string orvantieCfgName(std::string_view path);
// Reads the file into the options; existed tells whether it was there.
// False (no message) when it exists but cannot be examined or opened.
bool readOrvantieCfg(std::string_view path, bool english, bool areasAllowed, MeasuredContourOptions& options,
                     bool& existed);
std::string orvantieCfgText(bool english, const MeasuredContourOptions& options);

void registerIsylTemplates();

}  // namespace OPTDLG
