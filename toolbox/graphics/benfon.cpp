/*
 * Turns a character into line strokes in drawing coordinates, using a stroke font written as text.
 * The glyph strings are parsed once, on first use, into point lists that glyphOf hands out as
 * views. BENFON empties the shared stroke buffer, has OUTLET scale, rotate and store each stroke
 * of the glyph, and moves the pen on to the next character. The buffer holds one character at a
 * time, so a caller has to fetch its strokes before the next call of BENFON.
 */
#include "benfon.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace TLV {

namespace {

// The characters with a glyph (code page 850 for the umlauts, sharp s and
// micro sign), in glyph order.
constexpr char kCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "1234567890"
    "<>/?,.:;+-"
    "=*()$%"
    "'|_!"
    "\x8E\x99\x9A\x84\x94\x81\xE1\xE6"
    "& ";

// The glyphs, in the same order: strokes separated by "|", each a list of
// grid points "x,y".
#define DOTS "|1,9 2,10 1,10 1,9|4,9 5,10 4,10 4,9"
// On the grid, capitals stand on y = 0 and reach y = 8, letters are up to 5 wide, and descenders
// go down to y = -2. Several of these shapes are shared: O also serves Q, the zero and an umlaut.
// A new glyph must keep to four strokes of at most 15 points, because OUTLET drops what goes
// beyond that.
#define GLYPH_A "0,0 0,7 1,8 4,8 5,7 5,3 0,3 5,3 5,0"
#define GLYPH_B "0,0 0,8 4,8 5,7 5,5 4,4 0,4 4,4 5,3 5,1 4,0 0,0"
#define GLYPH_O "0,7 0,1 1,0 4,0 5,1 5,7 4,8 1,8 0,7"
#define GLYPH_U "0,8 0,1 1,0 4,0 5,1 5,8"
#define GLYPH_a "5,5 5,0|5,4 4,5 1,5 0,4 0,1 1,0 4,0 5,1"
#define GLYPH_o "0,4 0,1 1,0 4,0 5,1 5,4 4,5 1,5 0,4"
#define GLYPH_u "0,5 0,1 1,0 4,0 5,1 5,5 5,0"
constexpr const char* kGlyphs[] = {
    // A to Z
    GLYPH_A,
    GLYPH_B,
    "5,1 4,0 1,0 0,1 0,7 1,8 4,8 5,7",
    "0,0 0,8 4,8 5,7 5,1 4,0 0,0",
    "5,0 0,0 0,8 5,8|0,4 4,4",
    "0,0 0,8 5,8|0,4 4,4",
    "5,7 4,8 1,8 0,7 0,1 1,0 4,0 5,1 5,4 3,4",
    "0,0 0,8|5,0 5,8|0,4 5,4",
    "2.5,8 2.5,0",
    "0,1 1,0 3,0 4,1 4,8 2,8",
    "0,0 0,8|5,8 0,3|1.5,4.5 5,0",
    "0,8 0,0 5,0",
    "0,0 0,8 2.5,4 5,8 5,0",
    "0,0 0,8 5,0 5,8",
    GLYPH_O,
    "0,0 0,8 4,8 5,7 5,5 4,4 0,4",
    GLYPH_O "|3,2 5,0",
    "0,0 0,8 4,8 5,7 5,5 4,4 0,4 2,4 5,0",
    "0,1 1,0 4,0 5,1 5,3 4,4 1,4 0,5 0,7 1,8 4,8 5,7",
    "0,8 5,8|2.5,8 2.5,0",
    GLYPH_U,
    "0,8 2.5,0 5,8",
    "0,8 1,0 2.5,5 4,0 5,8",
    "0,0 5,8|0,8 5,0",
    "0,8 2.5,4 5,8|2.5,4 2.5,0",
    "0,8 5,8 0,0 5,0",
    // a to z
    GLYPH_a,
    "0,8 0,0|0,1 1,0 4,0 5,1 5,4 4,5 1,5 0,4",
    "5,4 4,5 1,5 0,4 0,1 1,0 4,0 5,1",
    "5,8 5,0|5,1 4,0 1,0 0,1 0,4 1,5 4,5 5,4",
    "0,2.5 5,2.5 5,4 4,5 1,5 0,4 0,1 1,0 4,0 5,1",
    "4,8 3,8 2,7 2,0|0,5 4,5",
    "5,5 5,-1 4,-2 1,-2 0,-1|5,1 4,0 1,0 0,1 0,4 1,5 4,5 5,4",
    "0,8 0,0|0,4 1,5 4,5 5,4 5,0",
    "2.5,0 2.5,5|2.5,6.5 2.5,7",
    "3,5 3,-1 2,-2 1,-2 0,-1|3,6.5 3,7",
    "0,8 0,0|5,5 0,2|1.5,3 5,0",
    "2,8 2,1 3,0",
    "0,0 0,5|0,4 1,5 1.5,5 2.5,4 2.5,0|2.5,4 3.5,5 4,5 5,4 5,0",
    "0,0 0,5|0,4 1,5 4,5 5,4 5,0",
    GLYPH_o,
    "1,5 0,4 0,1 1,0 4,0 5,1 5,4 4,5 1,5|0,5 0,-2",
    "5,5 5,-2|5,4 4,5 1,5 0,4 0,1 1,0 4,0 5,1",
    "0,0 0,5|0,3 2,5 4,5 5,4",
    "0,1 1,0 4,0 5,1 4,2.5 1,2.5 0,4 1,5 4,5 5,4",
    "2,8 2,1 3,0 4,0 5,1|0,5 4,5",
    GLYPH_u,
    "0,5 2.5,0 5,5",
    "0,5 1,0 2.5,3 4,0 5,5",
    "0,0 5,5|0,5 5,0",
    "0,5 2.5,0|5,5 2,-2 1,-2",
    "0,5 5,5 0,0 5,0",
    // 1234567890
    "0,7 1.5,8 1.5,0",
    "0,7 1,8 4,8 5,7 5,5 0,0 5,0",
    "0,7 1,8 4,8 5,7 5,5 4,4 2,4 4,4 5,3 5,1 4,0 1,0 0,1 0,2",
    "4,0 4,8 0,2 5,2",
    "5,8 0,8 0,4 4,4 5,3 5,1 4,0 1,0 0,1",
    "5,7 4,8 1,8 0,7 0,1 1,0 4,0 5,1 5,3 4,4 1,4 0,3",
    "0,8 5,8 1,0",
    "1,4 0,5 0,7 1,8 4,8 5,7 5,5 4,4 1,4|1,4 0,3 0,1 1,0 4,0 5,1 5,3 4,4 1,4",
    "0,1 1,0 4,0 5,1 5,7 4,8 1,8 0,7 0,5 1,4 4,4 5,5",
    GLYPH_O,
    // <>/?,.:;+-
    "5,7 0,4 5,1",
    "0,7 5,4 0,1",
    "0,0 5,8",
    "0,7 1,8 4,8 5,7 5,5 2.5,3.5 2.5,2|2.5,0.5 2.5,0",
    "1,0 0,0 0,1 1,1 1,0 0,-1",
    "1,1 0,1 0,0 1,0 1,1",
    "1,1 0,1 0,0 1,0 1,1|1,5 0,5 0,4 1,4 1,5",
    "1,0 0,0 0,1 1,1 1,0 0,-1|1,5 0,5 0,4 1,4 1,5",
    "0,4 5,4|2.5,1.5 2.5,6.5",
    "0.5,4 4.5,4",
    // =*()$%
    "0,5 5,5|0,3 5,3",
    "0,5 5,0|0,0 5,5|0,2.5 5,2.5|2.5,0 2.5,5",
    "3.5,8 2,6 2,2 3.5,0",
    "1.5,8 3,6 3,2 1.5,0",
    "5,7 4,8 1,8 0,7 0,5 1,4 4,4 5,3 5,1 4,0 1,0 0,1|2.5,9 2.5,-1",
    "0,0 5,8|0,7 1,8 2,7 1,6 0,7|3,1 4,2 5,1 4,0 3,1",
    // ' | _ !
    "5,8 4.5,7",
    "2.5,9 2.5,-2",
    "0,-1 5,-1",
    "2.4,0.2 2.6,0.2 2.6,0 2.4,0 2.4,0.2|2.5,2 2.5,8",
    // Ä Ö Ü ä ö ü ß µ
    GLYPH_A DOTS,
    GLYPH_O DOTS,
    GLYPH_U DOTS,
    GLYPH_a DOTS,
    GLYPH_o DOTS,
    GLYPH_u DOTS,
    "0,-2 0,8 4,8 5,7 5,5 4,4 0,4 4,4 5,3 5,1 4,0 0,0",
    GLYPH_u "|0,1 0,-2",
    // & and the blank
    "5,0 1,6 1,7 2,8 3,8 4,7 4,6 0,2 0,1 1,0 3,0 5,2",
    "",
};
#undef DOTS
#undef GLYPH_A
#undef GLYPH_B
#undef GLYPH_O
#undef GLYPH_U
#undef GLYPH_a
#undef GLYPH_o
#undef GLYPH_u

constexpr size_t kGlyphCount = sizeof(kGlyphs) / sizeof(kGlyphs[0]);
// The 1 taken off is the closing zero byte of the character string. This compares the counts only;
// two glyphs in the wrong order would still compile and draw the wrong letters.
static_assert(kGlyphCount == sizeof(kCharacters) - 1, "one glyph per character");

// The parsed glyph table: the grid points of every stroke, and per glyph
// its strokes.
struct Font {
    // Entry i of both lists belongs to the same stroke, counted through all glyphs.
    std::vector<std::vector<float>> xs, ys;
    // The strokes look into the lists above. Moving a Font keeps those point buffers in place, but
    // a copy would still refer to the points of the original.
    std::vector<std::vector<GlyphStroke>> glyphs;
};

const Font& font() {
    // Built at the first call and kept until the program ends, so the views returned by glyphOf
    // stay valid between calls.
    static const Font f = [] {
        Font result;
        // Every stroke's points first, then the views on them (the vectors
        // no longer move).
        std::vector<std::vector<std::pair<size_t, size_t>>> strokeIds(kGlyphCount);
        for (size_t g = 0; g < kGlyphCount; ++g) {
            const std::string text = kGlyphs[g];
            size_t pos = 0;
            // The blank has an empty string, so the loop does not run and the glyph ends up
            // without strokes.
            while (pos < text.size()) {
                // The last stroke has no "|" behind it; the failed search is then limited to the
                // text length, and the step past the end stops the loop.
                const size_t end = std::min(text.find('|', pos), text.size());
                std::vector<float> xs, ys;
                const std::string stroke = text.substr(pos, end - pos);
                const char* p = stroke.c_str();
                char* next = nullptr;
                while (*p != '\0') {
                    // For "2.5,8 2.5,0" the first number stops at the comma, which is skipped, and
                    // the second stops at the blank. The stroke gets x values 2.5 and 2.5 and y
                    // values 8 and 0.
                    const float x = std::strtof(p, &next);
                    p = next + 1;  // the comma
                    const float y = std::strtof(p, &next);
                    p = next;
                    while (*p == ' ') ++p;
                    xs.push_back(x);
                    ys.push_back(y);
                }
                // The list size before the append is the index of the stroke about to be added;
                // the second number of the pair is not used.
                strokeIds[g].emplace_back(result.xs.size(), 0);
                result.xs.push_back(std::move(xs));
                result.ys.push_back(std::move(ys));
                pos = end + 1;
            }
        }
        result.glyphs.resize(kGlyphCount);
        for (size_t g = 0; g < kGlyphCount; ++g)
            for (const auto& [id, unused] : strokeIds[g])
                result.glyphs[g].push_back(GlyphStroke{result.xs[id], result.ys[id]});
        return result;
    }();
    return f;
}

StrokeBuffer g_strokes;

}  // namespace

