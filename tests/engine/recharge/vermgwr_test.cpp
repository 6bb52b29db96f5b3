// The day stepping of the soil-water-balance recharge method: the calendar
// day after a date, the days a flow step covers, the days computed once per
// element (a step belonging to the day it begins in), the mean over a step
// of several days with the groundwater depth moving day by day, and the new
// records of mode 1 and the saved ones that mode 2 continues as the
// unbroken run would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "engine/recharge/vermgwr.h"
#include "engine/recharge/vermo_work.h"

namespace {

TEST(VermoDates, TheDayAfter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"31.12.1999", "01.01.2000"}, {"30.04.2001", "01.05.2001"}, {"30.01.2021", "31.01.2021"},
        {"31.01.2021", "01.02.2021"}, {"28.02.2021", "01.03.2021"}, {"28.02.2020", "29.02.2020"},
        {"29.02.2020", "01.03.2020"}, {"28.02.2000", "29.02.2000"}, {"30.06.2021", "01.07.2021"},
        {"29.06.2021", "30.06.2021"}, {"31.08.2021", "01.09.2021"}, {"15.12.2021", "16.12.2021"},
        // 2100 is no leap year, as the dates of the rest of the engine have it.
        {"28.02.2100", "01.03.2100"}, {"28.02.2096", "29.02.2096"},
        // A blank for a leading zero.
        {" 9.03.2021", "10.03.2021"}, {"09. 3.2021", "10.03.2021"},
    };
    for (const auto& [date, next] : cases) {
        std::string day;
        VERMDAT(date, day);
        EXPECT_EQ(day, next) << date;
    }
    EXPECT_EQ(vermoDayKey("05.07.2021"), vermoDayKey("05.07.1999"));
    EXPECT_NE(vermoDayKey("05.07.2021"), vermoDayKey("07.05.2021"));
}

class DayStepping : public ::testing::Test {
  protected:
    static constexpr double kDay = 86400.0;
    void SetUp() override {
        resetVermo();
        std::string start = "01.07.2021";
        GEODAD(start, MODEL_REFERENCE_DATE, 1);
        state_.assign(2 * kVermoWords, 0);
    }
    void TearDown() override {
        MODEL_REFERENCE_DATE = 0.0;
        resetVermo();
    }
    // One call for record 1 (or the record given) of two.
    float step(double t, double dt, float depth, int32_t& mode, int32_t record = 1) {
        return VERMGWR({.time = t,
                        .length = static_cast<float>(dt),
                        .precipitation = 4.0f,
                        .potentialEvapotranspiration = 2.0f,
                        .annualRecharge = 150.0f,
                        .upper = "Sl2",
                        .lower = "mS",
                        .landUse = 2,
                        .depth = depth},
                       record, state_, 2, throughfall_, evapotranspiration_, mode);
    }
    VermoRecord record(int32_t k = 1) const {
        return loadVermoRecord(std::span<const int32_t>(state_).subspan((k - 1) * kVermoWords, kVermoWords));
    }
    std::vector<int32_t> state_;
    float throughfall_ = 0.0f, evapotranspiration_ = 0.0f;
};

