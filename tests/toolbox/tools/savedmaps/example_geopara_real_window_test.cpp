// The Geopara page's steps in the real window: the test starts its own X
// server (Xvfb), runs talveron in the example's run laid into an
// installation, and takes the page's steps with keys and clicks sent by
// xdotool: File, Tool..., Geopara, the plan limits, MGWL 1, the labels zu,
// MGWL-extension and Boundary conditions (the two reached by scrolling the
// list with the mouse wheel), no balance classes, the extent blue, all
// boundary conditions marked red, no topography. The map the window then
// shows, taken from outside through the X server, equals pixel for pixel
// the headless window's map of the same steps and the page's picture: the
// whole model, and the cut-out around the magnifier with the three cells
// that the page edits by Control + click (the tables given their display
// fields by GDAL as the page does). File, Exit saves the edits (both
// tables then hold what the headless session wrote, read by shapelib) and
// leaves the map, the tool and the program (exit code 0).
//
// The tests are skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/doc_picture.h"
#include "tests/support/ogrinfo.h"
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

// The cut-out of the page's edits: the 14 x 14 cells of 100 m around the
// magnifier, as typed into the limits dialog (xmin, xmax, ymin, ymax).
const std::vector<std::string> kCutOut = {"4592300", "4593700", "5712300", "5713700"};

// A cell the page edits: grid (0 global, 1 the magnifier), column and row
// of the upper aquifer, the value and text typed, the pixel of its centre.
struct Edit {
    int grid, is, jz;
    std::string value, text;
    int32_t px = 0, py = 0;
};

class GeoparaWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        SAVEDMAPS::install();
        PARAMETERS::install();
        global_ = project_ / "talveron" / "example" / "data" / "exampar0.dbf";
        magnifier_ = project_ / "talveron" / "database" / "exampar1.dbf";
    }
    // The display fields added to both tables by GDAL, as the page's block
    // does; the tables as they then are kept, so that every session starts
    // from them.
    void addTheDisplayFields() {
        ASSERT_TRUE(OGRINFO::available());
        for (const auto& [table, name] : {std::pair{global_, "exampar0"}, std::pair{magnifier_, "exampar1"}})
            for (const char* field : {"w character(7)", "wexp character(3)", "colb character(2)",
                                      "cola character(2)", "asci character(32)"})
                ASSERT_TRUE(OGRINFO::sql(table, std::string("ALTER TABLE ") + name + " ADD COLUMN " + field,
                                         root_ / "ogrinfo.txt"))
                    << fileContent(root_ / "ogrinfo.txt");
        originals_ = {fileContent(global_), fileContent(magnifier_)};
    }
    void restoreTheTables() {
        for (const auto& [table, bytes] : {std::pair{global_, originals_.first}, std::pair{magnifier_, originals_.second}})
            writeBytes(table, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

    // The page's steps in the headless window, from the tool list to the
    // map: the plan limits as proposed (the whole model) or the cut-out
    // typed, then steps 3 to 7.
    void scriptThePagesMap(bool cutOut) {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, 4);                   // Geopara
        ok();
        if (cutOut)
            for (size_t k = 0; k < kCutOut.size(); ++k) type(kLimitFields[k], kCutOut[k]);
        ok();              // the plan limits
        select(1169, 2);   // MGWL 1
        ok();
        select(1169, 2);   // zu
        select(1169, 23);  // MGWL-extension (the list lost zu)
        select(1169, 23);  // Boundary conditions
        ok();
        pressLabelled("No");  // no balance classes
        select(1082, 4);      // the extent: blue
        ok();
        select(1169, 17);  // all boundary conditions
        ok();
        select(1082, 2);  // marked red
        ok();
        cancel();  // no topography layer file
    }
    // The same steps in the real window, from the tool list on.
    void answerThePagesMap(XServer& x, Window w, Process& program, bool cutOut) {
        const std::string log = (root_ / "xdotool.txt").string();
        ASSERT_TRUE(answer(x, "Selection", 4, program)) << "the tool list";
        if (cutOut) {
            ASSERT_TRUE(answerLimits(x, program)) << "the plan limits: the cut-out";
        } else {
            ASSERT_TRUE(answer(x, "Input", 0, program)) << "the plan limits: the whole model";
        }
        ASSERT_TRUE(choose(x, {2}, program)) << "the layer";
        {
            const Window labels = next(x, "Selection", program);
            ASSERT_NE(labels, 0u) << "Output of";
            x.waitDrawn(labels);
            x.focus(labels, log);
            ASSERT_TRUE(clickName(x, labels, 2)) << "zu";
            ASSERT_TRUE(chooseNearTheEnd(x, labels, 23, 25)) << "MGWL-extension";
            // The list stays where it was scrolled: the name below moves
            // up into the line clicked.
            ASSERT_TRUE(clickNearTheEnd(x, labels, 23, 25)) << "Boundary conditions";
            ASSERT_TRUE(x.pressAndWaitGone(labels, {"Return"}, log));
        }
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "balance classes: no";
        ASSERT_TRUE(answer(x, "Selection", 4, program)) << "the extent: blue";
        {
            const Window kinds = next(x, "Selection", program);
            ASSERT_NE(kinds, 0u) << "Boundary condition output of";
            x.waitDrawn(kinds);
            x.focus(kinds, log);
            ASSERT_TRUE(chooseNearTheEnd(x, kinds, 17, 17)) << "All boundary conditions";
            ASSERT_TRUE(x.pressAndWaitGone(kinds, {"Return"}, log));
        }
        ASSERT_TRUE(answer(x, "Selection", 2, program)) << "marked red";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";
    }
    // The limits dialog given the cut-out: each of its four fields clicked,
    // emptied and typed into; then Return.
    bool answerLimits(XServer& x, Process& program) {
        const std::pair<int32_t, int32_t> places[] = {{115, 49}, {325, 49}, {115, 123}, {325, 123}};
        std::vector<TypedField> fields;
        for (size_t k = 0; k < kCutOut.size(); ++k) fields.push_back({places[k].first, places[k].second, kCutOut[k]});
        return answerFields(x, "Input", fields, program);
    }
    // Clicks the names of a mask-filtered selection (each click moves the
    // name to the chosen list, the names below it moving up), each seen
    // taken, then Return until the dialog has gone.
    bool choose(XServer& x, const std::vector<int32_t>& names, Process& program) {
        const Window w = next(x, "Selection", program);
        if (w == 0) return false;
        const std::string log = (root_ / "xdotool.txt").string();
        x.waitDrawn(w);
        x.focus(w, log);
        for (const int32_t k : names)
            if (!clickName(x, w, k)) return false;
        return x.pressAndWaitGone(w, {"Return"}, log);
    }
    // The map in the window, its graphics area taken from outside through
    // the X server, equals the headless window's and the page's picture.
    void showsThePagesPicture(XServer& x, Window w, const PLATFORM::Raster& expected, const std::string& name,
                              const std::string& picture) {
        int64_t differing = 0;
        EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
        const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
        fs::create_directories(out);
        ASSERT_TRUE(drawn.writePng((out / (name + "_real_window.png")).string()));
        DOCPICTURE::expectShown(out / (name + "_real_window.png"), picture);
    }

    static constexpr int32_t kLimitFields[4] = {1108, 1109, 1111, 1112};
    fs::path global_, magnifier_;
    std::pair<std::string, std::string> originals_;
};

