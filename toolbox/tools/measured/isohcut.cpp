/*
 * Builds a vertical section through triangulated values along a trace and hands it to the display.
 * The trace comes from a chosen file or from two end points; each of its segments is intersected
 * with the triangles, giving pieces with a start, an end and a height at both. The pieces of all
 * segments are split at the water level, sorted along the horizontal axis and joined into water
 * areas and ground lines. These go into the shared graphics block, whose length must be set before
 * the display call. A cancelled or empty choice ends the work quietly with status 0.
 */
#include "isohcut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "ipolgri.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/launcher/levels.h"
#include "toolbox/launcher/dialog.h"
#include "orvantie.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/graphics/isoblk.h"
#include "measured_tools.h"
#include "toolbox/dialog/smalldialogs.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

constexpr double kEndMarker = -1.0e38;

// Closes whatever the line file reader holds open.
void closeReader() {
    // The word takes the place of a file name in the reader's call. The status goes into a
    // variable of its own, so closing after an error does not disturb the status the caller is
    // about to report.
    std::string close = "close";
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, ignored = 0;
    float value = 0.0f;
    std::string text;
    std::array<double, 1> x{}, y{};
    ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, ignored);
}

// The frame of a line graphics file: five points that close an
// axis-parallel rectangle (of no height or width too, around a straight
// line along x or y), marked with the frame letter.
bool isFrame(std::span<const double> x, std::span<const double> y, const std::string& text) {
    const std::string mark = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
    if ((mark != "i" && mark != "o") || x.size() < 5 || y.size() < 5) return false;
    // Corners are compared exactly, without tolerance: the fifth point must repeat the first, and
    // each side must keep x or y unchanged.
    if (x[0] != x[4] || y[0] != y[4]) return false;
    for (size_t k = 0; k < 4; ++k)
        if (x[k] != x[k + 1] && y[k] != y[k + 1]) return false;
    return true;
}

}  // namespace

void ISOCONMX(std::span<const double> x, std::span<const double> y, std::span<const float> z, int32_t np,
              std::span<const int32_t> triangles, int32_t ntri, double& xmin, double& xmax, double& ymin,
              double& ymax, float& zmin, float& zmax, int32_t& status) {
    status = 0;
    // Inverted start values: if no corner qualifies, the minima stay above the maxima, which
    // ISOHCUT recognises by the negative value range.
    xmin = ymin = 1.0e38;
    xmax = ymax = -1.0e38;
    zmin = 1.0e38f;
    zmax = -1.0e38f;
    const size_t points = std::min({x.size(), y.size(), z.size(), static_cast<size_t>(std::max(np, 0))});
    const size_t corners = std::min(triangles.size(), 3 * static_cast<size_t>(std::max(ntri, 0)));
    // Walks the triangle corners instead of the point list, so points that belong to no triangle
    // do not widen the extent.
    for (size_t c = 0; c < corners; ++c) {
        const int32_t k = triangles[c];
        if (k < 1 || static_cast<size_t>(k) > points) continue;
        const size_t p = static_cast<size_t>(k - 1);
        xmin = std::min(xmin, x[p]);
        xmax = std::max(xmax, x[p]);
        ymin = std::min(ymin, y[p]);
        ymax = std::max(ymax, y[p]);
        // A corner without a usable value still counts for the extent in x and y, but not for the
        // value range.
        if (std::fabs(z[p]) < 1.0e35f) {
            zmin = std::min(zmin, z[p]);
            zmax = std::max(zmax, z[p]);
        }
    }
}

