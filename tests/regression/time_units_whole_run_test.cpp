// One model in every time unit through whole runs of the built engine: its
// answer does not depend on the unit its times are given in.
//
// A river along the middle row of a strip of 6 x 3 cells of 100 m (0 m to
// 100 m, 1e-4 m/s, held at 95 m in its first column): its reach fl1 with
// elements in columns 2 to 5 (their bed falling by 0.1 m from 93 m, 10 m
// wide, a bed of 1 m of 1e-5 m/s) and a rating curve on its first element
// that the others take. The inflow at its head is a series of steps
// (`zeit` s): 5,000 m3/d from day 0, 50,000 m3/d from day 10, 5,000 m3/d
// from day 20 to the end at day 30. Steps of 5 days, the rivers table
// written every 5 days. The same model is run in days, hours, minutes,
// seconds (every time the number of units since day 0) and calendar time
// from 1 January 2020.
//
// By hand: the step that ends at day t takes the value of the row at or
// before t - 5, so the inflow at the head (Q1 of the first element) is
// 5,000 m3/d at days 5 and 10, 50,000 at 15 and 20 and 5,000 at 25 and 30;
// each element carries on what the one above it carried less what it gives
// the aquifer. And every unit gives the same heads of every cell and the
// same water levels of every element as the run in days, to the
// millimetre (a step of the inflow taken one interval late moves the
// river's level by about 0.2 m).
//
// Below, strips filled at a given rate, a water table moved by the soil
// water balance, a decaying tracer carried along a strip (finite volumes
// and the random walk) and a path line in uniform flow, each run from day 0
// and from day 44,499 in several units against its hand values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/saved_path_lines.h"
#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;
namespace fs = std::filesystem;

// A unit of the runs: its word of `#zeitei`, its length in days (0 for
// calendar time).
struct Unit {
    const char* word;
    double perDay;  // units in a day; 0: calendar time
};
const Unit kUnits[] = {{"day", 1.0}, {"hour", 24.0}, {"min", 1440.0}, {"sec", 86400.0}, {"calendar", 0.0}};

const double kOutputDays[] = {5.0, 10.0, 15.0, 20.0, 25.0, 30.0};

bool calendar(const Unit& u) {
    return u.perDay == 0.0;
}

// The time of a day of the run as its tables give it: the number of units
// since the day `from`, or the date from 1 January 2020 (yyyymmdd).
std::string timeOf(const Unit& u, double day, double from = 0.0) {
    if (!calendar(u)) return wholerun::fixed((from + day) * u.perDay, 0);
    return wholerun::fixed(20200101.0 + day, 0);  // the days of January
}
// The label of the output folder of that day.
std::string labelOf(const Unit& u, double day, double from = 0.0) {
    if (!calendar(u)) return wholerun::fixed((from + day) * u.perDay, 0);
    const std::string date = timeOf(u, day);
    return date.substr(0, 6) + "." + date.substr(6, 2);
}

// The model in the unit, its days counted from the day `from` (a time unit
// only).
wholerun::Model riverInUnit(const Unit& u, double from = 0.0) {
    auto timeOf = [&](const Unit& unit, double day) { return ::timeOf(unit, day, from); };
    wholerun::Model m;
    m.columns = 6;
    m.rows = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0); };
    const bool dates = calendar(u);
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(dates), {}};
    const std::string timeField = dates ? "DATUM" : "ZEIT";
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
    for (const char* jz : {"1", "2", "3"}) {
        rast.push_back({{"NAME", "rnd"},
                        {"IS", "1"},
                        {"JZ", jz},
                        {"MG", "1"},
                        {"ART", "1"},
                        {"STEU", "h"},
                        {"ZEIT", "k"}});
        rabe.push_back({{"NAME", "rnd"},
                        {"IS", "1"},
                        {"JZ", jz},
                        {"MG", "1"},
                        {timeField, timeOf(u, 0.0)},
                        {"RANDWERT", "95.0"}});
    }
    rast.push_back(
        {{"NAME", "fl1"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "f"}, {"STEU", "q"}, {"ZEIT", "s"}});
    rabe.push_back({{"NAME", "fl1"}, {timeField, timeOf(u, 0.0)}, {"HZ", "a"}, {"RANDWERT", "93.500"}});
    for (const auto& [day, inflow] : {std::pair{0.0, "5000.000"}, std::pair{10.0, "50000.000"},
                                      std::pair{20.0, "5000.000"}, std::pair{30.0, "5000.000"}})
        rabe.push_back({{"NAME", "fl1"}, {timeField, timeOf(u, day)}, {"HZ", "q"}, {"RANDWERT", inflow}});
    for (int is = 2; is <= 5; ++is) {
        rast.push_back({{"NAME", "fl1"},
                        {"IS", std::to_string(is)},
                        {"JZ", "2"},
                        {"MG", "1"},
                        {"ART", "f"},
                        {"STEU", "q"},
                        {"ZEIT", "k"},
                        {"LA", "100.00"},
                        {"KFK", "1.00"},
                        {"KEK", "-5"},
                        {"D_R", "1.00"},
                        {"FL", "10.00"},
                        {"SOHLE", wholerun::fixed(93.0 - 0.1 * (is - 2), 2)}});
        rabe.push_back({{"NAME", "fl1"},
                        {"IS", std::to_string(is)},
                        {"JZ", "2"},
                        {"MG", "1"},
                        {timeField, timeOf(u, 0.0)},
                        {"RANDWERT", "0.000"}});
    }
    m.tables["schl"] = {
        {{"NAME", 'C', 12},
         {"LUPE", 'C', 1},
         {"IS", 'N', 4},
         {"JZ", 'N', 4},
         {"MG", 'N', 3},
         {"Q", 'N', 10, 3},
         {"QEXP", 'N', 3},
         {"W", 'N', 8, 3},
         {"AUSUFER", 'N', 6, 2},
         {"COM", 'C', 20}},
        {{{"NAME", "fl1"}, {"IS", "2"}, {"JZ", "2"}, {"MG", "1"}, {"Q", "1000.000"}, {"W", "0.300"}},
         {{"NAME", "fl1"},
          {"IS", "2"},
          {"JZ", "2"},
          {"MG", "1"},
          {"Q", "100.000"},
          {"QEXP", "3"},
          {"W", "2.000"}}}};
    if (dates) {
        m.control = wholerun::calendarRun("20200101", "20200131");
        for (projecttest::ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "5";
    } else {
        m.control = wholerun::unitRun(u.word, from * u.perDay, (from + 30.0) * u.perDay, 5.0 * u.perDay);
    }
    for (const char* keyword : {"#rast-d", "#rabe-d", "#schlue", "#rmaske"})
        m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(dates), {}};
    for (const double day : kOutputDays)
        m.tables["rmas"].rows.push_back({{timeField, timeOf(u, day)}, {"RESULT", "1"}, {"RAND", "1"}});
    return m;
}

// The river's elements of an output time in the order of their columns.
std::vector<Record> elements(const ModelRun& run, const std::string& label) {
    std::vector<Record> r = run.where(label, "rflu", "NAME", "fl1");
    std::sort(r.begin(), r.end(), [](const Record& a, const Record& b) {
        return ModelRun::whole(a, "IS") < ModelRun::whole(b, "IS");
    });
    return r;
}

