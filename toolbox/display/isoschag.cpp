/*
 * Runs the screen loop for time graphs and time plots. Loop holds the graphic and the steps of the
 * full view; LoopRun holds the level, the window and the next move. Four steps follow one another:
 * scratch arrays opened, full window stored as level 1 of VIEW.zoom, pictures shown, scratch block
 * closed. In the third, pass draws the window, waits for a rectangle or menu choice and sets
 * r.next, which viewLoop reads to start from the full view, redraw or stop. The editor and the
 * drawing routine share VIEW.zoom and VIEW.zoomDepth, so the level is read back after they run.
 */
#include "isoschag.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "display_calls.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "isoshug.h"
#include "foundation/store/memory.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_gangwindow.h"
#include "toolbox/base/tlv_steps.h"

namespace DISPLAY {

TimeLoopStandIns& timeLoopStandIns() {
    static TimeLoopStandIns services;
    return services;
}

namespace {

using COMPOSE::PAGE;
using TLV::DRAW;
using TLV::REQUESTS;
using TLV::Step;

// AREABOPN and AREABCLS must be given the same name, or closeScratch would not close the block
// that openScratch opened.
constexpr const char* kScratch = "isodraw";
// Counted in doubles: four chunks of 32767 and the fifth of 4096 make 135164 doubles, 1081312
// bytes in all.
constexpr int32_t kChunk = 32767;

bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The graphic and its texts are held as views and spans, so the caller's arrays and strings must
// outlive the run. With plot set the second axis takes no part in the widening, the redraw record
// or the picture.
struct Loop {
    bool plot = false;
    const char* own = "isoschag";
    std::string_view title, unit, firstText, secondText;
    std::span<double> bx, by, xs, ys, xs2, ys2;
    int32_t bufferSize = 0, capacity = 0, capacity2 = 0;
    double origin = 0.0;
    float fullFirstStep = 0.0f, fullSecondStep = 0.0f;
    double pageWidth = 45000.0;
    std::array<std::span<double>, 5> scratch{};

    bool calendar() const { return !unit.empty() && unit[0] == 'k'; }

    // Calendar limits around the time range (relative seconds).
    void calendarLimits(float& t0, float& t1) const { TLV::calendarTimeLimits(origin, t0, t1); }

    // Levels count from 1 and the array from 0: level 3 is column 2 of VIEW.zoom. Nothing is
    // clamped here, so callers must pass 1 to kZoomLevels.
    static float item(int32_t k, int32_t level) { return VIEW.zoom[static_cast<size_t>(k)][static_cast<size_t>(level - 1)]; }
    static void store(int32_t level, const std::array<float, 6>& w) {
        for (size_t k = 0; k < 6; ++k) VIEW.zoom[k][static_cast<size_t>(level - 1)] = w[k];
    }
    static std::array<float, 6> window(int32_t level) {
        std::array<float, 6> w{};
        for (int32_t k = 0; k < 6; ++k) w[static_cast<size_t>(k)] = item(k, level);
        return w;
    }

    // Widens the value ranges of a window as a zoom does; the steps it gives.
    void widenValues(std::array<float, 6>& w, float& fs, float& ss) const {
        if (plot) {
            TLV::GEOSCA(w[2], w[3], fs);
            return;
        }
        // With both titles set the two axes are widened in one call, which returns the limits in
        // separate variables that are then copied into the window. With one title just that axis
        // is widened; with none, the second-axis branch runs.
        const bool first = !isBlank(firstText), second = !isBlank(secondText);
        if (first && second) {
            float lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
            TLV::GEOSCAD(w[2], w[3], w[4], w[5], lo1, hi1, lo2, hi2, fs, ss);
            w[2] = lo1, w[3] = hi1, w[4] = lo2, w[5] = hi2;
        } else if (first) {
            TLV::GEOSCA(w[2], w[3], fs);
        } else {
            TLV::GEOSCA(w[4], w[5], ss);
        }
    }

