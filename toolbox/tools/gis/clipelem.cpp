/*
 * Cuts one map element along a cut-out area and sends the parts to an inside and an outside file,
 * or to an error file when area clipping fails. CLIPELEM closes area rings, passes elements whose
 * box misses the cut-out straight to the outside file and hands the rest to the area, line or
 * point routine. Each of these routines ends in write, which also keeps the layer records in step.
 * The coordinate arrays are shared working space: the element is edited in place, and the result
 * and piece arrays are overwritten on the way. A positive status stops the work.
 */
#include "clipelem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"
#include "clipgeom.h"
#include "clipwriters.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "gis_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_screen.h"

namespace GIS {

namespace {

// Value given to raster pixels that are listed one by one. As it is not above zero, clipPoints
// does not take it for a pixel count.
constexpr float kNoValue = -1.0e38f;

using Writer = void (*)(std::string_view, int32_t, int32_t&, float, int32_t, int32_t, int32_t, std::string_view,
                        std::span<const double>, std::span<const double>, int32_t&);

void tooMany(int32_t& status) {
    clipFailure("Tlvclip: an element would exceed 32767 points.",
                "Tlvclip: ein Element h\xE4tte mehr als 32767 Punkte.", status);
}

// The one way out to the files: which is 0 for inside, 1 for outside, 2 for the error file. Kind,
// text, value and colour come as arguments and not from e, so that one element can give out its
// area, its holes and its error copy with different ones. Nothing is written when np is above
// kClipPoints.
void write(int32_t which, const ClipElement& e, int32_t np, int32_t kind, std::string_view text, float value,
           int32_t colour, std::span<const double> x, std::span<const double> y, ClipPass& pass, int32_t& status) {
    if (np > kClipPoints) return tooMany(status);
    // The writers take the pen by reference, so they get a copy and the element's pen stays the
    // same for its next piece.
    int32_t pen = e.pen;
    // The error file gets no layer record, and its elements leave the remembered layers of the
    // other two files alone.
    if (which == 2) {
        ISOBLNWE(pass.error, np, pen, value, colour, e.style, kind, text, x, y, status);
        pass.errorWritten = true;
        return;
    }
    Writer w = which == 0 ? ISOBLNWI : ISOBLNWA;
    const std::string& file = which == 0 ? pass.inside : pass.outside;
    std::string& last = which == 0 ? pass.layerIn : pass.layerOut;
    const std::string layer = FIXEDTEXT::fit(e.layer, 32);
    // Inside and outside each remember their own last layer, because an element may reach only one
    // of them. A layer record (no points, kind -1, the name as text) goes out just before the
    // first element of a new layer, so a layer with nothing on one side leaves no record there.
    if (layer != FIXEDTEXT::fit(last, 32)) {
        int32_t none = 0;
        w(file, 0, none, 0.0f, 0, 0, -1, layer, {}, {}, status);
        if (status > 0) return;
        // Remembered only after the layer record went through; after a failure the name still
        // counts as not written.
        last = layer;
    }
    w(file, np, pen, value, colour, e.style, kind, text, x, y, status);
    if (which == 0) {
        pass.insideWritten = true;
    } else {
        pass.outsideWritten = true;
        pass.lastPassOutside = true;
    }
}

// The element's own holes, unchanged, as closed lines "hole" after it.
void writeHoles(int32_t which, const ClipElement& e, int32_t colour, ClipPass& pass, int32_t& status) {
    for (size_t h = 0; h < e.holes.x.size() && status <= 0; ++h)
        write(which, e, static_cast<int32_t>(e.holes.x[h].size()), 0, TLV::kHoleText, e.value, colour, e.holes.x[h],
              e.holes.y[h], pass, status);
}

// A point of the hole ring that tells whether the hole lies in the outer
// ring: its first vertex that is not on the outer ring's boundary (the
// middle of its first edge when every vertex is).
bool holeInRing(std::span<const double> hx, std::span<const double> hy, std::span<const double> ox,
                std::span<const double> oy) {
    const auto m = static_cast<int32_t>(ox.size());
    // A hole may touch the outer ring at a vertex, and such a point does not tell on which side
    // the hole lies, so the search goes on to the first vertex off the boundary.
    for (size_t k = 0; k < hx.size(); ++k)
        if (!TLV::INPOLYR(hx[k], hy[k], ox, oy, m)) return TLV::INPOLYN(hx[k], hy[k], ox, oy, m);
    // Reached only when no vertex decided. A hole of fewer than two points has no edge to take the
    // middle of and counts as not inside.
    return hx.size() > 1 && TLV::INPOLYN(0.5 * (hx[0] + hx[1]), 0.5 * (hy[0] + hy[1]), ox, oy, m);
}

// The rings of a clip result into one file: every outer ring as an area
// element, right after it the holes (rings running the other way) that lie
// in it, each in the smallest outer ring that holds it, as closed lines
// "hole".
void writeRings(int32_t which, const ClipElement& e, int32_t count, const ClipArrays& a, ClipPass& pass,
                int32_t& status) {
    // One ring of the packed result: from is the index of its first point, k its number of points,
    // area its size without sign, and owner the index in rings of the outer ring that holds a
    // hole, or -1.
    struct Ring {
        size_t from;
        int32_t k;
        bool hole;
        double area;
        int32_t owner;
    };
    std::vector<Ring> rings;
    // The result is packed as a point count in resultX followed by that many points, ring after
    // ring, and count is the total of entries used. With count 10 and two rings of 4 points, the
    // counts stand at 0 and 5 and the points start at 1 and 6.
    for (int32_t at = 0; at < count;) {
        const auto k = static_cast<int32_t>(a.resultX[static_cast<size_t>(at)]);
        const auto from = static_cast<size_t>(at + 1);
        at += k + 1;
        // An empty ring is passed over after at has moved on, so the walk still reaches the next
        // one.
        if (k < 1) continue;
        const double signedArea = ::GEOAREA(k, a.resultX.subspan(from, static_cast<size_t>(k)),
                                            a.resultY.subspan(from, static_cast<size_t>(k)));
        rings.push_back({from, k, signedArea > 0.0, std::fabs(signedArea), -1});  // clockwise: a hole
    }
    auto xs = [&](const Ring& r) { return std::span<const double>(a.resultX.subspan(r.from, static_cast<size_t>(r.k))); };
    auto ys = [&](const Ring& r) { return std::span<const double>(a.resultY.subspan(r.from, static_cast<size_t>(r.k))); };
    for (Ring& h : rings) {
        if (!h.hole) continue;
        for (size_t o = 0; o < rings.size(); ++o) {
            const Ring& r = rings[o];
            // Skipping rings no smaller than the present owner leaves the smallest one that fits.
            // With an outer ring of area 100, an island of area 30 inside it and a hole of 10 in
            // the island, both outer rings hold the hole and the island gets it.
            if (r.hole || (h.owner >= 0 && rings[static_cast<size_t>(h.owner)].area <= r.area)) continue;
            if (holeInRing(xs(h), ys(h), xs(r), ys(r))) h.owner = static_cast<int32_t>(o);
        }
    }
    // Writes one ring from a closed copy in the piece arrays, so the packed result stays whole for
    // the rings still to come.
    auto put = [&](const Ring& r) {
        const std::span<const double> rx = xs(r), ry = ys(r);
        const int32_t k = r.k;
        const bool closed = rx[0] == rx[static_cast<size_t>(k - 1)] && ry[0] == ry[static_cast<size_t>(k - 1)];
        // An open ring needs one point more: 4 corners of a square become 5 points. For a ring
        // already closed, the assignment of the first point below just repeats its last one.
        const int32_t np = closed ? k : k + 1;
        if (np > kClipPoints) return tooMany(status);
        std::copy(rx.begin(), rx.end(), a.pieceX.begin());
        std::copy(ry.begin(), ry.end(), a.pieceY.begin());
        a.pieceX[static_cast<size_t>(np - 1)] = rx[0];
        a.pieceY[static_cast<size_t>(np - 1)] = ry[0];
        const std::span<const double> px = a.pieceX.first(static_cast<size_t>(np));
        const std::span<const double> py = a.pieceY.first(static_cast<size_t>(np));
        if (r.hole)
            write(which, e, np, 0, TLV::kHoleText, e.value, e.colour, px, py, pass, status);
        else
            write(which, e, np, 1, e.text, e.value, e.colour, px, py, pass, status);
    };
    // Each outer ring is followed at once by its own holes, so the order in the file is what ties
    // a hole to its area.
    for (size_t o = 0; o < rings.size() && status <= 0; ++o) {
        if (rings[o].hole) continue;
        put(rings[o]);
        for (const Ring& h : rings)
            if (h.hole && h.owner == static_cast<int32_t>(o) && status <= 0) put(h);
    }
    // A hole in no outer ring (the library gives none such) still is one.
    for (const Ring& h : rings)
        if (h.hole && h.owner < 0 && status <= 0) put(h);
}

// Clips a closed area with the polygon library, writing the intersection inside and the difference
// outside. The points and the holes of e are thinned and snapped in place, so e is changed
// afterwards.
void clipArea(ClipElement& e, int32_t n, const ClipArea& area, CLIPPER_WRAPPER::CLIPPER& clipper,
              const ClipArrays& a, ClipPass& pass, int32_t& status) {
    n = dropNearDuplicates(a.elementX, a.elementY, n, 0.001);
    // This return comes before any path is added, so the clipper needs no clearing. The German
    // text is split after the hex escape because the escape would otherwise take in the following
    // c as a further hex digit.
    if (!TLV::snapToClipGrid(a.elementX, a.elementY, n))
        return clipFailure("Tlvclip: not enough memory to clip an area.",
                           "Tlvclip: zu wenig Speicher zum Klippen einer Fl\xE4" "che.", status);
    // The clipper is emptied at the end of each call, so the cut-out with its holes has to be
    // added again for every area.
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kClip, area.m, area.x, area.y);
    for (size_t h = 0; h < area.holeX.size(); ++h)
        CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kClip, static_cast<int32_t>(area.holeX[h].size()),
                                         area.holeX[h], area.holeY[h]);
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kSubject, n, a.elementX, a.elementY);
    // The element's holes: further rings of the subject (even-odd filling
    // leaves them out).
    for (size_t h = 0; h < e.holes.x.size(); ++h) {
        // References, so the thinned and snapped points are also what writeHoles gives out if the
        // clipping fails.
        std::vector<double>& hx = e.holes.x[h];
        std::vector<double>& hy = e.holes.y[h];
        const int32_t m = dropNearDuplicates(hx, hy, static_cast<int32_t>(hx.size()), 0.001);
        hx.resize(static_cast<size_t>(m));
        hy.resize(static_cast<size_t>(m));
        // A closed ring needs at least 4 points, a triangle with its first point repeated. A hole
        // thinned below that is left out of the subject and the area is clipped as if it were
        // filled there.
        if (m < 4 || !TLV::snapToClipGrid(hx, hy, m)) continue;
        CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kSubject, m, hx, hy);
    }
    const std::span<const double> ex = a.elementX.first(static_cast<size_t>(n));
    const std::span<const double> ey = a.elementY.first(static_cast<size_t>(n));
    const int32_t room = static_cast<int32_t>(std::min(a.resultX.size(), a.resultY.size()));
    bool insideFailed = false;
    // Both operations run on the same loaded paths. They share the result arrays, so the rings of
    // the first must be written before the second is executed.
    for (const int32_t operation : {CLIPPER_WRAPPER::kIntersection, CLIPPER_WRAPPER::kDifference}) {
        const bool inside = operation == CLIPPER_WRAPPER::kIntersection;
        int32_t count = 0, needed = 0;
        if (CLIPPER_WRAPPER::EXECUTE_CLIPPER(clipper, operation, count, a.resultX, a.resultY, &needed)) {
            // The result needs more entries than the arrays hold, so it is given up before any
            // ring is read. The clipper is emptied here because this return bypasses the clearing
            // at the end.
            if (needed > room) {
                CLIPPER_WRAPPER::CLEAR_CLIPPER(clipper);
                return clipFailure("Tlvclip: the clipped area would exceed 32767 points.",
                                   "Tlvclip: die geklippte Fl\xE4" "che h\xE4tte mehr als 32767 Punkte.", status);
            }
            writeRings(inside ? 0 : 1, e, count, a, pass, status);
        } else if (inside) {
            // A failed intersection sends the whole element to the error file with colour 2, a
            // failed difference with colour 3. The flag keeps an element that fails in both from
            // being written twice; if only the intersection fails, the outside part is still
            // written.
            insideFailed = true;
            write(2, e, n, e.kind, e.text, e.value, 2, ex, ey, pass, status);
            writeHoles(2, e, 2, pass, status);
        } else if (!insideFailed) {
            write(2, e, n, e.kind, e.text, e.value, 3, ex, ey, pass, status);
            writeHoles(2, e, 3, pass, status);
        }
        if (status > 0) break;
    }
    CLIPPER_WRAPPER::CLEAR_CLIPPER(clipper);
}

