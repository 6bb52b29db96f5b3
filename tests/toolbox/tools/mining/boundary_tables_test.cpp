// The boundary nodes and time series of the excavated cells from lists made
// by hand, read back by shapelib: the dates before and after an
// excavation, one node per pair of name and cell, the records of a pair kept
// together, the limit of six records per node, full and partial
// excavation; and the stamps of the boundary table by cell, layer and date.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dbase_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using tooltables::Row;

// An excavation of layer 1 (bottom 20, 10 thick) of the cell to the level.
MINING::CellChange dug(const char* name, const char* date, int column, float level, int magnifier = 0) {
    MINING::CellChange c;
    c.name = FIXEDTEXT::fit(name, 12);
    c.date = date;
    c.magnifier = magnifier;
    c.column = column;
    c.row = 2;
    c.layer = 1;
    c.bottom = 20.0f;
    c.thickness = 10.0f;
    c.kf = -1.0e-4f;
    c.level = level;
    c.x = 10.0 * (column - 1);
    c.y = 10.0;
    return c;
}

class BoundaryTables : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        MINING::reset();
        MINING::startRun();
        INSTALL.language = 1;
        GRID::gridDescription().layoutKind = 1;
        std::string date = "01.01.2000";
        TLV::GEODAD(date, TLVDATA.refdate, 1);
    }
    int32_t write(const std::vector<MINING::CellChange>& list, int32_t& pairs, int32_t& records) {
        MINING::miningRun().changes = list;
        int32_t status = 0;
        MINING::TGBFRAST((folder_ / "tgbfrast.dbf").string(), pairs, status);
        if (status != 0) return status;
        records = pairs;
        MINING::TGBFRABE((folder_ / "tgbfrabe.dbf").string(), records, status);
        return status;
    }
    std::vector<Row> rows(const char* name) { return tooltables::readWithShapelib(folder_ / name); }
};

TEST_F(BoundaryTables, TheDatesAroundAnExcavation) {
    const struct {
        const char* date;
        const char* before;
        const char* after;
    } cases[] = {
        {"05.03.2011", "20100901", "20120305"},  // 182.5 days back is early in the month: its first
        {"28.03.2011", "20101001", "20120328"},  // late in the month: 167.5 days back, the first
        {"15.03.2011", "20100915", "20120315"},  // mid-month: the 15th
        {"29.02.2012", "20110901", "20130229"},  // the year after keeps day and month as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        int32_t pairs = 0, records = 0;
        ASSERT_EQ(write({dug("pit", c.date, 3, 15.0f)}, pairs, records), 0);
        const std::vector<Row> r = rows("tgbfrabe.dbf");
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0].at("datum"), c.before);
        EXPECT_EQ(r[1].at("datum"), std::string(c.date).substr(6, 4) + std::string(c.date).substr(3, 2) +
                                        std::string(c.date).substr(0, 2));
        // The date text a year on is written as it is, also for 29 February.
        const std::string raw = fileContent(folder_ / "tgbfrabe.dbf");
        EXPECT_NE(raw.find(std::string("pit   3  2 1") + c.after), std::string::npos);
    }
}

