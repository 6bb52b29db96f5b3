// The contour job over one layer of the size of the 1,000,000-volume model's
// layers (100 x 100 cells of 50 m), over one of 300 x 300 cells and, with
// VELDRA_BENCH_LARGE=1 in the environment, over one of 1000 x 1000 cells of
// 5 m, all on the same extent: the element values, the contour grid (cell
// edges and centres, about 4 nodes per cell), the node values with their
// gap filling, the tracing of 20 levels and the layer file of the map.
// Each case prints the time per grid node; it stays about the same from the
// small layer to the large ones (the job grows linearly with the nodes).
// Beside it, a plain marching-squares pass over the same grid lines and the
// same 20 levels (the heads at the grid nodes, for each level and grid cell
// the corners' sides of the level and the one or two segments through the
// cell, each crossing linear between the corners, kept in memory) is timed
// in rounds of one job and one pass in turn, each by the processor time of
// its thread (on a shared machine the time it waits for its core does not
// count, its slowing by the other work does): ratio_to_plain is the median
// of the rounds' ratios of the job's time over the pass's, best_ratio the
// ratio of the best times of both, best_ns/node and plain_ns/node the best
// times per node (ns/node the wall time of the benchmark's iterations).
//
// The heads are a smooth field with a cone (a pumping well's drawdown) on a
// regional slope, so the lines are long, curved and closed around the well.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <time.h>

#include "foundation/store/area.h"
#include "tests/support/console_capture.h"
#include "engine/input/contour_jobs.h"
#include "tests/support/contour_layer.h"
#include "engine/contours/contour_options.h"
#include "engine/contours/contour_state.h"
#include "foundation/base/fixedtext.h"
#include "engine/contours/isolines.h"
#include "bench/support/median.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr double kExtent = 5000.0;  // metres in x and in y

double head(double x, double y) {
    const double r = std::max(std::hypot(x - 2600.0, y - 2400.0), 1.0);
    return 100.0 - 0.002 * x - 0.001 * y + 1.5 * std::log(r / 5000.0) / std::log(10.0);
}

// A model of one layer of m x m cells over the extent in a store of the
// given size, with the named arrays a contour job reads, and the job's
// work arrays.
class Layer {
  public:
    Layer(int32_t m, int32_t megabytes) : folder_("contourbench") {
        SUBSYSTEM::resetAll();
        MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
        int32_t words = 0, status = 0;
        AREAOD(megabytes, words, status);
        if (status == 0) MEMOPN(words, status);
        std::ofstream("filname") << "geoout   ./out\ngeotmp   ./tmp\ngeosav   ./save\n";
        INSTALL.language = 1;
        INSTALL.projectCode = "bench";
        MODEL_SPOOL.modelName = "bench";
        if (status == 0) contourlayer::build(m, m, 0.0, 0.0, kExtent / m, head, {}, topology_, status);
        ok_ = status == 0;
        std::filesystem::create_directories("out/isoline");
        std::filesystem::create_directories("tmp");
    }
    ~Layer() {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        SUBSYSTEM::resetAll();
    }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    bool ok() const { return ok_; }
    // The grid lines of the last job.
    std::span<const double> gridX() const { return std::span<const double>(gx_).first(nx_); }
    std::span<const double> gridY() const { return std::span<const double>(gy_).first(ny_); }

    // One contour job of 20 levels over the layer, its layer file kept; the
    // nodes of its contour grid, or -1 when it failed.
    int64_t contour() {
        const size_t N = topology_.size() / 14;
        values_.assign(N, 0.0f);
        bottoms_.assign(N, 0.0f);
        cells_.assign(N, CellRecord{});
        geometry_.assign(N, CellGeometry{});
        gx_.assign(CONTOUR::kGridLineCapacity, 0.0);
        gy_.assign(CONTOUR::kGridLineCapacity, 0.0);
        ContourJob topic;
        topic.layers = {1};
        topic.themes = {0};
        topic.file = FIXEDTEXT::fit("bench", 64);
        topic.lowest = 94.0f;
        topic.highest = 99.7f;
        topic.step = 0.3f;
        topic.line = 1;
        ContourJobData job;
        job.topic = &topic;
        job.topology = topology_;
        job.cellValues = values_;
        job.cellBottoms = bottoms_;
        job.cells = cells_;
        job.geometry = geometry_;
        job.gridX = gx_;
        job.gridY = gy_;
        int32_t layer = 0, status = 0;
        ISOMAX(topology_, job.maxRefinement, job.maxColumn, job.maxRow, layer, job.xmin, job.xmax, job.ymin,
               job.ymax, status);
        topic.xMin = static_cast<float>(job.xmin);
        topic.xMax = static_cast<float>(job.xmax);
        topic.yMin = static_cast<float>(job.ymin);
        topic.yMax = static_cast<float>(job.ymax);
        job.outputName = (folder_.path() / "out" / "isoline" / "bench.lin").string();
        CONTOUR_STATE.overlaysNewJob = true;
        CONTOUR_STATE.tracingNewJob = true;
        if (status == 0) ISOIPR(job, status);
        console_.clear();
        nx_ = static_cast<size_t>(std::max(job.nx, 0));
        ny_ = static_cast<size_t>(std::max(job.ny, 0));
        return status == 0 ? static_cast<int64_t>(job.nx) * job.ny : -1;
    }

  private:
    TestFolder folder_;
    ConsoleCapture console_;
    bool ok_ = false;
    std::vector<float> topology_, values_, bottoms_;
    std::vector<CellRecord> cells_;
    std::vector<CellGeometry> geometry_;
    std::vector<double> gx_, gy_;
    size_t nx_ = 0, ny_ = 0;
};

