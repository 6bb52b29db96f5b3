// Sorting one million values with their former positions as companion, and
// searching the sorted array by halving; appending to a typed list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "foundation/collections/modliste.h"
#include "foundation/collections/sortsearch.h"

namespace {

// Measures integer and real sorting, lookups and list growth at one common size, so that the items
// per second can be compared. The data come from fixed seeds or plain formulas and are the same in
// each run. The sorts get a new copy of their input while the clock is stopped, the search reads
// one array throughout, and the append starts from an empty list in each iteration.
constexpr int32_t kValues = 1000000;

std::vector<int32_t> input(int shape) {
    std::vector<int32_t> v(kValues);
    std::mt19937 rng(42);
    for (int32_t k = 0; k < kValues; ++k) {
        switch (shape) {
            case 0:
                // The unsigned 32-bit draw becomes a signed value, so about half of the values are
                // negative.
                v[k] = static_cast<int32_t>(rng());
                break;  // random
            case 1:
                v[k] = static_cast<int32_t>(rng() % 100);
                break;  // many equal values
            case 2:
                v[k] = k;
                break;  // ascending
            default:
                v[k] = kValues - k;
                break;  // descending
        }
    }
    return v;
}

void BM_QuicksortWithCompanion(benchmark::State& state) {
    const auto original = input(static_cast<int>(state.range(0)));
    std::vector<int32_t> a, companion(kValues);
    for (auto _ : state) {
        state.PauseTiming();
        // The sort changes a in place: without a new copy, later iterations would time data
        // already in order. The companion restarts at the positions 1 to 1,000,000 for the same
        // reason.
        a = original;
        std::iota(companion.begin(), companion.end(), 1);
        state.ResumeTiming();
        SORTSEARCH::QUICKSORT_I(a, companion);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetLabel(state.range(0) == 0   ? "random"
                   : state.range(0) == 1 ? "100 distinct values"
                   : state.range(0) == 2 ? "ascending"
                                         : "descending");
}
// The arguments 0 to 3 are the shapes of input; 3 falls to its default branch, the descending
// values.
BENCHMARK(BM_QuicksortWithCompanion)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_QuicksortReals(benchmark::State& state) {
    std::vector<float> original(kValues);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1e6f, 1e6f);
    for (auto& x : original) x = u(rng);
    std::vector<float> a;
    for (auto _ : state) {
        state.PauseTiming();
        a = original;
        state.ResumeTiming();
        SORTSEARCH::QUICKSORT_R(a);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_QuicksortReals)->Unit(benchmark::kMillisecond);

void BM_BinarySearch(benchmark::State& state) {
    std::vector<int32_t> a(kValues);
    // Even values only, up to 1,999,998; the loop below asks for just these, so no search for an
    // absent value is timed.
    for (int32_t k = 0; k < kValues; ++k) a[k] = 2 * k;
    int64_t found = 0;
    for (auto _ : state) {
        for (int32_t k = 0; k < kValues; ++k) found += SORTSEARCH::BINARYSEARCH_I(a, 2 * k) > 0;
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["found"] = static_cast<double>(found) / state.iterations();
    // Computed from the size, not measured: log2 of 1,000,000 is 19.93, so 19 + 1 = 20 halvings at
    // most.
    state.counters["max_probes"] = std::floor(std::log2(kValues)) + 1;
}
BENCHMARK(BM_BinarySearch)->Unit(benchmark::kMillisecond);

void BM_AppendToTypedList(benchmark::State& state) {
    int32_t capacity = 0;
    for (auto _ : state) {
        TYPEDLISTMODULE::LIST_INT list;
        for (int32_t k = 0; k < kValues; ++k) TYPEDLISTMODULE::APPEND_INT(list, k);
        capacity = TYPEDLISTMODULE::CAPACITY_INT(list);
        benchmark::DoNotOptimize(list.storage.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["capacity"] = capacity;
}
BENCHMARK(BM_AppendToTypedList)->Unit(benchmark::kMillisecond);

}  // namespace
