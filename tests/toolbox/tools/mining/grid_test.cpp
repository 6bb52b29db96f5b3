// The model grid of the mining progress: which global parameter table gives
// the size, code width and layout (the candidates in their order over both
// folders).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbase_fixture.h"
#include "griddesc.h"
#include "tgbforts.h"
#include "tool_project_fixture.h"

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
    };
    const std::vector<Case> cases = {
        {"par0 before pa00", {{false, "projpar0.dbf", 1}, {false, "projpa00.dbf", 2}}, "projpar0.dbf", false, 1, false},
        {"pa00 only in the shared folder", {{true, "projpa00.dbf", 2}}, "projpa00.dbf", true, 2, true},
        {"para without lupe", {{false, "projpara.dbf", 0}}, "projpara.dbf", false, 0, false},
        {"pa00 with a lupe of 3", {{false, "projpa00.dbf", 3}}, "projpa00.dbf", false, 2, true},
        {"the table order wins over the folders", {{true, "projpar0.dbf", 1}, {false, "projpara.dbf", 2}},
         "projpar0.dbf", true, 1, false},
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
        MINING::TGBFDIM(one_, two_, "proj", partable, nx, ny, nz, status);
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

}  // namespace
