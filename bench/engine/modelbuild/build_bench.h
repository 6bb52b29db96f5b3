// The model shape and the measurement of the build benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/console.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

// A benchmark's quiet console and its work area of 2 GB with the store
// opened over it, for as long as it lives; ok tells whether both opened.
class BenchWorkArea {
  public:
    BenchWorkArea() {
        CONSOLE::redirect(&none_, &sink_);
        RUN.unattended = true;
        int32_t words = 0, status = 0;
        AREAOD(2048, words, status);
        MEMOPN(words, status);
        ok = status == 0;
    }
    ~BenchWorkArea() {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        CONSOLE::redirect(nullptr, nullptr);
    }
    BenchWorkArea(const BenchWorkArea&) = delete;
    BenchWorkArea& operator=(const BenchWorkArea&) = delete;
    bool ok = false;

  private:
    std::ostringstream sink_;
    std::istringstream none_;
};

// The elements of a stored array of 4-byte integers.
inline std::vector<int32_t> storedIntegers(const char* name) {
    const int32_t index = MEMNR(name);
    std::vector<int32_t> values(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()));
    int32_t status = 0;
    MEMRDI(index, values, status);
    return values;
}

// A global grid of n x n columns and rows and a number of layers, with one
// magnifier of 3 x 3 x 1 cells per global cell over the middle quarter of
// the plan (global columns and rows n/4 + 1 .. n/4 + n/2) and all layers.
inline void magnifierModel(int32_t n, int32_t layers) {
    SUBSYSTEM::resetRecords();
    resetDivierData();
    MODEL_SPOOL = ModelSpool{};
    MODEL_SPOOL.m = n;
    MODEL_SPOOL.n = n;
    MODEL_SPOOL.l = layers;
    MagnifierRecord& r = MAGNIFIERS.record[1];
    std::array<int32_t, 1> code{};
    MOVCTI("lu! ", code, 4);
    r.lucode = code[0];
    r.iteil = r.jteil = 3;
    r.kteil = 1;
    r.i1 = r.j1 = n / 4 + 1;
    r.i2 = r.j2 = n / 4 + n / 2;
    r.k1 = 1;
    r.k2 = layers;
    r.nxlu = r.nylu = 3 * (n / 2);
    r.nzlu = layers;
    MAGNIFIERS.count = 1;
}

