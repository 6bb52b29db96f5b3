#include <sys/mman.h>

#include <vector>

#include "tests/support/one_cpu.h"
#include "tests/support/store_fixture.h"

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
    const int32_t first = MEMORYMOD::store().entryCount;
    EXPECT_EQ(MEMORYMOD::entry(first).nameText(), "&area001");
    EXPECT_EQ(MEMORYMOD::entry(first).state, -1);
    EXPECT_EQ(MEMORYMOD::entry(first).typeLength, 500008);
    AREA::words(a, 10)[9] = 4711;

    AREABOPN("inner", status);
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
    EXPECT_GT(e.state, 0);
    auto w = AREA::words(a, 300);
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
    MEMADR("arr", address, status);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("arr")).state, -1);
    AREABCLS("nosuch", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AREA::state().depth, 0);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("arr")).state, 0);
    EXPECT_TRUE(MEMORYMOD::store().locks.empty());
}

// A routine that failed returned without closing its block: its caller's
// close takes it along (its chunk deleted, its lock released) and the blocks
// around stay open, so that each of their routines closes its own without a
// "Forbidden path" on the way back, the store's own block last.
TEST_F(AreaTest, ClosingAnOuterBlockClosesTheBlocksAFailureLeftOpenInsideIt) {
    openStore(1000);
    define("arr", MEMORYMOD::kReal, 4, 10);
    int32_t status = 0;
    AREABOPN("tool", status);
    ASSERT_NE(IAREA(4), 0);
    AREABOPN("map", status);
    ASSERT_NE(IAREA(4), 0);
    AREABOPN("save", status);  // left open by a failed save
    ASSERT_NE(IAREA(4), 0);
    int64_t address = 0;
    MEMADR("arr", address, status);
    ASSERT_EQ(MEMORYMOD::entry(MEMNR("arr")).state, -1);
    const int32_t depth = AREA::state().depth;
    AREABCLS("map", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AREA::state().depth, depth - 2);
    EXPECT_EQ(MEMNR("&area003"), 0);  // the save's chunk
    EXPECT_EQ(MEMNR("&area002"), 0);  // the map's
    EXPECT_NE(MEMNR("&area001"), 0);  // the tool's stays
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("arr")).state, 0);
    AREABCLS("tool", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR("&area001"), 0);
    int32_t closing = 0;
    MEMCLS(closing);
    EXPECT_EQ(closing, 0);
    EXPECT_EQ(output().find("Forbidden path"), std::string::npos) << output();
    EXPECT_TRUE(traceback().empty());
}

// Fresh pages given their frames on the cores keep what they hold: pages
// written before, a stretch that starts and ends inside a page, and pages
// never written (zero). On several CPUs every page of the stretch is then
// resident; on one the stretch is left to its first writer.
TEST(AreaPages, TouchedPagesKeepWhatTheyHold) {
    constexpr size_t kPage = 4096, kBytes = size_t{24} << 20;
    for (const int team : {1, 3, 8}) {
        SCOPED_TRACE(team);
        void* mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        auto* bytes = static_cast<unsigned char*>(mapped);
        // Every 37th page holds a pattern, the rest were never written.
        for (size_t page = 0; page < kBytes / kPage; page += 37)
            for (size_t k = 0; k < kPage; k += 8) bytes[page * kPage + k] = static_cast<unsigned char>(page + k);
        const size_t from = 100, to = kBytes - 100;  // inside the first and the last page
        ASSERT_TRUE(ONECPU::onCpus(team, [&] { AREA::touchPages(bytes + from, to - from); }));
        // Residence first: a read of a page never written maps the zero page,
        // which counts as resident too.
        std::vector<unsigned char> resident(kBytes / kPage);
        ASSERT_EQ(mincore(mapped, kBytes, resident.data()), 0);
        size_t in = 0;
        for (size_t page = 1; page + 1 < resident.size(); ++page) in += (resident[page] & 1) != 0 ? 1 : 0;
        if (team > 1 && ONECPU::cpus() > 1) {
            EXPECT_EQ(in, resident.size() - 2);
        } else {
            EXPECT_LT(in, resident.size() / 2);
        }
        for (size_t page = 0; page < kBytes / kPage; ++page) {
            for (size_t k = 0; k < kPage; k += 8) {
                const unsigned char expected = page % 37 == 0 ? static_cast<unsigned char>(page + k) : 0;
                ASSERT_EQ(bytes[page * kPage + k], expected) << "page " << page << ", byte " << k;
            }
        }
        munmap(mapped, kBytes);
    }
}

}  // namespace
