// The Geopara session on the example in the real window: the test starts
// its own X server (Xvfb), runs talveron in the example's run laid into an
// installation (its global parameter table given the display fields), and
// goes through the session with keys and clicks sent by xdotool: File,
// Tool..., Geopara, the whole model, MGWL 1, the labels zu and m1, no
// topography; then Control + click on the cell of
// column 5, row 5, the value 12.5 and the text A1 in the value dialog.
// The map before and after the edit must equal pixel for pixel the rasters
// that the headless window draws for the same session; File, Exit saves
// the edit (the table then carries it, read by shapelib) and leaves the
// map, the tool and the program (exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/display_fields.h"
#include "tests/support/picture_check.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/grid/planextent.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class GeoparaWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        SAVEDMAPS::install();
        PARAMETERS::install();
        table_ = project_ / "talveron" / "example" / "data" / "exampar0.dbf";
        ASSERT_TRUE(addDisplayFields(table_.string()));
        original_ = fileContent(table_);
    }
    // The dialogs up to the map shown.
    void scriptTheMap() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, 4);                   // Geopara
        ok();
        ok();              // the plan limits: the whole model
        select(1169, 2);   // MGWL 1
        ok();
        select(1169, 2);   // zu
        select(1169, 2);   // m1 (the list lost zu)
        ok();
        cancel();  // no topography layer file
    }
    // Clicks the names of a mask-filtered selection (each click moves the
    // name to the chosen list, the names below it moving up), each seen
    // taken, then Return until the dialog has gone.
    bool choose(XServer& x, const std::vector<int32_t>& names, Process& program) {
        const Window w = next(x, "Selection", program);
        if (w == 0) return false;
        const std::string id = std::to_string(w), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(w);
        x.focus(w, log);
        for (const int32_t k : names) {
            const PLATFORM::Raster before = x.captureWhole(w);
            const int32_t y = 64 + 3 + 17 * (k - 1) + 8;
            xdotool(x, {"mousemove", "--window", id, "60", std::to_string(y), "click", "1"});
            if (!xtest::waitUntil([&] { return x.captureWhole(w) != before; })) return false;
        }
        return x.pressUntilGone(w, {"Return"}, log);
    }
    fs::path table_;
    std::string original_;
};

TEST_F(GeoparaWindow, TheSessionInTheRealWindowShowsTheSameMapAndSavesTheEdit) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    // The headless sessions: the map and the pixel of the cell (5, 5),
    // then the map with the edit.
    PLATFORM::Raster title, map, edited;
    int32_t px = 0, py = 0;
    headlessSession(
        [&] {
            scriptTheMap();
            window().action([&] {
                const GRID::GridDescription& d = GRID::gridDescription();
                pixelOf((d.gx[5] + d.gx[6]) / 200.0, (d.gy[5] + d.gy[6]) / 200.0, px, py);
            });
        },
        title, map);
    ASSERT_GT(px, 0);
    ASSERT_NE(map, title);
    GRID::resetPlanExtent();  // a new program run: the limits dialog again
    // The pointer over the cell in both windows before the map is taken:
    // the read-out line under the map names it.
    headlessSession(
        [&] {
            scriptTheMap();
            window().move(px, py);
            window().action([&] { map = PLATFORM::snapshot(); });
            window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft | PLATFORM::kStateControl, px, py);
            type(1256, "12.5");
            type(1257, "A1");
            ok();
            window().mouse(PLATFORM::kMouseLeftUp, PLATFORM::kStateControl, px, py);
        },
        title, edited);
    ASSERT_NE(map, title);
    ASSERT_NE(edited, map) << "the edit is drawn";
    // The maps are maps: the grey cells with their black labels in the
    // map's frame, the magnifier's red border amid them.
    const xtest::Picture labelled = xtest::Picture()
                                        .size(1024, 768)
                                        .background(xtest::kPageWhite, 300000)
                                        .colourIn(xtest::kGridGrey, {195, 38, 830, 670}, 30000)
                                        .colour(xtest::kInkBlack, 20000)
                                        .colourIn(xtest::kMarkRed, {450, 280, 575, 400}, 500)
                                        .colour(xtest::kLogoTint, 50)
                                        .drawnIn({165, 5, 860, 730}, 80000);
    EXPECT_TRUE(xtest::pictureHolds(map, labelled));
    EXPECT_TRUE(xtest::pictureHolds(edited, labelled));
    const auto headlessTable = tooltables::readWithShapelib(table_);
    writeBytes(table_, std::vector<unsigned char>(original_.begin(), original_.end()));  // the real session starts from the original

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answer(x, "Selection", 4, program)) << "the tool list";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the plan limits";
    ASSERT_TRUE(choose(x, {2}, program)) << "the layer";
    ASSERT_TRUE(choose(x, {2, 2}, program)) << "the labels";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";

    xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(px),
                std::to_string(py + PLATFORM::kMenuBarHeight)});
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, map, differing)) << differing << " pixels differ from the headless window";
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
    fs::create_directories(out);
    EXPECT_TRUE(x.captureWhole(w).writePng((out / "geopara_real_window.png").string()));

    // Control + click on the cell; the value dialog: 12.5 and A1.
    const std::string log = (root_ / "xdotool.txt").string();
    xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(px),
                std::to_string(py + PLATFORM::kMenuBarHeight), "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    Window d = 0;
    ASSERT_TRUE(xtest::waitUntil([&] { return (d = x.dialog(w)) != 0; })) << "the value dialog";
    x.waitDrawn(d);
    x.focus(d, log);
    const std::string id = std::to_string(d);
    xdotool(x, {"mousemove", "--window", id, "85", "247", "click", "--repeat", "3", "1", "type", "12.5"});
    xdotool(x, {"mousemove", "--window", id, "255", "247", "click", "--repeat", "3", "1", "type", "A1"});
    ASSERT_TRUE(x.pressUntilGone(d, {"Return"}, log)) << "the value dialog";
    EXPECT_TRUE(shows(x, w, edited, differing)) << differing << " pixels differ from the headless window's edit";
    EXPECT_TRUE(x.captureWhole(w).writePng((out / "geopara_real_window_edited.png").string()));

    // Exit leaves the map (the edit saved, its box answered), the tool and
    // the program.
    fileMenu(x, w, 4);
    EXPECT_TRUE(answerBox(x, w, "Return")) << "the saved table";
    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(tooltables::readWithShapelib(table_), headlessTable);
    const auto cell = tooltables::readWithShapelib(table_)[((5 - 1) * 61 + (5 - 1)) * 3];
    EXPECT_EQ(cell.at("w"), "12.500");
    EXPECT_EQ(cell.at("asci"), "A1");
}

}  // namespace
