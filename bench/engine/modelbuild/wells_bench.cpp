// The wells build. Each layer position of a well finds its finite volume by
// binary search in the sorted cell keys of the volumes, so the build costs
// O(nvol log nvol + nw d1 log nvol) besides the connection list, which is
// linear in the volume connections. Measured on a global grid of 10 layers
// with one magnifier of 3 x 3 x 1 cells per global cell over the middle
// quarter of the plan, at two plan sizes (about 10,000 and 100,000
// volumes), with a vertical well screened over all layers in every global
// cell of the columns left of the magnifier. The counters show the time per
// unit of (nvol + nw d1) log2 nvol at both sizes and their ratio, which must
// stay at or below 1.5; a search that scanned the volumes for every layer
// position would make it grow with the size.
#include <benchmark/benchmark.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/boundary_counts.h"
#include "build_bench.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/wells_waters_data.h"

namespace {

constexpr int32_t kLayers = 10;

void define(const std::string& name, int32_t type, int32_t d1, int32_t d2, int32_t d3, int32_t& index) {
    int32_t status = 0;
    MEMDEF(name, type, 4, d1, d2, d3, 0, index, status);
}

void reals(const std::string& name, int32_t d1, int32_t d2, int32_t d3, const std::vector<float>& values) {
    int32_t index = 0, status = 0;
    define(name, MEMORYMOD::kReal, d1, d2, d3, index);
    MEMWTR(index, values, status);
}

void integers(const std::string& name, int32_t d1, int32_t d2, const std::vector<int32_t>& values) {
    int32_t index = 0, status = 0;
    define(name, MEMORYMOD::kInteger, d1, d2, 0, index);
    MEMWTI(index, values, status);
}

// The grid of plan size n x n, its layers 10 m thick, and the wells; returns
// the number of their layer positions.
int32_t model(int32_t n) {
    layeredMagnifierGrid(n, kLayers);

    // A vertical well in every global cell left of the magnifier, screened
    // 8 m in every layer.
    std::vector<int32_t> keys;
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n / 4; ++i)
            for (int32_t k = 1; k <= kLayers; ++k) {
                int32_t key = 0, magnifier = 0, column = i, row = j, layer = k;
                INDEXPK(1, key, magnifier, column, row, layer);
                keys.push_back(key);
            }
    const int32_t wells = static_cast<int32_t>(keys.size()) / kLayers;
    const size_t positions = keys.size();
    integers("geopin", kLayers, wells, keys);
    reals("geobrb", kLayers, wells, 0, std::vector<float>(positions, 0.2f));
    reals("geobfl", kLayers, wells, 0, std::vector<float>(positions, 8.0f));
    reals("geobkf", kLayers, wells, 0, std::vector<float>(positions, 1e-3f));
    reals("contim", 2, 0, 0, {0.0f, 86400.0f});
    std::string names;
    for (int32_t w = 1; w <= wells; ++w) {
        std::string name = "W" + std::to_string(w);
        name.resize(12, ' ');
        names += name;
    }
    int32_t index = 0, status = 0;
    MEMDEF("georbn", MEMORYMOD::kCharacter, 12, wells, 0, 0, 0, index, status);
    MEMWTC(index, names, status);
    // Given flow 0.001 m3/s as a constant, one well in operation.
    std::vector<int32_t> records(static_cast<size_t>(wells) * 15, 0);
    for (size_t p = 0; p < records.size(); p += 15) {
        records[p] = 5;
        records[p + 1] = 1;
        records[p + 2] = 1;
        records[p + 4] = 1;
        records[p + 5] = std::bit_cast<int32_t>(0.001f);
        records[p + 8] = std::bit_cast<int32_t>(-1e38f);
    }
    integers("georbg", 15, wells, records);
    BOUNDARY_COUNTS = BoundaryCounts{};
    BOUNDARY_COUNTS.nw = wells;
    return wells * kLayers;
}

// The wells build of the discretised model, with an element in every
// layer position.
bool build() {
    int32_t status = 0;
    BGVIER(status);
    return status == 0 && BGVIERDATA.nwe == BOUNDARY_COUNTS.nw * kLayers;
}

void BM_WellsBuild(benchmark::State& state) {
    timePerPlacementAtTwoSizes(state, "positions", model, build);
}
BENCHMARK(BM_WellsBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