void ISOPCUT(double xmin, double xmax, double ymin, double ymax, std::span<double> traceX, std::span<double> traceY,
             int32_t& count, std::string& name, int32_t& status) {
    status = 0;
    // Room for the points and the entry behind the last one.
    const size_t room = std::min(traceX.size(), traceY.size());
    // On entry count is the room the caller offers, on return the number of trace points. One
    // entry is held back for the one written behind the trace, so arrays of 1088 with count 1000
    // give 1000 points, and arrays of 1000 would give 999.
    const int32_t capacity =
        static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), room > 0 ? static_cast<int64_t>(room) - 1 : 0));
    count = 0;
    if (capacity < 2) return;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isopcut");
    };
    std::string folder;
    if (!folderOf("geoout", folder, status)) return fail();
    folder += "isoline/";

    std::string path = folder, chosenName = FIXEDTEXT::fit("", 64), full;
    const std::array<std::string, 1> extensions{"cut"};
    int32_t selector = 0;
    FILSELBX(false, path, chosenName, extensions, 1, full, selector);
    if (selector == 130) {
        CATMESS("TALVERON", 130, CatValues{}, status);
        return fail();
    }
    const std::string chosen = FIXEDTEXT::trimRight(full);
    // Blanked at its old width, which the later fit reads from name.size().
    name = FIXEDTEXT::fit("", name.size());
    if (!chosen.empty() && selector >= 0) {
        std::string file = chosen;
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        // Reads the next element straight into the trace arrays, limited to capacity. A blanked
        // file name means that there is no further element.
        auto next = [&] {
            ISOBLNRD(file, np, pen, value, first, second, kind, text,
                     traceX.first(static_cast<size_t>(capacity)), traceY.first(static_cast<size_t>(capacity)),
                     status);
            return status <= 0 && !FIXEDTEXT::isBlank(file);
        };
        // A line graphics file opens with the frame of its drawing (the
        // closed rectangle of five points marked "i" or "o", as the import
        // of a drawing writes it): the trace is the first line after it,
        // past the layer tags.
        if (next() && np == 5 && kind == 0 && isFrame(traceX, traceY, text))
            while (next() && (np == 0 || kind < 0)) {
            }
        if (status > 0) {
            closeReader();
            return fail();
        }
        const bool line = !FIXEDTEXT::isBlank(file) && np >= 2 && kind == 0;
        if (!line) {
            // Said in the installation's language, the file's name kept
            // when the path is longer than the message's place.
            CatValues v;
            v.a(shortenedPath(chosen), 64);
            // The message gets a status of its own, so an unsuitable file is no failure and the
            // two end points are asked for below.
            int32_t information = 0;
            CATMESS("GEOISOL", 650, v, information);
        } else {
            count = np;
            // The extra point behind the trace, or the end marker.
            std::vector<double> wx(32767), wy(32767);
            int32_t np2 = 0, kind2 = 0;
            ISOBLNRD(file, np2, pen, value, first, second, kind2, text, wx, wy, status);
            if (status > 0) {
                closeReader();
                count = 0;
                return fail();
            }
            // A single point of kind 2 right behind the line is kept in the entry after the last
            // point without being counted; anything else leaves the end marker there.
            const bool extra = !FIXEDTEXT::isBlank(file) && np2 == 1 && kind2 == 2 && count < capacity;
            const size_t behind = static_cast<size_t>(count);
            traceX[behind] = extra ? wx[0] : kEndMarker;
            traceY[behind] = extra ? wy[0] : kEndMarker;
            if (BLOCK.centimetreSwitch == 2) {
                // Scales the trace and the extra point if there is one, but not the end marker,
                // which would no longer equal -1e38 after the factor of 100.
                for (size_t k = 0; k < behind + (extra ? 1 : 0); ++k) {
                    traceX[k] *= 100.0;
                    traceY[k] *= 100.0;
                }
            }
        }
        closeReader();
        // The trace is named after its file only when the file gave it; the
        // two end points asked instead have no name.
        const std::string chosenText = FIXEDTEXT::trimRight(chosenName);
        if (line && !chosenText.empty()) {
            // A chosen name "river.cut" gives "river"; a name without ".cut", or one that starts
            // with it, gives an empty base.
            const size_t at = chosenText.find(".cut");
            const std::string base = at == std::string::npos || at == 0 ? std::string() : chosenText.substr(0, at);
            name = name.empty() ? base : FIXEDTEXT::fit(base, name.size());
        }
        if (line) return;
    }
    // The two end points, proposed through the middle of the extent along
    // its longer side.
    double x1 = xmin, y1 = 0.0, x2 = xmax, y2 = 0.0;
    // For an extent of 100 in x and 40 in y starting at 0 the proposal runs from (0, 20) to (100,
    // 20). With equal sides the line runs along y.
    if (xmax - xmin > ymax - ymin) {
        y1 = y2 = 0.5 * (ymin + ymax);
    } else {
        x1 = x2 = 0.5 * (xmin + xmax);
        y1 = ymin;
        y2 = ymax;
    }
    OPTDLG::GETP1P2(x1, y1, x2, y2);
    // Cancel gives four zeros: no trace.
    if (x1 == x2 && y1 == y2) return;
    traceX[0] = x1;
    traceY[0] = y1;
    traceX[1] = x2;
    traceY[1] = y2;
    traceX[2] = kEndMarker;
    traceY[2] = kEndMarker;
    count = 2;
}


