// The computations of the pit-lake coupling: the selection of the elements
// that the lake bed crosses, their bed heights, the cut-off at the bed and
// the coupling decision.
//
// The selection tests an element against the edges of the triangles that
// can reach its footprint and the heights locate its sample points among
// those triangles only: a bucket grid over the triangles' boxes gives them,
// in list order, so that the first crossing edge and the first triangle
// holding a point are those a walk over the whole list would find.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/tools/gis/clipgeom.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/ipolgri.h"
#include "toolbox/graphics/modstruct.h"
#include "pitcoupling.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"

namespace PITCOUPLING {

namespace {

// Language 1 picks the English texts and any other value falls through to the German ones.
bool english() {
    return INSTALL.language == 1;
}

// Fitted to 20 characters, so a longer caption text has to be checked against that width.
std::string caption(const char* text) {
    return FIXEDTEXT::fit(text, 20);
}

// The product is taken in 64 bits before the integer division, so the percentage is whole and
// rounded down: e = 1 of n = 3 gives 33, returned as 33.1. The max with 1 keeps an empty list from
// dividing by zero.
float progressOf(size_t e, size_t n) {
    return static_cast<float>(static_cast<int64_t>(e) * 100 / static_cast<int64_t>(std::max<size_t>(n, 1))) + 0.1f;
}

// The triangles by the buckets their boxes cover.
class TriangleBuckets {
  public:
    // Builds one box per triangle, the box around them all, and a square grid in which each bucket
    // lists the triangles whose boxes touch it. Corner numbers are 1-based. A triangle with a
    // corner outside 1..n stays invalid and enters no bucket, so near() never returns it and
    // callers can index x and y with the corners they get.
    TriangleBuckets(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
                    std::span<const double> y) {
        const size_t n = std::min(x.size(), y.size());
        // ntri may be negative or larger than the list; whichever is shorter counts, and an
        // incomplete last triple is dropped.
        const size_t count = std::min(static_cast<size_t>(std::max(ntri, 0)), triangles.size() / 3);
        box_.resize(count);
        bool any = false;
        for (size_t t = 0; t < count; ++t) {
            Box& b = box_[t];
            b.valid = true;
            for (size_t c = 0; c < 3; ++c) {
                const int32_t p = triangles[3 * t + c];
                if (p < 1 || static_cast<size_t>(p) > n) {
                    b.valid = false;
                    break;
                }
                const double px = x[static_cast<size_t>(p - 1)], py = y[static_cast<size_t>(p - 1)];
                // The first corner seeds the box, because the 0.0 defaults would otherwise pull
                // every box towards the origin.
                b.x0 = c == 0 ? px : std::min(b.x0, px);
                b.x1 = c == 0 ? px : std::max(b.x1, px);
                b.y0 = c == 0 ? py : std::min(b.y0, py);
                b.y1 = c == 0 ? py : std::max(b.y1, py);
            }
            if (!b.valid) continue;
            if (!any) {
                x0_ = b.x0, x1_ = b.x1, y0_ = b.y0, y1_ = b.y1;
                any = true;
            }
            x0_ = std::min(x0_, b.x0);
            x1_ = std::max(x1_, b.x1);
            y0_ = std::min(y0_, b.y0);
            y1_ = std::max(y1_, b.y1);
        }
        // Without a usable triangle start_ stays empty, which near() takes as the sign to return
        // nothing.
        if (!any) return;
        // About as many buckets as triangles: 10000 triangles give 100 by 100, 50 give 7 by 7. The
        // limit of 2048 per axis bounds the memory for very long lists.
        const double side = std::max(std::sqrt(static_cast<double>(count)), 1.0);
        nx_ = static_cast<size_t>(std::clamp(side, 1.0, 2048.0));
        ny_ = nx_;
        // The lower bound keeps the width above zero when all corners share one x or one y, since
        // range() divides by it.
        wx_ = std::max((x1_ - x0_) / static_cast<double>(nx_), 1e-9);
        wy_ = std::max((y1_ - y0_) / static_cast<double>(ny_), 1e-9);
        start_.assign(nx_ * ny_ + 1, 0);
        // Counting pass, then filling pass. Pass 0 counts bucket c in start_[c + 1]; the running
        // sum turns counts of 2, 0, 3 into starts 0, 2, 2, 5, so bucket c owns list_[start_[c]] up
        // to but not including list_[start_[c + 1]]. Both passes must visit the same buckets for a
        // triangle, or the filling would run into the next bucket's share.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<size_t> fill;
            if (pass == 1) {
                for (size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
                list_.resize(start_.back());
                // A copy of the starts serves as write positions, so that start_ itself stays
                // intact for the queries.
                fill.assign(start_.begin(), start_.end() - 1);
            }
            for (size_t t = 0; t < count; ++t) {
                const Box& b = box_[t];
                if (!b.valid) continue;
                size_t i0, i1, j0, j1;
                range(b.x0, b.x1, b.y0, b.y1, i0, i1, j0, j1);
                for (size_t j = j0; j <= j1; ++j)
                    for (size_t i = i0; i <= i1; ++i) {
                        const size_t c = j * nx_ + i;
                        if (pass == 0)
                            ++start_[c + 1];
                        else
                            list_[fill[c]++] = static_cast<int32_t>(t);
                    }
            }
        }
        seen_.assign(count, 0);
    }

