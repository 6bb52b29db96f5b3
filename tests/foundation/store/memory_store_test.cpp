/*
 * Opens a store of named arrays, defines, addresses, compacts and deletes them, and compares
 * catalogue entries, pool positions and contents with worked-out values. An array is known by its
 * entry number, and its words sit in a pool counted from 1 or, when the pool has no room, in a
 * separate slot. Contents are written and checked by entry number, so they can be followed after
 * compaction has moved an array. Addressing inside a block pins an array until that block closes,
 * which limits what compaction may move. The store and its counters are shared module state, so a
 * test opens the store before defining anything, and capacities are set before the opening.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/one_cpu.h"
#include "tests/support/store_fixture.h"

namespace {

using MEMORYMOD::store;

class StoreTest : public StoreFixture {
  protected:
    // Fills the words of an array with value + word number.
    static void fill(int32_t index, int64_t value) {
        // Storage is looked up by entry number on each call, so the words are found even if the
        // array has moved since the last one. With value 100, word 0 gets 100 and word 1 gets 101,
        // so a shift by one word shows. Bytes after the last full group of eight are left alone.
        auto bytes = MEMORYMOD::storage(index);
        for (size_t k = 0; k < bytes.size() / 8; ++k) {
            const int64_t w = value + static_cast<int64_t>(k);
            std::memcpy(bytes.data() + 8 * k, &w, 8);
        }
    }
    // Counterpart of fill: recomputes the same series and stops at the first word that differs.
    // Storage shorter than eight bytes has no word to compare and yields true.
    static bool holds(int32_t index, int64_t value) {
        auto bytes = MEMORYMOD::storage(index);
        for (size_t k = 0; k < bytes.size() / 8; ++k) {
            int64_t w = 0;
            std::memcpy(&w, bytes.data() + 8 * k, 8);
            if (w != value + static_cast<int64_t>(k)) return false;
        }
        return true;
    }
};

TEST_F(StoreTest, SizesFollowTypeLengthAndDimensions) {
    openStore();
    struct Case {
        int32_t type, length, d1, d2, d3, d4;
        int32_t words;
    };
    // Sizes are in 8-byte words, rounded up: 3 * 5 = 15 bytes need 2 words, 4 * 10 * 4 = 160 bytes
    // need 20, and 4 * 3 * 2 = 24 bytes need 3, where the -7 is counted as 1.
    const Case cases[] = {
        {kCharacter, 3, 5, 0, -1, -1, 2},  // 15 bytes
        {kReal, 4, 10, 4, 0, 0, 20},       //
        {kDouble, 8, 2, 3, 4, 5, 120},     //
        {kInteger, 4, 3, -7, 2, 0, 3},     // absent dimensions count as 1
        {kCharacter, 72, 1, 0, 0, 0, 9},   //
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        const int32_t index = define("a" + std::to_string(++n), c.type, c.length, c.d1, c.d2, c.d3, c.d4);
        const auto& e = entry(index);
        EXPECT_EQ(e.size, c.words) << n;
        // Type and element length share one number, so a 4-byte real gives 400004.
        EXPECT_EQ(e.typeLength, c.type * 100000 + c.length);
        EXPECT_EQ(e.state, 0);
        // Absent dimensions keep the value they were given: the -7 counts as 1 in the size but is
        // still stored as -7.
        EXPECT_EQ(e.d2, c.d2);
    }
}

TEST_F(StoreTest, RedefiningWithTheSameShapeKeepsTheArrayAndItsContents) {
    openStore();
    const int32_t index = define("heads", kReal, 4, 10, 4);
    fill(index, 100);
    // Zero filling is switched on just for the second definition. If that call made a new array,
    // its words would be cleared and the check for 100, 101, ... would fail.
    store().zeroFill = true;
    EXPECT_EQ(define("heads", kReal, 4, 10, 4), index);
    store().zeroFill = false;
    EXPECT_TRUE(holds(index, 100));
}

TEST_F(StoreTest, RedefiningWithAnotherShapeReplacesTheArray) {
    openStore();
    define("first", kReal, 4, 10);
    const int32_t old = define("second", kReal, 4, 10);
    int32_t status = 0;
    // Frees entry 1 while "second" still holds entry 2. The new shape then goes to entry 1, and
    // entry 2 must be free afterwards, so the name has one entry.
    MEMDEL(MEMNR("first"), status);
    const int32_t again = define("second", kInteger, 4, 20);
    EXPECT_EQ(again, 1);  // the first free entry
    EXPECT_TRUE(entry(old).isFree());
    EXPECT_EQ(entry(again).d1, 20);
    EXPECT_EQ(MEMNR("second"), again);
}

TEST_F(StoreTest, ZeroFillClearsANewArray) {
    // A pool of 100 words holds a or b with 50 words each, but not c with 200, so both places an
    // array can live are covered.
    openStore(100);
    const int32_t a = define("a", kDouble, 8, 50);
    fill(a, 9);
    int32_t status = 0;
    MEMDEL(a, status);
    // Switched on after a was filled and deleted: b then starts on words that still held 9, 10,
    // ..., and zeros there can only come from the fill.
    store().zeroFill = true;
    const int32_t b = define("b", kDouble, 8, 50);
    const int32_t c = define("c", kDouble, 8, 200);  // in a slot
    store().zeroFill = false;
    for (int32_t index : {b, c}) {
        for (auto byte : MEMORYMOD::storage(index)) ASSERT_EQ(byte, std::byte{0});
    }
}

TEST_F(StoreTest, DefinitionCompactsThePoolBeforeTakingASlot) {
    openStore(1000);
    // The three arrays take words 1-300, 301-600 and 601-900, which puts the pool top, the first
    // word after the highest array, at 901.
    const int32_t a = define("a", kDouble, 8, 300);
    const int32_t b = define("b", kDouble, 8, 300);
    const int32_t c = define("c", kDouble, 8, 300);
    fill(c, 3000);
    int32_t status = 0;
    MEMDEL(b, status);  // a hole in the middle: the pool top stays
    EXPECT_EQ(store().poolTop, 901);
    MEMDEL(a, status);
    EXPECT_EQ(store().poolTop, 901);
    // Only 100 words are free above the top, while 600 lie in the holes below c. Moving c down to
    // word 1 leaves 301-1000 free, and d takes 301-900.
    const int32_t d = define("d", kDouble, 8, 600);  // fits only after compaction
    EXPECT_EQ(entry(d).state, 0);
    EXPECT_EQ(entry(c).start, 1);
    EXPECT_TRUE(holds(c, 3000));  // index-based access follows the moved array
    EXPECT_EQ(entry(d).start, 301);
    EXPECT_EQ(store().poolTop, 901);
    // No slot was used, so the compaction alone made the room.
    EXPECT_EQ(MEMALLOCMOD::state().used[1], 0);

    MEMDEL(d, status);  // topmost: its words come back at once
    EXPECT_EQ(store().poolTop, 301);
    define("e", kDouble, 8, 100);
    // With c and e the pool top is 401 and no hole is left, so 600 words remain and 650 do not
    // fit. The array goes to slot 1, which its state names; state 0 means it is in the pool.
    const int32_t f = define("f", kDouble, 8, 650);  // does not fit even compacted
    EXPECT_EQ(entry(f).state, 1);
    // In a slot the recorded size is one word more than the 650 words of values.
    EXPECT_EQ(entry(f).size, 651);
    fill(f, 77);
    EXPECT_TRUE(holds(f, 77));
    EXPECT_TRUE(holds(c, 3000));
}

// Arrays of a large model moved down by the compaction, on one CPU, on 3
// and on 8: over a gap smaller than themselves (in stripes of the gap,
// the last one short), over one larger, and by a few words; every word
// ends where the array's start now points.
TEST_F(StoreTest, CompactionMovesLargeArraysWordForWord) {
    constexpr int32_t kMillion = 1 << 20;
    struct Case {
        const char* what;
        int32_t gap, array;  // words
    };
    // Distance and length decide how source and target overlap. In the first case four stripes of
    // 1048583 words leave 1048551 for the last, 32 short. In the second the gap is longer than the
    // array, so the two ranges are apart. In the third they overlap in all but three words.
    const Case cases[] = {
        {"over a smaller gap", kMillion + 7, 5 * kMillion + 3},
        {"over a larger gap", 3 * kMillion, 2 * kMillion + 5},
        {"by a few words", 3, 4 * kMillion},
    };
    for (const Case& c : cases) {
        for (const int team : {1, 3, 8}) {
            SCOPED_TRACE(std::string(c.what) + ", CPUs " + std::to_string(team));
            ONECPU::onCpus(team, [&] {
                openStore(-1, 96);
                const int32_t low = define("low", kDouble, 8, 100);
                fill(low, 5);
                const int32_t gap = define("gap", kDouble, 8, c.gap);
                const int32_t moved = define("moved", kDouble, 8, c.array);
                const int32_t next = define("next", kDouble, 8, 1000);
                fill(moved, 1000000);
                // The array behind the large one has to follow it down. Its new place covers the
                // end of the large array's old place, so a wrong order of moves would damage one
                // of the two.
                fill(next, 77);
                int32_t status = 0;
                MEMDEL(gap, status);
                // Compaction is called directly, since the pool is not short of room. The large
                // array goes from 101 + gap to 101, and the next one ends right behind it.
                MEMROI(MEMORYMOD::pool(), status);
                EXPECT_EQ(entry(low).start, 1);
                EXPECT_EQ(entry(moved).start, 101);
                EXPECT_EQ(entry(next).start, 101 + c.array);
                EXPECT_TRUE(holds(low, 5));
                EXPECT_TRUE(holds(moved, 1000000));
                EXPECT_TRUE(holds(next, 77));
                // Nine rounds run within one test, so each takes down the store, the area and the
                // module state. The fixed positions expected above need an empty catalogue at the
                // start of a round.
                MEMCLS(status);
                AREAREL(status);
                resetModules();
            });
        }
    }
}

TEST_F(StoreTest, LockedAddressesSurviveCompactionWhileMovableArraysMove) {
    openStore(1000);
    const int32_t a = define("a", kDouble, 8, 100);
    const int32_t b = define("b", kDouble, 8, 100);
    const int32_t c = define("c", kDouble, 8, 100);
    const int32_t d = define("d", kDouble, 8, 100);
    fill(d, 400);
    int32_t status = 0;
    // Addressing ties the lock to the innermost open block, so the block has to be opened before
    // MEMADR for AREABCLS to release b.
    AREABOPN("work", status);
    int64_t address = 0;
    MEMADR("b", address, status);
    ASSERT_EQ(status, 0);
    // State -1 marks an array whose address was handed out. The locked top is the first word after
    // it: b covers 101-200, giving 201.
    EXPECT_EQ(entry(b).state, -1);
    EXPECT_EQ(store().lockedTop, 201);
    auto locked = AREA::words(address, 100);
    for (int32_t k = 0; k < 100; ++k) locked[k] = 2000 + k;
    MEMDEL(a, status);
    MEMDEL(c, status);
    // The top is at 401, so 600 words are free and 650 do not fit. The 100 words in front of b
    // stay unused because b may not move, but d can drop from 301 to 201, which frees 301-1000.
    const int32_t e = define("e", kDouble, 8, 650);  // compacts: d moves down, b stays
    EXPECT_EQ(entry(e).state, 0);
    EXPECT_EQ(entry(b).start, 101);
    EXPECT_EQ(entry(d).start, 201);
    EXPECT_TRUE(holds(d, 400));
    // The span was taken before the compaction. It must still lead to the same address and values,
    // as a caller may hold such a pointer until the block closes.
    EXPECT_EQ(AREA::wordAddress(locked.data()), address);
    for (int32_t k = 0; k < 100; ++k) ASSERT_EQ(locked[k], 2000 + k);
    AREABCLS("work", status);
    EXPECT_EQ(entry(b).state, 0);
    EXPECT_EQ(store().lockedTop, 1);
}

TEST_F(StoreTest, AddressingTwiceInOneBlockGivesTheSameAddressAndTwoRecords) {
    openStore(1000);
    define("low", kDouble, 8, 10);
    define("x", kReal, 4, 20);
    int32_t status = 0;
    AREABOPN("blk", status);
    int64_t first = 0;
    int64_t second = 0;
    MEMADR("x", first, status);
    MEMADR("x", second, status);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, MEMORYMOD::arrayAddress(MEMNR("x")));
    // A record is added per call, not per array, so repeated addressing uses up the lock list
    // although address and state do not change.
    EXPECT_EQ(store().locks.size(), 2u);
    EXPECT_EQ(store().locks[0].level, 2);  // "memopn" is level 1
    EXPECT_EQ(store().locks[0].block, MEMORYMOD::packName("blk"));
    AREABCLS("blk", status);
    EXPECT_EQ(entry(MEMNR("x")).state, 0);
    EXPECT_TRUE(store().locks.empty());
}

TEST_F(StoreTest, AddressingBelowTheLockedTopNeitherCompactsNorRaisesIt) {
    openStore(1000);
    define("a", kDouble, 8, 10);
    define("b", kDouble, 8, 10);
    define("c", kDouble, 8, 10);
    int32_t status = 0;
    AREABOPN("blk", status);
    int64_t address = 0;
    MEMADR("c", address, status);
    // The arrays cover 1-10, 11-20 and 21-30, so locking c puts the locked top at 31.
    EXPECT_EQ(store().lockedTop, 31);
    MEMDEL(MEMNR("b"), status);  // a hole below the locked top
    // Array a ends at word 10, below the locked top. Compacting here would pull c from 21 to 11
    // and make the address already handed out for it wrong.
    MEMADR("a", address, status);
    EXPECT_EQ(store().lockedTop, 31);
    EXPECT_EQ(entry(MEMNR("c")).start, 21);
    AREABCLS("blk", status);
}

TEST_F(StoreTest, AnInnerBlockDoesNotEndTheOuterBlocksLock) {
    openStore(1000);
    const int32_t hole = define("hole", kDouble, 8, 100);
    const int32_t x = define("x", kDouble, 8, 100);
    int32_t status = 0;
    AREABOPN("outer", status);
    int64_t outer = 0;
    MEMADR("x", outer, status);
    AREA::words(outer, 100)[0] = 123;
    AREABOPN("inner", status);
    int64_t inner = 0;
    MEMADR("x", inner, status);
    EXPECT_EQ(inner, outer);
    // Closing a block drops the records made at its own level. The outer record for x remains, so
    // x must stay locked.
    AREABCLS("inner", status);
    EXPECT_EQ(entry(x).state, -1);  // still held by the outer block
    EXPECT_EQ(store().lockedTop, 201);
    MEMDEL(hole, status);
    // x is fixed at 101-200, which leaves 800 words above it, so 900 cannot fit even after
    // compaction. The attempt must leave x and its address alone.
    define("big", kDouble, 8, 900);  // forces a compaction
    EXPECT_EQ(entry(x).start, 101);
    EXPECT_EQ(AREA::words(outer, 1)[0], 123);
    AREABCLS("outer", status);
    EXPECT_EQ(entry(x).state, 0);
}

TEST_F(StoreTest, DeletingTheTopmostArrayLowersThePoolTop) {
    openStore(1000);
    define("a", kDouble, 8, 10);
    const int32_t b = define("b", kDouble, 8, 10);
    const int32_t c = define("c", kDouble, 8, 10);
    int32_t status = 0;
    MEMDEL(b, status);
    EXPECT_EQ(store().poolTop, 31);
    MEMDEL(c, status);
    // The top falls from 31 to 11 and not just to 21, because b below c was freed earlier and its
    // words are given back along with those of c.
    EXPECT_EQ(store().poolTop, 11);
    EXPECT_EQ(entry(c).size, 10);  // shape kept until reused
}

// Definitions, lookups and deletions in random order against a model of
// the catalogue: a definition takes the lowest free entry (or a new one at
// the end), a lookup finds the entry of the name, a deletion frees it; the
// pool top is the end of the highest array after every step.
TEST_F(StoreTest, NumbersAndLookupsFollowTheCatalogueInAnyOrder) {
    openStore();
    std::vector<std::string> model(1);  // entry k holds model[k]; "" is free
    // The fixed seed repeats the same sequence of steps on every run, so a step number printed on
    // failure can be reached again.
    std::mt19937 random(11);
    // Searches from entry 1 upward and returns 0 for no match. Looking for the empty name
    // therefore gives the lowest free entry, or 0 when a new one must be appended.
    auto modelFind = [&](const std::string& name) -> int32_t {
        for (size_t k = 1; k < model.size(); ++k)
            if (model[k] == name) return static_cast<int32_t>(k);
        return 0;
    };
    for (int step = 0; step < 6000; ++step) {
        const std::string name = "n" + std::to_string(random() % 300);
        const int32_t existing = modelFind(name);
        switch (random() % 3) {
            case 0: {
                // This leaves the switch, not the loop, so the pool top is still checked for a
                // step that changed nothing.
                if (existing != 0) break;  // the same name defines nothing new
                int32_t expected = modelFind("");
                if (expected == 0) {
                    model.push_back(name);
                    expected = static_cast<int32_t>(model.size()) - 1;
                } else {
                    model[static_cast<size_t>(expected)] = name;
                }
                ASSERT_EQ(define(name, kReal, 4, 1 + static_cast<int32_t>(random() % 50)), expected) << step;
                break;
            }
            case 1:
                ASSERT_EQ(MEMNR(name), existing) << step;
                break;
            default:
                if (existing == 0) break;
                int32_t status = 0;
                MEMDEL(existing, status);
                model[static_cast<size_t>(existing)].clear();
                ASSERT_EQ(MEMNR(name), 0) << step;
                break;
        }
        // Works out the top from the entries in use: the highest start plus its size, or 1 when no
        // entry is in use.
        int64_t top = 1;
        int32_t highest = 0;
        for (int32_t k = 1; k <= store().entryCount; ++k) {
            const auto& e = entry(k);
            if (!e.isFree() && e.start > highest) {
                highest = e.start;
                top = e.start + static_cast<int64_t>(e.size);
            }
        }
        ASSERT_EQ(store().poolTop, top) << step;
    }
    // The model clears names but never shrinks, and the entry count must behave alike: free
    // entries at the end still count.
    EXPECT_EQ(store().entryCount, static_cast<int32_t>(model.size()) - 1);
}

TEST_F(StoreTest, NameHistoryKeepsTheLastSevenNamesOldestFirst) {
    openStore();
    // None of these names is defined, so a lookup that finds nothing is recorded too. Nine lookups
    // into seven places push out n1 and n2.
    for (const char* name : {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"}) MEMNR(name);
    const auto values = MEMORYMOD::historyValues();
    std::string names;
    // Seven names of eight characters each make the 56.
    MOVITC(values, names, 56);
    EXPECT_EQ(names, "n3      n4      n5      n6      n7      n8      n9      ");
}

TEST_F(StoreTest, EntryCountAndPeaksFollowDefinitions) {
    openStore(1000);
    define("a", kDouble, 8, 10);
    define("b", kDouble, 8, 10);
    int32_t status = 0;
    MEMDEL(MEMNR("a"), status);
    define("c", kDouble, 8, 5);
    // c reuses entry 1, freed by a, so the count stays at 2. Its 5 words do not go into the hole
    // at 1-10 but on top at 21-25, which brings the peak to 26.
    EXPECT_EQ(store().entryCount, 2);
    EXPECT_EQ(store().peakEntryCount, 2);
    EXPECT_EQ(store().peakPoolTop, 26);
    EXPECT_EQ(store().openDate.size(), 10u);
    EXPECT_EQ(store().openTime.size(), 11u);
    EXPECT_EQ(store().openDate[2], '.');
    EXPECT_EQ(store().openTime[8], ':');
}

TEST_F(StoreTest, ShapeFieldsAndCompactionOnTheGivenPool) {
    openStore(1000);
    const int32_t a = define("a", kDouble, 8, 10);
    const int32_t b = define("b", kDouble, 8, 10);
    fill(b, 50);
    int32_t status = 0;
    MEMDEL(a, status);
    MEMROI(MEMORYMOD::pool(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(entry(b).start, 1);
    EXPECT_EQ(store().poolTop, 11);
    EXPECT_TRUE(holds(b, 50));

    const int32_t c = define("c", kDouble, 8, 1);
    store().zeroFill = true;
    // Pool positions count from 1, so position 12 lies 11 words after the base. The 9 is planted
    // there to show that MEMINT clears the words it assigns.
    AREA::words(MEMORYMOD::store().poolBase + 12 - 1, 4)[0] = 9;
    // Gives the entry a new place and shape directly: 4 words from 12, holding 8 reals of 4 bytes.
    // The pool top becomes 12 + 4 = 16.
    MEMINT("c", MEMORYMOD::pool(), c, 12, 4, kReal, 4, 8, 0, 0, 0);
    store().zeroFill = false;
    EXPECT_EQ(entry(c).start, 12);
    EXPECT_EQ(entry(c).typeLength, 400004);
    EXPECT_EQ(store().poolTop, 16);
    EXPECT_EQ(AREA::words(MEMORYMOD::store().poolBase + 12 - 1, 4)[0], 0);
    int32_t top = 0;
    MEMADRSTU(top);
    EXPECT_EQ(top, 1);
}

TEST_F(StoreTest, BadShapesAreRefused) {
    openStore();
    struct Case {
        int32_t length, d1;
    };
    for (const Case c : {Case{0, 5}, Case{4, 0}, Case{-1, 1}}) {
        // Clears the error of the previous case, since the traceback must consist of exactly the
        // two names, innermost first.
        ERRORLOGMOD::reset();
        int32_t index = 77;
        int32_t status = 0;
        MEMDEF("bad", kReal, c.length, c.d1, 0, 0, 0, index, status);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(traceback(), (std::vector<std::string>{"memdf", "memdef"}));
        EXPECT_EQ(MEMNR("bad"), 0);
    }
    EXPECT_NE(output().find("Type length or dimension is incorrect."), std::string::npos);
}

TEST_F(StoreTest, DeletingAnIndexOutsideTheCatalogueShowsTheNameHistory) {
    openStore();
    MEMNR("alpha");
    MEMNR("beta");
    // The two nearest numbers outside the valid range of 1 to 2010.
    for (int32_t index : {0, 2011}) {
        ERRORLOGMOD::reset();
        clearOutput();
        int32_t status = 0;
        MEMDEL(index, status);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(traceback(), std::vector<std::string>{"memdel"});
        // Names are shown in eight columns with a blank between them, so "alpha" is followed by
        // three blanks of padding and one separator.
        EXPECT_NE(output().find("alpha    beta"), std::string::npos) << output();
    }
}

TEST_F(StoreTest, AFullCatalogueIsAnnouncedAndRefused) {
    openStore();
    for (int32_t k = 1; k <= 2010; ++k) define("a" + std::to_string(k), kInteger, 4, 1);
    int32_t index = 5;
    int32_t status = 0;
    // Called directly because a refusal is expected. The index starts at 5 to show that a refused
    // definition sets it to 0.
    MEMDEF("onemore", kInteger, 4, 1, 0, 0, 0, index, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(index, 0);
    EXPECT_NE(output().find("nfield: 2010"), std::string::npos);
    EXPECT_NE(output().find("ifld:   2010"), std::string::npos);
    EXPECT_NE(output().find("The number of fields is too large."), std::string::npos);
    EXPECT_EQ(MEMNR("onemore"), 0);
}

TEST_F(StoreTest, TheToolboxCapacitiesBoundCatalogueAndLockList) {
    // Capacities must be set before the store is opened. This set allows 1536 entries and 250 lock
    // records in place of 2010 and 300.
    MEMORYMOD::configure(MEMORYMOD::kToolboxCapacities);
    openStore();
    for (int32_t k = 1; k <= 1536; ++k) define("a" + std::to_string(k), kInteger, 4, 1);
    int32_t index = 0;
    int32_t status = 0;
    MEMDEF("onemore", kInteger, 4, 1, 0, 0, 0, index, status);
    EXPECT_EQ(status, 4);
    // Unlike the full catalogue of 2010 entries, this one is refused without printing the counts.
    EXPECT_EQ(output().find("nfield:"), std::string::npos);
    ERRORLOGMOD::reset();
    int64_t address = 0;
    // No block is opened here; the records go to the level that opening the store creates. One
    // array is enough to fill the list, as each call adds a record.
    for (int32_t k = 1; k <= 250; ++k) {
        MEMADR("a1", address, status);
        ASSERT_EQ(status, 0);
    }
    MEMADR("a1", address, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(store().locks.size(), 250u);
}

TEST_F(StoreTest, TheLockListHoldsThreeHundredRecords) {
    openStore();
    define("a", kInteger, 4, 1);
    define("b", kInteger, 4, 1);
    int32_t status = 0;
    int64_t address = 0;
    for (int32_t k = 1; k <= 300; ++k) MEMADR("a", address, status);
    MEMADR("b", address, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memadu", "memadr"}));
    EXPECT_NE(output().find("It is impossible to work with more than 300 static fields:"), std::string::npos);
    EXPECT_EQ(entry(MEMNR("b")).state, 0);  // keeps its former state
}

TEST_F(StoreTest, AddressingAMissingNameFails) {
    openStore();
    int32_t status = 0;
    int64_t address = 0;
    MEMADR("nothere", address, status);
    EXPECT_EQ(status, 4);
    // The name is padded to eight characters before the next word, hence two blanks after
    // "nothere".
    EXPECT_NE(output().find("Field nothere  is missing."), std::string::npos) << output();
}

TEST_F(StoreTest, OpeningTwiceIsHarmlessAndAPoolTooLargeIsReported) {
    openStore(1000);
    int32_t status = 9;
    // On an open store the call succeeds and the requested 5 words are ignored. The 9 in status
    // shows that it is set to 0.
    MEMOPN(5, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(store().poolSize, 1000);
    MEMCLS(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AREA::state().chunkCount, -1);
    EXPECT_EQ(AREA::state().depth, 0);
    MEMCLS(status);  // closed already
    EXPECT_EQ(status, 0);
    // 1025 words too many are 8200 bytes, reported as 8 whole k bytes.
    MEMOPN(AREA::state().areaSize + 1025, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(output().find("Insufficient memory -     8 k bytes are missing."), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), std::vector<std::string>{"memopn"});
}

TEST_F(StoreTest, ClosingTheStoreGetsPastBlocksLeftOpen) {
    openStore(1000);
    int32_t status = 0;
    AREABOPN("left", status);
    // The block is still open here; closing the store has to bring the nesting depth back to 0 and
    // succeed.
    MEMCLS(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AREA::state().depth, 0);
    EXPECT_EQ(AREA::state().chunkCount, -1);
}

TEST_F(StoreTest, AChunkWhoseDefinitionFailsLeavesItsBlockClosable) {
    openStore();
    // Fills the catalogue, because a chunk taken with IAREA needs an entry of its own. The request
    // for 10 words then fails for lack of an entry and returns 0.
    for (int32_t k = 1; k <= 2010; ++k) define("a" + std::to_string(k), kInteger, 4, 1);
    int32_t status = 0;
    AREABOPN("blk", status);
    EXPECT_EQ(IAREA(10), 0);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    // After a failed chunk the free space is reported as negative until the block closes, so a
    // caller asking for room sees the failure. Closing makes it positive again.
    EXPECT_LT(freeWords, 0);  // although the pool has room
    EXPECT_EQ(AREA::state().chunkCount, 0);
    ERRORLOGMOD::reset();
    AREABCLS("blk", status);
    EXPECT_EQ(status, 0);
    AREAFR(freeWords);
    EXPECT_GT(freeWords, 0);
}

}  // namespace
