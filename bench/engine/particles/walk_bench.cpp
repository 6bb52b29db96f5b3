// Path lines through the model of the solver benchmark: a block of cubes of
// 10 m with log-normal conductivities over three orders of magnitude, two
// bands a thousand times less conductive and fixed heads of 100 m and 90 m
// at the west and east faces (bench/support/flow_system.h), its heads solved
// by the multigrid solver to 1e-8. Particles start at random points of the
// western tenth of the block and are tracked forward over 30 days.
//
//   velocity_pass_s        one pass of the face velocities (WALKV) over the
//                          model
//   location_s             the location of the start points in their volumes
//   tracking_s             the particle step over the interval (WALKING)
//   particle_steps/s       steps of all particles per second of tracking
//   steps_per_particle     steps each particle took on average
//   tracking_to_velocity_pass  tracking time / face-velocity pass time
//   allocations            heap allocations while the particles moved (the
//                          particle loop allocates nothing: 0)
//
// The default run takes 50 x 50 x 50 volumes and 10,000 particles. The
// requirement's case, 100,000 particles through the 1,000,000 volumes of
// 100 x 100 x 100, runs with VELDRA_BENCH_LARGE=1 in the environment
// (`VELDRA_BENCH_LARGE=1 build/bench/bench/walk_bench`).
//
// BM_ProtectionAreaPoints: the backward tracking of a protection area, the
// points of 10,000 start points near the well end of a strip of 40 x 20
// volumes of 10 m (800 volumes, a uniform flow of 0.11 m a day between
// fixed heads at both ends), over the time list of the default isochrones
// (0 to 30 years in steps of at most 31 days, 357 times). The points reach
// the strip's inflow edge within ten years and rest there for twenty:
//
//   tracking_s             the whole tracking over the 30 years
//   steps_per_particle     steps each point took over them
//   rest_steps_per_particle  steps a point at rest at the edge takes in a
//                          further interval of 31 days (1: one step for
//                          the interval)
//   rest_to_still          that interval's time over the same interval with
//                          every face velocity 0 (every point still), the
//                          bound measured beside it: a point at rest costs
//                          what a still point costs (near 1; a point that
//                          stepped a hundredth of its volume each step at
//                          the velocity it could not follow made it 30)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/solver/amgcl.h"
#include "foundation/store/area.h"
#include "bench/support/flow_system.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "engine/particles/path_lines.h"
#include "bench/support/petsc_start.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "foundation/base/subsystem.h"
#include "engine/particles/walk.h"

#include "bench/support/allocation_counter.h"

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The block's model: geometry, neighbour lists, parameters, the solved heads
// and the flows of the links.
struct Model {
    int32_t nx = 0, ny = 0, nz = 0;
    std::vector<int32_t> divindst, divindex, divizu;
    std::vector<float> zb, m, head, kf, ne, fault, flow;
    std::vector<double> xc, yc;
    std::vector<float> dx, dy;

    PARTICLES::WalkModel walkModel() const {
        return {head, divindst, divindex, divizu, zb, m, PARTICLES::VolumeGeometry{xc, yc, dx, dy}};
    }
};

