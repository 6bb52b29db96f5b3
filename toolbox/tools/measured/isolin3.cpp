/*
 * Builds the line of one level across a triangulated surface and writes it to a line graphics
 * file, by either of two constructions. ISOLIN3 cuts the triangles into loose segments, joins
 * these by nearness and can smooth the chains; ISOLIN3N walks from triangle to triangle through
 * the neighbour table. Both begin with commonStart, which moves the level off the point values but
 * keeps the level as passed for the written elements. The module state LINES carries what the
 * first level of a run worked out, so that level must be built before the others.
 */
#include "isolin3.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "geofiltr.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/graphics/tlv_isoblnap.h"

namespace TLV {

namespace {

// Values beyond this magnitude, of either sign, count as missing; ISOLIN3N gives a corner outside
// the point arrays 1.0e38 so that it falls under the same rule.
constexpr float kNoValue = 5.0e37f;

// What the first level of a run computes for the later levels.
struct LineState {
    // ISOLIN3
    double originX = 0.0, originY = 0.0;
    int32_t passes = 1;
    bool dashSecondPass = false;
    double smoothingStep = 100.0;
    // Keeps its last value when a level is neither in the list nor shifted.
    float spacing = 0.0f;
    // ISOLIN3N
    bool marking = false;
};
LineState LINES;

void resetLines() {
    LINES = LineState{};
}

VELDRA_SUBSYSTEM(isolin3, resetLines)

bool missing(float v) {
    return std::abs(v) > kNoValue;
}

// Pen and second attribute of a line code.
void splitCode(int32_t code, int32_t& pen, int32_t& attribute) {
    // Code 7 gives pen 2 and attribute 7, code 23 gives pen 3 and attribute 2.
    if (code < 11) {
        pen = 2;
        attribute = code;
    } else {
        pen = code % 10;
        attribute = code / 10;
    }
}

void writeLine(const TriangleContour& c, std::span<const double> x, std::span<const double> y, int32_t pen,
               float value, int32_t attribute, int32_t& status) {
    const auto n = static_cast<int32_t>(std::min(x.size(), y.size()));
    int32_t p = pen;
    if (c.append)
        ISOBLNAP(c.file, n, p, value, c.colour, attribute, 0, " ", x, y, status);
    else
        ISOBLNWT(c.file, n, p, value, c.colour, attribute, 0, " ", x, y, status);
}

bool anyEqual(float level, std::span<const float> values) {
    return std::any_of(values.begin(), values.end(), [&](float v) { return v == level; });
}

// What both constructions begin with: the pen and second attribute of the
// line code, the level as passed (the elements' value) and shifted off the
// point values (written back to the caller), and the points usable.
struct Start {
    int32_t pen = 2, attribute = 0;
    // level does the cutting, asPassed goes into the file; step is 0 unless the level had to be
    // shifted.
    float asPassed = 0.0f, level = 0.0f, step = 0.0f;
    size_t np = 0;
};
Start commonStart(TriangleContour& c);

}  // namespace

// A level equal to a point value would run through that corner, and the strict comparisons of both
// constructions find no crossing on the edges meeting there. The shift starts at a ten-millionth
// of the level and takes the first multiple that equals no value, trying plus before minus. For a
// negative level u is negative, so the first try lies below it.
float shiftedLevel(float level, std::span<const float> values, float& step) {
    step = 0.0f;
    if (!anyEqual(level, values)) return level;
    float u = 1.0e-7f * level;
    if (u == 0.0f) {
        u = 1.0e-7f;
    } else {
        while (level + u == level) u += 1.0e-7f * level;
    }
    step = u;
    for (int32_t j = 1; j <= 1000; ++j) {
        const float up = level + static_cast<float>(j) * u, down = level - static_cast<float>(j) * u;
        if (!anyEqual(up, values)) return up;
        if (!anyEqual(down, values)) return down;
    }
    return level - 1000.0f * u;
}

namespace {

Start commonStart(TriangleContour& c) {
    Start s;
    splitCode(c.lineCode, s.pen, s.attribute);
    s.asPassed = c.level;
    // np is cut to the shortest of the point arrays, so an index below it is valid in x, y and
    // value alike.
    s.np = std::min({c.x.size(), c.y.size(), c.value.size(), static_cast<size_t>(std::max(c.np, 0))});
    s.level = shiftedLevel(s.asPassed, c.value.first(s.np), s.step);
    c.level = s.level;
    return s;
}

}  // namespace

namespace {

// A piece of the level's line across one triangle, in the direction that
// keeps the higher values on one side.
struct Segment {
    double x1, y1, x2, y2;
    size_t triangle;
};

// A run of segments joined end to start, with the triangle of each point.
struct Chain {
    std::vector<double> x, y;
    // triangle[i + 1] is the triangle crossed between points i and i + 1; the first entry repeats
    // the second.
    std::vector<size_t> triangle;
};

// What the steps of one level's construction share.
struct Lin3Run {
    explicit Lin3Run(TriangleContour& contour) : c(contour) {}
    TriangleContour& c;
    Start start;
    size_t np = 0, ntri = 0;
    std::span<const float> values;
    double ox = 0.0, oy = 0.0;
    std::vector<Segment> segments;
    std::vector<int32_t> limit;  // the smoothing's deviation bound of each triangle