namespace {

struct Boundary {
    double x = 0.0, y = 0.0, z = 0.0;
};

double planeAt(const std::array<double, 3>& tx, const std::array<double, 3>& ty, const std::array<double, 3>& tz,
               double px, double py) {
    const double d = (tx[1] - tx[0]) * (ty[2] - ty[0]) - (tx[2] - tx[0]) * (ty[1] - ty[0]);
    const double l2 = ((px - tx[0]) * (ty[2] - ty[0]) - (tx[2] - tx[0]) * (py - ty[0])) / d;
    const double l3 = ((tx[1] - tx[0]) * (py - ty[0]) - (px - tx[0]) * (ty[1] - ty[0])) / d;
    return (1.0 - l2 - l3) * tz[0] + l2 * tz[1] + l3 * tz[2];
}

// Compares positions in the plane alone, the height plays no part.
bool near(const Boundary& a, double x, double y) { return std::fabs(a.x - x) + std::fabs(a.y - y) < 1.0e-5; }

// The pending comment lines of the section graphic.
void sectionComments(std::span<const double> tx, std::span<const double> ty, int32_t n, float factor) {
    // Needs at least one trace point, because n - 1 is used as an index.
    char t[200];
    LINEFILES.comments = 3;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*file: cut.lin", 72);
    std::snprintf(t, sizeof t, "*cut: %.1f", static_cast<double>(factor));
    LINEFILES.comment[1] = FIXEDTEXT::fit(t, 72);
    const size_t last = static_cast<size_t>(n - 1);
    std::snprintf(t, sizeof t, english() ? "*Cross section from %.2f, %.2f to %.2f, %.2f" : "*Schnitt von %.2f, %.2f nach %.2f, %.2f",
                  tx[0], ty[0], tx[last], ty[last]);
    LINEFILES.comment[2] = FIXEDTEXT::fit(t, 72);
}

}  // namespace

