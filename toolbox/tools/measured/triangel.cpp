/*
 * Builds the triangle list of a measured point set, saves it with its contours and lines, and
 * hands it to the view. TRIANGEL wraps the call record in a Run, which triangulates each outer
 * contour separately if the contour list starts with a positive header, and otherwise all points
 * in one pass. Both ways gather points in local_ and constraint segments in seg_, call
 * triangulate() and turn local corners into point numbers. files() saves those numbers, so it must
 * come before toIndices() replaces them by array positions, which bounds() and the usable flags
 * need.
 */
#include "triangel.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/formats/lake_files_layout.h"
#include "toolbox/compose/mappage.h"
#include "measured_tools.h"
#include "foundation/base/safefile.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "triang.h"
#include "triangel_view.h"
#include "foundation/base/utilit90.h"

namespace TLV {

namespace {

constexpr std::string_view kRoutine = "triangel";

// Gives the message, forces status to 1 and returns false, so that a caller can report and leave
// in one statement. Messages 10 and 70 are the ones that carry the value.
bool failWith(int32_t number, int32_t value, int32_t& status) {
    CatValues v;
    if (number == 10 || number == 70) v.i(value);
    CATMESS("ORVANTIE", number, v, status);
    status = 1;
    CATERR(kRoutine);
    return false;
}

// The test point of a triangle for the blanking: halfway between the
// corner opposite the longest side and that side's middle.
void testPoint(double x1, double y1, double x2, double y2, double x3, double y3, double& px, double& py) {
    // The squares suffice for comparing the sides and spare the roots. For (0, 0), (4, 0), (0, 3)
    // they are a = 25, b = 16, c = 9, so the test point is (1, 0.75).
    const double a = (x2 - x3) * (x2 - x3) + (y2 - y3) * (y2 - y3);  // |P2P3|^2
    const double b = (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);  // |P1P2|^2
    const double c = (x1 - x3) * (x1 - x3) + (y1 - y3) * (y1 - y3);  // |P1P3|^2
    // If a is not strictly the longest, then the longer of b and c is at least as long, so the
    // remaining comparison also settles ties.
    if (a > b && a > c) {
        px = 0.5 * (x1 + 0.5 * (x2 + x3));
        py = 0.5 * (y1 + 0.5 * (y2 + y3));
    } else if (c > b) {
        px = 0.5 * (x2 + 0.5 * (x1 + x3));
        py = 0.5 * (y2 + 0.5 * (y1 + y3));
    } else {
        px = 0.5 * (x3 + 0.5 * (x1 + x2));
        py = 0.5 * (y3 + 0.5 * (y1 + y2));
    }
}

// The triangle list of one run.
struct Mesh {
    // Three entries per triangle, counted from 1: corner(2, 3) is tri[5]. The spans refer to the
    // caller's lists, so each change here is a change there.
    std::span<int32_t> tri, nb;
    int32_t& corner(int32_t t, int32_t k) const { return tri[static_cast<size_t>(3 * (t - 1) + k - 1)]; }
    int32_t& next(int32_t t, int32_t k) const { return nb[static_cast<size_t>(3 * (t - 1) + k - 1)]; }
    // Removes triangle t of the list of `last` triangles: the last one moves
    // into its slot; the neighbour entries of the triangles from `first` on
    // follow (t becomes 0, last becomes t).
    void remove(int32_t t, int32_t& last, int32_t first) const {
        // Also right for t == last: the triangle is copied onto itself and then falls off the end.
        for (int32_t k = 1; k <= 3; ++k) {
            corner(t, k) = corner(last, k);
            next(t, k) = next(last, k);
        }
        // One pass does both replacements: with t = 2 and last = 5 an entry 2 becomes 0 and an
        // entry 5 becomes 2. In two passes, moving 5 to 2 first would let the second pass wipe it
        // out. Negative entries are not followed.
        for (int32_t s = first; s <= last; ++s)
            for (int32_t k = 1; k <= 3; ++k) {
                int32_t& e = next(s, k);
                if (e == t)
                    e = 0;
                else if (e == last)
                    e = t;
            }
        // Lowered only now, because the loop still compares with the old number. Slot t now holds
        // a triangle the caller has not looked at, so a removing loop must not advance.
        --last;
    }
};

// The local point set handed to the triangulation.
struct Local {
    // Entry i holds the point with local position i + 1, the numbering that segments and fresh
    // triangle corners use. number keeps the caller's point number for the way back.
    std::vector<int32_t> number;
    std::vector<double> x, y;
    void add(int32_t n, double px, double py) {
        number.push_back(n);
        x.push_back(px);
        y.push_back(py);
    }
    int32_t size() const { return static_cast<int32_t>(number.size()); }
};

struct OuterContour;

// The state of one triangulation. The methods that return bool give false when the run has to
// stop; CATERR has been called by then, so callers just pass the false on.
class Run {
  public:
    Run(TriangulationCall& c) : c_(c) {}
    void run(int32_t& status);

