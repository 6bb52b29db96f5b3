// Logical file names of the tool box: the project folder found upwards from
// the current folder, the lookups in its filname table with their items and
// faults, the shared database folder, free units, rename and outside
// programs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/support/test_folder.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/toolbox_fixture.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("tlvfiles");
    }
    void TearDown() override {
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    // Makes the folder (below the test's folder) the current folder and
    // forgets the project folder found before.
    void enter(const fs::path& below) {
        TestFolder::enter(folder_->path() / below);
        TLV::resetFiles();
        resetFilename();
    }
    std::string root() const { return folder_->path().string(); }

    std::unique_ptr<TestFolder> folder_;
};

TEST_F(FilesTest, ProjectFolderIsTheNearestFolderWithATable) {
    writeContent(folder_->path() / "filname", "geodbs /x\n");
    fs::create_directories(folder_->path() / "a" / "b");
    writeContent(folder_->path() / "a" / "filname", "geodbs /a\n");
    std::string folder;
    enter("a/b");
    TLV::GIBCWD(folder);
    EXPECT_EQ(folder, root() + "/a/");
    // Kept: a change of the current folder does not move it.
    fs::current_path(folder_->path());
    TLV::GIBCWD(folder);
    EXPECT_EQ(folder, root() + "/a/");
    fs::remove(folder_->path() / "a" / "filname");
    enter("a/b");
    TLV::GIBCWD(folder);
    EXPECT_EQ(folder, root() + "/");
    fs::remove(folder_->path() / "filname");
    enter("a/b");
    TLV::GIBCWD(folder);
    EXPECT_EQ(folder, root() + "/a/b/");  // none anywhere: the current folder
}

TEST_F(FilesTest, LookupsAsATableOfCases) {
    struct Case {
        std::string table;  // the content of filname
        std::string key;
        std::string value;  // "keep" when the value stays as it was
        int32_t sp, blk;
        int32_t message;  // FILNAM number, 0 none
    };
    const std::vector<Case> cases = {
        {"geoout   /p/result sp(1)\ngeosav   /p/save/\n", "geoout", "/p", 1, 0, 0},
        {"geoout   /p/result sp(1)\ngeosav   /p/save/\n", "geosav", "/p", 0, 0, 0},
        // The first line of a key wins; lines after it are never read.
        {"geodbs /a\ngeodbs /b\n  indented\n", "geodbs", "/a", 0, 0, 0},
        // Keys without regard to case; values keep theirs.
        {"GEODBS   /Proj/Database\n", "geodbs", "/Proj/Database", 0, 0, 0},
        {"geotmp   /tmp/w blk(19) sp(12)\n", "geotmp", "/tmp/w", 12, 19, 0},
        {"memory   512\n", "memory", "512", 0, 0, 0},
        // An empty line before the key ends the search; an indented one is
        // an incorrect line; so is a key without value and a bad item.
        {"geoout /x\n\ngeodbs /y\n", "geodbs", "keep", 0, 0, 10},
        {"geoout /x\n  geodbs /y\n", "geodbs", "keep", 0, 0, 20},
        {"geodbs\n", "geodbs", "keep", 0, 0, 20},
        {"geotmp /t blk(18)\n", "geotmp", "keep", 0, 0, 20},
        {"geotmp /t sp(0)\n", "geotmp", "keep", 0, 0, 20},
        {"geotmp /t sp(x)\n", "geotmp", "keep", 0, 0, 20},
        {"geodbs /d path(/shared\n", "geodbs", "keep", 0, 0, 20},
        {"geoout /x\n", "geosav", "keep", 0, 0, 10},
    };
    for (const auto& c : cases) {
        writeContent(folder_->path() / "filname", c.table);
        enter(".");
        screen().boxes.clear();
        TLV::CATCLS();
        std::string value = "keep";
        int32_t sp = -1, blk = -1, ierr = -1;
        TLV::FILENAME(c.key, value, sp, blk, ierr);
        SCOPED_TRACE(c.table + " / " + c.key);
        EXPECT_EQ(value, c.value);
        if (c.message == 0) {
            EXPECT_EQ(ierr, 0);
            EXPECT_EQ(sp, c.sp);
            EXPECT_EQ(blk, c.blk);
            EXPECT_TRUE(screen().boxes.empty());
            continue;
        }
        EXPECT_EQ(ierr, 1);
        EXPECT_EQ(traceback(), std::vector<std::string>{"filename"});
        ASSERT_EQ(screen().boxes.size(), 1u);
        const auto lines = ScreenRecorder::lines(screen().boxes[0]);
        ASSERT_EQ(lines.size(), 2u);
        if (c.message == 10) {
            EXPECT_EQ(lines[0], " Error: I/O-error during read:");
            EXPECT_EQ(lines[1], "  " + root() + "/filname");
        } else {
            EXPECT_EQ(lines[0], " Error: Dataset filname contains an            incorrect line:");
        }
    }
}

