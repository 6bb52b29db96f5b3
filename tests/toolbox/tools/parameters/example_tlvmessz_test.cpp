// Tool Tlvmessz on the bundled example: its two observation wells keep the
// keys their table holds (one in the main grid, one in the magnifier, whose
// table lies in the shared database folder, as the engine finds it), also
// when the table is given by its path as on the command line; a magnifier
// without a table of its own places its wells in its parent cells; and
// wells placed at known coordinates get the cells computed here from the
// grid lines of the example's tables (read by shapelib), the layer their
// screen overlaps most; a well outside the grid gets blank keys and is
// listed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/support/example_tool_fixture.h"
#include "tests/support/failed_write.h"
#include "tests/support/progress_watch.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/parameters/tlvmessz.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;

class ExampleTlvmessz : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        PARAMETERS::install();
        data_ = project_ / "talveron" / "example" / "data";
        pest_ = data_ / "exampest.dbf";
    }
    int32_t run(const std::string& given = std::string()) {
        std::string file = given;
        int32_t status = -1;
        TLV::TLVMESSZ(file, status);
        return status;
    }
    // The grid lines of the main grid from the example's table: x of the
    // records of row 1, y of those of column 1 (layer 1).
    void mainLines(std::vector<double>& xl, std::vector<double>& yl) {
        tooltables::gridLines(tooltables::readWithShapelib(data_ / "exampar0.dbf"), xl, yl);
    }
    fs::path data_, pest_;
};

TEST_F(ExampleTlvmessz, TheExamplesWellsKeepTheirKeys) {
    ASSERT_TRUE(fs::exists(pest_));
    const auto before = tooltables::readWithShapelib(pest_);
    ASSERT_EQ(run(), 0);
    const auto after = tooltables::readWithShapelib(pest_);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k)
        for (const char* key : {"lupe", "is", "jz", "mg", "x", "y", "fiuk", "fiok", "name_ext", "com"})
            EXPECT_EQ(after[k].at(key), before[k].at(key)) << before[k].at("name_ext") << " " << key;
    EXPECT_TRUE(boxShown("2 observation wells assigned"));
}

// As "talveron Tlvmessz talveron/example/data/exampest.dbf" runs it: GWM 2
// stays in cell (15, 15) of the magnifier (its table exampar1.dbf lies in
// the shared database folder), read back by GDAL.
TEST_F(ExampleTlvmessz, TheWellsOfATableGivenByItsPathKeepTheirKeys) {
    ASSERT_TRUE(fs::exists(project_ / "talveron" / "database" / "exampar1.dbf"));
    const fs::path given = fs::path("talveron") / "example" / "data" / "exampest.dbf";
    ASSERT_EQ(run(given.string()), 0);
    EXPECT_FALSE(boxShown("not found"));
    EXPECT_TRUE(boxShown("2 observation wells assigned"));
    ASSERT_TRUE(tooltables::haveGdal());
    const auto rows = tooltables::readWithGdal(pest_, project_);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::vector<std::string>> keys = {{"GWM 1", "0", "20", "41", "1"}, {"GWM 2", "1", "15", "15", "3"}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(rows[k].at("name_ext"), keys[k][0]);
        EXPECT_EQ(rows[k].at("lupe"), keys[k][1]) << keys[k][0];
        EXPECT_EQ(rows[k].at("is"), keys[k][2]) << keys[k][0];
        EXPECT_EQ(rows[k].at("jz"), keys[k][3]) << keys[k][0];
        EXPECT_EQ(rows[k].at("mg"), keys[k][4]) << keys[k][0];
    }
}