// The heads of the system, solved by the multigrid solver (ruge_stuben
// coarsening with damped Jacobi, the configuration for large 3-D systems).
std::vector<double> solve(const System& s) {
    const size_t n = static_cast<size_t>(s.n);
    std::vector<std::vector<std::pair<int32_t, double>>> rows(n);
    std::vector<double> diagonal(s.d);
    for (int32_t k = 0; k < s.m; ++k) {
        const int32_t i = s.ind[2 * static_cast<size_t>(k)], j = s.ind[2 * static_cast<size_t>(k) + 1];
        const double c = s.ad[static_cast<size_t>(k)];
        diagonal[static_cast<size_t>(i - 1)] += c;
        diagonal[static_cast<size_t>(j - 1)] += c;
        rows[static_cast<size_t>(i - 1)].push_back({j, -c});
        rows[static_cast<size_t>(j - 1)].push_back({i, -c});
    }
    std::vector<int32_t> starts{1}, columns;
    std::vector<double> values;
    for (size_t r = 0; r < n; ++r) {
        rows[r].push_back({static_cast<int32_t>(r + 1), diagonal[r]});
        std::sort(rows[r].begin(), rows[r].end());
        for (const auto& [c, v] : rows[r]) {
            columns.push_back(c);
            values.push_back(v);
        }
        starts.push_back(static_cast<int32_t>(columns.size()) + 1);
    }
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    AMGCL::AMGCL_PARAMS_SETS(p, "precond.coarsening.type", "ruge_stuben");
    AMGCL::AMGCL_PARAMS_SETS(p, "precond.relax.type", "damped_jacobi");
    AMGCL::AMGCL_PARAMS_SETI(p, "solver.maxiter", 500);
    AMGCL::Solver* solver = AMGCL::AMGCL_SOLVER_CREATE_F(s.n, starts, columns, values, p);
    std::vector<double> x(s.x);
    AMGCL::AMGCL_SOLVER_SOLVE(solver, s.rs, x);
    AMGCL::AMGCL_SOLVER_DESTROY(solver);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
    return x;
}

// The arrays of a model of n cubes of 10 m, ne 0.2 and kf, at the bottom
// 0 with head 0: the caller places them, links them and sets their heads.
void sizeModel(Model& md, size_t n, float kf) {
    md.divindst.assign(8 * n, 0);
    md.divizu.assign(n, 0);
    md.zb.assign(n, 0.0f);
    md.m.assign(n, static_cast<float>(kCell));
    md.head.assign(n, 0.0f);
    md.kf.assign(n, kf);
    md.ne.assign(n, 0.2f);
    md.xc.assign(n, 0.0);
    md.yc.assign(n, 0.0);
    md.dx.assign(n, static_cast<float>(kCell));
    md.dy.assign(n, static_cast<float>(kCell));
}

Model makeModel(int32_t side) {
    Model md;
    md.nx = md.ny = md.nz = side;
    const System s = makeSystem(side, side, side);
    const std::vector<double> k = conductivities(side, side, side);
    const std::vector<double> heads = solve(s);
    const size_t n = static_cast<size_t>(s.n);
    const auto id = [&](int32_t i, int32_t j, int32_t l) { return 1 + i + side * (j + side * l); };
    sizeModel(md, n, 0.0f);
    int32_t flows = 0;
    for (int32_t l = 0; l < side; ++l)
        for (int32_t j = 0; j < side; ++j)
            for (int32_t i = 0; i < side; ++i) {
                const int32_t v = id(i, j, l);
                const size_t w = static_cast<size_t>(v - 1);
                int32_t* rec = &md.divindst[8 * w];
                rec[0] = static_cast<int32_t>(md.divindex.size()) + 1;
                rec[7] = flows + 1;
                const int32_t groups[6] = {i + 1 < side ? id(i + 1, j, l) : 0, j + 1 < side ? id(i, j + 1, l) : 0,
                                           l + 1 < side ? id(i, j, l + 1) : 0, i > 0 ? id(i - 1, j, l) : 0,
                                           j > 0 ? id(i, j - 1, l) : 0,        l > 0 ? id(i, j, l - 1) : 0};
                for (int32_t g = 0; g < 6; ++g) {
                    if (groups[g] == 0) continue;
                    rec[1 + g] = 1;
                    md.divindex.push_back(groups[g]);
                    if (g < 3) {
                        // The flow of the link towards the neighbour (the
                        // system lists its links in the same order).
                        const size_t link = static_cast<size_t>(flows++);
                        md.flow.push_back(static_cast<float>(
                            s.ad[link] * (heads[w] - heads[static_cast<size_t>(groups[g] - 1)])));
                    }
                }
                int32_t key = 0, top = 0, c = i + 1, r = j + 1, layer = side - l;
                INDEXPK(1, key, top, c, r, layer);
                md.divizu[w] = key;
                md.zb[w] = static_cast<float>(-1000.0 + kCell * l);
                md.head[w] = static_cast<float>(heads[w]);
                md.kf[w] = static_cast<float>(k[w]);
                md.xc[w] = kCell * (i + 0.5);
                md.yc[w] = kCell * (j + 0.5);
            }
    md.fault.assign(md.flow.size() + 3 * n, 1.0f);
    return md;
}

