// The section through the example's triangulated survey and its contour
// plan as a user meets them: the survey opened from the command line,
// "Create a sectional view" in Orvantie's menu, the trace file selector
// cancelled and the proposed line, limits and exaggeration accepted; or
// "Construct contour lines" with the options and the proposed levels. The
// headless window through the program's main loop and the program in the
// real window under Xvfb, answered through xdotool, show the same graphic
// pixel for pixel (both pictures kept in the tests' output folder); or
// "Characteristic of a remaining pit", whose area diagram comes first and
// its volume diagram after it; or
// "Create an Arcview-ASCII-grid", whose grid file both write alike and
// GDAL draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "toolbox/tools/contour/contour_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/launcher/launcher_install.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/doc_picture.h"
#include "tests/support/gdal_grid.h"
#include "tests/support/picture_check.h"
#include "tests/support/plot_readers.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"

namespace {

// The example's parameter tables that Orvantie's menu offers, found where
// the engine finds them: exampar0.dbf in the data folder and the
// magnifier's exampar1.dbf in the shared database folder.
constexpr int32_t kExampleParameterTables = 2;

// The survey as Orvantie's page names it on the command line, in the
// project's folder.
constexpr const char* kSurvey = "talveron/example/data/examsurv.dbf";

namespace fs = std::filesystem;
using namespace xtest;

class SurfaceWindow : public RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MEASURED::install();
        table_ = project_ / "talveron" / "example" / "data" / "examsurv.dbf";
    }
    static int32_t position(const std::vector<TLV::MenuItem>& items, int32_t code) {
        const auto at = std::find_if(items.begin(), items.end(), [code](const TLV::MenuItem& i) { return i.code == code; });
        return static_cast<int32_t>(at - items.begin()) + 1;
    }
    // The position of an action in the menu of the triangulated survey.
    static int32_t actionPosition(int32_t code) {
        return position(TLV::mainMenu({true, true, 17, false, kExampleParameterTables, true, "exam"}), code);
    }
    static int32_t sectionPosition() { return actionPosition(18); }
    // The headless window, started with the survey: triangulated first
    // (its triangles not seen; the run begins anew with the outer contour
    // the RAND positions gave), then the action with the script's answers;
    // its picture taken when the graphic is shown, then File, Exit.
    PLATFORM::Raster headless(int32_t code, const std::function<void()>& answers) {
        PLATFORM::Raster shown;
        headlessAction(code, [&] {
            answers();
            window().action([&] { shown = PLATFORM::snapshot(); });
            window().menu(TLV::kMenuFile, 4);  // Exit: the graphic and the tool
            cancel();                          // no other format
        });
        return shown;
    }
    // The same session for an action that writes a file and shows no
    // graphic: its answers, then the menu left.
    void headlessWrite(int32_t code, const std::function<void()>& answers) {
        headlessAction(code, [&] {
            answers();
            cancel();  // the menu: leave
        });
    }
    // The headless window started with the survey, triangulated, the
    // action chosen and the script of the rest of the run.
    void headlessAction(int32_t code, const std::function<void()>& rest) {
        enter(project_);
        int32_t status = -1;
        const char* argv[] = {"talveron", kSurvey};
        TLV::STARTUP(2, argv, status);
        EXPECT_EQ(status, 0);
        select(1079, position(TLV::mainMenu({true, true, 7, false, kExampleParameterTables, false, "exam"}), 8));
        ok();
        cancel();              // no distance for an outer contour
        pressLabelled("No");   // the triangles not seen
        select(1079, actionPosition(code));
        ok();
        rest();
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone());
        TestFolder::enter(root_);
    }
    // The headless window's picture kept in the folder as <name>_headless.png:
    // the page's picture (shown), pixel for pixel.
    static void keptAsThePagesPicture(const PLATFORM::Raster& r, const fs::path& folder, const std::string& name,
                                      const std::string& shown) {
        fs::create_directories(folder);
        const fs::path kept = folder / (name + "_headless.png");
        EXPECT_TRUE(r.writePng(kept.string()));
        DOCPICTURE::expectShown(kept, shown);
    }
    // The program started in the X server with the survey on its command
    // line, up to its main window: that window, or 0 with why saying what
    // did not come.
    Window startWithTheSurvey(XServer& x, Process& program, std::string& why) {
        program = Process({TALVERON_PROGRAM, kSurvey}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                          project_.string(), programOutput());
        if (!program.started()) {
            why = "the program did not start";
            return 0;
        }
        const Window w = x.waitForWindow("tlvtools", program);
        if (w == 0) why = "no window (" + x.windows() + "); the program wrote: " + fileContent(programOutput());
        return w;
    }
    // The next dialog of the program: the field at (column, row) of it
    // clicked, emptied and typed into, then Return, seen gone.
    bool typeInto(XServer& x, Window main, int32_t column, int32_t row, const std::string& text) {
        Window d = 0;
        xtest::waitUntil([&] { return (d = x.dialog(main)) != 0; });
        if (d == 0) return false;
        const std::string id = std::to_string(d), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(d);
        x.focus(d, log);
        return xdotool(x, {"mousemove", "--window", id, std::to_string(column), std::to_string(row), "click", "1"}) &&
               xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}) &&
               xdotool(x, {"type", "--delay", "20", text}) && x.pressAndWaitGone(d, {"Return"}, log);
    }
    // The next dialog, the levels: its three fields (the first and last
    // level and the step) clicked, emptied and typed into, then Return
    // and the dialog seen gone.
    bool typeLevels(XServer& x, Window main, const std::array<std::string, 3>& levels) {
        Window d = 0;
        xtest::waitUntil([&] { return (d = x.dialog(main)) != 0; });
        if (d == 0) return false;
        const std::string id = std::to_string(d), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(d);
        x.focus(d, log);
        const std::array<const char*, 3> columns{"80", "220", "360"};
        for (size_t k = 0; k < 3; ++k)
            if (!xdotool(x, {"mousemove", "--window", id, columns[k], "49", "click", "1"}) ||
                !xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}) ||
                !xdotool(x, {"type", "--delay", "20", levels[k]}))
                return false;
        return x.pressAndWaitGone(d, {"Return"}, log);
    }
    // The next dialog: the fields at the places given (column, row, text)
    // each clicked, emptied and typed into, then Return, seen gone.
    bool typeFields(XServer& x, Window main, const std::vector<std::tuple<int32_t, int32_t, std::string>>& fields) {
        Window d = 0;
        xtest::waitUntil([&] { return (d = x.dialog(main)) != 0; });
        if (d == 0) return false;
        const std::string id = std::to_string(d), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(d);
        x.focus(d, log);
        for (const auto& [column, row, text] : fields)
            if (!xdotool(x, {"mousemove", "--window", id, std::to_string(column), std::to_string(row), "click", "1"}) ||
                !xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}) ||
                !xdotool(x, {"type", "--delay", "20", text}))
                return false;
        return x.pressAndWaitGone(d, {"Return"}, log);
    }
    // The next box or dialog of the program, expected to carry the title,
    // with the key pressed in it once and the box seen gone.
    bool answerTitled(XServer& x, Window main, const std::string& title, const std::string& key) {
        Window d = 0;
        std::string shown;
        xtest::waitUntil([&] { return (d = x.dialog(main, &shown)) != 0; });
        if (d == 0 || shown != title) {
            ADD_FAILURE() << "the next window is \"" << shown << "\", not \"" << title << "\"";
            return false;
        }
        return x.pressAndWaitGone(d, {key}, (root_ / "xdotool.txt").string());
    }
    // The ArcView grid drawn by GDAL as Orvantie's page draws it (the
    // heights from blue through green to brown, the cells without a value
    // white), into the file given.
    void drawTheGrid(const fs::path& grid, const fs::path& drawn) {
        const fs::path colours = drawn.parent_path() / "survey_colours.txt";
        std::ofstream(colours) << "nv 255 255 255\n0% 40 80 200\n50% 60 170 80\n100% 150 100 50\n";
        fs::remove(drawn);
        gdalReport({"gdaldem", "color-relief", "-q", "-of", "PNG", grid.string(), colours.string(), drawn.string()},
                   drawn.parent_path());
    }
    fs::path table_;
};

