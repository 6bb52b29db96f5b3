/*
 * Writes, reads, counts and initialises numbered logical records of four-byte or eight-byte values
 * in files without a header. A logical record under 32768 bytes takes just its own length; a
 * longer one is split over whole physical records of 32768 bytes. Older files cut their records
 * into equal parts instead, and writeOlderFile builds such files by hand. The tests check file
 * lengths and offsets as well as values, because number of values, width and record number are all
 * that a caller passes to find a record.
 */
#include <cstring>
#include <fstream>
#include <numeric>

#include "tests/support/store_fixture.h"

namespace {

class RecordFileTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
    // Gives the n values from, from + 1 and so on, so a value read back tells its place in the
    // record.
    static std::vector<int32_t> sequence(int32_t n, int32_t from) {
        std::vector<int32_t> v(static_cast<size_t>(n));
        std::iota(v.begin(), v.end(), from);
        return v;
    }
    // Copying the four bytes avoids reading an int through a pointer that need not be aligned for
    // it.
    static int32_t valueAt(const std::vector<unsigned char>& bytes, size_t offset) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    // Writes logical records 1..records of an older file in equal parts;
    // record i holds 100000 * i + value number, part j's overlap marked -j.
    static void writeOlderFile(const std::string& file, int32_t n, int32_t records) {
        // The record is cut into the fewest parts of at most 8192 values, and v is the common
        // length of the parts. For n = 16385 this gives c = 3 and v = 5462.
        const int32_t c = (n + 8191) / 8192;
        const int32_t v = (n + c - 1) / c;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (int32_t i = 1; i <= records; ++i) {
            for (int32_t j = 1; j <= c; ++j) {
                // The parts are laid out from the end of the record. For n = 16385 they start at
                // values 1, 5462 and 10924. Three parts have room for 16386 values, one too many,
                // so value 5462 is in part 1 and again in part 2. Without the lower bound of 1 the
                // first part would start at 0.
                const int32_t start = std::max(1, n - (c - j + 1) * v + 1);
                for (int32_t k = 0; k < v; ++k) {
                    int32_t value = 100000 * i + start + k;
                    // Values that a later part repeats carry a mark that must lose.
                    if (j < c && start + k >= std::max(1, n - (c - j) * v + 1)) value = -j;
                    out.write(reinterpret_cast<const char*>(&value), 4);
                }
            }
        }
    }
};

TEST_F(RecordFileTest, PhysicalLayoutsOfFourByteValues) {
    struct Case {
        int32_t n;
        size_t recordBytes;  // file length for one logical record
    };
    // 8191 values take 32764 bytes and stay one short record. 8192 fill a physical record exactly,
    // and 10000 need 40000 bytes and so take two whole ones.
    for (const Case c : {Case{8191, 32764}, Case{8192, 32768}, Case{10000, 65536}, Case{1, 4}}) {
        const std::string file = path("r" + std::to_string(c.n));
        int32_t status = 0;
        MEMRECWT(file, sequence(c.n, 1), c.n, 1, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(std::filesystem::file_size(file), c.recordBytes) << c.n;
    }
    // Logical record 3 of 10000 values lies in physical records 5 and 6.
    const std::string file = path("r10000");
    int32_t status = 0;
    // Record 2 is never written, yet record 3 goes to its own place. That place follows from the
    // record number and not from the file's present end.
    MEMRECWT(file, sequence(10000, 30001), 10000, 3, status);
    const auto bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), 6u * 32768);
    // The two records before it take two physical records each, so record 3 starts at 4 * 32768.
    EXPECT_EQ(valueAt(bytes, 4 * 32768), 30001);
    EXPECT_EQ(valueAt(bytes, 5 * 32768), 30001 + 8192);
    // The second part holds the remaining 1808 values, the last of them at index 1807.
    EXPECT_EQ(valueAt(bytes, 5 * 32768 + 4 * (10000 - 8192 - 1)), 30000 + 10000);
    std::vector<int32_t> back(10000);
    MEMRECRD(file, back, 10000, 3, status);
    EXPECT_EQ(back, sequence(10000, 30001));
}

