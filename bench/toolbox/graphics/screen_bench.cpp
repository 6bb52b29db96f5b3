// The screen's drawing primitives on the headless window, as a map redraw
// calls them many thousand times: polylines, clipped fills and texts per
// second, with the heap allocations each primitive makes (none for lines
// and texts once the buffers have grown to the largest element; a clipped
// fill counts those of the polygon clipping library), and a raster image
// drawn as pixels, with the calls of the window run time per 8192 pixels
// (about one: the pixels go in batches).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "toolbox/graphics/graprim.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"

#include "bench/support/allocation_counter.h"

namespace {

using namespace TLV;

// The screen opened on a map page of 10 x 7 km.
PLATFORM::HeadlessWindow& openMap() {
    static PLATFORM::HeadlessWindow window;
    resetGraphics();
    PLATFORM::install(&window);
    GRWINDOW();
    DRAW.page = WorldWindow{4500000.0, 4510000.0, 5700000.0, 5707000.0};
    DRAW.plan = DRAW.page;
    DRAW.clipping = true;
    DRAW.labelLetterSize = 50.0f;
    int32_t status = 0;
    GRAOPIWS(0, status);
    DRAW.plan = WorldWindow{4501000.0, 4509000.0, 5701000.0, 5706000.0};
    GRATXTH(40.0f);
    return window;
}

// A polyline of n points winding across the map.
void line(int32_t k, int32_t n, std::vector<double>& x, std::vector<double>& y) {
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        x[static_cast<size_t>(j)] = 4500500.0 + 9000.0 * j / n;
        y[static_cast<size_t>(j)] = 5700500.0 + 6000.0 * ((k * 37 + j * 11) % 100) / 100.0;
    }
}

void report(benchmark::State& state, int64_t primitives, int64_t allocations) {
    state.counters["primitives/s"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kIsRate);
    state.counters["allocations/primitive"] =
        primitives > 0 ? static_cast<double>(allocations) / static_cast<double>(primitives) : 0.0;
}

void BM_Polylines(benchmark::State& state) {
    openMap();
    std::vector<double> x, y;
    line(0, 200, x, y);
    GRAPL(200, x, y);  // the buffers grow once
    int64_t count = 0, allocations = 0;
    for (auto _ : state) {
        const int64_t before = g_allocations;
        for (int32_t k = 0; k < 1000; ++k) {
            GRACOL(2 + k % 7);
            GRAPL(static_cast<int32_t>(x.size()), x, y);
        }
        allocations += g_allocations - before;
        count += 1000;
    }
    report(state, count, allocations);
}
BENCHMARK(BM_Polylines)->Unit(benchmark::kMillisecond);

void BM_ClippedFills(benchmark::State& state) {
    openMap();
    std::vector<double> x, y;
    line(3, 60, x, y);
    x.push_back(4500500.0);
    y.push_back(5700200.0);
    GRAPFL(x, y, static_cast<int32_t>(x.size()), 24, 0, 0);
    int64_t count = 0, allocations = 0;
    for (auto _ : state) {
        const int64_t before = g_allocations;
        for (int32_t k = 0; k < 200; ++k) GRAPFL(x, y, static_cast<int32_t>(x.size()), 20 + k % 60, 0, 0);
        allocations += g_allocations - before;
        count += 200;
    }
    report(state, count, allocations);
}
BENCHMARK(BM_ClippedFills)->Unit(benchmark::kMillisecond);

void BM_Texts(benchmark::State& state) {
    openMap();
    int64_t count = 0, allocations = 0;
    for (auto _ : state) {
        const int64_t before = g_allocations;
        for (int32_t k = 0; k < 500; ++k)
            GRATXTP(4502000.0 + 10.0 * k, 5703000.0, 0.0f, 1, "GWM 123", 1);
        allocations += g_allocations - before;
        count += 500;
    }
    report(state, count, allocations);
}
BENCHMARK(BM_Texts)->Unit(benchmark::kMillisecond);

void BM_RasterImage(benchmark::State& state) {
    PLATFORM::HeadlessWindow& window = openMap();
    // An image of 800 x 500 cells of 10 m in 8 colours, one call per colour.
    std::vector<std::vector<double>> xs(8), ys(8);
    for (int32_t row = 0; row < 500; ++row)
        for (int32_t column = 0; column < 800; ++column) {
            const auto colour = static_cast<size_t>((row / 25 + column / 40) % 8);
            xs[colour].push_back(4501000.0 + 10.0 * column + 5.0);
            ys[colour].push_back(5701000.0 + 10.0 * row + 5.0);
        }
    int64_t pixels = 0, calls = 0;
    for (auto _ : state) {
        const int32_t before = window.rasterChanges;
        for (size_t colour = 0; colour < 8; ++colour) {
            GRAPIXEL(static_cast<int32_t>(xs[colour].size()), xs[colour], ys[colour], 20 + static_cast<int32_t>(colour));
            pixels += static_cast<int64_t>(xs[colour].size());
        }
        calls += window.rasterChanges - before;
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
    // At most one call of the window run time per batch of 8192 pixels (and
    // one for the rest of each call).
    state.counters["run-time calls per 8192 pixels"] = 8192.0 * static_cast<double>(calls) / static_cast<double>(pixels);
}
BENCHMARK(BM_RasterImage)->Unit(benchmark::kMillisecond);

}  // namespace