StrokeBuffer& strokeBuffer() {
    return g_strokes;
}

std::string_view strokeFontCharacters() {
    return std::string_view(kCharacters, kGlyphCount);
}

std::span<const GlyphStroke> glyphOf(char c) {
    // The double quote has no glyph of its own and is drawn with that of the single quote.
    if (c == '"') c = '\'';
    const std::string_view list = strokeFontCharacters();
    size_t g = list.find(c);
    if (g == std::string_view::npos) g = 0;  // the glyph of "A"
    return font().glyphs[g];
}

// Turns counterclockwise by an angle in radians, with y pointing up: (1, 0) turned by a quarter
// circle becomes (0, 1). The inputs are copies, so the results may be written to the same
// variables.
void ROT(float x, float y, float& outX, float& outY, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    outX = x * c - y * s;
    outY = x * s + y * c;
}

void OUTLET(std::span<const float> gx, std::span<const float> gy, int32_t n, double penX, double penY,
            float scaleX, float scaleY, float angle) {
    // Strokes without points, with more than 15, or with fewer coordinates than n are left out
    // without a message.
    if (n < 1 || n > 15 || static_cast<size_t>(n) > gx.size() || static_cast<size_t>(n) > gy.size()) return;
    StrokeBuffer& b = g_strokes;
    int32_t slot = -1;
    // A count of 0 marks a free slot. The search runs downwards, so the first stroke of a
    // character lands in slot 3 and the fourth in slot 0; a fifth finds no place and is dropped.
    for (int32_t k = 3; k >= 0; --k) {
        if (b.slots[static_cast<size_t>(k)].count == 0) {
            slot = k;
            break;
        }
    }
    if (slot < 0) return;
    StrokeSlot& s = b.slots[static_cast<size_t>(slot)];
    // Below 0.01 radian the stroke is drawn exactly level. BENFON still advances the pen by the
    // true angle.
    const bool upright = std::fabs(angle) < 0.01f;
    const double c = upright ? 1.0 : std::cos(angle), sn = upright ? 0.0 : std::sin(angle);
    for (int32_t k = 0; k < n; ++k) {
        // The sum with the pen position is formed in double and narrowed to float only when
        // stored, which keeps small letter offsets from being rounded early at large coordinates.
        const double u = static_cast<double>(scaleX) * gx[static_cast<size_t>(k)];
        const double v = static_cast<double>(scaleY) * gy[static_cast<size_t>(k)];
        if (upright) {
            s.x[static_cast<size_t>(k)] = static_cast<float>(penX + u);
            s.y[static_cast<size_t>(k)] = static_cast<float>(penY + v);
        } else {
            s.x[static_cast<size_t>(k)] = static_cast<float>(penX + u * c - v * sn);
            s.y[static_cast<size_t>(k)] = static_cast<float>(penY + u * sn + v * c);
        }
    }
    // Set last, since this is what marks the slot as taken.
    s.count = n;
}

