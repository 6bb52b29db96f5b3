// The time-dependent parameter table of the mining progress from lists made
// by hand, read back by shapelib: the permeability split (normalised, never
// a mantissa of 10.0; below 1e-15 refused), a dump over removed layers
// spread by their former thickness in steps of 0.1, the terrain record of a
// column, a bottom below -99.99 in a widened field, the width of LUPE in
// header and records, the cell keys of a model of 1,010 columns and 120
// layers, and an empty list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using tooltables::Row;

MINING::CellChange change(int column, int layer, float bottom, float thickness, float kf, float level) {
    MINING::CellChange c;
    c.name = FIXEDTEXT::fit("pit", 12);
    c.com = FIXEDTEXT::fit("case", 20);
    c.date = "01.03.2010";
    c.magnifier = 0;
    c.column = column;
    c.row = 1;
    c.layer = layer;
    c.bottom = bottom;
    c.thickness = thickness;
    c.kf = kf;
    c.level = level;
    c.x = 10.0 * (column - 1);
    return c;
}

class TimeTable : public ToolProjectFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        MINING::reset();
        MINING::startRun();
        GRID::gridDescription().newLayout = GetParam();
        GRID::gridDescription().layoutKind = GetParam() ? 2 : 1;
        path_ = (folder_ / "tgbfparz.dbf").string();
    }
    int32_t write(const std::vector<MINING::CellChange>& list) {
        MINING::miningRun().changes = list;
        int32_t status = 0;
        MINING::TGBFPARZ(path_, status);
        return status;
    }
    std::vector<Row> rows() { return tooltables::readWithShapelib(path_); }
    std::string path_;
};

TEST(PermeabilitySplit, MantissaAndExponent) {
    const struct {
        float k;
        float mantissa;
        int exponent;
    } cases[] = {{2.5e-5f, 2.5f, -5}, {1.0e-4f, 1.0f, -4}, {9.96e-5f, 1.0f, -4}, {9.94e-5f, 9.9f, -5},
                 {1.0e-15f, 1.0f, -15}, {3.0f, 3.0f, 0}, {12.0f, 1.2f, 1}};
    for (const auto& c : cases) {
        float m = 0;
        int32_t e = 0;
        ASSERT_TRUE(MINING::splitPermeability(c.k, m, e)) << c.k;
        EXPECT_FLOAT_EQ(m, c.mantissa) << c.k;
        EXPECT_EQ(e, c.exponent) << c.k;
    }
    float m = 0;
    int32_t e = 0;
    EXPECT_FALSE(MINING::splitPermeability(9.0e-16f, m, e));
    EXPECT_FALSE(MINING::splitPermeability(0.0f, m, e));
}

// A dump of 1.0 m (level 11) over layers 1 and 2 removed earlier (former
// thickness 3 and 1) on the intact layer 3 (0..10): shares 0.75 and 0.25
// rounded down to 0.7 and 0.2, the first taking the rest: 0.8 and 0.2;
// layer 2 from 10.0, layer 1 from 10.2 up to the dump's level.
TEST_P(TimeTable, ADumpIsSpreadOverTheRemovedLayersByTheirFormerThickness) {
    auto dump = [](int layer, float bottom, float thickness) {
        MINING::CellChange c = change(1, layer, bottom, thickness, 1.0e-4f, 11.0f);
        c.firstLayer = 1;
        c.lastLayer = 3;
        c.fillBase = 10.0f;
        c.isoth = 7;
        c.gwr = 2.0e-9f;
        return c;
    };
    ASSERT_EQ(write({dump(1, MINING::kRefill, 3.0f), dump(2, MINING::kRefill, 1.0f), dump(3, 0.0f, 10.0f)}), 0)
        << ::testing::PrintToString(tracebackNames());
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].at("mg"), "1");
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("zu")), 10.2);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("m1")), 0.8);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("gel")), 11.0);  // the top of the fill on its first layer
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("han")), 10.2);
    EXPECT_EQ(r[0].at("kf1"), "1.0");
    EXPECT_EQ(r[0].at("ke1"), "-4");
    EXPECT_EQ(r[0].at("isoth"), "7");
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("gwr")), 2.0);  // on the fill's first record only
    EXPECT_EQ(r[1].at("mg"), "2");
    EXPECT_DOUBLE_EQ(std::stod(r[1].at("zu")), 10.0);
    EXPECT_DOUBLE_EQ(std::stod(r[1].at("m1")), 0.2);
    EXPECT_DOUBLE_EQ(std::stod(r[1].at("gel")), 0.0);
    EXPECT_EQ(r[1].at("gwr"), "");
}

// A dump onto a column whose layers are all there (nothing removed to
// refill): its first layer alone is raised from its bottom to the dump's
// level, with the dump's permeability.
TEST_P(TimeTable, ADumpOnAnIntactColumnRaisesItsLayer) {
    MINING::CellChange c = change(1, 1, 20.0f, 10.0f, 5.0e-5f, 32.0f);
    c.firstLayer = 1;
    c.lastLayer = 2;
    c.fillBase = 30.0f;
    ASSERT_EQ(write({c}), 0) << ::testing::PrintToString(tracebackNames());
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("mg"), "1");
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("zu")), 20.0);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("m1")), 12.0);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("gel")), 32.0);
    EXPECT_EQ(r[0].at("kf1"), "5.0");
    EXPECT_EQ(r[0].at("ke1"), "-5");
}

