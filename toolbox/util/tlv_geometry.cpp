#include "tlv_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <tuple>
#include <vector>

#include "foundation/base/caterror.h"
#include "clipper_wrapper.h"
#include "foundation/utilities/geoutil.h"

namespace TLV {
namespace {

// Library units per map unit, and the largest magnitude of a coordinate in
// map units that the library takes.
constexpr double kUnits = 100000.0;
constexpr double kLargest = 0x1p62 / kUnits;

// Number of vertices that both arrays hold, at most n.
template <class T>
int32_t vertexCount(int32_t n, std::span<T> x, std::span<T> y) {
    const size_t held = std::min(x.size(), y.size());
    return n < 1 ? 0 : static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(n), held));
}

// Moves the earlier of two vertices on one grid point by 2 units in x and
// y, vertex by vertex, comparing with the later vertices in order and going
// on with the moved values. The later vertices are unmoved while an
// earlier one is compared with them, so a sorted index of their values
// finds the next twin.
void separateRepeatedVertices(std::vector<int64_t>& ix, std::vector<int64_t>& iy) {
    const int64_t m = static_cast<int64_t>(ix.size());
    std::vector<std::tuple<int64_t, int64_t, int64_t>> sorted;
    sorted.reserve(ix.size());
    for (int64_t i = 0; i < m; ++i) sorted.emplace_back(ix[i], iy[i], i);
    std::sort(sorted.begin(), sorted.end());
    for (int64_t i = 0; i + 1 < m; ++i) {
        int64_t after = i;
        while (true) {
            const auto next = std::upper_bound(sorted.begin(), sorted.end(), std::tuple{ix[i], iy[i], after});
            if (next == sorted.end() || std::get<0>(*next) != ix[i] || std::get<1>(*next) != iy[i]) break;
            ix[i] += 2;
            iy[i] += 2;
            after = std::get<2>(*next);
        }
    }
}

}  // namespace

bool snapToClipGrid(std::span<double> x, std::span<double> y, int32_t n) {
    if (n < 2) return true;
    // A ring beyond the library's range stays as it is (the library
    // refuses it): its grid values would not fit 64 bits.
    constexpr double kRange = 4611686018427387904.0;  // 2^62
    for (int32_t i = 0; i + 1 < n; ++i)
        if (!(std::fabs(kUnits * x[i]) < kRange) || !(std::fabs(kUnits * y[i]) < kRange)) return true;
    std::vector<int64_t> ix, iy;
    try {
        ix.resize(static_cast<size_t>(n - 1));
        iy.resize(static_cast<size_t>(n - 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i + 1 < n; ++i) {
        ix[i] = std::llround(kUnits * x[i]);
        iy[i] = std::llround(kUnits * y[i]);
    }
    separateRepeatedVertices(ix, iy);
    for (int32_t i = 0; i + 1 < n; ++i) {
        x[i] = static_cast<double>(ix[i]) / kUnits;
        y[i] = static_cast<double>(iy[i]) / kUnits;
    }
    return true;
}

void CLIPF(double xmin, double xmax, double ymin, double ymax, std::span<double> x, std::span<double> y,
           int32_t n, std::span<double> X, std::span<double> Y, int32_t& count) {
    const int64_t capacity =
        std::min<int64_t>(std::max(count, 0), static_cast<int64_t>(std::min(X.size(), Y.size())));
    auto empty = [&] {
        if (capacity >= 1) X[0] = Y[0] = 0;
        count = 1;
    };
    n = vertexCount(n, x, y);
    if (n < 1) {
        empty();
        return;
    }
    bool allInside = true;
    for (int32_t i = 0; i < n && allInside; ++i)
        allInside = xmin <= x[i] && x[i] <= xmax && ymin <= y[i] && y[i] <= ymax;
    if (allInside) {
        // Too few slots: nothing is written and count keeps its value.
        copyClosedRing(x, y, n, X, Y, static_cast<int32_t>(capacity), count);
        return;
    }
    const auto [loX, hiX] = std::minmax_element(x.begin(), x.begin() + n);
    const auto [loY, hiY] = std::minmax_element(y.begin(), y.begin() + n);
    if (xmin > *hiX || *loX > xmax || *hiY < ymin || *loY > ymax) {
        empty();
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!(std::fabs(x[i]) < kLargest && std::fabs(y[i]) < kLargest)) {
            empty();
            return;
        }
    }

    CLIPPER_WRAPPER::CLIPPER clipper;
    CLIPPER_WRAPPER::CREATE_CLIPPER(clipper, 0);
    const std::array<double, 5> wx{xmin, xmax, xmax, xmin, xmin};
    const std::array<double, 5> wy{ymin, ymin, ymax, ymax, ymin};
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kClip, 5, wx, wy);

    if (!snapToClipGrid(x, y, n)) {
        CATERR("clipf");
        return;
    }
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kSubject, n, x, y);

    // The rings leave the last slot for the closing 0.
    int32_t used = 0;
    const size_t room = static_cast<size_t>(std::max<int64_t>(capacity - 1, 0));
    if (CLIPPER_WRAPPER::EXECUTE_CLIPPER(clipper, CLIPPER_WRAPPER::kIntersection, used, X.first(room),
                                         Y.first(room)) &&
        used > 0) {
        X[used] = Y[used] = 0;
        count = used;
    } else {
        empty();
    }
    CLIPPER_WRAPPER::CLEAR_CLIPPER(clipper);
}

