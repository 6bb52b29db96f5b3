// Tool Vivedede on the hydrograph tables of whole engine runs that count
// time in a unit, not in dates: the strip of the tool tests (20 cells of
// 10 m, 30 m fixed at its west face, its east face closed) with a well in
// its tenth cell pumping 86.4 m3/d from the time 0, run once in days (to
// 10 days, steps of at most 2 days) and once in hours (to 240 hours,
// steps of at most 48 hours) with "#gangli" "s_all". The engine writes the tables with the
// time ZEIT in the run's unit (exambrun.dbf of the well, examrand.dbf of
// the fixed heads). Vivedede reads both: each curve holds the table's
// values (read here with shapelib) at the table's times, the time axis in
// the run's unit; the same model in days and in hours gives the same
// values at the same moments, 1 day being 24 hours on the axes.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/strip_tool_fixture.h"
#include "tests/support/time_graph_services.h"
#include "tests/support/whole_run_project.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "toolbox/tools/hydrograph/vivedede.h"
#include "toolbox/tools/parameters/contrlfile.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kWell = 10;

// A run's time unit: its word in the control table, the hours of one unit
// and the letter the graph file gives its time axis.
struct Unit {
    const char* word;
    double hours;
    const char* axis;
};
const Unit kUnits[] = {{"day", 24.0, "*tdim:  d"}, {"hour", 1.0, "*tdim:  h"}};

std::string inUnits(double hours, const Unit& u) {
    return wholerun::fixed(hours / u.hours, 2);
}

bool strip(const fs::path& folder, const Unit& u, std::string& error) {
    STRIPTOOL::Tables t;
    t.times = {{"#zeitei", "", "", u.word, "", "", "", "the time unit"},
               {"#ende", "", "", "", "", inUnits(240.0, u), "", ""},
               {"#dtmax", "", "", "", "", inUnits(48.0, u), "", ""}};
    t.moreControl = {{"#gangli", "", "", "s_all", "", "", "", "hydrograph tables"},
                     {"#q-unit", "", "", "m3/d", "", "", "", ""},
                     {"#brunne", "r", "", "", "", "", "", ""},
                     {"#pest-d", "r", "", "", "", "", "", ""},
                     {"#pebe-d", "r", "", "", "", "", "", ""},
                     {"#rmaske", "r", "", "", "", "", "", ""}};
    t.savedTime = {"ZEIT", 'N', 12, 2};
    t.savedTimes = {{inUnits(240.0, u), "1", "1", "1", "1", "1", ""}};
    t.nodes = {{"wst", "", "1", "1", "1", "1", "h", "k"},
               {"brn", "", std::to_string(kWell), "1", "0", "b", "q", "s", "", "", "", "", "", "", "", "0.15",
                "40.00", "", "the well"}};
    t.valueFields = {{"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0},      {"IS", 'N', 4, 0},
                     {"JZ", 'N', 4, 0},    {"MG", 'N', 3, 0},        {"ZEIT", 'N', 14, 2},
                     {"NB", 'N', 3, 0},    {"HZ", 'C', 1, 0},        {"RANDWERT", 'N', 12, 3},
                     {"COM", 'C', 20, 0}};
    t.values = {{"wst", "", "1", "1", "1", "0.00", "", "", "30.000", ""},
                {"brn", "", std::to_string(kWell), "1", "", "0.00", "1", "q", "-86.400", "pumping"},
                {"brn", "", std::to_string(kWell), "1", "", inUnits(240.0, u), "1", "q", "-86.400", ""}};
    if (!STRIPTOOL::write(folder, t, error)) return false;
    // The observation well in the 15th cell, with one reading at 120 hours
    // (the engine writes its tables where a run has readings).
    using STRIPTOOL::kX0, STRIPTOOL::kY0, STRIPTOOL::kWidth;
    const fs::path data = folder / "talveron" / "example" / "data";
    bool ok = wholerun::wellsTable(data / "exambrun.dbf", kWell, 1, kX0 + kWidth * (kWell - 0.5), kY0 + kWidth * 0.5);
    // Beside it the gauges of the well and of the fixed head, by their
    // boundaries' names.
    auto gauge = [&](const char* name, const char* internal, int column, const char* layer) {
        return Row{name, internal, wholerun::fixed(kX0 + kWidth * (column - 0.5), 2), wholerun::fixed(kY0 + kWidth * 0.5, 2),
                   "0", std::to_string(column), "1", layer, "0.0", "40.0", "5.0", "35.0", "aquifer", "1", "", ""};
    };
    ok &= writeTable(data / "exampest.dbf", observationWellFields(),
                     {gauge("GWM", "", 15, "1"), gauge("Well", "brn  10  1", kWell, "0"),
                      gauge("West", "wst   1  1 1", 1, "1")});
    ok &= writeTable(data / "exampebe.dbf",
                     {{"NAME_EXT", 'C', 16, 0}, {"ZEIT", 'N', 12, 2}, {"H", 'N', 8, 2}, {"BEW", 'C', 1, 0},
                      {"WICHTUNG", 'N', 5, 2}, {"COM", 'C', 20, 0}},
                     {{"GWM", inUnits(120.0, u), "27.00", "", "1", ""}});
    // The result mask: the results and the boundary results at the end.
    ok &= writeTable(data / "examrmas.dbf",
                     {{"ZEIT", 'N', 12, 2}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{inUnits(240.0, u), "1", "1", ""}});
    if (!ok) error = "the wells tables could not be written";
    return ok;
}

// A table's series of one object: its times (ZEIT) and the values of a
// field, read with shapelib.
struct Series {
    std::vector<double> time, value;
};
Series seriesOf(const fs::path& table, const std::string& object, const char* field) {
    Series s;
    DBFHandle t = DBFOpen(table.c_str(), "rb");
    EXPECT_NE(t, nullptr) << table;
    if (t == nullptr) return s;
    const int name = DBFGetFieldIndex(t, "NAME_EXT"), time = DBFGetFieldIndex(t, "ZEIT"),
              value = DBFGetFieldIndex(t, field);
    EXPECT_GE(time, 0) << "the table counts its times in the run's unit";
    EXPECT_LT(DBFGetFieldIndex(t, "DATUM"), 0);
    for (int r = 0; time >= 0 && value >= 0 && r < DBFGetRecordCount(t); ++r) {
        if (FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, name)) != object || DBFIsAttributeNULL(t, r, value))
            continue;
        s.time.push_back(DBFReadDoubleAttribute(t, r, time));
        s.value.push_back(DBFReadDoubleAttribute(t, r, value));
    }
    DBFClose(t);
    return s;
}

