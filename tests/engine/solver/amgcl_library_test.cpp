// The multigrid library is loaded by the first call that needs it: a
// program that makes no multigrid solve never maps PETSc or MPI, and one
// whose library cannot be loaded gets a message and solvers that solve
// nothing. Each case runs in a process of its own (as ctest runs them): the
// first looks at what the process has mapped before any multigrid call.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/solver/amgcl.h"
#include "tests/support/console_capture.h"
#include "tests/support/csr_rows.h"
#include "tests/support/flow_system_fixture.h"
#include "tests/support/test_folder.h"

namespace {

// Whether a file whose name holds part is mapped into this process.
bool mapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// One solve through the binding: its outcome and the solution.
struct Solved {
    AMGCL::Convergence convergence;
    std::vector<double> x;
    AMGCL::Update update = AMGCL::Update::Kept;
};

Solved solveOnce(const FlowSystem& s) {
    const Csr c = rowsOf(s);
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETS(p, "solver.tol", "1e-9");
    AMGCL::Solver* solver = AMGCL::AMGCL_SOLVER_CREATE_F(c.n, c.ptr, c.col, c.val, p);
    EXPECT_NE(solver, nullptr);
    Solved out{{}, s.x};
    out.convergence = AMGCL::AMGCL_SOLVER_SOLVE(solver, s.rs, out.x);
    AMGCL::AMGCL_SOLVER_REPORT(solver);
    out.update = AMGCL::AMGCL_SOLVER_UPDATE_VALUES(solver, c.val, 2.0);
    AMGCL::AMGCL_SOLVER_SET_TOLERANCE(solver, 1e-6);
    AMGCL::AMGCL_SOLVER_DESTROY(solver);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
    return out;
}

}  // namespace

TEST(MultigridLibrary, LoadedOnlyByTheFirstCallThatNeedsIt) {
    // The program links the binding, not PETSc.
    ASSERT_FALSE(mapped("libveldra_multigrid")) << "a case before this one loaded the library";
    EXPECT_FALSE(mapped("libpetsc"));
    EXPECT_FALSE(mapped("libmpi"));
    // What a run does before its first multigrid solve loads nothing: the
    // start of a plain process, processes asked for, the queries, the
    // parameter sets.
    ASSERT_EQ(std::getenv("OMPI_COMM_WORLD_RANK"), nullptr);
    char program[] = "veldra";
    char* argv[] = {program, nullptr};
    AMGCL::joinParallelRun(1, argv);
    EXPECT_TRUE(AMGCL::askForProcesses(1));
    EXPECT_EQ(AMGCL::processCount(), 1);
    EXPECT_EQ(AMGCL::hierarchiesBuilt(), 0);
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETI(p, "solver.maxiter", 50);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
    EXPECT_FALSE(mapped("libveldra_multigrid"));
    EXPECT_FALSE(mapped("libpetsc"));

    // The first solver loads it, and the solve is the library's.
    ConsoleCapture console;
    const FlowSystem s = gridSystem(8, 6, 2);
    const Solved r = solveOnce(s);
    EXPECT_TRUE(mapped("libveldra_multigrid"));
    EXPECT_TRUE(mapped("libpetsc"));
    EXPECT_GT(r.convergence.iterations, 1);
    EXPECT_LE(r.convergence.residual, 1e-9);
    EXPECT_EQ(r.update, AMGCL::Update::Kept);
    EXPECT_EQ(AMGCL::hierarchiesBuilt(), 1);
    EXPECT_NE(console.output().find("Number of levels:"), std::string::npos) << console.output();
    EXPECT_EQ(console.output().find("cannot be loaded"), std::string::npos) << console.output();
}

