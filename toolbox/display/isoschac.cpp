/*
 * Runs the interactive loops that show a section or a diagram: repaint, wait for a rectangle or a
 * window command, update the zoom history and repaint, until the user leaves. ISOSCHAC zooms in
 * drawing coordinates and repaints with ISOSHUC; ISOSCHAD zooms in axis limits and repaints with
 * ISOSHUD or ISOSHUE. Both take their next step from wait() and pass Edit and Draw to handOver().
 * They share the zoom levels in VIEW, the flags in REQUESTS and a LoopHandover whose scratch spans
 * hold only while the scratch block is open. sectionViewer and diagramViewer fit a GraphicView of
 * the plot composition to these loops.
 */
#include "isoschac.h"

#include <algorithm>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "display_calls.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isolab.h"
#include "toolbox/graphics/isolayers.h"
#include "isoshuc.h"
#include "isoshud.h"
#include "foundation/store/memory.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

// The table is a function-local static, so it exists from the first call on, whatever the order in
// which other translation units are initialised. Callers get a reference and may set entries; an
// entry left null makes the loops call the regular routine.
LoopStandIns& loopStandIns() {
    static LoopStandIns services;
    return services;
}

// Assigns into the existing object, so references taken from loopStandIns() earlier stay valid and
// see the reset values.
void resetDisplayLoops() {
    loopStandIns() = LoopStandIns{};
}

VELDRA_SUBSYSTEM(display_loops, resetDisplayLoops)

