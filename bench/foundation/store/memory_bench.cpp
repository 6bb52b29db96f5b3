// Costs of the memory store: definition, lookup by name and deletion of
// 2000 named arrays in random order, compaction of a pool full of holes,
// section and whole-array transfers, the catalogue listing, the array copy
// and the text form of arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/console.h"
#include "foundation/store/memory.h"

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

// 2000 definitions, 2000 lookups and 2000 deletions, each in its own random
// order, against std::unordered_map<std::string, std::vector<double>> doing
// the same in the same run; the ratio of the two times must stay at or
// below 3.
void BM_DefineLookupDelete(benchmark::State& state) {
    openOnce();
    const auto all = names();
    const auto defineOrder = shuffled(all, 1);
    const auto lookupOrder = shuffled(all, 2);
    const auto deleteOrder = shuffled(all, 3);
    double storeSeconds = 0, mapSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int32_t status = 0;
        int32_t index = 0;
        for (const auto& name : defineOrder) MEMDEF(name, MEMORYMOD::kReal, 4, 100, 0, 0, 0, index, status);
        int64_t sum = 0;
        for (const auto& name : lookupOrder) sum += MEMNR(name);
        benchmark::DoNotOptimize(sum);
        for (const auto& name : deleteOrder) MEMDEL(MEMNR(name), status);
        const auto t1 = std::chrono::steady_clock::now();
        {
            std::unordered_map<std::string, std::vector<double>> arrays;
            for (const auto& name : defineOrder) arrays.try_emplace(name, 100);
            int64_t found = 0;
            for (const auto& name : lookupOrder) found += arrays.find(name) != arrays.end();
            benchmark::DoNotOptimize(found);
            for (const auto& name : deleteOrder) arrays.erase(arrays.find(name));
        }
        const auto t2 = std::chrono::steady_clock::now();
        storeSeconds += std::chrono::duration<double>(t1 - t0).count();
        mapSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kArrays * 3);
    state.counters["store_us"] = 1e6 * storeSeconds / state.iterations();
    state.counters["unordered_map_us"] = 1e6 * mapSeconds / state.iterations();
    state.counters["ratio"] = storeSeconds / mapSeconds;
}
BENCHMARK(BM_DefineLookupDelete)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
// deleted in random order. Only the compaction is timed, over a fixed
// number of rounds: the set-up of a round costs far more than the
// compaction, and a count chosen by the timed part alone would repeat it
// for minutes.
void BM_Compaction(benchmark::State& state) {
    openOnce();
    const auto all = names();
    const auto words = static_cast<int32_t>(state.range(0));
    const auto order = shuffled(all, 5);
    for (auto _ : state) {
        int32_t status = 0;
        int32_t index = 0;
        for (const auto& name : all) MEMDEF(name, MEMORYMOD::kDouble, 8, words, 0, 0, 0, index, status);
        for (size_t k = 0; k < order.size(); k += 2) MEMDEL(MEMNR(order[k]), status);
        const auto t0 = std::chrono::steady_clock::now();
        MEMROI(MEMORYMOD::pool(), status);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        clearStore(all);
    }
    state.SetItemsProcessed(state.iterations() * kArrays / 2);
    state.SetBytesProcessed(state.iterations() * kArrays / 2 * words * 8);
}
BENCHMARK(BM_Compaction)->Arg(16)->Arg(1024)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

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

// ---------------------------------------------------------------------------
// Catalogue listing (a quadratic sort of the whole catalogue), array copy
// through its 1 KB scratch chunk, and the text form of an array.

int32_t defined(const std::string& name, int32_t type, int32_t length, int32_t d1, int32_t d2 = 0) {
    int32_t index = 0;
    int32_t status = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
    return index;
}

// The listing of a catalogue of 2000 arrays, defined in random order.
void BM_ListingOf2000Arrays(benchmark::State& state) {
    openOnce();
    const auto all = names();
    for (const auto& name : shuffled(all, 4)) defined(name, MEMORYMOD::kReal, 4, 1);
    for (auto _ : state) {
        int32_t status = 0;
        MEMCAT(status);
        benchmark::DoNotOptimize(status);
    }
    clearStore(all);
}
BENCHMARK(BM_ListingOf2000Arrays)->Unit(benchmark::kMillisecond);

// A copy of 1000 x 500 reals into 1200 x 400: bytes per second through
// the 1 KB pieces.
void BM_CopyThroughPieces(benchmark::State& state) {
    openOnce();
    const int32_t source = defined("src", MEMORYMOD::kReal, 4, 1000, 500);
    const int32_t target = defined("tgt", MEMORYMOD::kReal, 4, 1200, 400);
    for (auto _ : state) {
        int32_t status = 0;
        MEMCOP(source, target, status);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(state.iterations() * 1200LL * 400 * 4);
}
BENCHMARK(BM_CopyThroughPieces)->Unit(benchmark::kMillisecond);

// The text form of 100,000 reals and its way back into the array.
void BM_TextFormAndBack(benchmark::State& state) {
    openOnce();
    const int32_t values = defined("vals", MEMORYMOD::kReal, 4, 1000, 100);
    std::vector<float> v(100000);
    for (size_t k = 0; k < v.size(); ++k) v[k] = 0.5f * static_cast<float>(k);
    int32_t status = 0;
    MEMWTR(values, v, status);
    for (auto _ : state) {
        MEMBTC("vals", "valtext", status);
        MEMCTB("valtext", status);
        benchmark::DoNotOptimize(status);
    }
    state.SetItemsProcessed(state.iterations() * 100000LL);
}
BENCHMARK(BM_TextFormAndBack)->Unit(benchmark::kMillisecond);

}  // namespace
