// Draw and Edit chosen in a display loop (display_calls.h): the drawing
// routine and the editor on the loop's arrays, above both.
#include "display_calls.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "foundation/store/area.h"
#include "isodraw.h"
#include "isoedit.h"

namespace DISPLAY {

namespace {

// Draw chosen in a display loop: the drawing routine on the loop's scratch
// arrays. The first two take the drawing block, the next two the snap
// lines, the fifth the snap lines' selectable bytes (8 a word).
std::span<uint8_t> selectableBytes(std::span<double> scratch) {
    return AREA::viewAs<uint8_t>(scratch);
}

int32_t slots(std::span<double> x, std::span<double> y) {
    return static_cast<int32_t>(std::min(x.size(), y.size()));
}

}  // namespace

// The map loop: its drawing extent as the full view, the second kept
// integer as the (unused) axis record, its raster arrays.
void mapLoopDraw(MapLoopCall& c, int32_t& status) {
    int32_t unused = 0;
    int32_t& fill = c.firstKept != nullptr ? *c.firstKept : unused;
    int32_t& kept = c.secondKept != nullptr ? *c.secondKept : unused;
    ISODRAW(
        GraphicArrays{c.name, c.blockX, c.blockY, c.blockSize, c.labelX, c.labelY, c.labelCapacity, c.pointsX,
                      c.pointsY, c.pointCapacity, c.rasterX, c.rasterY, slots(c.rasterX, c.rasterY)},
        DrawingBlock{c.scratch[0], c.scratch[1], slots(c.scratch[0], c.scratch[1])}, fill,
        SnapLines{c.scratch[2], c.scratch[3], selectableBytes(c.scratch[4]),
                  slots(c.scratch[2], c.scratch[3])},
        VIEW.extent, std::as_bytes(std::span<int32_t>(&kept, 1)), status);
}

// The section and diagram loops: their extent (section view, diagram page
// frame), the packed axis titles as axis record, no raster arrays.
void loopDraw(LoopHandover& h, int32_t& status) {
    ISODRAW(GraphicArrays{h.name,
                          h.blockX,
                          h.blockY,
                          h.blockSize,
                          h.labelX,
                          h.labelY,
                          h.labelCapacity,
                          h.x,
                          h.y,
                          h.capacity,
                          {},
                          {},
                          0},
            DrawingBlock{h.scratch1, h.scratch2, slots(h.scratch1, h.scratch2)}, h.kept1,
            SnapLines{h.scratch3, h.scratch4, selectableBytes(h.scratch5), slots(h.scratch3, h.scratch4)},
            h.extent, std::as_bytes(std::span<int32_t>(h.titles)), status);
}

// The time-graph loops: the page rectangle, the redraw record as axis
// record, no raster arrays.
void timeGraphDraw(TimeLoopCall& c, int32_t& status) {
    const auto& s = c.scratch;
    ISODRAW(GraphicArrays{c.title,
                          c.blockX,
                          c.blockY,
                          c.capacity,
                          c.labelX,
                          c.labelY,
                          c.labelCapacity,
                          c.bufferX,
                          c.bufferY,
                          c.bufferSize,
                          {},
                          {},
                          0},
            DrawingBlock{s[0], s[1], slots(s[0], s[1])}, c.drawingFill,
            SnapLines{s[2], s[3], selectableBytes(s[4]), slots(s[2], s[3])}, c.page,
            std::as_bytes(std::span<int32_t>(c.record)), status);
}

// The Edit menu of every loop: the graphic editor on the loop's arrays.
void editMap(MapLoopCall& c, int32_t& status) {
    ISOEDIT(
        GraphicArrays{c.name, c.blockX, c.blockY, c.blockSize, c.labelX, c.labelY, c.labelCapacity, c.pointsX,
                      c.pointsY, c.pointCapacity, c.rasterX, c.rasterY, slots(c.rasterX, c.rasterY)},
        DrawingBlock{c.scratch[0], c.scratch[1], kScratchWords}, *c.firstKept, c.scratch[2], c.scratch[3],
        kScratchWords, VIEW.extent, {}, status);
}
void editSectionOrDiagram(LoopHandover& h, int32_t& status) {
    const auto words = static_cast<int32_t>(std::min(h.scratch1.size(), h.scratch3.size()));
    ISOEDIT(GraphicArrays{h.name,
                          h.blockX,
                          h.blockY,
                          h.blockSize,
                          h.labelX,
                          h.labelY,
                          h.labelCapacity,
                          h.x,
                          h.y,
                          h.capacity,
                          {},
                          {},
                          0},
            DrawingBlock{h.scratch1, h.scratch2, words}, h.kept1, h.scratch3, h.scratch4, words, h.extent,
            h.titles, status);
}
void editTimeGraph(TimeLoopCall& c, int32_t& status) {
    const auto words = static_cast<int32_t>(std::min(c.scratch[0].size(), c.scratch[2].size()));
    ISOEDIT(GraphicArrays{c.title,
                          c.blockX,
                          c.blockY,
                          c.capacity,
                          c.labelX,
                          c.labelY,
                          c.labelCapacity,
                          c.bufferX,
                          c.bufferY,
                          c.bufferSize,
                          {},
                          {},
                          0},
            DrawingBlock{c.scratch[0], c.scratch[1], words}, c.drawingFill, c.scratch[2], c.scratch[3], words,
            c.page, c.record, status);
}

}  // namespace DISPLAY
