// Sections through the plane z = 2x - 3y + 100 on a hand-made
// triangulation of the square 0..30: the ground line is one straight
// line with the plane's heights at the triangle sides it crosses, the
// axis follows x, y or the distance along the trace as the trace runs,
// the water area below a water level lies between the crossings with the
// exact area of the closed form, the exaggeration scales the heights, and
// a surface of less than 1 m relief says so in both languages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isohcut.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/square_surface.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;

double plane(double x, double y) { return 2.0 * x - 3.0 * y + 100.0; }

struct Drawn {
    BlockElement head;
    std::vector<double> x, y;
};

class Section : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
    }
    // The section's elements as the block holds them.
    std::vector<Drawn> cut(const std::vector<double>& tx, const std::vector<double>& ty, float water, float factor) {
        int32_t status = -1;
        ISOCUT(tx, ty, static_cast<int32_t>(tx.size()), 0.0f, 200.0f, water, factor, x_, y_, z_, t_, 18, 100000,
               status);
        EXPECT_EQ(status, 0);
        std::span<double> xs, ys;
        int32_t size = 0;
        EXPECT_TRUE(graphicBlock(xs, ys, size, status));
        std::vector<Drawn> drawn;
        std::vector<double> px(32767), py(32767);
        for (int32_t position = 0;;) {
            Drawn d;
            ISOBLKRV(xs, ys, position, d.head, px, py, 32767, status);
            if (status != 0 || (d.head.np == 0 && d.head.kind != -1)) break;
            d.x.assign(px.begin(), px.begin() + d.head.np);
            d.y.assign(py.begin(), py.begin() + d.head.np);
            drawn.push_back(d);
            if (drawn.size() > 100) break;
        }
        return drawn;
    }
    static std::vector<Drawn> ofColour(const std::vector<Drawn>& d, int32_t colour) {
        std::vector<Drawn> r;
        for (const Drawn& e : d)
            if (e.head.colour == colour && e.head.np > 0) r.push_back(e);
        return r;
    }
    SquareSurface surface_{plane};
    std::vector<double>& x_ = surface_.x;
    std::vector<double>& y_ = surface_.y;
    std::vector<float>& z_ = surface_.z;
    std::vector<int32_t>& t_ = surface_.t;
};

TEST_F(Section, TheGroundLineOfAPlaneIsStraightOnEveryAxis) {
    struct Case {
        std::vector<double> tx, ty;
        std::vector<double> axis;     // the ground line's axis values
        std::vector<double> heights;  // and its heights
    };
    const std::vector<Case> cases = {
        // Along x at y = 5: the sides at x = 5 (diagonal), 10, 15, 20, 25.
        {{2, 28}, {5, 5}, {2, 5, 10, 15, 20, 25, 28}, {}},
        // Along y at x = 15, rising: the axis is y.
        // (the diagonals at y = 5, 15, 25)
        {{15, 15}, {2, 28}, {2, 5, 10, 15, 20, 25, 28}, {}},
        // The same from north to south: the distance from the start.
        {{15, 15}, {28, 2}, {0, 3, 8, 13, 18, 23, 26}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis.size());
        const auto drawn = cut(c.tx, c.ty, -1000.0f, 1.0f);
        const auto ground = ofColour(drawn, 8);
        ASSERT_EQ(ground.size(), 1u);
        EXPECT_EQ(ground[0].head.pen, 4);
        EXPECT_EQ(ground[0].head.type, 1);
        ASSERT_EQ(ground[0].x.size(), c.axis.size());
        const double length = std::hypot(c.tx[1] - c.tx[0], c.ty[1] - c.ty[0]);
        for (size_t k = 0; k < c.axis.size(); ++k) {
            EXPECT_NEAR(ground[0].x[k], c.axis[k], 1e-9);
            // The point of the trace at this axis value.
            const double from = c.axis[k] - c.axis[0];
            const double r = from / length;
            const double px = c.tx[0] + r * (c.tx[1] - c.tx[0]), py = c.ty[0] + r * (c.ty[1] - c.ty[0]);
            EXPECT_NEAR(ground[0].y[k], plane(px, py), 1e-6) << k;
        }
        // No water area below a level under the whole surface; the frame
        // spans the axis from start to end.
        EXPECT_TRUE(ofColour(drawn, 6).empty());
        ASSERT_GE(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0].x[1], c.axis.back(), 1e-9);
    }
}

