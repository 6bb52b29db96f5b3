// The raster grids of the measured values, written through the headless
// grid dialogs from a plane z = 100 + 2 (x - x0) - 3 (y - y0) on a
// hand-made triangulation of 16 points at map coordinates of eight
// digits: GDAL opens the ArcView ASCII grid (AAIGrid) and the Surfer grid
// (GSAG) with the raster's size and corners, every cell centre or node in
// the triangulation holds the plane, the others are blank; the binary grid
// is read by the test's own reader of its header and little-endian
// words. Cancel writes nothing; a binary grid does not silently replace a
// Surfer grid of the same name; cells of two sizes keep both sizes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/contours/contour_gridexport.h"
#include "toolbox/tools/measured/flagrd.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/dialog/optdlg_state.h"
#include "tests/support/gdal_grid.h"
#include "tests/support/square_surface.h"
#include "toolbox/base/tlv_files.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

constexpr double x0 = 4500000.0, y0 = 5710000.0;
double plane(double x, double y) { return 100.0 + 2.0 * (x - x0) - 3.0 * (y - y0); }
// Inside the triangulated square x0..x0 + 30, y0..y0 + 30.
bool inside(double x, double y, double tolerance = 0.0) {
    return x >= x0 - tolerance && x <= x0 + 30 + tolerance && y >= y0 - tolerance && y <= y0 + 30 + tolerance;
}

class MeasuredGrids : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        OPTDLG::install();
        installation();
        enter(project("grid"));
        std::string out;
        int32_t status = 0;
        ASSERT_TRUE(folderOf("geoout", out, status));
        isoline_ = fs::path(out) / "isoline";
        surface_ = TriangulatedSurface{square_.t, 18, square_.x, square_.y, square_.z, 16};
        work_.assign(100000, 0);
    }
    // The extent 10 m beyond the points, the spacing typed in the dialog.
    void extent() {
        xmin_ = x0 - 10, xmax_ = x0 + 40, ymin_ = y0 - 10, ymax_ = y0 + 40;
    }
    // Each call as the first of the run: the proposal, the spacing typed,
    // the changed counts shown once more.
    void spacing(const std::string& d) {
        OPTDLG::resetOptionDialogs();
        type(1096, d);
        type(1099, d);
        ok();
        ok();
    }
    std::string run(const std::vector<std::string>& arguments) { return gdalReport(arguments, dir()); }
    std::vector<std::array<double, 3>> values(const fs::path& grid) { return gdalValues(grid, dir()); }
    fs::path isoline_;
    SquareSurface square_{plane, x0, y0};
    TriangulatedSurface surface_;
    std::vector<int32_t> work_;
    double xmin_ = 0, xmax_ = 0, ymin_ = 0, ymax_ = 0;
};

TEST_F(MeasuredGrids, TheArcViewGridOpensInGdalWithThePlane) {
    extent();
    spacing("5");
    int32_t status = -1;
    FLAGRDAA("survey", surface_, work_, 100000, xmin_, xmax_, ymin_, ymax_, status);
    ASSERT_EQ(status, 0);
    const fs::path grid = isoline_ / "survey.asc";
    ASSERT_TRUE(fs::exists(grid));
    EXPECT_TRUE(boxShown("survey.asc saved"));
    // The header's numbers without decimals (the corner a whole number, the
    // cell size of 5 too), the NODATA line.
    std::ifstream in(grid);
    std::string line;
    std::vector<std::string> head;
    for (int k = 0; k < 6 && std::getline(in, line); ++k) head.push_back(line);
    EXPECT_EQ(head[0], "ncols         10");
    EXPECT_EQ(head[2], "xllcorner     4499990");
    EXPECT_EQ(head[3], "yllcorner     5709990");
    EXPECT_EQ(head[4], "cellsize      5");
    EXPECT_EQ(head[5], "NODATA_value  -9999");
    const std::string info = run({"gdalinfo", grid.string()});
    EXPECT_NE(info.find("Driver: AAIGrid"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 10, 10"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (4499990.000000000000000,5710040.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (5.000000000000000,-5.000000000000000)"), std::string::npos) << info;
    const auto v = values(grid);
    ASSERT_EQ(v.size(), 100u);
    int32_t valued = 0;
    for (const auto& p : v) {
        if (inside(p[0], p[1])) {
            ++valued;
            EXPECT_NEAR(p[2], plane(p[0], p[1]), 1e-4 * std::fabs(plane(p[0], p[1]))) << p[0] << " " << p[1];
        } else {
            EXPECT_EQ(p[2], -9999.0) << p[0] << " " << p[1];
        }
    }
    // Centres 2.5, 7.5, ..., 27.5 inside: 6 x 6.
    EXPECT_EQ(valued, 36);
}

