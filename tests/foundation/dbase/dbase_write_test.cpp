// Creating, writing, updating and copying dBase tables.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/support/dbase_fixture.h"
#include "tests/support/failed_write.h"

namespace {

using dbtest::Field;
using dbtest::record;
using dbtest::Table;

// Checks the layer's writing side byte by byte: tables created from a header image, updated in
// place or copied are read back as raw files and compared at computed offsets. A creation runs
// from DBOPENI, DBOPENL or DBOPENS through DBWRITS, whose mode 0 or 3 finishes the table; a DBCLOS
// before that gives it up. An update runs from DBOPEN through DBUPDATL or DBWRIT, and there
// DBCLOS, or the end of the pass, puts the changes into the table. The open table lives in the
// global DBASE::TABLE, so one sequence has to end before the next starts. Several tests also list
// the folder to show that no work file remains.
class DbaseWrite : public dbtest::DbaseTest {
  protected:
    // Creates a table from the image of the layout and writes the records
    // in the modes a writer uses.
    int32_t create(const std::string& file, const std::vector<Field>& fields,
                   const std::vector<std::string>& texts, int32_t widening = 0) {
        // The image holds the header and descriptors of the layout; its size is passed separately,
        // and the layer goes by that number.
        const auto img = dbtest::image(fields);
        int32_t status = -1;
        DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, widening, status);
        if (status != 0) return status;
        for (size_t k = 0; k < texts.size() && status == 0; ++k) {
            // A single text is written in mode 0, which starts and finishes the table at once.
            // Several texts use 1 for the first, 3 for the last and 2 between, so five texts give
            // 1, 2, 2, 2, 3. An empty list writes nothing and leaves the table open.
            const int32_t mode = texts.size() == 1 ? 0 : k == 0 ? 1 : k + 1 == texts.size() ? 3 : 2;
            DBASE::DBWRITS(mode, texts[k], status);
        }
        return status;
    }
    // Reads four bytes, lowest first, as at offset 4, where the header keeps the record count: D0
    // 07 00 00 gives 2000. The top byte is cast before shifting because it would otherwise be
    // promoted to a signed int, which a value from 128 up would overflow.
    static uint32_t word(const std::vector<unsigned char>& b, size_t at) {
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    }
    // The date bytes of a table finished today.
    static std::array<unsigned char, 3> today() {
        int32_t y = 0, m = 0, d = 0;
        GIBDAT(y, m, d);
        // The header stores the year as one byte counted from 1900, so 2024 becomes 124.
        return {static_cast<unsigned char>(y - 1900), static_cast<unsigned char>(m),
                static_cast<unsigned char>(d)};
    }
};

// The header is 32 bytes, plus 32 for each of the two descriptors, plus the mark 13, which makes
// 97. A record is the deletion flag plus 10 + 9 characters, which makes 20. The offsets in the
// tests below follow from these two numbers.
const std::vector<Field> kTwo = {{"A", 'C', 10}, {"B", 'N', 9}};  // H = 97, L = 20

// ---------------------------------------------------------------------------
// Writing

TEST_F(DbaseWrite, TwoRecordsLandAtTheirPositions) {
    const std::string file = path("two.dbf");
    ASSERT_EQ(create(file, kTwo,
                     {"first     "
                      "        1",
                      "second    "
                      "        2"}),
              0);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    const auto b = fileBytes(file);
    // 97 header bytes, two records of 20 and the end mark 26.
    ASSERT_EQ(b.size(), 138u);
    EXPECT_EQ(b[0], 3);
    const auto date = today();
    EXPECT_EQ(b[1], date[0]);
    EXPECT_EQ(b[2], date[1]);
    EXPECT_EQ(b[3], date[2]);
    EXPECT_EQ(word(b, 4), 2u);
    EXPECT_EQ(b[96], 13);
    // Record 1 at positions 98 to 117, record 2 at 118 to 137, 26 at 138.
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 117), " first             1");
    EXPECT_EQ(std::string(b.begin() + 117, b.begin() + 137), " second            2");
    EXPECT_EQ(b[137], 26);
    // Header and descriptors as in the image.
    const auto img = dbtest::image(kTwo);
    // The comparison starts at byte 8 because the date and the record count before it are filled
    // in when the table is written.
    EXPECT_TRUE(std::equal(img.begin() + 8, img.begin() + 97, b.begin() + 8));
}

