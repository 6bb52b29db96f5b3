/*
 * Flattens the points of many block elements into one list, lets a vertex editor change that list,
 * and cuts it up again into the elements. Pass holds the state of one run: collect appends points
 * and notes each taken element in taken, and putBack walks taken in the same order, so list and
 * notes must stay in step. The stages run as collect, edit, putBack, rebuildBoth and repaint, and
 * the first one to return false stops the rest. The page's currentValueAxis steers them: 0 means
 * map coordinates without conversion, anything else a diagram or time graph.
 */
#include "isoeditp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblrg.h"
#include "isormd.h"
#include "toolbox/compose/pagestate.h"
#include "redraw_hooks.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

namespace {

constexpr double kDeleted = -1.0e-20;   // a well the vertex editor deleted lies below
constexpr double kNoPoint = -1.0e38;    // dropped by the write-back

// A collected element: its block, header position, point count and axis.
struct Taken {
    // True when at counts slots in the drawing block, false for the shown block. The axis is 0 for
    // no conversion, 1 for the first value axis and 2 for the second, as it stood when the element
    // was read.
    bool drawing = false;
    int32_t at = 0;
    int32_t count = 0;
    int32_t axis = 0;
};

// The symbol decides together with the point count: one point with symbol -1 is a well, one point
// with symbol 5 is not, three points with symbol 0 are.
bool isWell(int32_t np, int32_t kind, int32_t symbol) {
    if (kind != 2) return false;
    return (np == 1 && symbol == -1) || (np > 1 && symbol >= 0);
}

// The slots a block uses up to and including its end header.
int32_t usedSlots(std::span<const double> xs) {
    // Walks from header to header, four slots each, until a header without points ends the block.
    // With one element of 5 points and no text blocks, p goes from 0 to 9, the end header lies at
    // 9, and the result is 13.
    const auto size = static_cast<int64_t>(xs.size());
    int64_t p = 0;
    while (p + 4 <= size) {
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(p));
        // A negative point count is taken as 0, so that it cannot move the walk backwards.
        const int64_t points = std::max(h.np, 0);
        if (h.kind == GRAFBLOCK::kCommentKind) {
            p += GRAFBLOCK::kCommentSlots;
        } else if (h.kind == GRAFBLOCK::kRemovedKind || h.kind == GRAFBLOCK::kRemovedPointKind) {
            // Removed elements still occupy their slots. They are tested before the point count,
            // because one with no points would otherwise be taken for the end of the block.
            p += 4 + 4 * GRAFBLOCK::textBlocks(h.kind, h.pen) + points;
        } else if (h.np == 0 && h.kind == GRAFBLOCK::kControlKind) {
            // A control header has no points either, but the block goes on behind it.
            p += 4;
        } else if (h.np <= 0) {
            break;
        } else {
            p += 4 + 4 * GRAFBLOCK::textBlocks(h.kind, h.pen) + points;
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(p + 4, INT32_MAX));
}

// State of one run. names has three words (12 characters) and pointAxes one entry for each listed
// point, taken one entry for each element, and count is the number of points listed from both
// blocks together.
struct Pass : EditorArrays {
    std::span<double> undoX, undoY;

    std::span<int32_t> names;
    std::vector<Taken> taken;
    std::vector<int32_t> pointAxes;
    int32_t count = 0;

    // Leaves status as it is and returns false, so a caller can write the traceback entry and give
    // up in one statement.
    static bool fail(int32_t&) {
        CATERR("isoedit");
        return false;
    }

