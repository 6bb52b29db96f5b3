// The characteristic of a pit bed of 100,000 triangles: an inverted cone
// of 1 km radius and 50 m depth on a polar mesh of 500 sectors and 100
// rings (99,500 triangles), its level areas over 1,000 levels and the
// volumes, as Orvantie's "Characteristic of a remaining pit" computes them
// before it draws and writes them. The counters show the seconds and the
// triangles per second, and the ratio to one pass that only forms every
// triangle's area, the least any way of finding the areas does, measured
// in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "toolbox/tools/measured/flafit.h"
#include "toolbox/base/tlv_settings.h"

namespace {

constexpr int32_t kSectors = 500, kRings = 100;
constexpr double kRadius = 1000.0, kBottom = 50.0, kRim = 150.0;

void BM_CurvesOfAPitBed(benchmark::State& state) {
    TLVDATA.progressSwitch = true;
    std::vector<double> x{0.0}, y{0.0};
    std::vector<float> z{static_cast<float>(kBottom)};
    for (int32_t k = 1; k <= kRings; ++k)
        for (int32_t j = 0; j < kSectors; ++j) {
            const double r = kRadius * k / kRings, a = 2.0 * std::numbers::pi * j / kSectors;
            x.push_back(r * std::cos(a));
            y.push_back(r * std::sin(a));
            z.push_back(static_cast<float>(kBottom + (kRim - kBottom) * r / kRadius));
        }
    auto at = [](int32_t k, int32_t j) { return 2 + (k - 1) * kSectors + j % kSectors; };
    std::vector<int32_t> t;
    for (int32_t j = 0; j < kSectors; ++j) {
        t.insert(t.end(), {1, at(1, j), at(1, j + 1)});
        for (int32_t k = 1; k < kRings; ++k)
            t.insert(t.end(), {at(k, j), at(k + 1, j), at(k + 1, j + 1), at(k, j), at(k + 1, j + 1), at(k, j + 1)});
    }
    const auto ntri = static_cast<int32_t>(t.size() / 3);
    std::vector<double> levels(TLV::kMostPitLevels), areas(TLV::kMostPitLevels);
    int32_t nlev = 0;
    double stepSeconds = 0.0, boundSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool valued = TLV::levelAreas(t, x, y, z, ntri, levels, areas, nlev, false);
        const std::vector<double> volumes = TLV::pitVolumes(levels, areas, nlev);
        benchmark::DoNotOptimize(volumes.data());
        const auto t1 = std::chrono::steady_clock::now();
        // The lower bound: every triangle's area once.
        double sum = 0.0;
        for (int32_t k = 0; k < ntri; ++k) {
            const auto a = static_cast<size_t>(t[static_cast<size_t>(3 * k)] - 1),
                       b = static_cast<size_t>(t[static_cast<size_t>(3 * k + 1)] - 1),
                       c = static_cast<size_t>(t[static_cast<size_t>(3 * k + 2)] - 1);
            sum += std::fabs((x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a])) / 2.0;
        }
        benchmark::DoNotOptimize(sum);
        const auto t2 = std::chrono::steady_clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        boundSeconds += std::chrono::duration<double>(t2 - t1).count();
        // The whole bed lies below the top level: the polygon of 500 sides.
        const double gon = kSectors / 2.0 * std::sin(2.0 * std::numbers::pi / kSectors) * kRadius * kRadius;
        if (!valued || nlev != 1000 || std::fabs(areas[static_cast<size_t>(nlev - 1)] - gon) > 1e-6 * gon)
            state.SkipWithError("the areas are not those of the cone");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["triangles"] = ntri;
    state.counters["levels"] = nlev;
    state.counters["seconds"] = stepSeconds / runs;
    state.counters["triangles_per_s"] = ntri * runs / stepSeconds;
    state.counters["step_over_areas"] = stepSeconds / boundSeconds;
}
BENCHMARK(BM_CurvesOfAPitBed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
