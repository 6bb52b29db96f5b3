// Coloured and styled console text: wraps a text in the Select Graphic
// Rendition escape sequences of ECMA-48. Keeps no state, writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace FACE {

// Wraps the text in the sequences of a foreground colour, a background colour
// and a style (each optional: an empty or unknown name adds nothing). Names
// are compared without regard to case; leading and trailing blanks do not
// count.
std::string COLORIZE_DEFAULT(std::string_view text, std::string_view color_fg = {},
                             std::string_view color_bg = {}, std::string_view style = {});

// Row 1 to 17 of the colour table whose name equals the trimmed argument
// (case-sensitive), 0 when none does.
int32_t COLOR_INDEX(std::string_view name);
// Row 1 to 16 of the style table, 0 when none matches.
int32_t STYLE_INDEX(std::string_view name);
// The text with the letters a to z upper-cased; every other byte unchanged.
std::string UPPER(std::string_view text);

}  // namespace FACE
