// The placement search of map objects at its largest: 1000 objects of
// various sizes on a raster of 1000 x 1000 cells, half of them crowded into
// a tenth of the map. Prints the time per object; the raster is cleared
// only over the cells it uses, so a map of few cells costs little.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "toolbox/compose/grapcu.h"

namespace {

void placeObjects(benchmark::State& state, int32_t cells) {
    const int32_t n = 1000;
    std::vector<double> x(n), y(n), px(n), py(n), ax(n), ay(n);
    std::vector<float> w(n), h(n);
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
    };
    // The text height gives cells of 1 world unit (0.33 x 3.0303).
    const double side = cells;
    for (int32_t k = 0; k < n; ++k) {
        const bool crowded = k % 2 == 0;
        x[k] = crowded ? side * (0.45 + 0.1 * next()) : side * next();
        y[k] = crowded ? side * (0.45 + 0.1 * next()) : side * next();
        w[k] = static_cast<float>(5.0 + 20.0 * next());
        h[k] = static_cast<float>(3.0 + 10.0 * next());
    }
    std::vector<uint8_t> inside(n), raster(1001 * 1001);
    int64_t placed = 0;
    for (auto _ : state) {
        int32_t status = 0;
        COMPOSE::GRAPCU(COMPOSE::PlacedObjects{x, y, w, h, n, px, py, ax, ay}, 3.0303f, 0.0f, 0.0, 0.0, side, side,
                        inside, raster, 1000, status);
        placed = 0;
        for (int32_t k = 0; k < n; ++k) placed += px[k] > -5.0e37 ? 1 : 0;
        benchmark::DoNotOptimize(px.data());
    }
    state.counters["placed"] = static_cast<double>(placed);
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_PlaceOnFullRaster(benchmark::State& state) {
    placeObjects(state, 1000);
}
void BM_PlaceOnSmallRaster(benchmark::State& state) {
    placeObjects(state, 200);
}

BENCHMARK(BM_PlaceOnFullRaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceOnSmallRaster)->Unit(benchmark::kMillisecond);

}  // namespace