namespace {

// The exact on-edge test over the edges of the ring (the closing edge left
// out when the last vertex repeats the first).
bool onAnEdge(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n) {
    n = vertexCount(n, x, y);
    for (int32_t k = 0; k < n; ++k) {
        int32_t next = k + 1;
        if (k == n - 1) {
            if (x[0] == x[n - 1] && y[0] == y[n - 1]) continue;
            next = 0;
        }
        const double xa = x[k], ya = y[k], xb = x[next], yb = y[next];
        if (xp < std::min(xa, xb) || xp > std::max(xa, xb) || yp < std::min(ya, yb) || yp > std::max(ya, yb))
            continue;
        if (xa == xb) {
            if (xp == xa) return true;
        } else if (ya == yb) {
            if (yp == ya) return true;
        } else if ((xp - xa) / (xb - xa) == (yp - ya) / (yb - ya)) {
            return true;
        }
    }
    return false;
}

// The rules of the tests that move the point off the vertices first.
constexpr RayRule kSingleRule{
    .moveOffVertices = RayRule::Vertices::matchWorkingPoint, .shift = 0.03456, .rayFactor = 1e-5};
constexpr RayRule kDoubleRule{.moveOffVertices = RayRule::Vertices::matchGivenPoint,
                              .vertexMatch = 1e-5,
                              .shift = 3.456e-5,
                              .rayFactor = 1e-20,
                              .onEdge = RayRule::Crossing::within,
                              .onEdgeWithin = 1e-5};

}  // namespace

bool INPOLY(float xp, float yp, std::span<const float> x, std::span<const float> y, int32_t n) {
    return rayCrossingTest(xp, yp, x, y, n, kSingleRule);
}

bool INPOLYD(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n) {
    return rayCrossingTest(xp, yp, x, y, n, kDoubleRule);
}

bool INPOLYN(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n) {
    return onAnEdge(xp, yp, x, y, n) ||
           rayCrossingTest(xp, yp, x, y, n,
                           RayRule{.rayFactor = 1e-10, .onEdge = RayRule::Crossing::belowRayTolerance});
}

bool INPOLYDN(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n) {
    return onAnEdge(xp, yp, x, y, n) || rayCrossingTest(xp, yp, x, y, n, RayRule{.rayFactor = 1e-20});
}

bool INPOLYR(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n) {
    return onAnEdge(xp, yp, x, y, n);
}

bool INDREI(float x1, float y1, float x2, float y2, float x3, float y3, float xp, float yp) {
    const std::array<float, 3> x{x1, x2, x3};
    const std::array<float, 3> y{y1, y2, y3};
    return INPOLY(xp, yp, x, y, 3);
}

bool INDREID(double x1, double y1, double x2, double y2, double x3, double y3, double xp, double yp) {
    const std::array<double, 3> x{x1, x2, x3};
    const std::array<double, 3> y{y1, y2, y3};
    return INPOLYD(xp, yp, x, y, 3);
}

}  // namespace TLV
