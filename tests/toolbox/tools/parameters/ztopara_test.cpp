// Tool Ztopara on a small project: the rows of a measured-points table that
// become points (the filter), the interpolation tables offered, and a whole
// run of the mean into two layers of a parameter table read back by
// shapelib; the width test and a row that does not decode refuse the table
// with nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/base/safefile.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "toolbox/tools/parameters/ztopara.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kPoints = {{"PUNKT", 'N', 5},  {"X", 'N', 10, 2}, {"Y", 'N', 10, 2},
                                            {"Z", 'N', 7, 3},   {"ZEXP", 'N', 3},  {"PNAME", 'C', 16},
                                            {"SYM", 'N', 2},    {"COL", 'N', 1},   {"DEL", 'C', 1},
                                            {"ART", 'C', 1}};
const std::vector<dbtest::Field> kTable = {{"LUPE", 'C', 1},   {"IS", 'N', 3},     {"JZ", 'N', 3}, {"MG", 'N', 2},
                                           {"X", 'N', 10, 2}, {"Y", 'N', 10, 2}, {"W", 'C', 7},  {"WEXP", 'C', 3}};

std::vector<std::vector<std::string>> gridRows() {
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= 2; ++jz)
        for (int is = 1; is <= 3; ++is)
            for (int mg = 1; mg <= 3; ++mg)
                rows.push_back({"0", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                std::to_string(100 * (is - 1)), std::to_string(100 * (jz - 1)), "7.000", ""});
    return rows;
}

class Ztopara : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        points_ = folder_ / "database" / "survey.dbf";
        table_ = folder_ / "database" / "projpar0.dbf";
        tooltables::writeTable(table_, kTable, gridRows());
        // Cell (1,1) holds rows 1 to 3 that count; every other row is dropped
        // by one rule of the filter, each in cell (2,1).
        tooltables::writeTable(points_, kPoints,
                               {{"1", "10", "10", "2.000", "", "a", "", "", "", ""},
                                {"2", "20", "20", "0.400", "1", "b", "", "", "n", ""},
                                {"3", "0", "5", "6.000", "", "c", "", "", "", ""},
                                {"4", "150", "50", "99.000", "", "d", "", "", "", "d"},
                                {"5", "150", "50", "99.000", "", "e", "", "", "y", ""},
                                {"6", "150", "50", "99.000", "", "f", "", "", "J", ""},
                                {"7", "150", "50", "9.000", "21", "g", "", "", "", ""},
                                {"8", "0", "0", "99.000", "", "h", "", "", "", ""},
                                {"9", "150", "50", "99.000", "", "i", "", "", "s", ""}});
    }
    fs::path points_, table_;
};

// The same run again changes no byte: the table is left as it was
// (TLVTOOLS 806 in place of "saved"), nothing put in place.
TEST_F(Ztopara, TheMeanOfTheKeptPointsIntoTheChosenLayers) {
    auto meanRun = [&] {
        screen().boxes.clear();
        select(1082, 1);  // Mittelwert
        ok();
        pressLabelled("yes");  // add to the values there
        select(1169, 1);
        ok();
        select(1106, 1);  // layers 1 to 2
        select(1106, 2);
        ok();
        std::string file = points_.string();
        int32_t status = -1;
        ZTOPAR(file, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(window().scriptDone());
    };
    meanRun();
    // (2 + 4 + 6) / 3 in cell (1,1); cell (1,1) also holds (0, 5) on its
    // left line. The other cells have no point: blank, counted.
    for (const auto& r : tooltables::readWithShapelib(table_)) {
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        const std::string where = std::to_string(is) + "," + std::to_string(jz) + "," + std::to_string(mg);
        if (mg == 3 || is == 3 || jz == 2) {
            EXPECT_EQ(r.at("w"), "7.000") << where;
        } else if (is == 1 && jz == 1) {
            EXPECT_EQ(r.at("w"), "4.000") << where;
            EXPECT_EQ(r.at("wexp"), "") << where;
        } else {
            EXPECT_EQ(r.at("w"), "") << where;
        }
    }
    EXPECT_TRUE(boxShown("projpar0.dbf saved (1 cells without a value left blank)"));
    const std::string unchanged =
        "No record of the table changed; it is left as it was, not written: database/projpar0.dbf";
    EXPECT_FALSE(boxSaid(unchanged));

    const std::string before = fileContent(table_);
    const int64_t mark = SAFEFILE::placedCount();
    meanRun();
    EXPECT_TRUE(boxSaid(unchanged)) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("saved")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table_), before);
    EXPECT_TRUE(SAFEFILE::placedSince(mark).empty());
}

