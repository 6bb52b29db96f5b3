// Axis scaling of the tool box, as tables of cases: value axes (zero-width
// and negative ranges, the tolerance of the upper limit), pairs of axes,
// calendar axes and map scales.
#include <gtest/gtest.h>

#include <cmath>

#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_settings.h"

namespace {

TEST(Axis, RoundSteps) {
    struct Case {
        double range, step;
    };
    for (const Case& c : {Case{73, 10}, Case{0, 0.00001}, Case{0.73, 0.1}, Case{45, 5}, Case{1000, 100},
                          Case{-5, 0.00001}, Case{20, 2}}) {
        EXPECT_DOUBLE_EQ(TLV::GEOSTEPSZ(c.range), c.step) << c.range;
    }
}

TEST(Axis, ValueAxes) {
    struct Case {
        const char* what;
        double a, b;
        double lower, upper, step;
    };
    const Case cases[] = {
        {"round top", 0, 7.3, 0, 8, 1},
        {"either order", 7.3, 0, 0, 8, 1},
        {"six intervals of 0.5", 0, 3, 0, 3, 0.5},
        {"both limits widened", 250, 1730, 200, 1800, 100},
        {"five intervals: half step", 0, 25, 0, 25, 2.5},
        {"negative range", -7.3, -0.2, -8, 0, 1},
        {"negative range reversed", -250, -1730, -1800, -200, 100},
        {"across zero", -7, 33, -10, 35, 5},
        {"zero width at zero", 0, 0, 0, 0, 0.000005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float lower = static_cast<float>(c.a), upper = static_cast<float>(c.b), step = -1;
        TLV::GEOSCA(lower, upper, step);
        EXPECT_FLOAT_EQ(lower, static_cast<float>(c.lower));
        EXPECT_FLOAT_EQ(upper, static_cast<float>(c.upper));
        EXPECT_FLOAT_EQ(step, static_cast<float>(c.step));
        double lower8 = c.a, upper8 = c.b, step8 = -1;
        TLV::GEOSCA8(lower8, upper8, step8);
        EXPECT_NEAR(lower8, c.lower, 1e-9);
        EXPECT_NEAR(upper8, c.upper, 1e-9);
        EXPECT_DOUBLE_EQ(step8, c.step);
    }
    // A range of zero width: an axis around the value, at most one round
    // step wide, with half the round step.
    for (double value : {5.0, -2.0, 1234.5}) {
        SCOPED_TRACE(value);
        float lower = static_cast<float>(value), upper = lower, step = -1;
        TLV::GEOSCA(lower, upper, step);
        EXPECT_LE(lower, static_cast<float>(value));
        EXPECT_GE(upper, static_cast<float>(value));
        EXPECT_LE(upper - lower, 0.00001f);
        EXPECT_FLOAT_EQ(step, 0.000005f);
        double lower8 = value, upper8 = value, step8 = -1;
        TLV::GEOSCA8(lower8, upper8, step8);
        EXPECT_LE(lower8, value);
        EXPECT_GE(upper8, value);
        EXPECT_LE(upper8 - lower8, 0.0000100001);
        EXPECT_DOUBLE_EQ(step8, 0.000005);
    }
    // A top a hair above a multiple of the step stays at the multiple: the
    // engine's axis would add a step.
    float lower = 0, upper = 0.00010000005f, step = 0;
    TLV::GEOSCA(lower, upper, step);
    EXPECT_FLOAT_EQ(upper, 0.0001f);
    EXPECT_FLOAT_EQ(step, 0.00001f);
    float engineLower = 0, engineUpper = 0.00010000005f, engineStep = 0;
    ::GEOSCA(engineLower, engineUpper, engineStep);
    EXPECT_FLOAT_EQ(engineUpper, 0.00011f);
    double lower8 = 0, upper8 = 0.000300000005, step8 = 0;
    TLV::GEOSCA8(lower8, upper8, step8);
    EXPECT_DOUBLE_EQ(upper8, 0.0003);
    EXPECT_DOUBLE_EQ(step8, 0.00005);
}

// Ranges of tiny values, none as large as 0.00001 (flows of 1e-10 to 5e-10
// m3/s), take the round steps of their own values, by hand in the power of
// ten that brings them to 1 to 10: 1 to 5 has the range 4, a tenth of it
// 0.4 rounds to the step 0.5 (eight intervals); -5 to 5 the step 1. The
// engine's axis keeps its smallest step 0.00001 (0 to 0.00001).
TEST(Axis, TinyRangesTakeTheStepsOfTheirOwnValues) {
    struct Case {
        const char* what;
        double a, b;
        double lower, upper, step;
    };
    const Case cases[] = {
        {"1e-10 to 5e-10", 1e-10, 5e-10, 1e-10, 5e-10, 5e-11},
        {"either order", 5e-10, 1e-10, 1e-10, 5e-10, 5e-11},
        {"across zero", -5e-10, 5e-10, -5e-10, 5e-10, 1e-10},
        {"1e-6 to 9e-6", 1e-6, 9e-6, 1e-6, 9e-6, 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float lower = static_cast<float>(c.a), upper = static_cast<float>(c.b), step = -1;
        TLV::GEOSCA(lower, upper, step);
        EXPECT_NEAR(lower, c.lower, 1e-6 * std::fabs(c.step));
        EXPECT_NEAR(upper, c.upper, 1e-6 * std::fabs(c.step));
        EXPECT_NEAR(step, c.step, 1e-6 * c.step);
        double lower8 = c.a, upper8 = c.b, step8 = -1;
        TLV::GEOSCA8(lower8, upper8, step8);
        EXPECT_NEAR(lower8, c.lower, 1e-9 * c.step);
        EXPECT_NEAR(upper8, c.upper, 1e-9 * c.step);
        EXPECT_NEAR(step8, c.step, 1e-9 * c.step);
    }
    float engineLower = 1e-10f, engineUpper = 5e-10f, engineStep = 0;
    ::GEOSCA(engineLower, engineUpper, engineStep);
    EXPECT_FLOAT_EQ(engineLower, 0.0f);
    EXPECT_FLOAT_EQ(engineUpper, 0.00001f);
    // A constant tiny value: an axis around it, at most a hundred-thousandth
    // of its power of ten wide (3e-10: 1e-10 x 0.00001).
    float lower = 3e-10f, upper = 3e-10f, step = -1;
    TLV::GEOSCA(lower, upper, step);
    EXPECT_LE(lower, 3e-10f);
    EXPECT_GE(upper, 3e-10f);
    EXPECT_LE(upper - lower, 1.0001e-15f);
    EXPECT_GT(step, 0.0f);
    // Heads of 10 to 12 m beside flows of 1e-10 to 5e-10 m3/s: 10 steps of
    // 0.2 against 8 of 5e-11, the flow axis widened at the top and the
    // bottom to 10 steps, 5e-11 to 5.5e-10.
    float lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0, step1 = 0, step2 = 0;
    TLV::GEOSCAD(10.0f, 12.0f, 1e-10f, 5e-10f, lo1, hi1, lo2, hi2, step1, step2);
    EXPECT_FLOAT_EQ(lo1, 10.0f);
    EXPECT_FLOAT_EQ(hi1, 12.0f);
    EXPECT_NEAR(step1, 0.2f, 1e-6f);
    EXPECT_NEAR(lo2, 5e-11f, 1e-17f);
    EXPECT_NEAR(hi2, 5.5e-10f, 1e-17f);
    EXPECT_NEAR(step2, 5e-11f, 1e-17f);
}

TEST(Axis, PairsOfAxesShareTheirTicks) {
    struct Case {
        float min1, max1, min2, max2;
        float lo1, hi1, lo2, hi2, step1, step2;
    };
    const Case cases[] = {
        // 10 intervals of 10 against 6 of 0.5: the second axis is widened
        // at the top, the bottom, the top and the bottom.
        {0, 100, 0, 3, 0, 100, -1, 4, 10, 0.5},
        // 13 intervals against 6: the first step doubles, its top moves to
        // 14, and the second axis gets one more step at the top.
        {0, 13, 0, 3, 0, 14, 0, 3.5, 2, 0.5},
        // Negative ranges.
        {-100, 0, -3, 0, -100, 0, -4, 1, 10, 0.5},
        // Axes that agree already.
        {0, 100, 0, 1000, 0, 100, 0, 1000, 10, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min1 << " " << c.max1 << " " << c.min2 << " " << c.max2);
        float lo1, hi1, lo2, hi2, step1, step2;
        TLV::GEOSCAD(c.min1, c.max1, c.min2, c.max2, lo1, hi1, lo2, hi2, step1, step2);
        EXPECT_FLOAT_EQ(lo1, c.lo1);
        EXPECT_FLOAT_EQ(hi1, c.hi1);
        EXPECT_FLOAT_EQ(lo2, c.lo2);
        EXPECT_FLOAT_EQ(hi2, c.hi2);
        EXPECT_FLOAT_EQ(step1, c.step1);
        EXPECT_FLOAT_EQ(step2, c.step2);
        EXPECT_FLOAT_EQ((hi1 - lo1) / step1, (hi2 - lo2) / step2);
    }
}

TEST(Axis, CalendarAxes) {
    struct Case {
        const char *from, *to, *start, *end;
    };
    const Case cases[] = {
        {"03.05.2010", "20.05.2010", "03.05.2010", "20.05.2010"},  // days
        {"10.05.2010", "10.05.2010", "10.05.2010", "11.05.2010"},  // one day
        {"15.03.2010", "20.07.2010", "01.03.2010", "01.08.2010"},  // months
        {"15.03.2010", "01.07.2010", "01.03.2010", "01.07.2010"},  // months, end on a first
        {"15.02.2010", "20.04.2011", "01.01.2010", "01.07.2011"},  // quarters
        {"01.04.2020", "01.10.2021", "01.04.2020", "01.10.2021"},  // a start on a boundary begins its quarter
        {"10.10.2005", "03.03.2010", "01.07.2005", "01.07.2010"},  // half years
        {"01.07.2018", "02.07.2022", "01.07.2018", "01.01.2023"},  // a start on a boundary begins its half
        {"01.01.2001", "01.01.2009", "01.01.2001", "01.01.2009"},  // longer: unchanged
        {"10.02.2015", "10.02.2022", "10.02.2015", "10.02.2022"},
    };
    TLVDATA.refdate = 1234.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        std::string start, end;
        float span = -1;
        TLV::GEOSCAK(c.from, c.to, start, end, span);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        std::string s = c.start, e = c.end;
        double t1 = 0, t2 = 0;
        TLV::GEODAD(s, t1, 1);
        TLV::GEODAD(e, t2, 1);
        EXPECT_FLOAT_EQ(span, static_cast<float>(t2 - t1));
    }
    EXPECT_EQ(TLVDATA.refdate, 1234.0);
    resetTlvData();
}

TEST(Axis, StandardMapScales) {
    struct Case {
        int32_t scale, standard;
    };
    for (const Case& c :
         {Case{1, 50}, Case{0, 50}, Case{-5, 50}, Case{250, 250}, Case{251, 500}, Case{10000, 10000},
          Case{200000, 200000}, Case{200001, 500000}, Case{2000000, 500000}}) {
        int32_t scale = c.scale;
        EXPECT_EQ(TLV::GEOSCALI(scale), c.standard) << c.scale;
        EXPECT_EQ(scale, c.standard);
    }
}

}  // namespace
