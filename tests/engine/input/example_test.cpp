// The bundled example project: its control data set and standard tables are
// read by the input phase without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input_fixture.h"
#include "messstellen.h"

namespace {

namespace fs = std::filesystem;

TEST(ExampleProject, InputPhaseReadsItsTables) {
    TestFolder folder("example");
    const fs::path source = fs::path(VELDRA_TEST_DATA).parent_path().parent_path() / "example";
    for (const char* item : {"filname", "talveron.cfg", "talveron"})
        fs::copy(source / item, folder.path() / item, fs::copy_options::recursive);
    InputFixture::resetAll();
    resetCurrentFolder();
    GEOREG();  // the model name comes from the logical-name table
    ASSERT_EQ(INSTALL.projectCode, "example");
    ConsoleCapture console;
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(16, words, status);
    MEMOPN(words, status);
    SUBINP(status);
    const std::string out = console.output();
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_NE(out.find(" Read examursp.dbf (path):"), std::string::npos);
    EXPECT_EQ(MODEL_SPOOL.m, 20);
    EXPECT_EQ(MODEL_SPOOL.n, 15);
    EXPECT_EQ(MODEL_SPOOL.l, 2);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 4590000.0);
    EXPECT_EQ(MAGNIFIERS.count, 1);
    EXPECT_EQ(MAGNIFIERS.record[1].nxlu, 9);
    EXPECT_EQ(MODEL_TIME.timeUnit, 6);
    EXPECT_EQ(MODEL_TIME.flowUnit, 4);
    EXPECT_EQ(RUN.control.iterationLimit, 500);
    EXPECT_TRUE(RUN.unattended);
    // Two observation wells with their readings.
    ASSERT_EQ(MESSSTELLEN::nmess, 2);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].code, 2 + 100 * 1);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[0].count, 4);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].first, 5);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].count, 3);
    MEMCLS(status);
    AREAREL(status);
    InputFixture::resetAll();
}

}  // namespace