// Intersects the segment from P to Q with the triangles and appends one piece per triangle
// crossed, in triangle order and not sorted. The distances count from P and are shifted by e, the
// axis position of P. A triangle gives a piece when two separate boundary points are found: ends
// of the segment inside it, or crossings with its sides.
void ISOSEGCUT(double px, double py, double qx, double qy, double e, std::span<const double> x,
               std::span<const double> y, std::span<const float> z, std::span<const int32_t> triangles,
               int32_t ntri, std::vector<SectionPiece>& pieces) {
    const size_t points = std::min({x.size(), y.size(), z.size()});
    const double sx0 = std::min(px, qx), sx1 = std::max(px, qx), sy0 = std::min(py, qy), sy1 = std::max(py, qy);
    for (int32_t t = 0; t < ntri && 3 * static_cast<size_t>(t) + 3 <= triangles.size(); ++t) {
        std::array<double, 3> tx{}, ty{}, tz{};
        bool usable = true;
        for (size_t j = 0; j < 3; ++j) {
            const int32_t k = triangles[3 * static_cast<size_t>(t) + j];
            if (k < 1 || static_cast<size_t>(k) > points) {
                usable = false;
                break;
            }
            tx[j] = x[static_cast<size_t>(k - 1)];
            ty[j] = y[static_cast<size_t>(k - 1)];
            tz[j] = z[static_cast<size_t>(k - 1)];
            usable = usable && std::fabs(tz[j]) <= 5.0e37;
        }
        if (!usable) continue;
        const double area = (tx[1] - tx[0]) * (ty[2] - ty[0]) - (tx[2] - tx[0]) * (ty[1] - ty[0]);
        // A triangle without area would make planeAt divide by zero.
        if (area == 0.0 || !std::isfinite(area)) continue;
        // Cheap rejection by bounding boxes before the exact tests; boxes that merely touch go on.
        if (sx1 < std::min({tx[0], tx[1], tx[2]}) || sx0 > std::max({tx[0], tx[1], tx[2]}) ||
            sy1 < std::min({ty[0], ty[1], ty[2]}) || sy0 > std::max({ty[0], ty[1], ty[2]}))
            continue;
        std::vector<Boundary> b;
        if (holds(tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], px, py)) b.push_back({px, py, planeAt(tx, ty, tz, px, py)});
        // The second end is left out when it coincides with the first, so a segment of no length
        // cannot fill both places.
        if (holds(tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], qx, qy) && !(b.size() == 1 && near(b[0], qx, qy)))
            b.push_back({qx, qy, planeAt(tx, ty, tz, qx, qy)});
        const std::array<std::array<size_t, 2>, 3> edges{{{0, 1}, {1, 2}, {2, 0}}};
        for (size_t k = 0; k < 3 && b.size() < 2; ++k) {
            // With nothing found on the first two sides, the third could give one point at most,
            // too few for a piece.
            if (k == 2 && b.size() != 1) break;
            const size_t a = edges[k][0], c = edges[k][1];
            const double d = (qx - px) * (ty[c] - ty[a]) - (qy - py) * (tx[c] - tx[a]);
            // The side runs parallel to the segment, so there is no single crossing; the ends or
            // the other sides have to supply the points.
            if (std::fabs(d) < 1.0e-15) continue;
            // Here s is the position along the triangle side and u the one along the segment, each
            // from 0 to 1. The height is interpolated with s, between the two corners of the side.
            const double s = ((qx - px) * (py - ty[a]) - (qy - py) * (px - tx[a])) / d;
            const double u = ((tx[c] - tx[a]) * (py - ty[a]) - (ty[c] - ty[a]) * (px - tx[a])) / d;
            const bool onSegment = k == 1 ? (u > 0.0 && u < 1.0) : (u >= 0.0 && u <= 1.0);
            if (s < 0.0 || s > 1.0 || !onSegment) continue;
            const Boundary cross{tx[a] + s * (tx[c] - tx[a]), ty[a] + s * (ty[c] - ty[a]), tz[a] + s * (tz[c] - tz[a])};
            // A segment through a corner meets two sides at the same place. Dropping the second
            // hit leaves the place free for the real exit point.
            if (b.size() == 1 && near(b[0], cross.x, cross.y)) continue;
            b.push_back(cross);
        }
        if (b.size() < 2) continue;
        const double d1 = std::hypot(b[0].x - px, b[0].y - py), d2 = std::hypot(b[1].x - px, b[1].y - py);
        // Both points lie on the segment that starts at P, so equal distances mean a piece without
        // length.
        if (d1 == d2) continue;
        const bool firstNearer = d1 < d2;
        // Ordered by distance from P, heights swapped along with it, so a1 is below a2 whichever
        // side was hit first.
        SectionPiece piece{e + std::min(d1, d2), e + std::max(d1, d2), firstNearer ? b[0].z : b[1].z,
                           firstNearer ? b[1].z : b[0].z};
        // A segment running along a side shared by two triangles yields the same stretch from
        // both; it is kept once, on exactly equal bounds.
        const bool repeated = std::any_of(pieces.begin(), pieces.end(), [&](const SectionPiece& o) {
            return o.a1 == piece.a1 && o.a2 == piece.a2;
        });
        if (!repeated) pieces.push_back(piece);
    }
}

