// The line graphics files of the example's whole run in the viewer: the
// engine's contour lines of 1 July 2020 (isoline/h20200701_m01.lin with
// its layers), the hydrograph graphs (gangline/*.lin) and the
// balance graph (ganglinb/over_all.lin), each opened by the tool
// box as a user opens it, `talveron <file>` in the run laid into an
// installation. In the headless window the graphic the viewer shows holds
// every element and point of the file and of the layers it takes (counted
// by the tests' own reader of the line graphics format); in the real
// window under Xvfb the program shows the same picture, pixel for pixel,
// and ends when the user leaves the viewer. The run's protocol names as
// written exactly the line graphics files that are there. The contour map
// in the headless window is the picture of Tlvview's page.
//
// A section saved by Geoisol is opened the same way, its heights numbered
// in true heights.
//
// The real window is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/display/display_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_run.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/isoblk.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "toolbox/launcher/talveron.h"
#include "foundation/register/arrays.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

// The line graphics files that the example's run writes, relative to its
// folder.
const std::vector<std::string> kLineFiles = {
    "isoline/h20200701_m01.lin",   "gangline/wellsh.lin", "gangline/wellsq.lin",
    "gangline/flsq.lin",   "gangline/wst___1_46_3.lin", "gangline/gwm_h.lin",
    "gangline/gwm_m1.lin", "ganglinb/over_all.lin"};

// The point counts of the elements with points, in their order (control
// elements set a layer and carry none), of a file by the tests' own reader
// (the engine ends its lines with LF), and of the viewer's graphic block.
using Counts = std::vector<int32_t>;

void addFileCounts(const fs::path& file, Counts& counts) {
    for (const LineElement& e : readLineFile(file.string(), true).elements)
        if (e.kind != -1 && e.np > 0) counts.push_back(e.np);
}

int64_t points(const Counts& c) {
    int64_t n = 0;
    for (int32_t k : c) n += k;
    return n;
}

class ExampleLineFileSession : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        // The gauge labels placed as the program places them.
        CONTOUR::install();
        std::string error;
        run_ = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(run_.empty()) << error;
        installation();
        project_ = root_ / "example";
        fs::copy(run_, project_, fs::copy_options::recursive);
    }

    // What the viewer holds: the elements with points of the graphic
    // block, removed ones left out.
    static Counts blockCounts() {
        Counts c;
        int32_t status = 0;
        auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
        auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
        EXPECT_EQ(status, 0);
        if (status != 0) return c;
        std::vector<double> x(100000), y(100000);
        int32_t position = 0;
        TLV::BlockElement blockElement;
        auto& [np, pen, value, first, second, kind, text] = blockElement;
        for (int guard = 0; guard < 1000000; ++guard) {
            TLV::ISOBLKRV(xs, ys, position, blockElement, x, y, 100000, status);
            if (status != 0 || np <= 0) break;
            c.push_back(np);
        }
        return c;
    }

    // The program on the file in the headless window, through its own
    // start-up and main loop in the project's folder, the file named as
    // the user types it there (relative to the folder, as Tlvview's page
    // does): the picture shown and what the viewer holds;
    // File, Exit leaves the graphic and Cancel the file selector that
    // follows, which ends the program. A map first offers a topography
    // file to lay under it (the example has none): Cancel.
    void headlessSession(const std::string& name, bool map, PLATFORM::Raster& shown, Counts& held,
                         const std::function<void()>& alsoSeen = {}) {
        enter(project_);
        int32_t status = -1;
        const char* argv[] = {"talveron", name.c_str()};
        TLV::STARTUP(2, argv, status);
        ASSERT_EQ(status, 0);
        if (map) cancel();  // the topography
        window().action([&] {
            shown = PLATFORM::snapshot();
            held = blockCounts();
            if (alsoSeen) alsoSeen();
        });
        window().menu(TLV::kMenuFile, 4);  // Exit: the graphic
        cancel();                          // the file selector
        const int32_t code = TLV::MAINLOOP();
        TLV::SHUTDOWN();
        EXPECT_EQ(code, 0) << "the program wrote: " << fileContent(folder_output());
        EXPECT_TRUE(window().scriptDone());
        TestFolder::enter(root_);
    }
    std::string folder_output() const { return (root_.parent_path() / "talveron.txt").string(); }

    bool xdotool(const XServer& x, const std::vector<std::string>& arguments) {
        return xtest::xdotool(x, arguments, (root_.parent_path() / "xdotool.txt").string());
    }

    // The program on the file in the real window under Xvfb: the same
    // picture as the headless window's, pixel for pixel; File, Exit and
    // Escape at the file selector end it with exit code 0. Skipped only
    // when no X server can be started.
    void realWindowShows(const std::string& name, bool map, const PLATFORM::Raster& shown) {
        XServer x((root_.parent_path() / "xvfb.txt").string());
        if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
        const std::string output = folder_output(), log = (root_.parent_path() / "xdotool.txt").string();
        Process program({TALVERON_PROGRAM, name}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                        project_.string(), output);
        ASSERT_TRUE(program.started());
        // The program's window: titled by the project, and once the viewer
        // shows the graphic, by its file.
        Window w = 0;
        xtest::waitUntil([&] {
            if (!program.running()) return true;
            w = x.find("Project: example");
            if (w == 0) w = x.find(name);
            return w != 0 && x.viewable(w);
        });
        ASSERT_NE(w, 0u) << "no window (" << x.windows() << (program.running() ? "; the program runs" : "")
                         << "); the program wrote: " << fileContent(output);
        if (map) {
            // The topography file offered: Escape.
            const Window top = x.waitForWindow("TALVERON file selector box", program);
            ASSERT_NE(top, 0u) << "no topography choice; the program wrote: " << fileContent(output);
            ASSERT_TRUE(x.pressAndWaitGone(top, {"Escape"}, log)) << "the topography choice stayed open after Escape";
        }
        int64_t differing = 0;
        EXPECT_TRUE(x.waitShows(w, 0, PLATFORM::kMenuBarHeight, shown, differing))
            << differing << " pixels differ from the headless window; the program wrote: " << fileContent(output);

        // File, Exit leaves the graphic; Escape cancels the file selector that
        // follows, and the program ends.
        std::string why;
        ASSERT_TRUE(xtest::chooseFileItem(x, w, program, xtest::kExitItem, log, why))
            << "File, Exit: " << why << "; the program wrote: " << fileContent(output);
        const int exitCode = xtest::endAnswering(x, program, w, {{"TALVERON file selector box", "Escape"}}, log, why);
        EXPECT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);
        EXPECT_EQ(fileContent(output).find("structure"), std::string::npos) << fileContent(output);
    }

    fs::path run_, project_;
};

