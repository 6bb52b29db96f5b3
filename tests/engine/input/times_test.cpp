// Times, dates and units of the control data set through the whole input
// phase: time units and tolerances, start, end and stop times in every unit,
// time steps, time lists, calendar dates, restarts, flow and density units.
#include <cctype>
#include <fstream>
#include <functional>

#include "tests/support/input_fixture.h"
#include "foundation/register/model_time.h"

namespace {

using projecttest::ControlRow;

constexpr double kDay = 86400.0;

// Seconds since 1900 of a date dd.mm.yyyy, as the input reads it.
double date(const std::string& text) {
    std::string d = text;
    double t = 0.0;
    GEODAD(d, t, 1);
    return t;
}

class TimesTest : public InputFixture {
  protected:
    // The fields of a value list: five values of a row, each with its
    // power of ten.
    static std::vector<dbtest::Field> valueListFields() {
        std::vector<dbtest::Field> fields;
        for (int k = 1; k <= 5; ++k) {
            fields.push_back({"REAL" + std::to_string(k), 'N', 12, 4});
            fields.push_back({"EXP" + std::to_string(k), 'N', 3});
        }
        fields.push_back({"COM", 'C', 10});
        return fields;
    }
    // The elements of a real named array (empty when there is none).
    static std::vector<float> array(const char* name) {
        const int32_t index = MEMNR(name);
        if (index == 0) return {};
        int32_t length = 0;
        int32_t d1 = 0;
        int32_t d2 = 0;
        int32_t d3 = 0;
        int32_t d4 = 0;
        int32_t status = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        std::vector<float> values(static_cast<size_t>(d1));
        MEMRDR(index, values, status);
        return values;
    }
};

TEST_F(TimesTest, TimeUnitsAndTolerances) {
    struct Case {
        const char* unit;
        int32_t code;
        float tolerance;
        int32_t warnings;
    };
    const Case cases[] = {
        {"s", 1, 0.005f, 0},   {"min", 2, 0.005f, 0}, {"h", 3, 0.1f, 0},
        {"d", 4, 864.0f, 0},   {"a", 5, 864.0f, 0},   {"k", 6, 864.0f, 0},
        // A unit of no meaning is refused; the input goes on in the unit
        // of its start, a date here: calendar times.
        {"c", 6, 864.0f, 0},   {"xyz", 6, 864.0f, 1}, {"", 6, 864.0f, 1},
        // unit words
        {"sec", 1, 0.005f, 0}, {"Sekunden", 1, 0.005f, 0}, {"hours", 3, 0.1f, 0},
        {"Tage", 4, 864.0f, 0}, {"days", 4, 864.0f, 0},    {"Jahre", 5, 864.0f, 0},
    };
    for (const Case& c : cases) {
        // With its start, which a run in calendar time needs.
        runInput({{"#time-unit", "", "", c.unit}, {"#beginn", "", "20100101"}});
        EXPECT_EQ(MODEL_TIME.timeUnit, c.code) << c.unit;
        EXPECT_FLOAT_EQ(MODEL_TIME.tolerance, c.tolerance) << c.unit;
        EXPECT_EQ(inputWarningCount(), c.warnings) << c.unit;
    }
    // A start given as a time: seconds.
    for (const char* unit : {"xyz", ""}) {
        runInput({{"#time-unit", "", "", unit}, {"#beginn", "", "", "", "", "0"}});
        EXPECT_EQ(MODEL_TIME.timeUnit, 1) << unit;
        EXPECT_FLOAT_EQ(MODEL_TIME.tolerance, 0.005f) << unit;
        EXPECT_EQ(inputWarningCount(), 1) << unit;
    }
}

TEST_F(TimesTest, TimesInEachUnit) {
    struct Case {
        const char* unit;
        double factor;  // seconds per unit
        double step;    // seconds per step unit
    };
    const Case cases[] = {
        {"s", 1, 1}, {"m", 60, 60}, {"h", 3600, 3600}, {"d", kDay, kDay}, {"a", 31557600, 31557600}};
    for (const Case& c : cases) {
        const int32_t status = runInput({{"#zeitei", "", "", c.unit},
                                         {"#begin", "", "", "", "", "2"},
                                         {"#ende", "", "", "", "", "10"},
                                         {"#tstopp", "", "", "", "", "8"},
                                         {"#dtmax", "", "", "", "", "3"},
                                         {"#dtimax", "", "", "", "", "0.5"},
                                         {"#dtpath", "", "", "", "", "1"},
                                         {"#dtimig", "", "", "", "2"},
                                         {"#zeit", "", "", "", "", "4"},
                                         {"#print", "", "", "", "", "5"},
                                         {"#save", "", "", "", "", "6"}});
        ASSERT_EQ(status, 0) << c.unit << output();
        EXPECT_DOUBLE_EQ(MODEL_TIME.startTime, 2 * c.factor) << c.unit;
        EXPECT_FLOAT_EQ(MODEL_TIME.startTimeCopy, static_cast<float>(2 * c.factor)) << c.unit;
        EXPECT_DOUBLE_EQ(TIME_ORIGIN, 2 * c.factor) << c.unit;
        EXPECT_DOUBLE_EQ(MODEL_TIME.runLength, 10 * c.factor) << c.unit;
        EXPECT_DOUBLE_EQ(MODEL_TIME.stopTime, 8 * c.factor) << c.unit;
        EXPECT_FLOAT_EQ(MODEL_TIME.dtMax, static_cast<float>(3 * c.step)) << c.unit;
        EXPECT_FLOAT_EQ(MODEL_TIME.dtInitialMax, static_cast<float>(0.5 * c.step)) << c.unit;
        EXPECT_FLOAT_EQ(MODEL_TIME.dtPath, static_cast<float>(c.step)) << c.unit;
        EXPECT_FLOAT_EQ(MODEL_TIME.dtTransportMax, static_cast<float>(2 * c.step)) << c.unit;
        EXPECT_EQ(array("geoout"), std::vector<float>{static_cast<float>(4 * c.factor)}) << c.unit;
        EXPECT_EQ(array("geoprt"), std::vector<float>{static_cast<float>(5 * c.factor)}) << c.unit;
        EXPECT_EQ(array("geosav"), std::vector<float>{static_cast<float>(6 * c.factor)}) << c.unit;
    }
    // "#dtmax" 31 in days is a month of seconds.
    runInput({{"#zeitei", "", "", "d"}, {"#dtmax", "", "", "", "", "31"}});
    EXPECT_FLOAT_EQ(MODEL_TIME.dtMax, 2678400.0f);
}

// A largest time step of 0 or below would divide a time span by nothing
// later: each is refused with a warning (which ends the input) and keeps
// its default.
TEST_F(TimesTest, StepsNotAboveZeroAreRefused) {
    struct Case {
        ControlRow row;
        const float* setting;
        float kept;
    };
    const Case cases[] = {
        {{"#dtmax", "", "", "", "", "0"}, &MODEL_TIME.dtMax, 2678400.0f},
        {{"#dtmax", "", "", "", "", "-2"}, &MODEL_TIME.dtMax, 2678400.0f},
        {{"#dtimax", "", "", "", "", "0"}, &MODEL_TIME.dtInitialMax, 432000.0f},
        {{"#dtpath", "", "", "", "", "0"}, &MODEL_TIME.dtPath, 2678400.0f},
        {{"#dtpath", "", "", "", "", "-1"}, &MODEL_TIME.dtPath, 2678400.0f},
        {{"#dtimig", "", "", "", "-1"}, &MODEL_TIME.dtTransportMax, 2678400.0f},
    };
    for (const Case& c : cases) {
        const int32_t status = runInput({{"#zeitei", "", "", "d"}, c.row});
        EXPECT_GT(status, 0) << c.row.keyword;
        EXPECT_EQ(inputWarningCount(), 1) << c.row.keyword;
        EXPECT_NE(output().find("Message  525 in INPUT"), std::string::npos) << c.row.keyword << output();
        EXPECT_FLOAT_EQ(*c.setting, c.kept) << c.row.keyword;
    }
}

// Largest transport and path-line steps below a second (1e-30 days) or
// beyond a century are named with their keyword, the value in days and the
// range (INPUT 3040), and the settings keep their values: a sub-step of
// 1e-30 days made the run loop for minutes without a word.
TEST_F(TimesTest, StepsNoRunCanTakeAreRefused) {
    struct Case {
        ControlRow row;
        const float* setting;
        const char* field;
        const char* range;  // in days
    };
    const Case cases[] = {
        // One second to 3.2e9 seconds.
        {{"#dtimig", "", "", "", "", "1.0E-30"}, &MODEL_TIME.dtTransportMax, "Field #DTIMIG",
         "1.15741E-05 to  3.70370E+04"},
        {{"#dtimig", "", "", "", "", "1.0E+30"}, &MODEL_TIME.dtTransportMax, "Field #DTIMIG",
         "1.15741E-05 to  3.70370E+04"},
        // A path-line step bounds the flow steps too: no less than theirs.
        {{"#dtpath", "", "", "", "", "1.0E-30"}, &MODEL_TIME.dtPath, "Field #DTPATH", "2.00000E-02 to  3.70370E+04"},
    };
    for (const Case& c : cases) {
        const float before = *c.setting;
        const int32_t status = runInput({{"#zeitei", "", "", "d"}, c.row});
        EXPECT_GT(status, 0) << c.row.keyword;
        EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << c.row.keyword << output();
        EXPECT_NE(output().find(c.field), std::string::npos) << output();
        EXPECT_NE(output().find(c.range), std::string::npos) << output();
        EXPECT_FLOAT_EQ(*c.setting, before) << c.row.keyword;
    }
}

// The largest steps of the flow at both ends of their range in every time
// unit: two times closer than the time tolerance are one time, so a step
// takes twice the tolerance at least (0.02 days where the tolerance is 864
// s: in days, years and calendar time and without a time unit; 0.2 s in
// hours; 0.01 s in seconds and minutes), and 3.2e12 s at most; a sub-step
// 0.01 s at least. A step just outside is named with its keyword, its value
// and the range in the time unit (INPUT 3040), and the setting keeps its
// default; the path-line step, which bounds the flow steps of a run with
// path lines, takes no less than they do and no more than 3.2e9 s.
TEST_F(TimesTest, FlowStepsAtTheEndsOfTheirRange) {
    struct Case {
        const char* unit;  // "" without "#zeitei"
        const char* keyword;
        const char* value;
        double seconds;     // the step taken; 0 when refused
        const char* range;  // the range of the refusal
    };
    const Case cases[] = {
        {"c", "#dtmax", "0.02", 1728.0, ""},
        {"c", "#dtmax", "0.0199", 0.0, "2.00000E-02 to  3.70370E+07"},
        {"c", "#dtmax", "3.7E+07", 3.7e7 * kDay, ""},
        {"c", "#dtmax", "3.8E+07", 0.0, "2.00000E-02 to  3.70370E+07"},
        // A sub-step lies inside one step: 0.01 s at least in every unit.
        {"d", "#dtimax", "1.2E-07", 1.2e-7 * kDay, ""},
        {"d", "#dtimax", "1.1E-07", 0.0, "1.15741E-07 to  3.70370E+07"},
        {"d", "#dtimax", "3.7E+07", 3.7e7 * kDay, ""},
        {"d", "#dtimax", "3.8E+07", 0.0, "1.15741E-07 to  3.70370E+07"},
        {"", "#dtimax", "0.01", 0.01, ""},
        {"", "#dtimax", "0.0099", 0.0, "1.00000E-02 to  3.20000E+12"},
        {"a", "#dtmax", "5.48E-05", 5.48e-5 * 31557600.0, ""},
        {"a", "#dtmax", "5.47E-05", 0.0, "5.47570E-05 to  1.01402E+05"},
        {"a", "#dtmax", "1.0E+05", 1.0e5 * 31557600.0, ""},
        {"h", "#dtmax", "5.6E-05", 5.6e-5 * 3600.0, ""},
        {"h", "#dtmax", "5.5E-05", 0.0, "5.55556E-05 to  8.88889E+08"},
        {"m", "#dtimax", "1.7E-04", 1.7e-4 * 60.0, ""},
        {"m", "#dtimax", "1.6E-04", 0.0, "1.66667E-04 to  5.33333E+10"},
        {"s", "#dtmax", "0.01", 0.01, ""},
        {"s", "#dtmax", "0.0099", 0.0, "1.00000E-02 to  3.20000E+12"},
        {"s", "#dtimax", "3.2E+12", 3.2e12, ""},
        {"s", "#dtimax", "3.3E+12", 0.0, "1.00000E-02 to  3.20000E+12"},
        {"", "#dtmax", "1728", 1728.0, ""},
        {"", "#dtmax", "1700", 0.0, "1.72800E+03 to  3.20000E+12"},
        {"c", "#dtpath", "0.02", 1728.0, ""},
        {"c", "#dtpath", "0.0199", 0.0, "2.00000E-02 to  3.70370E+04"},
        {"c", "#dtpath", "3.7E+04", 3.7e4 * kDay, ""},
        {"s", "#dtpath", "1", 1.0, ""},
        {"s", "#dtpath", "0.5", 0.0, "1.00000E+00 to  3.20000E+09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.keyword + " " + c.value);
        std::vector<ControlRow> rows;
        if (*c.unit != '\0') rows.push_back({"#zeitei", "", "", c.unit});
        if (std::string(c.unit) == "c") rows.push_back({"#beginn", "", "20200101"});
        rows.push_back({c.keyword, "", "", "", "", c.value});
        const int32_t status = runInput(rows);
        const std::string_view keyword(c.keyword);
        const float& setting = keyword == "#dtmax"    ? MODEL_TIME.dtMax
                               : keyword == "#dtimax" ? MODEL_TIME.dtInitialMax
                                                      : MODEL_TIME.dtPath;
        if (c.seconds > 0.0) {
            EXPECT_EQ(status, 0) << output();
            EXPECT_FLOAT_EQ(setting, static_cast<float>(c.seconds));
            continue;
        }
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << output();
        std::string name(c.keyword);
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(output().find("Field " + name), std::string::npos) << output();
        EXPECT_NE(output().find(c.range), std::string::npos) << output();
        EXPECT_FLOAT_EQ(setting, keyword == "#dtimax" ? 432000.0f : 2678400.0f);
    }
}

// A start, an end or a restart beyond 400,000 days (3.456e10 s) of a run
// in seconds, minutes, hours or days (where the time list would take two
// times a day apart for one) or beyond about 100,000 years in years is
// named with its keyword, the value in the time unit and the range (INPUT
// 3040), and the setting keeps its default; the ends themselves are taken.
TEST_F(TimesTest, StartsAndEndsNoRunCanReachAreRefused) {
    struct Case {
        const char* unit;
        ControlRow row;
        const char* field;  // nullptr: taken
        double seconds;     // the unit's seconds
        const char* range;  // the range in the unit
    };
    const char* days = "-4.00000E+05 to  4.00000E+05";
    const char* hours = "-9.60000E+06 to  9.60000E+06";
    const char* minutes = "-5.76000E+08 to  5.76000E+08";
    const char* seconds = "-3.45600E+10 to  3.45600E+10";
    const Case cases[] = {
        {"d", {"#ende", "", "", "", "", "1.0E+38"}, "Field #ENDE", kDay, days},
        {"d", {"#ende", "", "", "", "", "-1.0E+38"}, "Field #ENDE", kDay, days},
        {"d", {"#end", "", "", "", "", "400001"}, "Field #END", kDay, days},
        {"d", {"#ende", "", "", "", "", "-400001"}, "Field #ENDE", kDay, days},
        {"d", {"#beginn", "", "", "", "", "1.0E+07"}, "Field #BEGINN", kDay, days},
        {"d", {"#beginn", "", "", "", "", "-400001"}, "Field #BEGINN", kDay, days},
        {"d", {"#restar", "", "", "", "", "400001"}, "Field #RESTAR", kDay, days},
        {"d", {"#ende", "", "", "", "", "400000"}, nullptr, kDay, nullptr},
        {"d", {"#ende", "", "", "", "", "-400000"}, nullptr, kDay, nullptr},
        {"h", {"#ende", "", "", "", "", "9600001"}, "Field #ENDE", 3600.0, hours},
        {"h", {"#ende", "", "", "", "", "9600000"}, nullptr, 3600.0, nullptr},
        {"m", {"#ende", "", "", "", "", "-576000001"}, "Field #ENDE", 60.0, minutes},
        {"m", {"#ende", "", "", "", "", "576000000"}, nullptr, 60.0, nullptr},
        {"s", {"#ende", "", "", "", "", "34560000001"}, "Field #ENDE", 1.0, seconds},
        {"s", {"#restar", "", "", "", "", "-34560000001"}, "Field #RESTAR", 1.0, seconds},
        {"s", {"#ende", "", "", "", "", "34560000000"}, nullptr, 1.0, nullptr},
        // Years: 3.2e12 seconds, 101,402 years of 365.25 days.
        {"a", {"#ende", "", "", "", "", "1.02E+05"}, "Field #ENDE", 365.25 * kDay, "-1.01402E+05 to  1.01402E+05"},
        {"a", {"#ende", "", "", "", "", "1.0E+05"}, nullptr, 365.25 * kDay, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.row.keyword + " " + c.row.real);
        const int32_t status = runInput({{"#zeitei", "", "", c.unit}, c.row});
        if (c.field == nullptr) {
            EXPECT_EQ(status, 0) << output();
            EXPECT_DOUBLE_EQ(MODEL_TIME.runLength, std::stod(c.row.real) * c.seconds);
            continue;
        }
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << output();
        EXPECT_NE(output().find(c.field), std::string::npos) << output();
        EXPECT_NE(output().find(c.range), std::string::npos) << output();
        EXPECT_EQ(MODEL_TIME.runLength, 0.0);
        EXPECT_EQ(MODEL_TIME.startTime, 0.0);
        EXPECT_EQ(MODEL_TIME.restartTime, 0.0);
    }
}

TEST_F(TimesTest, TransportStepPrefersTheInteger) {
    struct Case {
        const char* integer;
        const char* real;
        float seconds;
    };
    for (const Case& c :
         {Case{"2", "7", 2 * 86400.0f}, Case{"", "1.5", 1.5f * 86400.0f}, Case{"", "", 2678400.0f}}) {
        runInput({{"#zeitei", "", "", "d"}, {"#dtimig", "", "", "", c.integer, c.real}});
        EXPECT_FLOAT_EQ(MODEL_TIME.dtTransportMax, c.seconds) << c.integer << c.real;
    }
}

TEST_F(TimesTest, CalendarDates) {
    const int32_t status = runInput({{"#zeitei", "", "", "k"},
                                     {"#beginn", "", "20100101"},
                                     {"#end", "", "20101231"},
                                     {"#tstopp", "", "20100201"},
                                     {"#dtmax", "", "", "", "", "2"},
                                     {"#zeit", "", "20100301"},
                                     {"#gangli", "", "", "m"}});
    ASSERT_EQ(status, 0) << output();
    EXPECT_DOUBLE_EQ(MODEL_REFERENCE_DATE, date("01.01.2010"));
    EXPECT_EQ(MODEL_TIME.startTime, 0.0);
    EXPECT_DOUBLE_EQ(MODEL_TIME.endDate, date("31.12.2010"));
    EXPECT_DOUBLE_EQ(MODEL_TIME.runLength, 364 * kDay);
    EXPECT_DOUBLE_EQ(MODEL_TIME.stopTime, 31 * kDay);
    EXPECT_FLOAT_EQ(MODEL_TIME.dtMax, 2 * 86400.0f);
    EXPECT_EQ(array("geoout"), std::vector<float>{static_cast<float>(59 * kDay)});
    EXPECT_EQ(MODEL_TIME.hydrographInterval, 3);
    // The end date moves the time origin back to 0 for the entries after it.
    EXPECT_EQ(TIME_ORIGIN, 0.0);
}

TEST_F(TimesTest, CalendarEdgeCases) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        std::function<bool()> holds;
        int32_t warnings;
    };
    const Case cases[] = {
        {"end before begin counts from a start date of 0",
         {{"#zeitei", "", "", "k"}, {"#ende", "", "20100110"}, {"#beginn", "", "20100101"}},
         [] { return MODEL_TIME.runLength == date("10.01.2010"); },
         0},
        {"invalid stop date: no stop, no warning",
         {{"#zeitei", "", "", "k"}, {"#beginn", "", "20100101"}, {"#tstopp", "", "20101341"}},
         [] { return MODEL_TIME.stopTime == 1e38; },
         0},
        {"invalid start date warns",
         {{"#zeitei", "", "", "k"}, {"#beginn", "", "20100230"}},
         [] { return MODEL_REFERENCE_DATE == 0.0; },
         1},
        {"hydrograph export of all saved times",
         {{"#zeitei", "", "", "k"}, {"#beginn", "", "20100101"}, {"#gangli", "", "", "S_ALL"}},
         [] { return MODEL_TIME.hydrographExport == 1; },
         0},
        {"hydrograph interval: the last letter found wins",
         {{"#zeitei", "", "", "k"}, {"#beginn", "", "20100101"}, {"#gangli", "", "", "dwa"}},
         [] { return MODEL_TIME.hydrographInterval == 6; },
         0},
        {"hydrograph interval unknown",
         {{"#zeitei", "", "", "k"}, {"#beginn", "", "20100101"}, {"#gangli", "", "", "x"}},
         [] { return MODEL_TIME.hydrographInterval == 0; },
         1},
        // The hydrograph tables are written in every time unit (their time
        // the number of units); an interval is one of calendar time alone.
        {"hydrograph tables in hours",
         {{"#zeitei", "", "", "h"}, {"#gangli", "", "", "s_all"}},
         [] { return MODEL_TIME.hydrographExport == 1 && MODEL_TIME.hydrographInterval == 0; },
         0},
        {"hydrograph tables of the readings in seconds",
         {{"#zeitei", "", "", "s"}, {"#gangli", "", "", "save"}},
         [] { return MODEL_TIME.hydrographExport == 2; },
         0},
        {"a hydrograph interval outside calendar time changes nothing",
         {{"#zeitei", "", "", "d"}, {"#gangli", "", "", "w"}},
         [] { return MODEL_TIME.hydrographExport == 0 && MODEL_TIME.hydrographInterval == 0; },
         0},
        // (The first row's list stays; the input goes on and ends after it.)
        {"a second time list of other times is refused, not silently taken",
         {{"#zeit", "", "", "", "", "1"}, {"#time", "", "", "", "", "2"}},
         [this] { return array("geoout") == std::vector<float>{1.0f}; },
         1},
        // Its times would count from no date: refused, naming the keyword.
        {"a calendar run without its start is refused",
         {{"#zeitei", "", "", "k"}, {"#ende", "", "20100110"}},
         [this] {
             return output().find("Message 3081 in INPUT") != std::string::npos &&
                    output().find("the keyword #beginn") != std::string::npos;
         },
         1},
        {"so is one whose start is switched off",
         {{"#zeitei", "", "", "k"}, {"#beginn", "n", "20100101"}, {"#ende", "", "20100110"}},
         [this] { return output().find("Message 3081 in INPUT") != std::string::npos; },
         1},
        {"a run in days without a start starts at 0",
         {{"#zeitei", "", "", "d"}, {"#ende", "", "", "", "", "10"}},
         [this] { return MODEL_TIME.startTime == 0.0 && output().find("Message 3081") == std::string::npos; },
         0},
    };
    for (const Case& c : cases) {
        runInput(c.rows);
        EXPECT_TRUE(c.holds()) << c.what << output();
        EXPECT_EQ(inputWarningCount(), c.warnings) << c.what;
    }
}

