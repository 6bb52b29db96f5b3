/*
 * Exercises the typed section calls that copy between caller buffers and arrays in the store,
 * addressed by catalogue index and by a low and high bound per dimension. Tests define an array,
 * write it, and read it back through the same or another form, since the forms of one to four
 * dimensions share one column-major storage. Refused calls are judged by status 4, the traceback
 * and buffers that must stay unchanged. The store is opened afresh with a fixed size before each
 * test, and the compaction test depends on that size.
 */
#include <array>
#include <cstring>
#include <limits>
#include <numeric>

#include "tests/support/store_fixture.h"

namespace {

class AccessTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(100000);
    }
    // A real array of dimensions (10, 4) holding 100 * i2 + i1.
    int32_t grid() {
        // The first index runs fastest, so element (i1, i2) is number 10 * (i2 - 1) + i1 in
        // storage, and its value names its own position: (1, 2) is element 11 and holds 201.
        const int32_t index = define("grid", kReal, 4, 10, 4);
        std::vector<float> values;
        for (int32_t j = 1; j <= 4; ++j) {
            for (int32_t i = 1; i <= 10; ++i) values.push_back(static_cast<float>(100 * j + i));
        }
        int32_t status = 0;
        MEMWR1(index, values, 1, 40, status);
        EXPECT_EQ(status, 0);
        return index;
    }
};

TEST_F(AccessTest, OneDimensionalFormsAddressTheStorageInOrder) {
    const int32_t index = grid();
    std::vector<float> out(3);
    int32_t status = 0;
    MEMRR1(index, out, 3, 5, status);
    EXPECT_EQ(out, (std::vector<float>{103, 104, 105}));
    std::vector<float> wrap(2);
    // Element 10 ends column 1 and element 11 starts column 2; the one-dimensional form runs
    // across that border.
    MEMRR1(index, wrap, 10, 11, status);
    EXPECT_EQ(wrap, (std::vector<float>{110, 201}));
}

TEST_F(AccessTest, TwoDimensionalSectionsComeInColumnMajorOrder) {
    const int32_t index = grid();
    std::vector<float> out(4);
    int32_t status = 0;
    MEMRR2(index, out, 2, 3, 2, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, (std::vector<float>{202, 203, 302, 303}));
}

TEST_F(AccessTest, ThreeAndFourDimensionalSectionsRoundTrip) {
    const int32_t index = define("cube", kDouble, 8, 4, 3, 2, 5);
    std::vector<double> all(4 * 3 * 2 * 5, 0.0);
    int32_t status = 0;
    MEMWD1(index, all, 1, 120, status);
    // Write the section (2..3, 1..2, 2..2, 4..5) and find it in the storage.
    std::vector<double> section(2 * 2 * 1 * 2);
    std::iota(section.begin(), section.end(), 1.0);
    MEMWD4(index, section, 2, 3, 1, 2, 2, 2, 4, 5, status);
    ASSERT_EQ(status, 0);
    MEMRD1(index, all, 1, 120, status);
    double expected = 1.0;
    for (int32_t i4 = 4; i4 <= 5; ++i4) {
        for (int32_t i2 = 1; i2 <= 2; ++i2) {
            for (int32_t i1 = 2; i1 <= 3; ++i1) {
                // Zero-based storage offset with i3 fixed at 2. The first pass, (2, 1, 2, 4),
                // gives 1 + 4 * (0 + 3 * (1 + 2 * 3)) = 85, where the section's first value 1 must
                // stand.
                const int32_t p = (i1 - 1) + 4 * ((i2 - 1) + 3 * ((2 - 1) + 2 * (i4 - 1)));
                EXPECT_EQ(all[p], expected++) << p;
            }
        }
    }
    std::vector<double> back(4);
    // A three-dimensional form sees (i3, i4) = (2, 4) as plane 2 + 2 * (4 - 1) = 8.
    MEMRD3(index, back, 2, 3, 1, 2, 8, 8, status);
    EXPECT_EQ(back, (std::vector<double>{1, 2, 3, 4}));
}

