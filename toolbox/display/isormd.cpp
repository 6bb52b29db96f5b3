/*
 * Runs the interactive editing of one element's vertices, or of named wells, on a map, a diagram
 * or a time graph. The three entry points pack their arguments into a Call, and an Editor made for
 * that call loops over prompt, pick and action until the element is saved, given up, split or sent
 * to the properties dialog. The caller's point arrays and count are edited in place, and a result
 * code tells it how the editing ended. One snapshot in the caller's undo arrays backs the undo.
 * Zoom levels, menu choice and action live in the shared VIEW and MOUSE state, so the order in
 * which they are set matters.
 */
#include "isormd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getdraw.h"
#include "toolbox/compose/graevent.h"
#include "toolbox/graphics/graline.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/pagestate.h"
#include "redraw_hooks.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_screen.h"

namespace DISPLAY {

namespace {

using TLV::DRAW;

// The values index g_memory, so they must stay 0 to 2 without gaps.
enum Variant { kMap = 0, kDiagram = 1, kTime = 2 };

// Threshold on x: a point at or below it is a mark, not a position, and is passed over by picking,
// well drawing and the axis conversion. Both deletion marks below must stay smaller than this
// value.
constexpr double kUnpickable = -1.0e20;
constexpr double kDeletedWell = -1.1e20;
constexpr double kDeletedAll = -1.0e38;
constexpr int32_t kVertexMarker = 6;
constexpr int32_t kMaxZoom = DisplayState::kZoomLevels;

// Editor action codes of the menu choices 3..11 (choice - 3 as index).
constexpr std::array<int32_t, 9> kActionOfChoice{4, 2, 1, 3, 5, 6, 7, 8, 9};

// What each routine of the family keeps for the whole program run.
struct FamilyMemory {
    // Seven items of exactly ten characters each, cut apart by position in vertexMenu. The first
    // item is overwritten with "move" or "delete" before each prompt.
    std::string menu = "move      zoom      zoom back undo      undo all  save      next      ";
    int32_t confirmEach = 1;     // 1 every delete all is confirmed, 2 it is not
    bool confirmAsked = true;    // the question about confirming is not offered
};
// One entry per Variant, kept between calls, while the Editor itself is built anew for each call.
std::array<FamilyMemory, 3> g_memory;

void resetMemory() { g_memory = {}; }

bool english() { return INSTALL.language == 1; }
// True where the commands come from the right mouse button; on other platform codes a diagram or
// time graph draws its own vertex menu with the prompt.
bool menuFromRightClick() {
    const int32_t code = INSTALL.platformCode;
    return code == 1 || code == 2;
}

// Sets both copies of the choice together. The main loop reads editorMode after a pick, so a
// command left standing there would be taken as chosen again.
void setChoice(int32_t choice) {
    TLV::MOUSE.editorMode = choice;
    VIEW.modeChoice = choice;
}

std::string prompt(std::string_view text) { return FIXEDTEXT::fit(text, 80); }

// The arguments of one call, shared by the three variants.
struct Call {
    Variant variant = kMap;
    const char* trace = "isormdi";
    std::string_view name;
    std::string_view layer;
    std::span<double> xs, ys;
    int32_t capacity = 0;
    std::span<double> x, y;
    // Three words of packed text per well, twelve characters, in the order of the points.
    std::span<const int32_t> names;
    // The caller's point count; deleting a vertex or undoing changes it directly.
    int32_t* n = nullptr;
    std::span<double> undoX, undoY;
    // 3 stands for separate named wells; the other kinds are drawn as one connected run of
    // vertices. On a map, kind 2 is also filled.
    int32_t kind = 1;
    double exmin = 0.0, exmax = 0.0, eymin = 0.0, eymax = 0.0;
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
    std::span<double> pointX, pointY;
    int32_t pointCapacity = 0;
    // How the editing ended: 0 undo all, 1 save, 2 next or delete all, 3 split at a vertex, 4
    // properties. It is written only on those exits, not when a repaint fails.
    int32_t* result = nullptr;
    std::span<double> rasterX, rasterY;
    int32_t rasterCapacity = 0;
    std::span<const int32_t> axisRecord;
    // The value axis for points that have no entry in pointAxes: 1 takes the y axis, another value
    // the z axis.
    int32_t axis = 1;
    std::span<const int32_t> pointAxes;
    std::span<double> headerSlots;  // the X slots of the block holding the element; empty: xs
};

// The editing state of one call.
struct Editor {
    Call c;
    FamilyMemory* memory = nullptr;
    int32_t limit = 0;        // the most points the arrays hold
    int32_t snapshot = 0;     // point count of the snapshot
    int32_t pickMode = 1;     // 1 move, 2 delete
    int32_t pending = 0;      // a menu choice made while a move waited for its new position
    int32_t items = 7;        // vertex menu items shown
    std::array<double, 4> view{};  // map: x min, x max, y min, y max
    // Diagram and time graph: the axis texts and the time origin.
    std::string xTitle = std::string(32, ' '), yTitle = std::string(32, ' '), zTitle = std::string(32, ' ');
    std::string code = std::string(4, ' ');
    // Added to the axis limits of a time graph to get absolute seconds; kept as a double because
    // the limits themselves are floats.
    double origin = 0.0;
    float xStep = 0.0f, yStep = 0.0f, zStep = 0.0f;

