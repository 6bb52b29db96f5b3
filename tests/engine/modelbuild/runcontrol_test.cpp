// The time list of the run: its sources (output, stop, mask and hydrograph
// times, calendar rasters, recharge rows, the time rows of the inputs), the
// splitting of long gaps, the save and print masks, the rows of the result
// masks, and the hydrograph times.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "build_fixture.h"
#include "engine/input/change_list.h"
#include "engine/input/climate_stations.h"
#include "engine/input/continued_hydrographs.h"
#include "engine/input/contour_jobs.h"
#include "foundation/register/hydro_as_data.h"
#include "foundation/register/model_time.h"
#include "engine/input/output_masks.h"
#include "engine/input/recharge_input.h"
#include "engine/modelbuild/run_control_data.h"
#include "engine/modelbuild/subbld.h"
#include "engine/input/waters_list.h"

namespace {

constexpr float kDay = 86400.0f;

class RunControl : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        days();
    }
    // A transient run in days from 0 to end days, without any time array of
    // an earlier run.
    void days(float end = 100.0f) {
        for (const char* name :
             {"geoout", "geosav", "geoprt", "geoisoc", "georbg", "georbn", "georst", "contgang"})
            if (exists(name)) {
                int32_t status = 0;
                MEMDEL(MEMNR(name), status);
            }
        MODEL_TIME = ModelTime{};
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.tolerance = 864.0f;
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.runLength = end * kDay;
        MODEL_TIME.dtMax = 1000.0f * kDay;
    }
    // A calendar run from one date to another.
    void calendar(const std::string& from, const std::string& to) {
        days();
        MODEL_TIME.timeUnit = 6;
        std::string d = from;
        double reference = 0.0;
        GEODAD(d, reference, 1);
        MODEL_REFERENCE_DATE = reference;
        MODEL_TIME.runLength = at(to);
    }
    // The model time of a date.
    static float at(const std::string& date) {
        std::string d = date;
        float t = 0.0f;
        GEODAT(d, t, 1);
        return t;
    }
    static std::vector<std::string> dates(const std::vector<float>& times) {
        std::vector<std::string> result;
        for (float t : times) {
            std::string d(10, ' ');
            GEODAT(d, t, 2);
            result.push_back(d);
        }
        return result;
    }
    int32_t contim() {
        std::vector<float> L(kTimeListLimit), B(kTimeListLimit);
        int32_t status = 0;
        CONTIM(L, B, status);
        return status;
    }
    // A named array in days.
    std::vector<float> inDays(const std::string& name) {
        std::vector<float> v = reals(name);
        for (float& t : v) t /= kDay;
        return v;
    }
    static void expectNear(const std::vector<float>& actual, const std::vector<float>& expected,
                           const std::string& what) {
        ASSERT_EQ(actual.size(), expected.size()) << what << ::testing::PrintToString(actual);
        for (size_t k = 0; k < actual.size(); ++k)
            EXPECT_NEAR(actual[k], expected[k], 1e-3) << what << " " << k;
    }

  public:
    using BuildFixture::writeReals;
    // Boundary objects of the given series kinds (row 3), row counts (row 4)
    // and first rows (row 5), and the series times "georst" in days.
    void boundaries(const std::vector<std::array<int32_t, 3>>& records, const std::vector<float>& times) {
        std::vector<int32_t> words;
        std::string names;
        for (size_t k = 0; k < records.size(); ++k) {
            std::vector<int32_t> column(14, 0);
            column[0] = 1;
            column[2] = records[k][0];
            column[3] = records[k][1];
            column[4] = records[k][2];
            words.insert(words.end(), column.begin(), column.end());
            names += "ABC " + std::to_string(100 + k) + "  1 1";
        }
        BOUNDARY_COUNTS.ns = static_cast<int32_t>(records.size());
        writeInts("georbg", words, 14, static_cast<int32_t>(records.size()));
        const int32_t index = define("georbn", kCharacter, 12, static_cast<int32_t>(records.size()));
        int32_t status = 0;
        MEMWTC(index, names, status);
        std::vector<float> seconds;
        for (float t : times) seconds.push_back(t * kDay);
        if (!seconds.empty()) writeReals("georst", seconds);
    }
    void daysArray(const std::string& name, const std::vector<float>& values) {
        std::vector<float> seconds;
        for (float t : values) seconds.push_back(t * kDay);
        writeReals(name, seconds);
    }
};

