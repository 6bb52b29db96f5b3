// The flow arrows of a contour map on a uniform flow over 10 x 10 cells of
// 10 m (contour grid lines every 5 m through the cells' edges and centres):
// every arrow parallel to the flow and centred on its cell, its length the
// closed form L (1.4 U / (U + 1) + 0.3) (exactly L at 1 m/d), its label
// and value the speed in m/d after the velocity kind; no two arrows closer
// than the spacing, the first cell in record order winning; no arrow at a
// cell whose centre node is blanked. The arrow layer is read back by the
// tests' own reader.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/isoarrow.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

class FlowArrows : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        for (int k = 0; k <= 20; ++k) lines_.push_back(5.0 * k);
        values_.assign(21 * 21, 100.0f);
        refinements_.assign(21 * 21, 0);
        for (int j = 1; j <= 10; ++j)
            for (int i = 1; i <= 10; ++i) {
                CellRecord k{0, i, j, 1};
                keys_.push_back(k);
                geometry_.push_back({10.0 * i - 5.0, 10.0, 10.0 * j - 5.0, 10.0});
            }
        layers_.resize(0);
        layers_.set(1, 0);
        lin_ = (folder_ / "tmp" / "iso.lin").string();
    }
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    // The saved velocities of the time "202007": every cell (vx, vy) m/d.
    void velocities(double vx, double vy, bool withVy = true) {
        const std::vector<float> x(keys_.size(), static_cast<float>(vx / 86400.0)),
            y(keys_.size(), static_cast<float>(vy / 86400.0));
        int32_t index = 0, status = 0;
        MEMDEF("vx202007", MEMORYMOD::kReal, 4, static_cast<int32_t>(x.size()), 0, 0, 0, index, status);
        ASSERT_LE(status, 0);
        MEMWTR(index, x, status);
        ASSERT_EQ(status, 0);
        if (!withVy) return;
        MEMDEF("vy202007", MEMORYMOD::kReal, 4, static_cast<int32_t>(y.size()), 0, 0, 0, index, status);
        ASSERT_LE(status, 0);
        MEMWTR(index, y, status);
        ASSERT_EQ(status, 0);
    }
    void run(int32_t kind, float length, float spacing, int32_t& status) {
        GEOISOL::IsoarrowArguments a;
        a.layerFile = lin_;
        a.layerSelection = &layers_;
        a.xLines = a.yLines = lines_;
        a.keys = keys_;
        a.geometry = geometry_;
        a.nodeValues = values_;
        a.nodeRefinements = refinements_;
        a.nx = a.ny = 21;
        a.resultName = "h_202007";
        a.arrowColour = 3;
        a.velocityKind = kind;
        a.standardLength = length;
        a.spacing = spacing;
        GEOISOL::ISOARROW(a, status);
    }
    std::string arr() const { return (folder_ / "tmp" / "iso.arr").string(); }
    std::vector<double> lines_;
    std::vector<float> values_;
    std::vector<int32_t> refinements_;
    std::vector<CellRecord> keys_;
    std::vector<CellGeometry> geometry_;
    GEOISOL::LayerTable layers_;
    std::string lin_;
};

// Speeds in m/d (the migration velocity: as saved; the Darcy velocity of a
// cell without conductivity: times 0.005 + 0.46), the labels worked out by
// the label rule.
struct UniformCase {
    int32_t kind;
    double saved;   // m/d along (3, 4) / 5
    double shown;   // m/d
    const char* title;
    const char* label;
};

