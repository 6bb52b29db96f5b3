/*
 * Shows a map from its graphic block on the screen window and acts on zooms, menu choices, edits
 * and drawings. ISOSCHAU fills one ChauRun and passes it through eight steps: block and layer
 * table read, extent taken from the first element, scale and title strip derived, scratch arrays
 * opened, history started, then viewLoop. There redraw makes the picture, chooseAction turns the
 * answer into an action and act carries it out; zooms work through VIEW.zoom, VIEW.zoomDepth and
 * VIEW.view. A normal end goes through finish, which writes the layer table back and closes the
 * scratch block.
 */
#include "isoschau.h"

#include <algorithm>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "display_calls.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/compose/gralinb.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isolab.h"
#include "toolbox/graphics/isolayers.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_steps.h"

namespace DISPLAY {

namespace {

using TLV::Step;

MapLoopStandIns g_services;
// The second kept integer of the editor and the drawing routine: carried
// from one call of the loop to the next.
int32_t g_secondKept = 0;

constexpr const char* kBlock = "isodraw";
// A first label line with this text marks a map that is to have neither array; labelAndLegend
// compares it with trailing blanks removed.
constexpr const char* kNoLabel = "no label and legend";

bool german() { return INSTALL.language != 1; }

// x max of a window cut back to the drawing extent's x max.
Window clamped(const Window& w) {
    // Just the upper x limit is held: with an extent ending at 5000, a window from 4000 to 5600 is
    // shown to 5000. The other three sides may lie outside the extent.
    Window v = w;
    v[1] = std::min(v[1], VIEW.extent[1]);
    return v;
}

Window historyEntry(int32_t depth) {
    const size_t k = static_cast<size_t>(std::clamp(depth, 1, DisplayState::kZoomLevels) - 1);
    return Window{VIEW.zoom[0][k], VIEW.zoom[1][k], VIEW.zoom[2][k], VIEW.zoom[3][k]};
}

void storeHistory(int32_t depth, const Window& w) {
    const size_t k = static_cast<size_t>(std::clamp(depth, 1, DisplayState::kZoomLevels) - 1);
    // The history keeps floats while the view holds doubles, so a window taken back from it
    // carries about seven significant digits.
    for (size_t i = 0; i < 4; ++i) VIEW.zoom[i][k] = static_cast<float>(w[i]);
}

bool isObjectFile(std::string_view name) { return name.find(".tlo") != std::string_view::npos; }

// Step 1: the block rebuilt from the graphic's layer files.
void rebuild(std::string_view name, std::span<double> px, std::span<double> py, int32_t pointCapacity,
             std::span<double> xs, std::span<double> ys, int32_t blockSize, int32_t& status) {
    std::string file = FIXEDTEXT::fit(name, 256);
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
    std::array<double, 5> fx{}, fy{};
    TLV::ISOBLNRD(file, np, pen, value, first, second, kind, text, fx, fy, status);
    if (status != 0) return;
    // The first element must pass as the coordinate frame, since its corners become the map frame.
    // Otherwise the reader is closed with its status thrown away, so that the message's status is
    // the one returned, raised to 1 if it is not positive.
    if (!TLV::ISCOOFRAME(np, pen, value, first, second, kind)) {
        std::string close = "close";
        int32_t ignored = 0;
        TLV::ISOBLNRD(close, np, pen, value, first, second, kind, text, fx, fy, ignored);
        CATMESS("GRAPHIK", 40, CatValues().a(name, 64), status);
        if (status <= 0) status = 1;
        return;
    }
    const int32_t n = std::clamp(np, 1, 5);
    const auto [x0, x1] = std::minmax_element(fx.begin(), fx.begin() + n);
    const auto [y0, y1] = std::minmax_element(fy.begin(), fy.begin() + n);
    // The limits are copied out before the close call, which is handed the same fx and fy and
    // could overwrite them.
    const Window frame{*x0, *x1, *y0, *y1};
    std::string close = "close";
    TLV::ISOBLNRD(close, np, pen, value, first, second, kind, text, fx, fy, status);
    if (status != 0) return;
    VIEW.frame = frame;
    bool topDone = true;
    TLV::ISOBLNSP(name, frame[0], frame[1], frame[2], frame[3], topDone,
                  {px, py, pointCapacity, xs, ys, blockSize}, status);
}

// Step 6: the label and legend arrays; true when one of them exists.
bool labelAndLegend(std::string_view name, int32_t scale, int32_t& status) {
    // Three cases: a label array with the marker line has both arrays deleted; with neither array
    // the label routine is run; otherwise what exists is used. As the marker array is deleted, a
    // later call that finds neither array runs the label routine.
    int32_t lab = MEMNR(ARR::isolab);
    if (lab != 0) {
        std::string line(72, ' ');
        MEMRC1(lab, line, 1, 1, status);
        if (status != 0) return false;
        if (FIXEDTEXT::trimRight(line) == kNoLabel) {
            MEMDEL(lab, status);
            if (status != 0) return false;
            const int32_t leg = MEMNR(ARR::isoleg);
            if (leg != 0) MEMDEL(leg, status);
            if (status != 0) return false;
            return false;
        }
    } else if (MEMNR(ARR::isoleg) == 0) {
        if (g_services.labels != nullptr)
            g_services.labels(name, scale, status);
        else
            COMPOSE::ISOLAB(name, scale, status);
        if (status != 0) return false;
    }
    return MEMNR(ARR::isolab) != 0 || MEMNR(ARR::isoleg) != 0;
}

// Takes a span of n doubles from the open block (empty when it did not fit).
std::span<double> take(int64_t words) {
    // An address of 0 gives an empty span, so a user of the span must test it before writing;
    // scratchArrays reports the shortage.
    const int64_t address = IAREA(words);
    if (address == 0) return {};
    auto raw = AREA::bytes(address, static_cast<size_t>(words) * sizeof(double));
    return AREA::viewAs<double>(raw, static_cast<size_t>(words));
}

// What the steps of the map viewer share.
struct ChauRun {
    std::string_view name;
    std::span<double> px, py;
    int32_t pointCapacity = 0;
    std::span<double> xs, ys;
    int32_t blockSize = 0;
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
    bool object = false;
    bool idle = false;
    bool once = false;
    int32_t firstKept = 0;
    MapLoopCall call{};
};

// 1. The block from the layer files when the graphic changed.
Step rebuildBlock(ChauRun& r, int32_t& status) {
    // The flag may come from an earlier edit or drawing; without it the block in memory is used as
    // it is.
    if (TLV::BLOCK.graphicChanged) {
        rebuild(r.name, r.px, r.py, r.pointCapacity, r.xs, r.ys, r.blockSize, status);
        if (status != 0) return Step::fail;
    }
    return Step::next;
}

// 2. The layer table.
Step readLayers(ChauRun& r, int32_t& status) {
    TLV::ISOLAYRD(r.xs, r.ys, r.blockSize, r.px, r.py, r.pointCapacity, status);
    return status != 0 ? Step::fail : Step::next;
}

// 3. and 4. The frame: the first drawable element.
Step readFrame(ChauRun& r, int32_t& status) {
    int32_t position = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    TLV::ISOBLKRD(r.xs, r.ys, position, blockElement, r.px, r.py, r.pointCapacity, status);
    if (status != 0) return Step::fail;
    VIEW.drawingStored = false;
    // At most five points are looked at and never more than the point arrays hold; an element
    // without points gives an extent of zeros instead of reading empty arrays.
    const int32_t n = std::clamp(np, 0, std::min<int32_t>(5, r.pointCapacity));
    if (n > 0) {
        const auto [x0, x1] = std::minmax_element(r.px.begin(), r.px.begin() + n);
        const auto [y0, y1] = std::minmax_element(r.py.begin(), r.py.begin() + n);
        VIEW.extent = Window{*x0, *x1, *y0, *y1};
    } else {
        VIEW.extent = Window{0.0, 0.0, 0.0, 0.0};
    }
    VIEW.frame = VIEW.extent;
    return Step::next;
}

// 5. The map scale: the larger side at most about 286 mm on paper.
Step mapScale(ChauRun&, int32_t&) {
    // A side of 2000 gives 3.5 * 2000 = 7000, and 2000 / 7000 is 0.286. The clamp comes before the
    // cast, as a double beyond the int32_t range has no defined conversion. The value left by
    // GEOSCALI is the one kept.
    const double side = std::max(VIEW.extent[1] - VIEW.extent[0], VIEW.extent[3] - VIEW.extent[2]);
    int32_t scale = static_cast<int32_t>(std::clamp(std::floor(3.5 * side + 0.5), 0.0, 2.0e9));
    TLV::GEOSCALI(scale);
    TLV::DRAW.plotScale = scale;
    return Step::next;
}

// 6. Label and legend, and the title strip they need.
Step titleStrip(ChauRun& r, int32_t& status) {
    // The label routine is given plotScale, so this step must follow mapScale. The strip grows
    // with the scale: at 5000 its size is 5000 and its width 3000.
    const bool strip = labelAndLegend(r.name, TLV::DRAW.plotScale, status);
    if (status != 0) return Step::fail;
    if (strip) {
        TLV::DRAW.labelBlockSize = TLV::DRAW.plotScale;
        TLV::DRAW.labelBlockWidth = static_cast<float>(0.6 * TLV::DRAW.plotScale);
    } else {
        TLV::DRAW.labelBlockSize = 0;
        TLV::DRAW.labelBlockWidth = 0.0f;
    }
    return Step::next;
}

// 7. and 8. The scratch arrays of the loop.
Step scratchArrays(ChauRun& r, int32_t& status) {
    // Lowered once the block is up to date, so that from here it stands for changes made while
    // viewing.
    TLV::BLOCK.graphicChanged = false;
    AREABOPN(kBlock, status);
    if (status != 0) return Step::fail;
    r.firstKept = 0;
    MapLoopCall& call = r.call;
    call.name = r.name;
    call.blockX = r.xs;
    call.blockY = r.ys;
    call.blockSize = r.blockSize;
    call.labelX = r.labelX;
    call.labelY = r.labelY;
    call.labelCapacity = r.labelCapacity;
    call.pointsX = r.px;
    call.pointsY = r.py;
    call.pointCapacity = r.pointCapacity;
    for (int32_t k = 0; k < 4; ++k) call.scratch[k] = take(kScratchWords);
    call.scratch[4] = take(kTemplateWords);
    call.rasterX = take(kRasterWords);
    call.rasterY = take(kRasterWords);
    // The first integer lives in the run and starts at 0 with each viewer call; the second lies
    // outside it and keeps its value between calls. The pointers let the called routines change
    // both.
    call.firstKept = &r.firstKept;
    call.secondKept = &g_secondKept;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (freeWords < 0) {
        CATMESS("GRAPHIK", 10, CatValues().i(AREA::missingKilobytes(freeWords)), status);
        if (status > 0) return Step::fail;
        status = 0;
    }
    if (!call.scratch[0].empty()) std::fill_n(call.scratch[0].begin(), 4, 0.0);
    return Step::next;
}

// 9. The full view opens the zoom history.
Step openHistory(ChauRun&, int32_t&) {
    VIEW.zoomDepth = 1;
    storeHistory(1, VIEW.extent);
    TLV::REQUESTS.menuEvent = false;
    TLV::REQUESTS.fullMap = false;
    TLV::DRAW.markerAsked = false;
    TLV::BLOCK.originX = 0.0;
    TLV::BLOCK.originY = 0.0;
    return Step::next;
}

// The layer table written back and the scratch block closed: the end of
// the viewer, quiet or after a message.
Step finish(ChauRun& r, int32_t& status) {
    // Done before the writing, so that the flag is raised even if that fails. Step::stop ends the
    // run without being taken for a failure.
    if (VIEW.drawingStored) TLV::BLOCK.graphicChanged = true;
    TLV::ISOLAYWT(r.xs, r.ys, r.blockSize, r.px, r.py, r.pointCapacity, status);
    if (status != 0) return Step::fail;
    AREABCLS(kBlock, status);
    if (status != 0) return Step::fail;
    return Step::stop;
}

// The screen is cleared before the data are written back; the idle and the single picture go to
// finish directly, without GRACLR.
Step leave(ChauRun& r, int32_t& status) {
    TLV::GRACLR();
    TLV::GRASTP();
    return finish(r, status);
}

// 11. and 12. The picture; false after a message.
bool redraw(ChauRun& r, int32_t& status) {
    for (int32_t code : {1, 4, 6, 8}) TLV::GRWSTATUS(code);
    if (VIEW.zoomDepth == 1) VIEW.pageFullView = true;
    r.call.view = VIEW.view;
    if (g_services.redraw != nullptr)
        g_services.redraw(r.call, status);
    else
        mapLoopRedraw(r.call, status);
    if (status != 0) return false;
    TLV::GRWSTATUS(2);
    if (!r.object) TLV::GRWSTATUS(3);
    TLV::GRWSTATUS(5);
    TLV::GRWSTATUS(7);
    if (r.object) TLV::GRWSTATUS(10);
    return true;
}

// 13. The idle picture: waits for a tool to be chosen.
Step idlePicture(ChauRun& r, int32_t& status) {
    TLV::GRWSTATUS(17);
    TLV::GRALEG(FIXEDTEXT::fit(german() ? "Fortsetzung im Windows Men\xFC File"
                                        : "Continue with the window menu File",
                               90));
    COMPOSE::GRAHEADER(FIXEDTEXT::fit("TALVERON " + FIXEDTEXT::trimRight(INSTALL.releaseText), 90));
    TLV::GRWSTATUS(10);
    // Project... while no project is open or the installation
    // root is not the project's own folder.
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    // Trailing separators are dropped so that the end of the folder can be compared with the
    // project code: with a slash as separator, /work/abc/ becomes /work/abc, which ends in abc.
    std::string root = FIXEDTEXT::trimRight(INSTALL.rootFolder);
    while (!root.empty() && root.back() == INSTALL.pathSeparator) root.pop_back();
    if (code.empty() || root.size() < code.size() || root.compare(root.size() - code.size(), code.size(), code) != 0)
        TLV::GRWSTATUS(15);
    while (!TLV::REQUESTS.tool) {
        const int32_t got = TLV::GRWWAIT(false);
        if (TLV::REQUESTS.mouseState == 3 || got < 0) break;
    }
    TLV::GRWSTATUS(16);
    TLV::GRALEG(std::string(90, ' '));
    return finish(r, status);
}

// What the user chose after a picture: an action, the picture again, or
// the end of the viewer.
enum class Choice { act, again, leave };

// 14. and 15. A menu event, or a rectangle.
Choice chooseAction(int32_t& action, bool& repeat) {
    action = kActionNone;
    // A menu event that came in during the drawing is taken before any wait. If it holds no action
    // the code goes on to the rectangle.
    if (TLV::REQUESTS.menuEvent) {
        if (TLV::REQUESTS.mouseState == 3) {
            TLV::REQUESTS.menuEvent = false;
            return Choice::leave;
        }
        TLV::REQUESTS.menuEvent = false;
        if (TLV::REQUESTS.fullMap) {
            TLV::REQUESTS.fullMap = false;
            action = kActionFullScreen;
        } else {
            action = TLV::REQUESTS.promptField.exchange(0);
        }
    }
    if (action != kActionNone) return Choice::act;
    TLV::REQUESTS.promptField = 0;
    // The count is taken before the wait, so that a redraw request raised during it can be told
    // from a plain zoom back.
    const int32_t redraws = TLV::REQUESTS.redrawCounter;
    double x1 = VIEW.view[0], x2 = VIEW.view[1], y1 = VIEW.view[2], y2 = VIEW.view[3];
    TLV::REQUESTS.mouseState = 1;
    TLV::GRAREC(x1, x2, y1, y2);
    if (TLV::REQUESTS.mouseState == 3) {
        TLV::REQUESTS.menuEvent = false;
        return Choice::leave;
    }
    // The same shift is added to both corners, so a click still has equal corners after it.
    x1 += TLV::BLOCK.originX;
    x2 += TLV::BLOCK.originX;
    y1 += TLV::BLOCK.originY;
    y2 += TLV::BLOCK.originY;
    const bool fullMap = TLV::REQUESTS.fullMap.exchange(false);
    const bool menu = TLV::REQUESTS.menuEvent.exchange(false);
    action = TLV::REQUESTS.promptField.exchange(0);
    if (fullMap) action = kActionFullScreen;
    // Fit to window and a new text size draw the same window again.
    if (action == kActionZoomBack && TLV::REQUESTS.redrawCounter != redraws)
        VIEW.zoomDepth = std::min(VIEW.zoomDepth + 1, DisplayState::kZoomLevels);
    if (action == kActionNone && menu) return Choice::again;  // the Zoom item: wait again
    if (action != kActionNone) return Choice::act;
    if (x1 != x2 && y1 != y2) {
        VIEW.zoomDepth = std::min(VIEW.zoomDepth + 1, DisplayState::kZoomLevels);
        // The history gets the rectangle as drawn and the view the one cut back, so entries are
        // clamped again when they are read. At depth 10 the tenth entry is replaced.
        storeHistory(VIEW.zoomDepth, Window{x1, x2, y1, y2});
        VIEW.view = clamped(Window{x1, x2, y1, y2});
        return Choice::again;
    }
    if (VIEW.zoomDepth == 1) {
        const bool yes = TLV::DAFFIRM(german() ? "Wollen Sie die Grafikausgabe wirklich beenden?"
                                               : "Do you want to finish the graphics output?",
                                      2);
        if (yes) return Choice::leave;
        VIEW.view = clamped(historyEntry(1));
        return Choice::again;
    }
    if (TLV::REQUESTS.mouseState == 2) {
        action = kActionZoomBack;
        return Choice::act;
    }
    // Clearing repeat ends the inner loop, and viewLoop begins a new pass that sets the view to
    // the extent; hence no view is set here.
    VIEW.zoomDepth = 1;
    repeat = false;
    return Choice::again;
}

// 16. The viewer action.
Step act(ChauRun& r, int32_t action, bool& repeat, int32_t& status) {
    switch (action) {
        case kActionZoomBack:
            VIEW.zoomDepth = std::max(VIEW.zoomDepth - 1, 1);
            VIEW.view = clamped(historyEntry(VIEW.zoomDepth));
            break;
        case kActionFullScreen:
            repeat = false;
            VIEW.zoomDepth = 1;
            break;
        case kActionEdit:
        case kActionDraw: {
            int32_t next = action;
            // Runs at most twice: the editor may be followed by the drawing routine, while an
            // answer from the drawing routine other than return leads back to the picture.
            while (next == kActionEdit || next == kActionDraw) {
                const auto standIn = next == kActionEdit ? g_services.edit : g_services.draw;
                const bool editing = next == kActionEdit;
                VIEW.action = kActionNone;
                if (standIn != nullptr)
                    standIn(r.call, status);
                else if (editing)
                    editMap(r.call, status);
                else
                    mapLoopDraw(r.call, status);
                if (status != 0) return Step::fail;
                // The view from the history: the values of the map,
                // whatever page coordinates the routine left behind.
                VIEW.view = clamped(historyEntry(VIEW.zoomDepth));
                next = VIEW.action;
                VIEW.action = kActionNone;
                if (next == kActionReturn) return leave(r, status);
                if (!(editing && next == kActionDraw)) next = kActionNone;
            }
            break;
        }
        case kActionReturn:
            return leave(r, status);
        default:
            break;
    }
    return Step::next;
}

// 10. to 16. The passes of the viewer, each from the full view, until the
// user leaves it.
Step viewLoop(ChauRun& r, int32_t& status) {
    for (;;) {
        // 10. A pass from the full view.
        VIEW.view = VIEW.extent;
        VIEW.titleBlockZoom = true;
        VIEW.titleBlock = Window{-1.0e38, -1.0e38, -1.0e38, -1.0e38};
        // The inner loop redraws with the current view; clearing repeat ends it and starts again
        // from the full extent.
        bool repeat = true;
        while (repeat) {
            if (!redraw(r, status)) return Step::fail;
            // The idle and the single picture are drawn once and end here; neither reaches
            // chooseAction.
            if (r.idle) return idlePicture(r, status);
            if (r.once) return finish(r, status);
            int32_t action = kActionNone;
            const Choice choice = chooseAction(action, repeat);
            if (choice == Choice::leave) return leave(r, status);
            if (choice == Choice::again) continue;
            const Step ended = act(r, action, repeat, status);
            if (ended != Step::next) return ended;
        }
    }
}

}  // namespace

void ISOSCHAU(std::string_view name, std::span<double> px, std::span<double> py, int32_t pointCapacity,
              std::span<double> xs, std::span<double> ys, int32_t blockSize, std::span<double> labelX,
              std::span<double> labelY, int32_t labelCapacity, int32_t& status) {
    status = 0;
    ChauRun r;
    r.name = name;
    r.px = px;
    r.py = py;
    r.pointCapacity = pointCapacity;
    r.xs = xs;
    r.ys = ys;
    r.blockSize = blockSize;
    r.labelX = labelX;
    r.labelY = labelY;
    r.labelCapacity = labelCapacity;
    r.object = isObjectFile(name);
    // Trailing blanks do not count: a name of blanks alone is the idle case, and tlvtools is drawn
    // once without waiting for an answer.
    const std::string trimmed = FIXEDTEXT::trimRight(name);
    r.idle = trimmed.empty();
    r.once = trimmed == "tlvtools";
    // The order carries the data: the extent feeds the scale, the scale feeds the strip, and the
    // history starts from the extent.
    const Step ended = TLV::runSteps(r, status, {rebuildBlock, readLayers, readFrame, mapScale, titleStrip,
                                                 scratchArrays, openHistory, viewLoop});
    if (ended == Step::fail) {
        // The steps fail on a negative status too; raising it to 1 lets a caller that tests for a
        // positive value see the failure.
        if (status <= 0) status = 1;
        CATERR("isoschau");
    }
}

void mapViewer(COMPOSE::GraphicView& view, int32_t& status) {
    // The point capacity is the shorter of the two arrays, 500 for lengths 600 and 500, and the
    // view's scratch arrays serve for the labels.
    ISOSCHAU(view.name, view.pointsX, view.pointsY, static_cast<int32_t>(std::min(view.pointsX.size(), view.pointsY.size())),
             view.blockX, view.blockY, view.capacity, view.scratch1, view.scratch2, view.scratchLength, status);
}

MapLoopStandIns& mapLoopStandIns() {
    return g_services;
}

// The kept integer is cleared as well, since it would otherwise carry over into the next viewer
// call.
void resetMapLoop() {
    g_services = MapLoopStandIns{};
    g_secondKept = 0;
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(map_loop, DISPLAY::resetMapLoop)
