// The drawing routine of the display loops (the Draw menu): it prepares a
// drawing over the graphic shown (snap lines from the graphic's "eds" side
// file, the layer of the drawing, the axis layer of a diagram or time
// graph), asks object after object what to draw (the draw dialog) and lets
// the digitiser of the plot kind capture it into the drawing block; at the
// end a drawing with stored objects is offered for saving as the line
// graphics file "<graphic>.drw" and appended to the shown graphic block as
// its edit layer "*file: iso.edt", and the drawing block is emptied.
//
// The digitisers are reached through hooks (drawServices); an empty hook
// shows that drawing is not available for the plot kind and ends the
// drawing with nothing captured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace DISPLAY {

// The digitiser of maps and sections: graphic name, shown block (X, Y,
// capacity), drawing block (X, Y, fill position, capacity), snap lines (X,
// Y, selectable bytes, slots in use including the end slot), the full view
// (x min, x max, y min, y max), the label block of the redraw (X, Y,
// capacity), the point buffers (X, Y, capacity), the raster buffers (X, Y,
// capacity), status.
using MapDigitiser = void (*)(std::string_view name, std::span<double> shownX, std::span<double> shownY,
                              int32_t shownCapacity, std::span<double> drawX, std::span<double> drawY,
                              int32_t& fill, int32_t drawCapacity, std::span<double> snapX,
                              std::span<double> snapY, std::span<uint8_t> snapSelectable, int32_t snapSlots,
                              double xmin, double xmax, double ymin, double ymax, std::span<double> labelX,
                              std::span<double> labelY, int32_t labelCapacity, std::span<double> pointX,
                              std::span<double> pointY, int32_t pointCapacity, std::span<double> rasterX,
                              std::span<double> rasterY, int32_t rasterCapacity, int32_t& status);
// The digitisers of diagrams and time graphs: as the map digitiser with the
// axis record of the display loop in place of the raster buffers.
using AxisDigitiser = void (*)(std::string_view name, std::span<double> shownX, std::span<double> shownY,
                               int32_t shownCapacity, std::span<double> drawX, std::span<double> drawY,
                               int32_t& fill, int32_t drawCapacity, std::span<double> snapX,
                               std::span<double> snapY, std::span<uint8_t> snapSelectable, int32_t snapSlots,
                               double xmin, double xmax, double ymin, double ymax, std::span<double> labelX,
                               std::span<double> labelY, int32_t labelCapacity, std::span<double> pointX,
                               std::span<double> pointY, int32_t pointCapacity,
                               std::span<const std::byte> axisRecord, int32_t& status);

struct DrawServices {
    MapDigitiser map = nullptr;            // ISODIGI
    AxisDigitiser timeGraph = nullptr;     // ISODIGIG
    AxisDigitiser diagram = nullptr;       // ISODIGID
};
DrawServices& drawServices();

// The side file of a graphic: its trimmed name with the last three
// characters (the extension) replaced by kind. False, and nothing built,
// when the name leaves no file name ahead of the extension (shorter than 4
// characters, or its stem ends in a folder separator); a blank name gives a
// blank side file and true.
bool sideFile(std::string_view graphic, std::string_view kind, std::string& side);

// The drawing routine. The snap lines are stored one header slot per line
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
void ISODRAW(std::string_view name, std::span<double> shownX, std::span<double> shownY, int32_t shownCapacity,
             std::span<double> drawX, std::span<double> drawY, int32_t& fill, int32_t drawCapacity,
             std::span<double> snapX, std::span<double> snapY, std::span<uint8_t> snapSelectable,
             int32_t snapCapacity, double xmin, double xmax, double ymin, double ymax, std::span<double> labelX,
             std::span<double> labelY, int32_t labelCapacity, std::span<double> pointX, std::span<double> pointY,
             int32_t pointCapacity, std::span<const std::byte> axisRecord, std::span<double> rasterX,
             std::span<double> rasterY, int32_t rasterCapacity, int32_t& status);

// Whether the drawing routine still asks for the layer of a drawing (true
// at start; answering no to saving in layers turns it off for the run).
bool askLayers();

// Writes the header fields of every element of the block and the points of
// its drawable elements to "testgraf.bln" and says so (a diagnostic for
// developers; no routine calls it).
void TESTKGRA(std::span<const double> xs, std::span<const double> ys);

}  // namespace DISPLAY