void ISOCUT(std::span<const double> traceX, std::span<const double> traceY, int32_t count, float zLow, float zHigh,
            float water, float factor, std::span<const double> x, std::span<const double> y,
            std::span<const float> z, std::span<const int32_t> triangles, int32_t ntri, int32_t capacity,
            int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isocut");
    };
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(std::min(traceX.size(), traceY.size())));
    if (n < 2) return;
    std::span<double> xs, ys;
    int32_t size = 0;
    if (!graphicBlock(xs, ys, size, status)) return fail();
    // The horizontal axis.
    bool sameX = true, sameY = true;
    for (int32_t k = 1; k < n; ++k) {
        sameX = sameX && traceX[static_cast<size_t>(k)] == traceX[0];
        sameY = sameY && traceY[static_cast<size_t>(k)] == traceY[0];
    }
    const size_t last = static_cast<size_t>(n - 1);
    // Mode 1 uses y as the axis for a trace of constant x whose y does not fall from first to last
    // point, mode 2 uses x in the same way, and mode 3 measures the length from the start. A trace
    // from (5, 10) to (5, 40) is drawn from 10 to 40, the reverse one from 0 to 30.
    const int32_t mode = sameX ? (traceY[0] <= traceY[last] ? 1 : 3) : (sameY && traceX[0] <= traceX[last] ? 2 : 3);
    const double a0 = mode == 1 ? traceY[0] : mode == 2 ? traceX[0] : 0.0;
    // The pieces of every segment, the water level splitting them.
    const double f = factor;
    std::vector<SectionPiece> pieces;
    double e = a0;
    const double w = water;
    for (size_t k = 0; k + 1 < static_cast<size_t>(n); ++k) {
        std::vector<SectionPiece> found;
        ISOSEGCUT(traceX[k], traceY[k], traceX[k + 1], traceY[k + 1], e, x, y, z, triangles, ntri, found);
        for (const SectionPiece& p : found) {
            // Strictly between the two heights; a piece that just touches the level at an end
            // stays whole. The split is linear: heights 10 to 20 over 0 to 50 with level 12 part
            // at 10, giving 0 to 10 and 10 to 50.
            if ((w > p.v1 && w < p.v2) || (w < p.v1 && w > p.v2)) {
                const double aw = p.a1 + (w - p.v1) * (p.a2 - p.a1) / (p.v2 - p.v1);
                const bool repeated = std::any_of(pieces.begin(), pieces.end(),
                                                  [&](const SectionPiece& o) { return o.a1 == p.a1 && o.a2 == aw; });
                if (repeated) continue;
                // Heights are multiplied by the factor when stored, while the comparisons above
                // use unscaled ones. The split height is formed as w * f, exactly as h further
                // down, so the tests for equality with h hold.
                pieces.push_back({p.a1, aw, p.v1 * f, w * f});
                pieces.push_back({aw, p.a2, w * f, p.v2 * f});
            } else {
                const bool repeated = std::any_of(pieces.begin(), pieces.end(),
                                                  [&](const SectionPiece& o) { return o.a1 == p.a1 && o.a2 == p.a2; });
                if (!repeated) pieces.push_back({p.a1, p.a2, p.v1 * f, p.v2 * f});
            }
        }
        // Moves e to the axis position of the next trace point, in the same measure the axis uses.
        e += mode == 1 ? traceY[k + 1] - traceY[k]
                       : mode == 2 ? traceX[k + 1] - traceX[k]
                                   : std::hypot(traceX[k + 1] - traceX[k], traceY[k + 1] - traceY[k]);
        if (static_cast<int64_t>(pieces.size()) > std::max(capacity, 0)) {
            CatValues v;
            // Kilobytes at 32 bytes a piece, rounded up and limited to 99999: 1000001 pieces give
            // 31251.
            v.i(static_cast<int32_t>(std::min<int64_t>((32 * static_cast<int64_t>(pieces.size()) + 1023) / 1024, 99999)));
            CATMESS("ORVANTIE", 10, v, status);
            return fail();
        }
    }
    const double a1 = e;
    // The frame, written twice (the block starts with the first), the layer.
    const std::array<double, 5> fx{a0, a1, a1, a0, a0};
    const std::array<double, 5> fy{f * zLow, f * zLow, f * zHigh, f * zHigh, f * zLow};
    int32_t position = 0;
    auto write = [&](const BlockElement& element, std::span<const double> px, std::span<const double> py) {
        ISOBLKWT(xs, ys, position, element, px, py, size, status);
        return status == 0;
    };
    sectionComments(traceX, traceY, n, factor);
    if (!write({5, 1, -1.0e38f, 0, 0, 0, " "}, fx, fy)) return fail();
    sectionComments(traceX, traceY, n, factor);
    if (!write({5, 1, -1.0e38f, 0, 0, 0, " "}, fx, fy)) return fail();
    if (!write({0, 0, 0.0f, 0, 0, -1, "cut"}, {}, {})) return fail();
    // Triangles deliver their pieces in list order, but the areas and ground lines below are built
    // from left to right and compare each piece with the last point drawn.
    std::stable_sort(pieces.begin(), pieces.end(), [](const SectionPiece& p, const SectionPiece& q) { return p.a1 < q.a1; });
    // Water areas below the drawn water level.
    const double h = w * f;
    std::vector<double> px, py;
    // Closes the open area with a vertical side at its last x up to the level and a line back to
    // its start, writes it and empties the buffers. It reads the first and last point, so the
    // buffers must not be empty.
    auto closeArea = [&]() {
        px.push_back(px.back());
        py.push_back(h);
        px.push_back(px.front());
        py.push_back(h);
        const bool ok = write({static_cast<int32_t>(px.size()), -15, -1.0e38f, 6, 0, 1, " "}, px, py);
        px.clear();
        py.clear();
        return ok;
    };
    for (const SectionPiece& p : pieces) {
        // A piece above the level, or rising from it, holds no water (it
        // would open an area without extent).
        if (p.v1 > h || (p.v1 == h && p.v2 >= h)) {
            if (!px.empty() && !closeArea()) return fail();
            continue;
        }
        // A gap of 1 or more along the axis, as where triangles are missing, ends the area, so no
        // water is drawn across it.
        if (!px.empty() && p.a1 - px.back() >= 1.0 && !closeArea()) return fail();
        if (px.empty()) {
            px.push_back(p.a1);
            py.push_back(h);
            // A piece that starts below the level gets a vertical side from the level down to the
            // ground; one that starts on it needs no second point.
            if (p.v1 != h) {
                px.push_back(p.a1);
                py.push_back(p.v1);
            }
            if (p.v2 < h) {
                px.push_back(p.a2);
                py.push_back(p.v2);
            }
            continue;
        }
        // Ground still below the level extends the area; ground reaching it closes the area at
        // that point. With h = 12, pieces falling from 12 to 8 over 0 to 10 and rising back to 12
        // at 20 give (0, 12), (10, 8), (20, 12), (0, 12).
        if (p.v2 < h) {
            px.push_back(p.a2);
            py.push_back(p.v2);
        } else {
            px.push_back(p.a2);
            py.push_back(h);
            px.push_back(px.front());
            py.push_back(h);
            if (!write({static_cast<int32_t>(px.size()), -15, -1.0e38f, 6, 0, 1, " "}, px, py)) return fail();
            px.clear();
            py.clear();
        }
    }
    // Water still open at the end of the section gets a vertical side there.
    if (!px.empty() && !closeArea()) return fail();
    // The ground lines: pieces that meet within 0.1 form one line.
    for (size_t k = 0; k < pieces.size(); ++k) {
        const SectionPiece& p = pieces[k];
        if (!px.empty() && std::fabs(p.a1 - px.back()) > 0.1) {
            if (!write({static_cast<int32_t>(px.size()), 4, -1.0e38f, 8, 1, 0, " "}, px, py)) return fail();
            px.clear();
            py.clear();
        }
        // The start of a piece is written just when it opens a line; a joining piece adds its end
        // alone, so a small difference at the joint leaves no extra point.
        if (px.empty()) {
            px.push_back(p.a1);
            py.push_back(p.v1);
        }
        px.push_back(p.a2);
        py.push_back(p.v2);
    }
    if (!px.empty() && !write({static_cast<int32_t>(px.size()), 4, -1.0e38f, 8, 1, 0, " "}, px, py)) return fail();
    // The write position after the last element is the filled length of the block.
    BLOCK.blockLength = position;
}

