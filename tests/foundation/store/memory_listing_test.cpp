// Catalogue queries, the sorted catalogue listing, tab expansion and the
// copy of one array into another of other extents.
#include <cstring>

#include "tests/support/store_fixture.h"

namespace {

// Serves two groups of tests. The catalogue tests read the listing back through the store itself;
// the copy tests fill and read real arrays in storage order, first subscript fastest.
class ListingTest : public StoreFixture {
  protected:
    // The lines of "*memcat*".
    std::vector<std::string> listing() {
        std::vector<std::string> lines;
        // MEMCAT leaves its result as a text array of this name, with one element of 72 characters
        // per line. Index 0 means that there is none, and the result is then empty.
        const int32_t index = MEMNR("*memcat*");
        if (index == 0) return lines;
        for (int32_t p = 1; p <= MEMORYMOD::entry(index).d1; ++p) {
            std::string line(72, ' ');
            int32_t status = 0;
            MEMRC1(index, line, p, p, status);
            EXPECT_EQ(status, 0);
            lines.push_back(line);
        }
        return lines;
    }

    // Element k, counted from 0, gets base + k. A failed assertion leaves only this helper, not
    // the test that called it.
    void fillReal(int32_t index, float base) {
        std::vector<float> v(MEMORYMOD::entry(index).elementCount());
        for (size_t k = 0; k < v.size(); ++k) v[k] = base + static_cast<float>(k);
        int32_t status = 0;
        MEMWTR(index, v, status);
        ASSERT_EQ(status, 0);
    }

