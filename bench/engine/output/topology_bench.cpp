// The update of an extreme-geometry table after a flow step, which runs
// after every step of a model whose geometry changes. Each column is filled
// in one pass over the elements through one scratch buffer, so the cost per
// element stays that of a plain pass that only copies the same five arrays
// into the table, measured in the same run as the lower bound. Measured at
// about 100,000 and 800,000 elements; the counters show the time per
// element at both sizes and the ratio to the plain copy at each
// (ratio_to_copy_small, ratio_to_copy_large), which must stay below 5 at
// both (the cell columns unpack a key per element, which the copy does
// not): a per-element allocation or a second pass per column would raise
// it. (The time per element itself grows with the size as the table leaves
// the caches, for the plain copy as well.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/output/output_topology.h"
#include "foundation/base/subsystem.h"

namespace {

void reals(const std::string& name, int32_t n, float value) {
    int32_t index = 0, status = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
    MEMWTR(index, std::vector<float>(static_cast<size_t>(n), value), status);
}

// A model of n elements in a column of cells; the seconds of one update and
// of the plain copy.
void measure(int32_t n, double& update, double& copy) {
    int32_t words = 0, status = 0;
    AREAOD(128, words, status);
    MEMOPN(words, status);
    SUBSYSTEM::resetRecords();
    resetDivierData();
    DivierData& d = DIVIERDATA;
    d.nvol = n;
    d.xfv.assign(static_cast<size_t>(n), 100.0);
    d.yfv.assign(static_cast<size_t>(n), 200.0);
    d.dxfv.assign(static_cast<size_t>(n), 10.0f);
    d.dyfv.assign(static_cast<size_t>(n), 10.0f);
    std::vector<int32_t> divizu(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t key = 0, L = 0, is = 1 + i % 1000, jz = 1 + (i / 1000) % 1000, mg = 1 + i / 1000000;
        INDEXPK(1, key, L, is, jz, mg);
        divizu[static_cast<size_t>(i)] = key;
    }
    for (const char* name : {"divz", "divdz", "divzmn", "pavgela", "pavkf"}) reals(name, n, 5.0f);
    std::vector<float> table(static_cast<size_t>(14) * n, 1.0e38f), buffer(static_cast<size_t>(n));
    auto start = std::chrono::steady_clock::now();
    OUTTOPO_HEXTR(table, divizu, buffer, true, status);
    update = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    int32_t column = 0;
    for (const char* name : {"divz", "divdz", "divzmn", "pavgela", "pavkf"}) {
        MEMRDR(MEMNR(name), buffer, status);
        for (size_t i = 0; i < buffer.size(); ++i) table[14 * i + static_cast<size_t>(column)] = buffer[i];
        ++column;
    }
    copy = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(table.data());
    MEMCLS(status);
    AREAREL(status);
}

void BM_ExtremeGeometryUpdate(benchmark::State& state) {
    constexpr int32_t kSmall = 100000, kLarge = 800000;
    double small = 0, large = 0, copySmall = 0, copyLarge = 0;
    for (auto _ : state) {
        double u = 0, c = 0;
        measure(kSmall, u, c);
        small += u;
        copySmall += c;
        measure(kLarge, u, c);
        large += u;
        copyLarge += c;
        state.SetIterationTime(u);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ns_per_element_small"] = 1e9 * small / n / kSmall;
    state.counters["ns_per_element_large"] = 1e9 * large / n / kLarge;
    state.counters["ratio_to_copy_small"] = small / copySmall;
    state.counters["ratio_to_copy_large"] = large / copyLarge;
}

}  // namespace

BENCHMARK(BM_ExtremeGeometryUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);
