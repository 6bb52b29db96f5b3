/*
 * Lets the user enter drawing elements with the mouse over a map, section, diagram or time graph
 * and stores them in the drawing block. The entry points hand the caller's arrays to a Digitiser,
 * whose run reads the template header at the fill position and waits for commands. Points gather
 * in the slots behind that header; a zoom forces a repaint, store writes the finished element and
 * moves the fill position on, and abort restores a copy taken beforehand. In diagrams and time
 * graphs the points are held in plot coordinates and become axis values for repainting and
 * storing.
 */
#include "isodigi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "display_calls.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/compose/graevent.h"
#include "toolbox/graphics/graline.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isodrws.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvdata.h"

namespace DISPLAY {

namespace {

// Replacement redraws: redraw calls an entry that is not null in place of the display layer's own
// repaint.
DigitiserStandIns SERVICES;

void resetDigitiser() {
    SERVICES = DigitiserStandIns{};
}
VELDRA_SUBSYSTEM(digitiser, resetDigitiser)

using TLV::DRAW;

// A section runs as Map as well; redraw tells the two apart by PLOT.plotKind[1].
enum class Plot { Map, Diagram, TimeGraph };

// These codes travel through VIEW.action, the field that also carries the ViewerAction codes with
// other meanings: 3 is a zoom here and the full screen there. finish therefore clears the field
// before the display loop reads it again. kPoint is 0, so a wait that sets no command counts as a
// clicked point.
enum Command : int32_t {
    kPoint = 0,
    kToggle = 1,
    kUndo = 2,
    kZoom = 3,
    kZoomBack = 4,
    kAbort = 5,
    kSave = 6,
    kNext = 7,
};

// Every language code other than 1 selects the German questions; the box labels stay English.
bool german() { return INSTALL.language != 1; }

// The main row's texts persist from call to call.
std::array<std::string, 6> MAIN_ROW = {"create    ", "undo      ", "zoom      ",
                                       "zoom back ", "abort     ", "save      "};

// The state of one capture call. The graphic, the fill position and the full window are held by
// reference and the arrays as spans, so the caller's objects must outlive the call, and a change
// of fill is seen by the caller at once.
struct Digitiser {
    Plot plot;
    const char* trace;
    const DigitiserGraphic& g;
    std::span<double> dx, dy;
    int32_t& fill;
    int32_t capacity;
    std::span<double> sx, sy;
    std::span<uint8_t> flags;
    const Window& full;

    Digitiser(Plot p, const char* t, const DigitiserGraphic& graphic, std::span<double> x, std::span<double> y,
              int32_t& position, int32_t cap, std::span<double> snapX, std::span<double> snapY,
              std::span<uint8_t> snapFlags, const Window& extent)
        : plot(p), trace(t), g(graphic), dx(x), dy(y), fill(position), capacity(cap), sx(snapX), sy(snapY),
          flags(snapFlags), full(extent) {}

    // Kind, pen, colours and text length come from the template that the caller left at the fill
    // position; each element of this call is written with them.
    GRAFBLOCK::Header header;
    std::string text;
    // Slot of the current element's header. It equals fill while points are captured; store moves
    // fill past the element, and nextElement then lets start follow.
    int32_t start = 0;
    int32_t count = 0;
    int32_t mode = 1;  // 1 create, 2 select
    // Set by abort and read by run after the next repaint, so the capture ends with the abandoned
    // points gone from the screen.
    bool abandon = false;
    // True when commands come from the mode menu through MOUSE.editorMode; the rows of boxes are
    // then neither shown nor removed.
    bool modeMenu = false;
    int32_t keptCount = 0;
    std::array<std::string, 20> kept{};
    Window view{};
    // Copy of the block up to and including the template header, the source for abort.
    std::vector<double> backupX, backupY;
    std::string yTitle, zTitle;

    // The points of the current element: slot start + 4 + i.
    double& px(int32_t i) { return dx[static_cast<size_t>(start + 4 + i)]; }
    // Neither accessor checks its range; append tests for room before it raises count, which keeps
    // all indexes below count valid.
    double& py(int32_t i) { return dy[static_cast<size_t>(start + 4 + i)]; }

    // Snap lines of a map lie in shifted drawing coordinates while the view is in world
    // coordinates, so the origin is taken off. With originX 500 a view from 1000 to 2000 covers
    // 500 to 1500 in the block.
    Window visible() const {
        if (plot != Plot::Map) return full;
        return {view[0] - TLV::BLOCK.originX, view[1] - TLV::BLOCK.originX, view[2] - TLV::BLOCK.originY,
                view[3] - TLV::BLOCK.originY};
    }
    // One hundredth of the shown width: a map view 1000 wide closes an area within 10 units.
    // append compares it with the sum of the x and y distances, not with the straight distance.
    double closingDistance() const {
        return plot == Plot::Map ? 0.01 * (view[1] - view[0]) : 0.01 * (full[1] - full[0]);
    }

    void removeBoxes() {
        if (!modeMenu) COMPOSE::GRAEVENT(MAIN_ROW, 6, 2);
    }