// A magnifier without a table of its own, which the engine builds from its
// parent cells (SPOOL 16): its wells are placed in those cells. Without
// exampar1.dbf GWM 2 keeps magnifier cell (15, 15) of layer 3, the
// parent's layer from 20 m to 62 m holding its screen of 35 m to 45 m.
// With kteil 2 every layer is halved on its bottom: layer 3 becomes the
// local layers 5 (41 m to 62 m) and 6 (20 m to 41 m), of which 6 holds
// 6 m of the screen against 4 m, and layer 1 (70 m to 100 m) the layers 1
// (85 m to 100 m) and 2, of which a screen of 90 m to 95 m lies in 1.
// The main grid's wells keep their cells; the global table missing still
// refuses the run and changes nothing.
TEST_F(ExampleTlvmessz, AMagnifierWithoutATableOfItsOwnPlacesItsWellsInTheParentCells) {
    fs::remove(project_ / "talveron" / "database" / "exampar1.dbf");
    std::vector<double> xl, yl;
    mainLines(xl, yl);
    ASSERT_EQ(xl.size(), 61u);
    const double lx0 = xl[25], lx1 = xl[35], ly0 = yl[25], ly1 = yl[35];
    const double lw = (lx1 - lx0) / 30.0, lh = (ly1 - ly0) / 30.0;
    auto row = [](const char* name, double x, double y, const char* fiuk, const char* fiok) {
        char tx[32], ty[32];
        std::snprintf(tx, sizeof tx, "%.2f", x);
        std::snprintf(ty, sizeof ty, "%.2f", y);
        return std::vector<std::string>{name, "", tx, ty, "9", "99", "99", "9", "", "", fiuk, fiok, "", "1", "", ""};
    };
    const std::vector<std::vector<std::string>> rows = {
        row("GWM 1", 4591950.00, 5714050.00, "85.0", "95.0"),
        row("GWM 2", 4592983.33, 5712983.33, "35.0", "45.0"),
        row("upper", lx0 + 3.5 * lw, ly0 + 27.5 * lh, "90.0", "95.0"),
    };
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(pest_, EXAMPLEPROJECT::observationWellFields(), rows));
    struct Case {
        const char* kteil;
        std::vector<std::vector<std::string>> keys;  // lupe, is, jz, mg of each well
    };
    const Case cases[] = {
        {"", {{"0", "20", "41", "1"}, {"1", "15", "15", "3"}, {"1", "4", "28", "1"}}},
        {"2", {{"0", "20", "41", "1"}, {"1", "15", "15", "6"}, {"1", "4", "28", "1"}}},
    };
    for (const Case& c : cases) {
        tooltables::writeTable(data_ / "examlupe.dbf",
                               {{"KZ", 'C', 1}, {"NAME", 'C', 8}, {"ITEIL", 'N', 3}, {"JTEIL", 'N', 3},
                                {"KTEIL", 'N', 3}, {"I1", 'N', 4}, {"I2", 'N', 4}, {"J1", 'N', 4}, {"J2", 'N', 4},
                                {"K1", 'N', 3}, {"K2", 'N', 3}, {"COM", 'C', 20}},
                               {{"1", "wellfield", "3", "3", c.kteil, "26", "35", "26", "35", "", "", ""}});
        ASSERT_EQ(run(), 0) << c.kteil << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(boxShown("neither in the data nor in the shared folder"));
        EXPECT_TRUE(boxShown("3 observation wells assigned")) << ::testing::PrintToString(boxTexts());
        const auto after = tooltables::readWithShapelib(pest_);
        ASSERT_EQ(after.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const std::vector<std::string> got = {tooltables::trimmed(after[k].at("lupe")),
                                                  tooltables::trimmed(after[k].at("is")),
                                                  tooltables::trimmed(after[k].at("jz")),
                                                  tooltables::trimmed(after[k].at("mg"))};
            EXPECT_EQ(got, c.keys[k]) << "kteil '" << c.kteil << "' " << rows[k][0];
        }
    }
    fs::remove(data_ / "exampar0.dbf");
    const std::string before = fileContent(pest_);
    const size_t shown = boxTexts().size();
    EXPECT_GT(run(), 0);
    const auto boxes = boxTexts();
    for (size_t k = shown; k < boxes.size(); ++k) EXPECT_EQ(boxes[k].find("observation wells assigned"), std::string::npos);
    EXPECT_EQ(fileContent(pest_), before);
}

// A project copied from a system that writes table names in capitals: the
// engine finds its magnifier table EXAMLUPE.DBF and the magnifier's table
// EXAMPAR1.DBF in the shared folder without regard to case, and so does
// the tool: GWM 2 stays in cell (15, 15) of the magnifier.
TEST_F(ExampleTlvmessz, TablesNamedInCapitalsAreFoundAsTheEngineFindsThem) {
    fs::rename(data_ / "examlupe.dbf", data_ / "EXAMLUPE.DBF");
    const fs::path shared = project_ / "talveron" / "database";
    fs::rename(shared / "exampar1.dbf", shared / "EXAMPAR1.DBF");
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(boxShown("not found"));
    EXPECT_FALSE(boxShown("neither in the data nor in the shared folder"));
    const auto rows = tooltables::readWithShapelib(pest_);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::vector<std::string>> keys = {{"GWM 1", "0", "20", "41", "1"}, {"GWM 2", "1", "15", "15", "3"}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(tooltables::trimmed(rows[k].at("name_ext")), keys[k][0]);
        EXPECT_EQ(tooltables::trimmed(rows[k].at("lupe")), keys[k][1]) << keys[k][0];
        EXPECT_EQ(tooltables::trimmed(rows[k].at("is")), keys[k][2]) << keys[k][0];
        EXPECT_EQ(tooltables::trimmed(rows[k].at("jz")), keys[k][3]) << keys[k][0];
        EXPECT_EQ(tooltables::trimmed(rows[k].at("mg")), keys[k][4]) << keys[k][0];
    }
}

