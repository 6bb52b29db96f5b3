// The diagonal and right-hand side of a solve with the given heads: the
// time division, the copies before any head is imposed, the couplings of a
// given head moved to its neighbours and marked, and the marks restored or
// kept in later calls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow_fixture.h"
#include "tests/support/one_cpu.h"
#include "engine/flow/subrun_flow.h"

namespace {

class GivenHeads : public FlowFixture {
  protected:
    // Three volumes in a row (one layer, 2 rows so the model is not narrow):
    // volumes 1 - 2 - 3 along x in row 1.
    void SetUp() override {
        FlowFixture::SetUp();
        grid(3, 2, 1);
        cellValue("geoh", 0, 5.0f);
    }
    void make(bool withBoundary) {
        std::vector<Condition> c;
        if (withBoundary) c.push_back(condition(1, 1, 5.0f));
        build(c);
        v1 = volumeOf(0, 1, 1, 1);
        v2 = volumeOf(0, 2, 1, 1);
        v3 = volumeOf(0, 3, 1, 1);
        const FlowCounts k = counts();
        n = k.n;
        // Own terms and flows of every node: storage 2 m2, other terms
        // 0.5 m2/s, storage constant 8 m3, flow 1 m3/s, rate 0.1 m3/s2.
        std::vector<double> sovd(2 * static_cast<size_t>(n)), sovrs(3 * static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            sovd[static_cast<size_t>(i)] = 2.0;
            sovd[static_cast<size_t>(n + i)] = 0.5;
            sovrs[static_cast<size_t>(i)] = 8.0;
            sovrs[static_cast<size_t>(n + i)] = 1.0;
            sovrs[static_cast<size_t>(2 * n + i)] = 0.1;
        }
        writeDoubles("sovd", sovd);
        writeDoubles("sovrs", sovrs);
        writeFloats("sovhr1", std::vector<float>(2 * static_cast<size_t>(n), -1e38f));
        std::vector<double> solad(static_cast<size_t>(k.m), 0.0);
        for (size_t p = 0; p < solad.size(); ++p) solad[p] = 0.001 * static_cast<double>(p + 1);
        writeDoubles("solad", solad);
    }
    void give(int32_t v, float head, float rate) {
        std::vector<float> h = reals("sovhr1");
        h[static_cast<size_t>(v - 1)] = head;
        h[static_cast<size_t>(n + v - 1)] = rate;
        writeFloats("sovhr1", h);
    }
    void free(int32_t v) { give(v, -1e38f, 0.0f); }
    void sovdt(double dt = 4.0) {
        int32_t status = 0;
        runSovdt(dt, status);
        ASSERT_EQ(status, 0) << output();
    }
    double at(const std::string& name, int32_t i) { return doubles(name)[static_cast<size_t>(i - 1)]; }
    int32_t v1 = 0, v2 = 0, v3 = 0, n = 0;
};

TEST_F(GivenHeads, WithoutBoundaryObjectsOnlyTheTimeDivision) {
    make(false);
    const std::vector<double> before = doubles("solad");
    writeDoubles("sovdm", std::vector<double>(static_cast<size_t>(n), -7.0));
    sovdt(4.0);
    for (int32_t i = 1; i <= n; ++i) {
        EXPECT_DOUBLE_EQ(at("sold", i), 2.0 / 4.0 + 0.5);
        EXPECT_DOUBLE_EQ(at("solrs", i), 8.0 / 4.0 + 1.0 + 4.0 * 0.1);
        EXPECT_EQ(at("sovdm", i), -7.0) << "not written without boundary objects";
    }
    EXPECT_EQ(doubles("solad"), before);
}

TEST_F(GivenHeads, AGivenHeadMovesItsCouplingsToTheNeighbour) {
    make(true);
    const double C = conductance(v1, v2), C23 = conductance(v2, v3);
    give(v1, 7.0f, 0.25f);
    sovdt(4.0);
    const double H = 7.0 + 4.0 * 0.25;
    EXPECT_DOUBLE_EQ(at("sold", v1), 1.0);
    EXPECT_DOUBLE_EQ(at("solrs", v1), H);
    EXPECT_DOUBLE_EQ(at("sold", v2), 0.5 + 0.5 + C);
    EXPECT_DOUBLE_EQ(at("solrs", v2), 3.4 + C * H);
    EXPECT_DOUBLE_EQ(conductance(v1, v2), -1e-20 * C);
    EXPECT_DOUBLE_EQ(conductance(v2, v3), C23) << "couplings between free nodes stay";
    // The copies hold diagonal and right-hand side before the head was imposed.
    EXPECT_DOUBLE_EQ(at("sovdm", v1), 1.0);
    EXPECT_DOUBLE_EQ(at("sovrsm", v1), 3.4);
    // The next call uses the mark as the conductance and keeps it.
    sovdt(4.0);
    EXPECT_NEAR(at("sold", v2), 1.0 + C, 1e-15);
    EXPECT_NEAR(conductance(v1, v2), -1e-20 * C, 1e-30);
    // The head released again: the conductance comes back.
    free(v1);
    sovdt(4.0);
    EXPECT_NEAR(conductance(v1, v2), C, 1e-15);
    EXPECT_DOUBLE_EQ(at("sold", v2), 1.0);
}

TEST_F(GivenHeads, ACouplingBetweenTwoGivenHeadsBecomesZero) {
    make(true);
    give(v1, 7.0f, 0.0f);
    give(v2, 6.0f, 0.0f);
    sovdt();
    EXPECT_EQ(conductance(v1, v2), 0.0);
    EXPECT_DOUBLE_EQ(at("sold", v2), 1.0);
    EXPECT_DOUBLE_EQ(at("solrs", v2), 6.0);
    EXPECT_LT(conductance(v2, v3), 0.0) << "volume 3 takes volume 2's given head";
}

TEST_F(GivenHeads, DensityFlowsOnlyWhereOneEndIsFree) {
    make(true);
    define("sovrho", kReal, 4, counts().m);
    std::vector<float> rho(static_cast<size_t>(counts().m), 0.0f);
    rho[static_cast<size_t>(connection(v1, v2) - 1)] = 0.01f;
    rho[static_cast<size_t>(connection(v2, v3) - 1)] = 0.02f;
    writeFloats("sovrho", rho);
    give(v1, 7.0f, 0.0f);
    give(v2, 6.0f, 0.0f);
    sovdt(4.0);
    const double base = 8.0 / 4.0 + 1.0 + 0.4;
    EXPECT_NEAR(at("sovrsm", v1), base, 1e-12) << "between two given heads: none";
    EXPECT_NEAR(at("sovrsm", v2), base - 0.02, 1e-9);
    EXPECT_NEAR(at("sovrsm", v3), base + 0.02, 1e-9);
}

// A model of 49,152 volumes (64 x 48 cells in 16 layers) with given heads
// on its western and eastern edges and at scattered pairs inside, some
// of the couplings still marked from a call before: the grid's couplings
// are gone through in parts side by side on the cores of the process, and
// the terms of the free volumes beside given heads, the couplings and their
// marks are the same to the last bit as on one CPU, through three calls
// that give and free heads.
TEST_F(GivenHeads, SharedOverTheCoresAsOnOneCpu) {
    grid(64, 48, 16);
    cellValue("geoh", 0, 5.0f);
    build({condition(1, 1, 5.0f)});
    const FlowCounts k = counts();
    n = k.n;
    const size_t N = static_cast<size_t>(n);
    std::vector<double> sovd(2 * N), sovrs(3 * N), solad(static_cast<size_t>(k.m));
    for (size_t i = 0; i < N; ++i) {
        sovd[i] = 2.0 + 0.001 * static_cast<double>(i % 17);
        sovd[N + i] = 0.5;
        sovrs[i] = 8.0 + 0.01 * static_cast<double>(i % 23);
        sovrs[N + i] = 1.0;
        sovrs[2 * N + i] = 0.1;
    }
    for (size_t p = 0; p < solad.size(); ++p)
        solad[p] = (p % 29 == 0 ? -1e-20 : 1.0) * 0.001 * (1.0 + std::sin(static_cast<double>(p)));
    std::vector<std::vector<float>> heads(3, std::vector<float>(2 * N, -1e38f));
    for (int32_t j = 1; j <= 48; ++j)
        for (int32_t l = 1; l <= 16; ++l) {
            const size_t west = static_cast<size_t>(volumeOf(0, 1, j, l) - 1), east = static_cast<size_t>(volumeOf(0, 64, j, l) - 1);
            for (size_t call = 0; call < 3; ++call) {
                heads[call][west] = 7.0f + 0.01f * static_cast<float>(l);
                if (call != 1) heads[call][east] = 3.0f;
                heads[call][N + west] = 0.25f;
            }
        }
    // Pairs of given heads two volumes apart: the free volume between them
    // takes two couplings, added in their order.
    for (size_t v = 0; v + 2 < N; v += 211) {
        heads[2][v] = 6.0f;
        heads[2][v + 2] = 6.5f;
    }
    struct Result {
        std::vector<double> sold, solrs, solad;
    };
    auto run = [&] {
        writeDoubles("sovd", sovd);
        writeDoubles("sovrs", sovrs);
        writeDoubles("solad", solad);
        std::vector<Result> calls;
        for (const std::vector<float>& h : heads) {
            writeFloats("sovhr1", h);
            sovdt(4.0);
            calls.push_back({doubles("sold"), doubles("solrs"), doubles("solad")});
        }
        return calls;
    };
    std::vector<Result> alone;
    ASSERT_TRUE(ONECPU::pinned([&] { alone = run(); }));
    const std::vector<Result> shared = run();
    ASSERT_EQ(shared.size(), alone.size());
    for (size_t call = 0; call < alone.size(); ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(shared[call].sold, alone[call].sold);
        EXPECT_EQ(shared[call].solrs, alone[call].solrs);
        EXPECT_EQ(shared[call].solad, alone[call].solad);
    }
    // A free volume beside the western edge took its coupling: its diagonal
    // is more than its own terms.
    const size_t beside = static_cast<size_t>(volumeOf(0, 2, 10, 5) - 1);
    EXPECT_GT(alone[0].sold[beside], sovd[beside] / 4.0 + sovd[N + beside]);
    if (ONECPU::cpus() < 2) GTEST_SKIP() << "one CPU: the parts ran one after the other";
}

}  // namespace
