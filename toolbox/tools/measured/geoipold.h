// The map modes of Orvantie's actions 3 to 7: the measured points shown
// over the map graphic, the user deletes or marks points with the mouse
// (right click: the mode menu with zoom, zoom back, undo all, save and
// undo), draws the boundary polygon or perturbation lines. The modes
// write no file: their results are the flags, codes and lists they
// return, which the caller stores.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orvantie.h"

namespace TLV {

// The map graphic as the caller composed it in the graphic block, with the
// label arrays of its redraw.
struct MapGraphic {
    std::string name;  // the graphic's file name
    std::span<double> blockX, blockY;
    int32_t blockCapacity = 0;
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
};

// The state the modes share: the window shown (x1, x2, y1, y2), the full
// extent of the mode (zoom level 1) and the zoom stack of the display
// loops, the last mouse position.
struct MapLoop {
    MapGraphic* graphic = nullptr;
    MeasuredRun* run = nullptr;
    std::array<double, 4> window{}, full{};
    double mouseX = 0.0, mouseY = 0.0;
    bool centre = true;  // the picker starts at the window's centre (after a redraw)
    std::vector<int32_t> packedNames;  // the names, four words a point, for the picker
    std::vector<int32_t> numbers;      // the record numbers, for the picker
};

// The undo stack of a mode: the 25 newest point indices (1-based).
struct UndoStack {
    static constexpr size_t kDepth = 25;
    std::vector<int32_t> entries;
    void push(int32_t i);
    // 0 when empty.
    int32_t pop();
};

// The map of the loop drawn anew in its window: the graphic (ISOSHUK),
// the status line cleared, the menu state 12. status positive after the
// redraw's failure.
void redrawMap(MapLoop& loop, int32_t& status);
// The full extent of the points (a tenth of the larger side added all
// round) as zoom level 1, the window set to it.
void startZoom(MapLoop& loop);
// Zoom (event 4): a rectangle dragged by the user becomes the next level
// (at most 10); a rectangle of no width or height returns to level 1.
// Zoom back (event 5): the level below. Both redraw the map.
void zoomIn(MapLoop& loop, int32_t& status);
void zoomBack(MapLoop& loop, int32_t& status);
// Whether a command of the window's menu (Tool..., Project..., Exit)
// ended the waits: every mode then ends as after "Return without saving".
bool windowCommand();
// The contour list's entries drawn as closed lines (colour 2), the river
// list's as lines between the indices that are not 0 (colour 4).
void drawContourList(const MeasuredRun& run, std::span<const int32_t> list);
void drawRiverList(const MeasuredRun& run);
// The cross of a point (colour 2; erase: the background colour).
void drawCross(const MeasuredRun& run, int32_t i, bool erase);

// Why point i cannot be chosen, empty when it can: "Boundary point
// selected" (with boundary set, for a point of the contour list), "Special
// point selected" (a negative record number), "River point selected" (a
// name beginning with "<"); the last reason found is given.
std::string pointRefusal(const MeasuredRun& run, std::span<const int32_t> contour, int32_t i, bool boundary);

// Delete mode: the points chosen are flagged 1 (all 0 after "Return
// without saving"); boundary points (in the contour list, which
// boundaryFlag 0 empties for the mode), special points (negative record
// number) and river points (name beginning with "<") are refused with a
// message on the status line. status positive only after a failing redraw
// ("flapktd").
void FLAPKTD(MapGraphic& map, MeasuredRun& run, int32_t boundaryFlag, std::vector<uint8_t>& deleted,
             int32_t& status);
// Mark mode: the k-th mark (counting the marks kept after undo) gives its
// point the code k; special and river points are refused ("flapktl").
void FLAPKTL(MapGraphic& map, MeasuredRun& run, int32_t boundaryFlag, std::vector<int16_t>& marks,
             int32_t& status);

// The boundary polygon mode: the user picks points (select) or creates
// them by a click (create; value 1e38, record number -(added + 1)), a
// river section can be taken over, a contour closes when its first point
// is taken again (outer or inner as the user answers) and enters the
// contour list; undo takes back the newest point or deletes a complete
// contour. saved after "save" (the list with its complete contours, np
// raised by the created points); after "Return without saving" the list
// and np are as before (the created count stays raised). status positive
// after a failing redraw ("flapktr").
void FLAPKTR(MapGraphic& map, MeasuredRun& run, bool& saved, int32_t& status);
// The perturbation line mode: the same picking into the perturbation
// list, the lines open; "next" completes a line and starts another
// ("flapkts").
void FLAPKTS(MapGraphic& map, MeasuredRun& run, bool& saved, int32_t& status);

// The outputs of the modes.
struct MapModeResult {
    std::vector<uint8_t> deleted;
    std::vector<int16_t> marks;
    bool saved = false;  // the contour modes: the user saved
};

// The mode of the action code: 3 delete with the contour list emptied for
// the mode, 4 delete within the boundary contour, 5 the boundary polygon,
// 6 perturbation lines, 7 mark; other codes run nothing. The label array
// isolab, when it exists, says "no label and legend" first ("isoschau"
// on its failure). status positive after the mode's failure ("geoipold").
void GEOIPOLD(int32_t mode, MapGraphic& map, MeasuredRun& run, MapModeResult& result, int32_t& status);

}  // namespace TLV