    TimeRedrawRecord redrawRecord() const {
        TimeRedrawRecord r{};
        std::memcpy(&r[0], &origin, sizeof origin);
        // Texts go in as raw characters, four to a word: 32 characters from word 8 fill words 8 to
        // 15, so the second text can begin at 16. Words that are not packed stay zero from the
        // initialisation.
        const auto pack = [&](std::string_view text, size_t from, size_t chars) {
            const std::string t = FIXEDTEXT::fit(text, chars);
            for (size_t k = 0; k < chars / 4; ++k) std::memcpy(&r[from + k], t.data() + 4 * k, 4);
        };
        pack(unit, 2, 4);
        pack(firstText, 8, 32);
        if (!plot) pack(secondText, 16, 32);
        return r;
    }

    void drawWindow(const std::array<float, 6>& w, float fs, float ss, int32_t& status) {
        const GraphicArrays g{title, xs, ys, capacity, xs2, ys2, capacity2, bx, by, bufferSize, {}, {}, 0};
        const Window page{0.0, pageWidth, 0.0, 30000.0};
        if (plot)
            ISOSHUP(g, page, TimeAxes{origin, w[0], w[1], w[2], w[3], fs, 0.0f, 0.0f, 0.0f, unit, firstText, {}},
                    status);
        else
            ISOSHUG(g, page, TimeAxes{origin, w[0], w[1], w[2], w[3], fs, w[4], w[5], ss, unit, firstText, secondText},
                    status);
    }

    void run(float& t0, float& t1, float f0, float f1, float& fs, float s0, float s1, float& ss, int32_t& status);
};

// How the loop goes on after a pass: a new pass from the window of the
// level, the picture again, or the end (with the screen cleared or not).
enum class Next { Outer, Inner, Leave, LeaveClear };

// What the steps of one run of the loop share.
struct LoopRun {
    Loop& loop;
    float& t0;
    float& t1;
    float f0, f1;
    float& fs;
    float s0, s1;
    float& ss;
    // Collects changes over several tool calls, so that a later call without a change cannot hide
    // an earlier one.
    bool edited = false;
    bool screen = false;
    int32_t level = 1;
    Next next = Next::Outer;
    std::array<float, 6> w{};
    float stepF = 0.0f, stepS = 0.0f;