  private:
    bool openPage(int32_t& status);
    // Appends the segments of consecutive indices of the line records (up to
    // the first header below 1) whose ends pass, as given (sign 1) or
    // negated (sign -1).
    template <typename Passes>
    bool lineSegments(std::span<const int32_t> l, int32_t sign, Passes passes, int32_t& status);
    bool contourMode(int32_t& status);
    // The steps of the contour mode, one outer contour at a time.
    bool contourSegments(OuterContour& o, int32_t innerAt, int32_t& status);
    bool renumber(const OuterContour& o, std::vector<int32_t>& localOf, int32_t& status);
    void dropRepeatedSegments(OuterContour& o);
    void blank(const OuterContour& o, const std::vector<double>& qx, const std::vector<double>& qy, bool keepInside,
               int32_t e, int32_t& total, int32_t built);
    bool triangulateContour(const OuterContour& o, bool& rejected, int32_t& status);
    bool globalMode(int32_t& status);
    bool triangulate(int32_t first, int32_t& built, int32_t& status);
    void draw(const std::vector<int32_t>& seg, int32_t from, int32_t to, int32_t colour) const;
    bool files(int32_t& status);
    bool layerFile(std::string_view extension, int32_t sign, int32_t& status);
    bool toIndices(int32_t& status);
    void bounds();

    // These accessors count from 1 and do not check the index; callers have to sort out invalid
    // ones first.
    double px(int32_t i) const { return c_.x[static_cast<size_t>(i - 1)]; }
    double py(int32_t i) const { return c_.y[static_cast<size_t>(i - 1)]; }
    float pv(int32_t i) const { return c_.value[static_cast<size_t>(i - 1)]; }
    // The number of triangles that fit the stated capacity and both lists, whichever is smallest.
    int32_t cap() const {
        return std::max(0, std::min({c_.triangleCapacity, static_cast<int32_t>(c_.triangles.size() / 3),
                                     static_cast<int32_t>(c_.neighbours.size() / 3)}));
    }

    // A reference, so counts, flags and triangles reach the caller directly, even from a run that
    // stops halfway.
    TriangulationCall& c_;
    Mesh mesh_{};
    Local local_;
    // Segment s lies at 2 * s and 2 * s + 1. In the contour mode the ends are negated caller
    // indices until renumber() makes them positive local positions; in the global mode both
    // numberings agree.
    std::vector<int32_t> seg_;  // pairs
    // Contour rings come before perturbationAt_, perturbation lines before riverAt_, river lines
    // after it. After the contour mode these values, like seg_ and local_, belong to the last
    // outer contour handled.
    int32_t perturbationAt_ = 0, riverAt_ = 0;  // first segment of each kind (0-based pairs)
    std::vector<int32_t> rejectedList_;
    int32_t outerCount_ = 0;
    // The contour list starts with an inner contour, so there is no outer one before it.
    bool firstNegative_ = false;
};

// Triangulates local_ with seg_ and puts the result behind the first `first` triangles. The
// neighbour numbers that come back count from the start of this part, not of the whole list.
bool Run::triangulate(int32_t first, int32_t& built, int32_t& status) {
    const int32_t room = cap() - first;
    // At least one entry is provided even when the caller's list capacity is zero or negative.
    rejectedList_.assign(static_cast<size_t>(std::max(1, c_.listCapacity)), 0);
    TriangArguments a{.name = c_.name,
                      .pointNumbers = local_.number,
                      .x = local_.x,
                      .y = local_.y,
                      .n = local_.size(),
                      .segments = seg_,
                      .nseg = static_cast<int32_t>(seg_.size() / 2),
                      .rejected = rejectedList_,
                      .rejectedCapacity = static_cast<int32_t>(rejectedList_.size()),
                      .triangles = c_.triangles.subspan(static_cast<size_t>(3 * first)),
                      .neighbours = c_.neighbours.subspan(static_cast<size_t>(3 * first)),
                      .triangleCapacity = std::max(0, room)};
    TRIANG(a, status);
    // Copied before the status test, so the caller's record also shows them after a failure. Each
    // call overwrites the values of the one before.
    c_.newOuter = a.newOuterContour;
    built = a.triangleCount;
    const int32_t rejected = a.rejectedCount;
    c_.rejected = rejected;
    rejectedList_.resize(static_cast<size_t>(rejected));
    if (status > 0) {
        CATERR(kRoutine);
        return false;
    }
    return true;
}

// Draws the segments from `from` up to but not including `to`. The ends must be local positions
// already, because they index local_ directly.
void Run::draw(const std::vector<int32_t>& seg, int32_t from, int32_t to, int32_t colour) const {
    if (!TRIANGULATION.draw) return;
    for (int32_t s = from; s < to; ++s) {
        const std::array<double, 2> x{local_.x[static_cast<size_t>(seg[2 * s] - 1)],
                                      local_.x[static_cast<size_t>(seg[2 * s + 1] - 1)]};
        const std::array<double, 2> y{local_.y[static_cast<size_t>(seg[2 * s] - 1)],
                                      local_.y[static_cast<size_t>(seg[2 * s + 1] - 1)]};
        GRAFCT(x, y, 2, 1, 0, colour);
    }
}

bool Run::openPage(int32_t& status) {
    // Without drawing there is nothing to open, and true lets the caller go on.
    if (!TRIANGULATION.draw) return true;
    COMPOSE::GRAOPIS(c_.xmin, c_.xmax, c_.ymin, c_.ymax, 1.0f, status);
    if (status > 0) {
        CATERR(kRoutine);
        return false;
    }
    GRALEG("Triangulation");
    return true;
}

// A record is a header h followed by h point indices. The list 3, 7, 8, 9, 0 gives the segments
// 7-8 and 8-9; then r goes from 1 to 5, where the header 0 ends the loop.
template <typename Passes>
bool Run::lineSegments(std::span<const int32_t> l, int32_t sign, Passes passes, int32_t& status) {
    const int32_t size = static_cast<int32_t>(l.size());
    for (int32_t r = 1; r <= size && l[static_cast<size_t>(r - 1)] >= 1; r += l[static_cast<size_t>(r - 1)] + 1) {
        const int32_t h = l[static_cast<size_t>(r - 1)];
        // The second condition stops at the end of the list if the last record is shorter than its
        // header says.
        for (int32_t k = 1; k < h && r + k + 1 <= size; ++k) {
            const int32_t a = l[static_cast<size_t>(r + k - 1)], b = l[static_cast<size_t>(r + k)];
            // A point that does not pass takes both segments at it away. The line is interrupted
            // there, not bridged.
            if (!passes(a) || !passes(b)) continue;
            if (static_cast<int32_t>(seg_.size() / 2) >= c_.segmentCapacity) return failWith(10, 1, status);
            seg_.insert(seg_.end(), {sign * a, sign * b});
        }
    }
    return true;
}

// One outer contour of the contour mode: its corners, shifted by their
// smallest x and y, and the box and polygon tests of the points.
struct OuterContour {
    // Only stores the references and the corner count. place() must run before the box and polygon
    // tests, which would otherwise see an empty polygon.
    OuterContour(const TriangulationCall& call, std::span<const int32_t> corners)
        : c(call), vertex(corners), m(static_cast<int32_t>(corners.size())) {}
    const TriangulationCall& c;
    std::span<const int32_t> vertex;
    int32_t m;
    double minX = 1e38, minY = 1e38, maxX = -1e38, maxY = -1e38;
    double boxX0 = 0, boxX1 = 0, boxY0 = 0, boxY1 = 0;
    std::vector<double> polyX, polyY;
    // Kept as positions of their headers in the contour list, for the later blanking.
    std::vector<int32_t> taken;  // the inner and pit contours inside it
    int32_t perturbationAt = 0, riverAt = 0;

