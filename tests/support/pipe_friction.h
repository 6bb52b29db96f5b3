// The friction slope of a full pipe by hand, for the tests of horizontal
// wells.
#pragma once

#include <cmath>

namespace pipetest {

// The friction slope J of a full pipe of diameter d and roughness k carrying
// q m3/s: q = -2 sqrt(2 g d J) log10(2.51 nu / (d sqrt(2 g d J)) + k /
// (3.71 d)) pi d^2 / 4 (Prandtl-Colebrook, g 9.80665 m/s2, nu 1.31e-6
// m2/s), J found by halving on a log scale.
inline double frictionSlope(double q, double d, double k) {
    double lo = 1e-14, hi = 10.0;
    for (int i = 0; i < 200; ++i) {
        const double J = std::sqrt(lo * hi), s = std::sqrt(2.0 * 9.80665 * d * J);
        const double carried = -2.0 * s * std::log10(2.51 * 1.31e-6 / (d * s) + k / (3.71 * d)) * 3.14159265 / 4.0 * d * d;
        (carried < q ? lo : hi) = J;
    }
    return std::sqrt(lo * hi);
}

}  // namespace pipetest
