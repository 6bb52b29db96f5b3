// The aquifer extent of a contour map over a grid of 1,000 x 1,000 nodes
// with a ragged extent: blocks of blanked nodes in a regular pattern and
// single blanked nodes scattered between them, some 190,000 outline
// segments. The marking of the edges, the runs, the border and the chaining
// of the segments into lines (each next segment found by its ends, never by
// a scan of the whole list) and the writing of the blanking layer. The
// counters show the nodes per second, the segments, and the ratio of the
// whole step to one plain pass over the node values that counts the
// blanked nodes, measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/contours/extent_chains.h"
#include "toolbox/tools/contour/isobln.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kNodes = 1000;

void BM_AquiferExtent(benchmark::State& state) {
    TLV::useToolboxMessages();
    TLVDATA.windowMode = false;
    INSTALL.language = 1;
    const fs::path dir = fs::temp_directory_path() / ("extent_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "tmp");
    std::ofstream(dir / "filname") << "geoout   " << dir.string() << "/\r\ngeotmp   " << dir.string() << "/tmp/\r\n";
    TLV::setCatalogueFolder(dir.string());
    std::vector<double> g(kNodes);
    for (int32_t k = 0; k < kNodes; ++k) g[static_cast<size_t>(k)] = 10.0 * k;
    std::vector<float> values(static_cast<size_t>(kNodes) * kNodes, 5.0f);
    std::vector<int32_t> marks(values.size(), 0);
    for (int32_t j = 1; j <= kNodes; ++j)
        for (int32_t i = 1; i <= kNodes; ++i) {
            const bool block = i % 11 < 3 && j % 13 < 4;
            const bool single = (static_cast<int64_t>(i) * 7919 + static_cast<int64_t>(j) * 104729) % 61 == 0;
            if (block || single) values[static_cast<size_t>(j - 1) * kNodes + static_cast<size_t>(i - 1)] = 2e38f;
        }
    std::vector<double> c1(4000000), c2(4000000);
    std::vector<float> cellMarks(1, 0.0f);
    const std::string bln = (dir / "tmp" / "iso.bln").string();
    GEOISOL::LayerTable layers;
    layers.resize(0);
    double stepSeconds = 0.0, passSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int64_t blanked = 0;
        for (const float v : values) blanked += v > 1.1e38f ? 1 : 0;
        benchmark::DoNotOptimize(blanked);
        const auto t1 = std::chrono::steady_clock::now();
        int32_t status = 0;
        GEOISOL::IsoblnArguments a;
        a.mapLayer = 1;
        a.layerSelection = &layers;
        a.xmin = a.ymin = g.front();
        a.xmax = a.ymax = g.back();
        a.nodeValues = values;
        a.nx = a.ny = kNodes;
        a.nodeRefinements = marks;
        a.xLines = a.yLines = g;
        a.xBuffer = c1;
        a.yBuffer = c2;
        a.blankingLayer = bln;
        a.cellMarks = cellMarks;
        a.columnMax = a.rowMax = 1;
        GEOISOL::ISOBLN(a, status);
        const auto t2 = std::chrono::steady_clock::now();
        if (status != 0) state.SkipWithError("the extent failed");
        passSeconds += std::chrono::duration<double>(t1 - t0).count();
        stepSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(values.size()) *
                                                        static_cast<double>(state.iterations()) / stepSeconds);
    state.counters["layer_bytes"] = static_cast<double>(fs::file_size(bln));
    state.counters["step_over_pass"] = stepSeconds / passSeconds;
    TLV::resetLineFileWriter();
    fs::remove_all(dir);
}
BENCHMARK(BM_AquiferExtent)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
