// A whole run of the built engine with a contour map: the steady cone of
// one pumping well (Thiem) in a confined aquifer of 61 x 61 cells of 10 m,
// fixed heads of 100 m on all four edges, contoured at 1 March 2020 through
// the contour mask of the project's tables; the map's layer file and its
// ArcView grid (grid settings "grid.cfg") read back, the grid by GDAL.
//
// The aquifer: T = 5e-4 m/s x 20 m = 1e-2 m2/s, the well pumps 0.01 m3/s, so
// the steady heads follow h(r) = h(r0) + Q / (2 pi T) ln(r / r0) with
// Q / (2 pi T) = 0.159 m. The contour of level L is the circle of radius
// r(L) = r0 exp((L - h(r0)) 2 pi T / Q), with r0 a reference at 100 m east of
// the well whose head the run itself gives (the square boundary and the
// lattice move the cone's heads a little, which the reference takes up).
// What the map may deviate from it: the grid interpolates the logarithm
// linearly between cell centres 10 m apart, by up to (10 m)^2 / 8 h'' in
// head, that is r(L) (1 - exp(-12.5 / r^2)) ~ 12.5 / r in radius (0.4 m at
// 30 m, 0.1 m at 120 m); the lattice's own deviation from Thiem (under 2 %
// of the head difference from the reference, the pumping-well case) adds
// 0.02 |ln(r / r0)| r; the reference head, read from the result table with
// three decimals, up to 5e-4 r / 0.159. The levels drawn lie at radii of
// 30 to 120 m.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "example/example_project.h"
#include "tests/support/whole_run.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;
using wholerun::fixed;
using wholerun::readFile;

constexpr int kCells = 61;
constexpr double kWidth = 10.0, kThickness = 20.0, kQ = 0.01, kRadius = 0.15;
constexpr double kX0 = 1000.0, kY0 = 2000.0;
constexpr int kWell = 31;
constexpr double kT = 5e-4 * kThickness;
const double kWellX = kX0 + kWidth * (kWell - 0.5), kWellY = kY0 + kWidth * (kWell - 0.5);

bool writeProject(const fs::path& folder) {
    const fs::path data = folder / "talveron" / "cone" / "data";
    bool ok = writeProjectFiles(folder, "cone", 256);
    ok &= writeTable(data / "cone.dbf", controlFields(),
                     {
                         {"#run", "", "", "", "", "", "", ""},
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20200101", "", "", "", "", ""},
                         {"#end", "", "20200301", "", "", "", "", ""},
                         {"#dtmax", "", "", "", "", "30", "", ""},
                         {"#imaske", "r", "", "", "", "", "", "the contour map"},
                         {"#rmaske", "r", "", "", "", "", "", "the result table"},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-5", ""},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                         {"#rast-d", "r", "", "", "", "", "", ""},
                         {"#rabe-d", "r", "", "", "", "", "", ""},
                         {"#brunne", "r", "", "", "", "", "", ""},
                     });
    ok &= writeTable(data / "coneimas.dbf",
                     {{"DATUM", 'D', 8, 0},
                      {"MGWL", 'N', 3, 0},
                      {"ISOTHEMA", 'N', 3, 0},
                      {"HMIN", 'N', 8, 2},
                      {"HMAX", 'N', 8, 2},
                      {"DH", 'N', 8, 3},
                      {"GRD", 'N', 1, 0},
                      {"LIN", 'N', 1, 0},
                      {"TLV", 'N', 1, 0},
                      {"FNAME", 'C', 32, 0}},
                     {{"20200301", "1", "0", "99.64", "99.84", "0.04", "1", "1", "0", "thiem"}});
    ok &= writeTable(data / "conermas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200301", "1", "0", ""}});
    ok &= writeParameterTable(data / "conepar0.dbf", "0", kCells, kCells, 1, kX0, kY0, kWidth, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = kThickness;
        c.kf = 5.0;
        c.kfExponent = -4;
        c.head = 100.0;
        c.ne = 0.2;
        c.ns = 0.2;
        c.s0 = 1.0;
        c.s0Exponent = -5;
        return c;
    });
    std::vector<Row> nodes, values;
    wholerun::edgeHeads(kCells, nodes, values);
    const std::string w = std::to_string(kWell);
    nodes.push_back({"brn", "", w, w, "0", "b", "q", "s", "", "", "", "", "", "", "", fixed(kRadius, 2),
                     fixed(kThickness, 2), "", "the well"});
    ok &= writeTable(data / "conerast.dbf", boundaryNodeFields(), nodes);
    values.push_back({"brn", "", w, w, "", "20200101", "1", "q", fixed(-kQ, 4), "pumping"});
    values.push_back({"brn", "", w, w, "", "20200301", "1", "q", fixed(-kQ, 4), ""});
    ok &= writeTable(data / "conerabe.dbf", boundaryValueFields(), values);
    ok &= wholerun::wellsTable(data / "conebrun.dbf", kWell, kWell, kWellX, kWellY);
    // The grid settings: an ArcView grid of the model's cells.
    fs::create_directories(folder / "isoline");
    std::ofstream(folder / "isoline" / "grid.cfg") << "gridtype 1\ndeltax 10\n";
    return ok;
}

