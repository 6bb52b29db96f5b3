#include "tlv_triangulate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TLV {

namespace {

double cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether p lies inside or on the triangle a, b, c of positive orientation.
bool inTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy) {
    return cross(ax, ay, bx, by, px, py) >= 0.0 && cross(bx, by, cx, cy, px, py) >= 0.0 &&
           cross(cx, cy, ax, ay, px, py) >= 0.0;
}

}  // namespace

void FLATOTRI(std::span<const double> x, std::span<const double> y, int32_t n, std::span<int32_t> triangles,
              int32_t capacity, int32_t& count, int32_t& status) {
    status = 0;
    count = 0;
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (n < 3) return;
    double area = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const auto a = static_cast<size_t>(i), b = static_cast<size_t>((i + 1) % n);
        area += x[a] * y[b] - x[b] * y[a];
    }
    if (area == 0.0 || !std::isfinite(area)) return;
    if (n - 2 > capacity || static_cast<size_t>(3 * (n - 2)) > triangles.size()) {
        count = -1;
        return;
    }
    // Work counter-clockwise on a ring of the point numbers.
    std::vector<int32_t> ring(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) ring[static_cast<size_t>(i)] = area > 0.0 ? i : n - 1 - i;
    const auto px = [&](int32_t k) { return x[static_cast<size_t>(k)]; };
    const auto py = [&](int32_t k) { return y[static_cast<size_t>(k)]; };
    int32_t made = 0;
    // Walk round the ring, clipping each ear found; a whole round without an
    // ear means the polygon cannot be cut.
    int32_t i = 0, misses = 0;
    while (ring.size() > 3) {
        const auto m = static_cast<int32_t>(ring.size());
        if (misses > m) {
            count = -1;
            return;
        }
        i %= m;
        const int32_t a = ring[static_cast<size_t>((i + m - 1) % m)], b = ring[static_cast<size_t>(i)],
                      c = ring[static_cast<size_t>((i + 1) % m)];
        const double turn = cross(px(a), py(a), px(b), py(b), px(c), py(c));
        // A convex corner without another point in its triangle is an ear;
        // a corner without area (collinear) is cut off as well.
        bool ear = turn >= 0.0;
        if (ear && turn > 0.0) {
            for (int32_t j = 0; j < m && ear; ++j) {
                const int32_t p = ring[static_cast<size_t>(j)];
                if (p == a || p == b || p == c) continue;
                if ((px(p) == px(a) && py(p) == py(a)) || (px(p) == px(b) && py(p) == py(b)) ||
                    (px(p) == px(c) && py(p) == py(c)))
                    continue;
                if (inTriangle(px(p), py(p), px(a), py(a), px(b), py(b), px(c), py(c))) ear = false;
            }
        }
        if (!ear) {
            ++i;
            ++misses;
            continue;
        }
        triangles[static_cast<size_t>(3 * made)] = a + 1;
        triangles[static_cast<size_t>(3 * made + 1)] = b + 1;
        triangles[static_cast<size_t>(3 * made + 2)] = c + 1;
        ++made;
        ring.erase(ring.begin() + i);
        misses = 0;
        if (i > 0) --i;
    }
    triangles[static_cast<size_t>(3 * made)] = ring[0] + 1;
    triangles[static_cast<size_t>(3 * made + 1)] = ring[1] + 1;
    triangles[static_cast<size_t>(3 * made + 2)] = ring[2] + 1;
    ++made;
    count = made;
}

}  // namespace TLV
