#include "geoipold.h"

#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/compose/graevent.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/display/isoshuk.h"
#include "measured_tools.h"
#include "foundation/store/memory.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace TLV {

// The event codes of the delete mode menu.
constexpr int32_t kEventZoom = 4, kEventZoomBack = 5, kEventUndoAll = 6, kEventSave = 7, kEventUndo = 8;

void UndoStack::push(int32_t i) {
    if (entries.size() == kDepth) entries.erase(entries.begin());
    entries.push_back(i);
}

int32_t UndoStack::pop() {
    if (entries.empty()) return 0;
    const int32_t i = entries.back();
    entries.pop_back();
    return i;
}

namespace {

bool failed(std::string_view routine, int32_t& status) {
    if (status <= 0) status = 1;
    CATERR(routine);
    return false;
}

double crossHalfWidth() {
    return 0.5 * std::sqrt(static_cast<double>(DRAW.charHeight) * DRAW.charHeight +
                           static_cast<double>(DRAW.charWidth) * DRAW.charWidth);
}

void prepare(MapLoop& loop, MapGraphic& map, MeasuredRun& run) {
    loop.graphic = &map;
    loop.run = &run;
    loop.packedNames.assign(static_cast<size_t>(4 * run.np), 0);
    loop.numbers.assign(static_cast<size_t>(run.np), 0);
    for (int32_t k = 0; k < run.np; ++k) {
        MOVCTI(FIXEDTEXT::fit(run.name[static_cast<size_t>(k)], 16),
               std::span<int32_t>(loop.packedNames).subspan(static_cast<size_t>(4 * k), 4), 16);
        loop.numbers[static_cast<size_t>(k)] = run.record[static_cast<size_t>(k)];
    }
}

bool inContourList(std::span<const int32_t> list, int32_t i) {
    for (size_t p = 0; p < list.size() && list[p] != 0;) {
        const auto m = static_cast<size_t>(std::abs(list[p]));
        for (size_t k = 1; k <= m && p + k < list.size(); ++k)
            if (list[p + k] == i) return true;
        p += m + 1;
    }
    return false;
}

// The status line for one second after an undo: the point's name (its
// record number in five places when blank) and its value.
void showUndo(const MeasuredRun& run, int32_t i) {
    const auto k = static_cast<size_t>(i - 1);
    std::string text = "Undo: ";
    const std::string name = FIXEDTEXT::trimRight(run.name[k]);
    if (name.empty()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%5d", run.record[k]);
        text += buffer;
    } else {
        text += name;
    }
    if (std::fabs(run.value[k]) < 5.0e37f) {
        std::string v;
        ISOENCOD(run.value[k], v);
        text += ", " + FIXEDTEXT::trimLeft(FIXEDTEXT::fit(v, 16));
    }
    GRALEG(FIXEDTEXT::fit(text, 50));
    screenPause(1.0f);
}

// The point symbol drawn again after an undo.
void drawSymbol(const MeasuredRun& run, int32_t i) {
    const auto k = static_cast<size_t>(i - 1);
    const double t = DRAW.charHeight, w = DRAW.charWidth;
    const int32_t symbol = run.symbol[k];
    const double size = (symbol == 10 ? 0.2305 : 0.4709) * std::sqrt(t * t + w * w);
    GRASYMB(run.x[k], run.y[k], symbol, static_cast<float>(size), run.colour[k]);
}

// The two point modes: delete (mark false) and mark.
template <class Output>
void pointMode(MapGraphic& map, MeasuredRun& run, int32_t boundaryFlag, bool marking, std::vector<Output>& out,
               std::string_view routine, int32_t& status) {
    status = 0;
    const bool en = english();
    const int32_t savedCount = run.contour.empty() ? 0 : run.contour[0];
    if (boundaryFlag == 0 && !run.contour.empty()) run.contour[0] = 0;
    out.assign(static_cast<size_t>(run.np), 0);
    UndoStack undo;
    int32_t counter = 0;
    MapLoop loop;
    prepare(loop, map, run);
    startZoom(loop);
    auto finish = [&]() {
        MOUSE.editorMode = 0;
        REQUESTS.deleteMode = false;
        GRASTP();
        if (!run.contour.empty()) run.contour[0] = savedCount;
        GRWSTATUS(11);
    };
    auto redraw = [&]() {
        redrawMap(loop, status);
        if (status > 0) return false;
        if (boundaryFlag > 0) drawContourList(run, run.contour);
        if (!run.river.empty() && run.river[0] > 0) drawRiverList(run);
        for (int32_t i = 1; i <= run.np; ++i)
            if (out[static_cast<size_t>(i - 1)] != 0) drawCross(run, i, false);
        if (marking) GRALEG(FIXEDTEXT::fit("Mark:", 50));
        return true;
    };
    if (!redraw()) {
        finish();
        failed(routine, status);
        return;
    }
    const std::span<const float> values(run.value.data(), static_cast<size_t>(run.np));
    for (;;) {
        if (!marking) GRALEG(FIXEDTEXT::fit("Delete:", 50));
        if (loop.centre) {
            loop.mouseX = 0.5 * (loop.window[0] + loop.window[1]);
            loop.mouseY = 0.5 * (loop.window[2] + loop.window[3]);
            loop.centre = false;
        }
        REQUESTS.deleteMode = true;
        int32_t picked = 2;
        bool event = false;
        COMPOSE::GRAPOINT(marking ? "Select:" : "Delete:", loop.mouseX, loop.mouseY, loop.numbers,
                          std::span<const double>(run.x.data(), static_cast<size_t>(run.np)),
                          std::span<const double>(run.y.data(), static_cast<size_t>(run.np)), values,
                          loop.packedNames, run.np, picked, event);
        if (windowCommand()) {
            // A command of the window's menu leaves the mode with nothing
            // chosen.
            std::fill(out.begin(), out.end(), Output{0});
            break;
        }
        if (event) {
            const int32_t code = MOUSE.editorMode;
            MOUSE.editorMode = 0;
            if (code == kEventUndo) {
                const int32_t i = undo.pop();
                if (i == 0) continue;
                out[static_cast<size_t>(i - 1)] = 0;
                if (marking) --counter;
                drawCross(run, i, true);
                drawSymbol(run, i);
                showUndo(run, i);
                continue;
            }
            if (code == kEventZoom || code == kEventZoomBack) {
                REQUESTS.deleteMode = false;
                if (code == kEventZoom) {
                    GRALEG(FIXEDTEXT::fit(en ? "Mark a rectangle with the mouse" : "Markieren Sie ein Rechteck", 50));
                    zoomIn(loop, status);
                } else {
                    zoomBack(loop, status);
                }
                if (status > 0 || !redraw()) {
                    finish();
                    failed(routine, status);
                    return;
                }
                continue;
            }
            if (code == kEventUndoAll) {
                REQUESTS.deleteMode = false;
                if (DAFFIRM(en ? "Return without saving" : "Beenden ohne zu speichern", 2)) {
                    std::fill(out.begin(), out.end(), Output{0});
                    break;
                }
                continue;
            }
            if (code == kEventSave) break;
            continue;
        }
        if (picked < 1 || picked > run.np) continue;
        const std::string why = pointRefusal(run, run.contour, picked, !marking);
        if (!why.empty()) {
            GRALEG(FIXEDTEXT::fit(why, 50));
            continue;
        }
        drawCross(run, picked, false);
        if (marking) {
            ++counter;
            out[static_cast<size_t>(picked - 1)] = static_cast<Output>(counter);
        } else {
            out[static_cast<size_t>(picked - 1)] = 1;
        }
        undo.push(picked);
    }
    finish();
}

}  // namespace