TEST_F(BoundaryTables, APairIsOneNodeWithAllItsExcavationsTogether) {
    // "pit" digs column 3 twice; "pitx" shares its first three characters
    // there; "dmp" digs column 4 between them.
    int32_t pairs = 0, records = 0;
    ASSERT_EQ(write({dug("pit", "01.05.2010", 3, 25.0f), dug("dmp", "01.06.2010", 4, 15.0f),
                     dug("pitx", "01.03.2011", 3, 22.0f)},
                    pairs, records),
              0);
    EXPECT_EQ(pairs, 2);
    EXPECT_EQ(records, 8);
    const std::vector<Row> rast = rows("tgbfrast.dbf");
    ASSERT_EQ(rast.size(), 2u);
    EXPECT_EQ(rast[0].at("name"), "pit");
    EXPECT_EQ(rast[0].at("is"), "3");
    EXPECT_EQ(rast[0].at("x"), "20");
    EXPECT_EQ(rast[0].at("y"), "10");
    EXPECT_EQ(rast[1].at("name"), "dmp");
    const std::vector<Row> rabe = rows("tgbfrabe.dbf");
    ASSERT_EQ(rabe.size(), 8u);
    const std::vector<std::string> names = {"pit", "pit", "pit", "pit", "pit", "dmp", "dmp", "dmp"};
    const std::vector<std::string> marks = {"h", "", "", "", "", "h", "z", "z"};
    for (size_t k = 0; k < rabe.size(); ++k) {
        EXPECT_EQ(rabe[k].at("name"), names[k]) << k;
        EXPECT_EQ(rabe[k].at("hz"), marks[k]) << k;
    }
    // Partly excavated (the bottom 20 not above level - 0.5: 24.5 and
    // 21.5): the level - 1 as value; column 4 fully (20 above 14.5).
    EXPECT_DOUBLE_EQ(std::stod(rabe[1].at("randwert")), 24.0);
    EXPECT_EQ(rabe[3].at("datum"), "20110301");
    EXPECT_DOUBLE_EQ(std::stod(rabe[3].at("randwert")), 21.0);
}

TEST_F(BoundaryTables, ABottomAtTheLevelLessHalfAMetreIsPartlyExcavated) {
    int32_t pairs = 0, records = 0;
    ASSERT_EQ(write({dug("pit", "01.05.2010", 3, 20.5f)}, pairs, records), 0);
    const std::vector<Row> rabe = rows("tgbfrabe.dbf");
    ASSERT_EQ(rabe.size(), 3u);
    EXPECT_EQ(rabe[1].at("hz"), "");
    EXPECT_DOUBLE_EQ(std::stod(rabe[1].at("randwert")), 19.5);
}

// A node excavated three times is refused with the limit and the count of
// the nodes (one; two excavated three times each, whose fifth excavation
// would pass the 12 records of two nodes), one said in the singular, in
// both languages (no table of none reaches the limit).
TEST_F(BoundaryTables, ANodeExcavatedThreeTimesIsRefusedWithTheLimit) {
    struct Case {
        int32_t language;
        bool second;  // a second node, excavated three times too
        const char* said;
    };
    const Case cases[] = {
        {1, false, "time series hold six records per node (1 node)."},
        {1, true, "time series hold six records per node (2 nodes)."},
        {2, false, "Randzeitreihen fassen sechs S\xE4tze je Knoten (1 Knoten)."},
        {2, true, "Randzeitreihen fassen sechs S\xE4tze je Knoten (2 Knoten)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        INSTALL.language = c.language;
        screen_->boxes.clear();
        std::vector<MINING::CellChange> list = {dug("pit", "01.05.2010", 3, 28.0f), dug("pit", "01.05.2011", 3, 26.0f),
                                                dug("pit", "01.05.2012", 3, 24.0f)};
        if (c.second)
            for (const char* date : {"01.06.2009", "01.06.2010", "01.06.2011"})
                list.push_back(dug("dmp", date, 4, 15.0f));
        int32_t pairs = 0, records = 0;
        EXPECT_GT(write(list, pairs, records), 0);
        EXPECT_EQ(pairs, c.second ? 2 : 1);
        const std::string shown = ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown(c.said)) << shown;
        EXPECT_EQ(shown.find("Forbidden path"), std::string::npos) << shown;
        EXPECT_FALSE(fs::exists(folder_ / "tgbfrabe.dbf"));
        TLV::CATCLS();
    }
    INSTALL.language = 1;
}

