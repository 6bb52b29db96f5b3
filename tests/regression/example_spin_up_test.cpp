// The bundled example cut to its first three months (a spin-up, or the first
// part of a run continued later) keeps its result mask of the transient
// year: no row of the mask lies within the run, and the run says so in the
// protocol, naming the mask, its table and the run's span, and runs to its
// end without a result table. A mask row at the start of the run writes no
// table either (the output of the start writes the input's state) and is
// said by a note of its own, while the row at the end of the three months
// writes its tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "table_rewrite.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path("talveron") / "example" / "data";

// The time folders of the result tables the run wrote.
std::vector<std::string> timeFolders(const fs::path& project) {
    std::vector<std::string> folders;
    const fs::path result = project / "result";
    if (!fs::exists(result)) return folders;
    for (const fs::directory_entry& e : fs::directory_iterator(result))
        if (e.is_directory() && e.path().filename().string().starts_with("db"))
            folders.push_back(e.path().filename().string());
    return folders;
}

TEST(ExampleSpinUp, ARunWithoutAResultTableOfItsMaskRunsWithANote) {
    struct Case {
        const char* name;
        std::vector<const char*> maskDates;  // in place of the mask's dates, row by row; empty: as it is
        bool noRowInside;                    // INPUT 3067
        bool startRow;                       // INPUT 3068
        std::vector<std::string> folders;    // the result tables' time folders
    };
    const std::vector<Case> cases = {
        {"mask of the transient year", {}, true, false, {}},
        {"rows at the start and at the end", {"20190101", "20190401", "20201231"}, false, true, {"db201904.01"}},
        {"row at the start only", {"20190101", "20200701", "20201231"}, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path work = fs::temp_directory_path() / ("veldra_example_spin_up_" + std::to_string(::getpid()));
        fs::remove_all(work);
        const fs::path project = work / "project";
        EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
        regression::rewrite(project / kData / "example.dbf", {},
                [](std::vector<std::string>& row) {
                    if (row[0] == "#end") row[2] = "20190401";
                    if (row[0] == "#save") row[2] = "20190401";
                    return std::vector<std::string>{};
                },
                {});
        size_t next = 0;
        if (!c.maskDates.empty())
            regression::rewrite(project / kData / "examrmas.dbf", {},
                    [&](std::vector<std::string>& row) {
                        row[0] = c.maskDates.at(next++);
                        return std::vector<std::string>{};
                    },
                    {});
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, work / "console.txt", error);
        const std::string console = FILEBYTES::read(work / "console.txt");
        const std::string protocol = FILEBYTES::read(project / "protokol.txt");
        ASSERT_EQ(status, 0) << error << console;
        EXPECT_NE(console.find("Successful run"), std::string::npos) << console;
        EXPECT_EQ(protocol.find("Message 3067 in INPUT") != std::string::npos, c.noRowInside) << protocol;
        if (c.noRowInside) {
            EXPECT_NE(protocol.find("No row of the result mask lies within the run, 01.01.2019 to"),
                      std::string::npos)
                << protocol;
            EXPECT_NE(protocol.find("01.04.2019: the run writes no result tables and goes on."), std::string::npos)
                << protocol;
            EXPECT_NE(protocol.find("Keyword #rmaske, table examrmas.dbf"), std::string::npos) << protocol;
        }
        EXPECT_EQ(protocol.find("Message 3068 in INPUT") != std::string::npos, c.startRow) << protocol;
        if (c.startRow) {
            EXPECT_NE(protocol.find("Row      1 of the result mask: its time 01.01.2019 is the start"),
                      std::string::npos)
                << protocol;
        }
        EXPECT_EQ(timeFolders(project), c.folders);
        if (!testing::Test::HasFailure()) fs::remove_all(work);
    }
}

}  // namespace
