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
#include "utilit90.h"

namespace {

constexpr int32_t kIterationLimit = 1000;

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

// The parameter set and the solver, released on every way out.
struct Library {
    AMGCL::Params* params = nullptr;
    AMGCL::Solver* solver = nullptr;
    ~Library() {
        AMGCL::AMGCL_SOLVER_DESTROY(solver);
        AMGCL::AMGCL_PARAMS_DESTROY(params);
    }
};

template <typename V>
void release(V& v) {
    V().swap(v);
}

}  // namespace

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
        const size_t nnz = static_cast<size_t>(n) + 2 * static_cast<size_t>(m);
        // The conversion writes every element of these, on the cores that
        // convert: they get no start values.
        PARALLEL::Buffer<double> cooValues(nnz), csrValues(nnz);
        PARALLEL::Buffer<int32_t> cooRows(nnz), cooColumns(nnz), csrColumns(nnz),
            rowStarts(static_cast<size_t>(n) + 1);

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

        MATRIXLIB::TLV2COO(d.first(static_cast<size_t>(n)), ad.first(static_cast<size_t>(m)), ind, cooValues,
                           cooRows, cooColumns);
        MATRIXLIB::COO2CSR(n, static_cast<int32_t>(nnz), cooValues, cooRows, cooColumns, csrValues,
                           csrColumns, rowStarts);
        release(cooValues);
        release(cooRows);
        release(cooColumns);
        preparation.stop();

        // The library's tolerance is a relative residual.
        const float tolA = std::min(0.2f * tol, 1e-4f);
        tol = tolA;

        const AMGCLSOLV::Settings& settings = AMGCLSOLV::SETTINGS;
        Library library;
        library.params = AMGCL::AMGCL_PARAMS_CREATE();
        AMGCL::Params* p = library.params;
        setAmgclParameters(p, tolA);

        // The compressed rows go over to the library, which works on them
        // without a copy and releases them with the solver.
        library.solver = AMGCL::AMGCL_SOLVER_CREATE_F(n, std::move(rowStarts), std::move(csrColumns),
                                                      std::move(csrValues), p);
        if (settings.report) AMGCL::AMGCL_SOLVER_REPORT(library.solver);
        const AMGCL::Convergence result = AMGCL::AMGCL_SOLVER_SOLVE(library.solver, rs, x);
        const float residual = static_cast<float>(result.residual);
        tol = residual;
        if (settings.report) {
            CONSOLE::writeFree("Iterationen AMGCL: " + std::to_string(result.iterations) +
                               "   Residuum: " + exponentText(result.residual, 13, 6));
        }
        // Converged only with a finite residual within the tolerance and a
        // solution of finite numbers.
        const bool converged = std::isfinite(residual) && residual <= tolA && allFinite(x, n);
        iter = result.iterations;

        if (!RUN.unattended && RUN.control.textDump &&
            AFFIRM("ASCII output of coefficients of the linear equation system", false)) {
            writeEquationDump("_amgcl", d, ad, ind, rs, x, n, m, status);
            if (status != 0) {
                CATERR("solamgcl");
                return;
            }
        }

        if (converged) {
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
