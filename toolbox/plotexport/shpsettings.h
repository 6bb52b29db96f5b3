// The settings of the shapefile export of maps (the unit SHAPE): kept for
// the run, stored in isoline/shp.cfg below the output folder ("geoout"),
// edited in the settings dialog of the map questions.
//
// shp.cfg holds six lines of a key and its value from column 14:
// "scale", "charheight" (mm, three decimals), "format" (A0 to A4),
// "labeling", "coordinates" and "extshape" (yes or no). The reader takes
// each key's first word with READCFGITEM (lower case): an unreadable scale
// gives 5000, an unreadable height 1.75, a format that no entry "Format
// A0" .. "Format A4" contains A0; "labeling" and "coordinates" are yes when
// their value holds "yes" or "ja", "extshape" only turns on. The file is
// replaced only by a complete one, and only on "Save changes"; a failure
// is reported and the settings in memory stay as chosen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/dialog/getisol.h"
#include "toolbox/platform/plt_dialog.h"

namespace SHAPE {

struct ShapeSettings {
    int32_t scale = 5000;
    float charheight = 1.75f;  // mm on paper
    int32_t format = 0;        // 0 A0 .. 4 A4
    bool labeling = true;
    bool coordinates = true;
    bool extshape = false;  // layer-named shapefiles and point shapefiles as well
};
extern ShapeSettings SETTINGS;
void resetShape();

// The settings file: the "geoout" folder, "isoline" and "shp.cfg"; empty
// after FILENAME's message.
std::string settingsFile();
// The file's text of the settings.
std::string settingsText(const ShapeSettings& settings);

// Reads the settings file into SETTINGS; a missing file is no error and
// keeps them (status 0).
void READSHPCFG(int32_t& status);
// Writes SETTINGS to the settings file, safely; a failure shows "File ...
// could not be created. The settings are not saved." (German "Datei ...
// konnte nicht erstellt werden. Einstellungen werden nicht gespeichert.")
// and returns a positive status.
void SAVESHPCFG(int32_t& status);

// The settings dialog of the map questions for "shp" (the arguments of the
// plot settings dialog): the character height returns in drawing units
// (scale x 0.001 x charheight), rotated carries extshape, optionA
// labeling, optionB coordinates, save "Save changes"; result 0 after OK
// (positive when the save failed), -1 after Cancel or when the dialog
// cannot be shown.
void GETSHPSETTINGS(double xmin, double xmax, double ymin, double ymax, OPTDLG::PlotQuestions& questions,
                    std::string_view extension, int32_t& result);

// The dialog's callbacks: OK off while the scale is 0 or below or the
// height 0 or below or above 10000; the chosen format shown.
void TEXT_CHANGED(PLATFORM::Dialog& dialog, int32_t control);
void FORMAT_EVENT(PLATFORM::Dialog& dialog, int32_t control);

}  // namespace SHAPE
