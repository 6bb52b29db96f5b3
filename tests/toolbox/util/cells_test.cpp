// Packed cell indices in both bit layouts, cell names, magnifier codes, line
// cleaning and the case-blind comparison, as tables of cases.
#include <gtest/gtest.h>

#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_settings.h"

namespace {

class Cells : public ::testing::Test {
  protected:
    void TearDown() override { resetTlvData(); }
};

TEST_F(Cells, CellIndicesInBothLayouts) {
    struct Case {
        int32_t lupewidth;
        int32_t lupe, is, jz, mg;
        int32_t key;
        int32_t outLupe, outIs, outJz, outMg;  // what unpacking gives back
    };
    const Case cases[] = {
        {2, 3, 12, 40, 2, 101208076, 3, 12, 40, 2},
        {1, 3, 12, 40, 2, 404791308, 3, 12, 40, 2},
        {0, 3, 12, 40, 2, 404791308, 3, 12, 40, 2},  // any value but 2: the one-character layout
        // A refinement number of 100 sets the sign bit; it comes back whole.
        {2, 100, 1, 1, 1, static_cast<int32_t>(100u << 25 | 1u << 18 | 1u << 9 | 1u), 100, 1, 1, 1},
        // The last numbers that fit.
        {2, 127, 511, 511, 127, -1, 127, 511, 511, 127},
        {1, 31, 1023, 1023, 127, -1, 31, 1023, 1023, 127},
        // Column 600 is cut to 9 bits in the two-character layout and fits in the other.
        {2, 0, 600, 0, 0, 88, 0, 88, 0, 0},
        {1, 0, 600, 0, 0, 600, 0, 600, 0, 0},
        // A refinement number beyond its bits loses its higher ones.
        {1, 33, 0, 0, 0, 1 << 27, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "lupewidth " << c.lupewidth << ", lupe " << c.lupe << ", is " << c.is);
        TLVDATA.lupewidth = c.lupewidth;
        int32_t key = 0, lupe = c.lupe, is = c.is, jz = c.jz, mg = c.mg;
        TLV::INDEXPK(1, key, lupe, is, jz, mg);
        EXPECT_EQ(key, c.key);
        lupe = is = jz = mg = -9;
        TLV::INDEXPK(2, key, lupe, is, jz, mg);
        EXPECT_EQ(lupe, c.outLupe);
        EXPECT_EQ(is, c.outIs);
        EXPECT_EQ(jz, c.outJz);
        EXPECT_EQ(mg, c.outMg);
    }
}

TEST_F(Cells, SubCellKeysInBothLayouts) {
    struct Case {
        int32_t lupewidth;
        int32_t lupe, number, part1, part2;
        int32_t key;
        int32_t outNumber;
    };
    const Case cases[] = {
        {2, 5, 70000, 3, 9, 185692307, 70000},
        {1, 5, 70000, 3, 9, 5 * (1 << 27) + 70000 * 256 + 9 * 16 + 3, 70000},
        {2, 5, 131072, 3, 9, 5 * (1 << 25) + 9 * 16 + 3, 0},  // above 17 bits: cut
        {1, 5, 524287, 15, 15, 5 * (1 << 27) + 524287 * 256 + 255, 524287},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lupewidth " << c.lupewidth << ", number " << c.number);
        TLVDATA.lupewidth = c.lupewidth;
        int32_t key = 0, lupe = c.lupe, number = c.number, part1 = c.part1, part2 = c.part2;
        TLV::INDEXPX(1, key, lupe, number, part1, part2);
        EXPECT_EQ(key, c.key);
        lupe = number = part1 = part2 = -9;
        TLV::INDEXPX(2, key, lupe, number, part1, part2);
        EXPECT_EQ(lupe, c.lupe);
        EXPECT_EQ(number, c.outNumber);
        EXPECT_EQ(part1, c.part1);
        EXPECT_EQ(part2, c.part2);
    }
}

TEST_F(Cells, CellNames) {
    struct Case {
        int32_t lupewidth, magnifiers;
        int32_t lupe, is, jz, mg;
        const char* compact;   // 10 characters
        const char* labelled;  // 18 characters
    };
    const Case cases[] = {
        {1, 0, 0, 12, 345, 0, "0 12345   ", "LU 0 IS 12 MG 0   "},
        {1, 31, 31, 1, 2, 3, "v  1  2 3 ", "LU v IS 1 MG 3    "},
        {1, 5, 3, 45, 7, 2, "3 45  7 2 ", "LU 3 IS 45 MG 2   "},
        {1, 5, 6, 45, 7, 12, "x 45  712 ", "                  "},  // not a magnifier of the model
        {1, 0, 0, 1000, 1, 1, "0A00  1 1 ", "LU 0 IS 1000 MG 1 "},
        {2, 20, 12, 5, 6, 0, "12  5  6  ", "LU 12 IS 5 MG 0   "},
        {2, 20, 12, 511, 511, 100, "12511511A0", "LU 12 IS 511 MG   "},  // 100 in its two places
        {2, 5, 12, 5, 6, 7, " x  5  6 7", "                  "},
        {0, 5, 3, 1, 1, 1, "          ", "LU 3 IS 1 MG 1    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compact);
        TLVDATA.lupewidth = c.lupewidth;
        TLVDATA.magnifierCount = c.magnifiers;
        int32_t key = 0, lupe = c.lupe, is = c.is, jz = c.jz, mg = c.mg;
        TLV::INDEXPK(1, key, lupe, is, jz, mg);
        EXPECT_EQ(TLV::GEOVFNAME(key), c.compact);
        EXPECT_EQ(TLV::GEOFVNAME_C(key), c.labelled);
    }
}

TEST_F(Cells, MagnifierCodes) {
    struct Case {
        int32_t lupewidth;
        const char* code;
        int32_t magnifier;
    };
    const Case cases[] = {
        {2, "12", 12}, {2, " 7", 7}, {2, " 0", 0}, {2, "  ", 0}, {2, "5 ", 49},
        {2, "99", 99}, {2, "", 0},   {1, "v", 31}, {1, "w", 0},  {1, "a", 10},
        {1, "9", 9},   {1, "0", 0},  {1, " ", 0},  {0, "1", 1},  {1, "A", 0},
    };
    for (const auto& c : cases) {
        TLVDATA.lupewidth = c.lupewidth;
        EXPECT_EQ(TLV::GEOLUPE(c.code), c.magnifier) << c.lupewidth << " \"" << c.code << "\"";
    }
}

TEST_F(Cells, LineCleaning) {
    struct Case {
        std::string line;
        size_t width;  // of out; 0 empty
        std::string lineAfter, out;
    };
    const std::vector<Case> cases = {
        {"abc\r\x1A", 0, "abc  ", "abc  "},
        {"\tx", 0, "\tx", std::string(8, ' ') + "x"},  // a tab first: the next character in column 9
        {"12345\tx", 0, "12345\tx", "12345   x"},
        {"12345678\tx", 0, "12345678\tx", std::string("12345678") + std::string(8, ' ') + "x"},
        {"a\rb\rc", 6, "a b\rc", "a b\rc "},  // only the first CR goes
        {"a\tb", 4, "a\tb", "a   "},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::string out(c.width, '#');
        TLV::GEOLINE(line, out);
        EXPECT_EQ(line, c.lineAfter);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(Cells, CaseBlindComparison) {
    EXPECT_TRUE(TLV::GEOUTILS::GEOEQUAL("Abc", "aBC  "));
    EXPECT_FALSE(TLV::GEOUTILS::GEOEQUAL("Abc", "aBd"));
    EXPECT_FALSE(TLV::GEOUTILS::GEOEQUAL("\xE4", "\xC4"));  // umlauts compare as they are
    EXPECT_TRUE(TLV::GEOUTILS::GEOEQUAL("\xE4x", "\xE4X"));
    // Texts of any length: a difference after the 128th character counts.
    EXPECT_FALSE(TLV::GEOUTILS::GEOEQUAL(std::string(128, 'a') + "x", std::string(128, 'A') + "y"));
}

}  // namespace
