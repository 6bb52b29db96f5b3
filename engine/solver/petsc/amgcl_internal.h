// Inside the multigrid library (amgcl_module.h): the solver record, and the
// two halves that work on it. amgcl_petsc.cpp holds the solver (PETSc started, the
// keys read, the hierarchy built, the iteration); amgcl_shared.cpp holds the
// protocol through which the processes of an MPI run share its solves (the
// commands of the first process, the rows and vectors sent out in blocks and
// the solution gathered back, and the loop of the helping processes).
// Nothing outside these two files includes this header.
#pragma once

#include <petscksp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/solver/amgcl_module.h"
#include "engine/solver/amgcl_types.h"
#include "foundation/base/parallel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace AMGCL::petsc {

// MPI keeps what it takes while it starts and ends until the process is
// gone; the leak check of a sanitized build is told to leave it alone.
class MpiHoldings {
  public:
    MpiHoldings() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~MpiHoldings() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    MpiHoldings(const MpiHoldings&) = delete;
    MpiHoldings& operator=(const MpiHoldings&) = delete;
};

// MPI's start finds the machine's processors through hwloc, whose OpenCL
// component would also ask every OpenCL platform for its devices: that
// loads the platforms' drivers into the process and gives the starting
// thread a block of OpenCL's thread-local data on the heap, which the leak
// check of a sanitized build, at the end of the process, may take for a
// range of another shape, read outside the process's memory and fail on.
// The solves run on the processors alone: while MPI starts, the component
// is left out (HWLOC_COMPONENTS, unless the user set it), and the variable
// is gone again afterwards, so that the programs the run starts do not
// take it over.
class MpiStartSettings {
  public:
    MpiStartSettings() : set_(std::getenv(kComponents) == nullptr) {
        if (set_) setenv(kComponents, "-opencl", 1);
    }
    ~MpiStartSettings() {
        if (set_) unsetenv(kComponents);
    }
    MpiStartSettings(const MpiStartSettings&) = delete;
    MpiStartSettings& operator=(const MpiStartSettings&) = delete;

  private:
    static constexpr const char* kComponents = "HWLOC_COMPONENTS";
    bool set_;
};

// The processes of a run. Under an MPI launcher every process starts the
// library at once; the first runs the program, the others only take part in
// its multigrid solves and write nothing.
struct World {
    int rank = 0;
    int size = 1;
};
extern World g_world;

inline bool shared() {
    return g_world.size > 1;
}

inline bool firstProcess() {
    return g_world.rank == 0;
}

// A message of the library: one console line, prefixed as amgcl's, shown
// by the first process only.
void say(const std::string& text);

// ---------------------------------------------------------------------------
// The solver record.

enum class Relaxation { Default, GaussSeidel, Ilu0, DampedJacobi, Spai0, Chebyshev };
enum class Coarsening { SmoothedAggregation, Aggregation, RugeStuben };

// The choices of a parameter set and the PETSc options they stand for.
struct Setup {
    std::string solverType = "cg";
    Coarsening coarsening = Coarsening::SmoothedAggregation;
    Relaxation relaxation = Relaxation::Default;
    double tolerance = 1e-8;
    int64_t maxIterations = 100;
    std::vector<std::pair<std::string, std::string>> options;
};

// A process's rows of a shared matrix, split into the columns of its own
// rows (numbered from its first row) and the others (global numbers), each
// in 0-based compressed rows. PETSc works on these arrays without a copy.
struct SplitRows {
    PARALLEL::Buffer<PetscInt> ownStarts, ownColumns, otherStarts, otherColumns;
    PARALLEL::Buffer<PetscScalar> ownValues, otherValues;
    // Per row: its other entries left of its own columns.
    PARALLEL::Buffer<PetscInt> before;
};

}  // namespace AMGCL::petsc