    static void marker(double x, double y, int32_t colour) { TLV::GRAMAR(x, y, 3, colour); }
    static void segment(double x0, double y0, double x1, double y1, int32_t marks, int32_t colour) {
        const std::array<double, 2> x{x0, x1}, y{y0, y1};
        TLV::GRAFCT(x, y, 2, 1, marks, colour);
    }
    // The test for an empty element must come first, since the spans take the address of point 0.
    // Drawing in the background colour erases the marks, as store does before the final form is
    // drawn.
    void currentMarkers(int32_t lineKind, int32_t colour) {
        if (count < 1) return;
        TLV::GRAFCT(std::span<const double>(&px(0), static_cast<size_t>(count)),
                    std::span<const double>(&py(0), static_cast<size_t>(count)), count, lineKind, 3, colour);
    }

    // Keeps slots 0 .. fill + 3 of the drawing block in the scratch block.
    bool backup(int32_t& status) {
        // Both coordinate arrays are booked in the work area, four words beyond fill to take in
        // the template header. The copies themselves live in the two vectors; the booking decides
        // whether there is room.
        AREABOPN("isodigi", status);
        if (status > 0) return false;
        const int64_t words = static_cast<int64_t>(fill) + 4;
        IAREA(words);
        IAREA(words);
        int64_t freeWords = 0;
        AREAFR(freeWords);
        // A negative count is the shortage in words, reported in kilobytes rounded up: 200 words
        // short are 1600 bytes, so 2. The scratch block is closed here, so a caller that gets
        // false from this branch must not close it again.
        if (freeWords < 0) {
            TLV::GRASTP();
            const int64_t kb = (-freeWords * 8 + 1023) / 1024;
            CATMESS("GRAPHIK", 10, CatValues().i(static_cast<int32_t>(std::min<int64_t>(kb, 99999))), status);
            // The callers recognise a failure by a positive status, so one is set even if the
            // message call leaves none.
            if (status <= 0) status = 1;
            int32_t ignored = 0;
            AREABCLS("isodigi", ignored);
            CATERR(trace);
            return false;
        }
        const size_t n = std::min(static_cast<size_t>(words), dx.size());
        backupX.assign(dx.begin(), dx.begin() + static_cast<std::ptrdiff_t>(n));
        backupY.assign(dy.begin(), dy.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    }

    // Plot coordinates to axis values (first y axis) and back.
    void toAxis(double& x, double& y) const {
        // Inverse of toPlot. With offset 20 and factor 2 the axis value 5 stands at plot position
        // 30, and 30 gives 5 again. The factors must not be zero.
        const auto& p = COMPOSE::PAGE;
        x = (x - p.xAxis.offset) / p.xAxis.factor;
        y = (y - p.yAxis.offset) / p.yAxis.factor;
    }
    void toPlot(double& x, double& y) const {
        const auto& p = COMPOSE::PAGE;
        x = p.xAxis.offset + p.xAxis.factor * x;
        y = p.yAxis.offset + p.yAxis.factor * y;
    }
    // The snap lines and the current points between plot coordinates and
    // axis values.
    void mapAll(bool toAxisValues) {
        // The lines form a chain: the x slot of a head holds the point count n, the points follow,
        // and the next head is n + 1 slots on. A count of 3 at slot 0 means points in slots 1 to 3
        // and a head at slot 4. Heads are skipped, as scaling a count would break the chain; a
        // count of zero or less ends it.
        auto one = [&](double& x, double& y) { toAxisValues ? toAxis(x, y) : toPlot(x, y); };
        size_t k = 0;
        while (k < sx.size() && k < sy.size()) {
            const auto n = static_cast<int32_t>(sx[k]);
            if (n <= 0) break;
            for (int32_t i = 1; i <= n && k + static_cast<size_t>(i) < sx.size(); ++i)
                one(sx[k + static_cast<size_t>(i)], sy[k + static_cast<size_t>(i)]);
            k += static_cast<size_t>(n) + 1;
        }
        for (int32_t i = 0; i < count; ++i) one(px(i), py(i));
    }

    // Levels count from 1 and the table from 0, so depth 3 reads column 2. The clamp keeps the
    // index inside the ten levels whatever the depth holds.
    std::array<float, 6> zoomEntry() const {
        std::array<float, 6> e{};
        const auto level = static_cast<size_t>(std::clamp(VIEW.zoomDepth, 1, DisplayState::kZoomLevels) - 1);
        for (size_t i = 0; i < 6; ++i) e[i] = VIEW.zoom[i][level];
        return e;
    }
    void setViewFromZoom() {
        const auto e = zoomEntry();
        view = {e[0], e[1], e[2], e[3]};
    }

    // Repaints the graphic and the drawing block over it, but not the current element, whose marks
    // run adds. False means the failure has been reported and the capture must end.
    bool redraw(int32_t& status) {
        status = 0;
        if (plot == Plot::Map) {
            const bool section = TLV::PLOT.plotKind[1] != 0;
            const auto standIn = section ? SERVICES.sectionRedraw : SERVICES.mapRedraw;
            if (standIn != nullptr)
                standIn(g, view, status);
            else if (section)
                digitiserSection(g, view, status);
            else
                digitiserMap(g, view, status);
        } else {
            // The repaint may give the page new axis mappings. Points kept in plot coordinates
            // would then lie in the wrong place, so they pass through axis values: out with the
            // old mapping here, back with the new one after the drawing.
            mapAll(true);
            const auto standIn = plot == Plot::Diagram ? SERVICES.diagramRedraw : SERVICES.timeGraphRedraw;
            if (standIn != nullptr)
                standIn(g, full, zoomEntry(), status);
            else if (plot == Plot::Diagram)
                digitiserDiagram(g, full, zoomEntry(), status);
            else
                digitiserTimeGraph(g, full, zoomEntry(), status);
        }
        if (status > 0) {
            CATERR(trace);
            return false;
        }
        const bool mapped = plot != Plot::Map;
        // The block of a diagram or time graph already holds axis values, so its drawing and its
        // vertex marks convert on their own and need no call of mapAll.
        ISODRWS(dx, dy, capacity, mapped);
        highlight(mapped);
        if (mapped) mapAll(false);
        return true;
    }

    // Marks the vertices of every element of the drawing block.
    void highlight(bool mapped) {
        // Elements have different lengths, so the walk must take each one by its own size; one
        // wrong step would read coordinates as a header. Control records take 4 slots, comments 4
        // plus their np.
        size_t at = 0;
        const size_t size = std::min(dx.size(), dy.size());
        std::vector<double> x, y;
        while (at + GRAFBLOCK::kHeaderSlots <= size) {
            const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(dx, at);
            if (h.kind == GRAFBLOCK::kControlKind) {
                at += 4;
                continue;
            }
            if (h.kind == GRAFBLOCK::kCommentKind) {
                at += 4 + static_cast<size_t>(std::max(h.np, 0));
                continue;
            }
            // An element without points ends the walk, for instance the template that nextElement
            // writes with np 0.
            if (h.np <= 0) break;
            // Text blocks stand between header and points, 4 slots each. With one text block and 3
            // points the points begin at at + 8 and the next header is at at + 11.
            const size_t first = at + 4 + 4 * static_cast<size_t>(GRAFBLOCK::textBlocks(h.kind, h.pen));
            const size_t n = static_cast<size_t>(h.np);
            if (first + n > size) break;
            x.assign(dx.begin() + static_cast<std::ptrdiff_t>(first), dx.begin() + static_cast<std::ptrdiff_t>(first + n));
            y.assign(dy.begin() + static_cast<std::ptrdiff_t>(first), dy.begin() + static_cast<std::ptrdiff_t>(first + n));
            // The conversion works on the copies, so the stored axis values stay as they are.
            if (mapped)
                for (size_t i = 0; i < n; ++i) toPlot(x[i], y[i]);
            // Kinds 0 and 1 get their connecting line along with the marks; other kinds get the
            // marks alone.
            TLV::GRAFCT(x, y, h.np, h.kind == 0 || h.kind == 1 ? 1 : 0, 3, 1);
            at = first + n;
        }
    }

    // The count of the first line decides: zero or less means an empty chain.
    bool haveSnapLines() const { return !sx.empty() && !sy.empty() && static_cast<int32_t>(sx[0]) > 0; }

    // Marks of the snap lines and their selectable flags.
    void snapMarks() {
        const Window w = visible();
        auto inside = [&](double x, double y) { return x >= w[0] && x <= w[1] && y >= w[2] && y <= w[3]; };
        // Half the diagonal of a character, so the arrows follow the text size: height 3 and width
        // 4 give 2.5.
        const double h = 0.5 * std::sqrt(DRAW.charHeight * DRAW.charHeight + DRAW.charWidth * DRAW.charWidth);
        size_t k = 0;
        while (k < sx.size() && k < sy.size()) {
            const auto n = static_cast<int32_t>(sx[k]);
            const auto kind = static_cast<int32_t>(sy[k]);
            if (n <= 0) break;
            const size_t p1 = k + 1;
            // Lines of a kind below 2 get an arrow on their first segment, provided both its ends
            // are visible. It shows the slot order in which point takes over a part of the line.
            if (kind < 2 && n >= 2 && p1 + 1 < sx.size() && inside(sx[p1], sy[p1]) && inside(sx[p1 + 1], sy[p1 + 1])) {
                const double ux0 = sx[p1 + 1] - sx[p1], uy0 = sy[p1 + 1] - sy[p1];
                const double len = std::hypot(ux0, uy0);
                TLV::GRALPW(2.0f);
                // Segments of length 1 or less get no arrow, which also keeps the division away
                // from a zero length.
                if (len > 1.0) {
                    const double ux = ux0 / len, uy = uy0 / len;
                    // The head has its tip on the second point and its base 2h behind it, h wide
                    // to either side. From (0,0) to (10,0) with h 2.5 the base is at x 5 and the
                    // corners are (5,2.5) and (5,-2.5). A cross bar of the same width marks the
                    // start.
                    const double bx = sx[p1 + 1] - 2 * h * ux, by = sy[p1 + 1] - 2 * h * uy;
                    const std::array<double, 3> hx{bx - h * uy, sx[p1 + 1], bx + h * uy};
                    const std::array<double, 3> hy{by + h * ux, sy[p1 + 1], by - h * ux};
                    TLV::GRAFCT(hx, hy, 3, 1, 0, 1);
                    segment(sx[p1], sy[p1], sx[p1 + 1], sy[p1 + 1], 0, 1);
                    segment(sx[p1] - h * uy, sy[p1] + h * ux, sx[p1] + h * uy, sy[p1] - h * ux, 0, 1);
                }
                // The pen width is global to the drawing calls, so it goes back to 1 before the
                // point marks follow.
                TLV::GRALPW(1.0f);
            }
            for (int32_t i = 1; i <= n; ++i) {
                const size_t s = k + static_cast<size_t>(i);
                if (s >= sx.size() || s >= sy.size()) break;
                if (inside(sx[s], sy[s])) TLV::GRAMAR(sx[s], sy[s], 1, 1);
                // The flag is set for points outside the window too, so visibility limits the
                // marks but not the choice. Lines of kind 2 and above are shown yet cannot be
                // picked.
                if (s < flags.size()) flags[s] = kind < 2 ? 255 : 0;
            }
            k += static_cast<size_t>(n) + 1;
        }
    }

    // The snap line that holds slot s: its first and last point slots.
    void lineOf(size_t s, size_t& first, size_t& last) const {
        // Slot 0 is a head and never a point, so 0 in both results can mean that no line holds s.
        // The caller's loop relies on this and does nothing then.
        size_t k = 0;
        first = last = 0;
        while (k < sx.size()) {
            const auto n = static_cast<int32_t>(sx[k]);
            if (n <= 0) break;
            if (s > k && s <= k + static_cast<size_t>(n)) {
                first = k + 1;
                last = std::min(k + static_cast<size_t>(n), sx.size() - 1);
                return;
            }
            k += static_cast<size_t>(n) + 1;
        }
    }

    // Appends one point; sets the command when the element is complete.
    void append(double x, double y, int32_t& command) {
        // When the block has no room left the point is dropped without a message and count stays,
        // so no later access runs past the arrays.
        if (static_cast<size_t>(start + 4 + count) >= std::min(dx.size(), dy.size())) return;
        px(count) = x;
        py(count) = y;
        ++count;
        const int32_t kind = header.kind;
        auto lineSeg = [&] {
            if (count == 1)
                marker(x, y, 1);
            else
                segment(px(count - 2), py(count - 2), x, y, 3, 1);
        };
        if (kind == 0) {
            lineSeg();
        } else if (kind == 1) {
            lineSeg();
            // An area needs three points before it can close. With a closing distance of 10, a
            // first point (100,100) and a new one at (104,103) differ by 4 + 3 = 7, so the area is
            // complete. The closing point itself stays in the element.
            if (count >= 3 && std::fabs(px(0) - x) + std::fabs(py(0) - y) < closingDistance()) {
                removeBoxes();
                command = kSave;
            }
        } else if (kind == 2) {
            // A nonzero pen makes a one-point element that is complete at once; with pen 0 points
            // collect until the user saves.
            if (header.pen != 0) {
                removeBoxes();
                command = kSave;
            } else {
                marker(x, y, 1);
            }
        } else if (kind == 3) {
            if (count == 1) {
                marker(x, y, 1);
            } else {
                // Kind 3 is defined by two points, so the second one completes it. Kind 0 has no
                // such end and waits for the save command.
                removeBoxes();
                command = kSave;
            }
        }
    }

    void point(double x, double y, int32_t& command) {
        // Creating takes the click as it is; selecting first replaces it by a point of a snap line
        // where it can.
        if (mode == 1) {
            append(x, y, command);
            return;
        }
        // A click exactly on a point already captured is taken as it stands, with no search for a
        // neighbour. This allows an area to be closed on its own first point.
        bool onCaptured = false;
        for (int32_t i = 0; i < count; ++i)
            if (px(i) == x && py(i) == y) onCaptured = true;
        size_t best = 0;
        double bestD = 1e38;
        if (!onCaptured) {
            const size_t n = std::min({sx.size(), sy.size(), flags.size()});
            size_t k = 0;
            // Finds the nearest selectable point by squared distance, which orders the points like
            // the distance itself. There is no upper limit, so even a far click snaps.
            while (k < n) {
                const auto m = static_cast<int32_t>(sx[k]);
                if (m <= 0) break;
                for (int32_t i = 1; i <= m; ++i) {
                    const size_t s = k + static_cast<size_t>(i);
                    if (s >= n || flags[s] == 0) continue;
                    const double d = (sx[s] - x) * (sx[s] - x) + (sy[s] - y) * (sy[s] - y);
                    if (d < bestD) {
                        bestD = d;
                        best = s;
                    }
                }
                k += static_cast<size_t>(m) + 1;
            }
        }
        // Slot 0 holds a count, so best 0 means that nothing was found or searched, and the click
        // itself is appended.
        if (best == 0) {
            append(x, y, command);
            return;
        }
        const double cx = sx[best], cy = sy[best];
        if (count == 0)
            marker(cx, cy, 1);
        else if (header.kind == 0 || header.kind == 1)
            segment(px(count - 1), py(count - 1), cx, cy, 3, 1);
        removeBoxes();
        std::vector<size_t> run{best};
        if (TLV::DAFFIRM(german() ? "Wollen Sie einen Teil der Kontour übernehmen"
                                  : "Do you want to select a part of the contour",
                         2)) {
            TLV::GRALEG(german() ? "Markieren Sie das Ende des Abschnittes, der übernommen werden soll"
                                 : "Mark end of the part");
            double ex = x, ey = y;
            TLV::GRAMOUSE(DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax, ex, ey);
            TLV::GRALEG(" ");
            size_t first = 0, last = 0;
            lineOf(best, first, last);
            size_t end = 0;
            double endD = 1e38;
            // The end of the part is searched on the line of the starting point alone. The start
            // is left out, so a second click near it picks a neighbour.
            for (size_t s = first; s <= last && s != 0; ++s) {
                if (s == best) continue;
                const double d = (sx[s] - ex) * (sx[s] - ex) + (sy[s] - ey) * (sy[s] - ey);
                if (d < endD) {
                    endD = d;
                    end = s;
                }
            }
            // The part runs along the slots in either direction, with the start already in run.
            // From best 5 an end at 8 adds 6, 7 and 8; an end at 3 adds 4 and 3, as the loop
            // lowers s before each use.
            if (end > best)
                for (size_t s = best + 1; s <= end; ++s) run.push_back(s);
            else if (end != 0)
                for (size_t s = best; s-- > end;) run.push_back(s);
        }
        // append may set kSave but never takes it back, so a completion within the run survives
        // until the whole run is in and then reaches the caller.
        int32_t set = command;
        for (size_t s : run) append(sx[s], sy[s], set);
        command = set;
    }

    void undo() {
        removeBoxes();
        if (count < 1) return;
        // Drawing in the background colour erases the last point and, for kinds that join their
        // points, the segment leading to it. This must happen before count drops, because the
        // coordinates are found through count.
        marker(px(count - 1), py(count - 1), DRAW.background);
        if (count >= 2 && (header.kind == 0 || header.kind == 1))
            segment(px(count - 2), py(count - 2), px(count - 1), py(count - 1), 0, DRAW.background);
        --count;
    }

    void zoom() {
        // The current mode is left in the menu field so that it outlasts the zoom: nextCommand
        // finds it equal to mode and treats the next click as a point.
        TLV::MOUSE.editorMode = mode;
        removeBoxes();
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        TLV::GRAREC(x1, x2, y1, y2);
        // A rectangle without width or height cannot be a window; it means back to the full view.
        const bool degenerate = !(x1 != x2 && y1 != y2);
        if (plot == Plot::Map) {
            if (!degenerate) {
                // At depth 10 a further zoom overwrites the last level instead of leaving the
                // table.
                VIEW.zoomDepth = std::min(VIEW.zoomDepth + 1, DisplayState::kZoomLevels);
                const auto l = static_cast<size_t>(VIEW.zoomDepth - 1);
                // The rectangle is in shifted coordinates and the history in world coordinates, so
                // the origin is added, the reverse of visible.
                VIEW.zoom[0][l] = static_cast<float>(x1 + TLV::BLOCK.originX);
                VIEW.zoom[1][l] = static_cast<float>(x2 + TLV::BLOCK.originX);
                VIEW.zoom[2][l] = static_cast<float>(y1 + TLV::BLOCK.originY);
                VIEW.zoom[3][l] = static_cast<float>(y2 + TLV::BLOCK.originY);
            } else {
                VIEW.zoomDepth = 1;
                for (size_t i = 0; i < 4; ++i) VIEW.zoom[i][0] = static_cast<float>(full[i]);
            }
        } else if (!degenerate) {
            // Starting from the current entry lets an axis with a blank title keep its limits. One
            // rectangle serves both value axes, read through the mapping of each.
            auto e = zoomEntry();
            const auto& p = COMPOSE::PAGE;
            e[0] = static_cast<float>((x1 - p.xAxis.offset) / p.xAxis.factor);
            e[1] = static_cast<float>((x2 - p.xAxis.offset) / p.xAxis.factor);
            if (!FIXEDTEXT::trimRight(yTitle).empty()) {
                e[2] = static_cast<float>((y1 - p.yAxis.offset) / p.yAxis.factor);
                e[3] = static_cast<float>((y2 - p.yAxis.offset) / p.yAxis.factor);
            }
            if (!FIXEDTEXT::trimRight(zTitle).empty()) {
                e[4] = static_cast<float>((y1 - p.zAxis.offset) / p.zAxis.factor);
                e[5] = static_cast<float>((y2 - p.zAxis.offset) / p.zAxis.factor);
            }
            // Done before the entry is stored, so the repaint and any later zoom start from the
            // widened limits.
            if (plot == Plot::TimeGraph && calendarAxis()) calendarLimits(e[0], e[1]);
            VIEW.zoomDepth = std::min(VIEW.zoomDepth + 1, DisplayState::kZoomLevels);
            const auto l = static_cast<size_t>(VIEW.zoomDepth - 1);
            for (size_t i = 0; i < 6; ++i) VIEW.zoom[i][l] = e[i];
        } else {
            VIEW.zoomDepth = 1;
        }
        setViewFromZoom();
    }

    // The time graph's axis record: the time origin (seconds) in bytes 0
    // to 7, the time-axis code in bytes 8 to 11.
    double timeOrigin() const {
        // The record is a plain byte array, so the number is copied out rather than read in place.
        // A short record or a value that is not finite gives origin 0.
        double t = 0.0;
        if (g.axisRecord.size() >= 8) std::memcpy(&t, g.axisRecord.data(), 8);
        return std::isfinite(t) ? t : 0.0;
    }
    bool calendarAxis() const {
        if (g.axisRecord.size() < 12) return false;
        // Trailing blanks are cut before the comparison, since the code fills a four-byte field.
        std::string code(AREA::viewAs<const char>(g.axisRecord).data() + 8, 4);
        return FIXEDTEXT::trimRight(code) == "k";
    }
    // Widens the x limits (seconds after the time origin) outward to the
    // calendar ticks of the time axis.
    void calendarLimits(float& from, float& to) const {
        const double origin = timeOrigin();
        // The limits count from the origin while the calendar works on absolute seconds, so the
        // origin is added for the date texts and taken off the result: with origin 1000 a limit of
        // 50 is converted as 1050.
        double t1 = from + origin, t2 = to + origin;
        std::string d1(10, ' '), d2(10, ' '), s1, s2;
        TLV::GEODAD(d1, t1, 2);
        TLV::GEODAD(d2, t2, 2);
        float span = 0.0f;
        TLV::GEOSCAK(d1, d2, s1, s2, span);
        double r1 = 0.0, r2 = 0.0;
        TLV::GEODAD(s1, r1, 1);
        TLV::GEODAD(s2, r2, 1);
        // A date the calendar cannot read keeps the dragged limits.
        if (r1 == 0.0 || r2 == 0.0 || !(r2 > r1)) return;
        from = static_cast<float>(r1 - origin);
        to = static_cast<float>(r2 - origin);
    }

    void abort() {
        // Restores the block up to the template header and marks the capture as abandoned.
        // nextElement renews the copy, so elements already stored through "next" survive. With
        // count 0 the following repaint has no current points to convert or mark.
        std::copy(backupX.begin(), backupX.end(), dx.begin());
        std::copy(backupY.begin(), backupY.end(), dy.begin());
        fill = start;
        count = 0;
        abandon = true;
    }

    // Draws the element in its final form: a one-element block through the
    // shape drawing.
    void drawFinal() {
        // Works on a block of its own, so the real one is still unchanged if the user then chooses
        // abort.
        const auto n = static_cast<size_t>(count);
        const size_t first = 4 + 4 * static_cast<size_t>(GRAFBLOCK::textBlocks(header.kind, header.pen));
        std::vector<double> bx(first + n + 4, 0.0), by(bx.size(), 0.0);
        GRAFBLOCK::Header h = header;
        h.np = count;
        h.mark = 1;
        h.textLength = static_cast<int32_t>(std::min<size_t>(FIXEDTEXT::trimRight(text).size(), 32));
        GRAFBLOCK::writeHeader(bx, 0, h);
        GRAFBLOCK::putText(by, 0, text, 32);
        for (size_t i = 0; i < n; ++i) {
            double x = px(static_cast<int32_t>(i)), y = py(static_cast<int32_t>(i));
            // The drawing expects axis values for a diagram or time graph, as in redraw; the
            // captured points themselves keep their plot coordinates for the rest of store.
            if (plot != Plot::Map) toAxis(x, y);
            bx[first + i] = x;
            by[first + i] = y;
        }
        ISODRWS(bx, by, static_cast<int32_t>(bx.size()), plot != Plot::Map);
    }

    // The store commands; returns the command that follows (-1 back to the
    // command loop, kSave end, kNext capture another, kAbort).
    int32_t store(int32_t command, int32_t& status) {
        TLV::MOUSE.editorMode = 0;
        VIEW.drawingStored = true;
        removeBoxes();
        // Nothing was captured: -1 leaves the element open and run waits for the next command.
        if (count == 0) return -1;
        // The extra strings that run set aside are put back before the element is drawn and
        // written; when none were kept, the entries are emptied.
        TLV::LINEFILES.extraCount = keptCount;
        for (size_t i = 0; i < kept.size(); ++i) TLV::LINEFILES.extra[i] = keptCount > 0 ? kept[i] : std::string();
        currentMarkers(0, DRAW.background);
        const int32_t kind = header.kind;
        std::string question;
        // Too few points for the kind: one for a line or a two-point element, fewer than three for
        // an area. Yes shows the marks again and capture goes on; no abandons the element.
        if ((kind == 0 || kind == 3) && count == 1)
            question = german() ? "Es fehlt der zweite Punkt, fortsetzen?" : "Second point missing, continue?";
        else if (kind == 1 && count < 3) {
            if (plot == Plot::Map)
                question = german() ? "Es wurde keine Fläche eingegeben,fortsetzen?" : "No area marked, contnue?";
            else
                question = german() ? "Es wurde keine Fläche eingegeben, fortsetzen?" : "No area marked, continue?";
        }
        if (!question.empty()) {
            if (TLV::DAFFIRM(question, 2)) {
                currentMarkers(0, 1);
                return -1;
            }
            return kAbort;
        }
        drawFinal();
        if (!modeMenu) {
            static const std::array<std::string, 3> closing = {"abort     ", "save      ", "next      "};
            // With extra strings present the "next" box is left out, so such an element is
            // captured once per call.
            const int32_t boxes = TLV::LINEFILES.extraCount > 0 ? 2 : 3;
            COMPOSE::GRAEVENT(closing, boxes, 1);
            int32_t button = 0;
            COMPOSE::GRAEVASK(button);
            COMPOSE::GRAEVENT(closing, boxes, 2);
            // A wait that ends without a button counts as abort, so nothing is stored without a
            // clear choice.
            if (button == 1 || button == 0) return kAbort;
            command = button == 3 ? kNext : kSave;
        }
        // The points are copied because the element is written from the same start slot, over the
        // place where they were captured.
        std::vector<double> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            x[static_cast<size_t>(i)] = px(i);
            y[static_cast<size_t>(i)] = py(i);
        }
        if (plot != Plot::Map) {
            const auto& p = COMPOSE::PAGE;
            // A diagram may have its second value axis current; y is then read through that axis,
            // not through the first one used for drawing.
            const bool second = plot == Plot::Diagram && p.currentValueAxis != 1;
            for (size_t i = 0; i < x.size(); ++i) {
                x[i] = (x[i] - p.xAxis.offset) / p.xAxis.factor;
                y[i] = second ? (y[i] - p.zAxis.offset) / p.zAxis.factor : (y[i] - p.yAxis.offset) / p.yAxis.factor;
            }
        }
        // The caller's point arrays receive as many points as they can hold; the block is written
        // from the full vectors.
        const size_t np = std::min({x.size(), g.pointX.size(), g.pointY.size()});
        std::copy_n(x.begin(), np, g.pointX.begin());
        std::copy_n(y.begin(), np, g.pointY.begin());
        int32_t colour = header.first;
        // An area in the background colour is stored with colour 0.
        if (kind == 1 && colour == DRAW.background) colour = 0;
        // The writer gets its own position, so fill moves on just when the write succeeds; after a
        // failure it stays at the start of the element.
        int32_t position = start;
        TLV::ISOBLKWT(dx, dy, position,
                      {count, header.pen, header.value, colour, header.second, kind, std::string(text)}, x, y,
                      capacity, status);
        if (status > 0) {
            fill = start;
            CATERR(trace);
            return kAbort;
        }
        fill = position;
        return command;
    }

