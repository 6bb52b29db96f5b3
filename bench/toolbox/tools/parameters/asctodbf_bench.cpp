// Asctodbf's work on a text file of 1,000,000 scattered points over a
// square of 3 km: the lines counted, the points read and the values
// interpolated onto a raster of 10 m (301 x 301 nodes) with inverse squared
// distances up to 20 m, written as the raster's points table. Prints the
// seconds of the whole and the ratio to the lower bound of reading the
// file's numbers alone (strtod over its bytes), measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "toolbox/tools/parameters/asctodbf.h"
#include "toolbox/tools/parameters/ippolasc.h"
#include "bench/support/toolbox_session.h"

namespace {

constexpr int32_t kPoints = 1000000;
constexpr int32_t kNodes = 301;

std::filesystem::path scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("asctodbf_bench_" + std::to_string(::getpid()) + name);
}

void writePoints(const std::filesystem::path& file) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> along(0.0, 3000.0);
    std::ofstream out(file, std::ios::binary);
    char line[96];
    for (int32_t k = 0; k < kPoints; ++k) {
        const double x = 4590000.0 + along(random), y = 5710000.0 + along(random);
        const int n = std::snprintf(line, sizeof line, "%.3f %.3f %.3f\r\n", x, y, 100.0 + 1e-3 * (x - 4590000.0));
        out.write(line, n);
    }
}

void BM_AsciiPointsOntoARaster(benchmark::State& state) {
    ToolboxSession session(128);
    const auto file = scratch(".txt"), table = scratch(".dbf");
    writePoints(file);
    std::vector<double> x(kPoints), y(kPoints), xr(kNodes + 1), yr(kNodes + 1);
    std::vector<float> v(kPoints), s(kNodes * kNodes), w(kNodes * kNodes);
    std::vector<int32_t> c(kNodes * kNodes);
    double whole = 0.0, bound = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The lower bound: the numbers of the file read with strtod.
        const auto b0 = std::chrono::steady_clock::now();
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const char* p = text.c_str();
        char* end = nullptr;
        double sum = 0.0;
        for (;;) {
            const double d = std::strtod(p, &end);
            if (end == p) break;
            sum += d;
            p = end;
        }
        benchmark::DoNotOptimize(sum);
        bound += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
        TLV::IPPOLASC_STATE.radius = 5;  // 20 m
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        int32_t status = 0;
        int32_t n = static_cast<int32_t>(TLV::textLines(file.string()));
        TLV::ASCTODBU(file.string(), x, y, v, n, status);
        if (status == 0)
            TLV::IPPOLASC(table.string(), x, y, v, n, xr, yr, s, w, c, kNodes, kNodes, 2, 4590000.0, 4593000.0,
                          5710000.0, 5713000.0, status);
        whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (status != 0 || n != kPoints) state.SkipWithError("the points were not read and interpolated");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["seconds"] = whole / runs;
    state.counters["ratio_to_reading_numbers"] = whole / bound;
    std::printf("Asctodbf: %d points onto %d x %d nodes in %.2f s (%.1f times the reading of the numbers alone)\n",
                kPoints, kNodes, kNodes, whole / runs, whole / bound);
    std::filesystem::remove(file);
    std::filesystem::remove(table);
}
BENCHMARK(BM_AsciiPointsOntoARaster)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
