// The memory registry against std::unordered_map with string keys: one
// million variables are registered, looked up by name and memory path and
// released, each step in its own random order, and the map does the same
// with the memory address as key (insert, find, erase). The counters show
// both times in milliseconds and their ratio, which must stay at or below 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/memory/memorymanager.h"

namespace {

constexpr int32_t kPaths = 1000000;

// Three parallel lists: index k stands for the same variable in each. For k = 12345 they hold
// VAR345, MODEL12/FLOW and MODEL12/FLOW/VAR345, so names repeat across components and only name
// and path together are unique.
struct Names {
    std::vector<std::string> name;
    std::vector<std::string> path;
    std::vector<std::string> address;
};

// A thousand components with a thousand variables each, named as a model
// names its arrays.
const Names& names() {
    // Built on the first call and kept, so the string building stays outside both timed sections.
    static const Names n = [] {
        Names out;
        out.name.reserve(kPaths);
        out.path.reserve(kPaths);
        out.address.reserve(kPaths);
        for (int32_t k = 0; k < kPaths; ++k) {
            out.name.push_back("VAR" + std::to_string(k % 1000));
            out.path.push_back("MODEL" + std::to_string(k / 1000) + "/FLOW");
            out.address.push_back(out.path.back() + "/" + out.name.back());
        }
        return out;
    }();
    return n;
}

// A permutation of 0 to kPaths - 1, so each variable is visited exactly once per step. The fixed
// seed repeats the order from run to run.
std::vector<int32_t> order(unsigned seed) {
    std::vector<int32_t> o(kPaths);
    std::iota(o.begin(), o.end(), 0);
    std::mt19937 rng(seed);
    std::shuffle(o.begin(), o.end(), rng);
    return o;
}

double registrySeconds(const Names& n, const std::vector<int32_t>& add, const std::vector<int32_t>& find,
                       const std::vector<int32_t>& release, int64_t& check) {
    using namespace MEMORYMANAGERMODULE;
    // Indexed by k and not by position in the order, so the release loop finds the pointer that
    // the add loop filled. Sized before the clock starts.
    std::vector<Ptr<int32_t, 0>> refs(kPaths);
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t k : add) {
        ALLOCATE_INT(refs[static_cast<size_t>(k)], n.name[static_cast<size_t>(k)], n.path[static_cast<size_t>(k)]);
        *refs[static_cast<size_t>(k)] = k;
    }
    int64_t sum = 0;
    for (int32_t k : find) {
        MEMORYTYPE* entry = nullptr;
        bool found = false;
        GET_FROM_MEMORYLIST(n.name[static_cast<size_t>(k)], n.path[static_cast<size_t>(k)], entry, found);
        // Adds the entry's isize where the map adds 1 per hit, so the two sums agree only if every
        // scalar is found with an isize of 1.
        sum += found ? entry->isize : 0;
    }
    for (int32_t k : release) DEALLOCATE_INT(refs[static_cast<size_t>(k)]);
    // Inside the timed section, so its cost counts towards the registry.
    MEM_DA();
    const auto t1 = std::chrono::steady_clock::now();
    check = sum;
    return std::chrono::duration<double>(t1 - t0).count();
}

double mapSeconds(const Names& n, const std::vector<int32_t>& add, const std::vector<int32_t>& find,
                  const std::vector<int32_t>& release, int64_t& check) {
    // Nothing is reserved, so the rehashing during growth is part of the map's time.
    std::unordered_map<std::string, std::unique_ptr<int32_t>> map;
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t k : add) map.emplace(n.address[static_cast<size_t>(k)], std::make_unique<int32_t>(k));
    int64_t sum = 0;
    for (int32_t k : find) {
        const auto it = map.find(n.address[static_cast<size_t>(k)]);
        sum += it != map.end() ? 1 : 0;
    }
    for (int32_t k : release) map.erase(n.address[static_cast<size_t>(k)]);
    const auto t1 = std::chrono::steady_clock::now();
    check = sum;
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_RegisterLookUpRelease(benchmark::State& state) {
    const Names& n = names();
    const auto add = order(1);
    const auto find = order(2);
    const auto release = order(3);
    double registry = 0;
    double map = 0;
    for (auto _ : state) {
        // Runs before the registry's clock starts, so each iteration registers the same names
        // afresh without the reset being timed.
        MEMORY::reset();
        int64_t a = 0;
        int64_t b = 0;
        const double r = registrySeconds(n, add, find, release, a);
        map += mapSeconds(n, add, find, release, b);
        registry += r;
        if (a != b) state.SkipWithError("the registry and the map found different numbers of variables");
        // Only the registry's seconds become the iteration time; the map's appear in the counters
        // alone.
        state.SetIterationTime(r);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["registry_ms"] = 1000.0 * registry / iterations;
    state.counters["unordered_map_ms"] = 1000.0 * map / iterations;
    state.counters["ratio"] = registry / map;
    state.counters["paths"] = kPaths;
}
// UseManualTime makes the benchmark report the seconds given to SetIterationTime.
BENCHMARK(BM_RegisterLookUpRelease)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
