// The multigrid library: PETSc started, the keys read, the hierarchy built
// and the iteration, with the table of its calls that the binding (amgcl.h)
// takes when it loads the library.
#include <petscksp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <set>
#include <type_traits>

#include "amgcl_internal.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"

namespace AMGCL::petsc {

World g_world;

namespace {

// The solvers made and not destroyed (first process), and whether the
// library has ended.
std::set<Solver*> g_live;
bool g_finished = false;
int64_t g_built = 0;
// The processes the run asks for (0: one per CPU of the affinity).
int32_t g_processesWanted = 1;

}  // namespace

void say(const std::string& text) {
    if (firstProcess()) CONSOLE::writeFree("amgcl: " + text);
}

namespace {

// PETSc's own printing to the terminal, gathered into lines for the
// console; what it writes to a file goes there.
std::string g_pending;

PetscErrorCode consolePrintf(FILE* file, const char format[], va_list args) {
    if (file != stdout && file != stderr) {
        std::vfprintf(file, format, args);
        return 0;
    }
    if (!firstProcess()) return 0;
    char buffer[1024];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) return 0;
    g_pending.append(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
    size_t end;
    while ((end = g_pending.find('\n')) != std::string::npos) {
        CONSOLE::writeLine(g_pending.substr(0, end));
        g_pending.erase(0, end + 1);
    }
    return 0;
}

std::string errorText(PetscErrorCode code) {
    const char* text = nullptr;
    PetscErrorMessage(code, &text, nullptr);
    return text != nullptr ? std::string(text) : "PETSc error " + std::to_string(code);
}

void finishLibrary() {
    PetscBool initialised = PETSC_FALSE;
    if (PetscInitialized(&initialised) == 0 && initialised) {
        // Solvers still kept (a hierarchy kept for the next system) give
        // their parts up before the library ends; the helping processes
        // release theirs when they are told that the run has ended.
        for (Solver* s : g_live) {
            destroyParts(s);
            s->failed = true;
        }
        if (shared() && firstProcess()) releaseHelpers();
        MpiHoldings holdings;
        PetscFinalize();
        endOwnMpi();
    }
    g_finished = true;
}

// Started as a plain process and asked for several processes, the first
// process starts its helping processes before the library starts on all of
// them; when they cannot be started, a message says why and the solves
// stay on this process.
void startAskedProcesses() {
    if (g_processesWanted == 1 || launcherRank() >= 0) return;
    const int32_t count = g_processesWanted > 0 ? g_processesWanted : static_cast<int32_t>(PARALLEL::cores());
    if (count < 2) return;
    std::string reason;
    if (startHelpers(count, reason)) return;
    int32_t status = 0;
    CATMESS("SOLVER", 120, CatValues().i(count - 1).a(reason, 40), status);
}

// Starts PETSc once per process. Options of the user's environment and
// petscrc files are kept out, and PETSc installs no signal handler.
bool startLibrary() {
    static int state = 0;  // 0 not tried, 1 running, 2 failed
    if (state != 0) return state == 1;
    state = 2;
    const char* names[] = {"PETSC_OPTIONS", "PETSC_OPTIONS_YAML"};
    std::optional<std::string> saved[2];
    for (int k = 0; k < 2; ++k) {
        if (const char* v = std::getenv(names[k])) saved[k] = v;
        unsetenv(names[k]);
    }
    static char program[] = "veldra";
    static char skipFiles[] = "-skip_petscrc";
    static char noSignals[] = "-no_signal_handler";
    static char* argvStore[] = {program, skipFiles, noSignals, nullptr};
    int argc = 3;
    char** argv = argvStore;
    PetscVFPrintf = consolePrintf;
    PetscErrorCode code = 0;
    {
        MpiHoldings holdings;
        const MpiStartSettings settings;
        startAskedProcesses();
        code = PetscInitialize(&argc, &argv, nullptr, nullptr);
    }
    for (int k = 0; k < 2; ++k)
        if (saved[k]) setenv(names[k], saved[k]->c_str(), 1);
    if (code != 0) {
        say("PETSc could not be started (error " + std::to_string(code) + ")");
        return false;
    }
    PetscVFPrintf = consolePrintf;
    PetscPushErrorHandler(PetscReturnErrorHandler, nullptr);
    MPI_Comm_rank(PETSC_COMM_WORLD, &g_world.rank);
    MPI_Comm_size(PETSC_COMM_WORLD, &g_world.size);
    // The database holds only what a set-up puts in.
    PetscOptionsClear(nullptr);
    std::atexit(finishLibrary);
    state = 1;
    return true;
}

// ---------------------------------------------------------------------------
// Keys.

const std::string* find(const Params& params, std::string_view key) {
    for (const auto& [k, v] : params.entries)
        if (k == key) return &v;
    return nullptr;
}

bool isKnownKey(std::string_view key) {
    static constexpr std::string_view kKeys[] = {"solver.type",
                                                 "solver.tol",
                                                 "solver.maxiter",
                                                 "precond.coarsening.type",
                                                 "precond.relax.type",
                                                 "precond.coarse_enough",
                                                 "precond.coarsening.aggr.eps_strong"};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

std::optional<double> realValue(const std::string& text) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<long long> integerValue(const std::string& text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The choice of the table whose text equals value; false when none does.
template <typename E>
bool choose(const std::string& value, std::initializer_list<std::pair<std::string_view, E>> table,
            E& choice) {
    for (const auto& [text, e] : table) {
        if (value == text) {
            choice = e;
            return true;
        }
    }
    return false;
}

std::string realText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Reads the parameter set into the choices and the PETSc options.
bool interpret(const Params& params, Setup& setup) {
    bool ok = true;
    for (const auto& [key, value] : params.entries)
        if (!isKnownKey(key)) say("unknown parameter " + key);
    const auto unknownValue = [&](std::string_view key, const std::string& value) {
        say("unsupported value \"" + value + "\" of " + std::string(key));
        ok = false;
    };
    auto& o = setup.options;

    if (const std::string* v = find(params, "solver.type")) {
        if (*v == "cg" || *v == "bicgstab" || *v == "bicgstabl") {
            setup.solverType = *v;
        } else {
            unknownValue("solver.type", *v);
        }
    }
    if (setup.solverType == "cg") {
        o.emplace_back("-ksp_type", "cg");
        o.emplace_back("-ksp_norm_type", "unpreconditioned");
    } else if (setup.solverType == "bicgstab") {
        o.emplace_back("-ksp_type", "bcgs");
        o.emplace_back("-ksp_pc_side", "right");
    } else {
        // BiCGStab(2) counts false convergence with the unpreconditioned
        // norm; the solve checks the true residual instead.
        o.emplace_back("-ksp_type", "bcgsl");
        o.emplace_back("-ksp_bcgsl_ell", "2");
        o.emplace_back("-ksp_norm_type", "preconditioned");
    }
    if (const std::string* v = find(params, "solver.tol")) {
        const auto t = realValue(*v);
        if (t && *t >= 0.0) {
            setup.tolerance = *t;
        } else {
            unknownValue("solver.tol", *v);
        }
    }
    if (const std::string* v = find(params, "solver.maxiter")) {
        const auto t = integerValue(*v);
        if (t && *t >= 0 && *t <= 1000000000) {
            setup.maxIterations = *t;
        } else {
            unknownValue("solver.maxiter", *v);
        }
    }
    o.emplace_back("-ksp_rtol", realText(setup.tolerance));
    o.emplace_back("-ksp_max_it", std::to_string(setup.maxIterations));

    if (const std::string* v = find(params, "precond.coarsening.type")) {
        if (!choose(*v,
                    {{"smoothed_aggregation", Coarsening::SmoothedAggregation},
                     {"aggregation", Coarsening::Aggregation},
                     {"ruge_stuben", Coarsening::RugeStuben}},
                    setup.coarsening))
            unknownValue("precond.coarsening.type", *v);
    }
    const bool gamg = setup.coarsening != Coarsening::RugeStuben;
    if (gamg) {
        o.emplace_back("-pc_type", "gamg");
        o.emplace_back("-pc_gamg_type", "agg");
        o.emplace_back("-pc_gamg_agg_nsmooths", setup.coarsening == Coarsening::Aggregation ? "0" : "1");
        // Smoothed prolongators make the coarse levels dense, and their
        // Galerkin products the dearest part of the set-up: aggregates over
        // two connections on the two finest levels, not only the first,
        // keep the levels few and save a quarter of the whole solve on a
        // 7-point system of a million nodes.
        if (setup.coarsening == Coarsening::SmoothedAggregation)
            o.emplace_back("-pc_gamg_aggressive_coarsening", "2");
    } else {
        o.emplace_back("-pc_type", "hmg");
        o.emplace_back("-hmg_inner_pc_type", "hypre");
        o.emplace_back("-hmg_inner_pc_hypre_type", "boomeramg");
        // The C/F splitting and interpolation that hypre recommends for 3-D
        // systems: the set-up of the original Ruge-Stueben splitting with
        // classical interpolation takes five times as long, and its levels
        // four times the memory, on a 7-point system of a million nodes.
        o.emplace_back("-hmg_inner_pc_hypre_boomeramg_coarsen_type", "PMIS");
        o.emplace_back("-hmg_inner_pc_hypre_boomeramg_agg_nl", "1");
        o.emplace_back("-hmg_inner_pc_hypre_boomeramg_interp_type", "ext+i");
        o.emplace_back("-hmg_inner_pc_hypre_boomeramg_P_max", "4");
    }
    if (const std::string* v = find(params, "precond.coarse_enough")) {
        const auto t = integerValue(*v);
        if (t && *t >= 1 && *t <= 2000000000) {
            o.emplace_back(
                gamg ? "-pc_gamg_coarse_eq_limit" : "-hmg_inner_pc_hypre_boomeramg_max_coarse_size",
                std::to_string(*t));
        } else {
            unknownValue("precond.coarse_enough", *v);
        }
    }
    if (const std::string* v = find(params, "precond.coarsening.aggr.eps_strong")) {
        const auto t = realValue(*v);
        if (!t || *t < 0.0) {
            unknownValue("precond.coarsening.aggr.eps_strong", *v);
        } else if (gamg) {
            o.emplace_back("-pc_gamg_threshold", realText(*t));
            o.emplace_back("-pc_gamg_threshold_scale", "0.5");
        } else {
            say("parameter precond.coarsening.aggr.eps_strong is not used by ruge_stuben coarsening");
        }
    }

    if (const std::string* v = find(params, "precond.relax.type")) {
        if (!choose(*v,
                    {{"gauss_seidel", Relaxation::GaussSeidel},
                     {"ilu0", Relaxation::Ilu0},
                     {"damped_jacobi", Relaxation::DampedJacobi},
                     {"spai0", Relaxation::Spai0},
                     {"chebyshev", Relaxation::Chebyshev}},
                    setup.relaxation))
            unknownValue("precond.relax.type", *v);
    }
    // One sweep before and one after the coarse-grid correction.
    const auto oneSweep = [&] {
        o.emplace_back("-mg_levels_ksp_type", "richardson");
        o.emplace_back("-mg_levels_ksp_max_it", "1");
    };
    switch (setup.relaxation) {
        case Relaxation::GaussSeidel:
            // The backward sweeps on the way up are set after the levels
            // exist. Shared over several processes, each sweeps its own rows.
            oneSweep();
            o.emplace_back("-mg_levels_pc_type", "sor");
            o.emplace_back(shared() ? "-mg_levels_pc_sor_local_forward" : "-mg_levels_pc_sor_forward", "");
            break;
        case Relaxation::Ilu0:
            // Shared over several processes: block Jacobi with ILU(0) on
            // each process's rows.
            oneSweep();
            if (shared()) {
                o.emplace_back("-mg_levels_pc_type", "bjacobi");
                o.emplace_back("-mg_levels_sub_pc_type", "ilu");
            } else {
                o.emplace_back("-mg_levels_pc_type", "ilu");
            }
            break;
        case Relaxation::DampedJacobi:
            oneSweep();
            o.emplace_back("-mg_levels_ksp_richardson_scale", "0.72");
            o.emplace_back("-mg_levels_pc_type", "jacobi");
            break;
        case Relaxation::Spai0:
            // The smoother itself is put in after the levels exist.
            oneSweep();
            break;
        case Relaxation::Chebyshev:
            o.emplace_back("-mg_levels_ksp_type", "chebyshev");
            o.emplace_back("-mg_levels_pc_type", "jacobi");
            break;
        case Relaxation::Default:
            break;
    }
    for (const auto& raw : params.rawOptions) o.push_back(raw);
    return ok;
}

// ---------------------------------------------------------------------------
// The SPAI-0 smoother: x <- x + M (b - A x) with the diagonal M of
// m_i = a_ii / sum_j a_ij^2.

struct Spai0 {
    Vec m = nullptr;
};

PetscErrorCode spai0SetUp(PC pc) {
    Spai0* s = nullptr;
    PetscCall(PCShellGetContext(pc, &s));
    Mat a = nullptr;
    PetscCall(PCGetOperators(pc, nullptr, &a));
    if (s->m != nullptr) PetscCall(VecDestroy(&s->m));
    PetscCall(MatCreateVecs(a, &s->m, nullptr));
    PetscInt first = 0, last = 0;
    PetscCall(MatGetOwnershipRange(a, &first, &last));
    PetscScalar* m = nullptr;
    PetscCall(VecGetArray(s->m, &m));
    for (PetscInt i = first; i < last; ++i) {
        PetscInt count = 0;
        const PetscInt* columns = nullptr;
        const PetscScalar* values = nullptr;
        PetscCall(MatGetRow(a, i, &count, &columns, &values));
        double diagonal = 0.0, squares = 0.0;
        for (PetscInt k = 0; k < count; ++k) {
            squares += values[k] * values[k];
            if (columns[k] == i) diagonal += values[k];
        }
        PetscCall(MatRestoreRow(a, i, &count, &columns, &values));
        m[i - first] = squares > 0.0 ? diagonal / squares : 0.0;
    }
    PetscCall(VecRestoreArray(s->m, &m));
    return 0;
}

PetscErrorCode spai0Apply(PC pc, Vec x, Vec y) {
    Spai0* s = nullptr;
    PetscCall(PCShellGetContext(pc, &s));
    PetscCall(VecPointwiseMult(y, s->m, x));
    return 0;
}

PetscErrorCode spai0Destroy(PC pc) {
    Spai0* s = nullptr;
    PetscCall(PCShellGetContext(pc, &s));
    if (s->m != nullptr) PetscCall(VecDestroy(&s->m));
    delete s;
    return 0;
}

PetscErrorCode useSpai0(PC pc) {
    PetscCall(PCSetType(pc, PCSHELL));
    PetscCall(PCShellSetContext(pc, new Spai0));
    PetscCall(PCShellSetName(pc, "spai0"));
    PetscCall(PCShellSetSetUp(pc, spai0SetUp));
    PetscCall(PCShellSetApply(pc, spai0Apply));
    PetscCall(PCShellSetDestroy(pc, spai0Destroy));
    PetscCall(PCSetUp(pc));
    return 0;
}

// The smoothers that options cannot reach, set once the levels exist.
PetscErrorCode finishLevels(KSP ksp, Relaxation relaxation) {
    if (relaxation != Relaxation::GaussSeidel && relaxation != Relaxation::Spai0) return 0;
    PC pc = nullptr;
    PetscCall(KSPGetPC(ksp, &pc));
    PetscInt levels = 0;
    PetscCall(PCMGGetLevels(pc, &levels));
    for (PetscInt l = 1; l < levels; ++l) {
        KSP down = nullptr;
        PetscCall(PCMGGetSmoother(pc, l, &down));
        if (relaxation == Relaxation::Spai0) {
            PC smoother = nullptr;
            PetscCall(KSPGetPC(down, &smoother));
            PetscCall(useSpai0(smoother));
            continue;
        }
        // Gauss-Seidel: the smoother after the coarse-grid correction sweeps
        // backward, which keeps the cycle symmetric.
        KSP up = nullptr;
        PetscCall(PCMGGetSmootherUp(pc, l, &up));
        Mat a = nullptr, b = nullptr;
        PetscCall(KSPGetOperators(down, &a, &b));
        PetscCall(KSPSetOperators(up, a, b));
        PetscCall(KSPSetType(up, KSPRICHARDSON));
        PetscCall(KSPSetTolerances(up, PETSC_DEFAULT, PETSC_DEFAULT, PETSC_DEFAULT, 1));
        PetscCall(KSPSetNormType(up, KSP_NORM_NONE));
        PetscCall(KSPSetInitialGuessNonzero(up, PETSC_TRUE));
        PC smoother = nullptr;
        PetscCall(KSPGetPC(up, &smoother));
        PetscCall(PCSetType(smoother, PCSOR));
        PetscCall(PCSORSetSymmetric(smoother, shared() ? SOR_LOCAL_BACKWARD_SWEEP : SOR_BACKWARD_SWEEP));
        PetscCall(KSPSetUp(up));
    }
    return 0;
}

bool fail(Solver* s, PetscErrorCode code, std::string_view what) {
    say(std::string(what) + " failed: " + errorText(code));
    s->failed = true;
    return false;
}

// Rows per thread below which the checks and the sort are not shared.
constexpr size_t kRowGrain = 100000;

// The values the hierarchy is built on (first process), kept to measure
// the values of a later matrix against. On one process they are taken once
// the set-up has given back what it needed for itself, so that they are
// not part of its peak; shared, before the helping processes are told to
// set up (below).
void keepSetupValues(Solver* s) {
    const size_t entries = static_cast<size_t>(s->rowData()[s->n]);
    const PetscScalar* const values = s->valueData();
    s->setupValues.resize(entries);
    PARALLEL::forRanges(entries, 10 * kRowGrain, [&](size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) s->setupValues[e] = static_cast<float>(values[e]);
    });
}

// The first process builds the hierarchy, shared with the others when the
// run has several processes.
bool setUp(Solver* s) {
    if (s->failed) return false;
    if (s->ready) return true;
    if (s->n == 0) {
        s->ready = true;
        return true;
    }
    if (shared()) {
        // The values the hierarchy rests on are taken while the helping
        // processes still wait for the command, not while they wait in the
        // set-up's first exchange with every core of theirs busy.
        keepSetupValues(s);
        shareSetUp(s);
    }
    return buildHierarchy(s);
}

// Row starts from 1 to at most the entries given, not falling, and columns
// within 1 .. n.
bool wellFormed(int32_t n, const PARALLEL::Buffer<int32_t>& rowStarts,
                const PARALLEL::Buffer<int32_t>& columns, const PARALLEL::Buffer<double>& values) {
    if (rowStarts.size() < static_cast<size_t>(n) + 1 || rowStarts[0] != 1) return false;
    for (int32_t i = 0; i < n; ++i)
        if (rowStarts[i + 1] < rowStarts[i]) return false;
    const size_t entries = static_cast<size_t>(rowStarts[n] - 1);
    if (entries > columns.size() || entries > values.size()) return false;
    return PARALLEL::allOf(entries, 10 * kRowGrain, [&](size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e)
            if (columns[e] < 1 || columns[e] > n) return false;
        return true;
    });
}

// Sorts rows [r0, r1) of 1-based rows by column in place, 0-based, entries
// at the same position added up and moved forward to the block's first
// entry; rowStarts[r] becomes the row's new 0-based start. blockEnd is the
// 0-based end of the block's last row (the next block's first start, which
// that block rewrites meanwhile). Returns the end of the block's entries.
// The rows of a flow system are short and nearly sorted (the diagonal
// first): they are sorted by insertion; long rows (a lake joined to many
// volumes) through a buffer.
int32_t sortRowBlock(size_t r0, size_t r1, int32_t blockEnd, PARALLEL::Buffer<int32_t>& rowStarts,
                     PARALLEL::Buffer<int32_t>& columns, PARALLEL::Buffer<double>& values) {
    constexpr int32_t kShortRow = 32;
    std::vector<std::pair<int32_t, double>> buffer;
    int32_t begin = rowStarts[r0] - 1;
    int32_t out = begin;
    for (size_t i = r0; i < r1; ++i) {
        const int32_t end = i + 1 == r1 ? blockEnd : rowStarts[i + 1] - 1;
        const int32_t first = out;
        rowStarts[i] = first;
        if (end - begin <= kShortRow) {
            for (int32_t e = begin; e < end; ++e) {
                const int32_t column = columns[e] - 1;
                const double value = values[e];
                int32_t k = e;
                for (; k > begin && columns[k - 1] > column; --k) {
                    columns[k] = columns[k - 1];
                    values[k] = values[k - 1];
                }
                columns[k] = column;
                values[k] = value;
            }
        } else {
            buffer.clear();
            for (int32_t e = begin; e < end; ++e) buffer.emplace_back(columns[e] - 1, values[e]);
            std::stable_sort(buffer.begin(), buffer.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (int32_t e = begin; e < end; ++e) {
                columns[e] = buffer[static_cast<size_t>(e - begin)].first;
                values[e] = buffer[static_cast<size_t>(e - begin)].second;
            }
        }
        for (int32_t e = begin; e < end; ++e) {
            if (out > first && columns[out - 1] == columns[e]) {
                values[out - 1] += values[e];
            } else {
                columns[out] = columns[e];
                values[out] = values[e];
                ++out;
            }
        }
        begin = end;
    }
    return out;
}

// 1-based rows become 0-based rows sorted by column, entries at the same
// position added up, in the same arrays. Large matrices are sorted in
// blocks of rows on several threads; where a block merged entries, the
// blocks after it move forward to close the gap.
void toSortedRows(int32_t n, PARALLEL::Buffer<int32_t>& rowStarts, PARALLEL::Buffer<int32_t>& columns,
                  PARALLEL::Buffer<double>& values) {
    const size_t rows = static_cast<size_t>(n);
    const int32_t parts = PARALLEL::partsFor(rows, kRowGrain);
    // Each block's first entry (0-based) before the sort and its end after.
    std::vector<int32_t> firsts(static_cast<size_t>(parts) + 1), ends(static_cast<size_t>(parts));
    for (int32_t p = 0; p <= parts; ++p)
        firsts[static_cast<size_t>(p)] = rowStarts[PARALLEL::partBegin(rows, parts, p)] - 1;
    PARALLEL::forParts(rows, parts, [&](int32_t p, size_t r0, size_t r1) {
        ends[static_cast<size_t>(p)] =
            r1 > r0 ? sortRowBlock(r0, r1, firsts[static_cast<size_t>(p) + 1], rowStarts, columns, values)
                    : firsts[static_cast<size_t>(p)];
    });
    int32_t out = ends[0];
    for (int32_t p = 1; p < parts; ++p) {
        const int32_t from = firsts[static_cast<size_t>(p)], count = ends[static_cast<size_t>(p)] - from;
        const int32_t shift = from - out;
        if (shift > 0) {
            std::copy(columns.begin() + from, columns.begin() + from + count, columns.begin() + out);
            std::copy(values.begin() + from, values.begin() + from + count, values.begin() + out);
            for (size_t r = PARALLEL::partBegin(rows, parts, p); r < PARALLEL::partBegin(rows, parts, p + 1);
                 ++r)
                rowStarts[r] -= shift;
        }
        out += count;
    }
    rowStarts[rows] = out;
}

}  // namespace

// Builds the hierarchy on every process that takes part: the options go
// into PETSc's database for the set-up only, and every one of them must
// have been used.
bool buildHierarchy(Solver* s) {
    PetscErrorCode code = 0;
    if (s->distributed) {
        s->split = distributeRows(s);
        SplitRows& r = s->split;
        code = MatCreateMPIAIJWithSplitArrays(PETSC_COMM_WORLD, s->owned, s->owned, s->n, s->n,
                                              r.ownStarts.data(), r.ownColumns.data(), r.ownValues.data(),
                                              r.otherStarts.data(), r.otherColumns.data(),
                                              r.otherValues.data(), &s->matrix);
    } else {
        // PETSc takes the arrays as they are and does not write the rows.
        code = MatCreateSeqAIJWithArrays(PETSC_COMM_SELF, s->n, s->n, const_cast<PetscInt*>(s->rowData()),
                                         const_cast<PetscInt*>(s->columnData()), s->valueData(), &s->matrix);
    }
    if (!allSucceeded(code == 0)) return fail(s, code, "matrix");
    // Shared, the matrix holds copies of each process's rows: the first
    // process gives their values up and keeps the pattern (values shared
    // with the caller stay the caller's).
    if (s->distributed) {
        PARALLEL::Buffer<PetscScalar>().swap(s->values);
    }
    if (s->symmetric) {
        code = MatSetOption(s->matrix, MAT_SYMMETRIC, PETSC_TRUE);
        if (code == 0) code = MatSetOption(s->matrix, MAT_SYMMETRY_ETERNAL, PETSC_TRUE);
        if (code != 0) return fail(s, code, "matrix");
    }
    if ((code = KSPCreate(s->distributed ? PETSC_COMM_WORLD : PETSC_COMM_SELF, &s->ksp)) != 0)
        return fail(s, code, "solver");
    PetscOptionsClear(nullptr);
    for (const auto& [name, value] : s->setup.options)
        PetscOptionsSetValue(nullptr, name.c_str(), value.empty() ? nullptr : value.c_str());
    code = KSPSetOperators(s->ksp, s->matrix, s->matrix);
    if (code == 0) code = KSPSetInitialGuessNonzero(s->ksp, PETSC_TRUE);
    if (code == 0) code = KSPSetFromOptions(s->ksp);
    if (code == 0) code = KSPSetUp(s->ksp);
    if (code == 0) code = finishLevels(s->ksp, s->setup.relaxation);
    // New values of the matrix (AMGCL_SOLVER_UPDATE) keep the hierarchy.
    if (code == 0) code = KSPSetReusePreconditioner(s->ksp, PETSC_TRUE);
    PetscInt unused = 0;
    if (code == 0) {
        PetscInt left = 0;
        char** names = nullptr;
        char** values = nullptr;
        if (PetscOptionsLeftGet(nullptr, &left, &names, &values) == 0) {
            unused = left;
            for (PetscInt k = 0; k < left; ++k) say(std::string("option -") + names[k] + " was not used");
            PetscOptionsLeftRestore(nullptr, &left, &names, &values);
        }
    }
    PetscOptionsClear(nullptr);
    if (!allSucceeded(code == 0)) return fail(s, code, "set-up");
    if (!allSucceeded(unused == 0)) {
        say("set-up refused");
        s->failed = true;
        return false;
    }
    if (!s->distributed) keepSetupValues(s);
    s->ready = true;
    ++g_built;
    return true;
}

// The iteration on the vectors b and x of the solver, on every process
// that takes part; every decision rests on values that all of them share.
Convergence iterate(Solver* solver) {
    Convergence result;
    const Setup& setup = solver->setup;
    PetscReal bnorm = 0.0;
    VecNorm(solver->b, NORM_2, &bnorm);
    PetscReal tolerance = setup.tolerance;
    int64_t remaining = setup.maxIterations;
    double residual = NAN;
    for (int attempt = 0; attempt < 5; ++attempt) {
        KSPSetTolerances(solver->ksp, tolerance, PETSC_DEFAULT, PETSC_DEFAULT,
                         static_cast<PetscInt>(remaining));
        const PetscErrorCode code = KSPSolve(solver->ksp, solver->b, solver->x);
        PetscInt its = 0;
        KSPGetIterationNumber(solver->ksp, &its);
        result.iterations += static_cast<int32_t>(its);
        remaining -= its;
        if (!allSucceeded(code == 0)) {
            say("solve failed: " + errorText(code));
            residual = NAN;
            break;
        }
        PetscReal rnorm = 0.0;
        MatMult(solver->matrix, solver->x, solver->r);
        VecAYPX(solver->r, -1.0, solver->b);
        VecNorm(solver->r, NORM_2, &rnorm);
        residual = bnorm > 0.0 ? rnorm / bnorm : NAN;
        KSPConvergedReason reason = KSP_CONVERGED_ITERATING;
        KSPGetConvergedReason(solver->ksp, &reason);
        // Stopped on its own measure short of the true residual: go on with
        // a measure at least ten times finer.
        if (reason <= 0 || !(residual > setup.tolerance) || remaining <= 0) break;
        tolerance *= std::clamp(0.1 * setup.tolerance / residual, 1e-3, 0.1);
    }
    result.residual = residual;
    return result;
}

bool makeVectors(Solver* solver) {
    if (solver->b != nullptr) return true;
    PetscErrorCode code = 0;
    if (solver->distributed) {
        code = MatCreateVecs(solver->matrix, &solver->x, &solver->b);
        if (code == 0) code = VecDuplicate(solver->b, &solver->r);
    } else {
        // The right-hand side and the solution hold no array of their own:
        // each solve places the caller's arrays in them.
        code = VecCreateSeqWithArray(PETSC_COMM_SELF, 1, solver->n, nullptr, &solver->b);
        if (code == 0) code = VecCreateSeqWithArray(PETSC_COMM_SELF, 1, solver->n, nullptr, &solver->x);
        if (code == 0) code = MatCreateVecs(solver->matrix, &solver->r, nullptr);
    }
    if (!allSucceeded(code == 0)) {
        fail(solver, code, "vectors");
        return false;
    }
    return true;
}

// The levels of the hierarchy: unknowns and non-zeros of each, finest
// first; empty when they cannot be read.
std::vector<std::pair<PetscInt, double>> levelSizes(Solver* solver) {
    std::vector<std::pair<PetscInt, double>> sizes;
    PC pc = nullptr;
    PetscInt levels = 0;
    if (KSPGetPC(solver->ksp, &pc) != 0 || PCMGGetLevels(pc, &levels) != 0) return {};
    for (PetscInt l = levels - 1; l >= 0; --l) {
        KSP smoother = nullptr;
        Mat a = nullptr;
        if (PCMGGetSmoother(pc, l, &smoother) != 0 || KSPGetOperators(smoother, &a, nullptr) != 0) return {};
        PetscInt rows = 0;
        MatInfo info;
        if (MatGetSize(a, &rows, nullptr) != 0 ||
            MatGetInfo(a, solver->distributed ? MAT_GLOBAL_SUM : MAT_LOCAL, &info) != 0)
            return {};
        sizes.emplace_back(rows, info.nz_used);
    }
    return sizes;
}

void destroyParts(Solver* solver) {
    if (solver->ksp != nullptr) KSPDestroy(&solver->ksp);
    if (solver->matrix != nullptr) MatDestroy(&solver->matrix);
    if (solver->b != nullptr) VecDestroy(&solver->b);
    if (solver->x != nullptr) VecDestroy(&solver->x);
    if (solver->r != nullptr) VecDestroy(&solver->r);
}

// Taking the rows in order, the entries (i, j) right of the diagonal
// meet the entries left of the diagonal of row j in the order of their
// columns: each row keeps a mark at the next of them that is due, and all
// of them must have been met at the end.
bool isSymmetric(int32_t n, std::span<const int32_t> rowStarts, std::span<const int32_t> columns,
                 std::span<const double> values) {
    std::vector<int32_t> due(rowStarts.begin(), rowStarts.begin() + n);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t e = rowStarts[i]; e < rowStarts[i + 1]; ++e) {
            const int32_t j = columns[e];
            if (j <= i) continue;
            const int32_t mirror = due[j];
            if (mirror >= rowStarts[j + 1] || columns[mirror] != i || values[mirror] != values[e])
                return false;
            due[j] = mirror + 1;
        }
    }
    // Every entry left of a diagonal had its partner.
    for (int32_t j = 0; j < n; ++j) {
        const int32_t e = due[j];
        if (e < rowStarts[j + 1] && columns[e] < j) return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> petscOptions(const Params& params, bool& ok) {
    Setup setup;
    ok = interpret(params, setup);
    return setup.options;
}

namespace {

// A solver of n unknowns with the choices of the parameter set, the library
// started; failed when a value is not accepted or the library cannot start.
// The library starts first: the processes it starts with decide how the
// choices are made (the smoothers of a shared solve work on each process's
// rows).
Solver* newSolver(int32_t n, const Params* params) {
    auto* s = new Solver;
    s->n = std::max(n, 0);
    const bool started = startLibrary();
    if (!interpret(*params, s->setup) || !started) s->failed = true;
    return s;
}

// A solver whose rows are refused.
Solver* refuseRows(Solver* s) {
    say("matrix rows are not well formed");
    s->failed = true;
    return s;
}

}  // namespace

Solver* AMGCL_SOLVER_CREATE_F(int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts,
                              PARALLEL::Buffer<int32_t>&& columns, PARALLEL::Buffer<double>&& values,
                              const Params* params) {
    Solver* const s = newSolver(n, params);
    if (s->failed || s->n == 0) return s;
    if (!wellFormed(s->n, rowStarts, columns, values)) return refuseRows(s);
    toSortedRows(s->n, rowStarts, columns, values);
    // Only aggregation builds a graph of the matrix.
    if (s->setup.coarsening != Coarsening::RugeStuben)
        s->symmetric = isSymmetric(s->n, rowStarts, columns, values);
    if constexpr (std::is_same_v<PetscInt, int32_t>) {
        s->rowStarts = std::move(rowStarts);
        s->columns = std::move(columns);
    } else {
        s->rowStarts.assign(rowStarts.begin(), rowStarts.end());
        PARALLEL::Buffer<int32_t>().swap(rowStarts);
        s->columns.assign(columns.begin(), columns.end());
        PARALLEL::Buffer<int32_t>().swap(columns);
    }
    s->values = std::move(values);
    g_live.insert(s);
    return s;
}

Solver* AMGCL_SOLVER_CREATE_SORTED(int32_t n, std::shared_ptr<SortedRows> rows, const Params* params) {
    Solver* const s = newSolver(n, params);
    if (s->failed || s->n == 0) return s;
    if (rows == nullptr) return refuseRows(s);
    const size_t count = static_cast<size_t>(s->n);
    const auto& starts = rows->starts;
    const auto& columns = rows->columns;
    // Rows from 0, not falling, within the arrays, each rising within
    // 0 .. n - 1.
    bool sound =
        starts.size() >= count + 1 && starts[0] == 0 &&
        static_cast<size_t>(std::max(starts[count], 0)) <= std::min(columns.size(), rows->values.size());
    for (size_t i = 0; sound && i < count; ++i) sound = starts[i + 1] >= starts[i];
    sound = sound && PARALLEL::allOf(count, kRowGrain, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) {
                    for (int32_t e = starts[i]; e < starts[i + 1]; ++e) {
                        const int32_t c = columns[static_cast<size_t>(e)];
                        if (c < 0 || c >= s->n || (e > starts[i] && c <= columns[static_cast<size_t>(e) - 1]))
                            return false;
                    }
                }
                return true;
            });
    if (!sound) return refuseRows(s);
    const size_t entries = static_cast<size_t>(starts[count]);
    if (s->setup.coarsening != Coarsening::RugeStuben)
        s->symmetric = isSymmetric(s->n, std::span<const int32_t>(starts.data(), count + 1),
                                   std::span<const int32_t>(columns.data(), entries),
                                   std::span<const double>(rows->values.data(), entries));
    if constexpr (!Solver::kSameIndex) {
        s->rowStarts.assign(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(count) + 1);
        s->columns.assign(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(entries));
    }
    s->sorted = std::move(rows);
    g_live.insert(s);
    return s;
}