TEST_F(DayStepping, ADayIsComputedOnceForTheStepsOfThatDay) {
    int32_t mode = 1;
    const float first = step(0.0, 3600.0, 2.0f, mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(VERMO_WORK.date, "01.07.2021");
    const VermoRecord computed = record();
    EXPECT_EQ(first, static_cast<float>(computed.recharge / 86400000.0));
    EXPECT_GT(throughfall_, 0.0f);
    // The following hourly steps of the day, those of its afternoon and
    // its last hour among them, count the stored day.
    for (int32_t h = 1; h < 24; ++h) {
        VERMO_WORK.date = "";
        EXPECT_EQ(step(h * 3600.0, 3600.0, 2.0f, mode), first) << h;
        EXPECT_EQ(VERMO_WORK.date, "") << "the day model ran in hour " << h;
    }
    EXPECT_EQ(record().recharge, computed.recharge);
    EXPECT_EQ(record().storage, computed.storage);
    // From midnight on the steps belong to the next day, which is computed
    // once.
    step(24 * 3600.0, 3600.0, 2.0f, mode);
    EXPECT_EQ(VERMO_WORK.date, "02.07.2021");
    VERMO_WORK.date = "";
    step(25 * 3600.0, 3600.0, 2.0f, mode);
    EXPECT_EQ(VERMO_WORK.date, "");
}

TEST_F(DayStepping, AStepOfTenDaysIsTheMeanOfItsDays) {
    int32_t mode = 1;
    step(0.0, kDay, 2.0f, mode);
    const std::vector<int32_t> before = state_;
    const VermoWork work = VERMO_WORK;
    const float mean = step(kDay, 10 * kDay, 3.0f, mode);
    EXPECT_FLOAT_EQ(record().depth, 3.0f);
    // The same ten days by hand: the depth of day k is 2 m + k/10 of the change.
    std::vector<int32_t> hand = before;
    VERMO_WORK = work;
    VERMO_WORK.record = loadVermoRecord(std::span<const int32_t>(hand).first(kVermoWords));
    double sum = 0.0;
    std::string day = "02.07.2021";
    for (int32_t k = 1; k <= 10; ++k) {
        VERMO23(day, 4.0, 2.0, 2.0 + 0.1 * k);
        sum += VERMO_WORK.record.recharge;
        std::string next;
        VERMDAT(day, next);
        day = next;
    }
    EXPECT_NEAR(mean, sum / 10.0 / 86400000.0, 1e-7 * std::fabs(mean) + 1e-18);
    EXPECT_EQ(record().recharge, VERMO_WORK.record.recharge);
    EXPECT_EQ(VERMO_WORK.date, "11.07.2021");
}

TEST_F(DayStepping, ModeOneStartsEveryRecordAnew) {
    int32_t mode = 1;
    step(0.0, kDay, 2.0f, mode);
    step(0.0, kDay, 2.0f, mode, 2);
    EXPECT_GT(record(1).rootZone, 0.0f);
    EXPECT_GT(record(2).rootZone, 0.0f);
    mode = 1;
    step(5 * kDay, kDay, 2.0f, mode, 2);
    EXPECT_EQ(record(1).rootZone, 0.0f);  // uninitialised again
    EXPECT_GT(record(2).rootZone, 0.0f);  // and started on the step's day
}

TEST_F(DayStepping, ModeTwoContinuesStoredRecords) {
    int32_t mode = 1;
    step(0.0, kDay, 2.0f, mode);
    const VermoRecord saved = record();
    const std::vector<int32_t> savedState = state_;
    // The unbroken run's next day.
    const float unbroken = step(kDay, kDay, 2.0f, mode);
    const VermoRecord next = record();
    // A run continued at the end of the saved day computes the next day
    // from the saved store, as the unbroken run did, in a new program.
    resetVermo();
    state_ = savedState;
    mode = 2;
    EXPECT_EQ(step(kDay, kDay, 2.0f, mode), unbroken);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(VERMO_WORK.date, "02.07.2021");
    EXPECT_EQ(record().recharge, next.recharge);
    EXPECT_EQ(record().storage, next.storage);
    EXPECT_EQ(record().sublayer, next.sublayer);
    EXPECT_EQ(record().dayKey, vermoDayKey("02.07.2021"));
    // Continued within the saved day (a save at noon): the stored recharge
    // counts and no day is computed again.
    resetVermo();
    state_ = savedState;
    mode = 2;
    EXPECT_EQ(step(kDay / 2, kDay / 2, 2.0f, mode), static_cast<float>(saved.recharge / 86400000.0));
    EXPECT_EQ(VERMO_WORK.date, "01.01.1900");  // as the continuation left it: no day computed
    EXPECT_EQ(record().storage, saved.storage);
    // A record never computed keeps its day key of none and starts on the
    // continuation's day as in a new run, a step within one day covering
    // that day.
    EXPECT_EQ(record(2).dayKey, 0);
    mode = 2;
    EXPECT_GT(step(3 * kDay, 3600.0, 2.0f, mode, 2), 0.0f);
    EXPECT_GT(throughfall_, 0.0f);
    EXPECT_GT(record(2).rootZone, 0.0f);
    EXPECT_EQ(record(2).dayKey, vermoDayKey("04.07.2021"));
}

TEST_F(DayStepping, GuardsOfTheCall) {
    int32_t mode = 1;
    // A record number outside the records.
    EXPECT_EQ(step(0.0, kDay, 2.0f, mode, 3), 0.0f);
    EXPECT_EQ(step(0.0, kDay, 2.0f, mode, 0), 0.0f);
    EXPECT_EQ(state_, std::vector<int32_t>(2 * kVermoWords, 0));
    // A step of no length covers its day.
    const float r = step(2 * kDay, 0.0, 2.0f, mode);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_EQ(VERMO_WORK.date, "03.07.2021");
    EXPECT_FLOAT_EQ(record().depth, 2.0f);
}

}  // namespace
