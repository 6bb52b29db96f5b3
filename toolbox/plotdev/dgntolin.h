// The import of a DGN version 7 drawing (the file DGNSET.importName) as one
// line graphics file: levels become layers (named by the level file ".ind"
// beside the drawing, which the DGN export writes), lines, line strings,
// B-spline poles, shapes, curves, ellipses, arcs and texts become elements,
// the first view gives the frame, the colour table is matched to the
// program's pen colours. The drawing is walked element by element through
// the DGN element reader (dgnlib.h), every read bounded by the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace PLOTDEV {

struct DgnImportState {
    std::array<std::string, 50> levels;         // layer names of levels 1..50
    std::string lastLayer = std::string(32, ' ');  // the layer written last (kept between imports)
    std::array<int32_t, 256> colourMap{};       // DGN colour index -> pen colour (black without a colour table)
    bool contoursLabelled = false;
    float uor = 1.0f;                           // units of resolution per master unit
    double window[4] = {0, 0, 0, 0};            // of the first view: xmin, xmax, ymin, ymax
    float textHeight = 0.0f;                    // plot scale x 0.00175 after a text
};
extern DgnImportState DGNIMPORT;
void resetDgnImport();

// Imports DGNSET.importName into output. Not a design file: a box "It is
// not a DGN(V7)-File", status 0, nothing written. A file that cannot be
// read, or whose elements are damaged (an element running past the file,
// a header too short, a text count of 128 or more, points beyond their
// element): TALVERON 20 with the drawing's name, "dgntoli7" and "dgntolin"
// on the traceback, the output left as it was. More vertices than x, y
// hold: status 4.
void DGNTOLIN(std::string_view output, std::span<double> x, std::span<double> y, int32_t& status);
// The pen colour of a DGN colour index.
int32_t TLVCOL(int32_t index);
// Matches the 768 bytes of a colour table (the first triple is index 255,
// the others 0..254) to the pen colours and writes "dgncolord.tab" in the
// folder "isoline" of the geoout folder.
void COLORTABLE(std::span<const uint8_t> table, int32_t& status);
// Deletes the layer files of a graphic (top, lin and peg by their flags).
void ISOLINDL(std::string_view name, bool top, bool lin, bool peg, int32_t& status);

}  // namespace PLOTDEV
