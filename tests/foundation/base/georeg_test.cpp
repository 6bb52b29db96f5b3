// Start-up settings from the logical-name table and talveron.cfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/catertxt.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

// An installation folder "talveron" with the project folder "wells4" as the
// current folder, which holds the logical-name table.
class Georeg : public ::testing::Test {
  protected:
    // Entering the project folder comes first because the tests write their files below it and
    // into its parent, and GEOREG works from the current folder. INSTALL is shared by all tests,
    // so its settings are cleared before and after each one.
    void SetUp() override {
        TestFolder::enter(project_);
        resetInstallSettings();
        ERRORLOGMOD::reset();
    }
    void TearDown() override {
        resetInstallSettings();
        UNITS::reset();
    }
    // Binary mode keeps the CR LF as written on any platform, so the readers have to drop the CR
    // themselves. Opening the file empties it, which lets a loop replace the table or
    // configuration of the case before.
    static void writeLines(const fs::path& file, const std::vector<std::string>& lines) {
        std::ofstream out(file, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    void filname(const std::vector<std::string>& lines) { writeLines(project_ / "filname", lines); }
    // talveron.cfg with the given lines 1, 2, ...
    void config(const std::vector<std::string>& lines) { writeLines(install_ / "talveron.cfg", lines); }
    static std::vector<std::string> fullConfig() {
        return {"first",  "/models/root extra",
                "3",      "4",
                "5",      "6",
                "7",      "8",
                "yes",    "10",
                "YES  ",  "12",
                "13",     "3",
                "German", "yes"};
    }
    // Only the text of the path matters here, as the folder is not created. The part after the
    // installation folder, wells4, is what GEOREG takes as project code.
    std::string database() const { return (project_ / "database").string(); }

    // Members are initialised in the order of their declaration: base_ has to stand before
    // install_, and install_ before project_, since each path is built from the one above it.
    TestFolder base_{"georeg"};
    const fs::path install_ = base_.path() / "talveron";
    const fs::path project_ = install_ / "wells4";
    ConsoleCapture console_;
};

// Three values change on their way in: the root folder is cut at the blank and gets a closing
// slash, German becomes 2, and the 20000 of the table is limited to 16000.
TEST_F(Georeg, FillsEveryFieldFromTheFiles) {
    filname({"geodbs " + database(), "memory 20000"});
    config(fullConfig());
    GEOREG();
    EXPECT_EQ(INSTALL.pathSeparator, '/');
    EXPECT_EQ(INSTALL.projectCode, "wells4");
    EXPECT_EQ(INSTALL.rootFolder, "/models/root/");
    EXPECT_TRUE(INSTALL.largeScreen);
    EXPECT_TRUE(INSTALL.binaryArrayFiles);
    EXPECT_EQ(INSTALL.platformCode, 3);
    EXPECT_EQ(INSTALL.language, 2);
    EXPECT_TRUE(INSTALL.umlautConsole);
    EXPECT_EQ(INSTALL.memoryMB, 16000);
    EXPECT_EQ(INSTALL.versionLabel, "2023/64Bit");
}

TEST_F(Georeg, ProjectCodeFromTheGeodbsLine) {
    const std::string inst = install_.string();
    struct Case {
        std::vector<std::string> lines;
        const char* code;
    };
    // The code is the folder after talveron in the geodbs value, found without regard to case,
    // returned in small letters and cut to eight characters, so abcdefghijk gives abcdefgh. A
    // folder senvik counts like talveron, the path( option does not take part, and with no folder
    // after the name the code stays empty.
    const Case cases[] = {
        {{"geodbs " + inst + "/wells4/database path(" + inst + "/other/x)"}, "wells4"},
        {{"GEODBS " + fs::path(inst).parent_path().string() + "/TALVERON/WELLS4/DB"}, "wells4"},
        {{"geodbs " + inst + "/abcdefghijk/db"}, "abcdefgh"},
        {{"geodbs /opt/senvik/proj2/db"}, "proj2"},
        {{"geodbs /opt/none/proj2/db"}, ""},
        {{"geodbs " + inst + "/wells4/db", "other line"}, "wells4"},
        {{"geodbs /x/talveron/wells4/db", "other line"}, "wells4"},
        {{"geodbs /x/talveron", "other line"}, ""},
    };
    config(fullConfig());
    for (const auto& c : cases) {
        std::vector<std::string> lines = c.lines;
        // The memory key goes last, so that finding 64 also proves that the search passes over
        // "other line".
        lines.push_back("memory 64");
        filname(lines);
        // Two cases expect an empty code right after one that filled it; without the reset an old
        // code could remain.
        resetInstallSettings();
        GEOREG();
        EXPECT_EQ(INSTALL.projectCode, c.code) << c.lines[0];
        EXPECT_EQ(INSTALL.memoryMB, 64);
    }
}

TEST_F(Georeg, ConfigurationLineVariants) {
    struct Case {
        std::vector<std::pair<int, std::string>>
            changes;  // line number, text ("\x01" drops it and all after)
        // Holds the number 1 for English or 2 for German, not a letter.
        char language;
        bool umlaut;
        const char* root;
        bool largeScreen;
        int platform;
    };
    const Case cases[] = {
        {{{15, "german ascii"}, {16, "\x01"}}, 2, false, "/models/root/", true, 3},
        {{{15, "german"}, {16, "\x01"}}, 2, true, "/models/root/", true, 3},
        {{{15, "english"}, {16, "no"}}, 1, false, "/models/root/", true, 3},
        {{{15, ""}}, 1, true, "/models/root/", true, 3},
        {{{2, "4models"}, {9, " yes"}, {14, "abc"}}, 2, true, "/", false, 2},
        {{{2, "L:/models/ x"}}, 2, true, "/models/", true, 3},
        {{{2, "$home"}}, 2, true, "$home/", true, 3},
        {{{3, "\x01"}}, 1, true, "/models/root/", false, 2},
    };
    filname({"geodbs " + database(), "memory 100"});
    for (const auto& c : cases) {
        std::vector<std::string> lines = fullConfig();
        for (const auto& [number, text] : c.changes) {
            if (text == "\x01") {
                lines.resize(number - 1);
                break;
            }
            lines[number - 1] = text;
        }
        config(lines);
        resetInstallSettings();
        GEOREG();
        // The language line names the failing case; the size is tested first because the shortest
        // file has no index 14.
        SCOPED_TRACE(lines.size() >= 15 ? lines[14] : "short file");
        EXPECT_EQ(INSTALL.language, c.language);
        EXPECT_EQ(INSTALL.umlautConsole, c.umlaut);
        EXPECT_EQ(INSTALL.rootFolder, c.root);
        EXPECT_EQ(INSTALL.largeScreen, c.largeScreen);
        EXPECT_EQ(INSTALL.platformCode, c.platform);
    }
}

TEST_F(Georeg, WorkAreaSizeIsKeptInRange) {
    config(fullConfig());
    struct Case {
        const char* value;
        int megabytes;
    };
    // Sizes are held between 8 and 16000: 4 is raised, 20000 lowered, 512 kept, and text that is
    // no number ends at the lower limit.
    for (const Case& c : {Case{"4", 8}, Case{"20000", 16000}, Case{"abc", 8}, Case{"512", 512}}) {
        filname({"geodbs " + database(), std::string("memory ") + c.value});
        resetInstallSettings();
        GEOREG();
        EXPECT_EQ(INSTALL.memoryMB, c.megabytes) << c.value;
    }
}

TEST_F(Georeg, MissingMemoryKeyGivesTheSmallestSize) {
    bool found = false;
    catalogSectionLines(true, "FILNAM", found);
    // Without the catalog section the test counts as skipped, not as passed.
    if (!found) GTEST_SKIP() << "catalog section FILNAM is not in the catalog yet";
    config(fullConfig());
    filname({"geodbs " + database()});
    GEOREG();
    EXPECT_EQ(INSTALL.memoryMB, 8);
}

// No talveron.cfg has been written at this point, so the first run ends although its table is
// complete. EXPECT_EXIT runs the statement in a child process, hence neither the exit nor the fed
// Enter reaches this one.
TEST_F(Georeg, MissingFilesEndTheRun) {
    filname({"geodbs " + database(), "memory 64"});
    EXPECT_EXIT(
        {
            console_.feed("\n");
            GEOREG();
        },
        ::testing::ExitedWithCode(1), "");
    // Without any logical-name table the run ends as well, and says which
    // table it looked for and where, in the configured language.
    fs::remove(project_ / "filname");
    for (const bool english : {true, false}) {
        std::vector<std::string> lines = fullConfig();
        lines[14] = english ? "english" : "german";
        config(lines);
        const std::string folder = project_.string();
        const std::string expected =
            english ? "Error: Dataset filname was not found in the current folder.*\n.*  " + folder +
                          " .*\n.*  or in the installation folder."
                    : "Error: Datei filname wurde weder im aktuellen Verzeichnis.*\n.*  " + folder +
                          " .*\n.*  noch im Installationsverzeichnis gefunden.";
        // The pattern is matched against standard error only, while the fixture captures the
        // console, so the child sends its console there. The empty input lets a pause meet the end
        // of input instead of waiting.
        EXPECT_EXIT(
            {
                std::istringstream in("");
                std::ostream err(std::cerr.rdbuf());
                CONSOLE::redirect(&in, &err);
                GEOREG();
            },
            ::testing::ExitedWithCode(1), "Message    2 in FILNAM  :\n.*" + expected);
    }
}

// The installation's table is the installation folder's own: started there,
// the engine takes it (and the project it names); a project below the
// installation without a table of its own is refused at its start, naming
// the table missing in its folder and the installation's, in the configured
// language; so is a folder below a project.
TEST_F(Georeg, OnlyTheInstallationFolderRunsOnTheInstallationsTable) {
    config(fullConfig());
    // Only the installation gets a table; project_ stays without one, which the refusals below
    // depend on.
    writeLines(install_ / "filname", {"geodbs " + install_.string() + "/wells4/database", "memory 64"});
    TestFolder::enter(install_);
    GEOREG();
    EXPECT_EQ(INSTALL.projectCode, "wells4");
    const fs::path below = project_ / "result";
    fs::create_directories(below);
    for (const fs::path& folder : {project_, below}) {
        for (const bool english : {true, false}) {
            SCOPED_TRACE(folder.string() + (english ? " english" : " german"));
            std::vector<std::string> lines = fullConfig();
            lines[14] = english ? "english" : "german";
            config(lines);
            TestFolder::enter(folder);
            // The run in the installation folder has filled the settings, and they must not carry
            // over into the start that is to be refused.
            resetInstallSettings();
            // Each table by the end of its path (a message shows 64
            // characters).
            const auto end = [](const fs::path& table) {
                const std::string path = table.string();
                // A path of 52 characters is cut from index 12; one of 40 or fewer is taken whole,
                // as the subtraction would wrap around below zero.
                return path.substr(path.size() > 40 ? path.size() - 40 : 0);
            };
            // In the German text f.*r leaves open how the umlaut is written, whether as one byte,
            // as two or as ue.
            const std::string expected =
                english ? "Error: The folder has no catalogue filname of its own:.*\n.*" + end(folder / "filname") +
                              ".*\n.*The installation's catalogue belongs to the installation's.*\n.*folder and "
                              "is not taken for it:.*\n.*" +
                              end(install_ / "filname")
                        : "Error: Der Ordner hat keinen eigenen Katalog filname:.*\n.*" + end(folder / "filname") +
                              ".*\n.*Katalog der Installation.*\n.*wird f.*r diesen nicht genommen:.*\n.*" +
                              end(install_ / "filname");
            // Message 3 tells this case from message 2 above, where neither folder has a table.
            EXPECT_EXIT(
                {
                    std::istringstream in("");
                    std::ostream err(std::cerr.rdbuf());
                    CONSOLE::redirect(&in, &err);
                    GEOREG();
                },
                ::testing::ExitedWithCode(1), "Message    3 in FILNAM  :\n.*" + expected);
        }
    }
}

}  // namespace