namespace {

// New values of the solver's own pattern (in the order of its sorted rows)
// go into its matrix, the hierarchy staying as it is, when every one lies
// within a factor of ratio of its value at the set-up.
Update takeValues(Solver* s, std::span<const double> values, double ratio) {
    const size_t rows = static_cast<size_t>(s->n);
    const size_t entries = values.size();
    const bool close = PARALLEL::allOf(entries, 10 * kRowGrain, [&](size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) {
            // Within a factor of ratio of its value at the set-up, of the
            // same sign; an entry that is 0 before or after (a connection
            // that falls dry or wet) is left to the iterations (a value
            // that is not a number is a change).
            const double before = s->setupValues[e], now = values[e];
            const double a = std::fabs(before), b = std::fabs(now);
            if (!(ratio >= 1.0 &&
                  (a == 0.0 || b == 0.0 ||
                   (std::signbit(before) == std::signbit(now) && b <= ratio * a && a <= ratio * b))))
                return false;
        }
        return true;
    });
    // A hierarchy built on a symmetric graph needs a symmetric matrix.
    if (s->symmetric && !isSymmetric(s->n, std::span<const int32_t>(s->rowData(), rows + 1),
                                     std::span<const int32_t>(s->columnData(), entries), values))
        return Update::NewPattern;
    if (!close) return Update::Changed;
    if (s->distributed) {
        if (!shareUpdate(s, values)) return Update::Changed;
        return Update::Kept;
    }
    // The matrix works on the solver's own values: taking them tells it
    // that they change.
    PetscScalar* a = nullptr;
    if (MatSeqAIJGetArray(s->matrix, &a) != 0) return Update::Changed;
    // Values shared with the caller are in place already.
    if (a != values.data())
        PARALLEL::forRanges(entries, 10 * kRowGrain, [&](size_t begin, size_t end) {
            std::copy(values.begin() + static_cast<std::ptrdiff_t>(begin),
                      values.begin() + static_cast<std::ptrdiff_t>(end), a + begin);
        });
    MatSeqAIJRestoreArray(s->matrix, &a);
    return Update::Kept;
}

