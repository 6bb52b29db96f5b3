// Tool Tlvmessz on the bundled example: its two observation wells keep the
// keys their table holds (one in the main grid, one in the magnifier, whose
// table lies in the shared database folder, as the engine finds it), also
// when the table is given by its path as on the command line; a grid table
// that lies in neither folder refuses the run and changes nothing; and
// wells placed at known coordinates get the cells computed here from the
// grid lines of the example's tables (read by shapelib), the layer their
// screen overlaps most; a well outside the grid gets blank keys and is
// listed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/support/example_tool_fixture.h"
#include "tests/support/failed_write.h"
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
    EXPECT_TRUE(boxShown("2  observation wells assigned"));
}

// As "talveron Tlvmessz talveron/example/data/exampest.dbf" runs it: GWM 2
// stays in cell (15, 15) of the magnifier (its table exampar1.dbf lies in
// the shared database folder), read back by GDAL.
TEST_F(ExampleTlvmessz, TheWellsOfATableGivenByItsPathKeepTheirKeys) {
    ASSERT_TRUE(fs::exists(project_ / "talveron" / "database" / "exampar1.dbf"));
    const fs::path given = fs::path("talveron") / "example" / "data" / "exampest.dbf";
    ASSERT_EQ(run(given.string()), 0);
    EXPECT_FALSE(boxShown("not found"));
    EXPECT_TRUE(boxShown("2  observation wells assigned"));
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

// Without the magnifier's table no well of the magnifier can be placed:
// the run is refused, naming both places looked in, and the table stays
// byte for byte.
TEST_F(ExampleTlvmessz, AGridTableFoundNowhereRefusesTheRunAndChangesNothing) {
    fs::remove(project_ / "talveron" / "database" / "exampar1.dbf");
    const std::string before = fileContent(pest_);
    EXPECT_GT(run(), 0);
    EXPECT_TRUE(boxShown("Error: The table lies neither in the data nor in the shared folder:")) << boxTexts().back();
    EXPECT_TRUE(boxShown("talveron/example/data/exampar1.dbf")) << boxTexts().back();
    EXPECT_TRUE(boxShown("talveron/database/exampar1.dbf")) << boxTexts().back();
    EXPECT_FALSE(boxShown("observation wells assigned"));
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
    EXPECT_TRUE(boxShown("5  observation wells assigned; 1 outside the model grid, their keys blanked: outside"));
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
    EXPECT_TRUE(boxShown("Field y        is missing, dBASE file:")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("noy.dbf")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("observation wells assigned"));
    EXPECT_EQ(fileContent(table), before);
}

}  // namespace
