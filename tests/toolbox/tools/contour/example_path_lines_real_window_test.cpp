// Tlvpoint in the real window on the example's run: the test starts its
// own X server (Xvfb) and talveron with the tool and the positions file on
// the command line, answers the questions with Return (the defaults: the
// decimal comma, the shapefile) and the "saved" box until the program ends
// (exit code 0). What
// the program wrote must equal byte for byte what the same answers give in
// the headless window of the test's own process; the first question and
// the last box, as the X server shows them, are kept as screenshots in the
// tests' output folder.
//
// The path lines of the page: in the program as a user starts it (its
// start, the main loop, the tool list, every part it installs), Tlvpoint
// writes the shapefile of the run's path lines, Gistolin imports it as the
// project's topography and Geoisol draws it under the contour map of the
// lower aquifer. The headless window's map of those steps is the page's
// picture, and the real window, given the same steps by keys and clicks,
// shows it pixel for pixel.
//
// The tests are skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <shapefil.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/doc_picture.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/picture_check.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/parameters/ippolasc.h"
#include "toolbox/tools/parameters/asctodbf.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/tools/parameters/tlvpoint.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

class PathLinesWindow : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        if (HasFatalFailure()) return;
        PARAMETERS::install();
        INSTALL.rootFolder = root_.string() + "/";
    }
    // The files written, moved into the folder of the headless results.
    void keep(const std::vector<fs::path>& files, const fs::path& folder) {
        fs::create_directories(folder);
        for (const fs::path& f : files) {
            ASSERT_TRUE(fs::exists(f)) << f;
            fs::rename(f, folder / f.filename());
        }
    }
    // The program with the tool and its file, every dialog and box answered
    // with Return until it ends: its exit code. The first dialog and the
    // last one are kept as screenshots.
    int runInTheRealWindow(XServer& x, const std::string& tool, const fs::path& file, const std::string& shots) {
        const std::string output = (root_.parent_path() / "talveron.txt").string();
        const std::string log = (root_.parent_path() / "xdotool.txt").string();
        Process program({TALVERON_PROGRAM, tool, file.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                        project_.string(), output);
        if (!program.started()) return -2;
        // The main window: a tool started with its file names it after the
        // tools.
        const Window main = x.waitForWindow("tlvtools", program);
        EXPECT_NE(main, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
        fs::create_directories(out);
        int32_t answered = 0;
        PLATFORM::Raster last;
        std::string why;
        const int exitCode = xtest::endAnswering(
            x, program, main, {{"Selection", "Return"}, {"Talveron", "Return"}, {"", "Return"}}, log, why,
            [&](Window d) {
                last = x.captureWhole(d);
                if (answered++ == 0) {
                    EXPECT_TRUE(last.writePng((out / (shots + "_first_question.png")).string()));
                }
            });
        EXPECT_GT(answered, 0) << "the windows: " << x.windows() << "; the program wrote: " << fileContent(output);
        if (answered > 0) {
            EXPECT_TRUE(last.writePng((out / (shots + "_saved_box.png")).string()));
        }
        EXPECT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);
        return exitCode;
    }
};

TEST_F(PathLinesWindow, TlvpointWritesInTheRealWindowWhatTheHeadlessOneWrites) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path save = project_ / "save", headless = project_ / "headless";
    const std::vector<fs::path> pathLines = {save / "wascii.txt", save / "wascii.shp", save / "wascii.shx"};

    // Tlvpoint in the headless window: the decimal comma, the shapefile.
    std::string file = (save / "wa202012.31").string();
    TLV::resetTlvpoint();
    pressLabelled("Dezimalkomma");
    pressLabelled("Yes");
    int32_t status = -1;
    TLV::TLVPOINT(file, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    keep(pathLines, headless);

    // The same in the real window.
    ASSERT_EQ(runInTheRealWindow(x, "Tlvpoint", save / "wa202012.31", "tlvpoint"), 0);
    for (const fs::path& f : pathLines) {
        ASSERT_TRUE(fs::exists(f)) << f;
        EXPECT_EQ(fileContent(f), fileContent(headless / f.filename())) << f;
    }
}

