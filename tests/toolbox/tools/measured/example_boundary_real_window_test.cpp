// A boundary polygon drawn on the example's survey in Orvantie as a user
// draws it: the map of "Create a boundary polygon manually" shown in the
// headless window through the program's main loop, and the program in the
// real window under Xvfb, started with the survey and answered through
// xdotool, showing the same map (its screen kept in the tests' output
// folder); there four points are clicked and the first again, the outer
// contour closed and saved, and the contour file the program writes holds
// those vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "tests/support/picture_check.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/base/tlv_files.h"

namespace {

namespace fs = std::filesystem;
using namespace xtest;

constexpr double kX0 = 4591000.0, kY0 = 5711000.0;

class BoundaryWindow : public RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MEASURED::install();
        table_ = project_ / "talveron" / "example" / "data" / "examsurv.dbf";
    }
    fs::path table_;
};

TEST_F(BoundaryWindow, APolygonDrawnInTheRealWindow) {
    // The corners of the polygon, as offsets from the survey's corner.
    const std::vector<std::pair<double, double>> corners{{100, 100}, {900, 100}, {900, 900}, {100, 900}};
    const auto menu = TLV::mainMenu({true, true, 7, false, 0, false, "exam"});
    const auto at = std::find_if(menu.begin(), menu.end(), [](const TLV::MenuItem& i) { return i.code == 5; });
    ASSERT_NE(at, menu.end());
    const int32_t entry = static_cast<int32_t>(at - menu.begin()) + 1;

    // The headless window: the map as the mode shows it, and the pixels of
    // the corners.
    PLATFORM::Raster map;
    std::vector<std::pair<int32_t, int32_t>> pixels;
    enter(project_);
    int32_t status = -1;
    std::string geoout;
    ASSERT_TRUE(TLV::folderOf("geoout", geoout, status));
    const fs::path out = fs::absolute(geoout);
    const std::string file = table_.string();
    const char* argv[] = {"talveron", file.c_str()};
    TLV::STARTUP(2, argv, status);
    ASSERT_EQ(status, 0);
    select(1079, entry);
    ok();
    cancel();  // no topography layer
    look([&] {
        map = PLATFORM::snapshot();
        for (const auto& [dx, dy] : corners) {
            int32_t px = 0, py = 0;
            pixelOf(kX0 + dx, kY0 + dy, px, py);
            pixels.emplace_back(px, py);
        }
        window().menu(TLV::kMenuFile, 4);  // Exit: the mode and the tool
    });
    TLV::MAINLOOP();
    TLV::SHUTDOWN();
    TestFolder::enter(root_);
    ASSERT_EQ(pixels.size(), 4u);
    // The map of the points: the red rim and symbols inside the frame.
    ASSERT_TRUE(xtest::pictureHolds(map, xtest::screenPage({185, 12, 840, 715}, 8000)
                                             .colourIn(xtest::kMarkRed, {270, 100, 755, 580}, 1000)));

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, table_.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("tlvtools", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(answer(x, "Selection", entry, program)) << "the menu: Create a boundary polygon manually";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    showsAndKeeps(x, w, map, pictures, "survey_boundary_map");
    const std::string log = (root_ / "xdotool.txt").string();
    // A click on a point; the next step waits until the window shows it.
    auto clickCorner = [&](size_t k) {
        const PLATFORM::Raster before = x.captureWhole(w);
        x.focus(w, log);
        xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(pixels[k].first),
                    std::to_string(pixels[k].second + PLATFORM::kMenuBarHeight), "click", "1"});
        return before;
    };
    auto changed = [&](const PLATFORM::Raster& before) {
        return xtest::waitUntil([&] { return x.dialog(w) != 0 || x.captureWhole(w) != before; });
    };
    clickCorner(0);
    ASSERT_TRUE(answerBox(x, w, "Return")) << "Outer contour: yes";
    for (size_t k = 1; k < 4; ++k) ASSERT_TRUE(changed(clickCorner(k))) << "corner " << k + 1 << " not drawn";
    clickCorner(0);
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the contour closed: Save";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the contour file saved";
    const fs::path con = out / "isoline" / "examsurv.con";
    ASSERT_TRUE(xtest::waitUntil([&] { return fs::exists(con); })) << "no contour file";
    EXPECT_TRUE(x.captureWhole(w).writePng((pictures / "survey_boundary_drawn_real_window.png").string()));
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    // The survey's rim, then the polygon drawn: its corners in order, the
    // points on its sides between them.
    const LineFile f = readLineFile(con.string());
    ASSERT_EQ(f.elements.size(), 2u);
    const LineElement& drawn = f.elements[1];
    size_t c = 0;
    for (size_t k = 0; k < drawn.x.size(); ++k) {
        const double dx = drawn.x[k] - kX0, dy = drawn.y[k] - kY0;
        if (c < 4 && std::fabs(dx - corners[c].first) < 1e-3 && std::fabs(dy - corners[c].second) < 1e-3) ++c;
        EXPECT_TRUE(std::fabs(dx - 100) < 1e-3 || std::fabs(dx - 900) < 1e-3 || std::fabs(dy - 100) < 1e-3 ||
                    std::fabs(dy - 900) < 1e-3)
            << "vertex " << k << " off the polygon's sides";
    }
    EXPECT_EQ(c, 4u);
}

}  // namespace