    // Step 2 for one block.
    bool collect(bool drawing, int32_t& status) {
        std::span<double> bx = drawing ? drawX : xs, by = drawing ? drawY : ys;
        const int32_t cap = drawing ? drawingCapacity : capacity;
        const std::string zLayer = zAxisLayerName();
        // Nothing in the loop moves position; the block reader carries it from element to element.
        int32_t position = 0;
        for (;;) {
            TLV::BlockElement blockElement;
            auto& [np, pen, value, first, second, kind, text] = blockElement;
            TLV::ISOBLKRD(bx, by, position, blockElement, pointX, pointY, pointCapacity, status);
            if (status > 0) return fail(status);
            if (np <= 0) return true;
            // A reference, so the page's own axis follows the layer of the element just read. A
            // blank layer keeps the previous axis. Zero is never changed, nor is another value
            // turned into zero, so edit and repaint can still tell a map by it.
            int32_t& axis = COMPOSE::PAGE.currentValueAxis;
            if (axis != 0 && !FIXEDTEXT::isBlank(TLV::BLOCK.layer))
                axis = FIXEDTEXT::fit(TLV::BLOCK.layer, 32) == zLayer ? 2 : 1;
            if (!isWell(np, kind, second)) continue;
            // With size 100 and 97 points listed, an element of 3 points is passed over (97 + 3 >=
            // 100), while one of 2 is taken. The loop goes on, so a smaller element further along
            // can still fit.
            if (np > pointCapacity || count + np >= size) continue;
            const COMPOSE::AxisTransform& ax = COMPOSE::PAGE.xAxis;
            const COMPOSE::AxisTransform& ay = axis == 1 ? COMPOSE::PAGE.yAxis : COMPOSE::PAGE.zAxis;
            const std::string name12 = FIXEDTEXT::fit(text, 12);
            for (int32_t k = 0; k < np; ++k) {
                double px = pointX[static_cast<size_t>(k)], py = pointY[static_cast<size_t>(k)];
                if (axis != 0) {
                    // Data to page: with factor 2 and offset 10 a value of 5 becomes 20. putBack
                    // holds the inverse, and the two must be changed together.
                    px = px * ax.factor + ax.offset;
                    py = py * ay.factor + ay.offset;
                }
                x[static_cast<size_t>(count)] = px;
                y[static_cast<size_t>(count)] = py;
                MOVCTI(name12, names.subspan(static_cast<size_t>(count) * 3, 3), 12);
                // Only the time graph and diagram editors receive these entries; on a map they are
                // filled with 1 and not passed on.
                pointAxes.push_back(axis == 2 ? 2 : 1);
                ++count;
            }
            // The header position of the element just read, which putBack needs to find it again.
            const int32_t at = TLV::BLOCK.lastElement;
            taken.push_back(Taken{drawing, at, np, axis});
            // A point count of 0 hides the element and leaves its stored points in place. Undo all
            // depends on that, since it restores nothing but the kind.
            TLV::ISOBLKUP(bx, by, at, 0, pointX, pointY, cap, status);
            if (status > 0) return fail(status);
        }
    }

    // Step 5: every taken element gets its points back from the list.
    bool putBack(int32_t result, int32_t& status) {
        // Index of the next list point. It has to advance by the full count of each element,
        // deleted points included, or later elements would receive their neighbour's points.
        int32_t next = 0;
        for (const Taken& t : taken) {
            std::span<double> bx = t.drawing ? drawX : xs, by = t.drawing ? drawY : ys;
            const int32_t cap = t.drawing ? drawingCapacity : capacity;
            GRAFBLOCK::Header h = GRAFBLOCK::readHeader(bx, static_cast<size_t>(t.at));
            // Makes the hidden element a point element again before its points are stored; for
            // undo all this is the whole restoration.
            h.kind = 2;
            GRAFBLOCK::writeHeader(bx, static_cast<size_t>(t.at), h);
            if (result == 0) {
                next += t.count;
                continue;
            }
            const COMPOSE::AxisTransform& ax = COMPOSE::PAGE.xAxis;
            // Uses the axis noted for this element, because the page's current axis stays at
            // whatever the last element read had set.
            const COMPOSE::AxisTransform& ay = t.axis == 1 ? COMPOSE::PAGE.yAxis : COMPOSE::PAGE.zAxis;
            for (int32_t k = 0; k < t.count; ++k, ++next) {
                double px = x[static_cast<size_t>(next)], py = y[static_cast<size_t>(next)];
                // Tested before the conversion, which would otherwise turn the deletion mark into
                // an ordinary data value.
                if (px < kDeleted) {
                    px = kNoPoint;
                } else if (t.axis != 0 && ax.factor != 0.0 && ay.factor != 0.0) {
                    // Page back to data: with factor 2 and offset 10, 20 becomes (20 - 10) / 2 =
                    // 5. Both factors are checked above because each is a divisor.
                    px = (px - ax.offset) / ax.factor;
                    py = (py - ay.offset) / ay.factor;
                }
                pointX[static_cast<size_t>(k)] = px;
                pointY[static_cast<size_t>(k)] = py;
            }
            TLV::ISOBLKUP(bx, by, t.at, t.count, pointX, pointY, cap, status);
            if (status > 0) return fail(status);
        }
        return true;
    }