namespace {

using TLV::DRAW;
using TLV::REQUESTS;

constexpr char kBlock[] = "isodraw";
constexpr int32_t kScratch = 32767;
constexpr int32_t kSmallScratch = 4096;

// Window commands of the menu callbacks.
constexpr int32_t kZoomBack = 2, kFullView = 3, kEdit = 4, kDraw = 5, kReturn = 6;

// Opens the block of the loop's scratch arrays: four of 32,767 reals and
// one of 4,096. A shortage: GRAPHIK 10 with the missing kilobytes.
bool openScratch(LoopHandover& h, int32_t& status) {
    // If the opening fails, nothing is closed; any later failure closes the block again here. The
    // caller therefore calls closeScratch() only after a true result.
    AREABOPN(kBlock, status);
    if (status > 0) return false;
    // 4 * 32767 + 4096 = 135164 reals, or 1081312 bytes at eight bytes each.
    const int64_t words = 4 * static_cast<int64_t>(kScratch) + kSmallScratch;
    const int64_t address = IAREA(words);
    // The closing status goes to its own variable so that it cannot overwrite the status of the
    // shortage. A status that is not positive becomes 1, so a false result always carries an error
    // status.
    if (!AREA::enoughSpace("GRAPHIK", 10, status) || address == 0) {
        int32_t closing = 0;
        AREABCLS(kBlock, closing);
        if (status <= 0) status = 1;
        return false;
    }
    auto bytes = AREA::bytes(address, static_cast<size_t>(words) * sizeof(double));
    const std::span<double> all = AREA::viewAs<double>(bytes, static_cast<size_t>(words));
    // The five spans are cut from one piece without gap or overlap, at offsets 0, 32767, 65534,
    // 98301 and 131068; the last ends at 135164, the length requested. They must not be used after
    // closeScratch().
    h.scratch1 = all.subspan(0, kScratch);
    h.scratch2 = all.subspan(kScratch, kScratch);
    h.scratch3 = all.subspan(2 * kScratch, kScratch);
    h.scratch4 = all.subspan(3 * kScratch, kScratch);
    h.scratch5 = all.subspan(4 * kScratch, kSmallScratch);
    std::fill_n(h.scratch1.begin(), 4, 0.0);
    return true;
}

void closeScratch() {
    // The closing status is dropped, so fail() in the loops can call this and still return the
    // status of the step that failed.
    int32_t closing = 0;
    AREABCLS(kBlock, closing);
}

bool arrayExists(std::string_view name) { return MEMNR(name) > 0; }

// The loop ends: the screen page cleared and closed.
void closeScreen() {
    TLV::GRACLR();
    TLV::GRASTP();
}

// What the user did while the graphic was shown.
enum class Step { Zoom, NoRectangle, Act, Leave };

// Waits for a rectangle or a menu command. A menu event left over from the
// redraw is taken first: a File command leaves, a full map request acts as
// the full view, anything else (the Zoom item) goes on to the wait.
// window returns the rectangle; action the command to act on.
Step wait(std::array<double, 4>& window, int32_t& action) {
    action = 0;
    if (REQUESTS.menuEvent.load()) {
        // Leaving is tested before the full map request, so it wins when both are set.
        if (REQUESTS.mouseState.load() == 3) {
            REQUESTS.menuEvent = false;
            return Step::Leave;
        }
        if (REQUESTS.fullMap.load()) {
            REQUESTS.fullMap = false;
            REQUESTS.menuEvent = false;
            action = kFullView;
            return Step::Act;
        }
        REQUESTS.menuEvent = false;
    }
    // Both are set before GRAREC because they are read below as the outcome of the wait; a command
    // code left from an earlier wait would otherwise be acted on again.
    REQUESTS.promptField = 0;
    REQUESTS.mouseState = 1;
    TLV::GRAREC(window[0], window[1], window[2], window[3]);
    if (REQUESTS.mouseState.load() == 3 || REQUESTS.exit.load()) {
        // The menu command that ends the wait is taken, as in the map loop:
        // left set, it would end the redraw of the export that the save
        // after the loop makes (the section's plot files held nothing).
        REQUESTS.menuEvent = false;
        return Step::Leave;
    }
    // exchange reads and clears in one step, so a code is acted on once and one stored by a
    // callback between a separate read and clear cannot get lost.
    action = REQUESTS.promptField.exchange(0);
    const bool fullMap = REQUESTS.fullMap.exchange(false);
    REQUESTS.menuEvent = false;
    // A full map request counts only when no command code came with it: with code 4 and fullMap
    // both set, action stays 4 and the request, already cleared, is dropped.
    if (action == 0 && fullMap) action = kFullView;
    if (action != 0) return Step::Act;
    // A rectangle needs an extent in both directions: x from 100 to 100 and y from 20 to 80 has no
    // width and gives NoRectangle, which the loops treat as a plain click.
    if (window[0] != window[1] && window[2] != window[3]) return Step::Zoom;
    return Step::NoRectangle;
}

bool rightClick() { return REQUESTS.mouseState.load() == 2; }

// The section title as the plot title: trailing blanks removed, every
// character of the caption kept.
void sectionTitleAsPlotTitle(std::string_view title) {
    // A blank title leaves the plot title that is already set untouched.
    if (FIXEDTEXT::isBlank(title)) return;
    COMPOSE::setGraphicTitle(FIXEDTEXT::trimRight(title));
}

void packTitles(std::string_view x, std::string_view y, std::string_view z, std::array<int32_t, 24>& words) {
    const std::string_view titles[3] = {x, y, z};
    // Each title fills eight words of four characters, so they start at indexes 0, 8 and 16, which
    // are words 1, 9 and 17 of the axis record counted from one. fit supplies the 32 characters
    // that MOVCTI is told to pack.
    for (int k = 0; k < 3; ++k)
        MOVCTI(FIXEDTEXT::fit(titles[k], 32), std::span<int32_t>(words.data() + 8 * k, 8), 32);
}

// Edit or Draw chosen in a loop: the editor, then the drawing routine when
// the editor hands over to it; leave is set when either asks to return.
void handOver(int32_t action, LoopHandover& h, bool& leave, int32_t& status) {
    // Runs at most twice: the editor may leave kDraw, which starts the drawing routine in the next
    // pass, but a kEdit or kDraw left by the drawing routine is not followed.
    int32_t next = action;
    while (next == kEdit || next == kDraw) {
        const auto standIn = next == kEdit ? loopStandIns().edit : loopStandIns().draw;
        const int32_t was = next;
        next = 0;
        // Cleared before the call so that the code read after it was stored during the call.
        REQUESTS.promptField = 0;
        h.kept1 = 0;
        if (standIn != nullptr)
            standIn(h, status);
        else if (was == kEdit)
            editSectionOrDiagram(h, status);
        else
            loopDraw(h, status);
        if (status > 0) return;
        const int32_t left = REQUESTS.promptField.exchange(0);
        if (left == kReturn) leave = true;
        if (was == kEdit && left == kDraw) next = kDraw;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Sections

void ISOSCHAC(const GraphicArrays& g, float& exaggeration, std::string_view sectionTitle, int32_t& status) {
    const std::string_view name = g.name;
    const std::span<double> x = g.xWork, y = g.yWork, xs = g.isoxgraf, ys = g.isoygraf;
    const std::span<double> labelX = g.labelX, labelY = g.labelY;
    const int32_t capacity = g.workCapacity, blockSize = g.blockCapacity, labelCapacity = g.labelCapacity;
    status = 0;
    DisplayState& v = VIEW;
    // Cleared on entry, so the test after the loop tells only of a drawing stored during this
    // call.
    v.drawingStored = false;
    TLV::BLOCK.graphicChanged = false;
    TLV::ISOLAYRD(xs, ys, blockSize, x, y, capacity, status);
    if (status > 0) {
        CATERR("isoschac");
        return;
    }
    // The full view: the frame rectangle as the plot composition left it.
    const std::array<double, 4> extent{COMPOSE::PAGE.extentX0, COMPOSE::PAGE.extentX1, COMPOSE::PAGE.extentY0,
                                       COMPOSE::PAGE.extentY1};
    // The longer side decides, and the added 0.5 rounds to the nearest whole number: an extent
    // 1000 wide and 400 high gives 3500.5, cut to 3500. The label strip is then 0.6 * 3500 = 2100
    // wide.
    int32_t scale =
        static_cast<int32_t>(3.5 * std::max(extent[1] - extent[0], extent[3] - extent[2]) + 0.5);
    TLV::GEOSCALI(scale);
    // The label block and legend: "no label and legend" in the first label
    // line drops both; without either they are read from the graphic's
    // label and legend files. The title strip beside the drawing is kept
    // while one of them is held.
    const int32_t lab = MEMNR(ARR::isolab);
    if (lab != 0) {
        std::string line(72, ' ');
        MEMRC1(lab, line, 1, 1, status);
        if (status > 0) {
            CATERR("isoschac");
            return;
        }
        if (line.compare(0, 19, "no label and legend") == 0) {
            // Once both arrays are gone, the test below finds neither and sets the strip to zero.
            // ISOLAB belongs to the branch for a label array not found at entry, so it does not
            // read the dropped label back in during this call.
            MEMDEL(lab, status);
            const int32_t leg = MEMNR(ARR::isoleg);
            if (status == 0 && leg != 0) MEMDEL(leg, status);
            if (status > 0) {
                CATERR("isoschac");
                return;
            }
        }
    } else if (!arrayExists(ARR::isoleg)) {
        COMPOSE::ISOLAB(name, scale, status);
        if (status > 0) {
            CATERR("isoschac");
            return;
        }
    }
    if (arrayExists(ARR::isolab) || arrayExists(ARR::isoleg)) {
        DRAW.labelBlockSize = scale;
        DRAW.labelBlockWidth = 0.6f * static_cast<float>(scale);
    } else {
        DRAW.labelBlockSize = 0;
        DRAW.labelBlockWidth = 0.0f;
    }
    LoopHandover h;
    // From here on the block is open and every return has to close it: fail() does so for errors
    // inside the loop, the end of the function for the normal way out.
    if (!openScratch(h, status)) {
        CATERR("isoschac");
        return;
    }
    h.name = std::string(name);
    h.x = x, h.y = y, h.capacity = capacity, h.blockX = xs, h.blockY = ys, h.blockSize = blockSize;
    h.labelX = labelX, h.labelY = labelY, h.labelCapacity = labelCapacity, h.extent = extent;

    std::array<double, 4> view = extent;
    // zoom is indexed by coordinate, then by level, with level index zoomDepth - 1. Level 1 is the
    // full view; a zoom in this loop writes at depth 2 or deeper and so leaves it intact.
    v.zoomDepth = 1;
    for (int k = 0; k < 4; ++k) v.zoom[static_cast<size_t>(k)][0] = static_cast<float>(extent[static_cast<size_t>(k)]);
    REQUESTS.menuEvent = false;
    REQUESTS.fullMap = false;
    DRAW.markerAsked = false;

    // depth counts from 1. The history keeps the right edge as drawn, which may lie beyond the
    // drawing, so it is capped on reading: with extent[1] = 500 a stored 620 comes back as 500.
    const auto entry = [&](int32_t depth) {
        std::array<double, 4> w{};
        for (int k = 0; k < 4; ++k) w[static_cast<size_t>(k)] = v.zoom[static_cast<size_t>(k)][static_cast<size_t>(depth - 1)];
        w[1] = std::min(w[1], extent[1]);
        return w;
    };
    const auto fail = [&]() {
        closeScratch();
        CATERR("isoschac");
    };

    bool leave = false;
    while (!leave) {
        // A pass from the full view.
        view = extent;
        v.titleBlockZoom = true;
        v.titleBlock = {-1.0e38, -1.0e38, -1.0e38, -1.0e38};
        bool repeat = true;
        while (repeat && !leave) {
            sectionTitleAsPlotTitle(sectionTitle);
            for (int32_t state : {1, 4, 6, 8}) TLV::GRWSTATUS(state);
            v.pageFullView = v.zoomDepth == 1;
            v.view = view;
            // The repaint gets a copy, so view stays the window asked for, whatever ISOSHUC does
            // with its argument.
            std::array<double, 4> w = view;
            ISOSHUC(GraphicArrays{name, xs, ys, blockSize, labelX, labelY, labelCapacity, x, y, capacity, {}, {}, 0}, w,
                    exaggeration, status);
            if (status > 0) return fail();
            for (int32_t state : {2, 3, 5, 7}) TLV::GRWSTATUS(state);

            std::array<double, 4> r = view;
            int32_t action = 0;
            Step step = wait(r, action);
            if (step == Step::Zoom) {
                // Rounding can make two edges equal although the raw rectangle was not empty, so
                // the test made in wait() is repeated on the rounded values. Without it an empty
                // view would enter the history.
                for (double& c : r) c = TLV::ROUNDD(c);
                if (r[0] == r[1] || r[2] == r[3]) step = Step::NoRectangle;
            }
            switch (step) {
                // continue inside the switch goes to the condition of the inner while, so setting
                // leave ends both loops without another repaint.
                case Step::Leave: leave = true; continue;
                case Step::Zoom:
                    // At the deepest level a further zoom replaces that level instead of adding
                    // one, so a zoom back from there returns to the level before it.
                    v.zoomDepth = std::min(v.zoomDepth + 1, DisplayState::kZoomLevels);
                    for (int k = 0; k < 4; ++k)
                        v.zoom[static_cast<size_t>(k)][static_cast<size_t>(v.zoomDepth - 1)] = static_cast<float>(r[static_cast<size_t>(k)]);
                    view = r;
                    view[1] = std::min(view[1], extent[1]);
                    continue;
                case Step::NoRectangle:
                    // In the full view a click without a rectangle asks whether to finish, and a
                    // refusal shows the full view again. Further in, a right click goes back one
                    // level and any other click returns to the full view.
                    if (v.zoomDepth == 1) {
                        const std::string lines[2] = {
                            std::string(64, ' '),
                            FIXEDTEXT::fit(INSTALL.language == 1 ? "Do you want to finish the graphic output?"
                                                                  : "Wollen Sie die Grafikausgabe wirklich beenden?",
                                           64)};
                        if (TLV::GRWMESSG(lines, 2, 3)) {
                            leave = true;
                        } else {
                            view = entry(1);
                        }
                        continue;
                    }
                    if (rightClick()) {
                        action = kZoomBack;
                    } else {
                        // Ending the inner loop starts a new outer pass, which takes the view from
                        // extent and resets the title block state. The depth has to go to 1 with
                        // it, or the history would no longer match the picture.
                        repeat = false;
                        v.zoomDepth = 1;
                        continue;
                    }
                    break;
                // A command code that matches none of the branches below changes nothing and leads
                // to a repaint of the same view.
                case Step::Act: break;
            }
            // The window commands.
            if (action == kZoomBack) {
                v.zoomDepth = std::max(v.zoomDepth - 1, 1);
                view = entry(v.zoomDepth);
            } else if (action == kFullView) {
                repeat = false;
                v.zoomDepth = 1;
            } else if (action == kEdit || action == kDraw) {
                handOver(action, h, leave, status);
                if (status > 0) return fail();
                // The editor can zoom through VIEW on its own, so the view is taken anew from the
                // history at the depth it left.
                view = entry(v.zoomDepth);
            } else if (action == kReturn) {
                leave = true;
            }
        }
    }
    closeScreen();
    closeScratch();
    if (v.drawingStored) TLV::BLOCK.graphicChanged = true;
    // Counterpart of the ISOLAYRD at entry, with the same buffers. Only a positive status counts
    // as an error; otherwise the caller gets 0.
    TLV::ISOLAYWT(xs, ys, blockSize, x, y, capacity, status);
    if (status > 0) {
        CATERR("isoschac");
        return;
    }
    status = 0;
}

// ---------------------------------------------------------------------------
// Diagrams

void ISOSCHAD(const GraphicArrays& g, DiagramAxes& axes, int32_t& status) {
    const std::string_view name = g.name;
    const std::span<double> x = g.xWork, y = g.yWork, xs = g.isoxgraf, ys = g.isoygraf;
    const std::span<double> labelX = g.labelX, labelY = g.labelY;
    const int32_t capacity = g.workCapacity, blockSize = g.blockCapacity, labelCapacity = g.labelCapacity;
    float &xmin = axes.xmin, &xmax = axes.xmax, &xstep = axes.xstep;
    float &ymin = axes.ymin, &ymax = axes.ymax, &ystep = axes.ystep;
    float &zmin = axes.zmin, &zmax = axes.zmax, &zstep = axes.zstep;
    const std::string_view xTitle = axes.xTitle, yTitle = axes.yTitle, zTitle = axes.zTitle;
    status = 0;
    DisplayState& v = VIEW;
    v.drawingStored = false;
    TLV::BLOCK.graphicChanged = false;
    // The titles decide which axes take part: a blank zTitle selects the repaint without a second
    // axis, and a blank yTitle keeps the y limits out of zooming and rounding.
    const bool second = !FIXEDTEXT::isBlank(zTitle);
    const bool yTitled = !FIXEDTEXT::isBlank(yTitle);
    // The title strip.
    const bool strip = arrayExists(ARR::isolab) || arrayExists(ARR::isoleg);
    DRAW.labelBlockSize = strip ? 100000 : 0;
    DRAW.labelBlockWidth = strip ? 60000.0f : 0.0f;
    LoopHandover h;
    if (!openScratch(h, status)) {
        CATERR("isoschad");
        return;
    }
    h.name = std::string(name);
    h.x = x, h.y = y, h.capacity = capacity, h.blockX = xs, h.blockY = ys, h.blockSize = blockSize;
    h.labelX = labelX, h.labelY = labelY, h.labelCapacity = labelCapacity;

    // Fixed page coordinates, not an extent taken from the composition as in ISOSCHAC; a label
    // strip takes 5000 of the width.
    const std::array<double, 4> frame{0.0, strip ? 40000.0 : 45000.0, 0.0, 30000.0};
    h.extent = frame;
    v.zoomDepth = 1;
    // The history holds six axis limits per level here, in the order x, y, second axis, and not a
    // page rectangle. The order must match lim and entry().
    const std::array<float, 6> full{xmin, xmax, ymin, ymax, zmin, zmax};
    for (int k = 0; k < 6; ++k) v.zoom[static_cast<size_t>(k)][0] = full[static_cast<size_t>(k)];
    // xstep, ystep and zstep are references into axes and are overwritten before every repaint, so
    // the steps given by the caller are kept here for the full view.
    const float keptX = xstep, keptY = ystep, keptZ = zstep;
    REQUESTS.menuEvent = false;
    REQUESTS.fullMap = false;
    DRAW.markerAsked = false;

    std::array<float, 6> lim = full;
    float sx = keptX, sy = keptY, sz = keptZ;
    const auto entry = [&](int32_t depth) {
        std::array<float, 6> e{};
        for (int k = 0; k < 6; ++k) e[static_cast<size_t>(k)] = v.zoom[static_cast<size_t>(k)][static_cast<size_t>(depth - 1)];
        return e;
    };
    // Rounds the limits of a zoomed view to round steps: y, second axis, x.
    const auto roundLimits = [&]() {
        // The history stores limits without steps, so after a return to a zoomed level GEOSCA has
        // to supply the steps again.
        if (yTitled) TLV::GEOSCA(lim[2], lim[3], sy);
        if (second) TLV::GEOSCA(lim[4], lim[5], sz);
        TLV::GEOSCA(lim[0], lim[1], sx);
    };
    const auto fail = [&]() {
        closeScratch();
        CATERR("isoschad");
    };

    bool leave = false;
    while (!leave) {
        std::array<double, 4> pageView = frame;
        lim = entry(v.zoomDepth);
        v.titleBlockZoom = true;
        v.titleBlock = {-1.0e38, -1.0e38, -1.0e38, -1.0e38};
        bool repeat = true;
        while (repeat && !leave) {
            if (v.zoomDepth == 1) {
                sx = keptX, sy = keptY, sz = keptZ;
                v.pageFullView = true;
            } else {
                v.pageFullView = false;
            }
            // Of the axis values only the steps are written back to the caller; the limits in axes
            // stay as passed in, because the loop works on lim.
            xstep = sx, ystep = sy, zstep = sz;
            // Every walk of the block begins on the first value axis.
            COMPOSE::PAGE.currentValueAxis = 1;
            std::array<double, 4> w = frame;
            const GraphicArrays g{name, xs, ys, blockSize, labelX, labelY, labelCapacity, x, y, capacity, {}, {}, 0};
            DiagramAxes a{lim[0], lim[1], sx, lim[2], lim[3], sy, lim[4], lim[5], sz, xTitle, yTitle, zTitle};
            const LoopStandIns& standIns = loopStandIns();
            if (second && standIns.diagramWithSecondAxis != nullptr)
                standIns.diagramWithSecondAxis(g, w, a, status);
            else if (second)
                ISOSHUD(g, w, a, status);
            else if (standIns.diagram != nullptr)
                standIns.diagram(g, w, a, status);
            else
                ISOSHUE(g, w, a, status);
            // The repaint may adjust limits and steps, so they are read back: the next zoom starts
            // from what was drawn, and an axis without a title keeps these limits.
            lim[0] = a.xmin, lim[1] = a.xmax, sx = a.xstep, lim[2] = a.ymin, lim[3] = a.ymax, sy = a.ystep;
            lim[4] = a.zmin, lim[5] = a.zmax, sz = a.zstep;
            if (status > 0) return fail();
            for (int32_t state : {2, 3, 5, 7}) TLV::GRWSTATUS(state);

            // Read before wait(), which clears the flag; afterwards it could not be told whether
            // the wait began with an event left over from the redraw.
            const bool eventBefore = REQUESTS.menuEvent.load();
            std::array<double, 4> r = pageView;
            int32_t action = 0;
            const Step step = wait(r, action);
            if (!eventBefore && REQUESTS.mouseState.load() != 3) TLV::GRWSTATUS(4);
            if (step == Step::Leave) {
                leave = true;
                continue;
            }
            if (step == Step::Zoom) {
                const auto& ax = COMPOSE::PAGE.xAxis;
                const auto& ay = COMPOSE::PAGE.yAxis;
                const auto& az = COMPOSE::PAGE.zAxis;
                std::array<float, 6> z = lim;
                // Inverts the axis mapping page = offset + factor * value: with offset 5000 and
                // factor 300, a rectangle edge at page 20000 gives the value 50. This needs the
                // mapping set by the repaint just made, so it must come before the next one.
                z[0] = static_cast<float>((r[0] - ax.offset) / ax.factor);
                z[1] = static_cast<float>((r[1] - ax.offset) / ax.factor);
                TLV::GEOSCA(z[0], z[1], sx);
                if (yTitled) {
                    z[2] = static_cast<float>((r[2] - ay.offset) / ay.factor);
                    z[3] = static_cast<float>((r[3] - ay.offset) / ay.factor);
                    TLV::GEOSCA(z[2], z[3], sy);
                }
                if (second) {
                    // The second axis uses the same page heights r[2] and r[3] as the y axis but
                    // its own mapping, so both value axes zoom to the same part of the page.
                    z[4] = static_cast<float>((r[2] - az.offset) / az.factor);
                    z[5] = static_cast<float>((r[3] - az.offset) / az.factor);
                    TLV::GEOSCA(z[4], z[5], sz);
                }
                v.zoomDepth = std::min(v.zoomDepth + 1, DisplayState::kZoomLevels);
                for (int k = 0; k < 6; ++k)
                    v.zoom[static_cast<size_t>(k)][static_cast<size_t>(v.zoomDepth - 1)] = z[static_cast<size_t>(k)];
                lim = z;
                pageView = r;
                pageView[1] = std::min(pageView[1], frame[1]);
                continue;
            }
            if (step == Step::NoRectangle) {
                // Unlike the section loop, a click without a rectangle in the full view leaves at
                // once, without a question.
                if (v.zoomDepth == 1) {
                    leave = true;
                    continue;
                }
                if (rightClick()) {
                    action = kZoomBack;
                } else {
                    repeat = false;
                    v.zoomDepth = 1;
                    continue;
                }
            }
            if (action == kZoomBack) {
                v.zoomDepth = std::max(v.zoomDepth - 1, 1);
                lim = entry(v.zoomDepth);
                // Level 1 is left unrounded: the full view is drawn with the caller's limits and
                // the kept steps, which the next pass restores.
                if (v.zoomDepth >= 2) roundLimits();
            } else if (action == kFullView) {
                repeat = false;
                v.zoomDepth = 1;
            } else if (action == kEdit || action == kDraw) {
                // The titles are packed before the hand-over because the called routine receives
                // them only through h.
                packTitles(xTitle, yTitle, zTitle, h.titles);
                handOver(action, h, leave, status);
                if (status > 0) return fail();
                lim = entry(v.zoomDepth);
                if (v.zoomDepth != 1) roundLimits();
            } else if (action == kReturn) {
                leave = true;
            }
        }
    }
    closeScreen();
    closeScratch();
    if (v.drawingStored) TLV::BLOCK.graphicChanged = true;
    status = 0;
}

// ---------------------------------------------------------------------------
// The viewer hooks of the plot composition

namespace {

// The viewer's graphic: its block, the scratch arrays as label block and
// its point arrays.
GraphicArrays viewedGraphic(const COMPOSE::GraphicView& view) {
    // The work capacity is taken from pointsX alone, so pointsY must be at least as long. The
    // raster buffers stay empty, as in the loops' own repaints.
    return GraphicArrays{view.name,          view.blockX,   view.blockY,   view.capacity,
                         view.scratch1,      view.scratch2, view.scratchLength,
                         view.pointsX,       view.pointsY,  static_cast<int32_t>(view.pointsX.size()),
                         {},                 {},            0};
}

}  // namespace

// The graphic opened is a section: its page takes the section frame, the
// heights numbered as the graphic's "*cut:" exaggeration gives them back,
// as in the window of the tool that drew it.
void sectionViewer(COMPOSE::GraphicView& view, int32_t& status) {
    // The flag is restored after a failure too, since ISOSCHAC reports errors through status and
    // returns normally. view.exaggeration is passed by reference, so a value set by the repaint
    // reaches the view directly.
    const bool before = TLV::BLOCK.section;
    TLV::BLOCK.section = true;
    ISOSCHAC(viewedGraphic(view), view.exaggeration, view.sectionTitle, status);
    TLV::BLOCK.section = before;
}

void diagramViewer(COMPOSE::GraphicView& view, int32_t& status) {
    // axes is a local copy of the view's values, so what ISOSCHAD changes reaches the view only
    // through the assignments below, which also run after a failure.
    DiagramAxes axes{view.firstMin,  view.firstMax,  view.firstStep,  view.valueMin, view.valueMax, view.valueStep,
                     view.secondMin, view.secondMax, view.secondStep, view.xLabel,   view.yLabel,   view.zLabel};
    ISOSCHAD(viewedGraphic(view), axes, status);
    view.firstMin = axes.xmin, view.firstMax = axes.xmax, view.firstStep = axes.xstep;
    view.valueMin = axes.ymin, view.valueMax = axes.ymax, view.valueStep = axes.ystep;
    view.secondMin = axes.zmin, view.secondMax = axes.zmax, view.secondStep = axes.zstep;
}

}  // namespace DISPLAY
