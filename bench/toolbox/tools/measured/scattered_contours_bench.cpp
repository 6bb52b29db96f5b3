// Contouring of 100,000 scattered points: the points of a grid of 317 x 317
// moved at random by up to a third of their spacing, triangulated along the
// grid (200,000 triangles) with their neighbour table, the values a hill
// with waves on it. Measured: 20 levels of contour lines traced through the
// neighbours, the same cut triangle by triangle and joined, four bands of
// iso-solids and of iso-areas. The counters show the triangles handled per
// second (per level or band).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/tools/measured/isoaggr.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isolin3.h"
#include "tests/support/scattered_grid.h"
#include "bench/support/toolbox_session.h"

namespace {

// The grid is built on the first call only and then shared by all four benchmarks. Callers fetch
// it before their timing loop, so its construction is not measured. With 316 cells of 10 the area
// is 3160 wide, which puts the top of the hill at its middle, 1580.
const ScatteredGrid& scattered() {
    static const ScatteredGrid s(316, 10.0, [](double px, double py) {
        const double r = std::hypot(px - 1580.0, py - 1580.0);
        // The waves add at most 2 either way: the middle lies near 100 and the middle of a side
        // near 100 - 1580 / 40 = 60.5, so the contour levels and bands chosen below do cross the
        // surface.
        return 100.0 - r / 40.0 + 2.0 * std::sin(px / 150.0) * std::cos(py / 130.0);
    }, 0.0, 0.0, 10.0 / 3.0);
    return s;
}

// The process number keeps runs at the same time from writing to one file.
std::string scratchFile(const char* extension) {
    return (std::filesystem::temp_directory_path() /
            ("scattered_bench_" + std::to_string(::getpid()) + extension))
        .string();
}

void closeWriter() {
    int32_t pen = 0, status = 0;
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
}

// From 62 for k = 0 to 62 + 2 * 19 = 100 for k = 19.
std::vector<float> levels() {
    std::vector<float> l;
    for (int32_t k = 0; k < 20; ++k) l.push_back(62.0f + 2.0f * static_cast<float>(k));
    return l;
}

void lines(benchmark::State& state, bool tracing) {
    ToolboxSession session(256);
    const ScatteredGrid& s = scattered();
    // A copy, since the shared grid is const and the table is reset in place after each iteration.
    std::vector<int32_t> neighbours = s.neighbours;
    const std::string file = scratchFile(".lin");
    const std::vector<float> list = levels();
    for (auto _ : state) {
        bool first = true;
        for (float level : list) {
            TLV::TriangleContour c;
            c.file = file;
            c.x = s.x;
            c.y = s.y;
            c.value = s.z;
            c.np = s.np;
            c.triangles = s.t;
            c.neighbours = neighbours;
            c.usable = s.usable;
            c.ntri = s.ntri;
            c.level = level;
            c.colour = 4;
            c.lineCode = 1;
            c.capacity = 200000;
            // The structure is new for each level, so the flag has to travel through the local
            // variable: true for the first level, afterwards whatever the previous call left in
            // it.
            c.firstLevel = first;
            c.levels = list;
            int32_t status = 0;
            if (tracing) TLV::ISOLIN3N(c, status);
            else TLV::ISOLIN3(c, status);
            first = c.firstLevel;
            if (status != 0) state.SkipWithError("construction failed");
        }
        closeWriter();
        // Takes the signs off the entries so that the next iteration starts from a table without
        // negative numbers. This runs once after all 20 levels, not between them, and counts in
        // the measured time.
        for (int32_t& e : neighbours) e = std::abs(e);
    }
    std::filesystem::remove(file);
    // The value is the work of one iteration, about 200,000 triangles times 20 levels = 4 million;
    // the library scales it by the iterations and divides by the time.
    state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(s.ntri) * static_cast<double>(list.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate);
}

void bands(benchmark::State& state, bool areas) {
    ToolboxSession session(512);
    const ScatteredGrid& s = scattered();
    const std::string file = scratchFile(".bls");
    TLV::BandInput in{s.t, s.ntri, s.x, s.y, s.z, s.np, 0.0, 0.0};
    for (auto _ : state) {
        for (int32_t k = 0; k < 4; ++k) {
            int32_t status = 0;
            // Bands start at 60, 70, 80 and 90; the step equals the 10 passed beside the level.
            const float level = 60.0f + 10.0f * static_cast<float>(k);
            if (areas) TLV::ISOAGGR(file, in, level, 10.0f, 3 + k, -10, false, 8, status);
            else TLV::ISOFAD(file, in, level, 10.0f, 3 + k, -10, false, status);
            if (status != 0) state.SkipWithError("construction failed");
        }
        closeWriter();
    }
    // Only after the loop, so the removal is not timed.
    std::filesystem::remove(file);
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(s.ntri) * 4.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LinesTraced(benchmark::State& state) { lines(state, true); }
void BM_LinesJoined(benchmark::State& state) { lines(state, false); }
void BM_IsoSolids(benchmark::State& state) { bands(state, false); }
void BM_IsoAreas(benchmark::State& state) { bands(state, true); }

BENCHMARK(BM_LinesTraced)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LinesJoined)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsoSolids)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsoAreas)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
