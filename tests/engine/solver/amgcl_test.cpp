// The multigrid binding on its own: the keys and the PETSc options they
// stand for, what the solver does with its matrix and right-hand side, and
// that nothing outside the run (environment, petscrc files, signal handling)
// reaches PETSc.
#include "engine/solver/amgcl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/csr_rows.h"
#include "tests/support/flow_system_fixture.h"
#include "tests/support/test_folder.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

struct Solved {
    AMGCL::Convergence convergence;
    std::vector<double> x;
};

Solved solve(const Csr& c, const std::vector<double>& rhs, std::vector<double> start,
             const std::vector<std::pair<std::string, std::string>>& keys, const Options& raw = {}) {
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    for (const auto& [k, v] : keys) AMGCL::AMGCL_PARAMS_SETS(p, k, v);
    p->rawOptions = raw;
    AMGCL::Solver* s = AMGCL::AMGCL_SOLVER_CREATE_F(c.n, c.ptr, c.col, c.val, p);
    Solved out{AMGCL::AMGCL_SOLVER_SOLVE(s, rhs, start), start};
    AMGCL::AMGCL_SOLVER_DESTROY(s);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
    return out;
}

// |b - Ax| / |b| computed here.
double relativeResidual(const FlowSystem& s, const std::vector<double>& x) {
    const std::vector<double> a = s.dense();
    const size_t n = s.d.size();
    double r2 = 0.0, b2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double r = s.rs[i];
        for (size_t j = 0; j < n; ++j) r -= a[j * n + i] * x[j];
        r2 += r * r;
        b2 += s.rs[i] * s.rs[i];
    }
    return std::sqrt(r2 / b2);
}

// A grid system, the same with every conductance 1.2 times, and their rows.
struct CloseSystems {
    FlowSystem first, close;
    Csr a, b;
};
CloseSystems closeSystems() {
    CloseSystems c{gridSystem(10, 8, 3, 11), {}, {}, {}};
    c.close = c.first;
    for (double& a : c.close.ad) a *= 1.2;
    c.a = rowsOf(c.first);
    c.b = rowsOf(c.close);
    return c;
}

bool has(const Options& options, const std::string& name, const std::string& value = "") {
    for (const auto& [n, v] : options)
        if (n == name && v == value) return true;
    return false;
}

