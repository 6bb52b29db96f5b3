// The installation configuration talveron.cfg and the start-up
// registration: every line read on its own (an empty line never shifts the
// later ones), missing lines taking their defaults with a warning, paths
// keeping their case; the catalogue filname found by its exact name only,
// in the places of the start-up and nowhere else; the project code of its
// geodbs or geols line; the work-area size; the map frame of utm.cfg.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/launcher/tlvroutine.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// Each test starts with a laid-out installation under root_ and its project proj1 as the current
// folder. It then rewrites a small text file, runs the start-up routine that reads it, and checks
// the global settings and the message boxes. Those globals outlive a single read, so a loop over
// cases has to reset or overwrite whatever an earlier case could have left behind.
class Configuration : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        project("proj1");
        enter(root_ / "proj1");
    }
    // Every line ends in carriage return and line feed, so the reader has to drop the carriage
    // return before it compares a word such as "no". An empty list writes an empty file, which is
    // not the same as a missing one.
    void config(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        writeContent(root_ / "talveron.cfg", text);
    }
    // Puts the globals into a known state before reading, so that a value seen afterwards comes
    // from this file or from a default, not from the previous case.
    int32_t read() {
        resetLauncherData();
        resetInstallSettings();
        REQUESTS.charHeight = 12;
        SCREENWIN.frameMaximise = SCREENWIN.binaryGraphics = LINEFILES.binary = false;
        // Starting at -1 means that a 0 can only have been set by the call.
        int32_t status = -1;
        TLVCFG_RD(status);
        return status;
    }
};

