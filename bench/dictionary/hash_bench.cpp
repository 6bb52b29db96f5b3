// Hash tables with one million keys: stores and lookups, and the figures the
// table keeps to (probe walks within the limit, at most 70 % of the slots in
// use).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hash_table_instruction.h"

namespace {

using namespace HASH_TABLE_INSTRUCTION;

// With a million keys the largest numbers made below, 999,999 * 7 + 13 = 7,000,006 and 999,999 * 3
// + 1 = 2,999,998, stay well within int32_t.
constexpr int32_t kKeys = 1000000;

// The list is built on the first call and kept for the process. Callers fetch it before their
// timed loop, so making the strings is not measured. The numbers rise by 7 ("well13", "well20"),
// so no key occurs twice.
const std::vector<std::string>& names() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        k.reserve(kKeys);
        for (int32_t i = 0; i < kKeys; ++i) k.push_back("well" + std::to_string(i * 7 + 13));
        return k;
    }();
    return keys;
}

// Longest probe walk of any live key and the share of slots in use.
void tableFigures(benchmark::State& state, const HASH_TABLE& t) {
    int32_t longest = 0;
    for (int32_t slot = 1; slot <= t.size; ++slot) {
        const KEY_VAL& s = t.slots[slot - 1];
        if (!s.live()) continue;
        const int32_t start = HASHER(s.key(), t.size);
        // Slots count from 1 and the walk wraps from the last to the first, hence the added size
        // and the modulo. With 10 slots, a start at 9 and the key in slot 2, (2 - 9 + 10) % 10 + 1
        // gives 4 probes: 9, 10, 1, 2.
        longest = std::max(longest, (slot - start + t.size) % t.size + 1);
    }
    state.counters["slots"] = t.size;
    state.counters["load"] = static_cast<double>(DIM_HASH(t)) / t.size;
    state.counters["longest_walk"] = longest;
    state.counters["probe_limit"] = t.probeLimit;
}

void BM_StoreTextKeys(benchmark::State& state) {
    const auto& keys = names();
    const bool sized = state.range(0) != 0;
    HASH_TABLE t;
    for (auto _ : state) {
        DESTROY_HASH(t);
        // Without this call (argument 0) the table gets no size in advance, so the stores have to
        // make the room themselves and that cost is in the time.
        if (sized) INITALIZE_HASH(t, kKeys);
        for (int32_t i = 0; i < kKeys; ++i) SET_STR_INT_HASH(t, keys[i], i);
        benchmark::DoNotOptimize(t.count);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    tableFigures(state, t);
}
BENCHMARK(BM_StoreTextKeys)->Arg(0)->Arg(1)->ArgName("presized")->Unit(benchmark::kMillisecond);

void BM_LookUpTextKeys(benchmark::State& state) {
    const auto& keys = names();
    HASH_TABLE t;
    INITALIZE_HASH(t, kKeys);
    for (int32_t i = 0; i < kKeys; ++i) SET_STR_INT_HASH(t, keys[i], i);
    int64_t wrong = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kKeys; ++i) {
            int32_t v = 0;
            GET_STR_INT_HASH(t, keys[i], v);
            // Each key was stored with its own index as value, so any other answer counts; the sum
            // runs over all iterations.
            wrong += v != i;
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    state.counters["wrong"] = static_cast<double>(wrong);
    tableFigures(state, t);
}
BENCHMARK(BM_LookUpTextKeys)->Unit(benchmark::kMillisecond);

void BM_IntegerKeys(benchmark::State& state) {
    HASH_TABLE t;
    for (auto _ : state) {
        INITALIZE_HASH(t, 100000);  // the discretisation's set-up, grown to a million keys
        for (int32_t i = 0; i < kKeys; ++i) SET_INT_INT_HASH(t, i * 3 + 1, i);
        int32_t v = 0;
        for (int32_t i = 0; i < kKeys; ++i) GET_INT_INT_HASH(t, i * 3 + 1, v);
        benchmark::DoNotOptimize(v);
    }
    // Each key counts twice, once for its store and once for its lookup.
    state.SetItemsProcessed(state.iterations() * kKeys * 2);
    tableFigures(state, t);
}
BENCHMARK(BM_IntegerKeys)->Unit(benchmark::kMillisecond);

}  // namespace
