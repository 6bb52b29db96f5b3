// The multigrid solve of the contour interpolation.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "amgcl.h"
#include "amgclsolv.h"
#include "foundation/numerics/linucgd.h"
#include "foundation/base/parallel.h"

namespace AMGCLSOLV {

LastConvergence LAST;

// Turns the list of connections into compressed rows in two passes over ind, one counting and one
// filling, and solves on the copy start, so that x is written only at the end.
void AMGCL_SOLVER_ISOL(std::span<double> d, std::span<double> ad, std::span<const int32_t> ind,
                       std::span<double> rhs, std::span<double> x, float& tolerance, int32_t n, int32_t m,
                       int32_t& maxit, int32_t& report) {
    const size_t N = static_cast<size_t>(std::max(n, 0)), M = static_cast<size_t>(std::max(m, 0));
    if (d.size() < N || rhs.size() < N || x.size() < N || ad.size() < M || ind.size() < 2 * M) {
        report = 1;
        return;
    }
    // The work arrays first: without them nothing is solved and every
    // argument stays as it was (status 1, the code of a refused allocation).
    std::vector<bool> takes;
    std::vector<double> start;
    std::vector<int32_t> count, next;
    PARALLEL::Buffer<int32_t> rowStarts, columns;
    PARALLEL::Buffer<double> values;
    try {
        takes.resize(N);
        start.resize(N);
        // Each row starts with a count of 1 for its diagonal.
        count.assign(N, 1);
        next.resize(N);
        rowStarts.resize(N + 1);
        columns.resize(N + 2 * M);
        values.resize(N + 2 * M);
    } catch (const std::bad_alloc&) {
        report = 1;
        return;
    } catch (const std::length_error&) {
        report = 1;
        return;
    }
    // Has to come before the test for a zero diagonal and before ad is entered in the rows. With d
    // = (0, 0) and one connection of 2, d becomes (2, 2) and ad -2.
    completeMatrix(d, ad, ind, m);
    for (size_t i = 0; i < N; ++i) {
        takes[i] = x[i] < 1.2e38;
        if (d[i] == 0.0) {
            d[i] = 1.0;
            // Set before the cap below: a start value above 1.2e38 then counts as 0 in both rhs
            // and start, and the row still agrees with itself.
            rhs[i] = x[i];
        }
        if (rhs[i] > 1.2e38) rhs[i] = 0.0;
        start[i] = x[i] > 1.2e38 ? 0.0 : x[i];
    }
    // Compressed rows, 1-based as they are built: the diagonal, then the
    // connections of the row. The library takes them over and turns them
    // into its 0-based sorted rows in place, once.
    for (size_t k = 0; k < M; ++k) {
        const int32_t p = ind[2 * k], q = ind[2 * k + 1];
        // The filling pass must skip exactly the same connections, or put would run past the end
        // of a row.
        if (p < 1 || q < 1 || p > n || q > n) continue;
        ++count[static_cast<size_t>(p - 1)];
        ++count[static_cast<size_t>(q - 1)];
    }
    rowStarts[0] = 1;
    // For n = 3 with connections (1,2) and (2,3) the counts 2, 3, 2 give the starts 1, 3, 6, 8 and
    // so 7 entries.
    for (size_t i = 0; i < N; ++i) rowStarts[i + 1] = rowStarts[i] + count[i];
    const size_t entries = static_cast<size_t>(rowStarts[N] - 1);
    columns.resize(entries);
    values.resize(entries);
    std::copy(rowStarts.begin(), rowStarts.end() - 1, next.begin());
    auto put = [&](size_t row, int32_t column, double value) {
        const size_t at = static_cast<size_t>(next[row]++ - 1);
        columns[at] = column;
        values[at] = value;
    };
    for (size_t i = 0; i < N; ++i) put(i, static_cast<int32_t>(i + 1), d[i]);
    for (size_t k = 0; k < M; ++k) {
        const int32_t p = ind[2 * k], q = ind[2 * k + 1];
        if (p < 1 || q < 1 || p > n || q > n) continue;
        // A pair listed twice gives two entries in the same column; the library adds them up when
        // it sorts the rows.
        put(static_cast<size_t>(p - 1), q, ad[k]);
        put(static_cast<size_t>(q - 1), p, ad[k]);
    }
    AMGCL::Params* params = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETS(params, "solver.type", "cg");
    AMGCL::AMGCL_PARAMS_SETI(params, "precond.coarse_enough", 2000);
    AMGCL::AMGCL_PARAMS_SETS(params, "precond.coarsening.type", "smoothed_aggregation");
    AMGCL::AMGCL_PARAMS_SETF(params, "solver.tol", tolerance);
    AMGCL::AMGCL_PARAMS_SETI(params, "solver.maxiter", maxit);
    AMGCL::Solver* solver =
        AMGCL::AMGCL_SOLVER_CREATE_F(n, std::move(rowStarts), std::move(columns), std::move(values), params);
    // start goes in as the first guess and comes back as the solution.
    const AMGCL::Convergence c = AMGCL::AMGCL_SOLVER_SOLVE(solver, rhs.first(N), start);
    AMGCL::AMGCL_SOLVER_DESTROY(solver);
    AMGCL::AMGCL_PARAMS_DESTROY(params);
    LAST = LastConvergence{c.iterations, c.residual};
    // maxit still holds the limit here, so this test must precede its overwriting below.
    if (!std::isfinite(c.residual) || c.iterations >= maxit) report = 5;
    // A solve that failed also gives 0 here; report tells it from an exact solution.
    tolerance = static_cast<float>(std::isfinite(c.residual) ? c.residual : 0.0);
    maxit = c.iterations;
    for (size_t i = 0; i < N; ++i)
        if (takes[i]) x[i] = start[i];
}

}  // namespace AMGCLSOLV
