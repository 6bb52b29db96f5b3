// The field comparison of two runs on a small model held in the work area:
// a main grid of two columns and two layers and a magnifier over both
// layers that splits each into two of its own. Every figure of the table
// is checked against the difference computed here by hand; the table is
// read back as text by its columns.
#include <gtest/gtest.h>

#include <sstream>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/contour/isoname.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/tools/compare/tlcompup.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCells = 8;

// One topology row: grid, column, row, layer, bottom, widths, thickness, kf.
struct Row {
    int32_t grid, column, row, layer;
    float bottom = 0.0f, width = 10.0f, thickness = 5.0f, kf = 1.0e-4f;
};

std::vector<float> topologyOf(const std::vector<Row>& rows) {
    std::vector<float> t;
    for (const Row& r : rows) {
        const float record[12] = {static_cast<float>(r.grid), static_cast<float>(r.column), static_cast<float>(r.row),
                                  static_cast<float>(r.layer), 0.0f, 0.0f, r.bottom, r.width, r.width, r.thickness,
                                  r.kf, 0.0f};
        t.insert(t.end(), record, record + 12);
    }
    return t;
}

// The main grid's four cells (two columns, two layers) and the magnifier's
// four (one column, its layers 1 to 4 over main layers 1 and 2).
std::vector<Row> model() {
    return {{0, 1, 1, 1}, {0, 2, 1, 1}, {0, 1, 1, 2}, {0, 2, 1, 2},
            {1, 1, 1, 1}, {1, 1, 1, 2}, {1, 1, 1, 3}, {1, 1, 1, 4}};
}

struct TableRow {
    std::string label, layer;
    double min, max, mean, meanF;
    std::string minCell, maxCell;
};

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<TableRow> rowsOf(const std::vector<std::string>& lines) {
    std::vector<TableRow> rows;
    for (size_t k = 4; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        if (l.size() < 80) continue;
        // The label and the layer in their places; then the numbers, each
        // apart from the next: the minimum, its cell (magnifier, column,
        // row, layer), the maximum, its cell and the two means.
        std::istringstream words(l.substr(8));
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.size() != 12) continue;
        auto cell = [&](size_t k) { return w[k] + " " + w[k + 1] + " " + w[k + 2] + " " + w[k + 3]; };
        rows.push_back({l.substr(0, 3), l.substr(3, 5), std::strtod(w[0].c_str(), nullptr),
                        std::strtod(w[5].c_str(), nullptr), std::strtod(w[10].c_str(), nullptr),
                        std::strtod(w[11].c_str(), nullptr), cell(1), cell(6)});
    }
    return rows;
}

class FieldComparison : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        TLV::resetModelStructure();
        auto& m = TLV::STRUCTURE.magnify;
        m[0] = 1;
        m[199 + 1 - 1] = 1;               // magnifier 1 active
        m[594 + 6 - 1] = 1;               // from main layer 1
        m[595 + 6 - 1] = 2;               // to main layer 2
        m[298 + 3 - 1] = 2;               // two of its layers to a main layer
        m[1189 + 3 - 1] = 4;              // its four layers
        COMPARE::COMPARESTATE.elements = kCells;
        define(ARR::topology, topologyOf(model()), 12, kCells);
    }
    // An array under the name the tool keeps it (the store name of a
    // saved array's label, as the comparison loads it).
    void define(const std::string& label, const std::vector<float>& values, int32_t d1, int32_t d2 = 0) {
        const std::string name = GEOISOL::storeName(label);
        int32_t status = 0, index = 0;
        if (const int32_t there = MEMNR(name); there != 0) MEMDEL(there, status);
        MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
        ASSERT_EQ(status, 0) << name;
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0) << name;
    }
    // Runs the comparison of the two arrays (command-line mode: no box).
    int32_t compare(const std::string& name1, const std::string& name2, bool commandLine = true) {
        std::vector<float> t(12 * kCells), a(kCells), b(kCells);
        int32_t status = 0;
        COMPARE::TLCOMPUP("proj1", "proj2", name1, name2, t, a, b, commandLine, status);
        return status;
    }
    fs::path table(const std::string& name) { return projectFolder("geoout") / "result" / (name + ".cmp"); }
};