    // Step 6 for one block: rebuilt through the label block arrays, or
    // through arrays of the block "isoblkrg" when they are too small.
    bool rebuild(std::span<double> bx, std::span<double> by, int32_t used, int32_t& newLength, int32_t& status) {
        // The stated capacity is cut to the real length of both arrays. They serve as scratch
        // here, so their former content does not survive a rebuild.
        const int32_t labels =
            std::min<int32_t>(labelCapacity, static_cast<int32_t>(std::min(labelX.size(), labelY.size())));
        const int32_t need = used + 100;
        if (labels >= need) {
            TLV::ISOBLKRG(bx, by, labelX, labelY, labels, pointX, pointY, pointCapacity, newLength, status);
            if (status > 0) return fail(status);
            return true;
        }
        AREABOPN("isoblkrg", status);
        if (status > 0) return fail(status);
        const int64_t a1 = IAREA(need);
        const int64_t a2 = IAREA(need);
        if (!AREA::enoughSpace("GRAPHIK", 10, status) || a1 == 0 || a2 == 0) {
            // The caller recognises failure by a status above 0, so a missing address without an
            // error code is turned into 1.
            if (status <= 0) status = 1;
            int32_t ignored = 0;
            AREABCLS("isoblkrg", ignored);
            return fail(status);
        }
        auto slots = [need](int64_t address) {
            return AREA::viewAs<double>(AREA::words(address, static_cast<size_t>(need)));
        };
        std::span<double> nx = slots(a1), ny = slots(a2);
        std::fill(nx.begin(), nx.end(), 0.0);
        std::fill(ny.begin(), ny.end(), 0.0);
        TLV::ISOBLKRG(bx, by, nx, ny, need - 4, pointX, pointY, pointCapacity, newLength, status);
        // The block is closed before the rebuild's status is looked at, so it is released on
        // failure too; the separate variable keeps that status from being overwritten.
        int32_t closed = 0;
        AREABCLS("isoblkrg", closed);
        if (status > 0) return fail(status);
        return true;
    }

    bool rebuildBoth(int32_t& status) {
        // The rebuild copies what the block reader hands out: the layers
        // switched off are switched on meanwhile, so that their elements
        // stay in the blocks.
        std::array<bool, TLV::LayerTable::kLayers> visible{};
        // The switches are shared by all readers of blocks, so each way out of this function has
        // to call restore.
        for (size_t k = 0; k < visible.size(); ++k) {
            visible[k] = TLV::LAYERS.visible[k];
            TLV::LAYERS.visible[k] = true;
        }
        auto restore = [&visible] {
            for (size_t k = 0; k < visible.size(); ++k) TLV::LAYERS.visible[k] = visible[k];
        };
        int32_t length = 0;
        // The larger of the recorded and the walked length counts, so a stale record cannot cut
        // off elements: recorded 500 and walked 620 give 620, and rebuild then asks for 720 slots.
        const int32_t shownUsed = std::max(VIEW.lastRedrawSlots, usedSlots(xs));
        if (!rebuild(xs, ys, shownUsed, length, status)) {
            restore();
            return false;
        }
        VIEW.lastRedrawSlots = length;
        if (!drawX.empty() && !drawY.empty()) {
            // The block length is the shown graphic's (the save writes that
            // many slots); the rebuild of the drawing block sets its own.
            const int32_t shownLength = TLV::BLOCK.blockLength;
            const int32_t drawUsed = std::max(*drawingFill, usedSlots(drawX));
            const bool rebuilt = rebuild(drawX, drawY, drawUsed, length, status);
            // Put back before the result is tested, so that it also holds when the rebuild failed.
            TLV::BLOCK.blockLength = shownLength;
            if (!rebuilt) {
                restore();
                return false;
            }
            *drawingFill = length;
        }
        restore();
        return true;
    }