TEST_F(RecordFileTest, PhysicalLayoutsOfEightByteValues) {
    // The limits are half those for four-byte values: 4096 eight-byte values fill a physical
    // record.
    for (const auto& [n, bytes] :
         {std::pair{4095, 32760u}, std::pair{4096, 32768u}, std::pair{5000, 65536u}}) {
        const std::string file = path("d" + std::to_string(n));
        std::vector<double> values(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) values[k] = 0.5 * k;
        int32_t status = 0;
        // Only record 2 is written, and the file must still have the length of two records.
        MEMRECW8(file, values, n, 2, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(std::filesystem::file_size(file), 2 * bytes) << n;
        std::vector<double> back(static_cast<size_t>(n));
        MEMRECR8(file, back, n, 2, status);
        EXPECT_EQ(back, values);
    }
}

// The whole logical records a file holds, in every layout; a file cut in
// the middle of a record counts only the records before the cut.
TEST_F(RecordFileTest, CountsTheWholeRecords) {
    int32_t status = 0;
    const struct {
        const char* name;
        int32_t n, width;
    } cases[] = {{"small", 100, 4}, {"split", 10000, 4}, {"wide", 5000, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        for (int32_t r = 1; r <= 3; ++r) {
            if (c.width == 4) {
                MEMRECWT(file, sequence(c.n, r), c.n, r, status);
            } else {
                MEMRECW8(file, std::vector<double>(static_cast<size_t>(c.n), r), c.n, r, status);
            }
        }
        ASSERT_EQ(status, 0);
        EXPECT_EQ(MEMRECNUM(file, c.n, c.width), 3);
        // One byte less makes the third record incomplete, and it no longer counts.
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
        EXPECT_EQ(MEMRECNUM(file, c.n, c.width), 2);
        // The cut record is refused, not read in another layout.
        int32_t failed = 0;
        if (c.width == 4) {
            std::vector<int32_t> back(static_cast<size_t>(c.n));
            MEMRECRD(file, back, c.n, 3, failed);
        } else {
            std::vector<double> back(static_cast<size_t>(c.n));
            MEMRECR8(file, back, c.n, 3, failed);
        }
        EXPECT_GT(failed, 0);
    }
    const std::string older = path("older");
    writeOlderFile(older, 16385, 2);
    // The file has 2 * 3 * 21848 = 131088 bytes. Divided by the 98304 bytes of a split record that
    // would count as one record, so the older layout must be recognised to reach 2.
    EXPECT_EQ(MEMRECNUM(older, 16385, 4), 2);
    EXPECT_EQ(MEMRECNUM(path("absent"), 10, 4), 0);
    // A record of no values gives a count of 0.
    EXPECT_EQ(MEMRECNUM(older, 0, 4), 0);
}

TEST_F(RecordFileTest, InitialisingFillsRecordsAndKeepsTheRest) {
    const std::string file = path("gangline.dat");
    int32_t status = 9;
    // The arguments after the file are the fill value, the values per record, and the first and
    // last record to fill. Four records of three reals make 48 bytes.
    MEMRECINI(file, -999.0f, 3, 1, 4, status);
    EXPECT_EQ(status, 9);  // untouched on success
    EXPECT_EQ(std::filesystem::file_size(file), 48u);
    status = 0;
    const std::vector<float> row{1.0f, 2.0f, 3.0f};
    MEMRECWT(file, row, 3, 2, status);
    MEMRECINI(file, 0.0f, 3, 3, 3, status);  // later records are not cut off
    EXPECT_EQ(std::filesystem::file_size(file), 48u);
    std::vector<float> back(3);
    MEMRECRD(file, back, 3, 2, status);
    EXPECT_EQ(back, row);
    MEMRECRD(file, back, 3, 4, status);
    // Record 4 lies behind the one just filled again and must keep its first filling.
    EXPECT_EQ(back, (std::vector<float>{-999.0f, -999.0f, -999.0f}));
    MEMRECRD(file, back, 3, 3, status);
    EXPECT_EQ(back, (std::vector<float>{0.0f, 0.0f, 0.0f}));

    const std::string split = path("split.dat");
    MEMRECINI(split, 7, 9000, 1, 3, status);
    // 9000 values exceed 8192, so initialising has to fill whole physical records, as writing
    // does.
    EXPECT_EQ(std::filesystem::file_size(split) % 32768, 0u);
    std::vector<int32_t> values(9000);
    MEMRECRD(split, values, 9000, 3, status);
    EXPECT_EQ(values, std::vector<int32_t>(9000, 7));
    MEMRECIN8(path("eight.dat"), 2.5, 5000, 1, 2, status);
    std::vector<double> wide(5000);
    MEMRECR8(path("eight.dat"), wide, 5000, 2, status);
    EXPECT_EQ(wide, std::vector<double>(5000, 2.5));
}

TEST_F(RecordFileTest, OlderFilesInEqualPartsAreRead) {
    const std::string file = path("old.dat");
    writeOlderFile(file, 16385, 2);
    EXPECT_EQ(std::filesystem::file_size(file), 2u * 3 * 21848);
    std::vector<int32_t> values(16385);
    int32_t status = 0;
    MEMRECRD(file, values, 16385, 2, status);
    ASSERT_EQ(status, 0);
    // A value of -1 at place 5462 would mean that the first part's copy was taken where the second
    // part's must win.
    for (int32_t k = 1; k <= 16385; ++k) ASSERT_EQ(values[k - 1], 200000 + k) << k;
}

TEST_F(RecordFileTest, ExtendingAnOlderFileConvertsItToTheSplitLayout) {
    const std::string file = path("old.dat");
    writeOlderFile(file, 16385, 4);
    int32_t status = 0;
    // Filling starts at record 5, so records 1 to 4 must be carried over to the split layout
    // first. The two layouts put a record at different offsets and cannot be mixed in one file.
    MEMRECINI(file, -1, 16385, 5, 6, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(path("copy")));
    // 16385 values are 65540 bytes, four more than two physical records hold, so each of the six
    // records takes three.
    EXPECT_EQ(std::filesystem::file_size(file), 6u * 3 * 32768);
    std::vector<int32_t> values(16385);
    for (int32_t i = 1; i <= 4; ++i) {
        MEMRECRD(file, values, 16385, i, status);
        ASSERT_EQ(values[0], 100000 * i + 1);
        // This is the value that stands in two parts of the older record. The conversion must take
        // the later copy, not the mark.
        ASSERT_EQ(values[5461], 100000 * i + 5462);
        ASSERT_EQ(values[16384], 100000 * i + 16385);
    }
    MEMRECRD(file, values, 16385, 6, status);
    EXPECT_EQ(values, std::vector<int32_t>(16385, -1));
    EXPECT_EQ(AREA::state().depth, 1);
}

// A conversion that fails leaves the older file as it was, under its own
// name, and no other file (a file named "copy" beside it stays too).
TEST_F(RecordFileTest, AConversionThatCannotReadLeavesTheOlderFileAsItWas) {
    const std::string file = path("old.dat");
    writeOlderFile(file, 16385, 2);  // records 3 and 4 are missing
    writeContent(path("copy"), "a file of the user");
    const std::string before = fileContent(file);
    int32_t status = 0;
    MEMRECINI(file, -1, 16385, 5, 6, status);
    EXPECT_EQ(status, 4);
    // The read of the missing record fails first, and the conversion adds its name after it.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memrecrd", "memrecin"}));
    EXPECT_NE(output().find(file), std::string::npos) << output();
    EXPECT_EQ(fileContent(file), before);
    EXPECT_EQ(fileContent(path("copy")), "a file of the user");
    // Only the older file and the user's file may be left, so a temporary file under any name
    // would be noticed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir()), {}), 2);
    EXPECT_EQ(AREA::state().depth, 1);
}

TEST_F(RecordFileTest, InitialisingFromTheFirstRecordNeverConverts) {
    const std::string file = path("old.dat");
    writeOlderFile(file, 16385, 2);
    int32_t status = 0;
    // The range starts at record 1, so no earlier record has to be carried over and the file is
    // not rebuilt.
    MEMRECINI(file, 5, 16385, 1, 1, status);
    EXPECT_FALSE(std::filesystem::exists(path("copy")));
    EXPECT_EQ(std::filesystem::file_size(file), 2u * 3 * 21848);  // still the older length
}

TEST_F(RecordFileTest, FailuresShowTheFileName) {
    std::vector<int32_t> values(4);
    int32_t status = 0;
    const std::string file = path("short.dat");
    MEMRECWT(file, sequence(4, 1), 4, 1, status);
    // Record 1 ends at byte 16, which is also the end of the file.
    MEMRECRD(file, values, 4, 2, status);  // beyond the end
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memrecrd"});
    EXPECT_NE(output().find("I/O-Error file:"), std::string::npos);

    ERRORLOGMOD::reset();
    clearOutput();
    const std::string deep = path(std::string(80, 'x') + "/none.dat");
    MEMRECW8(deep, std::vector<double>(2), 2, 1, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memrecw8"});
    EXPECT_NE(output().find(deep.substr(deep.size() - 64)), std::string::npos);
    // Together with the line above this fixes the cut: the last 64 characters of the path are
    // shown, and the one before them is not.
    EXPECT_EQ(output().find(deep.substr(deep.size() - 65)), std::string::npos);

    ERRORLOGMOD::reset();
    status = 0;
    MEMRECRD(path("absent.dat"), values, 4, 1, status);
    EXPECT_EQ(status, 4);
    // A failed read must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(path("absent.dat")));
    ERRORLOGMOD::reset();
    status = 0;
    MEMRECINI(deep, 0, 4, 1, 2, status);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memrecin"});  // "memrecini" cut to 8 characters
}

}  // namespace
