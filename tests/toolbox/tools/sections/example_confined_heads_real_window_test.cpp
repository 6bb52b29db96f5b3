// A head section of a confined model whose heads stand far above its top
// (8 columns of the strip of example_confined_heads_test.cpp made 40: 400 m
// by 30 m), in the real window: the test starts its own X server (Xvfb)
// and runs talveron in the model's run laid into an installation, taking
// the steps with keys and clicks sent by xdotool: Tool..., Geoisol,
// "Sections h", the saved heads, the whole model, the trace file along
// the middle row (written by the line file writer into the isoline
// folder), the kf labels, h/s 3 typed, the heads of layer 3, no velocity
// arrows. The headless window draws the same section through the
// program's start from the same steps; the real window, taken from outside
// through the X server, shows it pixel for pixel, and in it the note "Head
// line above the window:" lies inside the window clear of the labels.
// Skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "tests/support/real_session_fixture.h"
#include "tests/support/section_note.h"
#include "tests/support/wide_grid_project.h"
#include "tests/support/x_server.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/contour/geoisol.h"

namespace {

namespace fs = std::filesystem;
using sectionnote::ShownSection;
using sectionnote::theNoteIsInsideAndClear;

// The trace along the middle row, inside the model.
constexpr double kFrom = 1.0, kTo = 399.0, kRow = 15.0;

class ConfinedHeadsWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        widegrid::GridCase c{"FortyColumnsConfinedWindow", 40, 3, 3, false, 1, 40, false, 3, 3, 3};
        c.saved = true;
        run_ = wholerun::runCase(VELDRA_PROGRAM, "talveron_wide", c.name,
                                 [&](const fs::path& f) { return widegrid::writeProject(f, c); });
        ASSERT_TRUE(run_.error.empty()) << run_.error;
        ASSERT_NE(run_.console.find("Successful run"), std::string::npos) << run_.console;
        installation();
        project_ = root_ / "example";
        fs::copy(run_.folder, project_, fs::copy_options::recursive);
        // The heads at the model's end the only saved heads, so that the
        // file selector proposes them.
        for (const auto& e : fs::directory_iterator(project_ / "save")) {
            const std::string n = e.path().filename().string();
            if (n[0] == 'h' && n != "h_202001.11") fs::remove(e.path());
        }
        ASSERT_TRUE(fs::exists(project_ / "save" / "h_202001.11"));
        TLV::installAll();
        enter(project_);
        std::string folder;
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geoout", folder, status));
        fs::create_directories(folder + "isoline");
        fs::create_directories(project_ / "tmp");
        const std::string file = folder + "isoline/middle.cut";
        const std::array<double, 2> x = {kFrom, kTo}, y = {kRow, kRow};
        int32_t pen = 1;
        TLV::ISOBLNWT(file, 2, pen, 0.0f, 1, 0, 0, "middle", x, y, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
        TestFolder::enter(root_);
    }
    void TearDown() override {
        RealSessionFixture::TearDown();
        std::error_code ec;
        if (!run_.folder.empty() && !HasFailure()) fs::remove_all(run_.folder, ec);
    }
    wholerun::CaseRun run_;
};

TEST_F(ConfinedHeadsWindow, TheNoteLiesInsideTheRealWindowClearOfTheLabels) {
    xtest::XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const int32_t geoisol = TLV::toolNumber("Geoisol");
    PLATFORM::Raster title, expected;
    ShownSection section;
    std::string windowTitle;
    headlessSession(
        [&] {
            look([&] { windowTitle = PLATFORM::title(); });  // the program's window
            window().menu(TLV::kMenuFile, 1);                 // Tool...
            select(1082, geoisol);
            ok();
            select(1082, GEOISOL::kHeadSections);
            ok();
            ok();             // the file selector: h_202001.11, the only heads
            ok();             // the whole model
            ok();             // the trace file: middle.cut, the only one
            select(1082, 1);  // labels: kf
            ok();
            type(1002, "3");
            ok();
            select(1106, 3);  // the heads of layer 3
            ok();
            cancel();  // "Color of velocity arrows": none
            look([&] { section.take(); });
        },
        title, expected);
    ASSERT_NE(expected, title) << "the section, not the title picture";
    theNoteIsInsideAndClear(expected, section);
    if (HasFatalFailure()) return;

    xtest::Process program({TALVERON_PROGRAM}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                           project_.string(), programOutput());
    ASSERT_TRUE(program.started());
    std::string why;
    const Window w = mainWindowWithToolList(x, program, windowTitle, programOutput(), why);
    ASSERT_NE(w, 0u) << why << " [" << windowTitle << "]";
    ASSERT_TRUE(answer(x, "Selection", geoisol, program)) << "the tool list";
    ASSERT_TRUE(answer(x, "Selection", GEOISOL::kHeadSections, program)) << "the isoline type";
    ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
    ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the trace file";
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the labels";
    // The exaggeration: its field clicked, emptied and typed into.
    const Window d = next(x, "Input", program);
    ASSERT_NE(d, 0u) << "the exaggeration";
    const std::string id = std::to_string(d), log = (root_ / "xdotool.txt").string();
    x.waitDrawn(d);
    x.focus(d, log);
    ASSERT_TRUE(xdotool(x, {"mousemove", "--window", id, "200", "45", "click", "1"}) &&
                xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}) &&
                xdotool(x, {"type", "--delay", "20", "3"}));
    ASSERT_TRUE(x.pressAndWaitGone(d, {"Return"}, log));
    ASSERT_TRUE(answerList(x, "Selection", 3, kListTop, program)) << "the heads of layer 3";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the colour of the velocity arrows: none";
    // The pointer off the section.
    xdotool(x, {"mousemove", "--window", std::to_string(w), "3", std::to_string(3 + PLATFORM::kMenuBarHeight)});
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
    const PLATFORM::Raster real = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
    fs::create_directories(out);
    EXPECT_TRUE(real.writePng((out / "confined_note_real_window.png").string()));
    theNoteIsInsideAndClear(real, section);
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(programOutput());
}

}  // namespace
