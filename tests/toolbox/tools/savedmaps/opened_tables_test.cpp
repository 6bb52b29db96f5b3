// The list of the parameter tables opened in a program run, which the
// ArcView export searches for a grid's table: 100 tables are listed, each
// once; the 101st is opened and read all the same but not listed, after
// its warning, and the list never grows beyond its 100.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "toolbox/util/tlv_dbase.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;

const std::vector<dbtest::Field> kTable = {{"IS", 'N', 3}, {"JZ", 'N', 3}, {"MG", 'N', 2}};

class OpenedTables : public ToolProjectFixture {};

TEST_F(OpenedTables, AFullListOf100IsReportedNotOverrun) {
    const fs::path folder = folder_ / "database";
    for (int k = 1; k <= 102; ++k)
        tooltables::writeTable(folder / ("t" + std::to_string(k) + ".dbf"), kTable, {{"1", "1", "1"}});
    auto open = [&](int k, int32_t& found) {
        int32_t which = 5, status = -1;
        found = 5;
        const std::string path = (folder / ("t" + std::to_string(k) + ".dbf")).string();
        TLV::DBOPENP(path, "", which, found, status);
        EXPECT_EQ(status, 0) << k;
        if (found != 0) {
            std::string text;
            TLV::DBREAD(1, text, status);
            EXPECT_EQ(status, 0) << k;
            TLV::DBCLOS(status);
        }
        return path;
    };
    int32_t found = 0;
    for (int k = 1; k <= 100; ++k) {
        open(k, found);
        EXPECT_EQ(found, -1);
    }
    // A table opened again is not listed twice.
    open(7, found);
    ASSERT_EQ(TLV::openedTables().paths.size(), 100u);
    EXPECT_FALSE(boxShown("list of opened parameter tables is full"));
    // The 101st and 102nd: opened, read, warned about, not listed.
    const std::string p101 = open(101, found);
    EXPECT_EQ(found, -1);
    open(102, found);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(TLV::openedTables().paths.size(), 100u);
    EXPECT_TRUE(boxShown("list of opened parameter tables is full")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(std::count(TLV::openedTables().paths.begin(), TLV::openedTables().paths.end(), p101), 0);
    EXPECT_EQ(TLV::openedTables().paths.front(), (folder / "t1.dbf").string());
    EXPECT_EQ(TLV::openedTables().paths.back(), (folder / "t100.dbf").string());
}

}  // namespace
