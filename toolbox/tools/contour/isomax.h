// The model dimensions, the main-grid lines, the map extent and the plan
// limits (cut-out) of a contour map.
//
// ISODIM measures the largest refinement, column, row and layer of a
// loaded topology (12 reals per element, isogrid.h); ISOMAX measures them
// its own way, settles the main-grid lines (from the saved run's magnifier
// record, else from the main-grid elements or the project's parameter
// table), offers to show a small model in centimetres, and settles the
// plan limits: the named array "limits" (xmin, xmax, ymin, ymax as
// doubles, in the map's unit, written and noted with that unit through
// PLOTEXPORT::writeLimits; a kept window another map left in the other
// unit is taken into this map's) and the cut-out file
// "<geoout>/save/clipsave.dat", which the parameter and saved-result maps
// share: it holds the cut-out in metres in the layout of
// toolbox/plotexport/cutout.h (a map in centimetres multiplies what it
// reads by 100 and writes its limits divided by 100).
// An older cut-out file "clipsave" (a work-area file of "limits" as four
// reals, in metres) is read only when "clipsave.dat" is missing, into the
// map's unit as "clipsave.dat" is, and never written.
//
// The main-grid lines live in the saved run's magnifier record
// (TLV::STRUCTURE.magnify): the column, row and layer counts C, R, L in
// words 1487 to 1489 (C = 0: no lines known), the x lines X(1..1000) in
// words 1490 to 2489 and the y lines Y(1..1000) in words 2490 to 3489, in
// hundredths of the model unit (ten-thousandths after the centimetre
// choice): X(i) the left edge of column i, X(C + 1) the right edge of the
// last one. The lines 1001 to 1024 of a grid of 1,000 to 1,023 columns or
// rows lie beside the record (TLV::STRUCTURE.furtherLines).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "toolbox/plotexport/cutout.h"

