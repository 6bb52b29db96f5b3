// Hash tables with one million keys: stores and lookups of text keys and of
// integer keys, each against std::unordered_map doing the same in the same
// run (the ratio must stay at or below 2), and the figures the table keeps
// to (probe walks within the limit, the share of slots in use).
//
// The keys are stored in one order and looked up in another, both without
// a pattern: the integer keys are numbers spread over the 32-bit range, the
// text keys well names. A third case counts integer keys up by 3 and looks
// them up in the same order: there std::unordered_map, whose hash of an
// integer is the integer, walks its memory in sequence, while the slot of
// every key is fixed by its hash sum (h * 31 + byte), which puts consecutive
// keys 89,373 slots apart, so every store and lookup of the table lands on a
// slot of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/dictionary/hash_table_instruction.h"

namespace {

using namespace HASH_TABLE_INSTRUCTION;
using Clock = std::chrono::steady_clock;

constexpr int32_t kKeys = 1000000;

const std::vector<std::string>& names() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        k.reserve(kKeys);
        for (int32_t i = 0; i < kKeys; ++i) k.push_back("well" + std::to_string(i * 7 + 13));
        return k;
    }();
    return keys;
}

// Distinct integer keys spread over the 32-bit range: a bijection of the
// counting numbers (an odd multiplier and a shift, both invertible).
const std::vector<int32_t>& numbers() {
    static const std::vector<int32_t> keys = [] {
        std::vector<int32_t> k;
        k.reserve(kKeys);
        for (uint32_t i = 0; i < static_cast<uint32_t>(kKeys); ++i) {
            uint32_t x = (i + 1) * 2654435761u;
            x ^= x >> 15;
            k.push_back(static_cast<int32_t>(x));
        }
        return k;
    }();
    return keys;
}

// The order of the lookups: every key once, shuffled.
const std::vector<int32_t>& lookupOrder() {
    static const std::vector<int32_t> order = [] {
        std::vector<int32_t> o(kKeys);
        for (int32_t i = 0; i < kKeys; ++i) o[i] = i;
        std::shuffle(o.begin(), o.end(), std::mt19937(7));
        return o;
    }();
    return order;
}

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Longest probe walk of any live key and the share of slots in use.
void tableFigures(benchmark::State& state, const HASH_TABLE& t) {
    int32_t longest = 0;
    for (int32_t slot = 1; slot <= t.size; ++slot) {
        const KEY_VAL& s = t.slots[slot - 1];
        if (!s.live()) continue;
        const int32_t start = HASHER(s.key(), t.size);
        longest = std::max(longest, (slot - start + t.size) % t.size + 1);
    }
    state.counters["slots"] = t.size;
    state.counters["load"] = static_cast<double>(DIM_HASH(t)) / t.size;
    state.counters["longest_walk"] = longest;
    state.counters["probe_limit"] = t.probeLimit;
}

// One store per key into a table set up for the given count, then one
// lookup per key in the order given; std::unordered_map reserved for the
// same count does the same. Key is std::string (text keys) or int32_t.
template <class Key>
void storeAndLookUp(benchmark::State& state, const std::vector<Key>& keys, const std::vector<int32_t>& order,
                    int32_t setUpFor) {
    double table = 0, reference = 0;
    HASH_TABLE t;
    int64_t wrong = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DESTROY_HASH(t);
        INITALIZE_HASH(t, setUpFor);
        for (int32_t i = 0; i < kKeys; ++i) {
            if constexpr (std::is_same_v<Key, std::string>) {
                SET_STR_INT_HASH(t, keys[i], i);
            } else {
                SET_INT_INT_HASH(t, keys[i], i);
            }
        }
        for (const int32_t i : order) {
            int32_t v = 0;
            if constexpr (std::is_same_v<Key, std::string>) {
                GET_STR_INT_HASH(t, keys[i], v);
            } else {
                GET_INT_INT_HASH(t, keys[i], v);
            }
            wrong += v != i;
        }
        const auto t1 = Clock::now();
        {
            std::unordered_map<Key, int32_t> m;
            m.reserve(static_cast<size_t>(setUpFor));
            for (int32_t i = 0; i < kKeys; ++i) m.insert_or_assign(keys[i], i);
            for (const int32_t i : order) {
                const auto it = m.find(keys[i]);
                wrong += it == m.end() || it->second != i;
            }
        }
        const auto t2 = Clock::now();
        table += seconds(t0, t1);
        reference += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["table_ms"] = 1000 * table / state.iterations();
    state.counters["unordered_map_ms"] = 1000 * reference / state.iterations();
    state.counters["ratio"] = table / reference;
    state.counters["wrong"] = static_cast<double>(wrong);
    tableFigures(state, t);
}

// The set-up of the input readers: a table sized for the records, one store
// per record, then one lookup per record.
void BM_TextKeys(benchmark::State& state) {
    storeAndLookUp(state, names(), lookupOrder(), kKeys);
}
BENCHMARK(BM_TextKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

// The discretisation's use: a table set up for 100,000 integer keys that
// takes a million and grows on the way.
void integerKeys(benchmark::State& state, const std::vector<int32_t>& keys,
                 const std::vector<int32_t>& order) {
    storeAndLookUp(state, keys, order, 100000);
}

void BM_IntegerKeys(benchmark::State& state) {
    integerKeys(state, numbers(), lookupOrder());
}
BENCHMARK(BM_IntegerKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_IntegerKeysInSequence(benchmark::State& state) {
    static const auto both = [] {
        std::pair<std::vector<int32_t>, std::vector<int32_t>> k;
        for (int32_t i = 0; i < kKeys; ++i) {
            k.first.push_back(i * 3 + 1);
            k.second.push_back(i);
        }
        return k;
    }();
    integerKeys(state, both.first, both.second);
}
BENCHMARK(BM_IntegerKeysInSequence)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
