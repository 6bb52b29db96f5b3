// The random walk's particle movement through a block of side^3 cubes of
// 10 m with a uniform pore velocity of 1 m/d along x and a dispersivity of
// 5 m (or the one given), the particles at random points of the block,
// moved over one interval of 10 days in one sub-step (RWALKING with its
// creation and removal pass, its decay and concentration passes over the
// volumes). With changing set, the water speeds up along x across every
// volume (from 1 to 1.5 m/d over the block) and crosses the rows at a
// tenth of that, rising from one row to the next, so that every move takes
// the drift of a dispersion that changes in the volume and steps at its
// faces.
//
//   moving_s          the movement of the interval
//   particle_moves/s  moves of all particles per second of moving
//   moves_per_particle
//   allocations       heap allocations while the particles moved (the
//                     particle loop allocates nothing: 0)
//   ratio             with changing: the time of a move over that of a
//                     move of the uniform block measured in the same run
//                     (uniform_move_us, move_us)
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/particles/random_walk.h"
#include "engine/particles/rwalk.h"
#include "foundation/base/subsystem.h"

#include "allocation_counter.h"

namespace rwalkbench {

// What one movement of the interval took.
struct Measured {
    double seconds = 0.0;
    int64_t moves = 0, allocations = 0;
    int32_t count = 0, status = 0;
    size_t volumes = 0;
};

// Sets the block up and moves its particles over the interval once.
inline Measured measure(int32_t side, int32_t particles, float aL, bool changing) {
    int32_t status = 0;
    const double cell = 10.0;
    const size_t n = static_cast<size_t>(side) * side * side;
    std::vector<int32_t> divindst(8 * n, 0), divindex;
    divindex.reserve(6 * n);
    std::vector<float> zb(n), m(n, static_cast<float>(cell)), dx(n, static_cast<float>(cell)), dy(n, static_cast<float>(cell));
    std::vector<double> xc(n), yc(n);
    const auto id = [&](int32_t i, int32_t j, int32_t l) { return 1 + i + side * (j + side * l); };
    for (int32_t l = 0; l < side; ++l)
        for (int32_t j = 0; j < side; ++j)
            for (int32_t i = 0; i < side; ++i) {
                const size_t w = static_cast<size_t>(id(i, j, l) - 1);
                int32_t* rec = &divindst[8 * w];
                rec[0] = static_cast<int32_t>(divindex.size()) + 1;
                const int32_t groups[6] = {i + 1 < side ? id(i + 1, j, l) : 0, j + 1 < side ? id(i, j + 1, l) : 0,
                                           l + 1 < side ? id(i, j, l + 1) : 0, i > 0 ? id(i - 1, j, l) : 0,
                                           j > 0 ? id(i, j - 1, l) : 0,        l > 0 ? id(i, j, l - 1) : 0};
                for (int32_t g = 0; g < 6; ++g) {
                    if (groups[g] == 0) continue;
                    rec[1 + g] = 1;
                    divindex.push_back(groups[g]);
                }
                zb[w] = static_cast<float>(cell * l);
                xc[w] = cell * (i + 0.5);
                yc[w] = cell * (j + 0.5);
            }
    std::vector<float> fx(2 * n, static_cast<float>(0.1 / 86400.0)), fy(2 * n, 0.0f), fz(2 * n, 0.0f);
    if (changing)
        for (size_t w = 0; w < n; ++w) {
            const double i = static_cast<double>(w % static_cast<size_t>(side)), j = static_cast<double>(w / side % side);
            for (int32_t face = 0; face < 2; ++face) {
                fx[2 * w + face] = static_cast<float>(0.1 / 86400.0 * (1.0 + 0.5 * (i + face) / side));
                fy[2 * w + face] = static_cast<float>(0.01 / 86400.0 * (1.0 + 0.5 * (j + face) / side));
            }
        }
    const PARTICLES::VolumeGrid grid{{xc, yc, dx, dy}, zb, m, divindst, divindex};
    std::vector<float> retardation(n, 1.0f), dispersivity(n, aL), smin(3 * n, static_cast<float>(cell)),
        head(n, static_cast<float>(cell * side + 10.0)), inflow(n, 0.0f), outflow(n, 0.0f);
    std::vector<double> water(n, cell * cell * cell * 0.25), pending(n), outMass(n), concentration(n);
    std::vector<int32_t> counts(n, 0), list(static_cast<size_t>(particles) + n + 1);
    std::vector<float> words10(static_cast<size_t>(PARTICLES::kParticleWords) * particles);
    const PARTICLES::ParticleList store{words10};
    std::mt19937 random(47);
    std::uniform_real_distribution<double> across(0.0, cell * side);
    for (int32_t p = 0; p < particles; ++p) {
        const size_t k = static_cast<size_t>(p);
        const double x = across(random), y = across(random), z = across(random);
        const int32_t v = id(std::min(static_cast<int32_t>(x / cell), side - 1), std::min(static_cast<int32_t>(y / cell), side - 1),
                             std::min(static_cast<int32_t>(z / cell), side - 1));
        store.setVolume(k, v);
        store.setOrigin(k, v);
        store.setX(k, x);
        store.setY(k, y);
        store.setZ(k, z);
        store.setPath(k, 0.0f);
        store.setAge(k, 0.0f);
        ++counts[static_cast<size_t>(v - 1)];
    }
    PARTICLES::MoveInputs in;
    in.retardation = retardation;
    in.dispersivity = dispersivity;
    in.smin = smin;
    in.head = head;
    in.water = water;
    in.faces = {fx, fy, fz};
    in.inflow = inflow;
    in.outflow = outflow;
    const PARTICLES::MoveWork work{counts, list, pending, outMass, concentration};
    PARTICLES::MoveSettings settings;
    settings.substeps = 1;
    settings.length = 10.0f * 86400.0f;
    settings.capacity = particles;
    TRANSPORT::Accumulators balance;
    int32_t count = particles;
    double mass = 1.0;
    const int64_t movesBefore = RANDOM_WALK.moves, allocationsBefore = g_allocations;
    const auto t0 = std::chrono::steady_clock::now();
    PARTICLES::RWALKING(grid, in, store, count, mass, work, {}, settings, balance, status);
    const auto t1 = std::chrono::steady_clock::now();
    Measured r;
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    r.moves = RANDOM_WALK.moves - movesBefore;
    r.allocations = g_allocations - allocationsBefore;
    r.count = count;
    r.status = status;
    r.volumes = n;
    return r;
}

inline void run(benchmark::State& state, int32_t side, int32_t particles, float aL = 5.0f, bool changing = false) {
    SUBSYSTEM::resetAll();
    int32_t words = 0, status = 0;
    AREAOD(64, words, status);
    MEMOPN(words, status);
    for (auto _ : state) {
        const Measured r = measure(side, particles, aL, changing);
        const double s = r.seconds;
        state.SetIterationTime(s);
        state.counters["volumes"] = static_cast<double>(r.volumes);
        state.counters["particles"] = r.count;
        state.counters["moving_s"] = s;
        state.counters["particle_moves/s"] = static_cast<double>(r.moves) / s;
        state.counters["moves_per_particle"] = static_cast<double>(r.moves) / particles;
        state.counters["allocations"] = static_cast<double>(r.allocations);
        state.counters["status"] = r.status;
        if (changing) {
            // The bound: the uniform block's moves, which take no drift.
            const Measured uniform = measure(side, particles, aL, false);
            const double bound = uniform.seconds / static_cast<double>(std::max<int64_t>(uniform.moves, 1));
            state.counters["uniform_move_us"] = 1e6 * bound;
            state.counters["move_us"] = 1e6 * s / static_cast<double>(std::max<int64_t>(r.moves, 1));
            state.counters["ratio"] = s / static_cast<double>(std::max<int64_t>(r.moves, 1)) / bound;
        }
    }
    MEMCLS(status);
    AREAREL(status);
}

}  // namespace rwalkbench
