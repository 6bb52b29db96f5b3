// Costs of the catalogue listing (a quadratic sort of the whole catalogue),
// of the array copy through its 1 KB scratch chunk and of building and
// decoding the text form of an array.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "area.h"
#include "console.h"
#include "memory.h"

namespace {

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

int32_t defined(const std::string& name, int32_t type, int32_t length, int32_t d1, int32_t d2 = 0) {
    int32_t index = 0;
    int32_t status = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
    return index;
}

// The listing of a catalogue of 2000 arrays, defined in reverse name order.
void BM_ListingOf2000Arrays(benchmark::State& state) {
    openOnce();
    for (int32_t k = 1999; k >= 0; --k) defined("c" + std::to_string(k), MEMORYMOD::kReal, 4, 1);
    for (auto _ : state) {
        int32_t status = 0;
        MEMCAT(status);
        benchmark::DoNotOptimize(status);
    }
    int32_t status = 0;
    for (int32_t k = 0; k < 2000; ++k) MEMDEL(MEMNR("c" + std::to_string(k)), status);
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
