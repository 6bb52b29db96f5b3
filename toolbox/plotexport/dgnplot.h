// The DGN export of maps and sections (device 7) through the export frame:
// its settings (the unit DGNSETTINGS, the file dgn.cfg and the settings
// dialog) and its level list.
//
// dgn.cfg stands in the folder of the DGN file, Windows-1252 text with CR
// LF line ends: comment lines begin with "*" (wherever they stand), then
// six value lines, each value first on its line and a German or English
// label behind it: the scale, the character height in mm, "label contour
// lines", "output coordinates", "replace umlauts" (a switch is no when its
// line begins with a lower-case "n") and the seed file's path (the line up
// to and including its first ".dgn"). The file is rewritten, safely, only
// on "Save changes" ("Änderungen speichern").
//
// The level list (plan.ind for plan.dgn) names the DGN level of every
// written layer: " Ebene Layer", one line per written layer (its level,
// at first the layer's number in the layer table, in columns 1 to 5, two
// blanks and its name), a blank line, the scale line and a blank line. The
// user may edit the levels before the plot is drawn; reading them back
// stops at the first line without a level of 1 to 63. The level list is
// replaced only by a complete one, and an export that fails afterwards
// puts the earlier list back; the design file itself is replaced only by
// a complete one (the DGN device). Cancel leaves the folder as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exportframe.h"
#include "toolbox/dialog/getisol.h"
#include "toolbox/platform/plt_dialog.h"

namespace PLOTEXPORT {

// The values of dgn.cfg.
struct DgnFileSettings {
    int32_t scale = 0;
    float letterMm = 0.0f;  // character height on paper
    bool labelContours = false;
    bool outputCoordinates = false;
    bool replaceUmlauts = false;
    std::string seedPath;  // without trailing blanks; empty: not chosen
};

// The settings of the DGN export for the whole run.
struct DgnSettingsState {
    DgnFileSettings values;
    bool firstCall = true;
    std::string plotDate = std::string(10, ' ');
    int32_t lastScale = 0;
    // The folder of the DGN file of the current export (with its trailing
    // separator) and the file's full path.
    std::string folder;
    std::string dgnPath;
    // Whether the export asks to change the levels; cleared for the run by
    // the first "no".
    bool askLevels = true;
    // The chosen paper format text while the dialog runs.
    std::string paperText;
};
extern DgnSettingsState DGNSETTINGS;
void resetDgnSettings();

// The settings file of the current export: the folder + "dgn.cfg".
std::string dgnCfgPath();
// Reads a dgn.cfg into the values; false when the file cannot be read.
bool readDgnFile(const std::string& path, DgnFileSettings& values);
// The text of dgn.cfg, English or German.
std::string dgnText(const DgnFileSettings& values, bool english);
// dgn.cfg of the current export into DGNSETTINGS: status 1 when the file
// does not exist, 0 when it was read, GRAPHIK 20 with a positive status
// when it cannot be read.
void READDGNCFG(int32_t& status);
// Writes DGNSETTINGS to dgn.cfg in English for language 1, else German;
// GRAPHIK 30 with a positive status when it cannot be written.
void WRITEDGNCFG(int32_t language, int32_t& status);

// The DGN settings dialog, in place of the plot settings dialog for "dgn"
// (the same arguments: optionA "label contour lines", optionB "output
// coordinates", save "Save changes"). The character height goes in as mm
// and returns in drawing units (mm x 0.001 x scale); status 0 after OK,
// -1 after Cancel or when the dialog cannot be shown.
void DGNEXPSETTINGS(double xmin, double xmax, double ymin, double ymax, OPTDLG::PlotQuestions& questions,
                    std::string_view kind, int32_t& status);
// The dialog's callbacks: OK only while scale (above 0) and character
// height can be read; "..." chooses the seed file.
void TXTCHANGED_EVENT(PLATFORM::Dialog& dialog, int32_t control);
void BTNDGNAUSWAHL_EVENT(PLATFORM::Dialog& dialog, int32_t control);

// The level list of an output file: its name with "ind" for "dgn".
std::string dgnLevelList(std::string_view output);

const MapExportDevice& dgnDevice();

void DGNPLOT(const ExportBlock& block, float& exaggeration, int32_t& status);

}  // namespace PLOTEXPORT