    double px(int32_t i) const { return c.x[static_cast<size_t>(i - 1)]; }
    double py(int32_t i) const { return c.y[static_cast<size_t>(i - 1)]; }
    // Two passes, since the shift needs the final minimum before the first corner can be moved. It
    // must run once per contour: the polygon is appended to, not replaced.
    void place() {
        for (int32_t v : vertex) {
            minX = std::min(minX, px(v));
            maxX = std::max(maxX, px(v));
            minY = std::min(minY, py(v));
            maxY = std::max(maxY, py(v));
        }
        for (int32_t v : vertex) {
            polyX.push_back(px(v) - minX);
            polyY.push_back(py(v) - minY);
        }
        // For positive coordinates the box ends a little outside the contour, 1000 .. 2000
        // becoming 999.99 .. 2000.02, so points on its border are not lost to rounding.
        boxX0 = minX * 0.99999;
        boxX1 = maxX * 1.00001;
        boxY0 = minY * 0.99999;
        boxY1 = maxY * 1.00001;
    }
    bool inBox(int32_t i) const {
        return px(i) >= std::min(boxX0, boxX1) && px(i) <= std::max(boxX0, boxX1) && py(i) >= std::min(boxY0, boxY1) &&
               py(i) <= std::max(boxY0, boxY1);
    }
    // The point must be shifted by the same minimum as the polygon, or the two would not lie in
    // one system.
    bool inside(int32_t i) const { return INPOLYD(px(i) - minX, py(i) - minY, polyX, polyY, m); }
    // Exact comparison works here because both sides come from the same subtraction. The
    // coordinates decide, not the index, so a second point at the same place counts too.
    bool onVertex(int32_t i) const {
        for (int32_t k = 0; k < m; ++k)
            if (px(i) - minX == polyX[static_cast<size_t>(k)] && py(i) - minY == polyY[static_cast<size_t>(k)])
                return true;
        return false;
    }
};

// The constraint segments of an outer contour: its ring, the inner and pit
// contours inside it, then the perturbation and river lines within it (on
// the caller's numbering, negated).
bool Run::contourSegments(OuterContour& o, int32_t innerAt, int32_t& status) {
    const std::span<const int32_t> list = c_.contour;
    const int32_t listSize = static_cast<int32_t>(list.size());
    // Returns 0 outside the list, so a list without a closing 0 ends the loops just the same.
    auto header = [&](int32_t at) { return at >= 1 && at <= listSize ? list[static_cast<size_t>(at - 1)] : 0; };
    const int32_t m = o.m;
    seg_.clear();
    // The value reported is the number of segments that do not fit.
    if (m > c_.segmentCapacity) return failWith(10, m - c_.segmentCapacity, status);
    // The modulo closes the ring: with m = 4 the last segment runs from vertex 3 to vertex 0. The
    // minus marks an end as not yet renumbered.
    for (int32_t k = 0; k < m; ++k)
        seg_.insert(seg_.end(), {-o.vertex[static_cast<size_t>(k)], -o.vertex[static_cast<size_t>((k + 1) % m)]});
    o.place();
    // Inner contours carry negative headers, and a 0 ends them. This is how run() keeps the pit
    // contours out: it sets the header at their start to 0.
    for (int32_t in = innerAt; header(in) < 0; in += -header(in) + 1) {
        const int32_t h = -header(in);
        // A contour is taken if at least one tested point lies inside and none outside. Points
        // beyond the box, on a vertex or with an invalid index count for neither.
        bool any = false, out = false;
        for (int32_t k = 1; k <= h && !out; ++k) {
            const int32_t i = header(in + k);
            if (i < 1 || i > c_.np || !o.inBox(i) || o.onVertex(i)) continue;
            if (o.inside(i))
                any = true;
            else
                out = true;
        }
        if (!any || out) continue;
        // Noted before the capacity test; a failure there ends the whole run, so a half-entered
        // contour is not used.
        o.taken.push_back(in);
        if (static_cast<int32_t>(seg_.size() / 2) + h > c_.segmentCapacity)
            return failWith(10, static_cast<int32_t>(seg_.size() / 2) + h - c_.segmentCapacity, status);
        // k % h + 1 leads back to the first point: for h = 3 the last segment joins points 3 and
        // 1.
        for (int32_t k = 1; k <= h; ++k) seg_.insert(seg_.end(), {-header(in + k), -header(in + k % h + 1)});
    }
    // Vertices are asked for separately, so that a line may end on the ring whatever the polygon
    // test says of its corners.
    auto passes = [&](int32_t i) { return i >= 1 && i <= c_.np && o.inBox(i) && (o.onVertex(i) || o.inside(i)); };
    // The number of segments so far is also the index of the next one, hence the start of this
    // kind.
    o.perturbationAt = static_cast<int32_t>(seg_.size() / 2);
    if (!lineSegments(c_.perturbation, -1, passes, status)) return false;
    o.riverAt = static_cast<int32_t>(seg_.size() / 2);
    if (!lineSegments(c_.river, -1, passes, status)) return false;
    return true;
}

// Renumbering: the vertices first, then every point inside; a segment end
// left without a local number fails (ORVANTIE 70).
bool Run::renumber(const OuterContour& o, std::vector<int32_t>& localOf, int32_t& status) {
    local_ = Local{};
    std::fill(localOf.begin(), localOf.end(), 0);
    // Vertices take the local positions 1 .. m in ring order. One that occurs twice keeps its
    // first position in localOf but is still added, otherwise the positions after it would shift.
    for (int32_t k = 0; k < o.m; ++k) {
        const int32_t v = o.vertex[static_cast<size_t>(k)];
        if (v >= 1 && v <= c_.np && localOf[static_cast<size_t>(v)] == 0) localOf[static_cast<size_t>(v)] = k + 1;
        local_.add(v >= 1 && v <= c_.np ? c_.number[static_cast<size_t>(v - 1)] : 0, px(v), py(v));
    }
    std::vector<uint8_t> isVertex(static_cast<size_t>(c_.np) + 1, 0);
    for (int32_t v : o.vertex)
        if (v >= 1 && v <= c_.np) isVertex[static_cast<size_t>(v)] = 1;
    for (int32_t j = 1; j <= c_.np; ++j) {
        // The cheap box test comes first, so the polygon test runs just for points near the
        // contour.
        if (isVertex[static_cast<size_t>(j)] || !o.inBox(j) || !o.inside(j)) continue;
        local_.add(c_.number[static_cast<size_t>(j - 1)], px(j), py(j));
        // Read after the add, so the size is the new point's position counted from 1.
        localOf[static_cast<size_t>(j)] = local_.size();
    }
    // The sign tells the numberings apart: an end that finds its local position turns positive,
    // the others stay negative for the check below.
    for (int32_t& e : seg_) {
        const int32_t i = -e;
        if (i >= 1 && i <= c_.np && localOf[static_cast<size_t>(i)] > 0) e = localOf[static_cast<size_t>(i)];
    }
    for (int32_t e : seg_)
        if (e < 0) {
            if (TRIANGULATION.draw) GRASTP();
            return failWith(70, -e, status);
        }
    return true;
}

// Duplicates (either direction), then crossings: the later one goes.
void Run::dropRepeatedSegments(OuterContour& o) {
    const int32_t n = static_cast<int32_t>(seg_.size() / 2);
    std::vector<uint8_t> drop(static_cast<size_t>(n), 0);
    // The earlier segment survives. As the ring stands first, a river line running along it loses
    // its copy and the ring stays closed.
    for (int32_t s = 0; s < n; ++s) {
        if (drop[static_cast<size_t>(s)]) continue;
        for (int32_t t = s + 1; t < n; ++t) {
            const int32_t a = seg_[2 * s], b = seg_[2 * s + 1], p = seg_[2 * t], q = seg_[2 * t + 1];
            if ((a == p && b == q) || (a == q && b == p)) drop[static_cast<size_t>(t)] = 1;
        }
    }
    // Closes the gaps and recounts both starts from the survivors below them. With starts 4 and 6
    // and segments 1 and 5 dropped, they become 3 and 4.
    auto compact = [&]() {
        std::vector<int32_t> kept;
        int32_t newPerturbation = 0, newRiver = 0;
        for (int32_t s = 0; s < static_cast<int32_t>(drop.size()); ++s) {
            if (s < o.perturbationAt && !drop[static_cast<size_t>(s)]) ++newPerturbation;
            if (s < o.riverAt && !drop[static_cast<size_t>(s)]) ++newRiver;
            if (!drop[static_cast<size_t>(s)]) kept.insert(kept.end(), {seg_[2 * s], seg_[2 * s + 1]});
        }
        seg_ = kept;
        o.perturbationAt = newPerturbation;
        o.riverAt = newRiver;
        // The flags must fit the shortened list, since the crossing test below starts from clean
        // ones.
        drop.assign(seg_.size() / 2, 0);
    };
    compact();
    const int32_t k = static_cast<int32_t>(seg_.size() / 2);
    // Reads local_ by position, so the segments must have been renumbered before.
    auto shifted = [&](int32_t a, int32_t b) {
        return Segment{local_.x[static_cast<size_t>(a - 1)] - o.minX, local_.y[static_cast<size_t>(a - 1)] - o.minY,
                       local_.x[static_cast<size_t>(b - 1)] - o.minX, local_.y[static_cast<size_t>(b - 1)] - o.minY};
    };
    for (int32_t s = 0; s < k; ++s) {
        if (drop[static_cast<size_t>(s)]) continue;
        const int32_t a = seg_[2 * s], b = seg_[2 * s + 1];
        for (int32_t t = s + 1; t < k; ++t) {
            if (drop[static_cast<size_t>(t)]) continue;
            const int32_t p = seg_[2 * t], q = seg_[2 * t + 1];
            // Segments that share an end meet there by design and are not taken for a crossing.
            if (p == a || p == b || q == a || q == b) continue;
            // Dropping the later one sets the priority: the ring before inner contours, these
            // before perturbation lines, river lines last. A dropped segment no longer displaces
            // others.
            if (SP_S_S(shifted(a, b), shifted(p, q))) drop[static_cast<size_t>(t)] = 1;
        }
    }
    compact();
}

// Blanking of the triangles e + 1 .. total: those outside the polygon
// (keepInside) or inside it (an inner contour) go.
void Run::blank(const OuterContour& o, const std::vector<double>& qx, const std::vector<double>& qy, bool keepInside,
                int32_t e, int32_t& total, int32_t built) {
    // Shifted like the polygons handed in, which have the contour's minimum taken off as well.
    auto lx = [&](int32_t i) { return local_.x[static_cast<size_t>(i - 1)] - o.minX; };
    auto ly = [&](int32_t i) { return local_.y[static_cast<size_t>(i - 1)] - o.minY; };
    if (!TRIANGULATION.draw && keepInside) GEOWORK(english() ? "Contour-Blanking" : "Kontur-Blanking", 0.0f);
    // t advances only past a triangle that stays. After a removal the same slot holds the former
    // last triangle, which still has to be tested.
    for (int32_t t = e + 1; t <= total;) {
        // Corners can come with a minus sign; the absolute value is the local position.
        const int32_t a = std::abs(mesh_.corner(t, 1)), b = std::abs(mesh_.corner(t, 2)), d = std::abs(mesh_.corner(t, 3));
        double tx = 0.0, ty = 0.0;
        testPoint(lx(a), ly(a), lx(b), ly(b), lx(d), ly(d), tx, ty);
        const bool in = INPOLYD(tx, ty, qx, qy, static_cast<int32_t>(qx.size()));
        if (in == keepInside) {
            // The share of this contour's triangles: with e = 10, built = 40 and t = 20 it is 25,
            // shown as 25.1. The test for built > 0 guards the division.
            if (!TRIANGULATION.draw && keepInside && built > 0)
                GEOWORK(english() ? "Contour-Blanking" : "Kontur-Blanking",
                        static_cast<float>((t * 100 - e * 100) / built) + 0.1f);
            ++t;
            continue;
        }
        if (TRIANGULATION.draw) {
            const std::array<double, 4> fx{lx(a) + o.minX, lx(b) + o.minX, lx(d) + o.minX, lx(a) + o.minX};
            const std::array<double, 4> fy{ly(a) + o.minY, ly(b) + o.minY, ly(d) + o.minY, ly(a) + o.minY};
            GRAPFL(fx, fy, 4, 2, 1, 0);
        }
        // Starting at e + 1 is enough, because the triangles of earlier contours do not refer to
        // this part of the list.
        mesh_.remove(t, total, e + 1);
    }
    if (!TRIANGULATION.draw && keepInside) GEOWORK(english() ? "Contour-Blanking" : "Kontur-Blanking", 100.0f);
}

// The triangles of an outer contour appended to the list: triangulated,
// blanked and numbered back; rejected: the triangulation refused points
// (the contours after it are not built).
bool Run::triangulateContour(const OuterContour& o, bool& rejected, int32_t& status) {
    const std::span<const int32_t> list = c_.contour;
    const int32_t listSize = static_cast<int32_t>(list.size());
    auto header = [&](int32_t at) { return at >= 1 && at <= listSize ? list[static_cast<size_t>(at - 1)] : 0; };
    // Triangles of the contours before this one; the new ones are put behind them.
    const int32_t e = c_.count;
    int32_t built = 0;
    if (!triangulate(e, built, status)) return false;
    int32_t total = e + built;
    // Neighbour numbers are moved from this call's count to the whole list: with e = 100 neighbour
    // 3 becomes 103. Entries of 0 or below are no triangle numbers and stay. It must precede the
    // blanking, whose removals compare with whole-list numbers.
    for (int32_t t = e + 1; t <= total; ++t)
        for (int32_t k = 1; k <= 3; ++k)
            if (mesh_.next(t, k) > 0) mesh_.next(t, k) += e;
    // A refused triangulation is not blanked, but its corners are still translated and counted
    // below.
    rejected = c_.rejected > 0;
    if (!rejected) {
        blank(o, o.polyX, o.polyY, true, e, total, built);
        // Each inner contour is cut out of what the outer one left over, so total shrinks from
        // call to call.
        for (int32_t in : o.taken) {
            std::vector<double> qx, qy;
            for (int32_t k = 1; k <= -header(in); ++k) {
                qx.push_back(px(header(in + k)) - o.minX);
                qy.push_back(py(header(in + k)) - o.minY);
            }
            blank(o, qx, qy, false, e, total, built);
        }
    }
    // Comes after the blanking, which still reads the corners as positions in local_. The sign is
    // lost here.
    for (int32_t t = e + 1; t <= total; ++t)
        for (int32_t k = 1; k <= 3; ++k)
            mesh_.corner(t, k) = local_.number[static_cast<size_t>(std::abs(mesh_.corner(t, k)) - 1)];
    c_.count = total;
    return true;
}

// Expects the outer contours first in the list, with positive headers, and the inner ones behind
// them with negative headers. Each outer contour runs through the same steps, and its triangles
// are added to those already there.
bool Run::contourMode(int32_t& status) {
    std::span<int32_t> list = c_.contour;
    const int32_t listSize = static_cast<int32_t>(list.size());
    auto header = [&](int32_t at) { return at >= 1 && at <= listSize ? list[static_cast<size_t>(at - 1)] : 0; };
    if (!openPage(status)) return false;
    c_.count = 0;
    // Where the inner and pit contours begin.
    int32_t innerAt = 1;
    while (header(innerAt) > 0) innerAt += header(innerAt) + 1;
    // Allocated once for the contours; renumber() clears it each time.
    std::vector<int32_t> localOf(static_cast<size_t>(c_.np) + 1, 0);
    for (int32_t at = 1; header(at) > 0; at += header(at) + 1) {
        ++outerCount_;
        // The header position counts from 1, so used as an offset from 0 it already points at the
        // first vertex behind the header.
        OuterContour o(c_, list.subspan(static_cast<size_t>(at), static_cast<size_t>(header(at))));
        // The order is fixed: contourSegments() sets up the polygon and the negated ends,
        // renumber() needs both, and the dropping of segments works on local positions.
        if (!contourSegments(o, innerAt, status) || !renumber(o, localOf, status)) return false;
        dropRepeatedSegments(o);
        perturbationAt_ = o.perturbationAt;
        riverAt_ = o.riverAt;
        if (TRIANGULATION.draw) {
            GRALPW(2.0f);
            draw(seg_, 0, perturbationAt_, 2);
            draw(seg_, perturbationAt_, riverAt_, 7);
            draw(seg_, riverAt_, static_cast<int32_t>(seg_.size() / 2), 4);
            GRALPW(1.0f);
        }
        bool rejected = false;
        if (!triangulateContour(o, rejected, status)) return false;
        // Leaves the loop but not the method: the triangles so far and the list of rejected points
        // are kept for the view.
        if (rejected) break;
    }
    if (TRIANGULATION.draw) {
        GRACLS();
        GRASTP();
    }
    return true;
}

bool Run::globalMode(int32_t& status) {
    local_ = Local{};
    // Points go in unfiltered and in order, so local position and caller index are the same and
    // the segments need no renumbering.
    for (int32_t k = 1; k <= c_.np; ++k) local_.add(c_.number[static_cast<size_t>(k - 1)], px(k), py(k));
    seg_.clear();
    auto exists = [&](int32_t i) { return i >= 1 && i <= c_.np; };
    perturbationAt_ = 0;
    if (!lineSegments(c_.perturbation, 1, exists, status)) return false;
    riverAt_ = static_cast<int32_t>(seg_.size() / 2);
    if (c_.riverTables != 0 && !lineSegments(c_.river, 1, exists, status)) return false;
    if (!openPage(status)) return false;
    if (TRIANGULATION.draw) {
        draw(seg_, 0, riverAt_, 7);
        draw(seg_, riverAt_, static_cast<int32_t>(seg_.size() / 2), 4);
    }
    int32_t built = 0;
    // The result is held back until the drawing has been ended, so a failure does not leave the
    // page open.
    const bool done = triangulate(0, built, status);
    if (TRIANGULATION.draw) {
        GRACLS();
        GRASTP();
    }
    if (!done) return false;
    int32_t total = built;
    // Negative corners mark triangles that were cut off. They go first, because the translation
    // below needs positive positions.
    for (int32_t t = 1; t <= total;) {
        if (mesh_.corner(t, 1) < 1) {
            mesh_.remove(t, total, 1);
            continue;
        }
        ++t;
    }
    for (int32_t t = 1; t <= total; ++t)
        for (int32_t k = 1; k <= 3; ++k) {
            // A negative entry still names a cut neighbour. remove() does not follow such entries,
            // so here they become a plain 0.
            if (mesh_.next(t, k) < 1) mesh_.next(t, k) = 0;
            mesh_.corner(t, k) = local_.number[static_cast<size_t>(mesh_.corner(t, k) - 1)];
        }
    c_.count = total;
    return true;
}

// Writes one kind of line to its own file: sign 1 the outer contours, -1 the inner ones, 0 the
// perturbation lines. If no record of the kind has a usable point, a file of that name from before
// is deleted.
bool Run::layerFile(std::string_view extension, int32_t sign, int32_t& status) {
    std::string folder;
    if (!folderOf("geoout", folder, status)) {
        CATERR(kRoutine);
        return false;
    }
    const std::string path = folder + "isoline/" + FIXEDTEXT::trimRight(c_.name) + std::string(extension);
    c_.work = path;
    const bool closed = sign != 0;
    const std::span<const int32_t> list = closed ? std::span<const int32_t>(c_.contour) : c_.perturbation;
    const int32_t size = static_cast<int32_t>(list.size());
    int32_t elements = 0, pen = closed ? 1 : 3;
    std::vector<double> ex, ey;
    // Headers of both signs are stepped over by their absolute value; a 0 ends the list.
    for (int32_t r = 1; r <= size && list[static_cast<size_t>(r - 1)] != 0;
         r += std::abs(list[static_cast<size_t>(r - 1)]) + 1) {
        const int32_t h = list[static_cast<size_t>(r - 1)];
        // With a sign given, the header must have the same one; for the perturbation lines
        // negative records are passed over.
        if (closed ? (h > 0) != (sign > 0) : h < 0) continue;
        ex.clear();
        ey.clear();
        for (int32_t k = 1; k <= std::abs(h) && r + k <= size; ++k) {
            const int32_t i = list[static_cast<size_t>(r + k - 1)];
            if (i < 1 || i > c_.np) continue;
            // A point at the same place as the one before would give an edge of length zero.
            if (!ex.empty() && ex.back() == px(i) && ey.back() == py(i)) continue;
            ex.push_back(px(i));
            ey.push_back(py(i));
        }
        if (ex.empty()) continue;
        // The list names each corner once, so the first point is repeated to close the ring.
        if (closed) {
            ex.push_back(ex.front());
            ey.push_back(ey.front());
        }
        std::error_code ec;
        // The folder is made just before the first element, so a layer without lines does not
        // create it.
        if (elements == 0) std::filesystem::create_directories(folder + "isoline", ec);
        ISOBLNWT(path, static_cast<int32_t>(ex.size()), pen, 1e38f, closed ? 1 : 7, closed ? 0 : 1, 0, " ", ex, ey,
                 status);
        if (status > 0) {
            CATERR(kRoutine);
            return false;
        }
        ++elements;
    }
    if (elements > 0) {
        ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status > 0) {
            CATERR(kRoutine);
            return false;
        }
        DAFFIRM(TLV::shownName(path) + (english() ? " saved" : " gespeichert"), 1);
        return true;
    }
    // No record of this kind: the file goes.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        int32_t s = 0;
        FILEDELETE(path, s);
        if (s != 0) {
            pathMessage("ORVANTIE", 30, path, status);
            CATERR(kRoutine);
            return false;
        }
    }
    return true;
}