struct Crossing {
    double x, y;
    int32_t edge;
};

// Cuts a line in two passes: first every crossing with the cut-out's rings becomes a point of the
// line, then runs of segments on the same side are written as separate elements.
void clipLine(ClipElement& e, int32_t n, const ClipArea& area, const ClipArrays& a, ClipPass& pass,
              int32_t& status) {
    std::span<double> x = a.elementX, y = a.elementY;
    n = dropNearDuplicates(x, y, n, 0.001);
    if (n < 2) return;
    const int32_t capacity = static_cast<int32_t>(std::min(x.size(), y.size()));
    std::vector<Crossing> list;
    std::vector<std::pair<double, std::array<double, 2>>> fresh;
    // n grows while the loop runs, as crossings are inserted behind point i.
    for (int32_t i = 0; i + 1 < n;) {
        fresh.clear();
        const double x1 = x[static_cast<size_t>(i)], y1 = y[static_cast<size_t>(i)];
        const double x2 = x[static_cast<size_t>(i + 1)], y2 = y[static_cast<size_t>(i + 1)];
        // The edges of the outer ring, then those of the holes.
        for (size_t ring = 0; ring <= area.holeX.size(); ++ring) {
            const std::span<const double> rx = ring == 0 ? area.x : area.holeX[ring - 1];
            const std::span<const double> ry = ring == 0 ? area.y : area.holeY[ring - 1];
            // A ring of m points has m - 1 edges here, so the closing edge is tested only when the
            // ring repeats its first point at the end.
            const auto edges = static_cast<int32_t>(ring == 0 ? area.m : static_cast<int32_t>(rx.size())) - 1;
            for (int32_t edge = 1; edge <= edges; ++edge) {
                double sx = 0, sy = 0;
                const auto ea = static_cast<size_t>(edge - 1), eb = static_cast<size_t>(edge);
                // SCHNITTP takes both x values of a segment before its y values, not point by
                // point.
                if (!SCHNITTP(x1, x2, y1, y2, rx[ea], rx[eb], ry[ea], ry[eb], sx, sy)) continue;
                bool known = false;
                // list holds the crossings of the whole element. A crossing at a corner shared by
                // two cut-out edges, or at a line vertex shared by two segments, can be found
                // twice with the same coordinates and counts once.
                for (const Crossing& c : list) known = known || (c.x == sx && c.y == sy);
                if (known) continue;
                if (static_cast<int32_t>(list.size()) >= kClipCrossings)
                    return clipFailure("Tlvclip: more than 8192 crossings in one element.",
                                       "Tlvclip: mehr als 8192 Schnittpunkte in einem Element.", status);
                list.push_back({sx, sy, edge});
                // The squared distance from the segment's start is enough to put the crossings in
                // order along it.
                fresh.push_back({(sx - x1) * (sx - x1) + (sy - y1) * (sy - y1), {sx, sy}});
            }
        }
        // A single crossing that falls exactly on a point the line already has adds nothing.
        if (fresh.size() == 1) {
            bool onElement = false;
            for (int32_t k = 0; k < n && !onElement; ++k)
                onElement = x[static_cast<size_t>(k)] == fresh[0].second[0] && y[static_cast<size_t>(k)] == fresh[0].second[1];
            if (onElement) fresh.clear();
        }
        std::stable_sort(fresh.begin(), fresh.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        const auto added = static_cast<int32_t>(fresh.size());
        if (added > 0) {
            if (n + added > capacity) return tooMany(status);
            // Moved from the back so that no point is overwritten before it is copied. With n = 5,
            // i = 1 and two crossings, points 2 to 4 go to 4 to 6, the crossings take 2 and 3, and
            // n becomes 7.
            for (int32_t k = n - 1; k > i; --k) {
                x[static_cast<size_t>(k + added)] = x[static_cast<size_t>(k)];
                y[static_cast<size_t>(k + added)] = y[static_cast<size_t>(k)];
            }
            for (int32_t k = 0; k < added; ++k) {
                x[static_cast<size_t>(i + 1 + k)] = fresh[static_cast<size_t>(k)].second[0];
                y[static_cast<size_t>(i + 1 + k)] = fresh[static_cast<size_t>(k)].second[1];
            }
            n += added;
        }
        // Steps over the inserted points to the old end of the segment, so the new pieces are not
        // tested again.
        i += added + 1;
    }
    // The inside runs first, then the outside runs, each as an element: a
    // run of segments whose points 0.1 % from their start lie on the side.
    std::vector<uint8_t> inside(static_cast<size_t>(n - 1));
    // After the splitting one test point can stand for a whole segment. It is taken a little past
    // the start because the start may be a crossing, right on the boundary: from (0,0) to (100,0)
    // the test is at (0.1,0).
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double x1 = x[static_cast<size_t>(i)], y1 = y[static_cast<size_t>(i)];
        inside[static_cast<size_t>(i)] = area.contains(x1 + 0.001 * (x[static_cast<size_t>(i + 1)] - x1),
                                                       y1 + 0.001 * (y[static_cast<size_t>(i + 1)] - y1));
    }
    for (const uint8_t side : {uint8_t{1}, uint8_t{0}}) {
        for (int32_t i = 0; i + 1 < n;) {
            if (inside[static_cast<size_t>(i)] != side) {
                ++i;
                continue;
            }
            // j ends on the last point of the run. For four points with segment sides 1, 1, 0 the
            // inside run has points 0 to 2 and the outside run points 2 and 3.
            int32_t j = i;
            while (j + 1 < n && inside[static_cast<size_t>(j)] == side) ++j;
            const auto count = static_cast<size_t>(j - i + 1);
            write(side ? 0 : 1, e, static_cast<int32_t>(count), e.kind, e.text, e.value, e.colour,
                  x.subspan(static_cast<size_t>(i), count), y.subspan(static_cast<size_t>(i), count), pass, status);
            if (status > 0) return;
            // The next run starts on the point where this one ended, so neighbouring pieces meet
            // at the crossing without a gap.
            i = j;
        }
    }
}