// Whether the solver has a hierarchy that a further matrix may use.
bool canUpdate(const Solver* s, int32_t n) {
    return s != nullptr && !s->failed && s->ready && !g_finished && s->n == n && n > 0;
}

}  // namespace

Update AMGCL_SOLVER_UPDATE(Solver* solver, int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts,
                           PARALLEL::Buffer<int32_t>&& columns, PARALLEL::Buffer<double>&& values,
                           double ratio) {
    Solver* const s = solver;
    if (!canUpdate(s, n)) return Update::NewPattern;
    if (!wellFormed(n, rowStarts, columns, values)) return Update::NewPattern;
    toSortedRows(n, rowStarts, columns, values);
    const size_t rows = static_cast<size_t>(n);
    const size_t entries = static_cast<size_t>(rowStarts[rows]);
    if (entries != s->setupValues.size()) return Update::NewPattern;
    const PetscInt* const ownStarts = s->rowData();
    const PetscInt* const ownColumns = s->columnData();
    // The pattern, on several threads for large matrices.
    const bool same =
        PARALLEL::allOf(rows + 1, 10 * kRowGrain,
                        [&](size_t begin, size_t end) {
                            return std::equal(rowStarts.begin() + static_cast<std::ptrdiff_t>(begin),
                                              rowStarts.begin() + static_cast<std::ptrdiff_t>(end),
                                              ownStarts + begin);
                        }) &&
        PARALLEL::allOf(entries, 10 * kRowGrain, [&](size_t begin, size_t end) {
            return std::equal(columns.begin() + static_cast<std::ptrdiff_t>(begin),
                              columns.begin() + static_cast<std::ptrdiff_t>(end), ownColumns + begin);
        });
    if (!same) return Update::NewPattern;
    return takeValues(s, std::span<const double>(values.data(), entries), ratio);
}

