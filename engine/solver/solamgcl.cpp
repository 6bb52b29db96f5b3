#include "solamgcl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "amgcl.h"
#include "amgclsolv.h"
#include "arrays.h"
#include "caterror.h"
#include "console.h"
#include "geoutil.h"
#include "linucgd.h"
#include "matrixlib.h"
#include "memory.h"
#include "parallel.h"
#include "runsettings.h"
#include "solucg.h"
#include "subsystem.h"
#include "utilit90.h"

namespace {

constexpr int32_t kIterationLimit = 1000;

// A kept hierarchy serves a further system while every matrix value stays
// within this factor of its value at the set-up (the storage terms of the
// diagonal follow the time step, conductances the saturated thickness); how
// well it serves is watched through the iterations.
constexpr double kValueRatio = 100.0;

// The smallest residual asked for, relative to the right-hand side of the
// free rows, well above the rounding of the terms of an equation: a
// floating block of volumes (no storage, no boundary), whose heads are
// determined up to a common value, gets no closer.
constexpr double kRounding = 1e-11;

// Stops a named timer when it goes out of scope.
class Timer {
  public:
    explicit Timer(const char* name) : name_(name) { GEOTIME(1, name_); }
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    void stop() {
        if (running_) GEOTIME(2, name_);
        running_ = false;
    }

  private:
    const char* name_;
    bool running_ = true;
};

// The parameter set, released on every way out.
struct ParameterSet {
    AMGCL::Params* params = AMGCL::AMGCL_PARAMS_CREATE();
    ~ParameterSet() { AMGCL::AMGCL_PARAMS_DESTROY(params); }
    ParameterSet() = default;
    ParameterSet(const ParameterSet&) = delete;
    ParameterSet& operator=(const ParameterSet&) = delete;
};

template <typename V>
void release(V& v) {
    V().swap(v);
}

// The solver of the last system with its hierarchy, kept for the next
// system of the same pattern.
struct KeptSolver {
    AMGCL::Solver* solver = nullptr;
    // The parameters it was made with, the tolerance left out.
    std::vector<std::pair<std::string, std::string>> parameters;
    // Iterations of the first solve on the hierarchy.
    int32_t firstIterations = 0;
    // A later solve took too many more: the next system sets up anew.
    bool rebuild = false;
};
KeptSolver g_kept;

void releaseKept() {
    AMGCL::AMGCL_SOLVER_DESTROY(g_kept.solver);
    g_kept = KeptSolver{};
}

std::vector<std::pair<std::string, std::string>> withoutTolerance(const AMGCL::Params& params) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : params.entries)
        if (entry.first != "solver.tol") entries.push_back(entry);
    return entries;
}

// The system of the free rows: the nodes coupled to another node by a
// conductance other than 0, numbered in their order. A node whose every
// connection is 0 (a given head, whose couplings went to the right-hand
// sides of its neighbours) is an equation of its own: its head is rs / d,
// and it takes no part in the iteration, in its residual or in the norm the
// residual is measured against.
struct FreeRows {
    int32_t n = 0;                   // free rows
    std::vector<int32_t> node;       // free row r (0-based) -> node (0-based)
    PARALLEL::Buffer<double> d, rs, x;
    PARALLEL::Buffer<double> ad;     // connections between two free rows, in list order
    PARALLEL::Buffer<int32_t> ind;   // their ends, numbered as free rows (1-based)
    int32_t m() const { return static_cast<int32_t>(ad.size()); }
};

