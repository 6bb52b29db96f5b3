// Tool Ztopara on a small project: the rows of a measured-points table that
// become points (the filter), the interpolation tables offered, and a whole
// run of the mean into two layers of a parameter table read back by
// shapelib; the width test (naming the field, its width and the widths
// taken) and a row that does not decode refuse the table with nothing
// written.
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
    // Chooses the mean of the points (the action Mittelwert) for the run.
    void chooseMean() {
        select(1082, 1);
        ok();
    }
    // Runs Ztopara on the point table: its status.
    int32_t run() {
        std::string file = points_.string();
        int32_t status = -1;
        ZTOPAR(file, status);
        return status;
    }
    fs::path points_, table_;
};

// The same run again changes no byte: the table is left as it was
// (TLVTOOLS 806 in place of "saved"), nothing put in place.
TEST_F(Ztopara, TheMeanOfTheKeptPointsIntoTheChosenLayers) {
    auto meanRun = [&] {
        screen().boxes.clear();
        chooseMean();
        pressLabelled("Yes");  // add to the values there
        select(1169, 1);
        ok();
        select(1106, 1);  // layers 1 to 2
        select(1106, 2);
        ok();
        EXPECT_EQ(run(), 0);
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
    EXPECT_TRUE(boxShown("projpar0.dbf saved (1 cell without a value left blank)"));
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
    chooseMean();
    pressLabelled("Yes");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("Nothing to do!"));
}

TEST_F(Ztopara, AWrongStructureOrAnUnreadableRowWritesNothing) {
    const std::string before = fileContent(table_);
    std::vector<dbtest::Field> narrow = kPoints;
    narrow[3].width = 6;  // z 6 wide with a zexp field
    narrow[3].decimals = 2;
    tooltables::writeTable(points_, narrow, {{"1", "10", "10", "2.00", "", "a", "", "", "", ""}});
    chooseMean();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("The field ZEXP is 3 characters wide, where this")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("action takes 3 (with Z of 7)")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("survey.dbf")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table_), before);

    // A table without Z: the field is named.
    std::vector<dbtest::Field> noZ = kPoints;
    noZ.erase(noZ.begin() + 3);
    tooltables::writeTable(points_, noZ, {{"1", "10", "10", "", "a", "", "", "", ""}});
    TLV::CATCLS();
    screen().boxes.clear();
    chooseMean();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("Field Z is missing, dBASE file:")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("survey.dbf")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table_), before);

    tooltables::writeTable(points_, kPoints, {{"1", "10", "1x", "2.000", "", "a", "", "", "", ""}});
    TLV::CATCLS();
    chooseMean();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
    EXPECT_EQ(fileContent(table_), before);
}

// The point number is taken 4 or 5 wide, or missing; another width (1,
// said "1 character wide", 6, or 9 as ogr2ogr writes an integer) refuses
// the table naming PUNKT, its width and the widths taken, with nothing
// written. Where it runs, cell
// (1,1) holds the mean of its points 2, 4 and 6: 4.000.
TEST_F(Ztopara, ThePointNumberWidths) {
    struct Case {
        int width;  // 0: no PUNKT field
        bool runs;
    };
    for (const Case c : {Case{0, true}, Case{4, true}, Case{5, true}, Case{1, false}, Case{6, false}, Case{9, false}}) {
        SCOPED_TRACE(c.width);
        tooltables::writeTable(table_, kTable, gridRows());
        const std::string before = fileContent(table_);
        std::vector<dbtest::Field> fields = kPoints;
        std::vector<std::vector<std::string>> rows = {{"1", "10", "10", "2.000", "", "a", "", "", "", ""},
                                                      {"2", "20", "20", "0.400", "1", "b", "", "", "", ""},
                                                      {"3", "0", "5", "6.000", "", "c", "", "", "", ""}};
        if (c.width == 0) {
            fields.erase(fields.begin());
            for (auto& r : rows) r.erase(r.begin());
        } else {
            fields[0].width = c.width;
        }
        tooltables::writeTable(points_, fields, rows);
        screen().boxes.clear();
        TLV::CATCLS();
        chooseMean();
        if (c.runs) {
            pressLabelled("Yes");
            select(1169, 1);
            ok();
            select(1106, 1);
            ok();
        }
        const int32_t status = run();
        if (c.runs) {
            EXPECT_EQ(status, 0);
            bool seen = false;
            for (const auto& r : tooltables::readWithShapelib(table_))
                if (r.at("is") == "1" && r.at("jz") == "1" && r.at("mg") == "1") {
                    EXPECT_EQ(r.at("w"), "4.000");
                    seen = true;
                }
            EXPECT_TRUE(seen);
        } else {
            EXPECT_EQ(status, 1);
            const std::string said =
                "The field PUNKT is " + std::to_string(c.width) + (c.width == 1 ? " character" : " characters") + " wide, where this";
            EXPECT_TRUE(boxShown(said)) << testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxShown("action takes 4 or 5 characters:")) << testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxShown("survey.dbf")) << testing::PrintToString(boxTexts());
            EXPECT_FALSE(boxShown("The structure is incorrect:"));
            EXPECT_EQ(fileContent(table_), before);
        }
    }
    // In German: "ist 1 Zeichen breit", "ist 6 Zeichen breit", "nimmt 4
    // oder 5 Zeichen".
    INSTALL.language = 2;
    for (const int width : {1, 6}) {
        SCOPED_TRACE(width);
        std::vector<dbtest::Field> fields = kPoints;
        fields[0].width = width;
        tooltables::writeTable(points_, fields, {{"1", "10", "10", "2.000", "", "a", "", "", "", ""}});
        screen().boxes.clear();
        TLV::CATCLS();
        chooseMean();
        EXPECT_EQ(run(), 1);
        EXPECT_TRUE(boxShown("Das Feld PUNKT ist " + std::to_string(width) + " Zeichen breit, diese Aktion"))
            << testing::PrintToString(boxTexts());
        // The widths taken in German words too.
        EXPECT_TRUE(boxShown("nimmt 4 oder 5 Zeichen:")) << testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

}  // namespace
