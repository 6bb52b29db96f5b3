// What the option dialogs keep between their calls for the whole run (none
// of it is saved), and the shared switches their callers set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace OPTDLG {

// The remembered settings of the plot settings dialog for one output kind.
struct PlotKindSettings {
    bool set = false;  // unset until the first OK for the kind
    int32_t paperFormat = 0;
    bool optionA = false, optionB = false;
    bool plotter = false, printer = false, rotated = false;
    float characterHeight = 1.75f;  // mm
    int32_t scale = 0;
    int32_t frameWidth = 0, frameHeight = 0;  // mm, "gl2" only
};

struct OptionDialogMemory {
    // Contour output: 1 at start; the variant comparison sets 1 or 2 while
    // it contours one run and 3 while it contours their difference.
    int32_t comparisonMode = 1;
    // While set, the contour-output options dialog takes the stored
    // settings without showing itself.
    bool dialogSkip = false;

    // Editor mode menus: the choice the draw and contour menus open with
    // (1 create, 2 select).
    int32_t drawChoice = 1;
    int32_t contourChoice = 2;

    // Graphics properties: id, colour and type of polylines and polygons.
    std::array<int32_t, 3> polylineProperties{1, 1, 1};
    std::array<int32_t, 3> polygonProperties{30, 1, 0};

    // Plot settings: per output kind "gl2", "eps", "dxf", "shp", the
    // settings of the previous call, and the date shared by all kinds.
    bool plotFirstCall = true;
    std::array<PlotKindSettings, 4> plotKinds{};
    PlotKindSettings plotCurrent;
    std::string plotDate = std::string(10, ' ');

    // Plan limits: the last window and whether one is remembered.
    bool planFirstUse = true;
    std::array<double, 4> planWindow{};  // x minimum, x maximum, y minimum, y maximum

    // ArcView grid: the last grid.
    bool arcFirstUse = true;
    double arcXmin = 0.0, arcXmax = 0.0, arcYmin = 0.0, arcYmax = 0.0, arcDx = 0.0, arcDy = 0.0;

    // Raster spacings of the iso-area grid and of the ASCII raster, with
    // the counts returned last.
    std::array<float, 2> gridSpacing{25.0f, 25.0f};
    std::array<int32_t, 2> gridCounts{};
    std::array<float, 2> rasterSpacing{10.0f, 10.0f};
    std::array<int32_t, 2> rasterCounts{};

    // Section line: the last end points.
    bool sectionFirstUse = true;
    std::array<double, 4> sectionLine{};  // x1, y1, x2, y2

    // ASCII output of parameter maps: colours A and B, value W, text.
    bool asciFirstCall = true;
    int32_t asciColourA = 0, asciColourB = 0;
    float asciValue = -1.0e38f;
    std::string asciText = std::string(32, ' ');
};

extern OptionDialogMemory OPTMEM;

// Everything to its start state (tests).
void resetOptionDialogs();

}  // namespace OPTDLG