TEST_F(DbaseWrite, RecordCountsAndTextLengths) {
    struct Case {
        std::vector<std::string> texts;
    };
    // 27 characters, of which the first 19 fit into a record; the part "overflow" must be cut off
    // and not run into the next record.
    const std::string longText =
        "0123456789"
        "123456789"
        "overflow";
    // The cases write to the same file one after the other. The last one replaces a table of five
    // records (198 bytes) by one of two (138 bytes), so bytes left over from the longer table
    // would show in the size.
    const Case cases[] = {{{"only      "
                            "       42"}},
                          {{"a", "b"}},
                          {{"r1", "r2", "r3", "r4", "r5"}},
                          {{longText, ""}}};
    for (const auto& c : cases) {
        const std::string file = path("t.dbf");
        ASSERT_EQ(create(file, kTwo, c.texts), 0);
        const auto b = fileBytes(file);
        const size_t n = c.texts.size();
        ASSERT_EQ(b.size(), 97 + 20 * n + 1);
        EXPECT_EQ(word(b, 4), n);
        for (size_t k = 0; k < n; ++k) {
            // The flag comes first, then at most 19 characters of text, then blanks up to 20. The
            // empty text therefore becomes a record of blanks.
            std::string expected = " " + c.texts[k].substr(0, 19);
            expected.resize(20, ' ');
            EXPECT_EQ(std::string(b.begin() + 97 + 20 * k, b.begin() + 117 + 20 * k), expected);
        }
        EXPECT_EQ(b.back(), 26);
        // The layer reads back what it wrote.
        int32_t status = -1;
        DBASE::DBOPEN(file, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::TABLE.recordCount, static_cast<int32_t>(n));
        DBASE::DBCLOS(status);
    }
}

TEST_F(DbaseWrite, WideningSetsWidthsAndRecordLength) {
    const std::vector<Field> fields = {{"LUPE", 'C', 1}, {"KZ", 'C', 1}, {"NAMKOP", 'C', 12}, {"X", 'N', 5}};
    // Amount 1 on a layout with one one-character lupe: consistent.
    const std::vector<Field> oneLupe = {{"LUPE", 'C', 1}, {"NAMKOP", 'C', 12}, {"X", 'N', 5}};
    const std::string file = path("w.dbf");
    // The widening is added to the record length: 1 + 1 + 12 + 5 = 19 becomes 20. LUPE grows from
    // 1 to 2 and takes up exactly that one character.
    ASSERT_EQ(create(file, oneLupe, {"a12"}, 1), 0);
    auto b = fileBytes(file);
    // The record length is a two-byte number at offset 10, lowest byte first. Field widths sit at
    // byte 16 of each 32-byte descriptor, the first of which starts at offset 32.
    EXPECT_EQ(b[10] | (b[11] << 8), 20);
    EXPECT_EQ(b[32 + 16], 2);
    EXPECT_EQ(b[64 + 16], 12);
    EXPECT_EQ(b[96 + 16], 5);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DBASE::DBFIELDL("lupe"), 2);
    DBASE::DBCLOS(status);
    // Amount 2 widens namkop too: lupe 1->2, kz 1->2, namkop 12->13.
    ASSERT_EQ(create(file, {{"LUPE", 'C', 1}, {"NAMKOP", 'C', 12}}, {"x"}, 2), 0);
    b = fileBytes(file);
    EXPECT_EQ(b[32 + 16], 2);
    EXPECT_EQ(b[64 + 16], 13);
    // Flag 1, lupe 1, namkop 12 and widening 2 make 16, which matches the new widths 2 + 13 plus
    // the flag. The low byte is enough for a length below 256.
    EXPECT_EQ(b[10], 1 + 1 + 12 + 2);
    // Amount 0 leaves every width.
    ASSERT_EQ(create(file, fields, {"x"}, 0), 0);
    b = fileBytes(file);
    EXPECT_EQ(b[64 + 16], 1);
}

