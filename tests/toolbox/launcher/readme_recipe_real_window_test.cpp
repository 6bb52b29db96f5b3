// The README's recipe for the tool box on the example, taken literally as a
// new user takes it, with HOME a temporary folder: the example after its
// run, then
//     mkdir -p ~/talveron && cp -r example ~/talveron/example
//     cd ~/talveron/example && talveron
// Without a display the program reads its configuration and ends (status
// 0, no "File TALVERON.CFG missing"); a graph file of the run named on the
// command line, as the README shows it, is shown in the headless window and
// the program ends with status 0; with a display (the test's own Xvfb) the
// program opens its window on the project "example", and File, Exit ends
// it with status 0.
//
// The real window is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/example_run.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

TEST(ReadmeRecipe, TheExampleCopiedIntoTalveronOfTheHomeFolderOpensInTheToolBox) {
    std::string error;
    const fs::path example = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(example.empty()) << error;
    TestFolder folder("readme");
    const fs::path home = folder.path() / "home";
    fs::create_directories(home);

    // mkdir -p ~/talveron && cp -r example ~/talveron/example
    int32_t code = -1;
    const std::string mkdir[] = {"mkdir", "-p", (home / "talveron").string()};
    ASSERT_EQ(runAndWait(mkdir, code), 0);
    ASSERT_EQ(code, 0);
    const std::string copy[] = {"cp", "-r", example.string(), (home / "talveron" / "example").string()};
    ASSERT_EQ(runAndWait(copy, code), 0);
    ASSERT_EQ(code, 0);
    const fs::path project = home / "talveron" / "example";
    ASSERT_TRUE(fs::exists(project / "talveron.cfg"));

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
    // A graph file of the run on the command line, as the README shows it:
    // without a display nothing can be shown, which the run says, ending
    // as a cancelled run (exit code 3).
    {
        const fs::path graph = project / "gangline" / "wellsh.lin";
        ASSERT_TRUE(fs::exists(graph));
        Process program({TALVERON_PROGRAM, graph.string()}, environment, project.string(), output);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.wait(xtest::kWaitLimit), 3) << fileContent(output);
        EXPECT_EQ(fileContent(output).find("Error"), std::string::npos) << fileContent(output);
        EXPECT_NE(fileContent(output).find("Cancelled at: " + graph.string() + " (the window has no display)"),
                  std::string::npos)
            << fileContent(output);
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
    int exitCode = -1;
    const auto end = std::chrono::steady_clock::now() + xtest::kWaitLimit;
    while (exitCode < 0 && std::chrono::steady_clock::now() < end) {
        xtest::xdotool(x, {"windowfocus", "--sync", std::to_string(w)}, folder.file("xdotool.txt"));
        // File, Exit (the title picture offers Tool..., Project... and Exit).
        xtest::xdotool(x, {"key", "--delay", "400", "Escape", "alt+f", "Down", "Down", "Down", "Return"},
                       folder.file("xdotool.txt"));
        exitCode = program.wait(5s);
    }
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(fileContent(output).find("TALVERON.CFG missing"), std::string::npos) << fileContent(output);
}

}  // namespace
