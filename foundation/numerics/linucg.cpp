#include "linucg.h"

#include <algorithm>
#include <cmath>

namespace {

// The ends (0-based) of edge e.
inline size_t first(std::span<const int32_t> pairs, int32_t e) {
    return static_cast<size_t>(pairs[2 * static_cast<size_t>(e)] - 1);
}
inline size_t second(std::span<const int32_t> pairs, int32_t e) {
    return static_cast<size_t>(pairs[2 * static_cast<size_t>(e) + 1] - 1);
}

}  // namespace

void LINUCG(const LinucgSystem& system, float& tolerance, int32_t& passLimit, int32_t& node,
            int32_t& status) {
    const auto& [d, c, pairs, b, x, r, z, p, q, f, l, n, m] = system;
    status = 0;
    const size_t N = static_cast<size_t>(std::max(n, 0));
    // 1. The couplings into the diagonal, negated.
    for (int32_t e = 0; e < m; ++e) {
        d[first(pairs, e)] += c[static_cast<size_t>(e)];
        d[second(pairs, e)] += c[static_cast<size_t>(e)];
    }
    for (int32_t e = 0; e < m; ++e) c[static_cast<size_t>(e)] = -c[static_cast<size_t>(e)];
    // 2. Empty rows keep their start value.
    for (size_t k = 0; k < N; ++k)
        if (d[k] == 0.0) {
            d[k] = 1.0;
            b[k] = x[k];
        }
    // 3. The preconditioner's diagonal.
    std::copy_n(d.begin(), N, f.begin());
    for (int32_t e = 0; e < m; ++e) {
        const size_t i = first(pairs, e), j = second(pairs, e);
        if (std::fabs(f[i]) < 1e-25) {
            node = static_cast<int32_t>(i) + 1;
            status = 4;
            return;
        }
        const double a = c[static_cast<size_t>(e)];
        l[static_cast<size_t>(e)] = a / f[i];
        const double t = f[j] - l[static_cast<size_t>(e)] * a;
        f[j] = std::fabs(t) < 1e-35 ? std::fabs(a) * 1e-8 : t;
    }
    // 4. z = M^-1 r; the pivots tested on the first application.
    // The bindings are captured by name: clang before 16 cannot capture a
    // structured binding itself.
    auto precondition = [&, &r = r, &z = z, &l = l, &f = f, &pairs = pairs, m = m](bool test) {
        std::copy_n(r.begin(), N, z.begin());
        for (int32_t e = 0; e < m; ++e) z[second(pairs, e)] -= l[static_cast<size_t>(e)] * z[first(pairs, e)];
        for (size_t k = 0; k < N; ++k) {
            if (test && std::fabs(f[k]) < 1e-25) {
                node = static_cast<int32_t>(k) + 1;
                status = 4;
                return false;
            }
            z[k] /= f[k];
        }
        for (int32_t e = m - 1; e >= 0; --e)
            z[first(pairs, e)] -= l[static_cast<size_t>(e)] * z[second(pairs, e)];
        return true;
    };
    auto product = [&, &d = d, &c = c, &pairs = pairs, m = m](std::span<const double> v,
                                                              std::span<double> out) {
        for (size_t k = 0; k < N; ++k) out[k] = d[k] * v[k];
        for (int32_t e = 0; e < m; ++e) {
            const size_t i = first(pairs, e), j = second(pairs, e);
            out[i] += c[static_cast<size_t>(e)] * v[j];
            out[j] += c[static_cast<size_t>(e)] * v[i];
        }
    };
    // 5. Start.
    product(x, q);
    for (size_t k = 0; k < N; ++k) r[k] = b[k] - q[k];
    if (!precondition(true)) return;
    std::copy_n(z.begin(), N, p.begin());
    // 6. Passes.
    double change = 1.0;
    int32_t passes = 0;
    const double tol = tolerance;
    while (change > tol) {
        ++passes;
        product(p, q);
        double rho = 0.0, sigma = 0.0;
        for (size_t k = 0; k < N; ++k) {
            rho += r[k] * z[k];
            sigma += p[k] * q[k];
        }
        const double alpha = sigma == 0.0 ? 0.0 : rho / sigma;
        // The change of a pass is its largest change of a value either way:
        // counting increases alone stops a filling whose values must come
        // down from their start (a part of the grid cut off from the rest
        // next to low values) after its first pass, far from the solution.
        change = 0.0;
        for (size_t k = 0; k < N; ++k) {
            const double step = alpha * p[k];
            x[k] += step;
            change = std::max(change, std::fabs(step));
        }
        if (change < tol) break;
        if (passes > passLimit) {
            tolerance = static_cast<float>(change);
            status = 5;
            return;
        }
        for (size_t k = 0; k < N; ++k) r[k] -= alpha * q[k];
        precondition(false);
        double rz = 0.0;
        for (size_t k = 0; k < N; ++k) rz += r[k] * z[k];
        const double beta = rho == 0.0 ? 0.0 : rz / rho;
        for (size_t k = 0; k < N; ++k) p[k] = z[k] + beta * p[k];
    }
    // 7.
    status = 0;
    passLimit = passes;
    tolerance = static_cast<float>(change);
}
