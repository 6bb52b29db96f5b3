// The model grid of the mining progress: which global parameter table gives
// the size, code width and layout (the candidates in their order over both
// folders), the grid lines read from the table, and the coverage of a point
// by a later magnifier that holds all of a grid's layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dbase_fixture.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/mining_case.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class MiningGrid : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        MINING::reset();
        one_ = (folder_ / "one").string() + "/";
        two_ = (folder_ / "two").string() + "/";
        fs::create_directories(one_);
        fs::create_directories(two_);
    }
    // A global table of m x n nodes and l layers whose lupe field is width
    // wide (0: none).
    static void table(const std::string& path, int width, int m, int n, int l) {
        std::vector<dbtest::Field> fields;
        if (width > 0) fields.push_back({"LUPE", 'C', width});
        for (const dbtest::Field& f : std::vector<dbtest::Field>{
                 {"IS", 'N', 3}, {"JZ", 'N', 3}, {"MG", 'N', 2}, {"X", 'N', 8, 1}, {"Y", 'N', 8, 1}})
            fields.push_back(f);
        dbtest::Table t{fields, {}};
        for (int jz = 1; jz <= n; ++jz)
            for (int is = 1; is <= m; ++is)
                for (int mg = 1; mg <= l; ++mg) {
                    std::vector<std::string> v;
                    if (width > 0) v.push_back("");
                    for (const std::string& s : {std::to_string(is), std::to_string(jz), std::to_string(mg),
                                                 std::to_string(5 * (is - 1)), std::to_string(7 * (jz - 1))})
                        v.push_back(s);
                    t.records.push_back(dbtest::record(fields, v));
                }
        writeBytes(path, dbtest::tableBytes(t));
    }
    std::string one_, two_;
};