namespace AMGCL {

struct Solver {
    int32_t n = 0;
    bool failed = false;
    bool ready = false;
    petsc::Setup setup;
    // The matrix in 0-based sorted rows; PETSc works on these arrays. On a
    // process that helps the first, empty; shared, the first process keeps
    // the rows and columns (to compare the pattern of a later matrix with)
    // but gives the values up once they are sent.
    PARALLEL::Buffer<PetscInt> rowStarts;
    PARALLEL::Buffer<PetscInt> columns;
    PARALLEL::Buffer<PetscScalar> values;
    // Rows shared with the caller (AMGCL_SOLVER_CREATE_SORTED) in place of
    // the three above: with 4-byte PETSc indices all three arrays are the
    // caller's, else the rows and columns above are their copy.
    std::shared_ptr<SortedRows> sorted;
    static constexpr bool kSameIndex = std::is_same_v<PetscInt, int32_t>;
    const PetscInt* rowData() const {
        if constexpr (kSameIndex) {
            if (sorted) return sorted->starts.data();
        }
        return rowStarts.data();
    }
    const PetscInt* columnData() const {
        if constexpr (kSameIndex) {
            if (sorted) return sorted->columns.data();
        }
        return columns.data();
    }
    PetscScalar* valueData() { return sorted ? sorted->values.data() : values.data(); }
    const PetscScalar* valueData() const { return sorted ? sorted->values.data() : values.data(); }
    // The values the hierarchy was built from, in the order of the sorted
    // rows (first process): a later matrix is measured against them.
    PARALLEL::Buffer<float> setupValues;
    // A(i,j) = A(j,i) exactly, checked for aggregation: GAMG then builds its
    // graph without adding the transpose.
    bool symmetric = false;
    // Shared over the processes of the run: its number among them, and the
    // rows this process owns.
    int64_t id = 0;
    bool distributed = false;
    PetscInt first = 0;
    PetscInt owned = 0;
    petsc::SplitRows split;
    Mat matrix = nullptr;
    KSP ksp = nullptr;
    // Right-hand side, solution and residual, made by the first solve: the
    // hierarchy is built without them, which keeps them out of the peak of
    // its set-up. On one process the first two are the caller's arrays,
    // placed in them for each solve.
    Vec b = nullptr;
    Vec x = nullptr;
    Vec r = nullptr;
};

}  // namespace AMGCL

namespace AMGCL::petsc {

// ---------------------------------------------------------------------------
// The solver's steps that every process of a shared solve runs alike
// (amgcl_petsc.cpp).

// Builds the hierarchy on every process that takes part.
bool buildHierarchy(Solver* s);
// The right-hand side, solution and residual vectors, made once.
bool makeVectors(Solver* solver);
// The iteration on the vectors b and x of the solver.
Convergence iterate(Solver* solver);
// The levels of the hierarchy: unknowns and non-zeros of each, finest
// first; empty when they cannot be read.
std::vector<std::pair<PetscInt, double>> levelSizes(Solver* solver);
// Releases the PETSc objects of the solver.
void destroyParts(Solver* solver);

// ---------------------------------------------------------------------------
// Solves shared over several processes (amgcl_shared.cpp). The first
// process runs the program; it tells the others what to do next by a
// command that all of them receive, and each command is followed by the
// same collective steps on every process.

// Whether every process succeeded: the processes agree, so that a failure
// on one of them fails the solver on all.
bool allSucceeded(bool ok);
// The first process tells the others to build the hierarchy of the solver
// (which gets its number among them) and sends its options; every process
// then knows its own rows.
void shareSetUp(Solver* s);
// Every process receives its block of rows from the first, split at the
// columns it owns.
SplitRows distributeRows(const Solver* s);
// The first process sends new values of the matrix (in the order of its
// sorted rows) to the processes that hold its rows, which put them into
// their matrices, the hierarchy staying as it is. False when a process
// could not.
bool shareUpdate(Solver* s, std::span<const double> values);
// The first process tells the others that a solve (with the tolerance the
// solver holds now), a report or the end of the solver follows.
void shareSolve(const Solver* solver);
void shareReport(const Solver* solver);
void shareDestroy(const Solver* solver);
// A vector of the first process goes out in blocks of rows into v; back
// from them into whole.
void scatterVector(std::span<const double> whole, Vec v, int64_t n);
void gatherVector(Vec v, std::span<double> whole, int64_t n);
// A process other than the first: the solvers it helps with, by number,
// until the first process ends.
void serveSolves();
// The first process tells the others that the run has ended.
void releaseHelpers();

// Helping processes that the first process starts itself (a run started as
// a plain process that asks for several processes); the first argument of
// a process so started is kHelperArgument.
// Starts MPI in this process and count - 1 helping processes of this
// program, and makes the communicator of all of them the library's world
// (PETSC_COMM_WORLD), the first process first; to be called before the
// library starts. False with the reason when they could not be started:
// the library then works on this process alone.
bool startHelpers(int32_t count, std::string& reason);
// A process started by startHelpers: starts MPI and joins the first
// process, whose communicator becomes the library's world. False when
// the process was started otherwise.
bool joinFirstProcess();
// After the library has ended: leaves the communicator of the started
// processes and ends MPI, when this process started MPI itself.
void endOwnMpi();

}  // namespace AMGCL::petsc