// A plain marching-squares pass: for each level and grid cell the corners
// above the level (four bits), and for each of the one or two segments of
// that case the points where the level crosses the cell's edges, linearly
// between the corners; the segments' end points go into segments.
void marchingSquares(std::span<const double> gx, std::span<const double> gy, std::span<const float> z,
                     std::span<const float> levels, std::vector<float>& segments) {
    // The edges crossed, by case: bottom 0, right 1, top 2, left 3; -1 none.
    static constexpr int8_t kEdges[16][4] = {{-1, -1, -1, -1}, {3, 0, -1, -1}, {0, 1, -1, -1}, {3, 1, -1, -1},
                                             {1, 2, -1, -1},   {3, 2, 0, 1},   {0, 2, -1, -1}, {3, 2, -1, -1},
                                             {2, 3, -1, -1},   {2, 0, -1, -1}, {2, 1, 3, 0},   {2, 1, -1, -1},
                                             {1, 3, -1, -1},   {1, 0, -1, -1}, {0, 3, -1, -1}, {-1, -1, -1, -1}};
    segments.clear();
    const size_t nx = gx.size(), ny = gy.size();
    for (const float level : levels) {
        for (size_t j = 0; j + 1 < ny; ++j) {
            const float* low = z.data() + j * nx;
            const float* high = low + nx;
            for (size_t i = 0; i + 1 < nx; ++i) {
                const float c[4] = {low[i], low[i + 1], high[i + 1], high[i]};  // ll, lr, ur, ul
                const int code = (c[0] > level) | (c[1] > level) << 1 | (c[2] > level) << 2 | (c[3] > level) << 3;
                if (code == 0 || code == 15) continue;
                const double x0 = gx[i], x1 = gx[i + 1], y0 = gy[j], y1 = gy[j + 1];
                const auto cross = [&](int edge, float& x, float& y) {
                    const int a = edge, b = (edge + 1) % 4;
                    const float t = (level - c[a]) / (c[b] - c[a]);
                    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
                    x = static_cast<float>(xs[a] + t * (xs[b] - xs[a]));
                    y = static_cast<float>(ys[a] + t * (ys[b] - ys[a]));
                };
                for (int s = 0; s < 4 && kEdges[code][s] >= 0; s += 2) {
                    float p[4];
                    cross(kEdges[code][s], p[0], p[1]);
                    cross(kEdges[code][s + 1], p[2], p[3]);
                    segments.insert(segments.end(), p, p + 4);
                }
            }
        }
    }
}

// The processor seconds of the calling thread: on a shared machine the
// time a job or a pass is kept from its core does not count.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The plain pass over the grid lines of a job and the 20 levels, with the
// heads at its nodes.
class PlainPass {
  public:
    PlainPass(std::span<const double> gx, std::span<const double> gy)
        : gx_(gx.begin(), gx.end()), gy_(gy.begin(), gy.end()), z_(gx.size() * gy.size()) {
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i) z_[j * gx.size() + i] = static_cast<float>(head(gx[i], gy[j]));
        for (int k = 0; k < 20; ++k) levels_.push_back(94.0f + 0.3f * static_cast<float>(k));
    }
    // The seconds of one pass (processor time of the thread).
    double once() {
        const double start = threadSeconds();
        marchingSquares(gx_, gy_, z_, levels_, segments_);
        benchmark::DoNotOptimize(segments_.data());
        return threadSeconds() - start;
    }
    double segments() const { return static_cast<double>(segments_.size() / 4); }

  private:
    std::vector<double> gx_, gy_;
    std::vector<float> z_, levels_, segments_;
};

void BM_ContourLayer(benchmark::State& state) {
    const auto m = static_cast<int32_t>(state.range(0));
    Layer layer(m, m >= 1000 ? 1500 : 64);
    if (!layer.ok()) {
        state.SkipWithError("the model could not be set up");
        return;
    }
    int64_t nodes = 0;
    for (auto _ : state) {
        nodes = layer.contour();
        if (nodes <= 0) {
            state.SkipWithError("the contour job failed");
            return;
        }
    }
    // Rounds of one job and one plain pass in turn (a shared machine's
    // speed drifts less within a round than over the run): the ratio of
    // each round, and the best time of each side.
    PlainPass plain(layer.gridX(), layer.gridY());
    plain.once();
    std::vector<double> ratios;
    double bestJob = 1e30, bestPlain = 1e30;
    const int rounds = m >= 1000 ? 3 : 9;
    for (int r = 0; r < rounds; ++r) {
        const double start = threadSeconds();
        if (layer.contour() <= 0) {
            state.SkipWithError("the contour job failed");
            return;
        }
        const double job = threadSeconds() - start;
        const double pass = plain.once();
        ratios.push_back(job / pass);
        bestJob = std::min(bestJob, job);
        bestPlain = std::min(bestPlain, pass);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["best_ns/node"] = 1e9 * bestJob / static_cast<double>(nodes);
    state.counters["plain_ns/node"] = 1e9 * bestPlain / static_cast<double>(nodes);
    state.counters["plain_segments"] = plain.segments();
    state.counters["ratio_to_plain"] = median(ratios);
    state.counters["best_ratio"] = bestJob / bestPlain;
    // The figures of a shared machine are read with its load.
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
    // Seconds per grid node, shown in nanoseconds.
    state.counters["ns/node"] = benchmark::Counter(static_cast<double>(nodes) * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContourLayer)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(0.3);
// The 1,000,000 cells of the requirement's large layer (about 4,000,000
// grid nodes).
[[maybe_unused]] const bool kLarge = [] {
    const char* large = std::getenv("VELDRA_BENCH_LARGE");
    if (large != nullptr && *large != '\0' && *large != '0')
        benchmark::RegisterBenchmark("BM_ContourLayerLarge", BM_ContourLayer)
            ->Arg(1000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
