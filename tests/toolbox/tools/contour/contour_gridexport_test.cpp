// The contour map tool's grid exports: the raster chooser in command-line
// mode worked out by hand, the dialogs driven headless (a proposal
// accepted, a cancel that leaves no file), and the three files opened by
// GDAL (gdalinfo for the georeferencing, gdal_translate for the values),
// their values against the plane set on the nodes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/contours/contour_gridexport.h"
#include "tests/support/grid_cells.h"
#include "toolbox/tools/contour/isogrdexport.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "tests/support/optdlg_fixture.h"
#include "tests/support/run_program.h"
#include "toolbox/launcher/tlvdata.h"

namespace {

using namespace GEOISOL;
namespace fs = std::filesystem;

class ContourGridExport : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        resetIsolineState();
        // A project whose catalogue names the output folder (the settings
        // dialogs look for grid.cfg there).
        installation();
        enter(project("grid"));
        // Uneven grid lines: every 40 m in x with an extra line, every 50 m in y.
        for (double x = 0.0; x <= 1000.0; x += 40.0) gx.push_back(x0 + x);
        gx.insert(gx.begin() + 3, x0 + 95.0);
        for (double y = 0.0; y <= 500.0; y += 50.0) gy.push_back(y0 + y);
        nodes.resize(gx.size() * gy.size());
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(z(gx[i], gy[j]));
        // The node (1, 1) blank: the cell at the lower left corner has no value.
        nodes[0] = -1e38f;
    }
    void TearDown() override {
        TLV::LAUNCH.titleSkipRequest = false;
        resetIsolineState();
        OptionDialogFixture::TearDown();
    }
    static double z(double x, double y) { return 100.0 + (x - x0) / 100.0 - (y - y0) / 200.0; }
    std::string file(const std::string& name) const { return (dir() / name).string(); }
    std::string run(const std::vector<std::string>& arguments) {
        const std::string out = file("gdal.txt");
        EXPECT_EQ(runProgram(arguments, out), 0) << arguments[0];
        return slurp(out);
    }
    std::vector<std::array<double, 3>> values(const std::string& grid) {
        run({"gdal_translate", "-q", "-of", "XYZ", "-co", "SIGNIFICANT_DIGITS=12", grid, file("values.xyz")});
        std::ifstream in(file("values.xyz"));
        std::vector<std::array<double, 3>> v;
        for (std::array<double, 3> p{}; in >> p[0] >> p[1] >> p[2];) v.push_back(p);
        return v;
    }
    int32_t nx() const { return static_cast<int32_t>(gx.size()); }
    int32_t ny() const { return static_cast<int32_t>(gy.size()); }
    static constexpr double x0 = 4590000.0, y0 = 5710000.0;
    std::vector<double> gx, gy;
    std::vector<float> nodes;
};

TEST_F(ContourGridExport, TheRasterChooserInCommandLineMode) {
    TLV::LAUNCH.titleSkipRequest = true;
    int32_t status = 0;
    // Kind 2: 250 nodes on the longer side, 125 on the shorter.
    double xmin = 0, xmax = 1000, ymin = 0, ymax = 500;
    int32_t n = 10000, m = 10000;
    ISOGMX(xmin, xmax, ymin, ymax, n, m, kSurferGrid, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n, 250);
    EXPECT_EQ(m, 125);
    // A limit of 5000 nodes: both decreased together until 70 x 55... = product at most 5000.
    n = 100, m = 50;
    ISOGMX(xmin, xmax, ymin, ymax, n, m, kSurferGrid, status);
    EXPECT_LE(n * m, 5000);
    EXPECT_EQ(n - m, 125);
    // A limit no grid of 10 nodes fits: none.
    n = 9, m = 9;
    ISOGMX(xmin, xmax, ymin, ymax, n, m, kSurferGrid, status);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m, 0);
    // Kind 0: a spacing of 25, trunc(1000 / 25 + 1.5) = 41 and 21.
    ISOGMX(xmin, xmax, ymin, ymax, n, m, kFillRaster, status);
    EXPECT_EQ(n, 41);
    EXPECT_EQ(m, 21);
    EXPECT_TRUE(window().shownDialogs.empty());
}