// Saves the triangles and then the lines and contours they were built with. It writes the corners
// as they are, so they must still be point numbers.
bool Run::files(int32_t& status) {
    if (c_.rejected > 0) return true;  // the old triangle file stays as it was
    std::string folder;
    if (!folderOf("geoout", folder, status)) {
        CATERR(kRoutine);
        return false;
    }
    const std::string path = folder + "result/" + FIXEDTEXT::trimRight(c_.name) + ".tri";
    c_.work = path;
    LAKEFILES::Triangulation t;
    t.head = {c_.count, c_.np, c_.riverPoints, c_.added, c_.riverTables};
    t.corners.resize(static_cast<size_t>(c_.count));
    t.neighbours.resize(static_cast<size_t>(c_.count));
    for (int32_t k = 1; k <= c_.count; ++k) {
        t.corners[static_cast<size_t>(k - 1)] = {mesh_.corner(k, 1), mesh_.corner(k, 2), mesh_.corner(k, 3)};
        t.neighbours[static_cast<size_t>(k - 1)] = {mesh_.next(k, 1), mesh_.next(k, 2), mesh_.next(k, 3)};
    }
    std::error_code ec;
    std::filesystem::create_directories(folder + "result", ec);
    if (!SAFEFILE::writeFile(path, LAKEFILES::triangulationText(t))) {
        FILEFAILURE::show("ORVANTIE", 30, path, errno, status);
        CATERR(kRoutine);
        return false;
    }
    DAFFIRM(TLV::shownName(path) + (english() ? " saved" : " gespeichert"), 1);
    // With a new outer contour the file has just been saved by the contour step. The list has no
    // outer contour in that case, so layerFile() would delete it.
    if (!c_.newOuter && !layerFile(".con", 1, status)) return false;
    {
        // The inner contours without the pit contours behind them.
        int32_t saved = 0;
        const bool pit = c_.pitPosition >= 1 && c_.pitPosition <= static_cast<int32_t>(c_.contour.size());
        // A 0 put in place of the pit header stops layerFile() there. The second swap comes before
        // the result is looked at, so the list is whole again after a failure too.
        if (pit) std::swap(saved, c_.contour[static_cast<size_t>(c_.pitPosition - 1)]);
        const bool ok = layerFile(".cin", -1, status);
        if (pit) std::swap(saved, c_.contour[static_cast<size_t>(c_.pitPosition - 1)]);
        if (!ok) return false;
    }
    return layerFile(".sto", 0, status);
}