namespace GEOISOL {

// Lines per axis of the main-grid line tables: the closing line of the
// 1,023 columns and rows that the engine's cell index numbers.
constexpr int32_t kMainLines = 1024;
// Spans (in hundredths) up to which the centimetre question is asked.
constexpr int32_t kCentimetreSpan = 30200;

// One refinement of the magnifier record.
struct Refinement {
    bool active = false;           // its code word is set
    int32_t is1 = 0, is2 = 0;      // main-grid columns it covers
    int32_t jz1 = 0, jz2 = 0;      // main-grid rows
    int32_t mg1 = 0, mg2 = 0;      // main layers
    int32_t columns = 0, rows = 0, layers = 0;  // of its own grid
    int32_t layerFactor = 1;       // its layers per main layer
    std::string code;              // its two-character code
    std::string name;              // its eight-character name
};

// The magnifier count of the loaded run (word 1; 0 without a magnify file).
int32_t refinementCount();
// Refinement k (1 to 99) of the magnifier record.
Refinement refinement(int32_t k);
// The main grid's counts and line tables in the magnifier record.
int32_t& mainColumns();
int32_t& mainRows();
int32_t& mainLayers();
// X(i) and Y(j), 1 <= i, j <= 1024.
int32_t& mainXLine(int32_t i);
int32_t& mainYLine(int32_t j);
// The width and height of a cell in hundredths of the model unit (as the
// line tables hold them): a main-grid cell (level 0) in column c and row r
// is X(c + 1) - X(c) wide and Y(r + 1) - Y(r) high, a cell of refinement
// level the span of its block of main-grid columns (rows) over its own
// column (row) count, in integer division. False, both 0, when the tables
// do not give the cell (no lines, an inactive refinement, a column or row
// outside its grid).
bool cellSize(int32_t level, int32_t column, int32_t row, int32_t& width, int32_t& height);

// What ISOMAX leaves for the later steps and keeps from call to call.
struct ExtentState {
    // 0 not decided, 1 map in the model unit, 2 in centimetres (lines
    // multiplied by 100). The contour map tool resets it at its start.
    int32_t cmOutput = 0;
    // The packed elements: the largest sub-cell index, the sub-cell
    // division N (a subdivided cell is split N x N) and the sub-cell table
    // (the packed cell key of each sub-cell index, at that index).
    int32_t subcellMax = 0;
    int32_t subcellDivision = 0;
    std::vector<int32_t> subcellTable;
    // The working copy of the plan limits and the remembered copy (the
    // preset of the limits dialog), xmin, xmax, ymin, ymax.
    std::array<double, 4> working{};
    std::array<double, 4> remembered{};
    // The file the working limits come from: the cut-out file (read from
    // it when "limits" was made, or planned by the user and written to
    // it), the older binary one beside it (read when there was no cut-out
    // file), or none (the model's extent).
    PLOTEXPORT::CutOutFrom workingFrom = PLOTEXPORT::CutOutFrom::None;
    // The file the last map of command-line mode took an axis of its
    // limits from, its own extent not giving that axis; None when it took
    // none.
    PLOTEXPORT::CutOutFrom mapFrom = PLOTEXPORT::CutOutFrom::None;
    // The cut-out file whose limits the dialog settled last: a later call
    // that finds "limits" still made (the second run of a comparison, the
    // second topology of one map) asks no more for that file.
    std::string settledCutout;
};
extern ExtentState EXTENT;
void resetExtentState();
// A map tool's start: the unit of its maps is not decided, so that the
// centimetre questions come again (the contour maps' and the parameter
// maps', GRID::planExtentState().planUnit), and the pages state metres.
void resetMapUnits();

// The dimensions of the topology (n rows of 12 reals): the largest
// refinement number, column, row and layer over the elements with a
// refinement number from 0 to the magnifier count (packed elements and
// those of higher numbers do not count), the largest layer of the main
// grid (at least 1) as mainLayers and as the tool box's layer count. An
// empty topology: all 0, mainLayers 1. Status 0.
void ISODIM(std::span<const float> topology, int32_t& refinementMax, int32_t& columnMax, int32_t& rowMax,
            int32_t& layerMax, int32_t& mainLayersOut, int32_t& status);

// Reads the named array "topology" into topology (its row count is the
// topology's size / 12), measures it (the results of ISODIM, its own way:
// every element's refinement counts), settles the main-grid lines, asks
// the centimetre question (once, while cmOutput is 0 and both spans are at
// most 30200), sets the extent of the main grid and the plan limits:
// "limits" from the cut-out file, then the limits dialog (outside command-
// line mode: the main grid's extent in its header, the kept cut-out, or
// the extent when none is kept, in its fields) whose choice is written
// into "limits" and "clipsave.dat"; asked once while "limits" stays made
// (a second call for the same cut-out file takes "limits" as it is); in
// command-line mode the incoming extent's pairs whose two values differ
// replace those of the limits, in "limits" too (no dialog, no file). Status 0, 4 when the dialog returns equal x and equal y limits,
// else positive after its message with "isomax" on the traceback:
//   GEOISOL 20 with the name: a parameter table or the cut-out file that
//     cannot be asked for, opened, read or parsed;
//   GEOISOL 30 with the name: the cut-out file that cannot be written;
//   the dBase layer's message: a parameter table that cannot be read, or
//   none at all when neither lines nor main-grid elements are known;
//   the work area's message: "topology" or "limits" that cannot be read,
//   defined or written.
//   GEOISOL 10: a main grid of more than 1,023 columns or rows, which the
//     line tables cannot hold, or lines too large for centimetres.
// With lines known (from the magnifier record or an earlier call), no
// main-grid element and no parameter table, the known lines stay.
void ISOMAX(std::span<float> topology, int32_t& refinementMax, int32_t& columnMax, int32_t& rowMax,
            int32_t& layerMax, int32_t& mainLayersOut, double& xmin, double& xmax, double& ymin, double& ymax,
            int32_t& status);

}  // namespace GEOISOL
