// The digitiser: captures new elements with the mouse on the shown graphic
// and appends them to the drawing routine's drawing block.
//
// The drawing routine writes the element template (point count 0) at the
// fill position of its drawing block and calls the digitiser of the plot
// kind: ISODIGI for maps and sections (world coordinates), ISODIGID for
// diagrams and ISODIGIG for time graphs (the block in axis values, the
// snap lines and captured points in plot coordinates between redraws).
// Captured points stand behind the template: point i (from 0) at slot
// fill + 4 + i. Commands come from the Draw mode menu (system code 1 or 2:
// MOUSE.editorMode, 1 create, 2 select, 3 undo, 4 zoom, 5 zoom back,
// 6 undo all, 7 save, 8 next) or from the viewer action code (0 point,
// 1 toggle, 2 undo, 3 zoom, 4 zoom back, 5 abort, 6 save, 7 next).
// A stored element is written with ISOBLKWT and the fill position follows
// it; an abort restores the backup kept in the scratch block "isodigi".
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "display_state.h"

namespace DISPLAY {

// What the digitiser hands to the redraw of the shown graphic.
struct DigitiserGraphic {
    std::string name;
    std::span<double> shownX, shownY;
    int32_t shownCapacity = 0;
    std::span<double> labelX, labelY;   // the label block
    int32_t labelCapacity = 0;
    std::span<double> pointX, pointY;   // the point arrays
    int32_t pointCapacity = 0;
    std::span<double> rasterX, rasterY; // maps only
    int32_t rasterCapacity = 0;
    std::span<const uint8_t> axisRecord;  // diagrams and time graphs
};

// The redraws of the shown graphic: the map and section redraws
// (digitiserMap, digitiserSection) get the view window; the diagram and
// time-graph redraws (digitiserDiagram, digitiserTimeGraph) the full extent
// and the six limits of the current zoom entry (x from, x to, y from,
// y to, second-y from, second-y to) and set the axis mapping of the page.
// The digitiser calls them directly; a test that watches or fails one puts
// its stand-in here (the program sets none).
struct DigitiserStandIns {
    void (*mapRedraw)(const DigitiserGraphic& g, const Window& view, int32_t& status) = nullptr;
    void (*sectionRedraw)(const DigitiserGraphic& g, const Window& view, int32_t& status) = nullptr;
    void (*diagramRedraw)(const DigitiserGraphic& g, const Window& full, const std::array<float, 6>& limits,
                          int32_t& status) = nullptr;
    void (*timeGraphRedraw)(const DigitiserGraphic& g, const Window& full, const std::array<float, 6>& limits,
                            int32_t& status) = nullptr;
};
DigitiserStandIns& digitiserStandIns();

// snapFlags receives the selectable flag of every snap slot (255 for the
// points of line and area lines in select mode). full is the graphic's
// full extent (x min, x max, y min, y max). status 0, or above 0 after an
// error with "isodigi" ("isodigid", "isodigig") on the traceback.
void ISODIGI(const DigitiserGraphic& g, std::span<double> drawX, std::span<double> drawY, int32_t& fill,
             int32_t drawCapacity, std::span<double> snapX, std::span<double> snapY, std::span<uint8_t> snapFlags,
             const Window& full, int32_t& status);
void ISODIGID(const DigitiserGraphic& g, std::span<double> drawX, std::span<double> drawY, int32_t& fill,
              int32_t drawCapacity, std::span<double> snapX, std::span<double> snapY, std::span<uint8_t> snapFlags,
              const Window& full, int32_t& status);
void ISODIGIG(const DigitiserGraphic& g, std::span<double> drawX, std::span<double> drawY, int32_t& fill,
              int32_t drawCapacity, std::span<double> snapX, std::span<double> snapY, std::span<uint8_t> snapFlags,
              const Window& full, int32_t& status);

}  // namespace DISPLAY
