// The crossings of a section segment with an element rectangle, worked out
// by hand for each case from the rectangle's edges and the segment's line,
// and the order of the record sort.
#include "toolbox/tools/sections/cutcross.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using SECTIONS::ElementBox;
using SECTIONS::FINDISECT;
using SECTIONS::SORTCUTR;

struct Point {
    double x, y;
};

struct CrossCase {
    const char* what;
    Point a, b;
    std::vector<Point> expected;  // in the order the routine gives them
};

// The unit rectangle [0, 10] x [0, 10]: centre (5, 5), widths 10 and 10.
const ElementBox kBox = {5.0, 10.0, 5.0, 10.0};

std::vector<Point> cross(Point a, Point b, const ElementBox& box = kBox) {
    int32_t count = 0;
    std::array<double, 4> px{}, py{};
    FINDISECT(count, a.x, b.x, a.y, b.y, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
              std::max(a.y, b.y), box, px, py);
    std::vector<Point> points;
    for (int32_t k = 0; k < count; ++k)
        points.push_back({px[static_cast<size_t>(k)], py[static_cast<size_t>(k)]});
    return points;
}

TEST(SectionCrossings, TheEdgeCasesOfASegmentAndARectangle) {
    const CrossCase cases[] = {
        // Left to right through the middle: right edge first, then left.
        {"through, left to right", {-5, 4}, {15, 6}, {{10, 5.5}, {0, 4.5}}},
        // Starting inside, leaving through the top: the top point, then
        // the start point.
        {"from inside out through the top", {5, 5}, {7, 15}, {{6, 10}, {5, 5}}},
        // Ending inside, entering through the left edge: the end point
        // becomes point 2.
        {"from outside into it", {-10, 5}, {5, 5}, {{0, 5}, {5, 5}}},
        // Both ends inside without touching an edge: nothing.
        {"wholly inside", {2, 2}, {8, 7}, {}},
        // Touching the corner (10, 10) from (0, 20) to (20, 0): the corner
        // lies on the right edge and on the top edge, and it is one point:
        // no crossing.
        {"touching a corner", {0, 20}, {20, 0}, {{10, 10}}},
        // Through the corner (0, 0) into the rectangle, ending inside: the
        // corner once, then the end point. Taken twice, the corner would
        // make the crossing a piece of length 0 and the column of the
        // section between the corner and the end would be lost.
        {"through a corner, ending inside", {-10, -10}, {5, 5}, {{0, 0}, {5, 5}}},
        // Corner to corner across the diagonal: each corner once.
        {"corner to corner", {-5, -5}, {15, 15}, {{10, 10}, {0, 0}}},
        // Along the top edge across the whole width: the two corners
        // through the right and left edges only (dy is 0).
        {"along the top edge", {-5, 10}, {15, 10}, {{10, 10}, {0, 10}}},
        // Along the top edge, ending within it: the left corner, then the
        // end point, which lies on the closed rectangle.
        {"along the top edge ending on it", {-5, 10}, {4, 10}, {{0, 10}, {4, 10}}},
        // Vertical within the tolerance (|dx| = 0.001): top and bottom only.
        {"vertical within the tolerance", {5.0, -5}, {5.001, 15}, {{5.00075, 10}, {5.00025, 0}}},
        // Just beyond the tolerance (|dx| = 0.0011) the side edges are
        // tried too, and they lie outside the segment's narrow x range.
        {"vertical beyond the tolerance", {5.0, -5}, {5.0011, 15}, {{5.000825, 10}, {5.000275, 0}}},
        // Horizontal within the tolerance: left and right only.
        {"horizontal within the tolerance", {-5, 3.0}, {15, 3.001}, {{10, 3.00075}, {0, 3.00025}}},
        // Shorter than the tolerance in both directions: nothing, even on
        // an edge.
        {"shorter than the tolerance", {10, 5}, {10.0005, 5.0005}, {}},
        // The crossing with the extension of the segment only: not taken.
        {"ending before the rectangle", {-10, 5}, {-1, 5}, {}},
        // Ending exactly on the right edge from inside: the edge point,
        // then the end point again.
        {"ending on the edge", {5, 5}, {10, 5}, {{10, 5}, {10, 5}}},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Point> got = cross(c.a, c.b);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, c.expected[k].x, 1e-9) << k;
            EXPECT_NEAR(got[k].y, c.expected[k].y, 1e-9) << k;
        }
    }
}

TEST(SectionCrossings, APresetCountIsLeftAlone) {
    int32_t count = 2;
    std::array<double, 4> px = {1, 2, 3, 4}, py = {5, 6, 7, 8};
    FINDISECT(count, -5, 15, 5, 5, -5, 15, 5, 5, kBox, px, py);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(px, (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_EQ(py, (std::array<double, 4>{5, 6, 7, 8}));
}

// The selection sort: ascending by the first value, not stable, as the
// section passes take their records.
TEST(SectionRecordSort, AscendingByTheFirstValueBySelection) {
    struct SortCase {
        const char* what;
        std::vector<double> table;  // records of 2 values: key, tag
        std::vector<double> tags;   // the tags after sorting
    };
    const SortCase cases[] = {
        // Keys 2, 2, 1: the 1 is exchanged with the first record, which
        // so passes the second.
        {"equal keys after an exchange", {2, 1, 2, 2, 1, 3}, {3, 2, 1}},
        {"equal keys without an exchange past them", {1, 1, 2, 2, 2, 3}, {1, 2, 3}},
        {"records of one key exchanged apart", {3, 1, 3, 2, 3, 3, 1, 4, 2, 5}, {4, 5, 3, 1, 2}},
        {"one record", {7, 1}, {1}},
        {"all keys equal", {4, 1, 4, 2, 4, 3, 4, 4}, {1, 2, 3, 4}},
        {"descending", {3, 1, 2, 2, 1, 3, -1, 4}, {4, 3, 2, 1}},
        {"fractions", {0.5, 1, 0.25, 2, 0.75, 3, 0.25, 4}, {2, 4, 1, 3}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> table = c.table;
        const auto n = static_cast<int32_t>(table.size() / 2);
        SORTCUTR(n, 2, table);
        std::vector<double> tags, keys;
        for (int32_t i = 0; i < n; ++i) {
            keys.push_back(table[static_cast<size_t>(2 * i)]);
            tags.push_back(table[static_cast<size_t>(2 * i + 1)]);
        }
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        EXPECT_EQ(tags, c.tags);
    }
    // Six values a record, as the section passes sort them: every value
    // travels with its key.
    std::vector<double> six = {20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15};
    SORTCUTR(2, 6, six);
    EXPECT_EQ(six, (std::vector<double>{10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25}));
    // No records: nothing happens.
    std::vector<double> none = {3, 2, 1};
    SORTCUTR(0, 1, none);
    EXPECT_EQ(none, (std::vector<double>{3, 2, 1}));
}

}  // namespace
