// The pages' recipe for the tool box on the example, taken literally as a
// new user takes it, with HOME a temporary folder: the set-up block of
// docs/tools/README.md (the example after its run, then make
// example-install), and then
//     cd ~/talveron/example && talveron
// Without a display the program reads its configuration and ends (status
// 0, no "File TALVERON.CFG missing"); a graph file of the run named on the
// command line, as the example's page shows it, is shown in the headless
// window and the program ends as a cancelled run; with a display (the
// test's own Xvfb) the program opens its window on the project "example",
// File, "Project... " shows the project selection (it is not greyed: the
// installation's root is not the project's folder), Escape closes it, and
// File, Exit ends the program with status 0.
//
// The real window is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/page_installation.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

TEST(ReadmeRecipe, TheExampleInstalledInTalveronOfTheHomeFolderOpensInTheToolBox) {
    std::string error;
    const DOCCOMMANDS::Setup setup =
        PAGEINSTALL::setup(VELDRA_SOURCES, VELDRA_PROGRAM, TALVERON_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(setup.exampleRun.empty()) << error;
    TestFolder folder("readme");
    DOCCOMMANDS::Session session(setup, folder.path() / "sandbox");
    ASSERT_TRUE(PAGEINSTALL::install(VELDRA_SOURCES, session, error)) << error;
    const fs::path home = session.home();
    const fs::path project = home / "talveron" / "example";
    ASSERT_TRUE(fs::exists(home / "talveron" / "talveron.cfg"));

    // cd ~/talveron/example && talveron, without a display.
    const std::vector<std::string> environment = {"HOME=" + home.string(), "DISPLAY=",
                                                  "ASAN_OPTIONS=detect_leaks=0"};
    const std::string output = folder.file("talveron.txt");
    {
        Process program({TALVERON_PROGRAM}, environment, project.string(), output);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.wait(xtest::kWaitLimit), 0) << fileContent(output);
        EXPECT_EQ(fileContent(output).find("TALVERON.CFG missing"), std::string::npos) << fileContent(output);
    }
    // A graph file of the run on the command line, as the example's page
    // shows it: without a display nothing can be shown, which the run
    // says, ending as a cancelled run (exit code 3).
    {
        const fs::path graph = project / "gangline" / "wellsh.lin";
        ASSERT_TRUE(fs::exists(graph));
        Process program({TALVERON_PROGRAM, graph.string()}, environment, project.string(), output);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.wait(xtest::kWaitLimit), 3) << fileContent(output);
        EXPECT_EQ(fileContent(output).find("Error"), std::string::npos) << fileContent(output);
        // The file named, its path's end when it is long.
        EXPECT_NE(fileContent(output).find("/talveron/example/gangline/wellsh.lin (the window has no display)"),
                  std::string::npos)
            << fileContent(output);
        EXPECT_NE(fileContent(output).find("Cancelled at: "), std::string::npos) << fileContent(output);
    }

    // The same in the window.
    XServer x(folder.file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    Process program({TALVERON_PROGRAM},
                    {"HOME=" + home.string(), "DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project.string(), output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("Project: example", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << (program.running() ? "; the program runs" : "")
                     << "); the program wrote: " << fileContent(output);
    // File, "Project... ": the project selection of the installation,
    // which Escape closes.
    const std::string log = folder.file("xdotool.txt");
    std::string why;
    ASSERT_TRUE(xtest::chooseFileItem(x, w, program, xtest::kProjectItem, log, why))
        << "File, Project...: " << why << "; the program wrote: " << fileContent(output);
    const Window projects = x.waitForWindow("TALVERON project selection", program);
    ASSERT_NE(projects, 0u) << "no project selection (" << x.windows() << "); the program wrote: "
                            << fileContent(output);
    EXPECT_TRUE(x.pressAndWaitGone(projects, {"Escape"}, log)) << "the project selection stayed open after Escape";
    // File, Exit (the title picture offers Tool..., Project... and Exit).
    ASSERT_TRUE(xtest::chooseFileItem(x, w, program, xtest::kExitItem, log, why))
        << "File, Exit: " << why << "; the program wrote: " << fileContent(output);
    const int exitCode = program.wait(xtest::kWaitLimit);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(fileContent(output).find("TALVERON.CFG missing"), std::string::npos) << fileContent(output);
}

}  // namespace