// The magnifier model of plan size n x n with its cell arrays: every layer
// 10 m thick (layer k from 10 (k - 1) m up) in the global grid and the
// magnifier, every global column and row 10 m wide.
inline void layeredMagnifierGrid(int32_t n, int32_t layers) {
    magnifierModel(n, layers);
    const MagnifierRecord& r = MAGNIFIERS.record[1];
    int32_t index = 0, status = 0;
    for (const char* grid : {"geo", "lu!"}) {
        const std::string g(grid);
        const int32_t nx = g == "geo" ? n : r.nxlu;
        const size_t plan = static_cast<size_t>(nx) * static_cast<size_t>(nx);
        std::vector<float> z(plan * static_cast<size_t>(layers));
        for (size_t p = 0; p < z.size(); ++p) z[p] = 10.0f * static_cast<float>(p / plan);
        MEMDEF(g + "z", MEMORYMOD::kReal, 4, nx, nx, layers, 0, index, status);
        MEMWTR(index, z, status);
        MEMDEF(g + "m", MEMORYMOD::kReal, 4, nx, nx, layers, 0, index, status);
        MEMWTR(index, std::vector<float>(z.size(), 10.0f), status);
    }
    for (const char* width : {"geodx", "geody"}) {
        MEMDEF(width, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        MEMWTR(index, std::vector<float>(static_cast<size_t>(n), 10.0f), status);
    }
}

// Runs a step at the plan sizes 18 (about 100,000 volumes of 100 layers) and
// 58 (about 1,000,000) once per iteration; step(n, volumes) returns its
// seconds and the volumes (0 after a failure). The counters show the time
// per volume at both sizes and their ratio.
template <class Step>
void timePerVolumeAtTwoSizes(benchmark::State& state, Step step) {
    double smallSeconds = 0, largeSeconds = 0;
    int32_t smallVolumes = 0, largeVolumes = 0;
    for (auto _ : state) {
        const double small = step(18, smallVolumes);
        const double large = step(58, largeVolumes);
        if (smallVolumes == 0 || largeVolumes == 0) {
            state.SkipWithError("the step failed");
            return;
        }
        smallSeconds += small;
        largeSeconds += large;
        state.SetIterationTime(small + large);
    }
    const double n = static_cast<double>(state.iterations());
    const double smallPerVolume = 1e9 * smallSeconds / n / smallVolumes;
    const double largePerVolume = 1e9 * largeSeconds / n / largeVolumes;
    state.counters["volumes_small"] = smallVolumes;
    state.counters["volumes_large"] = largeVolumes;
    state.counters["ns_per_volume_small"] = smallPerVolume;
    state.counters["ns_per_volume_large"] = largePerVolume;
    state.counters["ratio"] = largePerVolume / smallPerVolume;
}

// Opens a work area of the megabytes with its store, lets make() put a model
// into it and discretises it; when that succeeds, returns the seconds of
// step() (which tells whether it succeeded in ok). The store and the area
// are given back afterwards.
template <class Make, class Step>
double afterDiscretisation(int32_t megabytes, Make make, Step step, bool& ok) {
    int32_t words = 0, status = 0;
    AREAOD(megabytes, words, status);
    MEMOPN(words, status);
    make();
    DIVIER(status);
    ok = false;
    double seconds = 0.0;
    if (status == 0) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = step();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    MEMCLS(status);
    AREAREL(status);
    return seconds;
}

// Measures a placement step at the plan sizes 18 and 58 (about 10,000 and
// 100,000 volumes of 10 layers) once per iteration, with the console
// silenced: make(n) puts the model into a fresh work area and returns the
// number of things to place, the discretisation follows, and step() places
// them (false after a failure). The counters show both numbers at both
// sizes, the time per unit of (volumes + placed) log2 volumes at both sizes
// and their ratio; items names the things placed.
template <class Make, class Step>
void timePerPlacementAtTwoSizes(benchmark::State& state, const std::string& items, Make make, Step step) {
    std::ostringstream sink;
    std::istringstream none;
    CONSOLE::redirect(&none, &sink);
    resetRunSettings();
    RUN.unattended = true;
    double seconds[2] = {0, 0};
    int32_t volumes[2] = {0, 0}, placed[2] = {0, 0};
    const int32_t sizes[2] = {18, 58};
    for (auto _ : state) {
        double total = 0;
        for (int32_t s = 0; s < 2; ++s) {
            bool ok = false;
            const double t = afterDiscretisation(
                1024, [&] { placed[s] = make(sizes[s]); }, step, ok);
            volumes[s] = DIVIERDATA.nvol;
            if (!ok) {
                state.SkipWithError("the step failed");
                std::fputs(sink.str().c_str(), stderr);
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
        const double units = (static_cast<double>(volumes[s]) + static_cast<double>(placed[s])) *
                             std::log2(static_cast<double>(volumes[s]));
        perUnit[s] = 1e9 * seconds[s] / static_cast<double>(state.iterations()) / units;
    }
    state.counters["volumes_small"] = volumes[0];
    state.counters["volumes_large"] = volumes[1];
    state.counters[items + "_small"] = placed[0];
    state.counters[items + "_large"] = placed[1];
    state.counters["ns_per_unit_small"] = perUnit[0];
    state.counters["ns_per_unit_large"] = perUnit[1];
    state.counters["ratio"] = perUnit[1] / perUnit[0];
    CONSOLE::redirect(nullptr, nullptr);
}
