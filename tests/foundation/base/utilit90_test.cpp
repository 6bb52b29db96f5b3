// Text packing, number texts for message placeholders, file units and the
// file operations delete and rename.
#include "foundation/base/utilit90.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(TextPacking, GroupsOfFourCharacters) {
    std::array<int32_t, 2> words{};
    MOVCTI("abcdefg", words, 7);
    EXPECT_EQ(words[0], 1633837924);
    EXPECT_EQ(words[1], 1701209856);  // efg and a low byte 0
    std::string text;
    MOVITC(words, text, 7);
    EXPECT_EQ(text, "abcdefg");

    // a first character above 127 packs to a negative word and comes back
    std::array<int32_t, 1> high{};
    MOVCTI("\xE4xyz", high, 4);
    EXPECT_LT(high[0], 0);
    MOVITC(high, text, 4);
    EXPECT_EQ(text.substr(0, 4), "\xE4xyz");

    // a word 0 is four blanks; a text shorter than n is packed with blanks
    const std::array<int32_t, 2> zeroFirst = {0, 2004384122};
    std::string eight(8, '.');
    MOVITC(zeroFirst, eight, 8);
    EXPECT_EQ(eight, "    wxyz");
    std::array<int32_t, 2> padded{};
    MOVCTI("ab", padded, 8);
    MOVITC(padded, text, 8);
    EXPECT_EQ(text.substr(0, 8), "ab      ");
}

TEST(NumberTexts, EditDescriptorsAsATableOfCases) {
    struct Case {
        bool withRetry;  // ENCODEN instead of ENCODE
        int32_t word;
        int32_t kind, width, decimals;
        std::string expected;  // the first characters; the rest of the 20 are blanks
    };
    const std::string stars(20, '*');
    const Case cases[] = {
        {false, 42, 1, 6, 0, "    42"},
        {false, 42, 1, 1, 0, "42"},  // wider than its field: whole, the field grows
        {false, 42, 1, 6, -1, "    42"},  // the integer kind has no decimals to test
        {false, realWord(0.5f), 3, 6, 2, "  0.50"},
        {false, realWord(12.0f), 3, 6, 0, "   12."},  // the point stays without decimals
        {false, realWord(1234.5f), 2, 12, 5, " 1.23450E+03"},
        {false, realWord(1000.0f), 2, 8, 0, "  1.E+03"},
        {true, realWord(3.14159f), 3, 8, 2, "   3.142"},                  // rewritten with one more decimal
        {true, realWord(314.159f), 3, 7, 2, " 314.16"},                   // one leading blank: kept
        {false, realWord(2.5f), 3, 25, 1, std::string(17, ' ') + "2.5"},  // width above 20: 20
        {false, realWord(2.5f), 3, 14, 10, stars},                        // decimals beyond one digit
        {false, realWord(2.5f), 2, 14, 10, stars},
        {false, realWord(2.5f), 3, 8, -1, stars},
        {true, realWord(2.5f), 3, 16, 9, stars},  // the rewrite with 10 decimals fails
        {false, 7, 4, 6, 0, ""},                  // no such kind: blanks
        // A real that does not fit its field at its decimals: fewer
        // decimals, then the whole number from the first character.
        {false, realWord(2400.0f), 3, 7, 6, "2400.00"},
        {true, realWord(-2400.0f), 3, 7, 2, "-2400.0"},
        {false, realWord(-1.0e6f), 3, 7, 1, "-1000000"},
        {true, realWord(1.0e38f), 3, 8, 2, "   1E+38"},
        {false, realWord(-0.5f), 3, 3, 2, "-.5"},  // the 0 before the point goes first
        {false, realWord(1234.5f), 2, 8, 5, "1.23E+03"},
        {false, realWord(1234.5f), 2, 4, 5, "1.E+03"},
        {true, realWord(std::numeric_limits<float>::infinity()), 3, 5, 2, "  Inf"},
        {true, realWord(std::nanf("")), 3, 2, 0, "NaN"},
    };
    for (const auto& c : cases) {
        const std::string text = c.withRetry ? ENCODEN(c.word, c.kind, c.width, c.decimals)
                                             : ENCODE(c.word, c.kind, c.width, c.decimals);
        std::string expected = c.expected;
        expected.resize(20, ' ');
        EXPECT_EQ(text, expected) << c.kind << " " << c.width << "." << c.decimals;
    }
}

// The number of an ENCODE result: the field, or the whole number where it
// is wider.
TEST(NumberTexts, EncodedFieldIsTheFieldOrTheWholeNumber) {
    EXPECT_EQ(encodedField(ENCODE(42, 1, 6, 0), 6), "    42");
    EXPECT_EQ(encodedField(ENCODE(1234567, 1, 4, 0), 4), "1234567");
    EXPECT_EQ(encodedField(ENCODE(realWord(-1.0e6f), 3, 7, 1), 7), "-1000000");
    EXPECT_EQ(encodedField(ENCODE(realWord(2.5f), 3, 25, 1), 25), std::string(17, ' ') + "2.5");
    // Past the digits a single holds, the shortest exponent form.
    EXPECT_EQ(encodedField(ENCODE(realWord(-1.2345678e19f), 3, 12, 2), 12), "-1.2345678E+19");
}

