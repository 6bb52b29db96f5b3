// Tlktrans in the real window: the test starts its own X server (Xvfb) and
// talveron with the tool and the example's contour map on its command line
// (the grid file BETA2007.gsb of proj-data installed as database/beta2007.gsb
// beside the configuration the program finds), picks "GK4 to UTM33" in the transformation list
// with the mouse, keeps the proposed name in the save box, answers the
// "saved" box and cancels the next file choice; the program ends with exit
// code 0. The corners of the written frame agree with PROJ's cct within
// 1 mm. Then the written map is opened in the viewer as a user opens it
// (`talveron <file>`) and its picture is kept in the tests' output folder
// (the README shows it). Tlventzr likewise rectifies the map by four
// control points, its confirmation answered in the real window.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/line_file_reader.h"
#include "foundation/numerics/ntv2_methods.h"
#include "tests/support/proj_cs2cs.h"
#include "tests/support/real_session_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

const fs::path kBeta = "/usr/share/proj/BETA2007.gsb";

class TlktransWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(kBeta)) << "BETA2007.gsb of proj-data is missing: run scripts/install-deps";
        // The installation root is the folder of the configuration the
        // program finds: the example's project carries its own.
        for (const fs::path& root : {root_, project_})
            if (fs::exists(root / "talveron.cfg")) {
                fs::create_directories(root / "database");
                fs::copy_file(kBeta, root / "database" / "beta2007.gsb", fs::copy_options::overwrite_existing);
            }
    }
    // Answers what comes until the program has ended (endAnswering): a
    // file selector with Escape, the "saved" box with Return.
    int untilTheEnd(XServer& x, Process& program) {
        std::string why;
        const int exitCode = xtest::endAnswering(
            x, program, 0, {{"TALVERON file selector box", "Escape"}, {"Talveron", "Return"}},
            (root_ / "xdotool.txt").string(), why);
        EXPECT_EQ(exitCode, 0) << why;
        return exitCode;
    }
};

}  // namespace

