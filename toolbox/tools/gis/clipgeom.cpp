/*
 * Cuts line work at a polygon by probing points a short way along each segment with TLV::INPOLYN,
 * so a vertex lying exactly on the boundary never has to be judged itself. The outside and inside
 * entry points share one routine each, lineRun for polylines and tracePiece for rings, and differ
 * in a single flag. Both routines deliver one result per call and keep nothing between calls: the
 * progress lives in the caller's start, or in first and used, which must come back unchanged until
 * nq is 0. Crossings have to be vertices of the input beforehand.
 */
#include "clipgeom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolbox/util/tlv_geometry.h"

namespace GIS {

namespace {

// Applied to two different measures: the determinant, which is in squared map units, and t and s,
// which are fractions of a segment's length.
constexpr double kTolerance = 1.0e-11;

// An index of 0 would wrap to a huge offset, so a 0 from vertexOf or crossingOf has to be tested
// before it gets here.
size_t at(int32_t oneBased) {
    return static_cast<size_t>(oneBased - 1);
}

// The runs of a polyline on one side of the polygon.
void lineRun(bool inside, int32_t& start, std::span<const double> x, std::span<const double> y, int32_t n,
             std::span<const double> px, std::span<const double> py, int32_t m, std::span<double> qx,
             std::span<double> qy, int32_t& nq) {
    nq = 0;
    const int32_t room = static_cast<int32_t>(std::min(qx.size(), qy.size()));
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    // With five points where segments 2 and 3 lie inside and 1 and 4 outside, the inside run from
    // start 1 is points 2, 3, 4. Segment 4 ends it and start becomes 5, so the next call finds
    // nothing.
    for (int32_t i = std::max(start, 1); i <= n - 1; ++i) {
        const double x1 = x[at(i)], y1 = y[at(i)], x2 = x[at(i + 1)], y2 = y[at(i + 1)];
        const bool in = TLV::INPOLYN(x1 + 0.001 * (x2 - x1), y1 + 0.001 * (y2 - y1), px, py, m);
        if (in == inside) {
            if (nq == 0) {
                if (room < 2) break;
                qx[0] = x1;
                qy[0] = y1;
                nq = 1;
            }
            // A full buffer splits the run without a gap. With room for 3 points and a run over
            // points 1 to 4, this call returns 1, 2, 3 and sets start to 3; the next one begins
            // again at point 3.
            if (nq >= room) {
                start = i;
                return;
            }
            qx[at(nq + 1)] = x2;
            qy[at(nq + 1)] = y2;
            ++nq;
        } else if (nq > 0) {
            // Segment i is already known to lie on the other side, so the next search can skip it.
            start = i + 1;
            return;
        }
    }
    // Also reached when a run extends to the last point. The run is returned now, and the
    // following call skips the loop and reports nq 0.
    start = n;
}

// The point a fraction along the segment from a to b.
void along(double xa, double ya, double xb, double yb, double f, double& x, double& y) {
    x = xa + f * (xb - xa);
    y = ya + f * (yb - ya);
}

// The 1-based vertex among 1 .. n - 1 equal to the point, 0 when none is.
int32_t vertexOf(double x, double y, std::span<const double> rx, std::span<const double> ry, int32_t n) {
    // Vertex n repeats vertex 1 and is left out, so a caller may read vertex v + 1 without
    // wrapping.
    for (int32_t v = 1; v <= n - 1; ++v)
        if (rx[at(v)] == x && ry[at(v)] == y) return v;
    return 0;
}

// The 1-based crossing point equal to the point, 0 when none is.
int32_t crossingOf(double x, double y, std::span<const double> ix, std::span<const double> iy, int32_t ni) {
    for (int32_t k = 1; k <= ni; ++k)
        if (ix[at(k)] == x && iy[at(k)] == y) return k;
    return 0;
}

// The tracing of one closed piece; outside chooses the direction rule.
void tracePiece(bool outside, bool& first, const RingCrossings& rings, std::span<uint8_t> used,
                std::span<double> qx, std::span<double> qy, int32_t& nq) {
    const auto& [sx, sy, ns, cx, cy, nc, ix, iy, crossings] = rings;
    int32_t ni = crossings;
    nq = 0;
    const int32_t room = std::min<int32_t>(ns + nc / 2, static_cast<int32_t>(std::min(qx.size(), qy.size())));
    if (ns < 2 || nc < 2) return;
    // Here first doubles as the mark that the single possible piece has been dealt with; a second
    // call returns nq 0. The used flags are not touched.
    if (ni <= 0) {
        if (!first) return;
        first = false;
        double tx = 0, ty = 0;
        along(sx[0], sy[0], sx[1], sy[1], 0.01, tx, ty);
        const bool in = TLV::INPOLYN(tx, ty, cx, cy, nc);
        if (in == outside) return;
        if (ns > room) {
            nq = -1;
            return;
        }
        std::copy_n(sx.begin(), ns, qx.begin());
        std::copy_n(sy.begin(), ns, qy.begin());
        nq = ns;
        return;
    }
    ni = std::min<int32_t>(ni, static_cast<int32_t>(used.size()));
    if (first) {
        first = false;
        std::fill_n(used.begin(), ni, uint8_t{0});
    }
    // A piece starts at the lowest crossing no earlier piece has passed. Since the walks flag the
    // crossings they stop at, a piece is not traced again from another of its crossings.
    int32_t startPoint = 0;
    for (int32_t k = 1; k <= ni && startPoint == 0; ++k)
        if (used[at(k)] == 0) startPoint = k;
    if (startPoint == 0) return;
    const double x0 = ix[at(startPoint)], y0 = iy[at(startPoint)];
    auto append = [&](double x, double y) {
        if (nq >= room) return false;
        qx[static_cast<size_t>(nq)] = x;
        qy[static_cast<size_t>(nq)] = y;
        ++nq;
        return true;
    };
    append(x0, y0);
    used[at(startPoint)] = 1;
    double cxp = x0, cyp = y0;
    // Walks one ring from the vertex in the direction until a vertex that
    // is a crossing point is appended; returns that point's number.
    auto walk = [&, &ix = ix, &iy = iy](std::span<const double> rx, std::span<const double> ry, int32_t n,
                                        int32_t v, bool forwards) {
        // Wrapping skips the repeated closing vertex: with n = 5, forwards from 5 goes to 2 and
        // backwards from 1 goes to 4. After n steps without a crossing the walk gives up.
        for (int32_t steps = 0; steps < n; ++steps) {
            if (forwards) {
                v = v >= n ? 2 : v + 1;
            } else {
                v = v <= 1 ? n - 1 : v - 1;
            }
            if (!append(rx[at(v)], ry[at(v)])) return -1;
            const int32_t k = crossingOf(rx[at(v)], ry[at(v)], ix, iy, ni);
            if (k > 0) {
                used[at(k)] = 1;
                return k;
            }
        }
        return -1;
    };
    // Subject square 0 to 4 and clip square 2 to 6, both counter-clockwise, cross at (4,2) and
    // (2,4). The inside piece from (4,2) follows the subject over (4,4) to (2,4), then the clip
    // ring over (2,2) back to (4,2). For the outside piece the subject is walked backwards over
    // (4,0), (0,0) and (0,4) to (2,4), and the clip part is the same. Each walk appends at least
    // one point, so the room limit ends a trace that does not close.
    for (;;) {
        // Along the subject.
        const int32_t vs = vertexOf(cxp, cyp, sx, sy, ns);
        if (vs == 0) {
            nq = -1;
            return;
        }
        double tx = 0, ty = 0;
        along(sx[at(vs)], sy[at(vs)], sx[at(vs + 1)], sy[at(vs + 1)], 0.01, tx, ty);
        const bool in = TLV::INPOLYN(tx, ty, cx, cy, nc);
        const bool forwards = outside ? !in : in;
        int32_t k = walk(sx, sy, ns, vs, forwards);
        if (k < 0) {
            nq = -1;
            return;
        }
        // Along the clip polygon.
        const int32_t vc = vertexOf(ix[at(k)], iy[at(k)], cx, cy, nc);
        if (vc == 0) {
            nq = -1;
            return;
        }
        used[at(k)] = 1;
        along(cx[at(vc)], cy[at(vc)], cx[at(vc + 1)], cy[at(vc + 1)], 0.01, tx, ty);
        // Both kinds of piece use the same rule, because the stretch of clip ring inside the
        // subject is the cut edge that borders the inside and the outside piece alike.
        const bool clipIn = TLV::INPOLYN(tx, ty, sx, sy, ns);
        k = walk(cx, cy, nc, vc, clipIn);
        if (k < 0) {
            nq = -1;
            return;
        }
        cxp = ix[at(k)];
        cyp = iy[at(k)];
        // Exact comparison works because x0, y0 were copied from the same crossing array. The last
        // walk has already appended this point, which closes the piece.
        if (cxp == x0 && cyp == y0) return;
    }
}

}  // namespace

// Each segment is passed as both x, then both y, not point by point. For (0,0)-(4,4) and
// (0,4)-(4,0) the determinant is -32 and t = -16 / -32 = 0.5; the tie in the second direction
// takes s from y, (0 - 4 + 2) / -4 = 0.5, giving the point (2,2).
bool SCHNITTP(double x1, double x2, double y1, double y2, double x3, double x4, double y3, double y4, double& xs,
              double& ys) {
    if (std::min(x1, x2) > std::max(x3, x4) || std::min(x3, x4) > std::max(x1, x2)) return false;
    if (std::min(y1, y2) > std::max(y3, y4) || std::min(y3, y4) > std::max(y1, y2)) return false;
    const double d1x = x2 - x1, d1y = y2 - y1, d2x = x4 - x3, d2y = y4 - y3;
    const double denominator = d1x * d2y - d1y * d2x;
    if (std::fabs(denominator) <= kTolerance) return false;
    const double t = (d2x * (y1 - y3) - d2y * (x1 - x3)) / denominator;
    if (t < -kTolerance || t > 1.0 + kTolerance) return false;
    // Dividing by the larger component avoids a zero divisor: the determinant test has already
    // ruled out a second segment of no length.
    const double s = std::fabs(d2x) > std::fabs(d2y) ? (x1 - x3 + t * d1x) / d2x : (y1 - y3 + t * d1y) / d2y;
    if (s < -kTolerance || s > 1.0 + kTolerance) return false;
    xs = x1 + t * d1x;
    ys = y1 + t * d1y;
    return true;
}

void LINAUSSN(int32_t& start, std::span<const double> x, std::span<const double> y, int32_t n,
              std::span<const double> px, std::span<const double> py, int32_t m, std::span<double> qx,
              std::span<double> qy, int32_t& nq) {
    lineRun(false, start, x, y, n, px, py, m, qx, qy, nq);
}

void LININNEN(int32_t& start, std::span<const double> x, std::span<const double> y, int32_t n,
              std::span<const double> px, std::span<const double> py, int32_t m, std::span<double> qx,
              std::span<double> qy, int32_t& nq) {
    lineRun(true, start, x, y, n, px, py, m, qx, qy, nq);
}

void FLAAUSSN(bool& first, const RingCrossings& rings, std::span<uint8_t> used, std::span<double> qx,
              std::span<double> qy, int32_t& nq) {
    tracePiece(true, first, rings, used, qx, qy, nq);
}

void FLAINNEN(bool& first, const RingCrossings& rings, std::span<uint8_t> used, std::span<double> qx,
              std::span<double> qy, int32_t& nq) {
    tracePiece(false, first, rings, used, qx, qy, nq);
}

bool INPOLYL(double x1, double x2, double y1, double y2, std::span<const double> px, std::span<const double> py,
             int32_t m) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Without a direction there is nothing to probe along, so the start point itself decides.
    if (length <= 0.0) return TLV::INPOLYN(x1, y1, px, py, m);
    const double ux = dx / length, uy = dy / length;
    if (TLV::INPOLYN(x1 + ux, y1 + uy, px, py, m)) {
        if (TLV::INPOLYN(x1 + 0.01 * ux, y1 + 0.01 * uy, px, py, m)) return true;
        return TLV::INPOLYN(x1 + 0.02 * dx, y1 + 0.02 * dy, px, py, m);
    }
    if (!TLV::INPOLYN(x1 + 0.03 * ux, y1 + 0.03 * uy, px, py, m)) return false;
    return TLV::INPOLYN(x1 + 0.03 * dx, y1 + 0.03 * dy, px, py, m);
}

