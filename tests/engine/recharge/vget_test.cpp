// The vegetation curves and the capillary rise table: their values at the
// end points and at interior points, the evaluation modes, the nearest-class
// choice of the capillary table, and the end of the program for a class the
// tables do not hold.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "foundation/base/console.h"
#include "engine/recharge/vget.h"

namespace {

TEST(VegetationCurves, RootDepthAtTheEndsAndInside) {
    // Sands, land use 0: interpolated, step and maximum.
    EXPECT_FLOAT_EQ(GETL1(100, 0, 0, kCurveInterpolated), 0.3f + 15.0f * 0.5f / 40.0f);  // 0.4875
    EXPECT_EQ(GETL1(100, 0, 0, kCurveStep), 0.3f);
    EXPECT_EQ(GETL1(100, 0, 0, kCurveMaximum), 1.5f);
    // The first and the last point; days after 365 take the value of day 1.
    EXPECT_EQ(GETL1(1, 0, 0, kCurveInterpolated), 0.2f);
    EXPECT_EQ(GETL1(365, 0, 0, kCurveInterpolated), 0.2f);
    EXPECT_EQ(GETL1(366, 0, 0, kCurveInterpolated), 0.2f);
    EXPECT_EQ(GETL1(400, 0, 0, kCurveStep), 0.2f);
    // Land use 1 of the other soils: its maximum bounds every day.
    EXPECT_EQ(GETL1(1, 1, 1, kCurveMaximum), 0.6f);
    for (int32_t day = 1; day <= 366; ++day) {
        EXPECT_LE(GETL1(day, 1, 1, kCurveInterpolated), 0.6f) << day;
        EXPECT_LE(GETL1(day, 1, 1, kCurveStep), 0.6f) << day;
    }
    // Soil variants 1 and 5 are the same; 0, 2, 98 and 99 do not depend on it.
    for (int32_t use : {0, 1, 2, 3, 4, 5, 6, 98, 99})
        for (int32_t day : {1, 140, 178, 250})
            EXPECT_EQ(GETL1(day, 1, use, 0), GETL1(day, 5, use, 0)) << use << " " << day;
    for (int32_t use : {0, 2, 98, 99}) EXPECT_EQ(GETL1(200, 0, use, 0), GETL1(200, 3, use, 0)) << use;
    // Land use 5: the peak falls to 0.2 m on day 181 for sands, on day 178 otherwise.
    EXPECT_EQ(GETL1(178, 1, 5, kCurveInterpolated), 0.2f);
    EXPECT_GT(GETL1(178, 0, 5, kCurveInterpolated), 0.2f);
    EXPECT_EQ(GETL1(145, 1, 5, kCurveMaximum), 1.25f);
    // Land use 98: 0.05 m all year.
    EXPECT_EQ(GETL1(200, 0, 98, kCurveInterpolated), 0.05f);
    EXPECT_EQ(GETL1(1, 0, 98, kCurveMaximum), 0.05f);
}

TEST(VegetationCurves, LeafAreaAndInterceptionCapacity) {
    // Land use 3 falls from 2.4 on day 265 to 0 on day 266.
    EXPECT_EQ(GETLAI(265, 3, kCurveInterpolated), 2.4f);
    EXPECT_EQ(GETLAI(266, 3, kCurveInterpolated), 0.0f);
    EXPECT_EQ(GETLAI(265, 3, kCurveStep), 2.4f);
    EXPECT_EQ(GETLAI(300, 3, kCurveStep), 0.0f);
    EXPECT_EQ(GETLAI(1, 3, kCurveMaximum), 5.0f);
    // Land use 0 on days 281 and 365, and an interior point.
    EXPECT_EQ(GETLAI(281, 0, kCurveInterpolated), 1.75f);
    EXPECT_EQ(GETLAI(365, 0, kCurveInterpolated), 1.75f);
    EXPECT_FLOAT_EQ(GETLAI(140, 0, kCurveInterpolated), 3.5f + 10.0f * (4.55f - 3.5f) / 20.0f);
    EXPECT_EQ(GETLAI(1, 0, kCurveMaximum), 7.0f);
    // Land use 99: the ends and the maximum.
    EXPECT_EQ(GETLAI(1, 99, kCurveInterpolated), 0.2f);
    EXPECT_FLOAT_EQ(GETLAI(365, 99, kCurveInterpolated), 0.5f + 90.0f * (0.2f - 0.5f) / 91.0f);
    EXPECT_EQ(GETLAI(1, 99, kCurveMaximum), 1.0f);
    // Interception capacities.
    const std::vector<std::pair<int32_t, float>> capacity = {{0, 3.0f}, {1, 4.0f}, {2, 2.0f},  {3, 2.0f}, {4, 2.0f},
                                                             {5, 2.0f}, {6, 3.0f}, {98, 2.0f}, {99, 2.0f}};
    for (const auto& [use, mm] : capacity) EXPECT_EQ(GETSIMAX(use), mm) << use;
    // Another mode returns 0 and the run goes on.
    EXPECT_EQ(GETL1(100, 0, 0, 3), 0.0f);
    EXPECT_EQ(GETLAI(100, 0, 3), 0.0f);
    EXPECT_EQ(GETL1(100, 0, 7, 3), 0.0f);
}

TEST(VegetationCurves, Evaluators) {
    const std::vector<int32_t> days = {3, 1, 100, 366};
    const std::vector<float> values = {1.0f, 3.0f, 2.0f};
    EXPECT_EQ(VL10(1, values, days), 1.0f);
    EXPECT_FLOAT_EQ(VL10(50, values, days), 1.0f + 49.0f * 2.0f / 99.0f);
    EXPECT_FLOAT_EQ(VL10(365, values, days), 3.0f - 265.0f / 266.0f);
    EXPECT_EQ(VL10(366, values, days), 1.0f);
    EXPECT_EQ(VL10(0, values, days), 1.0f);  // before the first point
    EXPECT_EQ(VL11(99, values, days), 1.0f);
    EXPECT_EQ(VL11(100, values, days), 3.0f);
    EXPECT_EQ(VL11(365, values, days), 3.0f);  // the last value is never a step value
    EXPECT_EQ(VL11(0, values, days), 0.0f);
    const std::vector<int32_t> single = {1, 1};
    EXPECT_EQ(VL11(10, values, single), 0.0f);
    EXPECT_EQ(VMAX(values, 3), 3.0f);
    EXPECT_EQ(VMAX(values, 1), 1.0f);
}

TEST(CapillaryRise, TableValuesAtTheEndsAndInside) {
    struct Case {
        int32_t group;
        float nfk, distance;
        int32_t capillary;
        float rate;
    };
    const Case cases[] = {
        {0, 8.0f, 0.1f, 1, 7.0f},    {0, 20.5f, 2.3f, 1, 0.0f},  {0, 14.0f, 0.6f, 1, 3.0f},
        {0, 8.5f, 0.4f, 1, 5.0f},    // on the midpoint of 8 and 9: column 9
        {0, 8.49f, 0.4f, 1, 1.5f},   // below it: column 8
        {0, 30.0f, 1.7f, 1, 0.15f},  // beyond the last column
        {0, 8.0f, 0.15f, 1, 6.0f},   // the midpoint of 0.1 and 0.2: row 0.2
        {0, 8.0f, 0.149f, 1, 7.0f},
        {1, 19.0f, 2.15f, 1, 0.0f},  // the midpoint of 2.0 and 2.3: row 2.3
        {1, 19.0f, 2.14f, 1, 0.1f},
        {0, 17.0f, -1.0f, 1, 7.0f},  // negative distances: the first row
        {1, 14.0f, 0.05f, 1, 6.0f},  {1, 19.0f, 2.3f, 1, 0.0f},  {1, 16.0f, 0.7f, 1, 1.3f},
        {2, 21.0f, 0.1f, 1, 6.0f},   {2, 26.0f, 2.2f, 1, 0.0f},
        {2, 21.0f, 1.0f, 1, 3.0f},   // the midpoint of 0.9 and 1.1: row 1.1
        {2, 24.0f, 1.0f, 1, 2.5f},   {2, 26.0f, 1.0f, 1, 3.5f},
        {2, 26.0f, 2.1f, 1, 0.0f},   // row 2.2 from 2.1 m on
        {2, 26.0f, 2.09f, 1, 0.15f},
        {3, 11.0f, 0.1f, 1, 2.0f},   {3, 16.0f, 2.3f, 1, 0.0f},  {3, 14.0f, 1.7f, 1, 0.1f},
        // Peats: the capillary class is the column.
        {4, 0.0f, 0.1f, 2, 7.0f},    {4, 0.0f, 0.6f, 3, 2.0f},   {4, 0.0f, 1.0f, 3, 0.0f},
        {4, 0.0f, 0.6f, 4, 2.0f},    // class 4 takes the column 3 labelled 4
        {5, 0.0f, 0.1f, 4, 5.5f},    {5, 0.0f, 0.5f, 3, 1.5f},   {5, 0.0f, 0.9f, 2, 0.9f},
        {5, 0.0f, 0.9f, 1, 0.9f},    // class 1 takes the column 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(GETKR(c.group, c.nfk, c.distance, c.capillary), c.rate)
            << c.group << " " << c.nfk << " " << c.distance << " " << c.capillary;
}

#define EXPECT_ENDS_WITH(call, text)                            \
    EXPECT_EXIT(                                                \
        {                                                       \
            std::istringstream in("");                          \
            std::ostream err(std::cerr.rdbuf());                \
            CONSOLE::redirect(&in, &err);                       \
            call;                                               \
        },                                                      \
        ::testing::ExitedWithCode(1), text)

TEST(VegetationCurvesDeathTest, AClassWithoutCurveEndsTheProgram) {
    EXPECT_ENDS_WITH(GETL1(100, 0, 7, kCurveInterpolated), "Error in GETL1: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETL1(100, -1, 0, kCurveMaximum), "Error in GETL1: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETLAI(100, 97, kCurveStep), "Error in GETLAI: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETSIMAX(7), "Error in GETSIMAX: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETKR(6, 10.0f, 0.5f, 1), "Error in GETKR: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETKR(-1, 10.0f, 0.5f, 1), "Error in GETKR: Parameter inkorrekt");
}

}  // namespace
