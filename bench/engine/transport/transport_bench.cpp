// One transport interval of one component on the model of the solver
// benchmark, 100 x 100 x 100 volumes of 10 m cubes, with a uniform flow
// along x and dispersion on: the sub-step loop with every sub-step's face
// weights, explicit update, change criteria and stability bound. It takes
// about two seconds.
//
//   ns_per_volume_substep  the time of the interval per volume and pass of
//                          the sub-step loop (repeated passes included)
//   plain_ns               the same for a plain loop that reads and writes
//                          the arrays of a sub-step once each: the memory
//                          bound of a sub-step
//   ratio                  their ratio, which must stay below 3
//   substeps               passes of the sub-step loop
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "tests/support/transport_grid.h"
#include "engine/transport/transport_kernels.h"
#include "engine/transport/transport_state.h"

namespace {

using namespace TRANSPORT;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The model of one transport interval and the work of the sub-step loop.
struct Model {
    transporttest::BlockGrid g;
    size_t N = 0, K = 0;
    std::vector<float> sovrat, trahmz, tradis, qx, qy, qz, ne, ns, alpha, sovh, stagnant, total, newRet, pairs,
        rates, conductance;
    std::vector<double> sovvols, traeigs, tramas, travol, weights, faces, newC, workA, workB, backup, summed,
        dispersion, diffusion, distance;
    std::vector<uint8_t> codes, selected, direction;
    std::vector<int32_t> combination, beyond, owner, neighbour;
    std::vector<float> bounds;

