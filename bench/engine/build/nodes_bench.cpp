// Placement of boundary nodes into their finite volumes. Each node's volume
// is found by binary search in the sorted cell keys of the volumes, so the
// placement costs O(nvol log nvol + nbn log nvol). Measured on a global grid
// of 10 layers with one magnifier of 3 x 3 x 1 cells per global cell over
// the middle quarter of the plan, at two plan sizes (about 10,000 and
// 100,000 volumes), with a boundary node in every global cell of the
// columns left of the magnifier. The counters show the time per unit of
// (nvol + nbn) log2 nvol at both sizes and their ratio, which must stay at
// or below 1.5; a search that scanned the volumes for every node would
// make it grow with the size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "area.h"
#include "build_bench.h"
#include "console.h"
#include "geodata.h"
#include "memory.h"
#include "runsettings.h"
#include "subbld.h"

namespace {

constexpr int32_t kLayers = 10;

void reals(const std::string& name, int32_t nx, int32_t ny, float value) {
    int32_t index = 0, status = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, nx, ny, kLayers, 0, index, status);
    MEMWTR(index, std::vector<float>(static_cast<size_t>(nx) * ny * kLayers, value), status);
}

// The grid of plan size n x n, its layers 10 m thick, and the boundary
// nodes; returns their number.
int32_t model(int32_t n) {
    magnifierModel(n, kLayers);
    const MagnifierRecord& r = MAGNIFIERS.record[1];
    for (const char* grid : {"geo", "lu!"}) {
        const std::string g(grid);
        const int32_t nx = g == "geo" ? n : r.nxlu;
        std::vector<float> z(static_cast<size_t>(nx) * nx * kLayers);
        for (size_t p = 0; p < z.size(); ++p)
            z[p] = 10.0f * static_cast<float>(p / (static_cast<size_t>(nx) * nx));
        int32_t index = 0, status = 0;
        MEMDEF(g + "z", MEMORYMOD::kReal, 4, nx, nx, kLayers, 0, index, status);
        MEMWTR(index, z, status);
        reals(g + "m", nx, nx, 10.0f);
    }
    for (const char* width : {"geodx", "geody"}) {
        int32_t index = 0, status = 0;
        MEMDEF(width, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        MEMWTR(index, std::vector<float>(static_cast<size_t>(n), 10.0f), status);
    }
    std::string names;
    for (int32_t k = 1; k <= kLayers; ++k)
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n / 4; ++i) {
                char name[40];
                std::snprintf(name, sizeof name, "BND %3d%3d%2d", i, j, k);
                names.append(name, 12);
            }
    const int32_t nodes = static_cast<int32_t>(names.size() / 12);
    int32_t index = 0, status = 0;
    MEMDEF("georbn", MEMORYMOD::kCharacter, 12, nodes, 0, 0, 0, index, status);
    MEMWTC(index, names, status);
    std::vector<int32_t> records(static_cast<size_t>(nodes) * 14, 0);
    for (size_t p = 0; p < records.size(); p += 14) records[p] = 1;
    MEMDEF("georbg", MEMORYMOD::kInteger, 4, 14, nodes, 0, 0, index, status);
    MEMWTI(index, records, status);
    BOUNDARY_COUNTS.ns = nodes;
    BOUNDARY_COUNTS.maxbc = 1;
    return nodes;
}

// Builds and discretises the model and returns the seconds of the
// placement, the volumes and the nodes (volumes 0 after a failure).
double place(int32_t n, int32_t& volumes, int32_t& nodes) {
    bool ok = false;
    const double seconds = afterDiscretisation(
        1024, [&] { nodes = model(n); },
        [] {
            int32_t status = 0;
            std::vector<int32_t> divizu(static_cast<size_t>(DIVIERDATA.nvol));
            MEMRDI(MEMNR("divizu"), divizu, status);
            std::vector<int32_t> placement(divizu.size());
            if (status == 0) RGVRKL(divizu, placement, status);
            return status == 0;
        },
        ok);
    volumes = ok ? DIVIERDATA.nvol : 0;
    return seconds;
}

void BM_BoundaryNodePlacement(benchmark::State& state) {
    std::ostringstream sink;
    std::istringstream none;
    CONSOLE::redirect(&none, &sink);
    resetRunSettings();
    RUN.unattended = true;
    double seconds[2] = {0, 0};
    int32_t volumes[2] = {0, 0}, nodes[2] = {0, 0};
    const int32_t sizes[2] = {18, 58};
    for (auto _ : state) {
        double total = 0;
        for (int32_t s = 0; s < 2; ++s) {
            const double t = place(sizes[s], volumes[s], nodes[s]);
            if (volumes[s] == 0) {
                state.SkipWithError("the placement failed");
                CONSOLE::redirect(nullptr, nullptr);
                return;
            }
            seconds[s] += t;
            total += t;
        }
        state.SetIterationTime(total);
    }
    double perUnit[2];
    for (int32_t s = 0; s < 2; ++s) {
        const double units =
            (static_cast<double>(volumes[s]) + nodes[s]) * std::log2(static_cast<double>(volumes[s]));
        perUnit[s] = 1e9 * seconds[s] / static_cast<double>(state.iterations()) / units;
    }
    state.counters["volumes_small"] = volumes[0];
    state.counters["volumes_large"] = volumes[1];
    state.counters["nodes_small"] = nodes[0];
    state.counters["nodes_large"] = nodes[1];
    state.counters["ns_per_unit_small"] = perUnit[0];
    state.counters["ns_per_unit_large"] = perUnit[1];
    state.counters["ratio"] = perUnit[1] / perUnit[0];
    CONSOLE::redirect(nullptr, nullptr);
}
BENCHMARK(BM_BoundaryNodePlacement)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