    int32_t& n() { return *c.n; }
    int32_t background() const { return DRAW.background; }
    double textHeight() const { return static_cast<double>(DRAW.labelLetterSize); }

    // Well i has words 3i to 3i+2, so well 2 reads words 6, 7 and 8. When the list is too short
    // the name is empty and only the marker shows.
    std::string wellName(int32_t i) const {
        const size_t at = static_cast<size_t>(i) * 3;
        if (at + 3 > c.names.size()) return {};
        std::string text;
        MOVITC(c.names.subspan(at, 3), text, 12);
        return FIXEDTEXT::trimRight(text);
    }

    // Puts the name half a letter height to the right of the marker. Erasing works by drawing the
    // same mark in the background colour, so it must happen before the coordinates change.
    void wellMark(int32_t i, int32_t colour) const {
        const auto k = static_cast<size_t>(i);
        TLV::GRAMAR(c.x[k], c.y[k], kVertexMarker, colour);
        TLV::GRATXTP(c.x[k] + 0.5 * textHeight(), c.y[k], 0.0f, 7, wellName(i), colour);
    }

    // The wells' markers and names (those not deleted) in the colour.
    void wells(int32_t colour) {
        for (int32_t i = 0; i < n(); ++i)
            if (c.x[static_cast<size_t>(i)] > kUnpickable) wellMark(i, colour);
    }

    // The element with its vertices in the colour (the background erases).
    void element(int32_t colour) {
        if (c.kind == 3)
            wells(colour);
        else
            TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, colour);
    }

    // The element drawn for editing after a repaint.
    void drawForEditing() {
        if (c.kind == 3) {
            wells(1);
            return;
        }
        // On a map the element is first covered in the background colour, with a wide line or a
        // fill, so that the thin editing line drawn last stands out. The line width has to go back
        // to 1 or later lines would be drawn wide.
        if (c.variant == kMap) {
            if (c.kind == 1 || c.kind == 4) {
                TLV::GRALPW(4.0f);
                TLV::GRAFCT(c.x, c.y, n(), 1, 0, background());
                TLV::GRALPW(1.0f);
            } else if (c.kind == 2) {
                TLV::GRAPFL(c.x, c.y, n(), background(), 1, 0);
            }
        }
        TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, 1);
    }

    // There is a single undo level: each call replaces the previous snapshot. The undo arrays are
    // large enough because run() has limited n to the shortest of the four arrays.
    void takeSnapshot() {
        for (int32_t i = 0; i < n(); ++i) {
            c.undoX[static_cast<size_t>(i)] = c.x[static_cast<size_t>(i)];
            c.undoY[static_cast<size_t>(i)] = c.y[static_cast<size_t>(i)];
        }
        snapshot = n();
    }

    // Depth counts from 1 and array levels from 0, hence the clamp and the subtraction: depth 3
    // reads level 2.
    void loadView() {
        const auto d = static_cast<size_t>(std::clamp(VIEW.zoomDepth, 1, kMaxZoom) - 1);
        for (size_t k = 0; k < 4; ++k) view[k] = VIEW.zoom[k][d];
    }

