/*
 * Exercises slot storage: MEMALLOC takes a free slot, notes it in a catalogue entry and counts its
 * words, and MEMDEALLOC frees by slot number and subtracts the count it is given. The tests
 * compare the shared MEMALLOCMOD::state() before and after such calls, many through request(),
 * which returns the slot number kept in the entry.
 */
#include <limits>

#include "tests/support/store_fixture.h"

namespace {

using MEMALLOCMOD::state;

class SlotTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(100);
    }
    // Takes catalogue entry k for a slot request of words.
    int32_t request(int32_t k, int32_t words, int32_t type = MEMORYMOD::kDouble, int32_t length = 8) {
        MEMORYMOD::entry(k).name = MEMORYMOD::packName("s" + std::to_string(k));
        int32_t status = 0;
        MEMALLOC(k, words, type, length, words, 0, 0, 0, status);
        EXPECT_EQ(status, 0);
        return MEMORYMOD::entry(k).state;
    }
};

TEST_F(SlotTest, TheLowestFreeSlotIsTakenAndReusedAfterRelease) {
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(request(k, 10), k);
    // Release takes a slot number, which equals the catalogue index here only because the five
    // requests ran in order. Entry 6 then lands in slot 3, the lowest gap.
    MEMDEALLOC(3, MEMORYMOD::entry(3).size);
    EXPECT_EQ(state().used[3], 0);
    EXPECT_EQ(request(6, 10), 3);
}

TEST_F(SlotTest, BlockSizesAndEntryFields) {
    struct Case {
        int32_t words;
        int32_t size;
        size_t blockWords;
    };
    // A slot counts one word more than requested, in a block of at least 128 words: 127 words make
    // size 128 and still fit, 128 make 129.
    const Case cases[] = {{0, 1, 128}, {127, 128, 128}, {128, 129, 129}};
    int32_t k = 0;
    for (const auto& c : cases) {
        const int32_t slot = request(++k, c.words, MEMORYMOD::kCharacter, 72);
        const auto& e = MEMORYMOD::entry(k);
        EXPECT_EQ(e.size, c.size);
        // Type code times 100000 plus the text length of 72.
        EXPECT_EQ(e.typeLength, 100072);
        EXPECT_EQ(e.d1, c.words);
        EXPECT_GE(state().blockBytes[slot], c.blockWords * 8);
        // Word 1 of the slot is reached through the start index.
        EXPECT_EQ(MEMORYMOD::arrayAddress(k), AREA::wordAddress(state().blocks[slot]));
    }
}

TEST_F(SlotTest, TotalAndPeakFollowRequestsAndReleases) {
    const int32_t before = state().total;
    request(1, 500);
    EXPECT_EQ(state().total, before + 501);
    EXPECT_EQ(state().peak, before + 501);
    MEMDEALLOC(1, MEMORYMOD::entry(1).size);
    EXPECT_EQ(state().total, before);
    EXPECT_EQ(state().peak, before + 501);
    const int32_t slot = request(2, 10);
    MEMDEALLOC(slot, 0);  // a count of 0 leaves the total
    EXPECT_EQ(state().total, before + 11);
}

TEST_F(SlotTest, SuccessLeavesTheCallersStatus) {
    MEMORYMOD::entry(1).name = MEMORYMOD::packName("x");
    int32_t status = 9;
    MEMALLOC(1, 4, MEMORYMOD::kReal, 4, 8, 0, 0, 0, status);
    EXPECT_EQ(status, 9);
}

TEST_F(SlotTest, StartIndexesBeyondThirtyTwoBitsAreRefused) {
    int64_t start = 0;
    // The start index is address minus base plus 1, so an address below the base gives a negative
    // one: 10 - 1000 + 1 = -989.
    EXPECT_TRUE(MEMALLOCMOD::startIndex(1000, 1000, start));
    EXPECT_EQ(start, 1);
    EXPECT_TRUE(MEMALLOCMOD::startIndex(10, 1000, start));
    EXPECT_EQ(start, -989);
    EXPECT_TRUE(MEMALLOCMOD::startIndex(1000 + 2147483646LL, 1000, start));
    // A distance of 2147483647 gives index 2147483648, one too many for 32 bits. The index is
    // stored even though the call returns false.
    EXPECT_FALSE(MEMALLOCMOD::startIndex(1000 + 2147483647LL, 1000, start));
    EXPECT_EQ(start, 2147483648LL);
    EXPECT_TRUE(MEMALLOCMOD::startIndex(1000 - 2147483648LL, 1000, start));
    EXPECT_FALSE(MEMALLOCMOD::startIndex(1000 - 2147483649LL, 1000, start));
}

TEST_F(SlotTest, ASlotOutsideTheTableIsIgnoredOnRelease) {
    request(1, 10);
    const int32_t total = state().total;
    for (int32_t slot : {0, -1, 2011}) MEMDEALLOC(slot, 5);
    EXPECT_EQ(state().total, total);
    EXPECT_EQ(state().used[1], 1);
}

TEST_F(SlotTest, FailedRequestsShowTheirMessageAndLeaveTheEntry) {
    struct Case {
        int32_t forced;
        const char* text;
    };
    for (const Case c :
         {Case{41, "Allocate error, not enough memory."}, Case{7, "Allocate error, istat =      7"}}) {
        ERRORLOGMOD::reset();
        clearOutput();
        state().forcedStatus = c.forced;
        MEMORYMOD::entry(1) = MEMORYMOD::CatalogueEntry{};
        int32_t status = 0;
        const int32_t total = state().total;
        MEMALLOC(1, 10, MEMORYMOD::kReal, 4, 20, 0, 0, 0, status);
        EXPECT_EQ(status, 4);
        // The 10 + 1 words stay in the total after a failure, while the slot and the entry's state
        // remain 0.
        EXPECT_EQ(state().total, total + 11);
        EXPECT_EQ(state().used[1], 0);
        EXPECT_EQ(MEMORYMOD::entry(1).state, 0);
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
        EXPECT_EQ(traceback(), std::vector<std::string>{"memalloc"});
    }
}

TEST_F(SlotTest, AllSlotsInUse) {
    // Marks alone fill the table, with no requests behind them, so the next request finds no free
    // slot.
    for (int32_t s = 1; s <= MEMALLOCMOD::kSlots; ++s) state().used[s] = 1;
    int32_t status = 0;
    const int32_t total = state().total;
    MEMALLOC(1, 10, MEMORYMOD::kReal, 4, 20, 0, 0, 0, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(state().total, total + 11);
    EXPECT_NE(output().find("More than 2000 allocates found."), std::string::npos);
    for (int32_t s = 1; s <= MEMALLOCMOD::kSlots; ++s) state().used[s] = 0;
}

TEST_F(SlotTest, ReleasingASlotThatHoldsNothingEndsTheRun) {
    // The statement runs in a child process, so the exit with code 1 ends only that process.
    EXPECT_EXIT(
        {
            console_.feed("\n");
            MEMDEALLOC(7, 10);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(state().used[7], 0);
}

}  // namespace
