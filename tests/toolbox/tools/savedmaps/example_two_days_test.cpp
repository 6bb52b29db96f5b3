// Two saved days of one month of a calendar run, 1 and 15 July 2020
// (h_202007.01 and h_202007.15, both h_202007 in eight characters), and two
// periods of the head extremes of one year (hmax_20200610_20200630 and
// hmax_20200701_20200731, both hmax_202), each shown by the tools with the
// values of its own day or period. The model: an unconfined strip of 20
// cells of 10 m in one row (bottom 0 m, top 40 m, kf 5e-4 m/s, specific
// yield 0.2), a fixed head of 30 m in its first cell and in its last one 20
// m through June that rises to 24 m on 2 July. The strip settles within a
// day (its slowest mode decays with L^2 / (pi^2 T / Sy), some 18 hours for
// 200 m), so that each saved day lies on the Dupuit parabola between 30 m
// and the last cell's head at the strip's outer faces, h(x)^2 = 30^2 - (30^2
// - hL^2) (x - 1000) / 200: hL = 20 m on 1 July, 24 m on 15 July. A period's
// extremes are saved at the saved times within it (June's on 25 June).
//   - Geosaver maps both days in one session: each is listed and named by
//     its whole day (its map proposed as h2020070101 and h2020071501, never
//     h_202007 for both), and each value table, read by GDAL, gives every
//     cell the head of its own day's saved array;
//   - the contour map tool's difference of the two days is, element by
//     element, the difference of the two saved arrays (up to 3.4 m at the
//     east end; once 0 everywhere, both days read from one array);
//   - the contour map tool's difference of the two periods' highest heads
//     is the difference of their two saved arrays (once 0 as well).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/saved_array.h"
#include "tests/support/strip_tool_fixture.h"
#include "tests/support/whole_run_project.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/isoipr.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

using STRIPTOOL::kCells, STRIPTOOL::kX0, STRIPTOOL::kWidth, STRIPTOOL::parabola;
const char* const kFirst = "h_202007.01";
const char* const kFifteenth = "h_202007.15";
const char* const kJune = "hmax_20200610_20200630";
const char* const kJuly = "hmax_20200701_20200731";

// The strip (strip_tool_fixture.h) in place of the example's model, in
// calendar days, its highest heads saved for two periods.
bool strip(const fs::path& folder, std::string& error) {
    STRIPTOOL::Tables t;
    t.times = {{"#time-unit", "", "", "calendar", "", "", "", ""},
               {"#beginn", "j", "20200601", "", "", "", "", ""},
               {"#end", "", "20200731", "", "", "", "", ""},
               {"#dtmax", "", "", "", "", "1", "", ""}};
    t.moreControl = {{"#hextr", "r", "", "", "", "", "", "the highest heads"}};
    t.savedTime = {"DATUM", 'D', 8, 0};
    t.savedTimes = {{"20200625", "1", "1", "1", "1", "1", "June's extremes"},
                    {"20200701", "1", "1", "1", "1", "1", ""},
                    {"20200715", "1", "1", "1", "1", "1", ""}};
    const std::string last = std::to_string(kCells);
    t.nodes.push_back({"ost", "", last, "1", "1", "1", "h", "s"});
    for (const auto& [date, head] :
         {std::pair{"20200601", "20.000"}, {"20200701", "20.000"}, {"20200702", "24.000"}, {"20200731", "24.000"}})
        t.values.push_back({"ost", "", last, "1", "1", date, "", "", head});
    t.nodes.push_back({"wst", "", "1", "1", "1", "1", "h", "k"});
    t.values.push_back({"wst", "", "1", "1", "1", "20200601", "", "", "30.000"});
    bool ok = STRIPTOOL::write(folder, t, error);
    if (ok && !writeTable(folder / "talveron" / "example" / "data" / "examhext.dbf",
                          {{"STARTDATUM", 'D', 8, 0}, {"ENDDATUM", 'D', 8, 0}, {"COM", 'C', 20, 0}},
                          {{"20200610", "20200630", "June"}, {"20200701", "20200731", "July"}})) {
        error = "the strip's periods of the highest heads could not be written";
        ok = false;
    }
    return ok;
}

// What the contour pipeline contoured: the element values of the map.
std::vector<std::vector<float>>& contoured() {
    static std::vector<std::vector<float>> maps;
    return maps;
}

void watchingPipeline(const GEOISOL::PipelineArguments& a, int32_t& mode, int32_t& status) {
    GEOISOL::ISOIPR(a, mode, status);
    contoured().emplace_back(a.values.begin(), a.values.end());
}