Update AMGCL_SOLVER_UPDATE_VALUES(Solver* solver, std::span<const double> values, double ratio) {
    Solver* const s = solver;
    if (!canUpdate(s, s == nullptr ? 0 : s->n) || values.size() != s->setupValues.size())
        return Update::NewPattern;
    return takeValues(s, values, ratio);
}

void AMGCL_SOLVER_SET_TOLERANCE(Solver* solver, double tolerance) {
    if (solver != nullptr && tolerance >= 0.0) solver->setup.tolerance = tolerance;
}

void AMGCL_SOLVER_REPORT(Solver* solver) {
    if (!setUp(solver)) return;
    const auto line = [](const std::string& text) { CONSOLE::writeLine(text); };
    char buffer[160];
    const Setup& setup = solver->setup;
    const char* coarsening = setup.coarsening == Coarsening::RugeStuben ? "ruge_stuben (hypre BoomerAMG)"
                             : setup.coarsening == Coarsening::Aggregation
                                 ? "aggregation (PETSc GAMG)"
                                 : "smoothed_aggregation (PETSc GAMG)";
    static constexpr const char* kRelaxation[] = {"default (Chebyshev)", "gauss_seidel", "ilu0",
                                                  "damped_jacobi",       "spai0",        "chebyshev"};
    line("Solver");
    line("======");
    line("Type:             " + setup.solverType);
    line("Unknowns:         " + std::to_string(solver->n));
    line("");
    line("Preconditioner");
    line("==============");
    line(std::string("Coarsening:       ") + coarsening);
    line(std::string("Relaxation:       ") + kRelaxation[static_cast<int>(setup.relaxation)]);
    if (solver->n == 0) return;
    if (solver->distributed) shareReport(solver);
    const std::vector<std::pair<PetscInt, double>> sizes = levelSizes(solver);
    if (sizes.empty()) return;
    const size_t levels = sizes.size();
    double total = 0.0;
    for (const auto& level : sizes) total += level.second;
    std::snprintf(buffer, sizeof buffer, "Number of levels: %d", static_cast<int>(levels));
    line(buffer);
    std::snprintf(buffer, sizeof buffer, "Operator complexity: %.2f",
                  sizes.empty() || sizes[0].second == 0.0 ? 0.0 : total / sizes[0].second);
    line(buffer);
    line("");
    line("level     unknowns       nonzeros");
    line("---------------------------------");
    for (size_t l = 0; l < sizes.size(); ++l) {
        std::snprintf(buffer, sizeof buffer, "%5zu %12lld %14.0f (%6.2f%%)", l,
                      static_cast<long long>(sizes[l].first), sizes[l].second,
                      total > 0.0 ? 100.0 * sizes[l].second / total : 0.0);
        line(buffer);
    }
}

