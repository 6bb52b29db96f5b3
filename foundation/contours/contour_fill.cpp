/*
 * Finds the zone of a value in the fill-zone table and turns that zone's reals into integer
 * pattern and colour numbers. zoneOf gives the row that pattern and colour then read without a
 * full range check, so it must have returned true first. checkZones is a separate test that zoneOf
 * does not call.
 */
#include "contour_fill.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/caterror.h"

namespace CONTOURFILL {

namespace {

float field(std::span<const float> zones, int32_t k, int32_t f) {
    return zones[4 * static_cast<size_t>(k - 1) + static_cast<size_t>(f - 1)];
}

int32_t rows(std::span<const float> zones, int32_t nz) {
    return static_cast<int32_t>(std::min<int64_t>(nz, static_cast<int64_t>(zones.size() / 4)));
}

int32_t nint(double v) {
    const double r = std::round(v);
    // The negated comparison also catches NaN, which gives -2147483647. The symmetric limits keep
    // the negation in pattern from overflowing.
    if (!(std::fabs(r) < 2147483647.0)) return r > 0 ? 2147483647 : -2147483647;
    return static_cast<int32_t>(r);
}

int32_t truncated(double v) {
    if (!(std::fabs(v) < 2147483647.0)) return v > 0 ? 2147483647 : -2147483647;
    return static_cast<int32_t>(v);
}

}  // namespace

bool zoneOf(std::span<const float> zones, int32_t nz, float value, int32_t& k, double& fraction) {
    const int32_t n = rows(zones, nz);
    k = 0;
    fraction = 0.0;
    if (n < 1 || !(field(zones, 1, 1) <= value && value <= field(zones, n, 1))) return false;
    if (n == 1) {
        k = 1;
        return true;
    }
    // With bounds 0, 10, 20 the value 10 gives zone 2 at fraction 0, and 20 gives zone 2 at
    // fraction 1.
    for (k = n - 1; k > 1 && !(value >= field(zones, k, 1)); --k) {
    }
    const double span = static_cast<double>(field(zones, k + 1, 1)) - field(zones, k, 1);
    fraction = span != 0.0 ? (static_cast<double>(value) - field(zones, k, 1)) / span : 0.0;
    return true;
}

int32_t pattern(PatternRule rule, std::span<const float> zones, int32_t k, double fraction) {
    const double p0 = field(zones, k, 3);
    const double p1 = static_cast<size_t>(4 * k) <= zones.size() ? field(zones, k, 4) : p0;
    const double p = p0 + fraction * (p1 - p0);
    switch (rule) {
        // At p = -2.5 this gives 3, while the other rules give -2.
        case PatternRule::kToolNegated:
            return -nint(p);
        case PatternRule::kToolLayers:
            return truncated(0.5 + p);
        case PatternRule::kEngine:
        default:
            return truncated(p + 0.5);
    }
}

int32_t colour(PatternRule rule, std::span<const float> zones, int32_t k) {
    const double c = field(zones, k, 2);
    return rule == PatternRule::kToolNegated ? nint(c) : truncated(c + 0.5);
}

void checkZones(std::span<const float> zones, int32_t nz, int32_t& status) {
    status = 0;
    const int32_t n = rows(zones, nz);
    for (int32_t k = 1; k < n; ++k) {
        if (field(zones, k + 1, 1) > field(zones, k, 1)) continue;
        CatValues v;
        v.r(field(zones, k + 1, 1));
        CATMESS("GEOISOL", 180, v, status);
        // The caller must see the refusal even when CATMESS leaves no positive status.
        if (status <= 0) status = 4;
        CATERR("checkzones");
        return;
    }
}

}  // namespace CONTOURFILL