// Sections of whole columns (all of the first dimension) are read and
// written as the elements the section names, in column-major order, also
// over several planes and in four dimensions.
TEST_F(AccessTest, SectionsOfWholeColumnsAddressTheirElements) {
    const int32_t index = define("cube", kDouble, 8, 4, 3, 2, 5);
    struct Case {
        const char* what;
        std::array<int32_t, 8> b;
    };
    // The cases differ in how far the section is contiguous. Whole planes 2 to 4 are one run of 72
    // elements from offset 24; two of three columns leave a gap of 4 after each run of 8; the last
    // case takes 3 of 4 elements, so each column is a run of its own.
    const Case cases[] = {
        {"one column", {1, 4, 2, 2, 1, 1, 1, 1}},
        {"the later columns of a plane", {1, 4, 2, 3, 2, 2, 3, 3}},
        {"whole planes", {1, 4, 1, 3, 1, 2, 2, 4}},
        {"some columns of several planes", {1, 4, 1, 2, 1, 2, 4, 5}},
        {"the first elements of the columns", {1, 3, 1, 3, 2, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& b = c.b;
        std::vector<double> all(120);
        // Every element holds its own offset, so a section read must return exactly the offsets
        // listed in named.
        std::iota(all.begin(), all.end(), 0.0);
        int32_t status = 0;
        MEMWD1(index, all, 1, 120, status);
        std::vector<size_t> named;
        for (int32_t i4 = b[6]; i4 <= b[7]; ++i4)
            for (int32_t i3 = b[4]; i3 <= b[5]; ++i3)
                for (int32_t i2 = b[2]; i2 <= b[3]; ++i2)
                    for (int32_t i1 = b[0]; i1 <= b[1]; ++i1)
                        named.push_back(
                            static_cast<size_t>((i1 - 1) + 4 * ((i2 - 1) + 3 * ((i3 - 1) + 2 * (i4 - 1)))));
        std::vector<double> section(named.size(), -1.0);
        MEMRD4(index, section, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], status);
        ASSERT_EQ(status, 0);
        for (size_t k = 0; k < named.size(); ++k) EXPECT_EQ(section[k], static_cast<double>(named[k])) << k;
        // Negative values cannot be mistaken for the offsets 0 to 119. Comparing the whole array
        // afterwards also shows a write that strayed outside the section.
        for (size_t k = 0; k < named.size(); ++k) section[k] = -1.0 - static_cast<double>(k);
        MEMWD4(index, section, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], status);
        ASSERT_EQ(status, 0);
        MEMRD1(index, all, 1, 120, status);
        std::vector<double> expected(120);
        std::iota(expected.begin(), expected.end(), 0.0);
        for (size_t k = 0; k < named.size(); ++k) expected[named[k]] = -1.0 - static_cast<double>(k);
        EXPECT_EQ(all, expected);
    }
}

TEST_F(AccessTest, AnEmptyRangeAboveTheFirstDimensionMovesNothing) {
    const int32_t index = grid();
    std::vector<float> out(3, -1.0f);
    int32_t status = 9;
    // Columns 4 to 2 are an empty range: the call succeeds, sets the earlier status 9 to 0 and
    // leaves the buffer alone. A reversed first dimension is an error instead.
    MEMRR2(index, out, 1, 3, 4, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, (std::vector<float>(3, -1.0f)));
    EXPECT_TRUE(traceback().empty());
}

