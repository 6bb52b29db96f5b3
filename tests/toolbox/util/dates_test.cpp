// Calendar dates and the day count of the tool box, as tables of cases.
#include <gtest/gtest.h>

#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_settings.h"

namespace {

// Mode 1 of GEODAD turns text into seconds, as day number times 86400. 01.03.1900 is day 31 + 28 +
// 1 = 60, so 5184000; a refused date gives 0.
TEST(Dates, TextToSeconds) {
    struct Case {
        const char* text;
        double seconds;
        const char* textAfter;  // the caller's text after the call
    };
    const Case cases[] = {
        {"01.01.1900", 86400.0, "01.01.1900"},  // day 1 of the count
        {"01.03.1900", 5184000.0, "01.03.1900"},
        {"01.01.2000", 3155760000.0, "01.01.2000"},
        {"29.02.2000", 3160857600.0, "29.02.2000"},  // divisible by 400: a leap year
        {"29.02.2024", 3918240000.0, "29.02.2024"},
        {"29.02.1900", 0.0, "29.02.1900"},  // divisible by 100: none
        {"29.02.2023", 0.0, "29.02.2023"},
        {"31.04.2010", 0.0, "31.04.2010"},
        {"32.01.2000", 0.0, "32.01.2000"},
        {"01.13.2000", 0.0, "01.13.2000"},
        {"31.12.9999", 255611289600.0, "31.12.9999"},
        {"01.01.1899", 0.0, "01.01.1899"},
        {"1.2.2003", 0.0, "1.2.2003  "},  // position 2 holds a point
        {"01/02/2003", 3253132800.0, "01/02/2003"},
        {" 1. 2.2003", 3253132800.0, "01.02.2003"},  // blanks in positions 1 and 4 become 0
        {"00.01.2000", 3155673600.0, "00.01.2000"},  // day 0: 31.12.1999
        {"15.00.2000", 3156969600.0, "15.00.2000"},  // month 0 counts as January
        {"31.00.2000", 0.0, "31.00.2000"},           // month 0 has 30 days
        {"ab.cd.efgh", 0.0, "ab.cd.efgh"},
        {"", 0.0, "0  0      "},  // the blanks in positions 1 and 4 become 0 even so
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // GEODAD may rewrite or pad its text argument, so each case passes its own copy and checks
        // that as well.
        std::string text = c.text;
        // Starts at -1 so that the 0 of a refused date must have been written by the call.
        double seconds = -1;
        TLV::GEODAD(text, seconds, 1);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(text, c.textAfter);
    }
}

// Mode 2 rounds to the nearest day, with half a day going up: 43199 seconds past 01.01.2000 still
// shows that date, 43200 shows the next.
TEST(Dates, SecondsToText) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {86400.0, "01.01.1900"},        {3155760000.0, "01.01.2000"}, {3155803199.0, "01.01.2000"},
        {3155803200.0, "02.01.2000"},   {3160857600.0, "29.02.2000"}, {0.0, "00.01.1900"},
        {43199.0, "00.01.1900"},        {43200.0, "01.01.1900"},      {255611289600.0, "31.12.9999"},
        {255611376000.0, "          "},  // past 9999: blank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Ten marks fill the whole date width, so a position the call leaves alone shows up, also
        // where blanks are expected.
        std::string text = "##########";
        double seconds = c.seconds;
        TLV::GEODAD(text, seconds, 2);
        EXPECT_EQ(text, c.text);
    }
}

TEST(Dates, TimesRelativeToTheReferenceDate) {
    // GEODAT counts from this shared date, so it must be set before the first call. Earlier days
    // come out negative.
    TLVDATA.refdate = 3155760000.0;  // 01.01.2000
    struct Case {
        const char* text;
        float time;
    };
    // The impossible 31.02.2000 gives 0, the same value as the reference date itself, so the
    // result alone cannot tell them apart.
    for (const Case& c : {Case{"02.01.2000", 86400.0f}, Case{"01.01.2000", 0.0f},
                          Case{"31.12.1999", -86400.0f}, Case{"31.02.2000", 0.0f}}) {
        std::string text = c.text;
        float time = -1;
        TLV::GEODAT(text, time, 1);
        EXPECT_EQ(time, c.time) << c.text;
    }
    // Floats near 3.2e9 lie 256 apart, so 3155760000 is held as 3155760128. The 128 extra seconds
    // vanish in the rounding to whole days.
    for (const Case& c : {Case{"01.01.2000", 0.0f}, Case{"02.01.2000", 86400.0f},
                          Case{"01.01.2000", 43199.0f}, Case{"01.01.2100", 3155760000.0f}}) {
        std::string text(10, ' ');
        float time = c.time;
        TLV::GEODAT(text, time, 2);
        EXPECT_EQ(text, c.text) << c.time;
    }
    // The reference date outlives the test. EXPECT checks do not end it early, so this reset is
    // reached even after a mismatch.
    resetTlvData();
    EXPECT_EQ(TLVDATA.refdate, 0.0);
}

// Century years separate the rules: 1900 and 2100 divide by 4 but are common years, while 2000 and
// 2400 also divide by 400.
TEST(Dates, LeapYears) {
    struct Case {
        int32_t year;
        bool leap;
    };
    for (const Case& c : {Case{2000, true}, Case{1900, false}, Case{2024, true}, Case{2023, false},
                          Case{2100, false}, Case{2400, true}, Case{1904, true}}) {
        EXPECT_EQ(TLV::ISLEAPYEAR(c.year), c.leap) << c.year;
    }
}

}  // namespace
