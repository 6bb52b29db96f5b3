/*
 * Runs one drawing session on a shown graphic. ISODRAW reads the snap lines and the layer from
 * side files, then lets the user pick object after object and gives each template to the digitiser
 * that fits the page's value axis. At the end the drawing block is saved, appended to the shown
 * graphic and emptied. The fill position ties the steps together: layer elements move it on, while
 * a template is written at fill without moving it, because the digitiser expects it there. An
 * error comes back as a status above 0 with "isodraw" on the traceback.
 */
#include "isodraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "display_calls.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/dialog/getdraw.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblrg.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_screen.h"

namespace DISPLAY {

namespace {

constexpr char kEsc = '\x1b';

// State that outlives a single call of ISODRAW. Once the user declines layers for a graphic
// without one, askLayers stays false and later drawings skip the question until resetDrawRecord
// runs.
struct DrawRecord {
    bool askLayers = true;
};
DrawRecord g_draw;

void resetDrawRecord() {
    g_draw = DrawRecord{};
    drawStandIns() = DrawStandIns{};
}

bool english() { return INSTALL.language == 1; }

// Lifts a status of 0 or below to 1 but keeps a higher code, so the caller still sees the original
// error number.
void fail(int32_t& status) {
    if (status <= 0) status = 1;
    CATERR("isodraw");
}

void nameMessage(int32_t number, std::string_view file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(file, 64), 64);
    CATMESS("GRAPHIK", number, v, status);
}

// A layer element (no points) through the block writer.
void writeLayer(std::span<double> xs, std::span<double> ys, int32_t& fill, int32_t capacity, std::string_view name,
                int32_t& status) {
    TLV::ISOBLKWT(xs, ys, fill, {.kind = GRAFBLOCK::kControlKind, .text = std::string(name)}, {}, {},
                  capacity, status);
}

// A header written straight at the position (no end header after it).
void writeHeaderAt(std::span<double> xs, std::span<double> ys, int32_t at, int32_t pen, float value, int32_t colour,
                   int32_t type, int32_t kind, std::string_view text) {
    // Without room for a whole header nothing is written and no error is raised, so the caller has
    // to check the room first, as the object loop does.
    if (at < 0 || static_cast<size_t>(at) + GRAFBLOCK::kHeaderSlots > std::min(xs.size(), ys.size())) return;
    // The text is cut before it is trimmed, so the stored length never exceeds kMaxText and
    // doesn't count trailing blanks.
    const std::string t = FIXEDTEXT::trimRight(text.substr(0, std::min<size_t>(text.size(), GRAFBLOCK::kMaxText)));
    GRAFBLOCK::Header h;
    h.np = 0;
    h.pen = pen;
    h.value = value;
    h.first = colour;
    h.second = type;
    h.kind = kind;
    h.mark = 1;
    h.textLength = static_cast<int32_t>(t.size());
    // A header uses the same slots in both arrays: the numbers go into x, the text into y.
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(at), h);
    GRAFBLOCK::putText(ys, static_cast<size_t>(at), FIXEDTEXT::fit(t, GRAFBLOCK::kMaxText), GRAFBLOCK::kMaxText);
}

// The pen text of an observation well's id: the symbol size factor.
std::string penCode(int32_t id) {
    static constexpr const char* kCodes[] = {"p1", "p1.5", "p2", "p2.5", "p3", "p4", "p5"};
    // The sign of the id is dropped and the size is held to 1 to 7: -5 gives "p3", 0 gives "p1"
    // and 9 gives "p5".
    const int32_t a = std::clamp(id < 0 ? -id : id, 1, 7);
    return std::string(1, kEsc) + kCodes[a - 1];
}