// The time list as the run control merges it from its sources.
TEST_F(RunControl, TimeListFromItsSources) {
    struct Case {
        const char* what;
        std::function<void(RunControl&)> setUp;
        std::vector<float> expected;  // days
    };
    const Case cases[] = {
        {"no optional input: start and end, split by the largest step",
         [](RunControl&) { MODEL_TIME.dtMax = 31.0f * kDay; },
         {0.0f, 100.0f / 3.0f, 200.0f / 3.0f, 100.0f}},
        {"output times, stop time and series breakpoints",
         [](RunControl& t) {
             // Times at the start or end, or outside the run, are left out.
             t.daysArray("geoout", {10.0f, 50.0f, 100.0f, 0.0f});
             MODEL_TIME.stopTime = 30.0 * kDay;
             // A constant, a step series and a linear series; rows 4 to 6 of
             // the series belong to the third.
             t.boundaries({{1, 0, 0}, {3, 2, 1}, {2, 3, 4}}, {5.0f, 50.0f, -1.0f, 7.5f, 30.0f, 120.0f});
         },
         {0.0f, 5.0f, 7.5f, 10.0f, 30.0f, 50.0f, 100.0f}},
        {"output, hydrograph and stop times and series breakpoints together",
         [](RunControl& t) {
             MODEL_TIME.runLength = 20.0 * kDay;
             MODEL_TIME.hydrographInterval = 2;
             t.daysArray("geoout", {10.0f, 14.0f});
             MODEL_TIME.stopTime = 12.0 * kDay;
             t.boundaries({{2, 3, 1}}, {5.0f, 14.0f, 16.5f});
         },
         {0.0f, 5.0f, 7.0f, 10.0f, 12.0f, 14.0f, 16.5f, 20.0f}},
        {"daily hydrograph times",
         [](RunControl&) {
             MODEL_TIME.runLength = 3.5 * kDay;
             MODEL_TIME.hydrographInterval = 1;
         },
         {0.0f, 1.0f, 2.0f, 3.0f, 3.5f}},
        {"weekly hydrograph times and the save times",
         [](RunControl& t) {
             MODEL_TIME.runLength = 20.0 * kDay;
             MODEL_TIME.hydrographInterval = 2;
             t.daysArray("geosav", {3.0f});
             t.daysArray("geoprt", {15.0f});
         },
         {0.0f, 3.0f, 7.0f, 14.0f, 15.0f, 20.0f}},
        // 50 days are 4.32e6 s: times less than about 8.6 s apart are one.
        {"near-equal times are one",
         [](RunControl& t) {
             t.writeReals("geoout", {50.0f * kDay, 50.0f * kDay + 5.0f, 60.0f * kDay, 60.0f * kDay + 20.0f});
         },
         {0.0f, 50.0f, 60.0f, 60.0f + 20.0f / kDay, 100.0f}},
        {"isochrone times only with path lines in a transient run",
         [](RunControl& t) {
             t.daysArray("geoisoc", {40.0f});
             RUN.control.pathMode = 1;
             MODEL_TIME.dtPath = 1000.0f * kDay;
         },
         {0.0f, 40.0f, 100.0f}},
        {"isochrone times without path lines",
         [](RunControl& t) { t.daysArray("geoisoc", {40.0f}); },
         {0.0f, 100.0f}},
        {"path lines: the smaller of the two largest steps",
         [](RunControl&) {
             MODEL_TIME.runLength = 20.0 * kDay;
             MODEL_TIME.dtMax = 31.0f * kDay;
             MODEL_TIME.dtPath = 10.0f * kDay;
             RUN.control.pathMode = 2;
         },
         {0.0f, 10.0f, 20.0f}},
        {"Hydro_AS: the exchange time span",
         [](RunControl&) {
             MODEL_TIME.runLength = 20.0 * kDay;
             MODEL_TIME.dtMax = 31.0f * kDay;
             HYDRO_AS::COUPLING = true;
             HYDRO_AS::SETTINGS.timeStep = 5.0f * kDay;
         },
         {0.0f, 5.0f, 10.0f, 15.0f, 20.0f}},
        {"a steady run", [](RunControl&) { MODEL_TIME.dtMax = 1e20f; }, {0.0f, 100.0f}},
        {"a largest step of 0 splits nothing", [](RunControl&) { MODEL_TIME.dtMax = 0.0f; }, {0.0f, 100.0f}},
        {"an exchange span of 0 splits nothing",
         [](RunControl&) {
             HYDRO_AS::COUPLING = true;
             HYDRO_AS::SETTINGS.timeStep = 0.0f;
         },
         {0.0f, 100.0f}},
        {"recharge time list",
         [](RunControl&) {
             RECHARGE_TIMES.mode = 1;
             RECHARGE_TIMES.times = {0.0f, 12.0f * kDay, 100.0f * kDay, 130.0f * kDay};
             RECHARGE_TIMES.count = 4;
         },
         {0.0f, 12.0f, 100.0f}},
    };
    for (const Case& c : cases) {
        days();
        RUN = RunSettings{};
        RUN.unattended = true;
        HYDRO_AS::reset();
        RECHARGE_TIMES = RechargeTimeList{};
        BOUNDARY_COUNTS = BoundaryCounts{};
        c.setUp(*this);
        ASSERT_EQ(contim(), 0) << c.what << output();
        expectNear(inDays("contim"), c.expected, c.what);
        EXPECT_EQ(RUNCONTROL.timeListLength, static_cast<int32_t>(c.expected.size())) << c.what;
    }
}