TEST_F(Section, WaterAreasLieBetweenTheCrossingsOfTheLevel) {
    // Along x at y = 5 the ground is 2x + 85: below 100 for x < 7.5. The
    // water area from x = 2 to 7.5 has the area of the integral of
    // 15 - 2x, 30.25.
    const auto drawn = cut({2, 28}, {5, 5}, 100.0f, 1.0f);
    const auto water = ofColour(drawn, 6);
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(water[0].head.pen, -15);
    EXPECT_EQ(water[0].head.kind, 1);
    double area = 0.0, lo = 1e9, hi = -1e9;
    for (size_t k = 0; k + 1 < water[0].x.size(); ++k) {
        area += water[0].x[k] * water[0].y[k + 1] - water[0].x[k + 1] * water[0].y[k];
        lo = std::min(lo, water[0].x[k]);
        hi = std::max(hi, water[0].x[k]);
    }
    EXPECT_NEAR(std::fabs(area) / 2.0, 30.25, 1e-9);
    EXPECT_NEAR(lo, 2.0, 1e-9);
    EXPECT_NEAR(hi, 7.5, 1e-9);
    // The ground line is still one straight line, split at the level.
    const auto ground = ofColour(drawn, 8);
    ASSERT_EQ(ground.size(), 1u);
    for (size_t k = 0; k < ground[0].x.size(); ++k) EXPECT_NEAR(ground[0].y[k], 2 * ground[0].x[k] + 85, 1e-9);
    // A level above the whole trace: one area under the whole ground line.
    const auto high = ofColour(cut({2, 28}, {5, 5}, 190.0f, 1.0f), 6);
    ASSERT_EQ(high.size(), 1u);
    double whole = 0.0;
    for (size_t k = 0; k + 1 < high[0].x.size(); ++k)
        whole += high[0].x[k] * high[0].y[k + 1] - high[0].x[k + 1] * high[0].y[k];
    // The integral of 190 - (2x + 85) from 2 to 28.
    EXPECT_NEAR(std::fabs(whole) / 2.0, (105 * 28 - 28 * 28) - (105 * 2 - 2 * 2), 1e-9);
}

TEST_F(Section, TheExaggerationAndABentTrace) {
    // A bend at (15, 5): the distance along the trace, the heights times 10.
    const auto drawn = cut({2, 15, 15}, {5, 5, 25}, -1000.0f, 10.0f);
    const auto ground = ofColour(drawn, 8);
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_NEAR(ground[0].x.front(), 0.0, 1e-9);
    EXPECT_NEAR(ground[0].x.back(), 13.0 + 20.0, 1e-9);
    EXPECT_NEAR(ground[0].y.front(), 10 * plane(2, 5), 1e-6);
    EXPECT_NEAR(ground[0].y.back(), 10 * plane(15, 25), 1e-6);
    // The heights at the bend: distance 13 is (15, 5).
    bool bend = false;
    for (size_t k = 0; k < ground[0].x.size(); ++k)
        if (std::fabs(ground[0].x[k] - 13.0) < 1e-9) {
            bend = true;
            EXPECT_NEAR(ground[0].y[k], 10 * plane(15, 5), 1e-6);
        }
    EXPECT_TRUE(bend);
    // The frame's heights times 10, the factor in the comment lines the
    // block was given.
    EXPECT_NEAR(drawn[0].y[2], 2000.0, 1e-9);
    EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.comment[1]), "*cut: 10.0");
    EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.comment[2]), "*Cross section from 2.00, 5.00 to 15.00, 25.00");
}

TEST_F(Section, ALowReliefSaysSoInBothLanguages) {
    std::vector<float> flat(16, 50.0f);
    for (const int32_t language : {1, 0}) {
        INSTALL.language = language;
        int32_t status = -1;
        ISOHCUT("flat", x_, y_, flat, 16, t_, 18, {}, {}, 0, status);
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(boxShown("z interval < 1 m"));
    EXPECT_TRUE(boxShown("z-Intervall < 1 m"));
}

}  // namespace
