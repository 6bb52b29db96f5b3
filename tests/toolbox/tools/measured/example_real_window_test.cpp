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
#include <cmath>
#include <set>
#include <functional>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/lake_bed.h"
#include "foundation/formats/lake_files_layout.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/measured_install.h"
#include "tests/support/plot_readers.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/tool_tables.h"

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
        pressLabelled("Yes");  // Do you want to see triangles?
        pressLabelled("No");   // Do you want to see points
        pressLabelled("No");   // Do you want to see values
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
    // The survey's pit as a standing water: a record at (0, 0) naming the
    // water "grube" with its level 95 m, and the water's contour table in
    // the output folder's "database" with its triangle file in "result": a
    // cone about the survey's pit floor of 300 m radius falling 30 m from
    // its rim at 108.5 m, in 10 rings of 36 points, so that its shore at 95
    // m is the circle of 300 (95 - 78.5) / 30 = 165 m.
    void addThePitAsAStandingWater() {
        const auto rows = tooltables::readWithShapelib(table_);
        ASSERT_EQ(rows.size(), 129u);
        const std::vector<dbtest::Field> fields{{"PUNKT", 'N', 5},  {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                                                {"Z", 'N', 8, 2},   {"PNAME", 'C', 16}, {"SYM", 'N', 2},
                                                {"COL", 'N', 2},    {"ART", 'C', 1},    {"DEL", 'C', 1},
                                                {"RAND", 'N', 4},   {"COM", 'C', 20}};
        std::vector<std::vector<std::string>> table;
        for (const auto& r : rows) {
            std::vector<std::string> t;
            for (const auto& f : fields) t.push_back(FIXEDTEXT::trimRight(r.at(FIXEDTEXT::lowerCopy(f.name))));
            table.push_back(t);
            if (FIXEDTEXT::trimRight(r.at("com")) == "pit floor") {
                centreX_ = std::stod(r.at("x"));
                centreY_ = std::stod(r.at("y"));
            }
        }
        table.push_back({"130", "0", "0", "95", "grube", "", "", "", "", "", "pit lake"});
        tooltables::writeTable(table_, fields, table);
        enter(project_);
        std::string geoout;
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geoout", geoout, status));
        out_ = fs::absolute(geoout);
        TestFolder::enter(root_);
        LakeBed bed;
        bed.polar(centreX_, centreY_, 300.0, 10, 36, cone(300.0, 78.5, 108.5));
        bed.write(out_, "grube");
    }
    // In the real window, after the menu's Triangulation: Escape answers
    // the messages (the triangle file and the outer contour saved, the
    // view's layer file saved) and the questions that "no" answers, Return
    // the one about the triangles. The step that did not come, empty when
    // all did.
    std::string answerTheTriangulationBoxes(XServer& x, Window w) {
        const std::vector<std::pair<std::string, std::string>> steps{
            {"Escape", "no distance for an outer contour"}, {"Escape", "the triangle file saved"},
            {"Escape", "the outer contour saved"},          {"Return", "see the triangles: yes"},
            {"Escape", "the layer file saved"},             {"Escape", "points: no"},
            {"Escape", "values: no"}};
        for (const auto& [key, what] : steps)
            if (!answerBox(x, w, key)) return what;
        return {};
    }
    // The survey's place among the tables of the data folder that the file
    // selector lists (".d*", by name).
    int32_t surveyPosition() const {
        std::vector<std::string> tables;
        for (const auto& e : fs::directory_iterator(table_.parent_path()))
            if (e.path().extension().string().starts_with(".d")) tables.push_back(e.path().filename().string());
        std::sort(tables.begin(), tables.end());
        const auto at = std::find(tables.begin(), tables.end(), "examsurv.dbf");
        return at == tables.end() ? 0 : static_cast<int32_t>(at - tables.begin()) + 1;
    }
    // The page's steps in the headless window: File, Tool..., Orvantie, the
    // survey in the file selector, Triangulation, the triangles seen.
    void scriptThePagesSteps() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, 7);                   // Orvantie
        ok();
        select(1053, surveyPosition());  // the survey
        ok();
        scriptTheTriangulation();
    }
    fs::path table_, result_, out_;
    double centreX_ = 0.0, centreY_ = 0.0;
};