TEST_F(RunControl, WithoutOutputTimesTheEndIsTheOnlyOne) {
    ASSERT_EQ(contim(), 0);
    EXPECT_EQ(inDays("geoout"), std::vector<float>{100.0f});
    EXPECT_FALSE(exists("contgang"));
    EXPECT_FALSE(exists("smaske"));
    EXPECT_FALSE(exists("pmaske"));
}

TEST_F(RunControl, HydrographTimesOfTheCalendar) {
    struct Case {
        int32_t interval;
        const char* from;
        const char* to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {6,
         "01.07.2020",
         "31.12.2025",
         {"01.07.2020", "01.01.2021", "01.01.2022", "01.01.2023", "01.01.2024", "01.01.2025", "31.12.2025"}},
        {3,
         "15.01.2020",
         "15.04.2020",
         {"15.01.2020", "01.02.2020", "01.03.2020", "01.04.2020", "15.04.2020"}},
        {4, "01.01.2021", "01.10.2021", {"01.01.2021", "01.04.2021", "01.07.2021", "01.10.2021"}},
        {5, "02.01.2021", "01.03.2022", {"02.01.2021", "01.07.2021", "01.01.2022", "01.03.2022"}},
    };
    for (const Case& c : cases) {
        calendar(c.from, c.to);
        MODEL_TIME.hydrographInterval = c.interval;
        ASSERT_EQ(contim(), 0) << c.interval << output();
        EXPECT_EQ(dates(reals("contgang")), c.expected) << c.interval;
        // Every hydrograph time is a row of the time list.
        EXPECT_EQ(dates(reals("contim")), c.expected) << c.interval;
    }
}

