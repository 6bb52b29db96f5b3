// The mask filter of the selection dialogs over the longest lists they
// serve (200,000 observation wells): each mask change reads every name once
// from the work area; the pages of 5998 names follow one another. The
// counters show the names read per second and the time of one filter run
// over the whole list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "foundation/store/area.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgstate.h"
#include "foundation/store/memory.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_store.h"

namespace {

constexpr int32_t kNames = 200000;

// The store with &names of kNames names "gwm" and the number.
void prepare() {
    TLV::useToolboxStore();
    int32_t words = 0, status = 0;
    AREAOD(64, words, status);
    MEMOPN(words, status);
    int32_t index = 0;
    MEMDEF(ARR::names, MEMORYMOD::kCharacter, 16, kNames, 0, 0, 0, index, status);
    char text[32];
    for (int32_t k = 1; k <= kNames; ++k) {
        std::snprintf(text, sizeof text, "gwm%06d       ", k);
        MEMWC1(index, text, k, k, status);
    }
}

void finish() {
    int32_t status = 0;
    MEMCLS(status);
    TLV::AREAOD_FREE(status);
}

void BM_MaskChange(benchmark::State& state) {
    prepare();
    const char* masks[] = {"*", "gwm1*", "g?m0000??", "nothing*"};
    int64_t runs = 0;
    for (auto _ : state) {
        TLV::SELECTION.workingMask = masks[runs % 4];
        TLV::SELECTION.pageStart = 0;
        TLV::GETNAMES();
        benchmark::DoNotOptimize(TLV::SELECTION.availableCount);
        ++runs;
    }
    state.counters["names_per_second"] =
        benchmark::Counter(static_cast<double>(runs) * kNames, benchmark::Counter::kIsRate);
    finish();
}
BENCHMARK(BM_MaskChange)->Unit(benchmark::kMillisecond);

void BM_AllPages(benchmark::State& state) {
    prepare();
    int64_t pages = 0;
    for (auto _ : state) {
        TLV::SELECTION.workingMask = "*";
        TLV::SELECTION.pageStart = 0;
        do {
            TLV::GETNAMES();
            ++pages;
        } while (TLV::SELECTION.availableCount == TLV::kPageNames + 1);
    }
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
    finish();
}
BENCHMARK(BM_AllPages)->Unit(benchmark::kMillisecond);

}  // namespace
