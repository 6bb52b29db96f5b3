// The bundled example project runs through the engine: its control data set
// and standard tables are read by the input phase without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "caterror.h"
#include "cmdargs.h"
#include "console_capture.h"
#include "geodata.h"
#include "routine.h"
#include "runsettings.h"
#include "subinp.h"
#include "test_folder.h"
#include "utilit90.h"
#include "veldraup.h"

namespace {

namespace fs = std::filesystem;

TEST(ExampleProject, RunsThroughTheInputPhase) {
    TestFolder folder("example");
    // Two parent_path() calls climb two levels, so a data path of /a/tests/data gives /a/example;
    // a trailing slash would use up one of them.
    const fs::path source = fs::path(VELDRA_TEST_DATA).parent_path().parent_path() / "example";
    for (const char* item : {"filname", "talveron.cfg", "talveron"})
        fs::copy(source / item, folder.path() / item, fs::copy_options::recursive);
    // The checks below read global objects that outlive a single test, so the resets must come
    // before the run.
    resetInstallSettings();
    resetRunSettings();
    resetGeodata();
    resetSpool();
    ERRORLOGMOD::reset();
    ConsoleCapture console;
    std::vector<std::string> args = {"veldra", "run"};
    std::vector<char*> argv;
    // The reference matters: argv points into the strings of args, which must stay unchanged while
    // argv is in use, whereas a by-value copy would leave dangling pointers.
    for (auto& a : args) argv.push_back(a.data());
    CMDARGS::setCommandLine(static_cast<int>(argv.size()), argv.data());
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    const std::string out = console.output();
    EXPECT_FALSE(VELDRAFAILED()) << out;
    EXPECT_NE(out.find("Example : SUBINP "), std::string::npos);
    // Matches the word anywhere in the captured text, so one warning from any step fails the test.
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    // What the input phase read.
    EXPECT_EQ(MODEL_SPOOL.m, 20);
    EXPECT_EQ(MODEL_SPOOL.n, 15);
    EXPECT_EQ(MODEL_SPOOL.l, 2);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 4590000.0);
    EXPECT_EQ(MAGNIFIERS.count, 1);
    // Records count from 1: with a count of 1, the sole magnifier is record[1].
    EXPECT_EQ(MAGNIFIERS.record[1].nxlu, 9);
    EXPECT_EQ(MODEL_TIME.timeUnit, 6);
    EXPECT_EQ(MODEL_TIME.flowUnit, 4);
    EXPECT_EQ(RUN.control.iterationLimit, 500);
    EXPECT_NE(out.find("Read examursp.dbf (path):"), std::string::npos);
}

}  // namespace