class ContourRun : public wholerun::Suite<ContourRun> {
  public:
    static constexpr const char* kFolder = "veldra_cone";
    static bool write(const fs::path& folder) { return writeProject(folder); }

  protected:
    // The heads of the result table of 1 March 2020 by cell, read by
    // shapelib.
    static std::map<std::pair<int, int>, double> heads() {
        std::map<std::pair<int, int>, double> h;
        DBFHandle dbf = DBFOpen((folder() / "result" / "db202003.01" / "coneres0.dbf").string().c_str(), "rb");
        EXPECT_NE(dbf, nullptr);
        if (dbf == nullptr) return h;
        const int is = DBFGetFieldIndex(dbf, "IS"), jz = DBFGetFieldIndex(dbf, "JZ"), head = DBFGetFieldIndex(dbf, "H");
        for (int r = 0; r < DBFGetRecordCount(dbf); ++r)
            h[{DBFReadIntegerAttribute(dbf, r, is), DBFReadIntegerAttribute(dbf, r, jz)}] =
                DBFReadDoubleAttribute(dbf, r, head);
        DBFClose(dbf);
        return h;
    }
};

// The run ends normally and writes the map, its grid and the options file
// of the project.
TEST_F(ContourRun, TheRunWritesTheMapAndItsGrid) {
    ASSERT_EQ(status_, 0) << console();
    EXPECT_TRUE(fs::exists(folder() / "isoline" / "thiem.lin"));
    EXPECT_TRUE(fs::exists(folder() / "isoline" / "thiem.grd"));
    EXPECT_TRUE(fs::exists(folder() / "isoline" / "isoline.cfg"));
    EXPECT_EQ(console().find("Abnormal end"), std::string::npos) << console();
}

// The aquifer-extent layer beside the map: every node of the grid has a
// value, so its one line runs around the model's 61 x 61 cells of 10 m,
// counter-clockwise from the lower left corner.
TEST_F(ContourRun, TheAquiferExtentRunsAroundTheModel) {
    ASSERT_EQ(status_, 0) << console();
    const auto bln = readContourElements((folder() / "isoline" / "thiem.bln").string());
    ASSERT_EQ(bln.size(), 2u);
    EXPECT_EQ(bln[0].kind, -1);
    EXPECT_EQ(bln[0].text, "gwl distribution");
    const ContourElement& e = bln[1];
    ASSERT_EQ(e.x.size(), 5u);
    EXPECT_EQ(e.kind, 0);
    EXPECT_NEAR(e.x[1] - e.x[0], 610.0, 1e-3);
    EXPECT_NEAR(e.y[2] - e.y[1], 610.0, 1e-3);
    EXPECT_NEAR(e.x[2], e.x[1], 1e-6);
    EXPECT_NEAR(e.x[3], e.x[0], 1e-6);
    EXPECT_NEAR(e.y[1], e.y[0], 1e-6);
    EXPECT_NEAR(e.y[3], e.y[2], 1e-6);
    EXPECT_EQ(e.x[4], e.x[0]);
    EXPECT_EQ(e.y[4], e.y[0]);
}