std::string pointRefusal(const MeasuredRun& run, std::span<const int32_t> contour, int32_t i, bool boundary) {
    const bool en = english();
    const auto k = static_cast<size_t>(i - 1);
    std::string why;
    if (boundary && inContourList(contour, i)) why = en ? "Boundary point selected" : "Randpunkt gew\xE4hlt";
    if (run.record[k] < 0) why = en ? "Special point selected" : "Speziellen Punkt gew\xE4hlt";
    if (!run.name[k].empty() && run.name[k][0] == '<') why = en ? "River point selected" : "Flusspunkt gew\xE4hlt";
    return why;
}

void startZoom(MapLoop& loop) {
    const MeasuredRun& run = *loop.run;
    double x0 = 1e38, x1 = -1e38, y0 = 1e38, y1 = -1e38;
    for (int32_t k = 0; k < run.np; ++k) {
        x0 = std::min(x0, run.x[static_cast<size_t>(k)]);
        x1 = std::max(x1, run.x[static_cast<size_t>(k)]);
        y0 = std::min(y0, run.y[static_cast<size_t>(k)]);
        y1 = std::max(y1, run.y[static_cast<size_t>(k)]);
    }
    if (run.np == 0) x0 = y0 = 0.0, x1 = y1 = 1.0;
    double d = std::max(x1 - x0, y1 - y0) / 10.0;
    if (!(d > 0.0)) d = 1.0;
    loop.full = {x0 - d, x1 + d, y0 - d, y1 + d};
    loop.window = loop.full;
    DISPLAY::VIEW.zoomDepth = 1;
    for (size_t item = 0; item < 4; ++item) DISPLAY::VIEW.zoom[item][0] = static_cast<float>(loop.full[item]);
    loop.centre = true;
}