TEST_F(FieldComparison, FieldsHalfAMetreApartGiveOneHalfInEveryRowOfEveryBlock) {
    const std::vector<float> f = {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f};
    std::vector<float> fc;
    for (const float v : f) fc.push_back(v - 0.5f);
    define("h_20200701", f, kCells);
    define("hc20200701", fc, kCells);
    ASSERT_EQ(compare("h_20200701", "hc20200701"), 0);
    const std::vector<std::string> lines = linesOf(table("h_20200701"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Comparison proj1 and proj2, file: h_20200701 in m NHN     ");
    EXPECT_EQ(lines[2], "Lupe MGWL  min(f-fc)      at       max(f-fc)      at       avg(f-fc)   avg(f)");
    const std::vector<TableRow> rows = rowsOf(lines);
    // Blocks in the order main grid, magnifier, all grids: their layers
    // and sum rows.
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.label + r.layer);
    EXPECT_EQ(order, (std::vector<std::string>{" 0     1", " 0     2", " 0   sum", " 1     1", " 1     2", " 1     3",
                                               " 1     4", " 1   sum", "all    1", "all    2", "all  sum"}));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label + r.layer);
        EXPECT_DOUBLE_EQ(r.min, 0.5);
        EXPECT_DOUBLE_EQ(r.max, 0.5);
        EXPECT_DOUBLE_EQ(r.mean, 0.5);
    }
    // The means of f by hand: main layer 1 of all grids holds the main
    // grid's 10 and 11 and the magnifier's layers 1 and 2 (14, 15).
    EXPECT_DOUBLE_EQ(rows[8].meanF, (10.0 + 11.0 + 14.0 + 15.0) / 4.0);
    EXPECT_DOUBLE_EQ(rows[9].meanF, (12.0 + 13.0 + 16.0 + 17.0) / 4.0);
    EXPECT_DOUBLE_EQ(rows[10].meanF, 13.5);
    // Equal differences: the minimum names the first cell in topology
    // order, the maximum the last.
    EXPECT_EQ(rows[2].minCell, "0 1 1 1");
    EXPECT_EQ(rows[2].maxCell, "0 2 1 2");
    EXPECT_EQ(rows[10].maxCell, "1 1 1 4");
    const COMPARE::CompareSummary& s = COMPARE::lastComparison();
    EXPECT_EQ(s.count, kCells);
    EXPECT_DOUBLE_EQ(s.minimum, 0.5);
    EXPECT_DOUBLE_EQ(s.maximum, 0.5);
    EXPECT_DOUBLE_EQ(s.meanDifference, 0.5);
    // The arrays themselves are not changed.
    std::vector<float> back(kCells);
    int32_t status = 0;
    MEMRDR(MEMNR(GEOISOL::storeName("h_20200701")), back, status);
    EXPECT_EQ(back, f);
}

TEST_F(FieldComparison, TheCellsOfRunOneThatHoldNoHeadAreLeftOut) {
    // Head exactly 0.1 above the bottom counts, just below does not; kf of
    // exactly 1e-7 drops the cell, a thickness of exactly 0.011 keeps it.
    std::vector<Row> rows = model();
    rows[0].bottom = 9.9f;        // 10 is bottom + 0.1: kept
    rows[1].bottom = 10.95f;      // 11 below bottom + 0.1: dropped
    rows[2].kf = 1.0e-7f;         // dropped
    rows[3].thickness = 0.011f;   // kept
    rows[4].thickness = 0.0105f;  // dropped
    define(ARR::topology, topologyOf(rows), 12, kCells);
    define("h_365", {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f}, kCells);
    // Run 2 without a value in the last cell.
    define("hc365", {9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, -1.0e38f}, kCells);
    ASSERT_EQ(compare("h_365", "hc365"), 0);
    const COMPARE::CompareSummary& s = COMPARE::lastComparison();
    EXPECT_EQ(s.count, 4);  // cells 1, 4, 6 and 7
    EXPECT_DOUBLE_EQ(s.minimum, 1.0);
    EXPECT_DOUBLE_EQ(s.maximum, 7.0);
    EXPECT_DOUBLE_EQ(s.meanDifference, (1.0 + 4.0 + 6.0 + 7.0) / 4.0);
    EXPECT_DOUBLE_EQ(s.meanValue, (10.0 + 13.0 + 15.0 + 16.0) / 4.0);
}

