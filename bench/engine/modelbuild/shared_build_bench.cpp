// The passes of the model build that work on the volumes in parts side by
// side, on the 1,000,000 volumes of a global grid of 100 x 100 cells in 100
// layers without magnifiers (the grid of large_model_bench), each timed on
// all the CPUs of the benchmark's affinity and pinned to the first of them,
// in turn for several rounds, the least time of each counting (other work on
// the machine only ever makes a pass slower):
//   - the coupling matrix (DIVDX3, the numbering before it untimed);
//   - the compaction of the work area moving an array of 64 MB down over a
//     gap of 32 MB (MEMROI).
// Beside them, on one CPU, the table of the cell keys of these volumes
// (CellKeyTable::build, keys that rise from volume to volume) against the
// sort of the same keys that it no longer needs. Each line shows both
// times, their ratio and the load average.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "build_bench.h"
#include "foundation/base/console.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "foundation/collections/sortsearch.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/subsystem.h"

namespace {

constexpr int32_t kSide = 100, kLayers = 100;
constexpr int kRounds = 5;

double seconds(const std::function<void()>& pass) {
    const auto t0 = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double loadAverage() {
    double load = 0.0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0.0;
        std::fclose(f);
    }
    return load;
}

void BM_SharedBuildPasses(benchmark::State& state) {
    cpu_set_t all, one;
    CPU_ZERO(&all);
    CPU_ZERO(&one);
    if (sched_getaffinity(0, sizeof all, &all) != 0) {
        state.SkipWithError("the CPU affinity could not be read");
        return;
    }
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &all)) ++first;
    CPU_SET(first, &one);
    const BenchWorkArea area;
    if (!area.ok) state.SkipWithError("no work area");
    int32_t status = 0;

    SUBSYSTEM::resetRecords();
    resetDivierData();
    MODEL_SPOOL = ModelSpool{};
    MODEL_SPOOL.m = MODEL_SPOOL.n = kSide;
    MODEL_SPOOL.l = kLayers;
    const int64_t cells = int64_t{kSide} * kSide * kLayers;
    int32_t index = 0;
    MEMDEF("geom", MEMORYMOD::kReal, 4, kSide, kSide, kLayers, 0, index, status);
    std::vector<float> thickness(static_cast<size_t>(cells));
    for (size_t c = 0; c < thickness.size(); ++c) thickness[c] = 1.0f + static_cast<float>(c % 7);
    MEMWTR(index, thickness, status);
    std::vector<float> buffer(static_cast<size_t>(cells));
    std::vector<int32_t> grid(static_cast<size_t>(cells)), table(1), own(1), neighbour(1), cache(1);
    DIVDX1(buffer, grid, table, 0, status);
    std::vector<int32_t> geogit = storedIntegers("geogit"), noMagnifiers;
    std::vector<int32_t> numbers(static_cast<size_t>(DIVIERDATA.nvol));
    DIVDX2(numbers, geogit, noMagnifiers, 0, status);
    const std::vector<int32_t> divizu = storedIntegers("divizu");

    struct Pass {
        const char* name;
        std::function<void()> run;
        double alone = 1e30, shared = 1e30;
    };
    std::vector<Pass> passes = {
        {"coupling matrix (DIVDX3)",
         [&] {
             DIVDX3(divizu, CellBlockLookup{geogit, noMagnifiers, 0, cache, 1, 1, 1}, own, neighbour,
                    20 * DIVIERDATA.nvol + 6144, {}, status);
         }},
    };
    double tableTime = 1e30, sortTime = 1e30;
    const auto keyTable = [&] {
        tableTime = std::min(tableTime, seconds([&] {
                                 SUBBLDWORK::CellKeyTable keys;
                                 keys.build(divizu, status);
                             }));
        std::vector<int32_t> keys(divizu.begin(), divizu.end()), volumes(divizu.size());
        for (size_t v = 0; v < volumes.size(); ++v) volumes[v] = static_cast<int32_t>(v + 1);
        sortTime = std::min(sortTime, seconds([&] { SORTSEARCH::QUICKSORT_I(keys, volumes); }));
    };
    // The compaction: an array of 64 MB above a gap of 32 MB, moved down.
    const auto compaction = [&](bool time) {
        int32_t gap = 0, moved = 0, s = 0;
        MEMDEF("gapbench", MEMORYMOD::kDouble, 8, 4 << 20, 0, 0, 0, gap, s);
        MEMDEF("movbench", MEMORYMOD::kDouble, 8, 8 << 20, 0, 0, 0, moved, s);
        MEMWTD(moved, std::vector<double>(size_t{8} << 20, 1.5), s);
        MEMDEL(gap, s);
        const double t = time ? seconds([&] { MEMROI(MEMORYMOD::pool(), s); }) : 0.0;
        MEMDEL(moved, s);
        if (s != 0) status = s;
        return t;
    };
    double compactAlone = 1e30, compactShared = 1e30;

    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (const bool alone : {false, true}) {
                if (alone) sched_setaffinity(0, sizeof one, &one);
                for (Pass& p : passes) {
                    const double t = seconds(p.run);
                    double& best = alone ? p.alone : p.shared;
                    best = std::min(best, t);
                }
                const double t = compaction(true);
                (alone ? compactAlone : compactShared) = std::min(alone ? compactAlone : compactShared, t);
                if (alone) keyTable();
                if (alone) sched_setaffinity(0, sizeof all, &all);
            }
        }
        state.SetIterationTime(passes[0].shared);
    }
    if (status != 0) state.SkipWithError("a pass failed");
    std::printf("\nBuild passes on %d volumes, the least of %d rounds, on the %d CPUs of the affinity and on one "
                "(load average %.1f):\n",
                DIVIERDATA.nvol, kRounds, CPU_COUNT(&all), loadAverage());
    for (const Pass& p : passes)
        std::printf("  %-36s %8.2f ms on one CPU, %8.2f ms on %d: %.2f times as fast\n", p.name, 1e3 * p.alone,
                    1e3 * p.shared, CPU_COUNT(&all), p.alone / p.shared);
    std::printf("  %-36s %8.2f ms on one CPU, %8.2f ms on %d: %.2f times as fast\n",
                "compaction, 64 MB over 32 MB", 1e3 * compactAlone, 1e3 * compactShared, CPU_COUNT(&all),
                compactAlone / compactShared);
    std::printf("  %-36s %8.2f ms on one CPU against %.2f ms for the sort of its keys: %.3f of it\n\n",
                "cell key table", 1e3 * tableTime, 1e3 * sortTime, tableTime / sortTime);
    state.counters["cpus"] = CPU_COUNT(&all);
    for (size_t k = 0; k < passes.size(); ++k)
        state.counters["ratio_" + std::to_string(k)] = passes[k].alone / passes[k].shared;
    state.counters["ratio_compaction"] = compactAlone / compactShared;
    state.counters["table_over_sort"] = tableTime / sortTime;
}
BENCHMARK(BM_SharedBuildPasses)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
