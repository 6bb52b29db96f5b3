/*
 * Each test defines an array in a freshly opened store, moves it whole through the MEMWT and MEMRD
 * routines or their core MEMRW, and checks the values, the status and what lies past the end.
 * Buffers start with marker values, so an element that was not moved shows up.
 */
#include <cstring>
#include <numeric>

#include "tests/support/store_fixture.h"

namespace {

class WholeTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(10000);
    }
};

TEST_F(WholeTest, TheElementCountLeavesOutAbsentDimensions) {
    struct Case {
        int32_t d1, d2, d3, d4;
        size_t count;
    };
    const Case cases[] = {{100, 3, 0, 0, 300}, {5, 0, 2, 0, 10}, {7, 0, -1, -1, 7}, {2, 3, 4, 5, 120}};
    int32_t n = 0;
    for (const auto& c : cases) {
        // The cases share one store, so each gets a name of its own, "r1" to "r4".
        const int32_t index = define("r" + std::to_string(++n), kReal, 4, c.d1, c.d2, c.d3, c.d4);
        std::vector<float> in(c.count);
        std::iota(in.begin(), in.end(), 1.0f);
        int32_t status = 0;
        MEMWTR(index, in, status);
        ASSERT_EQ(status, 0);
        std::vector<float> out(c.count + 1, -1.0f);
        MEMRDR(index, out, status);
        // The values count up from 1, so the last one equals the element count: for {5, 0, 2, 0}
        // it is 5 * 2 = 10.
        EXPECT_EQ(out[c.count - 1], static_cast<float>(c.count)) << n;
        EXPECT_EQ(out[c.count], -1.0f) << n;  // nothing beyond the array
    }
}

TEST_F(WholeTest, AnArrayWithoutElementsMovesNothing) {
    const int32_t index = define("empty", kReal, 4, 1);
    // Sets the entry again at the same start with all four dimensions 0; leaving out each of them
    // must not yield a count of 1.
    MEMINT("empty", MEMORYMOD::pool(), index, entry(index).start, 1, kReal, 4, 0, 0, 0, 0);
    std::vector<float> out(2, -1.0f);
    int32_t status = 9;
    MEMRDR(index, out, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out[0], -1.0f);
}

TEST_F(WholeTest, StampingAndUnconvertedCopies) {
    const int32_t index = define("raw", MEMORYMOD::kUntyped, 8, 2);
    const std::vector<double> in{1.25, -7.5};
    int32_t status = 0;
    MEMWTD(index, in, status);
    EXPECT_EQ(entry(index).typeLength, 500008);
    // Two doubles are 16 bytes, the room of four reals; the bytes must arrive as they are, so they
    // are compared as bytes.
    std::vector<float> out(4);
    MEMRDR(index, out, status);
    EXPECT_EQ(entry(index).typeLength, 500008);
    EXPECT_EQ(std::memcmp(out.data(), in.data(), 16), 0);
}

TEST_F(WholeTest, TheCoreMovesOnlyInItsTwoDirections) {
    const int32_t index = define("x", kReal, 4, 2);
    std::array<std::byte, 8> buffer{};
    buffer.fill(std::byte{7});
    int32_t status = 9;
    // Direction 3 is no error, but the buffer stays as filled; direction 2 below copies it into
    // the array.
    MEMRW(MEMORYMOD::pool(), buffer, index, 3, kReal, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(buffer[0], std::byte{7});
    MEMRW(MEMORYMOD::pool(), buffer, index, 2, kReal, status);
    std::vector<float> out(2);
    MEMRDR(index, out, status);
    EXPECT_EQ(std::memcmp(out.data(), buffer.data(), 8), 0);
}

TEST_F(WholeTest, CharacterArraysAndTextLengths) {
    const int32_t index = define("lines", kCharacter, 72, 2);
    const std::string lines = std::string(72, 'a') + std::string(72, 'b');
    int32_t status = 0;
    MEMWTC(index, lines, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(AREA::state().depth, 1);  // block "memtxt" closed again
    // The array holds 144 characters: 56 of these 200 stay '#', while a text of 100 gets the first
    // 100.
    std::string longer(200, '#');
    MEMRDC(index, longer, status);
    EXPECT_EQ(longer, lines + std::string(56, '#'));
    std::string shorter(100, '#');
    MEMRDC(index, shorter, status);
    EXPECT_EQ(shorter, lines.substr(0, 100));
}

TEST_F(WholeTest, BadIndexesAndShortBuffersAreRefused) {
    std::vector<int32_t> values(4);
    int32_t status = 0;
    MEMWTI(2011, values, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memwti"});
    EXPECT_NE(output().find("Read / write with incorrect field number"), std::string::npos);
    ERRORLOGMOD::reset();
    const int32_t index = define("ints", MEMORYMOD::kInteger, 4, 5);
    // Five integers do not fit four places. The core refuses this, so its name precedes the
    // caller's, whereas the bad index above stopped in memwti itself.
    MEMRDI(index, values, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memrw", "memrdi"}));
}

}  // namespace
