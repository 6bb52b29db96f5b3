// The multigrid solve of the flow system shared over several processes:
// the 7-point system of 150 x 150 x 133 cubes (2,992,500 volumes, built as
// in the solver benchmark) is solved by the multigrid driver with the
// settings for large 3-D systems ("-amgcl coarse ruge_stuben relax
// damped_jacobi") under `mpirun -n N` for N = 1, 4, 8 and 16. Each
// measurement starts this program anew under mpirun (the solve is what it
// times: distribution, set-up, iteration and the solution's way back) and
// prints the wall time (the fastest of five solves), the speed-up over one
// process and the residual of the heads. On a machine of 16 cores, 16 processes must solve at least 6
// times as fast as one (speedup of the N=16 row).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/solver/amgcl.h"
#include "engine/solver/amgclsolv.h"
#include "bench/support/flow_system.h"
#include "example/runprogram.h"

namespace {

constexpr int32_t kNx = 150, kNy = 150, kNz = 133;

// Under mpirun: the first process builds the system, solves it through the
// driver and prints what it measured; the others serve the solve.
int solveUnderMpirun() {
    AMGCL::joinParallelRun();
    System s = makeSystem(kNx, kNy, kNz);
    AMGCLSOLV::reset();
    AMGCLSOLV::SET_AMGCL_OPTIONS("damped_jacobi", "ruge_stuben", "", false, "", false, "", false);
    double peak = 0.0;
    const Timed t = solamgcl(s, peak);
    std::printf("processes %d seconds %.6f iterations %d relres %.3e peak_mb %.1f\n", AMGCL::processCount(),
                t.seconds, t.iterations, t.residual, peak);
    return 0;
}

struct Measured {
    bool ok = false;
    int processes = 0;
    double seconds = 0.0;
    int iterations = 0;
    double residual = 0.0;
    double peak = 0.0;
    // The share of the machine's processor time that its host gave to other
    // work ("steal" of a virtual machine) while the run lasted, in percent.
    double steal = 0.0;
};

// The machine's processor time so far: stolen by the host, and all of it
// (clock ticks from /proc/stat; zeros where there is none).
std::pair<double, double> processorTime() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    in >> cpu;
    double value = 0.0, steal = 0.0, total = 0.0;
    for (int field = 0; field < 8 && in >> value; ++field) {
        total += value;
        if (field == 7) steal = value;
    }
    return {steal, total};
}

// Starts this program under mpirun with N processes.
Measured measure(int processes) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    Measured m;
    if (length <= 0) return m;
    self[length] = '\0';
    const std::string count = std::to_string(processes);
    const std::string output = "/tmp/veldra_parallel_bench_" + std::to_string(getpid()) + ".txt";
    // The processes are not bound to cores: bound, a process whose core is
    // busy with other work holds all the others up at every exchange.
    std::vector<std::string> args = {"mpirun", "-n", count, "--bind-to", "none", self};
    if (processes > static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN))) args.insert(args.begin() + 3, "--oversubscribe");
    std::string error;
    const auto [stealBefore, totalBefore] = processorTime();
    const int status = regression::runProgram(
        args, ".", output, error,
        {"VELDRA_PARALLEL_SOLVE=1", "OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"});
    const auto [stealAfter, totalAfter] = processorTime();
    if (totalAfter > totalBefore) m.steal = 100.0 * (stealAfter - stealBefore) / (totalAfter - totalBefore);
    if (status != 0) {
        std::fprintf(stderr, "mpirun -n %d failed: %s\n", processes, error.c_str());
        std::ifstream in(output);
        std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        std::remove(output.c_str());
        return m;
    }
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w;
        if (!(words >> w) || w != "processes") continue;
        words >> m.processes >> w >> m.seconds >> w >> m.iterations >> w >> m.residual >> w >> m.peak;
        m.ok = static_cast<bool>(words);
    }
    std::remove(output.c_str());
    return m;
}

double g_oneProcess = 0.0;

// Other work on the machine makes single solves vary by a tenth and more:
// each number of processes solves five times and its fastest solve counts.
// On a virtual machine whose host is busy, the host takes processor time
// from runs that use every core (host_steal_pct, of that fastest run): the
// speed-up of 16 processes holds for a machine with little of it.
constexpr int kRepetitions = 5;

void BM_SharedMultigridSolve(benchmark::State& state) {
    const int processes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Measured m;
        for (int k = 0; k < kRepetitions; ++k) {
            const Measured one = measure(processes);
            if (!one.ok || one.processes != processes) {
                state.SkipWithError("the solve under mpirun failed");
                return;
            }
            if (!m.ok || one.seconds < m.seconds) m = one;
        }
        if (processes == 1) g_oneProcess = m.seconds;
        state.SetIterationTime(m.seconds);
        state.counters["seconds"] = m.seconds;
        state.counters["speedup"] = g_oneProcess > 0.0 ? g_oneProcess / m.seconds : 0.0;
        state.counters["iterations"] = m.iterations;
        state.counters["relres"] = m.residual;
        state.counters["first_peak_mb"] = m.peak;
        state.counters["host_steal_pct"] = m.steal;
    }
}
BENCHMARK(BM_SharedMultigridSolve)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("VELDRA_PARALLEL_SOLVE") != nullptr) return solveUnderMpirun();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