// Finds the free rows of the completed system (d the full diagonal, ad the
// negated conductances) and gives every node that is not free its own
// solution in x.
FreeRows freeRows(std::span<double> x, std::span<const double> ad, std::span<const double> d,
                  std::span<const double> rs, std::span<const int32_t> ind, int32_t n, int32_t m) {
    FreeRows f;
    std::vector<int32_t> row(static_cast<size_t>(n), 0);
    for (int32_t k = 0; k < m; ++k) {
        if (ad[k] == 0.0) continue;
        row[static_cast<size_t>(ind[2 * k] - 1)] = 1;
        row[static_cast<size_t>(ind[2 * k + 1] - 1)] = 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (row[static_cast<size_t>(i)] == 0) {
            x[i] = rs[i] / d[i];
            continue;
        }
        f.node.push_back(i);
        row[static_cast<size_t>(i)] = static_cast<int32_t>(f.node.size());
    }
    f.n = static_cast<int32_t>(f.node.size());
    const size_t nf = static_cast<size_t>(f.n);
    f.d.resize(nf);
    f.rs.resize(nf);
    f.x.resize(nf);
    for (size_t r = 0; r < nf; ++r) {
        const int32_t i = f.node[r];
        f.d[r] = d[i];
        f.rs[r] = rs[i];
        f.x[r] = x[i];
    }
    // A connection with an end that is not free has the value 0.
    size_t mf = 0;
    for (int32_t k = 0; k < m; ++k)
        if (row[static_cast<size_t>(ind[2 * k] - 1)] != 0 && row[static_cast<size_t>(ind[2 * k + 1] - 1)] != 0) ++mf;
    f.ad.resize(mf);
    f.ind.resize(2 * mf);
    size_t e = 0;
    for (int32_t k = 0; k < m; ++k) {
        const int32_t a = row[static_cast<size_t>(ind[2 * k] - 1)], b = row[static_cast<size_t>(ind[2 * k + 1] - 1)];
        if (a == 0 || b == 0) continue;
        f.ad[e] = ad[k];
        f.ind[2 * e] = a;
        f.ind[2 * e + 1] = b;
        ++e;
    }
    return f;
}

// The compressed rows of the free system (the conversions of the stored
// system: coordinate form, then rows; every row starts with its diagonal).
struct Rows {
    PARALLEL::Buffer<int32_t> starts, columns;
    PARALLEL::Buffer<double> values;
};

Rows compressedRows(const FreeRows& f) {
    const size_t nnz = static_cast<size_t>(f.n) + 2 * static_cast<size_t>(f.m());
    // The conversions write every element of these, on the cores that
    // convert: they get no start values.
    PARALLEL::Buffer<double> cooValues(nnz);
    PARALLEL::Buffer<int32_t> cooRows(nnz), cooColumns(nnz);
    Rows r;
    r.values.resize(nnz);
    r.columns.resize(nnz);
    r.starts.resize(static_cast<size_t>(f.n) + 1);
    MATRIXLIB::TLV2COO(std::span<const double>(f.d.data(), f.d.size()),
                       std::span<const double>(f.ad.data(), f.ad.size()),
                       std::span<const int32_t>(f.ind.data(), f.ind.size()), cooValues, cooRows, cooColumns);
    MATRIXLIB::COO2CSR(f.n, static_cast<int32_t>(nnz), cooValues, cooRows, cooColumns, r.values, r.columns,
                       r.starts);
    return r;
}

bool converged(const AMGCL::Convergence& result, float tolerance, std::span<const double> x) {
    return std::isfinite(result.residual) && static_cast<float>(result.residual) <= tolerance &&
           allFinite(x, static_cast<int32_t>(x.size()));
}

// The imbalance rs - A x of the free rows at their start heads.
PARALLEL::Buffer<double> startImbalance(const FreeRows& f) {
    PARALLEL::Buffer<double> r(static_cast<size_t>(f.n));
    for (size_t i = 0; i < r.size(); ++i) r[i] = f.rs[i] - f.d[i] * f.x[i];
    for (size_t k = 0; k < f.ad.size(); ++k) {
        const size_t i = static_cast<size_t>(f.ind[2 * k] - 1), j = static_cast<size_t>(f.ind[2 * k + 1] - 1);
        r[i] -= f.ad[k] * f.x[j];
        r[j] -= f.ad[k] * f.x[i];
    }
    return r;
}