    // Page coordinates into data values (toData) or back, for the work
    // arrays and the snapshot; pen lifts and deleted points keep their
    // marks.
    void project(bool toData) {
        const COMPOSE::AxisTransform& ax = COMPOSE::PAGE.xAxis;
        auto convert = [&](std::span<double> xv, std::span<double> yv, int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                double& px = xv[static_cast<size_t>(i)];
                double& py = yv[static_cast<size_t>(i)];
                if (px <= kUnpickable) continue;
                // One element may mix points of the y and z axes, so the transform is chosen point
                // by point.
                const int32_t axis = static_cast<size_t>(i) < c.pointAxes.size() ? c.pointAxes[static_cast<size_t>(i)]
                                                                                  : c.axis;
                const COMPOSE::AxisTransform& ay = axis == 1 ? COMPOSE::PAGE.yAxis : COMPOSE::PAGE.zAxis;
                // An axis with factor 0 cannot be inverted; the point keeps its coordinates in
                // both directions.
                if (ax.factor == 0.0 || ay.factor == 0.0) continue;
                if (toData) {
                    px = (px - ax.offset) / ax.factor;
                    py = (py - ay.offset) / ay.factor;
                } else {
                    px = px * ax.factor + ax.offset;
                    py = py * ay.factor + ay.offset;
                }
            }
        };
        // The snapshot is converted along with the work points, using its own count, which is
        // larger than n after a vertex was deleted. Otherwise an undo after a zoom would bring
        // back positions of the old page scale.
        convert(c.x, c.y, n());
        convert(c.undoX, c.undoY, snapshot);
    }

    // The shown graphic's arrays for a redraw, with the raster buffer for
    // a map.
    GraphicArrays arrays(bool map) const {
        return GraphicArrays{c.name, c.xs, c.ys, c.capacity, c.labelX, c.labelY, c.labelCapacity, c.pointX, c.pointY,
                             c.pointCapacity, map ? c.rasterX : std::span<double>(),
                             map ? c.rasterY : std::span<double>(), map ? c.rasterCapacity : 0};
    }

    // Repaints the whole graphic for the view; false after a failure.
    bool repaint(int32_t& status) {
        status = 0;
        if (c.variant == kMap) {
            Window shown{view[0], view[1], view[2], view[3]};
            repaintMap(arrays(true), shown, status);
        } else {
            const auto d = static_cast<size_t>(std::clamp(VIEW.zoomDepth, 1, kMaxZoom) - 1);
            float xFrom = VIEW.zoom[0][d], xTo = VIEW.zoom[1][d];
            float yFrom = VIEW.zoom[2][d], yTo = VIEW.zoom[3][d];
            float zFrom = VIEW.zoom[4][d], zTo = VIEW.zoom[5][d];
            // Page positions hold only for the current axis scale. The points are turned into data
            // values before the redraw and back into page coordinates after it, so they follow the
            // new scale.
            if (n() > 0) project(true);
            if (c.variant == kDiagram) {
                Window extent{c.exmin, c.exmax, c.eymin, c.eymax};
                DiagramAxes a{xFrom, xTo, xStep, yFrom, yTo, yStep, zFrom, zTo, zStep, xTitle, yTitle, zTitle};
                repaintDiagram(arrays(false), extent, a, status);
                // The steps come back from the repaint and are handed in again at the next one,
                // whereas a time graph starts each repaint with steps of 0.
                xStep = a.xstep, yStep = a.ystep, zStep = a.zstep;
            } else {
                yStep = 0.0f;
                zStep = 0.0f;
                repaintTimeGraph(arrays(false), Window{c.exmin, c.exmax, c.eymin, c.eymax},
                                 TimeAxes{origin, xFrom, xTo, yFrom, yTo, yStep, zFrom, zTo, zStep, code, yTitle, zTitle},
                                 status);
            }
            if (status > 0) return false;
            if (n() > 0) project(false);
        }
        // Only a positive status counts as a failure; a negative one lets the editing go on.
        return status <= 0;
    }

    void showPrompt() {
        if (c.variant == kMap) {
            TLV::GRALEG(prompt(english() ? "Select a point or click right mouse button"
                                         : "Markieren Sie einen Punkt oder nutzen Sie die rechte Maustaste"));
            return;
        }
        if (menuFromRightClick()) {
            TLV::GRALEG(prompt(english() ? "Select point or click right mouse button"
                                         : "Markieren Sie einen Punkt oder nutzen Sie die rechte Maustaste"));
        } else {
            vertexMenu();
            TLV::GRALEG(prompt(english() ? "Select point" : "Markieren Sie einen Punkt"));
        }
    }

    void vertexMenu() {
        std::vector<std::string> texts;
        // Item k starts at character 10k, so item 3 is characters 30 to 39, "undo". All seven
        // texts are passed on, with items as the number to show.
        for (int32_t k = 0; k < 7; ++k) texts.push_back(memory->menu.substr(static_cast<size_t>(k) * 10, 10));
        COMPOSE::GRAEVENT(texts, items, 1);
    }

    void clearMenu() {
        const std::vector<std::string> none;
        COMPOSE::GRAEVENT(none, 0, 2);
    }

    // Zoom by a dragged rectangle.
    void zoom() {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        TLV::GRAREC(x1, x2, y1, y2);
        if (c.variant == kMap) {
            // A rectangle without width or height means back to the full picture: depth 1 with the
            // whole extent as its window.
            if (x1 == x2 || y1 == y2) {
                VIEW.zoomDepth = 1;
                view = {c.exmin, c.exmax, c.eymin, c.eymax};
            } else {
                // At the deepest level the depth stays put and the new window replaces the one
                // stored there.
                VIEW.zoomDepth = std::min(VIEW.zoomDepth + 1, kMaxZoom);
                // The rectangle is measured from the block's origin, while the view holds absolute
                // coordinates, so the origin is added: with originX 1000, a corner at 25 becomes
                // 1025.
                const double sx = TLV::BLOCK.originX, sy = TLV::BLOCK.originY;
                view = {x1 + sx, x2 + sx, y1 + sy, y2 + sy};
            }
            const auto d = static_cast<size_t>(VIEW.zoomDepth - 1);
            for (size_t k = 0; k < 4; ++k) VIEW.zoom[k][d] = static_cast<float>(view[k]);
            return;
        }
        if (x1 == x2 || y1 == y2) {
            VIEW.zoomDepth = 1;
            return;
        }
        // The limits of the current level are copied first, so an axis that is skipped below keeps
        // its range in the new level.
        const auto p = static_cast<size_t>(std::clamp(VIEW.zoomDepth, 1, kMaxZoom) - 1);
        std::array<float, 6> e{};
        for (size_t k = 0; k < 6; ++k) e[k] = VIEW.zoom[k][p];
        const COMPOSE::AxisTransform& ax = COMPOSE::PAGE.xAxis;
        const COMPOSE::AxisTransform& ay = COMPOSE::PAGE.yAxis;
        const COMPOSE::AxisTransform& az = COMPOSE::PAGE.zAxis;
        // Inverts page = value * factor + offset: with offset 10 and factor 2, a corner at 14
        // becomes the value 2.
        if (ax.factor != 0.0) {
            e[0] = static_cast<float>((x1 - ax.offset) / ax.factor);
            e[1] = static_cast<float>((x2 - ax.offset) / ax.factor);
        }
        // A blank title marks an axis that is not in use; its limits stay as they were. The same
        // rectangle edges serve both the y and the z axis, each through its own transform.
        if (!FIXEDTEXT::isBlank(yTitle) && ay.factor != 0.0) {
            e[2] = static_cast<float>((y1 - ay.offset) / ay.factor);
            e[3] = static_cast<float>((y2 - ay.offset) / ay.factor);
        }
        if (!FIXEDTEXT::isBlank(zTitle) && az.factor != 0.0) {
            e[4] = static_cast<float>((y1 - az.offset) / az.factor);
            e[5] = static_cast<float>((y2 - az.offset) / az.factor);
        }
        if (c.variant == kTime && FIXEDTEXT::trimRight(code) == "k") calendarLimits(e[0], e[1]);
        VIEW.zoomDepth = std::min(VIEW.zoomDepth + 1, kMaxZoom);
        const auto d = static_cast<size_t>(VIEW.zoomDepth - 1);
        for (size_t k = 0; k < 6; ++k) VIEW.zoom[k][d] = e[k];
    }

    // Widens the time limits (seconds after the origin) to calendar steps.
    void calendarLimits(float& from, float& to) const {
        // The limits go from seconds to date texts, are widened by GEOSCAK and are turned back
        // into seconds. The origin is added before and subtracted after, so the stored limits stay
        // relative to it.
        std::string d1(10, ' '), d2(10, ' '), s1, s2;
        double t1 = static_cast<double>(from) + origin, t2 = static_cast<double>(to) + origin;
        TLV::GEODAD(d1, t1, 2);
        TLV::GEODAD(d2, t2, 2);
        float span = 0.0f;
        TLV::GEOSCAK(d1, d2, s1, s2, span);
        double r1 = 0.0, r2 = 0.0;
        TLV::GEODAD(s1, r1, 1);
        TLV::GEODAD(s2, r2, 1);
        if (r1 == 0.0 || r2 == 0.0) return;  // dates outside the calendar: kept as given
        from = static_cast<float>(r1 - origin);
        to = static_cast<float>(r2 - origin);
    }

    void zoomBack() {
        // Never goes below depth 1, where another zoom back only repaints the same window.
        VIEW.zoomDepth = std::max(VIEW.zoomDepth - 1, 1);
        loadView();
    }

    void move(double px, double py) {
        TLV::EDITOR.lastEditStep = 1;
        pickMode = 1;
        setChoice(1);
        // The vertex number counts from 1, and 0 means nothing could be picked. The snapshot is
        // taken only after a hit, so a miss leaves the last undo state intact.
        const int32_t k = nearestVertex(c.x, c.y, n(), px, py);
        if (k == 0) return;
        const auto i = static_cast<size_t>(k - 1);
        takeSnapshot();
        TLV::GRAMAR(c.x[i], c.y[i], kVertexMarker, 2);
        TLV::GRALEG(prompt(english() ? "Please, mark the new position" : "Markieren Sie die neue Position"));
        double nx = c.x[i], ny = c.y[i];
        const TLV::WorldWindow plan = DRAW.plan;
        TLV::GRAMOUSE(plan.xmin, plan.xmax, plan.ymin, plan.ymax, nx, ny);
        if (TLV::REQUESTS.menuEvent) return;
        // The choice was set to 1 on entry, so a value from 3 to 11 here is a command given while
        // the new position was awaited.
        const int32_t choice = TLV::MOUSE.editorMode;
        if (choice >= 3 && choice <= 11) {
            // A command came instead of the new position: the vertex stays
            // and the command is carried out next.
            element(1);
            pending = choice;
            return;
        }
        // A position outside the plan is replaced by the old one, and the move then changes
        // nothing.
        if (nx < plan.xmin || nx > plan.xmax || ny < plan.ymin || ny > plan.ymax) {
            nx = c.x[i];
            ny = c.y[i];
        }
        // Erase with the old coordinates first, then store the new ones and draw again. A
        // connected element is redrawn whole because the segments on both sides of the vertex move
        // with it.
        if (c.kind == 3)
            wellMark(k - 1, background());
        else
            TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, background());
        c.x[i] = nx;
        c.y[i] = ny;
        if (c.kind == 3)
            wellMark(k - 1, 1);
        else
            TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, 1);
        TLV::GRALEG(" ");
        if (!menuFromRightClick()) vertexMenu();
    }

    void remove(double px, double py) {
        TLV::EDITOR.lastEditStep = 2;
        pickMode = 2;
        setChoice(2);
        const int32_t k = nearestVertex(c.x, c.y, n(), px, py);
        if (k == 0) return;
        const auto i = static_cast<size_t>(k - 1);
        takeSnapshot();
        // A well is only marked as deleted and keeps its place, because names are found by index;
        // closing the gap would give the later wells wrong names.
        if (c.kind == 3) {
            wellMark(k - 1, background());
            c.x[i] = kDeletedWell;
            return;
        }
        TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, background());
        // Closes the gap. With four points and k = 2, the third and fourth move down one place and
        // n becomes 3.
        for (int32_t j = k; j < n(); ++j) {
            c.x[static_cast<size_t>(j - 1)] = c.x[static_cast<size_t>(j)];
            c.y[static_cast<size_t>(j - 1)] = c.y[static_cast<size_t>(j)];
        }
        --n();
        TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, 1);
    }

    void undo() {
        TLV::EDITOR.lastEditStep = 3;
        setChoice(1);
        // The present shape has to be erased before the count and coordinates are replaced. A
        // second undo in a row finds the same snapshot and changes nothing further.
        element(background());
        n() = snapshot;
        for (int32_t i = 0; i < n(); ++i) {
            c.x[static_cast<size_t>(i)] = c.undoX[static_cast<size_t>(i)];
            c.y[static_cast<size_t>(i)] = c.undoY[static_cast<size_t>(i)];
        }
        if (c.kind == 3)
            wells(1);
        else
            TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, 1);
    }

    // Delete all; true when the element was given up.
    bool deleteAll() {
        TLV::EDITOR.lastEditStep = 5;
        takeSnapshot();
        if (memory->confirmEach == 1) {
            const std::string question = english() ? "Execute \"Delete all\"?" : "\"Delete all\" ausf\xFChren?";
            if (!TLV::DAFFIRM(question, 2)) {
                TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, 1);
                setChoice(1);
                return false;
            }
        }
        if (n() != 0) {
            element(background());
            // The count stays as it is; the caller recognises the given-up points by the mark in
            // x.
            for (int32_t i = 0; i < n(); ++i) c.x[static_cast<size_t>(i)] = kDeletedAll;
        }
        TLV::BLOCK.graphicChanged = true;
        setChoice(0);
        *c.result = 2;
        return true;
    }

    // Break; true when the element is to be split.
    bool breakLine(double& px, double& py) {
        TLV::EDITOR.lastEditStep = 10;
        setChoice(1);
        const char* en = c.variant == kTime ? "Select break point" : "Select breakpoint";
        TLV::GRALEG(prompt(english() ? en : "Markieren Sie den Break-Punkt"));
        const TLV::WorldWindow plan = DRAW.plan;
        TLV::GRAMOUSE(plan.xmin, plan.xmax, plan.ymin, plan.ymax, px, py);
        if (TLV::REQUESTS.menuEvent) return false;
        const int32_t k = nearestVertex(c.x, c.y, n(), px, py);
        if (k == 0) return false;
        // The first and last vertex cannot be break points, as one side would be left without a
        // segment; the editing goes on.
        if (k == 1 || k == n()) {
            VIEW.action = kActionNone;
            return false;
        }
        TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, background());
        // Hands the break position to the caller through the first x, which no longer holds a
        // coordinate then. Vertex 4 gives 4.5.
        c.x[0] = static_cast<double>(static_cast<float>(k) + 0.5f);
        *c.result = 3;
        return true;
    }

    // Properties: false with status 1 when the dialog cannot be opened.
    bool properties(int32_t& status) {
        TLV::EDITOR.lastEditStep = 11;
        setChoice(1);
        const int32_t at = VIEW.elementPosition;
        // The header lies in the block the element came from: the shown
        // block, or the drawing block the editor names.
        const std::span<double> slots = c.headerSlots.empty() ? c.xs : c.headerSlots;
        const auto size = static_cast<int32_t>(slots.size());
        // The header needs four slots from its position on: in a block of 100 slots position 96
        // still fits and 97 does not. Without a usable header the dialog is left out, but the
        // result is still 4.
        if (at < 0 || at + 4 > size) {
            *c.result = 4;
            return true;
        }
        GRAFBLOCK::Header h = GRAFBLOCK::readHeader(slots, static_cast<size_t>(at));
        int32_t width = h.pen, colour = h.first, type = h.second, dialog = 0;
        const std::string blank(32, ' ');
        OPTDLG::GETGPROP(c.kind - 1, c.variant == kMap ? c.layer : std::string_view(blank), width, colour, type, dialog);
        if (dialog == 130) {
            status = 1;
            CATERR(c.trace);
            return false;
        }
        // Only a dialog result of 0 writes the new pen, colour and type back; other results leave
        // the header untouched.
        if (dialog == 0) {
            h.pen = width;
            h.first = colour;
            h.second = type;
            GRAFBLOCK::writeHeader(slots, static_cast<size_t>(at), h);
        }
        *c.result = 4;
        return true;
    }

    // Leaves with undo all (5), save (6) or next (7).
    void leave(int32_t action) {
        // Takes away the menu and the editing line with its vertices. The work arrays are not
        // reset for undo all; result 0 alone tells the caller to keep nothing.
        clearMenu();
        if (c.kind == 3)
            wells(background());
        else
            TLV::GRAFCT(c.x, c.y, n(), 1, kVertexMarker, background());
        if (action == 5) {
            TLV::EDITOR.lastEditStep = 7;
            *c.result = 0;
            setChoice(0);
        } else if (action == 6) {
            TLV::EDITOR.lastEditStep = 8;
            *c.result = 1;
            TLV::BLOCK.graphicChanged = true;
        } else {
            TLV::EDITOR.lastEditStep = 9;
            *c.result = 2;
            TLV::BLOCK.graphicChanged = true;
            setChoice(0);
        }
    }

    void run(int32_t& status) {
        status = 0;
        limit = static_cast<int32_t>(std::min({c.x.size(), c.y.size(), c.undoX.size(), c.undoY.size()}));
        // The caller's count is cut to what all four arrays can hold, which the unchecked indexing
        // in the rest of the editor relies on.
        n() = std::clamp(n(), 0, limit);
        // A map has seven items and a diagram or time graph six, with one fewer for wells: wells
        // in a diagram get five.
        items = (c.variant == kMap ? 7 : 6) - (c.kind == 3 ? 1 : 0);
        // Wells begin with a full repaint, while the other kinds go straight to the prompt on the
        // picture already shown.
        bool skip = c.kind != 3;
        takeSnapshot();
        TLV::EDITOR.editedClass = c.kind;
        loadView();
        pickMode = 1;
        if (c.variant != kMap) readAxisRecord();

        double px = 0.5 * (DRAW.plan.xmin + DRAW.plan.xmax), py = 0.5 * (DRAW.plan.ymin + DRAW.plan.ymax);
        bool redraw = !skip;
        for (;;) {
            if (redraw) {
                if (!repaint(status)) {
                    CATERR(c.trace);
                    return;
                }
                TLV::GRWSTATUS(12);
                drawForEditing();
            }
            redraw = false;
            // Prompt and pick.
            int32_t choice = pending;
            // A command that interrupted a move is used up here, before any new prompt or pick.
            // Clearing it at once keeps it from running twice.
            pending = 0;
            if (choice == 0) {
                memory->menu.replace(0, 10, FIXEDTEXT::fit(pickMode == 2 ? "delete" : "move", 10));
                showPrompt();
                VIEW.action = kActionNone;
                TLV::GRAMOUSE(DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax, px, py);
                if (TLV::REQUESTS.menuEvent) {
                    // The window asked for something else: nothing is kept.
                    leave(5);
                    return;
                }
                choice = TLV::MOUSE.editorMode;
            }
            int32_t action = kActionNone;
            // Choice 3 becomes action 4, undo; choice 4 becomes 2, zoom; choice 5 becomes 1,
            // delete all. Taking a command also puts the pick mode back to move.
            if (choice >= 3 && choice <= 11) {
                action = kActionOfChoice[static_cast<size_t>(choice - 3)];
                VIEW.action = action;
                pickMode = 1;
                setChoice(1);
            } else if (choice == 2) {
                remove(px, py);
            } else {
                // Any other choice counts as a move, so a plain click with no command set picks a
                // vertex to move.
                move(px, py);
            }
            switch (action) {
                case 1:
                    if (deleteAll()) return;
                    break;
                case 2:
                    setChoice(pickMode);
                    clearMenu();
                    zoom();
                    // For a map zoom() has already set the view; the other variants write only the
                    // zoom level.
                    if (c.variant != kMap) loadView();
                    redraw = true;
                    break;
                case 3:
                    setChoice(pickMode);
                    clearMenu();
                    zoomBack();
                    redraw = true;
                    break;
                case 4:
                    undo();
                    break;
                case 5:
                case 6:
                case 7:
                    leave(action);
                    return;
                case 8:
                    if (breakLine(px, py)) return;
                    break;
                case 9:
                    properties(status);
                    return;
                default:
                    break;
            }
        }
    }

    // A record that is too short leaves the titles blank and the origin 0; zoom() then changes
    // only the x limits.
    void readAxisRecord() {
        if (c.axisRecord.size() < static_cast<size_t>(kAxisRecordWords)) return;
        if (c.variant == kDiagram) {
            MOVITC(c.axisRecord.subspan(0, 8), xTitle, 32);
        } else {
            // In a time graph the first two words hold the origin as a double and the third the
            // code, where a diagram has its x title. The bytes are copied because the words need
            // not be aligned for a double.
            std::memcpy(&origin, c.axisRecord.data(), sizeof origin);
            MOVITC(c.axisRecord.subspan(2, 1), code, 4);
        }
        MOVITC(c.axisRecord.subspan(8, 8), yTitle, 32);
        MOVITC(c.axisRecord.subspan(16, 8), zTitle, 32);
    }
};

