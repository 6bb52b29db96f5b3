// Tlvpoint in the real window on the example's run: the test starts its
// own X server (Xvfb) and talveron with the tool and the positions file on
// the command line, answers the questions with Return (the defaults: the
// decimal comma, the shapefile) and the "saved" box until the program ends
// (exit code 0). What
// the program wrote must equal byte for byte what the same answers give in
// the headless window of the test's own process; the first question and
// the last box, as the X server shows them, are kept as screenshots in the
// tests' output folder.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/example_tool_fixture.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/parameters/ippolasc.h"
#include "toolbox/tools/parameters/asctodbf.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/tools/parameters/tlvpoint.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

class PathLinesWindow : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        if (HasFatalFailure()) return;
        PARAMETERS::install();
        INSTALL.rootFolder = root_.string() + "/";
    }
    // The files written, moved into the folder of the headless results.
    void keep(const std::vector<fs::path>& files, const fs::path& folder) {
        fs::create_directories(folder);
        for (const fs::path& f : files) {
            ASSERT_TRUE(fs::exists(f)) << f;
            fs::rename(f, folder / f.filename());
        }
    }
    // The program with the tool and its file, every dialog and box answered
    // with Return until it ends: its exit code. The first dialog and the
    // last one are kept as screenshots.
    int runInTheRealWindow(XServer& x, const std::string& tool, const fs::path& file, const std::string& shots) {
        const std::string output = (root_.parent_path() / "talveron.txt").string();
        const std::string log = (root_.parent_path() / "xdotool.txt").string();
        Process program({TALVERON_PROGRAM, tool, file.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                        project_.string(), output);
        if (!program.started()) return -2;
        const Window main = x.waitForWindow("Project: example", program, 20s);
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
        fs::create_directories(out);
        int exitCode = -1, answered = 0;
        PLATFORM::Raster last;
        const auto end = std::chrono::steady_clock::now() + xtest::kWaitLimit;
        while (exitCode < 0 && std::chrono::steady_clock::now() < end) {
            Window d = 0;
            for (const char* title : {"Selection", "Talveron"})
                if (d == 0 && (d = x.find(title)) != 0 && !x.viewable(d)) d = 0;
            if (d == 0 && main != 0) d = x.dialog(main);
            if (d != 0 && x.waitDrawn(d)) {
                last = x.captureWhole(d);
                if (answered++ == 0) {
                    EXPECT_TRUE(last.writePng((out / (shots + "_first_question.png")).string()));
                }
                x.pressUntilGone(d, {"Return"}, log, 10s);
            }
            exitCode = program.wait(1s);
        }
        EXPECT_GT(answered, 0) << "the windows: " << x.windows() << "; the program wrote: " << fileContent(output);
        if (answered > 0) {
            EXPECT_TRUE(last.writePng((out / (shots + "_saved_box.png")).string()));
        }
        EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
        return exitCode;
    }
};

TEST_F(PathLinesWindow, TlvpointWritesInTheRealWindowWhatTheHeadlessOneWrites) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path save = project_ / "save", headless = project_ / "headless";
    const std::vector<fs::path> pathLines = {save / "wascii.txt", save / "wascii.shp", save / "wascii.shx"};

    // Tlvpoint in the headless window: the decimal comma, the shapefile.
    std::string file = (save / "wa202012.31").string();
    TLV::resetTlvpoint();
    pressLabelled("Dezimalkomma");
    pressLabelled("Yes");
    int32_t status = -1;
    TLV::TLVPOINT(file, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    keep(pathLines, headless);

    // The same in the real window.
    ASSERT_EQ(runInTheRealWindow(x, "Tlvpoint", save / "wa202012.31", "tlvpoint"), 0);
    for (const fs::path& f : pathLines) {
        ASSERT_TRUE(fs::exists(f)) << f;
        EXPECT_EQ(fileContent(f), fileContent(headless / f.filename())) << f;
    }
}

// Asctodbf in the real window: talveron with the tool and a text file of
// points on its command line; the interpolation type's list (its first
// name, the mean, clicked), the raster's spacings as proposed (Return), the
// radius's list (its first name, 1 m, clicked, then Return) and the three
// "saved" boxes answered until the program ends. The table, triangle file
// and outer contour equal those of the same answers in the headless window
// (the table but for the day of its writing).
class AsctodbfWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        if (HasFatalFailure()) return;
        PARAMETERS::install();
        enter(project_);
        INSTALL.projectCode = "example";
        INSTALL.rootFolder = root_.string() + "/";
        openStore(64);
    }
};

TEST_F(AsctodbfWindow, TheRasterOfATextFileInTheRealWindowIsTheHeadlessOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    fs::create_directories(project_ / "input");
    const fs::path points = project_ / "input" / "heads.txt";
    {
        std::ofstream out(points, std::ios::binary);
        for (int j = 0; j < 30; ++j)
            for (int i = 0; i < 30; ++i)
                out << 4590000 + 200 * i << ' ' << 5710000 + 200 * j << ' ' << 96 + 0.1 * i << "\r\n";
    }
    TLV::resetIppolasc();
    select(1082, 1);  // the mean, the current entry, which ends the list
    ok();             // the raster's spacings as proposed
    ok();             // ... shown once more with their counts
    select(1082, 1);  // the radius: 1 m
    ok();
    int32_t status = -1;
    TLV::ASCTODBF(points.string(), status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    const std::vector<fs::path> raster = {project_ / "talveron" / "example" / "data" / "heads.dbf",
                                          project_ / "result" / "heads.tri", project_ / "isoline" / "heads.con"};
    const fs::path headless = project_ / "headless";
    fs::create_directories(headless);
    for (const fs::path& f : raster) {
        ASSERT_TRUE(fs::exists(f)) << f;
        fs::rename(f, headless / f.filename());
    }

    const std::string output = programOutput(), log = (root_.parent_path() / "xdotool.txt").string();
    Process program({TALVERON_PROGRAM, "Asctodbf", points.string()},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the interpolation type; " << x.windows();
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the raster's spacings; " << x.windows();
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the raster's counts; " << x.windows();
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the radius; " << x.windows();
    int exitCode = -1;
    const auto end = std::chrono::steady_clock::now() + xtest::kWaitLimit;
    bool kept = false;
    while (exitCode < 0 && std::chrono::steady_clock::now() < end) {
        const Window box = x.find("Talveron");
        if (box != 0 && x.viewable(box) && x.waitDrawn(box)) {
            if (!kept) {
                const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
                fs::create_directories(out);
                kept = x.captureWhole(box).writePng((out / "asctodbf_saved_box.png").string());
            }
            x.pressUntilGone(box, {"Return"}, log, 10s);
        }
        exitCode = program.wait(1s);
    }
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    for (const fs::path& f : raster) {
        ASSERT_TRUE(fs::exists(f)) << f;
        std::string real = fileContent(f), expected = fileContent(headless / f.filename());
        // A table carries the day of its writing.
        if (f.extension() == ".dbf" && real.size() > 4 && expected.size() > 4) real.replace(1, 3, expected.substr(1, 3));
        EXPECT_EQ(real, expected) << f;
    }
}

}  // namespace
