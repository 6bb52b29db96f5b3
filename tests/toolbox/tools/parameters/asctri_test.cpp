// The triangulation and outer contour of a raster: the triangle table of
// small rasters against their hand-drawn cells, the neighbour symmetry of a
// larger one, and a whole run whose triangle file is read back by the
// measured-values tool's own reader and whose contour file by an
// independent line file reader.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "toolbox/tools/parameters/asctri.h"
#include "foundation/formats/lake_files_layout.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;
using Triple = std::array<int32_t, 3>;

TEST(RasterTriangles, SmallRastersAsDrawnByHand) {
    struct Case {
        int32_t nx, ny;
        std::map<int32_t, std::pair<Triple, Triple>> expected;  // triangle: nodes, neighbours
        size_t count;
    };
    const Case cases[] = {
        {2, 2, {{1, {{1, 3, 2}, {0, 2, 0}}}, {2, {{2, 3, 4}, {1, 0, 0}}}}, 2},
        {3, 2, {{2, {{2, 4, 5}, {1, 0, 3}}}, {3, {{2, 5, 3}, {2, 4, 0}}}, {4, {{3, 5, 6}, {3, 0, 0}}}}, 4},
        {2, 3, {{2, {{2, 3, 4}, {1, 3, 0}}}, {3, {{3, 5, 4}, {0, 4, 2}}}, {4, {{4, 5, 6}, {3, 0, 0}}}}, 4},
    };
    for (const Case& c : cases) {
        std::vector<Triple> nodes, neighbours;
        rasterTriangles(c.nx, c.ny, nodes, neighbours);
        ASSERT_EQ(nodes.size(), c.count) << c.nx << " x " << c.ny;
        for (const auto& [t, e] : c.expected) {
            EXPECT_EQ(nodes[static_cast<size_t>(t - 1)], e.first) << c.nx << " x " << c.ny << " triangle " << t;
            EXPECT_EQ(neighbours[static_cast<size_t>(t - 1)], e.second) << c.nx << " x " << c.ny << " triangle " << t;
        }
    }
}

// Every interior edge is named from both sides, across the same two nodes,
// and every triangle turns the same way (the raster is regular, so the
// signed area follows from the node numbers).
TEST(RasterTriangles, NeighboursNameEachOtherAcrossTheSharedEdge) {
    const int32_t nx = 5, ny = 4;
    std::vector<Triple> nodes, neighbours;
    rasterTriangles(nx, ny, nodes, neighbours);
    ASSERT_EQ(nodes.size(), size_t{2 * 4 * 3});
    int32_t boundary = 0;
    for (size_t a = 0; a < nodes.size(); ++a) {
        for (size_t k = 0; k < 3; ++k) {
            const int32_t b = neighbours[a][k];
            const int32_t p = nodes[a][k], q = nodes[a][(k + 1) % 3];
            if (b == 0) {
                ++boundary;
                continue;
            }
            const Triple& nb = nodes[static_cast<size_t>(b - 1)];
            bool back = false;
            for (size_t m = 0; m < 3; ++m)
                if (neighbours[static_cast<size_t>(b - 1)][m] == static_cast<int32_t>(a + 1))
                    back = nb[m] == q && nb[(m + 1) % 3] == p;
            EXPECT_TRUE(back) << "triangle " << a + 1 << " edge " << k + 1;
        }
        auto at = [&](int32_t n) { return std::pair<int32_t, int32_t>{(n - 1) % nx, (n - 1) / nx}; };
        const auto [x1, y1] = at(nodes[a][0]);
        const auto [x2, y2] = at(nodes[a][1]);
        const auto [x3, y3] = at(nodes[a][2]);
        EXPECT_LT((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1), 0) << "triangle " << a + 1;
    }
    // The raster's edge: 2 (nx - 1) + 2 (ny - 1) triangle edges.
    EXPECT_EQ(boundary, 2 * (nx - 1) + 2 * (ny - 1));
}

TEST(RasterOutline, TheRectangleCounterClockwiseAndClosed) {
    std::vector<double> x, y;
    rasterOutline(2, 2, 100.0, 130.0, 200.0, 220.0, x, y);
    EXPECT_EQ(x, (std::vector<double>{100, 130, 130, 100, 100}));
    EXPECT_EQ(y, (std::vector<double>{200, 200, 220, 220, 200}));
    rasterOutline(4, 3, 0.0, 3.0, 0.0, 1.0, x, y);
    ASSERT_EQ(x.size(), size_t{2 * 4 + 2 * 3 - 3});
    EXPECT_EQ(x, (std::vector<double>{0, 1, 2, 3, 3, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(y, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1, 0.5, 0}));
}

class Asctri : public ToolProjectFixture {};

TEST_F(Asctri, WritesTheTriangleAndContourFilesThatTheReadersTake) {
    openStore(16);
    const int32_t nx = 3, ny = 2;
    std::vector<int32_t> nodes(3 * 4), neighbours(3 * 4);
    int32_t status = -1;
    ASCTRI("points.txt      ", nodes, neighbours, nx, ny, 1000.0, 1020.0, 2000.0, 2010.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ((std::vector<int32_t>(nodes.begin(), nodes.begin() + 6)), (std::vector<int32_t>{1, 4, 2, 2, 4, 5}));

    const std::string tri = (folder_ / "result" / "points.tri").string();
    LAKEFILES::Triangulation t;
    ASSERT_EQ(LAKEFILES::readTriangulation(tri, t), LAKEFILES::TriangulationRead::kRead);
    EXPECT_EQ(t.head, (std::array<int32_t, 5>{4, 6, 0, 0, 0}));
    ASSERT_EQ(t.corners.size(), size_t{4});
    EXPECT_EQ(t.corners[2], (Triple{2, 5, 3}));
    EXPECT_EQ(t.neighbours[2], (Triple{2, 4, 0}));
    // CR LF lines of ten-column numbers, the last one the last triangle's.
    std::ifstream in(tri, std::ios::binary);
    std::stringstream raw;
    raw << in.rdbuf();
    EXPECT_EQ(raw.str().substr(0, 52), "         4         6         0         0         0\r\n");
    EXPECT_EQ(raw.str().substr(raw.str().size() - 62),
              "         3         5         6         3         0         0\r\n");

    const LineFile con = readLineFile((folder_ / "isoline" / "points.con").string());
    ASSERT_EQ(con.elements.size(), size_t{1});
    const LineElement& e = con.elements[0];
    EXPECT_EQ(e.pen, 1);
    EXPECT_FLOAT_EQ(e.value, 1e38f);
    EXPECT_EQ(e.colour, 1);
    EXPECT_EQ(e.style, 0);
    EXPECT_EQ(e.x, (std::vector<double>{1000, 1010, 1020, 1020, 1010, 1000, 1000}));
    EXPECT_EQ(e.y, (std::vector<double>{2000, 2000, 2000, 2010, 2010, 2010, 2000}));
}

TEST_F(Asctri, TooLittleRoomForTheTrianglesIsReported) {
    openStore(16);
    std::vector<int32_t> nodes(3), neighbours(3);
    int32_t status = 0;
    ASCTRI("points.txt", nodes, neighbours, 3, 3, 0.0, 1.0, 0.0, 1.0, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "result" / "points.tri"));
}

}  // namespace
