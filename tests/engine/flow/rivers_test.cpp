// Rivers in the flow iteration: a river element exchanging with its volume
// through the series of its bed and the aquifer, flux = C (stage - head);
// the aquifer part reduced where the head lies deep below the bed; a river
// that never loses more than it carries; key curves that give the stage of
// the discharge; a dry river.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "engine/flow/flow_state.h"
#include "waters_fixture.h"
#include "engine/input/waters_list.h"

namespace {

class Rivers : public WatersFixture {
  protected:
    // One row of 5 columns of 10 m, 10 m thick, 1e-4 m/s; the river element
    // in column 1, a given head in column 5: four connections of 1e-3 m2/s
    // in series, 2.5e-4 m2/s.
    void SetUp() override {
        WatersFixture::SetUp();
        grid(5, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 15.0f);
        discretise();
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e10f;
    }
    int32_t at(int32_t column) { return volumeOf(0, column, 1, 1); }

    // A river of one key point at column 1 with bed (and stage without key
    // curve) zs, bed factor 1e-4 m2/s, inflow Q at its head; the given head
    // h0 at column 5.
    void river(float zs, float Q, float h0, const std::vector<std::array<float, 3>>& curve = {}) {
        Condition element = condition(9, at(1), zs);
        element.word[9] = 1.0f;   // gaining factor
        element.word[10] = 1.0f;  // area factor
        element.word[11] = 1e-4f; // bed factor
        element.name = "fl1";
        ObjectRow row;
        row.words = {5, 0, 1, 0, 0, bits(Q), 0, 0, 0, 0, 0, 0, 0, 0};
        row.name = "fl1";
        objects_ = {row};
        BOUNDARY_COUNTS.nf = 1;
        std::vector<int32_t> schl = {1, 1, 1, 0, 0, 0, 0, bits(1.0f), 0, bits(zs), at(1)};
        if (!curve.empty()) {
            schl[3] = 1;
            schl[4] = static_cast<int32_t>(curve.size());
            std::vector<float> q, w, a;
            for (const auto& r : curve) {
                q.push_back(r[0]);
                w.push_back(r[1]);
                a.push_back(r[2]);
            }
            writeReals("keycq", q);
            writeReals("keycw", w);
            writeReals("keyca", a);
        }
        BuildFixture::writeInts("bgvschl", schl, 11, 1);
        build({element, condition(4, at(5), h0)});
    }
    int32_t state() { return FLOW_STATE.boundaryStates[0]; }
    float exchange() { return reals("ravvri")[0]; }
    float stage() { return reals("ravhri")[0]; }
    float outflow() { return reals("sovvr")[2]; }  // the river's own row after both conditions
    double head() { return heads()[static_cast<size_t>(at(1) - 1)]; }
    // The bed and the aquifer in series: the aquifer over the mean area
    // between the volume (100 m2) and the wetted area (1 m2), 12 m from the
    // bed down to the volume bottom, its factor r.
    static double conductance(double r) {
        const double Ca = (100.0 - 1.0) / std::log(100.0) * 1e-4 * r / 12.0;
        return 1e-4 * Ca / (1e-4 + Ca);
    }
};

TEST_F(Rivers, AGainingRiverTakesTheConductanceTimesStageMinusHead) {
    river(12.0f, 1.0f, 20.0f);
    ASSERT_EQ(flowStep(1e10), 0) << output();
    const double C = conductance(1.0);
    // C (12 - h) + 2.5e-4 (20 - h) = 0.
    const double h = (C * 12.0 + 2.5e-4 * 20.0) / (C + 2.5e-4);
    EXPECT_NEAR(head(), h, 1e-4);
    EXPECT_NEAR(exchange(), C * (12.0 - head()), 1e-9);
    EXPECT_EQ(state(), 9);
    EXPECT_NEAR(outflow(), 1.0 - exchange(), 1e-7);
    EXPECT_FLOAT_EQ(stage(), 12.0f);
    EXPECT_EQ(reals("brvqfab")[0], 0.0f) << "a key point without series adds nothing, whatever its record holds";
}

TEST_F(Rivers, DeepBelowItsBedTheAquiferPartIsReduced) {
    // A head more than 5 m below the bed leaves 0.0111 of the aquifer part.
    river(12.0f, 1.0f, 2.0f);
    ASSERT_EQ(flowStep(1e10), 0) << output();
    const double C = conductance(0.0111);
    const double h = (C * 12.0 + 2.5e-4 * 2.0) / (C + 2.5e-4);
    EXPECT_GT(12.0 - h, 5.0);
    // The heads fall from 15 m below the top of the volumes (10 m): over the
    // step of 1e10 s each of the four volumes releases the elastic storage
    // above its top (1e-4 x 100 m2 x 10 m x 5 m) and the pore space from its
    // top down to its head (0.2 x 100 m2), which lifts the heads by some
    // 1.6e-4 m above the steady state: the four volumes' balances, with the
    // connections of 1e-3 m2/s, solved by elimination.
    const double k = 1e-3, dt = 1e10, drained = 0.2 * 100.0, elastic = 1e-4 * 100.0 * 10.0 * 5.0;
    // Row i: diagonal d, right side r (the sub-diagonal and super-diagonal
    // are k); volume 1 takes the river, volume 4 the given head.
    std::array<double, 4> d{}, r{};
    for (size_t i = 0; i < 4; ++i) {
        d[i] = 2.0 * k + drained / dt;
        r[i] = (elastic + drained * 10.0) / dt;
    }
    d[0] = C + k + drained / dt;
    r[0] += C * 12.0;
    r[3] += k * 2.0;
    for (size_t i = 1; i < 4; ++i) {
        const double m = k / d[i - 1];
        d[i] -= m * k;
        r[i] += m * r[i - 1];
    }
    std::array<double, 4> x{};
    x[3] = r[3] / d[3];
    for (size_t i = 3; i-- > 0;) x[i] = (r[i] + k * x[i + 1]) / d[i];
    EXPECT_GT(x[0] - h, 1e-4) << "the storage of the step";
    EXPECT_NEAR(head(), x[0], 3e-5);
    EXPECT_NEAR(exchange(), C * (12.0 - head()), 1e-9);
    EXPECT_EQ(state(), 8);
}

TEST_F(Rivers, ARiverNeverLosesMoreThanItCarries) {
    river(12.0f, 1e-5f, 2.0f);
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_NEAR(exchange(), 1e-5f, 1e-10);
    EXPECT_EQ(state(), 7);
    EXPECT_NEAR(outflow(), 0.0f, 1e-10);
    EXPECT_NEAR(head(), 2.0 + 1e-5 / 2.5e-4, 1e-3);
}

TEST_F(Rivers, TheKeyCurveGivesTheStageOfTheDischarge) {
    // Depth 0 at no discharge, 1 m at 2 m3/s, 2 m at 4 m3/s: the 1 m3/s
    // arriving at the key point stands 0.5 m above the bed; width 1.
    river(12.0f, 1.0f, 20.0f, {{0.0f, 0.0f, 1.0f}, {2.0f, 1.0f, 1.0f}, {4.0f, 2.0f, 1.0f}});
    ASSERT_EQ(flowStep(1e10), 0) << output();
    const double C = conductance(1.0);
    EXPECT_FLOAT_EQ(stage(), 12.5f);
    EXPECT_NEAR(exchange(), C * (stage() - head()), 1e-9);
}

TEST_F(Rivers, ACoupledOutsideModelReceivesTheHeadDischargeOfTheSubStep) {
    river(12.0f, 1.0f, 20.0f);
    FLOW_STATE.riverExchange.active = true;
    FLOW_STATE.riverExchange.keyPoints[0] = {{1, 0}};
    FLOW_STATE.riverExchange.sums[0] = {7.0};
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_DOUBLE_EQ(FLOW_STATE.riverExchange.sums[0][0], 1.0) << "cleared in the first evaluation";
}

TEST_F(Rivers, AKeyCurveOfOneRowGivesItsDepthAtEveryDischarge) {
    river(12.0f, 1.0f, 20.0f, {{4.0f, 0.75f, 1.0f}});
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_FLOAT_EQ(stage(), 12.75f);
}

TEST_F(Rivers, ARiverWithoutInflowIsDry) {
    river(12.0f, -1e38f, 20.0f);
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(exchange(), 0.0f);
    EXPECT_EQ(state(), 7);
    EXPECT_EQ(stage(), -1e38f);
    EXPECT_NEAR(head(), 20.0, 1e-6);
}

}  // namespace