TEST_F(DbaseWrite, RefusedCreationsLeaveNoFileAndKeepTheOriginal) {
    const std::string file = path("keep.dbf");
    const std::vector<unsigned char> original = {'o', 'l', 'd'};
    writeBytes(file, original);
    auto img = dbtest::image(kTwo);
    struct Case {
        const char* what;
        std::vector<unsigned char> image;
        int32_t n;
        int32_t widening;
        int message;
    };
    auto wrongVersion = img;
    wrongVersion[0] = 4;
    // The length argument, not the size of the vector, decides how much of the image counts: 97
    // stops right after the header and 20 inside its first 32 bytes. A widening of 2030 gives 20 +
    // 2030 = 2050, above the limit. A widening of 1 gives length 21, but neither A nor B grows, so
    // the widths still add up to 20.
    const Case cases[] = {
        {"version byte 4", wrongVersion, static_cast<int32_t>(img.size()), 0, 20},
        {"image without its end mark", img, 97, 0, 10},
        {"image cut inside the header", img, 20, 0, 10},
        {"record length above 2048", img, static_cast<int32_t>(img.size()), 2030, 30},
        {"widening that does not match the widths", img, static_cast<int32_t>(img.size()), 1, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The console collects text across calls; without clearing it, a message from an earlier
        // case could satisfy the search below.
        console_.clear();
        int32_t status = 0;
        DBASE::DBOPENI(c.image, c.n, file, c.widening, status);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
        char header[32];
        // The heading names DBOPEN although DBOPENI was called, and the number is padded to four
        // characters, as in "Message   20 in DBOPEN".
        std::snprintf(header, sizeof header, "Message %4d in DBOPEN", c.message);
        EXPECT_NE(console().find(header), std::string::npos) << console();
        EXPECT_EQ(fileBytes(file), original);
        // The listing shows that a refused creation leaves no work file beside the old table.
        EXPECT_EQ(files(), std::vector<std::string>{"keep.dbf"});
    }
    // A folder that does not exist.
    int32_t status = 0;
    DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), path("nofolder/t.dbf"), 0, status);
    EXPECT_EQ(status, 4);
}

TEST_F(DbaseWrite, MisuseAndSequencesWithoutAFirstRecord) {
    int32_t status = 0;
    // Without a table open there is nothing to write to, so the call is refused and its name
    // appears in the traceback.
    DBASE::DBWRITS(2, "x", status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"DBWRITS"});

    // Creating while a table is read is refused; the read table stays open.
    const std::string readFile = path("read.dbf");
    // The file is put together by the fixture and not by the layer, so that no writing sequence
    // comes before the read that is to be disturbed.
    writeBytes(readFile, dbtest::tableBytes(Table{kTwo, {record(kTwo, {"a", "1"})}}));
    DBASE::DBOPEN(readFile, status);
    const auto img = dbtest::image(kTwo);
    DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), path("new.dbf"), 0, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(DBASE::TABLE.fileName, readFile);
    EXPECT_FALSE(std::filesystem::exists(path("new.dbf")));
    DBASE::DBWRITS(1, "x", status);  // not a table being written
    EXPECT_EQ(status, 4);
    DBASE::DBCLOS(status);
    ASSERT_EQ(status, 0);

    // Mode 5 does nothing; mode 3 alone gives a table of that one record.
    const std::string file = path("one.dbf");
    DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
    DBASE::DBWRITS(5, "ignored", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    DBASE::DBWRITS(3, "single", status);
    EXPECT_EQ(status, 0);
    // These bytes are the reference for the abandoned creation further down, which must leave them
    // untouched.
    auto b = fileBytes(file);
    EXPECT_EQ(word(b, 4), 1u);
    EXPECT_EQ(b.size(), 97u + 20 + 1);

    // A table given up halfway leaves nothing stale for the next one: its
    // pending record and count do not reach the next table, and the file it
    // was to replace stays.
    DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
    DBASE::DBWRITS(1, "stale1", status);
    DBASE::DBWRITS(2, "stale2", status);
    // Neither mode 0 nor mode 3 has come yet, so DBCLOS drops the new table instead of finishing
    // it, and reports success.
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileBytes(file), b);
    DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
    DBASE::DBWRITS(3, "fresh", status);
    b = fileBytes(file);
    // A count carried over from the two stale records would give 3 here.
    EXPECT_EQ(word(b, 4), 1u);
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 103), " fresh");
    EXPECT_EQ(files(), (std::vector<std::string>{"one.dbf", "read.dbf"}));
}

