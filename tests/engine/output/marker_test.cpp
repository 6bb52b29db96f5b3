// The turn-taking with the tool box on the folder "gangline": the folder,
// the engine's marker made, taken over and given back, the wait on the tool
// box's marker (a thread stands in for the tool box), a marker that cannot
// be made, and the marker removed when the program ends while holding it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "binread.h"
#include "caterror.h"
#include "console_capture.h"
#include "output.h"
#include "routine.h"
#include "test_folder.h"
#include "traceback_names.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Marker : public ::testing::Test {
  protected:
    void SetUp() override {
        ERRORLOGMOD::reset();
        resetInstallSettings();
        INSTALL.language = 1;
        INSTALL.projectCode = "proj    ";
        fs::create_directories(gangline_);
        place_ = GANGLINEMARKER::folder();
    }
    void TearDown() override {
        GANGLINEMARKER::give();
        resetTextLineFiles();
        ERRORLOGMOD::reset();
    }

    static void writeLines(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    TestFolder folder_{"marker"};
    fs::path gangline_ = folder_.path() / "proj" / "gangline";
    std::string place_;
    fs::path engine_ = gangline_ / "veldra.inf";
    fs::path toolbox_ = gangline_ / "talveron.inf";
};

TEST_F(Marker, FolderOfTheProject) {
    EXPECT_EQ(place_, folder_.path().string() + "/proj/gangline/");
    // A working folder inside the installation folder is cut after its name.
    const fs::path inside = folder_.path() / "Talveron" / "bin";
    TestFolder::enter(inside);
    EXPECT_EQ(GANGLINEMARKER::folder(), (folder_.path() / "Talveron").string() + "/proj/gangline/");
    TestFolder::enter(folder_.path());
}

TEST_F(Marker, MadeThenGivenBack) {
    ConsoleCapture console;
    int32_t status = -1;
    ASSERT_TRUE(GANGLINEMARKER::take(place_, status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(GANGLINEMARKER::held());
    EXPECT_EQ(fileContent(engine_), "veldra\r\n");
    EXPECT_FALSE(fs::exists(gangline_ / "veldra.ini"));
    GANGLINEMARKER::give();
    EXPECT_FALSE(GANGLINEMARKER::held());
    EXPECT_FALSE(fs::exists(engine_));
}

TEST_F(Marker, LeftOverMarkerIsTakenOverAndRemoved) {
    writeLines(engine_, "veldra\r\n");
    int32_t status = -1;
    ASSERT_TRUE(GANGLINEMARKER::take(place_, status));
    EXPECT_TRUE(GANGLINEMARKER::held());
    GANGLINEMARKER::give();
    EXPECT_FALSE(fs::exists(engine_));
}

// While the tool box holds its marker the engine waits; once the tool box
// removes it, the engine makes its own. A marker of another first line is
// not the tool box's and makes nobody wait.
TEST_F(Marker, WaitsWhileTheToolboxHoldsItsMarker) {
    ConsoleCapture console;
    writeLines(toolbox_, "talveron\r\n");
    std::atomic<bool> released{false};
    std::thread toolbox([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        // The engine has not made its marker while the tool box held its own.
        EXPECT_FALSE(fs::exists(engine_));
        released = true;
        fs::remove(toolbox_);
    });
    int32_t status = -1;
    const bool taken = GANGLINEMARKER::take(place_, status);
    const bool afterRelease = released.load();
    toolbox.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(afterRelease);
    EXPECT_TRUE(fs::exists(engine_));
    GANGLINEMARKER::give();

    writeLines(toolbox_, "veldra\r\n");
    const auto start = Clock::now();
    ASSERT_TRUE(GANGLINEMARKER::take(place_, status));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(console.output().find("130"), std::string::npos);
}

// After 26 checks (some 2.6 s) the engine says why it waits, once.
TEST_F(Marker, LongWaitIsExplained) {
    ConsoleCapture console;
    writeLines(toolbox_, "talveron\r\n");
    std::thread toolbox([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3200));
        fs::remove(toolbox_);
    });
    int32_t status = -1;
    EXPECT_TRUE(GANGLINEMARKER::take(place_, status));
    toolbox.join();
    const std::string out = console.output();
    const std::string text = "Wait until TALVERON has finished hydrograph views.";
    const size_t first = out.find(text);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(text, first + 1), std::string::npos) << out;
}

// A marker that cannot be made leaves neither the marker nor its draft: a
// missing folder (the write fails), and a folder in the marker's place (the
// rename fails, OUTPUT 30 with the marker's path).
TEST_F(Marker, MarkerThatCannotBeMade) {
    ConsoleCapture console;
    int32_t status = 0;
    EXPECT_FALSE(GANGLINEMARKER::take(folder_.path().string() + "/none/gangline/", status));
    EXPECT_GT(status, 0);
    EXPECT_FALSE(GANGLINEMARKER::held());
    EXPECT_EQ(tracebackNames().back(), "outmark");

    ERRORLOGMOD::reset();
    console.clear();
    fs::create_directory(engine_);
    status = 0;
    EXPECT_FALSE(GANGLINEMARKER::take(place_, status));
    EXPECT_GT(status, 0);
    EXPECT_FALSE(GANGLINEMARKER::held());
    EXPECT_NE(console.output().find("Error: I/O-error during write:"), std::string::npos) << console.output();
    EXPECT_NE(console.output().find(engine_.string()), std::string::npos) << console.output();
    EXPECT_FALSE(fs::exists(gangline_ / "veldra.ini"));
    EXPECT_EQ(tracebackNames(), std::vector<std::string>{"outmark"});
    fs::remove(engine_);
}

// A run that ends while it holds the marker, normally or after a failure,
// leaves no marker for the tool box to wait on.
TEST_F(Marker, RemovedWhenTheProgramEndsHoldingIt) {
    for (const int code : {0, 4}) {
        EXPECT_EXIT(
            {
                int32_t status = 0;
                if (!GANGLINEMARKER::take(place_, status)) std::_Exit(9);
                if (!fs::exists(engine_)) std::_Exit(8);
                std::exit(code);
            },
            ::testing::ExitedWithCode(code), "");
        EXPECT_FALSE(fs::exists(engine_)) << code;
    }
}

}  // namespace
