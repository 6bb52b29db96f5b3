// The masks of the text comparison: a regular expression, matched along a
// line in one pass without recursion, so that a line of any length (a text
// table of a long run) is masked in time and stack proportional to it.
//
// The expressions take: literal characters; "." (any character); the
// escapes \d \D \s \S \w \W and "\" before any other character (that
// character itself); bracket classes "[...]" and "[^...]" with ranges and
// those escapes; groups "(...)" and "(?:...)" with alternatives "|"; the
// repeats "*", "+", "?", "{n}", "{n,}" and "{n,m}"; "^" at the start and "$"
// at the end of the line. Each match left out is the leftmost one, and of
// those that start there the longest.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regression {

class Mask {
  public:
    // The mask of an expression; none when it is no expression of the
    // form above.
    static std::optional<Mask> compile(std::string_view expression);
    // The line with every match replaced by the text.
    std::string replace(std::string_view line, std::string_view by) const;

    // One step of the program: a class of characters taken, a choice of
    // two ways, a jump, an anchor or the end of a match.
    struct Step {
        enum Kind { Take, Split, Jump, Start, End, Match } kind = Match;
        std::bitset<256> takes;
        int next = 0, other = 0;
    };

  private:
    std::vector<Step> program_;
    // The longest match that starts at the leftmost place at or after from:
    // its start and end, or false.
    bool find(std::string_view line, size_t from, size_t& start, size_t& end) const;
};

}  // namespace regression