TEST_F(ExampleTlvmessz, WellsAtKnownPlacesGetTheCellsOfTheGridLines) {
    std::vector<double> xl, yl;
    mainLines(xl, yl);
    ASSERT_EQ(xl.size(), 61u);
    ASSERT_EQ(yl.size(), 61u);
    // The magnifier: main columns and rows 26 to 35, each divided in 3.
    const double lx0 = xl[25], lx1 = xl[35], ly0 = yl[25], ly1 = yl[35];
    const double lw = (lx1 - lx0) / 30.0, lh = (ly1 - ly0) / 30.0;
    struct Well {
        const char* name;
        double x, y;
        const char *fiuk, *fiok;
        const char *lupe, *is, *jz, *mg;
    };
    const Well wells[] = {
        // Cell (5, 7) of the main grid, the screen in the upper aquifer
        // (70 to 100 m).
        {"centre", xl[4] + 50, yl[6] + 50, "75.0", "80.0", "0", "5", "7", "1"},
        // On the line X(10): column 10, not 9; screen in the lower aquifer.
        {"on line", xl[9], yl[2] + 1, "25.0", "40.0", "0", "10", "3", "3"},
        // A screen over both aquifers and the clay: the lower one holds most.
        {"long screen", xl[0] + 1, yl[0] + 1, "30.0", "90.0", "0", "1", "1", "3"},
        // No screen (fiok not above fiuk): the cell, layer 0.
        {"no screen", xl[59] - 1, yl[59] - 1, "0.0", "0.0", "0", "59", "59", "0"},
        // In the magnifier: local cell (4, 28) of 33.3 m.
        {"in lupe", lx0 + 3.5 * lw, ly0 + 27.5 * lh, "40.0", "50.0", "1", "4", "28", "3"},
        // Beyond the grid: blank keys.
        {"outside", xl[60] + 10, yl[0] + 10, "40.0", "50.0", "", "", "", ""},
    };
    std::vector<std::vector<std::string>> rows;
    for (const Well& w : wells) {
        char x[32], y[32];
        std::snprintf(x, sizeof x, "%.2f", w.x);
        std::snprintf(y, sizeof y, "%.2f", w.y);
        rows.push_back({w.name, "", x, y, "9", "99", "99", "9", "", "", w.fiuk, w.fiok, "", "1", "", ""});
    }
    rows.push_back({"template", "", "0", "0", "9", "99", "99", "9", "", "", "", "", "", "", "", "muster"});
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(pest_, EXAMPLEPROJECT::observationWellFields(), rows));
    ASSERT_EQ(run(), 0);
    const auto after = tooltables::readWithShapelib(pest_);
    ASSERT_EQ(after.size(), 7u);
    for (size_t k = 0; k < 6; ++k) {
        const Well& w = wells[k];
        EXPECT_EQ(after[k].at("lupe"), w.lupe) << w.name;
        EXPECT_EQ(after[k].at("is"), w.is) << w.name;
        EXPECT_EQ(after[k].at("jz"), w.jz) << w.name;
        EXPECT_EQ(after[k].at("mg"), w.mg) << w.name;
    }
    // The sample record as it was.
    EXPECT_EQ(after[6].at("is"), "99");
    // A write that fails leaves the table as it was.
    rows[0][2] = rows[1][2];
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(pest_, EXAMPLEPROJECT::observationWellFields(), rows));
    const std::string before = fileContent(pest_);
    expectFailedWriteKeepsFile("Tlvmessz", pest_, static_cast<rlim_t>(before.size() / 2), [&] { return run(); });
    EXPECT_TRUE(boxShown("5 observation wells assigned; 1 outside the model grid, their keys blanked: outside"));
}


