/*
 * Divides a polygon into triangles over its corners and one added point, their mean, growing the
 * mesh from a first edge near the middle. FLATOTRI takes work arrays from the storage area and
 * hands them to TRIANGFL, which runs a Triangulation. Its run places the ring, merges near
 * corners, cleans the edges, sorts the points into a grid, grows the mesh and keeps the triangles
 * inside; the order matters, as the steps build on what earlier ones left in the Scratch arrays.
 * Point and triangle numbers start at 1, array positions at 0.
 */
#include "tlv_triangulate.h"

#include <algorithm>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "tlv_geometry.h"

namespace TRIANGULATE {

// Whether two segments cross, a touch included. Parallel and nearly parallel segments count as not
// crossing, even when one lies on the other.
bool SP_S_S(const Segment& a, const Segment& b) {
    const double x1 = a[0], y1 = a[1], x2 = a[2], y2 = a[3];
    const double x3 = b[0], y3 = b[1], x4 = b[2], y4 = b[3];
    // Cheap rejection by the extents in x, then in y; extents that just touch go on to the exact
    // test.
    if (std::min(x3, x4) > std::max(x1, x2) || std::min(x1, x2) > std::max(x3, x4)) return false;
    if (std::min(y3, y4) > std::max(y1, y2) || std::min(y1, y2) > std::max(y3, y4)) return false;
    // Both ends of one segment strictly on one side of the other's line: no
    // crossing; a product of 0 (an end on the line) does not reject.
    if (TLV::TURN(x3, y3, x4, y4, x1, y1) * TLV::TURN(x3, y3, x4, y4, x2, y2) > 0.0) return false;
    // For (0,0)-(4,0) and (2,-1)-(2,1) the ends lie on opposite sides and the cross product is 4 *
    // 2 - 0 * 0 = 8, well above the limit of 0.1.
    const double e1 = TLV::TURN(x1, y1, x2, y2, x3, y3), e2 = TLV::TURN(x1, y1, x2, y2, x4, y4);
    if (e1 * e2 > 0.0) return false;
    // e2 - e1 is the cross product of P2 - P1 and P4 - P3.
    return std::abs(e2 - e1) >= 0.1;
}

namespace {

// The most points one front may refuse before the construction gives up.
constexpr int32_t kMaxExcluded = 255;
// The most cells in each direction, so at most 2500 in all.
constexpr int32_t kMaxGrid = 50;

struct Edge {
    int32_t a = 0, b = 0;
};

Edge unpack(int64_t w) {
    return {static_cast<int32_t>(w >> 32), static_cast<int32_t>(w & 0xffffffff)};
}
// a goes into the upper 32 bits, b into the lower: {2, 3} becomes 2 * 2^32 + 3. The step through
// uint32_t keeps the sign of b from spreading into a.
int64_t pack(Edge e) {
    return (static_cast<int64_t>(e.a) << 32) | static_cast<int64_t>(static_cast<uint32_t>(e.b));
}

// One construction over storage that belongs to the caller: s_ is a reference and tri_ a span, so
// both must outlive the object. The counters start at 0 and are not all reset by run, so an object
// serves for one run.
class Triangulation {
  public:
    Triangulation(const Scratch& s, std::span<int32_t> triangles, int32_t maximum)
        : s_(s), tri_(triangles), maximum_(maximum) {}

    // Runs the whole construction; the triangle count (0 on failure).
    int32_t run(std::span<const double> x, std::span<const double> y, int32_t& n);
    int32_t corners() const { return k_; }

  private:
    double X(int32_t p) const { return s_.px[static_cast<size_t>(p - 1)]; }
    double Y(int32_t p) const { return s_.py[static_cast<size_t>(p - 1)]; }
    // Triangle t counts from 1, c runs from 0 to 2. Edge c leads from corner c to corner (c + 1) %
    // 3, and slot(t, c) tells what lies across it: a triangle number, 0 for the border, -1 while
    // it is still open.
    int32_t& corner(int32_t t, int32_t c) { return tri_[static_cast<size_t>(3 * (t - 1) + c)]; }
    int32_t& slot(int32_t t, int32_t c) { return s_.neighbours[static_cast<size_t>(3 * (t - 1) + c)]; }
    Edge edge(int32_t i) const { return unpack(s_.edges[static_cast<size_t>(i)]); }
    Segment seg(double ax, double ay, double bx, double by) const { return {ax, ay, bx, by}; }
    Segment seg(int32_t p, int32_t q) const { return {X(p), Y(p), X(q), Y(q)}; }