    size_t corner(size_t t, int k) const {
        // Turns a 1-based point number into an index. 0 or less falls on the first point; numbers
        // too high are left to the tests against np in levelSettings and cutTriangles.
        return static_cast<size_t>(std::max(c.triangles[3 * t + static_cast<size_t>(k)], 1) - 1);
    }
};

// The spacing to the neighbouring levels bounds the smoothing; the first
// level takes the origin, passes and smoothing step of the whole run.
void levelSettings(Lin3Run& s) {
    const TriangleContour& c = s.c;
    const float asPassed = s.start.asPassed, level = s.start.level, u = s.start.step;
    int32_t at = -1;
    for (size_t i = 0; i < c.levels.size(); ++i)
        if (c.levels[i] == asPassed) at = static_cast<int32_t>(i);
    const auto n = static_cast<int32_t>(c.levels.size());
    if (at >= 0) {
        const auto d = [&](int32_t i) { return std::abs(c.levels[static_cast<size_t>(i)] - level); };
        // Levels 100, 110 and 130 give 10 for the first, min(10, 20) = 10 for the second and 20
        // for the last; a single level takes a tenth of its magnitude.
        if (n == 1) LINES.spacing = 0.1f * std::abs(level);
        else if (at == 0) LINES.spacing = d(1);
        else if (at == n - 1) LINES.spacing = d(n - 2);
        else LINES.spacing = std::min(d(at - 1), d(at + 1));
    } else if (u != 0.0f) {
        LINES.spacing = u;
    }
    // Later levels reuse these values, so that the lines of a run share origin, smoothing step and
    // number of passes. There is a second pass only when some triangle is flagged 0 in usable.
    if (!c.levels.empty() && asPassed == c.levels[0]) {
        double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
        bool anyFalse = false;
        for (size_t t = 0; t < s.ntri; ++t) {
            for (int k = 0; k < 3; ++k) {
                const size_t p = s.corner(t, k);
                if (p >= s.np) continue;
                xmin = std::min(xmin, c.x[p]);
                xmax = std::max(xmax, c.x[p]);
                ymin = std::min(ymin, c.y[p]);
                ymax = std::max(ymax, c.y[p]);
            }
            if (t < c.usable.size() && c.usable[t] == 0) anyFalse = true;
        }
        if (xmin > xmax) xmin = xmax = ymin = ymax = 0.0;
        LINES.originX = xmin;
        LINES.originY = ymin;
        LINES.passes = anyFalse ? 2 : 1;
        // A five-hundredth of the extent's diagonal, at most 100: 3000 by 4000 gives 5000 / 500 =
        // 10.
        LINES.smoothingStep = std::min(100.0, std::hypot(xmax - xmin, ymax - ymin) / 500.0);
        LINES.dashSecondPass = LINES.passes == 2 && c.interpolated;
    }
    s.ox = LINES.originX;
    s.oy = LINES.originY;
}

// The segments of the level in the triangles of a pass (the usable ones
// first, then the others), and each triangle's smoothing bound.
void cutTriangles(Lin3Run& s, int32_t pass) {
    const TriangleContour& c = s.c;
    const float level = s.start.level;
    const double ox = s.ox, oy = s.oy;
    const bool wanted = pass == 1;
    s.segments.clear();
    for (size_t t = 0; t < s.ntri; ++t) {
        const bool flag = t >= c.usable.size() || c.usable[t] != 0;
        if (flag != wanted) continue;
        std::array<size_t, 3> p{s.corner(t, 0), s.corner(t, 1), s.corner(t, 2)};
        if (p[0] >= s.np || p[1] >= s.np || p[2] >= s.np) continue;
        std::array<float, 3> v{s.values[p[0]], s.values[p[1]], s.values[p[2]]};
        if (missing(v[0]) || missing(v[1]) || missing(v[2])) continue;
        const float lo = std::min({v[0], v[1], v[2]}), hi = std::max({v[0], v[1], v[2]});
        // Strict on both sides, so a triangle that the level only touches at a corner, or that
        // lies flat at the level, gives no segment.
        if (!(level > lo && level < hi)) continue;
        // The line crosses the two edges that meet at the corner alone on its side. For level 10,
        // the values 5, 12, 14 have one below, so corner 0 is alone; 5, 8, 14 have two below, so
        // corner 2 is.
        const int below = (v[0] < level) + (v[1] < level) + (v[2] < level);
        const bool loneBelow = below == 1;
        int lone = 0;
        for (int k = 0; k < 3; ++k)
            if ((v[static_cast<size_t>(k)] < level) == loneBelow) lone = k;
        const int a = (lone + 1) % 3, b = (lone + 2) % 3;
        const size_t l = p[static_cast<size_t>(lone)], pa = p[static_cast<size_t>(a)], pb = p[static_cast<size_t>(b)];
        const double vl = v[static_cast<size_t>(lone)], va = v[static_cast<size_t>(a)], vb = v[static_cast<size_t>(b)];
        const double xl = c.x[l] - ox, yl = c.y[l] - oy;
        const auto along = [&](size_t q, double vq, double target, double& qx, double& qy) {
            // The fraction counts from the lone corner and is not held to 1, because the smoothing
            // bound below asks for another level, whose point may lie beyond the edge.
            const double f = (target - vl) / (vq - vl);
            qx = xl + f * (c.x[q] - ox - xl);
            qy = yl + f * (c.y[q] - oy - yl);
        };
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        along(pa, va, level, x1, y1);
        along(pb, vb, level, x2, y2);
        // A piece this short is dropped; the gap it leaves is one that nextChain's search distance
        // can bridge.
        if (std::abs(x1 - x2) <= 0.001 && std::abs(y1 - y2) <= 0.001) continue;
        // cross is positive when the lone corner lies to the left of the way from point 1 to point
        // 2. The segment is turned so that the higher values lie on its left, which makes the end
        // of one triangle's segment meet the start of the next one's.
        const double cross = (x2 - x1) * (yl - y1) - (y2 - y1) * (xl - x1);
        const bool forward = loneBelow ? cross < 0.0 : cross >= 0.0;
        s.segments.push_back(forward ? Segment{x1, y1, x2, y2, t} : Segment{x2, y2, x1, y1, t});
        if (c.smoothing) {
            double qx = 0.0, qy = 0.0;
            // The neighbouring level's line is estimated by one point, at level plus spacing, on
            // the lone corner's edge to b. A third of its distance from the segment, cut to a
            // whole number, bounds the bending: a distance of 20 gives 6, one of 2 gives 0.
            along(pb, vb, static_cast<double>(level) + static_cast<double>(LINES.spacing), qx, qy);
            double d = 0.0;
            if (x1 == x2) {
                d = x1 - qx;
            } else {
                const double len = std::hypot(x2 - x1, y2 - y1);
                d = ((x2 - x1) * (qy - y1) - (y2 - y1) * (qx - x1)) / len;
            }
            s.limit[t] = static_cast<int32_t>(std::abs(d) * 0.333);
        }
    }
}

// The next chain: from a segment no other ends at (else the first), on
// through the segment starting nearest its end.
Chain nextChain(std::vector<Segment>& segments) {
    const auto l1 = [](double ax, double ay, double bx, double by) { return std::abs(ax - bx) + std::abs(ay - by); };
    const auto take = [&](size_t i) {
        segments[i] = segments.back();
        segments.pop_back();
    };
    size_t start = 0;
    bool found = false;
    for (size_t i = 0; i < segments.size() && !found; ++i) {
        // A segment is open when no end lies within 1 of its start. Where none is open, as on a
        // closed line, segment 0 begins the chain, so the list must not be empty.
        bool open = true;
        for (const Segment& s : segments)
            if (l1(segments[i].x1, segments[i].y1, s.x2, s.y2) < 1.0) {
                open = false;
                break;
            }
        if (open) {
            start = i;
            found = true;
        }
    }
    Chain chain;
    chain.x = {segments[start].x1, segments[start].x2};
    chain.y = {segments[start].y1, segments[start].y2};
    chain.triangle = {segments[start].triangle, segments[start].triangle};
    take(start);
    for (;;) {
        // The gap is the sum of the coordinate differences. Up to 5 it is bridged, the nearest
        // start winning; a start within 1.0e-4 ends the search at once.
        double best = 5.0;
        size_t next = segments.size();
        for (size_t i = 0; i < segments.size(); ++i) {
            const double d = l1(segments[i].x1, segments[i].y1, chain.x.back(), chain.y.back());
            if (d <= 1.0e-4) {
                next = i;
                break;
            }
            if (d <= best) {
                best = d;
                next = i;
            }
        }
        if (next == segments.size()) break;
        // Only the end is appended, so the chain's last point takes the place of the joined
        // segment's start.
        chain.x.push_back(segments[next].x2);
        chain.y.push_back(segments[next].y2);
        chain.triangle.push_back(segments[next].triangle);
        take(next);
    }
    return chain;
}

// The chain smoothed, each piece bent no further than its triangle allows
// and kept inside it; false (after ORVANTIE 10) when the work area cannot
// hold the line.
bool smoothChain(const Lin3Run& s, const Chain& chain, std::vector<double>& outX, std::vector<double>& outY,
                 int32_t& status) {
    const TriangleContour& c = s.c;
    const double ox = s.ox, oy = s.oy;
    const size_t m = chain.x.size();
    outX.push_back(chain.x[0]);
    outY.push_back(chain.y[0]);
    std::array<double, 100> fx{}, fy{};
    for (size_t i = 0; i + 1 < m; ++i) {
        // fx and fy hold 100 points, so room for as many is required before each piece.
        if (static_cast<int64_t>(outX.size()) + 100 > static_cast<int64_t>(c.capacity)) {
            CatValues v;
            v.i(10);
            CATMESS("ORVANTIE", 10, v, status);
            if (status <= 0) status = 1;
            return false;
        }
        // -1.0e38 stands for the neighbour point that the first or last piece of the chain lacks.
        const std::array<double, 4> px{i > 0 ? chain.x[i - 1] : -1.0e38, chain.x[i], chain.x[i + 1],
                                       i + 2 < m ? chain.x[i + 2] : -1.0e38};
        const std::array<double, 4> py{i > 0 ? chain.y[i - 1] : -1.0e38, chain.y[i], chain.y[i + 1],
                                       i + 2 < m ? chain.y[i + 2] : -1.0e38};
        const size_t t = chain.triangle[i + 1];
        double allowed = std::min(c.maxDeviation, static_cast<double>(s.limit[t]));
        int32_t count = 0, fit = 0;
        // The piece is fitted again with half the bound while an inner point falls outside the
        // triangle and the half is still at least 1: 6 is followed by 3 and 1.5. The two end
        // points are not tested, as they lie on the triangle's edges.
        for (;;) {
            ISOFIT(px, py, LINES.smoothingStep, allowed, fx, fy, count, fit);
            bool inside = true;
            for (int32_t k = 1; k + 1 < count && inside; ++k) {
                const size_t a = s.corner(t, 0), b = s.corner(t, 1), d = s.corner(t, 2);
                inside = INDREID(c.x[a] - ox, c.y[a] - oy, c.x[b] - ox, c.y[b] - oy, c.x[d] - ox, c.y[d] - oy,
                                 fx[static_cast<size_t>(k)], fy[static_cast<size_t>(k)]);
            }
            if (inside || allowed / 2.0 < 1.0) break;
            allowed /= 2.0;
        }
        // Point 0 is left out because it repeats the end of the piece before.
        for (int32_t k = 1; k < count; ++k) {
            outX.push_back(fx[static_cast<size_t>(k)]);
            outY.push_back(fy[static_cast<size_t>(k)]);
        }
    }
    return true;
}

// The chain back at its place, in parts of at most 5000 points sharing
// their ends.
bool writeChain(const Lin3Run& s, std::vector<double>& outX, std::vector<double>& outY, int32_t lineAttribute,
                int32_t& status) {
    // The shift is made in place, so a chain may pass through here only once.
    for (size_t i = 0; i < outX.size(); ++i) {
        outX[i] += s.ox;
        outY[i] += s.oy;
    }
    for (size_t a = 0; a + 1 < outX.size();) {
        // 12000 points go out as indices 0 to 4999, 4999 to 9998 and 9998 to 11999.
        const size_t e = std::min(outX.size() - 1, a + 4999);
        writeLine(s.c, std::span<const double>(outX).subspan(a, e - a + 1),
                  std::span<const double>(outY).subspan(a, e - a + 1), s.start.pen, s.start.asPassed, lineAttribute,
                  status);
        if (status > 0) return false;
        a = e;
    }
    return true;
}

}  // namespace

void ISOLIN3(TriangleContour& c, int32_t& status) {
    status = 0;
    c.firstLevel = false;
    Lin3Run s(c);
    s.start = commonStart(c);
    s.np = s.start.np;
    s.values = c.value.first(s.np);
    s.ntri = std::min(static_cast<size_t>(std::max(c.ntri, 0)), c.triangles.size() / 3);
    // Has to follow commonStart, whose shifted level and step it uses, and to precede the loop, as
    // it sets the passes and the spacing read there.
    levelSettings(s);
    s.limit.assign(s.ntri, 0);
    for (int32_t pass = 1; pass <= LINES.passes; ++pass) {
        cutTriangles(s, pass);
        // With dashSecondPass set, the lines through the triangles flagged 0 are written with
        // attribute 2 in place of the line code's.
        const int32_t lineAttribute = pass == 2 && LINES.dashSecondPass ? 2 : s.start.attribute;
        std::vector<double> outX, outY;
        while (!s.segments.empty()) {
            Chain chain = nextChain(s.segments);
            outX.clear();
            outY.clear();
            if (c.smoothing && c.maxDeviation > 0.0 && chain.x.size() > 2) {
                if (!smoothChain(s, chain, outX, outY, status)) return CATERR("isolin3");
            } else {
                outX = std::move(chain.x);
                outY = std::move(chain.y);
            }
            if (!writeChain(s, outX, outY, lineAttribute, status)) return CATERR("isolin3");
        }
    }
}

// Follows a line by its crossed edges, not by nearness, and so relies on the neighbour table being
// mutual: where one triangle names another across an edge, the other must name it back. The point
// coordinates are relative to c.originX and c.originY, which are added on writing.
void ISOLIN3N(TriangleContour& c, int32_t& status) {
    status = 0;
    const Start start = commonStart(c);
    const int32_t pen = start.pen, attribute = start.attribute;
    const float asPassed = start.asPassed, level = start.level;
    const size_t np = start.np;
    const std::span<const float> values = c.value.first(np);
    const size_t ntri = std::min({static_cast<size_t>(std::max(c.ntri, 0)), c.triangles.size() / 3,
                                  c.neighbours.size() / 3});
    const auto corner = [&](size_t t, int k) {
        return static_cast<size_t>(std::max(c.triangles[3 * t + static_cast<size_t>(k)], 1) - 1);
    };
    const auto value = [&](size_t t, int k) {
        const size_t p = corner(t, k);
        return p < np ? values[p] : 1.0e38f;
    };
    const auto hasGap = [&](size_t t) { return missing(value(t, 0)) || missing(value(t, 1)) || missing(value(t, 2)); };
    // Done once for a run, since the caller's table itself is altered: a neighbour 7 with a
    // missing corner value becomes -7, and the walk treats entries of 0 or less as border. Later
    // levels depend on this.
    if (c.firstLevel) {
        c.firstLevel = false;
        bool anyFalse = false;
        for (size_t t = 0; t < ntri; ++t)
            if (t < c.usable.size() && c.usable[t] == 0) anyFalse = true;
        LINES.marking = c.interpolated && anyFalse;
        for (size_t t = 0; t < 3 * ntri; ++t) {
            int32_t& e = c.neighbours[t];
            if (e > 0 && static_cast<size_t>(e) <= ntri && hasGap(static_cast<size_t>(e - 1))) e = -e;
        }
    }
    // Set for triangles the level does not cross and for those already walked, so a triangle gives
    // at most one piece of the level's line.
    std::vector<uint8_t> done(ntri, 0);
    const auto crossedEdge = [&](size_t t, int k) {
        const float a = value(t, k), b = value(t, (k + 1) % 3);
        return (a < level && b > level) || (a > level && b < level);
    };
    for (size_t t = 0; t < ntri; ++t) {
        if (hasGap(t)) {
            done[t] = 1;
            continue;
        }
        const float lo = std::min({value(t, 0), value(t, 1), value(t, 2)});
        const float hi = std::max({value(t, 0), value(t, 1), value(t, 2)});
        if (!(level > lo && level < hi)) done[t] = 1;
    }
    const auto neighbour = [&](size_t t, int k) { return c.neighbours[3 * t + static_cast<size_t>(k)]; };
    // Edge k runs from corner k to the next one, corner 2 being followed by corner 0.
    const auto rising = [&](size_t t, int k) { return value(t, k) < level && value(t, (k + 1) % 3) > level; };
    const auto crossing = [&](size_t t, int k, double& px, double& py) {
        const size_t a = corner(t, k), b = corner(t, (k + 1) % 3);
        const double f = (static_cast<double>(level) - values[a]) / (static_cast<double>(values[b]) - values[a]);
        px = c.x[a] + f * (c.x[b] - c.x[a]);
        py = c.y[a] + f * (c.y[b] - c.y[a]);
    };
    std::vector<double> lx, ly, outX, outY;
    std::vector<uint8_t> mark;
    const size_t capacity = static_cast<size_t>(std::max(c.capacity, 0));
    // Writes the collected points as a line (or a part of one).
    const auto flush = [&](double thinning) -> bool {
        const size_t m = lx.size();
        if (m < 2) return true;
        if (m == 2 && std::hypot(lx[1] - lx[0], ly[1] - ly[0]) < 1.0) return true;
        std::vector<size_t> keep;
        for (size_t i = 0; i < m; ++i) {
            // The distance is measured to the next collected point, whether that is kept or not.
            // The first and last points stay, so that parts of a line still meet.
            if (i > 0 && i + 1 < m && std::hypot(lx[i + 1] - lx[i], ly[i + 1] - ly[i]) < thinning) continue;
            keep.push_back(i);
        }
        std::vector<uint8_t> km;
        outX.clear();
        outY.clear();
        for (size_t i : keep) {
            outX.push_back(lx[i] + c.originX);
            outY.push_back(ly[i] + c.originY);
            km.push_back(mark[i]);
        }
        // A mark belongs to the piece that ends at its point; the first point has no such piece
        // and takes over the next mark.
        if (km.size() >= 2) km[0] = km[1];
        // Runs of one mark, sharing their end points.
        size_t s = 0;
        const auto run = [&](size_t from, size_t to) -> bool {
            if (to <= from) return true;
            const int32_t attr = km[to] ? attribute : 2;
            for (size_t a = from; a < to;) {
                const size_t count = to - a + 1;
                const size_t e = count <= 10000 ? to : a + 9998;
                writeLine(c, std::span<const double>(outX).subspan(a, e - a + 1),
                          std::span<const double>(outY).subspan(a, e - a + 1), pen, asPassed, attr, status);
                if (status > 0) return false;
                a = e;
            }
            return true;
        };
        // A new run starts at the last point of the old one: marks 1, 1, 0, 0 give points 0 to 1,
        // then points 1 to 3 with attribute 2.
        for (size_t i = 1; i < km.size(); ++i) {
            if (km[i] != km[i - 1]) {
                if (!run(s, i - 1)) return false;
                s = i - 1;
            }
        }
        return run(s, km.size() - 1);
    };
    const auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isolin3n");
    };
    for (;;) {
        // A line starts at a border edge where the values rise along it,
        // else in any triangle left.
        size_t start = ntri;
        // Holds the table entry of the edge the line comes through: at the start that edge's own
        // entry, later the 1-based number of the triangle just left.
        int32_t recorded = 0;
        // Border starts come first so that an open line is walked in one go from its end; a start
        // in its middle would split it.
        for (size_t t = 0; t < ntri && start == ntri; ++t) {
            if (done[t]) continue;
            for (int k = 0; k < 3; ++k)
                if (neighbour(t, k) <= 0 && crossedEdge(t, k) && rising(t, k)) {
                    start = t;
                    recorded = neighbour(t, k);
                    break;
                }
        }
        if (start == ntri) {
            for (size_t t = 0; t < ntri && start == ntri; ++t) {
                if (done[t]) continue;
                for (int k = 0; k < 3; ++k)
                    if (crossedEdge(t, k) && rising(t, k)) {
                        start = t;
                        recorded = neighbour(t, k);
                        break;
                    }
            }
        }
        if (start == ntri) break;
        lx.clear();
        ly.clear();
        mark.clear();
        size_t t = start;
        int entry = -1;
        for (;;) {
            // A closed line arrives back at its first triangle here, its last point already lying
            // on the edge it began at.
            if (done[t]) break;
            const uint8_t m = LINES.marking ? static_cast<uint8_t>(t < c.usable.size() ? c.usable[t] != 0 : 1) : 1;
            // The entry edge: the first crossed edge towards the triangle
            // the line comes from.
            entry = -1;
            for (int k = 0; k < 3; ++k)
                if (crossedEdge(t, k) && neighbour(t, k) == recorded) {
                    entry = k;
                    break;
                }
            if (entry < 0) {
                CatValues v;
                v.i(static_cast<int32_t>(t + 1));
                CATMESS("ORVANTIE", 240, v, status);
                fail();
                return;
            }
            if (lx.empty()) {
                double px = 0.0, py = 0.0;
                crossing(t, entry, px, py);
                lx.push_back(px);
                ly.push_back(py);
                mark.push_back(m);
            }
            // The exit is the triangle's other crossed edge; with no corner equal to the level
            // there is exactly one.
            int exit = -1;
            for (int k = 0; k < 3; ++k)
                if (k != entry && crossedEdge(t, k)) {
                    exit = k;
                    break;
                }
            double px = 0.0, py = 0.0;
            crossing(t, exit, px, py);
            lx.push_back(px);
            ly.push_back(py);
            mark.push_back(m);
            done[t] = 1;
            recorded = static_cast<int32_t>(t + 1);
            const int32_t next = neighbour(t, exit);
            if (next <= 0 || static_cast<size_t>(next) > ntri) break;
            t = static_cast<size_t>(next - 1);
            // 1000 points of the capacity are kept in reserve. This early part is thinned at 0.1,
            // the closing one at 0.0005.
            if (lx.size() + 1000 > capacity) {
                // Written early; the next part begins at the last point.
                const double lastX = lx.back(), lastY = ly.back();
                const uint8_t lastMark = mark.back();
                if (!flush(0.1)) return fail();
                lx.assign(1, lastX);
                ly.assign(1, lastY);
                mark.assign(1, lastMark);
                // The next triangle is already walked, so the line ended with the part just
                // written and nothing is left for the flush below.
                if (done[t]) {
                    lx.clear();
                    break;
                }
            }
        }
        if (!flush(0.0005)) return fail();
    }
}

}  // namespace TLV
