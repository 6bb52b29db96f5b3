// The pit-lake coupling over a large model: a pit bed of 99,750 triangles
// (a cone of 2 km radius from -5 m at its floor to 40 m at its rim, a
// polar mesh of 200 rings of 250 points) over a model of 500 x 500 cells of
// 10 m in 4 layers (1,000,000 elements, bottoms 30, 20, 10 and 0 m, 10 m
// thick), with the neighbour index laid out as the engine lays it. Timed:
// the selection, the heights by the centre-weighted mean, the cut-off and
// the coupling decision of one run. The counters show the elements and
// triangles, the elements kept by the selection, the seconds of the
// selection and of the heights, and the elements handled per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "toolbox/graphics/modstruct.h"
#include "toolbox/tools/mining/pitcoupling.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_settings.h"

namespace {

constexpr int32_t kColumns = 500, kRows = 500, kLayers = 4;
constexpr double kWidth = 10.0;
constexpr int32_t kRings = 200, kAround = 250;
constexpr double kCentre = 2501.3, kRadius = 2000.0;

struct Bed {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> tri;
};

Bed coneBed() {
    Bed b;
    auto level = [](double r) { return static_cast<float>(-5.0 + 45.0 * r / kRadius); };
    b.x.push_back(kCentre);
    b.y.push_back(kCentre);
    b.z.push_back(level(0.0));
    auto at = [](int k, int j) { return 2 + (k - 1) * kAround + j % kAround; };
    for (int k = 1; k <= kRings; ++k)
        for (int j = 0; j < kAround; ++j) {
            const double r = kRadius * k / kRings, a = 2.0 * std::numbers::pi * j / kAround;
            b.x.push_back(kCentre + r * std::cos(a));
            b.y.push_back(kCentre + r * std::sin(a));
            b.z.push_back(level(r));
        }
    for (int j = 0; j < kAround; ++j) {
        b.tri.insert(b.tri.end(), {1, at(1, j), at(1, j + 1)});
        for (int k = 1; k < kRings; ++k) {
            b.tri.insert(b.tri.end(), {at(k, j), at(k + 1, j), at(k + 1, j + 1)});
            b.tri.insert(b.tri.end(), {at(k, j), at(k + 1, j + 1), at(k, j + 1)});
        }
    }
    return b;
}

int32_t number(int32_t i, int32_t j, int32_t l) {
    return (l - 1) * kColumns * kRows + (j - 1) * kColumns + i;
}

// The elements and the neighbour index: groups west, south, above, east,
// north, below.
void buildModel() {
    PITCOUPLING::CouplingData& d = PITCOUPLING::data();
    d.elements.clear();
    d.elements.reserve(static_cast<size_t>(kColumns) * kRows * kLayers);
    TLV::ModelStructure& s = TLV::STRUCTURE;
    s.divindst.clear();
    s.fvindex.clear();
    s.divRows = 8;
    s.divColumns = kColumns * kRows * kLayers;
    for (int32_t l = 1; l <= kLayers; ++l)
        for (int32_t j = 1; j <= kRows; ++j)
            for (int32_t i = 1; i <= kColumns; ++i) {
                PITCOUPLING::PitElement p;
                p.col = i;
                p.row = j;
                p.layer = l;
                p.zbot = static_cast<float>(10 * (kLayers - l));
                p.thick = 10.0f;
                p.kf = 1e-4f;
                p.zbed = 40.0f;
                p.xc = (i - 0.5) * kWidth;
                p.yc = (j - 0.5) * kWidth;
                p.dx = p.dy = kWidth;
                p.footprint = true;
                d.elements.push_back(p);
                const int32_t groups[6] = {i > 1 ? number(i - 1, j, l) : 0, j > 1 ? number(i, j - 1, l) : 0,
                                           l > 1 ? number(i, j, l - 1) : 0, i < kColumns ? number(i + 1, j, l) : 0,
                                           j < kRows ? number(i, j + 1, l) : 0, l < kLayers ? number(i, j, l + 1) : 0};
                s.divindst.push_back(static_cast<int32_t>(s.fvindex.size()) + 1);
                for (int32_t g : groups) {
                    s.divindst.push_back(g > 0 ? 1 : 0);
                    if (g > 0) s.fvindex.push_back(g);
                }
                s.divindst.push_back(0);
            }
}

void BM_PitCoupling(benchmark::State& state) {
    TLV::useToolboxMessages();
    INSTALL.language = 1;
    TLVDATA.progressSwitch = true;
    const Bed bed = coneBed();
    const auto n = static_cast<int32_t>(bed.x.size()), ntri = static_cast<int32_t>(bed.tri.size() / 3);
    size_t kept = 0;
    double selection = 0.0, heights = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        buildModel();
        PITCOUPLING::Options& o = PITCOUPLING::data().options;
        o = PITCOUPLING::Options{};
        o.zmethod = 4;
        o.enteredLevel = 40.0;
        state.ResumeTiming();
        int32_t status = 0;
        const auto t0 = Clock::now();
        PITCOUPLING::DEACTOUTELS(bed.tri, ntri, bed.x, bed.y, bed.z, n);
        const auto t1 = Clock::now();
        state.PauseTiming();
        kept = 0;
        for (const auto& p : PITCOUPLING::data().elements) kept += p.thick > 0.0f;
        state.ResumeTiming();
        const auto t2 = Clock::now();
        PITCOUPLING::CALCHEIGHT(bed.tri, ntri, bed.x, bed.y, bed.z, n, status);
        const auto t3 = Clock::now();
        selection = std::chrono::duration<double>(t1 - t0).count();
        heights = std::chrono::duration<double>(t3 - t2).count();
        PITCOUPLING::CUTOFF();
        PITCOUPLING::CALCCOUPLING(status);
        if (status != 0) state.SkipWithError("the coupling failed");
    }
    state.counters["elements"] = static_cast<double>(kColumns) * kRows * kLayers;
    state.counters["triangles"] = ntri;
    state.counters["selected"] = static_cast<double>(kept);
    state.counters["selection_s"] = selection;
    state.counters["heights_s"] = heights;
    state.counters["elements_per_s"] = benchmark::Counter(static_cast<double>(kColumns) * kRows * kLayers,
                                                          benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PitCoupling)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