    bool crossesConstraint(const Segment& s, int32_t avoidA, int32_t avoidB, bool midpointTest, int32_t frontA,
                           int32_t frontB) const;
    bool excluded(int32_t p) const {
        for (int32_t i = 0; i < nExcluded_; ++i)
            if (s_.excluded[static_cast<size_t>(i)] == p) return true;
        return false;
    }
    void collect(int32_t c1, int32_t c2, int32_t r1, int32_t r2, int32_t a, int32_t b);
    // Builds the triangle on the right of a -> b; its number, 0 for a border
    // edge, -1 on failure.
    int32_t front(int32_t a, int32_t b, int32_t parent, bool first);
    void cellOf(int32_t p, int32_t& c, int32_t& r) const {
        c = s_.column[static_cast<size_t>(p - 1)];
        r = s_.row[static_cast<size_t>(p - 1)];
    }

    // The steps of the construction.
    void placeRing(std::span<const double> x, std::span<const double> y, int32_t n);
    bool mergeCorners(int32_t n);  // false: four corners or fewer are left
    void cleanEdges();
    bool binPoints(int32_t& n);  // false: the polygon has no width or height (n 0)
    bool grow();                 // false: no triangulation covers the points
    int32_t keepInside(int32_t n);

    const Scratch& s_;
    std::span<int32_t> tri_;
    int32_t maximum_;
    // k_ counts the corners left after merging; the added mean point has the number k_ + 1.
    // nExcluded_ and nCand_ give the used length of the Scratch lists for the front in work.
    int32_t k_ = 0, nEdges_ = 0, nTri_ = 0, nExcluded_ = 0, nCand_ = 0, ndiv_ = 1, levels_ = 1;
    double cellW_ = 0.0, cellH_ = 0.0;
    // Cell i holds the points sorted[cellStart_[i]] onwards, cellCount_[i] of them.
    std::vector<int32_t> cellStart_, cellCount_;
    // Set by collect, which returns nothing, and tested by front after each call.
    bool failed_ = false;
    double xmax_ = 0.0, ymax_ = 0.0;  // the extent of the points from their smallest x and y
};

// Whether s crosses a constraint edge. Edges that s touches by its construction have to be left
// out, because SP_S_S counts a touch as a crossing.
bool Triangulation::crossesConstraint(const Segment& s, int32_t avoidA, int32_t avoidB, bool midpointTest,
                                      int32_t frontA, int32_t frontB) const {
    for (int32_t i = 0; i < nEdges_; ++i) {
        const Edge e = edge(i);
        if (midpointTest) {
            if (e.a == avoidA || e.b == avoidA) continue;  // ends in C
            // The link starts at the middle of the front edge, so that edge is left out when it is
            // itself a constraint, in either direction.
            if ((e.a == frontA && e.b == frontB) || (e.a == frontB && e.b == frontA)) continue;
        } else if (e.a == avoidA || e.b == avoidA || e.a == avoidB || e.b == avoidB) {
            continue;
        }
        if (SP_S_S(s, seg(e.a, e.b))) return true;
    }
    return false;
}

// Lists the points in the cells c1..c2 by r1..r2 other than a and b, replacing the former list.
void Triangulation::collect(int32_t c1, int32_t c2, int32_t r1, int32_t r2, int32_t a, int32_t b) {
    nCand_ = 0;
    for (int32_t c = c1; c <= c2; ++c)
        for (int32_t r = r1; r <= r2; ++r) {
            // Cells are numbered column by column: with 3 divisions, column 2, row 3 is cell 1 * 3
            // + 2 = 5.
            const size_t cell = static_cast<size_t>((c - 1) * ndiv_ + (r - 1));
            for (int32_t i = 0; i < cellCount_[cell]; ++i) {
                const int32_t p = s_.sorted[static_cast<size_t>(cellStart_[cell] + i)];
                if (p == a || p == b) continue;
                const auto near = [&](int32_t q) {
                    const double dx = X(p) - X(q), dy = Y(p) - Y(q);
                    return dx * dx + dy * dy < 0.01;
                };
                // A point closer than 0.1 to an end of the edge fails the whole construction.
                // mergeCorners leaves the corners at least 0.1 apart, so this can happen only
                // between a corner and the mean point.
                if (near(a) || near(b)) {
                    failed_ = true;
                    return;
                }
                s_.candidates[static_cast<size_t>(nCand_++)] = p;
            }
        }
}

// Picks the point that sees the edge a-b under the largest angle, the Delaunay choice: no other
// eligible point then lies within the circle through the three. The search begins in the cells
// around the edge and widens until that circle is covered, or the grid is exhausted.
int32_t Triangulation::front(int32_t a, int32_t b, int32_t parent, bool first) {
    nExcluded_ = 0;
    int32_t ca = 0, ra = 0, cb = 0, rb = 0;
    cellOf(a, ca, ra);
    cellOf(b, cb, rb);
    const int32_t c0 = std::min(ca, cb), c9 = std::max(ca, cb), r0 = std::min(ra, rb), r9 = std::max(ra, rb);
    int32_t level = 0, chosen = 0;
    int32_t c1 = 0, c2 = 0, r1 = 0, r2 = 0;
    const auto gather = [&] {
        // The block grows by 1, 3, 7, 15 cells on each side of the cells of a and b, cut to the
        // grid.
        const int32_t widen = (1 << (level + 1)) - 1;
        c1 = std::max(1, c0 - widen);
        c2 = std::min(ndiv_, c9 + widen);
        r1 = std::max(1, r0 - widen);
        r2 = std::min(ndiv_, r9 + widen);
        collect(c1, c2, r1, r2, a, b);
    };
    gather();
    if (failed_) return -1;
    for (;;) {
        const bool levelsLeft = level + 1 < levels_;
        // Too few candidates to be worth a search while a wider block can still be had.
        if (nCand_ < 5 && levelsLeft) {
            ++level;
            gather();
            if (failed_) return -1;
            continue;
        }
        chosen = 0;
        double best = 1.0, cx = 0.0, cy = 0.0, radius = 0.0;
        for (int32_t i = 0; i < nCand_; ++i) {
            const int32_t c = s_.candidates[static_cast<size_t>(i)];
            if (excluded(c)) continue;
            // Two small shears, the same for all points, so that four points on one circle, such
            // as the corners of a rectangle, no longer tie and neighbouring fronts agree on the
            // diagonal. Shears keep areas, so cross remains twice the triangle's area.
            const auto perturbed = [&](int32_t p, double& ox, double& oy) {
                const double dx = X(c) - X(p), dy = Y(c) - Y(p);
                ox = dx + 0.0011 * dy;
                oy = dy + 0.0017 * ox;
            };
            double ux = 0.0, uy = 0.0, vx = 0.0, vy = 0.0;
            perturbed(b, ux, uy);
            perturbed(a, vx, vy);
            const double cross = ux * vy - uy * vx;
            // Accepts points on the right of a -> b whose triangle has an area above 0.005.
            // Written as a negation so that a NaN is refused too.
            if (!(cross > 0.01)) continue;
            const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
            const double cosine = (ux * vx + uy * vy) / std::sqrt(uu * vv);
            // The smallest cosine is the largest angle at c; on a tie the later candidate wins.
            if (cosine > best) continue;
            best = cosine;
            chosen = c;
            // Centre of the circle through the three points, as twice its offset from c, hence the
            // halving below. It is needed only to test the searched block.
            const double ca2 = (uy * vv - vy * uu) / cross, cb2 = (vx * uu - ux * vv) / cross;
            cx = X(c) + ca2 / 2.0;
            cy = Y(c) + cb2 / 2.0;
            radius = std::sqrt(ca2 * ca2 + cb2 * cb2) / 2.0;
        }
        if (levelsLeft) {
            const double west = (c1 - 1) * cellW_ + 0.01, east = c2 * cellW_ - 0.01;
            const double south = (r1 - 1) * cellH_ + 0.01, north = r2 * cellH_ - 0.01;
            // A circle that reaches beyond the searched cells, less a margin of 0.01, could hold a
            // point not yet looked at. At the last level the block is the whole grid and the test
            // is left out.
            if (chosen == 0 || cx - radius < west || cx + radius > east || cy - radius < south ||
                cy + radius > north) {
                ++level;
                gather();
                if (failed_) return -1;
                continue;
            }
        }
        // Nothing on this side: an ordinary edge is then a border, but the first triangle must
        // exist, or there is nothing to grow from.
        if (chosen == 0) return first ? -1 : 0;
        const Segment link = seg(0.5 * (X(a) + X(b)), 0.5 * (Y(a) + Y(b)), X(chosen), Y(chosen));
        // A triangle reaching over a constraint edge is refused, and the search is repeated
        // without its point. The refusal holds for this front alone, as nExcluded_ returns to 0 at
        // the next.
        if (crossesConstraint(link, chosen, 0, true, a, b)) {
            if (nExcluded_ >= kMaxExcluded || nExcluded_ >= static_cast<int32_t>(s_.excluded.size())) return -1;
            s_.excluded[static_cast<size_t>(nExcluded_++)] = chosen;
            continue;
        }
        break;
    }
    // The triangle's own limit and the room of the caller's arrays.
    if (nTri_ + 1 >= 2 * (k_ + 1) || nTri_ + 1 > maximum_ || static_cast<size_t>(3 * (nTri_ + 1)) > tri_.size() ||
        static_cast<size_t>(3 * (nTri_ + 1)) > s_.neighbours.size())
        return -1;
    const int32_t t = ++nTri_;
    // With chosen on the right of a -> b the corners run clockwise, so the outer side of edge 1 or
    // 2 is found by reversing it.
    corner(t, 0) = a;
    corner(t, 1) = b;
    corner(t, 2) = chosen;
    // Edge 0 is the one the triangle was built on, so its neighbour is the parent. The first
    // triangle has -1 here, which leaves the other side of the first edge open for grow.
    slot(t, 0) = parent;
    slot(t, 1) = -1;
    slot(t, 2) = -1;
    return t;
}

// Constraint edges of the ring, on the caller's numbering; the corners
// relative to their smallest x and y.
void Triangulation::placeRing(std::span<const double> x, std::span<const double> y, int32_t n) {
    // Corner i is joined to i + 1 and the last one to 1, so the ring must not repeat its first
    // corner to be closed.
    for (int32_t i = 1; i <= n; ++i) s_.edges[static_cast<size_t>(i - 1)] = pack({i, i == n ? 1 : i + 1});
    nEdges_ = n;
    double xmin = x[0], ymin = y[0];
    for (int32_t i = 0; i < n; ++i) {
        xmin = std::min(xmin, x[static_cast<size_t>(i)]);
        ymin = std::min(ymin, y[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < n; ++i) {
        // Coordinates from 500000 to 500100 become 0 to 100: the grid can start at 0, and the
        // products of differences lose less precision.
        s_.polyX[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] - xmin;
        s_.polyY[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] - ymin;
    }
}

// Near corners: the earlier one is dropped, its edges move to the later;
// the corners left renumbered, and their edges.
bool Triangulation::mergeCorners(int32_t n) {
    std::vector<int32_t> newNumber(static_cast<size_t>(n) + 1, 0);
    std::vector<char> dropped(static_cast<size_t>(n) + 1, 0);
    // An edge is moved to a later corner, which may be dropped in its own turn and pass the edge
    // on. After the loop no edge names a dropped corner, so newNumber has an entry for each end.
    // With 3 and 4 near each other, edge 2-3 becomes 2-4 and edge 3-4 becomes 4-4, which the
    // renumbering removes.
    for (int32_t i = 1; i <= n; ++i) {
        for (int32_t j = i + 1; j <= n; ++j) {
            const double dx = s_.polyX[static_cast<size_t>(i - 1)] - s_.polyX[static_cast<size_t>(j - 1)];
            const double dy = s_.polyY[static_cast<size_t>(i - 1)] - s_.polyY[static_cast<size_t>(j - 1)];
            if (dx * dx + dy * dy >= 0.01) continue;
            dropped[static_cast<size_t>(i)] = 1;
            for (int32_t e = 0; e < nEdges_; ++e) {
                Edge g = edge(e);
                if (g.a == i) g.a = j;
                if (g.b == i) g.b = j;
                s_.edges[static_cast<size_t>(e)] = pack(g);
            }
            break;
        }
    }
    k_ = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (dropped[static_cast<size_t>(i)]) continue;
        newNumber[static_cast<size_t>(i)] = ++k_;
        // Only px and py are thinned out. polyX and polyY keep all n corners for the inside test
        // in keepInside.
        s_.px[static_cast<size_t>(k_ - 1)] = s_.polyX[static_cast<size_t>(i - 1)];
        s_.py[static_cast<size_t>(k_ - 1)] = s_.polyY[static_cast<size_t>(i - 1)];
    }
    if (k_ <= 4) return false;
    // Renumbered edges; an edge shrunk to one corner by a merge is no edge.
    int32_t kept = 0;
    for (int32_t e = 0; e < nEdges_; ++e) {
        Edge g = edge(e);
        g.a = newNumber[static_cast<size_t>(g.a)];
        g.b = newNumber[static_cast<size_t>(g.b)];
        if (g.a != g.b) s_.edges[static_cast<size_t>(kept++)] = pack(g);
    }
    nEdges_ = kept;
    return true;
}

// Duplicate edges and edges crossing a later one go.
void Triangulation::cleanEdges() {
    // Closes the gaps in place and keeps the order. Writing never overtakes reading, so drop still
    // sees the edges from e on unchanged.
    const auto removeIf = [&](auto drop) {
        int32_t m = 0;
        for (int32_t e = 0; e < nEdges_; ++e) {
            if (drop(e)) continue;
            s_.edges[static_cast<size_t>(m++)] = s_.edges[static_cast<size_t>(e)];
        }
        nEdges_ = m;
    };
    // Duplicates: the later one goes.
    for (int32_t e = 0; e < nEdges_; ++e) {
        const Edge g = edge(e);
        removeIf([&](int32_t f) {
            if (f <= e) return false;
            const Edge h = edge(f);
            return (h.a == g.a && h.b == g.b) || (h.a == g.b && h.b == g.a);
        });
    }
    // An edge crossing a later one that shares no corner with it goes.
    for (int32_t e = 0; e < nEdges_;) {
        const Edge g = edge(e);
        bool crosses = false;
        for (int32_t f = e + 1; f < nEdges_ && !crosses; ++f) {
            const Edge h = edge(f);
            if (h.a == g.a || h.a == g.b || h.b == g.a || h.b == g.b) continue;
            crosses = SP_S_S(seg(g.a, g.b), seg(h.a, h.b));
        }
        if (crosses) {
            // e is not advanced, because the next edge has moved into its place. Of two crossing
            // edges the later one stays.
            removeIf([&](int32_t f) { return f == e; });
        } else {
            ++e;
        }
    }
}

// The centroid as point k + 1; the points sorted into the bin grid.
bool Triangulation::binPoints(int32_t& n) {
    double sx = 0.0, sy = 0.0;
    xmax_ = ymax_ = 0.0;
    for (int32_t p = 1; p <= k_; ++p) {
        sx += X(p);
        sy += Y(p);
        xmax_ = std::max(xmax_, X(p));
        ymax_ = std::max(ymax_, Y(p));
    }
    // The mean of the corners goes behind the last of them, so px and py need room for k_ + 1
    // values. It may lie outside a polygon that is not convex.
    s_.px[static_cast<size_t>(k_)] = sx / k_;
    s_.py[static_cast<size_t>(k_)] = sy / k_;
    const int32_t points = k_ + 1;
    // About 10 points to a cell: 250 points give sqrt(25) = 5 divisions. Small sets get one cell.
    ndiv_ = static_cast<int32_t>(std::sqrt(static_cast<float>(points) / 10.0f) + 0.5f);
    ndiv_ = std::clamp(ndiv_, 1, kMaxGrid);
    cellW_ = xmax_ / ndiv_;
    cellH_ = ymax_ / ndiv_;
    // All points on a horizontal or vertical line: the divisions by the cell size below would
    // fail. n = 0 tells the caller so.
    if (std::min(cellW_, cellH_) == 0.0) {
        n = 0;
        return false;
    }
    cellCount_.assign(static_cast<size_t>(ndiv_ * ndiv_), 0);
    cellStart_.assign(static_cast<size_t>(ndiv_ * ndiv_), 0);
    for (int32_t p = 1; p <= points; ++p) {
        // A point at the largest x gives ndiv_ + 1 and is put into the last cell by the minimum.
        const int32_t c = std::min(1 + static_cast<int32_t>(X(p) / cellW_), ndiv_);
        const int32_t r = std::min(1 + static_cast<int32_t>(Y(p) / cellH_), ndiv_);
        s_.column[static_cast<size_t>(p - 1)] = c;
        s_.row[static_cast<size_t>(p - 1)] = r;
        ++cellCount_[static_cast<size_t>((c - 1) * ndiv_ + (r - 1))];
    }
    // Counts of 2, 0 and 3 give the starts 0, 2 and 2.
    for (size_t cell = 1; cell < cellCount_.size(); ++cell) cellStart_[cell] = cellStart_[cell - 1] + cellCount_[cell - 1];
    // A copy moves on as the cells are filled; cellStart_ must stay as it is for collect.
    std::vector<int32_t> fill(cellStart_);
    for (int32_t p = 1; p <= points; ++p) {
        const size_t cell = static_cast<size_t>((s_.column[static_cast<size_t>(p - 1)] - 1) * ndiv_ +
                                                (s_.row[static_cast<size_t>(p - 1)] - 1));
        s_.sorted[static_cast<size_t>(fill[cell]++)] = p;
    }
    // Enough levels for the last block to cover the grid from any cell: 5 divisions give m = 3 and
    // 4 levels, the last widening by 15.
    int32_t m = 1;
    while ((1 << m) - 1 < ndiv_) ++m;
    levels_ = m + 1;
    return true;
}

// From the seed (the point nearest the middle) and its first edge, the
// triangles front by front.
bool Triangulation::grow() {
    const int32_t points = k_ + 1;
    int32_t h = 1;
    double bestD = -1.0;
    for (int32_t p = 1; p <= points; ++p) {
        const double dx = X(p) - xmax_ / 2.0, dy = Y(p) - ymax_ / 2.0, d = dx * dx + dy * dy;
        // The negative start value marks that no distance has been taken yet.
        if (bestD < 0.0 || d < bestD) {
            bestD = d;
            h = p;
        }
    }
    // The first edge: the nearest point whose link to the seed crosses no
    // constraint edge.
    nExcluded_ = 0;
    std::vector<char> refused(static_cast<size_t>(points) + 1, 0);
    int32_t refusedCount = 0, partner = 0;
    for (;;) {
        partner = 0;
        double d0 = -1.0;
        for (int32_t p = 1; p <= points; ++p) {
            if (p == h || refused[static_cast<size_t>(p)]) continue;
            const double dx = X(p) - X(h), dy = Y(p) - Y(h), d = dx * dx + dy * dy;
            if (d0 < 0.0 || d < d0) {
                d0 = d;
                partner = p;
            }
        }
        if (partner == 0) return false;
        // Edges ending in the seed or the partner are left out of the test, as they meet the link
        // at its end.
        if (nEdges_ == 0 || !crossesConstraint(seg(h, partner), h, partner, false, 0, 0)) break;
        refused[static_cast<size_t>(partner)] = 1;
        // There are k_ points besides the seed; once all are refused no first edge exists.
        if (++refusedCount >= k_) return false;
    }
    int32_t t = front(h, partner, -1, true);
    if (t <= 0) return false;
    // Open edges in creation order: each either meets its twin in a later
    // triangle or becomes the next front.
    int32_t lastExcluded = nExcluded_;
    // nTri_ grows while the loop runs, so new triangles are visited as well and the loop ends when
    // no open edge is left.
    for (int32_t at = 1; at <= nTri_; ++at) {
        for (int32_t c = 0; c < 3; ++c) {
            if (slot(at, c) != -1) continue;
            const int32_t p = corner(at, c), q = corner(at, (c + 1) % 3);
            bool linked = false;
            // Edge 0 needs no search, here or in the later triangles: it leads to the parent, or
            // in the first triangle to the side not yet built.
            if (c != 0) {
                for (int32_t u = at + 1; u <= nTri_ && !linked; ++u)
                    for (int32_t d = 1; d < 3; ++d) {
                        // A neighbour runs through the shared edge in the opposite direction, so
                        // the twin of p -> q is q -> p.
                        if (corner(u, d) == q && corner(u, (d + 1) % 3) == p) {
                            slot(at, c) = u;
                            slot(u, d) = at;
                            linked = true;
                            break;
                        }
                    }
            }
            if (linked) continue;
            // The edge is reversed because front builds on the right, where triangle at itself
            // lies for p -> q.
            const int32_t made = front(q, p, at, false);
            if (made < 0) return false;
            slot(at, c) = made;
            lastExcluded = nExcluded_;
        }
    }
    return lastExcluded <= 0;
}

// Keep the triangles whose inner test point lies inside the polygon.
int32_t Triangulation::keepInside(int32_t n) {
    int32_t count = nTri_;
    for (int32_t i = 1; i <= count;) {
        const int32_t a = corner(i, 0), b = corner(i, 1), c = corner(i, 2);
        const auto len = [&](int32_t p, int32_t q) {
            const double dx = X(p) - X(q), dy = Y(p) - Y(q);
            return dx * dx + dy * dy;
        };
        const double ab = len(a, b), bc = len(b, c), ac = len(a, c);
        int32_t s1 = a, s2 = b, opposite = c;
        if (bc > ab && bc > ac) {
            s1 = b, s2 = c, opposite = a;
        } else if (ac > ab) {
            s1 = a, s2 = c, opposite = b;
        }
        // Halfway from the middle of the longest edge to the opposite corner, so inside the
        // triangle and clear of its edges. For (0,0), (4,0), (0,3) the middle is (2,1.5) and the
        // test point (1,0.75).
        const double tx = 0.5 * (0.5 * (X(s1) + X(s2)) + X(opposite));
        const double ty = 0.5 * (0.5 * (Y(s1) + Y(s2)) + Y(opposite));
        if (TLV::INPOLYD(tx, ty, s_.polyX, s_.polyY, n)) {
            ++i;
            continue;
        }
        // The last triangle fills the gap and is tested next, so i stays. The order changes, and
        // the neighbour slots are not moved along: they no longer fit the triangles from here on.
        for (int32_t e = 0; e < 3; ++e) corner(i, e) = corner(count, e);
        --count;
    }
    return count;
}

// A return of 0 with n unchanged means too few corners or no mesh; n is set to 0 when binPoints
// finds no width or height.
int32_t Triangulation::run(std::span<const double> x, std::span<const double> y, int32_t& n) {
    if (n <= 0) return 0;
    placeRing(x, y, n);
    if (!mergeCorners(n)) return 0;
    cleanEdges();
    if (!binPoints(n) || !grow()) return 0;
    return keepInside(n);
}

}  // namespace

// status is set to 0 and stays so: a construction that fails shows as a count of 0. n is first cut
// to the shorter of x and y.
void TRIANGFL(std::span<const double> x, std::span<const double> y, int32_t& n, std::span<int32_t> triangles,
              int32_t maximum, int32_t& count, Scratch& s, int32_t& status) {
    status = 0;
    count = 0;
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (n <= 0) return;
    Triangulation t(s, triangles, maximum);
    count = t.run(x, y, n);
    s.corners = t.corners();
}

}  // namespace TRIANGULATE

namespace TLV {

void FLATOTRI(std::span<const double> x, std::span<const double> y, int32_t& n, std::span<int32_t> triangles,
              int32_t maximum, int32_t& count, std::vector<std::array<double, 2>>& points, int32_t& status) {
    status = 0;
    count = 0;
    points.clear();
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (n <= 0) return;
    AREABOPN("triang", status);
    if (status > 0) {
        CATERR("flatotri");
        return;
    }
    // One more than the corners, for the mean point.
    const size_t m = static_cast<size_t>(n) + 1;
    TRIANGULATE::Scratch s;
    int64_t words[11] = {};
    const auto take = [&](int i, int64_t w) { words[i] = IAREA(w); };
    // The area is measured in 64-bit words, two 32-bit integers to a word, rounded up: 7 integers
    // take 4 words.
    const int64_t intWords = static_cast<int64_t>((m + 1) / 2);
    for (int i = 0; i < 5; ++i) take(i, intWords);
    take(5, static_cast<int64_t>(m));
    for (int i = 6; i < 10; ++i) take(i, static_cast<int64_t>(m));
    const size_t slots = 3 * static_cast<size_t>(std::max(maximum, 0));
    take(10, static_cast<int64_t>((slots + 1) / 2));
    // A 0 marks a request that got no room, so the words are checked before any of them is turned
    // into an array.
    if (!AREA::enoughSpace("TALVERON", 10, status) ||
        std::any_of(std::begin(words), std::end(words), [](int64_t w) { return w == 0; })) {
        if (status == 0) status = 1;
        // Closing has a status of its own, so that it cannot overwrite the one that reports the
        // failure.
        int32_t closing = 0;
        AREABCLS("triang", closing);
        CATERR("flatotri");
        return;
    }
    s.sorted = AREA::elementsAt<int32_t>(words[0], m);
    s.excluded = AREA::elementsAt<int32_t>(words[1], m);
    s.candidates = AREA::elementsAt<int32_t>(words[2], m);
    s.column = AREA::elementsAt<int32_t>(words[3], m);
    s.row = AREA::elementsAt<int32_t>(words[4], m);
    s.edges = AREA::elementsAt<int64_t>(words[5], m);
    s.px = AREA::elementsAt<double>(words[6], m);
    s.py = AREA::elementsAt<double>(words[7], m);
    s.polyX = AREA::elementsAt<double>(words[8], m);
    s.polyY = AREA::elementsAt<double>(words[9], m);
    s.neighbours = AREA::elementsAt<int32_t>(words[10], slots);
    // TRIANGFL may change its count, so it works on a copy and only a 0, a polygon without extent,
    // is passed on.
    int32_t cleaned = n;
    TRIANGULATE::TRIANGFL(x, y, cleaned, triangles, maximum, count, s, status);
    if (cleaned == 0) n = 0;
    if (count > 0) {
        // The points the numbers refer to, back in the caller's coordinates:
        // the cleaned corners, then the centroid.
        double xmin = x[0], ymin = y[0];
        for (int32_t i = 0; i < n; ++i) {
            xmin = std::min(xmin, x[static_cast<size_t>(i)]);
            ymin = std::min(ymin, y[static_cast<size_t>(i)]);
        }
        // Runs up to s.corners inclusive for the mean point, so number p in triangles is points[p
        // - 1]. The copy has to come before AREABCLS, as px and py lie in the area.
        for (int32_t p = 0; p <= s.corners; ++p)
            points.push_back({s.px[static_cast<size_t>(p)] + xmin, s.py[static_cast<size_t>(p)] + ymin});
    }
    int32_t closing = 0;
    AREABCLS("triang", closing);
}

}  // namespace TLV