TEST_F(MiningGrid, TheFirstCandidateTableGivesSizeCodeWidthAndLayout) {
    struct Case {
        const char* what;
        std::vector<std::tuple<bool, const char*, int>> tables;  // folder two, name, lupe width
        const char* chosen;
        bool inTwo;
        int width;
        bool newLayout;
        const char* model = "proj";
    };
    const std::vector<Case> cases = {
        {"par0 before pa00", {{false, "projpar0.dbf", 1}, {false, "projpa00.dbf", 2}}, "projpar0.dbf", false, 1, false},
        {"pa00 only in the shared folder", {{true, "projpa00.dbf", 2}}, "projpa00.dbf", true, 2, true},
        {"para without lupe", {{false, "projpara.dbf", 0}}, "projpara.dbf", false, 0, false},
        {"pa00 with a lupe of 3", {{false, "projpa00.dbf", 3}}, "projpa00.dbf", false, 2, true},
        {"the table order wins over the folders", {{true, "projpar0.dbf", 1}, {false, "projpara.dbf", 2}},
         "projpar0.dbf", true, 1, false},
        // A model of fewer than four letters keeps "para" whole; one of
        // eight takes its first four. A table of the four-letter pattern
        // (hrspar0.dbf) is none the engine reads.
        {"hrspara0 before hrspara", {{false, "hrspar0.dbf", 1}, {true, "hrspara0.dbf", 1}, {false, "hrspara.dbf", 1}},
         "hrspara0.dbf", true, 1, false, "hrs"},
        {"hrspara beside hrspar0", {{false, "hrspar0.dbf", 1}, {false, "hrspara.dbf", 1}}, "hrspara.dbf", false, 1,
         false, "hrs"},
        {"mpara0", {{true, "mpara0.dbf", 1}}, "mpara0.dbf", true, 1, false, "m"},
        {"mpa00", {{false, "mpa00.dbf", 2}}, "mpa00.dbf", false, 2, true, "m"},
        {"the first four letters", {{false, "abcdpar0.dbf", 1}}, "abcdpar0.dbf", false, 1, false, "abcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(one_);
        fs::remove_all(two_);
        fs::create_directories(one_);
        fs::create_directories(two_);
        GRID::resetGridDescription();
        for (const auto& [inTwo, name, width] : c.tables) table((inTwo ? two_ : one_) + name, width, 5, 4, 3);
        std::string partable;
        int32_t nx = -1, ny = -1, nz = -1, status = -1;
        MINING::TGBFDIM(one_, two_, c.model, partable, nx, ny, nz, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(partable, (c.inTwo ? two_ : one_) + c.chosen);
        // The table carries one column and one row more than the model.
        EXPECT_EQ(nx, 4);
        EXPECT_EQ(ny, 3);
        EXPECT_EQ(nz, 3);
        EXPECT_EQ(GRID::gridDescription().layoutKind, c.width);
        EXPECT_EQ(GRID::gridDescription().newLayout, c.newLayout);
    }
}

// A magnifier's table by the engine's name in each layout: the
// one-character code's (exampar1.dbf; "para" whole below four letters,
// hrspara1.dbf, mparaa.dbf for code "a"), the new layout's pa and the code,
// the old one's para.d and the code.
TEST_F(MiningGrid, AMagnifiersTableIsNamedAsTheEngineNamesIt) {
    struct Case {
        int layoutKind;
        bool newLayout;
        const char* prefix;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {1, false, "exam", "1", "exampar1.dbf"}, {1, false, "hrs", "1", "hrspara1.dbf"},
        {1, false, "m", "a", "mparaa.dbf"},      {2, true, "hrs", "01", "hrspa01.dbf"},
        {2, true, "m", "12", "mpa12.dbf"},       {2, false, "hrs", "01", "hrspara.d01"},
        {2, false, "abcd", "03", "abcdpara.d03"},
    };
    for (const Case& c : cases) {
        GRID::gridDescription().layoutKind = c.layoutKind;
        GRID::gridDescription().newLayout = c.newLayout;
        EXPECT_EQ(MINING::magnifierTableName(c.prefix, c.code), c.name) << c.prefix << " " << c.code;
    }
}

TEST_F(MiningGrid, TheGridLinesComeFromTheFirstLayerWithoutAMagnifierTable) {
    miningcase::writeGlobalTable(one_ + "projpar0.dbf", false);
    std::string partable;
    int32_t status = -1;
    MINING::TGBFLUP(one_, two_, "proj", partable, status);
    ASSERT_EQ(status, 0);
    const GRID::GridDescription& d = GRID::gridDescription();
    EXPECT_EQ(d.magnifierCount, 0);
    EXPECT_EQ(d.m, 10);
    EXPECT_EQ(d.n, 10);
    EXPECT_EQ(d.l, 3);
    // Lines in hundredths of a metre: 10 m apart from 0, the first and the
    // last of each direction.
    EXPECT_EQ(d.gx[1], 0);
    EXPECT_EQ(d.gx[2], 1000);
    EXPECT_EQ(d.gx[11], 10000);
    EXPECT_EQ(d.gy[1], 0);
    EXPECT_EQ(d.gy[11], 10000);
}

// Magnifier 1 covers global cells 2..3 x 2..3 in all three layers,
// magnifier 2 cells 6..7 x 6..7 in layers 2..3 only.
TEST_F(MiningGrid, APointIsCoveredOnlyByALaterMagnifierOfAllItsLayers) {
    GRID::GridDescription& d = GRID::gridDescription();
    d.m = d.n = 10;
    d.l = 3;
    d.mx = d.ny = 11;
    for (int k = 1; k <= 11; ++k) d.gx[static_cast<size_t>(k)] = d.gy[static_cast<size_t>(k)] = 1000 * (k - 1);
    d.magnifierCount = 2;
    auto& a = d.magnifier[1];
    a.code = "1   ";
    a.i1 = a.j1 = 2;
    a.i2 = a.j2 = 3;
    a.k1 = 1;
    a.k2 = 3;
    a.iteil = a.jteil = 2;
    a.nc = a.nr = 4;
    a.nl = 3;
    auto& b = d.magnifier[2];
    b = a;
    b.code = "2   ";
    b.i1 = b.j1 = 6;
    b.i2 = b.j2 = 7;
    b.k1 = 2;
    b.nl = 2;
    const struct {
        int grid;
        double x, y;
        bool covered;
    } cases[] = {
        {0, 15.0, 15.0, true},   // inside magnifier 1
        {0, 10.0, 30.0, true},   // on its edge
        {0, 9.99, 15.0, false},  // just outside
        {0, 65.0, 65.0, false},  // magnifier 2 holds layers 2 and 3 only
        {1, 15.0, 15.0, false},  // no later magnifier over magnifier 1
        {2, 65.0, 65.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MINING::TGBFOTHR(c.grid, c.x, c.y), c.covered) << c.grid << " " << c.x << " " << c.y;
}

}  // namespace