// Asctodbf in the real window: talveron with the tool and a text file of
// points on its command line; the interpolation type's list (its first
// name, the mean, clicked), the raster's spacings as proposed (Return), the
// radius's list (its first name, 1 m, clicked, then Return) and the three
// "saved" boxes answered until the program ends. The table, triangle file
// and outer contour equal those of the same answers in the headless window
// (the table but for the day of its writing).
class AsctodbfWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        if (HasFatalFailure()) return;
        PARAMETERS::install();
        enter(project_);
        INSTALL.projectCode = "example";
        INSTALL.rootFolder = root_.string() + "/";
        openStore(64);
    }
};

TEST_F(AsctodbfWindow, TheRasterOfATextFileInTheRealWindowIsTheHeadlessOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    fs::create_directories(project_ / "input");
    const fs::path points = project_ / "input" / "heads.txt";
    {
        std::ofstream out(points, std::ios::binary);
        for (int j = 0; j < 30; ++j)
            for (int i = 0; i < 30; ++i)
                out << 4590000 + 200 * i << ' ' << 5710000 + 200 * j << ' ' << 96 + 0.1 * i << "\r\n";
    }
    TLV::resetIppolasc();
    select(1082, 1);  // the mean, the current entry, which ends the list
    ok();             // the raster's spacings as proposed
    ok();             // ... shown once more with their counts
    select(1082, 1);  // the radius: 1 m
    ok();
    int32_t status = -1;
    TLV::ASCTODBF(points.string(), status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    const std::vector<fs::path> raster = {project_ / "talveron" / "example" / "data" / "heads.dbf",
                                          project_ / "result" / "heads.tri", project_ / "isoline" / "heads.con"};
    const fs::path headless = project_ / "headless";
    fs::create_directories(headless);
    for (const fs::path& f : raster) {
        ASSERT_TRUE(fs::exists(f)) << f;
        fs::rename(f, headless / f.filename());
    }

    const std::string output = programOutput(), log = (root_.parent_path() / "xdotool.txt").string();
    Process program({TALVERON_PROGRAM, "Asctodbf", points.string()},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the interpolation type; " << x.windows();
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the raster's spacings; " << x.windows();
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the raster's counts; " << x.windows();
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the radius; " << x.windows();
    bool kept = false;
    std::string why;
    const int exitCode = xtest::endAnswering(x, program, 0, {{"Talveron", "Return"}}, log, why, [&](Window box) {
        if (kept) return;
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
        fs::create_directories(out);
        kept = x.captureWhole(box).writePng((out / "asctodbf_saved_box.png").string());
    });
    EXPECT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);
    for (const fs::path& f : raster) {
        ASSERT_TRUE(fs::exists(f)) << f;
        std::string real = fileContent(f), expected = fileContent(headless / f.filename());
        // A table carries the day of its writing.
        if (f.extension() == ".dbf" && real.size() > 4 && expected.size() > 4) real.replace(1, 3, expected.substr(1, 3));
        EXPECT_EQ(real, expected) << f;
    }
}

// The page's steps in the program: File, Tool... Tlvpoint, the positions
// file of the run's end chosen in the selector, the decimal point, the
// shapefile; File, Tool... Gistolin, the shapefile typed into the file
// selector's name field, the output example.top, ASCII, no classifying
// field, the properties as proposed, the selector cancelled; File, Tool...
// Geoisol as on its page (piezometric heads, h_202007.01, the whole model,
// the heads, the lower aquifer, 96 to 100 m every 0.25 m) with "show
// topography" ticked in the contour options.
class PathLinesPicture : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        // Every part the program installs at its start, as the page's
        // steps meet them.
        TLV::installAll();
    }
    // The place of the positions file of the run's end among the walk files
    // the selector lists.
    int32_t walkPlace() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(project_ / "save")) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("wa")) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        const auto at = std::find(names.begin(), names.end(), "wa202012.31");
        return at == names.end() ? 0 : static_cast<int32_t>(at - names.begin()) + 1;
    }
    void scriptThePagesMap() {
        tlvpoint_ = shownPlace("Tlvpoint");
        gistolin_ = shownPlace("Gistolin");
        geoisol_ = shownPlace("Geoisol");
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, tlvpoint_);
        ok();
        select(1053, walkPlace());
        ok();
        pressLabelled("Dezimalpunkt");
        pressLabelled("Yes");
        window().menu(TLV::kMenuFile, 1);
        select(1082, gistolin_);
        ok();
        type(1052, kShapefile);
        ok();
        type(1052, kTopography);
        ok();
        ok();      // ASCII
        cancel();  // no classifying field
        ok();      // the properties as proposed
        cancel();  // the file selector again: the tool ends
        scriptTheContourMap(true);
    }
    // Geoisol from the tool list up to the map of the cut-out, the
    // topography ticked in the options or left as they are.
    void scriptTheContourMap(bool topography) {
        window().menu(TLV::kMenuFile, 1);
        select(1082, geoisol_);
        ok();
        select(1082, 1);  // piezometric heads
        ok();
        ok();  // the file selector: h_202007.01
        for (size_t k = 0; k < kCutOut.size(); ++k) type(kLimitFields[k], kCutOut[k]);
        ok();  // the limits: the cut-out around the wells
        select(1106, 1);
        ok();
        if (topography) check(1203, true);  // the options: show topography
        ok();
        select(1106, 3);  // the lower aquifer
        ok();
        type(10841, "96");
        type(1085, "100");
        type(1086, "0.25");
        ok();
    }
    // The headless session of the page's steps: its map checked to be the
    // contour map with the path lines and kept as the page's picture.
    void headlessMap(PLATFORM::Raster& map) {
        PLATFORM::Raster title;
        headlessSession([&] { scriptThePagesMap(); }, title, map);
        ASSERT_EQ(map.width(), 1024);
        ASSERT_NE(map, title) << "the map, not the title picture";
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
        fs::create_directories(out);
        const fs::path made = out / "path_lines_over_contour_map_headless_window.png";
        ASSERT_TRUE(map.writePng(made.string()));
        DOCPICTURE::expectShown(made, kPicture);
    }
    // The page's steps in the real window, from the tool list on, up to the
    // map.
    void answerThePagesMap(XServer& x, Window w, Process& program) {
        ASSERT_TRUE(answerFarDown(x, "Selection", tlvpoint_, program)) << "the tool list: Tlvpoint";
        ASSERT_TRUE(answerList(x, "TALVERON file selector box", walkPlace(), kFileListTop, program))
            << "the positions file";
        ASSERT_TRUE(clickAndReturn(x, program, "Selection", 280, 98)) << "the decimal point";
        ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the shapefile: yes";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the box: saved";
        ASSERT_TRUE(toolList(x, w, program)) << "no tool list after Tlvpoint";
        ASSERT_TRUE(answerFarDown(x, "Selection", gistolin_, program)) << "the tool list: Gistolin";
        ASSERT_TRUE(typeIntoTheSelector(x, program, kShapefile)) << "the shapefile";
        ASSERT_TRUE(typeIntoTheSelector(x, program, kTopography)) << "the output file";
        ASSERT_TRUE(answer(x, "Selection", 0, program)) << "ASCII";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "no classifying field";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the properties as proposed";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the box: saved";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the file selector again: the tool ends";
        ASSERT_TRUE(toolList(x, w, program)) << "no tool list after Gistolin";
        ASSERT_TRUE(answer(x, "Selection", geoisol_, program)) << "the tool list: Geoisol";
        ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the isoline type";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
        ASSERT_TRUE(answerLimits(x, program)) << "the limits: the cut-out";
        ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the fields";
        ASSERT_TRUE(clickAndReturn(x, program, "Options for contour line output", 680, 387)) << "show topography";
        ASSERT_TRUE(answer(x, "Selection", 3, program)) << "the aquifer layer";
        ASSERT_TRUE(answerLevels(x, program, "96", "100", "0.25")) << "the levels";
    }
    // The limits dialog given the cut-out: each of its four fields clicked,
    // emptied and typed into; then Return.
    bool answerLimits(XServer& x, Process& program) {
        const Window d = next(x, "Input", program);
        if (d == 0) return false;
        const std::string id = std::to_string(d), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(d);
        x.focus(d, log);
        const std::pair<const char*, const char*> places[] = {{"115", "49"}, {"325", "49"}, {"115", "123"}, {"325", "123"}};
        for (size_t k = 0; k < kCutOut.size(); ++k) {
            if (!xdotool(x, {"mousemove", "--window", id, places[k].first, places[k].second, "click", "1"}) ||
                !xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}) ||
                !xdotool(x, {"type", "--delay", "20", kCutOut[k]}))
                return false;
        }
        return x.pressAndWaitGone(d, {"Return"}, log);
    }
    // The file selector's list of files.
    static constexpr int32_t kFileListTop = 62;
    // The cut-out of the page: the square km around the wells and the ring
    // of start points (xmin, xmax, ymin, ymax), and the fields of the
    // limits dialog.
    const std::vector<std::string> kCutOut = {"4592500", "4593500", "5712500", "5713500"};
    static constexpr int32_t kLimitFields[4] = {1108, 1109, 1111, 1112};
    int32_t tlvpoint_ = 0, gistolin_ = 0, geoisol_ = 0;
    static constexpr const char* kPicture = "example/path_lines_over_contour_map.png";
    static constexpr const char* kShapefile = "../save/wascii.shp";
    static constexpr const char* kTopography = "../isoline/example.top";
};