TEST(TimeUnitsWholeRun, ARiversStepSeriesGivesTheSameHeadsAndLevelsInEveryUnit) {
    // The heads of every cell and the levels of every element of the run in
    // days, by output day.
    std::map<double, std::vector<double>> heads, levels;
    for (const Unit& u : kUnits) {
        SCOPED_TRACE(u.word);
        const ModelRun run = wholerun::runModel(riverInUnit(u), std::string("river_in_") + u.word);
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double day : kOutputDays) {
            SCOPED_TRACE("day " + wholerun::fixed(day, 0));
            const std::string label = labelOf(u, day);
            const std::vector<Record> river = elements(run, label);
            ASSERT_EQ(river.size(), 4u) << run.report();
            // The inflow of the step that ends at the day.
            const double inflow = day > 10.0 && day <= 20.0 ? 50000.0 : 5000.0;
            EXPECT_NEAR(ModelRun::number(river.front(), "Q1"), inflow, 0.01) << label;
            double above = 0.0;
            for (const Record& e : river) {
                const double in = e.count("Q1") != 0 && !e.at("Q1").empty() ? ModelRun::number(e, "Q1") : 0.0;
                EXPECT_NEAR(ModelRun::number(e, "QF"), above + in - ModelRun::number(e, "QR"), 0.01);
                above = ModelRun::number(e, "QF");
            }
            std::vector<double> h, w;
            for (const Record& r : run.results(label)) h.push_back(ModelRun::number(r, "H"));
            for (const Record& e : river) w.push_back(ModelRun::number(e, "HR"));
            ASSERT_EQ(h.size(), 18u) << label;
            if (std::string(u.word) == "day") {
                heads[day] = h;
                levels[day] = w;
                continue;
            }
            for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], heads[day][k], 1e-3) << "cell " << k;
            for (size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], levels[day][k], 1e-3) << "element " << k;
        }
    }
    // The step of the inflow moves the river's level: the comparison above
    // can tell a lag.
    EXPECT_GT(levels[15.0][0] - levels[10.0][0], 0.05);
}

// The same model from 31 October 2021 counted from 1900 (day 44,499, 3.8e9
// s, where the run keeps its times 256 s apart in single precision) in
// days and hours: the inflow at every output time as by hand, the
// heads of every cell and the levels of every element those of the run
// from day 0 in days, to the millimetre.
TEST(TimeUnitsWholeRun, ARiversStepSeriesFromALargeTimeGivesTheHeadsAndLevelsOfTheDayZeroRun) {
    const Unit day{"day", 1.0};
    const ModelRun base = wholerun::runModel(riverInUnit(day), "river_from_day_0");
    ASSERT_EQ(base.status, 0) << base.report();
    const double from = 44499.0;
    for (const Unit& u : {day, Unit{"hour", 24.0}}) {
        SCOPED_TRACE(u.word);
        const ModelRun run =
            wholerun::runModel(riverInUnit(u, from), std::string("river_from_44499_") + u.word);
        ASSERT_EQ(run.status, 0) << run.report();
        // The rows at the start lie within the run.
        EXPECT_EQ(run.protocol().find("Message 3065"), std::string::npos) << run.report();
        for (const double d : kOutputDays) {
            SCOPED_TRACE("day " + wholerun::fixed(d, 0));
            const std::string label = labelOf(u, d, from), baseLabel = labelOf(day, d);
            const std::vector<Record> river = elements(run, label), baseRiver = elements(base, baseLabel);
            ASSERT_EQ(river.size(), 4u) << run.report();
            ASSERT_EQ(baseRiver.size(), 4u) << base.report();
            const double inflow = d > 10.0 && d <= 20.0 ? 50000.0 : 5000.0;
            EXPECT_NEAR(ModelRun::number(river.front(), "Q1"), inflow, 0.01) << label;
            for (size_t k = 0; k < river.size(); ++k)
                EXPECT_NEAR(ModelRun::number(river[k], "HR"), ModelRun::number(baseRiver[k], "HR"), 1e-3)
                    << "element " << k;
            const std::vector<Record> h = run.results(label), baseH = base.results(baseLabel);
            ASSERT_EQ(h.size(), 18u) << label;
            ASSERT_EQ(baseH.size(), 18u) << baseLabel;
            for (size_t k = 0; k < h.size(); ++k)
                EXPECT_NEAR(ModelRun::number(h[k], "H"), ModelRun::number(baseH[k], "H"), 1e-3)
                    << "cell " << k;
        }
    }
}

// A closed strip of 3 x 1 cells of 100 m with a water table (bottom 0 m, 100
// m thick, head 20 m, porosity 0.2), each cell given 10,000 m3/d: no water
// moves between the cells, and each rises by Q / (ne A) = 10,000 / (0.2 x
// 10,000 m2) = 5 m a day by hand, on every day of the run, whatever its
// time unit and wherever its time is counted from. From day 44,499 (31
// October 2021 counted from 1900, 3.8e9 s) a run that kept its steps 256 s
// apart rose 5 m x 128 / 86,400 = 7.4 mm more or less on every other day.
struct Rising {
    Unit unit;
    double from;  // the day the run starts at (0 in calendar time)
};

// The day's time in the run's unit from the day `from`, or its date from 31
// October 2021 (yyyymmdd).
std::string risingTime(const Rising& r, double day) {
    if (!calendar(r.unit)) return wholerun::fixed((r.from + day) * r.unit.perDay, 0);
    const int dates[] = {20211031, 20211101, 20211102, 20211103, 20211104,
                         20211105, 20211106, 20211107, 20211108};
    return std::to_string(dates[static_cast<int>(day)]);
}
std::string risingLabel(const Rising& r, double day) {
    const std::string t = risingTime(r, day);
    return calendar(r.unit) ? t.substr(0, 6) + "." + t.substr(6, 2) : t;
}

constexpr int kRisingDays = 8;

wholerun::Model risingStrip(const Rising& r) {
    wholerun::Model m;
    m.columns = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 20.0); };
    const bool dates = calendar(r.unit);
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(dates), {}};
    for (int is = 1; is <= 3; ++is)
        wholerun::addBoundary(
            m, {{"NAME", "q"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}},
            "10000.000", risingTime(r, 0.0));
    if (dates) {
        m.control = wholerun::calendarRun("20211031", risingTime(r, kRisingDays));
        for (projecttest::ControlRow& c : m.control)
            if (c.keyword == "#dtmax") c.real = "1";
    } else {
        m.control = wholerun::unitRun(r.unit.word, r.from * r.unit.perDay,
                                      (r.from + kRisingDays) * r.unit.perDay, r.unit.perDay);
    }
    for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(dates), {}};
    for (int day = 1; day <= kRisingDays; ++day)
        m.tables["rmas"].rows.push_back({{dates ? "DATUM" : "ZEIT", risingTime(r, day)}, {"RESULT", "1"}});
    return m;
}

// The heads of the strip's cells at a day of the run.
std::vector<double> risingHeads(const ModelRun& run, const Rising& r, double day) {
    std::vector<double> h;
    for (int is = 1; is <= 3; ++is)
        h.push_back(ModelRun::number(run.cell(risingLabel(r, day), is, 1, 1), "H"));
    return h;
}

const Rising kRisingRuns[] = {{{"day", 1.0}, 0.0},
                              {{"day", 1.0}, 44499.0},
                              {{"hour", 24.0}, 44499.0},
                              {{"sec", 86400.0}, 44499.0},
                              {{"calendar", 0.0}, 0.0}};

TEST(TimeUnitsWholeRun, AStripFilledAtAGivenRateRisesAlikeEveryDayInEveryUnitAndFromAnyStart) {
    for (const Rising& r : kRisingRuns) {
        SCOPED_TRACE(std::string(r.unit.word) + " from day " + wholerun::fixed(r.from, 0));
        const ModelRun run = wholerun::runModel(
            risingStrip(r), std::string("rising_") + r.unit.word + "_" + wholerun::fixed(r.from, 0));
        ASSERT_EQ(run.status, 0) << run.report();
        for (int day = 1; day <= kRisingDays; ++day) {
            SCOPED_TRACE("day " + std::to_string(day));
            for (const double h : risingHeads(run, r, day))
                EXPECT_NEAR(h, 20.0 + 5.0 * day, 1e-3) << run.report();
        }
    }
}

