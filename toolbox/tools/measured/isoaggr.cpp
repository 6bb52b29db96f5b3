/*
 * Cuts a triangulated surface to the band of values from level to level + step and writes the
 * result as filled areas. eachTriangle feeds bandCut, whose parts go to an Emit callback: ISOFAD
 * writes them one by one, while ISOAGGR joins them into larger outlines. For that, ISOAGGU first
 * stores the parts in BandPieces as closed rings of point references, then SOLAGGR merges rings
 * across shared edges. The merge compares references, not coordinates, so both neighbours of an
 * edge must know a crossing by the same reference. SOLAGGR uses up the piece counts, so a second
 * run needs ISOAGGU again.
 */
#include "isoaggr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/isoblnwt.h"
#include "measured_tools.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/base/tlv_progress.h"

namespace TLV {

namespace {

// A value of this magnitude or more, of either sign, means "no value"; one such corner makes
// eachTriangle pass over the whole triangle.
constexpr double kNoValue = 5.0e37;

// A corner of a piece: its coordinates, its value and its reference (0
// for a point without one).
struct Corner {
    double x = 0.0, y = 0.0, v = 0.0;
    // Positive: an input point counted from 1. Negative: an extra point made by ISOAGGU, -1 being
    // the first. refX and refY decode it.
    int32_t ref = 0;
};
using Piece = std::array<Corner, 3>;

// Gives the reference of a crossing point among the corners of the piece
// being cut.
using Resolve = std::function<int32_t(double x, double y, std::span<const Corner> around)>;
// Receives a kept part of 3 or 4 corners; false stops the cut.
using Emit = std::function<bool(std::span<const Corner> part)>;

// Linear interpolation along p to q. The two values must differ, which holds because callers ask
// only for edges whose ends lie on different sides of the level. Example: values 5 and 10 at level
// 8 give f = 0.6.
Corner crossing(const Corner& p, const Corner& q, double level, std::span<const Corner> around,
                const Resolve& resolve) {
    const double f = (level - p.v) / (q.v - p.v);
    Corner c;
    c.x = p.x + f * (q.x - p.x);
    c.y = p.y + f * (q.y - p.y);
    // Set to the level itself, not interpolated: bandCut later tests a <= m on these corners, and
    // a rounding error below a would put the piece on the wrong side.
    c.v = level;
    // An empty resolve, as ISOFAD passes, leaves the reference 0.
    c.ref = resolve ? resolve(c.x, c.y, around) : 0;
    return c;
}

// The part of the piece on one side of the level (above, or below), the
// corners in the order met walking 1 -> 2 -> 3 -> 1.
bool cutPiece(const Piece& piece, double level, bool keepAbove, const Resolve& resolve, const Emit& emit) {
    std::array<Corner, 4> part{};
    size_t n = 0;
    // Strict on both sides, so a corner exactly on the level is not kept itself; bandCut has
    // already moved the triangle's own corners off both levels.
    const auto kept = [&](const Corner& c) { return keepAbove ? c.v > level : c.v < level; };
    for (size_t i = 0; i < 3; ++i) {
        const Corner& p = piece[i];
        const Corner& q = piece[(i + 1) % 3];
        if (kept(p) && n < 4) part[n++] = p;
        // An edge that changes sides adds its crossing after its start corner, which keeps the
        // winding. One kept corner gives a triangle, two give a quadrilateral, so four places are
        // enough.
        if (kept(p) != kept(q) && n < 4) part[n++] = crossing(p, q, level, piece, resolve);
        if (n == 0 && false) break;
    }
    // No corner is on the kept side. That is not an error, and the walk goes on.
    if (n < 3) return true;
    return emit(std::span<const Corner>(part.data(), n));
}

// The band cut of one triangle.
bool bandCut(Piece t, double a, double b, double eps, const Resolve& resolve, const Emit& emit) {
    // Corners exactly on a limit move up by eps, so none lies on a cut line. A flat triangle at a
    // thereby falls inside the band and one at b outside, so two bands that meet at b do not both
    // draw it.
    for (Corner& c : t)
        if (c.v == a || c.v == b) c.v += eps;
    const double lo = std::min({t[0].v, t[1].v, t[2].v}), hi = std::max({t[0].v, t[1].v, t[2].v});
    std::array<Piece, 3> pieces{};
    size_t count = 1;
    pieces[0] = t;
    // Only a triangle that both levels cross is split first, since cutPiece cuts at one level.
    // Example with values 0, 5, 10 and band 2 to 8: corner 1 is alone below 2, its piece (0, 2, 2)
    // is dropped, (5, 2, 2) is emitted whole, and (5, 10, 2) is cut at 8 into a quadrilateral.
    if (a > lo && a < hi && b > lo && b < hi) {
        // Split along a; the lone corner is alone on its side of a.
        const bool below0 = t[0].v < a, below1 = t[1].v < a, below2 = t[2].v < a;
        // Level a lies strictly between the lowest and highest value, so one corner differs from
        // the other two; if neither test below hits, it is corner 1.
        int lone = 0;
        if (below0 == below2) lone = 1;
        else if (below0 == below1) lone = 2;
        const auto P = [&](size_t i, size_t j) { return crossing(t[i], t[j], a, t, resolve); };
        if (lone == 1) {  // corner 2
            const Corner p12 = P(0, 1), p23 = P(1, 2);
            // In all three cases the corners of the pieces follow the winding of the triangle.
            // SOLAGGR finds neighbours by an edge run in the opposite direction, so a piece turned
            // round here would not be joined.
            pieces = {Piece{t[0], p23, t[2]}, Piece{t[0], p12, p23}, Piece{p12, t[1], p23}};
        } else if (lone == 0) {  // corner 1
            const Corner p12 = P(0, 1), p31 = P(2, 0);
            pieces = {Piece{t[0], p12, p31}, Piece{t[1], p31, p12}, Piece{t[1], t[2], p31}};
        } else {  // corner 3
            const Corner p23 = P(1, 2), p31 = P(2, 0);
            pieces = {Piece{t[0], t[1], p31}, Piece{t[1], p23, p31}, Piece{t[2], p31, p23}};
        }
        count = 3;
    }
    for (size_t k = 0; k < count; ++k) {
        const Piece& p = pieces[k];
        const double m = std::min({p[0].v, p[1].v, p[2].v}), M = std::max({p[0].v, p[1].v, p[2].v});
        // The piece lies wholly at or above a: it is dropped if also above b, cut if b passes
        // through it, and otherwise emitted whole.
        if (a <= m) {
            if (b < m) continue;
            if (b < M) {
                if (!cutPiece(p, b, false, resolve, emit)) return false;
            } else if (!emit(std::span<const Corner>(p.data(), 3))) {
                return false;
            }
        } else {
            // Part of the piece is below a. It is dropped if nothing rises above a, as with the
            // lone piece (0, 2, 2) at a = 2; otherwise the part above a is kept.
            if (a >= M || b < M) continue;
            if (!cutPiece(p, a, true, resolve, emit)) return false;
        }
    }
    return true;
}

// Walks the triangles with a value at every corner.
template <class F>
bool eachTriangle(const BandInput& in, F f) {
    const size_t np = std::min({in.x.size(), in.y.size(), in.value.size(), static_cast<size_t>(std::max(in.np, 0))});
    const size_t ntri = std::min(static_cast<size_t>(std::max(in.ntri, 0)), in.triangles.size() / 3);
    for (size_t t = 0; t < ntri; ++t) {
        Piece p{};
        bool ok = true;
        for (size_t k = 0; k < 3 && ok; ++k) {
            const int32_t r = in.triangles[3 * t + k];
            // References count from 1. One outside the points skips this triangle without ending
            // the walk.
            if (r < 1 || static_cast<size_t>(r) > np) {
                ok = false;
                break;
            }
            const auto q = static_cast<size_t>(r - 1);
            if (std::abs(in.value[q]) >= kNoValue) ok = false;
            p[k] = Corner{in.x[q], in.y[q], static_cast<double>(in.value[q]), r};
        }
        if (!ok) continue;
        if (!f(t, ntri, p)) return false;
    }
    return true;
}

// The shift grows with the upper limit so that it is not lost in rounding: level 10 and step 5
// give 1.5e-6. With an upper limit of 0 a fixed 1e-7 is used, as a zero shift would leave corners
// on the level.
double bandEps(float level, float step) {
    const double b = static_cast<double>(level) + static_cast<double>(step);
    const double eps = 1.0e-7 * std::abs(b);
    return eps == 0.0 ? 1.0e-7 : eps;
}

// Reference 3 reads in.x[2], reference -3 reads pieces.extraX[2]. 0 stands for no point and must
// not be passed.
double refX(int32_t r, const BandInput& in, const BandPieces& pieces) {
    return r > 0 ? in.x[static_cast<size_t>(r - 1)] : pieces.extraX[static_cast<size_t>(-r - 1)];
}
double refY(int32_t r, const BandInput& in, const BandPieces& pieces) {
    return r > 0 ? in.y[static_cast<size_t>(r - 1)] : pieces.extraY[static_cast<size_t>(-r - 1)];
}

void writeArea(std::string_view file, bool append, std::span<const double> x, std::span<const double> y,
               int32_t colour, int32_t pattern, int32_t& status) {
    const auto n = static_cast<int32_t>(std::min(x.size(), y.size()));
    int32_t pen = pattern;
    if (append)
        ISOBLNAP(file, n, pen, -1.0e38f, colour, 0, 1, " ", x, y, status);
    else
        ISOBLNWT(file, n, pen, -1.0e38f, colour, 0, 1, " ", x, y, status);
}

void tooMany(int32_t& status) {
    CatValues none;
    CATMESS("ORVANTIE", 60, none, status);
    // Raised to at least 1, so that the caller sees the failure whatever status the message
    // returned.
    if (status <= 0) status = 1;
    CATERR("isoaggu");
}

std::string progressCaption(float a, float b) {
    const bool en = english();
    char t[96];
    std::snprintf(t, sizeof t, "%s%7.1f%s%6.1f", en ? "Construction of isosolids" : "Isosolidkonstruktion",
                  static_cast<double>(a), en ? " to " : " bis ", static_cast<double>(b));
    return FIXEDTEXT::fit(t, 64);
}

}  // namespace

// Twice the signed area, positive for a clockwise ring. The ring must repeat its first reference
// at the end, and count includes that entry; without it the closing edge is missing from the sum.
// A clockwise unit square gives 2.
double ISOFLA(int32_t count, std::span<const int32_t> refs, const BandInput& in, const BandPieces& pieces) {
    double s = 0.0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t p = refs[static_cast<size_t>(i)], q = refs[static_cast<size_t>(i + 1)];
        s += (refX(q, in, pieces) - refX(p, in, pieces)) * (refY(p, in, pieces) + refY(q, in, pieces));
    }
    return s;
}

