// The grid kernels of the transport on small block grids: section flags,
// mean discharges and contact codes, dispersion coefficients, face weights
// and face values, the boundary source terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "tests/support/flushed_denormals.h"
#include "tests/support/transport_grid.h"
#include "engine/transport/transport_kernels.h"

namespace {

using namespace TRANSPORT;
using transporttest::BlockGrid;
using transporttest::blockGrid;

std::vector<Logical> allActive(const BlockGrid& g) {
    return std::vector<Logical>(static_cast<size_t>(g.volumes()), 1);
}

class Kernels : public ::testing::Test {
  protected:
    void SetUp() override { SUBSYSTEM::resetAll(); }
    void TearDown() override { SUBSYSTEM::resetAll(); }
};

// ---------------------------------------------------------------------------
// Face weights.

TEST_F(Kernels, GradientRatioWeightsOfOneCoupling) {
    struct Case {
        const char* what;
        bool outflow;  // TRAFLGP, else TRAFLGM
        double c1, c2, c3;
        float x1, x2, x3;
        double w;
    };
    // Points: 2 upstream at the face, 1 across it, 3 beyond 2.
    const Case cases[] = {
        {"outflow, equal concentrations across the face", true, 1.0, 1.0, 0.5, 0.5f, -0.5f, -1.5f, 0.0},
        {"inflow, equal concentrations across the face", false, 1.0, 1.0, 0.5, -0.5f, 0.5f, 1.5f, 1.0},
        {"outflow, linear profile: central", true, 2.0, 1.0, 0.0, 0.5f, -0.5f, -1.5f, 0.5},
        {"inflow, linear profile: central", false, 2.0, 1.0, 0.0, -0.5f, 0.5f, 1.5f, 0.5},
        {"outflow, flat upstream: upwind", true, 2.0, 1.0, 1.0, 0.5f, -0.5f, -1.5f, 1.0},
        {"outflow from a maximum: upwind", true, 0.0, 1.0, 0.0, 0.5f, -0.5f, -1.5f, 1.0},
        {"inflow from a maximum: upwind", false, 0.0, 1.0, 0.0, -0.5f, 0.5f, 1.5f, 0.0},
        {"outflow, a volume of no width: upwind", true, 2.0, 1.0, 0.0, 0.5f, -0.5f, -0.5f, 1.0},
        {"inflow, a volume of no width: upwind", false, 2.0, 1.0, 0.0, 0.5f, 0.5f, 1.5f, 0.0},
    };
    for (const Case& c : cases) {
        const double w = c.outflow ? TRAFLGP(c.x1, c.x2, c.x3, c.c1, c.c2, c.c3)
                                   : TRAFLGM(c.x1, c.x2, c.x3, c.c1, c.c2, c.c3);
        EXPECT_DOUBLE_EQ(w, c.w) << c.what;
    }
}

TEST_F(Kernels, GradientRatioWeightsAlongARow) {
    // Five volumes in a row, flow towards x+ through every coupling, a
    // linear profile with a maximum at the last volume.
    const BlockGrid g = blockGrid(5, 1, 1, 2.0f, 1.0f, 1.0f);
    const std::vector<float> flow(static_cast<size_t>(g.couplings), 1.0f);
    const std::vector<double> C = {0.0, 1.0, 2.0, 3.0, 2.0};
    std::vector<double> w(static_cast<size_t>(g.couplings), -1.0);
    int32_t status = 0;
    TRAFLKAN(allActive(g), g.divindst, g.divindex, g.widthX, g.widthY, g.divdz, flow, C, w, status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(w[0], 1.0);  // no volume upstream of the first
    EXPECT_DOUBLE_EQ(w[1], 0.5);  // linear: central
    EXPECT_DOUBLE_EQ(w[2], 0.5);
    EXPECT_DOUBLE_EQ(w[3], 1.0);  // towards the maximum: the downstream gradient turns
    // Flow towards x- everywhere: the mirror image.
    const std::vector<float> back(static_cast<size_t>(g.couplings), -1.0f);
    const std::vector<double> D = {2.0, 3.0, 2.0, 1.0, 0.0};
    TRAFLKAN(allActive(g), g.divindst, g.divindex, g.widthX, g.widthY, g.divdz, back, D, w, status);
    EXPECT_DOUBLE_EQ(w[3], 0.0);  // no volume upstream of the last
    EXPECT_DOUBLE_EQ(w[2], 0.5);
    EXPECT_DOUBLE_EQ(w[0], 0.0);
}

TEST_F(Kernels, TheChainTableGivesTheWeightsOfTRAFLKAN) {
    // A 6 x 5 x 3 grid of uneven widths with flows of both signs and an
    // inactive volume: the weights formed from the chain table of the
    // interval equal those of TRAFLKAN for every coupling.
    BlockGrid g = blockGrid(6, 5, 3, 2.0f, 3.0f, 1.5f);
    const size_t N = static_cast<size_t>(g.volumes()), K = static_cast<size_t>(g.couplings);
    for (size_t i = 0; i < N; ++i) {
        g.widthX[i] = 1.0f + static_cast<float>(i % 4);
        g.widthY[i] = 2.0f + static_cast<float>(i % 3);
    }
    std::vector<float> flow(K);
    for (size_t l = 0; l < K; ++l) flow[l] = std::sin(0.7f * static_cast<float>(l)) + (l % 5 == 0 ? 0.0f : 0.3f);
    std::vector<double> C(N);
    for (size_t i = 0; i < N; ++i) C[i] = std::cos(0.9 * static_cast<double>(i)) + (i % 7 == 0 ? 0.0 : 1.0);
    std::vector<Logical> active = allActive(g);
    active[10] = 0;
    std::vector<double> expected(K, -1.0);
    int32_t status = 0;
    TRAFLKAN(active, g.divindst, g.divindex, g.widthX, g.widthY, g.divdz, flow, C, expected, status);
    std::vector<int32_t> beyond(K);
    std::vector<double> distance(K);
    const WeightChain chain{beyond, distance};
    prepareFaceWeights(active, g.divindst, g.divindex, g.widthX, g.widthY, g.divdz, flow, chain);
    for (int32_t j = 1; j <= g.volumes(); ++j) {
        if (active[static_cast<size_t>(j - 1)] == 0) continue;
        forwardCouplings(g.divindst, g.divindex, j, [&](int32_t, int32_t m, int32_t L) {
            const size_t l = static_cast<size_t>(L - 1);
            EXPECT_NEAR(chainWeight(chain, l, flow[l], C.data(), static_cast<size_t>(j - 1), static_cast<size_t>(m - 1)),
                        expected[l], 1e-12)
                << "coupling " << L;
        });
    }
}

TEST_F(Kernels, UpwindWeightsOfEveryCouplingOfAnActiveVolume) {
    // Three volumes in a row and one above the first; the first volume's x+
    // slot is empty (a coupling switched off), so its only coupling is the
    // one to the volume above. Each active volume's own couplings get their
    // weight, none of another volume's.
    BlockGrid g = blockGrid(3, 1, 2, 1.0f, 1.0f, 1.0f);
    g.divindex[static_cast<size_t>(g.divindst[0] - 1)] = -2;
    // The first volume owns one coupling less; the numbering closes up.
    for (int32_t v = 2; v <= g.volumes(); ++v) g.divindst[8 * static_cast<size_t>(v - 1) + 7] -= 1;
    --g.couplings;
    ASSERT_TRUE(neighbourStructureFits(g.divindst, g.divindex, g.volumes(), g.couplings));
    std::vector<float> flow(static_cast<size_t>(g.couplings), -1.0f);
    flow[0] = 2.0f;  // first volume to the volume above
    std::vector<double> w(static_cast<size_t>(g.couplings), -7.0);
    std::vector<Logical> active = allActive(g);
    active[1] = 0;
    int32_t status = 0;
    TRAUPKAN(active, g.divindst, g.divindex, flow, w, status);
    EXPECT_DOUBLE_EQ(w[0], 1.0);
    // The second volume is inactive: its couplings keep what they held.
    const int32_t second = g.divindst[8 + 7];
    EXPECT_DOUBLE_EQ(w[static_cast<size_t>(second - 1)], -7.0);
    const int32_t third = g.divindst[16 + 7];
    EXPECT_DOUBLE_EQ(w[static_cast<size_t>(third - 1)], 0.0);
}

TEST_F(Kernels, NeighbourStructuresThatDoNotFitAreRefused) {
    const BlockGrid g = blockGrid(2, 2, 1, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(neighbourStructureFits(g.divindst, g.divindex, g.volumes(), g.couplings));
    EXPECT_FALSE(neighbourStructureFits(g.divindst, g.divindex, g.volumes(), g.couplings - 1));
    BlockGrid past = g;
    past.divindst[8 * 3 + 1] = 5;  // the last list runs past the entries
    EXPECT_FALSE(neighbourStructureFits(past.divindst, past.divindex, past.volumes(), past.couplings));
    BlockGrid stranger = g;
    stranger.divindex[0] = 9;  // no such volume
    EXPECT_FALSE(neighbourStructureFits(stranger.divindst, stranger.divindex, stranger.volumes(), stranger.couplings));
}

// ---------------------------------------------------------------------------
// Face values.

TEST_F(Kernels, FaceValuesInterpolateBetweenCentres) {
    // A row of three volumes of widths 1, 3 and 1 m.
    BlockGrid g = blockGrid(3, 1, 1, 1.0f, 1.0f, 1.0f);
    g.widthX = {1.0f, 3.0f, 1.0f};
    const std::vector<double> b = {0.0, 4.0, 8.0};
    std::vector<double> f(18, -1.0);
    int32_t status = 0;
    TRAZEKAN(allActive(g), g.divindst, g.divindex, g.divz, g.widthX, g.widthY, g.divdz, b, f, status);
    // Between centres 2 m apart the face lies 0.5 m from the first centre.
    EXPECT_DOUBLE_EQ(f[0], 1.0);        // x+ of volume 1
    EXPECT_DOUBLE_EQ(f[6 + 3], 1.0);    // x- of volume 2
    EXPECT_DOUBLE_EQ(f[6 + 0], 7.0);    // x+ of volume 2
    EXPECT_DOUBLE_EQ(f[3], 0.0);        // x- of volume 1: no neighbour, its own value
    EXPECT_DOUBLE_EQ(f[12 + 0], 8.0);   // x+ of volume 3
    EXPECT_DOUBLE_EQ(f[6 + 1], 4.0);    // y faces of a one-row grid
    EXPECT_DOUBLE_EQ(f[6 + 5], 4.0);    // z- face of a one-layer grid
}

TEST_F(Kernels, AFaceThatNoNeighbourReachesKeepsTheOwnValue) {
    // Two volumes stacked 2 m apart (a gap of more than 0.1 m), and a row
    // whose middle volume is inactive: no value reaches those faces, which
    // keep the volume's own value instead of falling to 0.
    BlockGrid stack = blockGrid(1, 1, 2, 1.0f, 1.0f, 1.0f);
    stack.divz[1] = 3.0f;
    const std::vector<double> b = {5.0, 9.0};
    std::vector<double> f(12, -1.0);
    int32_t status = 0;
    TRAZEKAN(allActive(stack), stack.divindst, stack.divindex, stack.divz, stack.widthX, stack.widthY, stack.divdz, b,
             f, status);
    EXPECT_DOUBLE_EQ(f[2], 5.0);      // z+ of the lower one
    EXPECT_DOUBLE_EQ(f[6 + 5], 9.0);  // z- of the upper one
    stack.divz[1] = 1.05f;            // within 0.1 m: in contact
    TRAZEKAN(allActive(stack), stack.divindst, stack.divindex, stack.divz, stack.widthX, stack.widthY, stack.divdz, b,
             f, status);
    EXPECT_DOUBLE_EQ(f[2], 7.0);
    EXPECT_DOUBLE_EQ(f[6 + 5], 7.0);

    const BlockGrid row = blockGrid(3, 1, 1, 1.0f, 1.0f, 1.0f);
    std::vector<Logical> active = allActive(row);
    active[1] = 0;
    const std::vector<double> c = {1.0, 2.0, 3.0};
    std::vector<double> g(18, -1.0);
    TRAZEKAN(active, row.divindst, row.divindex, row.divz, row.widthX, row.widthY, row.divdz, c, g, status);
    EXPECT_DOUBLE_EQ(g[0], 1.5);       // x+ of the first: interpolated towards the inactive one
    EXPECT_DOUBLE_EQ(g[12 + 3], 3.0);  // x- of the last: nothing came from the inactive one
}

TEST_F(Kernels, AVolumeWithTwoNeighboursOnAFaceTakesTheirMean) {
    // A global volume and two magnifier volumes beside it on its x+ face.
    std::vector<int32_t> divindst = {1, 2, 0, 0, 0, 0, 0, 1,  // volume 1: x+ 2 and 3
                                     3, 0, 0, 0, 1, 0, 0, 3,  // volume 2: x- 1
                                     4, 0, 0, 0, 1, 0, 0, 3};  // volume 3: x- 1
    std::vector<int32_t> divindex = {2, 3, 1, 1};
    const std::vector<float> wx = {2.0f, 1.0f, 1.0f}, wy = {2.0f, 1.0f, 1.0f}, dz = {1.0f, 1.0f, 1.0f},
                             z = {0.0f, 0.0f, 0.0f};
    const std::vector<double> b = {0.0, 3.0, 6.0};
    std::vector<double> f(18, -1.0);
    int32_t status = 0;
    ASSERT_TRUE(neighbourStructureFits(divindst, divindex, 3, 2));
    TRAZEKAN(std::vector<Logical>(3, 1), divindst, divindex, z, wx, wy, dz, b, f, status);
    // The two values interpolated at a third of the way from the narrow
    // volumes, 2 and 4, and their mean 3.
    EXPECT_DOUBLE_EQ(f[0], 3.0);
    EXPECT_DOUBLE_EQ(f[6 + 3], 2.0);
    EXPECT_DOUBLE_EQ(f[12 + 3], 4.0);
}

// ---------------------------------------------------------------------------
// Section and coupling geometry.

TEST_F(Kernels, TheTransportSection) {
    MODEL_SPOOL.m = 4;
    MODEL_SPOOL.n = 1;
    MODEL_SPOOL.l = 1;
    MODEL_SECTION.i1 = 1;
    MODEL_SECTION.i2 = 4;
    MODEL_SECTION.j2 = 1;
    MODEL_SECTION.k2 = 1;
    // Cell keys of columns 1 to 4 of the global grid.
    std::vector<int32_t> keys;
    for (int32_t i = 1; i <= 4; ++i) {
        int32_t key = 0, k = 0, c = i, r = 1, s = 1;
        INDEXPK(1, key, k, c, r, s);
        keys.push_back(key);
    }
    const std::vector<float> thickness = {0.01f, 0.011f, 5.0f, 5.0f};
    // Water at the start and the end of the flow step; the last volume is dry
    // at the end.
    const std::vector<double> water = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0};
    std::vector<Logical> active(4, 7);
    int32_t status = 0;
    TRASEC(keys, active, thickness, water, status);
    EXPECT_EQ(active, (std::vector<Logical>{0, 1, 1, 0}));
    MODEL_SECTION.i1 = 3;  // a window of columns 3 and 4
    TRASEC(keys, active, thickness, water, status);
    EXPECT_EQ(active, (std::vector<Logical>{0, 0, 1, 0}));
}

TEST_F(Kernels, MeanDischargeAndContactCodes) {
    // A row of three volumes over a row of three: the lower row is full, the
    // upper partly saturated, the last upper volume lifted 0.5 m off its
    // partner below.
    BlockGrid g = blockGrid(3, 1, 2, 1.0f, 1.0f, 2.0f);
    g.divz[5] = 2.5f;
    const size_t N = 6;
    const std::vector<float> head = {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f};
    std::vector<float> flow(static_cast<size_t>(g.couplings), 0.0f);
    flow[static_cast<size_t>(g.coupling(1, 0) - 1)] = 2.0f;  // into volume 2 through its x- face
    flow[static_cast<size_t>(g.coupling(2, 0) - 1)] = 2.0f;  // out of it through x+
    flow[static_cast<size_t>(g.coupling(4, 0) - 1)] = 1.0f;  // volume 5 has flow on its x- face only
    std::vector<float> qx(N), qy(N), qz(N), a(N), b(N), c(N), hmz(static_cast<size_t>(g.couplings), -9.0f);
    int32_t status = 0;
    TRAQ({g.divindst, g.divindex, flow, g.divdz, head, g.divz}, qx, qy, qz, a, b, c, hmz, status);
    EXPECT_FLOAT_EQ(qx[1], 2.0f);
    EXPECT_FLOAT_EQ(qx[4], 1.0f);
    EXPECT_FLOAT_EQ(qx[0], 2.0f);
    // Horizontal faces: the mean saturated thickness; vertical couplings:
    // full below (2), out of contact (0).
    EXPECT_FLOAT_EQ(hmz[static_cast<size_t>(g.coupling(1, 0) - 1)], 2.0f);
    EXPECT_FLOAT_EQ(hmz[static_cast<size_t>(g.coupling(4, 0) - 1)], 1.0f);
    EXPECT_FLOAT_EQ(hmz[static_cast<size_t>(g.coupling(1, 2) - 1)], 2.0f);
    EXPECT_FLOAT_EQ(hmz[static_cast<size_t>(g.coupling(3, 2) - 1)], 0.0f);
    // A partly saturated lower volume gives minus its saturated thickness.
    const std::vector<float> low = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f};
    TRAQ({g.divindst, g.divindex, flow, g.divdz, low, g.divz}, qx, qy, qz, a, b, c, hmz, status);
    EXPECT_FLOAT_EQ(hmz[static_cast<size_t>(g.coupling(1, 2) - 1)], -1.5f);
}

// ---------------------------------------------------------------------------
// Dispersion.

TEST_F(Kernels, DispersionCoefficients) {
    const BlockGrid g = blockGrid(2, 2, 2, 10.0f, 10.0f, 5.0f);
    const size_t N = 8, K = static_cast<size_t>(g.couplings);
    const std::vector<float> ne(N, 0.2f), ns(N, 0.05f), alpha(N, 4.0f), hmz(K, 5.0f), vz0;
    std::vector<float> wx(N), wy(N), wz(N), D(3 * K, -1.0f);
    // Flow along x only: the x couplings get alpha |U|, all else 0.
    std::vector<float> flow(K, 0.0f), vx(N, 1e-5f), vy(N, 0.0f);
    for (int32_t v : {1, 3, 5, 7}) flow[static_cast<size_t>(g.coupling(v, 0) - 1)] = 1e-4f * 5.0f * 10.0f;
    RUN.control.transport.transversalFactor = 0.1f;
    RUN.control.transport.verticalFactor = 0.1f;
    int32_t status = 0;
    TRADIS(
        {allActive(g), g.divindst, g.divindex, flow, vx, vy, vz0, ne, ns, {}, alpha, g.widthX, g.widthY, hmz},
        wx, wy, wz, D, status);
    const size_t x1 = static_cast<size_t>(g.coupling(1, 0) - 1), y1 = static_cast<size_t>(g.coupling(1, 1) - 1);
    EXPECT_FLOAT_EQ(D[x1], 4.0f * 1e-4f);
    EXPECT_FLOAT_EQ(D[K + x1], 0.0f);
    EXPECT_FLOAT_EQ(D[2 * K + x1], 0.0f);
    // A y coupling without flow of its own sees the mean x velocity times
    // the porosity across it: only the transverse part on its main term.
    const float S = 1e-5f * 0.25f;
    EXPECT_NEAR(D[K + y1], 4.0f * 0.1f * S, 1e-12f);
    EXPECT_FLOAT_EQ(D[y1], 0.0f);
    // Without "sovvz" a z coupling: rV alpha |V| on its main term.
    std::vector<float> up(K, 0.0f);
    const size_t z1 = static_cast<size_t>(g.coupling(1, 2) - 1);
    up[z1] = 100.0f * 2e-6f;
    std::vector<float> still(N, 0.0f);
    TRADIS({allActive(g),
            g.divindst,
            g.divindex,
            up,
            still,
            still,
            vz0,
            ne,
            ns,
            {},
            alpha,
            g.widthX,
            g.widthY,
            hmz},
           wx, wy, wz, D, status);
    EXPECT_FLOAT_EQ(D[2 * K + z1], 0.1f * 4.0f * 2e-6f);
    EXPECT_FLOAT_EQ(D[z1], 0.0f);
    // rT = 1 makes every off-diagonal coefficient 0; an inactive neighbour
    // or a dry face leaves the coupling without any.
    RUN.control.transport.transversalFactor = 1.0f;
    std::vector<float> both(N, 1e-5f);
    std::vector<Logical> active = allActive(g);
    active[1] = 0;
    std::vector<float> dry = hmz;
    dry[static_cast<size_t>(g.coupling(3, 0) - 1)] = 0.0f;
    TRADIS(
        {active, g.divindst, g.divindex, flow, both, both, both, ne, ns, {}, alpha, g.widthX, g.widthY, dry},
        wx, wy, wz, D, status);
    for (int32_t v = 1; v <= g.volumes(); ++v)
        for (int32_t d = 0; d < 3; ++d) {
            const int32_t L = g.coupling(v, d);
            if (L == 0) continue;
            for (int32_t c = 0; c < 3; ++c) {
                if (c == d) continue;
                EXPECT_FLOAT_EQ(D[static_cast<size_t>(c) * K + static_cast<size_t>(L - 1)], 0.0f) << v << d;
            }
        }
    EXPECT_FLOAT_EQ(D[x1], 0.0f);                                         // to the inactive volume 2
    EXPECT_FLOAT_EQ(D[static_cast<size_t>(g.coupling(3, 0) - 1)], 0.0f);  // through a dry face
    EXPECT_GT(D[static_cast<size_t>(g.coupling(5, 0) - 1)], 0.0f);
}

// The engine runs with single numbers below the smallest normal one
// flushed to zero (veldra's main sets it). A tight aquifer's slow flow
// still gets its dispersion alpha |U| from 1e-20 m/s on, below which there
// is none: at U = 5e-20 m/s (its square, 2.5e-39, no normal single number)
// 4 m x 5e-20 = 2e-19 m2/s along x, and the y coupling beside it the
// transverse part of the porosity's velocity, 0.1 x 4 m x 0.25 x U
// (5e-21 m2/s); at 5e-21 m/s none.
TEST_F(Kernels, DispersionCoefficientsOfATightAquiferWithDenormalsFlushed) {
    const flushed::Denormals flushed;
    const BlockGrid g = blockGrid(2, 2, 2, 10.0f, 10.0f, 5.0f);
    const size_t N = 8, K = static_cast<size_t>(g.couplings);
    const std::vector<float> ne(N, 0.2f), ns(N, 0.05f), alpha(N, 4.0f), hmz(K, 5.0f), vz0, vy(N, 0.0f);
    RUN.control.transport.transversalFactor = 0.1f;
    RUN.control.transport.verticalFactor = 0.1f;
    const size_t x1 = static_cast<size_t>(g.coupling(1, 0) - 1), y1 = static_cast<size_t>(g.coupling(1, 1) - 1);
    for (const double U : {5e-20, 1e-19, 5e-19, 1e-4, 5e-21}) {
        SCOPED_TRACE(U);
        std::vector<float> wx(N), wy(N), wz(N), D(3 * K, -1.0f), flow(K, 0.0f), vx(N, static_cast<float>(U));
        for (int32_t v : {1, 3, 5, 7}) flow[static_cast<size_t>(g.coupling(v, 0) - 1)] = static_cast<float>(U * 50.0);
        int32_t status = 0;
        TRADIS(
            {allActive(g), g.divindst, g.divindex, flow, vx, vy, vz0, ne, ns, {}, alpha, g.widthX, g.widthY, hmz},
            wx, wy, wz, D, status);
        ASSERT_EQ(status, 0);
        const double along = U > 1e-20 ? 4.0 * U : 0.0, S = 0.25 * U, across = S > 1e-20 ? 0.1 * 4.0 * S : 0.0;
        EXPECT_NEAR(D[x1], along, 1e-6 * along);
        EXPECT_NEAR(D[K + y1], across, 1e-6 * across);
        EXPECT_EQ(D[y1], 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Boundary sources.

TEST_F(Kernels, BoundarySourceTerms) {
    // Three volumes; two boundary conditions on volume 1 (flows 1 and 3,
    // balance 2: factor 0.5), one with head and flow 0 on volume 2, one
    // taking 4 out of volume 3; one well of two elements on volume 2 and 3.
    const size_t N = 3;
    RUN.control.transport.tracer = 1;
    const std::vector<float> sovratq = {0.5f, 2.0f, 0.0f, 0.0f,   // volume 1: recharge, boundary conditions
                                        -0.2f, 0.0f, 1.0f, 0.0f,  // volume 2: areal outflow, well
                                        0.0f, -4.0f, 1.0f, 0.0f};  // volume 3
    const std::vector<int32_t> ravinr = {1, 1, 2, 3};
    const std::vector<float> raveig = {10.0f, 20.0f, 99.0f, 5.0f};  // one component
    const std::vector<float> sovhr = {1.0f, 1.0f, 0.0f, 1.0f, 2.0f};
    const std::vector<float> sovvr = {1.0f, 3.0f, 0.0f, -4.0f, 2.0f};
    const std::vector<int32_t> bgvnrb = {2}, bgvinl = {2, 3};
    const std::vector<float> sovvrl = {1.0f, 1.0f}, brveig = {7.0f};
    const std::vector<float> recharge = {2.0f};
    SourceCounts counts;
    counts.nb = 4;
    counts.nw = 1;
    counts.ravRows = 4;
    counts.brvRows = 1;
    std::vector<double> tramas(N, -1.0), travol(N, -1.0);
    std::vector<float> scale(3 * N);
    int32_t status = 0;
    TRARND({raveig, brveig, {}, ravinr, bgvinl, bgvnrb, sovhr, sovvr, sovvrl, sovratq, recharge}, counts, 1,
           tramas, travol, scale, status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(tramas[0], 0.5 * 2.0 + 0.5 * 1.0 * 10.0 + 0.5 * 3.0 * 20.0);
    EXPECT_DOUBLE_EQ(travol[1], static_cast<double>(-0.2f));
    EXPECT_DOUBLE_EQ(tramas[1], 1.0 * 7.0);  // the well element; the silent condition adds nothing
    EXPECT_DOUBLE_EQ(travol[2], -4.0);
    EXPECT_DOUBLE_EQ(tramas[2], 1.0 * 7.0);
    // With density the recharge brings its concentration alone, as in a
    // tracer run: the water's own 1000 kg/m3 are no mass of a component
    // (0.5 m3/s of it booked 500 kg/s into component 1 of every recharged
    // volume); a table of areal concentrations replaces it.
    RUN.control.transport.tracer = 0;
    TRARND({raveig, brveig, {}, ravinr, bgvinl, bgvnrb, sovhr, sovvr, sovvrl, sovratq, recharge}, counts, 1,
           tramas, travol, scale, status);
    EXPECT_DOUBLE_EQ(tramas[0], 0.5 * 2.0 + 0.5 * 1.0 * 10.0 + 0.5 * 3.0 * 20.0);
    const std::vector<float> pavgwe = {3.0f, 3.0f, 3.0f};
    counts.gweRows = 1;
    TRARND({raveig, brveig, pavgwe, ravinr, bgvinl, bgvnrb, sovhr, sovvr, sovvrl, sovratq, recharge}, counts,
           1, tramas, travol, scale, status);
    EXPECT_DOUBLE_EQ(tramas[0], 1.5 + 5.0 + 30.0);
    // With the geochemistry table coupling the last component of a source
    // without it still carries 1e-7 of it.
    RUN.control.transport.tracer = 1;
    RUN.control.transport.phreeqcTable = true;
    const std::vector<float> none = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::vector<float> zero = {0.0f};
    TRARND({none, zero, {}, ravinr, bgvinl, bgvnrb, sovhr, sovvr, sovvrl, sovratq, zero}, counts, 1, tramas,
           travol, scale, status);
    EXPECT_DOUBLE_EQ(tramas[0], 0.5 * 1e-7 + 2.0 * 1e-7);
}

}  // namespace

// The summed concentration of the geochemistry table coupling, by hand for
// two volumes and two components, in a molar and a mass unit, with and
// without the hydrogen-ion value as the last component. Molar masses 40.08
// (calcium) and 35.45 g/mol (chloride).
namespace {

TEST(SummedConcentration, MolarMassesWeighTheComponentsInTheMolarUnits) {
    const std::vector<double> c = {0.002, 0.004,     // component 1 in volumes 1 and 2
                                   1e-7, 3.2e-8};    // component 2
    const std::vector<float> masses = {40.08f, 35.45f};
    struct Case {
        int32_t unit;
        bool pH;
        double s1, s2;
    };
    const double m1 = static_cast<double>(40.08f), m2 = static_cast<double>(35.45f);
    for (const Case k : {
             // mmol/l, the second component the hydrogen ion: 1000 c2 + 40.08 1000 c1.
             Case{5, true, 1000.0 * 1e-7 + m1 * 1000.0 * 0.002, 1000.0 * 3.2e-8 + m1 * 1000.0 * 0.004},
             // mol/l, two elements: 40.08 1000 c1 + 35.45 1000 c2.
             Case{6, false, m1 * 1000.0 * 0.002 + m2 * 1000.0 * 1e-7, m1 * 1000.0 * 0.004 + m2 * 1000.0 * 3.2e-8},
             // mg/l: the plain sum, with or without the hydrogen ion.
             Case{3, true, 0.002 + 1e-7, 0.004 + 3.2e-8},
             Case{1, false, 0.002 + 1e-7, 0.004 + 3.2e-8},
         }) {
        SCOPED_TRACE(std::to_string(k.unit) + (k.pH ? " with pH" : ""));
        std::vector<double> S(2, -1.0);
        summedConcentration(c, 2, 2, k.unit, k.pH, masses, S);
        EXPECT_NEAR(S[0], k.s1, 1e-12 * std::fabs(k.s1));
        EXPECT_NEAR(S[1], k.s2, 1e-12 * std::fabs(k.s2));
    }
    // By the numbers: 0.002 mmol/l of calcium are 80.16 (mass units x 1000).
    std::vector<double> S(2);
    summedConcentration(c, 2, 2, 5, true, masses, S);
    EXPECT_NEAR(S[0], 80.16 + 1e-4, 1e-5);
}

}  // namespace