void ISOHCUT(std::string_view name, std::span<double> x, std::span<double> y, std::span<const float> z, int32_t np,
             std::span<const int32_t> triangles, int32_t ntri, std::span<double> labelX, std::span<double> labelY,
             int32_t labelCapacity, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isohcut");
    };
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    float zmin = 0, zmax = 0;
    ISOCONMX(x, y, z, np, triangles, ntri, xmin, xmax, ymin, ymax, zmin, zmax, status);
    // Written as a negated comparison so that a NaN ends here too, together with the inverted
    // range of a net without usable values. The user gets a message and status stays 0.
    if (!(zmax - zmin >= 1.0f)) {
        DAFFIRM(en ? "z interval < 1 m" : "z-Intervall < 1 m", 1);
        return;
    }
    float lower = zmin, upper = zmax, step = 0.0f;
    GEOSCA(lower, upper, step);
    // Larger than the 1000 points offered, so the entry behind the last point exists.
    std::vector<double> tx(1088), ty(1088);
    int32_t count = 1000;
    std::string section(32, ' ');
    ISOPCUT(xmin, xmax, ymin, ymax, tx, ty, count, section, status);
    if (status != 0) return fail();
    // No trace was chosen, which is no failure.
    if (count < 2) return;
    float water = 0.0f;
    GETZWERT(lower, upper, water);
    // Cancel returns 0 for all three: no range.
    if (!(upper > lower)) return;
    // A water level above the drawn range is lowered to its upper end, so water areas do not rise
    // past the frame.
    water = std::min(water, upper);
    float factor = 1.0f;
    GETVALUE(en ? "Scale factor h/s" : "\xDC" "berh\xF6hung", 1.0f, 1000.0f, factor);
    // A factor of 0, below 0 or NaN would flatten or turn over the section, so it is replaced by
    // 1.
    if (!(factor > 0.0f)) factor = 1.0f;
    ISOCUT(std::span<const double>(tx).first(static_cast<size_t>(count)),
           std::span<const double>(ty).first(static_cast<size_t>(count)), count, lower, upper, water, factor, x, y, z,
           triangles, ntri, 1000000, status);
    if (status != 0) return fail();
    std::string tmp, out;
    if (!folderOf("geotmp", tmp, status) || !folderOf("geoout", out, status)) return fail();
    const std::string base = FIXEDTEXT::trimRight(name);
    const std::string graphic = tmp + base + "cut.lin";
    // At most five characters of the name go into the plot file name, while the graphic keeps it
    // whole: "measured" gives "measucut.gl2" and "measuredcut.lin".
    const std::string plot = out + "isoline/" + base.substr(0, std::min<size_t>(base.size(), 5)) + "cut.gl2";
    BLOCK.section = true;
    BLOCK.mapView = false;
    BLOCK.diagram = false;
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(graphic, 256), plot, labelX, labelY, labelCapacity, false, status);
    if (status != 0) return fail();
}

}  // namespace TLV
