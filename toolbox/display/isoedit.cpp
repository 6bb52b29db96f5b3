/*
 * Runs the interactive editing of lines, areas and texts in the shown graphic block and the
 * drawing block. Editor::run loops: the dialog gives a kind, object waits for a click, search
 * finds the nearest element of that kind, the points go into the work arrays and are highlighted,
 * and the vertex editor of the plot kind changes them. The after-functions then write the result
 * back and redraw the element from its block. Points are in page coordinates while being edited
 * and in data values in the block, so drawing from the work arrays has to precede the write.
 * Observation wells take a separate route through editObservationWells.
 */
#include "isoedit.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getmenus.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/compose/gralinb.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "isoeditp.h"
#include "isormd.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

namespace {

using TLV::DRAW;

constexpr const char* kTrace = "isoedit";
constexpr const char* kUndoBlock = "undo";
constexpr int32_t kMarker = 6;
constexpr int32_t kHighlight = 1;
// Upper limit for the list of areas that search passes over; the oldest entry makes room for a new
// one.
constexpr size_t kPassedAreas = 10;
constexpr double kNoValue = 5.0e37;
// WINKEL's angles are used in degrees, while the sine and cosine of textReferencePoint need
// radians.
constexpr double kRadian = 3.1415925 / 180.0;

// Kind codes handed to the vertex editor.
constexpr int32_t kLine = 1, kArea = 2, kWells = 3, kText = 4;

bool english() { return INSTALL.language == 1; }

std::string promptOf(int32_t code) {
    switch (code) {
        case kLine: return english() ? "Please, mark a line" : "W\xE4hlen Sie eine Linie aus";
        // The literal is split after \xE4 because the following c is a hexadecimal digit and would
        // otherwise be read as part of the escape.
        case kArea: return english() ? "Please, mark an area" : "W\xE4hlen Sie eine Fl\xE4" "che aus";
        default: return english() ? "Please, mark a text" : "W\xE4hlen Sie einen Text aus";
    }
}

// One element as the block reader hands it out.
struct Element : TLV::BlockElement {
    bool tooLarge = false;  // more points than the buffers or the work arrays hold
};

// The size factor of a text element: its value from 0.1 to 10, else 1.
double sizeFactor(float value) {
    // A value that is not a number fails both comparisons and gives 1 as well.
    return (value >= 0.1f && value <= 10.0f) ? static_cast<double>(value) : 1.0;
}

// The anchor point of a text: P1 for the codes 2, 8, 9, P2 for 4, 5, 6,
// else the middle.
void anchorPoint(double x1, double y1, double x2, double y2, int32_t anchor, double& ax, double& ay) {
    if (anchor == 2 || anchor == 8 || anchor == 9) {
        ax = x1, ay = y1;
    } else if (anchor >= 4 && anchor <= 6) {
        ax = x2, ay = y2;
    } else {
        ax = 0.5 * (x1 + x2), ay = 0.5 * (y1 + y2);
    }
}

// The width of the text at its own height.
double textExtent(float value, std::string_view text) {
    const double page = static_cast<double>(DRAW.labelLetterSize);
    // The text height is switched first so that charWidth is read at the height of this text, and
    // the page height is set again before returning. With 10 characters of width 2 the extent is
    // 20.
    TLV::GRATXTH(static_cast<float>(sizeFactor(value) * page));
    const int32_t chars = LENGTH(TLV::unquoted(text.substr(0, static_cast<size_t>(std::max(LENGTH(text), 0)))));
    const double extent = std::max(chars, 0) * static_cast<double>(DRAW.charWidth);
    TLV::GRATXTH(static_cast<float>(page));
    return extent;
}

// Holds the state of one editing run: the arrays of the caller, the undo buffers, the list of
// passed areas and the last layer name seen. The methods that can fail return false and leave a
// positive status.
struct Editor : EditorArrays {
    // Views into the memory area that run opens; they are valid only until that area is closed.
    std::span<double> undoX, undoY;