// The points split into an inside and an outside list, each written when
// it holds at least least points.
void splitPoints(ClipElement& e, int32_t n, const ClipArea& area, const ClipArrays& a, ClipPass& pass,
                 int32_t least, float value, int32_t& status) {
    // The inside list goes to the result arrays and the outside list to the piece arrays, so both
    // can be filled while the element arrays are being read. A list shorter than least is written
    // nowhere.
    int32_t in = 0, out = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double px = a.elementX[static_cast<size_t>(k)], py = a.elementY[static_cast<size_t>(k)];
        if (area.contains(px, py)) {
            a.resultX[static_cast<size_t>(in)] = px;
            a.resultY[static_cast<size_t>(in++)] = py;
        } else {
            a.pieceX[static_cast<size_t>(out)] = px;
            a.pieceY[static_cast<size_t>(out++)] = py;
        }
    }
    if (in >= least) write(0, e, in, e.kind, e.text, value, e.colour, a.resultX, a.resultY, pass, status);
    if (status > 0) return;
    if (out >= least) write(1, e, out, e.kind, e.text, value, e.colour, a.pieceX, a.pieceY, pass, status);
}

void clipPoints(ClipElement& e, int32_t n, const ClipArea& area, const ClipArrays& a, ClipPass& pass,
                int32_t& status) {
    // A raster row given by its two end pixels, with the number of pixels as its value.
    if (e.style == -1 && n >= 2 && e.value > 0.0f) {
        const auto k = static_cast<int64_t>(static_cast<double>(e.value) + 0.5);
        if (k > kClipPoints)
            return clipFailure("Tlvclip: a raster row of more than 32767 pixels.",
                               "Tlvclip: eine Rasterzeile mit mehr als 32767 Pixeln.", status);
        // Copied out because the pixels later overwrite the element arrays, including the two end
        // points they are computed from.
        const double x1 = a.elementX[0], y1 = a.elementY[0], x2 = a.elementX[1], y2 = a.elementY[1];
        const double d = static_cast<double>(e.value) - 1.0;
        // Spreads k pixels evenly from end to end. With value 5 and x from 0 to 8, d is 4 and the
        // pixels lie at 0, 2, 4, 6 and 8. A row of one pixel stays at its first point, which
        // avoids a division by zero.
        auto pixel = [&](int64_t j, double& px, double& py) {
            px = k <= 1 || d == 0.0 ? x1 : x1 + static_cast<double>(j) * (x2 - x1) / d;
            py = k <= 1 || d == 0.0 ? y1 : y1 + static_cast<double>(j) * (y2 - y1) / d;
        };
        double px = 0, py = 0;
        pixel(0, px, py);
        const bool first = area.contains(px, py);
        bool same = true;
        for (int64_t j = 1; j < k && same; ++j) {
            pixel(j, px, py);
            same = area.contains(px, py) == first;
        }
        // With every pixel on one side the row keeps its short form of two points and a pixel
        // count.
        if (same) return write(first ? 0 : 1, e, 2, e.kind, e.text, e.value, e.colour, a.elementX, a.elementY, pass, status);
        for (int64_t j = 0; j < k; ++j) {
            pixel(j, px, py);
            a.elementX[static_cast<size_t>(j)] = px;
            a.elementY[static_cast<size_t>(j)] = py;
        }
        // A row the boundary cuts is written as single pixels, so the count no longer applies and
        // kNoValue takes its place.
        return splitPoints(e, static_cast<int32_t>(k), area, a, pass, 2, kNoValue, status);
    }
    // A raster row without a positive count already lists its pixels one by one; they are sorted
    // as they are and keep their value.
    if (e.style == -1 && n >= 2) return splitPoints(e, n, area, a, pass, 2, e.value, status);
    splitPoints(e, n, area, a, pass, 1, e.value, status);
}

}  // namespace