// The snap lines of the graphic's "eds" file.
void readSnapLines(const std::string& file, std::span<double> snapX, std::span<double> snapY, int32_t capacity,
                   std::span<double> pointX, std::span<double> pointY, int32_t& used, int32_t& status) {
    // Each line is stored as one count slot followed by its points, so a line of 3 points takes 4
    // slots. The count slot holds the point count in x and the kind in y, both raised by 0.5 so
    // that truncation gives the whole number back.
    used = 0;
    const int32_t cap = std::min<int32_t>(capacity, static_cast<int32_t>(std::min(snapX.size(), snapY.size())));
    // The closing slot reads as a line of 0 points. It is not included in used, which is why
    // ISODRAW passes on a count one higher.
    auto endList = [&] {
        if (used < cap) {
            snapX[static_cast<size_t>(used)] = 0.5;
            snapY[static_cast<size_t>(used)] = 0.5;
        }
    };
    if (FIXEDTEXT::isBlank(file)) {
        endList();
        return;
    }
    std::string name = file;
    // A local copy, because layer elements in the file may switch the axis for the lines after
    // them while the page keeps its own setting.
    int32_t axis = COMPOSE::PAGE.currentValueAxis;
    for (;;) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        // Every read fills the same point arrays, so the points must be converted and copied to
        // the snap arrays before the next one.
        TLV::ISOBLNRD(name, np, pen, value, first, second, kind, text, pointX, pointY, status);
        if (status > 0) return;
        if (np <= 0) break;
        // Only a page with a value axis follows these layer names. Any other name leaves the axis
        // chosen last in force.
        if (axis != 0 && !FIXEDTEXT::isBlank(TLV::BLOCK.layer)) {
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (layer == std::string(1, kEsc) + "y") axis = 1;
            if (layer == std::string(1, kEsc) + "z") axis = 2;
        }
        // The test keeps one slot free for the closing entry. With cap 10 and used 4, a line of 4
        // points still fits and leaves slot 9 for the end, while one of 5 points is refused.
        if (used + 1 + np >= cap) {
            TLV::DAFFIRM(file + (english() ? " has too many points" : " hat zu viele Punkte"), 1);
            // The loop is left before the end of the file, so the reader is closed by hand. Status
            // returns to 0 because the lines already taken remain usable.
            std::string closing = "close";
            TLV::ISOBLNRD(closing, np, pen, value, first, second, kind, text, pointX, pointY, status);
            status = 0;
            break;
        }
        snapX[static_cast<size_t>(used)] = np + 0.5;
        snapY[static_cast<size_t>(used)] = kind + 0.5;
        ++used;
        const COMPOSE::AxisTransform& ty = axis == 2 ? COMPOSE::PAGE.zAxis : COMPOSE::PAGE.yAxis;
        for (int32_t k = 0; k < np; ++k) {
            const double x = pointX[static_cast<size_t>(k)], y = pointY[static_cast<size_t>(k)];
            // Map points are taken relative to the block origin. With a value axis the point goes
            // to plot coordinates instead: offset 10 and factor 2 turn 5 into 20.
            double sx = x - TLV::BLOCK.originX, sy = y - TLV::BLOCK.originY;
            if (axis != 0) {
                sx = COMPOSE::PAGE.xAxis.offset + COMPOSE::PAGE.xAxis.factor * x;
                sy = ty.offset + ty.factor * y;
            }
            snapX[static_cast<size_t>(used)] = sx;
            snapY[static_cast<size_t>(used)] = sy;
            ++used;
        }
    }
    endList();
}

// The fourth 32-bit word of the axis record, read as a float, is 0.
bool timeGraphRecord(std::span<const std::byte> record) {
    // A record too short to hold the fourth word counts as a time graph. The word is copied out
    // because the bytes need not be aligned for a float.
    if (record.size() < 16) return true;
    float word = 0.0f;
    std::memcpy(&word, record.data() + 12, sizeof word);
    return word == 0.0f;
}

}  // namespace

DrawStandIns& drawStandIns() {
    static DrawStandIns services;
    return services;
}

bool askLayers() { return g_draw.askLayers; }

