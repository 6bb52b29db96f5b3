/*
 * Checks that file copies are byte exact and leave both files untouched when they fail, and that
 * one item can be looked up in a configuration text. Each test prepares its input in a temporary
 * folder, calls GEOCOPY, GEOCOPS or READCFGITEM with full paths, and judges the status, the bytes
 * on disk, the console text and the traceback. Status 0 is success, a value above 0 failure.
 * Traceback and console text outlast a call, so they are cleared between calls that are judged
 * separately.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

// The folder and the console capture are members, so each test gets new ones, built before SetUp
// and destroyed after TearDown. The program state is global and is therefore reset on both sides
// of a test.
class FileCopy : public ::testing::Test {
  protected:
    void SetUp() override { SUBSYSTEM::resetAll(); }
    void TearDown() override { SUBSYSTEM::resetAll(); }
    std::string path(const std::string& name) const { return folder_.file(name); }
    void write(const std::string& name, const std::string& bytes) const { writeContent(path(name), bytes); }
    std::string read(const std::string& name) const { return fileContent(path(name)); }
    // Joins the recorded names, each trimmed of trailing blanks and followed by one blank; blank
    // entries are skipped. Comparing the whole text with "GEOCOPY " thus also proves that no
    // second name was recorded.
    std::string traceback() const {
        std::string t;
        for (const std::string& n : ERRORLOGMOD::state().traceback) {
            const size_t end = n.find_last_not_of(' ');
            if (end != std::string::npos) t += n.substr(0, end + 1) + " ";
        }
        return t;
    }
    // Counts the top level only: a file inside a subfolder does not change the number.
    size_t filesInDir() const { return folder_.entries().size(); }

    TestFolder folder_{"fc"};
    ConsoleCapture console_;
};

// The first term alone repeats every 256 bytes; i / 251 shifts it, so that a repeated or swapped
// stretch shows. Byte 0 is 0, byte 256 is 1 and byte 2048 is 8.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + i / 251) & 0xFF);
    return s;
}

}  // namespace

TEST_F(FileCopy, ExactCopiesOfEverySize) {
    // An empty file, one byte, the neighbours of 2048 and of its double, and a long odd size. From
    // the second pass on, dst.bin already exists and is replaced by a longer file.
    for (size_t n :
         {size_t{0}, size_t{1}, size_t{2047}, size_t{2048}, size_t{2049}, size_t{4095}, size_t{70001}}) {
        write("src.bin", pattern(n));
        // Starts at a value that is not success, so the call itself has to set 0.
        int32_t status = -1;
        GEOCOPY(path("src.bin"), path("dst.bin"), status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(read("dst.bin"), pattern(n)) << n;
        EXPECT_EQ(read("src.bin"), pattern(n)) << n;
    }
    // Only the source and the copy remain, and no unit is left open.
    EXPECT_EQ(filesInDir(), 2u);
    for (int32_t u = UNITS::kFirstUnit; u <= UNITS::kLastUnit; ++u) EXPECT_FALSE(UNITS::connected(u));
}

TEST_F(FileCopy, LargerTargetIsReplacedWhole) {
    write("src.bin", "short");
    // Writing over the old bytes without cutting the file would leave 9995 of the x behind
    // "short".
    write("dst.bin", std::string(10000, 'x'));
    int32_t status = -1;
    GEOCOPY(path("src.bin"), path("dst.bin"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("dst.bin"), "short");
}

// A copy onto a link lands where the link points and the link stays; the
// replaced file keeps its permission bits.
TEST_F(FileCopy, CopiesThroughLinksKeepTheLinkAndTheMode) {
    fs::create_directories(path("real"));
    write("real/dst.bin", "old");
    // These bits (0640) differ from the 0644 a new file gets under the common umask 022, so a
    // replacement that lost the old mode would show.
    fs::permissions(path("real/dst.bin"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link text is relative and resolves from the folder that holds the link, not from the
    // working directory.
    fs::create_symlink("real/dst.bin", path("link"));
    write("src.bin", "new");
    int32_t status = -1;
    GEOCOPY(path("src.bin"), path("link"), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(read("real/dst.bin"), "new");
    EXPECT_EQ(fs::status(path("real/dst.bin")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The folder real, the link and src.bin; a leftover helper file would be a fourth.
    EXPECT_EQ(filesInDir(), 3u);
}

TEST_F(FileCopy, SourceAndTargetKeepTheirCase) {
    write("Src.BIN", "abc");
    int32_t status = -1;
    // The blanks appended to the target are not part of the file name.
    GEOCOPY(path("Src.BIN"), path("Dst.BIN") + "   ", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("Dst.BIN"), "abc");
}

TEST_F(FileCopy, FailuresLeaveTargetAndSourceAsTheyWere) {
    // Every case starts from src.bin ("precious"), dst.bin ("keep") and an
    // empty folder; a failed copy leaves them so and adds no file.
    struct Case {
        const char* what;
        const char* source;
        const char* target;
        const char* message;
        const char* named;  // the file the message names
    };
    // The message tells which side failed: read for the source, write for the target. A copy onto
    // itself counts as a write error, and src.bin must keep its bytes, which opening it with
    // truncation would destroy.
    const Case cases[] = {
        {"missing source", "none.bin", "dst.bin", "Error: I/O-error during read:", "none.bin"},
        {"folder as source", "folder", "dst.bin", "Error: I/O-error during read:", "folder"},
        {"target in a missing folder", "src.bin", "no/such/folder/dst.bin",
         "Error: I/O-error during write:", "no/such/folder/dst.bin"},
        {"folder as target", "src.bin", "folder", "Error: I/O-error during write:", "folder"},
        {"copy onto itself", "src.bin", "src.bin", "Error: I/O-error during write:", "src.bin"},
    };
    write("src.bin", "precious");
    write("dst.bin", "keep");
    fs::create_directories(path("folder"));
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = 0;
        GEOCOPY(path(c.source), path(c.target), status);
        EXPECT_GT(status, 0) << c.what;
        EXPECT_EQ(traceback(), "GEOCOPY ") << c.what;
        EXPECT_NE(console_.output().find(c.message), std::string::npos) << c.what;
        EXPECT_NE(console_.output().find(path(c.named)), std::string::npos) << c.what;
        EXPECT_EQ(read("src.bin"), "precious") << c.what;
        EXPECT_EQ(read("dst.bin"), "keep") << c.what;
        EXPECT_EQ(filesInDir(), 3u) << c.what;
        EXPECT_TRUE(fs::is_empty(path("folder"))) << c.what;
    }
}

// GEOCOPS takes the byte count from its caller. One byte more than the file holds fails before the
// target loses its old content.
TEST_F(FileCopy, CopyInOnePiece) {
    write("src.bin", pattern(5000));
    int32_t status = -1;
    GEOCOPS(path("src.bin"), path("dst.bin"), 5000, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("dst.bin"), pattern(5000));
    // A size beyond the file cannot be read.
    write("dst.bin", "old");
    GEOCOPS(path("src.bin"), path("dst.bin"), 5001, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), "GEOCOPS ");
    EXPECT_EQ(read("dst.bin"), "old");
    ERRORLOGMOD::reset();
    GEOCOPS(path("src.bin"), path("dst.bin"), -1, status);
    EXPECT_GT(status, 0);
}

TEST_F(FileCopy, ConfigurationItems) {
    // Mixes both line ends, tabs, a unit behind a value, a name without a value and a last line
    // without an end.
    write("grid.cfg",
          "gridtype  regular\r\n"
          "DeltaX   25.0 m\n"
          "\tdeltay\t12.5\n"
          "deltaxy 1\n"
          "\n"
          "deltaz\n"
          "last 7");
    struct Case {
        const char* item;
        const char* value;
    };
    // Names match regardless of case and as whole words: deltaxy gives 1 although deltax stands
    // above it. A missing item and one without a value both give an empty text with status 0.
    const Case cases[] = {{"gridtype", "regular"}, {"deltax", "25.0"}, {"deltay", "12.5"}, {"deltaxy", "1"},
                          {"last", "7"},           {"missing", ""},    {"deltaz", ""}};
    for (const Case& c : cases) {
        std::string value = "previous";
        int32_t status = -1;
        READCFGITEM(path("grid.cfg"), c.item, value, status);
        EXPECT_EQ(status, 0) << c.item;
        EXPECT_EQ(value, c.value) << c.item;
    }
    for (int32_t u = UNITS::kFirstUnit; u <= UNITS::kLastUnit; ++u) EXPECT_FALSE(UNITS::connected(u));
}

TEST_F(FileCopy, ConfigurationInvalidLinesAreReported) {
    write("grid.cfg", "\n\ndeltax\nx 1\n" + std::string(130, 'y') + "\n");
    std::string value = "previous";
    int32_t status = -1;
    READCFGITEM(path("grid.cfg"), "x", value, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, "1");
    const std::string report = "File " + path("grid.cfg") + ": invalid line";
    size_t reports = 0;
    for (size_t p = console_.output().find(report); p != std::string::npos;
         p = console_.output().find(report, p + 1))
        ++reports;
    // The line deltax has a name but no value, and adds nothing to this count.
    EXPECT_EQ(reports, 2u);  // the two blank lines before the item
    console_.clear();
    READCFGITEM(path("grid.cfg"), "deltax", value, status);
    EXPECT_EQ(value, "");
    EXPECT_NE(console_.output().find(report), std::string::npos);
    console_.clear();
    READCFGITEM(path("grid.cfg"), "zzz", value, status);
    EXPECT_NE(console_.output().find(report), std::string::npos);  // the line without any blank
}

TEST_F(FileCopy, ConfigurationFileMissingOrUnreadable) {
    std::string value = "previous";
    int32_t status = 0;
    READCFGITEM(path("none.cfg"), "deltax", value, status);
    EXPECT_GT(status, 0);
    // A file that cannot be opened leaves the caller's value alone, whereas a failed read further
    // down empties it.
    EXPECT_EQ(value, "previous");
    // The traceback carries the name in eight characters, not as READCFGITEM.
    EXPECT_EQ(traceback(), "READCFGI ");
    ERRORLOGMOD::reset();
    // A folder opens but cannot be read.
    fs::create_directories(path("folder.cfg"));
    READCFGITEM(path("folder.cfg"), "deltax", value, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(traceback(), "READCFGI ");
    // The unit must be released on the failed read as well, not just after a completed search.
    for (int32_t u = UNITS::kFirstUnit; u <= UNITS::kLastUnit; ++u) EXPECT_FALSE(UNITS::connected(u));
}
