// The tool box's start-up and end: in an installation folder with its
// talveron.cfg and a project with its filname table, the program reads the
// configuration and the table, reserves its work area and opens the store
// on it; the program itself runs without a window and ends cleanly, or stops
// when the configuration is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "talveron.h"
#include "tlv_console.h"
#include "test_folder.h"
#include "toolbox_fixture.h"

namespace fs = std::filesystem;

namespace {

// talveron.cfg: 16 lines read by position (15 the language, 16 the console
// umlauts).
std::string configuration(const std::string& root, const std::string& language) {
    return "talveron\n" + root + "\n512\nno\nx\nno\nnotepad\n\nno\nv1\nno\nno\n12\n3\n" + language + "\nyes\n";
}

class TalveronTest : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("tlvstart");
        install_ = folder_->path() / "talveron";
        fs::create_directories(install_ / "proj1");
    }
    void TearDown() override {
        TLV::SHUTDOWN();
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    // A project proj1 with the given memory value, made the current folder.
    void project(const std::string& language, const std::string& memory) {
        writeContent(install_ / "talveron.cfg", configuration(install_.string(), language));
        writeContent(install_ / "proj1" / "filname",
                     "geodbs   " + (install_ / "proj1" / "database").string() + "\nmemory   " + memory + "\n");
        TestFolder::enter(install_ / "proj1");
    }

    std::unique_ptr<TestFolder> folder_;
    fs::path install_;
};

TEST_F(TalveronTest, StartUpReadsTheSettingsAndOpensTheWorkArea) {
    struct Case {
        std::string language, memory;
        int32_t languageCode;
        int64_t words;
    };
    const Case cases[] = {
        {"german", "2", 2, 1048576},          // at least 8 MB
        {"english", "100", 1, 12582912},      // whole units of 8 MB
        {"German", "20000", 2, 1310720000},   // at most 10,000 MB
    };
    for (const auto& c : cases) {
        project(c.language, c.memory);
        resetInstallSettings();
        resetFilename();
        int32_t status = -1;
        const char* argv[] = {"talveron", "isokarte"};
        TLV::STARTUP(2, argv, status);
        EXPECT_EQ(status, 0) << c.memory;
        EXPECT_EQ(INSTALL.language, c.languageCode);
        EXPECT_FALSE(INSTALL.umlautConsole);
        EXPECT_EQ(INSTALL.projectCode, "proj1");
        EXPECT_TRUE(TLVDATA.windowMode);
        EXPECT_EQ(AREA::state().areaSize, c.words) << c.memory;
        EXPECT_FALSE(MEMORYMOD::store().closed);
        EXPECT_EQ(MEMORYMOD::store().capacities.entries, 1536);
        EXPECT_EQ(AREA::state().depth, 1);
        EXPECT_EQ(FIXEDTEXT::trimRight(ERRORLOGMOD::state().programName), "TALVERON");
        std::string argument;
        TLV::GIBARG(argument, status);
        EXPECT_EQ(argument, "isokarte");
        TLV::SHUTDOWN();
        EXPECT_TRUE(MEMORYMOD::store().closed);
        EXPECT_EQ(AREA::state().areaSize, 0);
    }
    EXPECT_TRUE(screen().boxes.empty());
}

TEST_F(TalveronTest, TheProgramRunsWithoutAWindow) {
    project("english", "16");
    const std::string out = folder_->file("out.txt");
    // The test's own shell line, to collect the program's output; without
    // a display the program opens no window.
    const std::string run[] = {"/bin/sh", "-c", "unset DISPLAY; \"$0\" </dev/null >\"$1\" 2>&1", TALVERON_PROGRAM,
                               out};
    int32_t exitCode = -1;
    ASSERT_EQ(runAndWait(run, exitCode), 0);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(fileContent(out), "");

    // Without its configuration the program stops.
    fs::remove(install_ / "talveron.cfg");
    ASSERT_EQ(runAndWait(run, exitCode), 0);
    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(fileContent(out), " Message 10 in GEOREG:\n Error: File TALVERON.CFG missing\n");
}

}  // namespace
