// The stroke font of the tool box's screen and object file texts.
//
// Each of 92 characters is a glyph of up to four strokes (polylines of up to
// 15 points) on a grid: x from 0 to 5, y from -2 (descenders) over 0 (the
// baseline) to 8 (capitals and digits), the dots of the umlauts between 9
// and 10. A character cell is 7.5 grid units wide and 8 high; the pen stands
// at the cell's lower left corner on the baseline. Texts reach the font in
// the DOS code page 850 (its umlauts, sharp s and micro sign); a character
// without a glyph is drawn as "A", a double quote as the apostrophe.
//
// BENFON draws nothing: it puts the strokes of one character, scaled,
// rotated and placed at the pen, into the stroke buffer, and advances the
// pen. The text routines draw every filled slot as one polyline.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The stroke buffer: four slots of a point count (0: empty) and up to 15
// points in single precision, world units.
struct StrokeSlot {
    int32_t count = 0;
    std::array<float, 15> x{}, y{};
};
struct StrokeBuffer {
    std::array<StrokeSlot, 4> slots;
};
StrokeBuffer& strokeBuffer();

// The characters with a glyph, in glyph order (92; the last is the blank).
std::string_view strokeFontCharacters();
// The grid points of one stroke of a glyph.
struct GlyphStroke {
    std::span<const float> x, y;
};
// The strokes of the glyph of character c, in order (the glyph of "A" for a
// character without one, the apostrophe's for a double quote).
std::span<const GlyphStroke> glyphOf(char c);

// Puts the strokes of character c into the stroke buffer (the four counts
// cleared first) and advances the pen along the angle (radians). Scales:
// x = width / 7.5 and an advance of width, or, for a width of 0,
// x = 0.1142857 height and an advance of 0.8571428 height; y = 0.125 height.
void BENFON(double& penX, double& penY, float angle, float height, float width, char c);
// Stores one stroke of n grid points in the highest-numbered empty slot:
// each point (penX + sx gx cos a - sy gy sin a, penY + sx gx sin a +
// sy gy cos a), unrotated when |a| < 0.01; nothing when every slot is taken
// or n is outside 1..15.
void OUTLET(std::span<const float> gx, std::span<const float> gy, int32_t n, double penX, double penY,
            float scaleX, float scaleY, float angle);
// (x, y) rotated about the origin by the angle.
void ROT(float x, float y, float& outX, float& outY, float angle);

}  // namespace TLV