TEST_F(TlktransWindow, TheContourMapToUtm33AndShownInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path map = project_ / "isoline" / "h20200701_m01.lin";
    const fs::path out = project_ / "isoline" / "h20200701_m01_utm33.lin";
    Process program({TALVERON_PROGRAM, "Tlktrans", map.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), programOutput());
    ASSERT_TRUE(program.started());
    // The fourth entry of the list: "GK4 to UTM33".
    ASSERT_TRUE(answer(x, "Selection", 4, program))
        << "no transformation list (" << x.windows() << "); the program wrote: " << fileContent(programOutput());
    // The save box with the proposal h20200701_m01_utm33.
    const Window selector = x.waitForWindow("TALVERON file selector box", program);
    ASSERT_NE(selector, 0u) << "no save box; the program wrote: " << fileContent(programOutput());
    ASSERT_TRUE(x.waitDrawn(selector));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "gis";
    fs::create_directories(pictures);
    EXPECT_TRUE(x.captureWhole(selector).writePng((pictures / "tlktrans_save_box.png").string()));
    ASSERT_TRUE(x.pressAndWaitGone(selector, {"Return"}, (root_ / "xdotool.txt").string()));
    ASSERT_TRUE(xtest::waitUntil([&] { return fs::exists(out) || !program.running(); }));
    EXPECT_EQ(untilTheEnd(x, program), 0) << "the program wrote: " << fileContent(programOutput());
    ASSERT_TRUE(fs::exists(out)) << fileContent(programOutput());
    EXPECT_TRUE(fs::exists(project_ / "isoline" / "h20200701_m01_utm33.peg"));

    // The frame: the rectangle around the corners as PROJ moves them.
    const LineFile in = readLineFile(map.string(), true), f = readLineFile(out.string());
    ASSERT_FALSE(in.elements.empty());
    ASSERT_FALSE(f.elements.empty());
    if (CS2CS::onPath("cct")) {
        std::vector<std::pair<double, double>> corners;
        for (int k = 0; k < 5; ++k) corners.push_back({in.elements[0].x[static_cast<size_t>(k)], in.elements[0].y[static_cast<size_t>(k)]});
        const auto c = CS2CS::cct(CS2CS::gaussKruegerToUtm(4, 33, kBeta.string()),
                                  corners, root_);
        ASSERT_EQ(c.size(), 5u);
        double xmin = 1e38, ymin = 1e38, xmax = -1e38, ymax = -1e38;
        for (const auto& r : c) {
            xmin = std::min(xmin, r[0]);
            xmax = std::max(xmax, r[0]);
            ymin = std::min(ymin, r[1]);
            ymax = std::max(ymax, r[1]);
        }
        const LineElement& frame = f.elements[0];
        EXPECT_NEAR(*std::min_element(frame.x.begin(), frame.x.end()), xmin, 1e-3);
        EXPECT_NEAR(*std::max_element(frame.x.begin(), frame.x.end()), xmax, 1e-3);
        EXPECT_NEAR(*std::min_element(frame.y.begin(), frame.y.end()), ymin, 1e-3);
        EXPECT_NEAR(*std::max_element(frame.y.begin(), frame.y.end()), ymax, 1e-3);
    }

    // The map in UTM 33 in the viewer.
    Process viewer({TALVERON_PROGRAM, out.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                   project_.string(), programOutput());
    ASSERT_TRUE(viewer.started());
    Window w = 0;
    xtest::waitUntil([&] {
        if (!viewer.running()) return true;
        w = x.find(out.string());
        if (w == 0) w = x.find("Project: example");
        return w != 0 && x.viewable(w);
    });
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(programOutput());
    // The topography file offered: Escape.
    const Window top = x.waitForWindow("TALVERON file selector box", viewer);
    ASSERT_NE(top, 0u) << "no file selector of the topography (" << x.windows() << ")";
    ASSERT_TRUE(x.pressAndWaitGone(top, {"Escape"}, (root_ / "xdotool.txt").string()))
        << "the file selector of the topography stayed open after Escape";
    // The picture once the map is drawn and has settled: two polls in a
    // row alike, each the map (a window not yet painted is black and would
    // hold still as well). The window is the menu bar and the frame around
    // the graphics area: the map's blue lines and grey crosses inside the
    // black frame.
    const xtest::Picture picture = xtest::Picture()
                                   .background(xtest::kPageWhite, 300000)
                                   .colourIn(xtest::kLineBlue, {230, 80, 800, 650}, 8000)
                                   .colourIn(xtest::kGridGrey, {230, 80, 800, 650}, 500)
                                   .colour(xtest::kInkBlack, 8000)
                                   .drawnIn({180, 30, 845, 700}, 20000);
    PLATFORM::Raster shown, previous;
    const bool drawn = xtest::waitUntil([&] {
        shown = x.captureWhole(w);
        const bool settled = shown == previous && picture.faults(shown).empty();
        previous = shown;
        return settled;
    });
    EXPECT_TRUE(shown.writePng((pictures / "example_contour_map_utm33.png").string()));
    ASSERT_TRUE(drawn) << "no map drawn; the program wrote: " << fileContent(programOutput());
    EXPECT_TRUE(xtest::pictureHolds(shown, picture));
    DOCPICTURE::expectShown(pictures / "example_contour_map_utm33.png", "example/contour_map_utm33.png");
    ASSERT_TRUE(fileMenu(x, w, viewer, xtest::kExitItem)) << "File, Exit: the map";
    EXPECT_EQ(untilTheEnd(x, viewer), 0) << "the program wrote: " << fileContent(programOutput());
}

// Tlventzr in the real window on the same map: the control point file
// beside it, its confirmation (kept as a picture) answered with Return
// (yes), the "saved" box; every vertex of the written file is the closed
// form of the control points' rotation.
TEST_F(TlktransWindow, TheContourMapRectifiedInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path map = project_ / "isoline" / "h20200701_m01.lin";
    const fs::path out = project_ / "isoline" / "h20200701_m01.bla";
    // (x, y) -> (-(y - 5710000), x - 4590000), written as text.
    writeContent(project_ / "isoline" / "tlventzr.dat", "4590000 5710000 0 0\r\n"
                                                        "4596000 5710000 0 6000\r\n"
                                                        "4596000 5716000 -6000 6000\r\n"
                                                        "4590000 5716000 -6000 0\r\n"
                                                        "ascii\r\n");
    Process program({TALVERON_PROGRAM, "Tlventzr", map.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), programOutput());
    ASSERT_TRUE(program.started());
    const Window confirmation = x.waitForWindow("Tlventzr", program);
    ASSERT_NE(confirmation, 0u) << "no confirmation (" << x.windows() << "); the program wrote: "
                                << fileContent(programOutput());
    ASSERT_TRUE(x.waitDrawn(confirmation));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "gis";
    fs::create_directories(pictures);
    EXPECT_TRUE(x.captureWhole(confirmation).writePng((pictures / "tlventzr_confirmation.png").string()));
    ASSERT_TRUE(x.pressAndWaitGone(confirmation, {"Return"}, (root_ / "xdotool.txt").string()));
    ASSERT_TRUE(xtest::waitUntil([&] { return fs::exists(out) || !program.running(); }));
    EXPECT_EQ(untilTheEnd(x, program), 0) << "the program wrote: " << fileContent(programOutput());
    ASSERT_TRUE(fs::exists(out)) << fileContent(programOutput());
    const LineFile in = readLineFile(map.string(), true), f = readLineFile(out.string());
    std::vector<std::pair<double, double>> before, after;
    for (const LineElement& e : in.elements)
        for (int32_t k = 0; k < e.np; ++k) before.push_back({e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]});
    for (const LineElement& e : f.elements)
        for (int32_t k = 0; k < e.np; ++k) after.push_back({e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]});
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // The text form keeps the coordinates to its decimals.
        EXPECT_NEAR(after[i].first, -(before[i].second - 5710000.0), 1e-3) << i;
        EXPECT_NEAR(after[i].second, before[i].first - 4590000.0, 1e-3) << i;
    }
}
