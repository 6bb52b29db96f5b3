// The flow solvers on the 7-point system of a 100 x 100 x 100 grid of 10 m
// cubes: log-normal conductivities over three orders of magnitude, two
// horizontal bands a thousand times less conductive, fixed heads on the west
// and east faces, relative residual 1e-8. In one run:
//   - LINUCGD against PETSc's CG with ICC(0) on the same matrix, the same
//     number of iterations (PETSc's count to 1e-8; both residuals shown):
//     cg_ratio must stay at or below 1.3;
//   - SOLAMGCL (the whole driver: named arrays, conversions, set-up, solve)
//     against a bare PETSc solve of the same matrix with the PETSc options
//     that its settings stand for and its stop test (the residual measured
//     against that of the start heads, PETSc's
//     -ksp_converged_use_initial_residual_norm), set-up and solve timed
//     apart: amg_ratio at or below 1.2, and LINUCGD / SOLAMGCL (amg_speedup)
//     at least 5;
//   - the peak resident set of the process during SOLAMGCL (amg_peak_rss_mb),
//     below 600.
// Two multigrid settings are measured. "documented" is the configuration
// for large 3-D systems, "-amgcl coarse ruge_stuben relax damped_jacobi":
// the fastest that the -amgcl keys allow on this system, and the one whose
// figures the requirements are checked on; beside it a bare GAMG solve with
// PETSc's own defaults (petsc_gamg_s). "defaults" is a run without -amgcl
// (smoothed aggregation by PETSc GAMG with its own smoother), whose set-up,
// mostly the Galerkin products of its dense coarse levels, costs more than
// the whole documented solve. Its peak resident set depends on what the
// heap holds from earlier solves of the process; run alone
// (--benchmark_filter=defaults) it is the least.
#include <benchmark/benchmark.h>
#include <petscksp.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/solver/amgcl.h"
#include "engine/solver/amgclsolv.h"
#include "bench/support/flow_system.h"
#include "bench/support/petsc_start.h"
#include "foundation/store/area.h"
#include "foundation/numerics/linucgd.h"
#include "foundation/store/memory.h"
#include "engine/solver/solamgcl.h"