// The survey with its pit lake, opened from the command line: the tool
// asks how the lake enters the plan ("integrated"), builds the lake's shore
// at its level from the lake's contour table, and the triangulation through
// the menu takes the shore as a pit contour (an inner contour, as the user
// agrees): its points are added to the survey's with negative numbers and
// are corners of the triangle file. The picture of the triangles is kept.
TEST_F(SurveyWindow, ThePitLakeEntersTheTriangulationAtItsLevel) {
    addThePitAsAStandingWater();
    ASSERT_FALSE(HasFatalFailure());
    PLATFORM::Raster title, picture;
    session(
        [&] {
            select(1082, 1);  // integrated (the first entry ends the list)
            select(1079, 8);  // Triangulation
            ok();
            pressLabelled("Yes");  // Treat open cut mines as inner contours
            cancel();              // no distance for an outer contour
            pressLabelled("Yes");  // see the triangles
            pressLabelled("No");   // points
            pressLabelled("No");   // values
        },
        title, picture, table_.string());
    ASSERT_FALSE(HasFatalFailure());
    // The shore line: one closed line on the circle of 165 m at 95 m.
    const LineFile shore = readLineFile((out_ / "isoline" / "grube.blh").string());
    ASSERT_EQ(shore.elements.size(), 1u);
    EXPECT_FLOAT_EQ(shore.elements[0].value, 95.0f);
    for (size_t k = 0; k < shore.elements[0].x.size(); ++k) {
        const double r = std::hypot(shore.elements[0].x[k] - centreX_, shore.elements[0].y[k] - centreY_);
        // 10-degree chords: the sagitta is below 0.0039 r.
        EXPECT_GE(r, 0.996 * 165.0 - 1e-3);
        EXPECT_LE(r, 165.0 + 1e-3);
    }
    // The pit-contour file holds it after its treatment's comment.
    const LineFile pit = readLineFile((out_ / "isoline" / "examsurv.res").string());
    ASSERT_EQ(pit.elements.size(), 2u);
    ASSERT_EQ(pit.comments.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(pit.comments[0]), "*isel: 1, h=   95.00");
    // The triangle file: the survey's 129 points and the shore's, which
    // carry negative numbers and are corners.
    LAKEFILES::Triangulation t;
    ASSERT_EQ(LAKEFILES::readTriangulation((result_ / "examsurv.tri").string(), t), LAKEFILES::TriangulationRead::kRead);
    const int32_t added = t.head[3];
    EXPECT_GE(added, 36);
    EXPECT_EQ(t.head[1], 129 + added);
    std::set<int32_t> negative;
    for (const auto& c : t.corners)
        for (const int32_t k : c)
            if (k < 0) negative.insert(k);
    EXPECT_EQ(static_cast<int32_t>(negative.size()), added);
    // The lake is an inner contour: its inside stays untriangulated. Of
    // the 2 n - 2 - 40 triangles of all n points (40 on the hull) those of
    // the shore polygon of b points with the i = 9 survey points inside it
    // (the ring of 100 m and the floor), 2 i + b - 2, are left out.
    const int32_t n = 129 + added;
    EXPECT_EQ(t.head[0], (2 * n - 2 - 40) - (2 * 9 + added - 2));
    // The triangles in black, the points and the lake's shore in red,
    // inside the frame.
    ASSERT_TRUE(xtest::pictureHolds(picture, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                 .colourIn(xtest::kInkBlack, xtest::kWindowMapInside, 8000)
                                                 .colourIn(xtest::kMarkRed, {270, 100, 755, 580}, 3000)));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    EXPECT_TRUE(picture.writePng((pictures / "survey_pit_lake_headless.png").string()));
    DOCPICTURE::expectShown(pictures / "survey_pit_lake_headless.png", "example/orvantie_survey_pit_lake.png");

    // The same in the real window under Xvfb, started with the survey on
    // its command line: the same triangle file and the same picture.
    const std::string headless = takeTriangulation();
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = (root_.parent_path() / "talveron.txt").string();
    Process program({TALVERON_PROGRAM, table_.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("tlvtools", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the lake: integrated";
    ASSERT_TRUE(answer(x, "Selection", 8, program)) << "the menu: Triangulation";
    // The question about the pit contours has "no", on the right, as its
    // default: "yes" is the left button (110, 84, 100 x 28 in the question's
    // layout), clicked until the question has gone.
    {
        Window d = 0;
        xtest::waitUntil([&] { return (d = x.dialog(w)) != 0; });
        ASSERT_NE(d, 0u) << "no question about the pit contours";
        x.waitDrawn(d);
        const std::string log = (root_ / "xdotool.txt").string();
        EXPECT_TRUE(xtest::waitUntil([&] {
            if (!x.viewable(d)) return true;
            x.focus(d, log);
            xdotool(x, {"mousemove", "--window", std::to_string(d), "160", "98", "click", "1"});
            return x.waitGone(d, std::chrono::seconds(3));
        })) << "the pit lake as an inner contour: yes";
    }
    const std::string missing = answerTheTriangulationBoxes(x, w);
    ASSERT_TRUE(missing.empty()) << missing;
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, picture, differing)) << differing << " pixels differ from the headless window";
    EXPECT_TRUE(x.captureWhole(w).writePng((pictures / "survey_pit_lake_real_window.png").string()));
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(takeTriangulation(), headless) << "the real window's triangle file";
}

TEST_F(SurveyWindow, FromTheToolListAndTheCommandLineInBothWindows) {
    ASSERT_GT(surveyPosition(), 0);
    PLATFORM::Raster title, fromList, fromCommandLine;
    session([&] { scriptThePagesSteps(); }, title, fromList);
    ASSERT_FALSE(HasFatalFailure());
    const std::string listed = takeTriangulation();
    // 216 triangles of the 129 points (Euler, 40 on the hull).
    ASSERT_GE(listed.size(), 20u);
    int32_t triangles = 0, points = 0;
    ASSERT_TRUE(LAKEFILES::readTriangulationCounts(listed.substr(0, listed.find('\n')), triangles, points));
    EXPECT_EQ(triangles, 216);
    EXPECT_EQ(points, 129);

    // The file line names the table as it was opened: on the command line
    // by the name the file selector gives it in the project's folder.
    session([&] { scriptTheTriangulation(); }, title, fromCommandLine, "talveron/example/data/examsurv.dbf");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(takeTriangulation(), listed);
    ASSERT_EQ(fromCommandLine.width(), 1024);
    ASSERT_TRUE(xtest::pictureHolds(fromCommandLine, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                         .colourIn(xtest::kInkBlack, xtest::kWindowMapInside, 8000)
                                                         .colourIn(xtest::kMarkRed, {270, 100, 755, 580}, 3000)));
    ASSERT_NE(fromCommandLine, title) << "the triangles, not the title picture";
    EXPECT_EQ(fromList, fromCommandLine);

    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    EXPECT_TRUE(fromCommandLine.writePng((pictures / "survey_orvantie_headless.png").string()));
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = (root_.parent_path() / "talveron.txt").string();
    Process program({TALVERON_PROGRAM, "talveron/example/data/examsurv.dbf"},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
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
    DOCPICTURE::expectShown(pictures / "survey_orvantie_menu.png", "example/orvantie_survey_menu.png");
    ASSERT_TRUE(answer(x, "Selection", 8, program)) << "the menu: Triangulation";
    // The distance question shows its prompt whole, as the headless window
    // laid it out: the frame as wide as the prompt (397 pixels, more than
    // the template's 380, which cut it at "(1...100000"), the dialog 10
    // pixels wider on each side; its picture is kept.
    const PLATFORM::HeadlessWindow::ShownDialog* asked = nullptr;
    for (const auto& d : window().shownDialogs)
        if (d.text(1001).starts_with("Maximum point distance for outer contour:")) asked = &d;
    ASSERT_NE(asked, nullptr) << "no distance question in the headless window";
    EXPECT_EQ(asked->text(1001), "Maximum point distance for outer contour: (1...100000)");
    const auto* frame = asked->find(1001);
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->layout.width, 397);
    {
        Window d = 0;
        xtest::waitUntil([&] { return (d = x.dialog(w)) != 0; });
        ASSERT_NE(d, 0u) << "no distance question in the real window";
        x.waitDrawn(d);
        const PLATFORM::Raster question = x.captureWhole(d);
        EXPECT_TRUE(question.writePng((pictures / "survey_orvantie_distance_question.png").string()));
        EXPECT_EQ(question.width(), frame->layout.x + frame->layout.width + 10);
        // The closing parenthesis: ink in the columns 402 to 406 of the
        // prompt's line (its 397 pixels from the frame's left side at 10),
        // which the dialog of 400 pixels did not have.
        int32_t ink = 0;
        for (int32_t px = 402; px <= 406 && px < question.width(); ++px)
            for (int32_t py = 10; py < 30; ++py) {
                const uint32_t c = question.at(px, py);
                if (((c >> 16) & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40) ++ink;
            }
        EXPECT_GE(ink, 6) << "the prompt's last character, \")\", in the real window";
    }
    const std::string missing = answerTheTriangulationBoxes(x, w);
    ASSERT_TRUE(missing.empty()) << missing;
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, fromCommandLine, differing)) << differing << " pixels differ from the headless window";
    EXPECT_TRUE(x.captureWhole(w).writePng((pictures / "survey_orvantie_real_window.png").string()));
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(takeTriangulation(), listed) << "the real window's triangle file";
}