// Three wells of one name, brn, one in each cell of a closed strip of 3 x 1
// cells of 100 m (bottom 0 m, 100 m thick, head 90 m, porosity 0.2), their
// screens from 10 m to 50 m, each pumping a series of steps (`zeit` s):
// 1,000 m3/d from day 0, 3,000 m3/d from day 24 and 1,000 m3/d from day 27
// to the end at day 32; steps of at most 2 days, results every 2 days. The
// row of day 24 falls on the start of a step, that of day 27 inside the
// span from day 26 to 28, which it divides. Each cell gives the same water
// to its well, so that none moves between them: by hand each falls by its
// well's volume over its pore space, Q / (0.2 x 10,000 m2), 0.5 m a day at
// 1,000 m3/d and 1.5 m a day at 3,000 m3/d: 78 m at day 24, 75 m at day 26
// (6,000 m3 more from each), 73 m at day 28 (3,000 + 1,000 m3) and 71 m at
// day 32. Single precision holds the run's seconds 0.125 s apart at day 24
// and 0.25 s apart from day 24.3 (2^21 s), so that the time tolerance of
// minutes and seconds (0.005 s) added to the start of the step at day 24,
// and that of hours (0.1 s) to the start at day 27, left it unchanged and
// the row there counted as after the step: the wells stood idle in it.
// Every unit now pumps in the same steps and gives the day run's heads.
constexpr int kPumpedDays = 32;

double pumpedHead(double day) {
    if (day <= 24.0) return 90.0 - 0.5 * day;
    if (day <= 27.0) return 78.0 - 1.5 * (day - 24.0);
    return 73.5 - 0.5 * (day - 27.0);
}
// The rate of the step that ends at the day (m3/d, pumped out).
double pumpedRate(double day) {
    return day > 24.0 && day <= 27.0 ? -3000.0 : -1000.0;
}

wholerun::Model pumpedStrip(const Unit& u) {
    wholerun::Model m;
    m.columns = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 90.0); };
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (int is = 1; is <= 3; ++is) {
        const std::string column = std::to_string(is);
        m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", column}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"},
                                         {"STEU", "q"}, {"ZEIT", "s"}, {"D_R", "0.15"}, {"FL", "40.00"},
                                         {"SOHLE", "10.00"}});
        m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", column}, {"JZ", "1"}, {"MG", "1"}, {"ART", "b"},
                                         {"D_R", "0.15"}, {"FL", "40.00"}, {"SOHLE", "10.00"}});
        for (const auto& [day, rate] : {std::pair{0.0, "-1000.000"}, std::pair{24.0, "-3000.000"},
                                        std::pair{27.0, "-1000.000"}, std::pair{32.0, "-1000.000"}})
            m.tables["rabe"].rows.push_back({{"NAME", "brn"}, {"IS", column}, {"JZ", "1"}, {"MG", "0"},
                                             {"ZEIT", timeOf(u, day)}, {"NB", "1"}, {"HZ", "q"},
                                             {"RANDWERT", rate}});
    }
    m.control = wholerun::unitRun(u.word, 0.0, kPumpedDays * u.perDay, 2.0 * u.perDay);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (int day = 2; day <= kPumpedDays; day += 2)
        m.tables["rmas"].rows.push_back({{"ZEIT", timeOf(u, day)}, {"RESULT", "1"}, {"RAND", "1"}});
    return m;
}

TEST(TimeUnitsWholeRun, WellsOfOneNameSwitchedAtAStepsStartPumpAlikeInEveryUnit) {
    EXPECT_DOUBLE_EQ(pumpedHead(26.0), 75.0);
    EXPECT_DOUBLE_EQ(pumpedHead(28.0), 73.0);
    EXPECT_DOUBLE_EQ(pumpedHead(32.0), 71.0);
    std::map<int, std::vector<double>> dayHeads;
    for (const Unit& u : {kUnits[0], kUnits[1], kUnits[2], kUnits[3]}) {
        SCOPED_TRACE(u.word);
        const ModelRun run = wholerun::runModel(pumpedStrip(u), std::string("pumped_") + u.word);
        ASSERT_EQ(run.status, 0) << run.report();
        // No well is idle in any interval.
        EXPECT_EQ(run.console.find("in BGVIER"), std::string::npos) << run.report();
        for (int day = 2; day <= kPumpedDays; day += 2) {
            SCOPED_TRACE("day " + std::to_string(day));
            const std::string label = labelOf(u, day);
            const std::vector<Record> wells = run.where(label, "rbru", "NAME", "brn");
            ASSERT_FALSE(wells.empty()) << run.report();
            for (const Record& w : wells) EXPECT_NEAR(ModelRun::number(w, "Q"), pumpedRate(day), 0.01);
            std::vector<double> h;
            for (int is = 1; is <= 3; ++is) h.push_back(ModelRun::number(run.cell(label, is, 1, 1), "H"));
            for (const double x : h) EXPECT_NEAR(x, pumpedHead(day), 1e-3);
            if (std::string(u.word) == "day") {
                dayHeads[day] = h;
                continue;
            }
            for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], dayHeads[day][k], 1e-3) << "cell " << k;
        }
    }
}

// A row of the result mask after the end of a run in hours from day 44,499
// is said with its time and the run's as whole numbers of hours without the
// blanks that pad them to their ten places: (44,499 + 9) x 24 = 1,068,192 h
// outside 1,067,976 to 1,068,168 h.
TEST(TimeUnitsWholeRun, AMaskRowOutsideARunInHoursIsSaidWithItsTimesUnpadded) {
    const Rising r{{"hour", 24.0}, 44499.0};
    wholerun::Model m = risingStrip(r);
    m.tables["rmas"].rows.push_back({{"ZEIT", risingTime(r, 9.0)}, {"RESULT", "1"}});
    const ModelRun run = wholerun::runModel(m, "rising_mask_hour");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const std::string& text : {run.console, run.protocol()}) {
        EXPECT_NE(text.find("Message 3061 in INPUT"), std::string::npos) << text;
        EXPECT_NE(text.find("of the result mask: its time 1068192 lies"), std::string::npos) << text;
        EXPECT_NE(text.find("outside the run, 1067976 to 1068168: the row makes"), std::string::npos) << text;
    }
}

// The storage message of each step names the step's end as the messages
// name a time, the whole number of units of the time given (3,844,886,400
// s at day 2 from day 44,499, not the 3,844,886,528 s single precision
// holds, to one decimal) right-aligned in 11 places before the unit, and so
// does the run's closing balance at its end.
// The storage by hand: three cells of 0.2 x 10,000 m2 filled to 20 + 5 d m,
// 6,000 (20 + 5 d) m3, its change 30,000 m3 a day.
TEST(TimeUnitsWholeRun, TheStorageMessagesOfALargeTimeNameTheWholeTimeGiven) {
    for (const Rising& r : {Rising{{"sec", 86400.0}, 44499.0}, Rising{{"hour", 24.0}, 44499.0},
                            Rising{{"day", 1.0}, 44499.0}}) {
        SCOPED_TRACE(r.unit.word);
        const ModelRun run = wholerun::runModel(risingStrip(r), std::string("rising_storage_") + r.unit.word);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string unit = r.unit.perDay == 86400.0 ? " s  " : r.unit.perDay == 24.0 ? " h  " : " d  ";
        const auto at = [&](int day) {
            const std::string t = risingTime(r, day);
            return "Storage of aquifer at " + std::string(11 - t.size(), ' ') + t + unit + ":";
        };
        for (int day = 1; day <= kRisingDays; ++day) {
            SCOPED_TRACE("day " + std::to_string(day));
            const size_t found = run.console.find(at(day));
            ASSERT_NE(found, std::string::npos) << run.console;
            char storage[32];
            std::snprintf(storage, sizeof storage, "%.5E m3", 6000.0 * (20.0 + 5.0 * day));
            EXPECT_EQ(run.console.substr(found + at(day).size(), 15), std::string(" ") + storage);
            EXPECT_NE(run.console.find("change in storage per time step      : 3.00000E+04 m3", found),
                      std::string::npos);
        }
        // The closing balance: its end and the run's change by hand.
        const size_t closing = run.console.rfind(at(kRisingDays));
        ASSERT_NE(closing, std::string::npos);
        EXPECT_NE(run.console.find("per veldra run     : 2.40000E+05 m3", closing), std::string::npos)
            << run.console.substr(closing);
        EXPECT_NE(closing, run.console.find(at(kRisingDays)));
    }
}

