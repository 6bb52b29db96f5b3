// Contour line tracing: the segments of a level in one grid cell, the
// moving of a level off the node values, the chaining of segments into
// lines, lines longer than the point buffers and a full segment store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "foundation/linegraphics/geoisolin.h"

namespace {

class ContourTracingTest : public ContourFixture {
  protected:
    // A segment store of the given capacity.
    TracingWork work(size_t capacity = 100) {
        x_.assign(2 * capacity, 0);
        y_.assign(2 * capacity, 0);
        TracingWork w;
        w.segmentX = x_;
        w.segmentY = y_;
        return w;
    }
    // Segment k as (x1, y1, x2, y2) in millimetres.
    std::array<int32_t, 4> segment(size_t k) const { return {x_[2 * k], y_[2 * k], x_[2 * k + 1], y_[2 * k + 1]}; }
    std::vector<int32_t> x_, y_;
};

// The cell from (0, 0) to (1, 1) m.
TEST_F(ContourTracingTest, ACellGivesItsSegmentsWithTheHigherValuesOnTheirLeft) {
    struct Case {
        std::array<float, 4> corners;  // lower left, lower right, upper left, upper right
        std::vector<std::array<int32_t, 4>> segments;
        const char* what;
    };
    const std::vector<Case> cases = {
        // Rising to the east: the line runs from the top to the bottom at x = 0.5.
        {{0, 1, 0, 1}, {{500, 1000, 500, 0}}, "a straight crossing"},
        // Only the lower-left corner above the level: it is cut off.
        {{1, 0, 0, 0}, {{0, 500, 500, 0}}, "a corner"},
        // A saddle: lower left and upper right above, average above: bottom -
        // right and left - top.
        {{1, 0, 0.2f, 1}, {{}, {}}, "a saddle with a high average"},
        {{0.6f, 0, 0, 0.6f}, {{}, {}}, "a saddle with a low average"},
        {{1.7e38f, 1, 0, 1}, {}, "a corner without value"},
        {{0, 0, 0, 0}, {}, "below the level"},
    };
    for (const Case& c : cases) {
        TracingWork w = work();
        std::array<int32_t, 4> skip{};
        int32_t status = 0;
        ISOVIER(0.5f, 10000.0f, {c.corners[0], c.corners[1], c.corners[2], c.corners[3], 0.0, 0.0, 1.0, 1.0},
                0.0, 0.0, skip, w, status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(static_cast<size_t>(w.segments), c.segments.size()) << c.what;
    }
    // The exact ends of the saddle with a low average (0.6 at two corners,
    // average 0.3, level 0.35): bottom - left and right - top, each with
    // its high corner on its left.
    TracingWork w = work();
    std::array<int32_t, 4> skip{};
    int32_t status = 0;
    ISOVIER(0.35f, 10000.0f, {0.6f, 0.0f, 0.0f, 0.6f, 0.0, 0.0, 1.0, 1.0}, 0.0, 0.0, skip, w, status);
    ASSERT_EQ(w.segments, 2);
    EXPECT_EQ(segment(0), (std::array<int32_t, 4>{417, 0, 0, 417}));
    EXPECT_EQ(segment(1), (std::array<int32_t, 4>{583, 1000, 1000, 583}));
    // A skip flag (a fault) on the bottom edge removes its crossing: the
    // corner cut of the lower left corner is gone.
    w = work();
    skip = {1, 0, 0, 0};
    ISOVIER(0.5f, 10000.0f, {1, 0, 0, 0, 0.0, 0.0, 1.0, 1.0}, 0.0, 0.0, skip, w, status);
    EXPECT_EQ(w.segments, 0);
    // A full store: message 10 with the value 16.
    w = work(0);
    skip = {};
    ISOVIER(0.5f, 10000.0f, {0, 1, 0, 1, 0.0, 0.0, 1.0, 1.0}, 0.0, 0.0, skip, w, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("10 in GEOISOL"), std::string::npos);
}

// The lines of a level through a model: a level equal to node values is
// moved off them for the geometry and written with its own value; a closed
// line ends where it began.
TEST_F(ContourTracingTest, LevelsOnNodeValuesAndClosedLines) {
    // A pyramid h = |x - 550| + |y - 550| on 11 x 11 cells of 100 m, its top
    // on the middle cell's centre: the grid holds it exactly, every node
    // value is a multiple of 50, the level 200 runs through nodes, the level
    // 230 between them; both are closed diamonds.
    model(11, 11, 0.0, 0.0, 100.0, [](double x, double y) { return std::fabs(x - 550.0) + std::fabs(y - 550.0); });
    ContourJob topic = topicOfLayer("pyramid", 0.0f, 0.0f, 1.0f);
    options({});
    std::ofstream(isolineFile("plan01.lvl")) << "200 230\n";
    int32_t status = 0;
    ISOIPR(job(topic), status);
    ASSERT_EQ(status, 0) << output();
    const auto lines = contourLines(readContourElements(isolineFile("pyramid.lin")));
    ASSERT_FALSE(lines.empty());
    size_t onNodes = 0;
    for (const ContourElement& e : lines) {
        ASSERT_TRUE(e.value == 200.0 || e.value == 230.0) << e.value;
        if (e.np < 10) continue;
        onNodes += e.value == 200.0;
        EXPECT_NEAR(e.x.front(), e.x.back(), 1e-3) << "a closed line of " << e.value;
        EXPECT_NEAR(e.y.front(), e.y.back(), 1e-3);
        for (size_t k = 0; k < e.x.size(); ++k)
            EXPECT_NEAR(std::fabs(e.x[k] - 550.0) + std::fabs(e.y[k] - 550.0), e.value, 2e-3);
    }
    EXPECT_EQ(onNodes, 1u);
}

// Segments joined within 5 mm (|dx| + |dy|): 3 mm and 2 mm apart join, 3
// and 3 apart start a new line; a line begins at a segment without
// predecessor. A line of more points than the point buffers is written as
// several elements, each starting where the one before ended.
TEST_F(ContourTracingTest, SegmentsJoinWithinFiveMillimetresAndLongLinesAreSplit) {
    auto chain = [&](const std::vector<std::array<int32_t, 4>>& segments, size_t points) {
        std::vector<double> px(points), py(points);
        TracingWork w = work(segments.size());
        w.pointX = px;
        w.pointY = py;
        for (const auto& s : segments) {
            const size_t k = 2 * static_cast<size_t>(w.segments++);
            x_[k] = s[0], y_[k] = s[1], x_[k + 1] = s[2], y_[k + 1] = s[3];
        }
        const std::string file = path("join.lin");
        int32_t status = 0;
        ISOBLNWT(file, 0, 0, 0.0f, 0, 0, -1, "contour lines", {}, {}, status);
        chainContourSegments(w, 100.0, 200.0, 7.5f, 3, 1, 2, status);
        EXPECT_EQ(status, 0);
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        return contourLines(readContourElements(file));
    };
    // The store's first segment starts within 1 mm of the second one's end:
    // the line begins at the second. The third segment's start lies 3 mm in
    // x and 2 mm in y from the first one's end and joins; the fourth one's
    // 3 and 3 from the third one's end, and begins a line of its own.
    const auto lines = chain({{1000, 1, 2000, 0}, {0, 0, 1000, 0}, {2003, 2, 3000, 0}, {3003, 3, 4000, 0}}, 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].np, 4);
    EXPECT_NEAR(lines[0].x[0], 100.0, 1e-9);
    EXPECT_NEAR(lines[0].x[3], 103.0, 1e-9);
    EXPECT_EQ(lines[0].value, 7.5);
    EXPECT_EQ(lines[0].colour, 3);
    EXPECT_EQ(lines[0].pen, 2);
    EXPECT_EQ(lines[1].np, 2);
    // 9 segments in a row, buffers of 4 points: 10 points as 4, 4 and 4
    // (the joints written twice).
    std::vector<std::array<int32_t, 4>> row;
    for (int32_t k = 0; k < 9; ++k) row.push_back({1000 * k, 0, 1000 * (k + 1), 0});
    const auto split = chain(row, 4);
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].np, 4);
    EXPECT_EQ(split[1].np, 4);
    EXPECT_EQ(split[2].np, 4);
    EXPECT_EQ(split[1].x.front(), split[0].x.back());
    EXPECT_NEAR(split[2].x.back(), 109.0, 1e-9);
}

}  // namespace
