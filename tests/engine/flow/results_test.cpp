// Velocities and the step result routines on small discretised models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/flow_state.h"
#include "tests/support/one_cpu.h"
#include "engine/flow/subrun_balances.h"
#include "step_fixture.h"

namespace {

class ResultsTest : public StepFixture {
  protected:
    struct Velocities {
        std::vector<float> vx, vy;
    };
    // Horizontal velocities of the current neighbour structure with the
    // given heads, one kf, ne + ns = 0.25 and fault factors (1 when empty).
    Velocities horizontal(std::vector<double> heads, float kf, std::vector<float> fault = {},
                          std::vector<float> density = {}) {
        const size_t n = heads.size();
        std::vector<float> k(n, kf), ne(n, 0.2f), ns(n, 0.05f), z(n, 0.0f);
        thickness_.assign(n, 5.0f);
        if (fault.empty()) fault.assign(16, 1.0f);
        Velocities v{std::vector<float>(n), std::vector<float>(n)};
        std::vector<float> cx(n), cy(n);
        EXPECT_EQ(velocitiesXY(k, ne, ns, heads, z, fault, density, v.vx, v.vy, cx, cy), 0);
        return v;
    }
    // SOVVXY over the current neighbour structure: its status.
    int32_t velocitiesXY(std::span<const float> kf, std::span<const float> ne, std::span<const float> ns,
                         std::span<const double> heads, std::span<const float> z, std::span<const float> fault,
                         std::span<const float> density, std::span<float> vx, std::span<float> vy,
                         std::span<float> cx, std::span<float> cy) {
        int32_t status = 7;
        SOVVXY({.kf = kf,
                .kfed = {},
                .ne = ne,
                .ns = ns,
                .head = heads,
                .z = z,
                .thickness = thickness_,
                .fault = fault,
                .density = density,
                .divindst = records_,
                .divindex = entries_,
                .vx = vx,
                .vy = vy,
                .xCount = cx,
                .yCount = cy},
               status);
        return status;
    }
    // The volumes' thicknesses: 5 m, below the heads (confined).
    std::vector<float> thickness_;
};

TEST_F(ResultsTest, HorizontalVelocityIsTheMeanOverTheCouplingsOfAVolume) {
    grid(3, 1, 1);
    discretise();
    // Heads 10, 9, 9: one coupling carries the flow, kf / n / dx = 1e-4 /
    // 0.25 / 10 = 4e-5 per metre of head difference.
    auto v = horizontal({10.0, 9.0, 9.0}, 1e-4f);
    EXPECT_FLOAT_EQ(v.vx[0], 4e-5f);
    EXPECT_FLOAT_EQ(v.vx[1], 2e-5f);  // two couplings, one of them without flow
    EXPECT_FLOAT_EQ(v.vx[2], 0.0f);
    EXPECT_FLOAT_EQ(v.vy[0], 0.0f);

    // A fault factor of 0 removes the velocity of its coupling but still
    // counts it in the mean.
    v = horizontal({10.0, 9.0, 8.0}, 1e-4f, {0.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(v.vx[0], 0.0f);
    EXPECT_FLOAT_EQ(v.vx[1], 2e-5f);
    EXPECT_FLOAT_EQ(v.vx[2], 4e-5f);

    // A dry volume (head at its bottom) has no horizontal velocity, and its
    // wet neighbours none through their faces towards it: its head is no
    // level of water (volume 1, whose only coupling it is, once took
    // 10 m x 4e-5 = 4e-4 towards it).
    v = horizontal({10.0, 0.0, 8.0}, 1e-4f);
    EXPECT_FLOAT_EQ(v.vx[1], 0.0f);
    EXPECT_FLOAT_EQ(v.vx[0], 0.0f);
    EXPECT_FLOAT_EQ(v.vx[2], 0.0f);
}

TEST_F(ResultsTest, DensitiesAddTheirTermWithoutTracerMode) {
    grid(2, 1, 1);
    discretise();
    RUN.control.transport.tracer = 0;
    auto v = horizontal({10.0, 9.0}, 1e-4f, {}, {1000.0f, 1025.0f});
    const double L = 1e-4 / 0.25 / 10.0;
    // The densities drive over the pressure heads at the centres, 2.5 m
    // above the bottoms of the 5 m thick volumes.
    const double expected = L * (2025.0 * 1.0 - 25.0 * ((10.0 - 2.5) + (9.0 - 2.5))) / 2000.0;
    EXPECT_NEAR(v.vx[0], expected, 1e-12);
    RUN.control.transport.tracer = 1;
    v = horizontal({10.0, 9.0}, 1e-4f, {}, {1000.0f, 1025.0f});
    EXPECT_FLOAT_EQ(v.vx[0], 4e-5f);
}

TEST_F(ResultsTest, ZeroPorosityOrConductivityGivesNoInfiniteVelocity) {
    grid(2, 1, 1);
    discretise();
    std::vector<float> kf{1e-4f, 0.0f}, ne{0.0f, 0.0f}, ns{0.0f, 0.0f}, z{0.0f, 0.0f}, fault(4, 1.0f);
    std::vector<double> h{10.0, 9.0};
    std::vector<float> vx(2), vy(2), cx(2), cy(2), vz(2), cz(2), area{100.0f, 100.0f}, rat{1.0f};
    int32_t status = velocitiesXY(kf, ne, ns, h, z, fault, {}, vx, vy, cx, cy);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vx, (std::vector<float>{0.0f, 0.0f}));
    SOVVZ(rat, ns, ne, area, records_, entries_, vz, cz, status);
    EXPECT_EQ(vz, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(ResultsTest, VerticalVelocityFromTheFlowsOfTheVerticalCouplings) {
    grid(1, 1, 3);
    discretise();
    // One coupling per vertical neighbour pair: flows 0.5 (1 -> 2) and 1.0
    // (2 -> 3) m3/s over 100 m2 and n = 0.25.
    const std::vector<float> rat{0.5f, 1.0f}, ns(3, 0.05f), ne(3, 0.2f), area(3, 100.0f);
    std::vector<float> vz(3), count(3);
    int32_t status = 7;
    SOVVZ(rat, ns, ne, area, records_, entries_, vz, count, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(vz[0], 0.5f / 100.0f / 0.25f);
    EXPECT_FLOAT_EQ(vz[1], (0.5f + 1.0f) / 100.0f / 2.0f / 0.25f);
    EXPECT_FLOAT_EQ(vz[2], 1.0f / 100.0f / 0.25f);
}

// Over a large model the volumes are shared out in ranges on the cores of
// the process: every velocity, count and mean is that of the same call
// pinned to one CPU, to the last bit, with dry volumes, density terms,
// fault factors and conductivities that vary from volume to volume.
TEST_F(ResultsTest, VelocitiesOnTheCoresAreThoseOfOneCpu) {
    grid(48, 32, 16);
    discretise();
    const size_t n = records_.size() / 8;
    ASSERT_GE(n, size_t{3} * 8192);
    std::vector<float> kf(n), ne(n), ns(n), z(n), density(n), area(n), fault(entries_.size()), rat(entries_.size());
    std::vector<double> heads(n);
    for (size_t v = 0; v < n; ++v) {
        const double s = std::sin(0.37 * static_cast<double>(v));
        kf[v] = static_cast<float>(1e-5 * (2.0 + s));
        ne[v] = 0.15f + 0.1f * static_cast<float>(v % 3);
        ns[v] = v % 11 == 0 ? 0.0f : 0.05f;
        z[v] = static_cast<float>(v % 17 == 0 ? 200.0 : 50.0);  // some volumes dry
        heads[v] = 100.0 + 3.0 * s + 1e-3 * static_cast<double>(v % 101);
        density[v] = static_cast<float>(1000.0 + 5.0 * std::cos(0.11 * static_cast<double>(v)));
        area[v] = 2500.0f + static_cast<float>(v % 7);
    }
    for (size_t k = 0; k < fault.size(); ++k) {
        fault[k] = k % 13 == 0 ? 0.25f : 1.0f;
        rat[k] = static_cast<float>(1e-3 * std::sin(0.05 * static_cast<double>(k)));
    }
    struct Result {
        std::vector<float> vx, vy, cx, cy, vz, cz;
    };
    const auto velocities = [&] {
        // Scratch counts longer than the volumes, filled with what a pass
        // before left there.
        Result r{std::vector<float>(n, 7.0f), std::vector<float>(n, 7.0f), std::vector<float>(n + 5, 7.0f),
                 std::vector<float>(n, 7.0f), std::vector<float>(n, 7.0f), std::vector<float>(n + 5, 7.0f)};
        EXPECT_EQ(velocitiesXY(kf, ne, ns, heads, z, fault, density, r.vx, r.vy, r.cx, r.cy), 0);
        int32_t status = 7;
        SOVVZ(rat, ns, ne, area, records_, entries_, r.vz, r.cz, status);
        EXPECT_EQ(status, 0);
        return r;
    };
    Result alone;
    ASSERT_TRUE(ONECPU::pinned([&] { alone = velocities(); }));
    const Result shared = velocities();
    const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    EXPECT_TRUE(same(shared.vx, alone.vx));
    EXPECT_TRUE(same(shared.vy, alone.vy));
    EXPECT_TRUE(same(shared.cx, alone.cx));
    EXPECT_TRUE(same(shared.cy, alone.cy));
    EXPECT_TRUE(same(shared.vz, alone.vz));
    EXPECT_TRUE(same(shared.cz, alone.cz));
    // The velocities are there: dry volumes none, the others mostly some,
    // and the scratch counts beyond the volumes cleared.
    EXPECT_EQ(alone.vx[17], 0.0f);
    EXPECT_GT(std::count_if(alone.vx.begin(), alone.vx.end(), [](float v) { return v != 0.0f; }), static_cast<long>(n / 2));
    EXPECT_GT(std::count_if(alone.vz.begin(), alone.vz.end(), [](float v) { return v != 0.0f; }), static_cast<long>(n / 2));
    EXPECT_EQ(alone.cx.back(), 0.0f);
    EXPECT_EQ(alone.cz.back(), 0.0f);
    if (ONECPU::cpus() < 2) GTEST_SKIP() << "one CPU: the ranges ran one after the other";
}

TEST_F(ResultsTest, EffectivePorosityOfThreeSubLayers) {
    // Heads at or below the bottom, in sub-layer 2, and above all three.
    const std::vector<float> z{0.0f, 0.0f, 0.0f}, h{0.0f, 2.0f, 10.0f};
    const std::vector<float> p{0.1f, 0.2f, 0.3f, 0.1f, 0.3f, 0.5f, 0.1f, 0.2f, 0.3f};
    const std::vector<float> d{1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 3.0f, 1.0f, 2.0f, 3.0f};
    std::vector<float> ne(3);
    int32_t status = 7;
    SOVNEFF(h, z, p, d, ne, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(ne[0], 0.1f);
    EXPECT_FLOAT_EQ(ne[1], (0.1f + 0.3f) / 2.0f);
    EXPECT_FLOAT_EQ(ne[2], (1.0f * 0.1f + 2.0f * 0.2f + 3.0f * 0.3f) / 6.0f);
}

TEST_F(ResultsTest, HeadStatisticsSkipDryVolumesAndCountTheSamples) {
    std::vector<float> low{5.0f, 5.0f, 0}, high{5.0f, 5.0f, 0}, mean{5.0f, 5.0f, 1.0f};
    std::vector<float> qmean{0.0f, 0.0f, 0.0f};
    const std::vector<float> head{7.0f, -1e38f}, recharge{1e-8f, 2e-8f}, area{100.0f, 50.0f};
    SOVHGW(low, high, mean, head, qmean, recharge, area, true, 2);
    EXPECT_EQ(low, (std::vector<float>{5.0f, 5.0f, 0.0f}));
    EXPECT_EQ(high, (std::vector<float>{7.0f, 5.0f, 0.0f}));
    EXPECT_FLOAT_EQ(mean[0], 6.0f);
    EXPECT_FLOAT_EQ(mean[1], 5.0f);
    EXPECT_FLOAT_EQ(mean[2], 2.0f);
    EXPECT_FLOAT_EQ(qmean[0], 1e-6f);  // the first sample is recharge times area
    EXPECT_FLOAT_EQ(qmean[1], 1e-6f);
    EXPECT_FLOAT_EQ(qmean[2], 1.0f);
}

TEST_F(ResultsTest, NetFlowsAddTheNodeAndLeakageFlowsAtTheirVolumes) {
    fill("sovq", 3, 1.0f);
    std::vector<float> q(3);
    int32_t status = 0;
    SOVQ(q, std::vector<int32_t>{2, 3}, std::vector<int32_t>{1}, std::vector<float>{-0.5f, 0.25f},
         std::vector<float>{2.0f}, 2, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reals("sovq"), (std::vector<float>{3.0f, 0.5f, 1.25f}));
}

// Boundary records of 14 words; word 1 the kind.
std::vector<int32_t> records(std::initializer_list<int32_t> kinds) {
    std::vector<int32_t> r;
    for (int32_t k : kinds) {
        std::vector<int32_t> rec(14, 0);
        rec[0] = k;
        r.insert(r.end(), rec.begin(), rec.end());
    }
    return r;
}
int32_t bits(float value) {
    int32_t w = 0;
    std::memcpy(&w, &value, 4);
    return w;
}
float real(int32_t w) {
    float value = 0.0f;
    std::memcpy(&value, &w, 4);
    return value;
}

TEST_F(ResultsTest, BoundaryRowsMarkEmptyEntriesAndTakeSpecialHeads) {
    // Three nodes (kinds 1, 12, 1), one well, one lake.
    BOUNDARY_COUNTS.ns = 3;
    BOUNDARY_COUNTS.nw = 1;
    BOUNDARY_COUNTS.nl = 1;
    auto rec = records({1, 12, 1, 5, 6});
    rec[14 + 11] = bits(33.5f);
    writeIntegers("georbg", rec, 14, 5);
    writeIntegers("bgvnrb", {0, 0});  // the well and the lake without elements
    writeReals("sovhr", {10.0f, 11.0f, 0.0f, 12.0f, 13.0f});
    writeReals("sovvr", {0.1f, 0.2f, 0.0f, -0.3f, 0.4f});
    writeReals("brvhba", {99.0f, 14.0f});
    writeReals("geoh96", std::vector<float>(10, 0.0f), 5, 2);
    writeReals("geoq96", std::vector<float>(10, 0.0f), 5, 2);
    std::vector<float> a(5), b(5), c(1), d(1), e(5), f(5), g(1);
    int32_t status = 0;
    SOVRST(a, b, c, d, e, f, g, 5, status);
    ASSERT_EQ(status, 0) << output();
    const auto h = reals("geoh96"), q = reals("geoq96");
    EXPECT_EQ(std::vector<float>(h.begin() + 5, h.end()),
              (std::vector<float>{10.0f, 33.5f, -1e38f, 12.0f, 14.0f}));
    EXPECT_EQ(std::vector<float>(q.begin() + 5, q.end()), (std::vector<float>{0.1f, 0.0f, -1e38f, -0.3f, 0.4f}));
    EXPECT_EQ(std::vector<float>(h.begin(), h.begin() + 5), std::vector<float>(5, 0.0f));  // column 1 stays
}

TEST_F(ResultsTest, KindTenNodesCountOutflowsAndFillPoreSpaceFromTheirStock) {
    grid(2, 1, 1);
    discretise();
    BOUNDARY_COUNTS.ns = 2;
    auto rec = records({10, 10});
    rec[7] = bits(100.0f);        // stock of node 1
    rec[14 + 6] = bits(-5.0f);    // outflow sum of node 2
    writeIntegers("georbg", rec, 14, 2);
    fill("pavne", 2, 0.2f);
    CURRENT_INTERVAL.row = 1;
    int32_t status = 0;
    SOVVKUM(std::vector<int32_t>{1, 2}, std::vector<float>{0.02f, -0.001f}, 3600.0, status);
    ASSERT_EQ(status, 0) << output();
    const auto r = ints("georbg");
    EXPECT_NEAR(real(r[7]), 28.0f, 1e-3f);
    // An outflow uses up the volume that may still flow out (word 7).
    EXPECT_NEAR(real(r[14 + 6]), -1.4f, 1e-4f);
    // 72 m3 fill the pore space of volume 1 (10 x 10 x 10 m): ne drops by
    // 0.072; row 1 keeps the volume as porosity reduction.
    EXPECT_NEAR(reals("pavne")[0], 0.2f - 0.072f, 1e-6f);
    EXPECT_FLOAT_EQ(reals("pavne")[1], 0.2f);
    EXPECT_NEAR(WATER_BALANCE.porosityReduction, 72.0, 1e-3);

    // An outflow sum within 1e-5 of 0 is kept as 0, and an empty stock stays
    // empty without touching the porosity.
    rec = ints("georbg");
    rec[14 + 6] = bits(-1e-6f);
    rec[7] = bits(0.0f);
    MEMWTI(MEMNR("georbg"), rec, status);
    SOVVKUM(std::vector<int32_t>{1, 2}, std::vector<float>{0.02f, 1e-7f}, 1.0, status);
    EXPECT_EQ(real(ints("georbg")[14 + 6]), -1e-6f);  // an inflow leaves the outflow sum alone
    SOVVKUM(std::vector<int32_t>{1, 2}, std::vector<float>{0.02f, -1e-7f}, 1.0, status);
    EXPECT_EQ(real(ints("georbg")[14 + 6]), 0.0f);
    EXPECT_NEAR(reals("pavne")[0], 0.2f - 0.072f, 1e-6f);
}

// The water that fills the pores is no longer water that can drain: volume
// 1 (10 x 10 m, 10 m thick, bottom 0 m, ne 0.2) with its water table at 4 m
// takes 72 m3 from the stock, its porosity falls by 0.072 over the whole
// volume, which takes 100 x 0.072 x 4 = 28.8 m3 below the water table, and
// the head falls by the rest, the 43.2 m3 of the pores above it, over ne
// 0.128: 3.375 m, to 0.625 m, where the volume holds 8 m3 that can drain:
// the 80 m3 it held less the 72 m3 that filled pores. Volume 2, saturated
// (head 15 m), keeps its head: the fall of porosity takes all of its 72 m3.
// The balances get the filled water and the part of the step's start water
// (heads 3 m and 12 m) that the fall took.
TEST_F(ResultsTest, FilledPoresTakeTheirWaterFromWhatCanDrain) {
    grid(2, 1, 1);
    discretise();
    BOUNDARY_COUNTS.ns = 2;
    auto rec = records({10, 10});
    rec[7] = bits(100.0f);
    rec[14 + 7] = bits(100.0f);
    writeIntegers("georbg", rec, 14, 2);
    fill("pavne", 2, 0.2f);
    fill("pavs0", 2, 1e-4f);
    writeReals("divz", {0.0f, 0.0f});
    writeReals("divdz", {10.0f, 10.0f});
    writeReals("divdf", {100.0f, 100.0f});
    for (const char* name : {"solh", "solha"}) defineArray(name, MEMORYMOD::kDouble, 8, 2);
    writeDoubles("solh", {4.0, 15.0});
    writeDoubles("solha", {3.0, 12.0});
    writeReals("sovh", {4.0f, 15.0f});
    CURRENT_INTERVAL.row = 2;
    int32_t status = 0;
    SOVVKUM(std::vector<int32_t>{1, 2}, std::vector<float>{0.02f, 0.02f}, 3600.0, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NEAR(reals("pavne")[0], 0.128f, 1e-6f);
    EXPECT_NEAR(doubles("solh")[0], 0.625, 1e-5);
    EXPECT_NEAR(reals("sovh")[0], 0.625f, 1e-5f);
    EXPECT_NEAR(storedVolume(doubles("solh")[0], 0.0f, 10.0f, 100.0f, reals("pavne")[0], 1e-4f), 80.0 - 72.0, 1e-3);
    EXPECT_DOUBLE_EQ(doubles("solh")[1], 15.0);
    EXPECT_NEAR(FILLED_PORES.step[0], 72.0, 1e-3);
    EXPECT_NEAR(FILLED_PORES.total[1], 72.0, 1e-3);
    EXPECT_NEAR(FILLED_PORES.atStart[0], 100.0 * 0.072 * 3.0, 1e-3);
    EXPECT_NEAR(FILLED_PORES.atStart[1], 100.0 * 0.072 * 10.0, 1e-3);
    EXPECT_NEAR(WATER_BALANCE.poresFilled, 144.0, 1e-3);
    EXPECT_EQ(WATER_BALANCE.porosityReduction, 0.0) << "row 2";
    FILLED_PORES = FilledPores{};
}

}  // namespace

namespace {

// Short-time compaction around the short-time point: 3 columns of 10 m,
// the point 10 m left of the first centre, heads risen by 2 m since the
// start. The first volume (10 m away) settles at -0.45 kf and 0.015 (ne +
// ns) per 1800 s; the second lies 20 m away and stays; intervals past
// 1800 s change nothing.
TEST_F(ResultsTest, ShortTimeCompactionSettlesTheVolumesNearThePoint) {
    grid(3, 1, 1);
    discretise();
    const size_t n = 3;
    fill("sovha", n, 10.0f);
    FLOW_STATE.changePosition = {DIVIERDATA.xfv[0] - 10.0, DIVIERDATA.yfv[0]};
    std::vector<float> scratch(n), sovh(n, 12.0f), kf(n, 1e-4f), ne(n, 0.2f), ns(n, 0.05f), s0(n, 1e-4f),
        area(n, 100.0f), dz(n, 20.0f), z(n, 0.0f), ground(n, 0.0f), dkf(n, 1.0f), dnw(n, 1.0f);
    // A volume without pore space loses none (and gets no undefined value).
    ne[2] = ns[2] = 0.0f;
    auto compaction = [&](float t1, float t2) {
        CURRENT_INTERVAL.t1 = t1;
        CURRENT_INTERVAL.t2 = t2;
        int32_t status = 7;
        SOVVERD({.scratch = scratch,
                 .sovh = sovh,
                 .kf = kf,
                 .ne = ne,
                 .ns = ns,
                 .s0 = s0,
                 .area = area,
                 .dz = dz,
                 .z = z,
                 .ground = ground,
                 .divindst = records_,
                 .divindex = entries_,
                 .dkf = dkf,
                 .dnw = dnw},
                status);
        EXPECT_EQ(status, 0) << output();
    };
    compaction(0.0f, 900.0f);
    EXPECT_FLOAT_EQ(dkf[0], -0.45e-4f);
    EXPECT_FLOAT_EQ(dnw[0], 0.015f * 0.25f);
    EXPECT_FLOAT_EQ(dkf[1], 0.0f);
    // Half of 1800 s: kf 1e-4 - 0.5 x 0.45e-4, ne and ns lose their shares of
    // 0.5 x 0.00375, the thickness shrinks with the total porosity.
    EXPECT_FLOAT_EQ(kf[0], 0.775e-4f);
    EXPECT_FLOAT_EQ(ne[0], 0.2f - 0.0015f);
    EXPECT_FLOAT_EQ(ns[0], 0.05f - 0.000375f);
    EXPECT_FLOAT_EQ(dz[0], 20.0f * 0.248125f / 0.25f);
    EXPECT_FLOAT_EQ(ground[0], dz[0]);
    EXPECT_FLOAT_EQ(kf[1], 1e-4f);
    EXPECT_FLOAT_EQ(dz[1], 20.0f);
    // The reference heads stay those of the first call.
    EXPECT_EQ(reals("sovhvsp"), std::vector<float>(n, 10.0f));

    // A volume that is marked from outside and has no pore space keeps it.
    dkf[2] = -1e-5f;
    compaction(900.0f, 1800.0f);
    EXPECT_FLOAT_EQ(kf[0], 0.55e-4f);
    EXPECT_FLOAT_EQ(ne[2], 0.0f);
    EXPECT_FLOAT_EQ(ns[2], 0.0f);
    EXPECT_FLOAT_EQ(dz[2], 20.0f);

    const std::vector<float> before = kf;
    compaction(1800.0f, 2700.0f);
    EXPECT_EQ(kf, before);
}

}  // namespace