// Drops every point within |dx| + |dy| < tolerance of the point before it,
// that point taken after its own test (a point after a dropped one stays).
int32_t dropNearDuplicates(std::span<double> x, std::span<double> y, int32_t n, double tolerance) {
    // Works in place and returns the new count; entries from that index on are left over. With
    // tolerance 0.001 and x at 0, 0.0004 and 0.0008, the second point goes and the third stays, as
    // it follows a dropped one.
    if (n < 2) return n;
    int32_t kept = 1;
    bool previousDropped = false;
    for (int32_t k = 1; k < n; ++k) {
        // Reading k - 1 still gives the original neighbour: kept never runs ahead of k, so once a
        // point is dropped the writes stay below that index.
        const bool near = !previousDropped && std::fabs(x[static_cast<size_t>(k)] - x[static_cast<size_t>(k - 1)]) +
                                                      std::fabs(y[static_cast<size_t>(k)] - y[static_cast<size_t>(k - 1)]) <
                                                  tolerance;
        previousDropped = near;
        if (near) continue;
        x[static_cast<size_t>(kept)] = x[static_cast<size_t>(k)];
        y[static_cast<size_t>(kept)] = y[static_cast<size_t>(k)];
        ++kept;
    }
    return kept;
}

// A point lies in the cut-out when it is in the outer ring and in none of the holes. A point on
// the edge of a hole still belongs to the cut-out.
bool ClipArea::contains(double px, double py) const {
    if (!TLV::INPOLYN(px, py, x, y, m)) return false;
    for (size_t h = 0; h < holeX.size(); ++h) {
        const auto n = static_cast<int32_t>(holeX[h].size());
        if (TLV::INPOLYN(px, py, holeX[h], holeY[h], n) && !TLV::INPOLYR(px, py, holeX[h], holeY[h], n)) return false;
    }
    return true;
}