TEST(NumberTexts, DoublesInExponentForm) {
    struct Case {
        double value;
        int32_t width, decimals;
        const char* expected;
    };
    const Case cases[] = {
        {123.45, 13, 5, "  1.23450E+02"},
        {-0.000123456, 13, 5, " -1.23456E-04"},
        {0.0, 13, 5, "  0.00000E+00"},
        {1e100, 13, 5, "  1.00000+100"},   // three exponent digits take the place of the E
        {-2.5e-200, 13, 6, "-2.500000-200"},
        {1.5e-8, 13, 6, " 1.500000E-08"},
        {1.0e5, 8, 5, "1.00E+05"},          // fewer decimals where they do not fit
        {-1.0e-100, 6, 5, "-1.-100"},        // none fit: wider than the field
        {std::nan(""), 13, 5, "          NaN"},
        {-std::numeric_limits<double>::infinity(), 6, 5, "  -Inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(exponentText(c.value, c.width, c.decimals), c.expected) << c.value;
}

TEST(NumberTexts, DoublesWithTheirDigitsAfterThePoint) {
    struct Case {
        double value;
        int32_t width, decimals;
        const char* expected;
    };
    const Case cases[] = {
        {123.45, 13, 5, "  0.12345E+03"},
        {-1.728, 13, 5, " -0.17280E+01"},
        {0.0, 13, 5, "  0.00000E+00"},
        {0.999996, 13, 5, "  0.10000E+01"},  // rounding carries into the exponent
        {1e100, 13, 5, "  0.10000+101"},     // three exponent digits take the place of the E
        {-1.5e-8, 11, 5, "-.15000E-07"},      // the 0 before the point gives way
        {1.0e5, 8, 5, ".100E+06"},           // fewer digits where they do not fit
        {1.0e5, 4, 5, ".1E+06"},             // even one is wider than the field
    };
    for (const auto& c : cases)
        EXPECT_EQ(fractionExponentText(c.value, c.width, c.decimals), c.expected) << c.value;
}

// The reals are written as printf writes them (scientific and fixed), for
// every single-precision magnitude.
TEST(NumberTexts, RealsAsPrintfWritesThem) {
    uint32_t bits = 12345;
    for (int k = 0; k < 20000; ++k) {
        bits = bits * 1103515245u + 12345u;
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const int32_t word = realWord(value);
        for (const int32_t decimals : {1, 5, 9}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%20.*E", decimals, static_cast<double>(value));
            std::string scientific = ENCODE(word, 2, 20, decimals);
            if (std::string(expected).size() > 20) continue;
            EXPECT_EQ(scientific, expected) << value;
            if (std::fabs(value) < 1e8f) {
                std::snprintf(expected, sizeof expected, "%20.*f", decimals, static_cast<double>(value));
                EXPECT_EQ(ENCODE(word, 3, 20, decimals), expected) << value;
            }
        }
    }
}

class FileUnitsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetInstallSettings();
        ERRORLOGMOD::reset();
        UNITS::reset();
    }
    void TearDown() override {
        UNITS::reset();
        ERRORLOGMOD::reset();
    }
    TestFolder folder_{"units"};
    ConsoleCapture console_;
};

TEST_F(FileUnitsTest, UnitsMoveOnSkipTheConsoleAndWrap) {
    EXPECT_EQ(LUNTMP(), 1);
    EXPECT_EQ(LUNTMP(), 2);  // nothing opened in between: the next one
    EXPECT_EQ(LUNTMP(), 3);
    EXPECT_EQ(LUNTMP(), 4);
    EXPECT_EQ(LUNTMP(), 7);  // 5 and 6 are the console's
    for (int32_t u = 8; u <= 50; ++u) LUNTMP();
    ASSERT_TRUE(UNITS::open(1, "held", "wb"));
    EXPECT_EQ(LUNTMP(), 2);  // after 50 the search starts at 1 again, 1 is taken
}

TEST_F(FileUnitsTest, NoFreeUnitListsTheOpenFilesAndEnds) {
    for (int32_t u = 1; u <= 50; ++u) {
        if (u == 5 || u == 6) continue;
        ASSERT_TRUE(UNITS::open(u, "file" + std::to_string(u), "wb"));
    }
    // the listing goes to the standard error stream, where the check reads it
    EXPECT_EXIT(
        {
            std::ostream err(std::cerr.rdbuf());
            std::istringstream in("");
            CONSOLE::redirect(&in, &err);
            LUNTMP();
        },
        ::testing::ExitedWithCode(1),
        "Error: Too many logical units are opened:\n     1: file1\n(.*\n){3}     7: file7\n(.*\n){42}    50: "
        "file50\n$");
}

TEST_F(FileUnitsTest, DeleteAndRename) {
    int32_t status = -1;
    FILEDELETE("missing", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console_.output(), "");

    // a folder of that name is no file to delete
    fs::create_directory("folder");
    FILEDELETE("folder", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_directory("folder"));

    writeContent("new", "old target");
    FILRENAM("missing", "new", status);  // a missing old only deletes new
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists("new"));

    writeContent("a", "content");
    writeContent("b", "replaced");
    FILRENAM("a", "b", status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists("a"));
    EXPECT_EQ(fileContent("b"), "content");
}

}  // namespace