// The work area and the store of the tracking, its time tolerance (days)
// and its Courant number.
void openWork(int32_t& status) {
    int32_t words = 0;
    AREAOD(64, words, status);
    MEMOPN(words, status);
    MODEL_TIME.tolerance = 864.0f;
    RUN.control.courant = 0.1f;
}

void pathLines(benchmark::State& state, int32_t side, int32_t particles) {
    startPetsc();
    SUBSYSTEM::resetAll();
    const Model md = makeModel(side);
    const size_t n = md.head.size();
    int32_t status = 0;
    openWork(status);

    std::vector<float> vx(2 * n), vy(2 * n), vz(2 * n);
    std::vector<int32_t> cx(2 * n), cy(2 * n), cz(2 * n);
    const PARTICLES::FaceVelocities faces{vx, vy, vz};
    // Start points in the western tenth of the block.
    const int32_t ncol = 4, ntimes = 3;
    std::vector<double> walpoint(static_cast<size_t>(ncol) * particles * ntimes, 0.0);
    std::mt19937 random(47);
    std::uniform_real_distribution<double> across(1.0, kCell * side - 1.0), west(1.0, kCell * side / 10.0);
    for (int32_t p = 0; p < particles; ++p) {
        double* r = &walpoint[static_cast<size_t>(ncol) * static_cast<size_t>(p)];
        r[1] = west(random);
        r[2] = across(random);
        r[3] = -1000.0 + across(random);
    }
    const float interval = 30.0f * 86400.0f;
    const std::vector<float> waltim = {0.0f, 0.0f, interval, 0.0f, 0.0f, interval};
    std::vector<int32_t> walind(static_cast<size_t>(particles), 0);
    std::vector<double> records(static_cast<size_t>(ncol) * particles);
    std::vector<PARTICLES::PointState> points(static_cast<size_t>(particles));
    const PARTICLES::WalkModel model = md.walkModel();

    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PARTICLES::WALKV(md.kf, md.ne, md.head, {model.geometry, md.zb, md.m, md.divindst, md.divindex},
                         md.fault, md.flow, {}, faces, {cx, cy, cz}, 1.0f, status);
        const auto t1 = std::chrono::steady_clock::now();
        PARTICLE_COUNTS.timeMark = 1;
        PATH_LINES.locatePending = true;
        AREABOPN("walking", status);
        PARTICLES::WALKING(model, faces, {walpoint, waltim, walind, {}}, records, points, ncol, particles,
                           0.0f, 1, ntimes, status);
        const auto t2 = std::chrono::steady_clock::now();
        const int64_t stepsBefore = PATH_LINES.steps, allocationsBefore = g_allocations;
        PARTICLES::WALKING(model, faces, {walpoint, waltim, walind, {}}, records, points, ncol, particles,
                           interval, 2, ntimes, status);
        const auto t3 = std::chrono::steady_clock::now();
        const int64_t steps = PATH_LINES.steps - stepsBefore, allocations = g_allocations - allocationsBefore;
        AREABCLS("walking", status);
        state.SetIterationTime(seconds(t0, t3));
        state.counters["volumes"] = static_cast<double>(n);
        state.counters["particles"] = particles;
        state.counters["velocity_pass_s"] = seconds(t0, t1);
        state.counters["location_s"] = seconds(t1, t2);
        state.counters["tracking_s"] = seconds(t2, t3);
        state.counters["particle_steps/s"] = static_cast<double>(steps) / seconds(t2, t3);
        state.counters["steps_per_particle"] = static_cast<double>(steps) / particles;
        state.counters["tracking_to_velocity_pass"] = seconds(t2, t3) / seconds(t0, t1);
        state.counters["allocations"] = static_cast<double>(allocations);
        state.counters["status"] = status;
    }
    MEMCLS(status);
    AREAREL(status);
}

