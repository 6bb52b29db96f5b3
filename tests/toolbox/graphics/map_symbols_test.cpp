// The map symbols: the point counts of every number, the rows worth
// checking by hand (the circle, the mirrored hammer and pick, the arc), and
// every symbol drawn at two sizes on the screen: an outline symbol inks its
// points and nothing farther than a pixel's diagonal from its outline; a
// filled one inks every pixel whose centre lies inside and nothing beyond
// its outline.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/isosymb.h"
#include "toolbox/util/tlv_geometry.h"

namespace {

using TLV::ISOSYMB;

struct Outline {
    std::array<double, TLV::kSymbolPoints> x{}, y{};
    int32_t n = 0;
};

Outline symbol(int32_t number, double x, double y, float size, double start = 0.0, double end = 360.0) {
    Outline o;
    o.x[0] = start;
    o.y[0] = end;
    ISOSYMB(number, x, y, size, o.x, o.y, o.n);
    return o;
}

TEST(MapSymbols, EveryNumberHasItsPointCount) {
    const std::map<int32_t, int32_t> counts = {
        {0, 6},   {1, 13},  {2, 15},  {3, 17},  {4, 15},  {5, 26},  {6, 20},  {7, 36},  {8, 36},  {9, 0},
        {10, 13}, {11, 13}, {12, 4},  {13, 4},  {14, 5},  {15, 5},  {16, 41}, {17, 41}, {18, 7},  {19, 0},
        {20, 0},  {21, 13}, {22, 4},  {23, 4},  {24, 5},  {25, 5},  {26, 41}, {27, 41}, {28, 7},  {29, 13},
        {30, 0},  {31, 0},  {50, 0},  {-1, 0}};
    for (const auto& [number, n] : counts) EXPECT_EQ(symbol(number, 0, 0, 1.0f).n, n) << number;
    for (int32_t number : {10, 21, 22, 28, 29}) EXPECT_TRUE(TLV::filledSymbol(number)) << number;
    for (int32_t number : {0, 1, 9, 11, 18, 20}) EXPECT_FALSE(TLV::filledSymbol(number)) << number;
}

TEST(MapSymbols, RowsCheckedByHand) {
    // Symbol 1 with r = 2 at (10, 20) starts at (8, 20) and reaches (10, 22)
    // at its fourth point; 11 and 21 are the same circle.
    const Outline one = symbol(1, 10, 20, 2.0f);
    EXPECT_DOUBLE_EQ(one.x[0], 8.0);
    EXPECT_DOUBLE_EQ(one.y[0], 20.0);
    EXPECT_DOUBLE_EQ(one.x[3], 10.0);
    EXPECT_DOUBLE_EQ(one.y[3], 22.0);
    EXPECT_DOUBLE_EQ(one.x[12], 8.0);
    for (int32_t number : {11, 21}) {
        const Outline o = symbol(number, 10, 20, 2.0f);
        for (int32_t k = 0; k < 13; ++k) EXPECT_DOUBLE_EQ(o.x[k], one.x[k]);
    }
    // 17 is 16 with every y offset negated.
    const Outline hammer = symbol(16, 5, 5, 3.0f), mirrored = symbol(17, 5, 5, 3.0f);
    for (int32_t k = 0; k < 41; ++k) {
        EXPECT_DOUBLE_EQ(mirrored.x[k], hammer.x[k]);
        EXPECT_NEAR(mirrored.y[k] - 5, -(hammer.y[k] - 5), 1e-12);
    }
    // 8 is 7 with its half circle below the centre.
    const Outline seven = symbol(7, 0, 0, 1.0f), eight = symbol(8, 0, 0, 1.0f);
    for (int32_t k = 13; k < 20; ++k) EXPECT_DOUBLE_EQ(eight.y[k], -seven.y[k]);
    // The ground line of 18 reaches +-0.886.
    const Outline ground = symbol(18, 0, 0, 1.0f);
    EXPECT_DOUBLE_EQ(ground.x[0], -0.886);
    EXPECT_DOUBLE_EQ(ground.x[5], 0.886);
    // The arc: from 45 to 200 degrees the angles 60 to 180; 30 to 30 one
    // point; start after end none; 0 on the left, 90 on top.
    EXPECT_EQ(symbol(29, 0, 0, 1.0f, 45, 200).n, 5);
    const Outline arc = symbol(29, 0, 0, 1.0f, 30, 30);
    EXPECT_EQ(arc.n, 1);
    EXPECT_NEAR(arc.x[0], -std::cos(M_PI / 6), 1e-12);
    EXPECT_EQ(symbol(29, 0, 0, 1.0f, 200, 45).n, 0);
    const Outline top = symbol(29, 0, 0, 2.0f, 90, 90);
    EXPECT_NEAR(top.x[0], 0.0, 1e-12);
    EXPECT_NEAR(top.y[0], 2.0, 1e-12);
    // Size 0: every point on the centre, no division anywhere.
    const Outline none = symbol(5, 3, 4, 0.0f);
    for (int32_t k = 0; k < none.n; ++k) EXPECT_EQ(none.x[k], 3.0);
}

double distance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

class MapSymbolDrawing : public GraphicsFixture {};

TEST_F(MapSymbolDrawing, EverySymbolDrawnAtTwoSizesMatchesItsOutline) {
    openPixelScreen();
    const PLATFORM::Pixel ink = colour(4);
    const double cx = 400.3, cy = 350.4;
    for (const float size : {9.0f, 30.0f}) {
        for (int32_t number = 0; number <= 29; ++number) {
            PLATFORM::clearScreen(colour(90));
            TLV::GRASYMB(cx, cy, number, size, 4);
            const PLATFORM::Raster r = raster();
            const Outline o = symbol(number, cx, cy, size);
            const std::string what = "symbol " + std::to_string(number) + " size " + std::to_string(size);
            if (o.n == 0) {
                EXPECT_EQ(drawnPixels(r), 0) << what;
                continue;
            }
            const bool filled = TLV::filledSymbol(number);
            auto nearOutline = [&](double x, double y) {
                double nearest = 1e9;
                for (int32_t k = 0; k < o.n; ++k) {
                    const int32_t j = k + 1 < o.n ? k + 1 : (filled ? 0 : k);
                    nearest = std::min(nearest, distance(x, y, o.x[k], o.y[k], o.x[j], o.y[j]));
                }
                return nearest;
            };
            for (int32_t k = 0; k < o.n; ++k) {
                int32_t px = 0, py = 0;
                pixelOf(o.x[k], o.y[k], px, py);
                EXPECT_EQ(r.at(px, py), ink) << what << " point " << k;
            }
            // Nothing outside the outline's box (and a few pixels around it).
            int32_t left = 0, right = 0, top = 0, bottom = 0;
            pixelOf(cx - 2.5 * size, cy + 2.5 * size, left, top);
            pixelOf(cx + 2.5 * size, cy - 2.5 * size, right, bottom);
            EXPECT_EQ(r.count(ink, left, top, right, bottom), r.count(ink)) << what;
            for (int32_t py = top; py <= bottom; ++py) {
                for (int32_t px = left; px <= right; ++px) {
                    const double x = px + 0.5, y = 768.0 - (py + 0.5);
                    const bool inside = filled && TLV::INPOLYDN(x, y, o.x, o.y, o.n);
                    if (r.at(px, py) == ink) {
                        EXPECT_TRUE(inside || nearOutline(x, y) <= 1.5) << what << " pixel " << px << "," << py;
                    } else if (inside && nearOutline(x, y) > 1.0) {
                        ADD_FAILURE() << what << " pixel " << px << "," << py << " left empty inside";
                    }
                }
            }
        }
    }
}

}  // namespace