// Swaps the last three characters for kind, so "map.bln" with "eds" gives "map.eds". A blank
// graphic name succeeds with an empty side, meaning no side file. The result is false when no file
// name would remain before the ending, as with "dir/bln".
bool sideFile(std::string_view graphic, std::string_view kind, std::string& side) {
    const std::string g = FIXEDTEXT::trimRight(graphic);
    side.clear();
    if (FIXEDTEXT::isBlank(g)) return true;
    if (g.size() < 4) return false;
    const std::string stem = g.substr(0, g.size() - 3);
    if (stem.back() == '/' || stem.back() == INSTALL.pathSeparator) return false;
    side = stem + std::string(kind);
    return true;
}

void ISODRAW(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& fill, const SnapLines& snap,
             const Window& extent, std::span<const std::byte> axisRecord, int32_t& status) {
    const std::string_view name = g.name;
    std::span<double> shownX = g.isoxgraf, shownY = g.isoygraf;
    const int32_t shownCapacity = g.blockCapacity;
    std::span<double> drawX = drawing.drawX, drawY = drawing.drawY;
    const int32_t drawCapacity = drawing.drawCapacity;
    std::span<double> snapX = snap.snapX, snapY = snap.snapY;
    const int32_t snapCapacity = snap.snapCapacity;
    std::span<double> pointX = g.xWork, pointY = g.yWork;
    const int32_t pointCapacity = g.workCapacity;
    status = 0;
    // 1. The side files of the graphic.
    std::string snapFile, layerFile, saveFile;
    // This check comes before anything is written, so a graphic name that can't carry side files
    // leaves the drawing block and fill untouched.
    if (!sideFile(name, "eds", snapFile) || !sideFile(name, "edm", layerFile) || !sideFile(name, "drw", saveFile)) {
        nameMessage(350, name, status);
        fail(status);
        return;
    }
    // The work arrays are limited to the smallest of the capacity and both lengths; a negative
    // capacity gives empty spans.
    const int32_t points = std::min<int32_t>(pointCapacity, static_cast<int32_t>(std::min(pointX.size(), pointY.size())));
    std::span<double> px = pointX.first(static_cast<size_t>(std::max(points, 0)));
    std::span<double> py = pointY.first(static_cast<size_t>(std::max(points, 0)));

    // 2. Snap lines.
    int32_t snapSlots = 0;
    readSnapLines(snapFile, snapX, snapY, snapCapacity, px, py, snapSlots, status);
    if (status > 0) return fail(status);
    VIEW.snapLines = snapSlots > 0;
    // Includes the closing slot, but never goes beyond the capacity.
    const int32_t snapCount = std::min<int32_t>(snapSlots + 1, snapCapacity);

    // 3. The layer of the drawing.
    TLV::BLOCK.layer = std::string(32, ' ');
    std::string layer(32, ' ');
    if (!layerFile.empty()) {
        std::string file = layerFile;
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        // One read is enough, as only the layer name it sets is wanted; the file is closed
        // straight afterwards.
        TLV::ISOBLNRD(file, np, pen, value, first, second, kind, text, px, py, status);
        if (status > 0) return fail(status);
        layer = TLV::BLOCK.layer;
        std::string closing = "close";
        TLV::ISOBLNRD(closing, np, pen, value, first, second, kind, text, px, py, status);
        if (status > 0) return fail(status);
    }
    if (g_draw.askLayers) {
        std::string chosen;
        bool write = false;
        if (FIXEDTEXT::isBlank(layer)) {
            if (TLV::DAFFIRM(english() ? "Do you want to save the graphic in layers"
                                  : "Wollen Sie die Grafik in Layern speichern",
                        2)) {
                chosen = std::string(32, ' ');
                TLV::GRATXTR("Layer:", chosen);
                write = true;
            } else {
                g_draw.askLayers = false;
            }
        } else {
            const std::string l = FIXEDTEXT::trimRight(layer);
            const std::string q = english() ? "Do you want to save the graphic in layer " + l
                                            : "Wollen Sie die Grafik in Layer " + l + " speichern";
            // Agreeing to the layer found writes no layer element. Declining lets the user edit
            // the name, and that one is written.
            if (!TLV::DAFFIRM(q, 2)) {
                chosen = layer;
                TLV::GRATXTR("Layer:", chosen);
                write = true;
            }
        }
        if (write) {
            writeLayer(drawX, drawY, fill, drawCapacity, FIXEDTEXT::fit(chosen, 32), status);
            if (status > 0) return fail(status);
        }
    }

    // 4. The axis layer of a diagram, time graph or time plot.
    if (TLV::PLOT.plotKind[2] != 0 || TLV::PLOT.plotKind[3] != 0 || TLV::PLOT.plotKind[4] != 0) {
        // The same name that readSnapLines takes as the switch to the y axis.
        writeLayer(drawX, drawY, fill, drawCapacity, std::string(1, kEsc) + "y", status);
        if (status > 0) return fail(status);
    }

    // 5. The menus are greyed while drawing.
    TLV::GRWSTATUS(12);

    // 6. Object after object.
    OPTDLG::DrawObject object;
    for (;;) {
        int32_t end = 0;
        OPTDLG::GETDRAW1(object, end);
        if (end != 0) break;
        int32_t pen = object.id;
        float value = object.value;
        // The template (and a well's pen-size layer) must leave room for
        // the end of the block: a full drawing block ends the drawing, and
        // what was drawn so far is kept.
        const int32_t need = (object.kind == 2 ? 2 : 1) * GRAFBLOCK::kHeaderSlots + GRAFBLOCK::kHeaderSlots;
        // The sum may equal the limit, since the last header then ends exactly at the end of the
        // block.
        if (fill + need > std::min<int32_t>(drawCapacity, static_cast<int32_t>(std::min(drawX.size(), drawY.size())))) {
            // The message gets its own status, so a full block still leads on to saving instead of
            // failing the routine.
            int32_t shown = 0;
            CATMESS("GRAPHIK", 70, CatValues{}, shown);
            break;
        }
        if (object.kind == 2) {
            writeHeaderAt(drawX, drawY, fill, 0, 0.0f, 0, 0, GRAFBLOCK::kControlKind, penCode(object.id));
            // writeHeaderAt leaves fill alone, so it is moved here; the well's template then lands
            // behind its size layer.
            fill += GRAFBLOCK::kHeaderSlots;
            // The attribute code: 0 without a text; else 1, 2 with the
            // first Ascii field, 3 with both, negative for a negative id.
            int32_t code = 0;
            if (!FIXEDTEXT::isBlank(object.text)) {
                code = 1;
                TLV::LINEFILES.extra[0] = FIXEDTEXT::fit(object.ascii1, 32);
                TLV::LINEFILES.extra[1] = FIXEDTEXT::fit(object.ascii2, 32);
                if (!FIXEDTEXT::isBlank(object.ascii1)) {
                    code = 2;
                    if (!FIXEDTEXT::isBlank(object.ascii2)) code = 3;
                }
                if (object.id < 0) code = -code;
            }
            // The number of Ascii fields in use: code 3 or -3 gives 2, code 1 gives 0. Code 0 is
            // handled apart because it would give -1. A second field without the first is not
            // counted.
            TLV::LINEFILES.extraCount = code == 0 ? 0 : (code < 0 ? -code : code) - 1;
            pen = code;
        }
        // A kind 3 object without a usable value gets 1. It is also set in object, which goes back
        // into GETDRAW1 on the next round.
        if (object.kind == 3 && value < GRAFBLOCK::kNoValueLimit) {
            value = 1.0f;
            object.value = 1.0f;
        }
        writeHeaderAt(drawX, drawY, fill, pen, value, object.colour, object.type, object.kind, object.text);

        const int32_t axis = COMPOSE::PAGE.currentValueAxis;
        const DrawStandIns& s = drawStandIns();
        if (axis == 0) {
            const Digitiser d = s.map != nullptr ? s.map : drawOnMap;
            d(g, drawing, fill, snap, snapCount, extent, {}, status);
        } else {
            // A copy, so that dropping the raster arrays, which only maps use, doesn't change the
            // caller's arrays.
            GraphicArrays axes = g;
            axes.rasterX = {}, axes.rasterY = {}, axes.rasterCapacity = 0;
            const bool timeGraph = timeGraphRecord(axisRecord);
            const Digitiser standIn = timeGraph ? s.timeGraph : s.diagram;
            const Digitiser d = standIn != nullptr ? standIn : timeGraph ? drawOnTimeGraph : drawOnDiagram;
            d(axes, drawing, fill, snap, snapCount, extent, axisRecord, status);
        }
        if (status > 0) return fail(status);
    }

    // 7. A drawing with stored objects: saved, appended, emptied.
    if (VIEW.drawingStored) {
        // The "drw" side file is offered as the name. A blank answer skips the file, but the
        // drawing is still appended to the shown graphic.
        std::string answer = saveFile;
        TLV::GRATXTR("Save as", answer);
        if (!FIXEDTEXT::isBlank(answer)) {
            // Kept apart from status, so a failed save leads to a second try under another name
            // and not to the end of the routine.
            int32_t saved = 0;
            TLV::ISOBLDRW(FIXEDTEXT::trimRight(answer), drawX, drawY, px, py, points, saved);
            if (saved > 0) {
                TLV::GRATXTR("Save as", answer);
                TLV::GRWFOCUS();
                saved = 0;
                const bool again = !FIXEDTEXT::isBlank(answer);
                if (again) TLV::ISOBLDRW(FIXEDTEXT::trimRight(answer), drawX, drawY, px, py, points, saved);
                // The drawing is not given up with its file: it stays in
                // the shown graphic, and the user is told so.
                if (!again || saved > 0) {
                    int32_t shown = 0;
                    nameMessage(360, again ? answer : saveFile, shown);
                }
            }
        }
        TLV::ISOBLKSP(drawX, drawY, px, py, points, shownX, shownY, shownCapacity, status);
        if (status > 0) return fail(status);
        // An end header in slot 0 together with fill 0 makes the block empty for the next drawing;
        // this must follow the append, which still reads the block.
        if (drawX.size() >= GRAFBLOCK::kHeaderSlots) GRAFBLOCK::writeEndHeader(drawX, 0);
        fill = 0;
    }

    // 8. Drawing ends.
    TLV::REQUESTS.draw = false;
    TLV::GRWSTATUS(11);
}

