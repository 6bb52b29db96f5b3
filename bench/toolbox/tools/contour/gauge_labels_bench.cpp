// The gauge labels of a map of 20,000 gauges (the most one drawing labels),
// placed for an exported map: three passes of the position search with the
// neighbourhood grid, then the label block written. The gauges lie at
// random over a map wide enough for most of their labels. The counters show
// the gauges placed per second, the share that found room and the ratio of
// the whole placement to one plain pass that reads the gauges back from the
// graphic block, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/contour/isoblnpu.h"
#include "toolbox/display/label_placement.h"
#include "toolbox/base/tlv_caterror.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_settings.h"

namespace {

constexpr int32_t kGauges = GEOISOL::kMaxGauges;
constexpr int32_t kSlots = 4000000;

void BM_GaugeLabels(benchmark::State& state) {
    TLV::useToolboxMessages();
    TLVDATA.windowMode = false;
    INSTALL.language = 1;
    int32_t words = 0, status = 0;
    AREAOD(64, words, status);
    std::vector<double> xs(kSlots), ys(kSlots), lx(kSlots), ly(kSlots), px(100), py(100);
    std::mt19937 random(5);
    const double width = 40000.0, height = 30000.0;
    std::uniform_real_distribution<double> ux(0.0, width), uy(0.0, height);
    int32_t at = 0;
    for (int32_t k = 0; k < kGauges; ++k) {
        const std::vector<double> x{ux(random)}, y{uy(random)};
        TLV::ISOBLKWT(xs, ys, at, {1, 1, 50.0f + 0.01f * static_cast<float>(k), 3, 3, 2, "G" + std::to_string(k)}, x,
                      y, kSlots, status);
    }
    if (status != 0) {
        state.SkipWithError("the gauges could not be written");
        return;
    }
    TLV::DRAW.device = TLV::kDeviceEps;
    double placeSeconds = 0.0, readSeconds = 0.0, placed = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int32_t position = 0, read = 0;
        for (;;) {
            TLV::BlockElement e;
            TLV::ISOBLKRD(xs, ys, position, e, px, py, 100, status);
            if (e.np < 1) break;
            ++read;
        }
        benchmark::DoNotOptimize(read);
        const auto t1 = std::chrono::steady_clock::now();
        DISPLAY::LabelPlacement call;
        call.xs = xs;
        call.ys = ys;
        call.labelX = lx;
        call.labelY = ly;
        call.labelCapacity = kSlots;
        call.xmin = 0.0, call.ymin = 0.0, call.xmax = width, call.ymax = height;
        call.pitch = 13.5f;
        call.charWidth = 8.0f;
        call.x = px;
        call.y = py;
        call.maxPoints = 100;
        GEOISOL::ISOBLNPU(call, status);
        const auto t2 = std::chrono::steady_clock::now();
        if (status != 0) state.SkipWithError("the placement failed");
        // Labels drawn: the texts of the label block.
        int32_t texts = 0;
        position = 0;
        for (;;) {
            TLV::BlockElement e;
            TLV::ISOBLKRD(lx, ly, position, e, px, py, 100, status);
            if (e.np < 1) break;
            if (e.kind == 3) ++texts;
        }
        placed = texts / 2.0 / kGauges;
        readSeconds += std::chrono::duration<double>(t1 - t0).count();
        placeSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["gauges_per_s"] =
        benchmark::Counter(static_cast<double>(kGauges) * static_cast<double>(state.iterations()) / placeSeconds);
    state.counters["placed_share"] = placed;
    state.counters["place_over_read"] = placeSeconds / readSeconds;
    AREAREL(status);
}
BENCHMARK(BM_GaugeLabels)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
