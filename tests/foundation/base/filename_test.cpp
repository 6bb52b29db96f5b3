// Logical file names: the table "filname", its options and errors, the
// installation-file lookup, subfolder listing and the flag-file test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

class FilenameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetInstallSettings();
        resetFilename();
        ERRORLOGMOD::reset();
        UNITS::reset();
    }
    void TearDown() override {
        UNITS::reset();
        resetFilename();
    }
    void writeTable(const std::string& text, const fs::path& where = "filname") {
        std::ofstream f(where, std::ios::binary);
        f << text;
    }
    std::string traceback0() const { return ERRORLOGMOD::state().traceback[0]; }

    TestFolder folder_{"filename"};
    const fs::path dir_ = folder_.path();
    ConsoleCapture console_;
};

struct Lookup {
    const char* table;
    const char* key;
    const char* value;
    int32_t sp, blk, status;
};

TEST_F(FilenameTest, LookupsAsATableOfCases) {
    const Lookup cases[] = {
        // "result" and "results" cut for geoout, the separator blanked; case of the value kept.
        {"geoout C:\\Proj\\Result sp(1)\n", "geoout", "C:\\Proj", 1, 0, 0},
        {"geoout /data/Proj/results\n", "geoout", "/data/Proj", 0, 0, 0},
        {"geosav c:\\proj\\save\\\n", "geosav", "c:\\proj", 0, 0, 0},
        {"geosav /p/Save\n", "geosav", "/p", 0, 0, 0},
        // keys case-blind, CR LF line ends, the first of two equal keys wins
        {"GEODBS   /Models/Wells4/database   \r\ngeodbs /other\r\n", "geodbs", "/Models/Wells4/database", 0,
         0, 0},
        {"geotmp /tmp/x blk(19)\n", "geotmp", "/tmp/x", 0, 19, 0},
        {"geotmp /tmp/x sp( 3)\n", "geotmp", "/tmp/x", 3, 0, 0},
        {"geotmp /tmp/x blk(18)\n", "geotmp", "", 0, 0, 4},
        {"geotmp /tmp/x sp(0)\n", "geotmp", "", 0, 0, 4},
        {"geotmp /tmp/x sp()\n", "geotmp", "", 0, 0, 4},
        {"geotmp /tmp/x sp(2\n", "geotmp", "", 0, 0, 4},
        {"geotmp /tmp/x sp(x)\n", "geotmp", "", 0, 0, 4},
        {"geodbs /a path(/std\n", "geodbs", "", 0, 0, 4},
        // options count only as items after the value, never inside it
        {"geoout /data/wasp(2)/out\n", "geoout", "/data/wasp(2)/out", 0, 0, 0},
        {"geotmp /data/blk(1)/tmp/\n", "geotmp", "/data/blk(1)/tmp", 0, 0, 0},
        {"geoout /data/wasp(2)/out sp(4)\n", "geoout", "/data/wasp(2)/out", 4, 0, 0},
        {"geodbs /d/path(/x\n", "geodbs", "/d/path(/x", 0, 0, 0},
        // a folder name with blanks: the value runs to the first option
        // (or the end of the line), or stands in double quotes
        {"geotmp /tmp/x xsp(0)\n", "geotmp", "/tmp/x xsp(0)", 0, 0, 0},
        {"geodbs   ./My Project/data/   path(./talveron/database/) sp(2)\n", "geodbs", "./My Project/data", 2, 0,
         0},
        {"geosav   /home/ann/Model runs/save   \n", "geosav", "/home/ann/Model runs", 0, 0, 0},
        {"catpro   \"/home/ann/Model runs/prot.txt\"  sp(1)\n", "catpro", "/home/ann/Model runs/prot.txt", 1, 0, 0},
        // a key without value is wrong only when it is asked for
        {"geotmp    \ncatpro prot.txt\n", "catpro", "prot.txt", 0, 0, 0},
        {"geotmp    \ncatpro prot.txt\n", "geotmp", "", 0, 0, 4},
        // the search ends at a blank line or the end of the table
        {"geodbs /a\n\ngeoout /b\n", "geoout", "", 0, 0, 4},
        {"geodbs /a\n", "geoout", "", 0, 0, 4},
        // arcegmo is optional
        {"geodbs /a\n", "arcegmo", "", 0, 0, 0},
        // a line beginning with a blank, or one without any blank, is incorrect when reached
        {" geodbs /a\n", "geodbs", "", 0, 0, 4},
        {"geodbs\t/a\ngeoout /b\n", "geoout", "", 0, 0, 4},
        {"geoout /b\ngeodbs\t/a\n", "geoout", "/b", 0, 0, 0},
        // a key that merely begins with the name is another key
        {"geooutx /b\ngeoout /c\n", "geoout", "/c", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ERRORLOGMOD::reset();
        writeTable(c.table);
        std::string value = "junk";
        int32_t sp = -1, blk = -1, status = -1;
        FILENAME(c.key, value, sp, blk, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(sp, c.sp);
        EXPECT_EQ(blk, c.blk);
        if (c.status > 0) {
            EXPECT_EQ(traceback0(), "FILENAME");
        }
    }
}

TEST_F(FilenameTest, IncorrectLineMessageShowsTheLine) {
    writeTable(" geodbs /a\n");
    std::string value;
    int32_t sp = 0, blk = 0, status = 0;
    FILENAME("geodbs", value, sp, blk, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console_.output().find("Dataset filname contains an incorrect line"), std::string::npos);
    EXPECT_NE(console_.output().find(" geodbs /a"), std::string::npos);
}

TEST_F(FilenameTest, PathOptionKeepsTheLastFolderSeen) {
    writeTable("geodbs /m/database path(/Std/Tables) sp(2)\ngeoout /m/result\n");
    std::string value;
    int32_t sp = 0, blk = 0, status = 0;
    EXPECT_EQ(PATHOPTION(), "");
    FILENAME("geodbs", value, sp, blk, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(value, "/m/database");
    EXPECT_EQ(sp, 2);
    EXPECT_EQ(PATHOPTION(), "/Std/Tables");
    FILENAME("geoout", value, sp, blk, status);
    EXPECT_EQ(value, "/m");
    EXPECT_EQ(PATHOPTION(), "/Std/Tables");  // a line without the option leaves it
    writeTable("geodbs /m/path(/x)/database\n");
    FILENAME("geodbs", value, sp, blk, status);
    EXPECT_EQ(value, "/m/path(/x)/database");
    EXPECT_EQ(PATHOPTION(), "/Std/Tables");  // nor does a value that holds "path("
}

TEST_F(FilenameTest, MissingTableAndOnlyTheExactName) {
    writeTable("geodbs /a\n", "oldfilname");  // ends in the name but is another file
    std::string value;
    int32_t sp = 0, blk = 0, status = 0;
    FILENAME("geodbs", value, sp, blk, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console_.output().find("Dataset filname was not found"), std::string::npos);
    EXPECT_EQ(traceback0(), "FILENAME");
}

TEST_F(FilenameTest, TableUnderTheInstallationFolder) {
    fs::create_directories("Talveron/wells4");
    writeTable("geodbs /from/installation\n", "Talveron/filname");
    TestFolder::enter("Talveron/wells4");
    std::string path;
    PATHNAME("talveron.cfg", path);  // under the installation folder, not tested for existence
    EXPECT_EQ(path, (dir_ / "Talveron" / "talveron.cfg").string());
    std::string value;
    int32_t sp = 0, blk = 0, status = 0;
    FILENAME("geodbs", value, sp, blk, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, "/from/installation");
    // a table in the current folder comes first
    writeTable("geodbs /from/project\n");
    FILENAME("geodbs", value, sp, blk, status);
    EXPECT_EQ(value, "/from/project");
    // and so does an installation file there (a project copied into the
    // installation with its own talveron.cfg)
    writeTable("talveron\n", "talveron.cfg");
    PATHNAME("talveron.cfg", path);
    EXPECT_EQ(path, (dir_ / "Talveron" / "wells4" / "talveron.cfg").string());
}

TEST_F(FilenameTest, PathnameOutsideAnInstallationFolder) {
    std::string path = "x";
    PATHNAME("talveron.cfg", path);
    EXPECT_EQ(path, "");
    writeTable("x\n", "talveron.cfg");
    PATHNAME("talveron.cfg", path);
    EXPECT_EQ(path, (dir_ / "talveron.cfg").string());
}

TEST_F(FilenameTest, CurrentFolderKeepsItsCaseAndIsCached) {
    TestFolder::enter("MixedCase");
    std::string folder;
    GIBCWD(folder);
    EXPECT_EQ(folder, (dir_ / "MixedCase").string());
    fs::current_path(dir_);
    GIBCWD(folder);
    EXPECT_EQ(folder, (dir_ / "MixedCase").string());  // cached until the next run
}

TEST_F(FilenameTest, SubfolderListing) {
    fs::create_directories("beta");
    fs::create_directories("Alpha");
    fs::create_directories("2nd");
    fs::create_directories("longfoldername");
    writeTable("x", "afile");
    std::vector<std::string> names(10, std::string(8, ' '));
    int32_t count = 10;
    GETDIRNM((dir_ / "*.*").string(), names, count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(names[0], "2nd     ");
    EXPECT_EQ(names[1], "<-      ");  // the parent: after digits, before letters
    EXPECT_EQ(names[2], "Alpha   ");
    EXPECT_EQ(names[3], "beta    ");
    EXPECT_EQ(names[4], "longfold");

    fs::create_directories("empty");
    std::vector<std::string> few(3, std::string(8, 'x'));
    count = 3;
    GETDIRNM((dir_ / "empty" / "*.*").string(), few, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(few[0], "<-      ");
    count = 3;  // a folder that does not exist lists nothing
    GETDIRNM((dir_ / "missing" / "*.*").string(), few, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(few[0], std::string(8, ' '));
    count = 0;  // no room at all: one blank name
    GETDIRNM((dir_ / "*.*").string(), few, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(few[0], std::string(8, ' '));

    // the root of the file system has no parent to offer
    std::vector<std::string> top(512, std::string(8, ' '));
    count = 512;
    GETDIRNM("/*.*", top, count);
    for (int32_t k = 0; k < count; ++k) EXPECT_NE(top[static_cast<size_t>(k)], "<-      ");
}

TEST_F(FilenameTest, SearchFindsTheExactNameTwoLevelsDown) {
    fs::create_directories("a/b");
    writeTable("x", "a/oldfilname");
    writeTable("", "a/filname");  // empty files never match
    writeTable("x", "a/b/filname");
    std::string path;
    SEARCHFIL3((dir_ / "*").string(), "filname", path);
    EXPECT_EQ(path, "");
    SEARCHFIL2((dir_ / "*").string(), "filname", path);
    EXPECT_EQ(path, "");
    SEARCHFIL1((dir_ / "*").string(), "filname", path);
    EXPECT_EQ(path, (dir_ / "a" / "b" / "filname").string());
}

TEST_F(FilenameTest, FlagFileFirstTenCharacters) {
    struct Case {
        const char* content;
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"wasim\n", "wasim", true},
        {"wasimx\n", "wasim", false},
        {"", "wasim", false},
        {"talveron  and more\n", "talveron", true},
        {"talveronxx\n", "talveron", false},
        {"wasim\r\n", "wasim", true},
        {"\nwasim\n", "", true},  // an empty first line reads as blanks
        {"", "", false},          // an empty file has no first line
    };
    for (const auto& c : cases) {
        writeTable(c.content, "flag");
        EXPECT_EQ(FILEXIST("flag", c.text), c.expected) << c.content;
    }
    EXPECT_FALSE(FILEXIST("missing", "wasim"));
}

}  // namespace

// File names taken from input stay in their folder: names below it, also
// through ".." that comes back, are joined to it; a name that climbs above
// it, is absolute (either separator, a drive letter) or passes a link that
// leads out of it is refused, with FILNAM 50 from PATHINFOLDER, while a link
// inside the folder and a folder reached through a link pass.
TEST_F(FilenameTest, FileNamesFromInputStayInTheirFolder) {
    const fs::path project = dir_ / "project";
    fs::create_directories(project / "result" / "isoline" / "sub");
    fs::create_directories(dir_ / "outside");
    fs::create_directory_symlink(dir_ / "outside", project / "result" / "isoline" / "away");
    fs::create_directory_symlink(project / "result" / "isoline" / "sub", project / "result" / "isoline" / "near");
    fs::create_directory_symlink(project / "result", dir_ / "linked");
    const std::string folder = (project / "result" / "isoline").string() + "/";
    struct Case {
        const char* folder;  // relative to dir_, empty: the isoline folder
        const char* name;
        bool stays;
        const char* path;  // relative to the folder when it stays
    };
    const Case cases[] = {
        {"", "sued", true, "sued"},
        {"", "sub/map.lin", true, "sub/map.lin"},
        {"", "sub\\map.lin", true, "sub/map.lin"},
        {"", "sub/../map.lin", true, "map.lin"},
        {"", "./map", true, "map"},
        {"", "near/map", true, "near/map"},
        {"", "", true, ""},
        {"", "../map", false, nullptr},
        {"", "../../../escaped", false, nullptr},
        {"", "sub/../../map", false, nullptr},
        {"", "..\\..\\map", false, nullptr},
        {"", "/tmp/escaped", false, nullptr},
        {"", "\\tmp\\escaped", false, nullptr},
        {"", "c:\\temp\\escaped", false, nullptr},
        {"", "away/map", false, nullptr},
        {"", "away/../map", false, nullptr},  // the link is followed before ".." goes up
        {"linked/isoline", "map", true, "map"},
        {"linked/isoline", "away/map", false, nullptr},
    };
    for (const Case& c : cases) {
        const std::string base = *c.folder ? (dir_ / c.folder).string() + "/" : folder;
        std::string path;
        EXPECT_EQ(nameStaysInFolder(base, c.name, path), c.stays) << c.folder << " " << c.name;
        if (c.stays) {
            EXPECT_EQ(path, fs::path(base + c.path).lexically_normal().string()) << c.name;
        }
        int32_t status = 0;
        ERRORLOGMOD::reset();  // each refusal shown in full, not as a repeat
        console_.clear();
        EXPECT_EQ(PATHINFOLDER(base, c.name, path, status), c.stays) << c.name;
        if (c.stays) {
            EXPECT_EQ(status, 0) << c.name;
            EXPECT_EQ(console_.output(), "") << c.name;
        } else {
            EXPECT_GT(status, 0) << c.name;
            EXPECT_NE(console_.output().find("Message   50 in FILNAM"), std::string::npos) << console_.output();
            EXPECT_NE(console_.output().find("A file name of the input leaves its folder"), std::string::npos)
                << console_.output();
            EXPECT_NE(console_.output().find(c.name), std::string::npos) << console_.output();
        }
    }
}