TEST_F(MeasuredGrids, TheBinaryGridHoldsItsHeaderAndRowsNorthFirst) {
    extent();
    spacing("5");
    int32_t status = -1;
    FLAGRDAB("survey", surface_, work_, 100000, xmin_, xmax_, ymin_, ymax_, status);
    ASSERT_EQ(status, 0);
    std::ifstream in(isoline_ / "survey.grd", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 4u * (100 + 12));
    auto word = [&](size_t k) {
        uint32_t u = 0;
        for (size_t b = 0; b < 4; ++b) u |= static_cast<uint32_t>(bytes[4 * (k - 1) + b]) << (8 * b);
        return std::bit_cast<float>(u);
    };
    EXPECT_EQ(word(1), 10.0f);
    EXPECT_EQ(word(2), 10.0f);
    EXPECT_EQ(word(3), static_cast<float>(x0 - 10));
    EXPECT_EQ(word(4), static_cast<float>(y0 - 10));
    EXPECT_EQ(word(5), 5.0f);
    EXPECT_EQ(word(6), -9999.0f);
    for (size_t k = 7; k <= 12; ++k) EXPECT_EQ(word(k), 0.0f);
    for (int j = 1; j <= 10; ++j)
        for (int i = 1; i <= 10; ++i) {
            const double cx = x0 - 10 + (i - 0.5) * 5, cy = y0 - 10 + (j - 0.5) * 5;
            const float w = word(static_cast<size_t>(12 + (10 - j) * 10 + i));
            if (inside(cx, cy))
                EXPECT_NEAR(w, plane(cx, cy), 1e-3) << i << " " << j;
            else
                EXPECT_EQ(w, -9999.0f) << i << " " << j;
        }
}

