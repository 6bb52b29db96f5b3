// Algebraic multigrid: the parameter set and the solver through which the
// flow solver and the contour interpolation hand a system to the multigrid
// library, with the keys and values of the amgcl parameter tree.
//
// PETSc (with hypre) works behind this binding, in a library of its own
// beside the program (libveldra_multigrid.so, amgcl_module.h), loaded by the
// first call that needs it: a run without multigrid solves does not load
// PETSc, MPI and the hundred libraries they bring at all. When the library
// cannot be loaded, a message says why, every solver made then fails as one
// whose set-up failed, and a process of an MPI run ends. Every key maps onto PETSc
// options, which go into PETSc's options database only while a solver is set
// up; an option left unused after the set-up (a misspelling) fails the
// set-up. PETSc is started on the first solver, as a plain process without
// an MPI launcher (see joinParallelRun for a run under one), without its
// signal handler, and without reading options
// from the environment (PETSC_OPTIONS) or from petscrc files, so that nothing
// outside the run changes it. Its messages go to the console.
//
// Keys (a key not set keeps the default named here):
//   "solver.type"             "cg" (default: conjugate gradients, residual
//                             measured unpreconditioned), "bicgstab" (right
//                             preconditioned), "bicgstabl" (BiCGStab(2),
//                             preconditioned residual)
//   "solver.tol"              relative residual |b - Ax| / |b| (1e-8)
//   "solver.maxiter"          iteration limit (100)
//   "precond.coarsening.type" "smoothed_aggregation" (default: PETSc GAMG with
//                             one prolongator smoothing step, aggregates over
//                             two connections on the two finest levels),
//                             "aggregation" (GAMG without smoothing),
//                             "ruge_stuben" (hypre BoomerAMG
//                             building the levels by classical C/F splitting:
//                             PMIS, aggressive on the finest level, extended+i
//                             interpolation of at most 4 entries a row)
//   "precond.relax.type"      smoother of the levels: "gauss_seidel" (forward
//                             on the way down, backward on the way up), "ilu0",
//                             "damped_jacobi" (scaled by 0.72), "spai0"
//                             (m_i = a_ii / sum_j a_ij^2), "chebyshev" (with
//                             Jacobi); unset, PETSc's own level smoother
//                             (Chebyshev) works
//   "precond.coarse_enough"   unknowns of the coarsest level (unset: 50 for
//                             aggregation, 9 for "ruge_stuben")
//   "precond.coarsening.aggr.eps_strong"  strength threshold of aggregation
//                             on the finest level, halved on each coarser one
//                             (not used by "ruge_stuben", which says so);
//                             unset, every connection counts: a threshold
//                             makes the set-up of GAMG many times dearer on
//                             3-D systems (0.08, amgcl's own value, forty
//                             times on a 7-point grid of a million nodes)
// An unknown key or value is reported on the console; an unknown key is
// ignored, an unknown value fails the set-up.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "amgcl_types.h"
#include "foundation/base/parallel.h"

