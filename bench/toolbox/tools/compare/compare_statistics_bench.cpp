// Tlcompar's statistics of a model of 1,000,000 cells (500 x 500 cells in
// 4 layers): both head fields read from the work area, run 1's cells
// without a usable head left out, the differences accumulated per layer,
// per grid and overall, and the comparison table written. The counters
// show the cells per second and the ratio of the comparison's time to a
// lower bound measured in the same run: one plain pass over the two fields
// that forms each difference and keeps its minimum, maximum and sum.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/base/routine.h"
#include "toolbox/tools/compare/tlcompup.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSide = 500, kLayers = 4;

void define(const char* name, const std::vector<float>& values, int32_t d1, int32_t d2, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
    if (status <= 0) MEMWTR(index, values, status);
}

void BM_CompareStatistics(benchmark::State& state) {
    TLV::useToolboxMessages();
    TLVDATA.windowMode = false;
    INSTALL.language = 1;
    const fs::path dir = fs::temp_directory_path() / ("compare_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "result");
    std::ofstream(dir / "filname") << "geoout   " << dir.string() << "/\r\n";
    TLV::setCatalogueFolder(dir.string());
    int32_t words = 0, status = 0;
    AREAOD(256, words, status);
    MEMOPN(words, status);
    TLV::resetModelStructure();
    const size_t n = static_cast<size_t>(kSide) * kSide * kLayers;
    std::vector<float> topology, f(n), fc(n);
    topology.reserve(12 * n);
    size_t e = 0;
    for (int32_t k = 1; k <= kLayers; ++k)
        for (int32_t j = 1; j <= kSide; ++j)
            for (int32_t i = 1; i <= kSide; ++i, ++e) {
                const float r[12] = {0, float(i), float(j), float(k), 0, 0, 10.0f * (kLayers - k), 100, 100, 10, 1e-4f, 0};
                topology.insert(topology.end(), r, r + 12);
                f[e] = 50.0f + 0.001f * static_cast<float>(i) - 0.002f * static_cast<float>(j);
                fc[e] = f[e] - 0.01f * static_cast<float>((i + j) % 7);
            }
    define(ARR::topology, topology, 12, static_cast<int32_t>(n), status);
    define("h_202007", f, static_cast<int32_t>(n), 0, status);
    define("hc202007", fc, static_cast<int32_t>(n), 0, status);
    if (status > 0) {
        state.SkipWithError("the fields could not be stored");
        return;
    }
    COMPARE::COMPARESTATE.elements = static_cast<int32_t>(n);
    std::vector<float> t(12 * n), a(n), b(n);
    double whole = 0.0, bound = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        COMPARE::TLCOMPUP("example", "idle", "h_202007", "hc202007", t, a, b, true, status);
        const auto t1 = std::chrono::steady_clock::now();
        if (status != 0 || !COMPARE::lastComparison().written) state.SkipWithError("the comparison failed");
        // The lower bound: the differences of the two fields and their
        // minimum, maximum and sum.
        double lo = 1e38, hi = -1e38, sum = 0.0;
        for (size_t c = 0; c < n; ++c) {
            const double d = static_cast<double>(f[c]) - fc[c];
            lo = std::min(lo, d);
            hi = std::max(hi, d);
            sum += d;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        const auto t2 = std::chrono::steady_clock::now();
        whole += std::chrono::duration<double>(t1 - t0).count();
        bound += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["cells"] = static_cast<double>(n);
    state.counters["cells_per_second"] = whole > 0.0 ? static_cast<double>(n) * state.iterations() / whole : 0.0;
    state.counters["ratio_to_bound"] = bound > 0.0 ? whole / bound : 0.0;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_CompareStatistics)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