bool hasName(const Options& options, std::string_view prefix) {
    for (const auto& [n, v] : options)
        if (n.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

// The key table: what each value stands for in PETSc.
TEST(AmgclKeys, PetscOptionsOfEachValue) {
    ConsoleCapture console;
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        Options expected;
        Options absent;
    };
    const Case cases[] = {
        {{},
         {{"-ksp_type", "cg"},
          {"-ksp_norm_type", "unpreconditioned"},
          {"-pc_type", "gamg"},
          {"-pc_gamg_agg_nsmooths", "1"},
          {"-pc_gamg_aggressive_coarsening", "2"},
          {"-ksp_rtol", "1e-08"},
          {"-ksp_max_it", "100"}},
         {{"-pc_gamg_threshold", ""}, {"-pc_gamg_coarse_eq_limit", ""}}},
        {{{"solver.type", "bicgstab"}}, {{"-ksp_type", "bcgs"}, {"-ksp_pc_side", "right"}}, {}},
        {{{"solver.type", "bicgstabl"}},
         {{"-ksp_type", "bcgsl"}, {"-ksp_bcgsl_ell", "2"}, {"-ksp_norm_type", "preconditioned"}},
         {}},
        {{{"precond.coarsening.type", "aggregation"}},
         {{"-pc_gamg_agg_nsmooths", "0"}},
         {{"-pc_gamg_aggressive_coarsening", ""}}},
        {{{"precond.coarsening.type", "ruge_stuben"}, {"precond.coarse_enough", "300"}},
         {{"-pc_type", "hmg"},
          {"-hmg_inner_pc_type", "hypre"},
          {"-hmg_inner_pc_hypre_boomeramg_coarsen_type", "PMIS"},
          {"-hmg_inner_pc_hypre_boomeramg_agg_nl", "1"},
          {"-hmg_inner_pc_hypre_boomeramg_interp_type", "ext+i"},
          {"-hmg_inner_pc_hypre_boomeramg_P_max", "4"},
          {"-hmg_inner_pc_hypre_boomeramg_max_coarse_size", "300"}},
         {{"-pc_type", "gamg"}}},
        {{{"precond.coarse_enough", "300"}, {"precond.coarsening.aggr.eps_strong", "0.08"}},
         {{"-pc_gamg_coarse_eq_limit", "300"},
          {"-pc_gamg_threshold", "0.080000000000000002"},
          {"-pc_gamg_threshold_scale", "0.5"}},
         {}},
        {{{"precond.relax.type", "gauss_seidel"}},
         {{"-mg_levels_ksp_type", "richardson"},
          {"-mg_levels_ksp_max_it", "1"},
          {"-mg_levels_pc_type", "sor"},
          {"-mg_levels_pc_sor_forward", ""}},
         {}},
        {{{"precond.relax.type", "ilu0"}}, {{"-mg_levels_pc_type", "ilu"}}, {}},
        {{{"precond.relax.type", "damped_jacobi"}},
         {{"-mg_levels_ksp_richardson_scale", "0.72"}, {"-mg_levels_pc_type", "jacobi"}},
         {}},
        {{{"precond.relax.type", "spai0"}},
         {{"-mg_levels_ksp_type", "richardson"}},
         {{"-mg_levels_pc_type", ""}}},
        {{{"precond.relax.type", "chebyshev"}},
         {{"-mg_levels_ksp_type", "chebyshev"}, {"-mg_levels_pc_type", "jacobi"}},
         {}},
        {{{"solver.tol", "2e-05"}, {"solver.maxiter", "1000"}},
         {{"-ksp_rtol", "2.0000000000000002e-05"}, {"-ksp_max_it", "1000"}},
         {}},
    };
    for (const auto& c : cases) {
        AMGCL::Params p;
        for (const auto& [k, v] : c.keys) AMGCL::AMGCL_PARAMS_SETS(&p, k, v);
        bool ok = false;
        const Options options = AMGCL::petscOptions(p, ok);
        const std::string where = c.keys.empty() ? "defaults" : c.keys[0].first + "=" + c.keys[0].second;
        EXPECT_TRUE(ok) << where;
        for (const auto& [name, value] : c.expected)
            EXPECT_TRUE(has(options, name, value)) << where << " " << name;
        for (const auto& [name, value] : c.absent)
            EXPECT_FALSE(value.empty() ? hasName(options, name) : has(options, name, value))
                << where << " " << name;
    }
    // Without a relaxation the levels keep the default smoother.
    bool ok = false;
    EXPECT_FALSE(hasName(AMGCL::petscOptions(AMGCL::Params{}, ok), "-mg_levels"));
    EXPECT_EQ(console.output(), "");
}

TEST(AmgclKeys, UnknownKeysAndValuesAreReported) {
    ConsoleCapture console;
    AMGCL::Params p;
    AMGCL::AMGCL_PARAMS_SETS(&p, "precond.relax.typ", "spai0");
    bool ok = false;
    AMGCL::petscOptions(p, ok);
    EXPECT_TRUE(ok);  // an unknown key is ignored
    EXPECT_NE(console.take().find("amgcl: unknown parameter precond.relax.typ"), std::string::npos);

    AMGCL::AMGCL_PARAMS_SETS(&p, "precond.relax.type", "jacobi");
    AMGCL::petscOptions(p, ok);
    EXPECT_FALSE(ok);  // an unknown value fails the set-up
    EXPECT_NE(console.take().find("amgcl: unsupported value \"jacobi\" of precond.relax.type"),
              std::string::npos);

    // The aggregation threshold means nothing to classical coarsening.
    AMGCL::Params rs;
    AMGCL::AMGCL_PARAMS_SETS(&rs, "precond.coarsening.type", "ruge_stuben");
    AMGCL::AMGCL_PARAMS_SETF(&rs, "precond.coarsening.aggr.eps_strong", 0.1f);
    const Options options = AMGCL::petscOptions(rs, ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(hasName(options, "-pc_gamg_threshold"));
    EXPECT_NE(console.take().find("eps_strong is not used by ruge_stuben coarsening"), std::string::npos);

    // Setting a key again replaces its value.
    AMGCL::AMGCL_PARAMS_SETI(&rs, "solver.maxiter", 5);
    AMGCL::AMGCL_PARAMS_SETI(&rs, "solver.maxiter", 7);
    EXPECT_TRUE(has(AMGCL::petscOptions(rs, ok), "-ksp_max_it", "7"));
}

// The symmetry check that lets GAMG skip the transpose of its graph: a
// wrong yes would go unnoticed in every solve.
TEST(AmgclKeys, SymmetryOfSortedRows) {
    struct Case {
        const char* what;
        std::vector<int32_t> ptr, col;
        std::vector<double> val;
        bool symmetric;
    };
    const double a = 0.1, b = std::nextafter(0.1, 1.0);
    const Case cases[] = {
        {"no rows", {0}, {}, {}, true},
        {"diagonal only", {0, 1, 2}, {0, 1}, {2.0, 3.0}, true},
        {"symmetric", {0, 2, 5, 7}, {0, 1, 0, 1, 2, 1, 2}, {2.0, -a, -a, 3.0, -1.0, -1.0, 4.0}, true},
        {"values apart in the last bit",
         {0, 2, 5, 7},
         {0, 1, 0, 1, 2, 1, 2},
         {2.0, -a, -b, 3.0, -1.0, -1.0, 4.0},
         false},
        {"upper entry alone", {0, 2, 3, 5}, {0, 1, 1, 1, 2}, {2.0, -a, 3.0, -1.0, 4.0}, false},
        {"lower entry alone", {0, 1, 3, 5}, {0, 0, 1, 1, 2}, {2.0, -a, 3.0, -1.0, 4.0}, false},
        {"mirror in another row", {0, 2, 4, 6}, {0, 2, 0, 1, 1, 2}, {2.0, -a, -a, 3.0, -a, 4.0}, false},
    };
    for (const Case& c : cases) {
        const int32_t n = static_cast<int32_t>(c.ptr.size()) - 1;
        EXPECT_EQ(AMGCL::isSymmetric(n, c.ptr, c.col, c.val), c.symmetric) << c.what;
    }
    // A flow system is.
    Csr c = rowsOf(gridSystem(5, 4, 3));
    for (int32_t& p : c.ptr) --p;
    for (int32_t& j : c.col) --j;
    EXPECT_TRUE(AMGCL::isSymmetric(c.n, c.ptr, c.col, c.val));
}

// PETSc starts without the options of the environment or of petscrc files,
// and without a signal handler of its own.
TEST(AmgclLibrary, NothingOutsideTheRunReachesPetsc) {
    TestFolder folder("amgcl");
    // -info would take effect when PETSc starts, whatever the database holds
    // afterwards.
    std::ofstream(folder.file(".petscrc")) << "-ksp_max_it 1\n-ksp_monitor\n-info\n";
    std::ofstream(folder.file("petscrc")) << "-ksp_max_it 1\n-ksp_monitor\n-info\n";
    const char* oldHome = std::getenv("HOME");
    const std::string home = oldHome != nullptr ? oldHome : "";
    setenv("HOME", folder.path().c_str(), 1);
    setenv("PETSC_OPTIONS", "-ksp_max_it 1 -ksp_monitor -info", 1);
    struct sigaction before[3], after[3];
    const int signals[3] = {SIGSEGV, SIGFPE, SIGTERM};
    for (int k = 0; k < 3; ++k) sigaction(signals[k], nullptr, &before[k]);

    ConsoleCapture console;
    const FlowSystem s = gridSystem(8, 6, 2);
    const Solved r = solve(rowsOf(s), s.rs, s.x, {{"solver.tol", "1e-9"}});
    EXPECT_GT(r.convergence.iterations, 1);
    EXPECT_LE(r.convergence.residual, 1e-9);
    EXPECT_EQ(console.output().find("Residual norm"), std::string::npos) << console.output();
    EXPECT_EQ(console.output().find("[0] "), std::string::npos) << console.output();
    EXPECT_STREQ(std::getenv("PETSC_OPTIONS"), "-ksp_max_it 1 -ksp_monitor -info");
    for (int k = 0; k < 3; ++k) {
        sigaction(signals[k], nullptr, &after[k]);
        EXPECT_EQ(after[k].sa_handler, before[k].sa_handler) << signals[k];
    }
    unsetenv("PETSC_OPTIONS");
    setenv("HOME", home.c_str(), 1);
}

// A misspelt option would be ignored by PETSc: the set-up fails instead,
// and the solve returns no result.
TEST(AmgclLibrary, UnusedOptionFailsTheSetUp) {
    ConsoleCapture console;
    const FlowSystem s = gridSystem(5, 4, 1);
    const Solved r = solve(rowsOf(s), s.rs, s.x, {}, {{"-pc_gamg_treshold", "0.1"}});
    EXPECT_TRUE(std::isnan(r.convergence.residual));
    EXPECT_EQ(r.convergence.iterations, 0);
    EXPECT_EQ(r.x, s.x);
    EXPECT_NE(console.output().find("amgcl: option -pc_gamg_treshold was not used"), std::string::npos)
        << console.output();
    // The next solver starts with an empty database.
    const Solved next = solve(rowsOf(s), s.rs, s.x, {});
    EXPECT_LE(next.convergence.residual, 1e-8);
}

TEST(AmgclLibrary, MatrixAndRightHandSide) {
    ConsoleCapture console;
    // A lake joined to every volume gives one long row beside the short
    // ones of the grid.
    FlowSystem s = gridSystem(6, 4, 2);
    const int32_t volumes = s.n();
    const int32_t lake = s.node(0.0, 0.0, 1.0);
    for (int32_t v = 1; v <= volumes; ++v) s.connect(lake, v, 0.01 * v);
    const Csr c = rowsOf(s);
    const Solved reference = solve(c, s.rs, s.x, {{"solver.tol", "1e-10"}});
    ASSERT_LE(reference.convergence.residual, 1e-10);

    // Rows given unsorted and with an entry split in two add up to the same
    // matrix.
    Csr split;
    split.n = c.n;
    for (int32_t i = 0; i < c.n; ++i) {
        for (int32_t e = c.ptr[i + 1] - 2; e >= c.ptr[i] - 1; --e) {
            split.col.push_back(c.col[e]);
            split.val.push_back(c.val[e] * 0.25);
            split.col.push_back(c.col[e]);
            split.val.push_back(c.val[e] * 0.75);
        }
        split.ptr.push_back(static_cast<int32_t>(split.col.size()) + 1);
    }
    const Solved same = solve(split, s.rs, s.x, {{"solver.tol", "1e-10"}});
    for (size_t i = 0; i < same.x.size(); ++i) EXPECT_NEAR(same.x[i], reference.x[i], 1e-7);

    // A right-hand side of zeros: x = 0 at once.
    const Solved zero = solve(c, std::vector<double>(s.rs.size(), 0.0), s.x, {});
    EXPECT_EQ(zero.convergence.iterations, 0);
    EXPECT_EQ(zero.convergence.residual, 0.0);
    EXPECT_EQ(zero.x, std::vector<double>(s.rs.size(), 0.0));

    // One that is not a number: no solve, no result.
    std::vector<double> bad = s.rs;
    bad[3] = std::numeric_limits<double>::quiet_NaN();
    const Solved nan = solve(c, bad, s.x, {});
    EXPECT_TRUE(std::isnan(nan.convergence.residual));
    EXPECT_EQ(nan.x, s.x);

    // Rows that do not start at 1, that fall, or that name a column outside
    // the matrix: no solve, no result.
    struct Damage {
        const char* what;
        void (*apply)(Csr&);
    };
    const Damage damages[] = {
        {"first row start", [](Csr& d) { d.ptr[0] = 2; }},
        {"falling row start", [](Csr& d) { std::swap(d.ptr[3], d.ptr[4]); }},
        {"column 0", [](Csr& d) { d.col[5] = 0; }},
        {"column n + 1", [](Csr& d) { d.col.back() = d.n + 1; }},
        {"fewer entries than the rows say",
         [](Csr& d) {
             d.col.pop_back();
             d.val.pop_back();
         }},
    };
    for (const Damage& damage : damages) {
        Csr bad = c;
        damage.apply(bad);
        const Solved refused = solve(bad, s.rs, s.x, {});
        EXPECT_TRUE(std::isnan(refused.convergence.residual)) << damage.what;
        EXPECT_EQ(refused.x, s.x) << damage.what;
        EXPECT_NE(console.take().find("amgcl: matrix rows are not well formed"), std::string::npos)
            << damage.what;
    }

    // No unknowns at all.
    const Solved none = solve(Csr{}, {}, {}, {});
    EXPECT_EQ(none.convergence.iterations, 0);
    EXPECT_EQ(none.convergence.residual, 0.0);
}

// A matrix of many rows is sorted in blocks of rows side by side: rows
// given backwards, with the entries of the first quarter and of the last
// rows split in two, come together as the plain matrix, the blocks after a
// merging one closing up behind it.
TEST(AmgclLibrary, LargeMatricesAreSortedInBlocks) {
    ConsoleCapture console;
    const int32_t n = 400000;
    Csr c;
    c.n = n;
    std::vector<double> expected(static_cast<size_t>(n)), rhs(static_cast<size_t>(n), 0.0);
    for (int32_t i = 0; i < n; ++i) expected[static_cast<size_t>(i)] = 10.0 + std::sin(0.001 * i);
    for (int32_t i = 0; i < n; ++i) {
        const bool split = i < n / 4 || i >= n - 1000;
        // Row i of the chain -x(i-1) + 3 x(i) - x(i+1), backwards.
        for (int32_t j = std::min(i + 1, n - 1); j >= std::max(i - 1, 0); --j) {
            const double a = j == i ? 3.0 : -1.0;
            rhs[static_cast<size_t>(i)] += a * expected[static_cast<size_t>(j)];
            if (split) {
                c.col.push_back(j + 1);
                c.val.push_back(0.25 * a);
                c.col.push_back(j + 1);
                c.val.push_back(0.75 * a);
            } else {
                c.col.push_back(j + 1);
                c.val.push_back(a);
            }
        }
        c.ptr.push_back(static_cast<int32_t>(c.col.size()) + 1);
    }
    const Solved r =
        solve(c, rhs, std::vector<double>(static_cast<size_t>(n), 0.0), {{"solver.tol", "1e-12"}});
    ASSERT_LE(r.convergence.residual, 1e-12);
    for (int32_t i = 0; i < n; ++i)
        ASSERT_NEAR(r.x[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-8) << i;
}

// The residual returned is |b - Ax| / |b| of the solution, also for the
// solver whose iteration measures another norm, which goes on until that
// residual is within the tolerance.
TEST(AmgclLibrary, ResidualIsTheTrueOne) {
    ConsoleCapture console;
    FlowSystem s = gridSystem(10, 8, 3, 11);
    for (const char* solver : {"cg", "bicgstab", "bicgstabl"}) {
        for (const char* relax : {"spai0", "damped_jacobi"}) {
            const Solved r = solve(rowsOf(s), s.rs, s.x,
                                   {{"solver.type", solver},
                                    {"precond.relax.type", relax},
                                    {"precond.coarsening.type", "aggregation"},
                                    {"solver.tol", "1e-8"}});
            EXPECT_LE(r.convergence.residual, 1e-8) << solver << " " << relax;
            EXPECT_NEAR(r.convergence.residual, relativeResidual(s, r.x), 1e-12) << solver << " " << relax;
        }
    }
}

TEST(AmgclLibrary, ReportShowsTheLevels) {
    ConsoleCapture console;
    const FlowSystem s = gridSystem(12, 10, 3);
    const Csr c = rowsOf(s);
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETI(p, "precond.coarse_enough", 40);
    AMGCL::Solver* solver = AMGCL::AMGCL_SOLVER_CREATE_F(c.n, c.ptr, c.col, c.val, p);
    AMGCL::AMGCL_SOLVER_REPORT(solver);
    AMGCL::AMGCL_SOLVER_DESTROY(solver);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
    const std::string out = console.output();
    EXPECT_NE(out.find("Type:             cg"), std::string::npos) << out;
    EXPECT_NE(out.find("Unknowns:         360"), std::string::npos) << out;
    EXPECT_NE(out.find("Coarsening:       smoothed_aggregation (PETSc GAMG)"), std::string::npos) << out;
    EXPECT_NE(out.find("Number of levels: "), std::string::npos) << out;
    EXPECT_NE(out.find("level     unknowns       nonzeros"), std::string::npos) << out;
    EXPECT_NE(out.find("    0          360 "), std::string::npos) << out;
}

namespace {

// A solver made for the system first (its hierarchy built by a solve when
// built) is handed a further matrix by update, which must answer expected;
// its next solve then solves the system it holds (close when the values were
// kept, else first) on the hierarchy it has.
void afterUpdate(const char* name, const FlowSystem& first, const FlowSystem& close, const Csr& a, bool built,
                 AMGCL::Update expected, const std::function<AMGCL::Update(AMGCL::Solver*)>& update) {
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETS(p, "solver.tol", "1e-10");
    AMGCL::Solver* solver = AMGCL::AMGCL_SOLVER_CREATE_F(a.n, a.ptr, a.col, a.val, p);
    std::vector<double> x(first.x);
    if (built) {
        EXPECT_LE(AMGCL::AMGCL_SOLVER_SOLVE(solver, first.rs, x).residual, 1e-10) << name;
    }
    const int64_t hierarchies = AMGCL::hierarchiesBuilt();
    EXPECT_EQ(update(solver), expected) << name;
    const FlowSystem& held = expected == AMGCL::Update::Kept ? close : first;
    AMGCL::AMGCL_SOLVER_SET_TOLERANCE(solver, 1e-11);
    x = held.x;
    const AMGCL::Convergence r = AMGCL::AMGCL_SOLVER_SOLVE(solver, held.rs, x);
    EXPECT_LE(r.residual, 1e-11) << name;
    EXPECT_NEAR(r.residual, relativeResidual(held, x), 1e-12) << name;
    EXPECT_EQ(AMGCL::hierarchiesBuilt() - hierarchies, built ? 0 : 1) << name;
    AMGCL::AMGCL_SOLVER_DESTROY(solver);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
}

}  // namespace

// A solver handed the matrix of a further system: rows of the same pattern
// in another order (unsorted, an entry split in two) and values within the
// ratio of those it was built on go in (here 1.2 times them), and its next
// solve solves the new system on the hierarchy it has; another pattern, a
// value beyond the ratio, a matrix that is no longer symmetric, a solver
// without a hierarchy and a ratio below 1 change nothing, and it still
// solves its own system.
TEST(AmgclLibrary, UpdateKeepsTheHierarchyForCloseValues) {
    ConsoleCapture console;
    const auto [first, close, a, b] = closeSystems();
    // b with every row reversed and its first entry split in two.
    const auto shuffled = [](const Csr& c) {
        Csr r;
        r.n = c.n;
        for (int32_t i = 0; i < c.n; ++i) {
            for (int32_t e = c.ptr[static_cast<size_t>(i) + 1] - 2; e >= c.ptr[static_cast<size_t>(i)] - 1;
                 --e) {
                const size_t k = static_cast<size_t>(e);
                if (e == c.ptr[static_cast<size_t>(i)] - 1) {
                    r.col.push_back(c.col[k]);
                    r.val.push_back(0.5 * c.val[k]);
                    r.col.push_back(c.col[k]);
                    r.val.push_back(0.5 * c.val[k]);
                } else {
                    r.col.push_back(c.col[k]);
                    r.val.push_back(c.val[k]);
                }
            }
            r.ptr.push_back(static_cast<int32_t>(r.col.size()) + 1);
        }
        return r;
    };
    const auto buffers = [](const Csr& c) {
        return std::tuple{PARALLEL::Buffer<int32_t>(c.ptr.begin(), c.ptr.end()),
                          PARALLEL::Buffer<int32_t>(c.col.begin(), c.col.end()),
                          PARALLEL::Buffer<double>(c.val.begin(), c.val.end())};
    };
    Csr otherPattern = b;
    otherPattern.col[1] = otherPattern.col[1] == 2 ? 3 : 2;
    Csr farOff = b;
    farOff.val[0] *= 5.0;
    Csr lopsided = b;
    lopsided.val[1] *= 1.01;
    struct Case {
        const char* name;
        Csr matrix;
        double change;
        bool built;
        AMGCL::Update expected;
    };
    const Case cases[] = {
        {"close values", shuffled(b), 1.5, true, AMGCL::Update::Kept},
        {"another pattern", otherPattern, 4.0, true, AMGCL::Update::NewPattern},
        {"a value five times", farOff, 4.0, true, AMGCL::Update::Changed},
        {"values beyond the ratio", b, 1.1, true, AMGCL::Update::Changed},
        {"not symmetric", lopsided, 4.0, true, AMGCL::Update::NewPattern},
        {"no hierarchy yet", b, 4.0, false, AMGCL::Update::NewPattern},
        {"nothing kept", b, 0.5, true, AMGCL::Update::Changed},
    };
    for (const Case& c : cases) {
        afterUpdate(c.name, first, close, a, c.built, c.expected, [&](AMGCL::Solver* solver) {
            auto [rows, columns, values] = buffers(c.matrix);
            return AMGCL::AMGCL_SOLVER_UPDATE(solver, c.matrix.n, std::move(rows), std::move(columns),
                                              std::move(values), c.change);
        });
    }
}

// The values of a further system handed over in the order of the solver's
// sorted rows, its pattern known to the caller: values within the ratio go
// in and the next solve solves the new system on the hierarchy it has; a
// value beyond the ratio, a matrix that is no longer symmetric, another
// count of values and a solver without a hierarchy change nothing.
TEST(AmgclLibrary, UpdateValuesTakesTheValuesInTheSolversOrder) {
    ConsoleCapture console;
    const auto [first, close, a, b] = closeSystems();
    std::vector<double> farOff = b.val, lopsided = b.val, tooFew = b.val;
    farOff[0] *= 5.0;
    lopsided[1] *= 1.01;
    tooFew.pop_back();
    struct Case {
        const char* name;
        std::vector<double> values;
        bool built;
        AMGCL::Update expected;
    };
    const Case cases[] = {
        {"close values", b.val, true, AMGCL::Update::Kept},
        {"a value five times", farOff, true, AMGCL::Update::Changed},
        {"not symmetric", lopsided, true, AMGCL::Update::NewPattern},
        {"one value too few", tooFew, true, AMGCL::Update::NewPattern},
        {"no hierarchy yet", b.val, false, AMGCL::Update::NewPattern},
    };
    for (const Case& c : cases) {
        afterUpdate(c.name, first, close, a, c.built, c.expected, [&](AMGCL::Solver* solver) {
            return AMGCL::AMGCL_SOLVER_UPDATE_VALUES(solver, c.values, 4.0);
        });
    }
}

// Rows shared with the caller: the solver works on the caller's arrays, so
// that values the caller puts into them for a further system of the same
// pattern are the matrix of the next solve on the hierarchy it has (each
// solve checked against the residual of the dense matrix here). Rows that
// do not start at 0, fall, or hold a column that is out of range or does
// not rise fail the solver.
TEST(AmgclLibrary, SharedSortedRowsAreSolvedInPlace) {
    ConsoleCapture console;
    const auto [first, close, a, b] = closeSystems();
    const auto sorted = [](const Csr& c) {
        auto rows = std::make_shared<AMGCL::SortedRows>();
        for (const int32_t p : c.ptr) rows->starts.push_back(p - 1);
        for (const int32_t k : c.col) rows->columns.push_back(k - 1);
        rows->values.assign(c.val.begin(), c.val.end());
        return rows;
    };
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETS(p, "solver.tol", "1e-10");
    {
        const std::shared_ptr<AMGCL::SortedRows> rows = sorted(a);
        AMGCL::Solver* s = AMGCL::AMGCL_SOLVER_CREATE_SORTED(a.n, rows, p);
        EXPECT_EQ(rows.use_count(), 2);
        std::vector<double> x = first.x;
        const AMGCL::Convergence c1 = AMGCL::AMGCL_SOLVER_SOLVE(s, first.rs, x);
        EXPECT_LE(c1.residual, 1e-10);
        EXPECT_LE(relativeResidual(first, x), 2e-10);
        const int64_t built = AMGCL::hierarchiesBuilt();
        std::copy(b.val.begin(), b.val.end(), rows->values.begin());
        EXPECT_EQ(AMGCL::AMGCL_SOLVER_UPDATE_VALUES(s, rows->values, 4.0), AMGCL::Update::Kept);
        x = close.x;
        const AMGCL::Convergence c2 = AMGCL::AMGCL_SOLVER_SOLVE(s, close.rs, x);
        EXPECT_LE(c2.residual, 1e-10);
        EXPECT_LE(relativeResidual(close, x), 2e-10);
        EXPECT_EQ(AMGCL::hierarchiesBuilt(), built);
        AMGCL::AMGCL_SOLVER_DESTROY(s);
        // The rows stay the caller's.
        EXPECT_EQ(rows.use_count(), 1);
        EXPECT_EQ(rows->values[0], b.val[0]);
    }
    struct Case {
        const char* name;
        std::function<void(AMGCL::SortedRows&)> spoil;
    };
    const Case cases[] = {
        {"first row starts at 1", [](AMGCL::SortedRows& r) { r.starts[0] = 1; }},
        {"a start falls", [](AMGCL::SortedRows& r) { r.starts[2] = r.starts[1] - 1; }},
        {"more entries than held", [](AMGCL::SortedRows& r) { r.values.pop_back(); }},
        {"column n", [](AMGCL::SortedRows& r) { r.columns.back() = static_cast<int32_t>(r.starts.size()) - 1; }},
        {"negative column", [](AMGCL::SortedRows& r) { r.columns[0] = -1; }},
        {"a column repeated", [](AMGCL::SortedRows& r) { r.columns[1] = r.columns[0]; }},
        {"no rows", nullptr},
    };
    for (const Case& c : cases) {
        std::shared_ptr<AMGCL::SortedRows> rows;
        if (c.spoil) {
            rows = sorted(a);
            c.spoil(*rows);
        }
        console.take();
        AMGCL::Solver* s = AMGCL::AMGCL_SOLVER_CREATE_SORTED(a.n, rows, p);
        std::vector<double> x = first.x;
        EXPECT_TRUE(std::isnan(AMGCL::AMGCL_SOLVER_SOLVE(s, first.rs, x).residual)) << c.name;
        EXPECT_NE(console.take().find("amgcl: matrix rows are not well formed"), std::string::npos) << c.name;
        AMGCL::AMGCL_SOLVER_DESTROY(s);
    }
    AMGCL::AMGCL_PARAMS_DESTROY(p);
}

// A solve works on the caller's arrays: the right-hand side stays as it
// was, the solution fills the first n entries of x and leaves those past
// them, a right-hand side that is x itself (or overlaps it) gives the
// solution of separate arrays from the same start, and each solve of a
// solver takes its own call's arrays: a solve of another right-hand side
// between two of the same one changes nothing of the second, to the last
// bit.
TEST(AmgclLibrary, TheSolveWorksOnTheCallersArrays) {
    const auto [first, close, a, b] = closeSystems();
    const size_t n = static_cast<size_t>(a.n);
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETS(p, "solver.tol", "1e-10");
    AMGCL::Solver* s = AMGCL::AMGCL_SOLVER_CREATE_F(a.n, a.ptr, a.col, a.val, p);
    std::vector<double> reference = first.x;
    const std::vector<double> rhs = first.rs;
    const AMGCL::Convergence once = AMGCL::AMGCL_SOLVER_SOLVE(s, rhs, reference);
    ASSERT_LE(once.residual, 1e-10);
    EXPECT_EQ(rhs, first.rs);
    EXPECT_LE(relativeResidual(first, reference), 2e-10);
    struct Case {
        const char* name;
        // Where the right-hand side and x lie in one array of size entries
        // (x starts as whatever lies there once the right-hand side is in).
        size_t rhsAt, xAt, size;
    };
    const Case cases[] = {
        {"separate arrays, x longer than n", 0, n, 2 * n + 3},
        {"the right-hand side is x", 0, 0, n},
        {"the right-hand side overlaps x", 2, 0, n + 2},
    };
    const auto at = [](std::vector<double>& v, size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    for (const Case& c : cases) {
        std::vector<double> other = close.x;
        EXPECT_LE(AMGCL::AMGCL_SOLVER_SOLVE(s, close.rs, other).residual, 1e-10) << c.name;
        std::vector<double> memory(c.size, -7.0);
        if (c.xAt != c.rhsAt) std::copy(first.x.begin(), first.x.end(), at(memory, c.xAt));
        std::copy(first.rs.begin(), first.rs.end(), at(memory, c.rhsAt));
        const std::vector<double> before = memory;
        std::vector<double> alone(at(memory, c.xAt), at(memory, c.xAt + n));
        const AMGCL::Convergence seen = AMGCL::AMGCL_SOLVER_SOLVE(
            s, std::span<const double>(memory.data() + c.rhsAt, n), std::span<double>(memory.data() + c.xAt, n));
        const AMGCL::Convergence apart = AMGCL::AMGCL_SOLVER_SOLVE(s, first.rs, alone);
        EXPECT_LE(seen.residual, 1e-10) << c.name;
        EXPECT_EQ(seen.iterations, apart.iterations) << c.name;
        EXPECT_EQ(seen.residual, apart.residual) << c.name;
        EXPECT_TRUE(std::equal(alone.begin(), alone.end(), at(memory, c.xAt))) << c.name;
        for (size_t i = 0; i < c.size; ++i) {
            if (i < c.xAt || i >= c.xAt + n) {
                EXPECT_EQ(memory[i], before[i]) << c.name << " entry " << i;
            }
        }
    }
    // The first system again from its start: the first solve to the bit.
    std::vector<double> again = first.x;
    const AMGCL::Convergence twice = AMGCL::AMGCL_SOLVER_SOLVE(s, rhs, again);
    EXPECT_EQ(twice.iterations, once.iterations);
    EXPECT_EQ(again, reference);
    AMGCL::AMGCL_SOLVER_DESTROY(s);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
}
