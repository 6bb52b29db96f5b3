/*
 * Turns colour and style names into escape codes through two constant tables and wraps a text in
 * them. COLORIZE_DEFAULT upper-cases each name it is given, since the tables hold capitals only
 * and the lookups compare exactly. The lookups trim blanks and answer with a row counted from 1,
 * so that 0 can mean "not found" and leaves the text as it was.
 */
#include "face.h"

#include <array>

#include "fixedtext.h"

namespace FACE {
namespace {

struct Row {
    std::string_view name;
    std::string_view fg;
    std::string_view bg;
};

// The row order is part of the interface: COLOR_INDEX returns positions, so a row inserted in the
// middle renumbers those after it.
constexpr std::array<Row, 17> kColours = {{
    {"BLACK", "30", "40"},
    {"RED", "31", "41"},
    {"GREEN", "32", "42"},
    {"YELLOW", "33", "43"},
    {"BLUE", "34", "44"},
    {"MAGENTA", "35", "45"},
    {"CYAN", "36", "46"},
    {"WHITE", "37", "47"},
    {"DEFAULT", "39", "49"},
    {"BLACK_INTENSE", "90", "100"},
    {"RED_INTENSE", "91", "101"},
    {"GREEN_INTENSE", "92", "102"},
    {"YELLOW_INTENSE", "93", "103"},
    {"BLUE_INTENSE", "94", "104"},
    {"MAGENTA_INTENSE", "95", "105"},
    {"CYAN_INTENSE", "96", "106"},
    {"WHITE_INTENSE", "97", "107"},
}};

struct StyleRow {
    std::string_view name;
    std::string_view code;
};

// ENCIRCLED_OFF shares code 54 with FRAMED_OFF: ECMA-48 gives 54 the meaning
// "neither framed nor encircled".
constexpr std::array<StyleRow, 16> kStyles = {{
    {"BOLD_ON", "1"},
    {"ITALICS_ON", "3"},
    {"UNDERLINE_ON", "4"},
    {"INVERSE_ON", "7"},
    {"STRIKETHROUGH_ON", "9"},
    {"BOLD_OFF", "22"},
    {"ITALICS_OFF", "23"},
    {"UNDERLINE_OFF", "24"},
    {"INVERSE_OFF", "27"},
    {"STRIKETHROUGH_OFF", "29"},
    {"FRAMED_ON", "51"},
    {"ENCIRCLED_ON", "52"},
    {"OVERLINED_ON", "53"},
    {"FRAMED_OFF", "54"},
    {"ENCIRCLED_OFF", "54"},
    {"OVERLINED_OFF", "55"},
}};

// The 7 bytes reserved besides code and text are ESC [ (2), m (1) and the closing ESC [ 0 m (4):
// "Hi" in code 31 takes 2 + 2 + 7 = 11.
std::string wrap(std::string_view code, const std::string& inner) {
    std::string out;
    out.reserve(inner.size() + code.size() + 7);
    out += "\x1B[";
    out += code;
    out += 'm';
    out += inner;
    out += "\x1B[0m";
    return out;
}

}  // namespace

std::string UPPER(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

int32_t COLOR_INDEX(std::string_view name) {
    const std::string_view key = FIXEDTEXT::trimmedBothView(name);
    for (size_t i = 0; i < kColours.size(); ++i) {
        if (kColours[i].name == key) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

// The match is by name, not by code: ENCIRCLED_OFF gives row 15 although row 14 has the same code
// 54.
int32_t STYLE_INDEX(std::string_view name) {
    const std::string_view key = FIXEDTEXT::trimmedBothView(name);
    for (size_t i = 0; i < kStyles.size(); ++i) {
        if (kStyles[i].name == key) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

// Each step wraps the result of the one before, so the foreground ends up innermost and the style
// outermost. "Hi" with "red" and "bold_on" becomes ESC[1m ESC[31m Hi ESC[0m ESC[0m, without the
// blanks shown here.
std::string COLORIZE_DEFAULT(std::string_view text, std::string_view color_fg, std::string_view color_bg,
                             std::string_view style) {
    std::string result(text);
    if (!color_fg.empty()) {
        const int32_t row = COLOR_INDEX(UPPER(color_fg));
        if (row > 0) result = wrap(kColours[row - 1].fg, result);
    }
    if (!color_bg.empty()) {
        const int32_t row = COLOR_INDEX(UPPER(color_bg));
        if (row > 0) result = wrap(kColours[row - 1].bg, result);
    }
    if (!style.empty()) {
        const int32_t row = STYLE_INDEX(UPPER(style));
        if (row > 0) result = wrap(kStyles[row - 1].code, result);
    }
    return result;
}

}  // namespace FACE
