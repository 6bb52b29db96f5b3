// Every step length through whole runs of the bundled example by the built
// engine: steps of half a day over its two years, 1,460 of them (once each
// half day was rounded up to a whole one from the last, January's 61 steps
// ran to 3 March, the time list went back to 1 February and the run
// diverged there); a pumping test of five days in steps of 0.02 days, the
// shortest step of calendar time, given as #dtmax and as #dtpath (the
// example computes path lines, whose step bounds the flow steps), and 0.01
// days refused by name; the largest steps at the top of their ranges; and
// the example's flow in minutes over a day, whose heads come together as
// the step shrinks (steps of 5 and 10 minutes once left the river's upper
// reach 4 to 8 cm low: its cells fell below their top in the first solve
// and kept their elastic storage, and their water was missing from the
// balance).
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "damaged_run.h"
#include "table_rewrite.h"
#include "tests/support/example_run.h"
#include "tests/support/saved_array.h"
#include "tests/support/store_fixture.h"

namespace fs = std::filesystem;

namespace {

using damaged::keywordRow;
using damaged::setKeywordField;
using damaged::table;

// A change of the control data set of a copy of the example; false with
// its reason after a row it needs is missing.
using Change = std::function<void(const fs::path& project)>;

bool change(const fs::path& project, const Change& c, std::string& error) {
    try {
        c(project);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// A row of the keyword with its value in REAL, appended to the control
// data set as a copy of the row of #dtmax.
void addRealRow(const fs::path& project, const std::string& keyword, const std::string& value) {
    const fs::path control = table(project, "example.dbf");
    const uint32_t r = damage::appendCopy(control, keywordRow(project, "#dtmax"));
    damage::setField(control, r, "KEYWORD", keyword);
    damage::setField(control, r, "REAL", value);
    damage::setField(control, r, "COM", "");
}

// The finished run of a copy of the example changed by c, kept beside the
// engine under its name.
fs::path variant(const std::string& name, const Change& c) {
    std::string error;
    const fs::path run = EXAMPLERUN::variantRun(
        VELDRA_PROGRAM, EXAMPLE_PROJECT, name,
        [&](const fs::path& project, std::string& why) { return change(project, c, why); }, error);
    EXPECT_FALSE(run.empty()) << error;
    return run;
}

std::string console(const fs::path& run) {
    return damage::readFile(run / "console.txt");
}

// A number of the console after its label and the colon.
double consoleNumber(const std::string& text, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(label + R"(\s*:\s*([-+0-9.Ee]+))"))) return std::nan("");
    return std::stod(m[1].str());
}

// The run ended well after its steps, and its water balance closed within
// a thousandth of its sources and sinks.
void expectRunOf(const fs::path& run, int steps) {
    const std::string text = console(run);
    EXPECT_NE(text.find("Successful run"), std::string::npos) << text;
    EXPECT_EQ(consoleNumber(text, "time steps"), steps) << run;
    const double sources = consoleNumber(text, "sources and sinks per veldra run");
    const double error = consoleNumber(text, "volume balance error");
    EXPECT_LT(std::fabs(error), 1e-3 * std::fabs(sources)) << run;
}

class StepLengths : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 16);
    }
    // The heads of a saved time of a run ("h_" and its label).
    static std::vector<double> heads(const fs::path& run, const std::string& label) {
        return SAVEDARRAY::values(run / "save" / ("h_" + label));
    }
    // The heads of the last saved time of a run in a time unit of numbers.
    static std::vector<double> lastHeads(const fs::path& run) {
        fs::path last;
        double latest = -1.0;
        for (const auto& entry : fs::directory_iterator(run / "save")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("h_", 0) != 0) continue;
            const double t = std::stod(name.substr(2));
            if (t > latest) {
                latest = t;
                last = entry.path();
            }
        }
        EXPECT_FALSE(last.empty()) << run;
        return last.empty() ? std::vector<double>{} : SAVEDARRAY::values(last);
    }
    static double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
        EXPECT_EQ(a.size(), b.size());
        double d = 0.0;
        for (size_t v = 0; v < a.size() && v < b.size(); ++v) d = std::max(d, std::fabs(a[v] - b[v]));
        return d;
    }
};

