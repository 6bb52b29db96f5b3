/*
 * Checks the work area from reservation to release. AREAOD sets the space aside, AREABOPN opens a
 * named block, IAREA takes words inside it and AREABCLS gives them back, while AREAFR reports what
 * is left. Before the store is open IAREA hands out consecutive addresses of the area itself;
 * afterwards it creates named chunks in the store. The tests share the state behind AREA,
 * MEMORYMOD and MEMALLOCMOD, so the order of calls within a test matters.
 */
#include "store_fixture.h"

namespace {

using AreaTest = StoreFixture;

TEST_F(AreaTest, ReservationRoundsDownToWholeUnitsAndReportsMegabytes) {
    struct Case {
        int32_t requestMB;
        int64_t limitWords;  // -1: no limit
        int32_t expectedMB;
    };
    const Case cases[] = {
        {100, -1, 96},                      // 12 units of 8 MB
        {7, -1, 0},                         // below one unit: an empty area
        {8, -1, 8},                         //
        {40, 2 * AREA::kWordsPerUnit, 16},  // 8 MB less per failed attempt
        {40, AREA::kWordsPerUnit - 1, 0},   // nothing but the empty area can be had
    };
    for (const auto& c : cases) {
        // The limit is set after the reset and before AREAOD, which has to run into it. With a
        // limit of two units a request of 40 MB fails at 40, 32 and 24 MB and succeeds at 16.
        AREA::reset();
        ERRORLOGMOD::reset();
        AREA::state().reservationLimitWords = c.limitWords;
        clearOutput();
        int32_t words = -1;
        int32_t status = -1;
        AREAOD(c.requestMB, words, status);
        EXPECT_EQ(status, 0) << c.requestMB;
        EXPECT_EQ(words, c.expectedMB / 8 * AREA::kWordsPerUnit) << c.requestMB;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%5d MB are available.", c.expectedMB);
        EXPECT_NE(output().find(expected), std::string::npos) << output();
        EXPECT_EQ(AREA::state().areaTop, 1);
        EXPECT_EQ(AREA::state().chunkCount, -1);
    }
}

TEST_F(AreaTest, ReservationResetsTheSlotPeak) {
    // A value other than 0, so that the reset by AREAOD shows.
    MEMALLOCMOD::state().peak = 77;
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(8, words, status);
    EXPECT_EQ(MEMALLOCMOD::state().peak, 0);
}

TEST_F(AreaTest, TwentyFiveBlocksNestAndTheTwentySixthIsRefused) {
    int32_t status = 0;
    for (int32_t k = 1; k <= 25; ++k) {
        AREABOPN("blk" + std::to_string(k), status);
        ASSERT_EQ(status, 0);
    }
    AREABOPN("toomany", status);
    EXPECT_EQ(status, 4);
    // The refused block is not counted: the depth stays at 25.
    EXPECT_EQ(AREA::state().depth, 25);
    EXPECT_NE(output().find("Too many blocks were found."), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"areabopn"});
}

TEST_F(AreaTest, ClosingWithNoBlockOpenIsAnError) {
    int32_t status = 0;
    AREABCLS("nothing", status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(output().find("Forbidden path"), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"areabcls"});
}

// With W words reserved, taking 10 leaves W - 10, and taking those inside the block leaves 0. One
// word more returns address 0 and turns the count to -1. Closing the block brings back W - 10,
// since the first 10 were taken outside it.
TEST_F(AreaTest, DirectSpaceBeforeTheStoreOpensShowsAShortfallAsNegativeFreeCount) {
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(8, words, status);
    const int64_t base = AREA::state().baseOffset;
    EXPECT_EQ(IAREA(0), base);  // nothing taken: the current top
    EXPECT_EQ(AREA::state().areaTop, 1);
    EXPECT_EQ(IAREA(10), base);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    EXPECT_EQ(freeWords, words - 10);
    AREABOPN("scratch", status);
    EXPECT_EQ(IAREA(freeWords), base + 10);
    AREAFR(freeWords);
    EXPECT_EQ(freeWords, 0);
    EXPECT_EQ(IAREA(1), 0);
    AREAFR(freeWords);
    EXPECT_EQ(freeWords, -1);
    AREABCLS("scratch", status);
    AREAFR(freeWords);
    EXPECT_EQ(freeWords, words - 10);  // the block gave its space back
    EXPECT_EQ(AREA::state().largestRequest, words - 10);
}