// The first object's name of a table.
std::string firstObject(const fs::path& table) {
    DBFHandle t = DBFOpen(table.c_str(), "rb");
    if (t == nullptr || DBFGetRecordCount(t) < 1) return {};
    const std::string name = FIXEDTEXT::trimRight(DBFReadStringAttribute(t, 0, DBFGetFieldIndex(t, "NAME_EXT")));
    DBFClose(t);
    return name;
}

class UnitTimeTables : public StripToolFixture, public testing::WithParamInterface<Unit> {
  protected:
    fs::path theRun(std::string& error) override {
        const Unit u = GetParam();
        return EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, std::string("unit_tables_") + u.word,
                                      [u](const fs::path& f, std::string& e) { return strip(f, u, e); }, error);
    }
    void SetUp() override {
        StripToolFixture::SetUp();
        if (HasFatalFailure()) return;
        CONTRLFILE::resetControlTable();
        int32_t status = 0;
        timegraphs::graphicBlock(200000, status);
        ASSERT_EQ(status, 0);
        timegraphs::install();
        HYDROGRAPH::forgetGraphNames();
        fs::create_directories(project_ / "result" / "gangline");
    }
    void TearDown() override {
        timegraphs::remove();
        CONTRLFILE::resetControlTable();
        StripToolFixture::TearDown();
    }
    // Vivedede on the table, its first object's curve of the kind (1 heads,
    // 2 flows, in m3/d) saved: the graph file read back.
    LineFile graphOf(const fs::path& table, int kind, const std::string& stem) {
        const fs::path saved = project_ / "result" / "gangline" / (stem + ".lin");
        timegraphs::answers() = {saved.string(), ""};
        cancel();         // no head offset
        select(1082, 4);  // the flows in m3/d
        ok();
        select(1082, kind);
        if (kind > 1) ok();
        select(1169, 1);  // the table's first object
        ok();
        cancel();  // no further objects: the end of the tool
        int32_t status = 0;
        HYDROGRAPH::VIVEDEDE(table.string(), status);
        EXPECT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
        EXPECT_TRUE(fs::exists(saved));
        return fs::exists(saved) ? readLineFile(saved.string()) : LineFile{};
    }
};

// Each curve holds the table's values at the table's times (ZEIT in the
// run's unit), and the graph's time axis is that unit.
TEST_P(UnitTimeTables, EachCurveIsTheTablesColumnAtItsTimes) {
    const Unit u = GetParam();
    struct Case {
        const char* table;
        const char* field;
        int kind;
    };
    const Case cases[] = {{"exambrun.dbf", "HB", 1}, {"exambrun.dbf", "QB", 2}, {"examrand.dbf", "QB", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field);
        const fs::path table = project_ / "result" / c.table;
        ASSERT_TRUE(fs::exists(table));
        const std::string object = firstObject(table);
        const Series s = seriesOf(table, object, c.field);
        // The start and every step of the run: six even steps of 40 hours
        // to 240 hours, each time the whole number of units nearest to it.
        ASSERT_EQ(s.time.size(), 7u);
        for (size_t k = 0; k < s.time.size(); ++k) EXPECT_LE(std::fabs(s.time[k] * u.hours - 40.0 * k), u.hours / 2) << k;
        const LineFile f = graphOf(table, c.kind, std::string(c.field) + "_" + c.table);
        const LineElement* curve = nullptr;
        for (const auto& e : f.elements)
            if (e.kind == 0 && e.pen == 3 && FIXEDTEXT::isBlank(e.text) && e.np >= 2) curve = &e;
        ASSERT_NE(curve, nullptr);
        std::vector<double> xs, ys;
        for (size_t k = 0; k < s.time.size(); ++k)
            if (s.value[k] != 0.0) xs.push_back(s.time[k]), ys.push_back(s.value[k]);
        ASSERT_EQ(curve->x.size(), xs.size());
        for (size_t k = 0; k < xs.size(); ++k) {
            EXPECT_NEAR(curve->x[k], xs[k], 1e-3) << k;
            EXPECT_NEAR(curve->y[k], ys[k], 1e-4 * std::max(1.0, std::fabs(ys[k]))) << k;
        }
        bool axis = false;
        for (const auto& line : f.comments) axis = axis || line.starts_with(u.axis);
        EXPECT_TRUE(axis) << testing::PrintToString(f.comments);
    }
}

INSTANTIATE_TEST_SUITE_P(RunUnits, UnitTimeTables, testing::ValuesIn(kUnits),
                         [](const testing::TestParamInfo<Unit>& i) { return std::string(i.param.word); });

}  // namespace
