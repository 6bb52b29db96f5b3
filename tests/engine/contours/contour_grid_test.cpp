// The contour grid: its lines from the cells, the searches, the sort, the
// cells laid over it, the model extent, and the three raster exports read
// back by GDAL (gdalinfo for the georeferencing, gdal_translate for the
// values).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "foundation/contours/contour_gridexport.h"
#include "tests/support/grid_cells.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class ContourGridTest : public ContourFixture {};

TEST_F(ContourGridTest, TheSortOrdersShortLongAndEqualLists) {
    std::mt19937 random(7);
    for (size_t n : {0u, 1u, 10u, 11u, 12u, 500u, 6000u}) {
        std::vector<double> a(n);
        for (double& v : a) v = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
        std::vector<double> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        ISOSOR(a);
        EXPECT_EQ(a, sorted) << n << " values";
    }
    std::vector<double> equal(40, 3.5);
    ISOSOR(equal);
    EXPECT_EQ(equal, std::vector<double>(40, 3.5));
    std::vector<double> falling(100);
    for (size_t k = 0; k < falling.size(); ++k) falling[k] = 100.0 - static_cast<double>(k);
    ISOSOR(falling);
    EXPECT_TRUE(std::is_sorted(falling.begin(), falling.end()));
}

TEST_F(ContourGridTest, TheLineSearchTakesTheEqualOrTheNearestLine) {
    const std::vector<double> g = {0.0, 10.0, 20.0, 30.0};
    struct Case {
        double c;
        int32_t line;
    };
    for (const Case& k : std::vector<Case>{{-5.0, 1}, {0.0, 1}, {4.9, 1}, {5.0, 1}, {5.1, 2}, {20.0, 3}, {29.0, 4}, {99.0, 4}})
        EXPECT_EQ(gridLineSearch(g, k.c), k.line) << k.c;
}

// The cell of a point: the bracketing lines, 0 outside; a point on the
// last line lies in the last cell.
TEST_F(ContourGridTest, TheCellSearchBracketsAPoint) {
    const std::vector<double> gx = {0.0, 10.0, 20.0}, gy = {0.0, 5.0};
    int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    ISOGSU(gx, gy, 15.0, 2.0, i1, i2, j1, j2);
    EXPECT_EQ(std::vector<int32_t>({i1, i2, j1, j2}), std::vector<int32_t>({2, 3, 1, 2}));
    ISOGSU(gx, gy, 20.0, 5.0, i1, i2, j1, j2);
    EXPECT_EQ(std::vector<int32_t>({i1, i2, j1, j2}), std::vector<int32_t>({2, 3, 1, 2}));
    ISOGSU(gx, gy, 20.001, 5.0, i1, i2, j1, j2);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 0);
    ISOGSU(gx, gy, 0.0, -1.0, i1, i2, j1, j2);
    EXPECT_EQ(std::vector<int32_t>({i1, i2, j1, j2}), std::vector<int32_t>({1, 2, 0, 0}));
}

// Grid lines: the edges and centres of the cells, one line for two within
// 0.04 m, two for 0.05 m; an edge on the extent's border is a line, one more
// than 1e-10 outside it is none.
TEST_F(ContourGridTest, GridLinesAreTheEdgesAndCentresOfTheCells) {
    const std::vector<CellGeometry> cells = {{5.0, 10.0, 5.0, 10.0}, {15.04, 10.0, 5.0, 10.0}, {30.05, 10.0, 5.0, 10.0}};
    std::vector<double> gx(6000), gy(6000), work(6000);
    int32_t nx = 0, ny = 0, status = 0;
    ISOXYN(cells, 0.0, 35.05, 0.0, 10.0, gx, gy, work, nx, ny, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::vector<double>(gx.begin(), gx.begin() + nx),
              (std::vector<double>{0.0, 5.0, 10.0, 15.04, 20.04, 25.05, 30.05, 35.05}));
    EXPECT_EQ(std::vector<double>(gy.begin(), gy.begin() + ny), (std::vector<double>{0.0, 5.0, 10.0}));
    ISOXYN(cells, 1e-9, 35.0, 0.0, 10.0, gx, gy, work, nx, ny, status);
    EXPECT_EQ(gx[0], 5.0) << "the edge at 0 lies outside";
    // A full list: message 10, status positive, "isoxyn".
    std::vector<double> small(4);
    ISOXYN(cells, 0.0, 35.05, 0.0, 10.0, small, gy, small, nx, ny, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("10 in GEOISOL"), std::string::npos);
}