TEST_F(TimesTest, FlowAndDensityUnits) {
    struct Case {
        const char* keyword;
        const char* unit;
        int32_t code;
        int32_t warnings;
    };
    const Case cases[] = {
        {"#q-mass", "m3/d", 4, 0},   {"#q-unit", "m3/day", 4, 0},  {"#q-mass", "m3/s", 1, 0},
        {"#q-mass", "m3/h", 3, 0},   {"#q-mass", "", 1, 1},        {"#q-mass", "   m3/d", 1, 1},
        {"#rho-mass", "mg/l", 3, 0}, {"#rho-ma", "\xE6g/l", 4, 0}, {"#rho-mass", "mol/l", 6, 0},
        {"#rho-mass", "MG/L", 1, 1},
        // The micro sign of a Windows, a UTF-8 and a DOS table alike.
        {"#rho-mass", "\xB5g/l", 4, 0}, {"#rho-mass", "\xC2\xB5g/l", 4, 0}, {"#rho-mass", "\xCE\xBCg/l", 4, 0},
        {"#rho-mass", "ug/l", 1, 1},
    };
    for (const Case& c : cases) {
        runInput({{c.keyword, "", "", c.unit}});
        const bool flow = std::string(c.keyword).rfind("#q-", 0) == 0;
        EXPECT_EQ(flow ? MODEL_TIME.flowUnit : MODEL_TIME.densityUnit, c.code) << c.keyword << " " << c.unit;
        EXPECT_EQ(inputWarningCount(), c.warnings) << c.keyword << " " << c.unit;
    }
}

