// Word parser: splits text lines into words, converts words to numbers and
// writes single values into fixed-width fields of an output line.
//
// A line is a text of fixed length L (the size of the caller's string);
// columns are 1-based. Position L is reserved: URWORD, GET_NWORDS and
// PARSELINE set it to a blank, so a line holds at most L - 1 characters of
// content and always ends on a delimiter. Delimiters are blank, comma and
// tab; several in a row are one gap. A word that begins with an apostrophe
// runs to the next apostrophe and may hold blanks and commas; the
// apostrophes are not part of it. Two apostrophes in a row are an empty
// word, which ends the count of GET_NWORDS.
//
// The parser returns no status: a failed number conversion either marks the
// line (output unit below 0: position L becomes "E") or composes its text
// into the shared message text (ERRORLOGMOD::messageText); nothing is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace INPUTOUTPUTMODULE {

// Conversion codes of URWORD.
inline constexpr int32_t kNoConversion = 0;
inline constexpr int32_t kUpperCase = 1;
inline constexpr int32_t kInteger = 2;
inline constexpr int32_t kReal = 3;

// Conversion codes of UWWORD.
inline constexpr int32_t kText = 0;
inline constexpr int32_t kTextUpper = 1;
inline constexpr int32_t kWriteInteger = 2;
inline constexpr int32_t kWriteReal = 3;

// Alignment codes of UWWORD; any value other than left and centre aligns
// right.
inline constexpr int32_t kLeft = 0;
inline constexpr int32_t kCentre = 1;
inline constexpr int32_t kRight = 2;

// Finds the next word from column icol on: the word is line(istart:istop)
// (1-based, inclusive) and icol points behind it. No word left gives
// istart = istop = L. Code 1 turns the word's letters a-z to upper case in
// the line; codes 2 and 3 read it (a blank word reads as 0) as a 32-bit
// integer into n or a real into r. A word of more than 30 characters or one
// that does not read as the number is a conversion error: with iout below 0
// n and r become 0 and position L of the line "E"; otherwise both become 0
// and the error texts are composed (lastErrorTexts, and the second, with the
// line, in the shared message text). in names the input unit in the texts
// (0 or below: keyboard input).
void URWORD(std::string& line, int32_t& icol, int32_t& istart, int32_t& istop, int32_t ncode, int32_t& n,
            double& r, int32_t iout, int32_t in);

// The number of words of the line, counted up to its end or up to the first
// empty word.
int32_t GET_NWORDS(std::string& line);

// Splits the line into words: the word count and one element per word, each
// cut or blank-padded to wordLength characters (the caller's fixed text
// length). An array that holds words is emptied first.
void PARSELINE(std::string& line, int32_t& nwords, std::vector<std::string>& words, size_t wordLength);

// Writes one value into line(icol : icol + width - 1) and moves icol behind
// it; with a separator, the separator and one blank follow at the new
// column and icol moves by the separator's length, so that the next field
// begins on that blank. Codes 0 and 1 write the text (1 in upper case),
// code 2 the integer n, code 3 the real r. Without a format an integer is
// written right-adjusted and a real in general notation with width - 7
// significant digits; a format names one edit descriptor: "(Iw)", "(Iw.m)",
// "(Fw.d)", "(Ew.d)", "(ESw.d)", "(Gw.d)", optionally preceded by a scale
// factor "1P" (for E and G). A number that does not fit its field is
// written by the one rule of a number in a field: with fewer decimals, and
// where not even that fits a real in exponent form, so that the columns
// after it stay; an integer of more digits than its field is written whole
// and icol moves by its length. Characters that would fall outside the
// line are not written.
void UWWORD(std::string& line, int32_t& icol, int32_t width, int32_t ncode, std::string_view c, int32_t n,
            double r, std::optional<std::string_view> fmt = std::nullopt, int32_t alignment = kRight,
            std::optional<std::string_view> sep = std::nullopt);

// Module state: the two texts of the last conversion error of URWORD with
// an output unit of 0 or above (300 and 200 characters).
struct State {
    std::string errorText = std::string(300, ' ');
    std::string errorTextMixedCase = std::string(200, ' ');
};
State& state();
// Returns the module to its start state.
void reset();

// Reads a word as Fortran reads a 30-character integer field: blanks are
// ignored, an all-blank field is 0; false when it does not read.
bool readIntegerField(std::string_view word, int32_t& value);
// Reads a word as a real field without implied decimals (1, 1.5, -2e3, 1d0,
// 1.5+3, .5, inf, nan); blanks are ignored, an all-blank field is 0.
bool readRealField(std::string_view word, double& value);
// The real in general notation of the given width with width - 7 significant
// digits and the scale factor one (the writer of UWWORD without a format).
std::string generalNotation(double value, int32_t width);

}  // namespace INPUTOUTPUTMODULE
