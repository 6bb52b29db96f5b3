// The repaints that the digitiser and the editors ask of the display
// layer's redraws (display_calls.h): below the digitiser and the editors.
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "display_calls.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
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

}  // namespace DISPLAY