// The run in seconds from day 44,499 saved at day 4: its heads' file in the
// save folder is named by the time given, 3,844,713,600 + 4 x 86,400 =
// 3,845,059,200 s (h_3845059200), not by the 3,845,059,072 s single
// precision holds. Restarted there, in seconds and in days, every day after
// it has the heads of the run through (and of the hand value).
TEST(TimeUnitsWholeRun, ARestartAtALargeTimeIsTheRunThrough) {
    for (const Rising& r : {Rising{{"sec", 86400.0}, 44499.0}, Rising{{"day", 1.0}, 44499.0}}) {
        SCOPED_TRACE(r.unit.word);
        const wholerun::Model through = risingStrip(r);
        const ModelRun whole = wholerun::runModel(through, std::string("rising_through_") + r.unit.word);
        ASSERT_EQ(whole.status, 0) << whole.report();
        wholerun::Model first = through;
        first.control.push_back({"#retten", "", "", "", "", risingTime(r, 4.0)});
        ModelRun run = wholerun::runModel(first, std::string("rising_restart_") + r.unit.word);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_TRUE(fs::exists(run.folder / "save" / ("h_" + risingLabel(r, 4.0)))) << run.report();
        wholerun::Model second = first;
        second.control.push_back({"#restar", "", "", "", "", risingTime(r, 4.0)});
        wholerun::runAgain(second, run);
        ASSERT_EQ(run.status, 0) << run.report();
        for (int day = 5; day <= kRisingDays; ++day) {
            SCOPED_TRACE("day " + std::to_string(day));
            const std::vector<double> a = risingHeads(whole, r, day), b = risingHeads(run, r, day);
            for (size_t k = 0; k < a.size(); ++k) {
                EXPECT_NEAR(a[k], 20.0 + 5.0 * day, 1e-3);
                EXPECT_NEAR(b[k], a[k], 1e-4 * a[k]) << run.report();
            }
        }
    }
}

// The run in seconds from day 44,499 with the boundary tables as well: every
// result table of an output day holds in ZEIT the number of its folder,
// (44,499 + day) x 86,400 s (3,844,886,400 at day 1), not the 3,844,886,528
// s single precision holds. A row of the mask at day 9, after the end,
// is said with its time and the run's whole: 44,508 x 86,400 = 3,845,491,200
// s outside 3,844,713,600 to 3,845,404,800 s.
TEST(TimeUnitsWholeRun, TheResultTablesOfALargeTimeHoldTheTimeTheirFolderIsNamedBy) {
    const Rising r{{"sec", 86400.0}, 44499.0};
    wholerun::Model m = risingStrip(r);
    for (NamedRow& row : m.tables["rmas"].rows) row["RAND"] = "1";
    m.tables["rmas"].rows.push_back({{"ZEIT", risingTime(r, 9.0)}, {"RESULT", "1"}});
    const ModelRun run = wholerun::runModel(m, "rising_zeit_sec");
    ASSERT_EQ(run.status, 0) << run.report();
    for (int day = 1; day <= kRisingDays; ++day) {
        const std::string label = risingLabel(r, day);
        SCOPED_TRACE("db" + label);
        EXPECT_EQ(label, wholerun::fixed((44499.0 + day) * 86400.0, 0));
        const fs::path folder = run.folder / "result" / ("db" + label);
        ASSERT_TRUE(fs::is_directory(folder)) << run.report();
        std::vector<std::string> timed;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".dbf") continue;
            const std::vector<Record> records = wholerun::readTable(e.path());
            EXPECT_FALSE(records.empty()) << e.path();
            if (records.empty() || records.front().count("ZEIT") == 0) continue;
            timed.push_back(e.path().filename().string());
            for (const Record& rec : records) EXPECT_EQ(rec.at("ZEIT"), label) << e.path();
        }
        // The cells' table and the boundary's table of the strip's inflow.
        EXPECT_NE(std::find(timed.begin(), timed.end(), run.prefix + "res0.dbf"), timed.end());
        EXPECT_GE(timed.size(), 2u) << run.report();
    }
    const std::string protocol = run.protocol();
    EXPECT_NE(protocol.find("3845491200"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("3844713600 to 3845404800"), std::string::npos) << protocol;
    EXPECT_EQ(protocol.find("e+09"), std::string::npos) << protocol;
}

