// The module data of the contour map tool's tracing, filled areas and grid
// outputs that lives for the whole program run: the search hints of the
// bracketing search (shared by the grid exports and the filled areas), the
// tracing state kept between the levels of a map, the comparison pass, the
// thinning-off switch, and the count of grid files written unattended.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/contours/contour_grid.h"
#include "foundation/contours/contour_gridexport.h"
#include "isogrid.h"
#include "toolbox/dialog/isolinecfg.h"

namespace GEOISOL {

// The current row of a contour map series, read by the contour pipeline in
// command-line mode instead of its dialogs (the series fills it before each
// map).
struct MapSeriesRow {
    std::string fieldName;                // 24 characters
    std::vector<int32_t> layers, themes;  // aquifer layers; theme numbers
    std::vector<int32_t> rows;            // the map list's row of each layer
    std::string table;                    // the map list's path
    std::string outputName;               // 64 characters; blank: derived
    bool grid = false;                    // write the grid export
    bool differenceMap = false;           // a row of the series' difference run
    int32_t databaseSwitch = 0;           // 1 turns database_on on
};

// Why a map of contour lines shows none: number the information of
// section GEOISOL that says it (670 its window lies outside the model, 671
// no usable value of the field in it, 672 the field is one value
// everywhere, 673 no level lies between its lowest and highest value), 0
// for a map that shows lines; with the field's lowest and highest usable
// value (lowest above highest when there is none).
struct EmptyMap {
    int32_t number = 0;
    float lowest = 0.0f, highest = 0.0f;
};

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
    // Why the last map of contour lines alone showed none (the contour
    // map series names it as the reason a row wrote no file).
    EmptyMap emptyMap;
    // The number of stored path-line times of the loaded run (0: the run
    // stored random-walk particles, or none); set by the tool's entry.
    int32_t pathTimeCount = 0;
    // Whether the loaded run counts time in calendar dates, and the date
    // of the model time 0 of its path-line times (seconds on the day count
    // of GEODAD): the day its time label names less its last time; set
    // with the times.
    bool pathCalendar = false;
    double pathReference = 0.0;
    // While set, the analytical solution of a verification project is
    // drawn without its question.
    bool noQuestion = false;
    // The series row of the map being made unattended.
    MapSeriesRow seriesRow;
    // The lake reconstruction's information boxes are shown (a map series
    // clears it, so that no box waits for a user).
    bool lakeMessages = true;
    // What an unattended series did in place of a question (a lake left
    // out, with its reason), for its closing box; each text once.
    std::vector<std::string> seriesNotes;
    void noteForSeries(const std::string& text) {
        for (const std::string& t : seriesNotes)
            if (t == text) return;
        seriesNotes.push_back(text);
    }
};
extern IsolineState ISOLINE_STATE;

// The module state of the contour pipeline (ISOIPR): what the field set-up
// leaves for the later steps and the selection of the elements of a map.
// Everything keeps its value from one call to the next; ISOIPR resets only
// what it says it resets.
struct PipelineState {
    // Field set-up. Subject: 1 head, 2 head limited to the element top, 20
    // head limited to ground level, 3 bottom, 4 top, 5 "divzmn", 6 ground
    // level, 7 partial density, 8 its negative logarithm, 9 volume flow;
    // 0 before the first map.
    int32_t subject = 0;
    int32_t mapScale = 0;
    float valueFactor = 1.0f;
    bool additiveField = false;
    bool headDifference = false;
    int32_t densityComponent = 0;  // 1 to 15 for densities, else 0
    bool headMap = false;
    std::string gaugeArray = ARR::isosaver;  // the gauge record array of the map
    int32_t bottomMarker = 0;             // 3 for a map of element bottoms
    OPTDLG::IsolineSettings options;      // the contour output options
    std::string unit;                     // the chosen unit (10 characters)
    float referenceHeight = 0.0f;         // subtracted from single fields ("m HN")
    bool dryAreaSwitch = false;           // dry_areas_on of the last head map
    // The element tables of the map (keys and geometry, n rows each).
    std::vector<CellRecord> keys;
    std::vector<CellGeometry> geometry;
    // Selection.
    std::array<double, 4> limitsWindow{};
    std::array<int32_t, 100> themePresence{};
    std::vector<int32_t> chosenThemes;
    bool themesPresent = false;
    LayerTable layers;
    int32_t firstLayer = 0, lastLayer = 0;
    bool descending = false;
    int32_t singleLayer = 0;
    int32_t layerSelector = 0;
    int32_t chosenLayer = 0;
    // The pass: node values and node marks of the contour grid.
    std::vector<float> nodeValues;
    std::vector<int32_t> nodeMarks;
    bool continueFlag = true;
    bool gaugesWritten = false;
};
extern PipelineState PIPELINE;

// True while a tool runs unattended: started by name from the command line
// or during a map series. Dialogs that have a command-line form skip then.
bool commandLineMode();
// An information box of the lake reconstruction, unless a series runs.
void lakeBox(std::string_view text);

// Returns the module data to its start state (both records).
void resetIsolineState();

}  // namespace GEOISOL