TEST_F(BoundaryTables, WithoutAnExcavationBothTablesAreEmpty) {
    MINING::CellChange dump = dug("dmp", "01.05.2010", 3, 35.0f);
    dump.kf = 1.0e-4f;
    int32_t pairs = 0, records = 0;
    ASSERT_EQ(write({dump, dug("pit", "01.05.2010", 4, 31.0f)}, pairs, records), 0);
    EXPECT_EQ(pairs, 0);
    EXPECT_EQ(records, 0);
    for (const char* name : {"tgbfrast.dbf", "tgbfrabe.dbf"}) {
        DBFHandle dbf = DBFOpen((folder_ / name).c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << name;
        EXPECT_EQ(DBFGetRecordCount(dbf), 0) << name;
        DBFClose(dbf);
    }
}

// The boundary table of two-digit codes: magnifier 1 written " 1" or "01".
TEST_F(BoundaryTables, TheStampsFollowCellLayerAndDate) {
    GRID::gridDescription().layoutKind = 2;
    MINING::miningRun().changes = {dug("pit", "01.05.2010", 3, 15.0f, 1), dug("pit", "01.03.2011", 3, 15.0f, 1)};
    MINING::miningRun().changes[1].layer = 2;
    MINING::miningRun().changes[1].bottom = 10.0f;
    const std::vector<dbtest::Field> fields = {{"NAME", 'C', 3}, {"LUPE", 'C', 2}, {"IS", 'N', 3}, {"JZ", 'N', 3},
                                               {"MG", 'N', 2},   {"DATUM", 'D', 8}, {"DATUM_TGB", 'C', 10}};
    const std::vector<std::vector<std::string>> records = {
        {"rb1", " 1", "3", "2", "0", "20110101", ""},           // any layer: the earlier one
        {"rb1", "01", "3", "2", "2", "20110101", ""},           // layer 2 only after its date
        {"rb1", "01", "3", "2", "2", "20110301", ""},           // on its date
        {"rb1", "01", "3", "2", "1", "20100101", "20050505"},   // dated before: an old stamp goes
        {"rb1", "  ", "3", "2", "0", "20120101", ""},           // the main grid's cell is not dug
    };
    tooltables::writeTable(folder_ / "projrabe.dbf", fields, records);
    int32_t status = 0;
    MINING::TGBFRABU((folder_ / "projrabe.dbf").string(), "proj", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    const std::vector<Row> r = rows("projrabe.dbf");
    const std::vector<std::string> stamps = {"20100501", "", "20110301", "", ""};
    ASSERT_EQ(r.size(), stamps.size());
    for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].at("datum_tgb"), stamps[k]) << k;
}

TEST_F(BoundaryTables, ATableWithoutTheStampFieldStaysAsItWas) {
    MINING::miningRun().changes = {dug("pit", "01.05.2010", 3, 15.0f)};
    tooltables::writeTable(folder_ / "projrabe.dbf", {{"NAME", 'C', 3}, {"LUPE", 'C', 1}, {"IS", 'N', 3}},
                           {{"rb1", "", "3"}});
    const std::string before = fileContent(folder_ / "projrabe.dbf");
    int32_t status = 0;
    MINING::TGBFRABU((folder_ / "projrabe.dbf").string(), "proj", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileContent(folder_ / "projrabe.dbf"), before);
    EXPECT_NE(::testing::PrintToString(boxTexts()).find("Field datum_tgb not found"), std::string::npos)
        << ::testing::PrintToString(boxTexts());
}

TEST_F(BoundaryTables, ACodeWidthOfZeroIsRefused) {
    GRID::gridDescription().layoutKind = 0;
    MINING::miningRun().changes = {dug("pit", "01.05.2010", 3, 15.0f)};
    tooltables::writeTable(folder_ / "projrabe.dbf", {{"NAME", 'C', 3}, {"DATUM_TGB", 'C', 8}}, {{"rb1", ""}});
    const std::string before = fileContent(folder_ / "projrabe.dbf");
    int32_t status = 0;
    MINING::TGBFRABU((folder_ / "projrabe.dbf").string(), "proj", status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(fileContent(folder_ / "projrabe.dbf"), before);
    EXPECT_NE(::testing::PrintToString(boxTexts()).find("no field lupe"), std::string::npos);
}

}  // namespace