// A water table moved by the soil-water balance's recharge: 2 x 2 closed
// cells of 100 m (bottom 0 m, 10 m thick, head 5 m, porosity 0.2), the
// ground of the first at 10 m over medium sand (`mS`, land use 3), its
// climate a day's 0.5 mm of potential evapotranspiration and 600 mm of
// rain on 2 November, from 31 October for a week, in steps of a day. The
// run from day 44,499 in days, hours and seconds and from day 304 (31
// October 1900) in days gives every day's heads and recharge of the
// calendar run from 31 October 2021 within 1e-4: by hand the two dry days
// recharge nothing, and the closed cells store every day what the
// recharge brought, ne A times the heads' rise. Keeping its steps 256 s
// apart, the run from day 44,499 recharged 1.9 m3 on its second dry day
// and its heads stood up to 4 mm above the calendar run's.
wholerun::Model soilStrip(const Rising& r) {
    wholerun::Model m;
    m.columns = 2;
    m.rows = 2;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 10.0, "1.00", -4, 5.0); };
    const bool dates = calendar(r.unit);
    if (dates) {
        m.control = wholerun::calendarRun("20211031", risingTime(r, 7.0));
        for (projecttest::ControlRow& c : m.control)
            if (c.keyword == "#dtmax") c.real = "1";
    } else {
        m.control = wholerun::unitRun(r.unit.word, r.from * r.unit.perDay, (r.from + 7.0) * r.unit.perDay,
                                      r.unit.perDay);
    }
    for (const char* keyword : {"#terrai", "#vermo", "#klima", "#rmaske"})
        m.control.push_back({keyword, "r"});
    const dbtest::Field time = dates ? dbtest::Field{"DATUM", 'D', 8} : dbtest::Field{"ZEIT", 'N', 16, 2};
    m.tables["terr"] = {WHOLERUNFIELDS::terrain(),
                        {{{"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"GEL", "10.00"}, {"IGWF", "1"}}}};
    m.tables["verm"] = {{{"IGWF", 'N', 6},
                         time,
                         {"BART1", 'C', 4},
                         {"NART", 'N', 3},
                         {"RDF", 'N', 6, 2},
                         {"GWQUER", 'N', 8, 2}},
                        {{{"IGWF", "1"},
                          {time.name, risingTime(r, 0.0)},
                          {"BART1", "mS"},
                          {"NART", "3"},
                          {"RDF", "0.00"},
                          {"GWQUER", "0.00"}}}};
    wholerun::Table climate{{{"IKLIM", 'N', 4}, time, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}}, {}};
    for (int day = 0; day <= 7; ++day)
        climate.rows.push_back({{"IKLIM", "1"},
                                {time.name, risingTime(r, day)},
                                {"PM_KORR", day == 2 ? "600.00" : "0.00"},
                                {"ETP", "0.50"}});
    m.tables["klim"] = climate;
    m.tables["rmas"] = {{time, {"RESULT", 'N', 2}, {"RAND", 'N', 2}}, {}};
    for (int day = 1; day <= 7; ++day)
        m.tables["rmas"].rows.push_back({{time.name, risingTime(r, day)}, {"RESULT", "1"}, {"RAND", "1"}});
    return m;
}

TEST(TimeUnitsWholeRun, AWaterTableMovedByTheSoilWaterBalanceIsTheCalendarRunsInEveryUnitAndFromAnyStart) {
    const Rising base{{"calendar", 0.0}, 0.0};
    const ModelRun calendarRun = wholerun::runModel(soilStrip(base), "soil_strip_calendar");
    ASSERT_EQ(calendarRun.status, 0) << calendarRun.report();
    // The heads of the four cells and the first cell's recharge (GWN, 1e-9
    // m/s, so many times 0.864 m3/d on 10,000 m2).
    auto day = [](const ModelRun& run, const Rising& r, int d) {
        std::vector<double> v;
        for (int jz = 1; jz <= 2; ++jz)
            for (int is = 1; is <= 2; ++is)
                v.push_back(ModelRun::number(run.cell(risingLabel(r, d), is, jz, 1), "H"));
        // A cell without recharge leaves the field blank.
        const Record first = run.cell(risingLabel(r, d), 1, 1, 1);
        const auto gwn = first.find("GWN");
        v.push_back(gwn == first.end() || gwn->second.empty() ? 0.0 : std::stod(gwn->second));
        return v;
    };
    // By hand: no recharge on the two dry days, on the storm's day 112.56579
    // mm (the soil column of the recharge page's worked day: 5 m down, 600
    // mm of rain), 1,302.845e-9 m/s, and the recharge stored. The heads
    // print to the millimetre: 4 cells x 0.2 x 10,000 m2 x 0.5 mm = 4 m3.
    EXPECT_NEAR(day(calendarRun, base, 3)[4], 112.56579e-3 / 86400.0 * 1e9, 2e-3);
    double stored = 0.0, brought = 0.0;
    for (int d = 1; d <= 7; ++d) {
        const std::vector<double> v = day(calendarRun, base, d);
        if (d <= 2) {
            EXPECT_NEAR(v[4], 0.0, 1e-3) << "day " << d;
        }
        brought += 0.864 * v[4];
        stored = 0.0;
        for (int k = 0; k < 4; ++k) stored += 0.2 * 10000.0 * (v[static_cast<size_t>(k)] - 5.0);
        EXPECT_NEAR(stored, brought, 4.0 + 1e-3 * brought) << "day " << d;
    }
    EXPECT_GT(brought, 1000.0);
    for (const Rising& r : {Rising{{"day", 1.0}, 44499.0}, Rising{{"hour", 24.0}, 44499.0},
                            Rising{{"sec", 86400.0}, 44499.0}, Rising{{"day", 1.0}, 304.0}}) {
        SCOPED_TRACE(std::string(r.unit.word) + " from day " + wholerun::fixed(r.from, 0));
        const ModelRun run = wholerun::runModel(
            soilStrip(r), std::string("soil_strip_") + r.unit.word + "_" + wholerun::fixed(r.from, 0));
        ASSERT_EQ(run.status, 0) << run.report();
        for (int d = 1; d <= 7; ++d) {
            const std::vector<double> a = day(calendarRun, base, d), b = day(run, r, d);
            for (size_t k = 0; k < a.size(); ++k)
                EXPECT_NEAR(b[k], a[k], 1e-4 * std::max(std::fabs(a[k]), 1.0))
                    << "day " << d << ", value " << k;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// A decaying tracer carried along a strip from a large time
//
// A confined strip of 20 cells of 5 m x 1 m, 10 m thick (kf 1e-4 m/s, ne
// 0.20, ns 0.15), its heads held at its first and last cell for a flux of
// q = 0.35 m/d, so that the solute (in ne + ns) moves at v = 1 m/d; every
// cell starts at 1 kg/m3, the first cell is held at 1 kg/m3 and the tracer
// decays at lambda = ln 2 / 10 d (#lambda). Water of age a has decayed to
// 2^(-a / 10): a cell the water that entered since the start has not yet
// reached holds 2^(-t / 10) (0.5 at day 10, 0.25 at day 20), exact for the
// decay of a sub-step, exp(-lambda dt). From day 44,499 (3.8e9 s, held by
// single reals only 256 s apart) the sub-steps of a run that added up the
// held times of day 10 (128 s late) from those of day 0 (128 s early)
// decayed 256 s too long, 0.5 x (1 - lambda 256 s) = 0.49990. The run in
// days from day 0 is the reference: the same model counted from day 44,499
// in days and in seconds holds every cell's concentration within 1e-5, by
// the random walk to the table's digits.
// By hand the balance: the mass in the aquifer is the cells' water (5 x 1 x
// 10 x 0.35 = 17.5 m3 each) times their concentrations, and the water
// leaving the last cell (Q = q x 10 m2 = 3.5 m3/d) carries 2^(-t / 10), so
// that Q (1 - 2^(-t / 10)) / lambda = 37.87 kg left by day 20 (within the
// time stepping of the sub-steps: the runs book 38.76 kg).
constexpr int kTracerCells = 20;
constexpr double kTracerCellWater = 5.0 * 1.0 * 10.0 * 0.35, kTracerQ = 3.5;
const double kTracerLambda = std::log(2.0) / 10.0;  // 1/d

// The time of a day of a tracer run in its unit, in whole units.
std::string tracerTime(const Rising& r, double day) {
    return wholerun::fixed((r.from + day) * r.unit.perDay, 0);
}

wholerun::Model tracerStrip(const Rising& r, bool walk) {
    wholerun::Model m;
    m.columns = kTracerCells;
    m.dx.assign(kTracerCells, 5.0);
    m.dy = {1.0};
    const double h0 = 50.0, h1 = h0 - 0.35 / 8.64 * 5.0 * (kTracerCells - 1);
    m.cell = [](int, int, int) {
        NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
        c["NS"] = "0.15";
        return c;
    };
    m.control = wholerun::unitRun(r.unit.word, r.from * r.unit.perDay, (r.from + 20.0) * r.unit.perDay,
                                  5.0 * r.unit.perDay);
    if (walk)
        m.control.push_back({"#random", "", "", "", "300"});
    else
        m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "0.5"});
    m.control.push_back({"#lambda", "", "", "", "", wholerun::fixed(kTracerLambda / 86400.0 * 1e7, 4), "-7"});
    transportrun::node(m, "inf", 1, 1, 1, "1", {{0.0, h0}}, {1.0});
    transportrun::node(m, "out", kTracerCells, 1, 1, "1", {{0.0, h1}}, {0.0});
    transportrun::node(m, "con", 1, 1, 1, "m", {{0.0, 0.0}}, {1.0});
    std::vector<std::pair<int, int>> cells;
    for (int is = 1; is <= kTracerCells; ++is) cells.push_back({is, 1});
    transportrun::initialConcentrations(m, 1, cells);
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    // The output times (a value list whose reals hold 4 decimals in 12
    // characters: a time of seconds from day 44,499 as its millions and the
    // exponent 6) and the result mask.
    wholerun::Table& times = m.tables["zeit"];
    times.fields = WHOLERUNFIELDS::valueList();
    times.rows.push_back({});
    int k = 1;
    for (const double day : {10.0, 20.0}) {
        const double t = (r.from + day) * r.unit.perDay;
        const bool large = t >= 1e7;
        times.rows.back()["REAL" + std::to_string(k)] = wholerun::fixed(large ? t / 1e6 : t, 4);
        times.rows.back()["EXP" + std::to_string(k++)] = large ? "6" : "0";
    }
    m.control.push_back({"#zeit", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (const double day : {10.0, 20.0})
        m.tables["rmas"].rows.push_back({{"ZEIT", tracerTime(r, day)}, {"RESULT", "1"}, {"RAND", "0"}});
    m.control.push_back({"#rmaske", "r"});
    return m;
}

// The concentrations of the strip's cells at a day of the run (NaN where a
// cell is missing).
std::vector<double> tracerConcentrations(const ModelRun& run, const Rising& r, double day) {
    const auto c = transportrun::concentrations(run, tracerTime(r, day));
    std::vector<double> out;
    for (int is = 1; is <= kTracerCells; ++is)
        out.push_back(c.count({1, is}) != 0 ? c.at({1, is}) : std::nan(""));
    return out;
}

TEST(TimeUnitsWholeRun, ADecayingTracerAlongAStripFromALargeTimeIsTheDayZeroRunsInEveryUnit) {
    const Rising reference{{"day", 1.0}, 0.0};
    const Rising runs[] = {reference, {{"day", 1.0}, 44499.0}, {{"sec", 86400.0}, 44499.0}};
    for (const bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "random walk" : "finite volumes");
        std::map<double, std::vector<double>> first;
        for (const Rising& r : runs) {
            SCOPED_TRACE(std::string(r.unit.word) + " from day " + wholerun::fixed(r.from, 0));
            const ModelRun run = wholerun::runModel(tracerStrip(r, walk), std::string(walk ? "walk_" : "tracer_") +
                                                                              r.unit.word + "_" +
                                                                              wholerun::fixed(r.from, 0));
            ASSERT_EQ(run.status, 0) << run.report();
            // The walk's balance of each step names the step's end as the
            // other messages name a time: (44,499 + 5 k) x 86,400 s, whole
            // (3845577600 s at day 10, which single precision holds as
            // 3845577728 s), right-aligned in 11 places before the unit.
            for (int k = 1; walk && k <= 4; ++k) {
                const std::string t = tracerTime(r, 5.0 * k);
                const std::string at = "number of particles at " + std::string(11 - t.size(), ' ') + t +
                                       (r.unit.perDay > 1.0 ? " s  :" : " d  :");
                EXPECT_NE(run.console.find(at), std::string::npos) << at << "\n" << run.report();
            }
            for (const double day : {10.0, 20.0}) {
                SCOPED_TRACE("day " + wholerun::fixed(day, 0));
                const std::vector<double> c = tracerConcentrations(run, r, day);
                // The cells the water that entered has not reached (its front
                // at v t, spread by the dispersion): by hand.
                const double aged = std::pow(2.0, -day / 10.0);
                double far = 0.0;
                int counted = 0;
                for (int is = static_cast<int>(day / 5.0) + 4; is < kTracerCells; ++is, ++counted)
                    far += c[static_cast<size_t>(is - 1)];
                far /= counted;
                EXPECT_NEAR(far, aged, walk ? 0.03 * aged : 1e-4);
                if (&r == &runs[0]) {
                    first[day] = c;
                    continue;
                }
                const std::vector<double>& c0 = first[day];
                if (walk) {
                    // The walk draws the numbers of the day-0 run (its
                    // streams keyed by the time from the start): every cell
                    // to the table's digits, where keyed by the interval's
                    // single-precision start it drew its own and agreed
                    // only within its scatter (about 300 particles a cell).
                    for (int is = 1; is <= kTracerCells; ++is)
                        EXPECT_EQ(c[static_cast<size_t>(is - 1)], c0[static_cast<size_t>(is - 1)])
                            << "column " << is;
                    continue;
                }
                for (int is = 1; is <= kTracerCells; ++is)
                    EXPECT_NEAR(c[static_cast<size_t>(is - 1)], c0[static_cast<size_t>(is - 1)], 1e-5)
                        << "column " << is;
            }
            if (walk) continue;
            // The balance at the end, by hand.
            const transportrun::MassBalance b = transportrun::lastBalance(run.console);
            const std::vector<double> c = tracerConcentrations(run, r, 20.0);
            double mass = 0.0;
            for (const double ci : c) mass += kTracerCellWater * ci;
            EXPECT_NEAR(b.mass, mass, 1e-3 * mass) << run.report();
            const double left = kTracerQ * (1.0 - std::pow(2.0, -2.0)) / kTracerLambda;
            // Within the time stepping of the outflow's concentration over
            // sub-steps of about 1.7 d (lambda dt = 12 %).
            EXPECT_NEAR(std::fabs(b.sinks), left, 0.05 * left) << run.report();
        }
    }
}

// The tracer strip from day 44,499 in hours and in seconds, saved by its
// save mask at day 10, at its end (day 20) and at day 25, after the end.
// The rows keep their times in single precision, which holds the end in
// seconds 128 s off: the row at the end is the end, its save written and
// not said to lie after it, the concentrations saved there those of day 20
// by hand (2^(-2) = 0.25 in the cells the water that entered has not
// reached, 1e-4); the row after the end is said (INPUT 3454) with both
// times whole in the run's unit, (44,499 + 25) x 24 = 1068576 h after the
// end 1068456 h, 3846873600 s after 3846441600 s.
class TimeUnitsSaves : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 32);
    }
};

TEST_F(TimeUnitsSaves, ASaveMaskRowAtTheEndOfARunFromALargeTimeIsSavedWithoutANote) {
    for (const Rising& r : {Rising{{"hour", 24.0}, 44499.0}, Rising{{"sec", 86400.0}, 44499.0}}) {
        SCOPED_TRACE(r.unit.word);
        wholerun::Model m = tracerStrip(r, false);
        m.control.push_back({"#smaske", "r"});
        m.tables["smas"] = {WHOLERUNFIELDS::saveMask(false), {}};
        for (const double day : {10.0, 20.0, 25.0})
            m.tables["smas"].rows.push_back({{"ZEIT", tracerTime(r, day)}, {"COM", "saved"}});
        const ModelRun run = wholerun::runModel(m, std::string("tracer_saved_") + r.unit.word);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string protocol = run.protocol();
        const std::string unit = r.unit.perDay == 24.0 ? " h" : " s";
        const std::string end = tracerTime(r, 20.0) + unit, late = tracerTime(r, 25.0) + unit;
        EXPECT_EQ(protocol.find("the time " + end), std::string::npos) << protocol;
        const size_t noted = protocol.find("Message 3454 in INPUT");
        ASSERT_NE(noted, std::string::npos) << protocol;
        // The times in the message's places, padded or followed by its colon.
        auto says = [&](const std::string& text) {
            const size_t at = protocol.find(text, noted);
            return at != std::string::npos && at + text.size() < protocol.size() &&
                   (protocol[at + text.size()] == ' ' || protocol[at + text.size()] == ':');
        };
        EXPECT_TRUE(says("the time " + late)) << protocol;
        EXPECT_TRUE(says("of the run, " + end)) << protocol;
        EXPECT_EQ(protocol.find("e+0"), std::string::npos) << protocol;
        for (const double day : {10.0, 20.0}) {
            SCOPED_TRACE("day " + wholerun::fixed(day, 0));
            const std::vector<double> c = run.saved("r1" + tracerTime(r, day));
            ASSERT_EQ(c.size(), static_cast<size_t>(kTracerCells)) << run.report();
            for (int is = static_cast<int>(day / 5.0) + 4; is < kTracerCells; ++is)
                EXPECT_NEAR(c[static_cast<size_t>(is - 1)], std::pow(2.0, -day / 10.0), 1e-4)
                    << "column " << is;
        }
        EXPECT_FALSE(fs::exists(run.folder / "save" / ("r1" + tracerTime(r, 25.0)))) << run.report();
    }
}

// ---------------------------------------------------------------------------
// A path line in uniform flow from a large time
//
// A steady strip of 50 cells of 10 m x 10 m, 20 m thick (kf 1e-4 m/s, ne
// 0.20), heads of 100 m and 90 m on its end faces 500 m apart: the water
// moves at v = K dh / (L ne) = 1e-5 m/s (0.864 m/d), x = x0 + v t. A
// particle starts 50 m from the western face at the run's start and is
// marked at 10, 20 and 30 days, the run ends at day 31. The run in days from
// day 0 is the reference: from day 44,499 in days and in seconds (whose
// held times of day 0 and day 31 are 128 s early and late, so that steps
// over them moved the particle 2.6 mm too far) the marks lie within 1 mm of
// it, and every run's within 2e-4 of the distance and a centimetre of the
// closed form (the single-precision heads the particle step reads).
class TimeUnitsPathLines : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 32);
    }
};