void BM_PathLines(benchmark::State& state) {
    pathLines(state, 50, 10000);
}
BENCHMARK(BM_PathLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The strip of the protection area: columns x rows volumes of 10 m, one
// layer, kf 1e-4 m/s, heads falling linearly by 1 m from west to east; the
// flows of its links (x+ links only: no flow across y).
Model strip(int32_t columns, int32_t rows) {
    Model md;
    md.nx = columns;
    md.ny = rows;
    md.nz = 1;
    const size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    constexpr double kKf = 1e-4, kDrop = 1.0;
    const double length = kCell * columns;
    const auto id = [&](int32_t i, int32_t j) { return 1 + i + columns * j; };
    sizeModel(md, n, static_cast<float>(kKf));
    int32_t flows = 0;
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            const size_t w = static_cast<size_t>(id(i, j) - 1);
            int32_t* rec = &md.divindst[8 * w];
            rec[0] = static_cast<int32_t>(md.divindex.size()) + 1;
            rec[7] = flows + 1;
            const int32_t groups[6] = {i + 1 < columns ? id(i + 1, j) : 0, j + 1 < rows ? id(i, j + 1) : 0, 0,
                                       i > 0 ? id(i - 1, j) : 0, j > 0 ? id(i, j - 1) : 0, 0};
            for (int32_t g = 0; g < 6; ++g) {
                if (groups[g] == 0) continue;
                rec[1 + g] = 1;
                md.divindex.push_back(groups[g]);
                // Darcy's law over the link: kf A dh / dx, dh = drop dx / length.
                if (g < 3) {
                    md.flow.push_back(g == 0 ? static_cast<float>(kKf * kCell * kCell * kDrop / length) : 0.0f);
                    ++flows;
                }
            }
            int32_t key = 0, top = 0, c = i + 1, r = j + 1, layer = 1;
            INDEXPK(1, key, top, c, r, layer);
            md.divizu[w] = key;
            md.xc[w] = kCell * (i + 0.5);
            md.yc[w] = kCell * (j + 0.5);
            md.head[w] = static_cast<float>(50.0 - kDrop * md.xc[w] / length);
        }
    md.fault.assign(md.flow.size(), 1.0f);
    return md;
}

// The steady time list of protection areas: the start 0 and the default
// isochrones 0, 50 and 100 days, 1, 2, 10 and 30 years, every gap longer
// than 31 days divided into equal parts of about 31 days (two at least).
std::vector<float> protectionTimes() {
    constexpr double kDay = 86400.0, kYear = 365.25 * kDay, kLimit = 31.0 * kDay;
    const double marks[] = {0.0, 0.0, 50 * kDay, 100 * kDay, kYear, 2 * kYear, 10 * kYear, 30 * kYear};
    std::vector<float> times = {0.0f, 0.0f};
    for (size_t j = 2; j < std::size(marks); ++j) {
        const double d = marks[j] - marks[j - 1];
        if (d > kLimit) {
            const double parts = std::max(std::round(d / kLimit), 2.0);
            for (int32_t l = 1; l < static_cast<int32_t>(parts); ++l)
                times.push_back(static_cast<float>(times.back() + d / parts));
        }
        times.push_back(static_cast<float>(marks[j]));
    }
    return times;
}

