// Sorption equilibrium: after the explicit update of a sub-step a volume
// holds a total concentration T per unit of water (dissolved plus sorbed);
// with a non-linear isotherm the dissolved concentration x follows from
// x R(x) = T. Both solvers run Newton's method from the previous
// concentration, keep the root between two bounds at which x R(x) - T
// changes sign (0 and T to begin with: R is at least 1), and take the
// midpoint of the bounds whenever a Newton step would leave them. They stop
// when x R(x) matches T to kSorptionTolerance relative; a solve that does
// not get there reports that it did not converge, and its caller repeats
// the sub-step shorter instead of using the estimate.
#include <algorithm>
#include <cmath>
#include <limits>

#include "transport_kernels.h"

namespace TRANSPORT {

namespace {

constexpr int32_t kNewtonSteps = 100;
constexpr int32_t kMostSteps = 400;

// The sorption factor t = (1 - n) / n' K; without a positive divisor
// porosity nothing sorbs.
double sorptionFactor(float n, float nd, float K) {
    if (!(nd > 0.0f)) return 0.0;
    const double t = (1.0 - static_cast<double>(n)) / static_cast<double>(nd) * static_cast<double>(K);
    return std::isfinite(t) ? t : 0.0;
}

// Each isotherm gives total(x) = x R(x), its slope and R(x).
struct FreundlichLangmuir {
    double t, p, b;
    bool one;
    FreundlichLangmuir(double t_, float p_, float b_)
        : t(t_), p(p_), b(b_), one(std::fabs(p_ - 1.0f) < 1e-4f) {}
    double power(double x) const { return one ? x : std::pow(x, p); }
    double total(double x) const { return x + t * power(x) / (1.0 + b * x); }
    double slope(double x) const {
        const double d = 1.0 + b * x;
        if (one) return 1.0 + t / (d * d);
        if (x <= 0.0) return p < 1.0 ? std::numeric_limits<double>::infinity() : 1.0;
        return 1.0 + t * std::pow(x, p - 1.0) * (p + b * x * (p - 1.0)) / (d * d);
    }
    double retardation(double x) const {
        if (one) return 1.0 + t / (1.0 + b * x);
        if (x <= 0.0) return p > 1.0 ? 1.0 : std::numeric_limits<double>::infinity();
        return 1.0 + t * std::pow(x, p - 1.0) / (1.0 + b * x);
    }
};

// atan(u) - atan(v) without the cancellation of two nearly equal angles
// (for u near v it is atan((u - v) / (1 + u v))).
double atanDifference(double u, double v) {
    const double d = 1.0 + u * v;
    return d > 0.0 ? std::atan((u - v) / d) : std::atan(u) - std::atan(v);
}

struct ArcTangent {
    static constexpr double kPi = 3.14159265;
    double t, p, b;
    // The angle at x = 0 in double precision, as the difference of both
    // angles: x R(x) then vanishes at x = 0 (with atan(-p b) in single
    // precision it would not, and R would grow without bound as x falls to
    // 0).
    ArcTangent(double t_, float p_, float b_) : t(t_), p(p_), b(b_) {}
    double total(double x) const { return x + t * atanDifference(p * (x - b), -p * b) / kPi; }
    double slope(double x) const {
        const double u = p * (x - b);
        return 1.0 + t * p / (kPi * (1.0 + u * u));
    }
    double retardation(double x) const {
        if (x <= 0.0) return slope(0.0);
        return 1.0 + t * atanDifference(p * (x - b), -p * b) / (kPi * x);
    }
};

// A retardation as the transport keeps it: a positive finite real.
float stored(double R) {
    return std::isfinite(R) && R > 0.0 && R < static_cast<double>(std::numeric_limits<float>::max())
               ? static_cast<float>(R)
               : 1.0f;
}

// The bracketed solve of x R(x) = T from c0; damp limits a Newton step to
// a tenth of the current x during the first Newton steps (the arc tangent).
template <class Isotherm>
Sorption solve(const Isotherm& g, double T, double c0, bool damp) {
    Sorption s;
    s.converged = false;
    if (!(T > 0.0) || !std::isfinite(T)) {
        // No mass: nothing dissolved.
        s.x = 0.0;
        s.retardation = stored(g.retardation(0.0));
        s.converged = T == 0.0;
        return s;
    }
    const double tolerance = kSorptionTolerance * T;
    auto accept = [&](double x) {
        s.x = x;
        s.retardation = stored(g.retardation(x));
        s.converged = true;
        return s;
    };
    // 1. A start value that satisfies the equation already.
    if (c0 > 0.0 && std::isfinite(c0) && std::fabs(g.total(c0) - T) <= tolerance) return accept(c0);
    // The root lies between lo and hi: x R(x) - T is negative at 0, and not
    // negative at T when R(T) >= 1; otherwise widen hi.
    double lo = 0.0, hi = T;
    for (int32_t k = 0; k < 64 && !(g.total(hi) >= T); ++k) hi *= 2.0;
    if (!(g.total(hi) >= T)) return s;
    double x = c0 > lo && c0 < hi && std::isfinite(c0) ? c0 : 0.5 * (lo + hi);
    for (int32_t step = 1; step <= kMostSteps; ++step) {
        const double F = g.total(x) - T;
        if (!std::isfinite(F)) break;
        if (std::fabs(F) <= tolerance) return accept(x);
        (F < 0.0 ? lo : hi) = x;
        const double d = g.slope(x);
        double next = d > 0.0 && std::isfinite(d) ? x - F / d : std::numeric_limits<double>::quiet_NaN();
        if (damp && step <= kNewtonSteps && std::isfinite(next)) next = std::clamp(next, 0.9 * x, 1.1 * x);
        if (!(next >= lo && next <= hi)) next = 0.5 * (lo + hi);
        // Bounds that have met leave no closer estimate in double precision.
        if (next == x || hi - lo <= 4.0 * std::numeric_limits<double>::epsilon() * hi) break;
        x = next;
    }
    s.x = x;
    return s;
}

}  // namespace

Sorption TRAZERO(float n, float nd, float K, float p, float b, double T, double c0) {
    const FreundlichLangmuir g(sorptionFactor(n, nd, K), p, b);
    return solve(g, T, c0, false);
}

Sorption TRAZERA(float n, float nd, float K, float p, float b, double T, double c0) {
    const ArcTangent g(sorptionFactor(n, nd, K), p, b);
    return solve(g, T, c0, true);
}

}  // namespace TRANSPORT
