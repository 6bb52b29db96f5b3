#include "tlv_areas.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "tlv_geometry.h"

namespace TLV {

namespace {

// The distance of the point from the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool nearBoundary(double xp, double yp, std::span<const double> x, std::span<const double> y, double tolerance) {
    const size_t n = std::min(x.size(), y.size());
    for (size_t k = 0; k < n; ++k) {
        const size_t j = k + 1 == n ? 0 : k + 1;
        if (segmentDistance(xp, yp, x[k], y[k], x[j], y[j]) <= tolerance) return true;
    }
    return false;
}

}  // namespace

bool isHoleLine(int32_t kind, int32_t np, std::string_view text, std::span<const double> x,
                std::span<const double> y) {
    if (kind != 0 || np <= 2 || x.size() < static_cast<size_t>(np) || y.size() < static_cast<size_t>(np)) return false;
    return FIXEDTEXT::trimRight(text) == kHoleText;
}

bool HoleFollower::next(int32_t kind, int32_t np, std::string_view text, std::span<const double> x,
                        std::span<const double> y) {
    if (np <= 0) {
        areaOpen_ = false;
        return false;
    }
    if (areaOpen_ && isHoleLine(kind, np, text, x, y)) return true;
    areaOpen_ = kind == 1 && np > 2;
    return false;
}

bool inHoleInterior(double xp, double yp, std::span<const double> x, std::span<const double> y, double tolerance) {
    const auto n = static_cast<int32_t>(std::min(x.size(), y.size()));
    if (n < 3 || !INPOLYN(xp, yp, x, y, n)) return false;
    if (tolerance <= 0.0) return !INPOLYR(xp, yp, x, y, n);
    return !nearBoundary(xp, yp, x, y, tolerance);
}

void AreaHoles::add(std::span<const double> hx, std::span<const double> hy) {
    const size_t n = std::min(hx.size(), hy.size());
    x.emplace_back(hx.begin(), hx.begin() + static_cast<std::ptrdiff_t>(n));
    y.emplace_back(hy.begin(), hy.begin() + static_cast<std::ptrdiff_t>(n));
    std::array<double, 4> b{0.0, -1.0, 0.0, -1.0};
    if (n > 0) {
        const auto [xa, xb] = std::minmax_element(x.back().begin(), x.back().end());
        const auto [ya, yb] = std::minmax_element(y.back().begin(), y.back().end());
        b = {*xa, *xb, *ya, *yb};
    }
    box.push_back(b);
}

bool AreaHoles::holds(double xp, double yp, double tolerance) const {
    for (size_t h = 0; h < x.size(); ++h) {
        const std::array<double, 4>& b = box[h];
        if (xp <= b[0] || xp >= b[1] || yp <= b[2] || yp >= b[3]) continue;
        if (inHoleInterior(xp, yp, x[h], y[h], tolerance)) return true;
    }
    return false;
}

double AreaHoles::area() const {
    double sum = 0.0;
    for (size_t h = 0; h < x.size(); ++h) sum += ringArea(x[h], y[h]);
    return sum;
}

double ringArea(std::span<const double> x, std::span<const double> y) {
    const auto n = static_cast<int32_t>(std::min(x.size(), y.size()));
    return n < 3 ? 0.0 : std::fabs(::GEOAREA(n, x, y));
}

}  // namespace TLV