void ISOAGGU(const BandInput& in, float level, float step, BandPieces& pieces, int32_t& status) {
    status = 0;
    const double a = level, b = static_cast<double>(level) + static_cast<double>(step);
    const double eps = bandEps(level, step);
    const std::string caption = progressCaption(level, static_cast<float>(b));
    GEOWORK(caption, 0.0f);
    // The room is whatever the caller's spans hold, the shorter one of each pair; nothing is
    // enlarged here.
    const auto extraCapacity = static_cast<int32_t>(std::min(pieces.extraX.size(), pieces.extraY.size()));
    const auto refCapacity = static_cast<int32_t>(pieces.refs.size());
    const auto pieceCapacity = static_cast<int32_t>(std::min(pieces.counts.size(), pieces.starts.size()));
    pieces.extras = pieces.pieces = pieces.used = 0;
    // The extra points in cells of 0.01: the first one closer than 0.005
    // is found among the cells next to the point.
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    // Different cells may share a key. That costs time but gives no wrong match, because the
    // distance is tested again for each point found.
    const auto cellKey = [](int64_t cx, int64_t cy) { return cx * 73856093LL ^ cy * 19349663LL; };
    bool full = false;
    // Two triangles compute the crossing on their common edge in opposite directions and may
    // differ by rounding; the tolerance of 0.005 (sum of the x and y distances) gives both the
    // same reference. The corners of the piece being cut come first, then the extra points, and
    // only then is a new point made.
    const Resolve resolve = [&](double x, double y, std::span<const Corner> around) -> int32_t {
        for (const Corner& c : around)
            if (c.ref != 0 && std::abs(c.x - x) + std::abs(c.y - y) < 0.005) return c.ref;
        const auto cx = static_cast<int64_t>(std::floor(x / 0.01)), cy = static_cast<int64_t>(std::floor(y / 0.01));
        int32_t first = 0;
        // The tolerance is half a cell, so a match cannot lie beyond the adjoining cells.
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto it = cells.find(cellKey(i, j));
                if (it == cells.end()) continue;
                for (int32_t e : it->second) {
                    // The numbers in a cell ascend, so the search of this cell can end here. The
                    // lowest matching number wins, whatever the order of the cells.
                    if (first != 0 && e >= first) break;
                    if (std::abs(pieces.extraX[static_cast<size_t>(e - 1)] - x) +
                            std::abs(pieces.extraY[static_cast<size_t>(e - 1)] - y) <
                        0.005)
                        first = e;
                }
            }
        if (first != 0) return -first;
        if (pieces.extras >= extraCapacity) {
            // The 0 returned here makes emit stop the walk, which ends in tooMany.
            full = true;
            return 0;
        }
        ++pieces.extras;
        pieces.extraX[static_cast<size_t>(pieces.extras - 1)] = x;
        pieces.extraY[static_cast<size_t>(pieces.extras - 1)] = y;
        cells[cellKey(cx, cy)].push_back(pieces.extras);
        return -pieces.extras;
    };
    // Stores a closed ring: starts counts from 1 and counts includes the repeated first reference.
    // The first triangle takes start 1 and count 4, so the next piece starts at 5.
    const auto add = [&](std::initializer_list<int32_t> refs) {
        if (pieces.pieces >= pieceCapacity || pieces.used + static_cast<int32_t>(refs.size()) + 1 > refCapacity) {
            full = true;
            return;
        }
        pieces.starts[static_cast<size_t>(pieces.pieces)] = pieces.used + 1;
        pieces.counts[static_cast<size_t>(pieces.pieces)] = static_cast<int32_t>(refs.size()) + 1;
        ++pieces.pieces;
        for (int32_t r : refs) pieces.refs[static_cast<size_t>(pieces.used++)] = r;
        pieces.refs[static_cast<size_t>(pieces.used++)] = *refs.begin();
    };
    const auto triangle = [&](int32_t p, int32_t q, int32_t r) {
        // Corners merged by the tolerance leave a triangle without area, which is not stored.
        if (p == q || q == r || p == r) return;
        add({p, q, r});
    };
    const Emit emit = [&](std::span<const Corner> part) {
        if (full) return false;
        for (const Corner& c : part)
            if (c.ref == 0) return false;
        if (part.size() == 3) {
            triangle(part[0].ref, part[1].ref, part[2].ref);
        } else {
            const int32_t ra = part[0].ref, rb = part[1].ref, rc = part[2].ref, rd = part[3].ref;
            // A crossing close to a corner takes that corner's reference, so a quadrilateral can
            // have equal corners. Two equal neighbours leave a triangle of the other corners;
            // equal opposite corners leave no area.
            if (ra != rb && ra != rc && ra != rd && rb != rc && rb != rd && rc != rd) {
                add({ra, rb, rc, rd});
            } else if (ra == rb) {
                if (!(rb == rc || rd == rb || rd == rc)) triangle(rb, rc, rd);
            } else if (ra == rc || rb == rd) {
                // opposite corners meet: nothing
            } else if (ra == rd) {
                if (rb != rc) triangle(ra, rb, rc);
            } else if (rb == rc) {
                triangle(ra, rb, rd);
            } else if (rc == rd) {
                triangle(ra, rb, rc);
            }
        }
        return !full;
    };
    const bool done = eachTriangle(in, [&](size_t t, size_t ntri, const Piece& p) {
        GEOWORK(caption, 100.0f * static_cast<float>(t + 1) / static_cast<float>(ntri) + 0.1f);
        if (!bandCut(p, a, b, eps, resolve, emit)) return false;
        return !(pieces.used > refCapacity - 100 || pieces.pieces > pieceCapacity - 10);
    });
    if (!done) return tooMany(status);
    GEOWORK(caption, 100.0f);
}

