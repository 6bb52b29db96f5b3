// Contour lines of one level on a regular point grid, both constructions,
// read back by the tests' own line file reader: a plane gives straight
// lines at the exact positions, a paraboloid circles within the error of
// linear interpolation on the triangle edges (h^2 / (8 r) for an edge of
// length h), the element header as the line code splits it; a level equal
// to a point value is shifted by the smallest step that changes it; the
// lines of triangles without a flag are dashed (second attribute 2);
// triangles with a gap give no line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isolin3.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/scattered_grid.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;

class TriangleLines : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        file_ = (folder_ / "lines.lin").string();
    }
    // The level through the chosen construction into a closed file.
    LineFile draw(ScatteredGrid& g, const std::vector<float>& levels, bool tracing, int32_t lineCode = 1,
                  bool interpolated = false, float* shifted = nullptr, double rounding = 0.0) {
        const std::vector<double> rx = g.relative(g.x), ry = g.relative(g.y);
        int32_t status = -1;
        bool first = true;
        for (float level : levels) {
            TriangleContour c;
            c.file = file_;
            c.x = tracing ? std::span<const double>(rx) : std::span<const double>(g.x);
            c.y = tracing ? std::span<const double>(ry) : std::span<const double>(g.y);
            c.value = g.z;
            c.np = g.np;
            c.triangles = g.t;
            c.neighbours = g.neighbours;
            c.usable = g.usable;
            c.ntri = g.ntri;
            c.level = level;
            c.colour = 4;
            c.lineCode = lineCode;
            c.capacity = 100000;
            c.firstLevel = first;
            c.levels = levels;
            c.interpolated = interpolated;
            c.smoothing = rounding > 0.0;
            c.maxDeviation = rounding;
            c.originX = g.x[0];
            c.originY = g.y[0];
            if (tracing) ISOLIN3N(c, status);
            else ISOLIN3(c, status);
            EXPECT_EQ(status, 0);
            first = c.firstLevel;
            if (shifted) *shifted = c.level;
        }
        int32_t pen = 0;
        ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        return readLineFile(file_);
    }
    std::string file_;
};

TEST_F(TriangleLines, APlaneGivesStraightLinesAtTheirPositions) {
    for (bool tracing : {false, true}) {
        // z = x / 10 + 3 over 0..100: level L lies on x = 10 (L - 3).
        ScatteredGrid g(10, 10.0, [](double x, double) { return (x - 5000.0) / 10.0 + 3.0; }, 5000.0, 7000.0);
        const std::vector<float> levels{3.55f, 6.25f, 11.8f};
        const LineFile f = draw(g, levels, tracing, 32);
        ASSERT_EQ(f.elements.size(), levels.size()) << tracing;
        for (size_t k = 0; k < f.elements.size(); ++k) {
            const LineElement& e = f.elements[k];
            EXPECT_EQ(e.value, levels[k]);
            EXPECT_EQ(e.kind, 0);
            EXPECT_EQ(e.colour, 4);
            EXPECT_EQ(e.pen, 2);    // line code 32: pen 32 mod 10
            EXPECT_EQ(e.style, 3);  // ... second attribute 32 div 10
            const double at = 5000.0 + 10.0 * (static_cast<double>(levels[k]) - 3.0);
            double ymin = 1e9, ymax = -1e9;
            for (size_t p = 0; p < e.x.size(); ++p) {
                EXPECT_NEAR(e.x[p], at, 2e-4) << tracing << " level " << levels[k];
                ymin = std::min(ymin, e.y[p]);
                ymax = std::max(ymax, e.y[p]);
            }
            // From border to border. The segments run with the higher
            // values on their left (southwards); the tracing enters at the
            // border edge along which the values rise (the southern one).
            EXPECT_NEAR(ymax - ymin, 100.0, 1e-4);
            if (tracing) EXPECT_LT(e.y.front(), e.y.back());
            else EXPECT_GT(e.y.front(), e.y.back());
        }
    }
}

TEST_F(TriangleLines, AParaboloidGivesCirclesWithinTheTriangleError) {
    for (bool tracing : {false, true}) {
        ScatteredGrid g(20, 5.0, [](double x, double y) { return (x - 50.0) * (x - 50.0) + (y - 50.0) * (y - 50.0); });
        const std::vector<float> levels{400.0f + 0.5f, 900.0f + 0.5f, 1600.0f + 0.5f};
        const LineFile f = draw(g, levels, tracing);
        ASSERT_FALSE(f.elements.empty());
        std::vector<int32_t> perLevel(levels.size(), 0);
        for (const LineElement& e : f.elements) {
            const double r = std::sqrt(static_cast<double>(e.value));
            // The longest triangle edge is the diagonal of 5 sqrt 2.
            const double tolerance = 50.0 / (8.0 * r) + 1e-4;
            for (size_t p = 0; p < e.x.size(); ++p)
                EXPECT_NEAR(std::hypot(e.x[p] - 50.0, e.y[p] - 50.0), r, tolerance) << tracing;
            ++perLevel[e.value < 500 ? 0 : e.value < 1000 ? 1 : 2];
            // A closed circle: the tracing ends where it began.
            if (tracing) {
                EXPECT_NEAR(e.x.front(), e.x.back(), 1e-4);
                EXPECT_NEAR(e.y.front(), e.y.back(), 1e-4);
            }
        }
        // One closed line per level.
        EXPECT_EQ(perLevel, std::vector<int32_t>(3, 1)) << tracing;
    }
}