TEST_F(AreaTest, ChunksAreNamedLockedArraysDeletedWithTheirBlock) {
    openStore();
    int32_t status = 0;
    AREABOPN("outer", status);
    const int64_t a = IAREA(10);
    ASSERT_NE(a, 0);
    // The chunk just made is the newest entry, so the entry count is its index.
    const int32_t first = MEMORYMOD::store().entryCount;
    EXPECT_EQ(MEMORYMOD::entry(first).nameText(), "&area001");
    EXPECT_EQ(MEMORYMOD::entry(first).state, -1);
    EXPECT_EQ(MEMORYMOD::entry(first).typeLength, 500008);
    // Marks the last of the ten words, to show later that closing the inner block leaves the outer
    // chunk's content alone.
    AREA::words(a, 10)[9] = 4711;

    AREABOPN("inner", status);
    // Unlike the direct mode, where a request for 0 words takes nothing, an open store makes a
    // chunk here.
    ASSERT_NE(IAREA(0), 0);  // a one-word chunk
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("&area002")).d1, 1);
    AREABCLS("inner", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR("&area002"), 0);
    EXPECT_NE(MEMNR("&area001"), 0);  // the outer chunk stays
    EXPECT_EQ(AREA::words(a, 10)[9], 4711);

    AREABCLS("outer", status);
    EXPECT_EQ(MEMNR("&area001"), 0);
    EXPECT_EQ(AREA::state().chunkCount, 0);
    // A fresh block starts again with chunk 1.
    AREABOPN("again", status);
    ASSERT_NE(IAREA(5), 0);
    EXPECT_NE(MEMNR("&area001"), 0);
    AREABCLS("again", status);
}

TEST_F(AreaTest, FreeCountWhileOpenIsThePoolsFreeWordsPlusOne) {
    openStore(1000);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    const int64_t before = freeWords;
    int32_t status = 0;
    AREABOPN("blk", status);
    ASSERT_NE(IAREA(100), 0);
    AREAFR(freeWords);
    // A chunk of 100 words lowers the count by exactly 100, with no extra charge for its entry.
    EXPECT_EQ(freeWords, before - 100);
    AREABCLS("blk", status);
    AREAFR(freeWords);
    EXPECT_EQ(freeWords, before);
}

TEST_F(AreaTest, AnEmptyAreaKeepsChunksInSlots) {
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(7, words, status);
    ASSERT_EQ(words, 0);
    MEMOPN(words, status);
    ASSERT_EQ(status, 0);
    AREABOPN("blk", status);
    const int64_t a = IAREA(300);
    ASSERT_NE(a, 0);
    const auto& e = MEMORYMOD::entry(MEMNR("&area001"));
    // A chunk in a slot has a positive state, where one in the pool has -1.
    EXPECT_GT(e.state, 0);
    auto w = AREA::words(a, 300);
    // Writing the first and the last word touches both ends of the 300 words.
    w[0] = 1;
    w[299] = 2;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    EXPECT_GE(freeWords, 0);
    AREABCLS("blk", status);
    EXPECT_EQ(MEMALLOCMOD::state().used[1], 0);  // the slot went back
}

TEST_F(AreaTest, TheChunkAfterTheLastChunkNumberFailsVisibly) {
    openStore();
    int32_t status = 0;
    AREABOPN("many", status);
    for (int32_t k = 1; k <= AREA::kMaxChunks; ++k) ASSERT_NE(IAREA(1), 0) << k;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    // Space is still left here, so the next request fails for want of a chunk number, not of
    // words.
    EXPECT_GT(freeWords, 0);
    clearOutput();
    EXPECT_EQ(IAREA(3), 0);
    AREAFR(freeWords);
    EXPECT_LT(freeWords, 0);  // the caller's single free-count test fails
    EXPECT_NE(output().find("The number of fields is too large."), std::string::npos) << output();
    EXPECT_EQ(traceback(), std::vector<std::string>{"iarea"});
    AREABCLS("many", status);
    EXPECT_EQ(status, 0);
    AREAFR(freeWords);
    // Closing the block also ends the failure: the negative count does not outlast it.
    EXPECT_GT(freeWords, 0);
    EXPECT_EQ(AREA::state().chunkCount, 0);
}

TEST_F(AreaTest, ClosingByAnotherNameClosesEveryBlockAndReleasesTheirLocks) {
    openStore(1000);
    define("arr", MEMORYMOD::kReal, 4, 10);
    int32_t status = 0;
    AREABOPN("one", status);
    AREABOPN("two", status);
    int64_t address = 0;
    // Fetching the address locks the array, which its state of -1 shows; the lock belongs to the
    // open blocks and goes with them.
    MEMADR("arr", address, status);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("arr")).state, -1);
    // No open block has this name, so both are closed and the status stays 0; with no block open
    // at all the same call gives status 4.
    AREABCLS("nosuch", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AREA::state().depth, 0);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("arr")).state, 0);
    EXPECT_TRUE(MEMORYMOD::store().locks.empty());
}

}  // namespace
