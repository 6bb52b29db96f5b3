// The level core that both programs' contour maps share: the value range of
// the node values, the colour and the line type of a level from its tables
// (the two programs differ only where a line-type row lies exactly at the
// tolerance), the frame and the layer names.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "contour_levels.h"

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