// Replaces the point numbers at the corners by positions 1 .. np. It first tries the offset d of
// an earlier hit and searches only on a miss. With numbers 101 .. 200, corner 105 is searched and
// found at 5, which sets d = 100; 106 then goes to 6 directly.
bool Run::toIndices(int32_t& status) {
    const std::string caption = "\xC4u\xDF" "ere Nummer -> innere Nummer";
    GEOWORK(caption, 0.0f);
    std::unordered_map<int32_t, int32_t> first;
    auto search = [&](int32_t c) {
        // Built on the first miss, so a run whose guesses all hold does without it. Going
        // downwards, the lowest position is written last and wins if a number occurs twice.
        if (first.empty())
            for (int32_t k = c_.np; k >= 1; --k) first[c_.number[static_cast<size_t>(k - 1)]] = k;
        const auto f = first.find(c);
        return f == first.end() ? 0 : f->second;
    };
    int32_t d = 0;
    for (int32_t t = 1; t <= c_.count; ++t) {
        for (int32_t k = 1; k <= 3; ++k) {
            int32_t& c = mesh_.corner(t, k);
            // The two range tests keep the index inside the array, and the comparison proves the
            // guess before it is used.
            if (d < c && c - d <= c_.np && c_.number[static_cast<size_t>(c - d - 1)] == c) {
                c -= d;
                continue;
            }
            const int32_t at = search(c);
            // Positions start at 1, so 0 means that no point has this number. The corners before
            // it are already converted, so the list is unusable and the run stops.
            if (at == 0) {
                DAFFIRM(english() ? "Triangulation incorrect" : "Triangulation fehlerhaft", 1);
                status = 1;
                CATERR(kRoutine);
                return false;
            }
            if (d < c) d = c - at;
            c = at;
        }
        if (c_.count > 0) GEOWORK(caption, static_cast<float>(100 * t / c_.count));
    }
    GEOWORK(caption, 100.0f);
    return true;
}