// A run that ends in the middle of writing or updating a table leaves the
// table as it was and no work file.
TEST_F(DbaseWrite, ARunEndingMidwayLeavesNoWorkFile) {
    const std::string file = path("t.dbf");
    ASSERT_EQ(create(file, kTwo, {"old1", "old2"}), 0);
    const auto before = fileBytes(file);
    const auto img = dbtest::image(kTwo);
    // EXPECT_EXIT runs the block in a child process, so the table left open there does not disturb
    // this process, while the folder is shared and can be inspected afterwards. The child ends
    // through std::exit, which still runs exit handlers and static destructors. The last status
    // becomes the exit code, so 0 also means that the last write succeeded.
    EXPECT_EXIT(
        {
            int32_t status = 0;
            DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
            DBASE::DBWRITS(1, "new1", status);
            DBASE::DBWRITS(2, "new2", status);
            std::exit(status);
        },
        ::testing::ExitedWithCode(0), "");
    // The same for an update: record 1 has been rewritten but DBCLOS has not been called, so the
    // change must not appear in the table.
    EXPECT_EXIT(
        {
            int32_t status = 0;
            std::string text;
            DBASE::DBOPEN(file, status);
            DBASE::DBREAD(1, text, status);
            DBASE::DBWRIT(1, "NEW1", status);
            std::exit(status);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(files(), std::vector<std::string>{"t.dbf"});
}

TEST_F(DbaseWrite, TheReplacedTableStaysUntilTheLastRecord) {
    const std::string file = path("result.dbf");
    ASSERT_EQ(create(file, kTwo, {"old1", "old2"}), 0);
    const auto before = fileBytes(file);
    const auto img = dbtest::image(kTwo);
    int32_t status = -1;
    DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
    DBASE::DBWRITS(1, "new1", status);
    DBASE::DBWRITS(2, "new2", status);
    // Two records have been accepted, yet the name still leads to the old bytes; the exchange
    // happens with mode 3.
    EXPECT_EQ(fileBytes(file), before);
    DBASE::DBWRITS(3, "new3", status);
    ASSERT_EQ(status, 0);
    const auto after = fileBytes(file);
    EXPECT_EQ(word(after, 4), 3u);
    // Record 3 starts at 97 + 2 * 20 = 137.
    EXPECT_EQ(std::string(after.begin() + 137, after.begin() + 142), " new3");
    EXPECT_EQ(files(), std::vector<std::string>{"result.dbf"});
}

TEST_F(DbaseWrite, AFullDiskNeverCostsTheTable) {
    const std::string file = path("big.dbf");
    std::vector<std::string> texts(200, "existing");
    ASSERT_EQ(create(file, kTwo, texts), 0);
    const auto before = fileBytes(file);
    std::vector<std::string> bigger(2000, "replacement");
    int32_t status = 0;
    {
        // The old table has 97 + 200 * 20 + 1 = 4098 bytes, so the limit is 4198, while the new
        // one would need 40098. The limit lies above the old size, so the failure comes partway
        // through the larger table. The inner block ends the limit before the checks.
        FileSizeLimit limit(before.size() + 100);
        status = create(file, kTwo, bigger);
    }
    EXPECT_EQ(status, 4);
    // The message names the table and the reason the system gave.
    EXPECT_NE(console().find("Error: The dBase file cannot be written; it stays as it was:"), std::string::npos)
        << console();
    EXPECT_NE(console().find("big.dbf"), std::string::npos) << console();
    EXPECT_NE(console().find("File too large"), std::string::npos) << console();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(files(), std::vector<std::string>{"big.dbf"});
    // The table given up after the failure is closed without a trace.
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(files(), std::vector<std::string>{"big.dbf"});

    // An update whose work copy cannot be written leaves the table as it was.
    DBASE::DBOPEN(file, status);
    std::string text;
    bool end = false;
    // The first call of a pass has nothing to write back, hence false; it delivers record 1.
    DBASE::DBUPDATL(text, false, end, status);
    text.replace(0, 5, "CHANG");
    {
        // 1000 bytes are fewer than the 4098 of the table, so a full work copy cannot be made. The
        // call below is the first that has a changed record to write.
        FileSizeLimit limit(1000);
        DBASE::DBUPDATL(text, true, end, status);
    }
    EXPECT_EQ(status, 4);
    DBASE::DBCLOS(status);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(files(), std::vector<std::string>{"big.dbf"});
}

// A table reached through a symbolic link is written where the link points;
// the link stays.
TEST_F(DbaseWrite, TablesBehindLinksAreWrittenWhereTheLinksPoint) {
    std::filesystem::create_directory(path("real"));
    const std::string real = path("real/t.dbf");
    const std::string link = path("t.dbf");
    ASSERT_EQ(create(real, kTwo, {"old1", "old2"}), 0);
    std::filesystem::create_symlink(real, link);

    // A replacement that merely put a new file under the link's name would destroy the link and
    // leave the real table old; the checks below look at both.
    ASSERT_EQ(create(link, kTwo, {"new1", "new2", "new3"}), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    auto b = fileBytes(real);
    EXPECT_EQ(word(b, 4), 3u);
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 102), " new1");

    int32_t status = -1;
    DBASE::DBOPEN(link, status);
    std::string text;
    bool end = false;
    DBASE::DBUPDATL(text, false, end, status);
    text.replace(0, 4, "NEW1");
    // Setting end before the call asks for the pass to finish with it: record 1 is written back
    // and the table is closed, so the file can be examined without a DBCLOS.
    end = true;
    DBASE::DBUPDATL(text, true, end, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    b = fileBytes(real);
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 102), " NEW1");

    writeBytes(path("src"), {'s', 'r', 'c'});
    DBASE::DBCOPY(path("src"), link, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fileBytes(real), (std::vector<unsigned char>{'s', 'r', 'c'}));
    // The link and the folder it points into are still listed under their own names, with nothing
    // else beside the copied source.
    EXPECT_EQ(files(), (std::vector<std::string>{"real", "src", "t.dbf"}));
}