TEST_F(MeasuredGrids, TheSurferGridOpensInGdalWithItsBlanks) {
    extent();
    spacing("2.5");
    int32_t status = -1;
    FLAGRDSA("survey", surface_, work_, 100000, xmin_, xmax_, ymin_, ymax_, status);
    ASSERT_EQ(status, 0);
    const fs::path grid = isoline_ / "survey.grd";
    std::ifstream in(grid);
    std::string line;
    std::vector<std::string> head;
    for (int k = 0; k < 5 && std::getline(in, line); ++k) head.push_back(line);
    EXPECT_EQ(head[0], "DSAA");
    EXPECT_EQ(head[1], "   21   21");
    // Line 5: the range of the point values (x0 + 30, y0: 160; x0, y0 + 30: 10).
    EXPECT_EQ(head[4], " 1.00000E+01 1.60000E+02");
    const std::string info = run({"gdalinfo", grid.string()});
    EXPECT_NE(info.find("Driver: GSAG"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 21, 21"), std::string::npos) << info;
    EXPECT_NE(info.find("NoData Value=1.70141e+38"), std::string::npos) << info;
    const auto v = values(grid);
    ASSERT_EQ(v.size(), 441u);
    int32_t valued = 0;
    for (const auto& p : v) {
        // Nodes lie on x0 - 10 + 2.5 k: within 1e-6 of the square's sides.
        if (inside(p[0], p[1], 1e-6)) {
            ++valued;
            EXPECT_NEAR(p[2], plane(p[0], p[1]), 1e-4 * std::fabs(plane(p[0], p[1]))) << p[0] << " " << p[1];
        } else {
            EXPECT_GT(p[2], 1e38) << p[0] << " " << p[1];
        }
    }
    EXPECT_EQ(valued, 13 * 13);
}

TEST_F(MeasuredGrids, CancelAndTheOtherKindOfGridUnderTheSameName) {
    extent();
    cancel();
    int32_t status = -1;
    FLAGRDAA("survey", surface_, work_, 100000, xmin_, xmax_, ymin_, ymax_, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(isoline_ / "survey.asc"));
    // A Surfer grid, then a binary grid of the same name: "no" keeps the
    // Surfer grid, "yes" replaces it.
    spacing("2.5");
    FLAGRDSA("survey", surface_, work_, 100000, xmin_, xmax_, ymin_, ymax_, status);
    ASSERT_EQ(status, 0);
    const fs::path grid = isoline_ / "survey.grd";
    const auto surfer = fs::file_size(grid);
    extent();
    spacing("5");
    pressLabelled("No");
    FLAGRDAB("survey", surface_, work_, 100000, xmin_, xmax_, ymin_, ymax_, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fs::file_size(grid), surfer);
    bool asked = false;
    for (const auto& c : window().shownDialogs.back().controls)
        asked = asked || c.text.find("holds a Surfer grid: replace it?") != std::string::npos;
    EXPECT_TRUE(asked);
    extent();
    spacing("5");
    pressLabelled("Yes");
    FLAGRDAB("survey", surface_, work_, 100000, xmin_, xmax_, ymin_, ymax_, status);
    EXPECT_EQ(fs::file_size(grid), 4u * 112);
    // A work array too small for the raster: its message, nothing written.
    extent();
    spacing("5");
    std::vector<int32_t> small(50);
    FLAGRDAA("small", surface_, small, 100000, xmin_, xmax_, ymin_, ymax_, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(isoline_ / "small.asc"));
}

// The number forms of the measured values' text grids, line by line: the
// ArcView header's corner rounded to a whole number (345.6 as 346; one of
// eight digits whole), a cell size of 12.5 with two decimals,
// the values as the short number labels, -9999 for no data; the Surfer
// values of a line of ten, the first with one digit before the point, the
// others with a 0 before it (123.45 as 0.12345E+03), a row of 23 nodes in
// lines of 10, 10 and 3 and a line of one blank. GDAL reads both.
TEST_F(MeasuredGrids, TheNumberFormsOfTheMeasuredValuesGrids) {
    auto header = [&](double xmin, double cell) {
        GRIDEXPORT::Raster r;
        r.ncols = 2;
        r.nrows = 1;
        r.xmin = xmin;
        r.ymin = 100.0;
        r.dx = r.dy = cell;
        r.xmax = xmin + 2 * cell;
        r.ymax = 100.0 + cell;
        r.measuredValueForms = true;
        const fs::path grid = dir() / "forms.asc";
        int32_t status = 0;
        GRIDEXPORT::writeArcAscii(
            grid.string(), r,
            [&r](double x, double, float& value) {
                if (x > r.xmin + r.dx) return false;
                value = 123.456f;
                return true;
            },
            nullptr, "test", "forms.asc", status);
        EXPECT_EQ(status, 0);
        std::ifstream in(grid);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    const auto a = header(345.6, 12.5);
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[2], "xllcorner     346");
    EXPECT_EQ(a[4], "cellsize      12.50");
    EXPECT_EQ(a[6], "123.456 -9999");
    // A corner of eight digits is written whole (the header is read at its
    // blanks), a cell size too wide for its two decimals with fewer.
    const auto b = header(45000000.0, 25.0);
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(b[2], "xllcorner     45000000");
    EXPECT_EQ(b[4], "cellsize      25");
    const auto c = header(100.0, 123456.75);
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[4], "cellsize      123456.8");

    // The cells' values: the short label where it holds the value to six
    // significant digits, else as many digits as the value needs up to six
    // (by hand: -0.0025f is -0.00249999994, which three decimals give as
    // -0.002); GDAL reads each back within half a unit of its sixth digit.
    {
        struct Cell {
            float value;
            const char* text;
        };
        const Cell cells[] = {{-0.0025f, "-0.0025"},   {1.25e-7f, "1.250E-7"},  {0.001f, "0.001"},
                              {97.125f, "97.125"},     {1.0f / 3.0f, "0.333333"}, {95.4871234f, "95.4871"},
                              {12345.67f, "12345.67"}, {123456.7f, "123457"},    {-1.234567e-7f, "-1.23457e-07"},
                              {250.0f, "250"},         {0.0f, "0"}};
        const int32_t n = static_cast<int32_t>(std::size(cells));
        GRIDEXPORT::Raster r;
        r.ncols = n;
        r.nrows = 1;
        r.xmin = 0.0;
        r.ymin = 0.0;
        r.dx = r.dy = 1.0;
        r.xmax = n;
        r.ymax = 1.0;
        r.measuredValueForms = true;
        const fs::path grid = dir() / "values.asc";
        int32_t status = 0;
        GRIDEXPORT::writeArcAscii(
            grid.string(), r,
            [&](double x, double, float& value) {
                value = cells[static_cast<size_t>(std::floor(x))].value;
                return true;
            },
            nullptr, "test", "values.asc", status);
        ASSERT_EQ(status, 0);
        std::ifstream in(grid);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), 7u);
        std::istringstream row(lines[6]);
        for (const Cell& c : cells) {
            std::string text;
            row >> text;
            EXPECT_EQ(text, c.text) << c.value;
        }
        const auto v = values(grid);
        ASSERT_EQ(v.size(), static_cast<size_t>(n));
        for (size_t k = 0; k < v.size(); ++k) {
            const double a = std::fabs(static_cast<double>(cells[k].value));
            const double half = a > 0.0 ? 0.5 * std::pow(10.0, std::floor(std::log10(a)) - 5.0) : 0.0;
            EXPECT_NEAR(v[k][2], cells[k].value, half) << cells[k].text;
        }
    }

    GRIDEXPORT::Raster r;
    r.ncols = 23;
    r.nrows = 2;
    r.xmin = 0.0;
    r.dx = 1.0;
    r.xmax = 22.0;
    r.ymin = 0.0;
    r.dy = 1.0;
    r.ymax = 1.0;
    r.measuredValueForms = true;
    const fs::path grid = dir() / "forms.grd";
    int32_t status = 0;
    GRIDEXPORT::writeSurfer(
        grid.string(), r, 1.0f, 200.0f,
        [](double, double, float& value) {
            value = 123.45f;
            return true;
        },
        nullptr, "test", "forms.grd", status);
    ASSERT_EQ(status, 0);
    std::ifstream in(grid);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 5u + 2 * 4);
    std::string ten = "  1.23450E+02";
    for (int k = 1; k < 10; ++k) ten += "  0.12345E+03";
    EXPECT_EQ(lines[5], ten);
    EXPECT_EQ(lines[6], ten);
    EXPECT_EQ(lines[7], "  1.23450E+02  0.12345E+03  0.12345E+03");
    EXPECT_EQ(lines[8], " ");
    const auto v = values(grid);
    ASSERT_EQ(v.size(), 46u);
    for (const auto& p : v) EXPECT_NEAR(p[2], 123.45, 1e-3);
}

