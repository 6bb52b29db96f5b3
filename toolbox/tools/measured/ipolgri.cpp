/*
 * Finds the triangle that holds each raster node or scattered point, forms a value from that
 * triangle's corners, and fills points that have no value from their neighbours. Both searches run
 * through eachTriangle in list order, narrow the candidates with a sorted order and the bounding
 * box, and keep the first hit, because a filled entry is not touched again. The triangle number
 * they store, 1-based with 0 for none, is what triangleValue expects. Searches and evaluation
 * share the check in corners, so they reject the same triangles when given the same points.
 * ISOINTR needs no search: it follows the triangle list from point to point and changes z in
 * place.
 */
#include "ipolgri.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "measured_tools.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_progress.h"

namespace TLV {

namespace {

std::string caption(const char* englishText, const char* germanText) {
    return FIXEDTEXT::fit(english() ? englishText : germanText, 20);
}

// The corners of triangle t (1-based) as 0-based point indices; false when
// a corner names no point or the triangle has no area.
bool corners(std::span<const int32_t> triangles, std::span<const double> x, std::span<const double> y, int32_t t,
             size_t& a, size_t& b, size_t& c) {
    // The number 0 of an unsuccessful search ends here, before it could wrap around in the
    // unsigned subtraction below.
    if (t < 1) return false;
    const size_t at = 3 * static_cast<size_t>(t - 1);
    if (at + 3 > triangles.size()) return false;
    const size_t n = std::min(x.size(), y.size());
    const int32_t k[3] = {triangles[at], triangles[at + 1], triangles[at + 2]};
    // The corner numbers come from outside and are checked before they are used as indices.
    for (int32_t v : k)
        if (v < 1 || static_cast<size_t>(v) > n) return false;
    a = static_cast<size_t>(k[0] - 1);
    b = static_cast<size_t>(k[1] - 1);
    c = static_cast<size_t>(k[2] - 1);
    // Twice the signed area: corners (0,0), (4,0), (0,3) give 12, while (0,0), (1,1), (2,2) give
    // 0. The sign is not looked at, so both directions of rotation are taken. The finite test
    // rejects NaN and overflow; triangleValue later divides by this same quantity.
    const double d = (x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a]);
    return d != 0.0 && std::isfinite(d);
}

// The product is formed in 64 bits because d * 100 leaves the 32-bit range above 21 million
// triangles. The division drops the fraction: 3 of 7 gives 42.1.
float progressOf(int32_t d, int32_t n) {
    return 0.1f + static_cast<float>(static_cast<int64_t>(d) * 100 / std::max(n, 1));
}

// The positions whose coordinate lies in [lo, hi], from an order sorted
// by that coordinate.
template <typename Visit>
void inRange(const std::vector<size_t>& order, std::span<const double> c, double lo, double hi, Visit visit) {
    // Both ends of the range count. With c = {5, 1, 3} the order is {1, 2, 0}, and the range 2 to
    // 5 visits position 2, then 0. The positions handed on are those of the unsorted list, so
    // results land in the caller's own layout.
    auto first = std::lower_bound(order.begin(), order.end(), lo, [&](size_t k, double v) { return c[k] < v; });
    for (auto it = first; it != order.end() && c[*it] <= hi; ++it) visit(*it);
}

// Sorts positions and leaves the coordinates where they are; n must not exceed the length of c. A
// NaN among the coordinates would break the ordering that both the sort and the binary search rely
// on.
std::vector<size_t> sortedBy(std::span<const double> c, size_t n) {
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c[a] < c[b]; });
    return order;
}

