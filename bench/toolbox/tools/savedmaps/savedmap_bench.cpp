// A saved-result map of about 1,000,000 cells (999 x 999 cells of one layer, the
// most the grid description holds):
// the heads of the cells, the map cell table (one rectangle per cell shown)
// and the value labels written into a graphic block, the steps of a map
// that do not wait for the user. The counters show the cells per second
// of the whole map and the ratio of its time to a lower bound measured in
// the same run: one plain pass that writes a label text and a rectangle
// per cell.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "toolbox/tools/savedmaps/geosav.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/base/tlv_settings.h"

namespace {

constexpr int32_t kSide = 1000;

struct Map {
    std::vector<float> topology, heads;
    std::vector<double> xs, ys;
    SAVEDMAPS::LayerFlags flags;
};

Map& model() {
    static Map m = [] {
        Map map;
        TLVDATA.lupewidth = 2;
        GRID::resetGridDescription();
        auto& g = GRID::gridDescription();
        g.m = g.n = kSide - 1;  // 1000 grid lines per direction
        g.l = 1;
        g.layoutKind = 2;
        for (int32_t i = 1; i <= kSide; ++i) g.gx[static_cast<size_t>(i)] = g.gy[static_cast<size_t>(i)] = 10000 * (i - 1);
        for (int32_t j = 1; j < kSide; ++j)
            for (int32_t i = 1; i < kSide; ++i) {
                const float r[12] = {0, float(i), float(j), 1, 100.0f * i - 50, 100.0f * j - 50, 0, 100, 100, 10, 1e-4f, 0};
                map.topology.insert(map.topology.end(), r, r + 12);
                map.heads.push_back(100.0f + 0.001f * static_cast<float>(i) - 0.002f * static_cast<float>(j));
            }
        map.xs.resize(8000000);
        map.ys.resize(8000000);
        map.flags.set(0, 1);
        return map;
    }();
    return m;
}

void SavedMap(benchmark::State& state) {
    Map& m = model();
    const size_t cells = m.heads.size();
    const double extent = 100.0 * (kSide - 1);
    double whole = 0.0, bound = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<float> values(cells);
        SAVEDMAPS::mapValues(SAVEDMAPS::Kind::Heads, m.topology, m.heads, {}, values);
        TLV::MOUSE.volumes = SAVEDMAPS::GEOSZUORD(m.topology, m.flags, 0.0, extent, 0.0, extent, false);
        int32_t position = 0, status = 0;
        SAVEDMAPS::GEOWERTE(m.xs, m.ys, position, static_cast<int32_t>(m.xs.size()), values, m.topology, m.flags, 0.0,
                            extent, 0.0, extent, status);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(position);
        if (status != 0) state.SkipWithError("the map failed");
        // The lower bound: a label text and a rectangle per cell.
        std::vector<TLV::VolumeRectangle> rects;
        rects.reserve(cells);
        std::string text;
        size_t characters = 0;
        for (size_t e = 0; e < cells; ++e) {
            char t[32];
            std::snprintf(t, sizeof t, "%.3f", static_cast<double>(values[e]));
            characters += std::string(t).size();
            const double x = m.topology[e * 12 + 4], y = m.topology[e * 12 + 5];
            rects.push_back({x - 50, x + 50, y - 50, y + 50, static_cast<int32_t>(e), static_cast<int32_t>(e + 1)});
            m.xs[e % m.xs.size()] = x;
        }
        benchmark::DoNotOptimize(characters);
        const auto t2 = std::chrono::steady_clock::now();
        whole += std::chrono::duration<double>(t1 - t0).count();
        bound += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["cells_per_s"] = benchmark::Counter(static_cast<double>(cells) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    state.counters["ratio_to_bound"] = bound > 0.0 ? whole / bound : 0.0;
}
BENCHMARK(SavedMap)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