TEST_F(TriangleLines, RoundedCirclesStayNearTheCircleAndGainPoints) {
    // Triangles of 50 m: the pieces are long enough to be rounded.
    ScatteredGrid g(20, 50.0, [](double x, double y) { return (x - 500.0) * (x - 500.0) + (y - 500.0) * (y - 500.0); });
    const std::vector<float> levels{40000.5f, 90000.5f, 160000.5f};
    const LineFile plain = draw(g, levels, false);
    std::filesystem::remove(file_);
    const double deviation = 2.0;
    const LineFile round = draw(g, levels, false, 1, false, nullptr, deviation);
    size_t plainPoints = 0, roundPoints = 0;
    for (const LineElement& e : plain.elements) plainPoints += e.x.size();
    for (const LineElement& e : round.elements) {
        roundPoints += e.x.size();
        const double r = std::sqrt(static_cast<double>(e.value));
        // The chords' error, h^2 2 / (8 r), and the rounding's largest offset.
        const double tolerance = 2500.0 * 2.0 / (8.0 * r) + deviation + 1e-3;
        for (size_t p = 0; p < e.x.size(); ++p)
            EXPECT_NEAR(std::hypot(e.x[p] - 500.0, e.y[p] - 500.0), r, tolerance);
    }
    EXPECT_EQ(round.elements.size(), plain.elements.size());
    EXPECT_GT(roundPoints, 2 * plainPoints);
}

TEST_F(TriangleLines, ALevelOnAPointValueIsShifted) {
    ScatteredGrid g(4, 10.0, [](double x, double) { return x / 10.0 + 3.0; });
    for (bool tracing : {false, true}) {
        float shifted = 0.0f;
        const LineFile f = draw(g, {5.0f}, tracing, 1, false, &shifted);
        // The smallest multiple of 1e-7 L that changes 5 in single precision.
        float u = 1e-7f * 5.0f;
        while (5.0f + u == 5.0f) u += 1e-7f * 5.0f;
        EXPECT_EQ(shifted, 5.0f + u);
        ASSERT_EQ(f.elements.size(), 1u);
        EXPECT_EQ(f.elements[0].value, 5.0f);  // the value as passed
        for (double x : f.elements[0].x) EXPECT_NEAR(x, 20.0, 1e-4);
    }
    // Zero on a value of zero: 1e-7.
    float step = 0.0f;
    EXPECT_EQ(shiftedLevel(0.0f, std::vector<float>{0.0f, 1.0f}, step), 1e-7f);
    EXPECT_EQ(shiftedLevel(0.0f, std::vector<float>{0.0f, 1e-7f}, step), -1e-7f);
    EXPECT_EQ(shiftedLevel(2.5f, std::vector<float>{0.0f, 1.0f}, step), 2.5f);
    EXPECT_EQ(step, 0.0f);
}

TEST_F(TriangleLines, InterpolatedTrianglesGiveDashedLinesAndGapsNoLines) {
    for (bool tracing : {false, true}) {
        ScatteredGrid g(10, 10.0, [](double x, double) { return x / 10.0; });
        // The northern half of the triangles without their flag.
        for (int32_t k = g.ntri / 2; k < g.ntri; ++k) g.usable[static_cast<size_t>(k)] = 0;
        const LineFile f = draw(g, {4.5f}, tracing, 1, true);
        double solid = 0.0, dashed = 0.0;
        for (const LineElement& e : f.elements) {
            double len = 0.0;
            for (size_t p = 1; p < e.x.size(); ++p) len += std::hypot(e.x[p] - e.x[p - 1], e.y[p] - e.y[p - 1]);
            (e.style == 2 ? dashed : solid) += len;
            for (double y : e.y) {
                if (e.style == 2) EXPECT_GE(y, 50.0 - 1e-6);
                else EXPECT_LE(y, 50.0 + 1e-6);
            }
        }
        EXPECT_NEAR(solid, 50.0, 1e-3) << tracing;
        EXPECT_NEAR(dashed, 50.0, 1e-3) << tracing;
        std::filesystem::remove(file_);
    }
    for (bool tracing : {false, true}) {
        // A gap at the grid's middle point: the six triangles round it give
        // no line, so the line through them is cut.
        ScatteredGrid g(4, 10.0, [](double x, double) { return x / 10.0; });
        g.z[12] = 1.0e38f;
        const LineFile f = draw(g, {1.5f}, tracing);
        double len = 0.0;
        for (const LineElement& e : f.elements)
            for (size_t p = 1; p < e.x.size(); ++p) len += std::hypot(e.x[p] - e.x[p - 1], e.y[p] - e.y[p - 1]);
        // x = 15 runs through the column of squares 10..20; the three
        // triangles there that touch (20, 20) cover it from y = 10 to 25,
        // so 10 + 5 + 10 of its 40 remain.
        EXPECT_NEAR(len, 25.0, 1e-3) << tracing;
        std::filesystem::remove(file_);
    }
}

}  // namespace
