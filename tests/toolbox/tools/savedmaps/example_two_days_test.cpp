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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/saved_array.h"
#include "tests/support/tool_tables.h"
#include "tests/support/whole_run_project.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/isoipr.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kCells = 20;
constexpr double kX0 = 1000.0, kY0 = 2000.0, kWidth = 10.0;
const char* const kFirst = "h_202007.01";
const char* const kFifteenth = "h_202007.15";
const char* const kJune = "hmax_20200610_20200630";
const char* const kJuly = "hmax_20200701_20200731";

double parabola(double x, double last) {
    return std::sqrt(30.0 * 30.0 - (30.0 * 30.0 - last * last) * (x - 1000.0) / 200.0);
}

// The strip written in place of the example's model (its tables, and the
// magnifier's, gone), as the model "example", in calendar days.
bool strip(const fs::path& folder, std::string& error) {
    const fs::path data = folder / "talveron" / "example" / "data";
    std::error_code ec;
    fs::remove_all(folder / "talveron", ec);
    bool ok = writeProjectFiles(folder, "example", 64);
    ok &= writeTable(data / "example.dbf", controlFields(),
                     {
                         {"#run", "", "", "", "", "", "", ""},
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20200601", "", "", "", "", ""},
                         {"#end", "", "20200731", "", "", "", "", ""},
                         {"#dtmax", "", "", "", "", "1", "", ""},
                         {"#smaske", "r", "", "", "", "", "", "the saved heads"},
                         {"#hextr", "r", "", "", "", "", "", "the highest heads"},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-7", ""},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                         {"#rast-d", "r", "", "", "", "", "", ""},
                         {"#rabe-d", "r", "", "", "", "", "", ""},
                     });
    ok &= writeTable(data / "examsmas.dbf",
                     {{"DATUM", 'D', 8, 0},
                      {"QS", 'N', 1, 0},
                      {"QG", 'N', 1, 0},
                      {"QR", 'N', 1, 0},
                      {"QF", 'N', 1, 0},
                      {"QW", 'N', 1, 0},
                      {"COM", 'C', 20, 0}},
                     {{"20200625", "1", "1", "1", "1", "1", "June's extremes"},
                      {"20200701", "1", "1", "1", "1", "1", ""},
                      {"20200715", "1", "1", "1", "1", "1", ""}});
    ok &= writeTable(data / "examhext.dbf", {{"STARTDATUM", 'D', 8, 0}, {"ENDDATUM", 'D', 8, 0}, {"COM", 'C', 20, 0}},
                     {{"20200610", "20200630", "June"}, {"20200701", "20200731", "July"}});
    ok &= writeParameterTable(data / "exampar0.dbf", "0", kCells, 1, 1, kX0, kY0, kWidth, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 40.0;
        c.kf = 5.0;
        c.kfExponent = -4;
        c.head = 25.0;
        c.ne = 0.2;
        c.ns = 0.2;
        c.s0 = 1.0;
        c.s0Exponent = -5;
        return c;
    });
    std::vector<Row> nodes, values;
    const std::string last = std::to_string(kCells);
    nodes.push_back({"ost", "", last, "1", "1", "1", "h", "s"});
    for (const auto& [date, head] :
         {std::pair{"20200601", "20.000"}, {"20200701", "20.000"}, {"20200702", "24.000"}, {"20200731", "24.000"}})
        values.push_back({"ost", "", last, "1", "1", date, "", "", head});
    nodes.push_back({"wst", "", "1", "1", "1", "1", "h", "k"});
    values.push_back({"wst", "", "1", "1", "1", "20200601", "", "", "30.000"});
    ok &= writeTable(data / "examrast.dbf", boundaryNodeFields(), nodes);
    ok &= writeTable(data / "examrabe.dbf", boundaryValueFields(), values);
    fs::create_directories(folder / "isoline", ec);
    if (!ok) error = "the strip's tables could not be written";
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

class TwoDays : public ExampleToolFixture {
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

