/*
 * Turns a finished triangulation into drawable layer files and hands the triangle layer to the
 * display loop. TRIANGLEVIEW decides whether anything is shown, calls writeTriangleLayers and then
 * ISOSCHAU and ISOOTHER; a failure ends this chain at once. Elements go out through put, and a
 * layer is finished with close before the next one is begun, since the closing call to ISOBLNWT
 * names no file. A refused run takes its own path: the last triangle entry is drawn as a marked
 * edge, the point layer is left out and the error follows the view. Triangle corners index the
 * caller's arrays, segments the local point set.
 */
#include "triangel_view.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/display/isoschau.h"
#include "measured_tools.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

constexpr std::string_view kRoutine = "triangel";

// The result is false in every case, so that callers can write "return failed(status)". A positive
// status is kept and anything else becomes 1; the traceback entry is made here, so a caller that
// sees false just returns.
bool failed(int32_t& status) {
    if (status <= 0) status = 1;
    CATERR(kRoutine);
    return false;
}

// One element; false after the writer's message.
bool put(const std::string& file, int32_t np, int32_t pen, float value, int32_t first, int32_t second,
         int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
         int32_t& status) {
    ISOBLNWT(file, np, pen, value, first, second, kind, text, x, y, status);
    return status == 0 || failed(status);
}

// The file name serves the announcement alone; what gets closed is the layer the writer has in
// hand.
bool close(const std::string& file, bool announce, int32_t& status) {
    int32_t pen = 0;
    ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status != 0) return failed(status);
    if (announce) DAFFIRM(TLV::shownName(file) + (english() ? " saved" : " gespeichert"), 1);
    return true;
}

}  // namespace