void SOLAGGR(std::string_view file, bool append, const BandInput& in, BandPieces& pieces, int32_t colour,
             int32_t pattern, int32_t maxAggregations, int32_t& status) {
    status = 0;
    const auto P = static_cast<size_t>(std::max(pieces.pieces, 0));
    if (P == 0) return;
    std::vector<double> bx0(P), bx1(P), by0(P), by1(P);
    // The stored start counts from 1, hence the - 1. A count set to 0 gives an empty ring, so a
    // ring must be fetched before its piece is marked as used.
    const auto refsOf = [&](size_t k) {
        return std::span<const int32_t>(pieces.refs).subspan(static_cast<size_t>(pieces.starts[k] - 1),
                                                             static_cast<size_t>(pieces.counts[k]));
    };
    double sumW = 0.0, sumH = 0.0;
    for (size_t k = 0; k < P; ++k) {
        const auto r = refsOf(k);
        bx0[k] = by0[k] = 1e300;
        bx1[k] = by1[k] = -1e300;
        for (size_t i = 0; i + 1 < r.size(); ++i) {
            const double x = refX(r[i], in, pieces), y = refY(r[i], in, pieces);
            bx0[k] = std::min(bx0[k], x);
            bx1[k] = std::max(bx1[k], x);
            by0[k] = std::min(by0[k], y);
            by1[k] = std::max(by1[k], y);
        }
        sumW += bx1[k] - bx0[k];
        sumH += by1[k] - by0[k];
    }
    // The search margin is five mean piece widths and heights: a mean width of 2 gives 10. It is
    // also the cell size of the grid below.
    const double mx = 5.0 * sumW / static_cast<double>(P), my = 5.0 * sumH / static_cast<double>(P);
    // The pieces by their boxes in cells of a few mean sizes, and by their
    // directed edges.
    const double cw = std::max(mx, 1e-9), ch = std::max(my, 1e-9);
    double gx0 = 1e300, gy0 = 1e300;
    for (size_t k = 0; k < P; ++k) {
        gx0 = std::min(gx0, bx0[k]);
        gy0 = std::min(gy0, by0[k]);
    }
    std::unordered_map<int64_t, std::vector<int32_t>> grid;
    const auto cellKey = [](int64_t cx, int64_t cy) { return cx * 73856093LL ^ cy * 19349663LL; };
    const auto cellX = [&](double x) { return static_cast<int64_t>(std::floor((x - gx0) / cw)); };
    const auto cellY = [&](double y) { return static_cast<int64_t>(std::floor((y - gy0) / ch)); };
    for (size_t k = 0; k < P; ++k)
        for (int64_t i = cellX(bx0[k]); i <= cellX(bx1[k]); ++i)
            for (int64_t j = cellY(by0[k]); j <= cellY(by1[k]); ++j) grid[cellKey(i, j)].push_back(static_cast<int32_t>(k));
    const auto edgeKey = [](int32_t p, int32_t q) {
        // The cast to unsigned keeps a negative q from filling the upper half with ones and
        // spoiling p.
        return (static_cast<int64_t>(p) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(q));
    };
    std::unordered_map<int64_t, std::vector<int32_t>> edges;
    for (size_t k = 0; k < P; ++k) {
        const auto r = refsOf(k);
        for (size_t i = 0; i + 1 < r.size(); ++i) edges[edgeKey(r[i], r[i + 1])].push_back(static_cast<int32_t>(k));
    }
    // The box p's candidates were chosen with, and their number.
    double cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
    // Tests against the box frozen by the last call of candidates, not against the growing box of
    // p. The reach therefore widens only when candidates runs again.
    const auto isCandidate = [&](size_t k) {
        return cx0 - mx < bx1[k] && bx0[k] <= cx1 + mx && cy0 - my < by1[k] && by0[k] <= cy1 + my;
    };
    std::vector<int32_t> seen;
    const auto candidates = [&](size_t p) {
        cx0 = bx0[p];
        cx1 = bx1[p];
        cy0 = by0[p];
        cy1 = by1[p];
        seen.clear();
        for (int64_t i = cellX(cx0 - mx); i <= cellX(cx1 + mx); ++i)
            for (int64_t j = cellY(cy0 - my); j <= cellY(cy1 + my); ++j) {
                const auto it = grid.find(cellKey(i, j));
                if (it == grid.end()) continue;
                for (int32_t k : it->second)
                    if (pieces.counts[static_cast<size_t>(k)] > 2 && isCandidate(static_cast<size_t>(k))) seen.push_back(k);
            }
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        return static_cast<int32_t>(seen.size());
    };
    std::vector<double> wx, wy;
    const auto draw = [&](std::span<const int32_t> r) {
        wx.clear();
        wy.clear();
        for (int32_t q : r) {
            wx.push_back(refX(q, in, pieces) + in.originX);
            wy.push_back(refY(q, in, pieces) + in.originY);
        }
        GRAPFL(wx, wy, static_cast<int32_t>(wx.size()), colour, pattern, 0);
    };
    int32_t recorded = 0;
    bool areaLost = false;
    double worst = 0.0;
    std::vector<int32_t> A, B;
    for (size_t p = 0; p < P; ++p) {
        // Already joined to an earlier piece, or never a real ring.
        if (pieces.counts[p] <= 2) continue;
        candidates(p);
        draw(refsOf(p));
        const auto own = refsOf(p);
        A.assign(own.begin(), own.end());
        const double a0 = ISOFLA(static_cast<int32_t>(A.size()), A, in, pieces);
        double merged = 0.0;
        for (;;) {
            // One pass: at most one piece joins across an edge of A.
            B.clear();
            bool joined = false;
            for (size_t i = 0; i < A.size(); ++i) {
                B.push_back(A[i]);
                if (joined || i + 1 >= A.size()) continue;
                const int32_t from = A[i], to = A[i + 1];
                // With equal winding, a neighbour runs the common edge the other way, hence to
                // before from.
                const auto it = edges.find(edgeKey(to, from));
                if (it == edges.end()) continue;
                int32_t k = -1;
                for (int32_t c : it->second)
                    if (static_cast<size_t>(c) != p && pieces.counts[static_cast<size_t>(c)] > 2 &&
                        isCandidate(static_cast<size_t>(c))) {
                        k = c;
                        break;
                    }
                if (k < 0) continue;
                const auto kr = refsOf(static_cast<size_t>(k));
                draw(kr);
                merged += ISOFLA(static_cast<int32_t>(kr.size()), kr, in, pieces);
                const size_t m = kr.size() - 1;  // distinct corners of k
                size_t j = 0;
                while (j < m && !(kr[j] == to && kr[(j + 1) % m] == from)) ++j;
                // Puts the neighbour's other corners between from and to. Example: ring 1 2 3 1
                // and neighbour 3 2 5 3 share edge 2-3; the corner 5 goes in and the ring becomes
                // 1 2 5 3 1.
                for (size_t s = 2; s < m; ++s) B.push_back(kr[(j + s) % m]);
                // Marks the neighbour as used, so that no other area takes it and the outer loop
                // passes over it.
                pieces.counts[static_cast<size_t>(k)] = 0;
                const auto ku = static_cast<size_t>(k);
                bx0[p] = std::min(bx0[p], bx0[ku]);
                bx1[p] = std::max(bx1[p], bx1[ku]);
                by0[p] = std::min(by0[p], by0[ku]);
                by1[p] = std::max(by1[p], by1[ku]);
                joined = true;
            }
            A.swap(B);
            if (joined) {
                // The limit applies to the entries of the ring, not to the pieces joined, and is
                // tested after a join: with a limit of 100, a quadrilateral can still bring it to
                // 102. Pieces left over start areas of their own.
                if (static_cast<int32_t>(A.size()) > maxAggregations) break;
                continue;
            }
            // Nothing joined within the old reach, so the candidates are chosen again around the
            // grown box. A changed number earns another pass; an unchanged one ends the area.
            const int32_t length = candidates(p);
            if (length > 0 && length != recorded) {
                recorded = length;
                continue;
            }
            recorded = 0;
            break;
        }
        // Spikes and doubled corners that the merges leave.
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i + 1 < A.size(); ++i)
                if (A[i] != 0 && A[i] == A[i + 1]) {
                    A[i] = 0;
                    changed = true;
                }
            for (size_t i = 0; i + 2 < A.size(); ++i)
                if (A[i] != 0 && A[i] == A[i + 2]) {
                    A[i] = A[i + 1] = 0;
                    changed = true;
                }
            A.erase(std::remove(A.begin(), A.end(), 0), A.end());
        }
        const double s = ISOFLA(static_cast<int32_t>(A.size()), A, in, pieces);
        // The outline must enclose the sum of its pieces. These are doubled areas, so the
        // difference is halved for the message. The area is written all the same, and the message
        // comes once, after all areas, with the largest difference.
        if (std::abs(a0 + merged - s) > 1.0e-5 * std::abs(s)) {
            areaLost = true;
            worst = std::max(worst, std::abs(a0 + merged - s) / 2.0);
        }
        if (A.size() > 2) {
            wx.clear();
            wy.clear();
            // The repeated last point is left out, and the origin is added back to the
            // coordinates.
            for (size_t i = 0; i + 1 < A.size(); ++i) {
                wx.push_back(refX(A[i], in, pieces) + in.originX);
                wy.push_back(refY(A[i], in, pieces) + in.originY);
            }
            writeArea(file, append, wx, wy, colour, pattern, status);
            if (status > 0) {
                CATERR("solaggr");
                return;
            }
        }
        pieces.counts[p] = 0;
    }
    if (areaLost) {
        CatValues v;
        v.r(static_cast<float>(worst));
        CATMESS("ORVANTIE", 250, v, status);
        if (status <= 0) status = 1;
        CATERR("solaggr");
    }
}