TEST_F(RunControl, CalendarRastersAndWholeDays) {
    struct Case {
        const char* what;
        float dtMaxDays;
        const char* from;
        const char* to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"monthly raster",
         31.0f,
         "15.01.2020",
         "15.04.2020",
         {"15.01.2020", "01.02.2020", "01.03.2020", "01.04.2020", "15.04.2020"}},
        {"two-monthly raster",
         61.0f,
         "01.01.2021",
         "01.08.2021",
         {"01.01.2021", "01.03.2021", "01.05.2021", "01.07.2021", "01.08.2021"}},
        {"yearly raster",
         366.0f,
         "01.06.2020",
         "01.03.2022",
         {"01.06.2020", "01.01.2021", "01.01.2022", "01.03.2022"}},
        // 31 days split into three steps of 10.33 days, each end moved to
        // the nearest start of a day: 10.33 and 20.67 days.
        {"split steps start whole days",
         10.0f,
         "01.01.2020",
         "01.02.2020",
         {"01.01.2020", "11.01.2020", "22.01.2020", "01.02.2020"}},
    };
    for (const Case& c : cases) {
        calendar(c.from, c.to);
        MODEL_TIME.dtMax = c.dtMaxDays * kDay;
        ASSERT_EQ(contim(), 0) << c.what << output();
        const std::vector<float> rows = reals("contim");
        EXPECT_EQ(dates(rows), c.expected) << c.what;
        for (float t : rows) EXPECT_EQ(std::fmod(t, kDay), 0.0f) << c.what;
    }
}