// Side A-B holds T (the list search's rule for targets beside a triangle).
bool onSide(double xa, double ya, double xb, double yb, double xt, double yt) {
    // A side parallel to an axis has no parameter in one direction, so the distance across it is
    // tested instead, and r says how far along the side T lies. Two equal end points are turned
    // away first, as r would divide by zero.
    if (xa == xb) {
        if (ya == yb) return false;
        const double r = (yt - ya) / (yb - ya);
        return std::fabs(xt - xa) < 0.1 && r >= 0.0 && r <= 1.0;
    }
    if (ya == yb) {
        const double r = (xt - xa) / (xb - xa);
        return std::fabs(yt - ya) < 0.1 && r >= 0.0 && r <= 1.0;
    }
    // On an oblique side both parameters must agree. For (0,0) to (10,20) the point (5,10) gives
    // 0.5 twice and is taken; (5,10.1) gives 0.5 and 0.505 and is not.
    const double t = (xt - xa) / (xb - xa), s = (yt - ya) / (yb - ya);
    return std::fabs(t - s) <= 1.0e-5 && t >= 0.0 && t <= 1.0;
}

// Each triangle of the list with its corners (0-based point indices) and
// bounding box, the progress "Sorting" shown; triangles without area or
// with a corner that names no point are passed over.
struct Corners {
    size_t a = 0, b = 0, c = 0;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
};
template <typename Visit>
void eachTriangle(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
                  std::span<const double> y, Visit visit) {
    const std::string sorting = caption("Sorting", "Sortieren");
    GEOWORK(sorting, 0.0f);
    // The visitor gets the list number d, not a running count, so passed-over triangles leave gaps
    // and the stored numbers still fit the list. An ntri beyond the list is harmless, since
    // corners refuses the surplus numbers.
    for (int32_t d = 1; d <= ntri; ++d) {
        GEOWORK(sorting, progressOf(d, ntri));
        Corners k;
        if (!corners(triangles, x, y, d, k.a, k.b, k.c)) continue;
        k.x0 = std::min({x[k.a], x[k.b], x[k.c]});
        k.x1 = std::max({x[k.a], x[k.b], x[k.c]});
        k.y0 = std::min({y[k.a], y[k.b], y[k.c]});
        k.y1 = std::max({y[k.a], y[k.b], y[k.c]});
        visit(d, k);
    }
    GEOWORK(sorting, 100.0f);
}

}  // namespace

bool holds(double x1, double y1, double x2, double y2, double x3, double y3, double px, double py) {
    // The triangle test leaves some points of the east and north sides
    // out; the exact side test takes them in.
    if (INDREID(x1, y1, x2, y2, x3, y3, px, py)) return true;
    const std::array<double, 3> x{x1, x2, x3}, y{y1, y2, y3};
    return INPOLYR(px, py, x, y, 3);
}

void IPOLGRI(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
             int32_t /*np*/, std::span<int32_t> table, int32_t nx, int32_t ny, std::span<const double> columnX,
             std::span<const double> rowY, int32_t& status) {
    status = 0;
    // Counts and spans are both respected, the smaller one winning. The stride stays at nx even
    // when columnX is shorter, so the rows of the table keep their place.
    const size_t cols = std::min(static_cast<size_t>(std::max(nx, 0)), columnX.size());
    const size_t rows = std::min(static_cast<size_t>(std::max(ny, 0)), rowY.size());
    const size_t cells = std::min(static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0)),
                                  table.size());
    std::fill_n(table.begin(), cells, 0);
    const size_t stride = static_cast<size_t>(std::max(nx, 0));
    const std::vector<size_t> rowOrder = sortedBy(rowY, rows), colOrder = sortedBy(columnX, cols);
    eachTriangle(triangles, ntri, x, y, [&](int32_t d, const Corners& k) {
        inRange(rowOrder, rowY, k.y0, k.y1, [&](size_t i) {
            inRange(colOrder, columnX, k.x0, k.x1, [&](size_t j) {
                const size_t e = i * stride + j;
                // Testing the entry before the geometry makes the first triangle in the list win
                // on a shared side and spares the costlier test. With nx 3, the third column of
                // the second row is entry 1 * 3 + 2 = 5.
                if (e >= cells || table[e] != 0) return;
                if (holds(x[k.a], y[k.a], x[k.b], y[k.b], x[k.c], y[k.c], columnX[j], rowY[i])) table[e] = d;
            });
        });
    });
}