    // The pick.
    struct Pick {
        // Squared distance on the page. The start value lies far above real page distances, so the
        // first candidate is taken.
        double distance = 1.0e38;
        int32_t at = 0;          // header position
        int32_t axis = 0;        // axis selector value of the element
        bool drawing = false;    // the element lies in the drawing block
        int32_t vertex = 0;      // lines and areas: the nearest vertex, 0 nothing found
        bool found = false;
        std::string layer = std::string(32, ' ');
    };
    // Header positions of areas finished with result 2. search skips them, so that repeated clicks
    // at the same place reach a neighbouring or overlapping area instead of the same one.
    std::deque<int32_t> passedAreas;
    std::string layerCandidate = std::string(32, ' ');

    // Makes sure the status is positive, keeping a positive one already set, and enters the
    // routine on the traceback. Returning false lets callers pass the failure on in one statement.
    static bool fail(int32_t& status) {
        if (status <= 0) status = 1;
        CATERR(kTrace);
        return false;
    }

    std::span<double> blockX(bool drawing) const { return drawing ? drawX : xs; }
    std::span<double> blockY(bool drawing) const { return drawing ? drawY : ys; }
    int32_t blockCapacity(bool drawing) const { return drawing ? drawingCapacity : capacity; }
    bool hasDrawing() const { return !drawX.empty() && !drawY.empty(); }
    bool timeGraph() const {
        // The length is tested first because the fourth word may only be read from a complete
        // record.
        return axisRecord.size() >= static_cast<size_t>(kAxisRecordWords) && axisRecord[3] == 0;
    }