class TwoDays : public StripToolFixture {
  protected:
    fs::path theRun(std::string& error) override {
        return EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "two_days_saved", strip, error);
    }
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();
        CONTOUR::install();
        contoured().clear();
    }
    void TearDown() override {
        GEOISOL::TOOLSTATE.pipeline = GEOISOL::ISOIPR;
        ExampleToolFixture::TearDown();
    }

    // The element values of a saved array in element order.
    std::vector<float> elements(const std::string& name) const {
        const std::vector<double> v = SAVEDARRAY::values(project_ / "save" / name);
        return std::vector<float>(v.begin(), v.end());
    }

    // Both days' saved heads on their parabolas, 4 mm within (the cell
    // scheme's error on cells of 10 m).
    void checkDays(std::vector<float>& first, std::vector<float>& fifteenth) {
        first = saved(kFirst);
        fifteenth = saved(kFifteenth);
        ASSERT_EQ(first.size(), static_cast<size_t>(kCells));
        ASSERT_EQ(fifteenth.size(), static_cast<size_t>(kCells));
        for (int i = 0; i < kCells; ++i) {
            const double x = kX0 + kWidth * (i + 0.5);
            EXPECT_NEAR(first[static_cast<size_t>(i)], parabola(x, 20.0), 5e-3) << "1 July, cell " << i + 1;
            EXPECT_NEAR(fifteenth[static_cast<size_t>(i)], parabola(x, 24.0), 5e-3) << "15 July, cell " << i + 1;
        }
    }

    // The contour map tool's difference of the first file minus the
    // second, in the one layer, its levels from 0 to 4 m every 0.5 m.
    void difference(const std::string& minuend, const std::string& subtrahend) {
        GEOISOL::TOOLSTATE.pipeline = watchingPipeline;
        select(1082, GEOISOL::kHeadDifferences);
        ok();
        const int32_t first = position("h", minuend), second = position("h", subtrahend);
        ASSERT_GT(first, 0) << minuend;
        ASSERT_GT(second, 0) << subtrahend;
        select(1053, first);
        ok();
        pressLabelled("No");  // a model of 200 m: not in centimetres
        ok();                 // the whole model
        // The second file among the others (the chosen one left out).
        select(1082, second < first ? second : second - 1);
        ok();
        select(1106, 1);
        select(1106, 2);  // the first minus the second
        ok();
        ok();  // the contour options as the settings give them
        type(10841, "0");
        type(1085, "4");
        type(1086, "0.5");
        ok();
        window().menu(TLV::kMenuFile, 2);
        type(1052, "difference.tlv");
        ok();
        cancel();  // the save box: done
        cancel();  // "Do you want to see the graphics once again?" no
        cancel();  // the field dialog
        cancel();  // the kind menu: the end
        fs::create_directories(project_ / "tmp");
        ASSERT_NO_FATAL_FAILURE(runContourTool());
        ASSERT_EQ(contoured().size(), 1u);
    }

    // The map's values against the saved arrays' difference, element by
    // element; the largest difference.
    double expectTheDifferenceOf(const std::string& minuend, const std::string& subtrahend) {
        const std::vector<float> a = elements(minuend), b = elements(subtrahend);
        EXPECT_EQ(a.size(), static_cast<size_t>(kCells));
        EXPECT_EQ(b.size(), a.size());
        const std::vector<float>& map = contoured().at(0);
        EXPECT_GE(map.size(), a.size());
        double largest = 0.0;
        for (size_t e = 0; e < a.size() && e < b.size() && e < map.size(); ++e) {
            EXPECT_FLOAT_EQ(map[e], a[e] - b[e]) << "element " << e + 1;
            largest = std::max(largest, std::fabs(static_cast<double>(a[e] - b[e])));
        }
        return largest;
    }
};

TEST_F(TwoDays, GeosaverMapsEachDayWithItsOwnHeadsAndName) {
    std::vector<float> first, fifteenth;
    ASSERT_NO_FATAL_FAILURE(checkDays(first, fifteenth));
    // Each day listed by its whole date, its map proposed under its own
    // name (the kind letter, the date, the layer).
    ASSERT_NO_FATAL_FAILURE(expectHeadsMaps(
        {{kFirst, first}, {kFifteenth, fifteenth}},
        {"1106=;h_20200701 ", "1106=;h_20200715 ", "1052=h2020070101.tlv", "1052=h2020071501.tlv"},
        "1106=;h_202007 "));
}

TEST_F(TwoDays, TheContourDifferenceOfTwoDaysIsThatOfTheirSavedHeads) {
    std::vector<float> first, fifteenth;
    ASSERT_NO_FATAL_FAILURE(checkDays(first, fifteenth));
    ASSERT_NO_FATAL_FAILURE(difference(kFifteenth, kFirst));
    // 24 m against 20 m at the east face: the last cell's centre 3.4 m
    // apart on the two parabolas.
    const double largest = expectTheDifferenceOf(kFifteenth, kFirst);
    EXPECT_NEAR(largest, parabola(1195.0, 24.0) - parabola(1195.0, 20.0), 1e-2);
}

TEST_F(TwoDays, TheContourDifferenceOfTwoPeriodsIsThatOfTheirHighestHeads) {
    // July's highest heads are those of its last day, the strip risen to
    // the parabola to 24 m.
    const std::vector<float> july = saved(kJuly), june = saved(kJune);
    ASSERT_EQ(july.size(), static_cast<size_t>(kCells));
    ASSERT_EQ(june.size(), static_cast<size_t>(kCells));
    for (int i = 0; i < kCells; ++i)
        EXPECT_NEAR(july[static_cast<size_t>(i)], parabola(kX0 + kWidth * (i + 0.5), 24.0), 5e-3) << "cell " << i + 1;
    ASSERT_NO_FATAL_FAILURE(difference(kJuly, kJune));
    EXPECT_GT(expectTheDifferenceOf(kJuly, kJune), 1.0);
}

}  // namespace
