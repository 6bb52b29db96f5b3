// Element parameter assembly of a global grid of 100 layers with one
// magnifier of 3 x 3 x 1 cells per global cell over the middle quarter of
// the plan, at two plan sizes: about 100,000 and about 1,000,000 finite
// volumes. The cells carry conductivities (above the upper limit in a few
// cells), porosities, storage coefficients, leakage factors, initial heads
// with missing values in the top layer of the global grid, ground levels,
// recharge rates and faults. The counters show the time per volume of the
// assembly at both sizes and their ratio, which must stay at or below 1.5
// (time linear in the number of volumes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "build_bench.h"
#include "foundation/base/console.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/pavier_data.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr int32_t kLayers = 100;

// A real cell array of nx x ny x kLayers cells, each value from f(i, j, k).
template <class F>
void cells(const std::string& name, int32_t nx, int32_t ny, F f) {
    std::vector<float> values(static_cast<size_t>(nx) * ny * kLayers);
    size_t p = 0;
    for (int32_t k = 1; k <= kLayers; ++k)
        for (int32_t j = 1; j <= ny; ++j)
            for (int32_t i = 1; i <= nx; ++i) values[p++] = f(i, j, k);
    int32_t index = 0, status = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, nx, ny, kLayers, 0, index, status);
    MEMWTR(index, values, status);
}

// The model of plan size n x n: layers 10 m thick from 0 m up, cells 10 m
// wide.
void model(int32_t n) {
    magnifierModel(n, kLayers);
    resetPavierData();
    const MagnifierRecord& r = MAGNIFIERS.record[1];
    for (const char* grid : {"geo", "lu!"}) {
        const std::string g(grid);
        const int32_t nx = g == "geo" ? n : r.nxlu;
        const bool global = g == "geo";
        cells(g + "z", nx, nx, [](int32_t, int32_t, int32_t k) { return 10.0f * static_cast<float>(k - 1); });
        cells(g + "m", nx, nx, [](int32_t, int32_t, int32_t) { return 10.0f; });
        cells(g + "kf", nx, nx, [](int32_t i, int32_t j, int32_t) {
            return (i * 7 + j) % 97 == 0 ? 0.5f : 1e-5f * static_cast<float>(1 + (i + j) % 5);
        });
        cells(g + "ne", nx, nx, [](int32_t i, int32_t, int32_t) { return i % 2 == 0 ? 0.0f : 0.2f; });
        cells(g + "s0", nx, nx, [](int32_t, int32_t, int32_t k) { return k == kLayers ? 0.2f : 1e-4f; });
        cells(g + "leaka", nx, nx, [](int32_t, int32_t, int32_t) { return 1e-9f; });
        cells(g + "h", nx, nx, [global](int32_t i, int32_t, int32_t k) {
            return global && k == kLayers && i % 3 == 0 ? -1e38f : 995.0f + static_cast<float>(i % 7);
        });
        cells(g + "gel", nx, nx, [](int32_t, int32_t, int32_t k) { return k == kLayers ? 1001.0f : -1e38f; });
        cells(g + "gwn", nx, nx, [](int32_t, int32_t, int32_t k) { return k == kLayers ? 3e-9f : 0.0f; });
        cells(g + "stx", nx, nx, [](int32_t i, int32_t, int32_t) { return i % 10 == 0 ? 0.5f : 1.0f; });
    }
    for (const char* width : {"geodx", "geody"}) {
        int32_t index = 0, status = 0;
        MEMDEF(width, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        MEMWTR(index, std::vector<float>(static_cast<size_t>(n), 10.0f), status);
    }
}

// Builds the model, discretises it and returns the seconds of the element
// parameter assembly and the number of volumes (0 after a failure).
double assemble(int32_t n, int32_t& volumes) {
    bool ok = false;
    const double seconds = afterDiscretisation(
        4096, [&] { model(n); },
        [] {
            int32_t status = 0;
            PAVIER(status);
            return status == 0;
        },
        ok);
    volumes = ok ? DIVIERDATA.nvol : 0;
    return seconds;
}

void BM_ElementParameterAssembly(benchmark::State& state) {
    std::ostringstream sink;
    std::istringstream none;
    CONSOLE::redirect(&none, &sink);
    resetRunSettings();
    RUN.unattended = true;
    timePerVolumeAtTwoSizes(state, assemble);
    CONSOLE::redirect(nullptr, nullptr);
}
BENCHMARK(BM_ElementParameterAssembly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
