// The engine's contour lines and the contour map tool give the same node
// values on the same model: elements of unequal sizes with a curved field,
// some elements without value (left to the runs and the Laplace filling)
// and a perturbation line across the grid, run through the engine's ISOWRT
// and the tool's ISOWRT on the same grid, node coverage and flags. The one
// difference of their rules that this model shows: a node that a run along
// x and a run along y both fill (the centre of an element without value
// between valued ones) keeps the run along x in the tool and takes the run
// along y in the engine; there each is checked against its straight line
// between the element centres, worked out here from the field. An edge
// node between two centres whose column holds such a node as its second
// or fourth takes the straight line through those two (the boundary
// values extrapolated), each program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour_model.h"
#include "foundation/contours/contour_nodes.h"
#include "toolbox/tools/contour/geoisol_nodes.h"
#include "engine/contours/isolines.h"
#include "tests/support/tool_project_fixture.h"

namespace {

class EngineAgreement : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
    }
};

TEST_F(EngineAgreement, TheEngineAndTheToolGiveTheSameNodeValues) {
    auto field = [](double x, double y) { return 100.0 + 0.001 * x * x - 0.0005 * x * y + 0.02 * y; };
    ContourModel tool({100, 60, 140, 100, 80, 120}, {80, 120, 100, 100, 60}, field);
    // Elements without value: the middle of the model and a corner.
    for (size_t e : {8u, 9u, 14u, 29u}) tool.values[e] = CONTOUR_NODES::kEmpty;
    // A perturbation across the links at x 300 .. 350 of the lower rows.
    for (int32_t j = 1; j <= 5; ++j) tool.px[tool.at(9, j)] = GEOISOL::kCutFlag;
    ContourModel engine = tool;

    int32_t status = -1;
    GEOISOL::ISOWRT(tool.values, tool.keys, tool.geometry,
                    GEOISOL::NodeGrid{tool.gx, tool.gy, tool.nodes, tool.nx(), tool.ny(), tool.px, tool.py, tool.marks},
                    tool.layerTable, GEOISOL::NodeValueOptions{0, 0, 0, false, false, true, 1, false, false}, status);
    ASSERT_EQ(status, 0);

    // The engine's job over the same elements and grid: the same tables.
    ContourJobData job;
    job.cellValues = engine.values;
    job.cells = engine.keys;
    job.geometry = engine.geometry;
    job.selection.smallestLayer = 1;
    job.gridX = engine.gx;
    job.gridY = engine.gy;
    job.nx = engine.nx();
    job.ny = static_cast<int32_t>(engine.gy.size());
    job.nodeValues = engine.nodes;
    job.nodeCodes = engine.marks;
    job.faultX = engine.px;
    job.faultY = engine.py;
    std::vector<float> scattered(4 * engine.elements());
    status = -1;
    ISOWRT(job, scattered, true, status);
    ASSERT_EQ(status, 0);

    // The element centres with a value, and the straight line between the
    // nearest of them on either side of a point along x (along y).
    struct Centre {
        double x, y, v;
    };
    std::vector<Centre> centres;
    for (size_t e = 0; e < tool.elements(); ++e)
        if (tool.values[e] > -1e37f)
            centres.push_back({tool.geometry[e].x, tool.geometry[e].y, tool.values[e]});
    auto run = [&](double x, double y, bool alongX, double& value) {
        const Centre *lo = nullptr, *hi = nullptr;
        for (const Centre& c : centres) {
            const double along = alongX ? c.x : c.y, across = alongX ? c.y : c.x, at = alongX ? x : y;
            if (across != (alongX ? y : x)) continue;
            if (along < at && (lo == nullptr || along > (alongX ? lo->x : lo->y))) lo = &c;
            if (along > at && (hi == nullptr || along < (alongX ? hi->x : hi->y))) hi = &c;
        }
        if (lo == nullptr || hi == nullptr) return false;
        const double a = alongX ? lo->x : lo->y, b = alongX ? hi->x : hi->y, at = alongX ? x : y;
        value = lo->v + (hi->v - lo->v) / (b - a) * (at - a);
        return true;
    };

    ASSERT_EQ(engine.nodes.size(), tool.nodes.size());
    size_t solved = 0, bothRuns = 0, edges = 0;
    for (size_t k = 0; k < tool.nodes.size(); ++k) {
        const double x = tool.gx[k % tool.gx.size()], y = tool.gy[k / tool.gx.size()];
        double xRun = 0.0, yRun = 0.0;
        const bool centre = std::any_of(centres.begin(), centres.end(),
                                        [&](const Centre& c) { return c.x == x && c.y == y; });
        if (!centre && run(x, y, true, xRun) && run(x, y, false, yRun)) {
            ++bothRuns;
            EXPECT_NEAR(tool.nodes[k], xRun, 1e-3) << "tool at " << x << ", " << y;
            EXPECT_NEAR(engine.nodes[k], yRun, 1e-3) << "engine at " << x << ", " << y;
            continue;
        }
        const size_t nx = tool.gx.size(), ny = tool.gy.size(), i = k % nx, j = k / nx;
        if ((j == 0 || j == ny - 1) && i > 0 && i + 1 < nx && tool.nodes[k] != engine.nodes[k]) {
            const size_t a = j == 0 ? 1 : ny - 2, b = j == 0 ? 3 : ny - 4;
            for (const ContourModel* m : {&tool, &engine}) {
                const double va = m->nodes[a * nx + i], vb = m->nodes[b * nx + i];
                EXPECT_NEAR(m->nodes[k], va + (y - tool.gy[a]) * (vb - va) / (tool.gy[b] - tool.gy[a]), 1e-3)
                    << "edge node at " << x << ", " << y;
            }
            ++edges;
            continue;
        }
        EXPECT_FLOAT_EQ(tool.nodes[k], engine.nodes[k]) << "node at " << x << ", " << y;
        EXPECT_LT(std::fabs(tool.nodes[k]), 1e35f);
        if (std::fabs(tool.nodes[k] - field(tool.gx[k % tool.gx.size()], tool.gy[k / tool.gx.size()])) > 1e-3)
            ++solved;
    }
    EXPECT_GT(solved, 0u) << "the model leaves nodes to the solve, where both differ from the field";
    EXPECT_EQ(bothRuns, 3u) << "the centres of elements 8, 9 and 14";
    EXPECT_EQ(edges, 2u) << "the edge nodes at x 230 m and 350 m of the first row";
}

}  // namespace
