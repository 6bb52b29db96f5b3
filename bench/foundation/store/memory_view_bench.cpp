// A kernel's sweep over a named array of 10,000,000 doubles through its
// typed view (the block opened, the array locked and viewed, every element
// read and written, the block closed), against the same sweep over a plain
// std::vector in the same run. The counters show both times in
// milliseconds and their ratio, which must stay at or below 1.1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/console.h"
#include "foundation/store/memory.h"

namespace {

constexpr int32_t kElements = 10000000;

// Opens the store over a 96 MB work area and defines the array, its pages
// touched once; console output is dropped.
int32_t openOnce() {
    static int32_t index = 0;
    if (index != 0) return index;
    static std::ostringstream sink;
    CONSOLE::redirect(nullptr, &sink);
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(96, words, status);
    MEMOPN(words, status);
    MEMDEF("heads", MEMORYMOD::kDouble, 8, kElements, 0, 0, 0, index, status);
    std::vector<double> start(kElements, 1.0);
    MEMWTD(index, start, status);
    return index;
}

// One relaxation-like step of a kernel: each value moves toward a target.
inline double step(double value) {
    return 0.75 * value + 0.25;
}

// The sweeps are functions of their own, as kernels are, so that neither is
// folded into the timing loop.
[[gnu::noinline]] double sweepView() {
    int32_t status = 0;
    AREABOPN("sweep", status);
    const std::span<double> heads = MEMORYMOD::lockView<double>("heads", status);
    double sum = 0.0;
    for (size_t i = 0; i < heads.size(); ++i) {
        heads[i] = step(heads[i]);
        sum += heads[i];
    }
    AREABCLS("sweep", status);
    return sum;
}

[[gnu::noinline]] double sweepVector(std::vector<double>& heads) {
    double sum = 0.0;
    for (size_t i = 0; i < heads.size(); ++i) {
        heads[i] = step(heads[i]);
        sum += heads[i];
    }
    return sum;
}

void BM_ViewSweep(benchmark::State& state) {
    openOnce();
    std::vector<double> plain(kElements, 1.0);
    double viewSeconds = 0;
    double vectorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double a = sweepView();
        const auto t1 = std::chrono::steady_clock::now();
        const double b = sweepVector(plain);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        if (a != b) state.SkipWithError("the view and the vector hold different values");
        const double view = std::chrono::duration<double>(t1 - t0).count();
        viewSeconds += view;
        vectorSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(view);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["view_ms"] = 1000.0 * viewSeconds / n;
    state.counters["vector_ms"] = 1000.0 * vectorSeconds / n;
    state.counters["ratio"] = viewSeconds / vectorSeconds;
    state.counters["elements"] = kElements;
}
BENCHMARK(BM_ViewSweep)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