// Shows the message in the program's language and sets status to 1, which ends the loops of the
// callers.
void clipFailure(const std::string& en, const std::string& de, int32_t& status) {
    const std::array<std::string, 2> lines{"Tlvclip", english() ? en : de};
    TLV::GRWMESSG(lines, 2, 1);
    status = 1;
}

// Writes points with the element's own attributes and without any clipping, but still through
// write, so the layer records and the written flags stay right.
void writeClipped(int32_t which, const ClipElement& e, int32_t np, std::span<const double> x,
                  std::span<const double> y, ClipPass& pass, int32_t& status) {
    write(which, e, np, e.kind, e.text, e.value, e.colour, x, y, pass, status);
}

// The coordinates of e are expected in the element arrays, with e.np points. An element without
// points leaves everything as it was. Status must not be positive on entry, as the rings of a
// clipped area are written only while it is zero or below.
void CLIPELEM(ClipElement& e, const ClipArea& area, CLIPPER_WRAPPER::CLIPPER& clipper, const ClipArrays& arrays,
              ClipPass& pass, int32_t& status) {
    int32_t n = e.np;
    std::span<double> x = arrays.elementX, y = arrays.elementY;
    if (n < 1) return;
    // An area must end on its first point; the added point needs one more place in the element
    // arrays.
    if (e.kind == 1 && (x[static_cast<size_t>(n - 1)] != x[0] || y[static_cast<size_t>(n - 1)] != y[0])) {
        if (n + 1 > kClipPoints) return tooMany(status);
        x[static_cast<size_t>(n)] = x[0];
        y[static_cast<size_t>(n)] = y[0];
        ++n;
    }
    // The box over all points: a raster row's covers the whole row, so that
    // a row beginning outside the cut-out's box still has its pixels
    // inside it sorted in.
    const int32_t boxPoints = n;
    double xmin = x[0], xmax = x[0], ymin = y[0], ymax = y[0];
    for (int32_t k = 1; k < boxPoints; ++k) {
        xmin = std::min(xmin, x[static_cast<size_t>(k)]);
        xmax = std::max(xmax, x[static_cast<size_t>(k)]);
        ymin = std::min(ymin, y[static_cast<size_t>(k)]);
        ymax = std::max(ymax, y[static_cast<size_t>(k)]);
    }
    // Only boxes fully apart take this short way, where the element goes outside in one piece.
    // Boxes that just touch still go through the clipping.
    if (area.xmin > xmax || area.xmax < xmin || area.ymin > ymax || area.ymax < ymin) {
        write(1, e, n, e.kind, e.text, e.value, e.colour, x, y, pass, status);
        // The other kinds have no holes written; for an area they follow directly, as in the
        // clipped output.
        if (e.kind == 1 && status <= 0) writeHoles(1, e, e.colour, pass, status);
        return;
    }
    switch (e.kind) {
        case 1:
            return clipArea(e, n, area, clipper, arrays, pass, status);
        case 0:
        case 3:
            return clipLine(e, n, area, arrays, pass, status);
        case 2:
            return clipPoints(e, n, area, arrays, pass, status);
        default:
            return;
    }
}

}  // namespace GIS