// Solves the free system with the kept solver when its hierarchy still
// serves (same parameters and pattern, values close to those it was built
// on, no call for a rebuild), else with a solver set up anew, which is kept
// for the next system. A solve on a kept hierarchy that does not converge
// is repeated on a new one.
//
// The stop test is that of a solve for the change of the heads from their
// start (A dx = rs - A x): the residual is measured against the imbalance of
// the start heads. Measured against |rs|, the test would rest on what the right-hand
// side holds besides the balance: the storage of the heads of the step
// before (storage over time step times those heads) outweighs the flows
// there, and grows with the height of the heads above their datum; a
// start a centimetre off passed such a test untouched.
AMGCL::Convergence solveFree(FreeRows& f, float& tolerance, bool report) {
    const AMGCLSOLV::Settings& settings = AMGCLSOLV::SETTINGS;
    ParameterSet set;
    setAmgclParameters(set.params, tolerance);
    const auto parameters = withoutTolerance(*set.params);
    const double share = settings.rebuildShare;

    bool reused = false;
    if (g_kept.solver != nullptr && !g_kept.rebuild && share >= 0.0 && g_kept.parameters == parameters) {
        Rows r = compressedRows(f);
        reused = AMGCL::AMGCL_SOLVER_UPDATE(g_kept.solver, f.n, std::move(r.starts), std::move(r.columns),
                                            std::move(r.values), kValueRatio) == AMGCL::Update::Kept;
    }
    const auto setUpAnew = [&]() {
        releaseKept();
        Rows r = compressedRows(f);
        // The compressed rows go over to the library, which works on them
        // without a copy and releases them with the solver.
        g_kept.solver = AMGCL::AMGCL_SOLVER_CREATE_F(f.n, std::move(r.starts), std::move(r.columns),
                                                     std::move(r.values), set.params);
        g_kept.parameters = parameters;
    };
    if (!reused) setUpAnew();
    // The stop test of the library is relative to |rs|: the tolerance goes
    // to it scaled by the imbalance of the start heads over |rs|, and its
    // residual comes back scaled the other way. The residual need not fall
    // below what the arithmetic of the equations' terms allows: kRounding
    // times their right-hand side.
    const PARALLEL::Buffer<double> imbalance = startImbalance(f);
    double start = 0.0, terms = 0.0;
    for (size_t i = 0; i < imbalance.size(); ++i) {
        start += imbalance[i] * imbalance[i];
        terms += f.rs[i] * f.rs[i];
    }
    start = std::sqrt(start);
    terms = std::sqrt(terms);
    AMGCL::Convergence result;
    // Start heads that balance exactly are the solution: no iteration, a
    // residual of 0 (the library's own answer for a right-hand side of 0).
    if (start == 0.0) return result;
    const double scale = terms > 0.0 ? start / terms : 1.0;
    tolerance = static_cast<float>(std::max<double>(tolerance, kRounding / std::max(scale, 1e-300)));
    AMGCL::AMGCL_SOLVER_SET_TOLERANCE(g_kept.solver, tolerance * scale);
    if (report) AMGCL::AMGCL_SOLVER_REPORT(g_kept.solver);
    const std::span<const double> rhs(f.rs.data(), f.rs.size());
    std::span<double> x(f.x.data(), f.x.size());
    const std::vector<double> heads(f.x.begin(), f.x.end());
    const auto solve = [&]() {
        AMGCL::Convergence r = AMGCL::AMGCL_SOLVER_SOLVE(g_kept.solver, rhs, x);
        r.residual /= scale;
        return r;
    };
    result = solve();
    if (reused && !converged(result, tolerance, x)) {
        std::copy(heads.begin(), heads.end(), f.x.begin());
        setUpAnew();
        AMGCL::AMGCL_SOLVER_SET_TOLERANCE(g_kept.solver, tolerance * scale);
        reused = false;
        const int32_t before = result.iterations;
        result = solve();
        result.iterations += before;
        g_kept.firstIterations = result.iterations - before;
    } else if (!reused) {
        g_kept.firstIterations = result.iterations;
    } else if (result.iterations > (1.0 + share) * g_kept.firstIterations + 2.0) {
        g_kept.rebuild = true;
    }
    return result;
}

}  // namespace

void SOLAMGCL_RELEASE() {
    releaseKept();
}

VELDRA_SUBSYSTEM(solamgcl, SOLAMGCL_RELEASE);