// Two refinements of one layer meeting on a node give -3; cells of two
// layers the code of the higher-numbered cell; a thin cell or one without a
// value covers nothing.
TEST_F(ContourGridTest, TheCellsLaidOverTheGridMarkTheirNodes) {
    const std::vector<double> gx = {0.0, 5.0, 10.0, 15.0, 20.0}, gy = {0.0, 5.0, 10.0};
    std::vector<CellRecord> cells(4);
    std::vector<CellGeometry> geometry = {{15.0, 10.0, 5.0, 10.0}, {5.0, 10.0, 5.0, 10.0}, {15.0, 10.0, 5.0, 10.0},
                                          {5.0, 10.0, 5.0, 10.0}};
    const float thick = 5.0f, thin = 0.005f;
    auto cell = [&](size_t c, int32_t refinement, int32_t layer, float thickness) {
        cells[c].refinement = refinement;
        cells[c].layer = -layer;
        std::memcpy(&cells[c].thicknessBits, &thickness, 4);
    };
    cell(0, 0, 2, thick);
    cell(1, 0, 1, thick);
    cell(2, 2, 1, thick);
    cell(3, 0, 3, thin);
    const std::vector<float> values = {1.0f, 2.0f, 3.0f, 4.0f};
    std::vector<float> nodes(15);
    std::vector<int32_t> codes(15);
    LayerSelection selection;
    int32_t status = 0;
    ISORAY(values, cells, geometry, 0, gx, gy, nodes, codes, selection, status);
    // Row 1: x = 0, 5 (cell 2 only), 10 (cells 1, 2, 3: layer 1 of the
    // global grid and of refinement 2 meet), 15, 20 (cells 1 and 3: the
    // higher-numbered one, of refinement 2).
    EXPECT_EQ(std::vector<int32_t>(codes.begin(), codes.begin() + 5), (std::vector<int32_t>{0, 0, -3, 2, 2}));
    EXPECT_EQ(nodes[0], CONTOUR::kEmpty);
    std::vector<float> none = {1.2e38f, 1.0f, 1.2e38f, 1.0f};
    ISORAY(none, cells, geometry, 0, gx, gy, nodes, codes, selection, status);
    EXPECT_EQ(codes[4], CONTOUR::kNoCell);
    EXPECT_EQ(nodes[4], CONTOUR::kOutside);
}

TEST_F(ContourGridTest, TheExtentOfTheModel) {
    std::vector<float> topology(28, 0.0f);
    topology[0] = 0.0f, topology[1] = 3.0f, topology[2] = 4.0f, topology[3] = 2.0f;
    topology[4] = 100.0f, topology[5] = 200.0f, topology[7] = 20.0f, topology[8] = 10.0f;
    topology[14] = -1.0f, topology[15] = 99.0f, topology[17] = 9.0f;
    topology[18] = 150.0f, topology[19] = 180.0f, topology[21] = 4.0f, topology[22] = 4.0f;
    int32_t r = 0, c = 0, w = 0, l = 0, status = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    ISOMAX(topology, r, c, w, l, x1, x2, y1, y2, status);
    EXPECT_EQ(std::vector<int32_t>({r, c, w, l}), std::vector<int32_t>({0, 3, 4, 2}));
    EXPECT_EQ(std::vector<double>({x1, x2, y1, y2}), std::vector<double>({90.0, 152.0, 178.0, 205.0}));
    ISOMAX(std::span<const float>(), r, c, w, l, x1, x2, y1, y2, status);
    EXPECT_EQ(x1, 1e38);
    EXPECT_EQ(x2, -1e38);
}

TEST_F(ContourGridTest, RegularRastersOverAnExtent) {
    double dx = 0.0, dy = 0.0;
    int32_t code = 0;
    GETSURFER(0.0, 1000.0, dx, 0.0, 1000.0, dy, 7, code, 1000000);
    EXPECT_NEAR(dx, 1000.0 / 249.0, 1e-9);
    EXPECT_EQ(code, 7);
    GETSURFER(0.0, 1000.0, dx, 0.0, 1000.0, dy, 7, code, 5000);
    EXPECT_NEAR(dx, 1000.0 / 69.0, 1e-9);
    GETSURFER(0.0, 1000.0, dx, 0.0, 1000.0, dy, 7, code, 99);
    EXPECT_EQ(dx, 0.0);
    int32_t columns = 0, rows = 0;
    GETGRID(0.0, 1000.0, 0.0, 455.0, columns, rows);
    EXPECT_EQ(columns, 101);
    EXPECT_EQ(rows, 47);
}