// A failure returns at once and leaves the layers finished before it in place. The triangle layer
// comes first because the view opens that file.
bool writeTriangleLayers(TriangleViewData& d, int32_t& status) {
    TriangulationCall& c = d.call;
    const bool rejected = c.rejected > 0;
    std::string tmp;
    if (!folderOf("geotmp", tmp, status)) return failed(status);
    const std::string stem = tmp + FIXEDTEXT::trimRight(c.name);
    GEOUTILS::ISOTMPDL_FNAME(c.name, false, true, true, status);
    if (status != 0) return failed(status);
    auto X = [&](int32_t i) { return c.x[static_cast<size_t>(i - 1)]; };
    auto Y = [&](int32_t i) { return c.y[static_cast<size_t>(i - 1)]; };
    // Triangles and corners both count from 1: corner 2 of triangle 4 is entry 3 * 3 + 2 - 1 = 10
    // of the list.
    auto corner = [&](int32_t t, int32_t k) { return c.triangles[static_cast<size_t>(3 * (t - 1) + k - 1)]; };
    // Triangles.
    const std::string lin = stem + ".lin";
    c.work = lin;
    {
        // The frame lies one hundredth of the window's extent outside it: a window from 0 to 200
        // gives a frame from -2 to 202. Its fifth point repeats the first to close the rectangle.
        const double wx = 0.01 * (c.xmax - c.xmin), wy = 0.01 * (c.ymax - c.ymin);
        const double x0 = c.xmin - wx, x1 = c.xmax + wx, y0 = c.ymin - wy, y1 = c.ymax + wy;
        const std::array<double, 5> fx{x0, x1, x1, x0, x0}, fy{y0, y0, y1, y1, y0};
        if (rejected) {
            const std::string title = english() ? "Triangulation incorrect, s. marked gauges"
                                                : "Triangulation inkorrekt, s. markierte St\xFCtzstellen";
            // The title line has to be set before the first element is written. It sits in shared
            // state, which is why the other branch sets the count back to 0: a title from an
            // earlier refused run would otherwise still be counted.
            LINEFILES.comments = 1;
            LINEFILES.comment[0] = FIXEDTEXT::fit("*title: " + title, 72);
            BLOCK.title = FIXEDTEXT::fit(title, 64);
        } else {
            LINEFILES.comments = 0;
        }
        if (!put(lin, 5, 1, -1e38f, 0, 0, 0, " ", fx, fy, status)) return false;
        if (!put(lin, 0, 0, 0.0f, 0, 0, -1, "isolinien", {}, {}, status)) return false;
        // After a refusal the last entry is no whole triangle; its first two corners are the ends
        // of the failing edge. With a count of 5, entries 1 to 4 are drawn as triangles and entry
        // 5 supplies the edge.
        const int32_t whole = rejected ? c.count - 1 : c.count;
        for (int32_t t = 1; t <= whole; ++t) {
            const std::array<double, 4> tx{X(corner(t, 1)), X(corner(t, 2)), X(corner(t, 3)), X(corner(t, 1))};
            const std::array<double, 4> ty{Y(corner(t, 1)), Y(corner(t, 2)), Y(corner(t, 3)), Y(corner(t, 1))};
            if (!put(lin, 4, 1, -1e38f, 1, 1, 0, " ", tx, ty, status)) return false;
        }
        if (rejected && c.count >= 1) {
            const int32_t a = corner(c.count, 1), b = corner(c.count, 2);
            const std::array<double, 2> ex{X(a), X(b)}, ey{Y(a), Y(b)};
            if (!put(lin, 2, 6, -1e38f, 2, 1, 0, " ", ex, ey, status)) return false;
            for (int32_t p : {a, b}) {
                const double px = X(p), py = Y(p);
                if (!put(lin, 1, 1, -1e38f, 2, 21, 2, c.names[static_cast<size_t>(p - 1)], std::span(&px, 1),
                         std::span(&py, 1), status))
                    return false;
            }
            std::unordered_map<int32_t, int32_t> position;
            // Running downwards lets the lowest index win when a number occurs twice: with the
            // same number at points 3 and 8, the entry for 8 is overwritten by 3.
            for (int32_t k = c.np; k >= 1; --k) position[c.number[static_cast<size_t>(k - 1)]] = k;
            for (int32_t r : d.rejected) {
                // Refused points are local indices, so they go through the local number to the
                // caller's point. An index outside the local set, or a number the caller's points
                // lack, is passed over without a message.
                if (r < 1 || r > static_cast<int32_t>(d.localNumber.size())) continue;
                const auto at = position.find(d.localNumber[static_cast<size_t>(r - 1)]);
                if (at == position.end()) continue;
                const double px = X(at->second), py = Y(at->second);
                if (!put(lin, 1, 1, -1e38f, 1, 10, 2, c.names[static_cast<size_t>(at->second - 1)],
                         std::span(&px, 1), std::span(&py, 1), status))
                    return false;
            }
        }
        if (!close(lin, true, status)) return false;
    }
    // Points.
    if (!rejected) {
        // Both questions are asked before either answer is used, since names and values can be
        // chosen separately.
        const bool points = DAFFIRM(english() ? "Do you want to see points" : "Wollen Sie Punkte sehen", 3);
        const bool values = DAFFIRM(english() ? "Do you want to see values" : "Wollen Sie Werte sehen", 3);
        if (points || values) {
            // One slot more than there are points, because the flags are addressed by the 1-based
            // point index.
            std::vector<uint8_t> drawn(static_cast<size_t>(c.np) + 1, 0);
            const bool gauges = c.riverPoints >= 1 &&
                                DAFFIRM(english() ? "Do you want to see the water gauges" : "Wollen Sie die Gew\xE4sserpegel sehen",
                                        2);
            const std::string peg = stem + ".peg";
            int32_t written = 0;
            for (int32_t t = 1; t <= c.count; ++t)
                for (int32_t k = 1; k <= 3; ++k) {
                    const int32_t p = corner(t, k);
                    // A point shared by several triangles is written once. The points added to the
                    // cloud are the last ones and stay out: with 100 points of which 4 were added,
                    // 97 to 100 are skipped.
                    if (p < 1 || drawn[static_cast<size_t>(p)] || p > c.np - c.added) continue;
                    drawn[static_cast<size_t>(p)] = 1;
                    std::string name = FIXEDTEXT::fit(c.names[static_cast<size_t>(p - 1)], 16);
                    // Without gauges the names starting with '>' or '<' are turned into "dummy",
                    // which the next test drops together with points that bear this name
                    // themselves. The fit to 16 characters makes reading name[0] valid for an
                    // empty name too.
                    if (!gauges && (name[0] == '>' || name[0] == '<')) name = FIXEDTEXT::fit("dummy", 16);
                    if (FIXEDTEXT::trimRight(name) == "dummy") continue;
                    // The layer is begun at the first point that passes the tests, so with no such
                    // point there is nothing to close either.
                    if (written == 0 && !put(peg, 0, 0, 0.0f, 0, 0, -1, "messstellen", {}, {}, status)) return false;
                    const int32_t symbol = c.symbol[static_cast<size_t>(p - 1)] == 9 ? -1 : c.symbol[static_cast<size_t>(p - 1)];
                    const double px = X(p), py = Y(p);
                    if (!put(peg, 1, 1, values ? c.value[static_cast<size_t>(p - 1)] : -1e38f,
                             c.colour[static_cast<size_t>(p - 1)], symbol, 2, points ? name : std::string(16, ' '),
                             std::span(&px, 1), std::span(&py, 1), status))
                        return false;
                    ++written;
                }
            if (written > 0 && !close(peg, true, status)) return false;
        }
    }
    // Constraint lines.
    const int32_t segments = static_cast<int32_t>(d.segments.size() / 2);
    // The segments held here are those of the last outer contour alone; with several contours the
    // layer would show just a part of the lines, so it is left out.
    if (d.outerContours <= 1 && segments > 0) {
        const std::string bln = stem + ".bln";
        if (!put(bln, 0, 0, 0.0f, 0, 0, -1, "hilfslinien", {}, {}, status)) return false;
        for (int32_t s = 0; s < segments; ++s) {
            const size_t a = static_cast<size_t>(d.segments[static_cast<size_t>(2 * s)] - 1);
            const size_t b = static_cast<size_t>(d.segments[static_cast<size_t>(2 * s + 1)] - 1);
            const std::array<double, 2> sx{d.localX[a], d.localX[b]}, sy{d.localY[a], d.localY[b]};
            // The two limits count segments, not list entries. With perturbationAt 10 and riverAt
            // 14, segments 0 to 9 get colour 2, 10 to 13 colour 7 and the rest colour 4.
            const int32_t colour = s < d.perturbationAt ? 2 : s < d.riverAt ? 7 : 4;
            if (!put(bln, 2, 4, -1e38f, colour, 1, 0, " ", sx, sy, status)) return false;
        }
        if (!close(bln, false, status)) return false;
    }
    return true;
}

