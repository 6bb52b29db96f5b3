// The multigrid library as the binding (amgcl.h) loads it: one entry point,
// veldra_multigrid_module, gives the table of the library's calls, each the
// call of amgcl.h of the same name. The library is built for the program it
// lies beside and takes the program's console, messages and thread team;
// the table's version must be the program's own.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "amgcl_types.h"
#include "foundation/base/parallel.h"

namespace AMGCL {

// Changed with every change of the table or of the records it passes.
inline constexpr int32_t kModuleVersion = 1;

// The file name of the library, beside the program.
inline constexpr const char* kModuleFile = "libveldra_multigrid.so";

struct ModuleTable {
    int32_t version = kModuleVersion;
    Solver* (*create)(int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts, PARALLEL::Buffer<int32_t>&& columns,
                      PARALLEL::Buffer<double>&& values, const Params* params) = nullptr;
    Solver* (*createSorted)(int32_t n, std::shared_ptr<SortedRows> rows, const Params* params) = nullptr;
    void (*report)(Solver* solver) = nullptr;
    Convergence (*solve)(Solver* solver, std::span<const double> rhs, std::span<double> x) = nullptr;
    void (*destroy)(Solver* solver) = nullptr;
    Update (*update)(Solver* solver, int32_t n, PARALLEL::Buffer<int32_t>&& rowStarts,
                     PARALLEL::Buffer<int32_t>&& columns, PARALLEL::Buffer<double>&& values,
                     double ratio) = nullptr;
    Update (*updateValues)(Solver* solver, std::span<const double> values, double ratio) = nullptr;
    void (*setTolerance)(Solver* solver, double tolerance) = nullptr;
    void (*joinParallelRun)(int argc, char** argv) = nullptr;
    bool (*askForProcesses)(int32_t count) = nullptr;
    int32_t (*processCount)() = nullptr;
    int64_t (*hierarchiesBuilt)() = nullptr;
    std::vector<std::pair<std::string, std::string>> (*petscOptions)(const Params& params,
                                                                     bool& ok) = nullptr;
    bool (*isSymmetric)(int32_t n, std::span<const int32_t> rowStarts, std::span<const int32_t> columns,
                        std::span<const double> values) = nullptr;
};

// The rank that an MPI launcher gave this process, or -1 when no launcher
// started it.
inline int launcherRank() {
    for (const char* name : {"OMPI_COMM_WORLD_RANK", "PMIX_RANK", "PMI_RANK"}) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        int rank = 0;
        const auto [end, ec] = std::from_chars(value, value + std::strlen(value), rank);
        if (ec == std::errc() && *end == '\0' && rank >= 0) return rank;
    }
    return -1;
}

// The first argument of a process that a run started to help with its
// solves (askForProcesses): it takes the helping role.
inline constexpr std::string_view kHelperArgument = "--veldra-multigrid-helper";

}  // namespace AMGCL

extern "C" const AMGCL::ModuleTable* veldra_multigrid_module();