    // Step 7: the whole graphic for the view of the current zoom depth.
    bool repaint(int32_t& status) {
        // Zoom depth counts from 1 and the table from 0: depth 3 reads column 2, and a depth of 0
        // is raised to 1 and reads column 0.
        const auto d = static_cast<size_t>(std::clamp(VIEW.zoomDepth, 1, DisplayState::kZoomLevels) - 1);
        if (COMPOSE::PAGE.currentValueAxis == 0) {
            Window shown{VIEW.zoom[0][d], VIEW.zoom[1][d], VIEW.zoom[2][d], VIEW.zoom[3][d]};
            repaintMap(GraphicArrays{name, xs, ys, capacity, labelX, labelY, labelCapacity, pointX, pointY,
                                     pointCapacity, rasterX, rasterY, rasterCapacity},
                       shown, status);
        } else {
            std::string t1(32, ' '), t2(32, ' '), t3(32, ' '), code(4, ' ');
            double origin = 0.0;
            const bool record = axisRecord.size() >= static_cast<size_t>(kAxisRecordWords);
            // The first words of the record have two readings. A diagram has its first
            // 32-character title in words 0 to 7; a time graph has the origin in words 0 and 1, a
            // 4-character code in word 2 and zero in word 3. Both readings are taken here, and the
            // branch below uses the one that applies. Without a full record the titles stay blank
            // and the diagram branch runs.
            if (record) {
                MOVITC(axisRecord.subspan(0, 8), t1, 32);
                MOVITC(axisRecord.subspan(8, 8), t2, 32);
                MOVITC(axisRecord.subspan(16, 8), t3, 32);
                // Copied bytewise, since an array of 32-bit words need not be aligned for a
                // double.
                std::memcpy(&origin, axisRecord.data(), sizeof origin);
                MOVITC(axisRecord.subspan(2, 1), code, 4);
            }
            float xFrom = VIEW.zoom[0][d], xTo = VIEW.zoom[1][d], yFrom = VIEW.zoom[2][d], yTo = VIEW.zoom[3][d];
            float zFrom = VIEW.zoom[4][d], zTo = VIEW.zoom[5][d];
            float xStep = 0.0f, yStep = 0.0f, zStep = 0.0f;
            const GraphicArrays g{name,   xs,     ys,            capacity, labelX, labelY, labelCapacity,
                                  pointX, pointY, pointCapacity, {},       {},     0};
            Window extent{xmin, xmax, ymin, ymax};
            if (record && axisRecord[3] == 0) {
                repaintTimeGraph(g, extent, TimeAxes{origin, xFrom, xTo, yFrom, yTo, yStep, zFrom, zTo, zStep, code, t2, t3},
                                 status);
            } else {
                DiagramAxes a{xFrom, xTo, xStep, yFrom, yTo, yStep, zFrom, zTo, zStep, t1, t2, t3};
                repaintDiagram(g, extent, a, status);
            }
        }
        if (status > 0) return fail(status);
        return true;
    }

    // The vertex editor of the plot kind on the whole list.
    bool edit(int32_t& result, int32_t& status) {
        // The editor gets its own copy of the number, and count keeps the number collected.
        int32_t n = count;
        const int32_t axis = COMPOSE::PAGE.currentValueAxis;
        if (axis == 0) {
            ISORMDI(graphic(), std::string(32, ' '), VertexList{x, y, names, undoX, undoY, 3}, n, extent(), result,
                    status);
        } else if (axisRecord.size() >= static_cast<size_t>(kAxisRecordWords) && axisRecord[3] == 0) {
            ISORMDG(graphic(), VertexList{x, y, names, undoX, undoY, 3}, n, extent(), result, axisRecord, 1, status,
                    pointAxes);
        } else {
            ISORMDD(graphic(), VertexList{x, y, names, undoX, undoY, 3}, n, extent(), result, axisRecord, 1, status,
                    pointAxes);
        }
        if (status > 0) return fail(status);
        return true;
    }

