// Texts drawn with the stroke font (benfon.h) as polylines on the current
// device; a device drawing a text of its own draws it the same way on its
// own operations (strokeText and markupText, gradraw.h).
//
// A text ends at its last non-blank character; a text that begins with a
// double quote is drawn without that mark and without a closing one where
// it ends with one (unquoted), as every device writes it. Its box is n
// character widths long (n the visible characters: without the markup
// characters "[", "]", "{", "}") and one character height high. Anchor
// codes say which point of the box the reference point is: 1 the centre,
// 2 top left, 3 top centre, 4 top right, 5 the middle of the right edge,
// 6 bottom right, 7 bottom centre, 8 bottom left (the start of the
// baseline), 9 the middle of the left edge; 0 and codes above 9 put the
// text's start at the page origin. A negative code draws the box, widened
// by 0.2 character widths and heights, filled in the background colour
// first while the text background switch is on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

// A drawn text as it is shown and written: a text that begins with a quote
// mark (which keeps its leading blanks in the line file) without that mark
// and without the closing one where there is one; any other text as it is.
std::string unquoted(std::string_view text);
// The characters of a text's box: without trailing blanks, its quote marks
// (unquoted) and the markup characters; never below 0.
int32_t visibleLength(std::string_view text);

// The text at the anchor, angle in radians, in the colour with the pen
// width; the colour stays the text colour, the line width class is set
// back afterwards. A backslash is drawn as a slash.
void GRATXTB(double x, double y, float height, float width, float angle, int32_t anchor, std::string_view text,
             int32_t colour, float penWidth);
// The text from its start point (x, y) along the angle.
void GRATXTBU(double x, double y, float height, float width, float angle, std::string_view text, int32_t colour,
              float penWidth);
// A text with markup, angle in degrees: "{" raises the following
// characters by half the height, "[" lowers them, "}" and "]" return to
// the line; raised and lowered characters are 0.667 high. Each character
// goes to the device on its own (GRATXT); on the screen and in object
// files the narrow letters I i f j l r t move right by a quarter, and the
// punctuation ! , . : ; by a third of the character width. The text is cut
// at 128 characters.
void GRATXTE(double x, double y, float height, float width, float angle, int32_t anchor, std::string_view text,
             int32_t colour);
// The same from the start point, angle in radians, without box.
void GRATXTEU(double x, double y, float height, float width, float angle, std::string_view text, int32_t colour);

}  // namespace TLV
