// The colour scale of the density fills: classes of four numbers, the
// class of a density and its pattern interpolated between the class's two
// pattern codes, worked by hand; a scale of fewer than two classes gives
// way to the default scale.
#include "toolbox/tools/sections/cutdensity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace SECTIONS;

TEST(DensityScale, TheClassAndThePatternOfADensity) {
    // Three classes: 0 colour 1 patterns 2..8, 10 colour 2 patterns 8..20,
    // 20 colour 3 (closing the range); two numbers beyond the last class.
    const std::vector<float> numbers = {0, 1, 2, 8, 10, 2, 8, 20, 20, 3, 20, 40, 7, 7};
    const std::vector<DensityClass> scale = densityClasses(numbers, 14);
    ASSERT_EQ(scale.size(), 3u);
    struct Case {
        float density;
        bool drawn;
        int32_t colour, pattern;
    };
    const Case cases[] = {
        {15.0f, true, 2, 14},   // 8 + (20 - 8) x 5 / 10
        {25.0f, false, 0, 0},   // above the last class value
        {0.0f, true, 1, 2},     // at the first class value
        {5.0f, true, 1, 5},     // 2 + 6 x 0.5
        {20.0f, true, 2, 20},   // the last value closes class 2
        {-1.0f, false, 0, 0},   // below the first
        {10.0f, true, 2, 8},
    };
    for (const Case& c : cases) {
        int32_t colour = 0, pattern = 0;
        EXPECT_EQ(densityFill(scale, c.density, colour, pattern), c.drawn) << c.density;
        if (!c.drawn) continue;
        EXPECT_EQ(colour, c.colour) << c.density;
        EXPECT_EQ(pattern, c.pattern) << c.density;
    }
    // A pattern that rounds to 0 is not drawn; halves round away from zero.
    const std::vector<DensityClass> faint = {{0, 4, -2, 1}, {10, 5, 1, 1}};
    int32_t colour = 0, pattern = 0;
    EXPECT_FALSE(densityFill(faint, 2.0f, colour, pattern));  // -2 + 3 x 0.2 = -1.4
    EXPECT_TRUE(densityFill(faint, 8.4f, colour, pattern));   // -2 + 3 x 0.84 = 0.52
    EXPECT_EQ(pattern, 1);
    EXPECT_FALSE(densityFill(faint, 6.0f, colour, pattern));  // -0.2
    const std::vector<DensityClass> halves = {{0, 1, 1, 2}, {2, 1, 2, 2}};
    EXPECT_TRUE(densityFill(halves, 1.0f, colour, pattern));  // 1.5
    EXPECT_EQ(pattern, 2);
}

TEST(DensityScale, FewerThanTwoClassesDrawNothingByThemselvesAndTheDefaultScaleSpansTheDensities) {
    int32_t colour = 0, pattern = 0;
    const std::vector<DensityClass> one = densityClasses(std::vector<float>{5, 1, 10, 10, 3}, 5);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FALSE(densityFill(one, 5.0f, colour, pattern));
    const std::vector<DensityClass> scale = defaultScale(2.0f, 6.0f);
    ASSERT_EQ(scale.size(), 2u);
    EXPECT_TRUE(densityFill(scale, 2.0f, colour, pattern));
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(pattern, 2);
    EXPECT_TRUE(densityFill(scale, 6.0f, colour, pattern));
    EXPECT_EQ(pattern, 40);
    // One density only: the scale is one unit wide.
    EXPECT_TRUE(densityFill(defaultScale(3.0f, 3.0f), 3.0f, colour, pattern));
}

}  // namespace