// Every largest step is taken as given: a span is split into the nearest
// whole number of equal steps, reckoned from the span's start. In calendar
// time a step of a day or more ends at the nearest start of a day, a
// shorter one where it falls. Half-day steps once became whole days, each
// rounded from the last: the 61 steps of January ran to 3 March, and the
// list went back to 1 February (the example diverged there); steps of
// 0.25 days and less were all dropped.
TEST_F(RunControl, EveryLargestStepIsTakenAsGiven) {
    struct Case {
        const char* what;
        float dtMaxDays;
        const char* from;
        const char* to;
        std::vector<float> outputDays;  // output times, days from the start
        std::vector<double> stepDays;   // the steps of the list, in their order
    };
    auto times = [](int count, double days) { return std::vector<double>(static_cast<size_t>(count), days); };
    const Case cases[] = {
        {"half days over two months and their output time", 0.5f, "01.01.2019", "01.03.2019", {31.0f},
         times(118, 0.5)},
        {"three quarters of a day: 41 equal steps in January", 0.75f, "01.01.2019", "01.02.2019", {},
         times(41, 31.0 / 41.0)},
        {"a quarter of a day", 0.25f, "01.01.2019", "01.02.2019", {}, times(124, 0.25)},
        // 864 s is the time tolerance: twice it is the shortest step.
        {"the shortest step over five days", 0.02f, "01.01.2020", "06.01.2020", {}, times(250, 0.02)},
        // 19 steps of 1.63 days, each end at its nearest day: once the last
        // day plus 1.63 days, rounded, added 2 days a step and ran past the
        // end.
        {"1.6 days", 1.6f, "01.01.2019", "01.02.2019", {},
         {2, 1, 2, 2, 1, 2, 1, 2, 2, 1, 2, 2, 1, 2, 1, 2, 2, 1, 2}},
        {"7 days: 4 steps of 7.75 days in January", 7.0f, "01.01.2020", "01.02.2020", {}, {8, 8, 7, 8}},
        {"a day", 1.0f, "01.01.2020", "01.03.2020", {31.0f}, times(60, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendar(c.from, c.to);
        std::vector<float> outputTimes;
        for (float d : c.outputDays) outputTimes.push_back(d * kDay);
        if (!outputTimes.empty()) writeReals("geoout", outputTimes);
        MODEL_TIME.dtMax = c.dtMaxDays * kDay;
        ASSERT_EQ(contim(), 0) << output();
        const std::vector<float> rows = reals("contim");
        ASSERT_EQ(rows.size(), c.stepDays.size() + 1) << ::testing::PrintToString(inDays("contim"));
        EXPECT_EQ(rows.front(), 0.0f);
        EXPECT_EQ(rows.back(), at(c.to));
        double t = 0.0;
        for (size_t k = 1; k < rows.size(); ++k) {
            t += c.stepDays[k - 1] * kDay;
            // Each row within a second of its place: times of some 5e6 s
            // are singles to half a second.
            EXPECT_NEAR(rows[k], t, 1.0) << "row " << k;
            ASSERT_GT(rows[k], rows[k - 1]) << "row " << k;
        }
        for (float d : c.outputDays)
            EXPECT_NE(std::find(rows.begin(), rows.end(), d * kDay), rows.end()) << "the output time " << d;
    }
}

// Two times closer than a millionth of their sum are one time, and the
// times are singles: a step of less than four millionths of the times it
// lies between cannot be taken as given. A run in days from day 100,000
// (8.64e9 s) to the next takes steps of 4e-6 x 8,640,086,400 s = 34,560 s
// at least; a shorter largest step is named by its keyword (the path
// lines' step where it is the shorter one) with the shortest the times
// take, CONTRL 90, before any time of it is reckoned. Once such steps were
// rounded to the singles of the times, and those below half their spacing
// dropped without a word.
TEST_F(RunControl, StepsTheTimesCannotHoldAreRefusedByTheirKeyword) {
    struct Case {
        const char* what;
        float dtMax, dtPath;
        int32_t pathMode;
        const char* keyword;  // none when the steps are taken
        size_t rows;
    };
    const Case cases[] = {
        {"1,000 s", 1000.0f, 2678400.0f, 0, "(#dtmax )", 0},
        {"1,000 s of the path lines", 2678400.0f, 1000.0f, 1, "(#dtpath)", 0},
        {"43,200 s", 43200.0f, 2678400.0f, 0, nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        days();
        RUN = RunSettings{};
        RUN.control.pathMode = c.pathMode;
        ERRORLOGMOD::reset();
        clearOutput();
        MODEL_TIME.startTime = 1e5 * kDay;
        MODEL_TIME.runLength = MODEL_TIME.startTime + kDay;
        MODEL_TIME.dtMax = c.dtMax;
        MODEL_TIME.dtPath = c.dtPath;
        if (c.keyword == nullptr) {
            ASSERT_EQ(contim(), 0) << output();
            EXPECT_EQ(reals("contim").size(), c.rows);
            continue;
        }
        EXPECT_GT(contim(), 0);
        EXPECT_NE(output().find("Message   90 in CONTRL"), std::string::npos) << output();
        EXPECT_NE(output().find(std::string("1.00000E+03 s ") + c.keyword + " are too short"), std::string::npos)
            << output();
        EXPECT_NE(output().find("at  8.64009E+09 s they take  3.45603E+04 s at least."), std::string::npos) << output();
        EXPECT_EQ(traceback().back(), "contim");
        EXPECT_FALSE(exists("contim"));
    }
}

TEST_F(RunControl, YearlyRechargeRows) {
    calendar("01.07.2020", "01.03.2023");
    RECHARGE_TIMES.mode = 2;
    RECHARGE_TIMES.count = 2;
    ASSERT_EQ(contim(), 0) << output();
    EXPECT_EQ(dates(reals("contim")), (std::vector<std::string>{"01.07.2020", "01.01.2021", "01.01.2022",
                                                                "01.01.2023", "01.03.2023"}));
}

// Save masks set element 1 and their flags in the first row within the
// tolerance, contour jobs element 1; the end is saved in full unless a mask
// set it; result masks get their rows.
TEST_F(RunControl, SaveMaskAndResultMaskRows) {
    SAVE_MASK.allocated = true;
    SAVE_MASK.entries = {{10.0f * kDay, 1, 0, 1, 0, 1}, {150.0f * kDay, 1, 1, 1, 1, 1}};
    IMASKE.allocated = true;
    IMASKE.entries.assign(1, ContourJob{});
    IMASKE.entries[0].time = 20.0f * kDay;
    RESULT_MASK.allocated = true;
    RESULT_MASK.entries = {{20.0f * kDay, -1}, {-5.0f * kDay, 3}};
    ASSERT_EQ(contim(), 0) << output();
    expectNear(inDays("contim"), {0.0f, 10.0f, 20.0f, 100.0f}, "mask times");
    const std::vector<bool> mask = logicals("smaske");
    ASSERT_EQ(mask.size(), 24u);
    const std::vector<bool> expected = {false, false, false, false, false, false,  // start
                                        true,  true,  false, true,  false, true,   // save mask
                                        true,  false, false, false, false, false,  // contour job
                                        true,  true,  true,  true,  true,  true};  // end
    EXPECT_EQ(mask, expected);
    EXPECT_EQ(RESULT_MASK.entries[0].outputTime, 3);
    EXPECT_EQ(RESULT_MASK.entries[1].outputTime, -1);

    // A save mask at the end sets element 1 of the last row: its own flags stay.
    SAVE_MASK.entries = {{100.0f * kDay, 0, 0, 0, 0, 0}};
    IMASKE = ContourJobs{};
    ASSERT_EQ(contim(), 0) << output();
    const std::vector<bool> last = logicals("smaske");
    EXPECT_EQ(std::vector<bool>(last.end() - 6, last.end()),
              (std::vector<bool>{true, false, false, false, false, false}));
}

// In PEST model-run mode the mask times still enter the time list, but the
// lists are released: no save mask, no result-mask rows.
TEST_F(RunControl, PestModeReleasesTheMasks) {
    RUN.pestMode = true;
    SAVE_MASK.allocated = true;
    SAVE_MASK.entries = {{10.0f * kDay, 1, 1, 1, 1, 1}};
    RESULT_MASK.allocated = true;
    RESULT_MASK.entries = {{20.0f * kDay, 7}};
    IMASKE.allocated = true;
    IMASKE.entries.assign(1, ContourJob{});
    IMASKE.entries[0].time = 30.0f * kDay;
    ASSERT_EQ(contim(), 0) << output();
    expectNear(inDays("contim"), {0.0f, 10.0f, 20.0f, 30.0f, 100.0f}, "pest");
    EXPECT_FALSE(exists("smaske"));
    EXPECT_FALSE(SAVE_MASK.allocated);
    EXPECT_FALSE(RESULT_MASK.allocated);
    EXPECT_TRUE(RESULT_MASK.entries.empty());
    EXPECT_FALSE(IMASKE.allocated);
}

// The legacy print-mask table: its times enter the list; a column's items 5
// to 22 and 25 go to its rows, items 1 to 4 of any column to the first row,
// 23 and 24 to the last; the table is deleted.
TEST_F(RunControl, PrintMaskFromTheLegacyTable) {
    // A column of the table: its time and the items that are "t" or "f".
    auto column = [](float time, const std::vector<std::pair<int32_t, char>>& items) {
        std::string text(28, ' ');
        for (const auto& [k, c] : items) text[static_cast<size_t>(k - 1)] = c;
        std::array<int32_t, 7> packed{};
        MOVCTI(text, packed, 28);
        std::vector<float> c(8);
        c[0] = time;
        std::memcpy(&c[1], packed.data(), sizeof packed);
        return c;
    };
    const std::vector<std::pair<int32_t, char>> one = {{1, 't'},  {5, 't'},  {6, 'f'}, {22, 't'},
                                                       {23, 't'}, {24, 'f'}, {25, 't'}};
    const std::vector<std::pair<int32_t, char>> two = {{2, 't'}, {7, 't'}, {24, 't'}};
    std::vector<float> table = column(10.0f * kDay, one);
    const std::vector<float> second = column(100.0f * kDay, two);
    table.insert(table.end(), second.begin(), second.end());
    writeReals("&pmaske", table, 8, 2);
    ASSERT_EQ(contim(), 0) << output();
    expectNear(inDays("contim"), {0.0f, 10.0f, 100.0f}, "print mask");
    const std::vector<bool> mask = logicals("pmaske");
    ASSERT_EQ(mask.size(), 75u);
    auto item = [&](int32_t row, int32_t k) { return mask[static_cast<size_t>(25 * (row - 1) + k - 1)]; };
    for (int32_t k = 1; k <= 25; ++k) {
        EXPECT_EQ(item(1, k), k == 1 || k == 2) << k;
        EXPECT_EQ(item(2, k), k == 5 || k == 22 || k == 25) << k;
        EXPECT_EQ(item(3, k), k == 7 || k == 23 || k == 24) << k;
    }
    EXPECT_FALSE(exists("&pmaske"));
}

TEST_F(RunControl, TooManyTimes) {
    struct Case {
        const char* what;
        std::function<void(RunControl&)> setUp;
    };
    const Case cases[] = {
        {"splitting gaps",
         [](RunControl&) {
             MODEL_TIME.timeUnit = 1;
             MODEL_TIME.runLength = 60001.0;
             MODEL_TIME.dtMax = 1.0f;
         }},
        // 3.2e14 steps: refused before the first of them is reckoned.
        {"a gap of 100,000 years in the shortest steps",
         [](RunControl&) {
             MODEL_TIME.timeUnit = 1;
             MODEL_TIME.runLength = 3.2e12;
             MODEL_TIME.dtMax = 0.01f;
         }},
        {"an output-time array",
         [](RunControl& t) { t.writeReals("geoout", std::vector<float>(60001, 5.0f)); }},
        {"save masks",
         [](RunControl&) {
             SAVE_MASK.allocated = true;
             SAVE_MASK.entries.assign(60001, SaveMaskEntry{});
         }},
        {"surface-water couplings", [](RunControl&) { WATERS.assign(60001, WatersRecord{}); }},
        {"daily hydrograph times",
         [](RunControl&) {
             MODEL_TIME.runLength = 60001.0 * kDay;
             MODEL_TIME.hydrographInterval = 1;
         }},
    };
    for (const Case& c : cases) {
        days();
        SAVE_MASK = SaveMask{};
        WATERS.clear();
        ERRORLOGMOD::reset();
        clearOutput();
        c.setUp(*this);
        EXPECT_GT(contim(), 0) << c.what;
        EXPECT_NE(output().find("Too many different times were found."), std::string::npos) << c.what;
        EXPECT_EQ(traceback().back(), "contim") << c.what;
    }
}

// The time rows of the inputs other than the boundaries, each merged when
// present.
TEST_F(RunControl, TimeRowsOfTheInputs) {
    ChangeRecord record;
    record.time = 11.0f * kDay;
    CHANGE_LIST.allocated = true;
    CHANGE_LIST.records = {record};
    RECHARGE_FUNCTIONS.allocated = true;
    RECHARGE_FUNCTIONS.records.resize(2);
    RECHARGE_FUNCTIONS.records[0].rows = 2;
    RECHARGE_FUNCTIONS.records[0].times = {12.0f * kDay, 13.0f * kDay};
    CLIMATE_STATIONS.times = {{}, {14.0f * kDay}};
    EVAPORATION_SERIES.times = {{15.0f * kDay, 200.0f * kDay}};
    writeReals("gwverm", {16.0f * kDay, 1, 2, 3, 4, 5, 17.0f * kDay, 1, 2, 3, 4, 5}, 6, 2);
    daysArray("geopst", {18.0f});
    WATERS.resize(2);
    WATERS[0].start = 0.0f;
    WATERS[0].end = 19.0f * kDay;
    WATERS[1].start = 19.5f * kDay;
    WATERS[1].end = 100.0f * kDay;
    ASSERT_EQ(contim(), 0) << output();
    expectNear(inDays("contim"), {0, 11, 12, 13, 14, 15, 16, 17, 19, 19.5f, 100}, "without identification");

    // The reading times only in identification runs or with hydrograph export.
    for (int32_t kind : {2, 4}) {
        RUN.control.calculationKind = kind;
        ASSERT_EQ(contim(), 0) << output();
        expectNear(inDays("contim"), {0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 19.5f, 100}, "identification");
    }
    RUN.control.calculationKind = 1;
    MODEL_TIME.hydrographExport = 2;
    ASSERT_EQ(contim(), 0) << output();
    expectNear(inDays("contim"), {0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 19.5f, 100}, "export");
}

// A boundary with a time series but without rows is a broken input.
TEST_F(RunControl, SeriesWithoutRows) {
    boundaries({{1, 0, 0}, {2, 0, 1}}, {5.0f});
    EXPECT_GT(contim(), 0);
    EXPECT_NE(output().find("Boundary ABC 101  1 1: nzst incorrect"), std::string::npos) << output();
    EXPECT_NE(output().find("Message  160 in CONTRL"), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"contra", "contim"}));
}

class HydrographTimes : public RunControl {
  protected:
    int32_t congang() {
        int32_t status = 0;
        CONGANG(status);
        return status;
    }
};

TEST_F(HydrographTimes, OfAFreshAndOfAContinuedRun) {
    writeReals("contim", {0.0f, 1.0f, 2.0f, 3.0f});
    RUNCONTROL.hydrographCursor = 9;
    // No boundary objects: no hydrograph times.
    ASSERT_EQ(congang(), 0);
    EXPECT_FALSE(exists("geotg"));
    EXPECT_EQ(RUNCONTROL.hydrographCursor, 1);

    // Without a hydrograph interval every row is a hydrograph time.
    BOUNDARY_COUNTS.nw = 1;
    ASSERT_EQ(congang(), 0);
    EXPECT_EQ(reals("geotg"), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));

    // The hydrograph raster when there is one (monthly).
    writeReals("contgang", {0.0f, 2.0f, 3.0f});
    MODEL_TIME.hydrographInterval = 3;
    ASSERT_EQ(congang(), 0);
    EXPECT_EQ(reals("geotg"), (std::vector<float>{0.0f, 2.0f, 3.0f}));
    // A hydrograph interval whose raster is missing is a failure, not the
    // output times instead.
    int32_t status = 0;
    MEMDEL(MEMNR("contgang"), status);
    EXPECT_GT(congang(), 0);
    EXPECT_NE(output().find("Field contgang is missing."), std::string::npos) << output();
    MODEL_TIME.hydrographInterval = 0;

    // A continued run: five earlier times, then the source from its second on.
    writeReals("geotg", {-5.0f, -4.0f, -3.0f, -2.0f, 0.0f});
    CONTINUED_HYDROGRAPHS.count = 5;
    ASSERT_EQ(congang(), 0);
    EXPECT_EQ(reals("geotg"), (std::vector<float>{-5.0f, -4.0f, -3.0f, -2.0f, 0.0f, 1.0f, 2.0f, 3.0f}));

    // An earlier list shorter than its count is a failed read.
    writeReals("geotg", {-5.0f, 0.0f});
    EXPECT_GT(congang(), 0);
    EXPECT_EQ(traceback().back(), "congang");
}

// Through the run control: the hydrograph times follow the time list.
TEST_F(HydrographTimes, BuiltByTheRunControl) {
    grid(1, 1, 1);
    BOUNDARY_COUNTS.ns = 1;
    writeInts("georbg", std::vector<int32_t>(14, 0), 14, 1);  // one node without a series
    MODEL_TIME.dtMax = 40.0f * kDay;
    int32_t status = 0;
    CONTRL(status);
    ASSERT_EQ(status, 0) << output();
    expectNear(inDays("contim"), {0.0f, 100.0f / 3.0f, 200.0f / 3.0f, 100.0f}, "contim");
    EXPECT_EQ(reals("geotg"), reals("contim"));
}

}  // namespace