    explicit Model(int32_t layers) : g(transporttest::blockGrid(100, 100, layers, 10.0f, 10.0f, 10.0f)) {
        N = static_cast<size_t>(g.volumes());
        K = static_cast<size_t>(g.couplings);
        // 1 m/d through 10 m x 10 m faces at a porosity of 0.25.
        const float Q = 100.0f * 0.25f / 86400.0f;
        sovrat.assign(K, 0.0f);
        tramas.assign(N, 0.0);
        travol.assign(N, 0.0);
        for (int32_t k = 1; k <= g.l; ++k)
            for (int32_t j = 1; j <= g.n; ++j) {
                for (int32_t i = 1; i < g.m; ++i) sovrat[static_cast<size_t>(g.coupling(g.volume(i, j, k), 0) - 1)] = Q;
                tramas[static_cast<size_t>(g.volume(1, j, k) - 1)] = static_cast<double>(Q);
                travol[static_cast<size_t>(g.volume(g.m, j, k) - 1)] = -static_cast<double>(Q);
            }
        sovh.assign(N, 1e4f);
        qx.resize(N), qy.resize(N), qz.resize(N), trahmz.resize(K);
        std::vector<float> wx(N), wy(N), wz(N);
        int32_t status = 0;
        TRAQ({g.divindst, g.divindex, sovrat, g.divdz, sovh, g.divz}, qx, qy, qz, wx, wy, wz, trahmz, status);
        ne.assign(N, 0.2f);
        ns.assign(N, 0.05f);
        alpha.assign(N, 5.0f);
        std::vector<float> vx(N);
        for (size_t i = 0; i < N; ++i) vx[i] = qx[i] / (100.0f * 0.2f);
        tradis.assign(3 * K, 0.0f);
        const std::vector<Logical> active(N, 1);
        RUN.control.transport.transversalFactor = 0.1f;
        RUN.control.transport.verticalFactor = 0.1f;
        TRADIS({active,
                g.divindst,
                g.divindex,
                sovrat,
                vx,
                std::vector<float>(N, 0.0f),
                {},
                ne,
                ns,
                {},
                alpha,
                g.widthX,
                g.widthY,
                trahmz},
               wx, wy, wz, tradis, status);
        sovvols.assign(2 * N, 0.0);
        traeigs.assign(N, 0.0);
        stagnant.resize(N), total.resize(N), newRet.resize(N), pairs.resize(2 * N), rates.resize(N),
            conductance.resize(N);
        weights.resize(K), faces.resize(6 * N), newC.resize(N), workA.resize(N), workB.resize(N),
            backup.resize(2 * N);
        codes.resize(N), selected.resize(N), combination.resize(2 * N), bounds.resize(N);
        owner.resize(K), neighbour.resize(K), direction.resize(K), dispersion.resize(K), diffusion.resize(K),
            beyond.resize(K), distance.resize(K);
    }
};

void define(const char* name, int32_t type, int32_t length, int32_t d1, int32_t d2 = 0) {
    int32_t index = 0, status = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
}

// A plain pass over the arrays of a sub-step: every input read once, every
// output written once.
double plainPass(Model& m, std::span<const double> c, std::span<const float> R, std::span<const double> V) {
    const size_t N = m.N, K = m.K;
    double sum = 0.0;
    for (size_t i = 0; i < N; ++i) {
        const int32_t* rec = &m.g.divindst[8 * i];
        const double s = rec[0] + rec[1] + rec[2] + rec[3] + rec[4] + rec[5] + rec[6] + rec[7] + c[i] + R[i] +
                         V[i] + V[N + i] + m.tramas[i] + m.travol[i] + m.g.widthX[i] + m.g.widthY[i] + m.g.divz[i] +
                         m.g.divdz[i] + m.qx[i] + m.total[i] + m.stagnant[i] + m.alpha[i] + m.pairs[2 * i];
        m.newC[i] = s;
        m.workA[i] = s;
        m.workB[i] = s;
        m.newRet[i] = static_cast<float>(s);
        m.rates[i] = static_cast<float>(s);
        for (size_t f = 0; f < 6; ++f) m.faces[6 * i + f] = s;
        m.selected[i] = static_cast<uint8_t>(s > 0.0);
        sum += s;
    }
    for (size_t L = 0; L < K; ++L)
        m.weights[L] = m.sovrat[L] + m.tradis[L] + m.tradis[K + L] + m.tradis[2 * K + L] + m.trahmz[L];
    for (const int32_t e : m.g.divindex) sum += e;
    return sum;
}

void transportInterval(benchmark::State& state, int32_t layers) {
    SUBSYSTEM::resetAll();
    MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
    Model m(layers);
    const int32_t n = static_cast<int32_t>(m.N);
    int32_t words = 0, status = 0;
    AREAOD(static_cast<int32_t>(64 + m.N * 40 / 1048576), words, status);
    MEMOPN(words, status);
    define(ARR::traeig, MEMORYMOD::kDouble, 8, n, 1);
    define(ARR::traaus, MEMORYMOD::kLogical, 4, n);
    define(ARR::sovvol, MEMORYMOD::kDouble, 8, n, 2);
    define(ARR::traret, MEMORYMOD::kReal, 4, n, 1);
    RUN.control.transport.nrho = 1;
    RUN.control.flowRegime = 1;
    CURRENT_INTERVAL.row = 2;  // a later interval: no initial balance
    // The stability bound of a volume, V R / (Q (1 + 2 alpha / dx) + the
    // transverse dispersion), is about 4.7 days: an interval of ten bounds.
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 47.0f * 86400.0f;
    for (auto _ : state) {
        AREABOPN("transk", status);
        MEMORYMOD::Binding bind(status);
        auto traeig = bind.view<double>(ARR::traeig);
        auto traaus = bind.view<MEMORYMOD::Logical>(ARR::traaus);
        auto sovvol = bind.view<double>(ARR::sovvol);
        auto traret = bind.view<float>(ARR::traret);
        // A front halfway through the grid.
        for (int32_t v = 1; v <= n; ++v) {
            const int32_t i = (v - 1) % m.g.m + 1;
            traeig[static_cast<size_t>(v - 1)] = 0.5 * (1.0 + std::tanh((50.0 - i) / 5.0));
        }
        std::fill(traaus.begin(), traaus.end(), 1);
        std::fill(sovvol.begin(), sovvol.end(), 250.0);
        std::fill(traret.begin(), traret.end(), 1.0f);
        StepArrays a;
        a.active = traaus;
        a.divindst = m.g.divindst;
        a.divindex = m.g.divindex;
        a.sovh = m.sovh;
        a.trahmz = m.trahmz;
        a.divz = m.g.divz;
        a.divdz = m.g.divdz;
        a.effectivePorosity = m.ne;
        a.pavns = m.ns;
        a.stagnantPorosity = m.stagnant;
        a.totalPorosity = m.total;
        a.sovvol = sovvol;
        a.sovvols = m.sovvols;
        a.traqx = m.qx;
        a.traqy = m.qy;
        a.traqz = m.qz;
        a.sovrat = m.sovrat;
        a.traret = traret;
        a.newRetardation = m.newRet;
        a.ratePairs = m.pairs;
        a.rates = m.rates;
        a.tradis = m.tradis;
        a.pavldis = m.alpha;
        a.traeig = traeig;
        a.traeigs = m.traeigs;
        a.faces = m.faces;
        a.tramas = m.tramas;
        a.travol = m.travol;
        a.newConcentration = m.newC;
        a.workA = m.workA;
        a.workB = m.workB;
        a.codes = m.codes;
        a.selected = m.selected;
        a.combination = m.combination;
        a.storeBackup = m.backup;
        a.conductance = m.conductance;
        a.bounds = m.bounds;
        a.couplings.owner = m.owner;
        a.couplings.neighbour = m.neighbour;
        a.couplings.direction = m.direction;
        a.couplings.dispersion = m.dispersion;
        a.couplings.diffusion = m.diffusion;
        a.couplings.chain.beyond = m.beyond;
        a.couplings.chain.distance = m.distance;
        a.widthX = m.g.widthX;
        a.widthY = m.g.widthY;
        bool linear = true;
        const auto t0 = std::chrono::steady_clock::now();
        TRANSK(a, linear, status);
        const auto t1 = std::chrono::steady_clock::now();
        const int32_t passes = TRANSPORT_STATE.passes;
        // The plain loop, as many times as there were passes.
        double sink = 0.0;
        for (int32_t p = 0; p < passes; ++p) sink += plainPass(m, traeig, traret, sovvol);
        benchmark::DoNotOptimize(sink);
        const auto t2 = std::chrono::steady_clock::now();
        int32_t closeStatus = 0;
        AREABCLS("transk", closeStatus);
        const double per = seconds(t0, t1) / (static_cast<double>(m.N) * std::max(passes, 1));
        const double plain = seconds(t1, t2) / (static_cast<double>(m.N) * std::max(passes, 1));
        state.SetIterationTime(seconds(t0, t1));
        state.counters["volumes"] = static_cast<double>(m.N);
        state.counters["substeps"] = passes;
        state.counters["ns_per_volume_substep"] = 1e9 * per;
        state.counters["plain_ns"] = 1e9 * plain;
        state.counters["ratio"] = per / plain;
        state.counters["status"] = status;
    }
    MEMCLS(status);
    AREAREL(status);
}

void BM_TransportInterval(benchmark::State& state) {
    transportInterval(state, 100);
}

}  // namespace

BENCHMARK(BM_TransportInterval)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