// A level above every layer: one terrain record for the column's first
// layer with the cell's own values, none for the layers below.
TEST_P(TimeTable, ALevelAboveTheColumnGivesOneTerrainRecord) {
    ASSERT_EQ(write({change(1, 1, 20.0f, 10.0f, -1.0e-4f, 35.0f), change(1, 2, 10.0f, 10.0f, -2.5e-5f, 35.0f)}), 0);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("mg"), "1");
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("zu")), 20.0);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("m1")), 10.0);
    EXPECT_EQ(r[0].at("kf1"), "1.0");
    EXPECT_EQ(r[0].at("ke1"), "-4");
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("gel")), 35.0);
}

TEST_P(TimeTable, ADeepBottomWidensTheElevationFields) {
    ASSERT_EQ(write({change(1, 1, -150.5f, 10.0f, -1.0e-4f, -143.0f)}), 0);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("zu")), -150.5);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("m1")), 7.5);
    EXPECT_DOUBLE_EQ(std::stod(r[0].at("gel")), -143.0);
}

TEST_P(TimeTable, APermeabilityBelowTheSmallestExponentIsRefused) {
    EXPECT_GT(write({change(1, 1, 20.0f, 10.0f, -5.0e-16f, 25.0f)}), 0);
    EXPECT_FALSE(fs::exists(path_));
    const std::string shown = ::testing::PrintToString(boxTexts());
    EXPECT_NE(shown.find("1e-15"), std::string::npos) << shown;
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"tgbfparz"}));
}

TEST_P(TimeTable, AnEmptyListGivesATableWithoutRecords) {
    ASSERT_EQ(write({}), 0);
    ASSERT_TRUE(fs::exists(path_));
    DBFHandle dbf = DBFOpen(path_.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 0);
    EXPECT_EQ(DBFGetFieldCount(dbf), GetParam() ? 33 : 23);
    DBFClose(dbf);
}

// Magnifier 1 with two-digit codes: LUPE two characters in the header and in
// every record of both layouts.
TEST_P(TimeTable, LupeOfWidthTwoAgreesBetweenHeaderAndRecords) {
    GRID::gridDescription().layoutKind = 2;
    MINING::CellChange c = change(1, 1, 20.0f, 10.0f, -1.0e-4f, 25.0f);
    c.magnifier = 1;
    c.com = FIXEDTEXT::fit("end", 20);
    ASSERT_EQ(write({c}), 0);
    DBFHandle dbf = DBFOpen(path_.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int lupe = DBFGetFieldIndex(dbf, "LUPE");
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, lupe, nullptr, &width, &decimals);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(tooltables::trimmed(DBFReadStringAttribute(dbf, 0, lupe)), "1");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, DBFGetFieldIndex(dbf, "COM")), "end");
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, DBFGetFieldIndex(dbf, "IS")), 1);
    DBFClose(dbf);
}

// The cell key of a model of 1,010 columns and 120 layers: IS and MG widened
// to the 4 and 3 places that columns 1,000 on and layers 100 on need, each
// record with its own cell (column 1,005 in layer 120, 1,004 in layer 20,
// 999 in layer 120: a terrain record each), and in the new layout IDX in the widths 4, 3 and 3: column x
// 10^6 + row x 10^3 + layer, as the engine keys the tables of that model
// (1,005,001,120 for column 1,005, row 1, layer 120, by hand); a model within
// 999 columns and 99 layers keeps the fields' 3, 3 and 2 places and IDX's 10.
TEST_P(TimeTable, TheCellsOfAWideAndDeepModelKeepTheirOwnKeys) {
    const struct {
        int columns, layers;
        std::vector<std::tuple<int, int>> cells;  // column, layer
        int isPlaces, mgPlaces;
        std::vector<double> index;
    } cases[] = {{1010, 120, {{1005, 120}, {1004, 20}, {999, 120}}, 4, 3, {1005001120.0, 1004001020.0, 999001120.0}},
                 {999, 99, {{999, 99}, {998, 9}}, 3, 2, {99900199.0, 99800109.0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.layers) + " layers");
        GRID::GridDescription& d = GRID::gridDescription();
        d.m = c.columns;
        d.n = 1;
        d.l = c.layers;
        std::vector<MINING::CellChange> list;
        for (const auto& [column, layer] : c.cells) list.push_back(change(column, layer, -1.0f * layer, 1.0f, -1.0e-4f, 5.0f));
        ASSERT_EQ(write(list), 0) << ::testing::PrintToString(tracebackNames());
        const std::vector<Row> r = rows();
        ASSERT_EQ(r.size(), c.cells.size());
        EXPECT_EQ(SHAPELIBFILES::width(path_, "IS"), c.isPlaces);
        EXPECT_EQ(SHAPELIBFILES::width(path_, "JZ"), 3);
        EXPECT_EQ(SHAPELIBFILES::width(path_, "MG"), c.mgPlaces);
        for (size_t k = 0; k < r.size(); ++k) {
            const auto& [column, layer] = c.cells[k];
            EXPECT_EQ(r[k].at("is"), std::to_string(column)) << k;
            EXPECT_EQ(r[k].at("jz"), "1") << k;
            EXPECT_EQ(r[k].at("mg"), std::to_string(layer)) << k;
            if (!GetParam()) continue;
            EXPECT_EQ(std::stod(r[k].at("idx")), c.index[k]) << k;
            EXPECT_EQ(std::stod(r[k].at("idx")),
                      CELLKEY::cellIndex(CELLKEY::keyWidths(c.columns, 1, c.layers), 0, column, 1, layer))
                << k;
        }
        if (GetParam()) {
            EXPECT_EQ(SHAPELIBFILES::width(path_, "IDX"), 10);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TimeTable, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("NewLayout") : std::string("OldLayout"); });

}  // namespace