// MPI's start, in the first solve, finds the processors without asking
// OpenCL for its devices (the platforms' query gave this thread a block of
// OpenCL's thread-local data on the heap, which a sanitized build's leak
// check could misread at the process's end): afterwards every library
// loaded has its thread-local data of this thread in the thread's static
// block, and HWLOC_COMPONENTS, which the start sets for hwloc, is unset
// again as before it.
TEST(MultigridLibrary, StartsMpiWithoutAskingOpenClForDevices) {
    ASSERT_EQ(std::getenv("HWLOC_COMPONENTS"), nullptr) << "the case takes hwloc's own choice of components";
    ConsoleCapture console;
    const Solved r = solveOnce(gridSystem(8, 6, 2));
    ASSERT_LE(r.convergence.residual, 1e-9) << console.output();
    EXPECT_TRUE(mapped("libmpi"));
    EXPECT_EQ(std::getenv("HWLOC_COMPONENTS"), nullptr);
    // The static block: the thread's own data below its thread pointer,
    // its control block above it, of the size the loader gives.
    using StaticInfo = void (*)(size_t*, size_t*);
    const auto staticInfo = reinterpret_cast<StaticInfo>(dlsym(RTLD_DEFAULT, "_dl_get_tls_static_info"));
    ASSERT_NE(staticInfo, nullptr);
    size_t size = 0, align = 0;
    staticInfo(&size, &align);
    ASSERT_GT(size, 0u);
    const auto pointer = reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
    struct Block {
        std::string object;
        uintptr_t at;
    };
    std::vector<Block> blocks;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_tls_modid != 0 && info->dlpi_tls_data != nullptr)
                static_cast<std::vector<Block>*>(out)->push_back(
                    {info->dlpi_name, reinterpret_cast<uintptr_t>(info->dlpi_tls_data)});
            return 0;
        },
        &blocks);
    // At least this program's own (libstdc++'s, the C library's).
    EXPECT_GE(blocks.size(), 2u);
    for (const Block& b : blocks)
        EXPECT_TRUE(b.at + size >= pointer && b.at < pointer + size)
            << b.object << ": thread-local data at " << std::hex << b.at << ", thread pointer " << pointer;
}

// A library that is not there, is no library, or is another library: one
// message names the reason, and every solver made fails as one whose
// set-up failed (no iteration, the start vector as it was, no hierarchy);
// the next file of the list that is there is then taken.
TEST(MultigridLibrary, ThatCannotBeLoadedFailsItsSolversWithAMessage) {
    TestFolder folder("multigrid_library");
    const std::string missing = folder.file("gone/libveldra_multigrid.so");
    const std::string text = folder.file("libveldra_multigrid.so");
    std::ofstream(text) << "not a library\n";
    // A library of the system without the library's entry.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::abort), &info), 0);
    const std::string other = info.dli_fname;

    struct Case {
        std::vector<std::string> files;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{missing}, missing + " is missing"},
        {{text}, text},
        {{other}, other + " is not the library of this program"},
        {{}, "no place to look for it"},
    };
    const FlowSystem s = gridSystem(5, 4, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ConsoleCapture console;
        AMGCL::testing::lookForLibraryIn(c.files);
        const Solved first = solveOnce(s);
        const Solved second = solveOnce(s);
        for (const Solved& r : {first, second}) {
            EXPECT_TRUE(std::isnan(r.convergence.residual));
            EXPECT_EQ(r.convergence.iterations, 0);
            EXPECT_EQ(r.x, s.x);
            EXPECT_EQ(r.update, AMGCL::Update::NewPattern);
        }
        EXPECT_EQ(AMGCL::hierarchiesBuilt(), 0);
        EXPECT_EQ(AMGCL::processCount(), 1);
        bool ok = true;
        EXPECT_TRUE(AMGCL::petscOptions(AMGCL::Params{}, ok).empty());
        EXPECT_FALSE(ok);
        // One message for the one attempt.
        const std::string out = console.output();
        const std::string message = "amgcl: the multigrid library cannot be loaded: ";
        const size_t at = out.find(message);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_NE(out.find(c.reason, at), std::string::npos) << out;
        EXPECT_EQ(out.find(message, at + 1), std::string::npos) << out;
        EXPECT_EQ(out.find("Number of levels:"), std::string::npos) << out;
    }

    ConsoleCapture console;
    AMGCL::testing::lookForLibraryIn({missing, MULTIGRID_LIBRARY});
    const Solved r = solveOnce(gridSystem(8, 6, 2));
    EXPECT_LE(r.convergence.residual, 1e-9);
    EXPECT_EQ(AMGCL::hierarchiesBuilt(), 1);
    EXPECT_EQ(console.output().find("cannot be loaded"), std::string::npos) << console.output();
}

// A process that an MPI launcher started cannot take part without the
// library: it ends with a failure (and the launcher with it) instead of
// running the program as a first process of its own.
TEST(MultigridLibraryDeathTest, AProcessOfAnMpiRunEndsWithoutIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestFolder folder("multigrid_library_mpi");
    const std::string missing = folder.file("gone/libveldra_multigrid.so");
    for (const char* rank : {"0", "1"}) {
        SCOPED_TRACE(rank);
        EXPECT_EXIT(
            {
                setenv("OMPI_COMM_WORLD_RANK", rank, 1);
                AMGCL::testing::lookForLibraryIn({missing});
                AMGCL::joinParallelRun();
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "");
    }
}