void IPOLGRI3(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
              std::span<const double> targetX, std::span<const double> targetY, int32_t n, std::span<int32_t> table,
              int32_t& status) {
    status = 0;
    const size_t count =
        std::min({static_cast<size_t>(std::max(n, 0)), targetX.size(), targetY.size(), table.size()});
    std::fill_n(table.begin(), count, 0);
    // Scattered targets have no common rows or columns, so one order by y narrows them and x is
    // compared target by target.
    const std::vector<size_t> order = sortedBy(targetY, count);
    eachTriangle(triangles, ntri, x, y, [&](int32_t d, const Corners& k) {
        const size_t a = k.a, b = k.b, c = k.c;
        inRange(order, targetY, k.y0, k.y1, [&](size_t t) {
            if (table[t] != 0) return;
            const double xt = targetX[t], yt = targetY[t];
            if (xt < k.x0 || xt > k.x1) return;
            if (holds(x[a], y[a], x[b], y[b], x[c], y[c], xt, yt) || onSide(x[a], y[a], x[b], y[b], xt, yt) ||
                onSide(x[a], y[a], x[c], y[c], xt, yt) || onSide(x[b], y[b], x[c], y[c], xt, yt))
                table[t] = d;
        });
    });
}

double triangleValue(const ValueRule& rule, std::span<const int32_t> triangles, std::span<const double> x,
                     std::span<const double> y, std::span<const float> z, int32_t t, double xt, double yt) {
    size_t k[3] = {0, 0, 0};
    // The corner check knows only x and y, so the length of z is tested separately.
    if (t == 0 || !corners(triangles, x, y, t, k[0], k[1], k[2]) ||
        std::max({k[0], k[1], k[2]}) >= z.size())
        return rule.outside;
    if (rule.snap) {
        // The nearness test comes before the validity test, so the corner's number is handed out
        // as it stands. A target at (10.03, 20.04) beside a corner at (10, 20) is 0.07 away and
        // takes its value.
        for (size_t p : k)
            if (std::fabs(xt - x[p]) + std::fabs(yt - y[p]) < 0.1) return z[p];
    }
    const double z1 = z[k[0]], z2 = z[k[1]], z3 = z[k[2]];
    auto valid = [](double v) { return std::fabs(v) < kValueBound; };
    if (valid(z1) && valid(z2) && valid(z3)) {
        // The plane is set up from differences to the first corner, which keeps digits when
        // coordinates are large. Values 1, 5, 3 at (0,0), (4,0), (0,2) give d = 8 and slopes a =
        // 1, b = 1, so the point (1,1) gets 3.
        const double x1 = x[k[0]], y1 = y[k[0]];
        const double dx2 = x[k[1]] - x1, dy2 = y[k[1]] - y1, dx3 = x[k[2]] - x1, dy3 = y[k[2]] - y1;
        const double d = dx2 * dy3 - dx3 * dy2;
        const double a = (dy3 * (z2 - z1) - dy2 * (z3 - z1)) / d;
        const double b = (dx2 * (z3 - z1) - dx3 * (z2 - z1)) / d;
        return z1 + a * (xt - x1) + b * (yt - y1);
    }
    if (!rule.fallback) return rule.outside;
    // Once markers on the negative side are sorted out, a corner that fails the test in the loop
    // below is one without a value.
    if (std::min({z1, z2, z3}) <= -kValueBound) return rule.negativeCorner;
    double s = 0.0, w = 0.0;
    for (size_t p : k) {
        const double v = z[p];
        if (!(v < kValueBound)) continue;
        const double d2 = (xt - x[p]) * (xt - x[p]) + (yt - y[p]) * (yt - y[p]);
        // On top of a corner the weight would grow without limit, so its value is returned
        // directly. Otherwise 10 at squared distance 1 and 20 at squared distance 4 give 15 / 1.25
        // = 12.
        if (d2 < 1.0e-15) return v;
        s += v / d2;
        w += 1.0 / d2;
    }
    return w != 0.0 ? s / w : rule.noWeight;
}

