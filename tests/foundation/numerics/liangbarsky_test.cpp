#include <gtest/gtest.h>

#include "foundation/numerics/liangbarsky_mod.h"

namespace {
struct Segment {
    double x1, y1, x2, y2;
};

int32_t clip(Segment& s) {
    int32_t code = 0;
    LIANGBARSKY_MOD::LIANGBARSKYCLIPPER(0, 0, 10, 5, s.x1, s.y1, s.x2, s.y2, code);
    return code;
}
}  // namespace

TEST(LiangBarsky, CodesAndClippedEndPoints) {
    struct Case {
        Segment in;
        int32_t code;
        Segment out;
    };
    const Case cases[] = {
        {{1, 1, 9, 4}, 1, {1, 1, 9, 4}},          // inside
        {{0, 0, 10, 5}, 1, {0, 0, 10, 5}},        // the diagonal, corner to corner
        {{-5, 2, 15, 2}, 2, {0, 2, 10, 2}},       // through, horizontal
        {{5, -5, 5, 10}, 2, {5, 0, 5, 5}},        // through, vertical
        {{5, 2, 15, 2}, 2, {5, 2, 10, 2}},        // leaves
        {{15, 2, 5, 2}, 2, {10, 2, 5, 2}},        // enters, direction kept
        {{-5, 6, 15, 6}, 3, {-5, 6, 15, 6}},      // parallel above
        {{11, -1, 11, 9}, 3, {11, -1, 11, 9}},    // parallel right
        {{-1, 1, 1, -1}, 3, {-1, 1, 1, -1}},      // touches the corner (0, 0) only
        {{-10, 0, 20, 0}, 2, {0, 0, 10, 0}},      // runs along the bottom border
        {{-1, -1, 11, 11}, 2, {0, 0, 5, 5}},      // enters at a corner
        {{20, 20, 30, 30}, 3, {20, 20, 30, 30}},  // far away
        {{3, 3, 3, 3}, 1, {3, 3, 3, 3}},          // a point inside
    };
    for (const Case& c : cases) {
        Segment s = c.in;
        EXPECT_EQ(clip(s), c.code) << c.in.x1 << "," << c.in.y1 << " " << c.in.x2 << "," << c.in.y2;
        EXPECT_DOUBLE_EQ(s.x1, c.out.x1);
        EXPECT_DOUBLE_EQ(s.y1, c.out.y1);
        EXPECT_DOUBLE_EQ(s.x2, c.out.x2);
        EXPECT_DOUBLE_EQ(s.y2, c.out.y2);
    }
}

TEST(LiangBarsky, TinyCoordinatesBecomeZero) {
    // The entry point lands a rounding error away from the border x = 0.
    Segment s{-0.3, 1, 0.7, 2};
    EXPECT_EQ(clip(s), 2);
    EXPECT_EQ(s.x1, 0.0);
    EXPECT_NEAR(s.y1, 1.3, 1e-12);
}

TEST(LiangBarsky, ASegmentInsideIsWrittenBackFromItsStartAndDirection) {
    // Wholly inside, code 1: the end point is x1 + dx, and a coordinate of
    // less than 1e-8 is snapped to 0 (the snap is absolute, not scaled by
    // the window).
    Segment s{5e-9, 1, 9, 4e-9};
    EXPECT_EQ(clip(s), 1);
    EXPECT_EQ(s.x1, 0.0);
    EXPECT_EQ(s.y1, 1.0);
    EXPECT_EQ(s.x2, 5e-9 + (9 - 5e-9));
    EXPECT_EQ(s.y2, 0.0);
}