// A grid of a plane z = x / 100 + y / 1000 over 1000 m x 800 m from
// (4590000, 5710000), with one corner cell without value: what GDAL reads
// from the three exports.
class ContourExportTest : public ContourGridTest {
  protected:
    void SetUp() override {
        ContourGridTest::SetUp();
        if (runProgram({"gdalinfo", "--version"}, path("gdal.txt")) != 0) GTEST_SKIP() << "gdalinfo is not installed";
        for (double x = 0.0; x <= 1000.0; x += 50.0) gx.push_back(x0 + x);
        for (double y = 0.0; y <= 800.0; y += 40.0) gy.push_back(y0 + y);
        nodes.resize(gx.size() * gy.size());
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i)
                nodes[j * gx.size() + i] = static_cast<float>(z(gx[i], gy[j]));
        nodes[0] = CONTOUR::kOutside;
    }
    static double z(double x, double y) { return (x - x0) / 100.0 + (y - y0) / 1000.0; }
    std::string run(const std::vector<std::string>& arguments) {
        const std::string out = path("gdal.txt");
        EXPECT_EQ(runProgram(arguments, out), 0) << arguments[0];
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The values GDAL reads, as x, y and value of each cell centre.
    std::vector<std::array<double, 3>> values(const std::string& file) {
        run({"gdal_translate", "-q", "-of", "XYZ", "-co", "SIGNIFICANT_DIGITS=12", file, path("values.xyz")});
        std::ifstream in(path("values.xyz"));
        std::vector<std::array<double, 3>> v;
        for (std::array<double, 3> p{}; in >> p[0] >> p[1] >> p[2];) v.push_back(p);
        return v;
    }
    static constexpr double x0 = 4590000.0, y0 = 5710000.0;
    std::vector<double> gx, gy;
    std::vector<float> nodes;
};

