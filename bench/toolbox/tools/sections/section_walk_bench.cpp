// The walks of one vertical section: a section line of 1,000 points across
// a model of 1,000,000 cells (1000 x 1000 cells of 10 m, one layer), the
// element index built and the six passes walked, as a section does after
// its dialogs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "toolbox/tools/sections/cutmodel.h"
#include "toolbox/tools/sections/cutwalk.h"

namespace {

using namespace SECTIONS;

struct Model {
    std::vector<float> rows, heads, ground, bottom, density;
    std::vector<ElementBox> boxes;
    std::vector<double> x, y;
    Model() {
        constexpr int32_t n = 1000;
        constexpr double w = 10.0;
        rows.reserve(static_cast<size_t>(n) * n * kRowWidth);
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) {
                const float b = static_cast<float>(std::sin(i * 0.01) * 5.0);
                rows.insert(rows.end(), {0, float(i), float(j), 1, 0, 0, b, 0, 0, 20.0f, 1e-4f, 0});
                boxes.push_back({(i - 0.5) * w, w, (j - 0.5) * w, w});
                heads.push_back(b + 15.0f);
                ground.push_back(b + 20.0f);
                bottom.push_back(b);
                density.push_back(0.5f);
            }
        // A meandering line of 1,000 points from the south-west to the
        // north-east corner.
        for (int32_t k = 0; k < 1000; ++k) {
            const double t = k / 999.0;
            x.push_back(50.0 + 9900.0 * t);
            y.push_back(50.0 + 9900.0 * t + 800.0 * std::sin(t * 12.0));
        }
    }
};

void BM_SectionWalks(benchmark::State& state) {
    static const Model m;
    const WalkInput in{m.x, m.y, m.rows, m.boxes, m.heads, m.ground, m.bottom, m.density, true, false};
    size_t records = 0;
    for (auto _ : state) {
        const ElementIndex index(m.boxes);
        records = 0;
        for (const Pass p :
             {Pass::aquitard, Pass::layer, Pass::density, Pass::database, Pass::bottom, Pass::terrain}) {
            PassResult r;
            int32_t status = 0;
            walkPass(p, in, index, 0.0, r, status);
            records += r.records.size();
        }
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SectionWalks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
