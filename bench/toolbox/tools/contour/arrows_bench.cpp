// The flow arrows of a contour map over 1,000 x 1,000 cells of 10 m (grid
// lines through their edges): a velocity field turning round the centre,
// masked where the grid has no value and thinned to a spacing of 30 m, so
// that about one cell in nine draws its arrow; the search for the cells
// near a drawn arrow goes through buckets of the spacing, never over all
// cells. The counters show the cells per second, the arrows drawn and the
// ratio of the whole step to one plain pass over the velocities that adds
// up their speeds, measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/tools/contour/isoarrow.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCells = 1000;

void BM_FlowArrows(benchmark::State& state) {
    TLV::useToolboxMessages();
    TLVDATA.windowMode = false;
    INSTALL.language = 1;
    const fs::path dir = fs::temp_directory_path() / ("arrows_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "tmp");
    std::ofstream(dir / "filname") << "geoout   " << dir.string() << "/\r\ngeotmp   " << dir.string() << "/tmp/\r\n";
    TLV::setCatalogueFolder(dir.string());
    int32_t words = 0, status = 0;
    AREAOD(64, words, status);
    MEMOPN(words, status);
    const size_t n = static_cast<size_t>(kCells) * kCells;
    std::vector<double> lines(kCells + 1);
    for (int32_t k = 0; k <= kCells; ++k) lines[static_cast<size_t>(k)] = 10.0 * k;
    std::vector<CellRecord> keys(n);
    std::vector<CellGeometry> geometry(n);
    std::vector<float> vx(n), vy(n);
    for (int32_t j = 1; j <= kCells; ++j)
        for (int32_t i = 1; i <= kCells; ++i) {
            const size_t e = static_cast<size_t>(j - 1) * kCells + static_cast<size_t>(i - 1);
            keys[e] = CellRecord{0, i, j, 1};
            const double x = 10.0 * i - 5.0, y = 10.0 * j - 5.0;
            geometry[e] = {x, 10.0, y, 10.0};
            vx[e] = static_cast<float>(-(y - 5000.0) * 1e-9);
            vy[e] = static_cast<float>((x - 5000.0) * 1e-9);
        }
    int32_t index = 0;
    MEMDEF("vx202007", MEMORYMOD::kReal, 4, static_cast<int32_t>(n), 0, 0, 0, index, status);
    MEMWTR(index, vx, status);
    MEMDEF("vy202007", MEMORYMOD::kReal, 4, static_cast<int32_t>(n), 0, 0, 0, index, status);
    MEMWTR(index, vy, status);
    if (status > 0) {
        state.SkipWithError("the velocities could not be stored");
        return;
    }
    const size_t nodes = static_cast<size_t>(kCells + 1) * (kCells + 1);
    std::vector<float> values(nodes, 100.0f);
    std::vector<int32_t> marks(nodes, 0);
    GEOISOL::LayerTable layers;
    layers.resize(0);
    layers.set(1, 0);
    const std::string lin = (dir / "tmp" / "iso.lin").string();
    std::vector<float> bx(n), by(n);
    double stepSeconds = 0.0, passSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        double sum = 0.0;
        for (size_t e = 0; e < n; ++e) sum += std::sqrt(static_cast<double>(vx[e]) * vx[e] + static_cast<double>(vy[e]) * vy[e]);
        benchmark::DoNotOptimize(sum);
        const auto t1 = std::chrono::steady_clock::now();
        GEOISOL::IsoarrowArguments a;
        a.layerFile = lin;
        a.layerSelection = &layers;
        a.xLines = a.yLines = lines;
        a.keys = keys;
        a.geometry = geometry;
        a.nodeValues = values;
        a.nodeRefinements = marks;
        a.nx = a.ny = kCells + 1;
        a.resultName = "h_202007";
        a.vxBuffer = bx;
        a.vyBuffer = by;
        a.arrowColour = 2;
        a.velocityKind = 3;
        a.standardLength = 20.0f;
        a.spacing = 30.0f;
        GEOISOL::ISOARROW(a, status);
        const auto t2 = std::chrono::steady_clock::now();
        if (status != 0) state.SkipWithError("the arrows failed");
        passSeconds += std::chrono::duration<double>(t1 - t0).count();
        stepSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["cells_per_s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()) / stepSeconds);
    state.counters["layer_bytes"] = static_cast<double>(fs::file_size(dir / "tmp" / "iso.arr"));
    state.counters["step_over_pass"] = stepSeconds / passSeconds;
    TLV::resetLineFileWriter();
    MEMCLS(status);
    fs::remove_all(dir);
}
BENCHMARK(BM_FlowArrows)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
