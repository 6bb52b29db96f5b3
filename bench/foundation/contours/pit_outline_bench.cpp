// The outline of a pit lake from a bed of 100,000 triangles (a cone on a
// polar mesh of 200 rings of 250 points): the cut at a level between two
// rings, the joining of the 500 segments into the closed shoreline and its
// order as outline. The counters show the triangles cut per second and the
// ratio of the whole construction to the cut alone, measured in the same
// run (the joining finds each next segment by its ends, so the ratio stays
// small as the shoreline grows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/contours/pit_outline.h"

namespace {

struct Bed {
    std::vector<PITOUTLINE::Point> points;
    std::vector<float> z;
    std::vector<std::array<int32_t, 3>> triangles;
};

// Centre 1, then rings k = 1..K of n points; z = 50 + r / 2.
Bed cone(int K, int n) {
    Bed b;
    b.points.push_back({0.0, 0.0});
    b.z.push_back(50.0f);
    for (int k = 1; k <= K; ++k)
        for (int j = 0; j < n; ++j) {
            const double r = 100.0 * k / K, a = 2.0 * std::numbers::pi * j / n;
            b.points.push_back({r * std::cos(a), r * std::sin(a)});
            b.z.push_back(static_cast<float>(50.0 + r / 2.0));
        }
    auto at = [&](int k, int j) { return 2 + (k - 1) * n + j % n; };
    for (int j = 0; j < n; ++j) {
        b.triangles.push_back({1, at(1, j), at(1, j + 1)});
        for (int k = 1; k < K; ++k) {
            b.triangles.push_back({at(k, j), at(k + 1, j), at(k + 1, j + 1)});
            b.triangles.push_back({at(k, j), at(k + 1, j + 1), at(k, j + 1)});
        }
    }
    return b;
}

void BM_PitOutline(benchmark::State& state) {
    const Bed bed = cone(200, 250);
    const float level = 75.125f;  // between rings 100 and 101
    double cutSeconds = 0.0, allSeconds = 0.0;
    size_t points = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto segments = PITOUTLINE::cut(bed.points, bed.z, bed.triangles, level, bed.triangles.size(),
                                        PITOUTLINE::kToolRules);
        const auto t1 = std::chrono::steady_clock::now();
        const auto lines = PITOUTLINE::link(std::move(segments), 0.05);
        bool closed = false;
        const auto pieces = PITOUTLINE::arrange(
            lines, 0.05, [](double, double, std::span<const double>, std::span<const double>) { return true; },
            closed);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pieces);
        points = lines.empty() ? 0 : lines.front().size();
        cutSeconds += std::chrono::duration<double>(t1 - t0).count();
        allSeconds += std::chrono::duration<double>(t2 - t0).count();
    }
    state.counters["triangles"] = static_cast<double>(bed.triangles.size());
    state.counters["outline_points"] = static_cast<double>(points);
    state.counters["triangles_per_s"] =
        benchmark::Counter(static_cast<double>(bed.triangles.size()) * static_cast<double>(state.iterations()) / allSeconds);
    state.counters["whole_over_cut"] = allSeconds / cutSeconds;
}
BENCHMARK(BM_PitOutline)->Unit(benchmark::kMillisecond);

}  // namespace
