// The tool box's work area, scratch blocks, array slots and record reading:
// the sizes of the area, blocks nested to the deepest level and one beyond,
// the anonymous chunks and their names, named arrays that go to slots when
// the pool is full and come back when deleted, the release of a slot that
// holds nothing, and single-precision records read into doubles.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/test_folder.h"
#include "tests/support/toolbox_fixture.h"

namespace {

using MEMORYMOD::entry;

class StoreTest : public ToolboxFixture {
  protected:
    int32_t define(const std::string& name, int32_t type, int32_t length, int32_t d1) {
        int32_t index = 0, status = 0;
        MEMDEF(name, type, length, d1, 0, 0, 0, index, status);
        EXPECT_EQ(status, 0) << name;
        return index;
    }
    // A work area of 8 MB and the store opened on poolWords + 1 words of it
    // (the whole area when poolWords is negative).
    void openStore(int32_t poolWords = -1) {
        int32_t words = 0, status = 0;
        AREAOD(8, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(poolWords < 0 ? words : poolWords + 1, status);
        ASSERT_EQ(status, 0);
    }
    int64_t freeWords() {
        int64_t free = 0;
        AREAFR(free);
        return free;
    }
};

TEST_F(StoreTest, WorkAreaSizes) {
    struct Case {
        int32_t megabytes;
        int64_t words;
    };
    const Case cases[] = {{100, 12582912}, {10000, 1310720000}, {8, 1048576}, {7, 0}};
    for (const auto& c : cases) {
        int32_t words = -1, status = -1;
        AREAOD(c.megabytes, words, status);
        EXPECT_EQ(status, 0) << c.megabytes;
        EXPECT_EQ(words, c.words) << c.megabytes;
        EXPECT_EQ(AREA::state().chunkCount, -1);
        TLV::AREAOD_FREE(status);
        EXPECT_EQ(status, 0);
    }
    // The tool box announces no size.
    EXPECT_TRUE(screen().boxes.empty());
    EXPECT_EQ(console_.output(), "");

    // An area of no words still holds the store; its arrays go to slots.
    int32_t words = 0, status = 0;
    AREAOD(7, words, status);
    MEMOPN(words, status);
    EXPECT_EQ(status, 0);
    int32_t index = 0;
    MEMDEF("values", MEMORYMOD::kDouble, 8, 10, 0, 0, 0, index, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(entry(index).state, 1);
}

TEST_F(StoreTest, PlainReservationsFillTheAreaExactly) {
    int32_t words = 0, status = 0;
    AREAOD(8, words, status);
    const int64_t first = IAREA(words - 10);
    EXPECT_NE(first, 0);
    EXPECT_EQ(IAREA(10), first + words - 10);
    EXPECT_EQ(freeWords(), 0);
    EXPECT_EQ(IAREA(1), 0);
    EXPECT_EQ(freeWords(), -1);
}

TEST_F(StoreTest, BlocksNestToTheDeepestLevelAndNoFurther) {
    openStore();
    EXPECT_EQ(AREA::state().depth, 1);  // the store's own block
    int32_t status = 0;
    for (int32_t level = 2; level <= 25; ++level) {
        AREABOPN("lvl" + std::to_string(level), status);
        ASSERT_EQ(status, 0) << level;
    }
    AREABOPN("toodeep", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(AREA::state().depth, 25);
    EXPECT_EQ(lastBox(), std::vector<std::string>{" Error: Too many blocks were found."});
    EXPECT_EQ(traceback(), std::vector<std::string>{"areabopn"});
    for (int32_t level = 25; level >= 2; --level) {
        AREABCLS("lvl" + std::to_string(level), status);
        ASSERT_EQ(status, 0) << level;
    }
    EXPECT_EQ(AREA::state().depth, 1);
}

TEST_F(StoreTest, ChunksOfABlockAndTheirNames) {
    openStore();
    int32_t status = 0;
    AREABOPN("topo", status);
    const int64_t top = MEMORYMOD::store().poolTop;
    const int64_t a = IAREA(10);
    const int64_t b = IAREA(0);  // one element
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, a + 10);
    EXPECT_NE(MEMNR("&are001"), 0);
    const int32_t second = MEMNR("&are002");
    ASSERT_NE(second, 0);
    EXPECT_EQ(entry(second).d1, 1);
    EXPECT_EQ(entry(second).state, -1);  // locked while the block is open
    AREABCLS("topo", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR("&are001"), 0);
    EXPECT_EQ(MEMORYMOD::store().poolTop, top);
    // The next block's chunks take the same names and words again.
    AREABOPN("isodigi", status);
    EXPECT_EQ(IAREA(10), a);
    EXPECT_NE(MEMNR("&are001"), 0);
    AREABCLS("isodigi", status);

    // The 251st chunk gets no words and no message; the free count shows
    // the shortage.
    AREABOPN("many", status);
    for (int32_t k = 1; k <= 250; ++k) ASSERT_NE(IAREA(1), 0) << k;
    EXPECT_EQ(IAREA(5), 0);
    EXPECT_LT(freeWords(), 0);
    EXPECT_TRUE(screen().boxes.empty());
    AREABCLS("many", status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(freeWords(), 0);
}

TEST_F(StoreTest, ArraysGoToSlotsWhenThePoolIsFullAndComeBackOnDelete) {
    openStore(1000);
    auto& slots = MEMALLOCMOD::state();
    const int32_t fill = define("fill", MEMORYMOD::kDouble, 8, 1000);
    EXPECT_EQ(entry(fill).state, 0);
    const int32_t tiny = define("tiny", MEMORYMOD::kDouble, 8, 1);
    EXPECT_EQ(entry(tiny).state, 1);  // slot 1
    EXPECT_EQ(entry(tiny).size, 2);   // one word more than the array's
    EXPECT_EQ(slots.blockBytes[1], 128u * 8);
    EXPECT_EQ(slots.total, 2);
    // The store's index rule reaches the slot's first word.
    int64_t address = 0;
    int32_t status = 0;
    MEMADR("tiny", address, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(address, AREA::wordAddress(slots.blocks[1]));
    const int32_t big = define("big", MEMORYMOD::kInteger, 4, 5000);
    EXPECT_EQ(entry(big).state, 2);
    EXPECT_EQ(slots.total, 2 + 2501);
    // Deleted: the slot is free again and its words leave the total.
    MEMDEL(tiny, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slots.used[1], 0);
    EXPECT_EQ(slots.blocks[1], nullptr);
    EXPECT_EQ(slots.total, 2501);
    const int32_t again = define("again", MEMORYMOD::kDouble, 8, 3);
    EXPECT_EQ(entry(again).state, 1);
    EXPECT_TRUE(screen().boxes.empty());
}

TEST_F(StoreTest, EverySlotInUse) {
    openStore(0);
    // Slots handed out for catalogue entry 1 over and over: the 1537th
    // request finds none and leaves the entry as it was.
    int32_t status = 0;
    for (int32_t k = 1; k <= 1536; ++k) {
        MEMALLOC(1, 1, MEMORYMOD::kDouble, 8, 1, 0, 0, 0, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(entry(1).state, k);
    }
    entry(1) = MEMORYMOD::CatalogueEntry{};
    MEMALLOC(1, 1, MEMORYMOD::kDouble, 8, 1, 0, 0, 0, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(entry(1).state, 0);
    EXPECT_EQ(entry(1).start, 0);
    EXPECT_EQ(lastBox(), std::vector<std::string>{" Error: More than 1536 allocates found."});
    EXPECT_EQ(traceback(), std::vector<std::string>{"memalloc"});
    // Releases with word counts of 0 and below 0 are trusted as given.
    const int32_t total = MEMALLOCMOD::state().total;
    MEMDEALLOC(1536, 0);
    EXPECT_EQ(MEMALLOCMOD::state().total, total);
    MEMDEALLOC(1535, -4);
    EXPECT_EQ(MEMALLOCMOD::state().total, total + 4);
    EXPECT_EQ(MEMALLOCMOD::state().used[1535], 0);
}

TEST_F(StoreTest, ReleaseOfASlotThatHoldsNothingEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    openStore(0);
    const int32_t index = define("once", MEMORYMOD::kDouble, 8, 4);
    const int32_t slot = entry(index).state;
    // Released twice, and a slot never allocated.
    for (const int32_t released : {slot, 700}) {
        EXPECT_EXIT(
            {
                consoleToStandardError();
                if (released == slot) MEMDEALLOC(slot, 5);
                MEMDEALLOC(released, 5);
            },
            endedWithFailure, "\n Talveron\n  Error: Deallocate error, istat = 153\\.\n$")
            << released;
    }
}

// A file of single-precision values 0, 1, 2, ... (count of them).
void writeCounting(const std::string& path, int64_t count) {
    std::string bytes(static_cast<size_t>(count) * 4, '\0');
    for (int64_t k = 0; k < count; ++k) {
        const float v = static_cast<float>(k);
        std::memcpy(bytes.data() + k * 4, &v, 4);
    }
    writeContent(path, bytes);
}

TEST_F(StoreTest, SinglePrecisionRecordsReadIntoDoubles) {
    TestFolder folder("tlvrecords");
    struct Case {
        int32_t n, record;
        int64_t fileValues;  // values 0, 1, 2, ... in the file
        std::vector<std::pair<int32_t, double>> expected;  // value number (from 1) and value
    };
    const Case cases[] = {
        // Below 8192 values: one physical record of n values.
        {8191, 2, 2 * 8191, {{1, 8191}, {8191, 16381}}},
        // 8192 values and more in parts of 32,768 bytes.
        {8192, 2, 2 * 8192, {{1, 8192}, {8192, 16383}}},
        {12288, 1, 2 * 8192, {{1, 0}, {8192, 8191}, {8193, 8192}, {12288, 12287}}},
        // Equal parts (the file's size no multiple of 32,768): 2 x 6144.
        {12288, 1, 12288, {{1, 0}, {6144, 6143}, {6145, 6144}, {12288, 12287}}},
        // 2 x 5001, the second part ending at value 10001 and overwriting
        // value 5001.
        {10001, 1, 10002, {{1, 0}, {5000, 4999}, {5001, 5001}, {10001, 10001}}},
        // Equal parts whose file happens to be a multiple of 32,768 bytes are
        // read as parts of 32,768 bytes.
        {12288, 1, 4 * 12288, {{8192, 8191}, {8193, 8192}, {12288, 12287}}},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file("gangline.dat");
        writeCounting(path, c.fileValues);
        std::vector<double> values(static_cast<size_t>(c.n), -1.0);
        int32_t status = -1;
        TLV::MEMRECR48(path, values, c.n, c.record, status);
        EXPECT_EQ(status, 0) << c.n;
        for (const auto& [k, v] : c.expected) EXPECT_EQ(values[static_cast<size_t>(k - 1)], v) << c.n << " " << k;
    }
    std::vector<double> values(10);
    int32_t status = 0;
    TLV::MEMRECR48(folder.file("missing.dat"), values, 10, 1, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lastBox(), (std::vector<std::string>{" Error: I/O-Error file:", "  " + folder.file("missing.dat")}));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memrecrd", "memrecr4"}));
}

}  // namespace