TEST_F(MeasuredGrids, CellsOfTwoSizesKeepBothInTheAsciiGrid) {
    GRIDEXPORT::Raster r;
    r.ncols = 4;
    r.nrows = 2;
    // A corner of eight digits.
    r.xmin = 10 * x0;
    r.ymin = y0;
    r.dx = 10;
    r.dy = 5;
    r.xmax = r.xmin + 40;
    r.ymax = y0 + 10;
    const fs::path grid = dir() / "two.asc";
    int32_t status = 0;
    GRIDEXPORT::writeArcAscii(
        grid.string(), r,
        [&r](double x, double y, float& value) {
            value = static_cast<float>(2.0 * (x - r.xmin) + (y - y0));
            return true;
        },
        nullptr, "test", "two.asc", status);
    ASSERT_EQ(status, 0);
    std::ifstream in(grid);
    std::string line;
    std::vector<std::string> head;
    for (int k = 0; k < 6 && std::getline(in, line); ++k) head.push_back(line);
    EXPECT_EQ(head[2], "xllcorner     45000000.000");
    EXPECT_EQ(head[4], "dx            10.000");
    EXPECT_EQ(head[5], "dy            5.000");
    const std::string info = run({"gdalinfo", grid.string()});
    EXPECT_NE(info.find("Origin = (45000000.000000000000000,5710010.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 4, 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (10.000000000000000,-5.000000000000000)"), std::string::npos) << info;
    const auto v = values(grid);
    ASSERT_EQ(v.size(), 8u);
    // The centres 5, 15, 25, 35 along x and 2.5, 7.5 along y.
    for (const auto& p : v) EXPECT_NEAR(p[2], 2.0 * (p[0] - r.xmin) + (p[1] - y0), 1e-4) << p[0] << " " << p[1];
    EXPECT_EQ(v.front()[2], 2.0f * 5 + 7.5f);
}

}  // namespace