// For a user without rights on a read-only table (the tests give up root in
// a child process when they run as root): a new table replaces it and keeps
// its permissions, while an update or a copy into it is refused and leaves it.
TEST_F(DbaseWrite, ReadOnlyTablesForAnOrdinaryUser) {
    namespace fs = std::filesystem;
    const std::string file = path("ro.dbf");
    ASSERT_EQ(create(file, kTwo, {"old1", "old2"}), 0);
    const auto before = fileBytes(file);
    writeBytes(path("src"), {'s', 'r', 'c'});
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, readOnly);
    // Replacing a file needs write permission on its folder, not on the file itself. The folder is
    // opened to everyone because the child may run under another user than the one who created it.
    fs::permissions(folder_.path(), fs::perms::all);
    // Giving up root cannot be undone, so it happens in a child process. The exit code collects
    // the failed checks as bits: 1 for an update that was not refused, 2 for a copy that was not
    // refused, 4 for changed bytes and 8 for a refused new table. An exit code of 5 would thus
    // mean the update went through and altered the file; 100 means the change of user failed.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(100);
            int failures = 0;
            int32_t status = 0;
            DBASE::DBOPEN(file, status);
            std::string text;
            bool end = false;
            DBASE::DBUPDATL(text, false, end, status);
            DBASE::DBUPDATL(text, true, end, status);
            if (status != 4) failures |= 1;
            DBASE::DBCLOS(status);
            DBASE::DBCOPY(path("src"), file, status);
            if (status != 4) failures |= 2;
            if (fileBytes(file) != before) failures |= 4;
            if (create(file, kTwo, {"new1"}) != 0) failures |= 8;
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
    const auto after = fileBytes(file);
    ASSERT_EQ(after.size(), 97u + 20 + 1);
    EXPECT_EQ(std::string(after.begin() + 97, after.begin() + 102), " new1");
    // The new table was written as a fresh file, so the read-only permissions have to be carried
    // over to it from the old one.
    EXPECT_EQ(fs::status(file).permissions(), readOnly);
    EXPECT_EQ(files(), (std::vector<std::string>{"ro.dbf", "src"}));
}

// A table of another user that a run with the rights to do so replaces or
// updates stays that user's.
TEST_F(DbaseWrite, ReplacedTablesKeepTheirOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a run as root may write another user's table";
    const std::string file = path("owned.dbf");
    ASSERT_EQ(create(file, kTwo, {"old1", "old2"}), 0);
    // The owner is set to an id other than root, since a file newly created by this run would
    // belong to root and the difference would not show otherwise.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    auto owner = [&]() {
        // The structure starts zeroed, so a failed stat yields 0, 0 and fails the comparison with
        // 65534.
        struct stat st {};
        ::stat(file.c_str(), &st);
        return std::pair<uid_t, gid_t>(st.st_uid, st.st_gid);
    };
    ASSERT_EQ(create(file, kTwo, {"new1", "new2"}), 0);
    EXPECT_EQ(owner(), (std::pair<uid_t, gid_t>(65534, 65534)));
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    std::string text;
    DBASE::DBREAD(1, text, status);
    DBASE::DBWRIT(1, "NEW1", status);
    // The rewritten record reaches the table with this call, so the owner is checked after it.
    DBASE::DBCLOS(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(owner(), (std::pair<uid_t, gid_t>(65534, 65534)));
    const auto b = fileBytes(file);
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 102), " NEW1");
}

// ---------------------------------------------------------------------------
// Updating in place