    void run(int32_t& result, int32_t& status) {
        status = 0;
        // The list mixes points of many elements, so there is no single header that changed
        // properties could go into.
        TLV::EDITOR.propertiesAllowed = false;
        // Cut to the shortest of the four arrays, so one index is valid in all of them.
        size = std::clamp<int32_t>(
            size, 0, static_cast<int32_t>(std::min({x.size(), y.size(), undoX.size(), undoY.size()})));
        AREABOPN("isoeditp", status);
        if (status > 0) {
            fail(status);
            return;
        }
        // Twelve bytes per point, rounded up to 8-byte words: 5 points need 60 bytes, hence 67 / 8
        // = 8 words. At least one point is assumed, so the request is never for zero words.
        const int64_t words = (static_cast<int64_t>(std::max(size, 1)) * 12 + 7) / 8;
        const int64_t address = IAREA(words);
        if (!AREA::enoughSpace("GRAPHIK", 10, status) || address == 0) {
            if (status <= 0) status = 1;
            int32_t ignored = 0;
            AREABCLS("isoeditp", ignored);
            fail(status);
            return;
        }
        const std::span<int64_t> chunk = AREA::words(address, static_cast<size_t>(words));
        names = AREA::viewAs<int32_t>(chunk, static_cast<size_t>(size) * 3);
        std::fill(names.begin(), names.end(), 0);

        // The drawing block is read only if it has both arrays and the shown block succeeded.
        bool ok = collect(false, status) && (drawX.empty() || drawY.empty() || collect(true, status));
        if (ok && count == 0) {
            result = 1;
        } else if (ok) {
            // The order matters: points go back before the rebuild, which drops emptied elements,
            // and the repaint needs the finished blocks. Undo all passes through the same chain,
            // which brings the hidden wells back on the screen.
            ok = edit(result, status) && putBack(result, status) && rebuildBoth(status) && repaint(status);
        }
        if (!ok) {
            // The closing status is discarded, so the caller sees the error that stopped the run.
            int32_t ignored = 0;
            AREABCLS("isoeditp", ignored);
            return;
        }
        TLV::GRWSTATUS(12);
        AREABCLS("isoeditp", status);
    }
};

}  // namespace

// Padded to 32 characters because collect compares it with a layer name fitted to the same length.
std::string zAxisLayerName() { return FIXEDTEXT::fit(std::string("\x1Bz"), 32); }

EditorArrays editorArrays(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& drawingFill,
                          std::span<double> x, std::span<double> y, int32_t size, const Window& extent,
                          std::span<const int32_t> axisRecord) {
    EditorArrays a;
    a.name = g.name;
    a.xs = g.isoxgraf;
    a.ys = g.isoygraf;
    a.capacity = g.blockCapacity;
    a.drawX = drawing.drawX;
    a.drawY = drawing.drawY;
    // Kept as a pointer, so the new fill position reaches the caller's variable; that variable
    // must outlive the returned structure.
    a.drawingFill = &drawingFill;
    a.drawingCapacity = drawing.drawCapacity;
    a.x = x;
    a.y = y;
    a.size = size;
    a.xmin = extent[0];
    a.xmax = extent[1];
    a.ymin = extent[2];
    a.ymax = extent[3];
    a.labelX = g.labelX;
    a.labelY = g.labelY;
    a.labelCapacity = g.labelCapacity;
    a.pointX = g.xWork;
    a.pointY = g.yWork;
    a.pointCapacity = g.workCapacity;
    a.axisRecord = axisRecord;
    a.rasterX = g.rasterX;
    a.rasterY = g.rasterY;
    a.rasterCapacity = g.rasterCapacity;
    return a;
}

void editObservationWells(const EditorArrays& arrays, std::span<double> undoX, std::span<double> undoY,
                          int32_t& result, int32_t& status) {
    Pass p;
    // Fills only the inherited part. The spans are views, so edits land in the caller's arrays,
    // while changes to size or pointCapacity stay in this run.
    static_cast<EditorArrays&>(p) = arrays;
    // Limited to the shorter point array, because collect relies on this capacity when it indexes
    // both.
    p.pointCapacity = std::min<int32_t>(p.pointCapacity, static_cast<int32_t>(std::min(p.pointX.size(), p.pointY.size())));
    p.undoX = undoX;
    p.undoY = undoY;
    p.run(result, status);
}

}  // namespace DISPLAY