void BENFON(double& penX, double& penY, float angle, float height, float width, char c) {
    float scaleX = 0.0f, advance = 0.0f;
    if (width != 0.0f) {
        // A glyph is 5 grid units wide in a cell of 7.5, so a third of the width remains as the
        // gap to the next letter.
        scaleX = width / 7.5f;
        advance = width;
    } else {
        // Without a width the cell follows from the height in the same proportion: height 7 gives
        // an advance of 6 and a scale of 0.8, which is again 6 / 7.5.
        scaleX = 0.1142857f * height;
        advance = 0.8571428f * height;
    }
    // Eight grid units make up the full height, so a capital is exactly as tall as requested.
    const float scaleY = 0.125f * height;
    // Frees all slots first; strokes of the previous character would otherwise take up the places
    // of this one.
    for (auto& slot : g_strokes.slots) slot.count = 0;
    for (const GlyphStroke& stroke : glyphOf(c))
        OUTLET(stroke.x, stroke.y, static_cast<int32_t>(stroke.x.size()), penX, penY, scaleX, scaleY, angle);
    // The pen moves along the writing direction even when nothing was drawn, which is how a blank
    // makes its space.
    penX += static_cast<double>(advance) * std::cos(angle);
    penY += static_cast<double>(advance) * std::sin(angle);
}

}  // namespace TLV
