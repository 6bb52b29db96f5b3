// The module data of the contour map tool's tracing, filled areas and grid
// outputs that lives for the whole program run: the search hints of the
// bracketing search (shared by the grid exports and the filled areas), the
// tracing state kept between the levels of a map, the comparison pass, the
// thinning-off switch, and the count of grid files written unattended.
#pragma once

#include <cstdint>

#include "contour_gridexport.h"

namespace GEOISOL {

struct IsolineState {
    // Search hints of ISOGSU, of the searches inside ISOGRD and ISOGRDB
    // and of the raster of the filled areas; 1 at program start.
    GRIDEXPORT::SearchHints hints;
    // Tracing: the thinning step fixed by the first level of a map, and
    // the segment count (0 between levels).
    float thinningStep = 10000.0f;
    int32_t segmentCount = 0;
    // The origin (first x and y line) of the level being traced.
    double originX = 0.0, originY = 0.0;
    // 1 an ordinary map; 2 the first run of a two-run overlay (written, not
    // shown); 3 the second run (its lines appended as compare lines).
    int32_t comparisonPass = 1;
    // True switches the thinning of contour lines on steep edges off; set
    // by the contour map tool before each map.
    bool thinningOff = false;
    // Set while a map series runs unattended (beside the launcher's flag
    // of a tool started by name from the command line).
    bool seriesRunning = false;
    // Command-line mode: preset values that replace the measured range of a
    // map (a lowest or highest value other than 0, a step above 0) and its
    // extent (when x1 differs from x2 and y1 from y2); all 0: none.
    float presetLowest = 0.0f, presetHighest = 0.0f, presetStep = 0.0f;
    double presetX1 = 0.0, presetX2 = 0.0, presetY1 = 0.0, presetY2 = 0.0;
    // The decimal separator of the protection-target table, asked once per
    // program run.
    bool decimalAsked = false;
    bool decimalComma = false;
    // Grid files written in command-line mode (instead of a message box);
    // the contour map series reads it.
    int32_t writtenFiles = 0;
};
extern IsolineState ISOLINE_STATE;

// True while a tool runs unattended: started by name from the command line
// or during a map series. Dialogs that have a command-line form skip then.
bool commandLineMode();

// Returns the module data to its start state.
void resetIsolineState();

}  // namespace GEOISOL