void setAmgclParameters(AMGCL::Params* params, float tolerance) {
    const AMGCLSOLV::Settings& settings = AMGCLSOLV::SETTINGS;
    if (!settings.relaxation.empty()) AMGCL::AMGCL_PARAMS_SETS(params, "precond.relax.type", settings.relaxation);
    if (settings.coarseEnoughGiven) AMGCL::AMGCL_PARAMS_SETI(params, "precond.coarse_enough", settings.coarseEnough);
    if (settings.epsilonGiven) AMGCL::AMGCL_PARAMS_SETF(params, "precond.coarsening.aggr.eps_strong", settings.epsilon);
    if (!settings.coarsening.empty()) AMGCL::AMGCL_PARAMS_SETS(params, "precond.coarsening.type", settings.coarsening);
    if (!settings.solverType.empty()) AMGCL::AMGCL_PARAMS_SETS(params, "solver.type", settings.solverType);
    AMGCL::AMGCL_PARAMS_SETF(params, "solver.tol", tolerance);
    AMGCL::AMGCL_PARAMS_SETI(params, "solver.maxiter", kIterationLimit);
}

void SOLAMGCL(std::span<double> x, std::span<double> ad, std::span<double> d, std::span<double> rs,
              std::span<int32_t> ind, int32_t n, int32_t m, float& tol, int32_t& code, int32_t& iter,
              int32_t& node, int32_t& status) {
    status = 0;
    Timer whole("solamgcl");
    Timer preparation("amgclprep");
    try {
        readEquationSystem(x, ad, d, rs, ind, status);
        if (status != 0) {
            CATERR("solamgcl");
            return;
        }
        completeMatrix(d, ad, ind, m);

        // A node without any term makes the system singular: it is not
        // solved, and the run pauses only where a person can answer.
        int32_t zeroDiagonals = 0;
        int32_t firstZero = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (d[i] != 0.0) continue;
            if (zeroDiagonals++ == 0) firstZero = i + 1;
        }
        if (zeroDiagonals > 0) {
            ERRORLOGMOD::OUTMESS("l: " + std::to_string(zeroDiagonals));
            if (PERSONATCONSOLE()) GEOPAUSE("solamgcl");
            tol = 0.0f;
            node = firstZero;
            iter = 0;
            code = kSolverNotConverged;
            return;
        }

        FreeRows f = freeRows(x, ad, d, rs, ind, n, m);
        preparation.stop();

        // The library's tolerance is a relative residual, measured on the
        // free rows.
        const float tolA = std::min(0.2f * tol, 1e-4f);
        tol = tolA;

        const AMGCLSOLV::Settings& settings = AMGCLSOLV::SETTINGS;
        AMGCL::Convergence result;
        float reached = tolA;
        if (f.n > 0) result = solveFree(f, reached, settings.report);
        for (size_t r = 0; r < f.node.size(); ++r) x[f.node[r]] = f.x[r];
        const float residual = static_cast<float>(result.residual);
        tol = residual;
        if (settings.report) {
            CONSOLE::writeFree("Iterationen AMGCL: " + std::to_string(result.iterations) +
                               "   Residuum: " + exponentText(result.residual, 13, 6));
        }
        // Converged only with a finite residual within the tolerance and a
        // solution of finite numbers.
        const bool done = std::isfinite(residual) && residual <= reached && allFinite(x, n);
        iter = result.iterations;

        if (!RUN.unattended && RUN.control.textDump &&
            AFFIRM("ASCII output of coefficients of the linear equation system", false)) {
            writeEquationDump("_amgcl", d, ad, ind, rs, x, n, m, status);
            if (status != 0) {
                CATERR("solamgcl");
                return;
            }
        }

        if (done) {
            MEMWTD(MEMORYMOD::required(ARR::solx, status), x, status);
            if (status != 0) {
                CATERR("solamgcl");
                return;
            }
            code = kSolverConverged;
            return;
        }
        std::vector<double> start(static_cast<size_t>(n));
        largestHeadChange(x, start, n, tol, node, status);
        if (status != 0) {
            CATERR("solamgcl");
            return;
        }
        code = kSolverNotConverged;
    } catch (const std::bad_alloc&) {
        status = ENOMEM;
        ERRORLOGMOD::OUTMESS(std::strerror(ENOMEM));
        CATERR("solamgcl");
    }
}
