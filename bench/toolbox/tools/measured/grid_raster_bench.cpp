// A raster grid of 1,000 x 1,000 cells from the triangulation of 100,000
// measured points (250 x 400 points, 10 m apart, moved by up to 2 m, each
// square of four of them cut into two triangles): the index raster of the
// cell centres (FLAGRIA) and the plane of each cell's triangle, as the
// grid exports compute them. The counters show the seconds and cells per
// second of the whole step and its ratio to the plane evaluation alone
// (one plane per cell with its triangle already known), the lower bound of
// any way of computing the grid, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "toolbox/tools/measured/flagri.h"
#include "toolbox/tools/measured/ipolgri.h"
#include "toolbox/base/tlv_settings.h"

namespace {

constexpr int32_t kColumns = 250, kRows = 400, kCells = 1000;

void BM_GridOfAMillionCells(benchmark::State& state) {
    TLVDATA.progressSwitch = true;
    std::vector<double> x, y;
    std::vector<float> z;
    for (int32_t j = 0; j < kRows; ++j)
        for (int32_t i = 0; i < kColumns; ++i) {
            // A fixed scatter of up to 2 m, the same in every run.
            const double dx = 2.0 * std::sin(0.7 * i + 1.3 * j), dy = 2.0 * std::cos(1.1 * i - 0.4 * j);
            const bool edge = i == 0 || j == 0 || i == kColumns - 1 || j == kRows - 1;
            x.push_back(10.0 * i + (edge ? 0.0 : dx));
            y.push_back(10.0 * j + (edge ? 0.0 : dy));
            z.push_back(static_cast<float>(100.0 + 0.01 * x.back() - 0.02 * y.back()));
        }
    std::vector<int32_t> t;
    for (int32_t j = 0; j + 1 < kRows; ++j)
        for (int32_t i = 0; i + 1 < kColumns; ++i) {
            const int32_t a = j * kColumns + i + 1;
            t.insert(t.end(), {a, a + 1, a + kColumns + 1, a, a + kColumns + 1, a + kColumns});
        }
    const int32_t ntri = static_cast<int32_t>(t.size() / 3);
    const double dx = 10.0 * (kColumns - 1) / kCells, dy = 10.0 * (kRows - 1) / kCells;
    std::vector<int32_t> table(static_cast<size_t>(kCells) * kCells);
    std::vector<float> grid(table.size());
    double stepSeconds = 0.0, boundSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int32_t status = 0;
        TLV::FLAGRIA(t, ntri, x, y, table, kCells, kCells, dx, dy, status);
        for (int32_t j = 0; j < kCells; ++j)
            for (int32_t i = 0; i < kCells; ++i) {
                const size_t e = static_cast<size_t>(j) * kCells + static_cast<size_t>(i);
                grid[e] = static_cast<float>(
                    TLV::triangleValue(TLV::kRasterRule, t, x, y, z, table[e], dx * (i + 0.5), dy * (j + 0.5)));
            }
        const auto t1 = std::chrono::steady_clock::now();
        // The lower bound: the same planes with the triangles known.
        double sum = 0.0;
        for (int32_t j = 0; j < kCells; ++j)
            for (int32_t i = 0; i < kCells; ++i) {
                const size_t e = static_cast<size_t>(j) * kCells + static_cast<size_t>(i);
                sum += TLV::triangleValue(TLV::kRasterRule, t, x, y, z, table[e], dx * (i + 0.5), dy * (j + 0.5));
            }
        benchmark::DoNotOptimize(sum);
        const auto t2 = std::chrono::steady_clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        boundSeconds += std::chrono::duration<double>(t2 - t1).count();
        if (status != 0 || table.front() == 0 || table.back() == 0) state.SkipWithError("cells without a triangle");
        // The plane of the surface at a cell in the middle.
        const double cx = dx * 500.5, cy = dy * 500.5;
        if (std::fabs(grid[500 * kCells + 500] - (100.0 + 0.01 * cx - 0.02 * cy)) > 1e-3)
            state.SkipWithError("the grid does not hold the plane");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(x.size());
    state.counters["triangles"] = ntri;
    state.counters["seconds"] = stepSeconds / runs;
    state.counters["cells_per_s"] = static_cast<double>(table.size()) * runs / stepSeconds;
    state.counters["step_over_planes"] = stepSeconds / boundSeconds;
}
BENCHMARK(BM_GridOfAMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