void TRIANGLEVIEW(TriangleViewData& d, int32_t& status) {
    status = 0;
    TriangulationCall& c = d.call;
    const bool rejected = c.rejected > 0;
    // Declining leaves status 0 and writes no layer. A refused run skips the question, so its
    // marked edge is shown in any case.
    if (!rejected && !DAFFIRM(english() ? "Do you want to see triangles?" : "Wollen Sie die Dreiecke sehen?", 2))
        return;
    if (!writeTriangleLayers(d, status)) return;
    std::string out, tmp;
    if (!folderOf("geoout", out, status) || !folderOf("geotmp", tmp, status)) {
        failed(status);
        return;
    }
    DRAW.device = kDeviceScreen;
    BLOCK.graphicChanged = true;
    // Work arrays of at least 1000 entries, used by the display loop and then again by the saving
    // step; both must outlive the two calls.
    std::vector<double> px(static_cast<size_t>(std::max(c.listCapacity, 1000)), 0.0), py(px.size(), 0.0);
    const std::string lin = tmp + FIXEDTEXT::trimRight(c.name) + ".lin";
    DISPLAY::ISOSCHAU(FIXEDTEXT::fit(lin, 256), px, py, static_cast<int32_t>(px.size()), c.blockX, c.blockY,
                      c.blockSize, c.labelX, c.labelY, c.labelCapacity, status);
    if (status != 0) {
        failed(status);
        return;
    }
    std::string file = out + "isoline/" + FIXEDTEXT::trimRight(c.name) + ".gl2";
    int32_t chosen = 0;
    ISOOTHER(c.name, lin, file, {}, 0, chosen,
             {px, py, static_cast<int32_t>(px.size()), c.blockX, c.blockY, c.blockSize}, status);
    if (status != 0) {
        failed(status);
        return;
    }
    // The error comes after the display so that the user has seen the marked places first. Status
    // is set to 1 whatever the message call left in it.
    if (rejected) {
        CONSOLE::writeLine(std::to_string(c.rejected));
        CATMESS("ORVANTIE", 220, CatValues{}, status);
        status = 1;
        CATERR(kRoutine);
    }
}

}  // namespace TLV