// The example from 1 January 2019 to 31 December 2020 in steps of half a
// day: 730 days, 1,460 steps. Its heads lie closer to those of the steps
// of a day (730) than these to the monthly steps of the example itself,
// within 2 mm.
TEST_F(StepLengths, HalfDayStepsRunTheExampleToItsEnd) {
    const fs::path half = variant("example_half_day_steps", [](const fs::path& p) {
        setKeywordField(p, "#dtmax", "REAL", "0.5");
    });
    const fs::path day = variant("example_day_steps", [](const fs::path& p) {
        setKeywordField(p, "#dtmax", "REAL", "1");
    });
    std::string error;
    const fs::path month = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(half.empty() || day.empty() || month.empty()) << error;
    expectRunOf(half, 1460);
    expectRunOf(day, 730);
    expectRunOf(month, 24);
    for (const char* label : {"202007.01", "202012.31"}) {
        SCOPED_TRACE(label);
        const std::vector<double> h = heads(half, label), d = heads(day, label), m = heads(month, label);
        ASSERT_FALSE(h.empty());
        EXPECT_LT(largestDifference(h, d), 0.002);
        EXPECT_LT(largestDifference(h, d), largestDifference(d, m));
    }
}

// A pumping test of five days, 1 to 6 January 2020, in steps of 0.02 days
// (twice the time tolerance of 864 s): 250 steps, as #dtmax and as the
// step of the path lines, which bounds the flow steps.
TEST_F(StepLengths, APumpingTestInTheShortestSteps) {
    const auto fiveDays = [](const fs::path& p) {
        setKeywordField(p, "#beginn", "DATUM", "20200101");
        setKeywordField(p, "#end", "DATUM", "20200106");
    };
    const fs::path steps = variant("example_pumping_test_steps", [&](const fs::path& p) {
        fiveDays(p);
        setKeywordField(p, "#dtmax", "REAL", "0.02");
    });
    const fs::path path = variant("example_pumping_test_path_steps", [&](const fs::path& p) {
        fiveDays(p);
        addRealRow(p, "#dtpath", "0.02");
    });
    ASSERT_FALSE(steps.empty() || path.empty());
    expectRunOf(steps, 250);
    expectRunOf(path, 250);
    EXPECT_LT(largestDifference(heads(steps, "202001.06"), heads(path, "202001.06")), 1e-6);
}

// Steps below 0.02 days are refused by their keyword with the range the
// calendar takes (INPUT 3040), before the build, and nothing is run.
TEST(StepsTooShort, AreRefusedByName) {
    struct Case {
        const char* name;
        Change damage;
        const char* field;
        const char* range;
    };
    const Case cases[] = {
        {"HundredthOfADay", [](const fs::path& p) { setKeywordField(p, "#dtmax", "REAL", "0.01"); },
         "Field #DTMAX", "2.00000E-02 to  3.70370E+07"},
        {"PathStepOfAHundredthOfADay", [](const fs::path& p) { addRealRow(p, "#dtpath", "0.01"); },
         "Field #DTPATH", "2.00000E-02 to  3.70370E+04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const damaged::DamagedRun r = damaged::runDamaged("steps", c.name, EXAMPLE_PROJECT, c.damage);
        ASSERT_EQ(r.error, "");
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Message 3040 in INPUT"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.field), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.range), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Successful run"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(r.project / "save" / "h_202012.31"));
        if (!::testing::Test::HasFailure()) fs::remove_all(r.work);
    }
}

// The tops of the ranges: a largest step of 3.7e7 days with a path-line
// step of 3.7e4 days split nothing, and the example steps over its own
// times alone, the months of its time list: its heads are those of the
// example; one sub-step of a month (#dtimax 3.7e7 days) runs to the end.
TEST_F(StepLengths, TheLargestStepsAtTheTopOfTheirRanges) {
    const fs::path longest = variant("example_longest_steps", [](const fs::path& p) {
        setKeywordField(p, "#dtmax", "REAL", "3.7E+07");
        addRealRow(p, "#dtpath", "3.7E+04");
    });
    const fs::path subSteps = variant("example_longest_sub_steps", [](const fs::path& p) {
        addRealRow(p, "#dtimax", "3.7E+07");
    });
    std::string error;
    const fs::path month = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(longest.empty() || subSteps.empty() || month.empty()) << error;
    expectRunOf(longest, 24);
    expectRunOf(subSteps, 24);
    EXPECT_LT(largestDifference(heads(longest, "202012.31"), heads(month, "202012.31")), 1e-6);
}

