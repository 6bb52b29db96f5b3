#include "isograph.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/store/memory.h"
#include "pagefurniture.h"
#include "pagestate.h"
#include "foundation/base/subsystem.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/utilit90.h"

namespace COMPOSE {

namespace {

ViewerServices g_viewers;
GraphicView g_view;

constexpr char kBlock[] = "isograph";

// The plot-kind flags of the graphic shown (nonzero: set): K map, C
// section, G time graph with a second value axis, P time graph, D diagram.
constexpr size_t kMap = 0, kSection = 1, kTimeGraph = 2, kTimePlot = 3, kDiagram = 4;
std::array<int32_t, 5>& kinds() {
    return TLV::PLOT.plotKind;
}

bool begins(const std::string& line, std::string_view key) {
    return line.compare(0, key.size(), key) == 0;
}

// The text of a dimension line from its text start: column 8 when column 7
// is blank, else column 7 (1-based), `width` characters.
std::string fromTextStart(const std::string& line, size_t width) {
    const size_t start = line.size() > 6 && line[6] == ' ' ? 7 : 6;
    return FIXEDTEXT::fit(start < line.size() ? line.substr(start) : std::string(), width);
}

void keepDimensionLine(const std::string& line) {
    ++PAGE.dimensionCount;
    if (PAGE.dimensionCount <= PageState::kDimensionLines)
        MOVCTI(FIXEDTEXT::fit(line, 72), PAGE.dimensionLines[static_cast<size_t>(PAGE.dimensionCount - 1)], 72);
}

// The number at the start of a text (0 when it is none).
float leadingNumber(const std::string& text) {
    std::string work = text;
    float value = 0.0f;
    int32_t flag = 0;
    TLV::GEOREA(work, value, flag);
    return flag == 0 ? value : 0.0f;
}

// Works through the comment lines of the block's head.
void readComments(GraphicView& v, bool& titleSeen) {
    const TLV::LineFileTables& t = TLV::LINEFILES;
    const int32_t count = std::clamp(t.comments, 0, 5);
    for (int32_t k = 0; k < count; ++k) {
        std::string line = FIXEDTEXT::fit(t.comment[static_cast<size_t>(k)], 72);
        // 1. A cross-section with its exaggeration; a line without a number
        // keeps 1.
        if (begins(line, "*cut:")) {
            line.replace(0, 5, 5, ' ');
            std::string rest = line;
            float value = 1.0f;
            int32_t flag = 0;
            if (FIXEDTEXT::isBlank(rest)) {
                value = 1.0f;
            } else {
                TLV::GEOREA(rest, value, flag);
                if (flag != 0) value = 1.0f;
            }
            v.exaggeration = value;
            TLV::DRAW.verticalExaggeration = value;
            kinds()[kSection] = 1;
            kinds()[kMap] = 0;
        }
        // 2. The heading of a cross-section, while no title was met or
        // the title met is the heading cut to the title's length; after a
        // title, the graphic's title takes the whole caption it begins.
        if (begins(line, "*Schnitt von") || begins(line, "*Cross section from")) {
            if (!titleSeen || titleIsCaptionCut(graphicTitle(), FIXEDTEXT::trimRight(line.substr(1))))
                v.sectionTitle = FIXEDTEXT::fit(FIXEDTEXT::trimRight(line.substr(1)), 150);
            if (titleSeen) takeSectionHeading(line);
        }
        // 3. The title; the later tests see the rest of the line.
        if (begins(line, "*title:") || begins(line, "*titel:")) {
            line = FIXEDTEXT::fit(FIXEDTEXT::trimLeft(line.substr(7)), 72);
            if (!FIXEDTEXT::isBlank(line)) {
                setGraphicTitle(line.substr(0, 64));
                titleSeen = true;
            }
        }
        // 4. A time axis, in calendar time with "k" and its date.
        if (begins(line, "*tdim:")) {
            keepDimensionLine(line);
            kinds()[kTimePlot] = 1;
            kinds()[kMap] = 0;
            v.yLabel = std::string(32, ' ');
            v.zLabel = std::string(32, ' ');
            v.dateText = std::string(10, ' ');
            std::string unit = fromTextStart(line, 4);
            if (unit[1] == ' ') unit = unit.substr(0, 1) + "   ";
            v.timeUnit = unit;
            v.timeOrigin = 0.0;
            if (line[6] == 'k' || line[7] == 'k') {
                const size_t first = line.find_first_not_of(' ', 8);
                if (first != std::string::npos && first <= 19) {
                    v.dateText = FIXEDTEXT::fit(line.substr(first), 10);
                    std::string date = v.dateText;
                    double origin = 0.0;
                    GEODAD(date, origin, 1);
                    v.timeOrigin = origin;
                }
            }
        }
        // 5. to 7. The axis labels.
        if (begins(line, "*xdim:")) {
            keepDimensionLine(line);
            v.xLabel = fromTextStart(line, 32);
            kinds()[kDiagram] = 1;
            kinds()[kMap] = 0;
        }
        if (begins(line, "*ydim:")) {
            keepDimensionLine(line);
            v.yLabel = fromTextStart(line, 32);
        }
        if (begins(line, "*zdim:")) {
            keepDimensionLine(line);
            v.zLabel = fromTextStart(line, 32);
            kinds()[kTimePlot] = 0;
            kinds()[kTimeGraph] = 1;
        }
    }
}

// Reads the frame element of the second value axis and takes its step,
// and its range when it follows the layer switch to that axis.
void secondAxis(GraphicView& v, std::span<const double> xs, std::span<const double> ys, int32_t& position,
                int32_t& status) {
    std::array<double, 5> x{}, y{};
    TLV::BlockElement e;
    TLV::ISOBLKRD(xs, ys, position, e, x, y, 5, status);
    if (status != 0) return;
    v.secondStep = leadingNumber(e.text);
    if (e.np > 0 && FIXEDTEXT::trimRight(TLV::BLOCK.layer) == "\x1bz") {
        float lo = 1.0e38f, hi = -1.0e38f;
        for (int32_t k = 0; k < e.np; ++k) {
            lo = std::min(lo, static_cast<float>(y[static_cast<size_t>(k)]));
            hi = std::max(hi, static_cast<float>(y[static_cast<size_t>(k)]));
            PAGE.extentX0 = std::min(PAGE.extentX0, x[static_cast<size_t>(k)]);
            PAGE.extentX1 = std::max(PAGE.extentX1, x[static_cast<size_t>(k)]);
        }
        v.secondMin = lo;
        v.secondMax = hi;
    }
}

// Runs one viewer; an empty hook is a viewer this program does not have.
void runViewer(void (*viewer)(GraphicView&, int32_t&), std::string_view kind, GraphicView& v, int32_t& status) {
    if (viewer == nullptr) {
        CatValues values;
        values.a(kind, 4);
        CATMESS("GRAPHIK", 310, values, status);
        status = 1;
        return;
    }
    viewer(v, status);
}

// Ends a failed call: the block closed, the traceback entry.
void failed(int32_t& status) {
    int32_t closing = 0;
    if (AREA::state().depth > 0 && FIXEDTEXT::trimRight(AREA::state().blocks[static_cast<size_t>(AREA::state().depth)].name) == kBlock)
        AREABCLS(kBlock, closing);
    CATERR("isograph");
    if (status <= 0) status = 1;
}

}  // namespace

ViewerServices& viewerServices() {
    return g_viewers;
}

GraphicView& lastView() {
    return g_view;
}

void ISOGRAPH(std::span<double> scratch1, std::span<double> scratch2, int32_t scratchLength, int32_t& status) {
    status = 0;
    GraphicView& v = g_view;
    // 1. A fresh screen page for the viewer.
    PAGE.screenPageOpen = false;
    TLV::DRAW.device = TLV::kDeviceScreen;

    // 2. The graphic block, its capacity and the point buffers.
    const int32_t index = MEMNR(ARR::isoxgraf);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return failed(status);
    int64_t address = 0;
    MEMADR(ARR::isoxgraf, address, status);
    if (status == 0) MEMADR(ARR::isoygraf, address, status);
    if (status != 0) return failed(status);
    auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
    auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
    if (status != 0) return failed(status);
    AREABOPN(kBlock, status);
    if (status != 0) return failed(status);
    const int64_t buffers = IAREA(2 * static_cast<int64_t>(kViewerPoints));
    if (!AREA::enoughSpace("GRAPHIK", 10, status) || buffers == 0) return failed(status);
    auto words = AREA::bytes(buffers, 2 * static_cast<size_t>(kViewerPoints) * sizeof(double));
    const std::span<double> points = AREA::viewAs<double>(words, 2 * static_cast<size_t>(kViewerPoints));
    v.pointsX = points.subspan(0, kViewerPoints);
    v.pointsY = points.subspan(kViewerPoints, kViewerPoints);
    v.blockX = xs;
    v.blockY = ys;
    v.capacity = std::min<int32_t>(d1, static_cast<int32_t>(std::min(xs.size(), ys.size())));
    v.scratch1 = scratch1;
    v.scratch2 = scratch2;
    v.scratchLength = scratchLength;

    // 3. and 4. The prepared values start afresh.
    TLV::LINEFILES.comments = 0;
    setGraphicTitle(" ");
    v.name = FIXEDTEXT::fit(TLV::graphicFileName(), 256);
    kinds() = {1, 0, 0, 0, 0};
    bool titleSeen = false;
    v.xLabel = v.yLabel = v.zLabel = std::string(32, ' ');
    v.timeUnit = std::string(4, ' ');
    v.sectionTitle = std::string(150, ' ');
    v.dateText = std::string(10, ' ');
    v.timeOrigin = 0.0;
    v.firstMin = v.firstMax = v.firstStep = 0.0f;
    v.valueMin = v.valueMax = v.valueStep = 0.0f;
    v.secondMin = 1.0e38f, v.secondMax = -1.0e38f, v.secondStep = 0.0f;
    PAGE.dimensionCount = 0;
    int32_t position = 0;

    // 5. The frame element, and on the way the comment lines.
    std::array<double, 5> fx{}, fy{};
    TLV::BlockElement frame;
    TLV::ISOBLKRD(xs, ys, position, frame, fx, fy, 5, status);
    const auto& [np, pen, value, colour, type, kind, text] = frame;
    if (status != 0) return failed(status);

    // 6. The graphic type code and the value-axis step from its text.
    std::string lower = FIXEDTEXT::fit(text, 32);
    UNCAPSLK(lower);
    if (lower[0] == 'o') {
        TLV::LAYERS.gridState = 3;
        v.valueStep = 0.0f;
    } else if (lower[0] == 'v') {
        TLV::LAYERS.gridState = 2;
        v.valueStep = 0.0f;
    } else {
        TLV::LAYERS.gridState = 1;
        v.valueStep = leadingNumber(text);
    }
    // 7. and 8. The comment lines.
    v.exaggeration = 1.0f;
    TLV::DRAW.verticalExaggeration = 1.0f;
    readComments(v, titleSeen);

    // 9. The graphic's extent: that of the frame element.
    PAGE.extentX0 = PAGE.extentY0 = 1.0e38;
    PAGE.extentX1 = PAGE.extentY1 = -1.0e38;
    for (int32_t k = 0; k < np; ++k) {
        const auto s = static_cast<size_t>(k);
        PAGE.extentX0 = std::min(PAGE.extentX0, fx[s]);
        PAGE.extentX1 = std::max(PAGE.extentX1, fx[s]);
        PAGE.extentY0 = std::min(PAGE.extentY0, fy[s]);
        PAGE.extentY1 = std::max(PAGE.extentY1, fy[s]);
    }
    // 10. and 11. The axes of time graphs and diagrams.
    const bool time = kinds()[kTimeGraph] != 0 || kinds()[kTimePlot] != 0;
    if (time || kinds()[kDiagram] != 0) {
        v.firstMin = static_cast<float>(PAGE.extentX0);
        v.firstMax = static_cast<float>(PAGE.extentX1);
        v.valueMin = static_cast<float>(PAGE.extentY0);
        v.valueMax = static_cast<float>(PAGE.extentY1);
        v.secondMin = 1.0e38f;
        v.secondMax = -1.0e38f;
        if (time && value > -5.0e37f) v.valueStep = value;
        if (!FIXEDTEXT::isBlank(v.zLabel)) {
            secondAxis(v, xs, ys, position, status);
            if (status != 0) return failed(status);
        }
    }

    // 12. The viewers of the kinds found, in the order K, C, G, P, D.
    struct Pass {
        bool on;
        void (*viewer)(GraphicView&, int32_t&);
        const char* letter;
        int32_t axis;
    };
    const Pass passes[] = {
        {kinds()[kMap] != 0, g_viewers.map, "K", 0},
        {kinds()[kSection] != 0, g_viewers.section, "C", 0},
        {kinds()[kTimeGraph] != 0, g_viewers.timeGraph, "G", 1},
        {kinds()[kTimePlot] != 0, g_viewers.timePlot, "P", 1},
        {kinds()[kDiagram] != 0, g_viewers.diagram, "D", 1},
    };
    for (const Pass& p : passes) {
        if (!p.on) continue;
        TLV::BLOCK.graphicChanged = false;
        PAGE.currentValueAxis = p.axis;
        v.firstStep = 0.0f;
        runViewer(p.viewer, p.letter, v, status);
        if (status != 0) return failed(status);
    }
    // 13. The block closes.
    AREABCLS(kBlock, status);
    if (status != 0) return failed(status);
    PAGE.dimensionCount = 0;
    status = 0;
}

void resetViewerServices() {
    g_viewers = ViewerServices{};
    g_view = GraphicView{};
}

}  // namespace COMPOSE

VELDRA_SUBSYSTEM(viewer_services, COMPOSE::resetViewerServices)