TEST_F(Ztopara, TheTablesOffered) {
    const std::string db = (folder_ / "database").string() + "/";
    fs::remove(table_);
    EXPECT_TRUE(interpolationTables(db, "proj1").empty());
    for (const char* n : {"projpara.dbf", "projpara.d01", "projpara.d99"}) tooltables::writeTable(folder_ / "database" / n, kTable, gridRows());
    EXPECT_EQ(interpolationTables(db, "proj1"),
              (std::vector<std::string>{"projpara.dbf", "projpara.d01", "projpara.d99"}));
    // A one-character table hides the numbered ones (para.dbf is then the
    // table of magnifier "a").
    for (const char* n : {"projpar0.dbf", "projparv.dbf"}) tooltables::writeTable(folder_ / "database" / n, kTable, gridRows());
    EXPECT_EQ(interpolationTables(db, "proj1"),
              (std::vector<std::string>{"projpar0.dbf", "projpara.dbf", "projparv.dbf"}));
    // A project code of fewer than four letters names them as the engine
    // reads them: hrspara.dbf, the global grid's when hrspara0.dbf is
    // missing, and hrspara1.dbf; hrspar1.dbf is none of its tables.
    for (const char* n : {"hrspara.dbf", "hrspara1.dbf", "hrspar1.dbf"})
        tooltables::writeTable(folder_ / "database" / n, kTable, gridRows());
    EXPECT_EQ(interpolationTables(db, "hrs"), (std::vector<std::string>{"hrspara.dbf", "hrspara1.dbf"}));
    tooltables::writeTable(folder_ / "database" / "hrspara0.dbf", kTable, gridRows());
    EXPECT_EQ(interpolationTables(db, "hrs"), (std::vector<std::string>{"hrspara0.dbf", "hrspara1.dbf"}));
    for (const char* n : {"hrspara.dbf", "hrspara0.dbf", "hrspara1.dbf", "hrspar1.dbf"}) fs::remove(folder_ / "database" / n);
    // Nothing to do without any.
    for (const auto& e : fs::directory_iterator(folder_ / "database"))
        if (e.path().filename().string().starts_with("projpar")) fs::remove(e.path());
    select(1082, 1);
    ok();
    pressLabelled("yes");
    std::string file = points_.string();
    int32_t status = -1;
    ZTOPAR(file, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Nothing to do!"));
}

TEST_F(Ztopara, AWrongStructureOrAnUnreadableRowWritesNothing) {
    const std::string before = fileContent(table_);
    std::vector<dbtest::Field> narrow = kPoints;
    narrow[3].width = 6;  // z 6 wide with a zexp field
    narrow[3].decimals = 2;
    tooltables::writeTable(points_, narrow, {{"1", "10", "10", "2.00", "", "a", "", "", "", ""}});
    select(1082, 1);
    ok();
    std::string file = points_.string();
    int32_t status = -1;
    ZTOPAR(file, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("The structure is incorrect:"));
    EXPECT_EQ(fileContent(table_), before);

    tooltables::writeTable(points_, kPoints, {{"1", "10", "1x", "2.000", "", "a", "", "", "", ""}});
    TLV::CATCLS();
    select(1082, 1);
    ok();
    ZTOPAR(file, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
    EXPECT_EQ(fileContent(table_), before);
}

}  // namespace