void zoomIn(MapLoop& loop, int32_t& status) {
    status = 0;
    // The user lets go of the menu's click first.
    const int32_t start = screenClock();
    while (screenClock() - start < 100) screenPause(0.1f);
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    GRAREC(x1, x2, y1, y2);
    DISPLAY::DisplayState& v = DISPLAY::VIEW;
    if (x1 != x2 && y1 != y2) {
        v.zoomDepth = std::min(v.zoomDepth + 1, DISPLAY::DisplayState::kZoomLevels);
        loop.window = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
        for (size_t item = 0; item < 4; ++item)
            v.zoom[item][static_cast<size_t>(v.zoomDepth - 1)] = static_cast<float>(loop.window[item]);
    } else {
        v.zoomDepth = 1;
        loop.window = loop.full;
    }
    loop.centre = true;
}

void zoomBack(MapLoop& loop, int32_t& status) {
    status = 0;
    DISPLAY::DisplayState& v = DISPLAY::VIEW;
    v.zoomDepth = std::max(v.zoomDepth - 1, 1);
    if (v.zoomDepth == 1) {
        loop.window = loop.full;
    } else {
        for (size_t item = 0; item < 4; ++item)
            loop.window[item] = v.zoom[item][static_cast<size_t>(v.zoomDepth - 1)];
    }
    loop.centre = true;
}

bool windowCommand() {
    return REQUESTS.tool || REQUESTS.project || REQUESTS.exit;
}

void redrawMap(MapLoop& loop, int32_t& status) {
    status = 0;
    DRAW.device = kDeviceScreen;
    GRWSTATUS(12);
    MapGraphic& g = *loop.graphic;
    std::vector<double> xWork(10000), yWork(10000), rasterX(10000), rasterY(10000);
    DISPLAY::GraphicArrays arrays{g.name,     g.blockX,        g.blockY, g.blockCapacity,
                                  g.labelX,   g.labelY,        g.labelCapacity,
                                  xWork,      yWork,           static_cast<int32_t>(xWork.size()),
                                  rasterX,    rasterY,         static_cast<int32_t>(rasterX.size())};
    DISPLAY::Window view{loop.window[0], loop.window[1], loop.window[2], loop.window[3]};
    DISPLAY::ISOSHUK(arrays, view, status);
    if (status > 0) return;
    GRALEG(" ");
    GRWSTATUS(12);
    loop.centre = true;
}