void ISOAGGR(std::string_view file, const BandInput& in, float level, float step, int32_t colour, int32_t pattern,
             bool append, int32_t maxAggregations, int32_t& status) {
    status = 0;
    AREABOPN("isoaggr", status);
    if (status > 0) {
        CATERR("isoaggr");
        return;
    }
    // At least 1, so that no array is requested with length 0.
    const size_t nt = static_cast<size_t>(std::max(in.ntri, 1));
    const auto doubles = [&](size_t n) {
        const int64_t w = IAREA(static_cast<int64_t>(n));
        return w == 0 ? std::span<double>() : AREA::elementsAt<double>(w, n);
    };
    const auto ints = [&](size_t n) {
        // Space is counted in units of a double, two integers to a unit, rounded up: 5 integers
        // take 3 units.
        const int64_t w = IAREA(static_cast<int64_t>((n + 1) / 2));
        return w == 0 ? std::span<int32_t>() : AREA::elementsAt<int32_t>(w, n);
    };
    BandPieces pieces;
    pieces.extraX = doubles(3 * nt);
    pieces.extraY = doubles(3 * nt);
    pieces.counts = ints(2 * nt);
    pieces.starts = ints(2 * nt);
    // An average, not an upper bound: an uncut triangle takes 4 entries, but one left as a
    // triangle and a quadrilateral takes 9. If the room runs out, ISOAGGU ends with a message and
    // nothing is written.
    pieces.refs = ints(5 * nt);
    // Called on every way out once the block is open, and only after the last use of the spans,
    // which lie in that block. Its own status variable keeps the closing from overwriting an
    // earlier error.
    const auto close = [&] {
        int32_t closing = 0;
        AREABCLS("isoaggr", closing);
    };
    if (!AREA::enoughSpace("ORVANTIE", 10, status) || pieces.extraX.empty() || pieces.extraY.empty() ||
        pieces.counts.empty() || pieces.starts.empty() || pieces.refs.empty()) {
        if (status <= 0) status = 1;
        close();
        CATERR("isoaggr");
        return;
    }
    ISOAGGU(in, level, step, pieces, status);
    if (status == 0) SOLAGGR(file, append, in, pieces, colour, pattern, maxAggregations, status);
    close();
    if (status > 0) CATERR("isoaggr");
}

