// Tool Co31to99 on a copy of the example project: the engine's run on the
// converted tables (the layout of 99 local refinements) saves the same
// heads, value for value, as its run on the original tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "toolbox/tools/parameters/co31to99.h"
#include "example/example_project.h"
#include "tests/support/example_run.h"
#include "tests/support/saved_array.h"
#include "foundation/store/memory.h"
#include "example/runprogram.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;

class Co31to99Run : public ToolProjectFixture {};

TEST_F(Co31to99Run, TheConvertedExampleRunsToTheSameHeads) {
    std::string error;
    const fs::path original = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(original.empty()) << error;
    // The example as a project whose data folder is named "database".
    const fs::path copy = root_ / "example";
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, copy);
    const fs::path data = copy / "talveron" / "example" / "data";
    ASSERT_TRUE(fs::exists(data / "exampar0.dbf"));
    const fs::path db = copy / "talveron" / "example" / "database";
    fs::rename(data, db);
    std::string filname = fileContent(copy / "filname");
    const std::string from = "./talveron/example/data/";
    ASSERT_NE(filname.find(from), std::string::npos) << filname;
    auto withData = [&](const std::string& folder) {
        std::string f = filname;
        f.replace(f.find(from), from.size(), folder);
        writeContent(copy / "filname", f);
    };
    withData("./talveron/example/database/");
    // The table of refinement 1 that the example keeps in the shared
    // database folder into the project's own, which the tool converts.
    fs::rename(copy / "talveron" / "database" / "exampar1.dbf", db / "exampar1.dbf");
    enter(copy);
    INSTALL.projectCode = "example";
    openStore(16);
    int32_t status = -1;
    TLV::CO31TO99(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const fs::path converted = copy / "talveron" / "example" / "database.99";
    ASSERT_TRUE(fs::exists(converted / "exampara.dbf"));
    EXPECT_FALSE(fs::exists(converted / "exampar0.dbf"));
    EXPECT_TRUE(fs::exists(converted / "exampara.d01"));
    EXPECT_EQ(tooltables::readWithShapelib(converted / "exampara.dbf").front().at("lupe"), "0");

    // The engine on the converted tables alone.
    fs::remove_all(db);
    withData("./talveron/example/database.99/");
    ASSERT_EQ(regression::runProgram({VELDRA_PROGRAM, "run"}, copy, copy / "console.txt", error), 0)
        << error << fileContent(copy / "console.txt");
    int compared = 0;
    for (const auto& e : fs::directory_iterator(original / "save")) {
        const std::string n = e.path().filename().string();
        if (n.rfind("h_", 0) != 0) continue;
        ASSERT_TRUE(fs::exists(copy / "save" / n)) << n;
        EXPECT_EQ(SAVEDARRAY::values(copy / "save" / n), SAVEDARRAY::values(e.path())) << n;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
