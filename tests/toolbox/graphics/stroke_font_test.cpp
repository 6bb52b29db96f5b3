// The stroke font: the glyphs keep to their grid and their limits, the
// characters of the fixed rows have their strokes, BENFON scales, rotates
// and advances, OUTLET fills the slots from the highest; and every glyph
// drawn at two sizes on the screen matches its strokes: each stroke's end
// points are inked and every inked pixel lies on a stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <tuple>

#include "toolbox/graphics/benfon.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/gradraw.h"
#include "toolbox/graphics/gratext.h"

namespace {

using TLV::BENFON;
using TLV::glyphOf;
using TLV::strokeBuffer;

// The grid points of a glyph as a text "x,y x,y|...".
std::string strokesText(char c) {
    std::string t;
    for (const auto& s : glyphOf(c)) {
        if (!t.empty()) t += "|";
        for (size_t k = 0; k < s.x.size(); ++k) {
            char point[32];
            std::snprintf(point, sizeof point, "%s%g,%g", k == 0 ? "" : " ", s.x[k], s.y[k]);
            t += point;
        }
    }
    return t;
}

TEST(StrokeFont, GlyphsKeepToTheirGridAndLimits) {
    const std::string_view characters = TLV::strokeFontCharacters();
    ASSERT_EQ(characters.size(), 92u);
    EXPECT_EQ(characters.back(), ' ');
    size_t longest = 0;
    std::vector<char> fourStrokes;
    for (const char c : characters) {
        const auto strokes = glyphOf(c);
        EXPECT_LE(strokes.size(), 4u) << c;
        if (strokes.size() == 4) fourStrokes.push_back(c);
        for (const auto& s : strokes) {
            EXPECT_GE(s.x.size(), 2u) << c;
            longest = std::max(longest, s.x.size());
            for (size_t k = 0; k < s.x.size(); ++k) {
                EXPECT_GE(s.x[k], 0.0f) << c;
                EXPECT_LE(s.x[k], 5.0f) << c;
                EXPECT_GE(s.y[k], -2.0f) << c;
                EXPECT_LE(s.y[k], 10.0f) << c;
            }
        }
    }
    EXPECT_EQ(longest, 14u);
    EXPECT_EQ(glyphOf('3')[0].x.size(), 14u);
    EXPECT_EQ(fourStrokes, (std::vector<char>{'*', '\x84'}));  // "*" and a-umlaut
}

TEST(StrokeFont, TheFixedRowsHaveTheirStrokes) {
    const std::pair<char, std::string> rows[] = {
        {'A', "0,0 0,7 1,8 4,8 5,7 5,3 0,3 5,3 5,0"},
        {'O', "0,7 0,1 1,0 4,0 5,1 5,7 4,8 1,8 0,7"},
        {'I', "2.5,8 2.5,0"},
        {'p', "1,5 0,4 0,1 1,0 4,0 5,1 5,4 4,5 1,5|0,5 0,-2"},
        {'1', "0,7 1.5,8 1.5,0"},
        {',', "1,0 0,0 0,1 1,1 1,0 0,-1"},
        {'.', "1,1 0,1 0,0 1,0 1,1"},
        {'*', "0,5 5,0|0,0 5,5|0,2.5 5,2.5|2.5,0 2.5,5"},
        {'!', "2.4,0.2 2.6,0.2 2.6,0 2.4,0 2.4,0.2|2.5,2 2.5,8"},
        {'\x8E', "0,0 0,7 1,8 4,8 5,7 5,3 0,3 5,3 5,0|1,9 2,10 1,10 1,9|4,9 5,10 4,10 4,9"},
        {'\'', "5,8 4.5,7"},
        {' ', ""},
    };
    for (const auto& [c, strokes] : rows) EXPECT_EQ(strokesText(c), strokes) << c;
    // Shared glyphs: O and 0; the umlauts are their letters with the dots;
    // sharp s is B with its stem down to the descender line; micro is u with
    // a descender; characters without a glyph are A; a double quote is the
    // apostrophe.
    EXPECT_EQ(strokesText('0'), strokesText('O'));
    const std::vector<std::pair<char, char>> umlauts = {
        {'\x99', 'O'}, {'\x9A', 'U'}, {'\x84', 'a'}, {'\x94', 'o'}, {'\x81', 'u'}};
    for (const auto& [umlaut, letter] : umlauts)
        EXPECT_EQ(strokesText(umlaut), strokesText(letter) + "|1,9 2,10 1,10 1,9|4,9 5,10 4,10 4,9");
    std::string sharpS = strokesText('B');
    sharpS.replace(0, 3, "0,-2");
    EXPECT_EQ(strokesText('\xE1'), sharpS);
    EXPECT_EQ(strokesText('\xE6').substr(0, strokesText('u').size()), strokesText('u'));
    EXPECT_EQ(strokesText('#'), strokesText('A'));
    EXPECT_EQ(strokesText('"'), strokesText('\''));
}

TEST(StrokeFont, BenfonScalesRotatesAndAdvances) {
    double x = 100.0, y = 50.0;
    // Width 0 and height 7: x scale 0.8, advance 6; the first stroke of "p"
    // goes to slot 4, the second to slot 3.
    BENFON(x, y, 0.0f, 7.0f, 0.0f, 'p');
    EXPECT_NEAR(x, 106.0, 1e-5);
    EXPECT_DOUBLE_EQ(y, 50.0);
    const auto& slots = strokeBuffer().slots;
    EXPECT_EQ(slots[0].count, 0);
    EXPECT_EQ(slots[1].count, 0);
    EXPECT_EQ(slots[2].count, 2);
    EXPECT_EQ(slots[3].count, 9);
    EXPECT_NEAR(slots[3].x[1], 100.0f, 1e-4f);          // grid (0, 4)
    EXPECT_NEAR(slots[3].y[1], 50.0f + 3.5f, 1e-4f);
    EXPECT_NEAR(slots[2].y[1], 50.0f - 1.75f, 1e-4f);   // grid (0, -2)
    EXPECT_NEAR(slots[3].x[5], 100.0f + 0.8f * 5, 1e-4f);

    // With a width: x scale width / 7.5, advance the width. A blank only
    // advances; the buffer of the earlier character is cleared.
    x = 0.0;
    y = 0.0;
    BENFON(x, y, 0.0f, 8.0f, 15.0f, ' ');
    EXPECT_DOUBLE_EQ(x, 15.0);
    for (const auto& s : slots) EXPECT_EQ(s.count, 0);
    BENFON(x, y, 0.0f, 8.0f, 15.0f, 'I');
    EXPECT_NEAR(slots[3].x[0], 15.0f + 5.0f, 1e-4f);  // 2.5 grid units at 2 each
    EXPECT_NEAR(slots[3].y[0], 8.0f, 1e-4f);

    // Below 0.01 radians the strokes stay upright, the pen follows the angle.
    x = y = 0.0;
    BENFON(x, y, 0.005f, 8.0f, 0.0f, 'I');
    EXPECT_FLOAT_EQ(slots[3].x[0], slots[3].x[1]);
    EXPECT_NEAR(y, 6.857 * std::sin(0.005), 1e-4);
    // At pi/2 the character stands along the y axis: its stem lies across.
    x = y = 0.0;
    BENFON(x, y, static_cast<float>(M_PI / 2), 8.0f, 0.0f, 'I');
    EXPECT_NEAR(x, 0.0, 1e-5);
    EXPECT_NEAR(y, 6.857142, 1e-4);
    EXPECT_NEAR(slots[3].y[0], slots[3].y[1], 1e-4f);
    EXPECT_NEAR(slots[3].x[0] - slots[3].x[1], -8.0f, 1e-4f);
    // ROT turns a point about the origin.
    float rx = 0.0f, ry = 0.0f;
    TLV::ROT(1.0f, 0.0f, rx, ry, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(rx, 0.0f, 1e-6f);
    EXPECT_NEAR(ry, 1.0f, 1e-6f);
}

TEST(StrokeFont, OutletFillsTheHighestEmptySlot) {
    auto& slots = strokeBuffer().slots;
    for (auto& s : slots) s.count = 0;
    const float gx[2] = {0.0f, 5.0f}, gy[2] = {0.0f, 0.0f};
    for (int k = 0; k < 5; ++k) TLV::OUTLET(gx, gy, 2, 0.0, 0.0, 1.0f, 1.0f, 0.0f);
    for (const auto& s : slots) EXPECT_EQ(s.count, 2);  // the fifth found no slot
    slots[1].count = 0;
    TLV::OUTLET(gx, gy, 16, 0.0, 0.0, 1.0f, 1.0f, 0.0f);  // too many points
    EXPECT_EQ(slots[1].count, 0);
}

// What a text hands to a device: its characters one by one, and the x
// extent of its strokes.
struct Handed {
    std::string characters;
    double xmin = 1e300, xmax = -1e300;
};
Handed g_handed;

TLV::DrawTarget recordingTarget() {
    TLV::DrawTarget t{};
    t.colour = [](int32_t) {};
    t.lineWidth = [](float) {};
    t.polyline = [](int32_t n, std::span<const double> x, std::span<const double>) {
        for (int32_t k = 0; k < n; ++k) {
            g_handed.xmin = std::min(g_handed.xmin, x[static_cast<size_t>(k)]);
            g_handed.xmax = std::max(g_handed.xmax, x[static_cast<size_t>(k)]);
        }
    };
    t.fill = [](std::span<const double>, std::span<const double>, int32_t, int32_t, int32_t, int32_t) {};
    t.character = [](double, double, float, float, float, char c, int32_t) { g_handed.characters += c; };
    t.convertText = [](std::string_view in, std::string& out) { out = std::string(in); };
    return t;
}

// A text that opens with a quote mark loses that mark, and the closing one
// only where it has one: "Old mill north with no closing mark keeps its h,
// as the DXF, DGN and shapefile exports write it.
TEST(StrokeFont, QuotedTextsLoseOnlyTheirMarks) {
    // The text, the characters drawn, the characters of its box (markup
    // characters take none).
    const std::tuple<std::string, std::string, int32_t> cases[] = {
        {"\"Old mill north", "Old mill north", 14}, {"\"Gauge 7\"", "Gauge 7", 7}, {"\" 3:5-4\"", " 3:5-4", 6},
        {"well \"A", "well \"A", 7},               {"\"a\"b", "a\"b", 3},          {"\"", "", 0},
        {"\"\"", "", 0},                            {"\"{3}m\"", "3m", 2},
    };
    const TLV::DrawTarget target = recordingTarget();
    for (const auto& [text, drawn, box] : cases) {
        g_handed = Handed{};
        TLV::markupTextFrom(target, 0.0, 0.0, 8.0f, 10.0f, 0.0f, text + "   ", 1);
        EXPECT_EQ(g_handed.characters, drawn) << text;
        // The exports write the unquoted text (its markup kept).
        if (text.find('{') == std::string::npos) {
            EXPECT_EQ(TLV::unquoted(text), drawn) << text;
        }
        EXPECT_EQ(TLV::visibleLength(text + "   "), box) << text;
    }
    // Anchored at its lower right corner (1000, 0), width 10: the box of the
    // 14 characters begins at 1000 - 140 = 860, where the O's left stroke
    // stands, and the h, the 14th, ends 13 widths and 5 of its 7.5 grid
    // units further, at 860 + 130 + 6.667.
    double hRight = 0.0;
    for (const auto& stroke : glyphOf('h'))
        for (float gx : stroke.x) hRight = std::max(hRight, static_cast<double>(gx));
    ASSERT_DOUBLE_EQ(hRight, 5.0);
    g_handed = Handed{};
    TLV::strokeText(target, 1000.0, 0.0, 8.0f, 10.0f, 0.0f, 6, "\"Old mill north", 1, 1.0f);
    EXPECT_NEAR(g_handed.xmin, 860.0, 1e-4);
    EXPECT_NEAR(g_handed.xmax, 860.0 + 130.0 + 10.0 / 7.5 * 5.0, 1e-4);
}

// Distance from a point to a segment.
double distance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

class StrokeFontDrawing : public GraphicsFixture {};

TEST_F(StrokeFontDrawing, EveryGlyphDrawnAtTwoSizesMatchesItsStrokes) {
    openPixelScreen();
    const PLATFORM::Pixel ink = colour(1);
    for (const float height : {16.0f, 40.0f}) {
        const float width = 0.8571428f * height;
        for (const char c : TLV::strokeFontCharacters()) {
            TLV::GRWSETCL();
            PLATFORM::clearScreen(colour(90));
            // Off the pixel borders, so that single and double precision agree
            // on the pixel of every point.
            const double x0 = 100.3, y0 = 300.4;
            TLV::GRATXTBU(x0, y0, height, width, 0.0f, std::string_view(&c, 1), 1, 1.0f);
            const PLATFORM::Raster r = raster();
            // The strokes in world units: pixel centres are world + 0.5.
            std::vector<std::array<double, 4>> segments;
            for (const auto& s : glyphOf(c)) {
                for (size_t k = 0; k < s.x.size(); ++k) {
                    const double wx = x0 + width / 7.5 * s.x[k], wy = y0 + height / 8.0 * s.y[k];
                    int32_t px = 0, py = 0;
                    pixelOf(wx, wy, px, py);
                    EXPECT_EQ(r.at(px, py), ink) << "glyph " << static_cast<int>(static_cast<unsigned char>(c))
                                                 << " point " << k << " at height " << height;
                    if (k > 0)
                        segments.push_back({x0 + width / 7.5 * s.x[k - 1], y0 + height / 8.0 * s.y[k - 1], wx, wy});
                }
            }
            int64_t inked = 0;
            for (int32_t py = 0; py < r.height(); ++py) {
                for (int32_t px = 0; px < r.width(); ++px) {
                    if (r.at(px, py) != ink) continue;
                    ++inked;
                    // The pixel's centre in world coordinates.
                    const double cx = px + 0.5, cy = 768.0 - (py + 0.5);
                    double nearest = 1e9;
                    for (const auto& sgm : segments)
                        nearest = std::min(nearest, distance(cx, cy, sgm[0], sgm[1], sgm[2], sgm[3]));
                    // Within one pixel's diagonal of a stroke (the pixels of its
                    // ends and the steps across it).
                    EXPECT_LE(nearest, 1.5) << "glyph " << static_cast<int>(static_cast<unsigned char>(c)) << " pixel "
                                            << px << "," << py;
                }
            }
            EXPECT_EQ(inked > 0, c != ' ') << static_cast<int>(static_cast<unsigned char>(c));
        }
    }
}

}  // namespace