TEST_F(AccessTest, FirstTypedAccessStampsAnUntypedArray) {
    const int32_t index = define("raw", MEMORYMOD::kUntyped, 4, 3);
    EXPECT_EQ(entry(index).typeLength, 4);
    std::vector<float> r{1.5f, -2.0f, 3.25f};
    int32_t status = 0;
    MEMWR1(index, r, 1, 3, status);
    // The stamp is type code times 100000 plus length, so the untyped 4 becomes 400004. The
    // integer read that follows does not stamp it again, and returns the bits of the reals.
    EXPECT_EQ(entry(index).typeLength, 400004);
    std::vector<int32_t> bits(3);
    MEMRI1(index, bits, 1, 3, status);
    EXPECT_EQ(entry(index).typeLength, 400004);
    EXPECT_EQ(bits[0], realWord(1.5f));
    // A double read of a real array copies 4 bytes per element, unconverted.
    std::vector<double> wide(2, 0.0);
    MEMRD1(index, wide, 1, 2, status);
    int32_t first = 0;
    std::memcpy(&first, wide.data(), 4);
    EXPECT_EQ(first, realWord(1.5f));
}

TEST_F(AccessTest, CharacterSectionsUseTheCallersTextLength) {
    const int32_t index = define("lines", kCharacter, 72, 3);
    std::string all(216, ' ');
    for (int32_t k = 0; k < 3; ++k) all.replace(72 * k, 5, "line" + std::to_string(k + 1));
    int32_t status = 0;
    MEMWC1(index, all, 1, 3, status);
    ASSERT_EQ(status, 0);
    // The fill of x shows that the call sets the whole buffer: 72 characters come from the array
    // and the last 8 are blank padding. The narrow buffer below gets only the first 10.
    std::string wide(80, 'x');
    MEMRC1(index, wide, 2, 2, status);
    EXPECT_EQ(wide, "line2" + std::string(75, ' '));
    std::string narrow(10, 'x');
    MEMRC1(index, narrow, 2, 2, status);
    EXPECT_EQ(narrow, "line2     ");
    // A short text is written blank-padded.
    MEMWC1(index, "abc", 3, 3, status);
    MEMRC1(index, wide, 3, 3, status);
    EXPECT_EQ(wide, "abc" + std::string(77, ' '));
}

TEST_F(AccessTest, LongCharacterSectionsTakeAScratchChunk) {
    const int32_t index = define("text", kCharacter, 1, 200);
    const int32_t entries = MEMORYMOD::store().entryCount;
    std::string text(80, 'a');
    int32_t status = 0;
    // 80 characters still fit the fixed buffer; 81 are the first to need a chunk, which adds a
    // catalogue entry.
    MEMWC1(index, text, 1, 80, status);
    EXPECT_EQ(MEMORYMOD::store().entryCount, entries);  // the fixed buffer
    text.assign(81, 'b');
    MEMWC1(index, text, 1, 81, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMORYMOD::store().entryCount, entries + 1);  // a chunk in block "memtxt"
    // Depth 1 and the missing "&area001" show that the scratch area was closed again; only the
    // entry for its block remains.
    EXPECT_EQ(AREA::state().depth, 1);
    EXPECT_EQ(MEMNR("&area001"), 0);
    std::string back(120, '?');
    MEMRC1(index, back, 1, 100, status);
    // Elements 82 to 100 were not written and come back as 19 zero bytes; the 20 characters beyond
    // the section are blanks.
    EXPECT_EQ(back, std::string(81, 'b') + std::string(19, '\0') + std::string(20, ' '));
    EXPECT_EQ(AREA::state().depth, 1);
}

TEST_F(AccessTest, IndexAccessFollowsAnArrayThatCompactionMoved) {
    // The sizes force the move. With gap deleted, free space lies on both sides of data, and
    // neither part holds 99990 doubles in a store of 100000 until data moves down. The index stays
    // valid because the start is looked up at each access.
    const int32_t gap = define("gap", kDouble, 8, 50000);
    const int32_t data = define("data", kInteger, 4, 6);
    const std::vector<int32_t> values{1, 2, 3, 4, 5, 6};
    int32_t status = 0;
    MEMWI1(data, values, 1, 6, status);
    MEMDEL(gap, status);
    define("big", kDouble, 8, 99990);  // compacts: data moves to word 1
    EXPECT_EQ(entry(data).start, 1);
    std::vector<int32_t> out(6);
    MEMRI1(data, out, 1, 6, status);
    EXPECT_EQ(out, values);
}

