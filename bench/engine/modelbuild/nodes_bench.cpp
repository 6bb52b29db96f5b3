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

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/boundary_counts.h"
#include "build_bench.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/subbld.h"

namespace {

constexpr int32_t kLayers = 10;

// The grid of plan size n x n, its layers 10 m thick, and the boundary
// nodes; returns their number.
int32_t model(int32_t n) {
    layeredMagnifierGrid(n, kLayers);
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

// Places the boundary nodes of the discretised model.
bool place() {
    int32_t status = 0;
    std::vector<int32_t> divizu(static_cast<size_t>(DIVIERDATA.nvol));
    MEMRDI(MEMNR("divizu"), divizu, status);
    std::vector<int32_t> placement(divizu.size());
    if (status == 0) RGVRKL(divizu, placement, status);
    return status == 0;
}

void BM_BoundaryNodePlacement(benchmark::State& state) {
    timePerPlacementAtTwoSizes(state, "nodes", model, place);
}
BENCHMARK(BM_BoundaryNodePlacement)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