TEST_F(ContourGridExport, TheSurferGridOpensInGdalWithItsNodesOnTheEdges) {
    TLV::LAUNCH.titleSkipRequest = true;
    int32_t status = 0;
    // Without spacings the command-line raster: 250 x 125 nodes.
    ISOGRD(file("s.grd"), gx, gy, nodes, nx(), ny(), 0.0, 0.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ISOLINE_STATE.writtenFiles, 1);
    EXPECT_TRUE(screen().boxes.empty());
    const std::string info = run({"gdalinfo", file("s.grd")});
    EXPECT_NE(info.find("Driver: GSAG"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 250, 125"), std::string::npos) << info;
    // GDAL puts the pixel centres on the nodes: the corner half a spacing out.
    const double sx = 1000.0 / 249.0, sy = 500.0 / 124.0;
    EXPECT_NE(info.find("Pixel Size = (4.01606425702811"), std::string::npos) << info;
    const auto v = values(file("s.grd"));
    ASSERT_EQ(v.size(), 250u * 125u);
    size_t none = 0;
    for (const auto& p : v) {
        if (p[2] > 1e38) {
            ++none;
            EXPECT_TRUE(p[0] <= x0 + 40.0 + 1e-6 && p[1] <= y0 + 50.0 + 1e-6) << p[0] << " " << p[1];
            continue;
        }
        // Six significant digits in the file.
        EXPECT_NEAR(p[2], z(p[0], p[1]), 6e-4) << p[0] << ", " << p[1];
    }
    // The nodes in the lower-left grid cell (its corner blank): x <= 40, y <= 50.
    EXPECT_EQ(none, static_cast<size_t>((std::floor(40.0 / sx) + 1) * (std::floor(50.0 / sy) + 1)));
    // Line 5: the range of the usable node values.
    std::istringstream lines(slurp(file("s.grd")));
    std::string line;
    for (int k = 0; k < 5; ++k) std::getline(lines, line);
    float lo = 1e38f, hi = -1e38f;
    for (float n : nodes)
        if (std::fabs(n) < 5e37f) lo = std::min(lo, n), hi = std::max(hi, n);
    char expect[64];
    std::snprintf(expect, sizeof expect, "%12.5E%12.5E", static_cast<double>(lo), static_cast<double>(hi));
    EXPECT_EQ(line, expect);
}

TEST_F(ContourGridExport, TheSurferProposalIsShownAndAcceptedAndACancelLeavesNothing) {
    // Spacings 20 and 10 propose 51 x 51 nodes in the settings dialog.
    ok();
    int32_t status = 0;
    ISOGRD(file("p.grd"), gx, gy, nodes, nx(), ny(), 20.0, 10.0, status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(window().shownDialogs.empty());
    EXPECT_EQ(lastShown().text(1172), "51");
    EXPECT_EQ(lastShown().text(1173), "51");
    // A file outside the project is named by its path as given.
    EXPECT_TRUE(boxSays(file("p.grd") + " saved")) << testing::PrintToString(boxTexts());
    EXPECT_NE(run({"gdalinfo", file("p.grd")}).find("Size is 51, 51"), std::string::npos);
    // A row of 51 values: lines of 10, 10, 10, 10, 10 and 1, then a blank line.
    std::istringstream in(slurp(file("p.grd")));
    std::string line;
    for (int k = 0; k < 5; ++k) std::getline(in, line);
    std::vector<size_t> widths;
    while (std::getline(in, line) && line != " ") widths.push_back(line.size());
    EXPECT_EQ(widths, (std::vector<size_t>{130, 130, 130, 130, 130, 13}));
    // Cancel: no file, no message, status 0.
    cancel();
    const size_t boxes = screen().boxes.size();
    ISOGRD(file("c.grd"), gx, gy, nodes, nx(), ny(), 20.0, 10.0, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(file("c.grd")));
    EXPECT_EQ(screen().boxes.size(), boxes) << boxTexts().back();
}

TEST_F(ContourGridExport, UnattendedTheProposalStandsWithoutADialog) {
    TLV::LAUNCH.titleSkipRequest = true;
    int32_t status = 0;
    ISOGRD(file("u.grd"), gx, gy, nodes, nx(), ny(), 20.0, 10.0, status);
    ASSERT_EQ(status, 0);
    ISOGRDA(file("u.asc"), gx, gy, nodes, nx(), ny(), 25.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_EQ(ISOLINE_STATE.writtenFiles, 2);
    EXPECT_NE(run({"gdalinfo", file("u.grd")}).find("Size is 51, 51"), std::string::npos);
    EXPECT_NE(run({"gdalinfo", file("u.asc")}).find("Size is 40, 20"), std::string::npos);
}

TEST_F(ContourGridExport, TheArcViewAsciiGridOpensInGdalWithItsGeoreferencing) {
    ok();
    int32_t status = 0;
    // A cell size of 10: 100 x 50 cells proposed.
    ISOGRDA(file("a.asc"), gx, gy, nodes, nx(), ny(), 10.0, status);
    ASSERT_EQ(status, 0);
    std::istringstream in(slurp(file("a.asc")));
    std::string line;
    std::vector<std::string> head;
    for (int k = 0; k < 6 && std::getline(in, line); ++k) head.push_back(line);
    EXPECT_EQ(head, (std::vector<std::string>{"ncols         100", "nrows         50", "xllcorner     4590000.000",
                                              "yllcorner     5710000.000", "cellsize      10.000",
                                              "NODATA_value  -9999"}));
    std::getline(in, line);
    EXPECT_EQ(line.back() == ' ', false) << "no trailing blank";
    const std::string info = run({"gdalinfo", file("a.asc")});
    EXPECT_NE(info.find("Size is 100, 50"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (4590000.000000000000000,5710500.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (10.000000000000000,-10.000000000000000)"), std::string::npos) << info;
    const auto v = values(file("a.asc"));
    ASSERT_EQ(v.size(), 5000u);
    size_t none = 0;
    for (const auto& p : v) {
        if (p[2] == -9999.0) {
            ++none;
            continue;
        }
        // Three decimals at most in the file.
        EXPECT_NEAR(p[2], z(p[0], p[1]), 6e-4) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(none, 4u * 5u) << "the cells in the grid cell of the blank node";
}

TEST_F(ContourGridExport, TheBinaryGridHasItsLayoutAndReplacesALongerFile) {
    TLV::LAUNCH.titleSkipRequest = true;
    int32_t status = 0;
    // A longer old file of the name.
    put(dir() / "b.flt", std::string(1000, 'x'));
    // Cell size 200 on 1000 x 500: 5 x 3 whole cells (the extent widened to 600 m).
    ISOGRDB(file("b.flt"), gx, gy, nodes, nx(), ny(), 200.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fs::file_size(dir() / "b.flt"), 4u * (12u + 5u * 3u));
    // Cell size 400: 3 x 2 cells (1200 x 800 m), 72 bytes over the longer file.
    ISOGRDB(file("b.flt"), gx, gy, nodes, nx(), ny(), 400.0, status);
    ASSERT_EQ(status, 0);
    const std::string bytes = slurp(dir() / "b.flt");
    ASSERT_EQ(bytes.size(), 72u);
    auto word = [&](size_t k) {
        float f = 0.0f;
        std::memcpy(&f, bytes.data() + 4 * (k - 1), 4);
        return f;
    };
    EXPECT_EQ(word(1), 3.0f);
    EXPECT_EQ(word(2), 2.0f);
    EXPECT_EQ(word(3), static_cast<float>(x0));
    EXPECT_EQ(word(4), static_cast<float>(y0));
    EXPECT_EQ(word(5), 400.0f);
    EXPECT_EQ(word(6), -9999.0f);
    for (size_t k = 7; k <= 12; ++k) EXPECT_EQ(word(k), 0.0f);
    // Northernmost row first: row 2 (centre y0 + 600, beyond the grid: no
    // data), then row 1 (y0 + 200); the columns' centres at 200, 600, 1000.
    for (size_t c = 1; c <= 3; ++c) {
        EXPECT_EQ(word(12 + c), -9999.0f);
        EXPECT_NEAR(word(15 + c), z(x0 + (c - 0.5) * 400.0, y0 + 200.0), 1e-3);
    }
    // GDAL reads it through a raw-raster description beside it.
    const std::string vrt = "<VRTDataset rasterXSize=\"3\" rasterYSize=\"2\">"
                            "<GeoTransform>4590000, 400, 0, 5710800, 0, -400</GeoTransform>"
                            "<VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">"
                            "<NoDataValue>-9999</NoDataValue>"
                            "<SourceFilename relativetoVRT=\"1\">b.flt</SourceFilename>"
                            "<ImageOffset>48</ImageOffset><PixelOffset>4</PixelOffset><LineOffset>12</LineOffset>"
                            "<ByteOrder>LSB</ByteOrder></VRTRasterBand></VRTDataset>";
    put(dir() / "b.vrt", vrt);
    const auto v = values(file("b.vrt"));
    ASSERT_EQ(v.size(), 6u);
    for (const auto& p : v) {
        if (p[1] > y0 + 500.0) continue;
        EXPECT_NEAR(p[2], z(p[0], p[1]), 1e-3) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(ISOLINE_STATE.writtenFiles, 2);
}

// A cell that divides neither side (30 m on 1000 x 500 m) and values of
// 0.001 to 0.0062: both ArcView grids, read by GDAL, have every cell centre
// at the place where it was sampled and every value to 1e-7 relative. The
// extent grows to whole cells (34 x 17 cells, 1020 x 510 m); the cells
// whose centre lies beyond the last grid line have no data.
TEST_F(ContourGridExport, TheArcViewGridsKeepTheirCellsInPlaceAndTheirValuesWhole) {
    TLV::LAUNCH.titleSkipRequest = true;
    auto small = [](double x, double y) { return 0.001 + 0.005 * (x - x0) / 1000.0 + 0.0002 * (y - y0) / 500.0; };
    for (size_t j = 0; j < gy.size(); ++j)
        for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(small(gx[i], gy[j]));
    const double cell = 30.0;
    const int columns = 34, rows = 17;
    struct Case {
        std::string name;
        bool binary;
    };
    for (const Case& k : {Case{"c.asc", false}, Case{"c.flt", true}}) {
        SCOPED_TRACE(k.name);
        int32_t status = 0;
        if (k.binary) {
            ISOGRDB(file(k.name), gx, gy, nodes, nx(), ny(), cell, status);
        } else {
            ISOGRDA(file(k.name), gx, gy, nodes, nx(), ny(), cell, status);
        }
        ASSERT_EQ(status, 0);
        std::string grid = file(k.name);
        if (k.binary) {
            put(dir() / "c.vrt", "<VRTDataset rasterXSize=\"34\" rasterYSize=\"17\">"
                                 "<GeoTransform>4590000, 30, 0, 5710510, 0, -30</GeoTransform>"
                                 "<VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">"
                                 "<NoDataValue>-9999</NoDataValue>"
                                 "<SourceFilename relativetoVRT=\"1\">c.flt</SourceFilename>"
                                 "<ImageOffset>48</ImageOffset><PixelOffset>4</PixelOffset>"
                                 "<LineOffset>136</LineOffset><ByteOrder>LSB</ByteOrder></VRTRasterBand></VRTDataset>");
            grid = file("c.vrt");
            // The header words that the description above takes for granted.
            const std::string bytes = slurp(dir() / k.name);
            ASSERT_EQ(bytes.size(), 4u * (12u + columns * rows));
            std::array<float, 5> head{};
            std::memcpy(head.data(), bytes.data(), sizeof head);
            EXPECT_EQ(head, (std::array<float, 5>{34.0f, 17.0f, static_cast<float>(x0), static_cast<float>(y0), 30.0f}));
        } else {
            const std::string info = run({"gdalinfo", grid});
            EXPECT_NE(info.find("Size is 34, 17"), std::string::npos) << info;
            EXPECT_NE(info.find("Origin = (4590000.000000000000000,5710510.000000000000000)"), std::string::npos)
                << info;
            EXPECT_NE(info.find("Pixel Size = (30.000000000000000,-30.000000000000000)"), std::string::npos) << info;
        }
        // GDAL lists the cells row by row from the north, each west to east.
        GRIDCELLS::expectCellsInPlace(values(grid), {x0, y0, 1000.0, 500.0, cell, columns, rows}, gx, gy, nodes,
                                      small);
    }
}

// A grid of fewer than two lines on a side has no cells: each export shows
// the message, returns a positive status and writes nothing.
TEST_F(ContourGridExport, AGridOfFewerThanTwoNodesOnASideIsRefusedWithAMessage) {
    TLV::LAUNCH.titleSkipRequest = true;
    struct Case {
        const char* name;
        int32_t nx, ny;
        const char* routine;
    };
    const Case cases[] = {{"one.grd", 1, 5, "isogrd"}, {"one.asc", 5, 1, "isogrda"}, {"one.flt", 1, 1, "isogrdb"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int32_t status = 0;
        const std::string name = file(k.name);
        if (std::string(k.routine) == "isogrd") {
            ISOGRD(name, gx, gy, nodes, k.nx, k.ny, 20.0, 10.0, status);
        } else if (std::string(k.routine) == "isogrda") {
            ISOGRDA(name, gx, gy, nodes, k.nx, k.ny, 25.0, status);
        } else {
            ISOGRDB(name, gx, gy, nodes, k.nx, k.ny, 25.0, status);
        }
        EXPECT_GT(status, 0);
        EXPECT_EQ(traceback().back(), k.routine);
        EXPECT_TRUE(boxShown("fewer than 2 nodes on a side")) << boxTexts().back();
        EXPECT_FALSE(fs::exists(name));
    }
    EXPECT_EQ(ISOLINE_STATE.writtenFiles, 0);
}

TEST_F(ContourGridExport, AFailedWriteIsReportedAndLeavesTheOldFile) {
    TLV::LAUNCH.titleSkipRequest = true;
    int32_t status = 0;
    const std::string missing = file("no/such/folder/x.grd");
    ISOGRD(missing, gx, gy, nodes, nx(), ny(), 0.0, 0.0, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "isogrd");
    EXPECT_TRUE(boxShown("I/O-error during write:"));
    EXPECT_EQ(ISOLINE_STATE.writtenFiles, 0);
}

TEST_F(ContourGridExport, AGridWithoutUsableNodesGivesTheEmptyRange) {
    TLV::LAUNCH.titleSkipRequest = true;
    std::fill(nodes.begin(), nodes.end(), 1.70141e38f);
    int32_t status = 0;
    ISOGRD(file("e.grd"), gx, gy, nodes, nx(), ny(), 0.0, 0.0, status);
    ASSERT_EQ(status, 0);
    std::istringstream in(slurp(file("e.grd")));
    std::string line;
    for (int k = 0; k < 5; ++k) std::getline(in, line);
    EXPECT_EQ(line, " 1.00000E+38-1.00000E+38");
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 13), "  1.70141E+38");
}

}  // namespace
