// The model shape and the measurement of the build benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "area.h"
#include "geodata.h"
#include "memory.h"
#include "subbld.h"
#include "utilit90.h"

// A global grid of n x n columns and rows and a number of layers, with one
// magnifier of 3 x 3 x 1 cells per global cell over the middle quarter of
// the plan (global columns and rows n/4 + 1 .. n/4 + n/2) and all layers.
inline void magnifierModel(int32_t n, int32_t layers) {
    resetGeodata();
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
