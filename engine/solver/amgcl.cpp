// The multigrid binding: the parameter sets, and the calls of the multigrid
// library, which is loaded the first time one of them needs it.
#include "amgcl.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "amgcl_module.h"
#include "foundation/base/console.h"

namespace AMGCL {

namespace {

// The files given in place of the program's own (tests), if any.
std::optional<std::vector<std::string>> g_givenFiles;

// Where the library is looked for: beside the program, then where the
// build put it (programs run from the build, such as the tests).
std::vector<std::string> moduleCandidates() {
    if (g_givenFiles) return *g_givenFiles;
    std::vector<std::string> candidates;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && program.has_parent_path())
        candidates.push_back((program.parent_path() / kModuleFile).string());
#ifdef VELDRA_MULTIGRID_MODULE
    if (candidates.empty() || candidates.front() != VELDRA_MULTIGRID_MODULE)
        candidates.emplace_back(VELDRA_MULTIGRID_MODULE);
#endif
    return candidates;
}

// The library's table once loaded; null (with one message on the console,
// shown the first time) when it cannot be. Its symbols are global: MPI's
// own components, which it loads in turn, resolve their names in it.
const ModuleTable* loadModule() {
    std::string reason = "no place to look for it";
    for (const std::string& file : moduleCandidates()) {
        if (::access(file.c_str(), F_OK) != 0) {
            reason = file + " is missing";
            continue;
        }
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr) {
            const char* text = ::dlerror();
            reason = text != nullptr ? text : file + " cannot be loaded";
            break;
        }
        using Entry = const ModuleTable* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "veldra_multigrid_module"));
        const ModuleTable* table = entry != nullptr ? entry() : nullptr;
        if (table != nullptr && table->version == kModuleVersion) return table;
        reason = file + " is not the library of this program";
        break;
    }
    CONSOLE::writeFree("amgcl: the multigrid library cannot be loaded: " + reason);
    return nullptr;
}

std::atomic<const ModuleTable*> g_module{nullptr};
std::mutex g_loading;
bool g_tried = false;
// The processes asked for before the library was loaded.
int32_t g_processesWanted = 1;

// The library, loaded by the first call that needs it; one attempt.
const ModuleTable* module() {
    if (const ModuleTable* table = g_module.load()) return table;
    const std::lock_guard<std::mutex> lock(g_loading);
    if (!g_tried) {
        g_tried = true;
        const ModuleTable* table = loadModule();
        if (table != nullptr && g_processesWanted != 1) table->askForProcesses(g_processesWanted);
        g_module = table;
    }
    return g_module.load();
}

// The library once loaded, else null (queries about it answer without
// loading it).
const ModuleTable* loaded() {
    return g_module.load();
}

// The solver handed out when the library is not there: it solves nothing.
Solver* unavailable() {
    static char mark = 0;
    return reinterpret_cast<Solver*>(&mark);
}

bool usable(Solver* solver) {
    return solver != nullptr && solver != unavailable() && loaded() != nullptr;
}

Convergence notSolved() {
    Convergence result;
    result.residual = NAN;
    return result;
}

}  // namespace

Params* AMGCL_PARAMS_CREATE() {
    return new Params;
}

void AMGCL_PARAMS_SETS(Params* params, std::string_view key, std::string_view value) {
    for (auto& [k, v] : params->entries) {
        if (k == key) {
            v = value;
            return;
        }
    }
    params->entries.emplace_back(std::string(key), std::string(value));
}

void AMGCL_PARAMS_SETI(Params* params, std::string_view key, int32_t value) {
    AMGCL_PARAMS_SETS(params, key, std::to_string(value));
}

void AMGCL_PARAMS_SETF(Params* params, std::string_view key, float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    AMGCL_PARAMS_SETS(params, key, buffer);
}

void AMGCL_PARAMS_DESTROY(Params* params) {
    delete params;
}

bool isSymmetric(int32_t n, std::span<const int32_t> rowStarts, std::span<const int32_t> columns,
                 std::span<const double> values) {
    const ModuleTable* m = module();
    return m != nullptr && m->isSymmetric(n, rowStarts, columns, values);
}

std::vector<std::pair<std::string, std::string>> petscOptions(const Params& params, bool& ok) {
    const ModuleTable* m = module();
    ok = m != nullptr;
    return m != nullptr ? m->petscOptions(params, ok) : std::vector<std::pair<std::string, std::string>>{};
}

