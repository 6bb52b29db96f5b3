// The direct solve of the hand solutions of small models: a dense system
// of equations eliminated with pivoting on the rows, in long double, so
// that its heads are exact to the rounding of their sums, where sweeps over
// the heads stop at whatever change they were told to (and stall where one
// term outweighs the others by many orders).
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace directsolve {

// The n x n equations a x = b, a row by row (a[r * n + c]); the solution x.
inline std::vector<long double> solve(std::vector<long double> a, std::vector<long double> b) {
    const size_t n = b.size();
    const auto at = [n](size_t r, size_t c) { return r * n + c; };
    for (size_t k = 0; k < n; ++k) {
        size_t pivot = k;
        for (size_t r = k + 1; r < n; ++r)
            if (std::fabs(a[at(r, k)]) > std::fabs(a[at(pivot, k)])) pivot = r;
        for (size_t c = 0; c < n; ++c) std::swap(a[at(k, c)], a[at(pivot, c)]);
        std::swap(b[k], b[pivot]);
        for (size_t r = k + 1; r < n; ++r) {
            const long double f = a[at(r, k)] / a[at(k, k)];
            if (f == 0.0L) continue;
            for (size_t c = k; c < n; ++c) a[at(r, c)] -= f * a[at(k, c)];
            b[r] -= f * b[k];
        }
    }
    std::vector<long double> x(n, 0.0L);
    for (size_t k = n; k-- > 0;) {
        long double sum = b[k];
        for (size_t c = k + 1; c < n; ++c) sum -= a[at(k, c)] * x[c];
        x[k] = sum / a[at(k, k)];
    }
    return x;
}

}  // namespace directsolve