// The page's own steps, in the headless window and in the real one: the
// program started in the project, File, Tool..., Orvantie, the survey
// chosen in the file selector (far down its list, reached with the Down
// key), Triangulation with no distance for an outer contour, the
// triangles seen without points and values. Both windows draw one
// picture, the page's: the survey's square with its coordinates, grid
// lines and the frame of the map page, whatever the title page before it
// drew without a grid.
TEST_F(SurveyWindow, ThePagesStepsDrawThePagesTrianglesInBothWindows) {
    const int32_t position = surveyPosition();
    ASSERT_GT(position, 12);  // below the lines the file list shows
    PLATFORM::Raster title, triangles;
    session([&] { scriptThePagesSteps(); }, title, triangles);
    ASSERT_FALSE(HasFatalFailure());
    const std::string headless = takeTriangulation();
    ASSERT_FALSE(headless.empty());
    // The map page: the triangles in black and the rim in red inside its
    // frame, and the coordinate grid's lines crossing the strip of 40
    // pixels between the map's frame and the survey's west rim, where
    // nothing else draws below the file line (without the grid only the
    // frame's lower edge crosses it).
    ASSERT_TRUE(xtest::pictureHolds(triangles, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                   .colourIn(xtest::kInkBlack, xtest::kWindowMapInside, 8000)
                                                   .colourIn(xtest::kMarkRed, {270, 100, 755, 580}, 3000)));
    int32_t gridBlack = 0;
    for (int32_t y = 100; y < 620; ++y)
        for (int32_t x = 238; x < 278; ++x)
            if (triangles.at(x, y) == xtest::kInkBlack) ++gridBlack;
    EXPECT_GE(gridBlack, 4 * 40) << "the grid's lines west of the survey";
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    EXPECT_TRUE(triangles.writePng((pictures / "survey_orvantie_triangles_headless.png").string()));
    DOCPICTURE::expectShown(pictures / "survey_orvantie_triangles_headless.png",
                            "example/orvantie_survey_triangles.png");

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    const std::string output = programOutput();
    ASSERT_TRUE(answer(x, "Selection", 7, program)) << "the tool list: Orvantie";
    {
        // The survey: the second name clicked (whatever the list shows
        // chosen first), then Down until the survey's line.
        constexpr int32_t kFileListTop = 62;
        const Window box = chooseInList(x, "TALVERON file selector box", 2, kFileListTop, program);
        ASSERT_NE(box, 0u) << "no file selector; the program wrote: " << fileContent(output);
        PLATFORM::Raster settled = x.captureWhole(box), previous;
        xtest::waitUntil([&] {
            previous = settled;
            settled = x.captureWhole(box);
            return settled == previous;
        });
        xdotool(x, {"windowfocus", "--sync", std::to_string(box)});
        std::vector<std::string> keys = {"key", "--delay", "50"};
        for (int32_t d = 2; d < position; ++d) keys.push_back("Down");
        xdotool(x, keys);
        ASSERT_TRUE(xtest::waitUntil([&] { return x.captureWhole(box) != settled; })) << "the survey chosen";
        ASSERT_TRUE(x.pressAndWaitGone(box, {"Return"}, (root_ / "xdotool.txt").string())) << "the file selector";
    }
    ASSERT_TRUE(answer(x, "Selection", 8, program)) << "the menu: Triangulation";
    const std::string missing = answerTheTriangulationBoxes(x, w);
    ASSERT_TRUE(missing.empty()) << missing << "; the program wrote: " << fileContent(output);
    showsAndKeeps(x, w, triangles, pictures, "survey_orvantie_triangles");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(takeTriangulation(), headless) << "the real window's triangle file";
}

}  // namespace