    // A new template at the fill position after "next".
    bool nextElement(int32_t& status) {
        // The old scratch block must be closed before backup opens it again. The new copy includes
        // the element just stored, so a later abort takes back the next one alone.
        int32_t ignored = 0;
        AREABCLS("isodigi", ignored);
        if (!backup(status)) return false;
        // An element with text asks for a new one, offering the last text. An answer left blank
        // sets the length to 0, and further elements of this call are then no longer asked.
        if (header.textLength > 0) {
            std::string answer = text;
            TLV::GRATXTR(" ", answer);
            text = FIXEDTEXT::trimRight(answer);
            if (text.size() > 32) text.resize(32);
            header.textLength = static_cast<int32_t>(text.size());
        }
        // The stored np is cleared so that highlight stops at this template instead of reading
        // captured points as an element.
        header.np = 0;
        GRAFBLOCK::writeHeader(dx, static_cast<size_t>(fill), header);
        GRAFBLOCK::putText(dy, static_cast<size_t>(fill), text, 32);
        start = fill;
        count = 0;
        return true;
    }

    void finish(int32_t& status) {
        VIEW.action = kActionNone;
        int32_t ignored = 0;
        AREABCLS("isodigi", ignored);
        // Success and abandonment both end with status 0; the caller can tell them apart by the
        // fill position.
        status = 0;
    }