class ExampleLineFiles : public ExampleLineFileSession, public ::testing::WithParamInterface<std::string> {};

// The protocol of the run names every line graphics file it wrote, and only
// those that are there.
TEST(ExampleLineFilesOfTheRun, TheProtocolNamesTheGraphFilesWrittenAndNoOthers) {
    std::string error;
    const fs::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(run.empty()) << error;
    // The files of the run. A message shows at most the last 64
    // characters of a name, and the run took place in a scratch folder
    // renamed afterwards: such a name is matched by its last three parts.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(run))
        if (e.is_regular_file()) files.push_back(e.path().string());
    auto lastParts = [](const std::string& path) {
        const fs::path p(path);
        return (p.parent_path().parent_path().filename() / p.parent_path().filename() / p.filename()).string();
    };
    auto there = [&](const std::string& name) {
        if (name[0] == '.') return fs::exists(run / name);
        return std::any_of(files.begin(), files.end(),
                           [&](const std::string& f) { return lastParts(f) == lastParts(name); });
    };
    std::ifstream in(run / "protokol.txt");
    std::set<std::string> named;
    bool next = false;
    for (std::string line; std::getline(in, line);) {
        if (next) {
            const std::string name = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(line));
            EXPECT_TRUE(!name.empty() && there(name)) << "named as written, not there: " << name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".lin")
                named.insert(fs::path(name).filename().string());
        }
        next = line.find("successfully written:") != std::string::npos;
    }
    std::set<std::string> lineFiles;
    for (const std::string& f : files)
        if (fs::path(f).extension() == ".lin") lineFiles.insert(fs::path(f).filename().string());
    std::set<std::string> expected;
    for (const std::string& f : kLineFiles) expected.insert(fs::path(f).filename().string());
    EXPECT_EQ(lineFiles, expected);
    EXPECT_EQ(named, expected);
}