Convergence AMGCL_SOLVER_SOLVE(Solver* solver, std::span<const double> rhs, std::span<double> x) {
    Convergence result;
    const int32_t n = solver->n;
    if (solver->failed) {
        result.residual = NAN;
        return result;
    }
    double bnorm = 0.0;
    for (int32_t i = 0; i < n; ++i) bnorm += rhs[i] * rhs[i];
    bnorm = std::sqrt(bnorm);
    if (!std::isfinite(bnorm)) {
        result.residual = NAN;
        return result;
    }
    if (bnorm == 0.0) {
        std::fill(x.begin(), x.begin() + n, 0.0);
        return result;
    }
    if (!setUp(solver)) {
        result.residual = NAN;
        return result;
    }
    if (solver->distributed) shareSolve(solver);
    if (!makeVectors(solver)) {
        result.residual = NAN;
        return result;
    }
    if (solver->distributed) {
        scatterVector(rhs, solver->b, n);
        scatterVector(x, solver->x, n);
        result = iterate(solver);
        gatherVector(solver->x, x, n);
        return result;
    }
    // On one process the vectors of the solve are the caller's arrays: the
    // iteration reads the right-hand side and writes the solution in place
    // (a right-hand side that shares memory with x is copied first).
    std::vector<double> copy;
    const double* b = rhs.data();
    if (b < x.data() + n && x.data() < b + n) {
        copy.assign(rhs.begin(), rhs.begin() + n);
        b = copy.data();
    }
    if (VecPlaceArray(solver->b, b) != 0) {
        result.residual = NAN;
        return result;
    }
    if (VecPlaceArray(solver->x, x.data()) != 0) {
        VecResetArray(solver->b);
        result.residual = NAN;
        return result;
    }
    result = iterate(solver);
    VecResetArray(solver->x);
    VecResetArray(solver->b);
    return result;
}

