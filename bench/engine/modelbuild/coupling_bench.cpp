// Numbering and coupling matrix of a global grid with one magnifier of
// 3 x 3 x 1 cells per global cell over the middle quarter of the plan and
// all 100 layers (the shape of a 100 x 100 x 100 grid with a magnifier of
// 50 x 50 x 100 global cells), at two plan sizes: about 100,000 and about
// 1,000,000 finite volumes. The counters show the time per volume at both
// sizes and their ratio, which must stay at or below 1.5 (time linear in the
// number of volumes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "foundation/store/area.h"
#include "build_bench.h"
#include "foundation/base/console.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr int32_t kLayers = 100;

void defineOnes(const char* name, int32_t d1, int32_t d2, int32_t d3) {
    int32_t index = 0, status = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, d3, 0, index, status);
    MEMWTR(index, std::vector<float>(static_cast<size_t>(d1) * d2 * d3, 1.0f), status);
}

// The model of plan size n x n, every cell active.
void model(int32_t n) {
    magnifierModel(n, kLayers);
    const MagnifierRecord& r = MAGNIFIERS.record[1];
    defineOnes("geom", n, n, kLayers);
    defineOnes("lu!m", r.nxlu, r.nylu, r.nzlu);
}

// Numbers the volumes and builds their coupling matrix; returns the seconds
// spent in the two steps and the number of volumes.
double numberAndCouple(int32_t n, int32_t& volumes) {
    model(n);
    const MagnifierRecord& r = MAGNIFIERS.record[1];
    const int32_t maxcells = r.nxlu * r.nylu * r.nzlu;
    const int64_t cells = int64_t{n} * n * kLayers;
    std::vector<float> buffer(static_cast<size_t>(std::max<int64_t>(maxcells, cells)));
    std::vector<int32_t> grid(static_cast<size_t>(cells)), table(static_cast<size_t>(maxcells));
    std::vector<int32_t> own(9), neighbour(9), cache(9);
    int32_t status = 0;

    auto t0 = std::chrono::steady_clock::now();
    DIVDX1(buffer, grid, table, maxcells, status);
    auto t1 = std::chrono::steady_clock::now();
    std::vector<int32_t> geogit = storedIntegers("geogit"), luigit = storedIntegers("luigit");
    std::vector<int32_t> index(static_cast<size_t>(DIVIERDATA.nvol));
    auto t2 = std::chrono::steady_clock::now();
    DIVDX2(index, geogit, luigit, maxcells, status);
    DIVDX3(index, CellBlockLookup{geogit, luigit, maxcells, cache, 3, 3, 1}, own, neighbour,
           20 * DIVIERDATA.nvol + 6144, {}, status);
    auto t3 = std::chrono::steady_clock::now();
    volumes = status == 0 ? DIVIERDATA.nvol : 0;
    return std::chrono::duration<double>(t1 - t0).count() + std::chrono::duration<double>(t3 - t2).count();
}

void BM_NumberingAndCouplingMatrix(benchmark::State& state) {
    const BenchWorkArea area;
    if (!area.ok) state.SkipWithError("no work area");
    timePerVolumeAtTwoSizes(state, numberAndCouple);
}
BENCHMARK(BM_NumberingAndCouplingMatrix)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
