// The outer and the inner polygon of Orvantie's page drawn on the example's
// survey as a user draws them: the survey opened from the command line,
// "Create a boundary polygon manually", no topography file, the outer
// polygon's four corners clicked (100 m in from the survey's rim) and its
// first again, "Next", the inner triangle's three corners and its first
// again, answered as an inner contour, "Save". The headless window through
// the program's main loop and the program in the real window under Xvfb,
// answered through xdotool, show the same map pixel for pixel once the
// run starts again on the saved files (the page's picture); both write
// the polygons' corners into the contour files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/doc_picture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/picture_check.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/orvantie.h"

namespace {

namespace fs = std::filesystem;
using namespace xtest;

// The survey as Orvantie's page names it on the command line, in the
// project's folder.
constexpr const char* kSurvey = "talveron/example/data/examsurv.dbf";
constexpr double kX0 = 4591000.0, kY0 = 5711000.0;

using Corners = std::vector<std::pair<double, double>>;

// The polygons of the page, as offsets from the survey's south-west
// corner: the outer one 100 m in from the rim, the inner triangle.
const Corners kOuter{{100, 100}, {900, 100}, {900, 900}, {100, 900}};
const Corners kInner{{200, 200}, {800, 200}, {800, 800}};

// Whether the vertices of a contour element hold the corners in order and
// every further vertex lies on a side between two of them.
bool holdsInOrder(const LineElement& e, const Corners& corners) {
    size_t c = 0;
    for (size_t k = 0; k < e.x.size(); ++k) {
        const double dx = e.x[k] - kX0, dy = e.y[k] - kY0;
        const size_t at = c % corners.size();
        if (std::fabs(dx - corners[at].first) < 1e-3 && std::fabs(dy - corners[at].second) < 1e-3) {
            ++c;
            continue;
        }
        if (c == 0) return false;
        const auto& a = corners[(c - 1) % corners.size()];
        const auto& b = corners[c % corners.size()];
        const double cross = (b.first - a.first) * (dy - a.second) - (b.second - a.second) * (dx - a.first);
        if (std::fabs(cross) > 1e-3 * std::hypot(b.first - a.first, b.second - a.second)) return false;
    }
    // Every corner, and the first again at the end.
    return c == corners.size() + 1;
}

class PolygonsWindow : public RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MEASURED::install();
    }
    // The output folder's contour files as the run left them, checked and
    // then removed for the next session.
    void expectTheContourFiles(const fs::path& out) {
        const fs::path con = out / "isoline" / "examsurv.con", cin = out / "isoline" / "examsurv.cin";
        // The survey's rim (its RAND positions) stays the first outer
        // contour; the polygon drawn follows it.
        const LineFile outer = readLineFile(con.string());
        ASSERT_EQ(outer.elements.size(), 2u);
        EXPECT_TRUE(holdsInOrder(outer.elements[1], kOuter));
        const LineFile inner = readLineFile(cin.string());
        ASSERT_EQ(inner.elements.size(), 1u);
        EXPECT_TRUE(holdsInOrder(inner.elements[0], kInner));
        fs::remove(con);
        fs::remove(cin);
    }
};