void BM_ProtectionAreaPoints(benchmark::State& state) {
    SUBSYSTEM::resetAll();
    constexpr int32_t kColumns = 40, kRows = 20, kPoints = 10000;
    const Model md = strip(kColumns, kRows);
    const size_t n = md.head.size();
    int32_t status = 0;
    openWork(status);
    RUN.control.pathMode = 2;

    std::vector<float> vx(2 * n), vy(2 * n), vz(2 * n);
    std::vector<int32_t> cx(2 * n), cy(2 * n), cz(2 * n);
    const PARTICLES::FaceVelocities faces{vx, vy, vz};
    std::vector<float> sx(2 * n, 0.0f), sy(2 * n, 0.0f), sz(2 * n, 0.0f);
    const PARTICLES::FaceVelocities still{sx, sy, sz};
    const PARTICLES::WalkModel model = md.walkModel();
    // Backwards: the face velocities reversed.
    PARTICLES::WALKV(md.kf, md.ne, md.head, {model.geometry, md.zb, md.m, md.divindst, md.divindex}, md.fault,
                     md.flow, {}, faces, {cx, cy, cz}, -1.0f, status);
    const std::vector<float> times = protectionTimes();
    const int32_t ntimes = static_cast<int32_t>(times.size()), ncol = 4;
    std::vector<float> waltim(2 * times.size(), -1e38f);
    std::copy(times.begin(), times.end(), waltim.begin());
    // The points in layer 1 of the eastern 30 m, where the wells would be.
    std::mt19937 random(59);
    std::uniform_real_distribution<double> east(kCell * (kColumns - 3), kCell * kColumns - 1.0),
        across(1.0, kCell * kRows - 1.0);
    std::vector<double> start(static_cast<size_t>(ncol) * kPoints);
    for (int32_t p = 0; p < kPoints; ++p) {
        double* r = &start[static_cast<size_t>(ncol) * static_cast<size_t>(p)];
        r[0] = 1.0;
        r[1] = east(random);
        r[2] = across(random);
        r[3] = -1e38;
    }
    std::vector<double> walpoint(static_cast<size_t>(ncol) * kPoints * static_cast<size_t>(ntimes), 0.0);
    std::vector<int32_t> walind(static_cast<size_t>(kPoints), 0);
    std::vector<double> records(static_cast<size_t>(ncol) * kPoints);
    std::vector<PARTICLES::PointState> points(static_cast<size_t>(kPoints));
    const PARTICLES::WalkArrays arrays{walpoint, waltim, walind, {}};

    for (auto _ : state) {
        std::fill(walpoint.begin(), walpoint.end(), 0.0);
        std::copy(start.begin(), start.end(), walpoint.begin());
        std::fill(walind.begin(), walind.end(), 0);
        PARTICLE_COUNTS.timeMark = 1;
        PATH_LINES.locatePending = true;
        AREABOPN("walking", status);
        const int64_t before = PATH_LINES.steps;
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t k = 1; k < ntimes; ++k)
            PARTICLES::WALKING(model, faces, arrays, records, points, ncol, kPoints,
                               times[static_cast<size_t>(k)] - times[static_cast<size_t>(k - 1)], k, ntimes, status);
        const auto t1 = std::chrono::steady_clock::now();
        const int64_t tracked = PATH_LINES.steps - before;
        // A further interval of 31 days for the points at rest, and the
        // same with every point still.
        const float month = 31.0f * 86400.0f;
        PARTICLES::WALKING(model, faces, arrays, records, points, ncol, kPoints, month, ntimes - 1, ntimes, status);
        const auto t2 = std::chrono::steady_clock::now();
        const int64_t resting = PATH_LINES.steps - before - tracked;
        PARTICLES::WALKING(model, still, arrays, records, points, ncol, kPoints, month, ntimes - 1, ntimes, status);
        const auto t3 = std::chrono::steady_clock::now();
        AREABCLS("walking", status);
        state.SetIterationTime(seconds(t0, t1));
        state.counters["volumes"] = static_cast<double>(n);
        state.counters["particles"] = kPoints;
        state.counters["times"] = ntimes;
        state.counters["tracking_s"] = seconds(t0, t1);
        state.counters["steps_per_particle"] = static_cast<double>(tracked) / kPoints;
        state.counters["rest_steps_per_particle"] = static_cast<double>(resting) / kPoints;
        state.counters["rest_to_still"] = seconds(t1, t2) / seconds(t2, t3);
        state.counters["status"] = status;
        if (status != 0) state.SkipWithError("the tracking failed");
    }
    MEMCLS(status);
    AREAREL(status);
}
BENCHMARK(BM_ProtectionAreaPoints)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_PathLinesLarge(benchmark::State& state) {
    pathLines(state, 100, 100000);
}
// The requirement's case: 100,000 particles through 1,000,000 volumes.
[[maybe_unused]] const bool kLarge = [] {
    const char* large = std::getenv("VELDRA_BENCH_LARGE");
    if (large != nullptr && *large != '\0' && *large != '0')
        benchmark::RegisterBenchmark("BM_PathLinesLarge", BM_PathLinesLarge)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace
