// The table of ranged keywords: what an entry holds and says at its open,
// closed and 0 ends, the lookup by keyword and field, and the time unit a
// range in it is stated in before the walk (the spool's #zeitei row).
#include <cmath>
#include <limits>

#include "engine/input/keyword_ranges.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_reader.h"
#include "tests/support/input_fixture.h"

namespace {

ValueRange unitRange(const RangeContext&) {
    return {0.0, 1.0};
}

class KeywordRanges : public InputFixture {};

// Each kind of end, by hand: a closed end is taken, an open one not, 0
// beside a range where the entry takes it; no infinite or undefined value.
TEST_F(KeywordRanges, EndsAreTakenAsTheEntrySaysAndSaidSo) {
    struct Case {
        KeywordRange range;
        std::vector<double> taken, refused;
        const char* english;
        const char* german;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{"#a", "real", "", unitRange}, {0.0, 0.5, 1.0}, {-1e-9, 1.000001, inf, nan}, "0 to 1", "0 bis 1"},
        {{"#b", "real", "", unitRange, true}, {1e-30, 1.0}, {0.0, -1e-30, 1.01}, "above 0 to 1",
         "\xFC" "ber 0 bis 1"},
        {{"#c", "real", "", unitRange, false, true}, {0.0, 0.999999}, {1.0, -inf}, "0 to below 1",
         "0 bis unter 1"},
        {{"#d", "real", "", unitRange, true, true, true}, {0.0, 0.5}, {1.0, -0.5, nan}, "0 or above 0 to below 1",
         "0 oder \xFC" "ber 0 bis unter 1"},
    };
    const RangeContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.keyword);
        for (double v : c.taken) EXPECT_TRUE(RANGEHOLDS(c.range, context, v)) << v;
        for (double v : c.refused) EXPECT_FALSE(RANGEHOLDS(c.range, context, v)) << v;
        INSTALL.language = 1;
        EXPECT_EQ(RANGEALLOWED(c.range, context), c.english);
        INSTALL.language = 2;
        EXPECT_EQ(RANGEALLOWED(c.range, context), c.german);
        INSTALL.language = 1;
    }
}

// An entry is found by the keyword as primaryKeyword gives it and by its
// field; a keyword that only begins like one (#epsgis, #epsg) has none.
TEST_F(KeywordRanges, AnEntryIsFoundByItsKeywordAndField) {
    ASSERT_NE(KEYWORDRANGE("#dtimig", "integer"), nullptr);
    ASSERT_NE(KEYWORDRANGE("#dtimig", "real"), nullptr);
    EXPECT_NE(KEYWORDRANGE("#dtimig", "integer"), KEYWORDRANGE("#dtimig", "real"));
    EXPECT_EQ(KEYWORDRANGE("#kfmin  ", "real"), KEYWORDRANGE("#kfmin", "real"));
    EXPECT_EQ(KEYWORDRANGE("#epsgis", "real"), nullptr);
    EXPECT_EQ(KEYWORDRANGE("#kfmin", "integer"), nullptr);
    EXPECT_EQ(KEYWORDRANGE("#kf", "real"), nullptr);
    // A twin: #begin stands for #beginn.
    const RangeContext seconds;
    EXPECT_EQ(settingAllowed("#begin", seconds), "-3.456e+10 to 3.456e+10");
    // With calendar times the start is a date: its real has no range.
    RangeContext calendar;
    calendar.timeUnit = 6;
    EXPECT_EQ(settingAllowed("#beginn", calendar), allowedSingle());
    EXPECT_EQ(settingAllowed("#dtmax", calendar), "0.02 to 3.7037e+07");
    EXPECT_EQ(settingAllowed("#kf", seconds), allowedSingle());
}

// Before the walk the time unit is that of the spool's #zeitei row: the
// tolerance of a hundredth of a day in days (steps from 0.02 days), 0.1 s
// in hours (steps from 0.2 s, 5.5556e-05 hours), seconds with the
// tolerance of 864 s without the row (1728 s) and with a unit of no time.
TEST_F(KeywordRanges, TheSpoolsTimeUnitStatesARangeBeforeTheWalk) {
    struct Case {
        const char* unit;  // nullptr: no #zeitei row
        int32_t timeUnit;
        float tolerance;
        const char* steps;
    };
    const Case cases[] = {
        {"d", 4, 864.0f, "0.02 to 3.7037e+07"},
        {"hour", 3, 0.1f, "5.55556e-05 to 8.88889e+08"},
        {"sec", 1, 0.005f, "0.01 to 3.2e+12"},
        {nullptr, 1, 864.0f, "1728 to 3.2e+12"},
        {"xyz", 1, 864.0f, "1728 to 3.2e+12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit == nullptr ? "none" : c.unit);
        resetSpool();
        if (c.unit != nullptr) {
            SpoolEntry e;
            e.keyword = FIXEDTEXT::fit("#zeitei", 15);
            e.unit = FIXEDTEXT::fit(c.unit, 10);
            SPOOL_TABLE[1] = e;
            SPOOL_COUNT = 1;
        }
        const RangeContext context = spoolRangeContext("");
        EXPECT_EQ(context.timeUnit, c.timeUnit);
        EXPECT_FLOAT_EQ(context.tolerance, c.tolerance);
        EXPECT_EQ(RANGEALLOWED(*KEYWORDRANGE("#dtmax", "real"), context), c.steps);
    }
    resetSpool();
}

}  // namespace