TEST_F(FieldComparison, UnitsOfDensitiesAndFlowsAndACancelThatIsNotRemembered) {
    // Densities of 1 and 0.5 g/m3 compared in mg/l; the heads of both runs
    // wet except run 2's in the first cell.
    define("h_20200701", std::vector<float>(kCells, 20.0f), kCells);
    std::vector<float> heads2(kCells, 20.0f);
    heads2[0] = 0.005f;
    define("hc20200701", heads2, kCells);
    define("r_20200701", std::vector<float>(kCells, 1.0e-3f), kCells);
    define("rc20200701", std::vector<float>(kCells, 0.5e-3f), kCells);
    // The first time the unit is cancelled: no table, status 0.
    cancel();
    ASSERT_EQ(compare("r_20200701", "rc20200701"), 0);
    EXPECT_FALSE(fs::exists(table("r_20200701")));
    EXPECT_EQ(COMPARE::COMPARESTATE.concentrationUnit, 0);
    // Asked again: \xB5g/l, a million to the stored kg/m3.
    select(1082, 4);
    ok();
    ASSERT_EQ(compare("r_20200701", "rc20200701"), 0);
    const COMPARE::CompareSummary& s = COMPARE::lastComparison();
    EXPECT_EQ(FIXEDTEXT::trimRight(s.unit), "\xB5g/l");
    EXPECT_EQ(s.count, kCells - 1);
    EXPECT_NEAR(s.minimum, 500.0, 1e-3);
    EXPECT_NEAR(s.maximum, 500.0, 1e-3);
    EXPECT_NEAR(s.meanValue, 1000.0, 1e-3);
    // Remembered now: no dialog the next time.
    ASSERT_EQ(compare("r_20200701", "rc20200701"), 0);
    EXPECT_EQ(COMPARE::lastComparison().count, kCells - 1);

    // Flows in mm/a over the cells' 100 m2, and their magnitudes averaged.
    define("qg20200701", {-1.0e-3f, 1.0e-3f, 1.0e-3f, 1.0e-3f, 1.0e-3f, 1.0e-3f, 1.0e-3f, 1.0e-3f}, kCells);
    define("qc20200701", std::vector<float>(kCells, 0.0f), kCells);
    select(1082, 7);
    ok();
    ASSERT_EQ(compare("qg20200701", "qc20200701"), 0);
    const double mmPerYear = 1.0e-3 / 100.0 * 3.15576e10;
    EXPECT_NEAR(COMPARE::lastComparison().minimum, -mmPerYear, mmPerYear * 1e-6);
    EXPECT_NEAR(COMPARE::lastComparison().meanValue, mmPerYear, mmPerYear * 1e-6);
    const std::vector<std::string> lines = linesOf(table("qg20200701"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[2].ends_with("avg(|f|)"));
}

TEST_F(FieldComparison, ArraysThatDoNotFitTheTopologyAndOversizedGridsAreRefused) {
    struct Case {
        const char* what;
        std::vector<float> density2Heads;
        int32_t magnifierLayers;
        const char* message;
    };
    const Case cases[] = {
        {"run 2's heads of another length", std::vector<float>(kCells + 1, 20.0f), 4,
         "Topology does not match with saved piezometric head:   hc20200701"},
        {"a magnifier of 128 layers", std::vector<float>(kCells, 20.0f), 128,
         "at most 99 magnifiers and 127 layers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLV::STRUCTURE.magnify[1189 + 3 - 1] = c.magnifierLayers;
        define("h_20200701", std::vector<float>(kCells, 20.0f), kCells);
        define("hc20200701", c.density2Heads, static_cast<int32_t>(c.density2Heads.size()));
        define("rx20200701", std::vector<float>(kCells, 1.0f), kCells);
        define("rc20200701", std::vector<float>(kCells, 1.0f), kCells);
        EXPECT_GT(compare("rx20200701", "rc20200701"), 0);
        ASSERT_FALSE(boxTexts().empty());
        EXPECT_NE(boxTexts().back().find(c.message), std::string::npos) << boxTexts().back();
        EXPECT_FALSE(fs::exists(table("rx20200701")));
    }
}

// A main grid of 127 layers, the most the cell index holds (without the
// magnifier): each layer of the table names its cells by their numbers,
// layer 100 as 100, 127 as 127 (never in the letters of a key), and the differences of each layer (a
// thousandth of the layer in metres, more in column 2) are those of its
// cells.
TEST_F(FieldComparison, AGridOf127LayersIsComparedLayerByLayer) {
    TLV::resetModelStructure();
    const std::vector<Row> rows = {{0, 1, 1, 1}, {0, 2, 1, 1}, {0, 1, 1, 99}, {0, 1, 1, 100},
                                   {0, 2, 1, 100}, {0, 1, 1, 101}, {0, 1, 1, 127}, {0, 2, 1, 127}};
    define(ARR::topology, topologyOf(rows), 12, kCells);
    std::vector<float> f, fc;
    for (const Row& r : rows) {
        f.push_back(20.0f);
        fc.push_back(20.0f - 0.001f * static_cast<float>(r.layer) - (r.column == 2 ? 0.5f : 0.0f));
    }
    define("h_20200701", f, kCells);
    define("hc20200701", fc, kCells);
    ASSERT_EQ(compare("h_20200701", "hc20200701"), 0);
    std::map<std::string, TableRow> byLayer;
    for (const TableRow& r : rowsOf(linesOf(table("h_20200701"))))
        if (r.label == " 0 ") byLayer[FIXEDTEXT::trimLeft(r.layer)] = r;
    for (const char* layer : {"1", "99", "100", "101", "127", "sum"}) EXPECT_EQ(byLayer.count(layer), 1u) << layer;
    EXPECT_EQ(byLayer["100"].minCell, "0 1 1 100");
    EXPECT_EQ(byLayer["100"].maxCell, "0 2 1 100");
    EXPECT_NEAR(byLayer["100"].min, 0.1, 1e-5);
    EXPECT_NEAR(byLayer["100"].max, 0.6, 1e-5);
    EXPECT_EQ(byLayer["101"].minCell, "0 1 1 101");
    EXPECT_EQ(byLayer["127"].minCell, "0 1 1 127");
    EXPECT_EQ(byLayer["127"].maxCell, "0 2 1 127");
    EXPECT_NEAR(byLayer["127"].max, 0.627, 1e-5);
    EXPECT_EQ(byLayer["sum"].maxCell, "0 2 1 127");
}

TEST_F(FieldComparison, TheBoxOfTheMenuShowsTheOverallFigures) {
    define("h_20200701", {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f}, kCells);
    define("hc20200701", {9.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 18.0f}, kCells);
    ASSERT_EQ(compare("h_20200701", "hc20200701", false), 0);
    ASSERT_FALSE(boxTexts().empty());
    const std::string box = boxTexts().back();
    EXPECT_NE(box.find("min(f-fc) >= -1.000E+00 m NHN"), std::string::npos) << box;
    EXPECT_NE(box.find("at  1   1   1  4"), std::string::npos) << box;
    EXPECT_NE(box.find("max(f-fc) <=  1.000E+00 m NHN"), std::string::npos) << box;
    EXPECT_NE(box.find("details: h_20200701.cmp"), std::string::npos) << box;
}

// In the menu the table is named after the field without its day, so a
// second field of the month finds the first one's table: it is replaced
// only after "yes"; after "no" it stays byte for byte and the box says that
// the details were not saved.
TEST_F(FieldComparison, AnExistingTableOfTheMenuIsReplacedOnlyWhenTheUserSaysSo) {
    define("hc202007", std::vector<float>(kCells, 10.0f), kCells);
    define("h_202007", std::vector<float>(kCells, 11.0f), kCells);
    ASSERT_EQ(compare("h_202007", "hc202007", false), 0);
    ASSERT_TRUE(fs::exists(table("h_202007")));
    EXPECT_NEAR(COMPARE::lastComparison().maximum, 1.0, 1e-6);
    const std::string first = fileContent(table("h_202007"));
    // The next day of the month: 3 m above run 2.
    define("h_202007", std::vector<float>(kCells, 13.0f), kCells);
    struct Case {
        const char* answer;
        bool replaced;
    };
    for (const Case c : {Case{"No", false}, Case{"Yes", true}}) {
        SCOPED_TRACE(c.answer);
        std::string asked;
        look([&] {
            if (const PLATFORM::Dialog* d = window().openNow)
                for (const auto& control : d->controls()) asked += control.text + " ";
        });
        pressLabelled(c.answer);
        ASSERT_EQ(compare("h_202007", "hc202007", false), 0);
        EXPECT_NE(asked.find("h_202007.cmp exists, overwrite?"), std::string::npos) << asked;
        EXPECT_EQ(COMPARE::lastComparison().written, c.replaced);
        EXPECT_EQ(fileContent(table("h_202007")) == first, !c.replaced);
        const std::string box = boxTexts().back();
        EXPECT_NE(box.find(c.replaced ? "details: h_202007.cmp" : "h_202007.cmp kept, details not saved"),
                  std::string::npos)
            << box;
    }
    // The replaced table holds the new day's differences of 3 m.
    bool three = false;
    for (const std::string& line : linesOf(table("h_202007"))) three = three || line.find("3.000E+00") != std::string::npos;
    EXPECT_TRUE(three) << fileContent(table("h_202007"));
}

}  // namespace