    int32_t nextCommand(double& x, double& y) {
        MAIN_ROW[0] = mode == 1 ? "create    " : "select    ";
        // The undo label is blank while there is nothing to take back.
        MAIN_ROW[1] = count > 0 ? "undo      " : "          ";
        if (!modeMenu)
            COMPOSE::GRAEVENT(MAIN_ROW, 6, 1);
        // Cleared before the wait, so that whatever it holds afterwards was set during this wait.
        VIEW.action = kActionNone;
        TLV::GRAMOUSE(DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax, x, y);
        // A wait ended by a menu command (or by the end of input) leaves
        // the capture: the element is abandoned and the command is left
        // to the display loop.
        if (TLV::REQUESTS.menuEvent) return kAbort;
        const int32_t t = TLV::MOUSE.editorMode;
        if (modeMenu && t > 0) {
            int32_t command = kPoint;
            // Menu choices 1 and 2 name a mode and toggle when it differs from the current one.
            // From 3 on the choice is one above the command: 4 gives 3, the zoom.
            if (t >= 3)
                command = t - 1;
            else
                command = t != mode ? kToggle : kPoint;
            VIEW.action = command;
            TLV::MOUSE.editorMode = 0;
            return command;
        }
        return VIEW.action;
    }

    void run(int32_t& status) {
        status = 0;
        // The template header needs four slots from fill on; without them there is nothing to
        // read.
        if (fill < 0 || static_cast<size_t>(fill) + 4 > std::min(dx.size(), dy.size())) {
            CATMESS("GRAPHIK", 70, CatValues(), status);
            if (status <= 0) status = 1;
            CATERR(trace);
            return;
        }
        if (!backup(status)) return;
        header = GRAFBLOCK::readHeader(dx, static_cast<size_t>(fill));
        text = header.textLength > 0 ? GRAFBLOCK::getText(dy, static_cast<size_t>(fill),
                                                          static_cast<size_t>(std::min(header.textLength, 32)))
                                     : std::string();
        start = fill;
        count = 0;
        // Taken at the start because the shared list may change before store puts it back; the
        // count is held to the 20 entries of the array.
        if (header.kind == 2 && std::abs(header.pen) >= 2) {
            keptCount = std::clamp(TLV::LINEFILES.extraCount, 0, 20);
            kept = TLV::LINEFILES.extra;
        }
        if (plot != Plot::Map) {
            // Blank titles tell zoom that an axis is not in use, so zero bytes must be turned into
            // blanks here.
            auto title = [&](size_t at) {
                std::string t;
                for (size_t i = at; i < at + 32 && i < g.axisRecord.size(); ++i)
                    t += static_cast<char>(g.axisRecord[i] == 0 ? ' ' : g.axisRecord[i]);
                return t;
            };
            yTitle = title(32);
            zTitle = title(64);
        }
        mode = 1;
        modeMenu = TLV::TLVCONFIG.systemCode == 1 || TLV::TLVCONFIG.systemCode == 2;
        setViewFromZoom();
        bool firstPass = true;
        for (;;) {
            // The graphic is already on the screen when the capture begins, so the first pass goes
            // straight to the commands.
            if (!firstPass) {
                if (!redraw(status)) {
                    int32_t ignored = 0;
                    AREABCLS("isodigi", ignored);
                    return;
                }
                // Tested after the repaint, which has just removed the abandoned element from the
                // screen.
                if (abandon) {
                    finish(status);
                    return;
                }
                TLV::GRWSTATUS(12);
                currentMarkers(header.kind == 0 || header.kind == 1 ? 1 : 0, 1);
            }
            firstPass = false;
            if (mode == 2) snapMarks();
            bool newPass = false;
            while (!newPass) {
                double x = 0, y = 0;
                int32_t command = nextCommand(x, y);
                if (command == kPoint) {
                    // point may turn the command into kSave when it completes the element; the
                    // switch below then stores it as if the user had asked for it.
                    point(x, y, command);
                    if (command == kPoint) continue;
                }
                switch (command) {
                    case kToggle:
                        removeBoxes();
                        if (mode == 2)
                            mode = 1;
                        else if (haveSnapLines()) {
                            mode = 2;
                            snapMarks();
                        }
                        break;
                    case kUndo:
                        undo();
                        break;
                    case kZoom:
                        zoom();
                        newPass = true;
                        break;
                    case kZoomBack:
                        TLV::MOUSE.editorMode = mode;
                        removeBoxes();
                        // Level 1 is the full view, so the depth goes no lower.
                        VIEW.zoomDepth = std::max(VIEW.zoomDepth - 1, 1);
                        setViewFromZoom();
                        newPass = true;
                        break;
                    case kSave:
                    case kNext: {
                        // A result of -1 matches none of the cases below and stays in this pass,
                        // as does "next": neither needs a repaint.
                        const int32_t next = store(command, status);
                        if (status > 0) {
                            int32_t ignored = 0;
                            AREABCLS("isodigi", ignored);
                            return;
                        }
                        if (next == kSave) {
                            finish(status);
                            return;
                        }
                        if (next == kNext) {
                            if (!nextElement(status)) return;
                        } else if (next == kAbort) {
                            abort();
                            newPass = true;
                        }
                        break;
                    }
                    case kAbort:
                    // Codes without a case of their own abandon the element, just like abort.
                    default:
                        removeBoxes();
                        abort();
                        newPass = true;
                        break;
                }
            }
        }
    }
};

// Every call gets a fresh Digitiser, so mode, points and copies do not carry over to the next; the
// row labels and replacement redraws do.
void digitise(Plot plot, const char* trace, const DigitiserGraphic& g, std::span<double> drawX,
              std::span<double> drawY, int32_t& fill, int32_t drawCapacity, std::span<double> snapX,
              std::span<double> snapY, std::span<uint8_t> snapFlags, const Window& full, int32_t& status) {
    Digitiser d(plot, trace, g, drawX, drawY, fill, drawCapacity, snapX, snapY, snapFlags, full);
    d.run(status);
}

}  // namespace

// Gives access to the live table: an entry set here applies to later repaints until resetDigitiser
// runs.
DigitiserStandIns& digitiserStandIns() {
    return SERVICES;
}

// Captures on a map or section. On return fill lies behind the last stored element, or where it
// was if none was stored.
void ISODIGI(const DigitiserGraphic& g, std::span<double> drawX, std::span<double> drawY, int32_t& fill,
             int32_t drawCapacity, std::span<double> snapX, std::span<double> snapY, std::span<uint8_t> snapFlags,
             const Window& full, int32_t& status) {
    digitise(Plot::Map, "isodigi", g, drawX, drawY, fill, drawCapacity, snapX, snapY, snapFlags, full, status);
}

// Captures on a diagram. The elements are stored in axis values, on the second value axis when
// that one is current.
void ISODIGID(const DigitiserGraphic& g, std::span<double> drawX, std::span<double> drawY, int32_t& fill,
              int32_t drawCapacity, std::span<double> snapX, std::span<double> snapY, std::span<uint8_t> snapFlags,
              const Window& full, int32_t& status) {
    digitise(Plot::Diagram, "isodigid", g, drawX, drawY, fill, drawCapacity, snapX, snapY, snapFlags, full, status);
}

// Captures on a time graph. Its zooms on a calendar axis widen to calendar ticks, and y is stored
// on the first value axis.
void ISODIGIG(const DigitiserGraphic& g, std::span<double> drawX, std::span<double> drawY, int32_t& fill,
              int32_t drawCapacity, std::span<double> snapX, std::span<double> snapY, std::span<uint8_t> snapFlags,
              const Window& full, int32_t& status) {
    digitise(Plot::TimeGraph, "isodigig", g, drawX, drawY, fill, drawCapacity, snapX, snapY, snapFlags, full,
             status);
}

}  // namespace DISPLAY