bool INPOLYP(double x, double y, std::span<const double> px, std::span<const double> py, int32_t m) {
    m = std::min<int32_t>(m, static_cast<int32_t>(std::min(px.size(), py.size())));
    if (m < 1) return false;
    double h = 0.0;
    for (int32_t i = 1; i <= m; ++i) h = std::max(h, std::fabs(py[at(i)] - y));
    const bool closed = px[at(m)] == px[0] && py[at(m)] == py[0];
    // An open ring gets one more edge, from vertex m back to vertex 1; in a closed ring that edge
    // would have no length.
    const int32_t edges = closed ? m - 1 : m;
    int32_t left = 0, right = 0;
    for (int32_t i = 1; i <= edges; ++i) {
        const int32_t j = i == m ? 1 : i + 1;
        const double xa = px[at(i)], ya = py[at(i)], xb = px[at(j)], yb = py[at(j)];
        // A horizontal edge can only settle the boundary case. It is kept out of the counts and
        // away from the division by yb - ya below.
        if (ya == yb) {
            if (ya == y && x >= std::min(xa, xb) && x <= std::max(xa, xb)) return true;
            continue;
        }
        double ray = y;
        if (ya == y || yb == y) {
            ray = y + 1.0e-20 * h;
            if (ray == ya || ray == yb) ray = y - 1.0e-20 * h;
        }
        if (ray < std::min(ya, yb) || ray > std::max(ya, yb)) continue;
        // Signed distance from the point to the edge at the height of the ray: negative to the
        // left, zero on the edge.
        const double distance = xa + (ray - ya) * (xb - xa) / (yb - ya) - x;
        if (distance == 0.0) return true;
        if (distance < 0.0) {
            ++left;
        } else {
            ++right;
        }
    }
    // In a square from 0 to 4 the point (1,2) has distances -1 and 3, one edge on each side, so it
    // is inside. For (5,2) they are -5 and -1, two on the left and none on the right, so it is
    // outside.
    return left % 2 == 1 && right % 2 == 1;
}

}  // namespace GIS
