// The constrained triangulation of random points with 1,000 constraint
// segments (ten zigzag fault lines of 100 segments each across the area),
// at 12,500 to 100,000 points. Beside a fault line the thin triangles have
// circles that hold thousands of points behind the line, every one of them
// refused before the right one (5,668 for one edge at 12,500 points): more
// than the 2,500 refusals a fixed limit would allow. The search is local (a bucket grid of at
// most 50 x 50 cells), open edges are linked and repeated triangles found
// through edge and corner tables, and a point refused for a constraint
// costs no second evaluation of the others: the time per point (counter
// us_per_point) should stay nearly flat as the points grow eightfold.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/tools/measured/triang.h"

namespace {

struct Cloud {
    std::vector<int32_t> number;
    std::vector<double> x, y;
    std::vector<int32_t> segments;
};

Cloud cloud(int32_t n) {
    Cloud c;
    // Random points, one in each cell of a square grid (no two closer
    // than the triangulation allows), then the fault lines.
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(0.05, 0.95);
    const int32_t lines = 10, perLine = 100;
    const int32_t random = n - lines * (perLine + 1);
    const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(random))));
    const double cell = 1000.0 / side;
    for (int32_t k = 0; k < random; ++k) {
        c.x.push_back(cell * (k % side + u(gen)));
        c.y.push_back(cell * (k / side + u(gen)));
    }
    for (int32_t j = 0; j < lines; ++j)
        for (int32_t i = 0; i <= perLine; ++i) {
            c.x.push_back(5.0 + 9.9 * i + 0.013 * j);
            c.y.push_back(50.0 + 90.0 * j + (i % 2 == 0 ? 2.0 : -2.0) + 0.0007 * i);
            if (i > 0) c.segments.insert(c.segments.end(), {static_cast<int32_t>(c.x.size()) - 1,
                                                           static_cast<int32_t>(c.x.size())});
        }
    for (int32_t k = 1; k <= static_cast<int32_t>(c.x.size()); ++k) c.number.push_back(k);
    return c;
}

void run(benchmark::State& state, bool constrained) {
    SUBSYSTEM::resetRecords();
    TLV::TRIANGULATION.outerContour = false;
    TLVDATA.progressSwitch = true;  // no progress window
    Cloud c = cloud(static_cast<int32_t>(state.range(0)));
    if (!constrained) c.segments.clear();
    const int32_t n = static_cast<int32_t>(c.x.size());
    std::vector<int32_t> tri(static_cast<size_t>(9 * n)), nb(tri.size()), rejected(n);
    int32_t count = 0, refused = 0, status = 0;
    for (auto _ : state) {
        TLV::TriangArguments a{.name = "bench",
                               .pointNumbers = c.number,
                               .x = c.x,
                               .y = c.y,
                               .n = n,
                               .segments = c.segments,
                               .nseg = static_cast<int32_t>(c.segments.size() / 2),
                               .rejected = rejected,
                               .rejectedCapacity = n,
                               .triangles = tri,
                               .neighbours = nb,
                               .triangleCapacity = 3 * n};
        TLV::TRIANG(a, status);
        count = a.triangleCount;
        refused = a.rejectedCount;
        if (status != 0 || refused != 0) {
            const std::string why = "the triangulation failed: status " + std::to_string(status) + ", " +
                                    std::to_string(refused) + " refusals, " + std::to_string(count) + " triangles";
            state.SkipWithError(why.c_str());
            break;
        }
        benchmark::DoNotOptimize(tri.data());
    }
    state.counters["triangles"] = count;
    state.counters["us_per_point"] =
        benchmark::Counter(static_cast<double>(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_ConstrainedTriangulation(benchmark::State& state) {
    run(state, true);
}

// The same points without the fault lines.
void BM_Triangulation(benchmark::State& state) {
    run(state, false);
}

BENCHMARK(BM_Triangulation)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstrainedTriangulation)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
