// The parameter table scan of the mining progress on the 10 x 10 model of
// the case (mining_case.h): which rows pair, which layers an excavation and
// a dump reach, the refill of a cell without thickness by its layer's
// reference thickness, the cells drawn by pair, and a grid outside the
// progress box that is not read at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/dbase_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "tests/support/mining_case.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "tests/support/progress_watch.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

// An outline row: name, date, level, kf (positive: a dump), the layers of
// a dump and the front line from (x, 20) to (x, 80).
struct Front {
    const char* name;
    const char* date;
    const char* level;
    const char* kf1;
    const char* ke1;
    const char* first;
    const char* last;
    int x;
};

class ParameterScan : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        MINING::reset();
        data_ = (folder_ / "data").string() + "/";
        fs::create_directories(data_);
    }
    // damage, when given, changes the global table's bytes before the scan.
    int32_t scan(const std::vector<Front>& fronts, const std::function<bool(int, int, int)>& thin = {},
                 bool missingTable = false, const std::function<void(std::string&)>& damage = {}) {
        miningcase::writeGlobalTable(data_ + "projpar0.dbf", false, thin);
        if (damage) {
            std::string bytes = fileContent(data_ + "projpar0.dbf");
            damage(bytes);
            writeContent(data_ + "projpar0.dbf", bytes);
        }
        const std::vector<dbtest::Field> fields = {
            {"NAME", 'C', 12},  {"DATUM", 'D', 8},  {"A_EBENE", 'N', 8, 2}, {"KF1", 'N', 5, 2},
            {"KE1", 'N', 3},    {"MGWLA", 'N', 2},  {"MGWLE", 'N', 2},      {"X1", 'N', 10, 2},
            {"Y1", 'N', 10, 2}, {"X2", 'N', 10, 2}, {"Y2", 'N', 10, 2}};
        dbtest::Table t{fields, {}};
        for (const Front& f : fronts)
            t.records.push_back(dbtest::record(fields, {f.name, f.date, f.level, f.kf1, f.ke1, f.first, f.last,
                                                        std::to_string(f.x), "20", std::to_string(f.x), "80"}));
        writeBytes(data_ + "projtgbf.dbf", dbtest::tableBytes(t));
        return miningcase::scanCase(data_, "proj", nullptr, missingTable ? data_ + "none.dbf" : "", &xs_, &ys_);
    }
    // (date, name, column, layer) of every entry, for rows 3..8 of a column.
    static std::set<std::tuple<std::string, std::string, int, int>> entries() {
        std::set<std::tuple<std::string, std::string, int, int>> out;
        for (const auto& c : MINING::miningRun().changes)
            out.emplace(c.dbaseDate(), FIXEDTEXT::trimRight(c.name), c.column, c.layer);
        return out;
    }
    std::string data_;
    std::vector<double> xs_, ys_;
};

TEST_F(ParameterScan, OnlySuccessiveRowsOfOneNamePair) {
    // A (2010), B (2010) between them in the table, A (2011): the A rows
    // are not successive, B pairs with nothing; C pairs with C.
    ASSERT_EQ(scan({{"A", "20100301", "15", "0", "", "", "", 20},
                    {"B", "20100601", "15", "0", "", "", "", 30},
                    {"A", "20110301", "15", "0", "", "", "", 30},
                    {"C", "20100101", "15", "0", "", "", "", 50},
                    {"C", "20100201", "15", "0", "", "", "", 60}}),
              0)
        << ::testing::PrintToString(tracebackNames());
    // Column 6 (x 50..60), rows 3..8, every layer of an excavation.
    std::set<std::tuple<std::string, std::string, int, int>> expected;
    for (int mg = 1; mg <= 3; ++mg) expected.emplace("20100201", "C", 6, mg);
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(MINING::miningRun().changes.size(), 18u);
    for (const auto& c : MINING::miningRun().changes) {
        EXPECT_FLOAT_EQ(c.kf, c.layer == 2 ? -2.5e-5f : c.layer == 1 ? -1e-4f : -1e-5f);
        EXPECT_FLOAT_EQ(c.fillBase, 30.0f);  // the column's top
        EXPECT_EQ(c.gwl, "gw1 ");
        EXPECT_DOUBLE_EQ(c.x, 50.0);
    }
}

