// The multigrid solve of the contour interpolation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "amgcl.h"
#include "amgclsolv.h"
#include "linucgd.h"

namespace AMGCLSOLV {

void AMGCL_SOLVER_ISOL(std::span<double> d, std::span<double> ad, std::span<const int32_t> ind,
                       std::span<double> rhs, std::span<double> x, float& tolerance, int32_t n, int32_t m,
                       int32_t& maxit, int32_t& report) {
    completeMatrix(d, ad, ind, m);
    const size_t N = static_cast<size_t>(std::max(n, 0));
    std::vector<bool> takes(N);
    for (size_t i = 0; i < N; ++i) {
        takes[i] = x[i] < 1.2e38;
        if (d[i] == 0.0) {
            d[i] = 1.0;
            rhs[i] = x[i];
        }
        if (rhs[i] > 1.2e38) rhs[i] = 0.0;
    }
    std::vector<double> start(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(N));
    for (double& v : start)
        if (v > 1.2e38) v = 0.0;
    // Compressed rows (1-based): the diagonal, then the connections of the row.
    std::vector<int32_t> count(N, 1);
    for (int32_t k = 0; k < m; ++k) {
        const int32_t p = ind[2 * static_cast<size_t>(k)], q = ind[2 * static_cast<size_t>(k) + 1];
        if (p < 1 || q < 1 || p > n || q > n) continue;
        ++count[static_cast<size_t>(p - 1)];
        ++count[static_cast<size_t>(q - 1)];
    }
    std::vector<int32_t> rowStarts(N + 1, 1);
    for (size_t i = 0; i < N; ++i) rowStarts[i + 1] = rowStarts[i] + count[i];
    std::vector<int32_t> columns(static_cast<size_t>(rowStarts[N] - 1));
    std::vector<double> values(columns.size());
    std::vector<int32_t> next(rowStarts.begin(), rowStarts.end() - 1);
    auto put = [&](size_t row, int32_t column, double value) {
        const size_t at = static_cast<size_t>(next[row]++ - 1);
        columns[at] = column;
        values[at] = value;
    };
    for (size_t i = 0; i < N; ++i) put(i, static_cast<int32_t>(i + 1), d[i]);
    for (int32_t k = 0; k < m; ++k) {
        const int32_t p = ind[2 * static_cast<size_t>(k)], q = ind[2 * static_cast<size_t>(k) + 1];
        if (p < 1 || q < 1 || p > n || q > n) continue;
        put(static_cast<size_t>(p - 1), q, ad[static_cast<size_t>(k)]);
        put(static_cast<size_t>(q - 1), p, ad[static_cast<size_t>(k)]);
    }
    AMGCL::Params* params = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETS(params, "solver.type", "cg");
    AMGCL::AMGCL_PARAMS_SETS(params, "precond.coarsening.type", "smoothed_aggregation");
    AMGCL::AMGCL_PARAMS_SETI(params, "precond.coarse_enough", 2000);
    AMGCL::AMGCL_PARAMS_SETF(params, "solver.tol", tolerance);
    AMGCL::AMGCL_PARAMS_SETI(params, "solver.maxiter", maxit);
    AMGCL::Solver* solver = AMGCL::AMGCL_SOLVER_CREATE_F(n, rowStarts, columns, values, params);
    const AMGCL::Convergence c = AMGCL::AMGCL_SOLVER_SOLVE(solver, rhs.first(N), start);
    AMGCL::AMGCL_SOLVER_DESTROY(solver);
    AMGCL::AMGCL_PARAMS_DESTROY(params);
    if (!std::isfinite(c.residual) || c.iterations >= maxit) report = 5;
    tolerance = static_cast<float>(std::isfinite(c.residual) ? c.residual : 0.0);
    maxit = c.iterations;
    for (size_t i = 0; i < N; ++i)
        if (takes[i]) x[i] = start[i];
}

}  // namespace AMGCLSOLV