// Writes the headers and points of a block as text to testgraf.bln. The walk stops at the end
// header, which is still printed, or when less than a whole header is left.
void TESTKGRA(std::span<const double> xs, std::span<const double> ys) {
    std::ostringstream out;
    size_t at = 0;
    const size_t n = std::min(xs.size(), ys.size());
    while (at + GRAFBLOCK::kHeaderSlots <= n) {
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, at);
        out << h.np << ' ' << h.pen << ' ' << h.value << ' ' << h.first << ' ' << h.second << ' ' << h.kind << ' '
            << h.mark << ' ' << h.textLength << '\n';
        if (GRAFBLOCK::isEndHeader(h)) break;
        // Comment elements have a fixed length, so the step doesn't depend on their point count.
        if (h.kind == GRAFBLOCK::kCommentKind) {
            at += GRAFBLOCK::kCommentSlots;
            continue;
        }
        // The points begin behind the header and its text blocks of 4 slots each; two text blocks
        // move them 8 slots further.
        size_t p = at + GRAFBLOCK::kHeaderSlots + 4 * static_cast<size_t>(GRAFBLOCK::textBlocks(h.kind, h.pen));
        // Control elements have no points, whatever their count says, and a negative count is
        // taken as 0 so that the walk can't step backwards.
        const size_t np = h.kind == GRAFBLOCK::kControlKind ? 0 : static_cast<size_t>(std::max(h.np, 0));
        for (size_t k = 0; k < np && p + k < n; ++k) out << xs[p + k] << ' ' << ys[p + k] << '\n';
        at = p + np;
    }
    GEOPAUSE(SAFEFILE::writeFile("testgraf.bln", out.str()) ? "testgraf.bln geschrieben"
                                                            : "testgraf.bln nicht geschrieben");
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(display_draw, DISPLAY::resetDrawRecord)
