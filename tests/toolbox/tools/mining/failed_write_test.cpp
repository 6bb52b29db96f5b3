// The tables of the mining progress when a write fails halfway (as on a full
// disk): every earlier output and the boundary table stay byte for byte,
// no other file is left in the folder, and the next run that can write puts
// them all in place together.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/mining_case.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;

class FailedWrite : public miningcase::CaseFixture {
  protected:
    std::map<std::string, std::string> contents() {
        std::map<std::string, std::string> out;
        for (const std::string& name : folderEntries(data_)) out[name] = fileContent(data_ + name);
        return out;
    }
};

TEST_F(FailedWrite, AFailedRunLeavesEveryTableAsItWas) {
    // The first run's tables, then a second run of other fronts (the pit
    // dug 2 m deeper) that cannot write its third table: the time series
    // are the largest (72 records of 52 bytes), the first two fit.
    ASSERT_EQ(run(), 0);
    miningcase::writeProgressTable(data_ + "projtgbf.dbf", 2.0);
    const auto before = contents();
    ASSERT_GT(fileContent(data_ + "tgbfrabe.dbf").size(), fileContent(data_ + "tgbfparz.dbf").size());
    int32_t status = 0;
    {
        FileSizeLimit limited(fileContent(data_ + "tgbfparz.dbf").size() + 100);
        status = run();
    }
    EXPECT_GT(status, 0);
    EXPECT_EQ(contents(), before);
    // Room again: every table of the new fronts is in place, the boundary
    // table's previous content beside it.
    ASSERT_EQ(run(), 0);
    const auto after = contents();
    for (const char* name : {"tgbfparz.dbf", "tgbfrast.dbf", "tgbfrabe.dbf"}) EXPECT_NE(after.at(name), before.at(name)) << name;
    EXPECT_EQ(after.at("projrabe.dbf.bak"), before.at("projrabe.dbf"));
}

// The first run in a project: nothing was there, nothing is left.
TEST_F(FailedWrite, AFailedFirstRunLeavesNoTable) {
    const auto before = contents();
    int32_t status = 0;
    {
        FileSizeLimit limited(2000);
        status = run();
    }
    EXPECT_GT(status, 0);
    EXPECT_EQ(contents(), before);
}

}  // namespace