TEST_F(TimesTest, PeriodsNeedCalendarTime) {
    EXPECT_EQ(runInput({{"#period"}}), 4);
    EXPECT_NE(output().find("This option is only allowed for time unit calendar."), std::string::npos);
    EXPECT_EQ(traceback(), "INPWAR|SUBINP|");
}

// The factors of "#period" divide the year into equal parts: they come
// from the keyword's table ("#period" switched r, "<prefix>peri.dbf"),
// without its trailing zeros. A list of fewer than two factors would leave
// the recharge as it is: a row that gives its one value itself, a table of
// one value or of zeros are refused (INPUT 3066), and the run ends after
// the input phase.
TEST_F(TimesTest, PeriodFactorsComeFromTheirTable) {
    const std::vector<dbtest::Field> fields = valueListFields();
    struct Case {
        const char* what;
        ControlRow row;
        std::vector<std::vector<std::string>> table;  // none: no table
        int32_t status;
        std::vector<float> periods;
    };
    const Case cases[] = {
        {"a table of two rows, trailing zeros dropped",
         {"#period", "r"},
         {{"0.5", "", "2", "", "1.5", "", "5", "-1", "1"}, {"1", "", "0", "", "0", "", "0", "", "0"}},
         0,
         {0.5f, 2.0f, 1.5f, 0.5f, 1.0f, 1.0f}},
        {"a row that gives its one value itself", {"#period", "", "", "", "", "3"}, {}, 4, {}},
        {"a row without a value", {"#period"}, {}, 4, {}},
        {"a table of one factor", {"#period", "r"}, {{"0.8", "", "0", "", "0", "", "0", "", "0"}}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(data("demoperi.dbf"));
        if (!c.table.empty()) projecttest::writeTable(data("demoperi.dbf"), fields, c.table);
        MODEL_TIME.periods.clear();
        EXPECT_EQ(runInput({{"#zeitei", "", "", "k"}, {"#beginn", "", "20100101"}, c.row}), c.status) << output();
        EXPECT_EQ(MODEL_TIME.periods, c.periods);
        if (c.status == 0) continue;
        EXPECT_EQ(inputWarningCount(), 1) << output();
        EXPECT_NE(output().find("Message 3066 in INPUT"), std::string::npos) << output();
        EXPECT_NE(output().find("Keyword #period gives"), std::string::npos) << output();
    }
}

// The print and save times of "#print" and "#retten" (and its twin "#save")
// from their tables ("<prefix>prin.dbf", "<prefix>rett.dbf"), as those of
// "#zeit": numbers in the time unit or, in calendar time, dates.
TEST_F(TimesTest, PrintAndSaveTimesComeFromTheirTables) {
    const std::vector<dbtest::Field> numbers = valueListFields();
    const std::vector<dbtest::Field> dates = {{"DATUM1", 'D', 8}, {"DATUM2", 'D', 8}, {"DATUM3", 'D', 8},
                                              {"DATUM4", 'D', 8}, {"DATUM5", 'D', 8}, {"COM", 'C', 10}};
    projecttest::writeTable(data("demoprin.dbf"), numbers, {{"2", "", "4.5", "", "10", "", "12", "", "15", ""}});
    projecttest::writeTable(data("demorett.dbf"), numbers,
                            {{"3", "", "6", "", "9", "", "12", "", "1.5", "1"}, {"16", "", "17", "", "18", "", "19", "", "20", ""}});
    ASSERT_EQ(runInput({{"#zeitei", "", "", "d"}, {"#ende", "", "", "", "", "20"}, {"#print", "r"}, {"#save", "r"}}),
              0)
        << output();
    std::vector<float> printed, saved;
    for (double d : {2.0, 4.5, 10.0, 12.0, 15.0}) printed.push_back(static_cast<float>(d * kDay));
    for (double d : {3.0, 6.0, 9.0, 12.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0}) saved.push_back(static_cast<float>(d * kDay));
    EXPECT_EQ(array("geoprt"), printed);
    EXPECT_EQ(array("geosav"), saved);
    projecttest::writeTable(data("demoprin.dbf"), dates, {{"20200115", "20200201"}});
    projecttest::writeTable(data("demorett.dbf"), dates, {{"20200301", ""}});
    ASSERT_EQ(runInput({{"#zeitei", "", "", "k"},
                        {"#beginn", "", "20200101"},
                        {"#ende", "", "20200401"},
                        {"#print", "r"},
                        {"#retten", "r"}}),
              0)
        << output();
    EXPECT_EQ(array("geoprt"), (std::vector<float>{static_cast<float>(14 * kDay), static_cast<float>(31 * kDay)}));
    EXPECT_EQ(array("geosav"), (std::vector<float>{static_cast<float>(60 * kDay)}));
}

// A list whose times fall back is refused at its first time before the one
// before it: with calendar times by its dates (INPUT 3671), otherwise in the
// time unit (INPUT 3040), the row and field of the table after the message.
TEST_F(TimesTest, AListFallingBackIsRefusedByItsDatesOrTimes) {
    const std::vector<dbtest::Field> dates = {{"DATUM1", 'D', 8}, {"DATUM2", 'D', 8}, {"DATUM3", 'D', 8},
                                              {"DATUM4", 'D', 8}, {"DATUM5", 'D', 8}, {"COM", 'C', 10}};
    projecttest::writeTable(data("demoprin.dbf"), dates, {{"20200201", "20200115"}});
    EXPECT_EQ(runInput({{"#zeitei", "", "", "k"},
                        {"#beginn", "", "20200101"},
                        {"#ende", "", "20200401"},
                        {"#print", "r"}}),
              4)
        << output();
    EXPECT_NE(output().find("Message 3671 in INPUT"), std::string::npos) << output();
    EXPECT_NE(output().find("Field #PRINT    : the date 15.01.2020 lies outside"), std::string::npos) << output();
    EXPECT_NE(output().find("01.02.2020 to 31.12.9999."), std::string::npos) << output();
    EXPECT_NE(output().find("Table demoprin.dbf, record 1, field DATUM2."), std::string::npos) << output();
    // No days after the start where the run reads dates.
    EXPECT_EQ(output().find("Message 3040 in INPUT"), std::string::npos) << output();
    EXPECT_EQ(MEMNR("geoprt"), 0);

    projecttest::writeTable(data("demoprin.dbf"), valueListFields(), {{"10", "", "4", ""}});
    EXPECT_EQ(runInput({{"#zeitei", "", "", "d"}, {"#ende", "", "", "", "", "20"}, {"#print", "r"}}), 4)
        << output();
    EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << output();
    EXPECT_NE(output().find("the value  4.00000E+00 lies outside"), std::string::npos) << output();
    EXPECT_NE(output().find(" 1.00000E+01 to "), std::string::npos) << output();
}

// A blank field of a value list is no value, as a blank date of a date
// list is: the times given around it keep their order (once a blank read
// as 0 after 9 days and refused the list with 3040). A field written 0 is
// a value.
TEST_F(TimesTest, BlankFieldsOfAValueListArePassedOver) {
    projecttest::writeTable(data("demorett.dbf"), valueListFields(),
                            {{"3", "", "", "", "9", "", "", "", "", ""}, {"", "", "12", "", "", "", "", "", "", ""}});
    projecttest::writeTable(data("demoisoc.dbf"), valueListFields(), {{"", "", "", "", "", "", "", "", "7", ""}});
    ASSERT_EQ(runInput({{"#zeitei", "", "", "d"}, {"#ende", "", "", "", "", "20"}, {"#save", "r"}, {"#isochr", "r"}}),
              0)
        << output();
    EXPECT_EQ(array("geosav"), (std::vector<float>{static_cast<float>(3 * kDay), static_cast<float>(9 * kDay),
                                                    static_cast<float>(12 * kDay)}));
    EXPECT_EQ(array("geoisoc"), (std::vector<float>{static_cast<float>(7 * kDay)}));
    projecttest::writeTable(data("demorett.dbf"), valueListFields(), {{"0", "", "", "", "4", "", "", "", "", ""}});
    ASSERT_EQ(runInput({{"#zeitei", "", "", "d"}, {"#ende", "", "", "", "", "20"}, {"#save", "r"}}), 0) << output();
    EXPECT_EQ(array("geosav"), (std::vector<float>{0.0f, static_cast<float>(4 * kDay)}));
}

TEST_F(TimesTest, Restarts) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        int32_t status;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"restart in days after the start",
         {{"#zeitei", "", "", "d"}, {"#beginn", "", "", "", "", "2"}, {"#restar", "", "", "run", "", "5"}},
         4,
         [] { return MODEL_TIME.startTime == 5 * kDay && TIME_ORIGIN == -3 * kDay && RUN.restartRun; }},
        {"restart before the start",
         {{"#zeitei", "", "", "d"}, {"#beginn", "", "", "", "", "9"}, {"#restar", "", "", "", "", "5"}},
         4,
         [] { return MODEL_TIME.startTime == 9 * kDay && !RUN.restartRun; }},
        {"calendar restart between start and end",
         {{"#zeitei", "", "", "k"},
          {"#beginn", "", "20100101"},
          {"#ende", "", "20101231"},
          {"#restar", "", "20100301"}},
         4,
         [] {
             return MODEL_REFERENCE_DATE == date("01.03.2010") &&
                    MODEL_TIME.runLength == date("31.12.2010") - date("01.03.2010");
         }},
        {"calendar restart before the start keeps the start",
         {{"#zeitei", "", "", "k"},
          {"#beginn", "", "20100301"},
          {"#ende", "", "20101231"},
          {"#restar", "", "20100101"}},
         4,
         [] { return MODEL_REFERENCE_DATE == date("01.03.2010") && TIME_ORIGIN == 0.0; }},
        // The row of the restart before the start and the end it moves: the
        // same run as with the row after them.
        {"calendar restart given before its start and end",
         {{"#zeitei", "", "", "k"},
          {"#restar", "", "20100301"},
          {"#beginn", "", "20100101"},
          {"#ende", "", "20101231"}},
         4,
         [] {
             return MODEL_REFERENCE_DATE == date("01.03.2010") && MODEL_TIME.startTime == 0.0 &&
                    MODEL_TIME.runLength == date("31.12.2010") - date("01.03.2010");
         }},
        // A save date and a stop date given before the restart mean those
        // dates: counted from the restart date afterwards, as the times
        // given after it.
        {"dates given before the restart",
         {{"#zeitei", "", "", "k"},
          {"#beginn", "", "20100101"},
          {"#ende", "", "20101231"},
          {"#save", "", "20100601"},
          {"#tstopp", "", "20100701"},
          {"#restar", "", "20100301"},
          {"#print", "", "20100801"}},
         4,
         [] {
             const float june = static_cast<float>(date("01.06.2010") - date("01.03.2010"));
             const float august = static_cast<float>(date("01.08.2010") - date("01.03.2010"));
             return array("geosav") == std::vector<float>{june} && array("geoprt") == std::vector<float>{august} &&
                    MODEL_TIME.stopTime == date("01.07.2010") - date("01.03.2010");
         }},
        // In time units every time counts from the time 0 of the run.
        {"times given before a restart in days",
         {{"#zeitei", "", "", "d"}, {"#ende", "", "", "", "", "20"}, {"#save", "", "", "", "", "12"},
          {"#restar", "", "", "", "", "5"}},
         4,
         [] { return array("geosav") == std::vector<float>{static_cast<float>(12 * kDay)}; }},
        // Behind the end date the phase ends with its error at once (said
        // below).
        {"restart behind the end date",
         {{"#zeitei", "", "", "k"},
          {"#beginn", "", "20100101"},
          {"#ende", "", "20100201"},
          {"#restar", "", "20100301"}},
         4,
         [] { return true; }},
    };
    for (const Case& c : cases) {
        // The saved state of the restart time is there.
        for (const char* name : {"h_5", "h_201003.01", "h_201001.01", "topology"}) {
            std::filesystem::create_directories(saved(""));
            std::ofstream(saved(name)) << "x";
        }
        RUN.restartRun = false;
        EXPECT_EQ(runInput(c.rows), c.status) << c.what << output();
        EXPECT_FALSE(RUN.control.freshStart) << c.what;
        EXPECT_TRUE(c.holds()) << c.what;
    }
    // The saved files hold no saved arrays, which the restart load says;
    // behind the end date the phase ends with its error at once.
    EXPECT_NE(output().find("Restart date must not be behind end date"), std::string::npos);
    EXPECT_GT(runInput({{"#zeitei", "", "", "d"}, {"#restar", "", "", "", "", "5"}}), 0);
    EXPECT_NE(output().find("Message   88 in REFOPN"), std::string::npos) << output();
    EXPECT_EQ(traceback(), "MEMINNAM|INPLODI|INPLOD|SUBINP|");
    // The end date equal to the restart date.
    runInput({{"#zeitei", "", "", "k"},
              {"#beginn", "", "20100101"},
              {"#ende", "", "20100301"},
              {"#restar", "", "20100301"}});
    EXPECT_NE(output().find("Restart date and end date are identical."), std::string::npos);
}

}  // namespace