// Removes triangles that contradict points whose name starts with '>'. It needs array positions at
// the corners, so it follows toIndices(); the saved triangle file is not changed by it.
void Run::bounds() {
    auto bound = [&](int32_t i) {
        const std::string& n = c_.names[static_cast<size_t>(i - 1)];
        return !n.empty() && n[0] == '>';
    };
    int32_t total = c_.count;
    for (int32_t t = 1; t <= total;) {
        std::vector<float> b, v;
        for (int32_t k = 1; k <= 3; ++k) {
            const int32_t i = mesh_.corner(t, k);
            (bound(i) ? b : v).push_back(pv(i));
        }
        bool drop = false;
        // One marked corner: the triangle goes if its value is above either of the others, so 5
        // with 4 and 7 goes, 5 with 6 and 7 stays. Two marked: it goes if the free corner lies
        // below both. Three marked: it goes in any case.
        if (b.size() == 1)
            drop = b[0] > v[0] || b[0] > v[1];
        else if (b.size() == 2)
            drop = v[0] < b[0] && v[0] < b[1];
        else if (b.size() == 3)
            drop = true;
        if (drop) {
            mesh_.remove(t, total, 1);
            continue;
        }
        ++t;
    }
    c_.count = total;
}

// Resets the results, chooses the mode, saves the files, then prepares the list for the view. The
// early returns leave the view out.
void Run::run(int32_t& status) {
    status = 0;
    c_.followUp = -1;
    c_.rejected = 0;
    c_.count = 0;
    TLV::DRAW.device = kDeviceScreen;
    mesh_ = Mesh{c_.triangles, c_.neighbours};
    // Cut down to the shortest array, so an index in 1 .. np is valid in each of them.
    c_.np = std::max(0, std::min({c_.np, static_cast<int32_t>(c_.number.size()), static_cast<int32_t>(c_.x.size()),
                                  static_cast<int32_t>(c_.y.size()), static_cast<int32_t>(c_.value.size()),
                                  static_cast<int32_t>(c_.names.size())}));
    // An empty list counts like a header of 0 and leads to the global mode.
    const int32_t first = c_.contour.empty() ? 0 : c_.contour[0];
    firstNegative_ = first < 0;
    // The pit contours take part only when the user wants them as inner
    // contours; the contour list is restored however the run ends.
    int32_t pitHeader = 0;
    const bool pit = c_.pitPosition >= 1 && c_.pitPosition <= static_cast<int32_t>(c_.contour.size());
    // The destructor puts the pit header back at each return, including those after an error. The
    // value is taken before the question below can set it to 0.
    struct Restore {
        std::span<int32_t> list;
        int32_t at, header;
        ~Restore() {
            if (at >= 1) list[static_cast<size_t>(at - 1)] = header;
        }
    } restore{c_.contour, pit ? c_.pitPosition : 0, pit ? c_.contour[static_cast<size_t>(c_.pitPosition - 1)] : 0};
    if (first > 0) {
        if (pit) pitHeader = c_.contour[static_cast<size_t>(c_.pitPosition - 1)];
        if (pitHeader != 0 &&
            !DAFFIRM(english() ? "Treat open cut mines as inner contours" : "Restl\xF6" "cher als innere Kontur behandeln",
                     3))
            c_.contour[static_cast<size_t>(c_.pitPosition - 1)] = 0;
        if (!contourMode(status)) return;
    } else {
        if (!globalMode(status)) return;
    }
    // The list had inner contours but no outer one, and one has just been saved. The result
    // ignores the inner ones, so it is emptied and no triangle file is written.
    if (firstNegative_ && c_.newOuter) {
        DAFFIRM(english() ? "Repeat the triangulation to take the inner contours into account"
                          : "Wiederholen Sie die Triangulation, um auch innere Konturen zu ber\xFC" "cksichtigen",
                1);
        c_.count = 0;
        return;
    }
    if (!files(status)) return;
    // With a new outer contour and no rejected points the run ends after saving; the corners then
    // remain point numbers.
    if (c_.rejected == 0 && c_.newOuter) return;
    if (!toIndices(status)) return;
    // With rejected points the triangles go to the view without this sorting out.
    if (c_.rejected == 0) bounds();
    for (int32_t t = 1; t <= c_.count && t <= static_cast<int32_t>(c_.usable.size()); ++t) {
        bool all = true;
        // A triangle is usable if none of its corner values is above 5e37. The flags come after
        // bounds(), since removals move triangles to other slots.
        for (int32_t k = 1; k <= 3; ++k) all = all && !(pv(mesh_.corner(t, k)) > 5e37f);
        c_.usable[static_cast<size_t>(t - 1)] = all ? 1 : 0;
    }
    TriangleViewData view{c_, local_.number, local_.x, local_.y, seg_, perturbationAt_, riverAt_, rejectedList_,
                          outerCount_};
    TRIANGLEVIEW(view, status);
}

}  // namespace

// The Run lives for this one call, so nothing but the call record carries over to the next.
void TRIANGEL(TriangulationCall& call, int32_t& status) {
    Run run(call);
    run.run(status);
}

}  // namespace TLV