TEST_F(FilesTest, ValuesInTheInstallationFolder) {
    fs::create_directories(folder_->path() / "work" / "talveron" / "proj1" / "sub");
    writeContent(folder_->path() / "work" / "talveron" / "proj1" / "filname",
                 "geodbs   l:/talveron/data\ngeotmp   l:/other/tmp\n");
    enter("work/talveron/proj1/sub");
    std::string value;
    int32_t sp = 0, blk = 0, ierr = 0;
    TLV::FILENAME("geodbs", value, sp, blk, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(value, root() + "/work/talveron/data");
    TLV::FILENAME("geotmp", value, sp, blk, ierr);
    EXPECT_EQ(value, "l:/other/tmp");
}

// A file is named from the project the tools work on, wherever below it
// the tool box was started: the catalogue's folder; with the installation's
// own catalogue (in the folder talveron) the folder of the project's code
// below it, another file of the installation from the installation's
// folder, a file elsewhere as given.
TEST_F(FilesTest, ShownNamesAreFromTheProjectTheToolsWorkOn) {
    struct Case {
        const char* catalogue;  // the folder of filname, below the test's folder
        const char* start;      // where the tool box starts
        std::string given;      // relative to the start, or absolute
        std::string shown;
    };
    const std::string r = root();
    const Case cases[] = {
        {"proj", "proj", "./isoline/h.blb", "isoline/h.blb"},
        {"proj", "proj/isoline", "h.blb", "isoline/h.blb"},
        {"proj", "proj/isoline", "./../isoline/./h.blb", "isoline/h.blb"},
        {"proj", "proj/isoline", r + "/proj/isoline/h.blb", "isoline/h.blb"},
        {"proj", "proj/isoline", "/elsewhere/h.blb", "/elsewhere/h.blb"},
        {"proj", "proj/isoline", "../../h.blb", "../../h.blb"},
        // A project folder that holds the code's name is the catalogue's.
        {"example", "example/isoline", "h.blb", "isoline/h.blb"},
        // The installation's own catalogue: the code's folder is the project.
        {"talveron", "talveron/example/isoline", "h.blb", "isoline/h.blb"},
        {"talveron", "talveron", "./example/isoline/h.blb", "isoline/h.blb"},
        {"talveron", "talveron/example/isoline", "../../database/examlupe.dbf", "database/examlupe.dbf"},
        {"talveron", "talveron/other", "h.blb", "other/h.blb"},
    };
    INSTALL.projectCode = "example";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.catalogue) + " from " + c.start + ": " + c.given);
        fs::create_directories(folder_->path() / c.start);
        writeContent(folder_->path() / c.catalogue / "filname", "geodbs ./data/\n");
        enter(c.start);
        EXPECT_EQ(TLV::shownName(c.given), c.shown);
        fs::remove(folder_->path() / c.catalogue / "filname");
    }
}