void drawContourList(const MeasuredRun& run, std::span<const int32_t> list) {
    std::vector<double> x, y;
    for (size_t p = 0; p < list.size() && list[p] != 0;) {
        const auto m = static_cast<size_t>(std::abs(list[p]));
        x.clear();
        y.clear();
        for (size_t k = 1; k <= m && p + k < list.size(); ++k) {
            const int32_t i = list[p + k];
            if (i < 1 || i > run.np) continue;
            x.push_back(run.x[static_cast<size_t>(i - 1)]);
            y.push_back(run.y[static_cast<size_t>(i - 1)]);
        }
        if (x.size() >= 2) {
            x.push_back(x.front());
            y.push_back(y.front());
            GRAFCT(x, y, static_cast<int32_t>(x.size()), 1, 0, 2);
        }
        p += m + 1;
    }
}

void drawRiverList(const MeasuredRun& run) {
    const std::span<const int32_t> list = run.river;
    for (size_t p = 0; p < list.size() && list[p] > 0;) {
        const auto m = static_cast<size_t>(list[p]);
        for (size_t k = 1; k < m && p + k + 1 < list.size(); ++k) {
            const int32_t a = list[p + k], b = list[p + k + 1];
            if (a < 1 || b < 1 || a > run.np || b > run.np) continue;
            const std::array<double, 2> x{run.x[static_cast<size_t>(a - 1)], run.x[static_cast<size_t>(b - 1)]};
            const std::array<double, 2> y{run.y[static_cast<size_t>(a - 1)], run.y[static_cast<size_t>(b - 1)]};
            GRAFCT(x, y, 2, 1, 0, 4);
        }
        p += m + 1;
    }
}

void drawCross(const MeasuredRun& run, int32_t i, bool erase) {
    const double h = crossHalfWidth();
    const double x = run.x[static_cast<size_t>(i - 1)], y = run.y[static_cast<size_t>(i - 1)];
    const int32_t colour = erase ? DRAW.background : 2;
    const std::array<double, 2> ax{x - h, x + h}, ay{y - h, y + h}, by{y + h, y - h};
    GRAFCT(ax, ay, 2, 1, 0, colour);
    GRAFCT(ax, by, 2, 1, 0, colour);
}

void FLAPKTD(MapGraphic& map, MeasuredRun& run, int32_t boundaryFlag, std::vector<uint8_t>& deleted,
             int32_t& status) {
    pointMode(map, run, boundaryFlag, false, deleted, "flapktd", status);
}

void FLAPKTL(MapGraphic& map, MeasuredRun& run, int32_t boundaryFlag, std::vector<int16_t>& marks,
             int32_t& status) {
    pointMode(map, run, boundaryFlag, true, marks, "flapktl", status);
}

void GEOIPOLD(int32_t mode, MapGraphic& map, MeasuredRun& run, MapModeResult& result, int32_t& status) {
    status = 0;
    if (MEMNR(ARR::isolab) != 0) {
        MEMWC1(MEMNR(ARR::isolab), FIXEDTEXT::fit("no label and legend", 72), 1, 1, status);
        if (status != 0) {
            failed("isoschau", status);
            return;
        }
    }
    const int32_t boundary = run.contour.empty() ? 0 : run.contour[0];
    switch (mode) {
        case 3: {
            const int32_t saved = boundary;
            if (!run.contour.empty()) run.contour[0] = 0;
            FLAPKTD(map, run, 0, result.deleted, status);
            if (!run.contour.empty()) run.contour[0] = saved;
            break;
        }
        case 4:
            FLAPKTD(map, run, boundary, result.deleted, status);
            break;
        case 5:
            FLAPKTR(map, run, result.saved, status);
            break;
        case 6:
            FLAPKTS(map, run, result.saved, status);
            break;
        case 7:
            FLAPKTL(map, run, boundary, result.marks, status);
            break;
        default:
            break;
    }
    if (status > 0) failed("geoipold", status);
}

}  // namespace TLV
