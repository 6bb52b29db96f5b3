// Gauge values of a flow step: the computed head and flow of each kind of
// observation well, the dry flag, the readings of the interval end with
// their flags, the reading nearest in time and its texts, and the compact
// number texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/register/messstellen.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_time.h"
#include "tests/support/observation_point.h"
#include "step_fixture.h"
#include "engine/flow/subrun_balances.h"

namespace {

TEST(Sovpenc, CompactTexts) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{12.5f, "12.5"},      {-0.25f, "-0.25"},        {100.0f, "100"},     {5.125f, "5.125"},
                 {1.2345e3f, "1.235E+3"}, {0.0005f, "5.000E-4"}, {0.0f, "0"},         {0.4f, "0.4"},
                 {1500.0f, "1.500E+3"},  {0.001f, "0.001"},      {-2.5e-12f, "-2.500E-12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = SOVPENC(c.value);
        EXPECT_EQ(text.size(), 10u);
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.text);
    }
}

// Five volumes in a row, bottoms 0 m except volume 3 (bottom 8 m); heads
// given directly in "solh". Time list of four rows 0, 1, 2, 3 d; the step
// is row 1 (0 .. 1 d).
class Gauges : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        grid(5, 1, 1);
        cellValue("geoh", 0, 10.0f);
        build();
        MODEL_TIME.timeUnit = 4;
        CURRENT_INTERVAL.row = 1;
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 86400.0f;
        std::vector<float> z(5, 0.0f);
        z[2] = 8.0f;
        writeFloats("divzmn", z);
        writeDoubles("solh", {10.0, 12.0, 6.0, -6e37, 9.0});
        MESSSTELLEN::resetPoints();
        auto& points = MESSSTELLEN::PEGSTAMM;
        points.allocated = true;
        points.record = {
            observationPoint("wet", 0, {1, 2}, {0.5f, 0.5f}),   // 11
            observationPoint("low", 0, {2, 3}, {0.5f, 0.5f}),   // 0.5 x 12 + 0.5 x max(6, 8) = 10
            observationPoint("dry", 0, {4, 1}, {0.5f, 0.5f}),   // its own dry head
            observationPoint("sum", -2, {3, 5}, {1.0f, 1.0f}),  // 15
            observationPoint("group", -3, {2}, {1.0f}),         // no head, the group's discharge
        };
        int32_t status = 0;
        MESSSTELLEN::ALLOCPEGBEWG(5, 4, false, status);
        auto& r = MESSSTELLEN::PEGBEWG;
        const float none = -1e38f;
        // Rows 1..4 of each well: well 1 reads at rows 2 (flagged "g") and 4;
        // well 2 only at rows 1 (0.5 d from the end) and 3 (1.5 d): the
        // nearer is row 1; well 3 at rows 1 and 3, equally far: row 3.
        r.heads = {none, 11.2f, none, 11.4f,  //
                   9.5f, none, 9.7f, none,    //
                   8.0f, none, 8.2f, none,    //
                   none, none, none, none,    //
                   none, none, none, none};
        r.range = {1, 3, 1, 3, 1, 3, 1, 3, 1, 3};
        r.value.assign(5, 0.0f);
        // pegtime and pegbewer are (NP, NTL).
        std::vector<float> times(20, 0.0f), flags(20, 32.0f);
        for (int32_t k = 1; k <= 4; ++k)
            for (int32_t i = 0; i < 5; ++i) times[static_cast<size_t>((k - 1) * 5 + i)] = 86400.0f * (k - 1);
        times[0 * 5 + 1] = 0.5f * 86400.0f;   // well 2, row 1
        times[2 * 5 + 1] = 2.5f * 86400.0f;   // well 2, row 3
        flags[1 * 5 + 0] = static_cast<float>('g');  // well 1, row 2
        int32_t index = 0;
        MEMDEF("pegtime", MEMORYMOD::kReal, 4, 5, 4, 0, 0, index, status);
        MEMWTR(index, times, status);
        MEMDEF("pegbewer", MEMORYMOD::kReal, 4, 5, 4, 0, 0, index, status);
        MEMWTR(index, flags, status);
        MEMDEF("geoqgr", MEMORYMOD::kReal, 4, 3, 2, 0, 0, index, status);
        MEMWTR(index, std::vector<float>{0, 0, 0, 0.1f, 0.2f, 0.3f}, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        MESSSTELLEN::resetPoints();
        MESSSTELLEN::reset();
        StepFixture::TearDown();
    }
    // Value c of well i in plane p of the observation-well module's gauge
    // planes, which the hydrograph writer reads.
    float peg(int32_t i, int32_t c, int32_t plane) {
        EXPECT_TRUE(MESSSTELLEN::GEOPEG96.allocated);
        EXPECT_EQ(MESSSTELLEN::GEOPEG96.wells, 5);
        return MESSSTELLEN::GEOPEG96.at(i, c, plane);
    }
    std::string pasci(int32_t slot, int32_t i) {
        std::string text(40 * 5, ' ');
        int32_t status = 0;
        MEMRC2(MEMNR("pasci"), text, 1, 4, 1, 5, status);
        return text.substr(static_cast<size_t>((i - 1) * 40 + (slot - 1) * 10), 10);
    }
};