TEST_P(ExampleLineFiles, OpensInTheViewerWithAllItsElementsHeadlessAndInTheRealWindow) {
    const fs::path file = project_ / GetParam();
    ASSERT_TRUE(fs::exists(file));
    // What the viewer is to hold: the frame of the graphic (a copy of the
    // file's first element; a graph with a second axis, "*zdim:", has two
    // frames, both copied), then every element of the file and, for a
    // contour map, of the layers beside it that the run wrote (the aquifer's
    // outline, path lines, observation wells), in the viewer's order.
    const LineFile read = readLineFile(file.string(), true);
    const bool secondAxis = std::any_of(read.comments.begin(), read.comments.end(),
                                        [](const std::string& c) { return c.rfind("*zdim:", 0) == 0; });
    Counts expected = secondAxis ? Counts{5, 5} : Counts{5};
    addFileCounts(file, expected);
    if (file.parent_path().filename() == "isoline") {
        for (const char* layer : {".bln", ".wlk", ".peg"}) {
            fs::path side = file;
            side.replace_extension(layer);
            if (fs::exists(side)) addFileCounts(side, expected);
        }
    }
    ASSERT_GT(expected.size(), 2u);

    PLATFORM::Raster shown;
    Counts held;
    const bool map = file.parent_path().filename() == "isoline";
    headlessSession(GetParam(), map, shown, held);
    EXPECT_FALSE(boxShown("structure")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(held.size(), expected.size()) << "elements";
    EXPECT_EQ(points(held), points(expected)) << "points";
    EXPECT_EQ(held, expected) << "the points of each element";
    ASSERT_EQ(shown.width(), 1024);
    // The picture, for a person to look at.
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "display";
    fs::create_directories(pictures);
    EXPECT_TRUE(shown.writePng((pictures / ("example_" + file.stem().string() + ".png")).string()));
    // A graphic is drawn: a page with its black frame, texts and logo, the
    // grey lines of its grid or axes, and the graphic inside the frame.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({10, 10, 1015, 740}, 15000)
                                               .colourIn(xtest::kGridGrey, {50, 40, 980, 680}, 1000)))
        << "a graphic is drawn";
    // The contour map is the picture of Tlvview's page, opened as it says,
    // with its file line (user, file, date and scale) written between the
    // page's top and the coordinates, where nothing else draws.
    if (file.stem() == "h20200701_m01") {
        int32_t lettering = 0;
        for (int32_t y = 23; y < 40; ++y)
            for (int32_t x = 240; x < 800; ++x)
                if (shown.at(x, y) == xtest::kInkBlack) ++lettering;
        EXPECT_GE(lettering, 500) << "the file line";
        DOCPICTURE::expectShown(pictures / "example_h20200701_m01.png", "example/tlvview_contour_map_20200701.png");
    }

    realWindowShows(GetParam(), map, shown);
}

// A section along row 31 as Geoisol saves it (its title, "*cut: 10.0" and
// caption lines; the heights 20 to 100 of the frame and of a layer's
// column), opened in the viewer as the user opens it: the page's height
// lines stand at the stretched 200, 300, ..., 900 (the step of the range
// 80 is 10, eight intervals), the true heights 20, 30, ..., 90 of
// Geoisol's window; the top one, 100 at 1000, where its label has room.
// The real window shows the same picture.
TEST_F(ExampleLineFileSession, ASectionSavedByGeoisolIsNumberedInTrueHeightsHeadlessAndInTheRealWindow) {
    const std::string name = "isoline/sec.lin";
    const std::string caption = "Cross section from 4592050.00, 5713050.00 to 4594050.00, 5713050.00";
    {
        std::ofstream out(project_ / name, std::ios::binary);
        out << "*title: " << caption.substr(0, 64) << "\r\n*cut: 10.0\r\n*" << caption << "\r\n"
            << "     5   1 -1.00000E+38   0   0   0     i\r\n"
            << "4592050.000      20.000\r\n4594050.000      20.000\r\n4594050.000     100.000\r\n"
            << "4592050.000     100.000\r\n4592050.000      20.000\r\n"
            << "     0   0  0.00000E+00   0   0  -1     Stauer\r\n"
            << "     5  20 -1.00000E+38   1   0   1\r\n"
            << "4592050.000      20.000\r\n4594050.000      20.000\r\n4594050.000      60.000\r\n"
            << "4592050.000      60.000\r\n4592050.000      20.000\r\n";
    }
    std::vector<double> lines;
    float exaggeration = 0.0f;
    PLATFORM::Raster shown;
    Counts held;
    headlessSession(name, false, shown, held, [&] {
        const auto& g = COMPOSE::PAGE.gridLines;
        for (int32_t i = 0; i < g.horizontalCount; ++i) lines.push_back(g.horizontal[static_cast<size_t>(i)].y0);
        exaggeration = TLV::DRAW.verticalExaggeration;
    });
    EXPECT_EQ(held, (Counts{5, 5, 5})) << "the frame, its copy and the column";
    EXPECT_FLOAT_EQ(exaggeration, 10.0f);
    if (!lines.empty() && lines.back() == 1000.0) lines.pop_back();
    EXPECT_EQ(lines, (std::vector<double>{200.0, 300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0}));
    ASSERT_EQ(shown.width(), 1024);
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "display";
    fs::create_directories(pictures);
    EXPECT_TRUE(shown.writePng((pictures / "example_sec.png").string()));
    // The page with its frame, the column filled in grey below the height
    // 60 (a band of 120 of the page's 240 pixels between the heights 20 and
    // 100, across 2000 of the 3000 m shown), the grid crosses and the
    // height numbers left of the drawing.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({10, 10, 1015, 740}, 15000)
                                               .colourIn(PLATFORM::rgb(0xB6, 0xB6, 0xB6), {60, 330, 700, 470}, 60000)
                                               .colourIn(xtest::kGridGrey, {60, 220, 960, 470}, 300)
                                               .colourIn(xtest::kInkBlack, {38, 235, 60, 470}, 200)))
        << "the section is drawn";
    realWindowShows(name, false, shown);
}

INSTANTIATE_TEST_SUITE_P(Run, ExampleLineFiles, ::testing::ValuesIn(kLineFiles),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(
                                                 static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

}  // namespace