    static const COMPOSE::AxisTransform& valueAxis(int32_t axis) {
        // Selector 1 means the y axis; other values take the z axis. Selector 0 does not get here,
        // since toPage and toData return before asking.
        return axis == 1 ? COMPOSE::PAGE.yAxis : COMPOSE::PAGE.zAxis;
    }
    // Data values to page coordinates of the element's axis (not on maps).
    static void toPage(std::span<double> px, std::span<double> py, int32_t n, int32_t axis) {
        if (axis == 0) return;
        const COMPOSE::AxisTransform& ax = COMPOSE::PAGE.xAxis;
        const COMPOSE::AxisTransform& ay = valueAxis(axis);
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            // With factor 2 and offset 10 the data value 3 becomes page position 16; toData turns
            // 16 back into 3.
            px[k] = px[k] * ax.factor + ax.offset;
            py[k] = py[k] * ay.factor + ay.offset;
        }
    }
    // And back; removed points (x at or below -1e20) stay as they are.
    static void toData(std::span<double> px, std::span<double> py, int32_t n, int32_t axis) {
        if (axis == 0) return;
        const COMPOSE::AxisTransform& ax = COMPOSE::PAGE.xAxis;
        const COMPOSE::AxisTransform& ay = valueAxis(axis);
        // An axis with factor 0 cannot be inverted, so the points are left as they are rather than
        // divided by zero.
        if (ax.factor == 0.0 || ay.factor == 0.0) return;
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            if (px[k] <= -1.0e20) continue;
            px[k] = (px[k] - ax.offset) / ax.factor;
            py[k] = (py[k] - ay.offset) / ay.factor;
        }
    }

    // The next element of a block; np 0 at its end. Keeps the layer
    // candidate and the axis selector up to date.
    bool next(bool drawing, int32_t& position, Element& e, int32_t& status) {
        // The reader moves position on and leaves the header position and layer of the element in
        // TLV::BLOCK; these are used below and by consider before the next read replaces them.
        TLV::ISOBLKRD(blockX(drawing), blockY(drawing), position, e, pointX, pointY, pointCapacity, status);
        if (status > 0) return fail(status);
        e.np = std::min(e.np, pointCapacity);
        // The end of the block is a success with np 0, so callers must test np as well as the
        // return value.
        if (e.np <= 0) return true;
        // An element that does not fit whole is never picked: written back
        // it would lose the points beyond.
        const std::span<double> bx = blockX(drawing);
        const auto at = static_cast<size_t>(TLV::BLOCK.lastElement);
        // The full point count comes from the header itself, because e.np may be cut to the
        // buffers. With room for 1000 points and 1500 in the header, the element is marked too
        // large.
        const int32_t all = at + 4 <= bx.size() ? GRAFBLOCK::readHeader(bx, at).np : e.np;
        e.tooLarge = all > e.np || all > size;
        const std::string& layer = TLV::BLOCK.layer;
        // A blank layer name or one starting with the escape character leaves the previous
        // candidate standing, so an element inherits the last proper name before it.
        if (!FIXEDTEXT::isBlank(layer) && layer[0] != '\x1B') layerCandidate = FIXEDTEXT::fit(layer, 32);
        int32_t& axis = COMPOSE::PAGE.currentValueAxis;
        // Selector 0 stays untouched, as there is no axis to convert by. Otherwise the z axis
        // layer selects 2, another named layer selects 1, and a blank one keeps the current axis.
        if (axis != 0 && !FIXEDTEXT::isBlank(layer)) axis = FIXEDTEXT::fit(layer, 32) == zAxisLayerName() ? 2 : 1;
        toPage(pointX, pointY, e.np, axis);
        return true;
    }

    // The element at a header position, in page coordinates of its axis.
    bool readAt(bool drawing, int32_t at, int32_t axis, Element& e, int32_t& status) {
        // A copy is read from, since the reader advances the position and at is still needed for
        // the comparison below.
        int32_t position = at;
        TLV::ISOBLKRD(blockX(drawing), blockY(drawing), position, e, pointX, pointY, pointCapacity, status);
        if (status > 0) return fail(status);
        e.np = std::min(e.np, pointCapacity);
        // A removed element is passed over by the reader: it is gone.
        if (TLV::BLOCK.lastElement != at) e.np = 0;
        // The search may have ended on an element of another axis, so the selector is set back to
        // the one stored with the pick before converting.
        COMPOSE::PAGE.currentValueAxis = axis;
        if (e.np > 0) toPage(pointX, pointY, e.np, axis);
        return true;
    }

    void consider(Pick& pick, bool drawing, double distance, int32_t vertex) {
        // Strictly smaller, so among equal distances the first one found stays; a distance that is
        // not a number is refused too.
        if (!(distance < pick.distance)) return;
        pick.distance = distance;
        pick.at = TLV::BLOCK.lastElement;
        pick.axis = COMPOSE::PAGE.currentValueAxis;
        pick.drawing = drawing;
        pick.vertex = vertex;
        pick.found = true;
        pick.layer = layerCandidate;
    }

    // The nearest element of the kind code to (sx, sy) in both blocks.
    bool search(int32_t code, double sx, double sy, Pick& pick, int32_t& status) {
        // The shown block comes first and therefore wins a tie against the drawing block, which is
        // searched only when it has slots.
        for (bool drawing : {false, true}) {
            if (drawing && !hasDrawing()) break;
            int32_t position = 0;
            Element e;
            for (;;) {
                if (!next(drawing, position, e, status)) return false;
                if (e.np <= 0) break;
                if (e.tooLarge) continue;
                const int32_t at = TLV::BLOCK.lastElement;
                if (code == kLine && e.kind == 0) {
                    // Distance is measured to vertices, not to the segments between them. For a
                    // click at (50,1), a line from (0,0) to (100,0) scores 2501 and loses to a
                    // line with a vertex at (50,20), which scores 361.
                    for (int32_t k = 0; k < e.np; ++k) {
                        const double dx = pointX[static_cast<size_t>(k)] - sx, dy = pointY[static_cast<size_t>(k)] - sy;
                        consider(pick, drawing, dx * dx + dy * dy, k + 1);
                    }
                } else if (code == kArea && e.kind == 1 && e.np > 2) {
                    if (std::find(passedAreas.begin(), passedAreas.end(), at) != passedAreas.end()) continue;
                    for (int32_t k = 0; k < e.np; ++k) {
                        const double dx = pointX[static_cast<size_t>(k)] - sx, dy = pointY[static_cast<size_t>(k)] - sy;
                        consider(pick, drawing, dx * dx + dy * dy, k + 1);
                    }
                } else if (code == kText && e.kind == 3 && e.np >= 2) {
                    double rx = 0.0, ry = 0.0;
                    // Texts are measured to the middle of their lettering, not to P1 or P2, so a
                    // click on the visible words finds them even when the two points lie far
                    // apart.
                    textReferencePoint(pointX[0], pointY[0], pointX[1], pointY[1], e.pen, e.value, e.text, rx, ry);
                    const double dx = rx - sx, dy = ry - sy;
                    consider(pick, drawing, dx * dx + dy * dy, 1);
                }
            }
        }
        return true;
    }

    // A line in its attributes (the colour given: its own, or the
    // background to erase it): solid, dashed, with markers, labelled along
    // its course, or with an arrow head at its end.
    void drawLine(std::span<const double> px, std::span<const double> py, int32_t n, const Element& e,
                  int32_t colour) {
        TLV::GRALPW(static_cast<float>(std::max(e.pen, 1)));
        std::string label = FIXEDTEXT::trimRight(e.text);
        // A line without text is labelled with its value, unless the value's magnitude reaches
        // 5.0e37 or it is not a number.
        if (label.empty() && std::fabs(e.value) < kNoValue) {
            ISOENCOD(e.value, label);
            label = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(label));
        }
        const int32_t type = e.type == 0 ? 1 : e.type;
        if (!label.empty()) {
            const float page = DRAW.labelLetterSize;
            // The label of an arrow line is written at three quarters of the page text height,
            // which is set back right after GRALINB.
            if (type == 9) TLV::GRATXTH(0.75f * page);
            const std::string texts[1] = {label};
            // Type 9 is passed on as a solid line, because the arrow head is added separately
            // below. An erasing call hands over the background for both line and label.
            COMPOSE::GRALINB(px, py, n, type == 9 ? 1 : type, colour, texts, colour, 1, VIEW.lineLabelReset);
            if (type == 9) TLV::GRATXTH(page);
        } else {
            switch (type) {
                case 1: TLV::GRAFCT(px, py, n, 1, 0, colour); break;
                case 2: TLV::GRAFCT(px, py, n, 2, 0, colour); break;
                case 3: TLV::GRAFCT(px, py, n, 1, 7, colour); break;
                case 4: TLV::GRAFCT(px, py, n, 2, 7, colour); break;
                case 5: TLV::GRAFCT(px, py, n, 1, 8, colour); break;
                case 6: TLV::GRAFCT(px, py, n, 2, 8, colour); break;
                case 9: TLV::GRAFCT(px, py, n, 1, 0, colour); break;
                default: break;
            }
        }
        if (type == 9) arrowHead(px, py, n, colour);
        TLV::GRALPW(1.0f);
    }

    static void arrowHead(std::span<const double> px, std::span<const double> py, int32_t n, int32_t colour) {
        double hx[3] = {}, hy[3] = {};
        // No head is drawn when arrowHeadPoints refuses the line, for example when its last
        // segment is too short to give a direction.
        if (!arrowHeadPoints(px, py, n, DRAW.charHeight, DRAW.charWidth, hx, hy)) return;
        TLV::GRAFCT(hx, hy, 3, 1, 0, colour);
    }

    // A text at its anchor point with its angle and height.
    static void drawText(double x1, double y1, double x2, double y2, const Element& e, int32_t colour) {
        double ax = 0.0, ay = 0.0;
        anchorPoint(x1, y1, x2, y2, e.pen, ax, ay);
        // Position, angle and height depend only on the points and the element, so a second call
        // with the background colour covers the same lettering and erases it.
        const float angle = WINKEL(static_cast<float>(x2 - x1), static_cast<float>(y2 - y1));
        const float page = DRAW.labelLetterSize;
        TLV::GRATXTH(static_cast<float>(sizeFactor(e.value) * page));
        TLV::GRATXTP(ax, ay, angle, e.pen, FIXEDTEXT::trimRight(e.text), colour);
        TLV::GRATXTH(page);
    }

    // The picked object shown for editing; its points into the work arrays.
    void highlight(int32_t code, const Element& e, int32_t n) {
        const std::span<const double> px(x.data(), static_cast<size_t>(n)), py(y.data(), static_cast<size_t>(n));
        const int32_t background = DRAW.background;
        if (code == kLine) {
            // The line is first drawn over in the background with its own width, type and label,
            // then shown as a solid line with markers; in the other order the erasing would damage
            // the highlight.
            drawLine(px, py, n, e, background);
            TLV::GRALPW(1.0f);
            TLV::GRAFCT(px, py, n, 1, kMarker, kHighlight);
        } else if (code == kArea) {
            TLV::GRAPFL(px, py, n, background, 1, 0);
            TLV::GRAFCT(px, py, n, 1, kMarker, kHighlight);
        } else if (n >= 2) {
            TLV::GRAFCT(px, py, 2, 1, kMarker, kHighlight);
            double ax = 0.0, ay = 0.0;
            anchorPoint(px[0], py[0], px[1], py[1], e.pen, ax, ay);
            const TLV::WorldWindow& plan = DRAW.plan;
            const bool inside = ax >= plan.xmin && ax <= plan.xmax && ay >= plan.ymin && ay <= plan.ymax;
            // The lettering is erased only if its anchor is inside the plan and it fits between P1
            // and P2: at a width of 20 it goes when the points are 25 apart and stays when they
            // are 15 apart.
            if (inside && textExtent(e.value, e.text) <= std::hypot(px[1] - px[0], py[1] - py[0]))
                drawText(px[0], py[0], px[1], py[1], e, background);
        }
    }

    bool vertexEditor(int32_t code, const Pick& pick, int32_t& n, int32_t& result, int32_t& status) {
        // The drawing block's slots are handed over only when the pick lies in it; for the shown
        // graphic the editors get an empty span.
        const std::span<double> header = pick.drawing ? drawX : std::span<double>{};
        // The current axis selector, set by readAt from the pick, chooses the editor: 0 leads to
        // ISORMDI, otherwise the axis record decides between ISORMDG and ISORMDD.
        if (COMPOSE::PAGE.currentValueAxis == 0) {
            const std::string layer = (code == kText) ? std::string(32, ' ') : pick.layer;
            ISORMDI(graphic(), layer, VertexList{x, y, {}, undoX, undoY, code}, n, extent(), result, status, header);
        } else if (timeGraph()) {
            ISORMDG(graphic(), VertexList{x, y, {}, undoX, undoY, code}, n, extent(), result, axisRecord, pick.axis,
                    status, {}, header);
        } else {
            ISORMDD(graphic(), VertexList{x, y, {}, undoX, undoY, code}, n, extent(), result, axisRecord, pick.axis,
                    status, {}, header);
        }
        if (status > 0) return fail(status);
        return true;
    }

    // The element kind of the object into its header before anything is
    // written.
    void setKind(const Pick& pick, int32_t kind) const {
        const std::span<double> bx = blockX(pick.drawing);
        // The whole header is read and written back with only the kind replaced, so a position
        // without room for four slots is left alone.
        if (pick.at < 0 || static_cast<size_t>(pick.at) + 4 > bx.size()) return;
        GRAFBLOCK::Header h = GRAFBLOCK::readHeader(bx, static_cast<size_t>(pick.at));
        h.kind = kind;
        GRAFBLOCK::writeHeader(bx, static_cast<size_t>(pick.at), h);
    }

    bool writePoints(const Pick& pick, int32_t n, int32_t& status) {
        // This converts the work arrays in place. After it x and y hold data values when there is
        // an axis, so they must no longer be used for drawing; the after-functions read the
        // element back from the block instead.
        toData(x, y, n, pick.axis);
        TLV::ISOBLKUP(blockX(pick.drawing), blockY(pick.drawing), pick.at, n, x, y, blockCapacity(pick.drawing),
                      status);
        if (status > 0) return fail(status);
        return true;
    }

    // The element drawn again from its block in its own attributes.
    bool redrawLine(const Pick& pick, int32_t at, int32_t& status) {
        Element e;
        if (!readAt(pick.drawing, at, pick.axis, e, status)) return false;
        if (e.np > 0 && e.kind == 0) drawLine(pointX, pointY, e.np, e, e.colour);
        return true;
    }

    bool afterLine(const Pick& pick, int32_t n, int32_t result, int32_t& status) {
        setKind(pick, 0);
        // Results 1 and 2 store the edited points, 3 breaks the line in two, and other values
        // leave the stored points alone.
        if (result == 1 || result == 2) {
            if (!writePoints(pick, n, status)) return false;
        } else if (result == 3) {
            // For a break x[0] carries the place of the break instead of a coordinate; 12.5 gives
            // 12.
            const auto k = static_cast<int32_t>(std::floor(x[0]));
            const GRAFBLOCK::Header before = GRAFBLOCK::readHeader(blockX(pick.drawing), static_cast<size_t>(pick.at));
            TLV::ISOBLKBR(blockX(pick.drawing), blockY(pick.drawing), blockCapacity(pick.drawing), pick.at, k, pointX,
                          pointY, pointCapacity, pick.drawing, status);
            if (status > 0) return fail(status);
            const GRAFBLOCK::Header after = GRAFBLOCK::readHeader(blockX(pick.drawing), static_cast<size_t>(pick.at));
            // An unchanged point count means that no break took place, and the recorded lengths
            // stay. After a break the fill position of the drawing block moves only if it lies
            // behind the element: with the element at 20, a fill of 40 becomes 45.
            if (after.np != before.np) {
                // Five slots more: the end of the block moved.
                if (pick.drawing)
                    *drawingFill += *drawingFill > pick.at ? 5 : 0;
                else
                    VIEW.lastRedrawSlots = TLV::BLOCK.blockLength;
            }
        } else {
            // Without a stored change the highlight is taken away by drawing it again in the
            // background.
            TLV::GRAFCT(x, y, n, 1, kMarker, DRAW.background);
        }
        const int32_t at = pick.at;
        // Needed after each result, because highlight has erased the line in its own attributes.
        if (!redrawLine(pick, at, status)) return false;
        if (result == 3) {
            // The second part follows the first.
            int32_t position = at;
            Element e;
            // This read serves to carry position past the first part to the header after it, which
            // redrawLine then draws.
            TLV::ISOBLKRD(blockX(pick.drawing), blockY(pick.drawing), position, e, pointX, pointY,
                          pointCapacity, status);
            if (status > 0) return fail(status);
            if (!redrawLine(pick, position, status)) return false;
        }
        return true;
    }

    bool afterArea(const Pick& pick, int32_t n, int32_t result, int32_t& status) {
        setKind(pick, 1);
        // Clears the edited shape while x and y are still in page coordinates, so it has to stand
        // before writePoints.
        TLV::GRAPFL(x, y, n, DRAW.background, 1, 0);
        // Result 0 empties the list, so areas passed over earlier can be picked again.
        if (result == 0) {
            passedAreas.clear();
        } else {
            if (!writePoints(pick, n, status)) return false;
            // Result 2 remembers this area for the next search; an eleventh entry pushes out the
            // oldest.
            if (result == 2) {
                passedAreas.push_back(pick.at);
                if (passedAreas.size() > kPassedAreas) passedAreas.pop_front();
            }
        }
        Element e;
        if (!readAt(pick.drawing, pick.at, pick.axis, e, status)) return false;
        // The element is drawn from what the block now holds; a removed area comes back with np 0
        // and leaves nothing on the screen.
        if (e.np > 2 && e.kind == 1) TLV::GRAPFL(pointX, pointY, e.np, e.colour, e.pen, e.type);
        return true;
    }

    bool afterText(const Pick& pick, int32_t n, int32_t result, const Element& picked, int32_t& status) {
        setKind(pick, 3);
        if (result != 0) {
            // A text needs two points. If only one is left, its marker is wiped and the text is
            // written back with none.
            if (n == 1) {
                TLV::GRAMAR(x[0], y[0], kMarker, DRAW.background);
                n = 0;
            } else if (n >= 2) {
                // Drawn before writePoints, which would turn the page coordinates into data
                // values.
                drawText(x[0], y[0], x[1], y[1], picked, picked.colour);
            }
            if (!writePoints(pick, n, status)) return false;
        }
        Element e;
        if (!readAt(pick.drawing, pick.at, pick.axis, e, status)) return false;
        if (e.np >= 2 && e.kind == 3) drawText(pointX[0], pointY[0], pointX[1], pointY[1], e, e.colour);
        return true;
    }

    // One line, area or text: pick, edit, write back. false after a
    // failure (status set) or when the editor is to end (finish set).
    bool object(int32_t code, int32_t& result, int32_t& dialogKind, bool& finish, int32_t& status) {
        TLV::EDITOR.propertiesAllowed = code != kText;
        const TLV::WorldWindow plan = DRAW.plan;
        TLV::GRALEG(FIXEDTEXT::fit(promptOf(code), 80));
        // The edit mode is off just for the wait and is set again before the vertex editor starts,
        // which needs it for its mode menu.
        TLV::REQUESTS.edit = false;
        // The pick starts centred below the plan: for x from 0 to 100, ymin 0 and a character
        // height of 3 this is (50,-6).
        double sx = 0.5 * (plan.xmin + plan.xmax), sy = plan.ymin - 2.0 * static_cast<double>(DRAW.charHeight);
        const bool picked = TLV::GRAPICK(plan.xmin, plan.xmax, plan.ymin, plan.ymax, sx, sy);
        TLV::REQUESTS.edit = true;
        TLV::GRALEG(std::string(80, ' '));
        if (!picked) {
            // The wait ended without a click: the user left the editor
            // (Escape, a right click), or the loop answers a command (a
            // menu, the window's close).
            finish = true;
            return true;
        }
        VIEW.lineLabelReset = true;
        Pick pick;
        if (!search(code, sx, sy, pick, status)) return false;
        if (!pick.found) {
            // With no element of the kind found, result 1 makes run show the dialog again, preset
            // to lines.
            result = 1;
            dialogKind = 0;
            return true;
        }
        Element e;
        if (!readAt(pick.drawing, pick.at, pick.axis, e, status)) return false;
        // The smallest of the point count, the size and both array lengths, so the copy stays
        // inside the work arrays.
        int32_t n = std::min({e.np, size, static_cast<int32_t>(std::min(x.size(), y.size()))});
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            x[k] = pointX[k];
            y[k] = pointY[k];
        }
        VIEW.elementPosition = pick.at;
        highlight(code, e, n);
        // Lines start the vertex editor in mode 10, the other kinds in 9. The default goes back to
        // 9 before the failure test, so that an error does not leave 10 behind.
        if (code == kLine) TLV::MOUSE.defaultEditorMode = 10;
        const bool ok = vertexEditor(code, pick, n, result, status);
        TLV::MOUSE.defaultEditorMode = 9;
        if (!ok) return false;
        COMPOSE::PAGE.currentValueAxis = pick.axis;
        // Presets the next dialog with the kind just edited: 0 line, 1 area, 3 text.
        dialogKind = code == kArea ? 1 : (code == kText ? 3 : 0);
        if (code == kLine) return afterLine(pick, n, result, status);
        if (code == kArea) return afterArea(pick, n, result, status);
        return afterText(pick, n, result, e, status);
    }

    void run(int32_t& status) {
        status = 0;
        // The given sizes are cut to the real array lengths once here; the later loops rely on
        // that.
        size = std::clamp<int32_t>(size, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
        pointCapacity = std::min<int32_t>(pointCapacity, static_cast<int32_t>(std::min(pointX.size(), pointY.size())));
        // Once the area is open, the ways out of this function have to close it again.
        AREABOPN(kUndoBlock, status);
        if (status > 0) {
            fail(status);
            return;
        }
        // At least one word is requested even when size is 0.
        const int64_t words = std::max(size, 1);
        const int64_t ax = IAREA(words), ay = IAREA(words);
        if (!AREA::enoughSpace("GRAPHIK", 10, status) || ax == 0 || ay == 0) {
            if (status <= 0) status = 1;
            // The status of closing goes into a variable of its own, so that it cannot overwrite
            // the failure being reported.
            int32_t ignored = 0;
            AREABCLS(kUndoBlock, ignored);
            fail(status);
            return;
        }
        auto slots = [words](int64_t address) {
            return AREA::viewAs<double>(AREA::words(address, static_cast<size_t>(words)));
        };
        undoX = slots(ax);
        undoY = slots(ay);

        // The editor runs in the edit mode (the Edit menu item sets it as
        // well): a right click in the vertex editor opens the mode menu.
        TLV::REQUESTS.edit = true;
        TLV::EDITOR.lastEditStep = 0;
        // Status 12 holds for the length of the loop; both ways out below set 11 again.
        TLV::GRWSTATUS(12);
        TLV::MOUSE.defaultEditorMode = 9;
        int32_t kind = 0, result = 0, dialogKind = 0;
        bool ok = true;
        for (;;) {
            // A result of 2 or more skips the dialog and waits for the next object of the same
            // kind. The first pass starts with 0 and therefore asks.
            if (result < 2) {
                kind = dialogKind == 2 ? 0 : dialogKind;
                int32_t dialog = 0;
                OPTDLG::GETEDIT1(kind, dialog);
                if (dialog != 0 || kind < 0 || kind > 3) break;
            }
            // The dialog counts from 0 and the kind codes from 1: dialog kind 2 becomes code 3,
            // the wells.
            const int32_t code = kind + 1;
            if (code == kWells) {
                editObservationWells(*this, undoX, undoY, result, status);
                if (status > 0) {
                    ok = false;
                    break;
                }
                dialogKind = 0;
                // The wells are done as one: the dialog comes next.
                result = std::min(result, 1);
                if (TLV::REQUESTS.menuEvent) break;
                continue;
            }
            bool finish = false;
            if (!object(code, result, dialogKind, finish, status)) {
                ok = false;
                break;
            }
            // A menu command of the window ended the wait: the loop answers it.
            if (finish || TLV::REQUESTS.menuEvent) break;
        }
        // The vertex editor's operation codes (save, next, undo all) share
        // the viewer action code; none of them is a request to the loop,
        // which reads the window's own commands from their flags.
        VIEW.action = kActionNone;
        // Failures inside object have already passed through fail, so here only the clean-up
        // remains, with the status of closing kept apart from theirs.
        if (!ok) {
            int32_t ignored = 0;
            AREABCLS(kUndoBlock, ignored);
            TLV::REQUESTS.edit = false;
            TLV::GRWSTATUS(11);
            return;
        }
        AREABCLS(kUndoBlock, status);
        TLV::REQUESTS.edit = false;
        TLV::GRWSTATUS(11);
        // A failure to close is reported only after the edit mode and the window status have been
        // set back.
        if (status > 0) {
            fail(status);
            return;
        }
        status = 0;
    }
};

}  // namespace