// A time of the path-line tables (value lists whose reals hold 4 decimals
// in 12 characters): its millions and exponent 6 from 1e7 on.
void valueListTime(NamedRow& row, size_t k, double t) {
    const bool large = t >= 1e7;
    row["REAL" + std::to_string(k)] = wholerun::fixed(large ? t / 1e6 : t, 4);
    row["EXP" + std::to_string(k)] = large ? "6" : "0";
}

// The strip marked at the isochrone days, its intervals divided at most
// every dtPath days.
wholerun::Model pathLineStrip(const Rising& r, double startX,
                              const std::vector<double>& isochroneDays = {10, 20, 30}, double dtPath = 1.0) {
    const double u = r.unit.perDay, begin = r.from * u, end = (r.from + 31.0) * u;
    wholerun::Model m = wholerun::steadyStrip(50);
    m.dx.assign(50, 10.0);
    m.dy = {10.0};
    m.x0 = 1000.0;
    m.y0 = 2000.0;
    m.control = wholerun::unitRun(r.unit.word, begin, end, 10.0 * u);
    m.control.push_back({"#statio"});
    for (const char* keyword : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", wholerun::fixed(end, 0)}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (const auto& [name, is, h] : {std::tuple{"spl", 1, 100.0}, std::tuple{"spr", 50, 90.0}})
        wholerun::addBoundary(m,
                              {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
                              wholerun::fixed(h, 3), "0");
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-6"});
    m.control.push_back({"#stroml", "r"});
    m.control.push_back({"#isochr", "r"});
    m.control.push_back({"#dtpath", "", "", "", "", wholerun::fixed(dtPath * u, 4)});
    m.control.push_back({"#retten", "r"});
    m.tables["stro"] = {{{"X", 'N', 14, 3}, {"Y", 'N', 14, 3}, {"MG", 'N', 3}, {"Z", 'N', 10, 3},
                         {"COM", 'C', 10}},
                        {{{"X", wholerun::fixed(m.x0 + startX, 3)},
                          {"Y", wholerun::fixed(m.y0 + 5.0, 3)},
                          {"MG", "0"},
                          {"Z", "7.500"}}}};
    m.tables["isoc"] = {WHOLERUNFIELDS::valueList(), {{}}};
    size_t k = 1;
    for (const double day : isochroneDays)
        valueListTime(m.tables["isoc"].rows.front(), k++, (r.from + day) * u);
    m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{}}};
    valueListTime(m.tables["rett"].rows.front(), 1, end);
    return m;
}