// The contour map with its blue lines and grey crosses in the window's map
// frame, the path lines in black over it.
bool isThePathLinesMap(const PLATFORM::Raster& map) {
    return xtest::pictureHolds(map, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                        .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 2000)
                                        .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 300)
                                        .colourIn(xtest::kInkBlack, xtest::kWindowMapInside, 3000));
}

TEST_F(PathLinesPicture, ThePagesStepsGiveThePagesPicture) {
    PLATFORM::Raster map;
    headlessMap(map);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(isThePathLinesMap(map));
    // The topography the map drew: one line for every segment of the
    // shapefile.
    const LineFile top = readLineFile((project_ / "isoline" / "example.top").string());
    size_t lines = 0;
    for (const auto& e : top.elements)
        if (e.np == 2) ++lines;
    SHPHandle shp = SHPOpen((project_ / "save" / "wascii").string().c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int entities = 0;
    SHPGetInfo(shp, &entities, nullptr, nullptr, nullptr);
    SHPClose(shp);
    EXPECT_GT(entities, 100);
    EXPECT_EQ(lines, static_cast<size_t>(entities));

    // The same map once more without the project's topography: the path
    // lines of the shapefile are what it adds, in black, where they leave
    // the map's own path lines of the run's first half year.
    fs::remove(project_ / "isoline" / "example.top");
    PLATFORM::Raster title, bare;
    headlessSession([&] { scriptTheContourMap(false); }, title, bare);
    ASSERT_EQ(bare.width(), map.width());
    ASSERT_EQ(bare.height(), map.height());
    int64_t added = 0, black = 0;
    for (int32_t y = 0; y < map.height(); ++y)
        for (int32_t x = 0; x < map.width(); ++x)
            if (map.at(x, y) != bare.at(x, y)) {
                ++added;
                black += map.at(x, y) == xtest::kInkBlack;
            }
    EXPECT_GT(added, 100) << "the path lines are drawn";
    EXPECT_EQ(black, added) << "the path lines are drawn in black, and nothing else changes";
}

TEST_F(PathLinesPicture, ThePagesStepsInTheRealWindowGiveThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    PLATFORM::Raster expected;
    const std::string options = fileContent(project_ / "isoline" / "isoline.cfg");
    headlessMap(expected);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(isThePathLinesMap(expected));
    // The real session starts from the run as it was.
    for (const char* f : {"save/wascii.txt", "save/wascii.shp", "save/wascii.shx", "save/wascii.dbf",
                          "isoline/example.top"})
        fs::remove(project_ / f);
    writeContent(project_ / "isoline" / "isoline.cfg", options);

    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerThePagesMap(x, w, program);
    if (HasFatalFailure()) return;
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    showsThePagesPicture(x, w, expected, out, "path_lines_over_contour_map", kPicture);
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(programOutput());
}

}  // namespace