// The section of Orvantie's page: no trace file, the two points as
// proposed, the limits as proposed with the water level 95 m, the
// exaggeration 5.
TEST_F(SurfaceWindow, TheSectionInBothWindows) {
    const PLATFORM::Raster section = headless(18, [&] {
        cancel();  // no trace file
        ok();      // the two points as proposed
        type(1086, "95");
        ok();  // the limits as proposed and the water level
        type(1002, "5");
        ok();  // the exaggeration
    });
    // The section: its black frame and axes, the ground water's green area
    // below 95 m in the pit and the surface's orange line; the picture of
    // Orvantie's page.
    ASSERT_TRUE(xtest::pictureHolds(section, xtest::screenPage({10, 240, 1015, 475}, 8000)
                                                 .colourIn(PLATFORM::rgb(0x00, 0xFF, 0xAA), {350, 330, 675, 430}, 4000)
                                                 .colourIn(PLATFORM::rgb(0xFF, 0x8E, 0x00), {30, 270, 995, 435}, 1000)));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    keptAsThePagesPicture(section, pictures, "survey_section", "example/orvantie_survey_section.png");

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startWithTheSurvey(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", sectionPosition(), program)) << "the menu: Create a sectional view";
    for (const char* key : {"Escape", "Return"})
        ASSERT_TRUE(answerBox(x, w, key)) << key << "; the program wrote: " << fileContent(output);
    // The water level, the third field of the limits; the exaggeration,
    // the field of its input box.
    ASSERT_TRUE(typeInto(x, w, 360, 49, "95")) << "the water level; the program wrote: " << fileContent(output);
    ASSERT_TRUE(typeInto(x, w, 200, 45, "5")) << "the exaggeration; the program wrote: " << fileContent(output);
    showsAndKeeps(x, w, section, pictures, "survey_section");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

// The contour plan of Orvantie's page: "Construct contour lines", the
// contour options accepted, the levels from 80 m to 110 m every 5 m, the
// file selector of a topography file cancelled.
TEST_F(SurfaceWindow, TheContourPlanInBothWindows) {
    CONTOUR::install();  // the labels of the points placed as the program places them
    const PLATFORM::Raster plan = headless(16, [&] {
        ok();  // the contour options as they are
        type(10841, "80");
        type(1085, "110");
        type(1086, "5");
        ok();      // the levels
        cancel();  // no topography file of another name
    });
    // The plan: the blue contour lines of the pit inside the black frame;
    // the picture of Orvantie's page.
    ASSERT_TRUE(xtest::pictureHolds(plan, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                              .colourIn(xtest::kLineBlue, {340, 160, 690, 520}, 5000)));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    keptAsThePagesPicture(plan, pictures, "survey_contours", "example/orvantie_survey_contours.png");

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startWithTheSurvey(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", actionPosition(16), program)) << "the menu: Construct contour lines";
    // The pointer out of the plan (the list's click left it there), where
    // resting on a point would show that point's name and value.
    xdotool(x, {"mousemove", "--window", std::to_string(w), "1020", "800"});
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the options; the program wrote: " << fileContent(output);
    ASSERT_TRUE(typeLevels(x, w, {"80", "110", "5"})) << "the levels; the program wrote: " << fileContent(output);
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography; the program wrote: " << fileContent(output);
    showsAndKeeps(x, w, plan, pictures, "survey_contours");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

// The pit's characteristic: "Characteristic of a remaining pit" shows the
// area diagram; File, Exit leaves it, the level table and the text tables
// are written (the decimal separator asked: the right button, Cancel in
// the headless window) and the program ends.
TEST_F(SurfaceWindow, ThePitsAreaDiagramInBothWindows) {
    const PLATFORM::Raster diagram = headless(21, [] {});
    // The diagram: its grey lines of the axes inside the black frame; the
    // picture of Orvantie's page.
    ASSERT_TRUE(xtest::pictureHolds(diagram, xtest::screenPage({40, 12, 985, 675}, 8000)
                                                 .colourIn(xtest::kGridGrey, {160, 95, 960, 630}, 2000)));
    EXPECT_TRUE(fs::exists(project_ / "result" / "examsurv.vol"));
    EXPECT_TRUE(fs::exists(project_ / "database" / "examsurvres.dbf"));
    fs::remove(project_ / "result" / "examsurv.vol");
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    keptAsThePagesPicture(diagram, pictures, "survey_pit_area", "example/orvantie_survey_pit_area.png");

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startWithTheSurvey(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", actionPosition(21), program))
        << "the menu: Characteristic of a remaining pit";
    showsAndKeeps(x, w, diagram, pictures, "survey_pit_area");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_TRUE(fs::exists(project_ / "result" / "examsurv.vol"));
}

// The pit's volume diagram as Orvantie's page reaches it: the area
// diagram saved as examsurvf.lin (File, Save..., the limits as they are,
// no other format), then the level table written and the volume diagram
// shown; the picture of the page, in both windows.
TEST_F(SurfaceWindow, ThePitsVolumeDiagramInBothWindows) {
    const PLATFORM::Raster diagram = headless(21, [&] {
        window().menu(TLV::kMenuFile, 2);  // Save...
        type(1052, "examsurvf.lin");
        ok();
        ok();      // the limits as they are
        cancel();  // no other format
    });
    ASSERT_TRUE(xtest::pictureHolds(diagram, xtest::screenPage({40, 12, 985, 675}, 8000)
                                                 .colourIn(xtest::kGridGrey, {160, 95, 960, 630}, 2000)));
    EXPECT_TRUE(fs::exists(project_ / "database" / "examsurvres.dbf"));
    // The area diagram saved; the real window starts without it, as the
    // page's steps do (else the program asks whether to save anyway).
    const fs::path saved = project_ / "result" / "examsurvf.lin";
    EXPECT_TRUE(fs::exists(saved));
    fs::remove(saved);
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    keptAsThePagesPicture(diagram, pictures, "survey_pit_volume", "example/orvantie_survey_pit_volume.png");

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startWithTheSurvey(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", actionPosition(21), program))
        << "the menu: Characteristic of a remaining pit";
    // The area diagram shown (the grey lines of its axes), then File,
    // Save... with the name typed.
    ASSERT_TRUE(xtest::waitUntil([&] {
        const PLATFORM::Raster area = x.captureWhole(w);
        int32_t grey = 0;
        for (int32_t row = 0; row < area.height(); ++row)
            for (int32_t column = 0; column < area.width(); ++column)
                if (area.at(column, row) == xtest::kGridGrey) ++grey;
        return grey >= 2000;
    })) << "no area diagram; the program wrote: " << fileContent(output);
    ASSERT_TRUE(fileMenu(x, w, program, xtest::kSaveItem)) << "File, Save...";
    ASSERT_TRUE(typeInto(x, w, 100, 40, "examsurvf.lin")) << "the save box; the program wrote: " << fileContent(output);
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the limits; the program wrote: " << fileContent(output);
    // The box that names the saved diagram, the file selector of another
    // format, then the box that names the level table written.
    for (const auto& [title, key] :
         {std::pair{"Talveron", "Escape"}, {"TALVERON file selector box", "Escape"}, {"Talveron", "Escape"}})
        ASSERT_TRUE(answerTitled(x, w, title, key)) << title << "; the program wrote: " << fileContent(output);
    showsAndKeeps(x, w, diagram, pictures, "survey_pit_volume");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_TRUE(fs::exists(saved)) << "the area diagram saved in the real window";
}

// The ArcView grid of Orvantie's page: "Create an Arcview-ASCII-grid",
// 25 m typed for both spacings, OK, the counts shown once more, OK. The
// grid that the headless window's session writes and the one the program
// writes in the real window are the same file, and GDAL draws each as the
// page's picture.
TEST_F(SurfaceWindow, TheArcViewGridInBothWindows) {
    headlessWrite(10, [&] {
        type(1096, "25");
        type(1099, "25");
        ok();  // the spacings
        ok();  // the counts shown once more
    });
    std::string geoout;
    enter(project_);
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geoout", geoout, status));
    const fs::path grid = fs::absolute(geoout) / "isoline" / "examsurv.asc";
    TestFolder::enter(root_);
    ASSERT_TRUE(fs::exists(grid));
    const std::string headlessGrid = readText(grid.string());
    // The survey's square of 1 km in 40 cells of 25 m from its corner.
    EXPECT_NE(headlessGrid.find("ncols         40"), std::string::npos) << headlessGrid.substr(0, 200);
    EXPECT_NE(headlessGrid.find("xllcorner     4591000"), std::string::npos) << headlessGrid.substr(0, 200);
    EXPECT_NE(headlessGrid.find("cellsize      25"), std::string::npos) << headlessGrid.substr(0, 200);
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    drawTheGrid(grid, pictures / "survey_grid_headless.png");
    DOCPICTURE::expectShown(pictures / "survey_grid_headless.png", "example/orvantie_survey_grid.png");
    fs::remove(grid);

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startWithTheSurvey(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", actionPosition(10), program))
        << "the menu: Create an Arcview-ASCII-grid";
    // The spacings: the third field of the x row and of the y row.
    ASSERT_TRUE(typeFields(x, w, {{299, 44, "25"}, {299, 120, "25"}}))
        << "the spacings; the program wrote: " << fileContent(output);
    for (const auto& [title, key] : {std::pair{"Grid dimension", "Return"}, {"Talveron", "Escape"}, {"Selection", "Escape"}})
        ASSERT_TRUE(answerTitled(x, w, title, key)) << title << "; the program wrote: " << fileContent(output);
    EXPECT_EQ(program.wait(kWaitLimit), 0) << "the program wrote: " << fileContent(output);
    ASSERT_TRUE(fs::exists(grid)) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(readText(grid.string()), headlessGrid);
    drawTheGrid(grid, pictures / "survey_grid_real_window.png");
    DOCPICTURE::expectShown(pictures / "survey_grid_real_window.png", "example/orvantie_survey_grid.png");
}

}  // namespace