void AMGCL_SOLVER_DESTROY(Solver* solver) {
    if (solver == nullptr) return;
    g_live.erase(solver);
    // After the library has ended, its objects are gone with it.
    if (g_finished) {
        delete solver;
        return;
    }
    if (solver->distributed) shareDestroy(solver);
    destroyParts(solver);
    delete solver;
}

void joinParallelRun(int argc, char** argv) {
    if (argc > 1 && argv != nullptr && argv[1] != nullptr && std::string_view(argv[1]) == kHelperArgument) {
        // Started by a first process that asked for helping processes (its
        // run time tells this one that it runs under a launcher too).
        if (!joinFirstProcess()) std::exit(1);
    } else {
        const int rank = launcherRank();
        if (rank < 0) return;
        g_world.rank = rank;
    }
    const bool started = startLibrary();
    if (firstProcess()) return;
    if (started) {
        serveSolves();
        finishLibrary();
    }
    // Nothing of the program runs here: the process ends (one whose library
    // could not start with a failure, and mpirun with it). It ends through
    // exit, whose handlers give MPI's run time the time to learn that the
    // process finished properly.
    std::exit(started ? 0 : 1);
}

int32_t processCount() {
    return g_world.size;
}

bool askForProcesses(int32_t count) {
    if (launcherRank() >= 0) return false;
    g_processesWanted = std::max(count, 0);
    return true;
}

int64_t hierarchiesBuilt() {
    return g_built;
}

}  // namespace AMGCL::petsc

extern "C" const AMGCL::ModuleTable* veldra_multigrid_module() {
    using namespace AMGCL::petsc;
    static const AMGCL::ModuleTable table = [] {
        AMGCL::ModuleTable t;
        t.create = AMGCL_SOLVER_CREATE_F;
        t.createSorted = AMGCL_SOLVER_CREATE_SORTED;
        t.report = AMGCL_SOLVER_REPORT;
        t.solve = AMGCL_SOLVER_SOLVE;
        t.destroy = AMGCL_SOLVER_DESTROY;
        t.update = AMGCL_SOLVER_UPDATE;
        t.updateValues = AMGCL_SOLVER_UPDATE_VALUES;
        t.setTolerance = AMGCL_SOLVER_SET_TOLERANCE;
        t.joinParallelRun = joinParallelRun;
        t.askForProcesses = askForProcesses;
        t.processCount = processCount;
        t.hierarchiesBuilt = hierarchiesBuilt;
        t.petscOptions = petscOptions;
        t.isSymmetric = isSymmetric;
        return t;
    }();
    return &table;
}