// The Call is copied, but its pointers and spans still refer to the caller's data, so edits, count
// and result arrive there directly.
void run(Call& call, int32_t& status) {
    Editor e;
    e.c = call;
    e.memory = &g_memory[static_cast<size_t>(call.variant)];
    e.run(status);
}

}  // namespace

// Compares squared distances, which gives the same order without a root. For points at x 0 and 10
// on one line, a pick at 7 gives 49 and 9, so the result is 2. At equal distance the earlier point
// wins; 0 comes back when the list is empty or holds only marked points.
int32_t nearestVertex(std::span<const double> x, std::span<const double> y, int32_t n, double px, double py) {
    const int32_t m = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    double best = 1.0e38;
    int32_t found = 0;
    for (int32_t i = 0; i < m; ++i) {
        const double xi = x[static_cast<size_t>(i)], yi = y[static_cast<size_t>(i)];
        if (xi <= kUnpickable) continue;
        const double d = (px - xi) * (px - xi) + (py - yi) * (py - yi);
        if (d < best) {
            best = d;
            found = i + 1;
        }
    }
    return found;
}

namespace {

// The call record of the vertex editors' common arguments.
Call callOf(Variant variant, const char* trace, const GraphicArrays& g, const VertexList& v, int32_t& n,
            const Window& extent, int32_t& result, std::span<double> headerSlots) {
    // Keeps the addresses of n and result, so both must outlive the editing. The extent is ordered
    // x min, x max, y min, y max.
    Call c;
    c.variant = variant;
    c.trace = trace;
    c.name = g.name;
    c.xs = g.isoxgraf;
    c.ys = g.isoygraf;
    c.capacity = g.blockCapacity;
    c.x = v.x;
    c.y = v.y;
    c.names = v.names;
    c.n = &n;
    c.undoX = v.undoX;
    c.undoY = v.undoY;
    c.kind = v.kind;
    c.exmin = extent[0];
    c.exmax = extent[1];
    c.eymin = extent[2];
    c.eymax = extent[3];
    c.labelX = g.labelX;
    c.labelY = g.labelY;
    c.labelCapacity = g.labelCapacity;
    c.pointX = g.xWork;
    c.pointY = g.yWork;
    c.pointCapacity = g.workCapacity;
    c.result = &result;
    c.headerSlots = headerSlots;
    return c;
}

// Shared by diagram and time graph, which differ only in the variant and trace name. Layer and
// raster buffers stay empty, as only the map uses them.
void valueVariant(Variant variant, const char* trace, const GraphicArrays& g, const VertexList& v, int32_t& n,
                  const Window& extent, int32_t& result, std::span<const int32_t> axisRecord, int32_t axis,
                  std::span<const int32_t> pointAxes, std::span<double> headerSlots, int32_t& status) {
    Call c = callOf(variant, trace, g, v, n, extent, result, headerSlots);
    c.axisRecord = axisRecord;
    c.axis = axis;
    c.pointAxes = pointAxes;
    run(c, status);
}

}  // namespace

