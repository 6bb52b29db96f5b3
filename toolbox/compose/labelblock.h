// The label block and the legend beside a plot.
//
// The label block is a ruled box of 60 x 80 mm on paper with 15 text rows
// and the scale, standing at the side label block corner of the page
// (normally the lower right corner of the plan window); the legend hangs
// above it from the legend corner (normally the upper right corner). Both
// are sized on paper: k millimetres are k/1000 N world units, N the label
// block size (the page scale for maps and sections, 100000 for diagrams
// and time graphs). Their texts come from the named arrays "isolab" and
// "isoleg" (labelfiles.h).
//
// Label rows: the text lines of "isolab" (first character one of "nkifb":
// n upright, k and i slanted, f and b bold at 1.25 times the height) fill
// slots 1 to 15 in order; a slot holds the line from its second column to
// the column before its last non-blank character (slot 15: from the column
// after the first "|"), leading blanks removed. Slot 14 holding
// "Bearbeiter:" turns the last rows into the editor's name and the plot
// date. The scale ("Ma\xE1stab 1:" and the number; a section's length and
// height scales) stands in the left half of the bottom row of maps and
// sections, slot 15 in its right half.
//
// Legend lines (after a "*" a comment): column, width value, value,
// colour, style value, kind and the entry's text, separated by blanks (a
// colon also ends a number). Kinds: 0 line sample (width 1..7, style 1
// solid, 2 dashed, 3..6 with markers, 9 arrow; a value is cut into the line
// as a label), 1 area box (column 0 one column, 1 and 2 two columns side by
// side; tint, hatch pattern, value in the box), 2 symbol (width 0) or
// gauge label box (width B >= 1 value rows; the next B lines are its row
// texts), 3 text, 4 heading, 5 row of a gauge box. A field that cannot be
// read ends the reading of the line: the fields after it take 0 (a missing
// value: none), the width 1. Below the entries, on plot files only, the
// list of gauges whose labels found no place on the map (the graphic's name
// with "pof" for its last three characters), after the question whether to
// show it, asked once per run outside contour map series.
//
// Nothing here is re-entrant: one page is drawn at a time on the drawing
// thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace COMPOSE {

// Draws the label block and the legend of the current page: nothing while
// the label block size is 0 or less or the side label block flag is off.
// The clipping flag is off while they are drawn and on again afterwards
// (off after a failure). On the ArcView and DXF devices they go to the
// coordinates layer ("koordinaten" or "coordinates") when there is one.
void GRALABEL();

// The work of GRALABEL: the label block of size N with the base text
// height and the vertical exaggeration of the page, then the legend.
// status 1 after a failure of the named arrays, of the plot date or of the
// list of unlabelled gauges (GRAPHIK 20 with its name), "gralab" on the
// traceback; what was drawn stays.
void GRALAB(int32_t size, float baseHeight, float exaggeration, int32_t& status);

// The legend below the corner of the page down to the lower bound h (the
// top of the label block, else the bottom of the plan window) at the label
// block size S; part of GRALAB.
void drawLegend(double size, double lower, int32_t& status);

// The legend's memory of the run: whether the question about unlabelled
// gauges is still to be asked, and its answer.
struct LegendMemory {
    bool askGauges = true;
    bool showGauges = false;
};
extern LegendMemory LEGEND;

// The label block and the legend to their start state.
void resetLabelBlock();

}  // namespace COMPOSE