TEST_F(FlowArrows, UniformFlowGivesParallelArrowsOfTheClosedFormLength) {
    const UniformCase cases[] = {
        {3, 1.0, 1.0, "migration-v (m/d)", "1.0  "},
        {3, 0.5, 0.5, "migration-v (m/d)", "0.5  "},
        {3, 12.34, 12.34, "migration-v (m/d)", "12.34"},
        {3, 10.0, 10.0, "migration-v (m/d)", "10.0 "},
        {1, 2.0, 0.93, "Darcy-v (m/d)", "0.93 "},
        // 100 m/d and more: fewer decimals, then the number whole.
        {3, 99.99, 99.99, "migration-v (m/d)", "99.99"},
        {3, 100.0, 100.0, "migration-v (m/d)", "100.0"},
        {3, 123.456, 123.456, "migration-v (m/d)", "123.5"},
        {3, 12345.6, 12345.6, "migration-v (m/d)", "12346"},
        {3, 250000.0, 250000.0, "migration-v (m/d)", "250000"},
    };
    const float L = 8.0f;
    for (const UniformCase& c : cases) {
        SCOPED_TRACE(c.saved);
        velocities(0.6 * c.saved, 0.8 * c.saved);
        int32_t status = -1;
        run(c.kind, L, 1.0f, status);
        ASSERT_EQ(status, 0);
        const LineFile f = readLineFile(arr());
        ASSERT_EQ(f.elements.size(), 101u) << "the layer element and an arrow per cell";
        EXPECT_EQ(f.elements[0].kind, -1);
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), c.title);
        const double expected = L * (1.4 * c.shown / (c.shown + 1.0) + 0.3);
        if (c.shown == 1.0) {
            EXPECT_NEAR(expected, L, 1e-12);
        }
        for (size_t e = 1; e < f.elements.size(); ++e) {
            const LineElement& a = f.elements[e];
            ASSERT_EQ(a.np, 2);
            const double dx = a.x[1] - a.x[0], dy = a.y[1] - a.y[0];
            // Parallel to (3, 4), pointing downstream, centred on its cell.
            EXPECT_NEAR(dx * 0.8 - dy * 0.6, 0.0, 1e-4);
            EXPECT_GT(dx, 0.0);
            EXPECT_NEAR(std::hypot(dx, dy), expected, 1e-3);
            const CellGeometry& g = geometry_[e - 1];
            EXPECT_NEAR(0.5 * (a.x[0] + a.x[1]), g.x, 1e-4);
            EXPECT_NEAR(0.5 * (a.y[0] + a.y[1]), g.y, 1e-4);
            EXPECT_EQ(a.style, 9);
            EXPECT_EQ(a.colour, 3);
            EXPECT_EQ(a.pen, 1);
            // The value in single precision.
            EXPECT_NEAR(a.value, c.shown, 1e-4 * std::max(1.0, c.shown));
            EXPECT_EQ(FIXEDTEXT::trimRight(a.text), FIXEDTEXT::trimRight(c.label));
        }
    }
}

// A spacing of 25 m: no two arrows closer than it (every pair checked
// here), the first cell (5, 5) drawn, and every cell within 25 m of a drawn
// arrow without one of its own. A blanked centre node takes the arrow of
// its cell; it then puts no neighbour to rest.
TEST_F(FlowArrows, ArrowsKeepTheSpacingAndLeaveBlankedCellsOut) {
    velocities(1.0, 0.0);
    int32_t status = -1;
    run(3, 8.0f, 25.0f, status);
    ASSERT_EQ(status, 0);
    LineFile f = readLineFile(arr());
    std::vector<std::pair<double, double>> centres;
    for (size_t e = 1; e < f.elements.size(); ++e)
        centres.push_back({0.5 * (f.elements[e].x[0] + f.elements[e].x[1]), 0.5 * (f.elements[e].y[0] + f.elements[e].y[1])});
    ASSERT_FALSE(centres.empty());
    EXPECT_NEAR(centres.front().first, 5.0, 1e-6);
    EXPECT_NEAR(centres.front().second, 5.0, 1e-6);
    for (size_t p = 0; p < centres.size(); ++p)
        for (size_t q = p + 1; q < centres.size(); ++q)
            EXPECT_GE(std::hypot(centres[p].first - centres[q].first, centres[p].second - centres[q].second), 25.0);
    for (const CellGeometry& g : geometry_) {
        double nearest = 1e30;
        for (const auto& c : centres) nearest = std::min(nearest, std::hypot(c.first - g.x, c.second - g.y));
        EXPECT_LT(nearest, 25.0) << "a cell at " << g.x << ", " << g.y << " neither drawn nor suppressed";
    }
    // The centre node of cell (6, 6) (55, 55) blanked: every other cell its
    // arrow, that one none.
    values_[static_cast<size_t>(11 * 21 + 11)] = 1.70141e38f;
    run(3, 8.0f, 1.0f, status);
    ASSERT_EQ(status, 0);
    f = readLineFile(arr());
    ASSERT_EQ(f.elements.size(), 100u);
    for (size_t e = 1; e < f.elements.size(); ++e) {
        const double x = 0.5 * (f.elements[e].x[0] + f.elements[e].x[1]),
                     y = 0.5 * (f.elements[e].y[0] + f.elements[e].y[1]);
        EXPECT_FALSE(std::fabs(x - 55.0) < 1e-6 && std::fabs(y - 55.0) < 1e-6);
    }
}

// Colour 0: nothing. Only one velocity array: the message box, no layer,
// status 0. A kind outside 1 to 3: no layer element, the arrows as saved.
// A standard length of 0: no layer.
TEST_F(FlowArrows, MissingArraysAndEdgeOptions) {
    velocities(1.0, 0.0, false);
    int32_t status = -1;
    run(3, 8.0f, 1.0f, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("It is impossible to calculate flow arrows: missing vx and vy"));
    EXPECT_FALSE(fs::exists(arr()));
    velocities(1.0, 0.0);
    run(3, 0.0f, 1.0f, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(arr()));
    run(5, 8.0f, 1.0f, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(arr());
    ASSERT_EQ(f.elements.size(), 100u);
    EXPECT_EQ(f.elements[0].kind, 0);
    EXPECT_NEAR(f.elements[0].value, 1.0, 1e-4);
    EXPECT_TRUE(tracebackNames().empty());
}

}  // namespace