    // The saved values of a day or period by column: little-endian reals
    // after the header record of 1024 bytes of the array file, one per
    // element, each placed by the column of the run's topology.
    std::vector<float> saved(const std::string& name) const {
        const size_t n = kCells;
        std::ifstream in(project_ / "save" / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 1024u + 4 * n) return {};
        std::vector<float> v(n);
        std::memcpy(v.data(), bytes.data() + 1024, 4 * n);
        const std::vector<double> t = SAVEDARRAY::values(project_ / "save" / "topology");
        const size_t columns = t.size() / n;
        if (columns < 4) return {};
        std::vector<float> row(kCells, -1.0e38f);
        for (size_t e = 0; e < n; ++e) {
            const int is = static_cast<int>(std::lround(t[columns * e + 1]));
            if (is >= 1 && is <= kCells) row[static_cast<size_t>(is - 1)] = v[e];
        }
        return row;
    }
    // The element values of a saved array in element order.
    std::vector<float> elements(const std::string& name) const {
        const std::vector<double> v = SAVEDARRAY::values(project_ / "save" / name);
        return std::vector<float>(v.begin(), v.end());
    }

    fs::path found(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
    }

    std::string shownTexts() {
        std::string shown;
        for (const auto& d : window().shownDialogs) {
            shown += d.caption + ": ";
            for (const auto& c : d.controls) {
                shown += std::to_string(c.layout.id) + "=" + c.text + ";";
                for (const std::string& i : c.items) shown += i + ",";
            }
            shown += " | ";
        }
        return shown;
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
        pressLabelled("no");  // a model of 200 m: not in centimetres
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
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << shownTexts() << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft() << shownTexts();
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
    for (const std::string name : {kFirst, kFifteenth}) {
        ok();  // What do you want to see? Piezometric heads
        select(1053, position("h", name));
        ok();
        ok();             // the cut-out: the whole model
        ok();             // the field: the heads themselves
        select(1106, 1);  // the one layer
        ok();
        select(1082, 9);  // the background: grey
        ok();
        cancel();  // no topography layer file
        window().menu(TLV::kMenuFile, 2);
        type(1052, "heads_" + name + ".dat");  // the value table
        ok();
        type(1052, "heads_" + name + ".tlv");  // the graphic
        ok();
        cancel();  // the save box: done
        cancel();  // the field dialog: the next pass
    }
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << shownTexts() << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    const std::string shown = shownTexts();
    for (const char* text : {"1106=;h_20200701 ", "1106=;h_20200715 ", "1052=h2020070101.tlv", "1052=h2020071501.tlv"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
    EXPECT_EQ(shown.find("1106=;h_202007 "), std::string::npos) << shown;

    ASSERT_TRUE(tooltables::haveGdal());
    fs::create_directories(project_ / "tmp");
    for (const auto& [name, heads] :
         {std::pair{std::string(kFirst), first}, std::pair{std::string(kFifteenth), fifteenth}}) {
        SCOPED_TRACE(name);
        const fs::path table = found("heads_" + name + ".dat");
        ASSERT_FALSE(table.empty());
        const fs::path dbf = project_ / "tmp" / ("heads_" + name + ".dbf");
        fs::copy_file(table, dbf, fs::copy_options::overwrite_existing);
        const auto rows = tooltables::readWithGdal(dbf, project_ / "tmp");
        ASSERT_EQ(rows.size(), static_cast<size_t>(kCells));
        for (const auto& r : rows) {
            const double z =
                std::stod(r.at("z")) * std::pow(10.0, r.at("zexp").empty() ? 0.0 : std::stod(r.at("zexp")));
            const int is = static_cast<int>(std::floor((std::stod(r.at("x")) - kX0) / kWidth)) + 1;
            ASSERT_GE(is, 1);
            ASSERT_LE(is, kCells);
            EXPECT_NEAR(z, heads[static_cast<size_t>(is - 1)], 2e-3) << "column " << is;
        }
    }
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