// Gives the middle of the lettering by going half the text width from the anchor along the
// direction P1 to P2. With P1 (0,0), P2 (10,0) and width 4, anchor 2 gives (2,0), anchor 5 gives
// (8,0) and a middle anchor (5,0).
void textReferencePoint(double x1, double y1, double x2, double y2, int32_t anchor, float value,
                        std::string_view text, double& rx, double& ry) {
    const double angle = static_cast<double>(WINKEL(static_cast<float>(x2 - x1), static_cast<float>(y2 - y1))) *
                         kRadian;
    const double half = 0.5 * textExtent(value, text);
    if (anchor == 2 || anchor == 8 || anchor == 9) {
        rx = x1 + half * std::cos(angle);
        ry = y1 + half * std::sin(angle);
    } else if (anchor >= 4 && anchor <= 6) {
        rx = x2 - half * std::cos(angle);
        ry = y2 - half * std::sin(angle);
    } else {
        rx = 0.5 * (x1 + x2);
        ry = 0.5 * (y1 + y2);
    }
}

// Computes the wing, tip, wing of an open arrow head. For a line from (0,0) to (10,0) with
// character height 3 and width 4, h is the smaller of 2.5 and 1.5, the tip is (10,0) and the wings
// are (7,1.5) and (7,-1.5).
bool arrowHeadPoints(std::span<const double> x, std::span<const double> y, int32_t n, double charHeight,
                     double charWidth, double (&hx)[3], double (&hy)[3]) {
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (n < 2) return false;
    double total = 0.0;
    for (size_t k = 1; k < static_cast<size_t>(n); ++k) total += std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
    const auto last = static_cast<size_t>(n - 1);
    const double dx = x[last] - x[last - 1], dy = y[last] - y[last - 1];
    const double s = std::hypot(dx, dy);
    // The last segment gives the direction and is divided by, so a length of 1 or less, or one
    // that is not a number, gives no head.
    if (!(s > 1.0)) return false;
    // The limit of 15 percent of the whole length keeps the head in proportion on short lines.
    const double h = std::min(0.5 * std::sqrt(charHeight * charHeight + charWidth * charWidth), 0.15 * total);
    const double ux = dx / s, uy = dy / s;
    const double bx = x[last] - 2.0 * h * ux, by = y[last] - 2.0 * h * uy;
    hx[0] = bx - h * uy, hy[0] = by + h * ux;
    hx[1] = x[last], hy[1] = y[last];
    hx[2] = bx + h * uy, hy[2] = by - h * ux;
    return true;
}

// The editor lives for one call, so passed areas and the layer candidate do not carry over. The
// drawing's fill position can change here, when a line of the drawing block is broken in two.
void ISOEDIT(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& drawingFill, std::span<double> x,
             std::span<double> y, int32_t size, const Window& extent, std::span<const int32_t> axisRecord,
             int32_t& status) {
    Editor e;
    static_cast<EditorArrays&>(e) = editorArrays(g, drawing, drawingFill, x, y, size, extent, axisRecord);
    e.run(status);
}

}  // namespace DISPLAY