namespace AMGCL {

Params* AMGCL_PARAMS_CREATE();
// Sets a key as an integer, a real or a text; setting a key again replaces
// its value.
void AMGCL_PARAMS_SETI(Params* params, std::string_view key, int32_t value);
void AMGCL_PARAMS_SETF(Params* params, std::string_view key, float value);
void AMGCL_PARAMS_SETS(Params* params, std::string_view key, std::string_view value);
void AMGCL_PARAMS_DESTROY(Params* params);

// A solver for the n x n matrix in compressed rows with 1-based row starts
// (n + 1) and 1-based column numbers; columns need not be sorted, and
// entries at the same position add up. The hierarchy is built by the first
// report or solve. Never null; a solver whose set-up failed solves nothing.
Solver* AMGCL_SOLVER_CREATE_F(int32_t n, std::span<const int32_t> rowStarts, std::span<const int32_t> columns,
                              std::span<const double> values, const Params* params);
// The same, taking the arrays over: they become the solver's 0-based sorted
// rows in place, on which PETSc works without a copy of its own, and are
// released with the solver. Rows that do not start at 1, fall or name a
// column outside 1 .. n fail the solver (a message says so).
Solver* AMGCL_SOLVER_CREATE_F(int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts,
                              PARALLEL::Buffer<int32_t>&& columns, PARALLEL::Buffer<double>&& values,
                              const Params* params);
// The same, on rows that the caller and the solver share: PETSc works on
// them without a copy while the caller keeps them for the next system of
// their pattern. The caller changes neither starts nor columns while the
// solver lives; new values it puts into the shared values go to the solver
// through AMGCL_SOLVER_UPDATE_VALUES (with rows->values as values), once
// the hierarchy is built (by the first report or solve). Rows
// that do not start at 0, fall, or hold a row whose columns do not rise
// within 0 .. n - 1 fail the solver (a message says so).
Solver* AMGCL_SOLVER_CREATE_SORTED(int32_t n, std::shared_ptr<SortedRows> rows, const Params* params);
// Prints the solver, the levels of the hierarchy and its complexity on the
// console.
void AMGCL_SOLVER_REPORT(Solver* solver);

// Solves A x = rhs from the start vector x, which receives the solution. A
// right-hand side of zeros gives x = 0. When the iteration stops on a
// residual measure other than |b - Ax| (bicgstabl) short of the tolerance,
// it goes on from where it stopped, within the iteration limit.
Convergence AMGCL_SOLVER_SOLVE(Solver* solver, std::span<const double> rhs, std::span<double> x);
void AMGCL_SOLVER_DESTROY(Solver* solver);

// Hands a solver whose hierarchy is built the matrix of a further system, in
// 1-based rows as for AMGCL_SOLVER_CREATE_F (taken over and released). When
// the matrix has the pattern of the solver's own (n, rows and columns once
// sorted, entries at the same position added up; symmetric as before when
// the hierarchy rests on a symmetric graph) and every value lies within a
// factor of ratio of its value at the set-up, with the same sign (an entry
// that is 0 before or after counts as close), its values replace the
// solver's and the next solve iterates on them with the hierarchy as it
// is: Kept. A ratio below 1 keeps nothing. Shared
// over several processes, the new values go out to the processes of their
// rows.
Update AMGCL_SOLVER_UPDATE(Solver* solver, int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts,
                           PARALLEL::Buffer<int32_t>&& columns, PARALLEL::Buffer<double>&& values,
                           double ratio);
// The same for a matrix whose pattern the caller knows to be the solver's
// own: its values in the order of the solver's sorted rows (the rows it was
// created with, sorted by column, entries at the same position added up),
// as many as those rows hold; any other count is NewPattern.
Update AMGCL_SOLVER_UPDATE_VALUES(Solver* solver, std::span<const double> values, double ratio);
// The tolerance ("solver.tol") of the solver's next solves.
void AMGCL_SOLVER_SET_TOLERANCE(Solver* solver, double tolerance);

// Started by an MPI launcher (mpirun -n N), every process of the run calls
// this first. It starts the library on all of them at once; the first
// process returns and runs the program as it would alone, and its multigrid
// solves are shared by all processes: each builds and solves on a block of
// consecutive rows, the rows and vectors going out from the first process
// and the solution coming back to it. Every other process only serves those
// solves, writes nothing, and ends (status 0) when the first process has
// ended: for them the call does not return. Without a launcher nothing
// happens; the library starts with the first solver. A process that a run
// started itself (askForProcesses) is told so by its arguments (argc and
// argv of main) and takes the helping role in the same way.
void joinParallelRun(int argc = 0, char** argv = nullptr);
// The processes that a run started as a plain process asks for, itself
// included (0: one per CPU of its affinity; 1: itself alone, the default):
// the first solver starts count - 1 helping processes of this program
// (through MPI's run time, on the CPUs of the process's affinity), which
// share the multigrid solves as under a launcher and end with this
// process. When they cannot be started, a message (SOLVER 120) says why and
// the solves stay on this process. Asked for after the first solver,
// nothing changes. False, and nothing asked, when a launcher started the
// run: its processes share the solves.
bool askForProcesses(int32_t count);
// The processes that share the multigrid solves (1 when the run has one).
int32_t processCount();
// The hierarchies this process has built since it started (tests and
// benchmarks count the set-ups with it).
int64_t hierarchiesBuilt();

// The PETSc options that a parameter set stands for, in the order they are
// given to PETSc (name with "-", value; an empty value for a switch). ok is
// false when a value is not accepted; messages are shown for what is
// reported as unknown.
std::vector<std::pair<std::string, std::string>> petscOptions(const Params& params, bool& ok);

// Whether n 0-based rows, sorted by column without repeats, hold a
// symmetric matrix, values equal to the bit; a solver so built tells PETSc,
// whose aggregation then builds its graph without adding the transpose.
bool isSymmetric(int32_t n, std::span<const int32_t> rowStarts, std::span<const int32_t> columns,
                 std::span<const double> values);

namespace testing {
// The next call that needs the library loads it from the first of files
// that is there, in place of the places of the program (beside it, then
// where the build put it), as if it had not been loaded before; solvers
// made before are destroyed first.
void lookForLibraryIn(std::vector<std::string> files);
}  // namespace testing

}  // namespace AMGCL
