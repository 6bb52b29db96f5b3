// The level core that both programs' contour maps share: the value range of
// the node values, the colour and the line type of a level from its tables
// (the two programs differ only where a line-type row lies exactly at the
// tolerance), the levels of a range, the frame and the layer names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/contours/contour_levels.h"

namespace {

using namespace CONTOURLEVELS;

TEST(ContourLevels, ValueRangeLeavesBlankAndDryOut) {
    struct Case {
        std::vector<float> values;
        float low, high;
    };
    const Case cases[] = {
        {{3.0f, 1.70141e38f, -2.0f, 1e38f, 7.5f}, -2.0f, 7.5f},
        {{-5e-11f, 4.0f}, 0.0f, 4.0f},     // just below 0: 0
        {{-1e-9f, 4.0f}, -1e-9f, 4.0f},    // further below stays
        {{1e38f, 1.70141e38f}, 1e38f, -1e38f},  // nothing usable
        {{}, 1e38f, -1e38f},
        {{-1e38f, 2.0f}, -1e38f, 2.0f},    // an empty node below 1e20 counts (the caller blanks it first)
    };
    for (const Case& c : cases) {
        float low = 0, high = 0;
        valueRange(c.values, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST(ContourLevels, ColoursAndLineTypesOfLevels) {
    // Option sets: colour-zone rows (unsorted on purpose) and line-type rows.
    const std::vector<std::pair<float, float>> zones = {{100.0f, 2.0f}, {106.0f, 7.4f}, {102.0f, 3.6f}};
    const std::vector<std::array<float, 2>> zoneArrays = {{100.0f, 2.0f}, {106.0f, 7.4f}, {102.0f, 3.6f}};
    const std::vector<std::pair<float, float>> types = {{105.0f, 35.0f}, {0.0f, 22.0f}, {105.0f, 44.0f}};
    struct Case {
        float level;
        int32_t colour, type;
    };
    const Case cases[] = {
        {99.0f, kNoZoneColour, kNoLineType},  // below every zone
        {100.0f, 2, kNoLineType},
        {101.0f, 2, kNoLineType},
        {103.0f, 4, kNoLineType},   // the row nearest the end not above the level: 3.6 -> 4
        {107.0f, 4, kNoLineType},
        {105.0f, 4, 35},            // the first matching row
        {105.01f, 4, 35},           // within 1e-4 of the level
        {105.02f, 4, kNoLineType},  // beyond
        {0.0f, kNoZoneColour, 22},  // a level of 0 matches only a row of exactly 0
        {1e-6f, kNoZoneColour, kNoLineType},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levelColour(zones, c.level), c.colour) << c.level;
        EXPECT_EQ(levelColour(zoneArrays, c.level), c.colour) << c.level;
        EXPECT_EQ(levelLineType(kToolRules, types, c.level), c.type) << c.level;
        EXPECT_EQ(levelLineType(kEngineRules, types, c.level), c.type) << c.level;
    }
    EXPECT_EQ(levelColour(std::vector<std::pair<float, float>>{}, 5.0f), kNoZoneColour);
}

TEST(ContourLevels, TheProgramsDifferAtTheToleranceItself) {
    // A row whose distance to the level is exactly 1e-4 |level|.
    float level = 0.0f, row = 0.0f;
    for (int32_t k = 1; k < 100000; ++k) {
        level = static_cast<float>(k);
        row = level + 1e-4f * level;
        if (std::fabs(row - level) == 1e-4f * std::fabs(level)) break;
    }
    ASSERT_EQ(std::fabs(row - level), 1e-4f * std::fabs(level));
    EXPECT_TRUE(lineTypeMatches(kToolRules, row, level));
    EXPECT_FALSE(lineTypeMatches(kEngineRules, row, level));
}

// Level k of a range by hand is first + k * by. The entered step is a float
// a little off the decimal step, which may move level k by k times that
// difference; beyond that a level may be one unit in the last place off
// (of the value or of the first level), never the several places that
// adding the step over and over leaves.
::testing::AssertionResult nearHand(float level, float first, float step, double by, size_t k) {
    const double value = static_cast<double>(first) + static_cast<double>(k) * by;
    auto ulp = [](double v) {
        const float f = std::fabs(static_cast<float>(v));
        return static_cast<double>(std::nextafter(f, INFINITY) - f);
    };
    const double tolerance = std::max(ulp(value), ulp(first)) +
                             static_cast<double>(k) * std::fabs(static_cast<double>(step) - by);
    if (std::fabs(static_cast<double>(level) - value) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "level " << level << " is not " << value;
}

TEST(ContourLevels, LevelsOfARangeAreLowestPlusKSteps) {
    struct Case {
        float first, last, step;
        int64_t count;           // returned: before the limit of 500
        size_t built;            // levels built
        float stepAfter;
        double by;               // level k by hand: first + k * by
        std::vector<std::pair<size_t, float>> exact;  // levels that must be exact
    };
    const Case cases[] = {
        // 0 by 0.1 to 3: 31 levels, the whole numbers exact.
        {0.0f, 3.0f, 0.1f, 31, 31, 0.1f, 0.1, {{10, 1.0f}, {20, 2.0f}, {30, 3.0f}}},
        // Through zero: the level next to zero is exactly 0.
        {-1.0f, 1.0f, 0.1f, 21, 21, 0.1f, 0.1, {{10, 0.0f}, {20, 1.0f}}},
        {-1.0f, 0.5f, 0.5f, 4, 4, 0.5f, 0.5, {{0, -1.0f}, {1, -0.5f}, {2, 0.0f}, {3, 0.5f}}},
        // Negative ranges.
        {-10.0f, -2.0f, 2.0f, 5, 5, 2.0f, 2.0, {{4, -2.0f}}},
        {-3.0f, -0.2f, 0.2f, 15, 15, 0.2f, 0.2, {{5, -2.0f}}},
        // A step that does not divide the range: int(q + 1.5) levels,
        // which may lie one step beyond the last value.
        {0.0f, 1.0f, 0.3f, 4, 4, 0.3f, 0.3, {{0, 0.0f}}},
        {0.0f, 1.0f, 0.375f, 4, 4, 0.375f, 0.375, {{3, 1.125f}}},
        // 0.4 as a float lies a little above 0.4: 2.4999 + 1.5 gives 3.
        {0.0f, 1.0f, 0.4f, 3, 3, 0.4f, 0.4, {}},
        {96.1f, 102.1f, 0.2f, 31, 31, 0.2f, 0.2, {}},
        // More than 500: 500 levels of the widened step.
        {0.0f, 1000.0f, 1.0f, 1001, 500, 2.0f, 2.0, {{499, 998.0f}}},
        // A huge count stays within 1e9; a step of 0 counts as huge.
        {0.0f, 1.0e6f, 1.0e-6f, 1000000000, 500, 2000.0f, 2000.0, {{499, 998000.0f}}},
        {0.0f, 10.0f, 0.0f, 1000000000, 500, 0.02f, 0.02, {{50, 1.0f}}},
        // The last below the first: a negative count builds nothing, a
        // quotient between -1.5 and -0.5 gives a count of 0, one between
        // -0.5 and 0 a single level.
        {5.0f, 1.0f, 1.0f, -2, 0, 1.0f, 0.0, {}},
        {1.0f, -0.5f, 1.0f, 0, 0, 1.0f, 0.0, {}},
        {1.0f, 0.9f, 1.0f, 1, 1, 1.0f, 0.0, {{0, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " to " << c.last << " by " << c.step);
        std::vector<float> levels{42.0f};
        float step = c.step;
        bool enlarged = false;
        EXPECT_EQ(rangeLevels(c.first, c.last, step, levels, enlarged), c.count);
        ASSERT_EQ(levels.size(), c.built);
        EXPECT_EQ(enlarged, c.count > 500);
        EXPECT_FLOAT_EQ(step, c.stepAfter);
        for (size_t k = 0; k < levels.size(); ++k)
            EXPECT_TRUE(nearHand(levels[k], c.first, step, c.by, k)) << "level " << k;
        for (const auto& [k, value] : c.exact) EXPECT_EQ(levels[k], value) << "level " << k;
    }
}

TEST(ContourLevels, FrameAndLayerNames) {
    std::array<double, 5> x{}, y{};
    frameCorners(1.0, 4.0, 2.0, 8.0, x, y);
    EXPECT_EQ(x, (std::array<double, 5>{1, 4, 4, 1, 1}));
    EXPECT_EQ(y, (std::array<double, 5>{2, 2, 8, 8, 2}));
    EXPECT_EQ(linesLayer(kToolRules, true), "Contour lines");
    EXPECT_EQ(linesLayer(kEngineRules, true), "contour lines");
    EXPECT_EQ(linesLayer(kToolRules, false), "Isolinien");
    EXPECT_EQ(compareLinesLayer(true), "Compare contour lines");
    EXPECT_EQ(compareLinesLayer(false), "Vergleichsisolinien");
    EXPECT_EQ(areasLayer(false, true), "Isoflaechen");
    EXPECT_EQ(areasLayer(false, false), "isoflaechen");
    EXPECT_EQ(areasLayer(true, false), "isoareas");
}

}  // namespace