// A well table whose COM is 80 characters wide, as the engine's tables
// allow: the template row (COM "MUSTER", any letter case, at 0, 0 outside
// the grid) keeps its keys 9, 99, 99, 9; the wells with ordinary comments
// of 80 characters are placed, also the one whose comment begins with
// "Muster" and goes on (a template row's comment is "muster" alone, as the
// engine reads the table): cell (5, 7) of the main grid, screen 75 to 80 m
// in layer 1, and cell (10, 3), screen 25 to 40 m in layer 3. A comment
// "  Muster" (two leading blanks) is no template row either: that well,
// at the first one's place, gets its keys 0, 5, 7, 1.
TEST_F(ExampleTlvmessz, AWideCommentFieldKeepsItsTemplateRowsKeys) {
    std::vector<double> xl, yl;
    mainLines(xl, yl);
    ASSERT_EQ(xl.size(), 61u);
    std::vector<EXAMPLEPROJECT::Field> fields = EXAMPLEPROJECT::observationWellFields();
    fields.back().width = 80;
    char x1[32], y1[32], x2[32], y2[32];
    std::snprintf(x1, sizeof x1, "%.2f", xl[4] + 50);
    std::snprintf(y1, sizeof y1, "%.2f", yl[6] + 50);
    std::snprintf(x2, sizeof x2, "%.2f", xl[9] + 50);
    std::snprintf(y2, sizeof y2, "%.2f", yl[2] + 50);
    const std::vector<std::vector<std::string>> rows = {
        {"template", "", "0", "0", "9", "99", "99", "9", "", "", "", "", "", "", "", "MUSTER"},
        {"centre", "", x1, y1, "9", "99", "99", "9", "", "", "75.0", "80.0", "", "1", "", std::string(80, 'o')},
        {"copied", "", x2, y2, "9", "99", "99", "9", "", "", "25.0", "40.0", "", "1", "",
         "Muster well, copied from the survey of 1998 " + std::string(36, '.')},
        {"indented", "", x1, y1, "9", "99", "99", "9", "", "", "75.0", "80.0", "", "1", "", "  Muster"},
    };
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(pest_, fields, rows));
    ASSERT_EQ(run(), 0) << ::testing::PrintToString(boxTexts());
    const auto after = tooltables::readWithShapelib(pest_);
    ASSERT_EQ(after.size(), 4u);
    const char* keys[4][4] = {
        {"9", "99", "99", "9"}, {"0", "5", "7", "1"}, {"0", "10", "3", "3"}, {"0", "5", "7", "1"}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(tooltables::trimmed(after[k].at("lupe")), keys[k][0]) << k;
        EXPECT_EQ(after[k].at("is"), keys[k][1]) << k;
        EXPECT_EQ(after[k].at("jz"), keys[k][2]) << k;
        EXPECT_EQ(after[k].at("mg"), keys[k][3]) << k;
        // The comments as they were (the reader drops the blanks around a
        // text: "  Muster" reads "Muster").
        EXPECT_EQ(after[k].at("com").size(), k == 0 || k == 3 ? 6u : 80u) << k;
    }
}

}  // namespace

namespace {

// A well table without its Y field is refused by the message that names
// the field and the table (each well was refused as a blank value), and
// it stays byte for byte.
TEST_F(ExampleTlvmessz, AWellTableWithoutYNamesTheMissingField) {
    const fs::path table = data_ / "noy.dbf";
    tooltables::writeTable(table,
                           {{"NAME_EXT", 'C', 16}, {"X", 'N', 11, 3}, {"LUPE", 'N', 2}, {"IS", 'N', 3}, {"JZ", 'N', 3},
                            {"MG", 'N', 2}, {"COM", 'C', 10}},
                           {{"GWM 9", "4592050", "0", "20", "41", "1", ""}});
    const std::string before = fileContent(table);
    EXPECT_GT(run(table.string()), 0);
    EXPECT_TRUE(boxShown("Field y is missing, dBASE file:")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("noy.dbf")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("observation wells assigned"));
    EXPECT_EQ(fileContent(table), before);
}

// A record of the example's parameter table whose bottom ZU does not read
// (the middle one, its field's digits overwritten), which only the cells'
// layers take, stops their reading with its message while the progress window of the reading stands;
// after it the window is out of sight and the well table as it was.
TEST_F(ExampleTlvmessz, AReadingThatStopsClosesItsProgressWindow) {
    const fs::path parameters = data_ / "exampar0.dbf";
    std::string bytes = fileContent(parameters);
    const size_t records = tooltables::readWithShapelib(parameters).size();
    ASSERT_GT(records, 10u);
    ASSERT_TRUE(dbtest::overwriteField(bytes, records / 2, "ZU", "xxxxxxxx"));
    writeContent(parameters, bytes);
    const std::string before = fileContent(pest_);
    MovingStopwatch stopwatch;
    EXPECT_GT(run(), 0);
    expectProgressGoneAfter(screen(), "I/O-error during read:");
    EXPECT_FALSE(boxShown("observation wells assigned"));
    EXPECT_EQ(fileContent(pest_), before);
}

}  // namespace