    // The 0-based triangles whose boxes meet the rectangle (closed), in
    // list order.
    void near(double xa, double xb, double ya, double yb, std::vector<int32_t>& out) {
        // The early return also guards the clamping in range(), which would otherwise map a
        // rectangle lying wholly outside onto the border buckets.
        out.clear();
        if (start_.empty() || xb < x0_ || xa > x1_ || yb < y0_ || ya > y1_) return;
        // A new stamp for each query makes the earlier marks in seen_ stale without clearing the
        // array. It is raised before use, so the initial zeros never match the first query.
        ++stamp_;
        size_t i0, i1, j0, j1;
        range(xa, xb, ya, yb, i0, i1, j0, j1);
        for (size_t j = j0; j <= j1; ++j)
            for (size_t i = i0; i <= i1; ++i) {
                const size_t c = j * nx_ + i;
                for (size_t k = start_[c]; k < start_[c + 1]; ++k) {
                    const int32_t t = list_[k];
                    // A triangle is listed in every bucket its box covers; the mark lets it
                    // through once per query.
                    if (seen_[static_cast<size_t>(t)] == stamp_) continue;
                    seen_[static_cast<size_t>(t)] = stamp_;
                    const Box& b = box_[static_cast<size_t>(t)];
                    // Sharing a bucket does not mean touching, so the boxes are compared exactly.
                    // Equality passes, which keeps triangles that only touch the rectangle's
                    // border.
                    if (b.x0 > xb || b.x1 < xa || b.y0 > yb || b.y1 < ya) continue;
                    out.push_back(t);
                }
            }
        // The buckets are walked by position, not by triangle number; sorting restores the list
        // order on which the choice of the first hit depends.
        std::sort(out.begin(), out.end());
    }

