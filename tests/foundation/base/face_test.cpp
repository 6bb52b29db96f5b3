/*
 * Checks the escape sequences that FACE puts around a text, byte for byte: a recognised colour,
 * background or style adds its own opening sequence and its own reset, and an unknown name adds
 * neither.
 */
#include "foundation/base/face.h"

#include <gtest/gtest.h>

namespace {

TEST(Face, ForegroundOnly) {
    EXPECT_EQ(FACE::COLORIZE_DEFAULT("abc", "red"), "\x1B[31mabc\x1B[0m");
}

TEST(Face, AllThreeLayersWrapInOrder) {
    // The foreground lies next to the text, then the background, with the style outermost; three
    // layers give three resets.
    EXPECT_EQ(FACE::COLORIZE_DEFAULT("abc", "red", "white", "BOLD_ON"),
              "\x1B[1m\x1B[47m\x1B[31mabc\x1B[0m\x1B[0m\x1B[0m");
}

TEST(Face, ColourNamesMatchCaseBlindAndTrimmed) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // The literal with byte E9 is split because "d" is a hexadecimal digit and would be read as
    // part of the escape.
    const Case cases[] = {
        {"red_intense", "\x1B[91mx\x1B[0m"},
        {"RED_INTENSE", "\x1B[91mx\x1B[0m"},
        {"Red_Intense", "\x1B[91mx\x1B[0m"},
        {"  red_intense  ", "\x1B[91mx\x1B[0m"},
        {"red intense", "x"},
        {"purple", "x"},
        {"magenta_intensex", "x"},
        {"BOLD_ON", "x"},
        {"default", "\x1B[39mx\x1B[0m"},
        {"r\xE9"
         "d",
         "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(FACE::COLORIZE_DEFAULT("x", c.name), c.expected) << c.name;
}

TEST(Face, BackgroundAndStyleTables) {
    EXPECT_EQ(FACE::COLORIZE_DEFAULT("x", "", "default"), "\x1B[49mx\x1B[0m");
    EXPECT_EQ(FACE::COLORIZE_DEFAULT("x", "", "", "encircled_off"), "\x1B[54mx\x1B[0m");
    EXPECT_EQ(FACE::COLORIZE_DEFAULT("x", "", "", "red"), "x");
    EXPECT_EQ(FACE::STYLE_INDEX("OVERLINED_OFF"), 16);
    EXPECT_EQ(FACE::COLOR_INDEX("WHITE_INTENSE"), 17);
    EXPECT_EQ(FACE::COLOR_INDEX("red"), 0);  // the index itself is case-sensitive
}

TEST(Face, EmptyTextAndTrailingBlanksStayInside) {
    // Empty text still gets both sequences: 5 bytes to open and 4 to reset.
    const std::string empty = FACE::COLORIZE_DEFAULT("", "blue_intense");
    EXPECT_EQ(empty, "\x1B[94m\x1B[0m");
    EXPECT_EQ(empty.size(), 2u + 7u);
    EXPECT_EQ(FACE::COLORIZE_DEFAULT("ab  ", "green"), "\x1B[32mab  \x1B[0m");
}

}  // namespace