    std::vector<float> readReal(int32_t index) {
        std::vector<float> v(MEMORYMOD::entry(index).elementCount());
        int32_t status = 0;
        MEMRDR(index, v, status);
        // ASSERT_EQ returns without a value, so it cannot be used in a function that returns a
        // vector.
        EXPECT_EQ(status, 0);
        return v;
    }
};

TEST_F(ListingTest, QueriesByIndex) {
    openStore();
    const int32_t a = define("abc", kReal, 4, 7, 2);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, type = 0, status = 0;
    MEMDIM(a, length, d1, d2, d3, d4, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ((std::array<int32_t, 5>{length, d1, d2, d3, d4}), (std::array<int32_t, 5>{4, 7, 2, 0, 0}));
    MEMTYP(a, type, status);
    EXPECT_EQ(type, kReal);
    std::string name = "x";
    MEMNAM(a, name, status);
    EXPECT_EQ(name, "abc     ");
    // Index 0 gives a blank name and no error, unlike MEMDIM and MEMTYP below.
    MEMNAM(0, name, status);
    EXPECT_EQ(name, "        ");
    EXPECT_EQ(status, 0);

    MEMDIM(0, length, d1, d2, d3, d4, status);
    EXPECT_GT(status, 0);
    // Two messages tell the bad indices apart: 14 for index 0, and 12 for one past the catalogue.
    EXPECT_NE(output().find("Message   14 in REFOPN"), std::string::npos);
    MEMTYP(2011, type, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Message   12 in REFOPN"), std::string::npos);
    // The log is not reset between the two failures, so both names stand in it, in the order of
    // the calls.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memdim", "memtyp"}));
}

TEST_F(ListingTest, LookupInACallersCatalogue) {
    openStore();
    define("one", kReal, 4, 1);
    define("two", kReal, 4, 1);
    // Entry 0 is left out, so the copy starts with catalogue entry 1. MEMN counts from 1 in the
    // range it is given, and its result therefore equals the index in the store.
    std::vector<MEMORYMOD::CatalogueEntry> copy(MEMORYMOD::store().entries.begin() + 1,
                                                MEMORYMOD::store().entries.end());
    int32_t index = -1;
    MEMN(copy, "two", index);
    EXPECT_EQ(index, 2);
    MEMN(copy, "three", index);
    EXPECT_EQ(index, 0);
    // The latest name looked up is kept in packed form, also when the search failed and went
    // through a catalogue of the caller.
    EXPECT_EQ(MEMORYMOD::store().history[1], MEMORYMOD::packName("three"));
}

TEST_F(ListingTest, ListingIsSortedAndShowsItsOwnChunk) {
    openStore();
    define("b", kReal, 4, 3);
    define("a", kInteger, 4, 5, 2);
    define("c", 0, 8, 1);  // untyped
    int32_t status = 0;
    MEMCAT(status);
    ASSERT_EQ(status, 0);
    const auto lines = listing();
    // One line for the work area and one for each of the three arrays. The listing array itself is
    // not among them the first time.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 5), "&area");
    // Column 9, counted from 0, holds the type letter and column 10 a mark, here f. The mark uses
    // the first place of the length field, which is blank for ordinary arrays.
    EXPECT_EQ(lines[0].substr(9, 2), "df");
    EXPECT_EQ(lines[0].substr(11, 11), "   8  10050");
    const MEMORYMOD::Store& s = MEMORYMOD::store();
    EXPECT_EQ(lines[1],
              "a        i    4      5      2      0      0     " + s.openDate + " " + s.openTime + "  ");
    EXPECT_EQ(lines[2].substr(0, 12), "b        r  ");
    EXPECT_EQ(lines[3].substr(0, 12), "c           ");  // no type letter
    EXPECT_EQ(AREA::state().depth, 1);                  // the store's own block

    // A second listing lists the first one and replaces it.
    MEMCAT(status);
    const auto again = listing();
    ASSERT_EQ(again.size(), 5u);
    // The order is that of the character codes: & comes before *, and both come before letters.
    EXPECT_EQ(again[0].substr(0, 5), "&area");
    EXPECT_EQ(again[1].substr(0, 15), "*memcat* c   72");
}

TEST_F(ListingTest, SlotArraysAndLockedArraysAreMarked) {
    openStore(64);
    define("small", kReal, 4, 4);
    // 200 doubles take 1600 bytes.
    define("large", kDouble, 8, 200);  // does not fit the pool: a slot
    int64_t address = 0;
    int32_t status = 0;
    // The address is taken inside a block of the work area, and the listing is made before that
    // block closes, while the array is still locked.
    AREABOPN("test", status);
    MEMADR("small", address, status);
    MEMCAT(status);
    ASSERT_EQ(status, 0);
    AREABCLS("test", status);
    const auto lines = listing();
    ASSERT_GE(lines.size(), 2u);
    auto line = [&](std::string_view name) {
        for (const auto& l : lines)
            if (l.substr(0, name.size()) == name) return l;
        return std::string();
    };
    // Mark a stands for an array in a slot of its own, f for one that is locked in place.
    EXPECT_EQ(line("large")[10], 'a');
    EXPECT_EQ(line("small")[10], 'f');
}

TEST_F(ListingTest, TabExpansion) {
    struct Case {
        std::string source;
        size_t width;
        std::string expected;
    };
    // Tab stops lie every eight columns. In the third case eight characters already reach a stop,
    // so the tab goes on to the next one and i lands at offset 16. In the fourth, ab ends at 2 and
    // the two tabs lead to 8 and then 16.
    const std::vector<Case> cases{
        {"\tx", 12, "        x   "},
        {"a\tb", 10, "a       b "},
        {"abcdefgh\ti", 18, "abcdefgh        i "},
        {"ab\t\tc", 20, "ab              c   "},
        {"abcdefghijk", 5, "abcde"},  // cut to the target's length
        {"x\t", 4, "x   "},
    };
    for (const auto& c : cases) {
        // The filler shows any place that MEMTAB leaves unwritten; the rest of the target must be
        // blanks.
        std::string target(c.width, '#');
        MEMTAB(c.source, target);
        EXPECT_EQ(target, c.expected) << c.source;
    }
}

// ---------------------------------------------------------------------------
// Array copy

TEST_F(ListingTest, CopyIntoOtherExtentsOfTwoDimensions) {
    openStore();
    const int32_t source = define("src", kReal, 4, 10, 5);
    fillReal(source, 1.0f);
    struct Case {
        int32_t d1, d2;
    };
    // One target has more rows and fewer columns than the source, the other fewer rows and more
    // columns. Each extent is thus both cut and extended, and a plain copy of the bytes would put
    // elements in the wrong columns.
    for (const Case c : {Case{12, 3}, Case{8, 7}}) {
        const int32_t target = define("tgt" + std::to_string(c.d1), kReal, 4, c.d1, c.d2);
        // The old values run from -100 to at most -45, so they can be mistaken neither for copied
        // values nor for the zeros expected outside the source.
        fillReal(target, -100.0f);
        int32_t status = 0;
        MEMCOP(source, target, status);
        ASSERT_EQ(status, 0);
        const auto v = readReal(target);
        for (int32_t j = 1; j <= c.d2; ++j) {
            for (int32_t i = 1; i <= c.d1; ++i) {
                // Elements keep their subscripts, not their offsets. In the 12 by 3 target,
                // element (2,2) lies at offset 13 and must hold 1 + 1 + 10 = 12, which lies at
                // offset 11 in the source.
                const float expected = (i <= 10 && j <= 5) ? 1.0f + (i - 1) + 10 * (j - 1) : 0.0f;
                EXPECT_EQ(v[(i - 1) + c.d1 * (j - 1)], expected) << c.d1 << " " << i << "," << j;
            }
        }
    }
    EXPECT_EQ(AREA::state().depth, 1);  // the store's own block
}

TEST_F(ListingTest, CopyInPiecesAndThreeDimensions) {
    openStore();
    const int32_t source = define("src", kDouble, 8, 300);
    std::vector<double> values(300);
    for (int k = 0; k < 300; ++k) values[k] = k + 1.5;
    int32_t status = 0;
    MEMWTD(source, values, status);
    // The first 300 elements are copied and the other 200 set to zero.
    const int32_t target = define("tgt", kDouble, 8, 500);
    MEMCOP(source, target, status);
    ASSERT_EQ(status, 0);
    std::vector<double> got(500, -1.0);
    MEMRDD(target, got, status);
    for (int k = 0; k < 500; ++k) EXPECT_EQ(got[k], k < 300 ? k + 1.5 : 0.0) << k;

    const int32_t cube = define("cube", kReal, 4, 3, 2, 2);
    fillReal(cube, 1.0f);
    // The first extent shrinks from 3 to 2 while the other two grow, so each source column loses
    // its last element.
    const int32_t bigger = define("bigger", kReal, 4, 2, 3, 3);
    fillReal(bigger, 50.0f);
    MEMCOP(cube, bigger, status);
    ASSERT_EQ(status, 0);
    const auto v = readReal(bigger);
    for (int k3 = 1; k3 <= 3; ++k3)
        for (int k2 = 1; k2 <= 3; ++k2)
            for (int k1 = 1; k1 <= 2; ++k1) {
                // The source steps by 3 and 6, the target by 2 and 6. Element (2,2,2) has the
                // value 1 + 1 + 3 + 6 = 11 and lies at offset 1 + 2 + 6 = 9. The first subscript
                // needs no test, since the target's 2 rows all exist in the source.
                const float expected =
                    (k2 <= 2 && k3 <= 2) ? 1.0f + (k1 - 1) + 3 * (k2 - 1) + 6 * (k3 - 1) : 0.0f;
                EXPECT_EQ(v[(k1 - 1) + 2 * (k2 - 1) + 6 * (k3 - 1)], expected);
            }
}

TEST_F(ListingTest, CopyOfTextLinesFillsWithZeroBytesAndTakesTheSourceType) {
    openStore();
    const int32_t lines = define("lines", kCharacter, 72, 2);
    int32_t status = 0;
    MEMWC1(lines, std::string(72, 'a'), 1, 1, status);
    MEMWC1(lines, std::string(72, 'b'), 2, 2, status);
    const int32_t longer = define("longer", kCharacter, 72, 3);
    MEMCOP(lines, longer, status);
    ASSERT_EQ(status, 0);
    std::string text(216, '#');
    MEMRDC(longer, text, status);
    // The added line holds zero bytes even in a text array, not blanks.
    EXPECT_EQ(text, std::string(72, 'a') + std::string(72, 'b') + std::string(72, '\0'));
    EXPECT_EQ(MEMORYMOD::entry(longer).typeLength, 100072);

    const int32_t ints = define("ints", kInteger, 4, 4);
    const int32_t untyped = define("untyped", 0, 4, 4);
    MEMCOP(ints, untyped, status);
    // An untyped target of equal element length is accepted and becomes integer: 3 * 100000 + 4.
    EXPECT_EQ(MEMORYMOD::entry(untyped).typeLength, 300004);
}

TEST_F(ListingTest, CopyRefusals) {
    openStore();
    const int32_t flat = define("flat", kReal, 4, 4, 2);
    const int32_t cube = define("cube", kReal, 4, 4, 2, 2);
    const int32_t wide = define("wide", kDouble, 8, 4, 2);
    const int32_t huge = define("huge", kCharacter, 1025, 2);
    const int32_t huge2 = define("huge2", kCharacter, 1025, 3);
    struct Case {
        int32_t source, target, message;
    };
    // Message 56 is for different numbers of dimensions, 52 for elements that do not match or an
    // index that names no array, and 60 for elements of 1025 characters, although source and
    // target agree there.
    for (const Case c : {Case{flat, cube, 56}, Case{flat, wide, 52}, Case{0, flat, 52}, Case{flat, 2011, 52},
                         Case{huge, huge2, 60}}) {
        clearOutput();
        ERRORLOGMOD::reset();
        int32_t status = 0;
        MEMCOP(c.source, c.target, status);
        EXPECT_GT(status, 0);
        // The number is printed four places wide, so two blanks go before a number of two digits.
        EXPECT_NE(output().find("Message " + std::string(c.message < 100 ? "  " : " ") +
                                std::to_string(c.message) + " in REFOPN"),
                  std::string::npos)
            << c.message;
        EXPECT_EQ(traceback(), std::vector<std::string>{"memcop"});
        EXPECT_EQ(AREA::state().depth, 1);  // the store's own block
    }
    // Different numbers of dimensions: both shapes on the console first.
    clearOutput();
    int32_t status = 0;
    MEMCOP(flat, cube, status);
    // Searching backwards from position 0 tests whether the output begins with this text. Each
    // line gives the element length and the four extents.
    EXPECT_EQ(output().rfind(" 4 4 2 0 0\n 4 4 2 2 0\n", 0), 0u);
}

}  // namespace