// The contour of every level is a circle around the well of the radius
// Thiem gives, within the interpolation error stated above.
TEST_F(ContourRun, TheContoursAreThiemCircles) {
    ASSERT_EQ(status_, 0) << console();
    const auto h = heads();
    ASSERT_EQ(h.size(), static_cast<size_t>(kCells * kCells));
    const double r0 = 100.0, h0 = h.at({kWell + 10, kWell});
    const double c = kQ / (2.0 * std::numbers::pi * kT);
    const auto lines = contourLines(readContourElements((folder() / "isoline" / "thiem.lin").string()));
    ASSERT_FALSE(lines.empty());
    std::map<double, size_t> points;
    for (const ContourElement& e : lines) {
        const double L = e.value;
        const double analytic = r0 * std::exp((L - h0) / c);
        const double tolerance = 12.5 / analytic + 0.02 * std::fabs(std::log(analytic / r0)) * analytic +
                                 5e-4 * analytic / c + 0.01;
        for (size_t k = 0; k < e.x.size(); ++k) {
            const double r = std::hypot(e.x[k] - kWellX, e.y[k] - kWellY);
            EXPECT_NEAR(r, analytic, tolerance) << "level " << L << " at " << e.x[k] << ", " << e.y[k];
            ++points[L];
        }
        if (e.np > 20) {
            EXPECT_NEAR(e.x.front(), e.x.back(), 1e-3) << "a closed circle";
            EXPECT_NEAR(e.y.front(), e.y.back(), 1e-3);
        }
    }
    // Six levels from 99.64 to 99.84 m, at radii of about 30 to 120 m.
    EXPECT_EQ(points.size(), 6u);
}

// The ArcView grid as GDAL reads it: its georeferencing is the model's
// extent (the cell edges from (1000, 2000)), its values at the cell centres
// are the heads the map was drawn from (three decimals).
TEST_F(ContourRun, TheGridOpensInGdalWithTheModelsGeoreferencing) {
    ASSERT_EQ(status_, 0) << console();
    const std::string out = (folder() / "gdal.txt").string();
    std::string error;
    if (regression::runProgram({"gdalinfo", "--version"}, folder(), out, error) != 0)
        GTEST_SKIP() << "gdalinfo is not installed";
    ASSERT_EQ(regression::runProgram({"gdalinfo", (folder() / "isoline" / "thiem.grd").string()}, folder(), out, error), 0);
    const std::string info = readFile(out);
    EXPECT_NE(info.find("Size is 61, 61"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (1000.000000000000000,2610.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (10.000000000000000,-10.000000000000000)"), std::string::npos) << info;
    const std::string xyz = (folder() / "thiem.xyz").string();
    ASSERT_EQ(regression::runProgram({"gdal_translate", "-q", "-of", "XYZ", (folder() / "isoline" / "thiem.grd").string(), xyz},
                                     folder(), out, error),
              0);
    const auto h = heads();
    std::ifstream in(xyz);
    size_t n = 0;
    for (std::array<double, 3> p{}; in >> p[0] >> p[1] >> p[2]; ++n) {
        const int is = static_cast<int>(std::lround((p[0] - kX0) / kWidth + 0.5));
        const int jz = static_cast<int>(std::lround((p[1] - kY0) / kWidth + 0.5));
        // Three decimals in the grid, read as single precision; the table's
        // heads to their own digits.
        EXPECT_NEAR(p[2], h.at({is, jz}), 6e-4) << is << ", " << jz;
    }
    EXPECT_EQ(n, 61u * 61u);
}

}  // namespace
