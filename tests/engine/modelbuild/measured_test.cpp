// Measured series at the output times: readings matched to the nearest
// output time before, between and after the readings, their ratings, the
// flagged output times, constant values, the valid readings, discharges,
// concentrations and the release of the raw readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/graph_masks.h"
#include "objects_fixture.h"
#include "engine/input/well_targets.h"

namespace {

using MESSSTELLEN::PEGBEWG;

constexpr float kDay = 86400.0f;
constexpr float kNone = -1e38f;

class Measured : public PointsFixture {
  protected:
    // A node and a well; output times 0, 10, 20 and 30 days.
    void setUpModel() {
        model();
        node("abc  1  1 1", 1);
        well("w01", 1);
        writeObjects();
        timeList({0, 10, 20, 30});
        cell_ = volumeOf(0, 1, 1, 1);
    }
    std::vector<float> row(const std::string& name, int32_t j) {
        std::vector<float> r;
        for (int32_t t = 1; t <= 4; ++t) r.push_back(at(name, j, t));
        return r;
    }
    std::vector<float> heads(int32_t j) {
        std::vector<float> r;
        for (int32_t t = 1; t <= 4; ++t) r.push_back(PEGBEWG.head(t, j));
        return r;
    }
    int32_t cell_ = 0;
};

TEST_F(Measured, ReadingsGoToTheNearestOutputTimeBeforeBetweenAndAfterThem) {
    setUpModel();
    // Point 1: two readings equally near 10 days (the first stays), one on
    // 20 days and one after the end; point 2: a reading halfway between 10
    // and 20 days; point 3: a reading just before the start, rated "x".
    point("p1", "", cell_, 1);
    readings({8, 12, 20, 31}, {1.0f, 2.0f, 3.0f, 4.0f}, "  a ");
    point("p2", "", cell_, 1);
    readings({15}, {5.0f});
    point("p3", "", cell_, 1);
    readings({-0.005f}, {6.0f}, "x");
    ASSERT_EQ(pivier(), 0) << output();
    EXPECT_EQ(row("pegtime", 1), (std::vector<float>{kNone, 8 * kDay, 20 * kDay, 31 * kDay}));
    EXPECT_EQ(heads(1), (std::vector<float>{kNone, 1.0f, 3.0f, 4.0f}));
    // Ratings: the character's code + 0.5, 27.5 outside the run.
    EXPECT_EQ(row("pegbewer", 1), (std::vector<float>{32.5f, 32.5f, 97.5f, 27.5f}));
    EXPECT_EQ(row("pegtime", 2), (std::vector<float>{kNone, 15 * kDay, kNone, kNone}));
    EXPECT_EQ(heads(2), (std::vector<float>{kNone, 5.0f, kNone, kNone}));
    EXPECT_EQ(row("pegtime", 3)[0], -432.0f);
    EXPECT_EQ(row("pegbewer", 3)[0], 27.5f);
    EXPECT_EQ(heads(3)[0], 6.0f);
    // Output times with a reading within the tolerance; never the first.
    EXPECT_EQ(logicals("pivltim"), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(MESSSTELLEN::flaggedTimes, 1);
    // Matched ranges and measurement kinds.
    EXPECT_EQ(PEGBEWG.range, (std::vector<int32_t>{2, 4, 2, 2, 1, 1}));
    EXPECT_EQ(PEGBEWG.kind, (std::vector<int32_t>{0, 0, 0}));
    // Valid readings: blank ratings inside the run, in reading order.
    const MESSSTELLEN::ValidReadings& valid = MESSSTELLEN::PEGGUELT;
    ASSERT_TRUE(valid.allocated);
    ASSERT_EQ(valid.depth, 2);
    auto v = valid.values;
    EXPECT_EQ((std::vector<float>(v.begin(), v.begin() + 6)),
              (std::vector<float>{8 * kDay, 12 * kDay, 1.0f, 2.0f, 1.0f, 1.0f}));
    EXPECT_EQ((std::vector<float>(v.begin() + 6, v.begin() + 12)),
              (std::vector<float>{15 * kDay, kNone, 5.0f, kNone, 1.0f, kNone}));
    EXPECT_EQ((std::vector<float>(v.begin() + 12, v.begin() + 18)), std::vector<float>(6, kNone));
    // The raw readings are released.
    EXPECT_FALSE(MESSSTELLEN::MESSORT.allocated);
    EXPECT_FALSE(exists("geopst"));
}

TEST_F(Measured, AMeasurementMaskKeepsTheRawReadings) {
    setUpModel();
    point("p", "", cell_, 1);
    readings({10}, {1.0f});
    MMASKE.allocated = true;
    ASSERT_EQ(pivier(), 0) << output();
    EXPECT_TRUE(MESSSTELLEN::MESSORT.allocated);
    EXPECT_TRUE(exists("geopst"));
    EXPECT_TRUE(MESSSTELLEN::PEGBEW.allocated);
}

TEST_F(Measured, AConstantValueHoldsAtEveryOutputTime) {
    // The only point carries a constant value and no readings: its value
    // still holds at every output time.
    setUpModel();
    point("c", "", cell_, 1).value = 7.5f;
    ASSERT_EQ(pivier(), 0) << output();
    EXPECT_EQ(row("pegtime", 1), (std::vector<float>{0.0f, 10 * kDay, 20 * kDay, 30 * kDay}));
    EXPECT_EQ(row("pegbewer", 1), std::vector<float>(4, 32.5f));
    EXPECT_EQ(heads(1), std::vector<float>(4, 7.5f));
    EXPECT_EQ(logicals("pivltim"), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(MESSSTELLEN::flaggedTimes, 3);
    EXPECT_FALSE(MESSSTELLEN::PEGGUELT.allocated);
}

TEST_F(Measured, ProtectionTargetsAloneLeaveEmptyRows) {
    setUpModel();
    point("t1", "schutzziel", cell_, 1);
    point("t2", "schutzziel", cell_, 1);
    ASSERT_EQ(pivier(), 0) << output();
    EXPECT_EQ(row("pegtime", 2), std::vector<float>(4, kNone));
    EXPECT_EQ(row("pegbewer", 2), std::vector<float>(4, 32.5f));
    EXPECT_EQ(PEGBEWG.kind, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(PEGBEWG.range, (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_EQ(logicals("pivltim"), std::vector<bool>(4, false));
}

TEST_F(Measured, ReadingsOutsideTheRunOrRatedAreNoValidReadings) {
    setUpModel();
    point("p", "", cell_, 1);
    readings({-5, 12, 40}, {1.0f, 2.0f, 3.0f}, " x ");
    ASSERT_EQ(pivier(), 0) << output();
    EXPECT_FALSE(MESSSTELLEN::PEGGUELT.allocated);
    EXPECT_EQ(heads(1), (std::vector<float>{1.0f, 2.0f, kNone, 3.0f}));
}

TEST_F(Measured, GaugesWithDischargesAndWellGaugesMeasureBoth) {
    setUpModel();
    point("n", "abc  1  1 1", cell_, 1);
    MESSSTELLEN::T_PEGBEW& r = readings({10, 20}, {1.0f, 2.0f});
    r.discharges = std::vector<float>{0.5f, 0.6f};
    r.dischargeValuations = "0k";
    point("w", "w01", cell_, 1);
    point("h", "", cell_, 1);
    readings({10}, {3.0f});
    WellTarget target;
    target.well = 1;
    WELL_TARGETS = {target};
    ASSERT_EQ(pivier(), 0) << output();
    ASSERT_TRUE(PEGBEWG.discharges);
    EXPECT_EQ(PEGBEWG.flow(2, 1), 0.5f);
    EXPECT_EQ(PEGBEWG.flow(3, 1), 0.6f);
    // A rating "0" is not kept.
    EXPECT_EQ(PEGBEWG.flowRating(2, 1), ' ');
    EXPECT_EQ(PEGBEWG.flowRating(3, 1), 'k');
    EXPECT_EQ(PEGBEWG.flow(2, 3), kNone);
    EXPECT_EQ(PEGBEWG.kind, (std::vector<int32_t>{2, 2, 0}));
    EXPECT_EQ(master(1).kind, 2);
    EXPECT_EQ(master(2).kind, 1);
    // Optimised wells keep the raw readings.
    EXPECT_TRUE(MESSSTELLEN::MESSORT.allocated);
    EXPECT_TRUE(exists("geopst"));
}

TEST_F(Measured, ConcentrationsAreMatchedLikeHeadsButNotFromLongBeforeTheStart) {
    setUpModel();
    RUN.control.transport.nrho = 2;
    point("p", "", cell_, 1);
    MESSSTELLEN::T_PEGBEW& r = readings({-400, -10, 9}, {1.0f, 2.0f, 3.0f});
    r.componentValuations = "abcdef";
    point("c", "", cell_, 1).value = 4.0f;
    // Concentrations of the three readings, component 1 then 2.
    writeReals("geogfw", {11.0f, 12.0f, 13.0f, 21.0f, 22.0f, 23.0f}, 3, 2);
    ASSERT_EQ(pivier(), 0) << output();
    auto pem = [&](const std::string& name, int32_t j, int32_t t, int32_t c) {
        return reals(name)[static_cast<size_t>((j - 1) + 2 * (t - 1) + 8 * (c - 1))];
    };
    // The reading 400 days before the start is left out; -10 days goes to
    // the first output time, 9 days to the second.
    EXPECT_EQ(pem("pembeweg", 1, 1, 1), 12.0f);
    EXPECT_EQ(pem("pemtime", 1, 1, 1), -10 * kDay);
    EXPECT_EQ(pem("pembeweg", 1, 2, 2), 23.0f);
    EXPECT_EQ(pem("pembeweg", 1, 3, 1), kNone);
    EXPECT_EQ(pem("pembeweg", 2, 3, 2), 4.0f);
    EXPECT_EQ(pem("pemtime", 2, 3, 2), 20 * kDay);
    const MESSSTELLEN::ConcentrationRatings& ratings = MESSSTELLEN::PEGBEWC;
    ASSERT_TRUE(ratings.allocated);
    auto rating = [&](int32_t t, int32_t j, int32_t c) {
        return ratings.rating[static_cast<size_t>((t - 1) + 4 * (j - 1) + 8 * (c - 1))];
    };
    EXPECT_EQ(rating(1, 1, 1), static_cast<char>(27));
    EXPECT_EQ(rating(2, 1, 1), 'c');
    EXPECT_EQ(rating(2, 1, 2), 'f');
    EXPECT_EQ(rating(3, 2, 1), ' ');
}

}  // namespace
