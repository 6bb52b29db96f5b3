// The word parser: words, quoted words, empty words and line ends, number
// conversion with its failures, and the field writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "engine/memory/inputoutput.h"

namespace {

using namespace INPUTOUTPUTMODULE;

// Drives the word parser, the word counter, the line splitter and the field writer with small
// fixed lines and compares the words, columns, numbers and fields that come back. Columns are
// 1-based and travel in the caller's variable, so consecutive calls continue where the last one
// stopped. On the reading side the last character of a line, position L, is reserved and can be
// overwritten. Error texts and the error log are shared state, so both are reset before and after
// each test.
class WordParser : public ::testing::Test {
  protected:
    void SetUp() override {
        INPUTOUTPUTMODULE::reset();
        ERRORLOGMOD::reset();
    }
    void TearDown() override { SetUp(); }
};

// The words of a line as URWORD finds them, until no word is left.
std::vector<std::string> words(std::string line) {
    std::vector<std::string> out;
    int32_t icol = 1;
    int32_t istart = 0;
    int32_t istop = 0;
    int32_t n = 0;
    double r = 0;
    const int32_t L = static_cast<int32_t>(line.size());
    // Twenty rounds bound the loop should the column stop moving; a line with more words would be
    // cut short here.
    for (int k = 0; k < 20; ++k) {
        URWORD(line, icol, istart, istop, kNoConversion, n, r, 0, 0);
        // A start of L means that nothing was found, but an empty quoted word reports the same
        // start, so it ends the list too.
        if (istart >= L) break;
        // Start and stop are 1-based and inclusive: abc at 1 to 3 becomes substr(0, 3).
        out.push_back(istop >= istart ? line.substr(static_cast<size_t>(istart - 1),
                                                    static_cast<size_t>(istop - istart + 1))
                                      : std::string());
    }
    return out;
}

TEST_F(WordParser, SplitsAtBlanksCommasAndTabsAndKeepsQuotedWordsWhole) {
    // abc, a comma, a blank, 12, two blanks, 'x y', a comma and z, with room
    // for one more character.
    const std::string line = "abc, 12  'x y',z ";
    EXPECT_EQ(words(line), (std::vector<std::string>{"abc", "12", "x y", "z"}));
    // Counting may write to the reserved position, hence a copy of the const line.
    std::string copy = line;
    EXPECT_EQ(GET_NWORDS(copy), 4);
    // A run of delimiters counts as one, so three commas yield no empty words between one and two.
    EXPECT_EQ(words("\tone,,,two\t three "), (std::vector<std::string>{"one", "two", "three"}));
    // An apostrophe inside an unquoted word is an ordinary character.
    EXPECT_EQ(words("it's 'a,b' "), (std::vector<std::string>{"it's", "a,b"}));
}

struct CountCase {
    std::string line;
    int32_t count;
};

TEST_F(WordParser, CountsWordsUpToTheEndOrAnEmptyWord) {
    // In "a b c" L is 5 and c stands on it, so a blank replaces it and two words are left. The
    // same rule blanks a lone apostrophe and takes the one at the end of "ab'".
    const std::vector<CountCase> cases = {
        {"a '' b ", 1},         // the empty quoted word ends the count
        {"'' a b ", 0},         //
        {"", 0},                // no room at all
        {" ", 0},               // only the reserved position
        {" ,\t, ", 0},          // only delimiters
        {"a b c", 2},           // the last position is reserved: c is overwritten
        {"a b c ", 3},          //
        {"'open quote ", 1},    // an unclosed quote runs to the end
        {"x 'open", 2},         //
        {"'", 0},               //
        {"ab'", 1},             //
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(GET_NWORDS(line), c.count) << "[" << c.line << "]";
        // back() is undefined on an empty string, so the check needs this guard.
        if (!line.empty()) {
            EXPECT_EQ(line.back(), ' ') << "[" << c.line << "]";
        }
    }
}

TEST_F(WordParser, ColumnPositionsOfWordsAndLineEnds) {
    std::string line = "ab 'c d' ";  // L = 9
    int32_t icol = 1;
    int32_t istart = 0;
    int32_t istop = 0;
    int32_t n = 0;
    double r = 0;
    URWORD(line, icol, istart, istop, kNoConversion, n, r, 0, 0);
    EXPECT_EQ(istart, 1);
    EXPECT_EQ(istop, 2);
    // The column lies two past the stop, behind the delimiter: 2 + 2 = 4. After the quoted word it
    // is the closing apostrophe at 8 that is skipped, giving 9.
    EXPECT_EQ(icol, 4);
    URWORD(line, icol, istart, istop, kNoConversion, n, r, 0, 0);
    EXPECT_EQ(istart, 5);
    EXPECT_EQ(istop, 7);
    EXPECT_EQ(icol, 9);
    // Only the reserved position is left: start, stop and column L.
    URWORD(line, icol, istart, istop, kInteger, n, r, 0, 0);
    EXPECT_EQ(istart, 9);
    EXPECT_EQ(istop, 9);
    EXPECT_EQ(icol, 9);
    // A column beyond the content: start = stop = L, column unchanged, 0 read.
    icol = 20;
    // A value other than 0 shows that the call writes n even when there is no word to convert.
    n = 77;
    URWORD(line, icol, istart, istop, kInteger, n, r, 0, 0);
    EXPECT_EQ(istart, 9);
    EXPECT_EQ(istop, 9);
    EXPECT_EQ(icol, 20);
    EXPECT_EQ(n, 0);
    icol = 0;
    URWORD(line, icol, istart, istop, kNoConversion, n, r, 0, 0);
    EXPECT_EQ(istart, 9);
    EXPECT_EQ(icol, 0);
    // An unclosed quote runs to position L - 1; the column goes to L + 1.
    std::string open = "'abc  ";
    icol = 1;
    URWORD(open, icol, istart, istop, kNoConversion, n, r, 0, 0);
    // The apostrophe is at 1, so the word starts at 2. L is 6, so it stops at 5, one trailing
    // blank included, and the column becomes 5 + 2 = 7.
    EXPECT_EQ(istart, 2);
    EXPECT_EQ(istop, 5);
    EXPECT_EQ(icol, 7);
    // Two apostrophes: an empty word, start = stop = L.
    std::string empty = "x '' y ";
    icol = 2;
    URWORD(empty, icol, istart, istop, kNoConversion, n, r, 0, 0);
    EXPECT_EQ(istart, 7);
    EXPECT_EQ(istop, 7);
    // The column has passed the second apostrophe at 4 and is still short of L = 7. The start
    // alone cannot tell an empty word from the end of the line; the column can.
    EXPECT_EQ(icol, 5);
}

TEST_F(WordParser, UpperCaseConversionChangesTheLineItself) {
    std::string line = "abc def ";
    int32_t icol = 5;
    int32_t istart = 0;
    int32_t istop = 0;
    int32_t n = 0;
    double r = 0;
    URWORD(line, icol, istart, istop, kUpperCase, n, r, 0, 0);
    EXPECT_EQ(line, "abc DEF ");
}

struct NumberCase {
    std::string word;
    int32_t code;
    bool good;
    int32_t n;
    double r;
};

TEST_F(WordParser, ReadsNumbersAndRefusesWhatIsNone) {
    const std::string digits31(31, '1');
    // The integer limits are those of 32 bits: 2147483648 is refused, not wrapped. Reals accept a
    // d exponent and a bare signed one, so 1.5+3 is 1500. Words of 31 characters are refused for
    // both types. The last case has 30, a 0 and 29 ones, its value written as thirty ones minus
    // 1e29.
    const std::vector<NumberCase> cases = {
        {"42", kInteger, true, 42, 0},
        {"-42", kInteger, true, -42, 0},
        {"+7", kInteger, true, 7, 0},
        {"2147483647", kInteger, true, 2147483647, 0},
        {"-2147483648", kInteger, true, -2147483647 - 1, 0},
        {"2147483648", kInteger, false, 0, 0},
        {"1.5", kInteger, false, 0, 0},
        {"12a", kInteger, false, 0, 0},
        {"-", kInteger, false, 0, 0},
        {"1e3", kReal, true, 0, 1000.0},
        {"1.5", kReal, true, 0, 1.5},
        {"-2.5E-1", kReal, true, 0, -0.25},
        {"1d2", kReal, true, 0, 100.0},
        {"1.5+3", kReal, true, 0, 1500.0},
        {".5", kReal, true, 0, 0.5},
        {"7", kReal, true, 0, 7.0},
        {"abc", kReal, false, 0, 0},
        {"1e", kReal, false, 0, 0},
        {"1e999", kReal, false, 0, 0},
        {"1.2.3", kReal, false, 0, 0},
        {digits31, kReal, false, 0, 0},
        {digits31, kInteger, false, 0, 0},
        {std::string(30, '1').replace(0, 1, "0"), kReal, true, 0, 111111111111111111111111111111.0 - 1e29},
    };
    for (const auto& c : cases) {
        std::string line = c.word + " ";
        int32_t icol = 1;
        int32_t istart = 0;
        int32_t istop = 0;
        int32_t n = 99;
        double r = 99;
        // With an output unit of -1 a failed conversion puts an E in the last position and
        // returns. The line was built with a blank there, so an E can only be that mark.
        URWORD(line, icol, istart, istop, c.code, n, r, -1, 0);
        const bool failed = line.back() == 'E';
        EXPECT_EQ(!failed, c.good) << c.word;
        if (c.code == kInteger) {
            EXPECT_EQ(n, c.n) << c.word;
        } else {
            EXPECT_DOUBLE_EQ(r, c.r) << c.word;
        }
        // Both outputs are cleared, even the one whose type was not asked for.
        if (failed) {
            EXPECT_EQ(n, 0) << c.word;
            EXPECT_EQ(r, 0) << c.word;
        }
    }
}

TEST_F(WordParser, AConversionErrorComposesItsTextsForAFileOrTheKeyboard) {
    std::string line = "12 x7 ";
    int32_t icol = 4;
    int32_t istart = 0;
    int32_t istop = 0;
    int32_t n = 5;
    double r = 5;
    // Column 4 is the x of x7. The last two arguments are the output unit, 0, and the input unit,
    // 17, which the texts name.
    URWORD(line, icol, istart, istop, kInteger, n, r, 0, 17);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(line.back(), ' ');  // no mark with an output unit of 0 or above
    EXPECT_EQ(FIXEDTEXT::trimRight(state().errorText),
              " FILE UNIT   17 : ERROR CONVERTING \"x7\" TO AN INTEGER IN LINE:");
    // The stored texts have fixed lengths padded with blanks, so the comparisons trim them first.
    EXPECT_EQ(state().errorText.size(), 300u);
    EXPECT_EQ(FIXEDTEXT::trimRight(state().errorTextMixedCase),
              "File unit 17: Error converting \"x7\" to an integer in following line:");
    EXPECT_EQ(state().errorTextMixedCase.size(), 200u);
    EXPECT_EQ(FIXEDTEXT::trimRight(ERRORLOGMOD::messageText()),
              "File unit 17: Error converting \"x7\" to an integer in following line: 12 x7");

    icol = 4;
    URWORD(line, icol, istart, istop, kReal, n, r, 6, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(state().errorText),
              " KEYBOARD INPUT : ERROR CONVERTING \"x7\" TO A REAL NUMBER IN LINE:");
    EXPECT_EQ(FIXEDTEXT::trimRight(state().errorTextMixedCase),
              "Keyboard input: Error converting \"x7\" to a real number in following line:");
}

TEST_F(WordParser, ParseLineFillsOneElementPerWord) {
    std::string line = "alpha 'b c' d ";
    int32_t nwords = -1;
    // Old elements and a count of -1 show that the call replaces the contents and sets the count
    // instead of adding to them.
    std::vector<std::string> out = {"old", "words", "here", "and", "more"};
    PARSELINE(line, nwords, out, 8);
    ASSERT_EQ(nwords, 3);
    EXPECT_EQ(out, (std::vector<std::string>{"alpha   ", "b c     ", "d       "}));
    // Elements keep the caller's length: longer words are cut.
    std::string longLine = "abcdefghij x ";
    PARSELINE(longLine, nwords, out, 4);
    EXPECT_EQ(out, (std::vector<std::string>{"abcd", "x   "}));
    std::string blank = "    ";
    PARSELINE(blank, nwords, out, 4);
    EXPECT_EQ(nwords, 0);
    EXPECT_TRUE(out.empty());
}

struct FieldCase {
    int32_t width;
    int32_t code;
    std::string text;
    int32_t n;
    double r;
    int32_t alignment;
    std::string expected;
};

TEST_F(WordParser, WritesValuesIntoFields) {
    // Centring puts the odd blank on the right: ab in 5 leaves one before and two after. Reals in
    // width 15 carry 15 - 7 = 8 significant digits in plain form and keep a place for the sign.
    // 0.0999999999 rounds to 0.10000000 and stays plain, while 0.099999999 is still below 0.1
    // after rounding and takes the exponent form. A three-digit exponent drops the E, as in +200.
    const std::vector<FieldCase> cases = {
        {10, kWriteInteger, "", 42, 0, kRight, "        42"},
        {10, kWriteInteger, "", 42, 0, kCentre, "    42    "},
        {10, kWriteInteger, "", 42, 0, kLeft, "42        "},
        {10, kWriteInteger, "", 42, 0, 7, "        42"},
        {11, kWriteInteger, "", 421, 0, kCentre, "    421    "},

        {5, kText, "ab", 0, 0, kRight, "   ab"},
        {5, kText, "ab", 0, 0, kCentre, " ab  "},
        {5, kText, "  ab", 0, 0, kLeft, "ab   "},
        {4, kText, "abcdef", 0, 0, kLeft, "abcd"},
        {6, kTextUpper, "mIxed", 0, 0, kLeft, "MIXED "},
        {15, kWriteReal, "", 0, 1.5, kRight, "      1.5000000"},
        {15, kWriteReal, "", 0, 1.5, kLeft, " 1.5000000     "},
        {15, kWriteReal, "", 0, -1.5, kLeft, "-1.5000000     "},
        {15, kWriteReal, "", 0, 1.5, kCentre, " 1.5000000     "},
        {15, kWriteReal, "", 0, -1.5, kCentre, "-1.5000000     "},
        {15, kWriteReal, "", 0, 0.0, kLeft, " 0.0000000     "},
        {15, kWriteReal, "", 0, 8.0, kLeft, " 8.0000000     "},
        {15, kWriteReal, "", 0, 0.15, kLeft, " 0.15000000    "},
        {15, kWriteReal, "", 0, 12345678.4, kLeft, " 12345678.     "},
        {15, kWriteReal, "", 0, 123456789.0, kLeft, " 1.23456789E+08"},
        {15, kWriteReal, "", 0, -123456789.0, kLeft, "-1.23456789E+08"},
        {15, kWriteReal, "", 0, 0.000012345, kLeft, " 1.23450000E-05"},
        {15, kWriteReal, "", 0, 0.0999999999, kLeft, " 0.10000000    "},
        {15, kWriteReal, "", 0, 0.099999999, kLeft, " 9.99999990E-02"},
        {15, kWriteReal, "", 0, 1.5e200, kLeft, " 1.50000000+200"},
    };
    for (const auto& c : cases) {
        // The # filler exposes stray writes: the field takes columns 3 to 2 + width, and the
        // characters on both sides must survive.
        std::string line(40, '#');
        int32_t icol = 3;
        UWWORD(line, icol, c.width, c.code, c.text, c.n, c.r, std::nullopt, c.alignment);
        EXPECT_EQ(line.substr(2, static_cast<size_t>(c.width)), c.expected)
            << c.width << " " << c.code << " " << c.n << " " << c.r << " " << c.alignment;
        EXPECT_EQ(line.substr(0, 2), "##");
        EXPECT_EQ(line[static_cast<size_t>(2 + c.width)], '#');
        EXPECT_EQ(icol, 3 + c.width);
    }
}

// An integer wider than its field is written whole; the column after it
// moves along (and what falls outside the line is left out).
TEST_F(WordParser, AnIntegerWiderThanItsFieldIsWrittenWhole) {
    std::string line(12, '#');
    int32_t icol = 2;
    UWWORD(line, icol, 3, kWriteInteger, "", 12345, 0, std::nullopt, kRight);
    EXPECT_EQ(line, "#12345######");
    // Five digits take columns 2 to 6, so the column is 2 + 5 = 7 and not 2 + 3.
    EXPECT_EQ(icol, 7);
    UWWORD(line, icol, 3, kWriteInteger, "", -7, 0, std::nullopt, kRight, std::string_view(","));
    EXPECT_EQ(line, "#12345 -7, #");
    // The returned column, 7 + 3 + 1, counts the comma but not the blank written behind it.
    EXPECT_EQ(icol, 11);
}

TEST_F(WordParser, GeneralNotationHasWidthMinusSevenDigits) {
    // 1.5 in width 15: two blanks, 1.5000000 (eight digits) and four blanks.
    EXPECT_EQ(generalNotation(1.5, 15), "  1.5000000    ");
    // Width 12 leaves 12 - 7 = 5 digits, and the zero before the point is one of them.
    EXPECT_EQ(generalNotation(0.0, 12), "  0.0000    ");
    // Too narrow for a digit in the general form: the exponent form.
    EXPECT_EQ(generalNotation(2.0, 6), " 2E+00");
}

TEST_F(WordParser, TheSeparatorFollowsTheFieldWithABlank) {
    std::string line(20, '.');
    int32_t icol = 1;
    UWWORD(line, icol, 4, kText, "ab", 0, 0, std::nullopt, kLeft, std::string_view(" |"));
    EXPECT_EQ(icol, 7);  // width plus the separator's length
    EXPECT_EQ(line.substr(0, 8), "ab   | .");
    UWWORD(line, icol, 3, kWriteInteger, "", 5, 0, std::nullopt, kRight, std::string_view(","));
    EXPECT_EQ(icol, 11);
    // The field overwrites the blank behind the previous separator.
    EXPECT_EQ(line.substr(0, 12), "ab   |  5, .");
}

TEST_F(WordParser, FieldsOutsideTheLineAreCutOff) {
    std::string line(6, '.');
    int32_t icol = 4;
    UWWORD(line, icol, 5, kText, "abcde", 0, 0, std::nullopt, kLeft, std::string_view(";"));
    EXPECT_EQ(line, "...abc");
    // Columns 4 to 8 are asked for and only 4 to 6 exist, yet the column advances by the full 5 +
    // 1, so it can point beyond the line.
    EXPECT_EQ(icol, 10);
}

struct FormatCase {
    std::string fmt;
    int32_t code;
    int32_t n;
    double r;
    std::string expected;  // the whole field, right-aligned
};

TEST_F(WordParser, AFormatChoosesHowNumbersAreWritten) {
    // A number too wide for its format is reshaped first: F7.3 has no room for -2400.000 and drops
    // two decimals, F5.1 turns 1000000.0 into 1E+06, and E8.4 gives up the leading zero and one
    // decimal. The 1P prefix moves one digit before the point, 0.1235E+04 becoming 1.2346E+03. G
    // writes 12.345 plainly but 123456, with more than four digits before the point, with an
    // exponent.
    const std::vector<FormatCase> cases = {
        {"(I5)", kWriteInteger, -42, 0, "  -42"},
        {"(I5.3)", kWriteInteger, 7, 0, "  007"},
        {"(i3)", kWriteInteger, 1234, 0, "1234"},  // whole
        {"(F8.3)", kWriteReal, 0, 3.14159, "   3.142"},
        {"(F4.2)", kWriteReal, 0, 0.5, "0.50"},
        {"(F3.2)", kWriteReal, 0, 0.5, ".50"},
        {"(F5.1)", kWriteReal, 0, 1e6, "1E+06"},  // the exponent form keeps the columns
        {"(F7.3)", kWriteReal, 0, -2400.0, "-2400.0"},  // fewer decimals
        {"(E8.4)", kWriteReal, 0, 1234.5678, ".123E+04"},
        {"(1PE8.4)", kWriteReal, 0, 1234.5678, "1.23E+03"},
        {"(1PE12.4)", kWriteReal, 0, 1234.5678, "  1.2346E+03"},
        {"(ES12.4)", kWriteReal, 0, -0.00123, " -1.2300E-03"},
        {"(E12.4)", kWriteReal, 0, 1234.5678, "  0.1235E+04"},
        {"(E12.4)", kWriteReal, 0, 0.0, "  0.0000E+00"},
        {"(G12.4)", kWriteReal, 0, 12.345, "       12.35"},
        {"(G12.4)", kWriteReal, 0, 123456.0, "  0.1235E+06"},
        {"(1PG12.4)", kWriteReal, 0, 123456.0, "  1.2346E+05"},
    };
    for (const auto& c : cases) {
        // The width comes from the expected text, so for (i3) it is 4, one more than the format's
        // own.
        const int32_t width = static_cast<int32_t>(c.expected.size());
        std::string line(static_cast<size_t>(width), '#');
        int32_t icol = 1;
        UWWORD(line, icol, width, c.code, "", c.n, c.r, std::string_view(c.fmt), kRight);
        EXPECT_EQ(line, c.expected) << c.fmt;
    }
}

TEST_F(WordParser, AFormatThatCannotWriteTheValueGivesAsterisksAndAMessage) {
    // The value 5 would fit in six places, so the format alone causes the failure: a real form for
    // an integer, an unknown letter, missing parentheses, width or decimals.
    for (const std::string fmt : {"(F8.3)", "(X5)", "I5", "(I)", "(F8)"}) {
        ERRORLOGMOD::reset();
        std::string line(6, ' ');
        int32_t icol = 1;
        UWWORD(line, icol, 6, kWriteInteger, "", 5, 0, std::string_view(fmt), kRight);
        EXPECT_EQ(line, "******") << fmt;
        EXPECT_EQ(FIXEDTEXT::trimRight(ERRORLOGMOD::messageText()),
                  "Programming error in uwword. The format '" + fmt + "' cannot write the value.");
    }
}

}  // namespace
