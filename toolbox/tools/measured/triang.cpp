/*
 * Builds a triangulation of scattered points that respects given constraint segments, by growing
 * it from one start edge. TRIANG trims the arguments and runs a Triangulator, which shifts the
 * points to the origin, sorts them into a square grid of cells, finds a first triangle and then
 * closes open edges breadth first, giving each the point that sees it under the largest angle.
 * Points and triangles are numbered from 1, and the results go straight into the caller's arrays.
 * On request CONTOURAUSSEN then works on the finished triangles. The settings in TRIANGULATION are
 * read throughout a run.
 */
#include "triang.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "measured_tools.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_progress.h"

namespace TLV {

TriangulationSettings TRIANGULATION;

namespace {

// Assigning a fresh object brings every setting back to its declared default, including one added
// later.
void resetTriangulation() {
    TRIANGULATION = TriangulationSettings{};
}

VELDRA_SUBSYSTEM(triang, resetTriangulation)

constexpr int32_t kMaxCells = 4096;  // 16 million cells at most

// A directed edge as one key.
uint64_t edgeKey(int32_t from, int32_t to) {
    // The direction matters: (1, 2) and (2, 1) give different keys, which lets a triangle find the
    // neighbour that runs along the same edge the other way. Going through uint32_t keeps a
    // negative number from spreading its sign into the upper half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

// The three corners of a triangle, sorted, as one key (corners below 2^21).
uint64_t cornerKey(int32_t a, int32_t b, int32_t c) {
    // Sorting makes the key independent of the starting corner and the turning sense: (5, 2, 9)
    // and (9, 5, 2) both pack 2, 5 and 9 into fields of 21 bits.
    std::array<int32_t, 3> s{a, b, c};
    std::sort(s.begin(), s.end());
    return (static_cast<uint64_t>(s[0]) << 42) | (static_cast<uint64_t>(s[1]) << 21) | static_cast<uint64_t>(s[2]);
}

// A point that could complete the edge being searched: the cosine of the angle under which it sees
// the edge, and the circle through it and the edge's two ends.
struct Candidate {
    int32_t point = 0;
    double cosine = 1.0;
    int32_t position = 0;  // in the candidate list
    double cx = 0.0, cy = 0.0, radius = 0.0;
};

// Whether l comes after r: the smaller cosine (larger angle) first, of
// equal cosines the later candidate.
bool later(const Candidate& l, const Candidate& r) {
    // The standard heap keeps at its front the element that comes after no other. Of the cosines
    // -0.5 and 0.2 that is -0.5, the angle of 120 degrees; between equal cosines position 7 goes
    // ahead of position 3.
    return l.cosine != r.cosine ? l.cosine > r.cosine : l.position < r.position;
}

// One object serves one run. It holds views of the caller's arrays, which have to outlive it, and
// its own shifted coordinates, cell lists and edge tables.
class Triangulator {
  public:
    // Capacities are cut to what the spans really hold: a capacity of 20 with 30 triangle numbers
    // and 27 neighbour numbers becomes 9. Negative values become 0.
    Triangulator(std::span<const int32_t> number, std::span<const double> x, std::span<const double> y, int32_t n,
                 std::span<const int32_t> segments, int32_t nseg, std::span<int32_t> rejected, int32_t rejectedCapacity,
                 std::span<int32_t> triangles, std::span<int32_t> neighbours, int32_t capacity)
        : number_(number), x_(x), y_(y), n_(n), segments_(segments), nseg_(nseg), rejected_(rejected),
          rejectedCapacity_(std::max(0, std::min<int32_t>(rejectedCapacity, static_cast<int32_t>(rejected.size())))),
          tri_(triangles), nb_(neighbours),
          capacity_(std::max(0, std::min({capacity, static_cast<int32_t>(triangles.size() / 3),
                                          static_cast<int32_t>(neighbours.size() / 3)}))) {}

    // Runs the triangulation; false after a message (status 1).
    bool run(int32_t& status);

    std::vector<double> xs, ys;
    int32_t count = 0;
    // Stays 0 unless an edge used up its refusals and had to take a crossing link, so a value
    // above 0 marks an incorrect triangulation.
    int32_t rejectedCount = 0;

  private:
    bool prepare(int32_t& status);
    int32_t nearest(double px, double py, int32_t except, const std::vector<int32_t>& refused) const;
    bool startEdge(int32_t a, int32_t& b, int32_t& status);
    // The third corner of the directed edge (a, b): 0 for a boundary edge,
    // -1 after a message.
    int32_t thirdCorner(int32_t a, int32_t b, int32_t& status);
    void rank(int32_t a, int32_t b, const std::vector<int32_t>& cand, std::vector<Candidate>& ranked) const;
    void clearRefused();
    bool crossesConstraint(double ax, double ay, double bx, double by, int32_t exceptA, int32_t exceptB) const;
    bool linkCrosses(int32_t a, int32_t b, int32_t c);
    void indexSegments();
    // The column and row of a shifted coordinate (clamped to the grid).
    int32_t column(double x) const { return std::clamp(1 + static_cast<int32_t>(x / dx_), 1, ng_); }
    int32_t row(double y) const { return std::clamp(1 + static_cast<int32_t>(y / dy_), 1, ng_); }
    bool addTriangle(int32_t current, int32_t edge, int32_t a, int32_t b, int32_t c, int32_t& status);
    void table(int32_t& status) const;
    void fail(int32_t number, int32_t& status) const;

    // Both arrays hold three numbers a triangle; corner 1 of triangle 2 is element 3.
    int32_t& corner(int32_t t, int32_t k) { return tri_[static_cast<size_t>(3 * (t - 1) + k - 1)]; }
    // The neighbour across edge k, which runs from corner k to corner k % 3 + 1: a triangle
    // number, -1 while the edge is open, 0 on the boundary.
    int32_t& next(int32_t t, int32_t k) { return nb_[static_cast<size_t>(3 * (t - 1) + k - 1)]; }
    int32_t cellColumn(int32_t p) const {
        // The point with the largest x would fall one column too far: with a maximum of 100 and
        // four columns of 25, x = 100 gives 5 and is put back to 4. Shifted coordinates are not
        // negative, so no lower limit is needed.
        return std::min(1 + static_cast<int32_t>(xs[static_cast<size_t>(p - 1)] / dx_), ng_);
    }
    int32_t cellRow(int32_t p) const {
        return std::min(1 + static_cast<int32_t>(ys[static_cast<size_t>(p - 1)] / dy_), ng_);
    }

    std::span<const int32_t> number_;
    std::span<const double> x_, y_;
    int32_t n_;
    std::span<const int32_t> segments_;
    int32_t nseg_;
    std::span<int32_t> rejected_;
    int32_t rejectedCapacity_;
    std::span<int32_t> tri_, nb_;
    int32_t capacity_;

    double maxX_ = 0.0, maxY_ = 0.0, dx_ = 1.0, dy_ = 1.0;
    int32_t ng_ = 1, levels_ = 1;
    std::vector<int32_t> cellStart_, bucket_;
    std::vector<int32_t> refused_;  // refusals of the edge searched now
    // Mirrors refused_ by point number so that rank can skip a point without searching the list;
    // both have to be changed together during a search for a third corner.
    std::vector<uint8_t> refusedFlag_;
    std::vector<int32_t> segmentStart_, segmentCells_;  // segments by cell
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    // Candidate and ranking storage is kept between edges to avoid a new allocation for each
    // search.
    std::vector<int32_t> candidates_;
    std::vector<Candidate> ranked_;
    // Edges 2 and 3 of every triangle by their directed corners, in
    // triangle order; the first triangle of every corner set.
    std::unordered_map<uint64_t, std::vector<std::pair<int32_t, int32_t>>> edges_;
    std::unordered_map<uint64_t, int32_t> corners_;
};

void Triangulator::fail(int32_t message, int32_t& status) const {
    if (TRIANGULATION.draw) GRASTP();
    CATMESS("ORVANTIE", message, CatValues{}, status);
    // Callers return false after this, so status is made positive whatever the message layer left
    // in it.
    status = 1;
}

// The common end of runs that cannot go on: the points are listed in the caller's own coordinates
// and numbers, then ORVANTIE 220 follows.
void Triangulator::table(int32_t& status) const {
    if (TRIANGULATION.draw) GRASTP();
    int32_t smallest = 0;
    for (int32_t k = 0; k < n_; ++k) smallest = std::min(smallest, number_[static_cast<size_t>(k)]);
    if (smallest < 0)
        CONSOLE::writeLine(english() ? "Hint: negative indices are related to points in .con/.cin"
                                     : "Hinweis: negative Indizes deuten auf Punkte in .con/.cin");
    CONSOLE::writeLine(" Ind.      X           Y");
    for (int32_t k = 0; k < n_; ++k) {
        char line[64];
        // Very large coordinates make the text longer than the buffer; snprintf then cuts it at 63
        // characters instead of writing past the end.
        std::snprintf(line, sizeof line, "%6d%12.3f%12.3f", number_[static_cast<size_t>(k)],
                      x_[static_cast<size_t>(k)], y_[static_cast<size_t>(k)]);
        CONSOLE::writeLine(line);
    }
    fail(220, status);
}

bool Triangulator::prepare(int32_t& status) {
    double minX = 1e38, minY = 1e38;
    for (int32_t k = 0; k < n_; ++k) {
        minX = std::min(minX, x_[static_cast<size_t>(k)]);
        minY = std::min(minY, y_[static_cast<size_t>(k)]);
    }
    xs.resize(static_cast<size_t>(n_));
    ys.resize(static_cast<size_t>(n_));
    maxX_ = -1e38;
    maxY_ = -1e38;
    for (size_t k = 0; k < static_cast<size_t>(n_); ++k) {
        // Shifting the smallest coordinates to 0 lets a plain division give the cell and keeps the
        // products of the geometry tests small.
        xs[k] = x_[k] - minX;
        ys[k] = y_[k] - minY;
        maxX_ = std::max(maxX_, xs[k]);
        maxY_ = std::max(maxY_, ys[k]);
    }
    // Points on one vertical or horizontal line span no triangle. They have to be turned away
    // here, since dx_ or dy_ would become 0 and is divided by below.
    if (n_ < 2 || maxX_ == 0.0 || maxY_ == 0.0) {
        table(status);
        return false;
    }
    const int32_t cells = TRIANGULATION.cellLimit > 0 ? std::min(TRIANGULATION.cellLimit, kMaxCells) : kMaxCells;
    // Aims at about ten points a cell: 1000 points give sqrt(100) = 10, a grid of 10 by 10, and 30
    // points give 2 by 2. For very few points the root rounds to 0 and is raised to 1.
    ng_ = std::clamp(static_cast<int32_t>(std::lround(std::sqrt(static_cast<float>(n_) / 10.0f))), 1, cells);
    // levels_ becomes the smallest number with 2^levels_ - 1 at least ng_, so that the last window
    // of thirdCorner covers the whole grid. For ng_ = 10 it is 4, and that window is widened by 31
    // cells.
    levels_ = 1;
    while ((1 << levels_) - 1 < ng_) ++levels_;
    dx_ = maxX_ / ng_;
    dy_ = maxY_ / ng_;
    // Cells column by column from the left, rows from the bottom.
    std::vector<int32_t> counts(static_cast<size_t>(ng_ * ng_ + 1), 0);
    std::vector<int32_t> cellOf(static_cast<size_t>(n_));
    for (int32_t p = 1; p <= n_; ++p) {
        const int32_t c = (cellColumn(p) - 1) * ng_ + cellRow(p) - 1;
        cellOf[static_cast<size_t>(p - 1)] = c;
        // Counting one place higher lets the running sum below give the start of each cell: the
        // counts 2, 0 and 3 become the starts 0, 2, 2 and the end 5.
        ++counts[static_cast<size_t>(c + 1)];
    }
    for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
    cellStart_ = counts;
    bucket_.assign(static_cast<size_t>(n_), 0);
    refusedFlag_.assign(static_cast<size_t>(n_) + 1, 0);
    // The segments use the same grid as the points, so the shifted coordinates, ng_, dx_ and dy_
    // have to be set before this call.
    indexSegments();
    // Filling moves the starts forward, so it works on a copy and cellStart_ stays intact. Within
    // a cell the points keep rising numbers.
    std::vector<int32_t> fill(counts.begin(), counts.end() - 1);
    for (int32_t p = 1; p <= n_; ++p)
        bucket_[static_cast<size_t>(fill[static_cast<size_t>(cellOf[static_cast<size_t>(p - 1)])]++)] = p;
    return true;
}

// Tries all the points, which is affordable because just the start edge needs it. Equal distances
// go to the lower number, an except of 0 leaves nobody out, and 0 comes back when no point is
// left.
int32_t Triangulator::nearest(double px, double py, int32_t except, const std::vector<int32_t>& refused) const {
    int32_t best = 0;
    double bestD = 0.0;
    for (int32_t p = 1; p <= n_; ++p) {
        if (p == except || std::find(refused.begin(), refused.end(), p) != refused.end()) continue;
        const double ex = xs[static_cast<size_t>(p - 1)] - px, ey = ys[static_cast<size_t>(p - 1)] - py;
        const double d = ex * ex + ey * ey;
        if (best == 0 || d < bestD) {
            best = p;
            bestD = d;
        }
    }
    return best;
}

// Tests a start edge against the whole segment list. Segments that share an end with the link are
// left out, as are those whose end numbers lie outside 1 to n_.
bool Triangulator::crossesConstraint(double ax, double ay, double bx, double by, int32_t exceptA,
                                     int32_t exceptB) const {
    const Segment link{ax, ay, bx, by};
    for (int32_t s = 0; s < nseg_; ++s) {
        const int32_t p = segments_[static_cast<size_t>(2 * s)], q = segments_[static_cast<size_t>(2 * s + 1)];
        if (p < 1 || q < 1 || p > n_ || q > n_) continue;
        if (p == exceptA || q == exceptA || p == exceptB || q == exceptB) continue;
        const Segment seg{xs[static_cast<size_t>(p - 1)], ys[static_cast<size_t>(p - 1)],
                          xs[static_cast<size_t>(q - 1)], ys[static_cast<size_t>(q - 1)]};
        if (SP_S_S(link, seg)) return true;
    }
    return false;
}

bool Triangulator::linkCrosses(int32_t a, int32_t b, int32_t c) {
    // The link from the middle of the edge to the candidate; segments that
    // end at the candidate and the edge itself take no part. Only the
    // segments listed in the cells of the link's box can cross it.
    const double mx = 0.5 * (xs[static_cast<size_t>(a - 1)] + xs[static_cast<size_t>(b - 1)]);
    const double my = 0.5 * (ys[static_cast<size_t>(a - 1)] + ys[static_cast<size_t>(b - 1)]);
    const Segment link{mx, my, xs[static_cast<size_t>(c - 1)], ys[static_cast<size_t>(c - 1)]};
    // A new stamp makes all earlier marks stale without clearing seen_, so a segment listed in
    // several cells is tested once for each link.
    ++stamp_;
    const int32_t c1 = column(std::min(link[0], link[2])), c2 = column(std::max(link[0], link[2]));
    const int32_t r1 = row(std::min(link[1], link[3])), r2 = row(std::max(link[1], link[3]));
    for (int32_t col = c1; col <= c2; ++col)
        for (int32_t rw = r1; rw <= r2; ++rw) {
            const size_t cell = static_cast<size_t>((col - 1) * ng_ + rw - 1);
            for (int32_t k = segmentStart_[cell]; k < segmentStart_[cell + 1]; ++k) {
                const int32_t s = segmentCells_[static_cast<size_t>(k)];
                if (seen_[static_cast<size_t>(s)] == stamp_) continue;
                seen_[static_cast<size_t>(s)] = stamp_;
                const int32_t p = segments_[static_cast<size_t>(2 * s)], q = segments_[static_cast<size_t>(2 * s + 1)];
                if (p == c || q == c) continue;
                // Only the edge itself is left out here; a segment that shares just one end with
                // it is still tested.
                if ((p == a && q == b) || (p == b && q == a)) continue;
                const Segment seg{xs[static_cast<size_t>(p - 1)], ys[static_cast<size_t>(p - 1)],
                                  xs[static_cast<size_t>(q - 1)], ys[static_cast<size_t>(q - 1)]};
                if (SP_S_S(link, seg)) return true;
            }
        }
    return false;
}

void Triangulator::indexSegments() {
    // Every usable segment in each cell its box touches.
    std::vector<int32_t> counts(static_cast<size_t>(ng_ * ng_ + 1), 0);
    // Counting and filling go through the same walk, so the space reserved for a cell fits exactly
    // what is put there.
    auto each = [&](auto&& f) {
        for (int32_t s = 0; s < nseg_; ++s) {
            const int32_t p = segments_[static_cast<size_t>(2 * s)], q = segments_[static_cast<size_t>(2 * s + 1)];
            if (p < 1 || q < 1 || p > n_ || q > n_) continue;
            const double x1 = xs[static_cast<size_t>(p - 1)], x2 = xs[static_cast<size_t>(q - 1)];
            const double y1 = ys[static_cast<size_t>(p - 1)], y2 = ys[static_cast<size_t>(q - 1)];
            for (int32_t col = column(std::min(x1, x2)); col <= column(std::max(x1, x2)); ++col)
                for (int32_t rw = row(std::min(y1, y2)); rw <= row(std::max(y1, y2)); ++rw)
                    f(static_cast<size_t>((col - 1) * ng_ + rw - 1), s);
        }
    };
    each([&](size_t cell, int32_t) { ++counts[cell + 1]; });
    for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    // The copy has to be made before the second walk, which moves the entries of counts forward.
    segmentStart_ = counts;
    segmentCells_.assign(static_cast<size_t>(counts.back()), 0);
    each([&](size_t cell, int32_t s) { segmentCells_[static_cast<size_t>(counts[cell]++)] = s; });
    // stamp_ is raised before it is used, so its first value is 1 and a mark of 0 means not seen.
    seen_.assign(static_cast<size_t>(nseg_), 0);
}

// Takes the nearest point whose link to a crosses no constraint. When every point has been
// refused, or the refusals reach their limit, it falls back on the first one refused, the nearest
// of all, although that link crosses a constraint.
bool Triangulator::startEdge(int32_t a, int32_t& b, int32_t& status) {
    clearRefused();
    while (true) {
        b = nearest(xs[static_cast<size_t>(a - 1)], ys[static_cast<size_t>(a - 1)], a, refused_);
        if (b == 0) {
            if (!refused_.empty()) {
                b = refused_.front();
                return true;
            }
            table(status);
            return false;
        }
        if (!crossesConstraint(xs[static_cast<size_t>(a - 1)], ys[static_cast<size_t>(a - 1)],
                               xs[static_cast<size_t>(b - 1)], ys[static_cast<size_t>(b - 1)], a, b))
            return true;
        refused_.push_back(b);
        if (static_cast<int32_t>(refused_.size()) >= rejectedCapacity_) {
            b = refused_.front();
            return true;
        }
    }
}

// Orders the usable candidates of the edge so that the largest angle comes first. By the Delaunay
// rule the circle through that point and the edge holds no other candidate on this side.
void Triangulator::rank(int32_t a, int32_t b, const std::vector<int32_t>& cand, std::vector<Candidate>& ranked) const {
    const double ax = xs[static_cast<size_t>(a - 1)], ay = ys[static_cast<size_t>(a - 1)];
    const double bx = xs[static_cast<size_t>(b - 1)], by = ys[static_cast<size_t>(b - 1)];
    ranked.clear();
    for (size_t k = 0; k < cand.size(); ++k) {
        const int32_t c = cand[k];
        if (refusedFlag_[static_cast<size_t>(c)]) continue;
        const double cx = xs[static_cast<size_t>(c - 1)], cy = ys[static_cast<size_t>(c - 1)];
        // The shear of determinant 1 breaks the ties of points on one circle.
        double ux = cx - ax, uy = cy - ay, vx = cx - bx, vy = cy - by;
        ux += 0.0011 * uy;
        // This line has to use the ux just changed. Only then is the matrix (1, 0.0011), (0.0017,
        // 1 + 0.0011 * 0.0017) of determinant 1, which keeps areas and the sides of the edge as
        // they are.
        uy += 0.0017 * ux;
        vx += 0.0011 * vy;
        vy += 0.0017 * vx;
        const double cross = vx * uy - ux * vy;
        // cross is twice the area of the triangle and positive for a point to the right of the
        // direction from a to b. Points on the left or nearly in line are dropped, which also
        // keeps the divisions below away from 0.
        if (cross <= 1e-5) continue;
        const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
        Candidate r;
        r.point = c;
        r.cosine = (ux * vx + uy * vy) / std::sqrt(uu * vv);
        r.position = static_cast<int32_t>(k);
        // The centre of the circle, relative to the candidate. Leaving the shear aside, a = (0,
        // 0), b = (4, 0) and c = (0, -4) give cross 16, uu 16 and vv 32, so tx = ty = 2: centre
        // (2, -2), radius 2.83.
        const double tx = 0.5 * (vy * uu - uy * vv) / cross, ty = 0.5 * (ux * vv - vx * uu) / cross;
        r.cx = cx + tx;
        r.cy = cy + ty;
        r.radius = std::sqrt(tx * tx + ty * ty);
        ranked.push_back(r);
    }
    // A heap in the order in which a search for the largest angle would
    // pick them, each time without those refused before.
    std::make_heap(ranked.begin(), ranked.end(), later);
}

void Triangulator::clearRefused() {
    // Clearing just the flags of the listed points costs no pass over all of them, but has to
    // happen before the list is emptied.
    for (int32_t p : refused_) refusedFlag_[static_cast<size_t>(p)] = 0;
    refused_.clear();
}

// Searches a window of cells around the edge and widens it step by step. A point is accepted when
// its circle lies inside the window, so that no point outside could do better, and its link
// crosses no constraint.
int32_t Triangulator::thirdCorner(int32_t a, int32_t b, int32_t& status) {
    clearRefused();
    const int32_t ca = cellColumn(a), cb = cellColumn(b), ra = cellRow(a), rb = cellRow(b);
    int32_t firstChoice = 0;
    std::vector<int32_t>& cand = candidates_;
    std::vector<Candidate>& ranked = ranked_;
    for (int32_t level = 0; level <= levels_; ++level) {
        const bool last = level == levels_;
        // The window grows by 1, 3, 7, 15 and more cells on each side of the edge's own cells.
        const int32_t widen = (1 << (level + 1)) - 1;
        const int32_t c1 = std::max(1, std::min(ca, cb) - widen), c2 = std::min(ng_, std::max(ca, cb) + widen);
        const int32_t r1 = std::max(1, std::min(ra, rb) - widen), r2 = std::min(ng_, std::max(ra, rb) + widen);
        // Beyond the grid's own edges lie no points: a window that reaches
        // one needs no guard on that side.
        const double left = c1 == 1 ? -1e300 : 0.005 + dx_ * (c1 - 1);
        // On an inner side the limit is drawn in by 0.005: a window ending at column 3 of 4, each
        // 25 wide, has its right limit at 74.995.
        const double right = c2 == ng_ ? 1e300 : dx_ * c2 - 0.005;
        const double bottom = r1 == 1 ? -1e300 : 0.005 + dy_ * (r1 - 1);
        const double top = r2 == ng_ ? 1e300 : dy_ * r2 - 0.005;
        cand.clear();
        const double ax = xs[static_cast<size_t>(a - 1)], ay = ys[static_cast<size_t>(a - 1)];
        const double bx = xs[static_cast<size_t>(b - 1)], by = ys[static_cast<size_t>(b - 1)];
        for (int32_t col = c1; col <= c2; ++col)
            for (int32_t row = r1; row <= r2; ++row) {
                const size_t cell = static_cast<size_t>((col - 1) * ng_ + row - 1);
                for (int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    const int32_t p = bucket_[static_cast<size_t>(k)];
                    if (p == a || p == b) continue;
                    const double px = xs[static_cast<size_t>(p - 1)], py = ys[static_cast<size_t>(p - 1)];
                    const double da = (px - ax) * (px - ax) + (py - ay) * (py - ay);
                    const double db = (px - bx) * (px - bx) + (py - by) * (py - by);
                    // Points closer than about 0.003 count as the same place and end the run with
                    // both their numbers, because no proper triangle can be formed with them.
                    if (da < 1e-5 || db < 1e-5) {
                        if (TRIANGULATION.draw) GRASTP();
                        CATMESS("ORVANTIE", 210,
                                CatValues{}
                                    .i(number_[static_cast<size_t>(p - 1)])
                                    .i(number_[static_cast<size_t>((da < 1e-5 ? a : b) - 1)]),
                                status);
                        status = 1;
                        return -1;
                    }
                    cand.push_back(p);
                }
            }
        // With four candidates or fewer the window is widened at once; the last window has to
        // decide with what it holds.
        if (cand.size() <= 4 && !last) continue;
        rank(a, b, cand, ranked);
        // Fixed from the first refusal on: it keeps the candidate with the largest angle, for use
        // if the refusals run out.
        if (refused_.empty()) firstChoice = ranked.empty() ? 0 : ranked.front().point;
        while (true) {
            const Candidate* best = ranked.empty() ? nullptr : &ranked.front();
            if (!last && (best == nullptr || best->cx + best->radius > right || best->cx - best->radius < left ||
                          best->cy + best->radius > top || best->cy - best->radius < bottom))
                break;  // a point outside the window could lie inside the circle
            // In the last window no candidate at all means that nothing lies on this side, so the
            // edge belongs to the boundary.
            if (best == nullptr) return 0;
            if (!linkCrosses(a, b, best->point)) {
                // Refusals that ended in a point honouring every constraint
                // leave the triangulation correct.
                return best->point;
            }
            // The number is copied out first, since pop_heap moves the elements that best points
            // into.
            const int32_t refused = best->point;
            refused_.push_back(refused);
            refusedFlag_[static_cast<size_t>(refused)] = 1;
            std::pop_heap(ranked.begin(), ranked.end(), later);
            ranked.pop_back();
            if (TRIANGULATION.draw && static_cast<int32_t>(refused_.size()) < rejectedCapacity_) {
                const double mx = x_[static_cast<size_t>(refused - 1)], my = y_[static_cast<size_t>(refused - 1)];
                GRAFCT(std::span<const double>(&mx, 1), std::span<const double>(&my, 1), 1, 0, 1, 2);
            }
            if (static_cast<int32_t>(refused_.size()) >= rejectedCapacity_) {
                // The first choice is taken although it crosses a constraint:
                // the triangulation is incorrect, the refusals are reported.
                rejectedCount = static_cast<int32_t>(std::min(refused_.size(), rejected_.size()));
                std::copy_n(refused_.begin(), rejectedCount, rejected_.begin());
                return firstChoice;
            }
        }
    }
    return 0;
}

// Either appends the triangle or, when the same three corners exist already, joins the current
// edge to that one. A current of 0 marks the start triangle, which has nothing to join.
bool Triangulator::addTriangle(int32_t current, int32_t edge, int32_t a, int32_t b, int32_t c, int32_t& status) {
    const uint64_t key = cornerKey(a, b, c);
    if (current > 0) {
        int32_t same = 0;
        // The setting scan chooses a search through all triangles instead of the table of corner
        // sets; both yield the first triangle with these corners.
        if (TRIANGULATION.scan) {
            for (int32_t s = 1; s <= count && same == 0; ++s)
                if (cornerKey(corner(s, 1), corner(s, 2), corner(s, 3)) == key) same = s;
        } else {
            const auto found = corners_.find(key);
            if (found != corners_.end()) same = found->second;
        }
        if (same != 0) {
            next(current, edge) = same;
            next(same, 1) = current;
            return true;
        }
    }
    // A plane triangulation of n points has fewer than 2n triangles. Passing 3n therefore shows
    // that triangles overlap, and stops growth that might not end.
    if (count + 1 > 3 * n_) {
        table(status);
        return false;
    }
    if (count + 1 > capacity_) {
        if (TRIANGULATION.draw) GRASTP();
        // A triangle takes 24 bytes, three corners and three neighbours of 4 bytes each. The
        // shortage is rounded up to kilobytes, so one missing triangle reports (24 + 1023) / 1024
        // = 1.
        const int64_t missing = (static_cast<int64_t>(count + 1 - capacity_) * 24 + 1023) / 1024;
        CATMESS("ORVANTIE", 10, CatValues{}.i(static_cast<int32_t>(std::min<int64_t>(missing, 99999))), status);
        status = 1;
        return false;
    }
    ++count;
    corner(count, 1) = a;
    corner(count, 2) = b;
    corner(count, 3) = c;
    // The edge the triangle grew from is its edge 1 and is linked at once; in the start triangle
    // it stays open like the other two.
    next(count, 1) = current > 0 ? current : -1;
    next(count, 2) = -1;
    next(count, 3) = -1;
    if (current > 0) next(current, edge) = count;
    corners_.emplace(key, count);
    // Edges 2 and 3 are entered for later triangles to find; edge 1 of a grown triangle already
    // has its neighbour.
    edges_[edgeKey(b, c)].push_back({count, 2});
    edges_[edgeKey(c, a)].push_back({count, 3});
    if (TRIANGULATION.draw) {
        const std::array<double, 4> px{x_[static_cast<size_t>(a - 1)], x_[static_cast<size_t>(b - 1)],
                                       x_[static_cast<size_t>(c - 1)], x_[static_cast<size_t>(a - 1)]};
        const std::array<double, 4> py{y_[static_cast<size_t>(a - 1)], y_[static_cast<size_t>(b - 1)],
                                       y_[static_cast<size_t>(c - 1)], y_[static_cast<size_t>(a - 1)]};
        GRAFCT(px, py, 4, 1, 0, 1);
    } else {
        // Progress counts 50 for every n_ triangles, since about twice as many triangles as points
        // can be expected.
        GEOWORK("Triangulation", 0.1f + static_cast<float>(static_cast<int64_t>(count) * 50 / n_));
    }
    return true;
}

bool Triangulator::run(int32_t& status) {
    if (!prepare(status)) return false;
    if (!TRIANGULATION.draw) GEOWORK("Triangulation", 0.0f);
    // Start edge: from the point nearest the centre, else from the point
    // nearest the lower right corner.
    for (int32_t start = 1; start <= 2 && count == 0; ++start) {
        const int32_t a = start == 1 ? nearest(maxX_ / 2.0, maxY_ / 2.0, 0, {}) : nearest(maxX_, 0.0, 0, {});
        int32_t b = 0;
        if (!startEdge(a, b, status)) return false;
        // The edge in both directions: a start edge on the hull has its
        // points on one side only.
        for (const auto& [p, q] : {std::pair(a, b), std::pair(b, a)}) {
            const int32_t c = thirdCorner(p, q, status);
            if (c < 0) return false;
            if (c > 0) {
                // One triangle is enough to start from. The other side of its first edge is still
                // open and is searched in the loop below.
                if (!addTriangle(0, 0, p, q, c, status)) return false;
                break;
            }
        }
    }
    if (count == 0) {
        CONSOLE::writeFree("         0         0         2");
        table(status);
        return false;
    }
    // Open edges, breadth first.
    for (int32_t t = 1; t <= count; ++t) {
        for (int32_t k = 1; k <= 3; ++k) {
            if (next(t, k) != -1) continue;
            const int32_t p = corner(t, k), q = corner(t, k % 3 + 1);
            // Before searching for a new point, look for a later triangle that already has this
            // edge. Earlier triangles need no look, since all three of their edges are settled.
            if (k >= 2 && t < count && TRIANGULATION.scan) {
                bool linked = false;
                for (int32_t s = t + 1; s <= count && !linked; ++s)
                    for (int32_t e = 2; e <= 3; ++e)
                        if (corner(s, e) == q && corner(s, e % 3 + 1) == p) {
                            next(t, k) = s;
                            next(s, e) = t;
                            linked = true;
                            break;
                        }
                if (linked) continue;
            } else if (k >= 2 && t < count) {
                // A neighbour with the same turning sense runs along the shared edge backwards:
                // the edge from 2 to 3 meets one from 3 to 2.
                const auto found = edges_.find(edgeKey(q, p));
                bool linked = false;
                if (found != edges_.end())
                    for (const auto& [s, e] : found->second)
                        if (s > t) {
                            next(t, k) = s;
                            next(s, e) = t;
                            linked = true;
                            break;
                        }
                if (linked) continue;
            }
            // Candidates are taken on the right of the given direction, where this triangle's own
            // third corner lies. Turning the edge round searches the other side.
            const int32_t c = thirdCorner(q, p, status);
            if (c < 0) return false;
            if (c == 0) {
                next(t, k) = 0;
                continue;
            }
            // The corners begin with q and p, so the shared edge becomes edge 1 of the new
            // triangle, as addTriangle expects.
            if (!addTriangle(t, k, q, p, c, status)) return false;
        }
    }
    if (TRIANGULATION.draw) {
        if (rejectedCount != 0)
            GRALEG(english() ? "Triangulation incorrect" : "Triangulation unvollst\xE4ndig");
    } else {
        GEOWORK("Triangulation", 100.0f);
    }
    return true;
}

}  // namespace

// Gives TURN's value, or 0 when it is negligible for the lengths involved. With both arms 1000
// long, anything up to 1e-10 * 1000 * 1000 = 0.0001 counts as in line.
double orientation(double ax, double ay, double bx, double by, double cx, double cy) {
    const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay;
    const double area = TURN(ax, ay, bx, by, cx, cy);
    const double scale = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
    return std::abs(area) <= 1e-10 * scale ? 0.0 : area;
}

// Tells whether two segments cut through each other. Comparing their boxes first settles distant
// pairs without the four orientations.
bool SP_S_S(const Segment& a, const Segment& b) {
    if (std::max(a[0], a[2]) < std::min(b[0], b[2]) || std::max(b[0], b[2]) < std::min(a[0], a[2]) ||
        std::max(a[1], a[3]) < std::min(b[1], b[3]) || std::max(b[1], b[3]) < std::min(a[1], a[3]))
        return false;
    const double o1 = orientation(a[0], a[1], a[2], a[3], b[0], b[1]);
    const double o2 = orientation(a[0], a[1], a[2], a[3], b[2], b[3]);
    const double o3 = orientation(b[0], b[1], b[2], b[3], a[0], a[1]);
    const double o4 = orientation(b[0], b[1], b[2], b[3], a[2], a[3]);
    // Each segment must have the other's ends strictly on opposite sides, so touching or lying in
    // line is no crossing: (0, 0)-(2, 2) crosses (0, 2)-(2, 0), but not (1, 1)-(2, 0).
    return ((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) && ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0));
}

// Tells whether a point lies on a segment, from its parameter along it: 0 at the first end, 1 at
// the second, both ends included.
bool SCHNITTPKT(double x1, double y1, double x2, double y2, double px, double py) {
    double c = 0.0;
    if (x1 != x2 && y1 != y2) {
        c = (px - x1) / (x2 - x1);
        // On a slanted segment x and y must give the same parameter. For (0, 0)-(10, 10) the point
        // (5, 5.001) gives 0.5 and 0.5001 and is refused.
        if (std::abs(c - (py - y1) / (y2 - y1)) > 1e-5) return false;
    } else if (x1 != x2) {
        // Along an axis the tolerance is a distance instead: a point less than 0.1 off the line
        // still counts as on it.
        if (std::abs(py - y1) >= 0.1) return false;
        c = (px - x1) / (x2 - x1);
    } else {
        if (std::abs(px - x1) >= 0.1) return false;
        if (y1 == y2) return false;  // no segment: no parameter
        c = (py - y1) / (y2 - y1);
    }
    return c >= 0.0 && c <= 1.0;
}

void TRIANG(TriangArguments& a, int32_t& status) {
    status = 0;
    a.newOuterContour = false;
    a.triangleCount = 0;
    a.rejectedCount = 0;
    // n and the number of segments are cut to what the shortest array holds, so no later loop
    // reads beyond the input.
    const int32_t n = std::max(0, std::min({a.n, static_cast<int32_t>(a.x.size()), static_cast<int32_t>(a.y.size()),
                                            static_cast<int32_t>(a.pointNumbers.size())}));
    const int32_t nseg = std::max(0, std::min(a.nseg, static_cast<int32_t>(a.segments.size() / 2)));
    Triangulator t(a.pointNumbers, a.x, a.y, n, a.segments, nseg, a.rejected, a.rejectedCapacity, a.triangles,
                   a.neighbours, a.triangleCapacity);
    const bool done = t.run(status);
    // The counts are handed over before the result is tested, so after a failure the caller still
    // sees how far the run came.
    a.triangleCount = t.count;
    a.rejectedCount = t.rejectedCount;
    if (!done) {
        CATERR("triang");
        return;
    }
    if (!TRIANGULATION.outerContour) return;
    // The shifted coordinates belong to t, so the contour has to be worked out while t still
    // exists.
    ContourAussenArguments outer{.name = a.name,
                                 .triangles = a.triangles,
                                 .neighbours = a.neighbours,
                                 .triangleCount = a.triangleCount,
                                 .x = a.x,
                                 .y = a.y,
                                 .xShifted = t.xs,
                                 .yShifted = t.ys,
                                 .n = n,
                                 .rejectionLimit = a.rejectedCapacity,
                                 .listing = 0};
    CONTOURAUSSEN(outer, status);
    a.newOuterContour = outer.newOuterContour;
    if (status > 0) CATERR("triang");
}

}  // namespace TLV
