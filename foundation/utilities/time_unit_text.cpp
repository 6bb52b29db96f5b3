// The time unit of a unit text.
#include "time_unit_text.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "foundation/base/fixedtext.h"

namespace {

// Unit words in English and German, each with its code. A word may stand cut
// to the length the caller looks at ("sekund" for "sekunden").
struct UnitWord {
    std::string_view word;
    int32_t code;
};
constexpr UnitWord kUnitWords[] = {
    {"sec", 1},      {"secs", 1},     {"second", 1},  {"seconds", 1}, {"sek", 1},     {"sekunde", 1},
    {"sekunden", 1}, {"min", 2},      {"mins", 2},    {"minute", 2},  {"minutes", 2}, {"minuten", 2},
    {"hr", 3},       {"hrs", 3},      {"hour", 3},    {"hours", 3},   {"std", 3},     {"stunde", 3},
    {"stunden", 3},  {"day", 4},      {"days", 4},    {"t", 4},       {"tag", 4},     {"tage", 4},
    {"y", 5},        {"yr", 5},       {"year", 5},    {"years", 5},   {"jahr", 5},    {"jahre", 5},
    {"cal", 6},      {"calendar", 6}, {"kal", 6},     {"kalender", 6}, {"date", 6},   {"datum", 6},
};

// The code of a whole unit word (blanks around it and letter case do not
// count); 0 when the text is no unit word.
int32_t unitWordCode(std::string_view text) {
    std::string word(FIXEDTEXT::trimmedBothView(text));
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (word.empty()) return 0;
    for (const UnitWord& u : kUnitWords) {
        if (u.word == word) return u.code;
        // A longer word cut at the end of the field.
        if (u.word.size() > word.size() && text.size() == word.size() && u.word.substr(0, word.size()) == word &&
            word.size() >= 5)
            return u.code;
    }
    return 0;
}

}  // namespace

int32_t timeUnitOfText(std::string_view unit, size_t length) {
    const std::string_view text = unit.substr(0, std::min(length, unit.size()));
    // A unit written as a word means that unit: the letter rule below would
    // take "days" or "Tage" for years (the "a") and "sec" or "Sekunden" for
    // calendar time (the "c" or "k").
    if (const int32_t word = unitWordCode(text); word != 0) return word;
    int32_t code = 0;
    constexpr std::string_view kLetters = "smhdak";
    for (size_t c = 0; c < kLetters.size(); ++c) {
        if (text.find(kLetters[c]) != std::string_view::npos) code = static_cast<int32_t>(c) + 1;
    }
    if (text.find('c') != std::string_view::npos) code = 6;
    return code;
}