// The direct way without joining: each part becomes an area of its own, so no references, piece
// arrays or work block are needed.
void ISOFAD(std::string_view file, const BandInput& in, float level, float step, int32_t colour, int32_t pattern,
            bool append, int32_t& status) {
    status = 0;
    const double a = level, b = static_cast<double>(level) + static_cast<double>(step);
    const double eps = bandEps(level, step);
    std::vector<double> wx, wy;
    const Emit emit = [&](std::span<const Corner> part) {
        double s = 0.0;
        for (size_t i = 0; i < part.size(); ++i) {
            const Corner& p = part[i];
            const Corner& q = part[(i + 1) % part.size()];
            s += (q.x - p.x) * (p.y + q.y);
        }
        // A part without area is passed over, and the walk goes on.
        if (s == 0.0) return true;
        wx.clear();
        wy.clear();
        for (const Corner& c : part) {
            wx.push_back(c.x + in.originX);
            wy.push_back(c.y + in.originY);
        }
        writeArea(file, append, wx, wy, colour, pattern, status);
        return status <= 0;
    };
    // The walk ends early only when a write fails, and status then already holds that error.
    if (!eachTriangle(in, [&](size_t, size_t, const Piece& p) { return bandCut(p, a, b, eps, nullptr, emit); }))
        CATERR("isofad");
}

}  // namespace TLV