// The map needs no axis data, as its points are already in the coordinates of the view; it adds
// the layer name for the properties dialog and the raster buffers for repainting.
void ISORMDI(const GraphicArrays& g, std::string_view layer, const VertexList& v, int32_t& n, const Window& extent,
             int32_t& result, int32_t& status, std::span<double> headerSlots) {
    Call c = callOf(kMap, "isormdi", g, v, n, extent, result, headerSlots);
    c.layer = layer;
    c.rasterX = g.rasterX;
    c.rasterY = g.rasterY;
    c.rasterCapacity = g.rasterCapacity;
    run(c, status);
}

void ISORMDD(const GraphicArrays& g, const VertexList& v, int32_t& n, const Window& extent, int32_t& result,
             std::span<const int32_t> axisRecord, int32_t axis, int32_t& status,
             std::span<const int32_t> pointAxes, std::span<double> headerSlots) {
    valueVariant(kDiagram, "isormdd", g, v, n, extent, result, axisRecord, axis, pointAxes, headerSlots, status);
}

void ISORMDG(const GraphicArrays& g, const VertexList& v, int32_t& n, const Window& extent, int32_t& result,
             std::span<const int32_t> axisRecord, int32_t axis, int32_t& status,
             std::span<const int32_t> pointAxes, std::span<double> headerSlots) {
    valueVariant(kTime, "isormdg", g, v, n, extent, result, axisRecord, axis, pointAxes, headerSlots, status);
}

}  // namespace DISPLAY

// Registers resetMemory, which puts the menu texts and the confirmation setting of all three
// variants back to their initial values.
VELDRA_SUBSYSTEM(display_vertex_editing, DISPLAY::resetMemory)
