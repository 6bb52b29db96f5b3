// The contour-output settings and their file "isoline.cfg" in the folder
// "isoline" of the project's output folder.
//
// The file is plain text, lines ending in CR LF, German umlauts as single
// Windows-1252 bytes. It begins with three comment lines ("*", the header
// "* Standards für die Isolinienausgabe" or "* Standards for contour line
// output", "*"); a line beginning with "*" is a comment wherever it
// stands. Every other line is a value line, identified by its place: a
// value field in columns 1 to 8, a describing text from column 9 (trailing
// blanks not written). Value fields: yes/no ("ja"/"nein" or "yes"/"no"
// padded to 8; a first character "n" reads as no, anything else as yes),
// one digit and seven blanks, a number as GETENCOD writes it cut to 8
// columns, the 4-character width text and four blanks, or the dimension
// cut to 8 columns. Value lines:
//    1 contour lines            11 path-line colour     21 database
//    2 iso-areas                12 run-time labels      22 selected rivers
//    3 dimension (HN offset)    13 date labels          23 all rivers
//    4 line colour              14 particle colour      24 topography
//    5 line width               15 well time interval   25 label and legend
//    6 background colour        16 well tolerance       26 scale
//    7 arrow colour             17 measured values      27 perturbation colour
//    8 arrow length             18 dry areas and kind   28 perturbation threshold
//    9 arrow spacing            19 filter wells         29 interrupt lines
//   10 velocity kind            20 extrapolate          30 wells without values
// Numbers are read from columns 1 to 5 (line 28: 1 to 6). The German and
// the English reader differ in the words of line 10 and in the bounds of
// lines 8 and 9 (German: 1 to 1000, clamped; English: 10 to 1000, a value
// outside replaced by 250 or 500).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace OPTDLG {

struct IsolineSettings {
    std::string dimension;  // the caller's text and length ("m NHN", "mg/l", ...)
    bool contourLines = true;
    bool isoAreas = false;
    float hnOffset = 0.0f;  // m; belongs to the dimension "m HN"
    int32_t lineColour = 4;       // 1 to 9
    int32_t lineWidth = 2;        // 0 to 7, into kLineWidths
    int32_t backgroundColour = 0; // 0 to 9
    int32_t arrowColour = 0;
    int32_t pathColour = 0;
    int32_t particleColour = 0;
    int32_t dryAreaKind = 0;  // 0 none, 1 "GWL", 2 "MGWL"
    float arrowLength = 250.0f;
    float arrowSpacing = 500.0f;
    float wellInterval = 1.0f;   // years
    float wellTolerance = 0.5f;  // m
    bool dryAreas = false;
    bool filterWells = false;
    bool extrapolate = false;
    int32_t velocityKind = 3;  // 0 none, 1 Darcy, 2 distance, 3 migration velocity
    bool measuredValues = true;
    bool runTimeLabels = true;
    bool dateLabels = false;
    bool database = false;
    bool selectedRivers = false;
    bool allRivers = false;
    bool topography = true;
    bool labelLegend = true;
    bool scale = true;
    int32_t perturbationColour = 0;
    float perturbationThreshold = 0.1f;
    bool interruptLines = false;
    bool wellsWithoutValues = false;
};

// The settings before the file is read: the defaults above with the
// caller's dimension, arrow length and arrow spacing.
IsolineSettings isolineDefaults(std::string_view dimension, float arrowLength, float arrowSpacing);

// The file's name: the folder part of path (up to and including its last
// "/") followed by "isoline.cfg"; the bare name for a path without one.
std::string isolineCfgName(std::string_view path);

// Reads the file of the path's folder into the settings (the lines it has;
// the others keep their values). existed tells whether the file was there;
// a missing file is no failure. Status -1 (no message) when its existence
// cannot be asked for or the file cannot be opened.
void readIsolineCfg(std::string_view path, bool english, IsolineSettings& settings, bool& existed,
                    int32_t& status);

// Writes the file in the language, replacing the old one safely (written
// beside it and renamed into place). A zero HN offset with the dimension
// "m HN" becomes 0.15, in the file and in the settings. A file that cannot
// be written leaves the old one as it was and shows the path followed by
// " konnte nicht gesichert werden" / " cannot be saved" in a message box;
// false then.
bool writeIsolineCfg(std::string_view path, bool english, IsolineSettings& settings);

// The bytes of the file: its 33 lines, each ending in CR LF.
std::string isolineCfgText(bool english, const IsolineSettings& settings);

}  // namespace OPTDLG
