// Asctodbf in the real window on the example, with the three points of its
// page: the test starts its own X server (Xvfb) and talveron with the tool
// and the page's text file input/points.txt on its command line, answers
// the dialogs through xdotool as a user does (1/r**2 in the interpolation
// list, Return to the raster spacings proposed from the points' extent,
// 2500 m, the last name of the radius list, reached with the keyboard,
// Return to the closing boxes) until the program ends with exit code 0.
// The points table in the data folder, read back by shapelib, holds the
// raster of the proposed spacings over the points' extent: every node a
// value, each between the smallest and the largest point's value, and the
// nodes on a point that point's value; the triangle file and the outer
// contour are written beside it.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/support/real_session_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class AsctodbfWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
    }
};

TEST_F(AsctodbfWindow, ThePagesPointsBecomeARasterTableThroughTheRealWindowsDialogs) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    struct Point {
        double x, y, value;
    };
    const Point points[] = {{4591000, 5712000, 97.5}, {4592000, 5713000, 98.0}, {4593000, 5712500, 97.0}};
    fs::create_directories(project_ / "input");
    {
        std::ofstream text(project_ / "input" / "points.txt");
        for (const Point& p : points) text << static_cast<int64_t>(p.x) << ' ' << static_cast<int64_t>(p.y) << ' ' << p.value << '\n';
    }
    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, "Asctodbf", "input/points.txt"},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(answer(x, "Selection", 2, program)) << "the interpolation type; the program wrote: " << fileContent(output);
    // The spacings proposed: a spacing that gives fewer than 10 lines over
    // the extent is proposed anew as the extent's ninth, in the dialog shown
    // again; Return takes each proposal until the radius list comes.
    const std::string log = (root_ / "xdotool.txt").string();
    int spacings = 0;
    for (;;) {
        Window shown = 0;
        ASSERT_TRUE(xtest::waitUntil([&] {
            for (const char* title : {"Input", "Selection"}) {
                const Window w = x.find(title);
                if (w != 0 && x.viewable(w) && !(std::string(title) == "Selection" && answered_.count(w))) {
                    shown = w;
                    return true;
                }
            }
            return !program.running();
        })) << "no spacing dialog (" << x.windows() << "); the program wrote: " << fileContent(output);
        ASSERT_NE(shown, 0u) << "the program ended: " << fileContent(output);
        if (x.find("Input") != shown) break;
        ASSERT_LT(++spacings, 4) << "the spacings are not taken";
        ASSERT_TRUE(x.pressAndWaitGone(shown, {"Return"}, log));
    }
    EXPECT_GE(spacings, 1);
    ASSERT_TRUE(answerFarDown(x, "Selection", 13, program))
        << "the radius (" << x.windows() << "); the program wrote: " << fileContent(output);
    std::string why;
    const int exitCode = xtest::endAnsweringWithReturn(x, program, {"Talveron", "Selection"}, log, why);
    ASSERT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);

    const fs::path table = project_ / "talveron" / "example" / "data" / "points.dbf";
    ASSERT_TRUE(fs::exists(table)) << "the program wrote: " << fileContent(output);
    EXPECT_TRUE(fs::exists(project_ / "result" / "points.tri"));
    EXPECT_TRUE(fs::exists(project_ / "isoline" / "points.con"));
    const auto rows = tooltables::readWithShapelib(table);
    ASSERT_GE(rows.size(), 100u) << "at least 10 x 10 nodes";
    double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
    int onPoints = 0;
    for (const auto& r : rows) {
        const double nx = std::stod(r.at("x")), ny = std::stod(r.at("y"));
        xmin = std::min(xmin, nx);
        xmax = std::max(xmax, nx);
        ymin = std::min(ymin, ny);
        ymax = std::max(ymax, ny);
        ASSERT_NE(r.at("zexp"), "38") << "a node without a value at " << nx << ", " << ny;
        const double z = std::stod(r.at("z"));
        EXPECT_GE(z, 97.0 - 1e-3) << nx << ", " << ny;
        EXPECT_LE(z, 98.0 + 1e-3) << nx << ", " << ny;
        for (const Point& p : points)
            if (std::fabs(nx - p.x) < 0.01 && std::fabs(ny - p.y) < 0.01) {
                EXPECT_NEAR(z, p.value, 1e-3) << nx << ", " << ny;
                ++onPoints;
            }
    }
    // The raster spans the points' extent: its corners are the extent's.
    EXPECT_NEAR(xmin, 4591000.0, 0.01);
    EXPECT_NEAR(xmax, 4593000.0, 0.01);
    EXPECT_NEAR(ymin, 5712000.0, 0.01);
    EXPECT_NEAR(ymax, 5713000.0, 0.01);
    // The first point lies on the raster's corner.
    EXPECT_GE(onPoints, 1);
}

}  // namespace
