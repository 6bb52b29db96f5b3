// The example's survey in the measured-values tool Orvantie as a user
// meets it: opened from the tool list (File, Tool..., Orvantie, the survey
// in the file selector) and from the command line, triangulated through
// the tool's menu, the triangles seen; both ways in the headless window
// give the same triangle file and the same picture, and the program in
// the real window under Xvfb, started with the survey on its command
// line and answered through xdotool, shows that picture (kept in the
// tests' output folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "lake_files_layout.h"
#include "measured_install.h"
#include "plot_readers.h"
#include "real_session_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace xtest;

class SurveyWindow : public RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MEASURED::install();
        table_ = project_ / "talveron" / "example" / "data" / "examsurv.dbf";
        result_ = project_ / "result";
    }
    // The menu's Triangulation (8th of a table with del and rand fields),
    // no distance for cutting an outer contour from the cloud (the table's
    // rand positions give it), the triangles seen, without names and
    // values.
    void scriptTheTriangulation() {
        select(1079, 8);
        ok();
        cancel();  // Maximum point distance for outer contour: none
        pressLabelled("yes");  // Do you want to see triangles?
        pressLabelled("no");   // Do you want to see points
        pressLabelled("no");   // Do you want to see values
    }
    // The files of a triangulation of the survey, removed before a session
    // so that each starts from the table alone.
    std::string takeTriangulation() {
        std::string text;
        for (const auto& e : fs::recursive_directory_iterator(project_)) {
            const std::string n = e.path().filename().string();
            if (n == "examsurv.tri") text = readText(e.path().string());
        }
        for (const auto& e : fs::recursive_directory_iterator(project_)) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("examsurv.") && n != "examsurv.dbf") fs::remove(e.path());
        }
        return text;
    }
    // The session in the headless window through the program's main loop:
    // the title, the script up to the triangles shown, their picture, then
    // File, Exit for the map and the tool, no other format for the
    // graphic, and (started without a file) File, Exit for the program.
    void session(const std::function<void()>& script, PLATFORM::Raster& title, PLATFORM::Raster& picture,
                 const std::string& file = std::string()) {
        enter(project_);
        int32_t status = -1;
        const char* argv[] = {"talveron", file.c_str()};
        TLV::STARTUP(file.empty() ? 1 : 2, argv, status);
        ASSERT_EQ(status, 0);
        window().action([&] { title = PLATFORM::snapshot(); });
        script();
        window().action([&] { picture = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the map and the tool
        cancel();                          // no other format
        if (file.empty()) window().menu(TLV::kMenuFile, 4);  // Exit: the program
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        std::string shown;
        for (const auto& t : boxTexts()) shown += t + " | ";
        for (const auto& d : screen_->dialogs) shown += d.question + "? | ";
        for (const auto& d : window().shownDialogs)
            shown += "[" + d.caption + " " + std::to_string(d.templateId) + ": " + d.text(10751) + d.text(10761) + d.text(1002) + "] ";
        EXPECT_TRUE(window().scriptDone()) << shown;
        TestFolder::enter(root_);
    }
    fs::path table_, result_;
};

TEST_F(SurveyWindow, FromTheToolListAndTheCommandLineInBothWindows) {
    // The file selector lists the data folder's tables by name.
    std::vector<std::string> tables;
    for (const auto& e : fs::directory_iterator(table_.parent_path()))
        if (e.path().extension() == ".dbf") tables.push_back(e.path().filename().string());
    std::sort(tables.begin(), tables.end());
    const auto at = std::find(tables.begin(), tables.end(), "examsurv.dbf");
    ASSERT_NE(at, tables.end());
    const int32_t position = static_cast<int32_t>(at - tables.begin()) + 1;

    PLATFORM::Raster title, fromList, fromCommandLine;
    session(
        [&] {
            window().menu(TLV::kMenuFile, 1);  // Tool...
            select(1082, 7);                   // Orvantie
            ok();
            select(1053, position);  // the survey
            ok();
            scriptTheTriangulation();
        },
        title, fromList);
    ASSERT_FALSE(HasFatalFailure());
    const std::string listed = takeTriangulation();
    // 216 triangles of the 129 points (Euler, 40 on the hull).
    ASSERT_GE(listed.size(), 20u);
    int32_t triangles = 0, points = 0;
    ASSERT_TRUE(LAKEFILES::readTriangulationCounts(listed.substr(0, listed.find('\n')), triangles, points));
    EXPECT_EQ(triangles, 216);
    EXPECT_EQ(points, 129);

    session([&] { scriptTheTriangulation(); }, title, fromCommandLine, table_.string());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(takeTriangulation(), listed);
    ASSERT_EQ(fromCommandLine.width(), 1024);
    ASSERT_GT(drawnPixels(fromCommandLine), 20000);
    ASSERT_NE(fromCommandLine, title) << "the triangles, not the title picture";
    EXPECT_EQ(fromList, fromCommandLine);

    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    EXPECT_TRUE(fromCommandLine.writePng((pictures / "survey_orvantie_headless.png").string()));
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = (root_.parent_path() / "talveron.txt").string();
    Process program({TALVERON_PROGRAM, table_.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    // Started with a table, the program's window is titled after the tool
    // box's tools.
    const Window w = x.waitForWindow("tlvtools", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    // The tool's menu, kept for a person to look at.
    const Window menu = x.waitForWindow("Selection", program);
    ASSERT_NE(menu, 0u) << "no menu; the program wrote: " << fileContent(output);
    x.waitDrawn(menu);
    EXPECT_TRUE(x.captureWhole(menu).writePng((pictures / "survey_orvantie_menu.png").string()));
    ASSERT_TRUE(answer(x, "Selection", 8, program)) << "the menu: Triangulation";
    // Escape answers the messages (the triangle file and the outer
    // contour saved, the view's layer file saved) and the questions that
    // "no" answers; Return the one about the triangles.
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "no distance for an outer contour";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the triangle file saved";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the outer contour saved";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "see the triangles: yes";
    for (const char* what : {"the layer file saved", "points: no", "values: no"})
        ASSERT_TRUE(answerBox(x, w, "Escape")) << what;
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, fromCommandLine, differing)) << differing << " pixels differ from the headless window";
    EXPECT_TRUE(x.captureWhole(w).writePng((pictures / "survey_orvantie_real_window.png").string()));
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(takeTriangulation(), listed) << "the real window's triangle file";
}

}  // namespace