TEST_F(DbaseWrite, SequentialUpdateChangesOnlyTheDataOfTheRecords) {
    const std::string file = path("u.dbf");
    ASSERT_EQ(create(file, kTwo, {"one", "two", "three"}), 0);
    // A deleted middle record keeps its flag through the pass.
    auto bytes = fileBytes(file);
    // Offset 97 + 20 = 117 is the first byte of record 2, its deletion flag.
    bytes[97 + 20] = '*';
    writeBytes(file, bytes);
    const auto before = fileBytes(file);

    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    std::string text;
    bool end = false;
    std::vector<std::string> seen;
    int calls = 0;
    bool changed = false;
    while (true) {
        // Each call writes back the text of the record delivered before, if changed is true, and
        // then delivers the next one. The call after the last record writes that one back, sets
        // end and returns blanks, so three records take four calls.
        DBASE::DBUPDATL(text, changed, end, status);
        ASSERT_EQ(status, 0);
        ++calls;
        if (end) break;
        seen.push_back(text.substr(0, 5));
        // The text has 20 characters although a record has 19 of data. It starts behind the
        // record's own flag, so its last character falls on the flag of the next record: for
        // record 1 it covers offsets 98 to 117. This is why that character must go back as it
        // came.
        ASSERT_EQ(text.size(), 20u);
        text[0] = static_cast<char>(std::toupper(text[0]));  // character L left as delivered
        changed = true;
    }
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"one  ", "two  ", "three"}));
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    auto after = fileBytes(file);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) {
        // The first data byte of record k lies at 98 + 20 * (k - 1), which gives 98, 118 and 138;
        // these are the bytes that the loop turned into capitals.
        const bool firstDataByte = k == 98 || k == 118 || k == 138;
        if (!firstDataByte) {
            EXPECT_EQ(after[k], before[k]) << k;
        }
    }
    EXPECT_EQ(after[98], 'O');
    EXPECT_EQ(after[118], 'T');
    EXPECT_EQ(after[138], 'T');
    EXPECT_EQ(after[117], '*');
    EXPECT_EQ(after.back(), 26);
    EXPECT_EQ(files(), std::vector<std::string>{"u.dbf"});

    // A short text written back clears the next record's deletion flag.
    DBASE::DBOPEN(file, status);
    // The variable is still true from the loop above, and end is also an input: true would ask for
    // the pass to finish.
    end = false;
    DBASE::DBUPDATL(text, false, end, status);
    // Five characters are filled up with blanks to 20, and the blank in place 20 overwrites the
    // '*' at offset 117.
    text = "short";
    DBASE::DBUPDATL(text, true, end, status);
    DBASE::DBCLOS(status);
    after = fileBytes(file);
    EXPECT_EQ(after[117], ' ');
}

TEST_F(DbaseWrite, UpdatePassesOfOneRecordAndEndedEarly) {
    const std::string file = path("u.dbf");
    ASSERT_EQ(create(file, kTwo, {"only"}), 0);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    std::string text;
    bool end = false;
    // Unlike DBREADL, this does not set end together with the last record, because that record may
    // still have to be written back. The second call does so and ends the pass.
    DBASE::DBUPDATL(text, false, end, status);
    EXPECT_FALSE(end);
    EXPECT_EQ(text.substr(0, 4), "only");
    text.replace(0, 4, "ONLY");
    DBASE::DBUPDATL(text, true, end, status);
    EXPECT_TRUE(end);
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos);
    auto b = fileBytes(file);
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 102), " ONLY");
    EXPECT_EQ(b.back(), 26);

    // Five records, end asked for before the second call.
    ASSERT_EQ(create(file, kTwo, {"r1", "r2", "r3", "r4", "r5"}), 0);
    DBASE::DBOPEN(file, status);
    end = false;
    DBASE::DBUPDATL(text, false, end, status);
    text.replace(0, 2, "R1");
    end = true;
    DBASE::DBUPDATL(text, true, end, status);
    // The call that ends the pass early still delivers the following record, but the table is
    // closed by then, so r2 can no longer be written back.
    EXPECT_EQ(text.substr(0, 2), "r2");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    b = fileBytes(file);
    EXPECT_EQ(std::string(b.begin() + 98, b.begin() + 100), "R1");

    // A pass given up with DBCLOS leaves no pass state behind: the next pass
    // starts with record 1 again, and what was written back stays.
    DBASE::DBOPEN(file, status);
    end = false;
    DBASE::DBUPDATL(text, false, end, status);
    text.replace(0, 2, "X1");
    DBASE::DBUPDATL(text, true, end, status);
    // For a table being updated, DBCLOS keeps what was written back, in contrast to a table being
    // created, which it drops before the last record. Here X1 was written by the call before it.
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
    DBASE::DBOPEN(file, status);
    end = false;
    DBASE::DBUPDATL(text, false, end, status);
    EXPECT_EQ(text.substr(0, 2), "X1");
    DBASE::DBCLOS(status);

    // No table open.
    DBASE::DBUPDATL(text, false, end, status);
    EXPECT_EQ(status, 4);
    DBASE::DBWRIT(1, text, status);
    EXPECT_EQ(status, 4);
}

