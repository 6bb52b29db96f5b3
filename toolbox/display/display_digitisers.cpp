// The drawing routine's digitisers (display_calls.h): the digitiser of a
// map, a diagram or a time graph on the drawing routine's arrays, between
// the digitiser and the drawing routine.
#include <cstddef>
#include <span>
#include <string>

#include "foundation/store/area.h"
#include "display_calls.h"
#include "isodigi.h"

namespace DISPLAY {

namespace {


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
