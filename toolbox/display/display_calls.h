// How the display loops, the editors and the digitiser call the display
// layer's own redraws, drawing routine and editor on the arrays they hold:
// each routine here turns a caller's record into the arguments of the
// routine it calls (named in its comment) and calls it directly.
// They stand in three objects, each above what it calls: the repaints
// (display_repaints.cpp) below the digitiser and the editors, the drawing
// routine's digitisers (display_digitisers.cpp) between the digitiser and
// the drawing routine, and the loops' Draw and Edit (display_calls.cpp)
// above the drawing routine and the editor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "display_state.h"
#include "graphic_arrays.h"
#include "isodigi.h"
#include "isoschac.h"
#include "isoschag.h"
#include "isoschau.h"

namespace DISPLAY {

// The map loop's redraw: ISOSHUK on the loop's view window.
void mapLoopRedraw(MapLoopCall& c, int32_t& status);

// The digitiser's repaints of a map (ISOSHUK) and of a section (ISOSHUC,
// with the drawing's vertical exaggeration) in the view window.
void digitiserMap(const DigitiserGraphic& g, const Window& view, int32_t& status);
void digitiserSection(const DigitiserGraphic& g, const Window& view, int32_t& status);

// The editors' repaint of a diagram: the redraw the diagram loop showed,
// ISOSHUD with a second axis title, ISOSHUE without.
void editorDiagram(const GraphicArrays& g, Window& extent, DiagramAxes& axes, int32_t& status);

// The digitiser's repaint of a diagram: the limits of the current zoom
// entry with steps 0, the three titles from the axis record (bytes 0, 32
// and 64), through editorDiagram.
void digitiserDiagram(const DigitiserGraphic& g, const Window& full, const std::array<float, 6>& limits,
                      int32_t& status);
// The digitiser's repaint of a time graph (ISOSHUG): the time origin
// (bytes 0 to 7), the time-axis code (bytes 8 to 11) and the two value
// titles (bytes 32 and 64) of the axis record; value steps 0.
void digitiserTimeGraph(const DigitiserGraphic& g, const Window& full, const std::array<float, 6>& limits,
                        int32_t& status);

// The drawing routine's digitisers of a map (ISODIGI), a time graph
// (ISODIGIG) and a diagram (ISODIGID), in the shape of ISODRAW's Digitiser.
void drawOnMap(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
               int32_t snapSlots, const Window& full, std::span<const std::byte> axisRecord, int32_t& status);
void drawOnTimeGraph(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill,
                     const SnapLines& snap, int32_t snapSlots, const Window& full,
                     std::span<const std::byte> axisRecord, int32_t& status);
void drawOnDiagram(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
                   int32_t snapSlots, const Window& full, std::span<const std::byte> axisRecord,
                   int32_t& status);

// Draw chosen in a display loop: ISODRAW on the loop's scratch arrays (the
// first two the drawing block, the next two the snap lines, the fifth the
// snap lines' selectable bytes, 8 a word). The map loop: its drawing extent
// as the full view, the second kept integer as the (unused) axis record,
// its raster arrays; the section and diagram loops: their extent, the
// packed axis titles as axis record; the time-graph loops: the page
// rectangle, the redraw record as axis record.
void mapLoopDraw(MapLoopCall& c, int32_t& status);
void loopDraw(LoopHandover& h, int32_t& status);
void timeGraphDraw(TimeLoopCall& c, int32_t& status);

// Edit chosen in a display loop: ISOEDIT on the loop's arrays.
void editMap(MapLoopCall& c, int32_t& status);
void editSectionOrDiagram(LoopHandover& h, int32_t& status);
void editTimeGraph(TimeLoopCall& c, int32_t& status);

}  // namespace DISPLAY
