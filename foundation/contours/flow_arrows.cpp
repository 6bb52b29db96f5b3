/*
 * Turns one cell's velocity into a centred arrow, a scale factor and the texts drawn with it, and
 * files cells into square buckets for the neighbour search in near.
 */
#include "flow_arrows.h"

#include <cmath>
#include <cstdio>

#include "foundation/base/numberfit.h"

namespace FLOWARROWS {

// With ne 0.2 and nr 0.05, kind 1 gives 0.25 and kind 2 gives 1.25.
float kindFactor(int32_t kind, float ne, float nr) {
    if (kind == 1) return ne + nr;
    if (kind == 2) return (ne + nr) / ne;
    return 1.0f;
}

std::string kindTitle(int32_t kind, bool english) {
    static constexpr const char* kEnglish[] = {"Darcy-v (m/d)", "distance-v (m/d)", "migration-v (m/d)"};
    static constexpr const char* kGerman[] = {"filter-v (m/d)", "abstands-v (m/d)", "migrations-v (m/d)"};
    if (kind < 1 || kind > 3) return {};
    return english ? kEnglish[kind - 1] : kGerman[kind - 1];
}

std::string speedLabel(double u, int32_t decimals) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(u, 5, decimals == 2 ? 2 : 1);
    if (!f.written()) return std::string(5, ' ');
    std::string s = f.text;
    if (f.fit == NUMBERFIT::Fit::Wider) return s;
    if (f.fits()) {
        const size_t point = s.find('.');
        if (point != std::string::npos && point > 0 && s[point - 1] == ' ') s[point - 1] = '0';
        if (s[4] == '0') s[4] = ' ';
    }
    // The blank goes from front to back, so the length is unchanged.
    if (s[0] == ' ') s = s.substr(1) + " ";
    return s;
}

Arrow arrow(double x, double y, float vx, float vy, float length) {
    Arrow a;
    // Squaring in double keeps very small float velocities from underflowing to zero.
    const double speed = std::sqrt(static_cast<double>(vx) * vx + static_cast<double>(vy) * vy);
    const double u = kSecondsPerDay * speed;
    // At u = 3 the factor is 0.3 + 1.05 = 1.35.
    const double L = length * (0.3 + 1.4 * u / (u + 1.0));
    const double hx = vx * L / (2.0 * speed), hy = vy * L / (2.0 * speed);
    a.x[0] = x - hx;
    a.x[1] = x + hx;
    a.y[0] = y - hy;
    a.y[1] = y + hy;
    a.speed = u;
    return a;
}

int64_t SpacingBuckets::bucket(double v) const {
    // Floor keeps buckets equally wide across zero: with spacing 10, -3 falls in -1 and 3 in 0.
    return static_cast<int64_t>(std::floor(v / spacing_));
}

void SpacingBuckets::add(std::size_t cell, double x, double y) {
    cells_[key(bucket(x), bucket(y))].push_back(cell);
}

}  // namespace FLOWARROWS
