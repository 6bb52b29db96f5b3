// Costs of the memory store: definition, lookup by name and deletion of
// 2000 named arrays in random order, compaction of a pool full of holes, and
// section and whole-array transfers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "area.h"
#include "console.h"
#include "memory.h"

namespace {

constexpr int32_t kArrays = 2000;

// Opens the store once over a 64 MB work area; console output is dropped.
void openOnce() {
    static bool open = false;
    if (open) return;
    static std::ostringstream sink;
    CONSOLE::redirect(nullptr, &sink);
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(64, words, status);
    MEMOPN(words, status);
    open = true;
}

std::vector<std::string> names() {
    std::vector<std::string> n;
    for (int32_t k = 0; k < kArrays; ++k) {
        std::string name = "a";
        name += std::to_string(k);
        n.push_back(name);
    }
    return n;
}

std::vector<std::string> shuffled(std::vector<std::string> n, unsigned seed) {
    std::mt19937 rng(seed);
    std::shuffle(n.begin(), n.end(), rng);
    return n;
}

void clearStore(const std::vector<std::string>& n) {
    int32_t status = 0;
    for (const auto& name : n) {
        if (const int32_t index = MEMNR(name); index != 0) MEMDEL(index, status);
    }
}

// 2000 definitions, 2000 lookups and 2000 deletions, each in its own random order.
void BM_DefineLookupDelete(benchmark::State& state) {
    openOnce();
    const auto all = names();
    const auto defineOrder = shuffled(all, 1);
    const auto lookupOrder = shuffled(all, 2);
    const auto deleteOrder = shuffled(all, 3);
    for (auto _ : state) {
        int32_t status = 0;
        int32_t index = 0;
        for (const auto& name : defineOrder) MEMDEF(name, MEMORYMOD::kReal, 4, 100, 0, 0, 0, index, status);
        int64_t sum = 0;
        for (const auto& name : lookupOrder) sum += MEMNR(name);
        benchmark::DoNotOptimize(sum);
        for (const auto& name : deleteOrder) MEMDEL(MEMNR(name), status);
    }
    state.SetItemsProcessed(state.iterations() * kArrays * 3);
}
BENCHMARK(BM_DefineLookupDelete)->Unit(benchmark::kMillisecond);

// One lookup by name among 2000 arrays.
void BM_Lookup(benchmark::State& state) {
    openOnce();
    const auto all = names();
    int32_t status = 0;
    int32_t index = 0;
    for (const auto& name : all) MEMDEF(name, MEMORYMOD::kReal, 4, 10, 0, 0, 0, index, status);
    const auto order = shuffled(all, 4);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MEMNR(order[k]));
        k = (k + 1) % order.size();
    }
    state.SetItemsProcessed(state.iterations());
    clearStore(all);
}
BENCHMARK(BM_Lookup);

// Compaction of 2000 arrays of range(0) words after every other one was
// deleted in random order.
void BM_Compaction(benchmark::State& state) {
    openOnce();
    const auto all = names();
    const auto words = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        int32_t status = 0;
        int32_t index = 0;
        for (const auto& name : all) MEMDEF(name, MEMORYMOD::kDouble, 8, words, 0, 0, 0, index, status);
        const auto order = shuffled(all, 5);
        for (size_t k = 0; k < order.size(); k += 2) MEMDEL(MEMNR(order[k]), status);
        state.ResumeTiming();
        MEMROI(MEMORYMOD::pool(), status);
        state.PauseTiming();
        clearStore(all);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kArrays / 2);
    state.SetBytesProcessed(state.iterations() * kArrays / 2 * words * 8);
}
BENCHMARK(BM_Compaction)->Arg(16)->Arg(1024)->Unit(benchmark::kMicrosecond);

// A 100 x 100 section of a 1000 x 1000 real array, and the whole array.
void BM_SectionRead(benchmark::State& state) {
    openOnce();
    int32_t status = 0;
    int32_t index = 0;
    MEMDEF("grid", MEMORYMOD::kReal, 4, 1000, 1000, 0, 0, index, status);
    std::vector<float> section(100 * 100);
    for (auto _ : state) {
        MEMRR2(index, section, 451, 550, 451, 550, status);
        benchmark::DoNotOptimize(section.data());
    }
    state.SetBytesProcessed(state.iterations() * 100 * 100 * 4);
    MEMDEL(index, status);
}
BENCHMARK(BM_SectionRead);

void BM_WholeRead(benchmark::State& state) {
    openOnce();
    int32_t status = 0;
    int32_t index = 0;
    MEMDEF("grid", MEMORYMOD::kReal, 4, 1000, 1000, 0, 0, index, status);
    std::vector<float> all(1000 * 1000);
    for (auto _ : state) {
        MEMRDR(index, all, status);
        benchmark::DoNotOptimize(all.data());
    }
    state.SetBytesProcessed(state.iterations() * 1000 * 1000 * 4);
    MEMDEL(index, status);
}
BENCHMARK(BM_WholeRead);

}  // namespace