TEST_F(ContourExportTest, TheArcViewGridOpensInGdal) {
    int32_t status = 0;
    ISOGRDA(path("a.grd"), gx, gy, nodes, 10.0, status);
    ASSERT_EQ(status, 0);
    std::ifstream in(path("a.grd"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "ncols         100");
    std::getline(in, line);
    EXPECT_EQ(line, "nrows         80");
    const std::string info = run({"gdalinfo", path("a.grd")});
    EXPECT_NE(info.find("Size is 100, 80"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (4590000.000000000000000,5710800.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (10.000000000000000,-10.000000000000000)"), std::string::npos) << info;
    const auto v = values(path("a.grd"));
    ASSERT_EQ(v.size(), 8000u);
    size_t none = 0;
    for (const auto& p : v) {
        if (p[2] == -9999.0) {
            ++none;
            EXPECT_TRUE(p[0] < x0 + 50.0 && p[1] < y0 + 40.0);
            continue;
        }
        // Three decimals in the file.
        EXPECT_NEAR(p[2], z(p[0], p[1]), 6e-4) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(none, 20u) << "the raster cells in the grid cell without a corner value";
}

// A cell of 30 m divides neither side of 1000 x 800 m: the engine's
// ArcView grid has 34 x 27 whole cells of 30 m (the extent widened to
// 1020 x 810 m), every cell centre where it was sampled and every value of
// a field of 0.001 to 0.0062 to 1e-7 relative, as GDAL reads them.
TEST_F(ContourExportTest, TheArcViewGridKeepsItsCellsInPlaceAndItsValuesWhole) {
    auto small = [](double x, double y) { return 0.001 + 0.005 * (x - x0) / 1000.0 + 0.0002 * (y - y0) / 800.0; };
    for (size_t j = 0; j < gy.size(); ++j)
        for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(small(gx[i], gy[j]));
    int32_t status = 0;
    ISOGRDA(path("c.asc"), gx, gy, nodes, 30.0, status);
    ASSERT_EQ(status, 0);
    const std::string info = run({"gdalinfo", path("c.asc")});
    EXPECT_NE(info.find("Size is 34, 27"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (4590000.000000000000000,5710810.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (30.000000000000000,-30.000000000000000)"), std::string::npos) << info;
    GRIDCELLS::expectCellsInPlace(values(path("c.asc")), {x0, y0, 1000.0, 800.0, 30.0, 34, 27}, gx, gy, nodes, small);
}

// A grid of fewer than two lines on a side: the message, a positive status
// and no file from each export.
TEST_F(ContourExportTest, AGridOfFewerThanTwoNodesOnASideIsRefused) {
    const std::vector<double> one = {x0};
    for (const char* name : {"one.asc", "one.flt", "one.grd"}) {
        SCOPED_TRACE(name);
        int32_t status = 0;
        const std::string file = path(name);
        const std::string ext = fs::path(name).extension().string();
        if (ext == ".asc") ISOGRDA(file, one, gy, nodes, 25.0, status);
        if (ext == ".flt") ISOGRDB(file, gx, one, nodes, 25.0, status);
        if (ext == ".grd") ISOGRD(file, one, one, nodes, 20.0, 16.0, status);
        EXPECT_GT(status, 0);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_NE(output().find("fewer than 2 nodes on a side"), std::string::npos) << output();
    }
}

TEST_F(ContourExportTest, TheSurferGridOpensInGdal) {
    int32_t status = 0;
    ISOGRD(path("s.grd"), gx, gy, nodes, 20.0, 16.0, status);
    ASSERT_EQ(status, 0);
    const std::string info = run({"gdalinfo", path("s.grd")});
    EXPECT_NE(info.find("Driver: GSAG"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 51, 51"), std::string::npos) << info;
    const auto v = values(path("s.grd"));
    ASSERT_EQ(v.size(), 51u * 51u);
    size_t none = 0;
    for (const auto& p : v) {
        if (p[2] > 1e38) {
            ++none;
            continue;
        }
        // The node of the Surfer grid lies at the cell centre GDAL reports.
        EXPECT_NEAR(p[2], z(p[0], p[1]), 1e-4) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(none, 9u) << "the nodes in the grid cell without a corner value";
    // Automatic spacing on an extent of 1000 m x 800 m: 250 x 200 nodes.
    ISOGRD(path("auto.grd"), gx, gy, nodes, 0.0, 0.0, status);
    EXPECT_NE(run({"gdalinfo", path("auto.grd")}).find("Size is 250, 200"), std::string::npos);
}

// The binary grid has no header GDAL knows: a raw-raster description (VRT)
// of its layout opens it, and the values and the header words come back.
TEST_F(ContourExportTest, TheBinaryGridOpensInGdalThroughItsLayout) {
    int32_t status = 0;
    ISOGRDB(path("b.grd"), gx, gy, nodes, 25.0, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(fs::file_size(path("b.grd")), 4u * (12u + 40u * 32u));
    std::ifstream in(path("b.grd"), std::ios::binary);
    std::array<float, 12> header{};
    in.read(reinterpret_cast<char*>(header.data()), 48);
    EXPECT_EQ(header[0], 40.0f);
    EXPECT_EQ(header[1], 32.0f);
    EXPECT_EQ(header[2], static_cast<float>(x0));
    EXPECT_EQ(header[3], static_cast<float>(y0));
    EXPECT_EQ(header[4], 25.0f);
    EXPECT_EQ(header[5], -9999.0f);
    std::ofstream vrt(path("b.vrt"));
    vrt << "<VRTDataset rasterXSize=\"40\" rasterYSize=\"32\">\n"
        << "  <GeoTransform>4590000, 25, 0, 5710800, 0, -25</GeoTransform>\n"
        << "  <VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
        << "    <NoDataValue>-9999</NoDataValue>\n"
        << "    <SourceFilename relativeToVRT=\"1\">b.grd</SourceFilename>\n"
        << "    <ImageOffset>48</ImageOffset><PixelOffset>4</PixelOffset><LineOffset>160</LineOffset>\n"
        << "    <ByteOrder>LSB</ByteOrder>\n"
        << "  </VRTRasterBand>\n</VRTDataset>\n";
    vrt.close();
    const auto v = values(path("b.vrt"));
    ASSERT_EQ(v.size(), 40u * 32u);
    size_t none = 0;
    for (const auto& p : v) {
        if (p[2] == -9999.0) {
            ++none;
            continue;
        }
        EXPECT_NEAR(p[2], z(p[0], p[1]), 1e-4) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(none, 4u);
}

}  // namespace