    // The window of the current level; widen: the value ranges of a level
    // below the full view widened as a zoom does, keep: and stored back.
    void takeLevel(bool widen, bool keep) {
        // Clamping comes first because window indexes VIEW.zoom by the level without a check.
        // VIEW.zoomDepth gets the clamped value, so the editor sees the level that is drawn.
        level = std::clamp(level, 1, DisplayState::kZoomLevels);
        VIEW.zoomDepth = level;
        w = Loop::window(level);
        if (level == 1) {
            stepF = loop.fullFirstStep, stepS = loop.fullSecondStep;
        } else if (widen) {
            stepF = 0.0f, stepS = 0.0f;
            loop.widenValues(w, stepF, stepS);
            if (keep) Loop::store(level, w);
        } else {
            stepF = 0.0f, stepS = 0.0f;
        }
    }
};

// 1. The scratch arrays of the loop.
Step openScratch(LoopRun& r, int32_t& status) {
    Loop& l = r.loop;
    VIEW.drawingStored = false;
    // A time plot sets no room aside for labels; a time graph does once either array exists. The
    // size set here also decides the page width below: 40000 with labels, 45000 without.
    DRAW.labelBlockSize = (!l.plot && (MEMNR(ARR::isolab) > 0 || MEMNR(ARR::isoleg) > 0)) ? 100000 : 0;
    AREABOPN(kScratch, status);
    if (status > 0) return Step::fail;
    std::array<int64_t, 5> chunks{};
    // All five chunks are asked for before the space check, so that one check covers the whole
    // need; no address is turned into a span until it has passed.
    for (size_t k = 0; k < chunks.size(); ++k) chunks[k] = IAREA(k < 4 ? kChunk : 4096);
    if (!AREA::enoughSpace("GRAPHIK", 10, status)) return Step::fail;
    for (size_t k = 0; k < chunks.size(); ++k) {
        const size_t words = k < 4 ? static_cast<size_t>(kChunk) : 4096u;
        if (chunks[k] == 0) continue;
        auto bytes = AREA::bytes(chunks[k], words * sizeof(double));
        l.scratch[k] = AREA::viewAs<double>(bytes, words);
    }
    // The drawing block starts empty.
    if (l.scratch[0].size() >= 4) std::fill_n(l.scratch[0].begin(), 4, 0.0);
    l.pageWidth = DRAW.labelBlockSize != 0 ? 40000.0 : 45000.0;
    return Step::next;
}

// 2. The full window opens the zoom history.
Step fullWindow(LoopRun& r, int32_t&) {
    Loop& l = r.loop;
    const bool plot = l.plot;
    float &t0 = r.t0, &t1 = r.t1;
    // t0 and t1 are the caller's variables, so the widened range goes back to the caller. A time
    // plot without calendar units keeps its range unchanged.
    if (l.calendar()) {
        l.calendarLimits(t0, t1);
    } else if (!plot) {
        float step = 0.0f;
        TLV::GEOSCA(t0, t1, step);
    }
    TLV::HYDROWINDOW.values = {t0, t1, r.f0, r.f1, r.fs, plot ? 0.0f : r.s0, plot ? 0.0f : r.s1, plot ? 0.0f : r.ss};
    REQUESTS.menuEvent = false;
    REQUESTS.fullMap = false;
    REQUESTS.redrawCounter = 0;
    DRAW.markerAsked = false;
    // Copied before any zoom; the loop just reads fs and ss, so the caller's steps come back as
    // given.
    l.fullFirstStep = r.fs;
    l.fullSecondStep = r.ss;
    r.level = 1;
    Loop::store(1, {t0, t1, r.f0, r.f1, r.s0, r.s1});
    VIEW.zoomDepth = 1;
    r.screen = DRAW.device == TLV::kDeviceScreen;
    return Step::next;
}

// The editor or the drawing routine on the graphic; false after a message.
bool callTool(LoopRun& r, bool drawing, int32_t& status) {
    Loop& l = r.loop;
    TimeLoopCall call;
    call.record = l.redrawRecord();
    call.title = l.title;
    call.blockX = l.xs, call.blockY = l.ys, call.capacity = l.capacity;
    call.labelX = l.xs2, call.labelY = l.ys2, call.labelCapacity = l.capacity2;
    call.bufferX = l.bx, call.bufferY = l.by, call.bufferSize = l.bufferSize;
    call.scratch = l.scratch;
    call.page = {0.0, l.pageWidth, 0.0, 30000.0};
    const auto standIn = drawing ? timeLoopStandIns().draw : timeLoopStandIns().edit;
    REQUESTS.promptField = 0;
    if (standIn != nullptr)
        standIn(call, status);
    else if (drawing)
        timeGraphDraw(call, status);
    else
        editTimeGraph(call, status);
    if (status > 0) return false;
    // A drawing stored into the graphic changes it as an edit does: the
    // viewer then offers to save it.
    r.edited = r.edited || TLV::BLOCK.graphicChanged || VIEW.drawingStored;
    // The editor shares the zoom history and may leave another level, so the loop goes on from
    // there.
    r.level = VIEW.zoomDepth;
    if (l.plot) {
        r.level = std::clamp(r.level, 1, DisplayState::kZoomLevels);
        r.w = Loop::window(r.level);
        // A time plot gets its step from the stored window at each level, the first included, and
        // leaves the history as it is; a time graph goes through takeLevel and keeps the widened
        // values.
        r.stepS = 0.0f;
        r.stepF = 0.0f;
        TLV::GEOSCA(r.w[2], r.w[3], r.stepF);
    } else {
        r.takeLevel(true, true);
    }
    return true;
}

// The rectangle or the menu choice after a picture; false when the user
// left the graphic (the right button, or the program's end).
bool waitForChoice(LoopRun& r, bool viaRequest, int32_t& choice, std::array<double, 4>& rect) {
    double &x1 = rect[0], &x2 = rect[1], &y1 = rect[2], &y2 = rect[3];
    REQUESTS.promptField = 0;
    REQUESTS.redrawCounter = 0;
    choice = 0;
    for (;;) {
        x1 = x2 = y1 = y2 = 0.0;
        REQUESTS.mouseState = 1;
        TLV::GRAREC(x1, x2, y1, y2);
        if (REQUESTS.mouseState == 3 || REQUESTS.exit) break;
        if (!viaRequest) {
            if (r.screen) TLV::GRWSTATUS(4);
            REQUESTS.menuEvent = false;
        }
        choice = REQUESTS.promptField;
        // Choice 1 starts another wait on the same picture, without a redraw. From then on
        // menuEvent is left standing after the wait, so that a full map request can still be
        // recognised below.
        if (choice == 1) {
            REQUESTS.promptField = 0;
            viaRequest = true;
            continue;
        }
        break;
    }
    if (REQUESTS.mouseState == 3 || REQUESTS.exit) return false;
    if (REQUESTS.fullMap && REQUESTS.menuEvent) choice = 3;
    REQUESTS.menuEvent = false;
    REQUESTS.promptField = 0;
    return true;
}

// A rectangle zooms in; a click goes a level back or, in the full view,
// ends the loop.
void zoomByRectangle(LoopRun& r, const std::array<double, 4>& rect) {
    const double x1 = rect[0], x2 = rect[1], y1 = rect[2], y2 = rect[3];
    Loop& l = r.loop;
    // Both sides must differ: a drag with no width or no height counts as a click.
    if (x1 != x2 && y1 != y2) {
        // Zoom in: the rectangle in world values.
        const COMPOSE::AxisTransform &tx = PAGE.xAxis, &ty = PAGE.yAxis, &tz = PAGE.zAxis;
        std::array<float, 6> z{};
        // The smaller corner goes first, so the drag direction does not matter. A page position
        // turns back into a value by (position - offset) / factor: with offset 1000 and factor 50,
        // 2000 to 3500 becomes 20 to 50.
        z[0] = static_cast<float>((std::min(x1, x2) - tx.offset) / tx.factor);
        z[1] = static_cast<float>((std::max(x1, x2) - tx.offset) / tx.factor);
        z[2] = static_cast<float>((std::min(y1, y2) - ty.offset) / ty.factor);
        z[3] = static_cast<float>((std::max(y1, y2) - ty.offset) / ty.factor);
        // A factor of 0 would divide by zero; items 4 and 5 then stay 0.
        if (!l.plot && tz.factor != 0.0) {
            z[4] = static_cast<float>((std::min(y1, y2) - tz.offset) / tz.factor);
            z[5] = static_cast<float>((std::max(y1, y2) - tz.offset) / tz.factor);
        }
        if (l.calendar()) l.calendarLimits(z[0], z[1]);
        r.stepF = 0.0f, r.stepS = 0.0f;
        l.widenValues(z, r.stepF, r.stepS);
        // At level 10 the minimum keeps the level at 10, so the new window replaces the tenth and
        // zooming back leads to the ninth.
        r.level = std::min(r.level + 1, DisplayState::kZoomLevels);
        Loop::store(r.level, z);
        VIEW.zoomDepth = r.level;
        r.w = z;
        r.next = Next::Inner;
    } else if (r.level == 1) {
        // Cleared here, hence Leave and not LeaveClear, which would make closeScratch clear the
        // screen a second time.
        TLV::GRACLR();
        r.next = Next::Leave;
    } else if (REQUESTS.mouseState == 2) {
        r.level = std::max(1, r.level - 1);
        r.takeLevel(true, !l.plot);
        r.next = Next::Inner;
    } else {
        r.level = 1;
        r.next = Next::Outer;
    }
}

// The menu choice: zoom back, full view, edit or draw, leave.
Step menuChoice(LoopRun& r, int32_t choice, int32_t& status) {
    switch (choice) {
        case 2:
            // Zoom back; a redraw request of the window's menu (fit to
            // the window, a new character height) keeps the level.
            if (REQUESTS.redrawCounter.exchange(0) == 0) r.level = std::max(1, r.level - 1);
            // From level 3 a plain zoom back draws level 2; with a redraw request pending level 3
            // is drawn again.
            r.takeLevel(true, !r.loop.plot);
            r.next = Next::Inner;
            break;
        case 3:
            r.level = 1;
            r.next = Next::Outer;
            break;
        case 4:
        case 5: {
            if (!callTool(r, choice == 5, status)) return Step::fail;
            const int32_t after = REQUESTS.promptField;
            REQUESTS.promptField = 0;
            // The editor may ask for the drawing routine to follow. That is honoured once: after
            // the second call just 6 is looked at, and another answer draws the picture again.
            if (choice == 4 && after == 5) {
                if (!callTool(r, true, status)) return Step::fail;
                r.next = REQUESTS.promptField == 6 ? Next::LeaveClear : Next::Inner;
                REQUESTS.promptField = 0;
            } else {
                r.next = after == 6 ? Next::LeaveClear : Next::Inner;
            }
            break;
        }
        case 6:
            r.next = Next::LeaveClear;
            break;
        default:
            r.next = Next::Inner;
            break;
    }
    return Step::next;
}

// One picture and what the user does with it.
Step pass(LoopRun& r, int32_t& status) {
    const bool plot = r.loop.plot;
    // Draw, then wait.
    VIEW.pageFullView = r.level == 1;
    r.loop.drawWindow(r.w, r.stepF, r.stepS, status);
    if (status > 0) return Step::fail;
    if (r.screen) {
        TLV::GRWSTATUS(2);
        TLV::GRWSTATUS(3);
        TLV::GRWSTATUS(5);
        TLV::GRWSTATUS(7);
    }
    bool viaRequest = false;
    // A menu command that came in while the picture was being drawn is handled before waiting. A
    // File command goes ahead of a full map request.
    if (REQUESTS.menuEvent) {
        if (REQUESTS.mouseState == 3) {
            REQUESTS.menuEvent = false;
            r.next = plot ? Next::Leave : Next::LeaveClear;
            return Step::next;
        }
        if (REQUESTS.fullMap) {
            REQUESTS.menuEvent = false;
            r.level = 1;
            r.next = Next::Outer;
            return Step::next;
        }
        REQUESTS.menuEvent = false;
        viaRequest = true;
    }
    int32_t choice = 0;
    std::array<double, 4> rect{};
    if (!waitForChoice(r, viaRequest, choice, rect)) {
        r.next = plot ? Next::Leave : Next::LeaveClear;
        return Step::next;
    }
    if (choice == 0) {
        zoomByRectangle(r, rect);
        return Step::next;
    }
    return menuChoice(r, choice, status);
}

// 3. The pictures, each from the window of its level, until the user
// leaves the graphic.
Step viewLoop(LoopRun& r, int32_t& status) {
    for (;;) {
        // Wherever Outer is set the level is 1 as well, so takeLevel takes the full view and its
        // steps here. Redraws by Inner skip this and keep the label and legend corners.
        if (r.next == Next::Outer) {
            r.takeLevel(false, false);
            PAGE.labelCornerX = PAGE.labelCornerY = COMPOSE::kUnset;
            PAGE.legendCornerX = PAGE.legendCornerY = COMPOSE::kUnset;
            r.next = Next::Inner;
        }
        if (r.next == Next::Leave || r.next == Next::LeaveClear) return Step::next;
        if (pass(r, status) == Step::fail) return Step::fail;
    }
}

// 4. The screen left and the scratch arrays closed.
Step closeScratch(LoopRun& r, int32_t& status) {
    if (r.next == Next::LeaveClear) TLV::GRACLR();
    // GRASTP is left out in one case, a time plot ended by a File command; mouseState must
    // therefore still hold the value of the last wait or menu event.
    if (!(r.loop.plot && REQUESTS.mouseState == 3)) TLV::GRASTP();
    AREABCLS(kScratch, status);
    if (status > 0) return Step::fail;
    if (r.edited) TLV::BLOCK.graphicChanged = true;
    status = 0;
    return Step::next;
}

void Loop::run(float& t0, float& t1, float f0, float f1, float& fs, float s0, float s1, float& ss, int32_t& status) {
    status = 0;
    LoopRun r{*this, t0, t1, f0, f1, fs, s0, s1, ss};
    if (TLV::runSteps(r, status, {openScratch, fullWindow, viewLoop, closeScratch}) == Step::fail) CATERR(own);
}

}  // namespace

void ISOSCHAG(const GraphicArrays& g, TimeAxes& a, int32_t& status) {
    Loop loop;
    loop.title = g.name, loop.unit = a.code, loop.firstText = a.yTitle, loop.secondText = a.zTitle;
    loop.bx = g.xWork, loop.by = g.yWork, loop.bufferSize = g.workCapacity;
    loop.xs = g.isoxgraf, loop.ys = g.isoygraf, loop.capacity = g.blockCapacity;
    loop.xs2 = g.labelX, loop.ys2 = g.labelY, loop.capacity2 = g.labelCapacity;
    loop.origin = a.origin;
    loop.run(a.timeFrom, a.timeTo, a.yFrom, a.yTo, a.yStep, a.zFrom, a.zTo, a.zStep, status);
}

// The second title stays empty and the second step goes to a local variable, so a.zStep comes back
// untouched.
void ISOSCHAP(const GraphicArrays& g, TimeAxes& a, int32_t& status) {
    Loop loop;
    loop.plot = true;
    loop.own = "isoschap";
    loop.title = g.name, loop.unit = a.code, loop.firstText = a.yTitle;
    loop.bx = g.xWork, loop.by = g.yWork, loop.bufferSize = g.workCapacity;
    loop.xs = g.isoxgraf, loop.ys = g.isoygraf, loop.capacity = g.blockCapacity;
    loop.xs2 = g.labelX, loop.ys2 = g.labelY, loop.capacity2 = g.labelCapacity;
    loop.origin = a.origin;
    float ss = 0.0f;
    loop.run(a.timeFrom, a.timeTo, a.yFrom, a.yTo, a.yStep, 0.0f, 0.0f, ss, status);
}

namespace {

// The viewer's graphic and its time axes; after the loop the time range
// and the steps go back to the view.
GraphicArrays viewedGraphic(const COMPOSE::GraphicView& v) {
    // The view's scratch1 and scratch2 become the label block and its point arrays the work
    // buffers. The fields are set by position, so the order must follow GraphicArrays.
    return GraphicArrays{v.name,          v.blockX,  v.blockY,  v.capacity, v.scratch1, v.scratch2,
                         v.scratchLength, v.pointsX, v.pointsY, COMPOSE::kViewerPoints, {}, {}, 0};
}
TimeAxes viewedAxes(const COMPOSE::GraphicView& v) {
    return TimeAxes{v.timeOrigin, v.firstMin,  v.firstMax,  v.valueMin, v.valueMax, v.valueStep,
                    v.secondMin,  v.secondMax, v.secondStep, v.timeUnit, v.yLabel,   v.zLabel};
}
void keepAxes(const TimeAxes& a, COMPOSE::GraphicView& v) {
    v.firstMin = a.timeFrom, v.firstMax = a.timeTo, v.valueStep = a.yStep, v.secondStep = a.zStep;
}

}  // namespace

void viewTimeGraph(COMPOSE::GraphicView& v, int32_t& status) {
    TimeAxes a = viewedAxes(v);
    ISOSCHAG(viewedGraphic(v), a, status);
    keepAxes(a, v);
}

void viewTimePlot(COMPOSE::GraphicView& v, int32_t& status) {
    TimeAxes a = viewedAxes(v);
    ISOSCHAP(viewedGraphic(v), a, status);
    keepAxes(a, v);
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(time_loops, [] { DISPLAY::timeLoopStandIns() = DISPLAY::TimeLoopStandIns{}; })
