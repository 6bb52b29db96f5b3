// The shapefile arc writer, read back by GDAL and byte by byte, and the
// area test of the coupling table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/coupling/ae_data.h"
#include "tests/support/console_capture.h"
#include "engine/coupling/egmotab.h"
#include "tests/support/ogrinfo.h"
#include "engine/coupling/shape.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
int32_t big(const std::string& b, size_t at) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])));
}
template <class T>
T little(const std::string& b, size_t at) {
    T v{};
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
class ShapeTest : public ::testing::Test {
  protected:
    void SetUp() override { SUBSYSTEM::resetAll(); }
    void TearDown() override { SUBSYSTEM::resetAll(); }
    // Ten square cells of 10 m in a row.
    int32_t writeCells(const fs::path& shp, int32_t cells, int32_t announced) {
        int32_t status = 0;
        const std::array<double, 2> bx{0.0, 10.0 * cells}, by{-5.0, 5.0};
        SHAPEFILE::ARCWRIT(shp.string(), 1, 5, bx, by, 0, 0, status);
        for (int32_t i = 0; i < cells && status == 0; ++i) {
            const double x0 = 10.0 * i, x1 = x0 + 10.0;
            const double x[5] = {x0, x0, x1, x1, x0}, y[5] = {-5.0, 5.0, 5.0, -5.0, -5.0};
            SHAPEFILE::ARCWRIT(shp.string(), 2, 5, x, y, 5, 0, status);
        }
        if (status == 0) SHAPEFILE::ARCWRIT(shp.string(), 3, 5, {}, {}, 0, announced, status);
        return status;
    }
    TestFolder folder_{"arcshape"};
    ConsoleCapture console_{"\n\n"};
};

TEST_F(ShapeTest, TenPolygonsOpenInGdalWithTheirExactLayout) {
    const fs::path shp = folder_.path() / "cellsegmo.shp";
    ASSERT_EQ(writeCells(shp, 10, 10), 0) << console_.output();
    const std::string main = bytesOf(shp), index = bytesOf(folder_.path() / "cellsegmo.shx");
    ASSERT_EQ(main.size(), 1460u);
    ASSERT_EQ(index.size(), 180u);
    EXPECT_EQ(big(main, 0), 9994);
    EXPECT_EQ(big(main, 24), 730);
    EXPECT_EQ(big(index, 24), 90);
    EXPECT_EQ(little<int32_t>(main, 28), 1000);
    EXPECT_EQ(little<int32_t>(main, 32), 5);
    EXPECT_EQ(little<double>(main, 36), 0.0);
    EXPECT_EQ(little<double>(main, 52), 100.0);
    EXPECT_EQ(main.substr(0, 100).substr(28), index.substr(28, 72));
    // Index offsets 50, 118, 186, ... and the content length of 5 points.
    for (int32_t r = 0; r < 10; ++r) {
        EXPECT_EQ(big(index, 100 + 8 * static_cast<size_t>(r)), 50 + 68 * r);
        EXPECT_EQ(big(index, 104 + 8 * static_cast<size_t>(r)), 64);
        EXPECT_EQ(big(main, 100 + 136 * static_cast<size_t>(r)), r + 1);
    }
    // The shape box of the third cell.
    EXPECT_EQ(little<double>(main, 100 + 2 * 136 + 12), 20.0);
    EXPECT_EQ(little<double>(main, 100 + 2 * 136 + 28), 30.0);

    // An independent reader: GDAL sees ten valid polygons.
    if (!OGRINFO::available()) GTEST_SKIP() << "GDAL's ogrinfo is not on the PATH";
    const std::string info = OGRINFO::read(shp, folder_.path() / "ogrinfo.txt");
    EXPECT_NE(info.find("Geometry: Polygon"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: 10"), std::string::npos) << info;
    EXPECT_NE(info.find("POLYGON ((20 -5,20 5,30 5,30 -5,20 -5))"), std::string::npos) << info;
    EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
}

// A shape of no points: content length 24 and the empty box; a file whose
// length is a multiple of 100 ends there.
TEST_F(ShapeTest, EmptyShapesAndAnnouncedCounts) {
    const fs::path shp = folder_.path() / "empty.shp";
    int32_t status = 0;
    const std::array<double, 2> box{0.0, 1.0};
    SHAPEFILE::ARCWRIT(shp.string(), 1, 5, box, box, 0, 0, status);
    SHAPEFILE::ARCWRIT(shp.string(), 2, 5, {}, {}, 0, 0, status);
    SHAPEFILE::ARCWRIT(shp.string(), 7, 5, {}, {}, 0, 0, status);  // no such mode: nothing
    SHAPEFILE::ARCWRIT(shp.string(), 3, 5, {}, {}, 0, 1, status);
    ASSERT_EQ(status, 0);
    const std::string main = bytesOf(shp);
    ASSERT_EQ(main.size(), 100u + 8u + 44u + 4u);
    EXPECT_EQ(big(main, 104), 24);
    EXPECT_EQ(little<double>(main, 112), 1e38);
    EXPECT_EQ(little<double>(main, 128), -1e38);

    // Fewer shapes than announced: the console names both, and neither the
    // files nor an earlier version of them are touched.
    const fs::path other = folder_.path() / "short.shp";
    std::ofstream(other) << "earlier";
    EXPECT_EQ(writeCells(other, 2, 3), 1);
    EXPECT_EQ(bytesOf(other), "earlier");
    EXPECT_FALSE(fs::exists(folder_.path() / "short.shx"));
    EXPECT_NE(console_.output().find("Schwerer Fehler in ARCWRIT -> UVTZ"), std::string::npos);
    EXPECT_NE(console_.output().find("2 3"), std::string::npos);
    for (const auto& e : fs::directory_iterator(folder_.path()))
        EXPECT_TRUE(e.path().extension() == ".shp" || e.path().extension() == ".shx") << e.path();
}

// The point-in-polygon test: inside, outside, on an edge, a horizontal
// edge and a vertex (the apex of the triangle is left to the vertex test of
// the area test: the ray through it is moved off it, above the triangle);
// closed and open polygons alike.
TEST(Inpolyp, PointsOfASquareAndATriangle) {
    const std::vector<double> sx{0, 0, 10, 10}, sy{0, 10, 10, 0};
    const std::vector<double> cx{0, 0, 10, 10, 0}, cy{0, 10, 10, 0, 0};
    const std::vector<double> tx{0, 10, 20}, ty{0, 10, 0};
    struct Case {
        double x, y;
        bool square, triangle;
    } cases[] = {
        {5, 5, true, true},     {-1, 5, false, false}, {0, 5, true, false},  {5, 10, true, false},
        {10, 10, true, false},  {10, 0, true, true},   {11, 5, false, true}, {5, 0, true, true},
        {15, 2, false, true},   {21, 0, false, false}, {10, 5, true, true},  {20, 10, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(INPOLYP(c.x, c.y, sx, sy, 4), c.square) << c.x << " " << c.y;
        EXPECT_EQ(INPOLYP(c.x, c.y, cx, cy, 5), c.square) << "closed " << c.x << " " << c.y;
        EXPECT_EQ(INPOLYP(c.x, c.y, tx, ty, 3), c.triangle) << "triangle " << c.x << " " << c.y;
    }
}

class AreaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SUBSYSTEM::resetAll();
        resetFilename();
        fs::create_directories(folder_.path() / "out" / "input");
        std::ofstream(folder_.file("filname"), std::ios::binary)
            << "geoout   " << (folder_.path() / "out").string() << "\r\n";
    }
    void TearDown() override {
        resetFilename();
        SUBSYSTEM::resetAll();
    }
    void polygon(const std::string& text) {
        std::ofstream(folder_.path() / "out" / "input" / "arcegmo.bln", std::ios::binary) << text;
    }
    TestFolder folder_{"arcarea"};
};

// A triangle read from the file: a cell reaching past the box is outside
// even with its centre inside; a corner point inside suffices.
TEST_F(AreaTest, CellsOfATriangle) {
    polygon("*\r\n\r\n3 1 0.0 0 0 -1\r\n0 0\r\n5 5\r\n1 1\r\n"
            "4 1 0.0 0 0 1\r\n100 100\r\n100 200\r\n300 100\r\n100 100\r\n");
    struct Case {
        double x, y;
        float dx, dy;
        int32_t inside;
    } cases[] = {
        {110, 110, 10, 10, 1},  // centre inside
        {150, 195, 10, 10, 0},  // top beyond the box
        {95, 150, 20, 20, 0},   // reaches past the box on the left
        {205, 145, 10, 10, 1},  // centre outside, the lower left corner point inside
        {250, 190, 10, 10, 0},  // no point inside
        {100, 100, 0, 0, 1},    // on a vertex
    };
    for (const Case& c : cases) EXPECT_EQ(EGMOINNEN(c.x, c.y, c.dx, c.dy), c.inside) << c.x << " " << c.y;
    // The polygon of the first element was replaced by the second.
    EXPECT_EQ(EGMOINNEN(2, 2, 1, 1), 0);
}

TEST_F(AreaTest, UnreadableFilesGiveMinusOne) {
    const std::string cases[] = {
        "",                                        // no element
        "10001 1 0.0 0 0 1\r\n",                   // too many points
        "3 1 0.0 0 0 0\r\n0 0\r\n1 1\r\n1 0\r\n",  // kind 0
        "3 1 0.0 0 0 2\r\n0 0\r\n1 1\r\n1 0\r\n",  // kind 2
        "3 1 x 0 0 1\r\n0 0\r\n1 1\r\n1 0\r\n",    // a header field that is no number
        "3 1 0.0 0 0 1\r\n0 0\r\n1 y\r\n1 0\r\n",  // a coordinate that is no number
        "3 1 0.0 0 0 1\r\n0 0\r\n1 ********\r\n1 0\r\n",  // a coordinate of stars
        "3 1 0.0 0 0 1\r\n0 0\r\n1 1\r\n",         // a point missing
    };
    for (const std::string& text : cases) {
        SUBSYSTEM::resetAll();
        polygon(text);
        EXPECT_EQ(EGMOINNEN(0.5, 0.5, 0.1f, 0.1f), -1) << text;
        // Read once per run: a later call answers alike without reading.
        polygon("4 1 0.0 0 0 1\r\n0 0\r\n0 1\r\n1 1\r\n1 0\r\n");
        EXPECT_EQ(EGMOINNEN(0.5, 0.5, 0.1f, 0.1f), -1) << text;
    }
    SUBSYSTEM::resetAll();
    fs::remove(folder_.path() / "out" / "input" / "arcegmo.bln");
    EXPECT_EQ(EGMOINNEN(0.5, 0.5, 0.1f, 0.1f), -1) << "no file";
}

}  // namespace
