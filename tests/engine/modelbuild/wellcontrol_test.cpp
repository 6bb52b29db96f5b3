// Control of the wells, waters and rivers: levels and flows at the output
// times from constant values and series, operating counts, key-curve levels
// of rivers, optimised wells and a continued run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "engine/input/continued_hydrographs.h"
#include "objects_fixture.h"
#include "engine/modelbuild/subbld.h"
#include "engine/input/well_targets.h"

namespace {

constexpr float kDay = 86400.0f;
constexpr float kNone = -1e38f;

class WellControl : public ObjectsFixture {
  protected:
    int32_t control() {
        // The wells' operating counts, one per output interval, as the
        // build's well elements leave them: one well each unless a test
        // gives its own.
        const int32_t nw = BOUNDARY_COUNTS.nw;
        if (nw > 0 && !exists("bgvbrz")) {
            const int32_t intervals = std::max<int32_t>(static_cast<int32_t>(reals("contim").size()) - 1, 1);
            writeInts("bgvbrz", std::vector<int32_t>(static_cast<size_t>(nw * intervals), 1), nw, intervals);
        }
        int32_t status = 0;
        BGVCON(static_cast<int32_t>(exists("georst") ? reals("georst").size() : 0),
               static_cast<int32_t>(exists("keycq") ? reals("keycq").size() : 0), status);
        return status;
    }
    std::vector<float> levels(int32_t n) {
        std::vector<float> v;
        for (int32_t t = 1; t <= CONTROL_TABLES.rows; ++t) v.push_back(CONTROL_TABLES.level(n, t));
        return v;
    }
    std::vector<float> flows(int32_t n) {
        std::vector<float> v;
        for (int32_t t = 1; t <= CONTROL_TABLES.rows; ++t) v.push_back(CONTROL_TABLES.flow(n, t));
        return v;
    }
};

TEST_F(WellControl, OperatingCountsSwitchWellsOffAndMultiplyTheirFlows) {
    // A flow series of 0.01 m3/s, interpolated; no operation in the first
    // interval, three wells in the second.
    well("w1", 1).word(3, 2).word(4, 3).word(5, 1);
    writeObjects();
    timeList({0, 10, 20});
    series({0, 10 * kDay, 20 * kDay}, {0.01f, 0.01f, 0.01f}, {5, 5, 5});
    writeInts("bgvbrz", {0, 3}, 1, 2);
    ASSERT_EQ(control(), 0) << output();
    EXPECT_EQ(levels(1), (std::vector<float>{kNone, 0.0f, 0.0f}));
    EXPECT_EQ(flows(1), (std::vector<float>{kNone, 0.03f, 0.03f}));
}

TEST_F(WellControl, SeriesGiveValuesOnlyWhereTheyReach) {
    // Object 1: a level series ending at 10 d; object 2: a stepwise series
    // whose first time is the first interval's end less the tolerance;
    // object 3: a stepwise series whose last time is the second interval's
    // start plus the tolerance; object 4: a linear series whose rows change
    // kind around the second interval.
    water("a", 6).word(3, 2).word(4, 2).word(5, 1);
    water("b", 6).word(3, 3).word(4, 2).word(5, 3);
    water("c", 6).word(3, 3).word(4, 2).word(5, 5);
    water("d", 6).word(3, 2).word(4, 3).word(5, 7);
    writeObjects();
    timeList({0, 10, 20});
    const float tau = 864.0f;
    series({0, 10 * kDay, 10 * kDay - tau, 20 * kDay, 0, 10 * kDay + tau, 0, 10 * kDay, 20 * kDay},
           {1, 2, 7, 8, 3, 4, 5, 6, 9}, {6, 6, 6, 6, 6, 6, 6, 5, 6});
    ASSERT_EQ(control(), 0) << output();
    // The end value of the first interval stays where the second has none.
    EXPECT_EQ(levels(1), (std::vector<float>{1.0f, 2.0f, kNone}));
    EXPECT_EQ(flows(1), (std::vector<float>{0.0f, 0.0f, kNone}));
    EXPECT_EQ(levels(2), (std::vector<float>{7.0f, 7.0f, 7.0f}));
    EXPECT_EQ(levels(3), (std::vector<float>{3.0f, 3.0f, 3.0f}));
    // Rows of different kinds around the interval's start: the value of the
    // row is held. The interval's middle lies in a given-flow segment.
    EXPECT_EQ(flows(4)[2], 6.0f);
}

TEST_F(WellControl, GivenLevelsAreNeverBelowTheLowestLevels) {
    water("a", 6).word(3, 1).real(6, 5.0f).real(12, 8.0f);
    water("b", 6).word(3, 1).real(6, 9.0f).real(9, 3.0f).real(12, 8.0f);
    writeObjects();
    timeList({0, 10});
    ASSERT_EQ(control(), 0) << output();
    EXPECT_EQ(levels(1), (std::vector<float>{8.0f, 8.0f}));
    EXPECT_EQ(levels(2), (std::vector<float>{9.0f, 9.0f}));
    EXPECT_EQ(flows(2), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(WellControl, KeyCurvesGiveRiverLevelsAboveTheBed) {
    const std::vector<float> q = {0.0f, 10.0f, 20.0f}, w = {0.0f, 1.0f, 1.5f};
    EXPECT_FLOAT_EQ(keyCurveLevel(q, w, 1, 3, 15.0f), 1.25f);
    EXPECT_FLOAT_EQ(keyCurveLevel(q, w, 1, 3, 30.0f), 1.5f);
    EXPECT_FLOAT_EQ(keyCurveLevel(q, w, 1, 3, -10.0f), -1.0f);
    EXPECT_FLOAT_EQ(keyCurveLevel(q, w, 3, 1, 5.0f), 1.5f);
    // Three rivers, each of one element on the curve above a bed at 100 m.
    node("e1", 9);
    node("e2", 9);
    node("e3", 9);
    river("r1").real(6, 15.0f);
    river("r2").real(6, 30.0f);
    river("r3").real(6, 0.0f);
    writeObjects();
    timeList({0, 10});
    writeReals("keycq", q);
    writeReals("keycw", w);
    std::vector<int32_t> schl;
    for (int32_t r = 1; r <= 3; ++r)
        schl.insert(schl.end(), {r, r, 1, 1, 3, 0, 0, bits(1.0f), 0, bits(100.0f), 0});
    writeInts("bgvschl", schl, 11, 3);
    ASSERT_EQ(control(), 0) << output();
    EXPECT_EQ(levels(4), (std::vector<float>{101.25f, 101.25f}));
    EXPECT_EQ(levels(5), (std::vector<float>{101.5f, 101.5f}));
    EXPECT_EQ(levels(6), (std::vector<float>{100.0f, 100.0f}));
    EXPECT_EQ(flows(4), (std::vector<float>{15.0f, 15.0f}));
    // The boundary nodes' rows are left to their own control.
    EXPECT_EQ(levels(1), (std::vector<float>{kNone, kNone}));
}

TEST_F(WellControl, OptimisedWellsTakeTheirRates) {
    well("c", 1).real(6, 0.5f);
    well("s", 1).word(3, 2).word(4, 2).word(5, 1);
    writeObjects();
    timeList({0, 10});
    series({0, 10 * kDay}, {0.1f, 0.2f}, {5, 5}, {1, 1});
    WellTarget a, b;
    a.well = 1;
    a.qmax = 0.05f;
    b.well = 2;
    b.qmax = 0.07f;
    WELL_TARGETS = {a, b};
    ASSERT_EQ(control(), 0) << output();
    EXPECT_EQ(flows(1), (std::vector<float>{0.05f, 0.05f}));
    EXPECT_EQ(real(record(1)[5]), 0.05f);
    EXPECT_EQ(flows(2), (std::vector<float>{0.07f, 0.07f}));
    EXPECT_EQ(reals("georfw"), (std::vector<float>{0.07f, 0.07f}));
}

TEST_F(WellControl, AnOptimisedWellUnderLevelControlIsAContradiction) {
    well("lev", 1, 6).real(6, 5.0f);
    writeObjects();
    timeList({0, 10});
    WellTarget a;
    a.well = 1;
    a.name = "brunnen-eins    ";
    WELL_TARGETS = {a};
    EXPECT_GT(control(), 0);
    EXPECT_NE(output().find("brunnen-eins: Contradiction between well optimisation and"), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"bgvcon"}));
}

TEST_F(WellControl, AContinuedRunStartsFromItsSavedLevels) {
    node("riv", 9).real(6, 3.0f);
    node("oth", 1).real(6, 4.0f);
    water("see");
    river("riv");
    writeObjects();
    timeList({0, 10});
    writeReals("geobgh", {1.0f});
    // Saved values of the four objects at two times; the run continues at
    // the second.
    ContinuedHydrographs& saved = CONTINUED_HYDROGRAPHS;
    saved.objects = 4;
    saved.values = {0, 0, 0, 0, 12.5f, 13.5f, 14.5f, kNone};
    saved.continuation = 2;
    ASSERT_EQ(control(), 0) << output();
    EXPECT_EQ(reals("geobgh"), (std::vector<float>{14.5f}));
    EXPECT_EQ(real(record(1)[5]), 12.5f);
    EXPECT_EQ(real(record(2)[5]), 4.0f);
}

TEST_F(WellControl, TheRowsOfTheBoundaryNodesStayAsTheirControlLeftThem) {
    // The boundary condition control filled the tables of a node and a well
    // (a mine flag of the node in force); the control of the well writes
    // its row only.
    node("n1", 1);
    well("w1", 1).real(6, 0.02f);
    writeObjects();
    timeList({0, 10, 20});
    int32_t status = 0;
    ASSERT_TRUE(allocateControlTables(2, 1, 3, status));
    for (int32_t t = 1; t <= 3; ++t) {
        CONTROL_TABLES.level(1, t) = 50.0f + static_cast<float>(t);
        CONTROL_TABLES.level(2, t) = 7.0f;
    }
    CONTROL_TABLES.mineFlag(1, 2) = -1;
    writeInts("bgvbrz", {1, 1}, 1, 2);
    ASSERT_EQ(control(), 0) << output();
    EXPECT_EQ(levels(1), (std::vector<float>{51.0f, 52.0f, 53.0f}));
    EXPECT_EQ(CONTROL_TABLES.mineFlags, (std::vector<int32_t>{0, -1, 0}));
    EXPECT_EQ(levels(2), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(flows(2), (std::vector<float>{0.02f, 0.02f, 0.02f}));
}

}  // namespace
