// The head line of one section through a model of several rows: 1,000,000
// cells (500 x 500 cells of 10 m in 4 layers), heads of every layer chosen
// (the groundwater surface), a line of 5 km from the south-west to the
// north-east corner. Measured: the plan grid of all layers built and
// sampled along the line (the head line), and the section table's layer
// values (every layer gridded and read at its crossings, merged with the
// head line); the time is printed with the samples and grid nodes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/tools/sections/cuttable.h"
#include "foundation/store/memory.h"

namespace {

using namespace SECTIONS;

struct Model {
    static constexpr int32_t n = 500, layers = 4;
    static constexpr double w = 10.0;
    std::vector<float> rows, heads;
    std::vector<ElementBox> boxes;
    std::vector<double> x = {5.0, 3535.0, 4995.0}, y = {5.0, 3535.0, 4995.0};
    Model() {
        rows.reserve(static_cast<size_t>(n) * n * layers * kRowWidth);
        for (int32_t l = 1; l <= layers; ++l)
            for (int32_t j = 1; j <= n; ++j)
                for (int32_t i = 1; i <= n; ++i) {
                    const float bottom = 40.0f - 10.0f * static_cast<float>(l);
                    rows.insert(rows.end(), {0, float(i), float(j), float(l), 0, 0, bottom, 0, 0, 10.0f, 1e-4f, 0});
                    boxes.push_back({(i - 0.5) * w, w, (j - 0.5) * w, w});
                    heads.push_back(static_cast<float>(45.0 - 0.002 * i * w - 0.001 * j * w +
                                                       0.5 * std::sin(i * 0.05) - 0.1 * l));
                }
    }
};

void openWorkArea() {
    static bool open = false;
    if (open) return;
    int32_t words = 0, status = 0;
    AREAOD(512, words, status);
    MEMOPN(1024, status);
    open = status == 0;
}

// The head line of all layers, drawn at exaggeration 10 into a block of
// its own.
void headLine(const Model& m, SectionPoints& points, HeadLineLists& lists, PlanGrid& grid, int32_t& status) {
    static std::vector<double> xs(400000), ys(400000);
    HeadChoice choice;
    for (int32_t L = 1; L <= Model::layers; ++L) choice.set(0, L);
    SectionDrawing d;
    d.block = {xs, ys, static_cast<int32_t>(xs.size()), 0};
    d.exaggeration = 10.0f;
    multiRowHeadLine(d, m.x, m.y, m.heads, m.rows, m.boxes, choice, grid, points, lists, status);
}

void BM_HeadLineOfAllLayers(benchmark::State& state) {
    openWorkArea();
    static const Model m;
    size_t samples = 0, nodes = 0;
    for (auto _ : state) {
        SectionPoints points(250000);
        HeadLineLists lists;
        PlanGrid grid;
        int32_t status = 0;
        headLine(m, points, lists, grid, status);
        if (status != 0) state.SkipWithError("the head line failed");
        samples = static_cast<size_t>(TYPEDLISTMODULE::LENGTH_REAL8(lists.station));
        nodes = grid.values.size();
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_HeadLineOfAllLayers)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TableOfAllLayers(benchmark::State& state) {
    openWorkArea();
    static const Model m;
    SectionPoints points(250000);
    HeadLineLists lists;
    PlanGrid grid;
    int32_t status = 0;
    headLine(m, points, lists, grid, status);
    // An outline round the whole section.
    for (const auto& [s, h] : std::vector<std::pair<double, double>>{{-1, -10}, {8000, -10}, {8000, 1000}, {-1, 1000}})
        points.outline(s, h);
    TableInput in;
    in.severalRows = true;
    in.exaggeration = 10.0f;
    in.x = m.x;
    in.y = m.y;
    in.rows = m.rows;
    in.boxes = m.boxes;
    in.heads = m.heads;
    in.largestLayer = Model::layers;
    in.points = &points;
    in.headLine = &lists;
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<TablePoint> out;
        layerValuePoints(in, out, status);
        if (status != 0) state.SkipWithError("the layer values failed");
        rows = out.size();
    }
    state.counters["points"] = static_cast<double>(rows);
}
BENCHMARK(BM_TableOfAllLayers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