namespace {

// Two rivers of one key point each, in columns 1 and 3, with 1 and 2 m3/s
// at their heads; the second flows into the first, or the first into the
// second.
class TwoRivers : public Rivers {
  protected:
    void rivers(int32_t from, int32_t into) {
        std::vector<Condition> elements;
        for (int32_t k = 1; k <= 2; ++k) {
            Condition element = condition(9, at(2 * k - 1), 12.0f);
            element.word[9] = element.word[10] = 1.0f;
            element.word[11] = 1e-4f;
            element.name = "f" + std::to_string(k);
            elements.push_back(element);
            ObjectRow row;
            row.words = {5, 0, 1, 0, 0, bits(static_cast<float>(k)), 0, 0, 0, 0, 0, 0, 0, 0};
            row.name = "f" + std::to_string(k) + "1";
            objects_.push_back(row);
        }
        BOUNDARY_COUNTS.nf = 2;
        BuildFixture::writeInts("bgvschl",
                                {1, 1, 1, 0, 0, 0, 0, 0, 0, bits(12.0f), at(1), 2, 2, 1, 0, 0, 0, 0, 0, 0,
                                 bits(12.0f), at(3)},
                                11, 2);
        elements.push_back(condition(4, at(5), 20.0f));
        WatersRecord r;
        r.water = from;  // nL + river
        r.node = into;   // the key point it flows into
        r.start = 0.0f;
        r.end = 1e10f;
        WATERS = {r};
        build(elements);
    }
};

TEST_F(TwoRivers, ARiverFlowsIntoAKeyPointOfARiverListedBeforeIt) {
    rivers(2, 1);
    ASSERT_EQ(flowStep(1e10), 0) << output();
    const std::vector<float> flows = reals("ravvri"), own = reals("sovvr");
    // The first river carries its own 1 m3/s and what leaves the second.
    EXPECT_NEAR(own[4], 2.0 - flows[2], 1e-6) << "the second river's outflow";
    EXPECT_NEAR(own[3], 1.0 + own[4] - flows[0], 1e-6) << "the first river's outflow";
}

TEST_F(TwoRivers, ARiverThatFlowsIntoALaterRiverStopsTheRun) {
    rivers(1, 2);
    EXPECT_GT(flowStep(1e10), 0);
    EXPECT_NE(output().find("The rivers are incorrectly sorted"), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"sovflu", "sovfl", "sovlsg"}));
}

}  // namespace
