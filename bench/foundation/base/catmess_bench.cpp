// Cost of showing one catalog message (console and protocol output included).
#include <benchmark/benchmark.h>

#include <sstream>

#include "foundation/base/caterror.h"
#include "foundation/base/catertxt.h"
#include "foundation/base/console.h"

namespace {

constexpr CatalogSectionText kSections[] = {{"BENCH", R"CAT(
  10 Warning: Value [ i5] at [    a12   ] is [  e12.5   ] m
              and [f6.2] %
  20 Information: plain line
)CAT"}};

void BM_CatmessWithValues(benchmark::State& state) {
    installExtraSections(true, kSections);
    std::ostringstream sink;
    CONSOLE::redirect(nullptr, &sink);
    CATINI("veldra", false);
    int32_t status = 0;
    int32_t k = 0;
    for (auto _ : state) {
        CatValues v;
        v.i(++k).a("wellfield 12", 12).r(1.25e3f).r(12.5f);
        // Alternate numbers so that no message is held back as a repeat.
        CATMESS("BENCH", 10, v, status);
        CATMESS("BENCH", 20, CatValues(), status);
        if (sink.tellp() > (1 << 20)) sink.str("");
    }
    state.SetItemsProcessed(state.iterations() * 2);
    CONSOLE::redirect(nullptr, nullptr);
    installExtraSections(true, {});
}
BENCHMARK(BM_CatmessWithValues);

}  // namespace
