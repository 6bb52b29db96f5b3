// Whole contour jobs with the line graphics installed: a pit lake whose
// water level enters the contour grid and draws its own contour lines
// around the lake's outline, and the aquifer-extent lines around the model,
// both read back from the layer files the job keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "engine/contours/contour_services.h"
#include "engine/graphics/graphics_install.h"
#include "tests/support/pit_lake_fixture.h"

namespace {

namespace fs = std::filesystem;

class ContourJobLakes : public PitLakeFixture {
  protected:
    void SetUp() override {
        PitLakeFixture::SetUp();
        saved_ = CONTOUR_SERVICES;
        LINE_GRAPHICS::install();
    }
    void TearDown() override {
        CONTOUR_SERVICES = saved_;
        PitLakeFixture::TearDown();
    }
    ContourServices saved_;
};

// The plane of the contour job tests, h = x / 2000 + y / 4000 - 5.5 on 8 x 6
// cells of 2000 m (heads -5.5 to 5.5 m), with a pit lake at 10 m whose
// outline is a circle of 2500 m around (8000, 6000). The grid nodes inside
// the outline take the lake's level; contour levels above the plane's
// highest head (5.5 m) can only be drawn between those nodes and their
// neighbours outside, that is within one grid spacing (1000 m, the grid
// lines run along the cell edges and centres; 1414 m diagonally) of the
// circle.
TEST_F(ContourJobLakes, APitLakeDrawsItsLevelIntoTheMap) {
    model(8, 6, 0.0, 0.0, 2000.0, [](double x, double y) { return x / 2000.0 + y / 4000.0 - 5.5; });
    ContourJob topic = topicOfLayer("plane", -4.33f, 12.0f, 0.4f);
    // The lake "abc": its water area integrated (seen.cfg), a rim line
    // around the pit and an outline made for 10 m.
    writeText(folderOf("isoline") / "seen.cfg", "  abc  2\n");
    const double cx = 8000.0, cy = 6000.0, R = 2500.0;
    std::vector<double> x, y;
    for (int k = 0; k <= 72; ++k) {
        x.push_back(cx + R * std::cos(2.0 * std::numbers::pi * k / 72));
        y.push_back(cy + R * std::sin(2.0 * std::numbers::pi * k / 72));
    }
    writeLines((folderOf("isoline") / "abc.blh").string(), {element(1, 10.0f, x, y, -30, 6, "abc")});
    writeLines((folderOf("isoline") / "abc.bln").string(),
               {element(0, 20.0f, {cx - 3000, cx + 3000, cx + 3000, cx - 3000, cx - 3000},
                        {cy - 3000, cy - 3000, cy + 3000, cy + 3000, cy - 3000})});
    // The model's one residual lake, at 10 m in its layer (the lake-level
    // table as the lake-level step fills it).
    BOUNDARY_COUNTS.nl = 1;
    PIT_LAKES.levels = levelsOf({{"abc", {10.0f}}});
    CONTOUR_SERVICES.lakes = [](ContourJobData& job, int32_t& status) {
        std::vector<double> bx(CONTOUR::kLinePoints), by(CONTOUR::kLinePoints);
        ISOREBRD(job, 0, PIT_LAKES.levels, bx, by, status);
    };
    int32_t status = 0;
    ISOIPR(job(topic), status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_EQ(PIT_LAKES.pitCount, 1);
    // Contour lines above the plane's heads, all around the lake.
    const auto lines = contourLines(readContourElements(isolineFile("plane.lin")));
    int32_t above = 0;
    for (const ContourElement& e : lines) {
        if (e.value <= 5.6) continue;
        ++above;
        for (size_t k = 0; k < e.x.size(); ++k) {
            const double d = std::hypot(e.x[k] - cx, e.y[k] - cy);
            EXPECT_GT(d, R - 1415.0) << e.value;
            EXPECT_LT(d, R + 1415.0) << e.value;
        }
    }
    EXPECT_GT(above, 0);
    // The residual-pit layer: its title and the outline with its level.
    const auto res = readContourElements(isolineFile("plane.res"));
    ASSERT_EQ(res.size(), 2u);
    EXPECT_EQ(res[0].text, "Remaining pits");
    EXPECT_EQ(res[1].kind, 1);
    EXPECT_EQ(res[1].text, "\x1b" "10");
    EXPECT_EQ(res[1].x.size(), x.size());
    // The aquifer extent: every node has a value, the line runs around
    // the grid: from its lower left corner, counter-clockwise.
    const auto bln = readContourElements(isolineFile("plane.bln"));
    ASSERT_EQ(bln.size(), 2u);
    EXPECT_EQ(bln[0].text, "gwl distribution");
    const ContourElement& border = bln[1];
    ASSERT_EQ(border.x.size(), 5u);
    const ContourJobData& d = job_;
    const double x0 = d.gridX[0], x1 = d.gridX[static_cast<size_t>(d.nx - 1)];
    const double y0 = d.gridY[0], y1 = d.gridY[static_cast<size_t>(d.ny - 1)];
    EXPECT_EQ(border.x, (std::vector<double>{x0, x1, x1, x0, x0}));
    EXPECT_EQ(border.y, (std::vector<double>{y0, y0, y1, y1, y0}));
    EXPECT_NEAR(x0, 0.0, 1e-6);
    EXPECT_NEAR(x1, 16000.0, 1e-6);
}

}  // namespace