TEST_F(DbaseWrite, RecordByNumberRewrite) {
    const std::string file = path("u.dbf");
    ASSERT_EQ(create(file, kTwo, {"r1", "r2", "r3"}), 0);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    std::string text;
    DBASE::DBREAD(3, text, status);
    text.replace(0, 2, "R3");
    DBASE::DBWRIT(3, text, status);
    EXPECT_EQ(status, 0);
    // Reading the record again before DBCLOS already gives the new text, so a reader of the open
    // table sees its own changes.
    DBASE::DBREAD(3, text, status);
    EXPECT_EQ(text.substr(0, 2), "R3");
    DBASE::DBREAD(1, text, status);
    text.replace(0, 2, "R1");
    DBASE::DBWRIT(1, text, status);
    DBASE::DBREAD(1, text, status);
    EXPECT_EQ(text.substr(0, 2), "R1");
    // The table has records 1 to 3. The refused number leaves the rewrites of records 3 and 1
    // valid, and closing still succeeds.
    DBASE::DBWRIT(4, text, status);
    EXPECT_EQ(status, 4);
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
    const auto b = fileBytes(file);
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 100), " R1");
    EXPECT_EQ(std::string(b.begin() + 137, b.begin() + 140), " R3");
    EXPECT_EQ(b.back(), 26);
    EXPECT_EQ(b.size(), 97u + 60 + 1);
}

// ---------------------------------------------------------------------------
// Copying

TEST_F(DbaseWrite, WholeAndPartialCopies) {
    std::vector<unsigned char> source(1000);
    // The product is cut to one byte, so 37 * 7 = 259 is stored as 3. As 7 is odd, the pattern
    // repeats after 256 bytes, and a lost or shifted piece shows up in the comparison.
    for (size_t k = 0; k < source.size(); ++k) source[k] = static_cast<unsigned char>(k * 7);
    writeBytes(path("src"), source);
    int32_t status = -1;
    DBASE::DBCOPY(path("src"), path("dst"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileBytes(path("dst")), source);
    // A longer target keeps nothing of its own.
    writeBytes(path("long"), std::vector<unsigned char>(3000, 'x'));
    DBASE::DBCOPY(path("src"), path("long"), status);
    EXPECT_EQ(fileBytes(path("long")), source);
    writeBytes(path("empty"), {});
    DBASE::DBCOPY(path("empty"), path("long"), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fileBytes(path("long")).empty());
    // DBCOPS copies just the given number of bytes from the start.
    DBASE::DBCOPS(path("src"), path("part"), 33, status);
    EXPECT_EQ(fileBytes(path("part")), std::vector<unsigned char>(source.begin(), source.begin() + 33));

    console_.clear();
    // One byte more than the source has. The copy fails while reading, and the target keeps the 33
    // bytes of the previous copy instead of a shortened new content.
    DBASE::DBCOPS(path("src"), path("part"), 1001, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("during read"), std::string::npos);
    EXPECT_EQ(fileBytes(path("part")).size(), 33u);
    DBASE::DBCOPY(path("missing"), path("dst"), status);
    EXPECT_EQ(status, 4);
    DBASE::DBCOPY(path("src"), path("nofolder/dst"), status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("during write"), std::string::npos);
    // The three failed calls stand in the order they were made; the successful copies left no
    // entry.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"DBCOPS", "DBCOPY", "DBCOPY"}));
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "empty", "long", "part", "src"}));
}