namespace {

Mat petscMatrix(const System& s) {
    Mat a = nullptr;
    MatCreateSeqAIJ(PETSC_COMM_SELF, s.n, s.n, 7, nullptr, &a);
    for (PetscInt v = 0; v < s.n; ++v) MatSetValue(a, v, v, s.d[static_cast<size_t>(v)], ADD_VALUES);
    for (int32_t k = 0; k < s.m; ++k) {
        const PetscInt i = s.ind[2 * static_cast<size_t>(k)] - 1, j = s.ind[2 * static_cast<size_t>(k) + 1] - 1;
        const double c = s.ad[static_cast<size_t>(k)];
        MatSetValue(a, i, i, c, ADD_VALUES);
        MatSetValue(a, j, j, c, ADD_VALUES);
        MatSetValue(a, i, j, -c, ADD_VALUES);
        MatSetValue(a, j, i, -c, ADD_VALUES);
    }
    MatAssemblyBegin(a, MAT_FINAL_ASSEMBLY);
    MatAssemblyEnd(a, MAT_FINAL_ASSEMBLY);
    return a;
}


using Options = std::vector<std::pair<std::string, std::string>>;

// A bare PETSc solve: CG with the given preconditioner from the start heads,
// PETSc's defaults as a user gets them, changed by the options given; the
// preconditioner's set-up is timed on its own and included.
Timed petscSolve(const System& s, Mat a, PCType pcType, const Options& options = {}) {
    Vec b = nullptr, x = nullptr;
    MatCreateVecs(a, &x, &b);
    PetscScalar* array = nullptr;
    VecGetArray(b, &array);
    std::copy(s.rs.begin(), s.rs.end(), array);
    VecRestoreArray(b, &array);
    VecSet(x, 95.0);
    KSP ksp = nullptr;
    KSPCreate(PETSC_COMM_SELF, &ksp);
    KSPSetOperators(ksp, a, a);
    KSPSetType(ksp, KSPCG);
    KSPSetNormType(ksp, KSP_NORM_UNPRECONDITIONED);
    KSPSetInitialGuessNonzero(ksp, PETSC_TRUE);
    KSPSetTolerances(ksp, kRelativeResidual, PETSC_DEFAULT, PETSC_DEFAULT, 100000);
    PC pc = nullptr;
    KSPGetPC(ksp, &pc);
    PCSetType(pc, pcType);
    PetscOptionsClear(nullptr);
    for (const auto& [name, value] : options)
        PetscOptionsSetValue(nullptr, name.c_str(), value.empty() ? nullptr : value.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    KSPSetFromOptions(ksp);
    KSPSetUp(ksp);
    const auto t1 = std::chrono::steady_clock::now();
    PetscOptionsClear(nullptr);
    KSPSolve(ksp, b, x);
    const auto t2 = std::chrono::steady_clock::now();
    Timed t;
    t.seconds = std::chrono::duration<double>(t2 - t0).count();
    t.setUpSeconds = std::chrono::duration<double>(t1 - t0).count();
    PetscInt its = 0;
    KSPGetIterationNumber(ksp, &its);
    t.iterations = static_cast<int32_t>(its);
    std::vector<double> heads(static_cast<size_t>(s.n));
    VecGetArray(x, &array);
    std::copy(array, array + s.n, heads.begin());
    VecRestoreArray(x, &array);
    t.residual = relativeResidual(s, heads);
    KSPDestroy(&ksp);
    VecDestroy(&b);
    VecDestroy(&x);
    return t;
}

// LINUCGD for the given number of updates (the limit is one less).
Timed linucgd(const System& s, int32_t updates) {
    const size_t n = static_cast<size_t>(s.n), m = static_cast<size_t>(s.m);
    std::vector<double> d(s.d), ad(s.ad), x(s.x), r(n), z(n), p(n), q(n), w(n), piv(n), c(m);
    LinucgdArguments cg{d, ad, s.ind, s.rs, x, r, z, p, q, w, piv, c, s.n, s.m};
    cg.maxit = updates - 1;
    int32_t status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    LINUCGD(cg, status);
    const auto t1 = std::chrono::steady_clock::now();
    return Timed{std::chrono::duration<double>(t1 - t0).count(), 0.0, cg.maxit, relativeResidual(s, x)};
}


// The -amgcl settings of a measurement (empty: not given).
struct Settings {
    const char* relax = "";
    const char* coarse = "";
};

// The PETSc options that the parameter set of SOLAMGCL stands for, with
// the driver's stop test: the residual against that of the start heads.
Options optionsOfSolamgcl() {
    AMGCL::Params params;
    setAmgclParameters(&params, static_cast<float>(kRelativeResidual));
    bool ok = false;
    Options options = AMGCL::petscOptions(params, ok);
    options.emplace_back("-ksp_converged_use_initial_residual_norm", "");
    return options;
}

void BM_FlowSolvers(benchmark::State& state, Settings settings) {
    System s = makeSystem();
    startPetsc();
    AMGCLSOLV::reset();
    const bool given = *settings.relax != '\0' || *settings.coarse != '\0';
    if (given) AMGCLSOLV::SET_AMGCL_OPTIONS(settings.relax, settings.coarse, "", false, "", false, "", false);
    for (auto _ : state) {
        Mat a = petscMatrix(s);
        const Timed icc = petscSolve(s, a, PCICC);
        const Timed bare = petscSolve(s, a, PCGAMG, optionsOfSolamgcl());
        const Timed gamg = given ? petscSolve(s, a, PCGAMG) : Timed{};
        MatDestroy(&a);
        const Timed cg = linucgd(s, icc.iterations);
        double peak = 0.0;
        const Timed amg = solamgcl(s, peak);
        state.SetIterationTime(cg.seconds + amg.seconds);
        state.counters["cg_s"] = cg.seconds;
        state.counters["petsc_icc_s"] = icc.seconds;
        state.counters["cg_iterations"] = icc.iterations;
        state.counters["cg_relres"] = cg.residual;
        state.counters["petsc_icc_relres"] = icc.residual;
        state.counters["cg_ratio"] = cg.seconds / icc.seconds;
        state.counters["amg_s"] = amg.seconds;
        state.counters["amg_iterations"] = amg.iterations;
        state.counters["amg_relres"] = amg.residual;
        state.counters["petsc_amg_s"] = bare.seconds;
        state.counters["petsc_amg_setup_s"] = bare.setUpSeconds;
        state.counters["petsc_amg_solve_s"] = bare.seconds - bare.setUpSeconds;
        state.counters["petsc_amg_iterations"] = bare.iterations;
        state.counters["petsc_amg_relres"] = bare.residual;
        if (given) {
            state.counters["petsc_gamg_s"] = gamg.seconds;
            state.counters["petsc_gamg_setup_s"] = gamg.setUpSeconds;
            state.counters["petsc_gamg_iterations"] = gamg.iterations;
        }
        state.counters["amg_ratio"] = amg.seconds / bare.seconds;
        state.counters["amg_speedup"] = cg.seconds / amg.seconds;
        state.counters["amg_peak_rss_mb"] = peak;
    }
    AMGCLSOLV::reset();
}
BENCHMARK_CAPTURE(BM_FlowSolvers, documented, Settings{"damped_jacobi", "ruge_stuben"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FlowSolvers, defaults, Settings{})->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
