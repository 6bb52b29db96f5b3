// Contour jobs over small models whose heads are known everywhere: a plane
// head field, whose contour lines are straight lines at their analytic
// places and whose iso-areas lie between their levels; a fault across the
// plane, which no contour line crosses; the files a job writes and keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/support/contour_fixture.h"

namespace {

namespace fs = std::filesystem;

class ContourJobTest : public ContourFixture {};

// h = (x - 8000) / 2000 + (y - 6000) / 4000 on 8 x 6 cells of 2000 m. The
// cell values sit on the nodes at the cell centres; the nodes between them
// are filled by straight lines along rows and columns and, at the edge
// corners, by the discrete Laplace equation, which a plane satisfies:
// between the cell centres every node holds the plane's value (a multiple
// of 0.25, exact in single precision), and the traced lines lie on the
// analytic line h = L within 1e-6 of the cell size (2 mm). What they may
// take of it: the millimetre grid of the segment ends 0.5 mm, and a level
// moved off a node value that lies within 1e-4 of it by 1e-7 of itself,
// which moves the line by at most 1e-7 of its distance from h = 0 (0.8 mm).
// In the outer half cell along the border the Laplace equation's border (no
// flow across it) bends the field away from the plane: that strip is not
// held to the plane.
TEST_F(ContourJobTest, APlaneGivesStraightLinesAtTheirAnalyticPlace) {
    constexpr double a = 1.0 / 2000.0, b = 1.0 / 4000.0, c = -5.5, width = 2000.0;
    model(8, 6, 0.0, 0.0, width, [&](double x, double y) { return a * x + b * y + c; });
    ContourJob topic = topicOfLayer("plane", -4.33f, 4.47f, 0.4f);
    int32_t status = 0;
    ISOIPR(job(topic), status);
    ASSERT_EQ(status, 0) << output();
    const auto lines = contourLines(readContourElements(isolineFile("plane.lin")));
    ASSERT_FALSE(lines.empty());
    // The levels as the job forms them (the lowest and k steps, in single
    // precision); the file holds them with six digits.
    std::vector<float> levels;
    for (int k = 0; k < 23; ++k) levels.push_back(static_cast<float>(-4.33f + k * static_cast<double>(0.4f)));
    std::vector<int32_t> count(levels.size(), 0);
    size_t points = 0;
    for (const ContourElement& e : lines) {
        const int32_t level = countLineLevel(levels, e, count);
        ASSERT_GE(level, 0) << "a line of the level " << e.value;
        const double L = levels[static_cast<size_t>(level)];
        for (size_t k = 0; k < e.x.size(); ++k) {
            if (e.x[k] < 1000.0 || e.x[k] > 15000.0 || e.y[k] < 1000.0 || e.y[k] > 11000.0) continue;
            ++points;
            const double off = std::fabs(a * e.x[k] + b * e.y[k] + c - L) / std::hypot(a, b);
            EXPECT_LE(off, 1e-6 * width) << "level " << L << " at " << e.x[k] << ", " << e.y[k];
        }
    }
    // The levels -4.33, -3.93, ... 4.47 (none on a node value) cross the cell
    // centres' range (-4.75 at the lower left, 4.75 at the upper right), each
    // as one line from border to border.
    for (size_t k = 0; k < levels.size(); ++k) EXPECT_EQ(count[k], 1) << "level " << levels[k];
    EXPECT_GT(points, 100u);
}


// The same kind of plane on 8 x 6 cells of 100 m, filled with iso-areas of
// a colour scale of four zones: every area lies in the zone of its colour
// (its centre's value between the zone's two levels, within the single
// precision of the raster's sampling), and the areas come after the frame
// and before the contour lines.
TEST_F(ContourJobTest, IsoAreasLieBetweenTheirLevels) {
    auto plane = [](double x, double y) { return (x - 400.0) / 100.0 + (y - 300.0) / 200.0; };
    model(8, 6, 0.0, 0.0, 100.0, plane);
    options({{2, "yes     Output Isoareas"}});
    {
        std::ofstream scale(isolineFile("plane.czs"));
        scale << "-6 1 0 0\n-2 2 5 15\n0 3 0 0\n2.5 4 0 0\n6 0 0 0\n";
    }
    ContourJob topic = topicOfLayer("plane", -4.9f, 4.9f, 1.0f);
    int32_t status = 0;
    ISOIPR(job(topic), status);
    ASSERT_EQ(status, 0) << output();
    const auto elements = readContourElements(isolineFile("plane.lin"));
    const std::vector<double> zones = {-6.0, -2.0, 0.0, 2.5, 6.0};
    size_t areas = 0, inside = 0;
    bool linesBegun = false;
    for (const ContourElement& e : elements) {
        if (e.kind == -1 && e.text.rfind("contour lines", 0) == 0) linesBegun = true;
        if (e.kind != 1) continue;
        EXPECT_FALSE(linesBegun) << "an area after the contour lines";
        ++areas;
        ASSERT_EQ(e.np, 5);
        EXPECT_EQ(e.x[0], e.x[4]);
        EXPECT_EQ(e.y[0], e.y[4]);
        ASSERT_GE(e.colour, 1);
        ASSERT_LE(e.colour, 4);
        const double xc = (e.x[0] + e.x[2]) / 2.0, yc = (e.y[0] + e.y[2]) / 2.0;
        // The 10 m raster covers the model; the plane holds between the cell
        // centres.
        EXPECT_NEAR(e.x[2] - e.x[0], 10.0, 1e-6);
        if (xc < 50.0 || xc > 750.0 || yc < 50.0 || yc > 550.0) continue;
        ++inside;
        const double h = plane(xc, yc);
        const size_t zone = static_cast<size_t>(e.colour - 1);
        EXPECT_GE(h, zones[zone] - 1e-5) << "area at " << xc << ", " << yc;
        EXPECT_LE(h, zones[zone + 1] + 1e-5) << "area at " << xc << ", " << yc;
        // The pattern runs from the zone's lower to its upper value.
        if (zone == 1) {
            EXPECT_NEAR(e.pen, 5.0 + (h + 2.0) / 2.0 * 10.0, 1.0);
        }
    }
    EXPECT_EQ(areas, 80u * 60u);
    EXPECT_EQ(inside, 70u * 50u);
    EXPECT_TRUE(linesBegun);
}

// A fault along x = 400 m (the +x faces of the cells of column 4, factor
// 0.01 at or below the threshold 0.1) with "Interrupt contour lines": the
// contour lines of a plane that falls across it end at the fault on both
// sides and never cross it; without the switch they run through.
TEST_F(ContourJobTest, NoContourLineCrossesAFaultThatInterruptsThem) {
    std::vector<std::array<float, 2>> faults(8 * 6, {1.0f, 1.0f});
    for (int j = 0; j < 6; ++j) faults[static_cast<size_t>(j * 8 + 3)][0] = 0.01f;
    auto plane = [](double x, double y) { return x / 100.0 + y / 150.0; };
    for (bool interrupt : {true, false}) {
        model(8, 6, 0.0, 0.0, 100.0, plane, faults);
        options({{29, interrupt ? "yes     Interrupt contour lines" : "no      Interrupt contour lines"}});
        ContourJob topic = topicOfLayer("fault", 0.9f, 10.9f, 1.0f);
        int32_t status = 0;
        ISOIPR(job(topic), status);
        ASSERT_EQ(status, 0) << output();
        const auto lines = contourLines(readContourElements(isolineFile("fault.lin")));
        ASSERT_FALSE(lines.empty());
        // A line crosses the fault when it has points on both sides of it.
        size_t crossing = 0, west = 0, east = 0;
        for (const ContourElement& e : lines) {
            const bool w = std::any_of(e.x.begin(), e.x.end(), [](double x) { return x < 400.0; });
            const bool o = std::any_of(e.x.begin(), e.x.end(), [](double x) { return x > 400.0; });
            crossing += w && o;
            west += w;
            east += o;
        }
        EXPECT_GT(west, 0u);
        EXPECT_GT(east, 0u);
        if (interrupt) {
            EXPECT_EQ(crossing, 0u) << "a contour line crosses the fault";
        } else {
            EXPECT_GT(crossing, 0u);
        }
    }
}

// A first job of a project writes the options file with the defaults in the
// run's language, moves the layer files beside the map's name and exports
// the grid as a Surfer grid (no grid settings); the temporary layers are
// gone from the temporary folder.
TEST_F(ContourJobTest, AJobKeepsItsLayersAndExportsItsGrid) {
    model(4, 3, 1000.0, 2000.0, 100.0, [](double x, double y) { return x / 100.0 - y / 200.0; });
    ContourJob topic = topicOfLayer("keep", 0.0f, 0.0f, 0.0f);
    int32_t status = 0;
    ISOIPR(job(topic), status);
    ASSERT_EQ(status, 0) << output();
    std::ifstream cfg(isolineFile("isoline.cfg"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(cfg, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[1], "* Standards for contour line output");
    EXPECT_EQ(lines[3], "yes     Output contour lines");
    EXPECT_EQ(lines[5], "m NHN   Outputdimension");
    EXPECT_EQ(lines[32], "no      show obs. without values");
    EXPECT_TRUE(fs::exists(isolineFile("keep.lin")));
    EXPECT_TRUE(fs::exists(isolineFile("keep.grd")));
    EXPECT_FALSE(fs::exists(tempDir() / "tmp" / "jso.lin"));
    EXPECT_FALSE(fs::exists(isolineFile("keep.arr"))) << "no arrows were asked for";
    std::ifstream grd(isolineFile("keep.grd"));
    std::string first;
    std::getline(grd, first);
    EXPECT_EQ(first, "DSAA");
    EXPECT_NE(output().find("The output file was successfully written"), std::string::npos);
}

// A field of zeros with no levels given and no level file has no level: the
// map is skipped with its warning and the job ends without a failure (the
// run goes on), writing no file.
TEST_F(ContourJobTest, AMapWithoutLevelsIsSkippedWithItsWarning) {
    model(4, 3, 0.0, 0.0, 100.0, [](double, double) { return 0.0; });
    options({});
    ContourJob topic = topicOfLayer("zero", 0.0f, 0.0f, 0.0f);
    int32_t status = 0;
    ISOIPR(job(topic), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output().find("40 in GEOISOL"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(isolineFile("zero.lin")));
    EXPECT_FALSE(fs::exists(isolineFile("zero.grd")));
}

// The level file of the model and the selection (<m4><NN>.lvl: "plan01")
// gives the levels; its colour zone file the colours, its line type file
// the line types (a plain type 3 with the width 0.25 mm of index 2).
TEST_F(ContourJobTest, LevelFilesGiveLevelsColoursAndLineTypes) {
    model(6, 4, 0.0, 0.0, 100.0, [](double x, double) { return x / 100.0; });
    options({});
    std::ofstream(isolineFile("plan01.lvl")) << "1.4 2.4\t3.4: 4.4\nnot 5.1\n";
    std::ofstream(isolineFile("plan01.czn")) << "0 2\n3 7\n";
    std::ofstream(isolineFile("plan01.ltp")) << "2.4 3\n";
    ContourJob topic = topicOfLayer("levels", 0.0f, 0.0f, 1.0f);
    int32_t status = 0;
    ISOIPR(job(topic), status);
    ASSERT_EQ(status, 0) << output();
    const auto lines = contourLines(readContourElements(isolineFile("levels.lin")));
    std::vector<double> seen;
    for (const ContourElement& e : lines) {
        seen.push_back(e.value);
        EXPECT_EQ(e.colour, e.value < 3.0 ? 2 : 7) << e.value;
        EXPECT_EQ(e.type, e.value == 2.4 ? 3 : 1) << e.value;
        EXPECT_EQ(e.pen, 2) << e.value;
    }
    EXPECT_EQ(seen, (std::vector<double>{1.4, 2.4, 3.4, 4.4, 5.1}));
}

// A map that shows no contour line says why and is written as asked: a
// field of one value everywhere (98 m, which is even one of the levels
// 96.1 to 99.9 by 0.2: a constant field crosses none) gives GEOISOL 672
// with that value; the plane h = x / 100 m on 8 x 6 cells of 100 m, whose
// nodes lie between the extreme cell centres' 0.5 and 7.5 (the edge nodes
// are means of their neighbours), under levels 20 to 30 gives 673 with
// 0.5 and 7.5. The same plane under levels 1 to 7 draws its lines without
// either note.
TEST_F(ContourJobTest, AMapWithoutAContourLineSaysWhy) {
    struct Case {
        const char* name;
        bool plane;
        float lowest, highest, step;
        const char* note;  // the message and its numbers, "" for none
    };
    const Case cases[] = {
        {"same", false, 96.1f, 99.9f, 0.2f, "672 in GEOISOL"},
        {"beyond", true, 20.0f, 30.0f, 1.0f, "673 in GEOISOL"},
        {"within", true, 1.0f, 7.0f, 1.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plane) model(8, 6, 0.0, 0.0, 100.0, [](double x, double) { return x / 100.0; });
        else model(8, 6, 0.0, 0.0, 100.0, [](double, double) { return 98.0; });
        options({});
        const size_t before = output().size();
        ContourJob topic = topicOfLayer(c.name, c.lowest, c.highest, c.step);
        int32_t status = 0;
        ISOIPR(job(topic), status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_TRUE(fs::exists(isolineFile(std::string(c.name) + ".lin")));
        const std::string said = output().substr(before);
        const std::string file = std::string(c.name) + ".lin";
        if (*c.note == 0) {
            EXPECT_EQ(said.find("shows no contour line"), std::string::npos) << said;
            EXPECT_FALSE(contourLines(readContourElements(isolineFile(file))).empty());
            continue;
        }
        EXPECT_TRUE(contourLines(readContourElements(isolineFile(file))).empty());
        EXPECT_NE(said.find(c.note), std::string::npos) << said;
        EXPECT_NE(said.find("The map shows no contour line"), std::string::npos) << said;
        EXPECT_NE(said.find(file), std::string::npos) << said;
        if (c.plane) {
            EXPECT_NE(said.find("between  5.00000E-01 and  7.50000E+00"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find("the field is\n"), std::string::npos) << said;
            EXPECT_NE(said.find("9.80000E+01 everywhere"), std::string::npos) << said;
        }
    }
}

}  // namespace