TEST_F(AccessTest, AReversedFirstRangeIsRefused) {
    const int32_t index = define("ints", kInteger, 4, 10);
    std::vector<int32_t> out(3, 7);
    int32_t status = 0;
    MEMRI1(index, out, 5, 4, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(out, (std::vector<int32_t>(3, 7)));
    // The traceback lists the inner routine first, then the typed one that called it.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memrwp", "memrip"}));
    EXPECT_NE(output().find("Read / write with incorrect length"), std::string::npos);
}

TEST_F(AccessTest, IndexesOutsideTheCatalogueShowTheNameHistory) {
    std::vector<float> out(1);
    // The indexes lie just below and beyond the catalogue. Only the typed routine appears in the
    // traceback, so the call is refused before memrwp is reached.
    for (int32_t index : {0, 2011}) {
        ERRORLOGMOD::reset();
        clearOutput();
        int32_t status = 0;
        MEMRR1(index, out, 1, 1, status);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(traceback(), std::vector<std::string>{"memrrp"});
        EXPECT_NE(output().find("Read / write with incorrect field number"), std::string::npos);
    }
    std::string text(10, ' ');
    ERRORLOGMOD::reset();
    int32_t status = 0;
    MEMWC1(2011, text, 1, 1, status);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memwcp"});
}

TEST_F(AccessTest, SectionsOutsideTheArrayOrTheBufferAreRefused) {
    const int32_t index = grid();
    const int32_t after = define("after", kReal, 4, 4);
    const std::vector<float> guard{9, 9, 9, 9};
    int32_t status = 0;
    MEMWR1(after, guard, 1, 4, status);
    struct Case {
        int32_t lo, hi;
        size_t buffer;
    };
    // Element 41 is past the 40 of the grid and element 0 is before it, each with a large enough
    // buffer; 1 to 5 lies inside the array but exceeds a buffer of 4.
    for (const Case c : {Case{40, 41, 2}, Case{0, 1, 2}, Case{1, 5, 4}}) {
        ERRORLOGMOD::reset();
        std::vector<float> values(c.buffer, 1.0f);
        MEMWR1(index, values, c.lo, c.hi, status);
        EXPECT_EQ(status, 4) << c.lo;
        EXPECT_EQ(traceback(), (std::vector<std::string>{"memrwp", "memwrp"}));
    }
    // Bounds whose products overflow 64 bits are refused, not wrapped.
    ERRORLOGMOD::reset();
    const int32_t big = std::numeric_limits<int32_t>::max();
    std::vector<float> one(1);
    // Three ranges of 2147483647 multiply to about 9.9e27, far above the 64-bit limit of about
    // 9.2e18. A wrapped product could look small enough to pass.
    MEMRR4(index, one, 1, 1, 1, big, 1, big, 1, big, status);
    EXPECT_EQ(status, 4);
    std::vector<float> out(4);
    // The neighbouring array still holds its nines, so none of the refused writes reached it.
    MEMRR1(after, out, 1, 4, status);
    EXPECT_EQ(out, guard);
}

// The store's byte copies allow overlapping ranges, as the base copies do:
// a run of words moved one word up or down inside an array arrives whole.
TEST_F(AccessTest, ByteCopiesWithinOneArrayMayOverlap) {
    const int32_t index = define("words", kDouble, 8, 8);
    for (const int32_t shift : {1, -1}) {
        std::vector<double> values(8);
        std::iota(values.begin(), values.end(), 1.0);
        int32_t status = 0;
        MEMWTD(index, values, status);
        auto* words = reinterpret_cast<double*>(MEMORYMOD::storage(index).data());
        // Four doubles, 3 to 6, move from words + 2 by one place. A plain ascending copy would
        // turn shift 1 into 3, 3, 3, 3, and a descending one would turn shift -1 into 6, 6, 6, 6.
        MEMATB8(words + 2, words + 2 + shift, 4);
        MEMRDD(index, values, status);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(values[2 + shift + k], 3.0 + k) << shift;
    }
}

}  // namespace