TEST_F(PolygonsWindow, ThePagesPolygonsInBothWindows) {
    const auto menu = TLV::mainMenu({true, true, 7, false, 0, false, "exam"});
    const auto at = std::find_if(menu.begin(), menu.end(), [](const TLV::MenuItem& i) { return i.code == 5; });
    ASSERT_NE(at, menu.end());
    const int32_t entry = static_cast<int32_t>(at - menu.begin()) + 1;

    // The headless window: the pixels of the corners on the mode's map,
    // the clicks and answers of the page, the map once the menu of the new
    // run has come, then the menu left.
    PLATFORM::Raster map;
    Corners outerPixels, innerPixels;
    enter(project_);
    int32_t status = -1;
    std::string geoout;
    ASSERT_TRUE(TLV::folderOf("geoout", geoout, status));
    const fs::path out = fs::absolute(geoout);
    const char* argv[] = {"talveron", kSurvey};
    TLV::STARTUP(2, argv, status);
    ASSERT_EQ(status, 0);
    select(1079, entry);
    ok();
    cancel();  // no topography layer
    look([&] {
        auto pixels = [](const Corners& corners) {
            Corners p;
            for (const auto& [dx, dy] : corners) {
                int32_t px = 0, py = 0;
                pixelOf(kX0 + dx, kY0 + dy, px, py);
                p.emplace_back(px, py);
            }
            return p;
        };
        outerPixels = pixels(kOuter);
        innerPixels = pixels(kInner);
        auto click = [&](const std::pair<double, double>& p) {
            window().click(static_cast<int32_t>(p.first), static_cast<int32_t>(p.second));
        };
        click(outerPixels[0]);
        pressLabelled("Yes");  // Outer contour
        for (size_t k = 1; k < outerPixels.size(); ++k) click(outerPixels[k]);
        click(outerPixels[0]);
        pressLabelled("Next");
        click(innerPixels[0]);
        pressLabelled("No");  // an inner contour
        for (size_t k = 1; k < innerPixels.size(); ++k) click(innerPixels[k]);
        click(innerPixels[0]);
        pressLabelled("Save");
        window().action([&] { map = PLATFORM::snapshot(); });
        cancel();  // the menu of the new run: leave
    });
    TLV::MAINLOOP();
    TLV::SHUTDOWN();
    std::string said;
    for (const auto& t : boxTexts()) said += t + " | ";
    for (const auto& d : window().shownDialogs) said += "[" + std::to_string(d.templateId) + " " + d.caption + "] ";
    EXPECT_TRUE(window().scriptDone()) << said;
    TestFolder::enter(root_);
    EXPECT_TRUE(boxShown("examsurv.con saved")) << said;
    EXPECT_TRUE(boxShown("examsurv.cin saved")) << said;
    expectTheContourFiles(out);
    ASSERT_FALSE(HasFatalFailure());
    // The map: the red rim and polygons and the points' symbols inside
    // the frame; the picture of Orvantie's page.
    ASSERT_TRUE(xtest::pictureHolds(map, xtest::screenPage({185, 12, 840, 715}, 8000)
                                             .colourIn(xtest::kMarkRed, {270, 100, 755, 580}, 1000)));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    EXPECT_TRUE(map.writePng((pictures / "survey_polygons_headless.png").string()));
    DOCPICTURE::expectShown(pictures / "survey_polygons_headless.png", "example/orvantie_survey_polygons.png");

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, kSurvey}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("tlvtools", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(answer(x, "Selection", entry, program)) << "the menu: Create a boundary polygon manually";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";
    const std::string log = (root_ / "xdotool.txt").string();
    // A click on a corner; the next one waits until the window shows it
    // (or a box has come).
    auto click = [&](const std::pair<double, double>& p) {
        const PLATFORM::Raster before = x.captureWhole(w);
        x.focus(w, log);
        xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(static_cast<int32_t>(p.first)),
                    std::to_string(static_cast<int32_t>(p.second) + PLATFORM::kMenuBarHeight), "click", "1"});
        return xtest::waitUntil([&] { return x.dialog(w) != 0 || x.captureWhole(w) != before; });
    };
    ASSERT_TRUE(click(outerPixels[0])) << "the first corner";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "Outer contour: yes";
    for (size_t k = 1; k < outerPixels.size(); ++k) ASSERT_TRUE(click(outerPixels[k])) << "outer corner " << k + 1;
    ASSERT_TRUE(click(outerPixels[0])) << "the outer polygon closed";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "Contour: Next";
    ASSERT_TRUE(click(innerPixels[0])) << "the inner polygon's first corner";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "Outer contour: no";
    for (size_t k = 1; k < innerPixels.size(); ++k) ASSERT_TRUE(click(innerPixels[k])) << "inner corner " << k + 1;
    ASSERT_TRUE(click(innerPixels[0])) << "the inner polygon closed";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "Contour: Save";
    for (const char* file : {"examsurv.con", "examsurv.cin"})
        ASSERT_TRUE(answerBox(x, w, "Escape")) << file << " saved; the program wrote: " << fileContent(output);
    // The menu of the new run, moved aside below the main window as a
    // user moves it to look at the map: the map as the headless window
    // left it.
    const Window again = next(x, "Selection", program);
    ASSERT_NE(again, 0u) << "no menu of the new run; the program wrote: " << fileContent(output);
    x.waitDrawn(again);
    ASSERT_TRUE(xdotool(x, {"windowmove", std::to_string(again), "0", "840"})) << "the menu moved aside";
    showsAndKeeps(x, w, map, pictures, "survey_polygons");
    // The menu back on the screen as a whole, then left.
    ASSERT_TRUE(xdotool(x, {"windowmove", std::to_string(again), "0", "0"})) << "the menu moved back";
    ASSERT_TRUE(x.pressAndWaitGone(again, {"Escape"}, log)) << "the menu: leave";
    EXPECT_EQ(program.wait(kWaitLimit), 0) << "the program wrote: " << fileContent(output);
    expectTheContourFiles(out);
}

}  // namespace
