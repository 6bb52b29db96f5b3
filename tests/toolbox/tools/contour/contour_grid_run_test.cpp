// A whole run of the example project, then the contour map tool's grid on
// what the engine saved: the magnifier record and the topology (its 12
// leading reals per element, the layout the tool's loaders hand over). The
// model dimensions, the extent of the 60 x 60 cells of 100 m, the element
// rectangles derived from the grid lines against those the engine saved
// with each element, the grid lines (every 50 m, every 50/3 m inside the
// magnifier that divides columns and rows 26 to 35 3 x 3) and the node
// coverage (main grid, magnifier and their shared border).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "example/example_project.h"
#include "tests/support/example_run.h"
#include "toolbox/tools/contour/isogrid.h"
#include "toolbox/tools/contour/isomax.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "example/runprogram.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace GEOISOL;

class ContourGridRun : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(64);
    }
    fs::path run_;
};

TEST_F(ContourGridRun, TheToolLaysItsGridOverTheExamplesSavedRun) {
    std::string error;
    run_ = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(run_.empty()) << error;
    const fs::path save = run_ / "save";
    int32_t status = -1;
    TLV::MAGNIFRD((save / "magnify").string(), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(refinementCount(), 1);

    // The saved topology, 14 reals per element; the tool takes 12.
    std::string name(10, ' ');
    MEMIN(name, (save / "topology").string(), status);
    ASSERT_EQ(status, 0);
    int32_t index = MEMNR(ARR::topology), length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    ASSERT_GT(index, 0);
    MEMDIM(index, length, d1, d2, d3, d4, status);
    ASSERT_EQ(d1, 14);
    const size_t n = static_cast<size_t>(d2);
    std::vector<float> saved(14 * n);
    MEMRDR(index, saved, status);
    ASSERT_EQ(status, 0);
    MEMDEL(index, status);
    std::vector<float> topology;
    for (size_t e = 0; e < n; ++e) topology.insert(topology.end(), &saved[14 * e], &saved[14 * e] + 12);
    MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 12, static_cast<int32_t>(n), 0, 0, index, status);
    MEMWTR(index, topology, status);
    ASSERT_EQ(status, 0);

    // Dimensions: 60 x 60 x 3 main cells, the magnifier's own grid 30 x 30.
    int32_t r = 0, c = 0, w = 0, l = 0, m = 0;
    ISODIM(topology, r, c, w, l, m, status);
    EXPECT_EQ(std::vector<int32_t>({r, c, w, l, m}), std::vector<int32_t>({1, 60, 60, 3, 3}));
    EXPECT_EQ(TLVDATA.layerCount, 3);
    // Unattended, with no limits given: the extent of the main grid.
    TLV::LAUNCH.titleSkipRequest = true;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    ISOMAX(topology, r, c, w, l, m, xmin, xmax, ymin, ymax, status);
    TLV::LAUNCH.titleSkipRequest = false;
    ASSERT_EQ(status, 0);
    EXPECT_EQ(mainColumns(), 60);
    EXPECT_EQ(mainRows(), 60);
    EXPECT_DOUBLE_EQ(xmax - xmin, 6000.0);
    EXPECT_DOUBLE_EQ(ymax - ymin, 6000.0);
    EXPECT_EQ(EXTENT.cmOutput, 0) << "no question for a model of 6 km";

    // The rectangles from the grid lines agree with those the engine saved
    // (as single-precision reals: 0.5 m apart at 4.59e6 m).
    std::vector<CellRecord> keys(n);
    std::vector<CellGeometry> geometry(n);
    ISOTOPO(topology, keys, geometry, status);
    ASSERT_EQ(status, 0);
    for (size_t e = 0; e < n; ++e) {
        const float* t = &saved[14 * e];
        ASSERT_NEAR(geometry[e].x, t[4], 0.5) << e;
        ASSERT_NEAR(geometry[e].y, t[5], 0.5) << e;
        ASSERT_NEAR(geometry[e].width, t[7], 1e-3) << e;
        ASSERT_NEAR(geometry[e].height, t[8], 1e-3) << e;
    }

    // Grid lines: 121 of the main grid, and 40 more of the magnifier's
    // cells (61 lines over its 1000 m, 21 of them main-grid lines).
    std::vector<double> x(kGridLineCapacity), y(kGridLineCapacity), scratch(kGridLineCapacity);
    int32_t nx = 0, ny = 0;
    ISOXYN("", geometry, xmin, xmax, ymin, ymax, x, y, scratch, nx, ny, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(nx, 161);
    EXPECT_EQ(ny, 161);
    EXPECT_NEAR(x[0], xmin, 1e-6);
    EXPECT_NEAR(x[static_cast<size_t>(nx - 1)], xmax, 1e-6);
    for (int32_t k = 1; k < nx; ++k) ASSERT_GE(x[static_cast<size_t>(k)] - x[static_cast<size_t>(k - 1)], 0.05);

    // Coverage of layer 1: every node covered; the magnifier's inside 1,
    // its border shared, the rest 0.
    LayerTable layers;
    layers.resize(1);
    layers.set(1, 0);
    layers.set(1, 1);
    const std::vector<float> values(n, 100.0f);
    const size_t nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    std::vector<float> v(nodes);
    std::vector<int32_t> marks(nodes);
    x.resize(static_cast<size_t>(nx));
    y.resize(static_cast<size_t>(ny));
    ISORAY(values, keys, geometry, 1, x, y, v, marks, layers, status);
    const Refinement g = refinement(1);
    const double bx0 = mainXLine(g.is1) / 100.0, bx1 = mainXLine(g.is2 + 1) / 100.0;
    const double by0 = mainYLine(g.jz1) / 100.0, by1 = mainYLine(g.jz2 + 1) / 100.0;
    EXPECT_DOUBLE_EQ(bx1 - bx0, 1000.0);
    int32_t inside = 0, border = 0;
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            const double px = x[static_cast<size_t>(i)], py = y[static_cast<size_t>(j)];
            const size_t k = static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i);
            ASSERT_EQ(v[k], CONTOURGRID::kEmpty) << px << " " << py;
            const bool in = px > bx0 + 0.01 && px < bx1 - 0.01 && py > by0 + 0.01 && py < by1 - 0.01;
            const bool on = !in && px > bx0 - 0.01 && px < bx1 + 0.01 && py > by0 - 0.01 && py < by1 + 0.01;
            const int32_t want = in ? 1 : (on ? CONTOURGRID::kShared : 0);
            ASSERT_EQ(marks[k], want) << px << " " << py;
            inside += in ? 1 : 0;
            border += on ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, 59 * 59);
    EXPECT_EQ(border, 4 * 60);
}

}  // namespace