// Runs the strip and reads its one path line as the run saved it at its
// end (day 31); false, the test told why, where the run failed or saved no
// one path line.
bool runPathLines(const wholerun::Model& m, const Rising& r, const std::string& name,
                  SAVEDPATHLINES::PathLines& p) {
    const ModelRun run = wholerun::runModel(m, name + r.unit.word + "_" + wholerun::fixed(r.from, 0));
    EXPECT_EQ(run.status, 0) << run.report();
    if (run.status != 0) return false;
    p = SAVEDPATHLINES::read(run.folder / "save", wholerun::fixed((r.from + 31.0) * r.unit.perDay, 0));
    EXPECT_EQ(p.npts, 1) << run.report();
    return p.npts == 1;
}

// The eleven marks 0.3 d apart of the strip's one path line started 50 m
// from its western face at the run's start (day r.from): the first, sixth
// and last the isochrones, each time the single real of its exact time,
// each point within 1 mm of x0 + v t and of the reference's (where it holds
// marks). The points' distances from the start.
std::vector<double> marksEveryThreeTenthsOfADay(const SAVEDPATHLINES::PathLines& p, const wholerun::Model& m,
                                                const Rising& r, const std::vector<double>& reference) {
    const double startX = 50.0, v = 1e-4 * 10.0 / 500.0 / 0.20;  // m/s
    const double mark = 0.3 * 86400.0;                           // s
    const double start = r.from * 86400.0;
    std::vector<double> found;
    for (int32_t k = 1; k <= p.marks; ++k) {
        SCOPED_TRACE("mark " + std::to_string(k));
        const double t = (k - 1) * mark;
        EXPECT_EQ(static_cast<float>(p.time(k)), static_cast<float>(start + t));
        EXPECT_EQ(p.isochrone(k), k == 1 || k == 6 || k == 11);
        const double x = p.x(1, k) - m.x0 - startX;
        EXPECT_NEAR(x, v * t, 1e-3);
        if (!reference.empty()) {
            EXPECT_NEAR(x, reference[static_cast<size_t>(k - 1)], 1e-3);
        }
        found.push_back(x);
    }
    return found;
}

TEST_F(TimeUnitsPathLines, APathLineInUniformFlowFromALargeTimeIsTheDayZeroRunsInEveryUnit) {
    const double startX = 50.0, v = 1e-4 * 10.0 / 500.0 / 0.20;  // m/s
    const Rising runs[] = {{{"day", 1.0}, 0.0}, {{"day", 1.0}, 44499.0}, {{"sec", 86400.0}, 44499.0}};
    std::map<int, double> reference;  // x from the start at each isochrone day
    for (const Rising& r : runs) {
        SCOPED_TRACE(std::string(r.unit.word) + " from day " + wholerun::fixed(r.from, 0));
        const wholerun::Model m = pathLineStrip(r, startX);
        SAVEDPATHLINES::PathLines p;
        ASSERT_TRUE(runPathLines(m, r, "paths_", p));
        const double start = r.from * 86400.0;
        std::map<int, double> found;
        for (int32_t k = 2; k <= p.marks; ++k) {
            if (!p.isochrone(k)) continue;
            // The mark's day after the start (its single-precision time
            // within 256 s of the day).
            const int day = static_cast<int>(std::lround((p.time(k) - start) / 86400.0));
            found[day] = p.x(1, k) - m.x0 - startX;
        }
        ASSERT_EQ(found.size(), 3u);
        for (const auto& [day, x] : found) {
            SCOPED_TRACE("day " + std::to_string(day));
            const double travelled = v * day * 86400.0;
            EXPECT_NEAR(x, travelled, 2e-4 * travelled + 0.01);
            if (reference.empty() || &r == &runs[0]) continue;
            EXPECT_NEAR(x, reference.at(day), 1e-3);
        }
        if (&r == &runs[0]) reference = found;
    }
}

// The same strip marked every 0.3 days (#dtpath 0.3 d) between isochrones
// at 1.5 and 3 days: from day 44,499 the marks between the isochrones are
// no whole hours, so that single precision holds them only 256 s apart (a
// sum of 0.3 d steps kept in single precision went 64 s short a step, 3 mm
// of the path by the fifth). By hand the list is the start and ten marks
// 0.3 d apart, the sixth and the last the isochrones; each mark's time is
// the single real of its exact time, and its point lies at x0 + v t within
// 1 mm, as it does in the run from day 0.
TEST_F(TimeUnitsPathLines, PathLineMarksBetweenWholeHoursFromALargeTimeLieAtTheirExactTimes) {
    const double startX = 50.0;
    const Rising runs[] = {
        {{"day", 1.0}, 0.0}, {{"day", 1.0}, 44499.0}, {{"hour", 24.0}, 44499.0}, {{"sec", 86400.0}, 44499.0}};
    std::vector<double> reference;  // x from the start at each mark
    for (const Rising& r : runs) {
        SCOPED_TRACE(std::string(r.unit.word) + " from day " + wholerun::fixed(r.from, 0));
        const wholerun::Model m = pathLineStrip(r, startX, {1.5, 3.0}, 0.3);
        SAVEDPATHLINES::PathLines p;
        ASSERT_TRUE(runPathLines(m, r, "marks_", p));
        ASSERT_EQ(p.marks, 11);
        const std::vector<double> found = marksEveryThreeTenthsOfADay(p, m, r, reference);
        if (&r == &runs[0]) reference = found;
    }
}