  private:
    struct Box {
        bool valid = false;
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    };
    // Gives the inclusive bucket range of a rectangle. The constructor and near() must both use
    // it, so that a triangle is looked up where it was filed.
    void range(double xa, double xb, double ya, double yb, size_t& i0, size_t& i1, size_t& j0, size_t& j1) const {
        auto cellOf = [](double v, double origin, double width, size_t n) {
            const double c = std::floor((v - origin) / width);
            // Clamped while still a double, because converting a negative or oversized value to
            // size_t is undefined. It also puts a coordinate on the upper border into the last
            // bucket: with 7 buckets, x1_ computes to 7 and becomes 6.
            return static_cast<size_t>(std::clamp(c, 0.0, static_cast<double>(n - 1)));
        };
        i0 = cellOf(xa, x0_, wx_, nx_);
        i1 = cellOf(xb, x0_, wx_, nx_);
        j0 = cellOf(ya, y0_, wy_, ny_);
        j1 = cellOf(yb, y0_, wy_, ny_);
    }
    // One box per triangle, invalid ones included, so that the index is the 0-based triangle
    // number.
    std::vector<Box> box_;
    double x0_ = 0.0, x1_ = 0.0, y0_ = 0.0, y1_ = 0.0, wx_ = 1.0, wy_ = 1.0;
    size_t nx_ = 0, ny_ = 0;
    // Bucket starts in list_, one entry more than there are buckets.
    std::vector<size_t> start_;
    std::vector<int32_t> list_;
    // The stamp of the last query that met each triangle. near() writes it, so one object cannot
    // serve two queries at the same time.
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
};

// The neighbour groups of an element (1-based) in fvindex positions.
struct Groups {
    bool known = false;
    // s is the 1-based fvindex position of the first group; c is indexed by group number, with
    // c[0] and c[1] left at zero. Groups 2 to 6 follow each other without gaps, so each start is s
    // plus the counts before it: with s = 41 and counts 1, 1, 1, 2 for groups 2 to 5, the group
    // above starts at 43, the second pair at 44 and group 6 at 46.
    int32_t s = 0, c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t firstPair() const { return s; }
    int32_t firstPairCount() const { return c[2] + c[3]; }
    int32_t above() const { return s + c[2] + c[3]; }
    int32_t aboveCount() const { return c[4]; }
    int32_t secondPair() const { return s + c[2] + c[3] + c[4]; }
    int32_t secondPairCount() const { return c[5] + c[6]; }
    // Group g (2, 3, 5 or 6): its first position.
    int32_t groupStart(int32_t g) const {
        switch (g) {
            case 2: return s;
            case 3: return s + c[2];
            case 5: return s + c[2] + c[3] + c[4];
            default: return s + c[2] + c[3] + c[4] + c[5];
        }
    }
};

// Reads the element's record of divRows values in divindst: the start position, then the counts of
// groups 2 to 7. An element below 1, a record of fewer than 7 values or one past the end of the
// array leaves known false, which callers must test before using the positions.
Groups groupsOf(int32_t element) {
    Groups g;
    const TLV::ModelStructure& m = TLV::STRUCTURE;
    const int32_t rows = m.divRows;
    if (element < 1 || rows < 7) return g;
    const size_t at = static_cast<size_t>(element - 1) * static_cast<size_t>(rows);
    if (at + 7 > m.divindst.size()) return g;
    g.known = true;
    g.s = m.divindst[at];
    // Negative counts become zero, so they cannot shift the starts of the later groups backwards.
    for (int32_t k = 2; k <= 7; ++k) g.c[k] = std::max(m.divindst[at + static_cast<size_t>(k - 1)], 0);
    return g;
}

// The element that fvindex position p (1-based) names; 0 for none.
int32_t entry(int32_t p) {
    const std::vector<int32_t>& f = TLV::STRUCTURE.fvindex;
    if (p < 1 || static_cast<size_t>(p) > f.size()) return 0;
    const int32_t e = f[static_cast<size_t>(p - 1)];
    // A number beyond the element list is turned into 0 too, so every non-zero result can be
    // passed to at().
    return e > 0 && static_cast<size_t>(e) <= data().elements.size() ? e : 0;
}

// Takes a 1-based number without checking it; callers pass numbers from entry() or from loops over
// the list.
PitElement& at(int32_t e) {
    return data().elements[static_cast<size_t>(e - 1)];
}

// The first element that the group above names, 0 when none.
int32_t firstAbove(int32_t e) {
    const Groups g = groupsOf(e);
    if (!g.known) return 0;
    for (int32_t p = g.above(); p < g.above() + g.aboveCount(); ++p)
        if (const int32_t a = entry(p); a != 0) return a;
    return 0;
}

// Tells whether the segment from a to b meets one of the four sides of the element's footprint,
// tried in the order lower, upper, right, left and ended at the first hit. The intersection point
// in sx, sy is not used.
bool sideMet(double ax, double ay, double bx, double by, const PitElement& p) {
    const double hx = p.dx / 2.0, hy = p.dy / 2.0;
    const double xa = p.xc - hx, xb = p.xc + hx, ya = p.yc - hy, yb = p.yc + hy;
    double sx = 0.0, sy = 0.0;
    return GIS::SCHNITTP(ax, bx, ay, by, xa, xb, ya, ya, sx, sy) || GIS::SCHNITTP(ax, bx, ay, by, xa, xb, yb, yb, sx, sy) ||
           GIS::SCHNITTP(ax, bx, ay, by, xb, xb, ya, yb, sx, sy) || GIS::SCHNITTP(ax, bx, ay, by, xa, xa, ya, yb, sx, sy);
}

// The absolute sizes keep xa <= xb and ya <= yb even for negative dx or dy; the box comparisons
// rely on that order.
void rectangle(const PitElement& p, double& xa, double& xb, double& ya, double& yb) {
    const double hx = std::fabs(p.dx) / 2.0, hy = std::fabs(p.dy) / 2.0;
    xa = p.xc - hx;
    xb = p.xc + hx;
    ya = p.yc - hy;
    yb = p.yc + hy;
}

}  // namespace

// Deselects by setting thick to 0, which the later steps read as "skip this element". It therefore
// has to run before CALCHEIGHT, CUTOFF and CALCCOUPLING, and it also supplies zlakemax for the
// last of these.
void DEACTOUTELS(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
                 std::span<const double> y, std::span<const float> z, int32_t n) {
    std::vector<PitElement>& el = data().elements;
    Options& o = data().options;
    // 1. The points' box.
    double xmin = 1.7976931348623157e308, xmax = -1.7976931348623157e308;
    double ymin = xmin, ymax = xmax;
    float zmin = 3.4028235e38f, zmax = -3.4028235e38f;
    const size_t points = std::min({static_cast<size_t>(std::max(n, 0)), x.size(), y.size(), z.size()});
    for (size_t k = 0; k < points; ++k) {
        xmin = std::min(xmin, x[k]);
        xmax = std::max(xmax, x[k]);
        ymin = std::min(ymin, y[k]);
        ymax = std::max(ymax, y[k]);
        zmin = std::min(zmin, z[k]);
        zmax = std::max(zmax, z[k]);
    }
    // 2.-5. The pretests.
    o.zlakemax = -1e38;
    for (PitElement& p : el) {
        // Written as a negated comparison so that a NaN thickness is skipped as well.
        if (!(p.thick > 0.0f)) continue;
        double xa, xb, ya, yb;
        rectangle(p, xa, xb, ya, yb);
        // Cheap rejections by the box of all points: first in plan, then a bed wholly above the
        // element's top, then one wholly below its bottom. Without points every element drops out
        // here.
        if (points == 0 || xmin > xb || xmax < xa || ymin > yb || ymax < ya) p.thick = 0.0f;
        else if (zmin > p.top()) p.thick = 0.0f;
        else if (p.zbot > zmax) p.thick = 0.0f;
    }
    // 6.-8. The edge test.
    const std::string select = caption(english() ? "Select Elements" : "Elemente ausw\xE4hlen");
    TLV::GEOWORK(select, 0.0f);
    TriangleBuckets buckets(triangles, ntri, x, y);
    std::vector<int32_t> near;
    for (size_t e = 0; e < el.size(); ++e) {
        TLV::GEOWORK(select, progressOf(e + 1, el.size()));
        PitElement& p = el[e];
        if (!(p.thick > 0.0f)) continue;
        if (ntri < 1) {
            p.thick = 0.0f;
            continue;
        }
        double xa, xb, ya, yb;
        rectangle(p, xa, xb, ya, yb);
        buckets.near(xa, xb, ya, yb, near);
        bool met = false;
        for (int32_t t : near) {
            const size_t a = 3 * static_cast<size_t>(t);
            const int32_t corner[3] = {triangles[a], triangles[a + 1], triangles[a + 2]};
            // The edges run 1-2, 2-3 and 3-1, the modulo closing the triangle. The search stops at
            // the first edge met, so the order of near decides which edge contributes to zlakemax.
            for (int k = 0; k < 3 && !met; ++k) {
                const auto p1 = static_cast<size_t>(corner[k] - 1), p2 = static_cast<size_t>(corner[(k + 1) % 3] - 1);
                if (sideMet(x[p1], y[p1], x[p2], y[p2], p)) {
                    met = true;
                    // A corner without a z value counts as -3.4e38. That is below the start value
                    // of zlakemax, so such a corner cannot raise it.
                    const double top = std::max(p1 < z.size() ? z[p1] : -3.4e38f, p2 < z.size() ? z[p2] : -3.4e38f);
                    o.zlakemax = std::max(o.zlakemax, top);
                }
            }
            if (met) break;
        }
        if (!met) p.thick = 0.0f;
    }
    TLV::GEOWORK(select, 100.0f);
}

// Reduces the samples to one height: 1 the lowest, 2 the highest, 3 the plain mean, 4 the mean
// with the centre weighted threefold, anything else the centre sample alone. count returns the
// number of samples used, and the result is false when there were none; value is then no usable
// height.
bool methodValue(std::span<const float> heights, int32_t method, float& value, int32_t& count) {
    count = 0;
    double sum = 0.0, weights = 0.0;
    float low = 0.0f, high = 0.0f;
    for (size_t k = 0; k < heights.size(); ++k) {
        const float h = heights[k];
        // Skips the marker for a missing sample and, through the negated comparison, NaN too.
        if (!(h < kHeightBound)) continue;
        // Index 12 is the middle of the 5 by 5 samples (2 * 5 + 2). With 10 there and two other
        // samples of 4, method 4 gives (30 + 8) / 5 = 7.6, while method 3 gives 18 / 3 = 6.
        const double w = k == 12 ? 3.0 : 1.0;
        low = count == 0 ? h : std::min(low, h);
        high = count == 0 ? h : std::max(high, h);
        sum += h;
        weights += w;
        ++count;
        // h was added once above, so only the remaining w - 1 shares are missing; for all samples
        // but the centre this adds nothing.
        if (method == 4) sum += (w - 1.0) * h;
    }
    switch (method) {
        case 1: value = low; return count > 0;
        case 2: value = high; return count > 0;
        case 3: value = count > 0 ? static_cast<float>(sum / count) : 0.0f; return count > 0;
        case 4: value = count > 0 ? static_cast<float>(sum / weights) : 0.0f; return count > 0;
        default:
            value = heights.size() > 12 ? heights[12] : kNoHeight;
            count = value < kHeightBound ? 1 : 0;
            return count > 0;
    }
}

namespace {

// Fills heights with 25 samples on a 5 by 5 raster over the footprint, border included, stored as
// row m (y) times 5 plus column k (x). Samples that cannot be computed stay at kNoHeight. Returns
// true only if all 25 were found; false with status 0 is a normal partial or empty result, while
// status > 0 means that the search failed.
bool heightsOf(const PitElement& p, TriangleBuckets& buckets, std::span<const int32_t> triangles,
               std::span<const double> x, std::span<const double> y, std::span<const float> z,
               std::vector<float>& heights, int32_t& status) {
    status = 0;
    static constexpr double f[5] = {-0.5, -0.25, 0.0, 0.25, 0.5};
    double xs[5], ys[5];
    for (int k = 0; k < 5; ++k) {
        xs[k] = p.xc + p.dx * f[k];
        ys[k] = p.yc + p.dy * f[k];
    }
    heights.assign(25, kNoHeight);
    // The candidate triangles in list order, located by the raster search
    // of the measured values with the progress display off.
    double xa, xb, ya, yb;
    rectangle(p, xa, xb, ya, yb);
    // The query is widened by a thousandth of the larger side, at least 0.001, because samples lie
    // exactly on the footprint's border and rounding could otherwise lose a triangle that just
    // touches it.
    const double slack = 1e-3 * std::max({std::fabs(p.dx), std::fabs(p.dy), 1.0});
    std::vector<int32_t> near;
    buckets.near(xa - slack, xb + slack, ya - slack, yb + slack, near);
    if (near.empty()) return false;
    // A compact copy of the candidates, keeping their 1-based point numbers. The numbers in found
    // therefore refer to local and not to the full triangle list.
    std::vector<int32_t> local(3 * near.size());
    for (size_t k = 0; k < near.size(); ++k)
        for (size_t c = 0; c < 3; ++c) local[3 * k + c] = triangles[3 * static_cast<size_t>(near[k]) + c];
    std::vector<int32_t> found(25, 0);
    // The switch is global, so its former value is put back before status is looked at; a return
    // ahead of that would leave the display changed for the rest of the program.
    const bool progress = TLVDATA.progressSwitch;
    TLVDATA.progressSwitch = true;
    TLV::IPOLGRI(local, static_cast<int32_t>(near.size()), x, y, static_cast<int32_t>(x.size()), found, 5, 5, xs, ys,
                 status);
    TLVDATA.progressSwitch = progress;
    if (status > 0) return false;
    bool all = true;
    for (int m = 0; m < 5; ++m)
        for (int k = 0; k < 5; ++k) {
            const int32_t t = found[static_cast<size_t>(m * 5 + k)];
            if (t < 1) {
                all = false;
                continue;
            }
            const size_t a = 3 * static_cast<size_t>(t - 1);
            const auto i1 = static_cast<size_t>(local[a] - 1), i2 = static_cast<size_t>(local[a + 1] - 1),
                       i3 = static_cast<size_t>(local[a + 2] - 1);
            // The corners are known to lie within x and y, but z can be shorter.
            if (std::max({i1, i2, i3}) >= z.size()) {
                all = false;
                continue;
            }
            const double x1 = x[i1], y1 = y[i1], z1 = z[i1], x2 = x[i2], y2 = y[i2], z2 = z[i2];
            const double x3 = x[i3], y3 = y[i3], z3 = z[i3];
            const double D = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
            // D is twice the signed area in plan; at zero the three corners are in line and define
            // no plane to divide by. Corners beyond kValueBound carry no usable height.
            if (D == 0.0 || std::fabs(z1) > TLV::kValueBound || std::fabs(z2) > TLV::kValueBound ||
                std::fabs(z3) > TLV::kValueBound) {
                all = false;
                continue;
            }
            // Height of the plane through the three corners at the sample. For corners (0,0,0),
            // (10,0,10) and (0,10,0), D is 100; at x = 4 the first term is (0 - 4) * (-100) / 100
            // = 4 and the second is 0, so h = 4.
            const double h = z1 + (x1 - xs[k]) * ((y2 - y1) * (z3 - z1) - (y3 - y1) * (z2 - z1)) / D +
                             (y1 - ys[m]) * ((x3 - x1) * (z2 - z1) - (x2 - x1) * (z3 - z1)) / D;
            if (std::isfinite(h)) heights[static_cast<size_t>(m * 5 + k)] = static_cast<float>(h);
            else all = false;
        }
    return all;
}

}  // namespace

// Builds the bucket grid anew on each call, which suits a single element; CALCHEIGHT keeps one
// grid for its whole loop.
bool sampleHeights(const PitElement& element, std::span<const int32_t> triangles, int32_t ntri,
                   std::span<const double> x, std::span<const double> y, std::span<const float> z,
                   std::vector<float>& heights, int32_t& status) {
    TriangleBuckets buckets(triangles, ntri, x, y);
    return heightsOf(element, buckets, triangles, x, y, z, heights, status);
}

// Gives each selected element its bed height zbed and marks in edge whether the bed covers the
// whole footprint. Elements without any usable sample are deselected. A failed search ends the run
// at once with status > 0, leaving the remaining elements without new values.
void CALCHEIGHT(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
                std::span<const double> y, std::span<const float> z, int32_t n, int32_t& status) {
    status = 0;
    std::vector<PitElement>& el = data().elements;
    const Options& o = data().options;
    const size_t points = std::min({static_cast<size_t>(std::max(n, 0)), x.size(), y.size(), z.size()});
    // Cut to the common length, so that triangles naming a point beyond it are dropped by the
    // grid.
    const std::span<const double> px = x.first(points), py = y.first(points);
    const std::span<const float> pz = z.first(points);
    const std::string heightsCaption = caption(english() ? "Calculate heights" : "H\xF6hen berechnen");
    TLV::GEOWORK(heightsCaption, 0.0f);
    std::vector<float> heights;
    TriangleBuckets buckets(triangles, ntri, px, py);
    // The elements of one column of cells share their footprint: its
    // samples are taken once.
    struct Samples {
        bool all = false;
        std::vector<float> heights;
    };
    struct FootprintHash {
        size_t operator()(const std::array<double, 4>& k) const {
            size_t h = 0;
            for (double v : k) h = h * 1000003u ^ std::hash<double>()(v);
            return h;
        }
    };
    // Keyed by the exact centre and sizes; footprints differing in the last bit are simply sampled
    // again.
    std::unordered_map<std::array<double, 4>, Samples, FootprintHash> taken;
    for (size_t e = 0; e < el.size(); ++e) {
        TLV::GEOWORK(heightsCaption, progressOf(e + 1, el.size()));
        PitElement& p = el[e];
        if (!(p.thick > 0.0f)) continue;
        const bool above = firstAbove(static_cast<int32_t>(e + 1)) != 0;
        const std::array<double, 4> key = {p.xc, p.yc, p.dx, p.dy};
        bool all = false;
        if (const auto at = taken.find(key); at != taken.end()) {
            all = at->second.all;
            heights = at->second.heights;
        } else {
            all = heightsOf(p, buckets, triangles, px, py, pz, heights, status);
            if (status > 0) {
                CATERR("ippolm");
                return;
            }
            taken.emplace(key, Samples{all, heights});
        }
        // -1 marks an element at the rim of the bed, where at least one sample found no height.
        // CALCCOUPLING treats these separately.
        p.edge = all ? 0 : -1;
        float v = 0.0f;
        int32_t count = 0;
        if (!methodValue(heights, o.zmethod, v, count)) {
            p.thick = 0.0f;
            if (o.zmethod == 3 || o.zmethod == 4)
                TLV::DAFFIRM((english() ? "k = 0 at element " : "k = 0 bei ") + std::to_string(e + 1), 1);
            continue;
        }
        // Only an element with nothing above it is held to its own top: with a top of 100 and a
        // bed at 105, zbed becomes 100. The others keep v for now and take over the value from
        // above in the loop below.
        p.zbed = above ? v : std::min(p.top(), v);
    }
    TLV::GEOWORK(heightsCaption, 100.0f);
    // The copy from the element above.
    for (size_t e = el.size(); e-- > 0;) {
        PitElement& p = el[e];
        if (!(p.thick > 0.0f)) continue;
        if (const int32_t a = firstAbove(static_cast<int32_t>(e + 1)); a != 0) p.zbed = at(a).zbed;
    }
}

// Cuts the elements at the bed and then marks the uppermost ones. It needs the zbed of CALCHEIGHT
// and prepares the upper flag for CALCCOUPLING.
void CUTOFF() {
    std::vector<PitElement>& el = data().elements;
    const float minthick = data().options.minthick;
    for (PitElement& p : el) {
        if (!(p.thick > 0.0f)) continue;
        // Three cases: a bed below the bottom removes the element, a bed within it or exactly on
        // its top shortens it, and a bed above the top leaves it as it is. The first two set
        // inlake, by which GETZMIN and COUNTHORIN still recognise a removed element.
        if (p.zbed < p.zbot) {
            p.inlake = -1;
            p.thick = 0.0f;
        } else if (p.zbed <= p.top()) {
            p.inlake = -1;
            const float r = p.zbed - p.zbot;
            // A remainder thinner than minthick is dropped: with zbot = 90 and minthick = 0.5, a
            // bed at 93 leaves 3, one at 90.25 leaves nothing.
            p.thick = r < minthick ? 0.0f : r;
        }
    }
    // A separate loop, because ISTOP asks about the state of other elements and the cutting has to
    // be finished for all of them first.
    for (size_t e = el.size(); e-- > 0;) {
        PitElement& p = el[e];
        if (!(p.thick > 0.0f)) continue;
        const Groups g = groupsOf(static_cast<int32_t>(e + 1));
        // An element without neighbour data counts as uppermost.
        p.upper = !g.known || ISTOP(g.above(), g.aboveCount()) ? -1 : 0;
    }
}

// True if no element named in the given fvindex range is active; an empty range or one with only
// invalid entries also gives true. HASHORIN uses the same test on the side groups, where it means
// that there is no active side neighbour.
bool ISTOP(int32_t start, int32_t count) {
    for (int32_t q = start; q < start + count; ++q)
        if (const int32_t e = entry(q); e != 0 && at(e).active()) return false;
    return true;
}

// The lowest top among the neighbours in the range that are active or were cut by the lake, or
// kNoNeighbour if none qualifies.
float GETZMIN(int32_t start, int32_t count) {
    float least = kNoNeighbour;
    for (int32_t q = start; q < start + count; ++q) {
        const int32_t e = entry(q);
        if (e == 0) continue;
        const PitElement& n = at(e);
        if (n.active() || n.inlake != 0) least = std::min(least, n.top());
    }
    return least;
}

bool HASHORIN(int32_t element) {
    const Groups g = groupsOf(element);
    if (!g.known) return false;
    return !ISTOP(g.firstPair(), g.firstPairCount()) || !ISTOP(g.secondPair(), g.secondPairCount());
}

// Counts the sides, not the neighbours: each of the four groups adds at most 1 through the break,
// so the result lies between 0 and 4. A side counts if a neighbour's top is at least minthick
// below the element's own.
int32_t COUNTHORIN(int32_t element) {
    const Groups g = groupsOf(element);
    if (!g.known) return 0;
    const PitElement& self = at(element);
    const float limit = self.top() - data().options.minthick;
    int32_t count = 0;
    for (int32_t group : {2, 3, 5, 6}) {
        const int32_t s = g.groupStart(group);
        for (int32_t q = s; q < s + g.c[group]; ++q) {
            const int32_t e = entry(q);
            if (e == 0) continue;
            const PitElement& n = at(e);
            if ((n.active() || n.inlake != 0) && n.top() <= limit) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Decides for each remaining element whether it is coupled vertically, horizontally or both, then
// derives the areas, lengths and distances. It relies on zbed, edge and upper from the steps
// before. The flags are only changed where a rule applies, so their values on entry matter.
void CALCCOUPLING(int32_t& status) {
    std::vector<PitElement>& el = data().elements;
    const Options& o = data().options;
    // The level of the lake: the highest corner of the crossing edges, held
    // below the level entered in the dialog.
    const double level = std::min(o.zlakemax, o.enteredLevel);
    for (size_t e = el.size(); e-- > 0;) {
        PitElement& p = el[e];
        if (!(p.thick > 0.0f)) continue;
        const auto number = static_cast<int32_t>(e + 1);
        const Groups g = groupsOf(number);
        const float top = p.top();
        p.nbtop = g.known ? std::min(GETZMIN(g.firstPair(), g.firstPairCount()),
                                     GETZMIN(g.secondPair(), g.secondPairCount()))
                          : kNoNeighbour;
        const bool upper = p.upper != 0;
        // Vertical coupling needs an uppermost element with the bed above its top, or a bed
        // exactly at the top together with either no side neighbour lower than the top or a lake
        // level above it.
        if ((upper && p.zbed > top) || (p.zbed == top && p.nbtop >= top) || (p.zbed == top && level > top))
            p.vercoup = -1;
        // Without a neighbour nbtop is the large marker, the difference turns negative and no
        // horizontal coupling follows.
        if (top - p.nbtop >= o.overlap) p.horcoup = -1;
        // The rim rules come after the general ones because they override them. An uppermost
        // element follows the two options; a covered one loses its vertical coupling and keeps the
        // horizontal one only with an active side neighbour.
        if (p.edge != 0) {
            if (upper) {
                if (o.alwayshor) p.horcoup = -1;
                if (o.neverver) p.vercoup = 0;
            } else {
                p.vercoup = 0;
                if (!HASHORIN(number)) p.horcoup = 0;
            }
        }
    }
    for (PitElement& p : el) {
        if (p.vercoup == 0) continue;
        p.varea = static_cast<float>(p.dx * p.dy);
        p.vlevel = p.zbed;
        p.hdist = 0.0f;
    }
    // Has to follow the vertical loop: an element coupled both ways ends up with the horizontal
    // hdist and not with 0.
    for (size_t e = 0; e < el.size(); ++e) {
        PitElement& p = el[e];
        if (p.horcoup == 0) continue;
        const int32_t count = COUNTHORIN(static_cast<int32_t>(e + 1));
        const double larger = std::max(p.dx, p.dy);
        // At least one side is counted, even if COUNTHORIN finds none. With dx = 10, dy = 20 and
        // two sides, hlength is 40 and hdist 10.
        p.hlength = static_cast<float>(std::max(count, 1) * larger);
        // Without a neighbour that qualifies the face reaches down to the
        // element's bottom (not to the marker of no neighbour).
        p.hbottom = p.nbtop < kHeightBound ? std::max(p.nbtop, p.zbot) : p.zbot;
        p.hdist = static_cast<float>(0.5 * larger);
    }
    status = 0;
}

}  // namespace PITCOUPLING
