// Tools Tlvtopar and Tlvtopal: the areas (Tlvtopar) or the lines (Tlvtopal)
// of a line graphics file into the display fields of chosen parameter
// tables, for a chosen range of model aquifers.
//
// Tlvtopar: an element of a table's grid takes the colour, value and text
// of the last area (in file order) that holds its centre; when none does
// and the centre-only rule is off, of the first area that holds one of its
// 64 sample points (x and y at 0.1 .. 0.4 and 0.6 .. 0.9 of its width and
// height). Tlvtopal: an element takes the summed length of all line pieces
// inside it, the colour of the last line that reached it and the text of
// the last such line with a text. Elements that nothing covers are blanked
// (parupdat.h).
//
// The graphic is read whole before any table is touched: a graphic that
// does not exist or cannot be read ends the run with its message and every
// table as it was. Each table is written through the update by cell key;
// a table whose grid does not fit the element store or the grid arrays is
// refused with its message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphic_elements.h"
#include "parupdat.h"

namespace TLV {

// The centre-only answer, asked once per program run.
struct CentreRule {
    bool asked = false;
    bool centreOnly = false;
};
extern CentreRule TLVTOPAR_CENTRE;

// The drivers: the graphic (blank: the file selector in the project's
// folder isoline, "bln", "bls", "drw", "*"), the tables (GETPARAS,
// GETSELDB "Select from available files"), then for each table its grid
// (PARDIM8), the marking and the update. Column and row lines hold
// kGridLines values; x, y are the point buffers of one element; store
// the element store. status 0 after the run or a cancel; positive after a
// failure ("tlvtopar" or "tlvtopal").
void TLVTOPAR(std::string_view file, std::span<double> columnLines, std::span<double> rowLines,
              std::span<double> x, std::span<double> y, std::span<ElementRecord> store, int32_t& status);
void TLVTOPAL(std::string_view file, std::span<double> columnLines, std::span<double> rowLines,
              std::span<double> x, std::span<double> y, std::span<ElementRecord> store, int32_t& status);

// Marks the store of the grid of nx by ny elements with the areas (kind 1
// elements) in file order; asks the centre-only question at its first call
// in the program run.
void PARMARK(std::span<const GraphicElement> areas, std::span<const double> xg, std::span<const double> yg,
             int32_t nx, int32_t ny, std::span<ElementRecord> store);
// Marks the store with the lines (kind 0 elements).
void PARMARL(std::span<const GraphicElement> lines, std::span<const double> xg, std::span<const double> yg,
             int32_t nx, int32_t ny, std::span<ElementRecord> store);
// The piece of the segment (x1, y1)-(x2, y2) inside the cell [xmin, xmax] x
// [ymin, ymax], written back into the end points; false when the segment
// misses the cell. A segment with both ends in the closed cell is taken
// whole (also one on its edge); one that lies on an edge line of the cell
// and reaches beyond it misses it, as does one that touches it in a point.
bool PARCLIP(double xmin, double xmax, double ymin, double ymax, double& x1, double& y1, double& x2, double& y2);

}  // namespace TLV