// The strip in a transient run to day 3 whose steps the path-line step
// divides into 0.3 d (#dtpath), isochrones at 1.5 and 3 d: from day 44,499
// its step ends are no whole hours, which single precision holds only 256 s
// apart. The steps are the day-0 run's shifted to the second: by hand ten
// steps of 25,920 s, each step's storage message naming its end as
// (44,499 + 0.3 k) x 86,400 s (3844739520 s, not the 3844739584 s its
// single real holds) or (44,499 + 0.3 k) x 24 h (1067983.2 h), the result
// table at day 3 in the folder of its time; the path lines read back from
// the save folder hold the start and the ten step ends as the single reals
// of their exact times, the sixth and the last the isochrones, each point
// at x0 + v t within 1 mm, as in the run from day 0.
TEST_F(TimeUnitsPathLines, TheStepsOfATransientRunFromALargeTimeAreTheDayZeroRunsShifted) {
    const double startX = 50.0;
    const Rising runs[] = {{{"day", 1.0}, 0.0}, {{"sec", 86400.0}, 44499.0}, {{"hour", 24.0}, 44499.0}};
    std::vector<double> reference;  // x from the start at each mark
    for (const Rising& r : runs) {
        SCOPED_TRACE(std::string(r.unit.word) + " from day " + wholerun::fixed(r.from, 0));
        const double u = r.unit.perDay, end = (r.from + 3.0) * u;
        wholerun::Model m = pathLineStrip(r, startX, {1.5, 3.0}, 0.3);
        std::erase_if(m.control, [](const projecttest::ControlRow& c) { return c.keyword == "#statio"; });
        for (projecttest::ControlRow& c : m.control)
            if (c.keyword == "#end") c.real = wholerun::fixed(end, 4);
        m.tables["rmas"].rows.front()["ZEIT"] = wholerun::fixed(end, 0);
        valueListTime(m.tables["rett"].rows.front(), 1, end);
        const ModelRun run =
            wholerun::runModel(m, "steps_" + std::string(r.unit.word) + "_" + wholerun::fixed(r.from, 0));
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_TRUE(fs::is_directory(run.folder / "result" / ("db" + wholerun::fixed(end, 0))))
            << run.report();
        if (r.from > 0.0) {
            for (int k = 1; k <= 10; ++k) {
                const double t = (r.from + 0.3 * k) * u;
                const std::string text = wholerun::fixed(t, k % 5 == 0 || u > 24.0 ? 0 : 1);
                const std::string at = "Storage of aquifer at " + std::string(11 - text.size(), ' ') + text +
                                       (u > 24.0 ? " s  :" : " h  :");
                EXPECT_NE(run.console.find(at), std::string::npos) << at << "\n" << run.report();
            }
        }
        const SAVEDPATHLINES::PathLines p =
            SAVEDPATHLINES::read(run.folder / "save", wholerun::fixed(end, 0));
        ASSERT_EQ(p.npts, 1) << run.report();
        ASSERT_EQ(p.marks, 11) << run.report();
        const std::vector<double> found = marksEveryThreeTenthsOfADay(p, m, r, reference);
        if (&r == &runs[0]) reference = found;
    }
}

// The strip as a steady run of path lines without an end (no #end, no
// #retten, no result mask; saved at its start), marked every 0.3 days up to one isochrone at
// day 3 given as a time of the run: its time list ends at its start, where
// from day 44,499 the gap from time 0 up to the start divided into steps of
// #dtpath overflowed the list (CONTRL 80) in days, hours and seconds alike.
// The path lines are saved at the start; by hand the list is the start and
// ten marks 0.3 d apart, the first and the last the isochrones, each point
// at x0 + v t within 1 mm, as in the run from day 0.
TEST_F(TimeUnitsPathLines, ASteadyRunOfPathLinesWithoutAnEndFromALargeTimeMarksItsIsochrone) {
    const double startX = 50.0, v = 1e-4 * 10.0 / 500.0 / 0.20;  // m/s
    const double mark = 0.3 * 86400.0;                           // s
    const Rising runs[] = {
        {{"day", 1.0}, 0.0}, {{"day", 1.0}, 44499.0}, {{"hour", 24.0}, 44499.0}, {{"sec", 86400.0}, 44499.0}};
    for (const Rising& r : runs) {
        SCOPED_TRACE(std::string(r.unit.word) + " from day " + wholerun::fixed(r.from, 0));
        wholerun::Model m = pathLineStrip(r, startX, {3.0}, 0.3);
        std::erase_if(m.control, [](const projecttest::ControlRow& c) {
            return c.keyword == "#end" || c.keyword == "#retten" || c.keyword == "#rmaske";
        });
        m.tables.erase("rett");
        m.tables.erase("rmas");
        // Saved by a save mask's row at the start (a time 16 places wide).
        m.control.push_back({"#smaske", "r"});
        std::vector<dbtest::Field> fields = WHOLERUNFIELDS::saveMask(false);
        fields.front() = {"ZEIT", 'N', 16, 2};
        m.tables["smas"] = {fields, {{{"ZEIT", wholerun::fixed(r.from * r.unit.perDay, 2)}, {"QS", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "open_" + std::string(r.unit.word) + "_" + wholerun::fixed(r.from, 0));
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("CONTRL"), std::string::npos) << run.report();
        const SAVEDPATHLINES::PathLines p =
            SAVEDPATHLINES::read(run.folder / "save", wholerun::fixed(r.from * r.unit.perDay, 0));
        ASSERT_EQ(p.npts, 1) << run.report();
        ASSERT_EQ(p.marks, 11) << run.report();
        const double start = r.from * 86400.0;
        for (int32_t k = 1; k <= p.marks; ++k) {
            SCOPED_TRACE("mark " + std::to_string(k));
            const double t = (k - 1) * mark;
            EXPECT_EQ(static_cast<float>(p.time(k)), static_cast<float>(start + t));
            EXPECT_EQ(p.isochrone(k), k == 1 || k == 11);
            EXPECT_NEAR(p.x(1, k) - m.x0 - startX, v * t, 1e-3);
        }
    }
}

// Isochrones are times of the run: travel times 10, 20 and 30 given to a
// run from day 44,499 lie before its start and are refused (WALK 110,
// naming the first and the start in the run's unit, 10 x 86,400 = 864000 s
// and 44,499 x 86,400 = 3844713600 s by hand), where the run marked points
// at (0, 0) and said it succeeded; in English and German, once the input
// is read (the traceback's first routine the input's, SUBINP), before the
// model is built. An isochrone on the start and the same travel times from
// day 0 run.
TEST_F(TimeUnitsPathLines, IsochronesBeforeTheStartAreRefusedNamingTheStart) {
    struct Case {
        Rising r;
        std::vector<double> days;  // the isochrones after day 0
        const char* refused;       // the message's first line, or none
        const char* start;         // its second line
        bool german = false;
    };
    const Case cases[] = {
        {{{"day", 1.0}, 44499.0},
         {10.0, 20.0, 30.0},
         "Error: The isochrone 10 d of #isochr lies before the start",
         "of the run, 44499 d: isochrones are times of the run."},
        {{{"sec", 86400.0}, 44499.0},
         {10.0, 20.0, 30.0},
         "Error: The isochrone 864000 s of #isochr lies before the start",
         "of the run, 3844713600 s: isochrones are times of the run."},
        {{{"sec", 86400.0}, 44499.0},
         {10.0, 20.0, 30.0},
         "Error: Die Isochrone 864000 s aus #isochr liegt vor dem Beginn",
         "der Rechnung, 3844713600 s: Isochronen sind Zeiten",
         true},
        {{{"day", 1.0}, 44499.0}, {44499.0, 44509.0}, nullptr, nullptr},
        {{{"day", 1.0}, 0.0}, {10.0, 20.0, 30.0}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.r.unit.word) + " from day " + wholerun::fixed(c.r.from, 0));
        std::vector<double> after;  // the isochrones after the start
        for (const double d : c.days) after.push_back(d - c.r.from);
        wholerun::Model m = pathLineStrip(c.r, 50.0, after);
        if (c.german)
            m.files["talveron.cfg"] =
                "Talveron installation configuration\n/\n-\n-\n-\n-\n-\n-\nno\n-\nno\n-\n-\n2\ngerman\nyes\n";
        const ModelRun run =
            wholerun::runModel(m, std::string("early_") + c.r.unit.word + (c.german ? "_german" : ""));
        if (c.refused == nullptr) {
            EXPECT_EQ(run.status, 0) << run.report();
            EXPECT_EQ(run.console.find("Message  110 in WALK"), std::string::npos) << run.report();
            continue;
        }
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Message  110 in WALK"), std::string::npos) << run.report();
        const size_t at = run.console.find(c.refused);
        ASSERT_NE(at, std::string::npos) << run.report();
        EXPECT_EQ(run.console.find(c.start, at), run.console.find('\n', at) + 11) << run.report();
        const size_t traceback = run.console.find("Traceback:", at);
        ASSERT_NE(traceback, std::string::npos) << run.report();
        EXPECT_EQ(run.console.find_first_not_of(" \n", run.console.find('\n', traceback)),
                  run.console.find("SUBINP ", traceback))
            << run.report();
        EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
    }
}
