// The tool box's start-up and end: in an installation folder with its
// talveron.cfg and a project with its filname table, the program reads the
// configuration and the table and reserves its work area (the store opens
// with each pass of the main loop); the program itself runs without a
// window and ends cleanly, stops when the configuration or the catalogue is
// missing, and ends a command-line run with its tool's result as exit code,
// without a display in the headless window.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolbox/launcher/talveron.h"
#include "toolbox/base/tlv_console.h"
#include "tests/support/test_folder.h"
#include "tests/support/toolbox_fixture.h"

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
        EXPECT_TRUE(MEMORYMOD::store().closed);
        EXPECT_EQ(MEMORYMOD::store().capacities.entries, 1536);
        EXPECT_EQ(AREA::state().depth, 0);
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

    // Without its configuration the program stops; nothing waits for
    // Enter.
    fs::remove(install_ / "talveron.cfg");
    ASSERT_EQ(runAndWait(run, exitCode), 0);
    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(fileContent(out), " Message 10 in GEOREG:\n Error: File TALVERON.CFG missing\n");
}

TEST_F(TalveronTest, WithoutACatalogueTheProgramStops) {
    project("english", "64");
    fs::remove(install_ / "proj1" / "filname");
    const std::string out = folder_->file("out.txt");
    const std::string run[] = {"/bin/sh", "-c", "unset DISPLAY; \"$0\" </dev/null >\"$1\" 2>&1", TALVERON_PROGRAM,
                               out};
    int32_t exitCode = -1;
    ASSERT_EQ(runAndWait(run, exitCode), 0);
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(fileContent(out).find("Dataset filname was not found in the current folder"), std::string::npos)
        << fileContent(out);
}

TEST_F(TalveronTest, ACommandLineRunEndsWithItsToolsResult) {
    project("english", "64");
    const std::string out = folder_->file("out.txt");
    struct Case {
        std::vector<std::string> arguments;
        int32_t exitCode;
        const char* said;  // a part of the output ("" for none)
    };
    const Case cases[] = {
        // Every tool started by name is built now (the one that is not is
        // main_loop_test's, with exit code 2): Tlcompar on two files
        // outside any project refuses them with its message, exit code 1.
        {{"TLCOMPAR", "/x/lines.lin", "/x/other.lin"}, 1, "The comparison project cannot be found from the path:"},
        // A tool name alone starts no run.
        {{"Tlvarea"}, 0, ""},
        // A name of no tool, alone or with a file: said, and the program
        // ends before its window with its status for a tool that cannot run.
        {{"nosuchtool"}, 2, "Error: No tool of the tool box is named Nosuchtool."},
        {{"Nosuchtool", "/x/lines.lin"}, 2, "Error: No tool of the tool box is named Nosuchtool."},
        // Neither a tool nor a file to open.
        {{"/x/notes.txt"}, 0, ""},
        // A tool of this program whose file cannot be read.
        {{"Tlvwator", "/nowhere/result/wlist"}, 1, "I/O-error during read:"},
        {{"Tlvarea", "/x/lines.lin"}, 1, "I/O-error during read:"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> run = {"/bin/sh", "-c", "unset DISPLAY; \"$0\" \"$@\" </dev/null >\"" + out + "\" 2>&1",
                                        TALVERON_PROGRAM};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        int32_t exitCode = -1;
        ASSERT_EQ(runAndWait(run, exitCode), 0);
        EXPECT_EQ(exitCode, c.exitCode) << c.arguments[0] << ": " << fileContent(out);
        const std::string said = fileContent(out);
        if (*c.said == '\0') {
            EXPECT_EQ(said, "") << c.arguments[0];
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        // A tool that failed shows its traceback; one that is not there does not.
        if (c.exitCode > 0) {
            EXPECT_EQ(said.find("Traceback") != std::string::npos, c.exitCode == 1) << said;
        }
    }
}

}  // namespace
