// The boundary conditions of a flow step: the rules of every kind, the
// record words written back, the one-time parameter change, and the
// conflicts the step reports.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "tests/support/cell_place.h"
#include "tests/support/placed_volumes.h"
#include "engine/flow/flow_services.h"
#include "engine/flow/flow_state.h"
#include "foundation/register/model_time.h"
#include "engine/flow/subrun_flow.h"

namespace {

// Runs RAVIER on a small two-layer grid and compares what it leaves in the registers with values
// worked out by hand. SetUp discretises the grid and sets the interval from 0 to 100; each test
// then builds its own conditions and calls RAVIER, some of them twice, to tell the first step from
// later ones. The outcome is read back through result for the step's values and recordWord for the
// stored records, both counting conditions from 1 in the order given to build. In the results
// -1e38 and 1e38 stand for no head or no limit.
class Boundaries : public FlowFixture {
  protected:
    // Two layers of 3 x 2 cells of 10 m (bottoms 0 and 10 m), porosity 0.2,
    // heads 8 m.
    void SetUp() override {
        FlowFixture::SetUp();
        grid(3, 2, 2);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geone", 0, 0.2f);
        cellValue("geoh", 0, 8.0f);
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 100.0f;
        MODEL_TIME.tolerance = 1.0f;
        discretise();
    }
    // Passes no callback and hands back the status: 0 for success, 4 in the tests that provoke an
    // error. Every call counts as a further step on the same registers, so a second call in a test
    // sees what the first one wrote.
    int32_t ravier() {
        int32_t status = 0;
        RAVIER(nullptr, status);
        return status;
    }
    struct Result {
        int32_t kind, volume;
        float h1, h2, q1, q2, leakance;
    };
    // Heads and flows lie in pairs, two floats per condition, while kind, volume and leakance have
    // one entry each. Condition 3 gives k = 2 and reads elements 4 and 5 of ravhri and ravvri.
    Result result(int32_t j) {
        const size_t k = static_cast<size_t>(j - 1);
        const auto hri = reals("ravhri"), vri = reals("ravvri");
        return {ints("ravhql")[k], ints("ravinr")[k], hri[2 * k], hri[2 * k + 1], vri[2 * k], vri[2 * k + 1],
                reals("ravlri")[k]};
    }
    // Both j and w count from 1, with 14 words to a record: word 6 of condition 4 is element 14 x
    // 3 + 5 = 47. The records are held as integers, so the four bytes are copied into a float; a
    // conversion of the integer would give a different number.
    float recordWord(int32_t j, int32_t w) {
        const std::vector<int32_t> r = ints("georbg");
        float value = 0.0f;
        std::memcpy(&value, &r[static_cast<size_t>(14 * (j - 1) + w - 1)], 4);
        return value;
    }
    int32_t low() { return volumeOf(0, 1, 1, 1); }
    int32_t high() { return volumeOf(0, 2, 1, 2); }
};

TEST_F(Boundaries, HeadKindsCarryTheirHeadAndFlowLimits) {
    Condition below = condition(1, volumeOf(0, 3, 1, 1), -5.0f);
    // An upper flow limit of 2 is given on purpose: the expected q2 of 0 then shows that the head
    // below the bottom overrides the limit in the record.
    below.word[8] = 2.0f;
    Condition limited = condition(1, volumeOf(0, 1, 2, 1), 15.0f);
    limited.word[7] = -0.5f;
    limited.word[8] = 0.5f;
    build({condition(1, low(), 15.0f), condition(4, volumeOf(0, 2, 1, 1), 12.0f),
           condition(8, volumeOf(0, 2, 2, 1), 11.0f), below, limited});
    ASSERT_EQ(ravier(), 0) << output();
    const Result r1 = result(1), r2 = result(2), r3 = result(3), r4 = result(4), r5 = result(5);
    EXPECT_EQ(r1.kind, 1);
    EXPECT_EQ(r1.volume, low());
    EXPECT_EQ(r1.h1, 15.0f);
    EXPECT_EQ(r1.h2, 15.0f);
    EXPECT_EQ(r1.q1, -1e38f);
    EXPECT_EQ(r1.q2, 1e38f);
    EXPECT_EQ(r1.leakance, 0.0f);
    EXPECT_EQ(r2.kind, 4);
    EXPECT_EQ(r3.kind, 8);
    // A head below the volume's bottom: the bottom, with no inflow.
    EXPECT_EQ(r4.h1, 0.0f);
    EXPECT_EQ(r4.q1, -1e10f);
    EXPECT_EQ(r4.q2, 0.0f);
    EXPECT_EQ(recordWord(4, 6), -5.0f) << "the record itself keeps the value";
    EXPECT_EQ(r5.q1, -0.5f);
    EXPECT_EQ(r5.q2, 0.5f);
}

TEST_F(Boundaries, FlowKindsWithIdentificationFactorAndHeadLimits) {
    Condition limits = condition(2, volumeOf(0, 2, 1, 1), -0.02f);
    limits.word[9] = 3.0f;
    build({condition(2, low(), -0.01f), limits, condition(0, volumeOf(0, 3, 1, 1), 0.0f)});
    // One factor per condition, in their order. The first rate becomes 0.5 x -0.01 = -0.005, and a
    // factor of 1 leaves the others as they are.
    writeReals("pidrafak", {0.5f, 1.0f, 1.0f});
    ASSERT_EQ(ravier(), 0) << output();
    const Result r1 = result(1), r2 = result(2), r3 = result(3);
    EXPECT_EQ(r1.kind, 2);
    EXPECT_FLOAT_EQ(r1.q1, -0.005f);
    EXPECT_FLOAT_EQ(r1.q2, -0.005f);
    EXPECT_EQ(r1.h1, -1e38f);
    EXPECT_EQ(r1.h2, 1e38f);
    EXPECT_EQ(r2.h1, 3.0f) << "lower head limit";
    // A passive condition: no flow, no head.
    EXPECT_EQ(r3.kind, 2);
    EXPECT_EQ(r3.h1, -1e38f);
    EXPECT_EQ(r3.h2, 1e38f);
    EXPECT_EQ(r3.q1, 0.0f);
}

// Word 11 is the leakance and word 12 the bed elevation. All three cases share them and differ
// only in words 9 and 7, so a different result comes from the threshold or the lower limit alone.
TEST_F(Boundaries, LeakageWithItsSeepageLimit) {
    struct Case {
        const char* what;
        float threshold, lower;  // words 9 and 7
        float h, q1, q2;
    };
    // First case: (12 m - 2 m) x 1e-3 = 0.01 as the upper flow limit. Second: the threshold of 10
    // m lies above the volume's head of 8 m, which makes that limit 0. Third: the limit is 0
    // again, now below the lower limit of 0.001, so the head turns into the no-head marker while
    // both flow limits stay readable.
    const Case cases[] = {
        {"outer head above the bed: limit (mean head - bed) x leakance", -1e38f, -1e38f, 12.0f, -1e38f, 0.01f},
        {"threshold above the volume's head: no inflow", 10.0f, -1e38f, 12.0f, -1e38f, 0.0f},
        {"lower limit above the upper: off for the step", 10.0f, 0.001f, -1e38f, 0.001f, 0.0f},
    };
    std::vector<Condition> conditions;
    for (int32_t k = 0; k < 3; ++k) {
        Condition leak = condition(3, volumeOf(0, k + 1, 1, 1), 12.0f);
        leak.word[11] = 1e-3f;
        leak.word[12] = 2.0f;
        leak.word[9] = cases[k].threshold;
        leak.word[7] = cases[k].lower;
        conditions.push_back(leak);
    }
    build(conditions);
    ASSERT_EQ(ravier(), 0) << output();
    for (int32_t k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const Result r = result(k + 1);
        // Kind and leakance are expected in the switched-off case too; only the head marks a
        // condition as off.
        EXPECT_EQ(r.kind, 3);
        EXPECT_FLOAT_EQ(r.h1, c.h);
        EXPECT_FLOAT_EQ(r.q1, c.q1);
        EXPECT_NEAR(r.q2, c.q2, 1e-9);
        EXPECT_FLOAT_EQ(r.leakance, 1e-3f);
    }
}

TEST_F(Boundaries, TimeLimitedHeadsFollowTheActivityTable) {
    Condition timed = condition(4, low(), 0.0f);
    timed.mode = 2;
    // The interval covers the first tenth of the series, so the head runs from 12 m at its start
    // to 12 + 0.1 x 10 = 13 m at its end.
    timed.series = {{0.0f, 12.0f}, {1000.0f, 22.0f}};
    build({timed});
    ASSERT_EQ(ravier(), 0) << output();
    EXPECT_FLOAT_EQ(result(1).h1, 12.0f);
    EXPECT_FLOAT_EQ(result(1).h2, 13.0f);
    // Only the first row of the series stays active. The interval lies between the two rows, and
    // with one of them off the condition gets no head at all, not the head of the row that is
    // left.
    FLOW_SERVICES.timeLimitedActive = [](int32_t, int32_t row) { return row == 1; };
    ASSERT_EQ(ravier(), 0) << output();
    EXPECT_EQ(result(1).h1, -1e38f) << "row 2 is switched off";
}

TEST_F(Boundaries, DrainableHeadSetsItsLimitsOnce) {
    // Factor 2 of the drainable water: 2 x 0.2 x 100 m2 x 8 m = 320 m3.
    Condition drain = condition(10, low(), 2.0f);
    // Word 10 is the head the condition is held at, separate from the factor in the value word.
    drain.word[10] = 6.0f;
    build({drain});
    ASSERT_EQ(ravier(), 0) << output();
    const Result r = result(1);
    EXPECT_EQ(r.kind, 10);
    EXPECT_EQ(r.h1, 6.0f);
    EXPECT_EQ(r.q1, 0.0f);
    EXPECT_FLOAT_EQ(r.q2, 320.0f);
    EXPECT_FLOAT_EQ(recordWord(1, 8), 320.0f) << "written back";
    // Later steps keep the limits whatever the head.
    writeFloats("sovha", std::vector<float>(12, 2.0f));
    // Worked out anew from heads of 2 m the limit would be 2 x 0.2 x 100 x 2 = 80, so 320 shows
    // that the stored one is used.
    ASSERT_EQ(ravier(), 0);
    EXPECT_FLOAT_EQ(result(1).q2, 320.0f);
}

TEST_F(Boundaries, OneTimeChangeOfPermeabilityAndStorage) {
    // The value, 3, multiplies the storage coefficient; word 13 multiplies the permeability.
    Condition change = condition(11, low(), 3.0f);
    change.word[13] = 2.0f;
    change.word[10] = 7.0f;
    build({change});
    // Both values must be read before the first step, because RAVIER changes them in place.
    const float kf = reals("pavkf")[static_cast<size_t>(low() - 1)];
    const float s0 = reals("pavs0")[static_cast<size_t>(low() - 1)];
    ASSERT_EQ(ravier(), 0) << output();
    EXPECT_FLOAT_EQ(reals("pavkf")[static_cast<size_t>(low() - 1)], 2.0f * kf);
    EXPECT_FLOAT_EQ(reals("pavs0")[static_cast<size_t>(low() - 1)], 3.0f * s0);
    EXPECT_EQ(result(1).kind, 1);
    EXPECT_EQ(result(1).h1, 7.0f) << "held at word 10 in the step of the change";
    // The factor is cleared in the record once it has been applied.
    EXPECT_EQ(recordWord(1, 13), 0.0f);
    EXPECT_EQ(recordWord(1, 7), 0.0f);
    EXPECT_GT(FLOW_STATE.changePosition[0], -5e37);
    // Later steps: inactive markers only, nothing multiplied again.
    ASSERT_EQ(ravier(), 0);
    EXPECT_FLOAT_EQ(reals("pavkf")[static_cast<size_t>(low() - 1)], 2.0f * kf);
    EXPECT_FLOAT_EQ(reals("pavs0")[static_cast<size_t>(low() - 1)], 3.0f * s0);
    // With the change done the condition gives neither head nor flow, although its kind was
    // reported as 1 in the first step.
    EXPECT_EQ(result(1).h1, -1e38f);
    EXPECT_EQ(result(1).q1, -1e38f);
}

TEST_F(Boundaries, SeepageHeadsReachAtLeastTheTopAndRiversKeepTheirFirstLeakance) {
    Condition seep = condition(12, low(), 5.0f);
    seep.word[11] = 2e-3f;
    Condition river = condition(9, volumeOf(0, 3, 1, 1), 4.0f);
    river.word[11] = 1e-3f;
    river.word[12] = 6.0f;
    build({seep, river});
    ASSERT_EQ(ravier(), 0) << output();
    EXPECT_EQ(result(1).kind, 12);
    // The given 5 m lies below the volume's top at 10 m, so the top is taken.
    EXPECT_EQ(result(1).h1, 10.0f);
    EXPECT_FLOAT_EQ(result(1).leakance, 2e-3f);
    EXPECT_EQ(result(2).kind, 9);
    // The river's 4 m lies below its bed at 6 m, so the bed is the head that acts.
    EXPECT_EQ(result(2).h1, 6.0f) << "the bed elevation";
    EXPECT_FLOAT_EQ(recordWord(2, 13), 1e-4f) << "the volume's permeability";
    EXPECT_FLOAT_EQ(result(2).leakance, 1e-3f);
    // A leakance other than word 11 is put in place between the steps. Taking word 11 again would
    // bring back 1e-3.
    std::vector<float> leak = reals("ravlri");
    leak[1] = 5e-4f;
    writeFloats("ravlri", leak);
    ASSERT_EQ(ravier(), 0);
    EXPECT_FLOAT_EQ(result(2).leakance, 5e-4f) << "later steps keep the current leakance";
}

TEST_F(Boundaries, ConflictsAreAllReportedAndTheStepFails) {
    Condition thin = condition(1, high(), 15.0f);
    build({condition(1, low(), 15.0f), condition(1, low(), 14.0f), condition(2, volumeOf(0, 3, 2, 2), 1.0f),
           thin});
    // The volumes are thinned after build and before the step, so that RAVIER itself meets the 5
    // mm.
    std::vector<float> dz = reals("divdz");
    dz[static_cast<size_t>(high() - 1)] = 0.005f;
    dz[static_cast<size_t>(volumeOf(0, 3, 2, 2) - 1)] = 0.005f;
    writeFloats("divdz", dz);
    // The doubled head and both thin volumes must show up in one call; stopping at the first
    // conflict would lose the later messages.
    EXPECT_EQ(ravier(), 4);
    EXPECT_NE(output().find("more than one boundary condition of first"), std::string::npos) << output();
    // The second head names its cell in words: column 1, row 1, layer 1.
    expectPlace(output(), R"(first\s+kind at the cell of)", {1, 1, 1});
    EXPECT_EQ(occurrences(output(), "operates on a"), 2) << output();
    // Both on a volume of 5 mm name it: the head in column 2, row 1, layer
    // 2, the flow in column 3, row 2, layer 2.
    const std::string out = output();
    // The output is cut where the second message's wording begins. Each half then holds one such
    // message, and the place of one cannot satisfy the check of the other.
    const size_t second = out.find("operates on a", out.find("operates on a") + 1);
    expectPlace(out.substr(0, second), R"(operates on a\s+non-existing grid point: its cell of)", {2, 1, 2});
    expectPlace(out.substr(second), R"(operates on a\s+non-existing grid point: its cell of)", {3, 2, 2});
    EXPECT_EQ(traceback(), (std::vector<std::string>{"ravied", "ravier"}));
}

// A condition on a volume less than 0.011 m thick names its row and its
// cell in words at every place of the messages' table (the key of the
// thin volume put there).
class BoundaryPlaces : public Boundaries, public ::testing::WithParamInterface<Place> {};

TEST_P(BoundaryPlaces, AConditionOnAThinVolumeNamesItsCell) {
    Condition thin = condition(1, high(), 15.0f);
    thin.name = "thn";
    build({thin});
    std::vector<float> dz = reals("divdz");
    dz[static_cast<size_t>(high() - 1)] = 0.005f;
    writeFloats("divdz", dz);
    PlacedVolumes placed;
    int32_t status = 0;
    // Replaces the table of volume keys so that the thin volume, index high() - 1 counted from 0,
    // carries the cell under test. Thickness and condition still belong to the same volume; only
    // the place it is named by changes.
    MEMWTI(MEMNR("divizu"), placed.box(3, dz.size(), static_cast<size_t>(high() - 1), GetParam()), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ravier(), 4);
    expectPlace(output(), R"(The boundary condition thn\S*\s+operates on a\s+non-existing grid point: its cell of)",
                GetParam());
    EXPECT_EQ(occurrences(output(), "operates on a"), 1) << output();
}

INSTANTIATE_TEST_SUITE_P(Places, BoundaryPlaces, ::testing::ValuesIn(PlacedVolumes::cases()));

TEST_F(Boundaries, AConditionOnNoVolumeEndsTheFirstStep) {
    build({condition(1, low(), 15.0f), condition(1, high(), 15.0f)});
    std::vector<int32_t> slots = ints("rgvrkl");
    // Clearing every entry 2 leaves the second condition without a volume, while the first keeps
    // its own.
    std::replace(slots.begin(), slots.end(), 2, 0);
    BuildFixture::writeInts("rgvrkl", slots, 1, static_cast<int32_t>(slots.size()));
    EXPECT_EQ(ravier(), 4);
    EXPECT_NE(output().find("Forbidden path"), std::string::npos) << output();
}

TEST_F(Boundaries, AModelWithoutConditionsHasNothingToDo) {
    build();
    // Coupling is reported as on and the callback would return 7, so a status of 0 shows that
    // RAVIER returned before it got that far.
    FLOW_SERVICES.hydroAsCoupling = []() { return true; };
    int32_t status = 0;
    RAVIER([]() -> int32_t { return 7; }, status);
    EXPECT_EQ(status, 0) << "the callback is not called";
    // Not even the register of condition kinds is created, so code that reads it has to allow for
    // its absence.
    EXPECT_FALSE(exists("ravhql"));
}

}  // namespace
