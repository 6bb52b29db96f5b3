// The vertical sections of Geoisol's page in the real window: the test
// starts its own X server (Xvfb), runs talveron in the example's run laid
// into an installation and takes the page's steps with keys and clicks sent
// by xdotool: File, Tool..., Geoisol, "Sections h", the file h_202007.01,
// the whole model, the trace file row31.cut (written by the line file
// writer into the isoline folder), the labels, the exaggeration 10 typed,
// the heads of layers 1 to 2 and the velocity arrows.
// - The section of heads: the kf labels and no velocity arrows.
// - The section with arrows: no labels, red arrows of the saved (migration)
//   velocities, one every 100 m, 200 m long for 1 m/d, typed.
// The headless window draws each section through the program's own start
// (the installation's configuration, the main loop, the tool list, every
// part the program installs) from the same steps, and that raster is the
// page's picture; the section the real window then shows, taken from
// outside through the X server, equals it pixel for pixel. File, Exit
// leaves the section, the tool and the program (exit code 0).
//
// The tests are skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/doc_picture.h"
#include "tests/support/picture_check.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/section_trace.h"
#include "tests/support/x_server.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/sections/geocut.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

// The page's choices: the tool list's Geoisol, the kf labels, the red of
// the arrows' colours; the typed values.
constexpr int32_t kGeoisol = 3, kKfLabels = 1, kRed = 2;
constexpr const char* kExaggeration = "10";
constexpr const char* kSpacing = "100";
constexpr const char* kLength = "200";

// What a section of the page shows.
struct PageSection {
    bool labels, arrows;
    const char* picture;  // the page's picture, example/<name>.png
    const char* name;     // the pictures kept, <name>_*.png
};
constexpr PageSection kHeads = {true, false, "example/section_heads_row31_20200701.png",
                                "section_heads_row31"};
constexpr PageSection kArrows = {false, true, "example/section_arrows_row31_20200701.png",
                                 "section_arrows_row31"};

class SectionWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        // Every part of the program as the program installs them, so that
        // the headless window draws with what the real window draws with.
        TLV::installAll();
        // The page's trace along row 31 through the magnifier, as a line
        // graphics file of the isoline folder.
        enter(project_);
        std::string folder;
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geoout", folder, status));
        fs::create_directories(folder + "isoline");
        const std::string file = folder + "isoline/row31.cut";
        using namespace sectiontrace;
        const std::array<double, 2> x = {kX0 + kTraceFrom, kX0 + kTraceTo},
                                    y = {kY0 + kTraceY, kY0 + kTraceY};
        int32_t pen = 1;
        TLV::ISOBLNWT(file, 2, pen, 0.0f, 1, 0, 0, "row31", x, y, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(fs::exists(file));
        TestFolder::enter(root_);
    }

    // The page's steps in the headless window, from the tool list to the
    // section shown.
    void scriptThePagesSection(const PageSection& s) {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, kGeoisol);
        ok();
        select(1082, GEOISOL::kHeadSections);  // Sections h
        ok();
        ok();  // the file selector: h_202007.01, the run's only heads
        ok();  // the limits: the whole model
        ok();  // the trace file: row31.cut, the only one
        if (s.labels) {
            select(1082, kKfLabels);
            ok();
        } else {
            cancel();  // no labels
        }
        type(1002, kExaggeration);
        ok();
        select(1106, 1);  // the heads of layer 1
        select(1106, 2);  // to 2
        ok();
        if (!s.arrows) {
            cancel();  // "Color of velocity arrows": none
            return;
        }
        select(1082, kRed);
        ok();
        ok();  // v_mig
        type(10881, kSpacing);
        type(10891, kLength);
        ok();
    }

    // The same steps in the real window, from the tool list on.
    void answerThePagesSection(XServer& x, Window w, Process& program, const PageSection& s) {
        ASSERT_TRUE(answer(x, "Selection", kGeoisol, program)) << "the tool list";
        ASSERT_TRUE(answer(x, "Selection", GEOISOL::kHeadSections, program)) << "the isoline type";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
        ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the trace file";
        if (s.labels) {
            ASSERT_TRUE(answer(x, "Selection", kKfLabels, program)) << "the labels";
        } else {
            ASSERT_TRUE(answerBox(x, w, "Escape")) << "the labels: none";
        }
        ASSERT_TRUE(typeInto(x, program, {{"200", "45", kExaggeration}})) << "the exaggeration";
        // The heads of layers 1 to 2: the first name clicked, then the
        // second, each seen chosen, then Return.
        const Window heads = chooseInList(x, "Selection", 1, kListTop, program);
        ASSERT_NE(heads, 0u) << "the heads";
        const PLATFORM::Raster first = x.captureWhole(heads);
        xdotool(x, {"mousemove", "--window", std::to_string(heads), std::to_string(kListX),
                    std::to_string(kListTop + 3 + 17 + 8), "click", "1"});
        ASSERT_TRUE(xtest::waitUntil([&] { return x.captureWhole(heads) != first; })) << "the second layer";
        ASSERT_TRUE(x.pressAndWaitGone(heads, {"Return"}, (root_ / "xdotool.txt").string())) << "the heads";
        if (!s.arrows) {
            ASSERT_TRUE(answerBox(x, w, "Escape")) << "the colour of the velocity arrows: none";
            return;
        }
        ASSERT_TRUE(answer(x, "Selection", kRed, program)) << "the colour of the velocity arrows";
        ASSERT_TRUE(answer(x, "Selection", 0, program)) << "v_mig";
        ASSERT_TRUE(typeInto(x, program, {{"115", "49", kSpacing}, {"325", "49", kLength}}))
            << "the arrows' spacing and length";
    }
    // A field of an input dialog: its middle in the dialog, the text typed.
    struct Field {
        const char *column, *row, *text;
    };
    // The next input dialog: each field clicked, emptied and typed into;
    // then Return, seen gone.
    bool typeInto(XServer& x, Process& program, const std::vector<Field>& fields) {
        const Window d = next(x, "Input", program);
        if (d == 0) return false;
        const std::string id = std::to_string(d), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(d);
        x.focus(d, log);
        for (const Field& f : fields) {
            if (!xdotool(x, {"mousemove", "--window", id, f.column, f.row, "click", "1"}) ||
                !xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}) ||
                !xdotool(x, {"type", "--delay", "20", f.text}))
                return false;
        }
        return x.pressAndWaitGone(d, {"Return"}, log);
    }

    // The raster kept in the tests' output folder under the name.
    static fs::path kept(const PLATFORM::Raster& r, const std::string& name) {
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
        fs::create_directories(out);
        EXPECT_TRUE(r.writePng((out / name).string()));
        return out / name;
    }

    // The page's section: drawn by the headless window through the
    // program's start from the page's steps, it is the page's picture and
    // holds what the page says it shows (check); the real window shows it
    // after the same steps.
    void thePagesSection(const PageSection& s, const std::function<void(const PLATFORM::Raster&)>& check) {
        XServer x((root_.parent_path() / "xvfb.txt").string());
        if (x.display() == nullptr)
            GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

        PLATFORM::Raster title, expected;
        bool drawn = false;
        float exaggeration = 0.0f;
        RealSessionFixture::headlessSession(
            [&] {
                scriptThePagesSection(s);
                look([&] {
                    drawn = SECTIONS::SECTION.drawn;
                    exaggeration = SECTIONS::SECTION.drawing.exaggeration;
                });
            },
            title, expected);
        ASSERT_TRUE(drawn);
        EXPECT_FLOAT_EQ(exaggeration, 10.0f);
        ASSERT_EQ(expected.width(), 1024);
        ASSERT_NE(expected, title) << "the section, not the title picture";
        check(expected);
        // The page's picture is what the program draws from the page's steps.
        DOCPICTURE::expectShown(kept(expected, std::string(s.name) + "_headless_window.png"), s.picture);

        const std::string output = programOutput();
        Process program;
        std::string why;
        const Window w = startTheExampleProgram(x, program, why);
        ASSERT_NE(w, 0u) << why;
        answerThePagesSection(x, w, program, s);
        if (HasFatalFailure()) return;
        // The pointer off the section (the last click of the dialogs may
        // have left it over the window).
        xdotool(x, {"mousemove", "--window", std::to_string(w), "3",
                    std::to_string(3 + PLATFORM::kMenuBarHeight)});
        int64_t differing = 0;
        EXPECT_TRUE(shows(x, w, expected, differing))
            << differing << " pixels differ from the headless window";
        const PLATFORM::Raster real =
            x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
        EXPECT_EQ(DOCPICTURE::differsFromThePage(kept(real, std::string(s.name) + "_real_window.png"), s.picture), 0)
            << "the real window is not the page's picture";
        EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    }
};

TEST_F(SectionWindow, ThePagesSectionOfHeadsInTheRealWindowIsThePagesPicture) {
    thePagesSection(kHeads, [](const PLATFORM::Raster& shown) {
        // The section at an exaggeration of 10: the layers' columns in
        // their colours, the blue head line along their top, the black
        // frame, axes and labels.
        EXPECT_TRUE(xtest::pictureHolds(
            shown, xtest::screenPage({10, 150, 1015, 560}, 100000)
                       .colourIn(PLATFORM::rgb(0xC6, 0xFF, 0x00), {40, 170, 700, 400}, 30000)
                       .colourIn(PLATFORM::rgb(0xFF, 0xC6, 0x00), {40, 300, 700, 540}, 40000)
                       .colourIn(xtest::kLineBlue, {40, 170, 700, 300}, 800)));
    });
}

TEST_F(SectionWindow, ThePagesSectionWithArrowsInTheRealWindowIsThePagesPicture) {
    thePagesSection(kArrows, [](const PLATFORM::Raster& shown) {
        // The same section with the red arrows in the aquifers.
        EXPECT_TRUE(xtest::pictureHolds(
            shown, xtest::screenPage({10, 150, 1015, 560}, 100000)
                       .colourIn(PLATFORM::rgb(0xC6, 0xFF, 0x00), {40, 170, 700, 400}, 30000)
                       .colourIn(PLATFORM::rgb(0xFF, 0xC6, 0x00), {40, 300, 700, 540}, 40000)
                       .colourIn(xtest::kLineBlue, {40, 170, 700, 300}, 800)
                       .colourIn(xtest::kMarkRed, {40, 170, 700, 540}, 500)));
    });
}

}  // namespace