TEST_F(GeoparaWindow, ThePagesStepsInTheRealWindowDrawThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    PLATFORM::Raster title, map;
    headlessSession([&] { scriptThePagesMap(false); }, title, map);
    ASSERT_NE(map, title);
    // The map is a map: the blue cells with their labels in the map's
    // frame, the orange boundary cells, the magnifier's red border.
    ASSERT_TRUE(xtest::pictureHolds(map, xtest::Picture()
                                             .size(1024, 768)
                                             .background(xtest::kPageWhite, 200000)
                                             .colourIn(PLATFORM::rgb(0x00, 0x51, 0xFF), {200, 40, 825, 670}, 100000)
                                             .colourIn(PLATFORM::rgb(0xFF, 0x51, 0x00), {200, 40, 825, 670}, 3000)
                                             .colour(xtest::kInkBlack, 15000)
                                             .colourIn(xtest::kMarkRed, {450, 280, 575, 400}, 500)
                                             .drawnIn({165, 5, 860, 705}, 250000)));

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerThePagesMap(x, w, program, false);
    if (HasFatalFailure()) return;
    showsThePagesPicture(x, w, map, "geopara_upper_aquifer", "example/geopara_upper_aquifer.png");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

TEST_F(GeoparaWindow, ThePagesEditsInTheRealWindowDrawThePagesPictureAndAreSaved) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    addTheDisplayFields();
    if (HasFatalFailure()) return;
    std::vector<Edit> edits = {{0, 25, 25, "12.5", "A1"}, {0, 36, 30, "0.05", ""}, {1, 4, 7, "", "pit"}};

    // The headless sessions: the cut-out gives the pixels of the cells'
    // centres, then the same steps with the edits give the map.
    PLATFORM::Raster title, map, edited;
    headlessSession(
        [&] {
            scriptThePagesMap(true);
            window().action([&] {
                const GRID::GridDescription& d = GRID::gridDescription();
                const GRID::Magnifier& a = d.magnifier[1];
                for (Edit& e : edits) {
                    double cx = 0, cy = 0;
                    if (e.grid == 0) {
                        cx = (d.gx[static_cast<size_t>(e.is)] + d.gx[static_cast<size_t>(e.is + 1)]) / 200.0;
                        cy = (d.gy[static_cast<size_t>(e.jz)] + d.gy[static_cast<size_t>(e.jz + 1)]) / 200.0;
                    } else {
                        const double x0 = d.gx[static_cast<size_t>(a.i1)] / 100.0,
                                     y0 = d.gy[static_cast<size_t>(a.j1)] / 100.0;
                        const double width = (d.gx[static_cast<size_t>(a.i2 + 1)] / 100.0 - x0) / a.nc;
                        cx = x0 + (e.is - 0.5) * width;
                        cy = y0 + (e.jz - 0.5) * width;
                    }
                    pixelOf(cx, cy, e.px, e.py);
                }
            });
        },
        title, map);
    for (const Edit& e : edits) ASSERT_GT(e.px, 0);
    GRID::resetPlanExtent();  // a new program run: the limits dialog again
    auto theEdits = [&] {
        for (const Edit& e : edits) {
            window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft | PLATFORM::kStateControl, e.px, e.py);
            type(1256, e.value);
            type(1257, e.text);
            ok();
            window().mouse(PLATFORM::kMouseLeftUp, PLATFORM::kStateControl, e.px, e.py);
        }
    };
    headlessSession(
        [&] {
            scriptThePagesMap(true);
            theEdits();
        },
        title, edited);
    ASSERT_NE(edited, map) << "the edits are drawn";
    const auto globalHeadless = tooltables::readWithShapelib(global_);
    const auto magnifierHeadless = tooltables::readWithShapelib(magnifier_);
    restoreTheTables();  // the real session starts from the tables before the edits

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerThePagesMap(x, w, program, true);
    if (HasFatalFailure()) return;
    int64_t differing = 0;
    ASSERT_TRUE(shows(x, w, map, differing)) << differing << " pixels differ from the headless window's map";
    // Control + click on each cell; the value dialog: the value and the text.
    const std::string log = (root_ / "xdotool.txt").string();
    for (const Edit& e : edits) {
        // The cell's middle as the window shows it before the edit.
        const int32_t cx = e.px - 5, cy = e.py + PLATFORM::kMenuBarHeight - 5;
        const PLATFORM::Raster before = x.capture(w, cx, cy, 11, 11);
        xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(e.px),
                    std::to_string(e.py + PLATFORM::kMenuBarHeight), "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
        Window d = 0;
        ASSERT_TRUE(xtest::waitUntil([&] { return (d = x.dialog(w)) != 0; })) << "the value dialog";
        x.waitDrawn(d);
        x.focus(d, log);
        // Each field clicked, emptied and typed into.
        const std::string id = std::to_string(d);
        for (const auto& [column, text] : {std::pair{"85", e.value}, std::pair{"255", e.text}}) {
            ASSERT_TRUE(xdotool(x, {"mousemove", "--window", id, column, "247", "click", "1"}));
            ASSERT_TRUE(xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}));
            if (!text.empty()) {
                ASSERT_TRUE(xdotool(x, {"type", "--delay", "20", text}));
            }
        }
        ASSERT_TRUE(x.pressAndWaitGone(d, {"Return"}, log)) << "the value dialog";
        // The cell drawn in its new look before the next click.
        ASSERT_TRUE(x.waitChanged(w, cx, cy, before)) << "the edit drawn";
    }
    // The pointer back over the last cell, where the headless window's last
    // click left it: the read-out line under the map names that cell.
    const Edit& last = edits.back();
    xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(last.px),
                std::to_string(last.py + PLATFORM::kMenuBarHeight)});
    showsThePagesPicture(x, w, edited, "geopara_upper_aquifer_edited", "example/geopara_upper_aquifer_edited.png");

    // Exit leaves the map (the edits saved, each table's box answered), the
    // tool and the program.
    ASSERT_TRUE(fileMenu(x, w, program, xtest::kExitItem)) << "File, Exit: the map";
    EXPECT_TRUE(answerBox(x, w, "Return")) << "the saved global table";
    EXPECT_TRUE(answerBox(x, w, "Return")) << "the saved magnifier table";
    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    // Both tables hold what the headless session wrote, record for record.
    for (const auto& [table, headless] : {std::pair{global_, globalHeadless}, std::pair{magnifier_, magnifierHeadless}}) {
        const auto real = tooltables::readWithShapelib(table);
        ASSERT_EQ(real.size(), headless.size()) << table;
        for (size_t r = 0; r < real.size(); ++r)
            EXPECT_EQ(real[r], headless[r]) << table << " record " << r + 1;
    }
    const auto cell = tooltables::readWithShapelib(global_)[((25 - 1) * 61 + (25 - 1)) * 3];
    EXPECT_EQ(cell.at("w"), "12.500");
    EXPECT_EQ(cell.at("asci"), "A1");
}

}  // namespace