// Each case replaces one line of a complete 16-line file and checks the setting that depends on
// it, so a failure points to a single line.
TEST_F(Configuration, EveryLineOnItsOwn) {
    struct Case {
        int line;  // 1-based line changed
        std::string text;
        // Called after the read, because it looks at the globals as they stand then.
        std::function<bool()> holds;
        const char* what;
    };
    const std::string root = root_.string();
    const Case cases[] = {
        // The root is the folder of the configuration, whatever line 2 names.
        {2, "L:/Models/Root  the comment", [root] { return INSTALL.rootFolder == root + "/"; }, "a drive path"},
        {2, "4models", [root] { return INSTALL.rootFolder == root + "/"; }, "no path"},
        {2, "/", [root] { return INSTALL.rootFolder == root + "/"; }, "the file system's root"},
        {3, "", [] { return TLVCONFIG.newProjectMemoryMB == 512 && TLVCONFIG.switch4; }, "an empty line 3 shifts nothing"},
        {3, "256, comment", [] { return TLVCONFIG.newProjectMemoryMB == 256; }, "a free item"},
        {4, "  YES please", [] { return TLVCONFIG.switch4; }, "yes test"},
        {6, "no", [] { return !TLVCONFIG.switch6; }, "no"},
        {7, "/opt/My Editor/ed  -- comment", [] { return TLVCONFIG.editor == "/opt/My Editor/ed"; }, "editor"},
        {10, "a3  ", [] { return TLVCONFIG.projectFormat == "a3"; }, "format code"},
        {11, "yes", [] { return LINEFILES.binary && SCREENWIN.binaryGraphics; }, "binary graphics"},
        {12, "YES", [] { return SCREENWIN.frameMaximise; }, "maximise"},
        {12, "yes please", [] { return SCREENWIN.frameMaximise; }, "maximise, cut at a blank"},
        {12, "yesno", [] { return !SCREENWIN.frameMaximise; }, "exactly yes"},
        {13, "4", [] { return REQUESTS.charHeight == 6; }, "height 4 gives 6"},
        {13, "15", [] { return REQUESTS.charHeight == 20; }, "height 15 gives 20"},
        {13, "16", [] { return REQUESTS.charHeight == 16; }, "height 16 stays"},
        {13, "large", [] { return REQUESTS.charHeight == 20; }, "a word gives 20"},
        {14, "2", [] { return TLVCONFIG.systemCode == 2 && INSTALL.pathSeparator == '/'; }, "system code 2"},
        {15, "German", [] { return INSTALL.language == 2; }, "German"},
        {15, "", [] { return INSTALL.language == 1; }, "an empty line: English"},
        {16, "no", [] { return !INSTALL.umlautConsole; }, "console umlauts off"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = {"talveron", root, "128", "yes", "x", "yes", "notepad", "",
                                          "yes", "",      "no", "no",  "12", "3", "english", "yes"};
        // Case lines count from 1, the vector from 0.
        lines[static_cast<size_t>(c.line - 1)] = c.text;
        config(lines);
        EXPECT_EQ(read(), 0) << c.what;
        EXPECT_TRUE(c.holds()) << c.what;
        EXPECT_EQ(TLVCONFIG.linesRead, 16);
    }
    // The boxes are not cleared between the cases, so this covers all of them: odd values such as
    // "4models" or "large" are replaced without a message.
    EXPECT_TRUE(screen().boxes.empty());
}

// Cuts a complete file to its first lines. A short file is no failure: the status stays 0 even for
// an empty one, and one box tells how many lines were found.
TEST_F(Configuration, MissingLinesTakeTheirDefaultsAndAreReported) {
    struct Case {
        size_t lines;
        bool umlauts;
        int32_t language;
    };
    // Line 16 missing: the console umlauts from line 15 (on unless it says
    // "ascii"); fewer lines keep every default.
    const Case cases[] = {{15, true, 1}, {3, true, 1}, {0, true, 1}};
    for (const auto& c : cases) {
        std::vector<std::string> lines = {"talveron", root_.string(), "128", "yes", "x", "yes", "notepad", "",
                                          "yes", "a3", "yes", "yes", "8", "3", "english", "no"};
        lines.resize(c.lines);
        config(lines);
        // Needed for the count below, which expects exactly one box for this case.
        screen().boxes.clear();
        EXPECT_EQ(read(), 0);
        EXPECT_EQ(TLVCONFIG.linesRead, static_cast<int32_t>(c.lines));
        EXPECT_EQ(INSTALL.umlautConsole, c.umlauts);
        EXPECT_EQ(INSTALL.language, c.language);
        ASSERT_EQ(screen().boxes.size(), 1u) << c.lines;
        EXPECT_TRUE(boxShown("Warning: talveron.cfg holds only"));
        EXPECT_TRUE(boxShown(" " + std::to_string(c.lines) + " of its 16 lines"));
        if (c.lines < 13) {
            EXPECT_EQ(REQUESTS.charHeight, 12);
            EXPECT_EQ(TLVCONFIG.systemCode, 2);
            EXPECT_EQ(TLVCONFIG.newProjectMemoryMB, c.lines >= 3 ? 128 : 512);
        }
    }
    config({"talveron", root_.string(), "128", "yes", "x", "yes", "", "", "yes", "", "no", "no", "12", "3",
            "german ascii"});
    read();
    EXPECT_FALSE(INSTALL.umlautConsole);
}

// The flag follows the presence of the file in the database folder; the dummy content shows that
// the grid itself is not checked here.
TEST_F(Configuration, TheNtv2GridFile) {
    EXPECT_EQ(read(), 0);
    EXPECT_FALSE(TLVCONFIG.ntv2Grid);
    fs::create_directories(root_ / "database");
    writeContent(root_ / "database" / "beta2007.gsb", "grid");
    EXPECT_EQ(read(), 0);
    EXPECT_TRUE(TLVCONFIG.ntv2Grid);
}

// GEOREG makes the folder of the catalogue it found the current one, so the folder after the call
// tells which catalogue was taken.
TEST_F(Configuration, TheCatalogueIsFoundByItsExactNameInItsPlacesOnly) {
    const fs::path proj1 = root_ / "proj1";
    const fs::path deep = proj1 / "database" / "sub";
    fs::create_directories(deep);
    writeContent(root_ / "filname", "geodbs   " + (root_ / "proj2" / "database").string() + "\nmemory   32\n");
    struct Case {
        fs::path current;
        std::vector<fs::path> removed;
        std::string hint;
        std::string catalogue;  // "" none
    };
    // From the deep folder the catalogue in root_ wins over the one in proj1, which is taken only
    // once the first is removed. With both gone the search fails, unless the hint folder holds
    // one. Expected folders end in a slash, as GIBCWD gives them.
    const Case cases[] = {
        {proj1, {}, "", proj1.string() + "/"},
        {deep, {}, "", root_.string() + "/"},
        {deep, {root_ / "filname"}, "", proj1.string() + "/"},
        {root_, {}, "", root_.string() + "/"},
        {deep, {root_ / "filname", proj1 / "filname"}, "", ""},
        {deep, {root_ / "filname", proj1 / "filname"}, (root_ / "proj3").string(), (root_ / "proj3").string() + "/"},
    };
    project("proj3");
    for (const auto& c : cases) {
        // Earlier cases delete these catalogues, so both are laid anew before this case removes
        // its own.
        project("proj1");
        writeContent(root_ / "filname", "geodbs   " + (root_ / "proj2" / "database").string() + "\nmemory   32\n");
        for (const auto& r : c.removed) fs::remove(r);
        // Names that merely contain the catalogue's name are never taken.
        writeContent(c.current / "old_filname", "geodbs /x/talveron/wrong/db\n");
        writeContent(c.current / "filname.bak", "geodbs /x/talveron/wrong/db\n");
        enter(c.current);
        resetLauncherData();
        // Set after the reset, so that the reset cannot undo it.
        LAUNCH.hintFolder = c.hint;
        int32_t status = -1;
        GEOREG(status);
        std::string folder;
        TLV::GIBCWD(folder);
        if (c.catalogue.empty()) {
            EXPECT_EQ(status, 1) << c.current;
            EXPECT_TRUE(boxShown("Dataset filname was not found in the current folder"));
        } else {
            EXPECT_EQ(status, 0) << c.current;
            EXPECT_EQ(folder, c.catalogue) << c.current;
        }
    }
}

TEST_F(Configuration, ProjectCodeAndWorkAreaFromTheCatalogue) {
    const std::string inst = root_.string();
    struct Case {
        std::string lines;
        const char* code;
        int32_t memory;
    };
    // The code is the folder two levels above the end of a geols file path, or one above the
    // database folder of geodbs. It keeps its case and is cut to 8 characters: "averylongname"
    // gives "averylon". The memory is held between 8 and 10000, so 2 gives 8 and 20000 gives
    // 10000; a word or a missing key also gives 8.
    const Case cases[] = {
        {"geodbs   " + inst + "/Proj1/database\nmemory   20000\n", "Proj1", 10000},
        {"geodbs   " + inst + "/averylongname/database\nmemory   2\n", "averylon", 8},
        {"caterr   dummy\ngeols    " + inst + "/wells4/tmp/ls.txt\nmemory   100\n", "wells4", 100},
        {"geodbs   /opt/senvik/proj2/db\nmemory   64\n", "proj2", 64},
        {"geodbs   /opt/none/proj2/db path(" + inst + "/x/y)\nmemory   abc\n", "", 8},
        {"geodbs   " + inst + "/p1/db\n", "p1", 8},
    };
    for (const auto& c : cases) {
        writeContent(root_ / "proj1" / "filname", c.lines);
        enter(root_ / "proj1");
        // Without this the fifth case, which expects an empty code, could see the "proj2" of the
        // fourth.
        resetInstallSettings();
        // Cleared for each case, so the check after the loop sees the boxes of the last one only,
        // the catalogue without a memory line.
        screen().boxes.clear();
        int32_t status = -1;
        GEOREG(status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(INSTALL.projectCode, c.code) << c.lines;
        EXPECT_EQ(INSTALL.memoryMB, c.memory) << c.lines;
        EXPECT_EQ(INSTALL.versionLabel, "2023/64Bit");
        EXPECT_EQ(INSTALL.pathSeparator, '/');
    }
    // The missing memory key was reported.
    EXPECT_TRUE(boxShown("Error:"));
}

TEST_F(Configuration, WithoutTalveronCfgStartUpFailsWithoutWaiting) {
    fs::remove(root_ / "talveron.cfg");
    console_.feed("");
    int32_t status = -1;
    GEOREG(status);
    EXPECT_EQ(status, 1);
    // The whole output is compared, so the order of the two places counts too: the current folder
    // first, then root_.
    EXPECT_EQ(console_.output(), " Message 10 in GEOREG:\n Error: File TALVERON.CFG missing\n  Looked for: " +
                                     (fs::current_path() / "talveron.cfg").string() + "\n              " +
                                     (root_ / "talveron.cfg").string() +
                                     "\n  make example-install lays one in ~/talveron (or in $TALVERON_ROOT).\n");
}

TEST_F(Configuration, TheMapFrameOfUtmCfg) {
    struct Case {
        std::string text;
        bool grid;
        bool on;
        const char* name;
        int32_t count, colour;
    };
    // The frame is on only with the grid present, "yes" or "j", and a utm32 or utm33 frame. Count
    // 12 is cut to 8 and "x" gives 7; colour 0 is raised to 1 and 95 cut to 91. With "no" the
    // count 6 is ignored and stays 7, while the unaccepted gk4 still lets the 6 through.
    const Case cases[] = {
        {"activate yes\ncooframe utm32\ncoocount 12\ncoocolor 0\n", true, true, "utm32", 8, 1},
        {"activate j\ncooframe utm33\ncoocount x\ncoocolor 95\n", true, true, "utm33", 7, 91},
        {"activate yes\ncooframe utm32\n", false, false, "utm32", 7, 7},
        {"activate no\ncooframe utm32\ncoocount 6\n", true, false, "", 7, 7},
        {"activate yes\ncooframe gk4\ncoocount 6\n", true, false, "", 6, 7},
        {"", true, false, "", 7, 7},
    };
    for (const auto& c : cases) {
        const fs::path file = root_ / "proj1" / "isoline" / "utm.cfg";
        if (c.text.empty()) {
            fs::remove(file);
        } else {
            writeContent(file, c.text);
        }
        // Set directly, so no grid file is needed.
        TLVCONFIG.ntv2Grid = c.grid;
        // Nothing here resets PLOT between cases, so the call itself must restore the defaults:
        // the third case expects colour 7 right after the second left 91.
        readMapFrame();
        EXPECT_EQ(PLOT.mapFrameOn, c.on) << c.text;
        EXPECT_EQ(PLOT.mapFrameName, c.name) << c.text;
        EXPECT_EQ(PLOT.mapFrameCount, c.count) << c.text;
        EXPECT_EQ(PLOT.mapFrameColour, c.colour) << c.text;
    }
    // A catalogue without geosav leaves the defaults, without a message.
    writeContent(root_ / "proj1" / "filname", "geodbs   " + root_.string() + "/proj1/database\n");
    screen().boxes.clear();
    readMapFrame();
    EXPECT_FALSE(PLOT.mapFrameOn);
    EXPECT_TRUE(screen().boxes.empty());
}

}  // namespace