// The example's flow alone in minutes over one day from its start: the
// boundary values given the minute of their date, the rows of the outputs,
// the path lines, the transport and the observation wells switched off.
constexpr int kMinutesPerDay = 1440;

void flowInMinutes(const fs::path& p, int stepMinutes) {
    // The boundary values in minutes from 1 January 2019.
    const fs::path values = table(p, "examrabe.dbf");
    int datum = -1;
    if (DBFHandle h = DBFOpen(values.string().c_str(), "rb"); h != nullptr) {
        datum = DBFGetFieldIndex(h, "DATUM");
        DBFClose(h);
    }
    if (datum < 0) throw std::runtime_error("no field DATUM in examrabe.dbf");
    using namespace std::chrono;
    const sys_days origin = year_month_day{year{2019}, month{1}, day{1}};
    regression::rewrite(
        values, {{"ZEIT", 'N', 14, 3}},
        [&](std::vector<std::string>& row) -> std::vector<std::string> {
            const std::string d = row[static_cast<size_t>(datum)];
            if (d.size() != 8) return {""};
            const sys_days date = year_month_day{year{std::stoi(d.substr(0, 4))},
                                                 month{static_cast<unsigned>(std::stoi(d.substr(4, 2)))},
                                                 day{static_cast<unsigned>(std::stoi(d.substr(6, 2)))}};
            return {std::to_string((date - origin).count() * kMinutesPerDay) + ".000"};
        },
        {});
    const std::set<std::string> kept = {"#run",    "#time-unit", "#beginn", "#end",   "#dtmax", "#q-unit",
                                        "#rho-mass", "#iterat",  "#epsg",   "#nemin", "#parame", "#dimens",
                                        "#lupe",   "#rast-d",    "#rabe-d", "#schlue", "#brunne", "#save",
                                        "#kf",     "#lokale"};
    const fs::path control = table(p, "example.dbf");
    const uint32_t records = damage::layoutOf(damage::readFile(control)).records;
    for (uint32_t r = 1; r <= records; ++r) {
        std::string keyword = damage::field(control, r, "KEYWORD");
        keyword.erase(keyword.find_last_not_of(' ') + 1);
        if (!kept.contains(keyword)) damage::setField(control, r, "JNR", "n");
    }
    setKeywordField(p, "#time-unit", "UNIT", "min");
    const std::string end = std::to_string(kMinutesPerDay);
    for (const char* keyword : {"#beginn", "#end", "#save"}) setKeywordField(p, keyword, "DATUM", "");
    setKeywordField(p, "#beginn", "REAL", "0");
    setKeywordField(p, "#end", "REAL", end);
    setKeywordField(p, "#save", "REAL", end);
    setKeywordField(p, "#dtmax", "REAL", std::to_string(stepMinutes));
}

// Steps of 1, 5, 10 and 60 minutes: each run's balance closes within a
// thousandth (the steps of 5 minutes once lost 2.7 % of the day's water),
// and the heads of the shorter steps lie within a millimetre of those of
// the minute's steps, closer than those of the hour's.
TEST_F(StepLengths, MinuteStepsComeTogetherAsTheyShrink) {
    const std::vector<int> minutes = {1, 5, 10, 60};
    std::vector<std::vector<double>> h;
    for (const int m : minutes) {
        SCOPED_TRACE(m);
        const fs::path run = variant("example_flow_in_steps_of_" + std::to_string(m) + "_minutes",
                                     [m](const fs::path& p) { flowInMinutes(p, m); });
        ASSERT_FALSE(run.empty());
        expectRunOf(run, kMinutesPerDay / m);
        h.push_back(lastHeads(run));
    }
    const double hour = largestDifference(h[3], h[0]);
    for (size_t k = 1; k <= 2; ++k) {
        SCOPED_TRACE(minutes[k]);
        const double d = largestDifference(h[k], h[0]);
        EXPECT_LT(d, 0.001);
        EXPECT_LT(d, hour);
    }
    EXPECT_LT(largestDifference(h[1], h[0]), largestDifference(h[2], h[0]));
}

}  // namespace