TEST_F(DbaseWrite, NewTableWithTheLayoutOfAnother) {
    const std::vector<Field> fields = {{"IS", 'N', 4}, {"LUPE", 'C', 1}, {"KZ", 'N', 1}};
    const std::string source = path("old.dbf");
    Table t{fields, {}};
    for (int i = 1; i <= 5; ++i) t.records.push_back(record(fields, {std::to_string(i), "a", "1"}));
    writeBytes(source, dbtest::tableBytes(t));

    // Widening 1 grows the record by 1 but lupe and kz by 1 each: a layout
    // whose widths would not fill the record is refused.
    int32_t status = -1;
    // The source record has 1 + 4 + 1 + 1 = 7 characters. A widening of 1 gives 8, while the
    // widened fields need 1 + 4 + 2 + 2 = 9; a widening of 2 gives exactly 9.
    DBASE::DBOPENL(source, path("new.dbf"), 1, status);
    EXPECT_EQ(status, 4);
    EXPECT_FALSE(std::filesystem::exists(path("new.dbf")));

    DBASE::DBOPENL(source, path("new.dbf"), 2, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DBASE::TABLE.recordLength, 9);
    // The count is taken over from the source at first; finishing the table replaces it by the two
    // records really written.
    EXPECT_EQ(DBASE::TABLE.recordCount, 5);
    EXPECT_EQ(DBASE::DBFIELDL("lupe"), 2);
    EXPECT_EQ(DBASE::DBFIELDL("kz"), 2);
    // Eight characters for the widened layout: "   1" for IS, "a " for LUPE and " 1" for KZ.
    DBASE::DBWRITS(1, "   1a  1", status);
    DBASE::DBWRITS(3, "   2b  2", status);
    ASSERT_EQ(status, 0);
    auto b = fileBytes(path("new.dbf"));
    EXPECT_EQ(word(b, 4), 2u);
    EXPECT_EQ(b[10], 9);
    // Three descriptors of 32 bytes and 33 bytes for the header and its mark make 129, so record 1
    // starts at offset 129; two records of 9 and the end mark bring the size to 148.
    EXPECT_EQ(b.size(), 32u * 3 + 33 + 2 * 9 + 1);
    EXPECT_EQ(std::string(b.begin() + 129, b.begin() + 138), "    1a  1");

    // Widening 0 keeps every width.
    DBASE::DBOPENL(source, path("same.dbf"), 0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DBASE::DBFIELDL("kz"), 1);
    // No record was written, so this gives up same.dbf.
    DBASE::DBCLOS(status);

    DBASE::DBOPENL(path("missing.dbf"), path("x.dbf"), 0, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("not found"), std::string::npos);
    DBASE::DBOPEN(source, status);
    // Another table is open, so the call is refused, and TABLE must still describe the one being
    // read.
    DBASE::DBOPENL(source, path("x.dbf"), 0, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(DBASE::TABLE.fileName, source);
    DBASE::DBCLOS(status);
}

TEST_F(DbaseWrite, CopyOpenedForRewriting) {
    const std::string source = path("src.dbf");
    Table t{kTwo, {record(kTwo, {"a", "1"}), record(kTwo, {"b", "2"}), record(kTwo, {"c", "3"})}};
    writeBytes(source, dbtest::tableBytes(t));
    const auto original = fileBytes(source);
    int32_t status = -1;
    DBASE::DBOPENS(source, path("copy.dbf"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DBASE::TABLE.recordCount, 3);
    // This is an integer division: 97 / 20 is 4, so 5 is expected.
    EXPECT_EQ(DBASE::TABLE.blockPosition, 97 / 20 + 1);
    // Writing starts again at record 1 and ends after two records, so the count has to drop from 3
    // to 2.
    DBASE::DBWRITS(1, "x", status);
    DBASE::DBWRITS(3, "y", status);
    ASSERT_EQ(status, 0);
    const auto b = fileBytes(path("copy.dbf"));
    EXPECT_EQ(word(b, 4), 2u);
    EXPECT_EQ(b.size(), 97u + 40 + 1);  // nothing of the third record left behind
    EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 99), " x");
    EXPECT_EQ(fileBytes(source), original);

    // A table without records is accepted; the copy of itself works too.
    writeBytes(path("empty.dbf"), dbtest::image(kTwo));
    // Source and target are the same file; mode 0 then writes its single record and finishes the
    // table, raising the count from 0 to 1.
    DBASE::DBOPENS(path("empty.dbf"), path("empty.dbf"), status);
    ASSERT_EQ(status, 0);
    DBASE::DBWRITS(0, "z", status);
    EXPECT_EQ(word(fileBytes(path("empty.dbf")), 4), 1u);

    DBASE::DBOPENS(path("missing.dbf"), path("c.dbf"), status);
    EXPECT_EQ(status, 4);
    // The failed call with the missing source has not created c.dbf.
    EXPECT_EQ(files(), (std::vector<std::string>{"copy.dbf", "empty.dbf", "src.dbf"}));
}

}  // namespace