Solver* AMGCL_SOLVER_CREATE_F(int32_t n, std::span<const int32_t> rowStarts, std::span<const int32_t> columns,
                              std::span<const double> values, const Params* params) {
    // Spans shorter than the rows say are copied as far as they go, and the
    // check of the rows refuses them.
    const size_t rows = n > 0 ? std::min(static_cast<size_t>(n) + 1, rowStarts.size()) : 0;
    const int32_t last = n > 0 && rows == static_cast<size_t>(n) + 1 ? rowStarts[static_cast<size_t>(n)] : 1;
    const size_t entries =
        std::min({last > 1 ? static_cast<size_t>(last) - 1 : size_t{0}, columns.size(), values.size()});
    return AMGCL_SOLVER_CREATE_F(n, PARALLEL::Buffer<int32_t>(rowStarts.begin(), rowStarts.begin() + rows),
                                 PARALLEL::Buffer<int32_t>(columns.begin(), columns.begin() + entries),
                                 PARALLEL::Buffer<double>(values.begin(), values.begin() + entries), params);
}

Solver* AMGCL_SOLVER_CREATE_F(int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts,
                              PARALLEL::Buffer<int32_t>&& columns, PARALLEL::Buffer<double>&& values,
                              const Params* params) {
    const ModuleTable* m = module();
    if (m == nullptr) return unavailable();
    return m->create(n, std::move(rowStarts), std::move(columns), std::move(values), params);
}

Solver* AMGCL_SOLVER_CREATE_SORTED(int32_t n, std::shared_ptr<SortedRows> rows, const Params* params) {
    const ModuleTable* m = module();
    if (m == nullptr) return unavailable();
    return m->createSorted(n, std::move(rows), params);
}

void AMGCL_SOLVER_REPORT(Solver* solver) {
    if (usable(solver)) loaded()->report(solver);
}

Convergence AMGCL_SOLVER_SOLVE(Solver* solver, std::span<const double> rhs, std::span<double> x) {
    return usable(solver) ? loaded()->solve(solver, rhs, x) : notSolved();
}

void AMGCL_SOLVER_DESTROY(Solver* solver) {
    if (usable(solver)) loaded()->destroy(solver);
}

Update AMGCL_SOLVER_UPDATE(Solver* solver, int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts,
                           PARALLEL::Buffer<int32_t>&& columns, PARALLEL::Buffer<double>&& values,
                           double ratio) {
    if (!usable(solver)) return Update::NewPattern;
    return loaded()->update(solver, n, std::move(rowStarts), std::move(columns), std::move(values), ratio);
}

Update AMGCL_SOLVER_UPDATE_VALUES(Solver* solver, std::span<const double> values, double ratio) {
    return usable(solver) ? loaded()->updateValues(solver, values, ratio) : Update::NewPattern;
}

void AMGCL_SOLVER_SET_TOLERANCE(Solver* solver, double tolerance) {
    if (usable(solver)) loaded()->setTolerance(solver, tolerance);
}

void joinParallelRun(int argc, char** argv) {
    const bool helper =
        argc > 1 && argv != nullptr && argv[1] != nullptr && std::string_view(argv[1]) == kHelperArgument;
    // A plain process loads nothing here.
    if (!helper && launcherRank() < 0) return;
    const ModuleTable* m = module();
    // A process of an MPI run cannot take part without the library: it
    // ends, and the launcher with it.
    if (m == nullptr) std::exit(1);
    m->joinParallelRun(argc, argv);
}

bool askForProcesses(int32_t count) {
    if (launcherRank() >= 0) return false;
    if (const ModuleTable* m = loaded()) return m->askForProcesses(count);
    // Kept for the library, which takes it when it is loaded.
    g_processesWanted = std::max(count, 0);
    return true;
}

int32_t processCount() {
    const ModuleTable* m = loaded();
    return m != nullptr ? m->processCount() : 1;
}

int64_t hierarchiesBuilt() {
    const ModuleTable* m = loaded();
    return m != nullptr ? m->hierarchiesBuilt() : 0;
}

namespace testing {

void lookForLibraryIn(std::vector<std::string> files) {
    const std::lock_guard<std::mutex> lock(g_loading);
    g_givenFiles = std::move(files);
    g_tried = false;
    g_module = nullptr;
}

}  // namespace testing

}  // namespace AMGCL