void ISOINTR(std::span<const double> x, std::span<const double> y, std::span<float> z, int32_t np,
             std::span<const int32_t> triangles, int32_t ntri, int32_t& status, int32_t* filled) {
    status = 0;
    if (filled != nullptr) *filled = 0;
    const size_t n = std::min({static_cast<size_t>(std::max(np, 0)), x.size(), y.size(), z.size()});
    int64_t m = 0;
    for (size_t p = 0; p < n; ++p)
        if (z[p] > kValueBound) ++m;
    // Without a gap there is nothing to fill, and without any value there is nothing to fill from.
    // After this m is at least 1, which the progress division needs.
    if (m == 0 || static_cast<size_t>(m) == n) return;
    // The triangles at each point, so that a pass does not walk the whole
    // list for every point.
    const size_t tcount = std::min(static_cast<size_t>(std::max(ntri, 0)), triangles.size() / 3);
    // Counts per point, then summed to offsets: the corners of point p stand in at from start[p]
    // up to start[p + 1]. Triangles {1,2,3} and {2,3,4} give the offsets 0, 1, 3, 5, 6.
    std::vector<size_t> start(n + 1, 0);
    auto named = [&](int32_t v) { return v >= 1 && static_cast<size_t>(v) <= n; };
    for (size_t t = 0; t < tcount; ++t)
        for (size_t j = 0; j < 3; ++j)
            if (named(triangles[3 * t + j])) ++start[static_cast<size_t>(triangles[3 * t + j])];
    for (size_t p = 1; p <= n; ++p) start[p] += start[p - 1];
    std::vector<size_t> at(start.back());
    {
        // A copy of the offsets serves as write positions, so start itself stays intact for the
        // passes. Each entry is a place in the triangle list, from which both triangle and corner
        // can be recovered.
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t t = 0; t < tcount; ++t)
            for (size_t j = 0; j < 3; ++j)
                if (named(triangles[3 * t + j])) at[fill[static_cast<size_t>(triangles[3 * t + j] - 1)]++] = 3 * t + j;
    }
    const std::string title = caption("Interpolation", "Interpolation");
    GEOWORK(title, 0.0f);
    int64_t f = 0;
    int32_t count = 0;
    // The loop ends because each further pass needs at least one point newly filled. Points with
    // no path to a valued neighbour keep their mark.
    for (bool any = true; any;) {
        any = false;
        for (size_t p = 0; p < n; ++p) {
            if (!(z[p] > kValueBound)) continue;
            double s = 0.0, w = 0.0;
            bool same = false;
            double sameValue = 0.0;
            for (size_t e = start[p]; e < start[p + 1] && !same; ++e) {
                // Entry 5 splits into base 3, the second triangle, and own 2, its last corner.
                const size_t base = at[e] - at[e] % 3, own = at[e] % 3;
                if (!(named(triangles[base]) && named(triangles[base + 1]) && named(triangles[base + 2]))) continue;
                for (size_t j = 0; j < 3; ++j) {
                    if (j == own) continue;
                    const size_t o = static_cast<size_t>(triangles[base + j] - 1);
                    const double v = z[o];
                    if (!(std::fabs(v) < kValueBound)) continue;
                    const double d2 = (x[p] - x[o]) * (x[p] - x[o]) + (y[p] - y[o]) * (y[p] - y[o]);
                    // A neighbour at the point's own place: its value.
                    if (d2 == 0.0) {
                        same = true;
                        sameValue = v;
                        break;
                    }
                    s += v / d2;
                    w += 1.0 / d2;
                }
            }
            // No valued neighbour yet: the point stays open for a later pass.
            if (!same && w == 0.0) continue;
            z[p] = static_cast<float>(same ? sameValue : s / w);
            any = true;
            ++count;
            f += 100;
            GEOWORK(title, 0.1f + static_cast<float>(f / m));
        }
    }
    GEOWORK(title, 100.0f);
    if (filled != nullptr) *filled = count;
}

}  // namespace TLV
