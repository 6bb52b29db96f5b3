#include "display_calls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "isodigi.h"
#include "isodraw.h"
#include "isoedit.h"
#include "isoshuc.h"
#include "isoshud.h"
#include "isoshug.h"
#include "isoshuk.h"
#include "toolbox/launcher/tlvdata.h"

namespace DISPLAY {

namespace {

// The arrays of the digitiser's graphic, as a redraw takes them.
GraphicArrays arraysOf(const DigitiserGraphic& g) {
    return GraphicArrays{g.name,    g.shownX,        g.shownY,        g.shownCapacity, g.labelX,
                         g.labelY,  g.labelCapacity, g.pointX,        g.pointY,        g.pointCapacity,
                         g.rasterX, g.rasterY,       g.rasterCapacity};
}

// A text of the digitiser's axis record: length bytes from at, zero bytes
// read as blanks, blank beyond the record's end.
std::string axisRecordText(std::span<const uint8_t> record, size_t at, size_t length) {
    std::string t(length, ' ');
    for (size_t i = 0; i < length && at + i < record.size(); ++i)
        if (record[at + i] != 0) t[i] = static_cast<char>(record[at + i]);
    return t;
}

// Draw chosen in a display loop: the drawing routine on the loop's scratch
// arrays. The first two take the drawing block, the next two the snap
// lines, the fifth the snap lines' selectable bytes (8 a word).
std::span<uint8_t> selectableBytes(std::span<double> scratch) {
    return AREA::viewAs<uint8_t>(scratch);
}

int32_t slots(std::span<double> x, std::span<double> y) {
    return static_cast<int32_t>(std::min(x.size(), y.size()));
}

// The digitiser of a diagram or a time graph on the drawing routine's
// arrays, the loop's axis record with it.
template <void (*Digitiser)(const DigitiserGraphic&, std::span<double>, std::span<double>, int32_t&, int32_t,
                            std::span<double>, std::span<double>, std::span<uint8_t>, const Window&,
                            int32_t&)>
void drawOnAxes(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
                int32_t /*snapSlots*/, const Window& full, std::span<const std::byte> axisRecord,
                int32_t& status) {
    DigitiserGraphic d{std::string(g.name),
                       g.isoxgraf,
                       g.isoygraf,
                       g.blockCapacity,
                       g.labelX,
                       g.labelY,
                       g.labelCapacity,
                       g.xWork,
                       g.yWork,
                       g.workCapacity,
                       {},
                       {},
                       0,
                       AREA::viewAs<const uint8_t>(axisRecord)};
    Digitiser(d, drawing.drawX, drawing.drawY, fill, drawing.drawCapacity, snap.snapX, snap.snapY,
              snap.snapSelectable, full, status);
}

}  // namespace

// The map loop's redraw: ISOSHUK on the loop's view window.
void mapLoopRedraw(MapLoopCall& c, int32_t& status) {
    Window view = c.view;
    ISOSHUK(GraphicArrays{c.name, c.blockX, c.blockY, c.blockSize, c.labelX, c.labelY, c.labelCapacity,
                          c.pointsX, c.pointsY, c.pointCapacity, c.rasterX, c.rasterY,
                          static_cast<int32_t>(std::min(c.rasterX.size(), c.rasterY.size()))},
            view, status);
}

// The digitiser's repaints of a map and of a section.
void digitiserMap(const DigitiserGraphic& g, const Window& view, int32_t& status) {
    Window shown = view;
    ISOSHUK(arraysOf(g), shown, status);
}
void digitiserSection(const DigitiserGraphic& g, const Window& view, int32_t& status) {
    Window shown = view;
    float exaggeration = TLV::DRAW.verticalExaggeration;
    ISOSHUC(arraysOf(g), shown, exaggeration, status);
}

// The editors' repaint of a diagram: the redraw the diagram loop showed,
// ISOSHUD with a second axis title, ISOSHUE without. (With ISOSHUD for a
// diagram of one axis the repaint would change the page's margins and draw
// the title and legend layers as curves inside the frame while the user
// edits.)
void editorDiagram(const GraphicArrays& g, Window& extent, DiagramAxes& axes, int32_t& status) {
    if (FIXEDTEXT::isBlank(axes.zTitle))
        ISOSHUE(g, extent, axes, status);
    else
        ISOSHUD(g, extent, axes, status);
}

// The digitiser's repaint of a diagram: the limits of the current zoom
// entry with steps 0 (round steps chosen by the page), the three titles
// from the axis record (bytes 0, 32 and 64), through the editors' repaint.
void digitiserDiagram(const DigitiserGraphic& g, const Window& full, const std::array<float, 6>& limits,
                      int32_t& status) {
    const std::string xTitle = axisRecordText(g.axisRecord, 0, 32),
                      yTitle = axisRecordText(g.axisRecord, 32, 32),
                      zTitle = axisRecordText(g.axisRecord, 64, 32);
    DiagramAxes axes{limits[0], limits[1], 0.0f, limits[2], limits[3], 0.0f,
                     limits[4], limits[5], 0.0f, xTitle,    yTitle,    zTitle};
    Window extent = full;
    editorDiagram(arraysOf(g), extent, axes, status);
}

// The digitiser's repaint of a time graph: the time origin (bytes 0 to 7)
// and the time-axis code (bytes 8 to 11) and the two value titles (bytes
// 32 and 64) of the axis record; value steps 0.
void digitiserTimeGraph(const DigitiserGraphic& g, const Window& full, const std::array<float, 6>& limits,
                        int32_t& status) {
    double origin = 0.0;
    if (g.axisRecord.size() >= 8) std::memcpy(&origin, g.axisRecord.data(), 8);
    if (!std::isfinite(origin)) origin = 0.0;
    const std::string code = axisRecordText(g.axisRecord, 8, 4),
                      yTitle = axisRecordText(g.axisRecord, 32, 32),
                      zTitle = axisRecordText(g.axisRecord, 64, 32);
    ISOSHUG(arraysOf(g), full,
            TimeAxes{origin, limits[0], limits[1], limits[2], limits[3], 0.0f, limits[4], limits[5], 0.0f,
                     code, yTitle, zTitle},
            status);
}

// The drawing routine's digitisers: the graphic's arrays in one record.
void drawOnMap(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
               int32_t /*snapSlots*/, const Window& full, std::span<const std::byte> /*axisRecord*/,
               int32_t& status) {
    DigitiserGraphic d{std::string(g.name), g.isoxgraf, g.isoygraf, g.blockCapacity, g.labelX,  g.labelY,
                       g.labelCapacity,     g.xWork,    g.yWork,    g.workCapacity,  g.rasterX, g.rasterY,
                       g.rasterCapacity,    {}};
    ISODIGI(d, drawing.drawX, drawing.drawY, fill, drawing.drawCapacity, snap.snapX, snap.snapY,
            snap.snapSelectable, full, status);
}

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

void drawOnTimeGraph(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill,
                     const SnapLines& snap, int32_t snapSlots, const Window& full,
                     std::span<const std::byte> axisRecord, int32_t& status) {
    drawOnAxes<ISODIGIG>(g, drawing, fill, snap, snapSlots, full, axisRecord, status);
}

void drawOnDiagram(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
                   int32_t snapSlots, const Window& full, std::span<const std::byte> axisRecord,
                   int32_t& status) {
    drawOnAxes<ISODIGID>(g, drawing, fill, snap, snapSlots, full, axisRecord, status);
}

}  // namespace DISPLAY
