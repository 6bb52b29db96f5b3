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

// A dBase table of one numeric field and one record, as a reader of
// tables takes it.
std::string tableBytes() {
    std::string table(65, '\0');
    table[0] = 0x03;
    table[1] = 121;
    table[2] = 1;
    table[3] = 1;
    table[4] = 1;
    table[8] = 65;
    table[10] = 11;
    table[32] = 'X';
    table[43] = 'N';
    table[48] = 10;
    table[64] = 0x0D;
    table += "          1\x1A";
    return table;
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
    // The message, where the file was looked for (the project's folder,
    // then the installation's) and how an installation gets one.
    EXPECT_EQ(fileContent(out), " Message 10 in GEOREG:\n Error: File TALVERON.CFG missing\n  Looked for: " +
                                    (fs::current_path() / "talveron.cfg").string() + "\n              " +
                                    (install_ / "talveron.cfg").string() +
                                    "\n  make example-install lays one in ~/talveron (or in $TALVERON_ROOT).\n");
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
    // Files outside the installation, and one that no read can take (the
    // process's own memory at address 0).
    const fs::path x = folder_->path() / "x";
    fs::create_directories(x / "maps");
    writeContent(x / "lines.lin", "    2   1 0.00000E+00   1   0   0\n 0 0\n 1 1\n");
    writeContent(x / "other.lin", "    2   1 0.00000E+00   1   0   0\n 0 0\n 1 1\n");
    writeContent(x / "notes.txt", "notes\n");
    writeContent(x / "sheets.dbf", tableBytes());
    const std::string lines = (x / "lines.lin").string(), table = (x / "sheets.dbf").string();
    struct Case {
        std::vector<std::string> arguments;
        int32_t exitCode;
        std::vector<std::string> said;  // lines of the output, in their order (none: no output)
        bool traceback;                 // a tool ran and failed
    };
    const std::string missing = "Error: The file named on the command line does not exist:";
    const Case cases[] = {
        // Every tool started by name is built now (the one that is not is
        // main_loop_test's, with exit code 2): Tlcompar on two files
        // outside any project refuses them with its message, exit code 1.
        {{"TLCOMPAR", lines, (x / "other.lin").string()}, 1,
         {"The comparison project cannot be found from the path:"}, true},
        // A tool name alone without a display: it needs its file or the
        // window; a tool of the main loop the window.
        {{"Tlvarea"}, 1, {"Error: The tool needs a file or a window; without a display it runs", "Tlvarea"}, false},
        {{"Geoisol"}, 1, {"Error: The tool works in the window, which needs a display:", "Geoisol"}, false},
        // A name of no tool (and of no file here), alone or with a file:
        // said as it was typed, and the program ends before its window
        // with its status for a tool that cannot run.
        {{"nosuchtool"}, 2, {"Error: No tool of the tool box and no file here is named", "   nosuchtool\n"}, false},
        {{"Nosuchtool", lines}, 2, {"Error: No tool of the tool box and no file here is named", "   Nosuchtool\n"},
         false},
        // Neither a tool nor a file to open, without a window to open.
        {{(x / "notes.txt").string()}, 1,
         {"Error: Without a display the tool box opens alone only a graphic", (x / "notes.txt").string()}, false},
        // Files of the command line that the tool cannot read: refused
        // before the tool starts, naming the file and why; nothing failed
        // inside, so no traceback.
        {{"Tlvwator", "/nowhere/result/wlist"}, 1, {missing, "/nowhere/result/wlist"}, false},
        {{"Tlvarea", (x / "none.lin").string()}, 1, {missing, (x / "none.lin").string()}, false},
        {{(x / "none.lin").string()}, 1, {missing, (x / "none.lin").string()}, false},
        {{"Tlvclip", lines, (x / "none.lin").string()}, 1, {missing, (x / "none.lin").string()}, false},
        {{"Tlvarea", (x / "maps").string()}, 1,
         {"Error: The file named on the command line is a folder:", (x / "maps").string()}, false},
        {{"Tlvspool", "/proc/self/mem"}, 1,
         {"Error: The file named on the command line cannot be read:", "/proc/self/mem", "Input/output error"},
         false},
        // A tool of graphic or walk files given a dBase table: said, naming
        // the table, before the tool reads anything.
        {{"Tlvpoint", table}, 1,
         {"Error: The file named on the command line is a dBase table,", table}, false},
        {{"Tlvclip", table, lines}, 1,
         {"Error: The file named on the command line is a dBase table,", table}, false},
        {{"Tlvclip", lines, table}, 1,
         {"Error: The file named on the command line is a dBase table,", table}, false},
        // Output types of which a word names none: said, nothing written.
        {{"Tlvgangp", table, "eps pdf"}, 1,
         {"Error: A word of the output types names none of them", "   pdf\n"}, true},
        {{"Tlvgangp", table, "pdf"}, 1,
         {"Error: A word of the output types names none of them", "   pdf\n"}, true},
        // A tool of tables given a file that is none: the dBase layer says
        // what it found, before the tool asks anything.
        {{"Ztopara", lines}, 1, {"Error: The opened file is not a dBase-III/IV-file:", lines}, false},
        // A tool of this program whose file cannot be used.
        {{"Tlvarea", (x / "notes.txt").string()}, 1, {"I/O-error during read:"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        std::vector<std::string> run = {"/bin/sh", "-c", "unset DISPLAY; \"$0\" \"$@\" </dev/null >\"" + out + "\" 2>&1",
                                        TALVERON_PROGRAM};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        int32_t exitCode = -1;
        ASSERT_EQ(runAndWait(run, exitCode), 0);
        const std::string said = fileContent(out);
        EXPECT_EQ(exitCode, c.exitCode) << said;
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        }
        size_t at = 0;
        for (const std::string& line : c.said) {
            at = said.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << said;
        }
        EXPECT_EQ(said.find("Traceback") != std::string::npos, c.traceback) << said;
    }
}

// A name without a folder is a file of the current folder when one is
// there by that name and no tool has it: the file opens as a path does,
// and only a name that is neither names no tool, said as it was typed (not
// cut to ten characters, not capitalised).
TEST_F(TalveronTest, ANameWithoutAFolderIsTheFileOfTheCurrentFolderOfThatName) {
    project("english", "64");
    const fs::path here = install_ / "proj1";
    // The catalogue of the folders the viewer looks into.
    writeContent(here / "filname", "geodbs   " + (here / "database").string() + "\ngeoout   " +
                                       (here / "result").string() + "\ngeosav   " + (here / "save").string() +
                                       "\ngeotmp   " + (here / "tmp").string() + "\nmemory   64\n");
    for (const char* sub : {"database", "result", "save", "tmp"}) fs::create_directories(here / sub);
    // A line graphics file: its frame, then one line.
    const std::string lines = "    5   1 -1.00000E+38   0   0   0      i\n      0.00000       0.00000\n"
                              "    100.00000       0.00000\n    100.00000     100.00000\n"
                              "      0.00000     100.00000\n      0.00000       0.00000\n"
                              "    2   1  1.00000E+00   4   1   0\n     10.00000      10.00000\n"
                              "     90.00000      90.00000\n";
    writeContent(here / "plan.lin", lines);
    writeContent(here / "my plan.lin", lines);
    writeContent(here / "protokol.txt", "protocol\n");
    // A dBase table of the measured-values tool.
    writeContent(here / "survey.dbf", tableBytes());
    fs::create_directories(here / "isoline");
    struct Case {
        std::vector<std::string> arguments;
        int32_t exitCode;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {{"plan.lin"}, 3, {"Cancelled at: plan.lin (the window has no display)"}},
        // Split by the shell at its blank, rejoined.
        {{"my", "plan.lin"}, 3, {"Cancelled at: my plan.lin (the window has no display)"}},
        {{"survey.dbf"}, 1, {"Error: The tool works in the window, which needs a display:", "Orvantie"}},
        {{"protokol.txt"}, 1, {"Error: Without a display the tool box opens alone only a graphic", "   protokol.txt\n"}},
        {{"isoline"}, 1, {"Error: Without a display the tool box opens alone only a graphic", "   isoline\n"}},
        {{"Tlvview", "plan.lin"}, 3, {"Cancelled at: plan.lin (the window has no display)"}},
        {{"nosuch.lin"}, 2, {"Error: No tool of the tool box and no file here is named", "   nosuch.lin\n"}},
        {{"averyverylongname.txt"}, 2,
         {"Error: No tool of the tool box and no file here is named", "   averyverylongname.txt\n"}},
    };
    const std::string out = folder_->file("out.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        std::vector<std::string> run = {"/bin/sh", "-c",
                                        "unset DISPLAY; cd \"$1\" && shift && \"$0\" \"$@\" </dev/null >\"" + out + "\" 2>&1",
                                        TALVERON_PROGRAM, here.string()};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        int32_t exitCode = -1;
        ASSERT_EQ(runAndWait(run, exitCode), 0);
        const std::string said = fileContent(out);
        EXPECT_EQ(exitCode, c.exitCode) << said;
        size_t at = 0;
        for (const std::string& line : c.said) {
            at = said.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << said;
        }
        EXPECT_EQ(said.find("Traceback"), std::string::npos) << said;
    }
}

}  // namespace
