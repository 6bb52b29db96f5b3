// The drawing routine of the display loops (the Draw menu): it prepares a
// drawing over the graphic shown (snap lines from the graphic's "eds" side
// file, the layer of the drawing, the axis layer of a diagram or time
// graph), asks object after object what to draw (the draw dialog) and lets
// the digitiser of the plot kind capture it into the drawing block; at the
// end a drawing with stored objects is offered for saving as the line
// graphics file "<graphic>.drw" and appended to the shown graphic block as
// its edit layer "*file: iso.edt", and the drawing block is emptied.
//
// The drawing routine calls the digitiser of the plot kind directly
// (drawOnMap, drawOnTimeGraph, drawOnDiagram).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"

namespace DISPLAY {

// A digitiser of the drawing routine: the graphic (its name, shown block,
// label block of the redraw, point buffers and, for a map, the raster
// buffers), the drawing block and its fill position, the snap lines and
// the slots of them in use including the end slot, the full view (x min,
// x max, y min, y max), the axis record of the display loop (diagrams and
// time graphs; empty for maps and sections), status.
using Digitiser = void (*)(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
                           int32_t snapSlots, const Window& full, std::span<const std::byte> axisRecord,
                           int32_t& status);

// Stand-ins of the digitisers for tests that script what a digitiser
// captures; the program sets none.
struct DrawStandIns {
    Digitiser map = nullptr;        // for ISODIGI
    Digitiser timeGraph = nullptr;  // for ISODIGIG
    Digitiser diagram = nullptr;    // for ISODIGID
};
DrawStandIns& drawStandIns();

// The side file of a graphic: its trimmed name with the last three
// characters (the extension) replaced by kind. False, and nothing built,
// when the name leaves no file name ahead of the extension (shorter than 4
// characters, or its stem ends in a folder separator); a blank name gives a
// blank side file and true.
bool sideFile(std::string_view graphic, std::string_view kind, std::string& side);

// The drawing routine over the shown graphic g (its name, block, the
// label block and point buffers of the redraws, the raster buffers of a
// map), with the drawing block and its fill position, the snap lines and
// the full view extent (x min, x max, y min, y max). The snap lines are stored one header slot per line
// (x = point count + 0.5, y = kind + 0.5) followed by its points, map
// points less the drawing shift and diagram points mapped to page
// coordinates; a header of point count 0 ends them. The axis record's
// fourth 32-bit word, read as a float, chooses the time-graph digitiser
// when 0 and the diagram digitiser otherwise (maps and sections pass any
// record). fill is the drawing block's fill position, in and out.
// status 0, or positive after a failure ("isodraw" on the traceback); a
// graphic name too short for its side files is refused (GRAPHIK 350) before
// anything is drawn. A save of the drawing that fails twice, or is given
// up after a failure, shows GRAPHIK 360 and keeps the drawing in the shown
// graphic; it is not an error of the drawing. A drawing block without room
// for the next object's template shows GRAPHIK 70 and ends the drawing
// with what was captured so far.
void ISODRAW(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
             const Window& extent, std::span<const std::byte> axisRecord, int32_t& status);

// Whether the drawing routine still asks for the layer of a drawing (true
// at start; answering no to saving in layers turns it off for the run).
bool askLayers();

// Writes the header fields of every element of the block and the points of
// its drawable elements to "testgraf.bln" and says so (a diagnostic for
// developers; no routine calls it).
void TESTKGRA(std::span<const double> xs, std::span<const double> ys);

}  // namespace DISPLAY
