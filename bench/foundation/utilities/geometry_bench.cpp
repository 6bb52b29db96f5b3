// Point-in-polygon tests, areas and outline clipping on a polygon of 10,000
// vertices: each test walks every edge once, so a call costs time in
// proportion to the vertex count and no more.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/utilities/geoutil.h"

namespace {

constexpr int kVertices = 10000;

// A star-shaped outline around (0, 0) with a wavy radius, open (first vertex
// not repeated) and closed.
struct Star {
    std::vector<double> x, y, xc, yc;
    std::vector<float> xf, yf;
    Star() {
        for (int i = 0; i < kVertices; ++i) {
            const double a = 2 * std::numbers::pi * i / kVertices;
            const double r = 100 + 20 * std::sin(37 * a);
            x.push_back(r * std::cos(a));
            y.push_back(r * std::sin(a));
        }
        xc = x;
        yc = y;
        xc.push_back(x[0]);
        yc.push_back(y[0]);
        xf.assign(x.begin(), x.end());
        yf.assign(y.begin(), y.end());
    }
};

const Star& star() {
    static const Star s;
    return s;
}

// Query points on a grid over the outline's box, inside and outside.
double queryX(int64_t i) {
    return -125 + static_cast<double>(i % 97) * 2.6;
}
double queryY(int64_t i) {
    return -125 + static_cast<double>((i / 97) % 89) * 2.8;
}

void BM_Inpolyd(benchmark::State& state) {
    const Star& s = star();
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(INPOLYD(queryX(i), queryY(i), s.x, s.y, kVertices));
        ++i;
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    state.SetLabel("edges per second; one call tests 10,000 edges");
}
BENCHMARK(BM_Inpolyd);

void BM_Inpoly(benchmark::State& state) {
    const Star& s = star();
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            INPOLY(static_cast<float>(queryX(i)), static_cast<float>(queryY(i)), s.xf, s.yf, kVertices));
        ++i;
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Inpoly);

void BM_Pointinpolygon(benchmark::State& state) {
    const Star& s = star();
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(POINTINPOLYGON(queryX(i), queryY(i), s.xc, s.yc, kVertices + 1));
        ++i;
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Pointinpolygon);

void BM_Geoarea(benchmark::State& state) {
    const Star& s = star();
    for (auto _ : state) benchmark::DoNotOptimize(GEOAREA(kVertices, s.x, s.y));
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Geoarea);

void BM_Clipf(benchmark::State& state) {
    const Star& s = star();
    std::vector<double> xo(4 * kVertices), yo(4 * kVertices);
    for (auto _ : state) {
        int32_t m = static_cast<int32_t>(xo.size());
        CLIPF(-60, 60, -60, 150, s.x, s.y, kVertices, xo, yo, m);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Clipf);

}  // namespace