TEST_F(FilesTest, SharedDatabaseFolder) {
    struct Case {
        std::string table;
        std::string folder;
    };
    const Case cases[] = {
        {"geodbs   /p/database path(/shared/database)\n", "/shared/"},
        {"geodbs   /p/database path(/shared/database/)\n", "/shared/"},
        {"geodbs   /p/database\n", ""},
        {"geodbs   /p/database path(database)\n", "/p/database"},
    };
    for (const auto& c : cases) {
        writeContent(folder_->path() / "filname", c.table);
        enter(".");
        TLV::ISOFALTER_RESET();
        std::string folder = "#";
        int32_t ierr = -1;
        TLV::ISOFALTER(folder, ierr);
        EXPECT_EQ(ierr, 0) << c.table;
        EXPECT_EQ(folder, c.folder) << c.table;
    }
    // Kept until the reset, then looked up again.
    writeContent(folder_->path() / "filname", "geodbs   /q path(/other/db)\n");
    std::string folder;
    int32_t ierr = 0;
    TLV::ISOFALTER(folder, ierr);
    EXPECT_EQ(folder, "/p/database");
    TLV::ISOFALTER_RESET();
    TLV::ISOFALTER(folder, ierr);
    EXPECT_EQ(folder, "/other/");
    // A failed lookup passes its error on.
    writeContent(folder_->path() / "filname", "geoout /x\n");
    TLV::ISOFALTER_RESET();
    TLV::CATCLS();
    TLV::ISOFALTER(folder, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"filename", "isofalte"}));
}

TEST_F(FilesTest, UnitsRenameAndOutsidePrograms) {
    // Units 5 and 6 are never handed out; the search for a free unit goes
    // on after the last unit handed out.
    for (int32_t expected : {1, 2, 3, 4, 7}) {
        const int32_t unit = LUNTMP();
        EXPECT_EQ(unit, expected);
        ASSERT_TRUE(UNITS::open(unit, folder_->file("u" + std::to_string(unit)), "w"));
    }
    for (int32_t unit : {1, 2, 3, 4, 7}) UNITS::close(unit);
    EXPECT_EQ(LUNTMP(), 8);

    writeContent(folder_->path() / "old", "old");
    writeContent(folder_->path() / "new", "new");
    int32_t ierr = -1;
    FILRENAM(folder_->file("old"), folder_->file("new"), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(fileContent(folder_->path() / "new"), "old");
    EXPECT_FALSE(fs::exists(folder_->path() / "old"));
    writeContent(folder_->path() / "other", "x");
    FILRENAM(folder_->file("missing"), folder_->file("other"), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(fs::exists(folder_->path() / "other"));

    struct Run {
        std::vector<std::string> arguments;
        int32_t result;
    };
    const Run runs[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"touch", folder_->file("made by; rm -rf x")}, 0},
        {{"/no/such/program"}, ENOENT},
    };
    for (const auto& r : runs) {
        console_.clear();
        int32_t status = -1;
        EXPECT_EQ(TLV::TLVSYS(r.arguments, status), r.result) << r.arguments[0];
        EXPECT_EQ(status, r.result) << r.arguments[0];
    }
    // The argument reaches the program as one argument, never a shell.
    EXPECT_TRUE(fs::exists(folder_->path() / "made by; rm -rf x"));
    EXPECT_EQ(console_.output(), " " + std::string(std::strerror(ENOENT)) + "\n");
}

}  // namespace

namespace {

// A folder split where it stops being there: the nearest folder of it that
// is, and the folders below it that are not, which together give the
// folder again; a folder whose name is a file's is not there.
TEST_F(FilesTest, AFolderSplitWhereItStopsBeingThere) {
    const fs::path p = folder_->path() / "p";
    fs::create_directories(p / "ganglinb");
    std::FILE* f = std::fopen((p / "afile").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string s = p.string() + "/";
    struct Case {
        std::string folder, there, missing;
    };
    const Case cases[] = {
        {s, s, ""},
        {s + "ganglinb/", s + "ganglinb/", ""},
        {s + "ganglinb/new/", s + "ganglinb/", "new/"},
        {s + "new/deeper/", s, "new/deeper/"},
        {s + "afile/x/", s, "afile/x/"},
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string there = "?", missing = "?";
        TLV::splitWhereMissing(c.folder, there, missing);
        EXPECT_EQ(there, c.there);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(there + missing, c.folder);
    }
    // A relative path none of whose folders is there: nothing is.
    enter("");
    std::string there = "?", missing = "?";
    TLV::splitWhereMissing("nodir/deeper/", there, missing);
    EXPECT_EQ(there, "");
    EXPECT_EQ(missing, "nodir/deeper/");
}

}  // namespace