TEST_F(Gauges, HeadsFlowsReadingsAndTexts) {
    int32_t status = 0;
    SOVPEG(status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> heads = floats("sovpeg");
    EXPECT_EQ(heads, (std::vector<float>{11.0f, 10.0f, -6e37f, 15.0f, -1e38f}));
    // The first interval of a fresh run sets both planes: the first with
    // the initial state, the initial heads of 10 m in the well's volumes,
    // and the readings of the run's start (row 1: well 2 reads 9.5 m, well
    // 1 nothing), the second with the interval's end.
    EXPECT_EQ(peg(1, 1, 1), 10.0f);
    EXPECT_EQ(peg(1, 1, 2), 11.0f);
    EXPECT_EQ(peg(1, 2, 1), -1e38f);
    EXPECT_FLOAT_EQ(peg(2, 2, 1), 9.5f);
    // A gauge of a group, whose start no step computes: the interval end's.
    EXPECT_EQ(peg(5, 1, 1), peg(5, 1, 2));
    // The dry gauge within its period.
    EXPECT_EQ(MESSSTELLEN::PEGBEWG.value, (std::vector<float>{0, 0, -1, 0, 0}));
    // Measured: the flagged reading of row 2 is kept 10000 m lower.
    EXPECT_FLOAT_EQ(peg(1, 2, 2), 11.2f - 10000.0f);
    EXPECT_EQ(peg(2, 2, 2), -1e38f);
    // Texts: well 1 reads at the interval end with its flag in column 10.
    EXPECT_EQ(pasci(1, 1), "       1 d");
    EXPECT_EQ(pasci(2, 1), "11.2     g");
    // Well 2: the reading half a day before, not the one 1.5 d after.
    EXPECT_EQ(pasci(2, 2), "9.5       ");
    // Well 3: equally far readings, the later one.
    EXPECT_EQ(pasci(1, 3), "       2 d");
    EXPECT_EQ(pasci(2, 3), "8.2       ");
    // No readings: blanks.
    EXPECT_EQ(pasci(1, 4), std::string(10, ' '));
}

// The time of a reading in the time unit in 8 columns of its text of 10,
// which cannot grow: a time of more digits in exponent form.
TEST_F(Gauges, ATimeOfMoreDigitsThanItsColumnsTakesTheExponentForm) {
    struct Case {
        int32_t unit;
        double shift;       // of every time and of the interval, in seconds
        const char* text;   // the time text of well 1
    };
    const Case cases[] = {{4, 0.0, "       1 d"}, {1, 0.0, "   86400 s"}, {1, 1.0e9, "1.00E+09 s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MODEL_TIME.timeUnit = c.unit;
        CURRENT_INTERVAL.t1 = static_cast<float>(c.shift);
        CURRENT_INTERVAL.t2 = static_cast<float>(c.shift + 86400.0);
        std::vector<float> times = floats("pegtime");
        for (float& t : times) t = static_cast<float>(t + c.shift);
        int32_t status = 0;
        MEMWTR(MEMNR("pegtime"), times, status);
        SOVPEG(status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(pasci(1, 1), c.text);
        EXPECT_EQ(pasci(2, 1), "11.2     g");
        for (float& t : times) t = static_cast<float>(t - c.shift);
        MEMWTR(MEMNR("pegtime"), times, status);
    }
}

TEST_F(Gauges, FlowsWithTheObservationFlowSwitch) {
    int32_t status = 0;
    SOVPEG(status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(present("sovpeq"));
    FLOW_STEP.observationFlow = true;
    SOVPEG(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_FLOAT_EQ(floats("sovpeq")[4], 0.2f);  // group 2, column 2
    EXPECT_EQ(floats("sovpeq")[0], 0.0f);
}

TEST_F(Gauges, ALaterIntervalKeepsTheFirstPlane) {
    int32_t status = 0;
    SOVPEG(status);
    writeDoubles("solh", {12.0, 12.0, 6.0, -6e37, 9.0});
    CURRENT_INTERVAL.row = 2;
    CURRENT_INTERVAL.t1 = 86400.0f;
    CURRENT_INTERVAL.t2 = 2.0f * 86400.0f;
    SOVPEG(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(peg(1, 1, 1), 10.0f);
    EXPECT_EQ(peg(1, 1, 2), 12.0f);
    EXPECT_FLOAT_EQ(peg(2, 2, 2), 9.7f);  // well 2 reads at row 3
    // A well without a reading has no measured value in either plane, never
    // its computed head.
    EXPECT_EQ(peg(4, 2, 1), -1e38f);
    EXPECT_EQ(peg(4, 2, 2), -1e38f);
}

}  // namespace
