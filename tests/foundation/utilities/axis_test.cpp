#include <gtest/gtest.h>

#include <string>

#include "foundation/utilities/geoutil.h"

TEST(Geostepsz, StepsOfOneTwoOrFive) {
    struct Case {
        double range, step;
    };
    const Case cases[] = {{0.73, 0.1}, {1000, 100}, {45, 5}, {0, 1e-5}, {-3, 1e-5},
                          {25, 5},     {15, 2},     {12, 1}, {7, 1},    {100, 10}};
    for (const Case& c : cases) EXPECT_NEAR(GEOSTEPSZ(c.range), c.step, c.step * 1e-12) << c.range;
}

TEST(Geosca, EvenLimitsAndStep) {
    struct Case {
        float a, b, lower, upper, step;
    };
    const Case cases[] = {
        {3.2f, 47.9f, 0, 50, 5}, {47.9f, 3.2f, 0, 50, 5},  // either order
        {-7, 33, -10, 35, 5},    {0, 25, 0, 25, 2.5f},     // at most 5 intervals: half step
        {0, 100, 0, 100, 10},    {-100, -3, -100, 0, 10}, {12.5f, 12.5f, 12.5f, 12.5f, 5e-6f},
    };
    for (const Case& c : cases) {
        float lower = c.a, upper = c.b, step = 0;
        GEOSCA(lower, upper, step);
        EXPECT_FLOAT_EQ(lower, c.lower) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(upper, c.upper) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(step, c.step) << c.a << " " << c.b;
    }
}

TEST(Geoscad, SameNumberOfIntervals) {
    float l1, u1, l2, u2, s1, s2;
    GEOSCAD(0, 100, 0, 7, l1, u1, l2, u2, s1, s2);
    EXPECT_FLOAT_EQ(l1, 0);
    EXPECT_FLOAT_EQ(u1, 100);
    EXPECT_FLOAT_EQ(s1, 10);
    EXPECT_FLOAT_EQ(l2, -1);
    EXPECT_FLOAT_EQ(u2, 9);
    EXPECT_FLOAT_EQ(s2, 1);
    // Twelve intervals against six: the first step doubles.
    GEOSCAD(0, 12, 0, 6, l1, u1, l2, u2, s1, s2);
    EXPECT_FLOAT_EQ(s1, 2);
    EXPECT_FLOAT_EQ(u1, 12);
    EXPECT_FLOAT_EQ(u2, 6);
    EXPECT_FLOAT_EQ(s2, 1);
    // Fourteen against six: the first step doubles (7 intervals), then the
    // second axis gets one more step at the top.
    GEOSCAD(0, 14, 0, 6, l1, u1, l2, u2, s1, s2);
    EXPECT_FLOAT_EQ(s1, 2);
    EXPECT_FLOAT_EQ(l2, 0);
    EXPECT_FLOAT_EQ(u2, 7);
    EXPECT_FLOAT_EQ(s2, 1);
    // Thirteen against six: the doubled step gives 7 intervals, and the top
    // moves from 13 to 14 so that the ticks end at it.
    GEOSCAD(0, 13, 0, 3, l1, u1, l2, u2, s1, s2);
    EXPECT_FLOAT_EQ(s1, 2);
    EXPECT_FLOAT_EQ(u1, 14);
    EXPECT_FLOAT_EQ(l2, 0);
    EXPECT_FLOAT_EQ(u2, 3.5);
    EXPECT_FLOAT_EQ(s2, 0.5);
    // Axes that agree already stay as they are; inputs in either order.
    GEOSCAD(100, 0, 1000, 0, l1, u1, l2, u2, s1, s2);
    EXPECT_FLOAT_EQ(u1, 100);
    EXPECT_FLOAT_EQ(u2, 1000);
    EXPECT_FLOAT_EQ(s2, 100);
}

TEST(Geoscad, LimitsTooLargeForTheirStepEndTheWidening) {
    float l1, u1, l2, u2, s1, s2;
    // A zero-width axis far from 0: its tiny step cannot move its limits.
    GEOSCAD(0, 100, 1e9f, 1e9f, l1, u1, l2, u2, s1, s2);
    EXPECT_FLOAT_EQ(u1, 100);
    EXPECT_FLOAT_EQ(l2, 1e9f);
}

TEST(Geoscak, CalendarBoundariesByLength) {
    struct Case {
        const char *from, *to, *start, *end;
    };
    const Case cases[] = {
        {"05.03.2020", "05.03.2020", "05.03.2020", "06.03.2020"},  // one day
        {"05.03.2020", "20.03.2020", "05.03.2020", "20.03.2020"},  // days
        {"15.01.2020", "20.05.2020", "01.01.2020", "01.06.2020"},  // months
        {"15.01.2020", "01.05.2020", "01.01.2020", "01.05.2020"},  // months, end on a first
        {"10.01.2021", "15.02.2021", "01.01.2021", "01.03.2021"},  // February of a common year
        {"10.01.2020", "15.02.2020", "01.01.2020", "01.03.2020"},  // February of a leap year
        {"15.01.2020", "20.09.2021", "01.01.2020", "01.10.2021"},  // quarters
        {"01.04.2020", "01.10.2021", "01.01.2020", "01.10.2021"},  // boundary start: quarter before
        {"02.04.2020", "02.10.2021", "01.04.2020", "01.01.2022"},
        {"15.08.2019", "01.01.2021", "01.07.2019", "01.01.2021"},  // end on new year stays
        {"15.08.2018", "15.05.2022", "01.07.2018", "01.07.2022"},  // half years
        {"01.07.2018", "02.07.2022", "01.01.2018", "01.01.2023"},
        {"10.02.2015", "10.02.2022", "01.01.2015", "01.01.2023"},  // years
        {"10.02.2015", "01.01.2022", "01.01.2015", "01.01.2022"},
    };
    for (const Case& c : cases) {
        std::string start, end;
        float span = -1;
        GEOSCAK(c.from, c.to, start, end, span);
        EXPECT_EQ(start, c.start) << c.from << " - " << c.to;
        EXPECT_EQ(end, c.end) << c.from << " - " << c.to;
        std::string s = start, e = end;
        double ts = 0, te = 0;
        GEODAD(s, ts, 1);
        GEODAD(e, te, 1);
        EXPECT_FLOAT_EQ(span, static_cast<float>(te - ts)) << c.from << " - " << c.to;
    }
}