TEST_F(ParameterScan, ADumpReachesItsLayersAndRefillsCellsWithoutThickness) {
    // The dump of layers 2 to 3 over column 3; layer 3 of row 5 has no
    // thickness there and is refilled with the layer's reference thickness
    // (10 m, the mean of the layer's other cells).
    ASSERT_EQ(scan({{"dmp", "20100101", "25", "1", "-4", "2", "3", 20}, {"dmp", "20110101", "25", "1", "-4", "2", "3", 30}},
                   [](int is, int jz, int mg) { return is == 3 && jz == 5 && mg == 3; }),
              0)
        << ::testing::PrintToString(tracebackNames());
    std::set<std::tuple<std::string, std::string, int, int>> expected = {{"20110101", "dmp", 3, 2},
                                                                          {"20110101", "dmp", 3, 3}};
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(MINING::miningRun().changes.size(), 12u);
    int refilled = 0;
    for (const auto& c : MINING::miningRun().changes) {
        EXPECT_FLOAT_EQ(c.kf, 1e-4f);  // the dump's own
        if (c.row == 5 && c.layer == 3) {
            ++refilled;
            EXPECT_FLOAT_EQ(c.bottom, MINING::kRefill);
            EXPECT_FLOAT_EQ(c.thickness, 10.0f);
            EXPECT_FLOAT_EQ(c.fillBase, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(c.thickness, 10.0f);
        }
    }
    EXPECT_EQ(refilled, 1);
    EXPECT_FLOAT_EQ(MINING::miningRun().thicknessOf(0, 3), 10.0f);
}

TEST_F(ParameterScan, ACellWithoutThicknessUnderAMineGivesNoEntry) {
    ASSERT_EQ(scan({{"pit", "20100101", "15", "0", "", "", "", 20}, {"pit", "20110101", "15", "0", "", "", "", 30}},
                   [](int is, int jz, int) { return is == 3 && jz == 5; }),
              0);
    EXPECT_EQ(MINING::miningRun().changes.size(), 15u);  // 5 rows x 3 layers
    for (const auto& c : MINING::miningRun().changes) EXPECT_NE(c.row, 5);
}

TEST_F(ParameterScan, TheCellsAreDrawnColouredByTheirPair) {
    ASSERT_EQ(scan({{"pit", "20100101", "15", "0", "", "", "", 20}, {"pit", "20110101", "15", "0", "", "", "", 30}}), 0);
    // Six cells of column 3 (one element per cell, not per layer) after
    // the legend element of the first name.
    int32_t p = 0, status = 0;
    std::vector<std::tuple<int, int, int, std::string>> cells;
    std::vector<double> x(8), y(8);
    for (;;) {
        TLV::BlockElement e;
        TLV::ISOBLKRD(xs_, ys_, p, e, x, y, 8, status);
        if (e.np == 0 || status > 0) break;
        cells.emplace_back(e.np, e.kind, e.colour, FIXEDTEXT::trimRight(e.text));
        EXPECT_DOUBLE_EQ(x[0], 20.0);
        EXPECT_DOUBLE_EQ(x[1], 30.0);
    }
    EXPECT_EQ(cells, (std::vector<std::tuple<int, int, int, std::string>>(6, {5, 1, 2, "pit"})));
}

TEST_F(ParameterScan, AGridOutsideTheBoxIsNotRead) {
    // Fronts beyond the model: the table named does not exist, and is not
    // asked for.
    EXPECT_EQ(scan({{"pit", "20100101", "15", "0", "", "", "", 200}, {"pit", "20110101", "15", "0", "", "", "", 300}},
                   {}, true),
              0);
    EXPECT_TRUE(MINING::miningRun().changes.empty());
    EXPECT_TRUE(tracebackNames().empty());
}

// A record of the global table whose KE1 does not read (record 200 of 363:
// column 1, row 7, layer 2), which only the scan of the cells reads, stops
// the scan with its message (DBOPEN 15) while the progress window of the
// scan stands; after it the window is out of sight.
TEST_F(ParameterScan, AScanThatStopsClosesItsProgressWindow) {
    MovingStopwatch stopwatch;
    EXPECT_GT(scan({{"pit", "20100101", "15", "0", "", "", "", 20}, {"pit", "20110101", "15", "0", "", "", "", 30}},
                   {}, false,
                   [](std::string& bytes) { ASSERT_TRUE(dbtest::overwriteField(bytes, 200, "KE1", "xxx")); }),
              0);
    expectProgressGoneAfter(screen(), "Record 200, field ke1 of the file");
}

}  // namespace
