// Date texts and model time.
#include <gtest/gtest.h>

#include <string>

#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "foundation/base/subsystem.h"

namespace {

class Dates : public ::testing::Test {
  protected:
    void TearDown() override { SUBSYSTEM::resetRecords(); resetRunSettings(); }
};

double readDate(std::string text) {
    double time = -1.0;
    GEODAD(text, time, 1);
    return time;
}

std::string writeDate(double time) {
    std::string text(10, '?');
    GEODAD(text, time, 2);
    return text;
}

TEST_F(Dates, ReadingDateTexts) {
    struct Case {
        const char* text;
        double days;  // 0: not a valid date
    };
    const Case cases[] = {
        {"01.01.1900", 1},     {"31.12.1900", 365},     {"01.01.1901", 366},   {"29.02.2000", 36584},
        {"01.03.2000", 36585}, {"29.02.1900", 0},       {"29.02.2100", 0},     {"31.04.2010", 0},
        {"01.13.2010", 0},     {"15.06.1899", 0},       {"15/06/2010", 40343}, {"15.06.20x0", 0},
        {"00.01.1900", 0},     {"31.12.9999", 2958464}, {"01.01.10000", 0},    {"32.01.2010", 0},
        {"31.00.2010", 0},     {"30.00.2010", 40207},
    };
    for (const auto& c : cases) EXPECT_EQ(readDate(c.text), c.days * 86400.0) << c.text;
}

TEST_F(Dates, BlankTensDigitsAreReadAsZeroAndCorrected) {
    std::string text = " 5.06.2010";
    double time = 0;
    GEODAD(text, time, 1);
    EXPECT_EQ(text, "05.06.2010");
    EXPECT_EQ(time, readDate("05.06.2010"));
    text = "15. 6.2010";
    GEODAD(text, time, 1);
    EXPECT_EQ(text, "15.06.2010");
    EXPECT_EQ(time, readDate("15.06.2010"));
}

TEST_F(Dates, WritingDateTexts) {
    EXPECT_EQ(writeDate(86400.0), "01.01.1900");
    EXPECT_EQ(writeDate(0.0), "00.01.1900");
    EXPECT_EQ(writeDate(43199.0), "00.01.1900");
    EXPECT_EQ(writeDate(43200.0), "01.01.1900");
    EXPECT_EQ(writeDate(36584 * 86400.0), "29.02.2000");
    EXPECT_EQ(writeDate(readDate("31.12.2023")), "31.12.2023");
    EXPECT_EQ(writeDate(readDate("31.12.9999")), "31.12.9999");
    EXPECT_EQ(writeDate(readDate("31.12.9999") + 86400.0), "          ");
    EXPECT_EQ(writeDate(1.0e300), "          ");
    // Every day of a leap year and the next one round-trips.
    for (double t = readDate("01.01.2024"); t <= readDate("31.12.2025"); t += 86400.0) {
        std::string text = writeDate(t);
        EXPECT_EQ(readDate(text), t) << text;
    }
    RUN.arcegmoSwitch = 1;
    EXPECT_EQ(writeDate(86400.0), "01.01.1900");
    EXPECT_EQ(writeDate(172799.0), "01.01.1900");
    EXPECT_EQ(writeDate(172800.0), "02.01.1900");
}

TEST_F(Dates, ModelTimeCountsFromTheReferenceDate) {
    MODEL_REFERENCE_DATE = readDate("15.06.2010");
    std::string text = "16.06.2010";
    float time = -1.0f;
    GEODAT(text, time, 1);
    EXPECT_EQ(time, 86400.0f);
    text = "31.02.2010";
    GEODAT(text, time, 1);
    EXPECT_EQ(time, 0.0f);
    time = -86400.0f;
    GEODAT(text, time, 2);
    EXPECT_EQ(text, "14.06.2010");
    double wide = 10 * 86400.0;
    GEODATD(text, wide, 2);
    EXPECT_EQ(text, "25.06.2010");
    text = "25.06.2010";
    wide = 0;
    GEODATD(text, wide, 1);
    EXPECT_EQ(wide, 10 * 86400.0);

    std::string name = "xxxxxxxxxxxx";
    SAVTIME(0.0f, name);
    EXPECT_EQ(name, "20100615    ");
    name.clear();
    SAVTIME(86400.0f * 366, name);
    EXPECT_EQ(name, "20110616");
}

// A time of a run in a time unit in the ten places of a message: a whole
// number of units whole where it fits; a fraction after six or more whole
// digits with the decimals it needs as far as the places go; else six
// digits where they fit, fewer where not, never a number cut at its end.
TEST_F(Dates, AModelTimeInItsUnitKeepsItsPower) {
    MODEL_TIME.timeUnit = 4;
    EXPECT_EQ(MODELTIMETEXT(10 * 86400.0), "10        ");
    EXPECT_EQ(MODELTIMETEXT(0.5 * 86400.0), "0.5       ");
    EXPECT_EQ(MODELTIMETEXT(37037037.0 * 86400.0), "37037037  ");
    EXPECT_EQ(MODELTIMETEXT(-123456789.0 * 86400.0), "-123456789");
    // (.25 is two decimals beyond the ten places: the one that fits.)
    EXPECT_EQ(MODELTIMETEXT(37037037.25 * 86400.0), "37037037.2");
    // (Eleven places at six digits: "-3.7037e+07", and whole: "-1234567890".)
    EXPECT_EQ(MODELTIMETEXT(-37037037.25 * 86400.0), "-3.704e+07");
    EXPECT_EQ(MODELTIMETEXT(-1234567890.0 * 86400.0), "-1.235e+09");
    EXPECT_EQ(MODELTIMETEXT(-1.5e-5 * 86400.0), "-1.5e-05  ");
    EXPECT_EQ(MODELTIMETEXT(-1.23456789e-5 * 86400.0), "-1.235e-05");
    // In seconds from day 44,499: the single real 3,845,059,072 s that day
    // 44,503 is held as names 44,503 x 86,400 = 3,845,059,200 s; the same
    // number given in double precision is itself.
    MODEL_TIME.timeUnit = 1;
    EXPECT_EQ(MODELTIMETEXT(static_cast<double>(static_cast<float>(3845059200.0))), "3845059200");
    EXPECT_EQ(MODELTIMETEXT(3845059072.0 + 1.0), "3845059073");
}

// Steps 0.3 d apart from day 44,499 in hours end 7.2 h apart, no whole
// hours: each is told apart by its decimal, 44,499 x 24 + 7.2 k by hand
// (six digits gave 1.06798e+06 or 1.06799e+06 for all of them), while a
// whole hour stays whole; a fraction keeps the decimals it needs up to a
// millionth of a unit, and one below a unit its six digits.
TEST_F(Dates, AFractionOfALargeTimeKeepsItsDecimals) {
    struct Case {
        int32_t unit;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {3, (44499.0 + 0.3) * 86400.0, "1067983.2 "},
        {3, (44499.0 + 0.6) * 86400.0, "1067990.4 "},
        {3, (44499.0 + 0.9) * 86400.0, "1067997.6 "},
        {3, (44499.0 + 1.5) * 86400.0, "1068012   "},
        {3, (44499.0 + 0.3 + 1.0 / 3.0) * 86400.0, "1067991.2 "},
        {4, (44499.0 + 0.3) * 86400.0, "44499.3   "},
        {4, (44499.0 + 0.125) * 86400.0, "44499.125 "},
        {4, (1.0 / 3.0) * 86400.0, "0.333333  "},
        {4, (10.0 + 1.0 / 3.0) * 86400.0, "10.333333 "},
        {4, 10.25 * 86400.0, "10.25     "},
        {4, -(44499.0 + 0.3) * 86400.0, "-44499.3  "},
        // Held as single reals 256 s apart (3844739584 s: 1067983.2178 h,
        // 44499.30074 d):
        // one decimal finer than that at most, no trailing zero.
        {3, static_cast<float>((44499.0 + 0.3) * 86400.0), "1067983.22"},
        {4, static_cast<float>((44499.0 + 0.3) * 86400.0), "44499.301 "},
        {4, static_cast<float>(10.5 * 86400.0), "10.5      "},
        {1, 3844713600.0 + 0.5, "3.8447e+09"},
        {2, (44499.0 + 0.3) * 1440.0 * 60.0 + 30.0, "64078992.5"},
        {5, 123456.75 * 31557600.0, "123456.75 "},
    };
    for (const Case& c : cases) {
        MODEL_TIME.timeUnit = c.unit;
        EXPECT_EQ(MODELTIMETEXT(c.seconds), c.text) << c.unit << " " << c.seconds;
    }
}

TEST_F(Dates, LeapYears) {
    for (int year : {1996, 2000, 2400}) EXPECT_TRUE(ISLEAPYEAR(year)) << year;
    for (int year : {1900, 2023, 2100}) EXPECT_FALSE(ISLEAPYEAR(year)) << year;
}

}  // namespace
