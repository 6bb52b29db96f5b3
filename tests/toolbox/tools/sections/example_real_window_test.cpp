// The example's vertical section in the real window: the test starts its
// own X server (Xvfb), runs talveron in the example's run laid into an
// installation and goes through the contour map tool's "Sections h" with
// keys and clicks sent by xdotool: File, Tool..., Geoisol, Sections h, the
// file h_202007.01, the whole model, the trace file row31.cut (written by
// the line file writer into the isoline folder), the kf labels and the
// proposed exaggeration, the heads of layers 1 to 2, the velocity arrows
// in red with the saved velocities and the proposed spacing and length.
// The section the program then shows (with its heads, its arrows and the
// column numbers of the row), taken from
// outside through the X server, must equal pixel for pixel the raster that
// the headless window draws for the same session; both pictures are kept.
// File, Exit leaves the section, the tool and the program (exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "toolbox/tools/contour/contour_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/sections/geocut.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/picture_check.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/tools/sections/sections_install.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class SectionWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        CONTOUR::install();
        SECTIONS::install();
        // The trace along row 31 through the magnifier, as a line
        // graphics file of the isoline folder.
        enter(project_);
        std::string folder;
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geoout", folder, status));
        fs::create_directories(folder + "isoline");
        const std::string file = folder + "isoline/row31.cut";
        const std::array<double, 2> x = {4592050.0, 4594050.0}, y = {5713050.0, 5713050.0};
        int32_t pen = 1;
        TLV::ISOBLNWT(file, 2, pen, 0.0f, 1, 0, 0, "row31", x, y, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(fs::exists(file));
        TestFolder::enter(root_);
    }
};

TEST_F(SectionWindow, TheSectionInTheRealWindowShowsTheSamePicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, expected;
    RealSessionFixture::headlessSession(
        [&] {
            window().menu(TLV::kMenuFile, 1);  // Tool...
            select(1082, 3);                   // Geoisol
            ok();
            select(1082, GEOISOL::kHeadSections);  // Sections h
            ok();
            ok();             // the file selector: h_202007.01
            ok();             // the limits
            ok();             // the trace file: row31.cut
            select(1082, 1);  // labels: kf
            ok();
            ok();             // the exaggeration as proposed
            select(1106, 1);  // the heads of layer 1
            select(1106, 2);  // to 2
            ok();
            select(1082, 2);  // velocity arrows in red
            ok();
            ok();  // the saved velocities
            ok();  // the arrows' spacing and length as proposed
        },
        title, expected);
    ASSERT_EQ(expected.width(), 1024);
    // A thin section at the proposed exaggeration 1: its layers in their
    // colours and the blue head line inside the black frame.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage({12, 280, 1012, 405}, 10000)
                                                  .colourIn(xtest::kLineBlue, {65, 320, 690, 345}, 500)
                                                  .colourIn(PLATFORM::rgb(0xFF, 0xC6, 0x00), {65, 330, 690, 365}, 500)
                                                  .colourIn(PLATFORM::rgb(0xC6, 0xFF, 0x00), {65, 325, 690, 350}, 300)));
    ASSERT_NE(expected, title) << "the section, not the title picture";
    ASSERT_TRUE(SECTIONS::SECTION.drawn);

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answer(x, "Selection", 3, program)) << "the tool list";
    ASSERT_TRUE(answer(x, "Selection", GEOISOL::kHeadSections, program)) << "the isoline type";
    ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
    ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the trace file";
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the labels";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the exaggeration";
    // The heads of layers 1 to 2: the first name clicked, then the second,
    // each seen chosen, then Return.
    const Window heads = chooseInList(x, "Selection", 1, kListTop, program);
    ASSERT_NE(heads, 0u) << "the heads";
    const PLATFORM::Raster first = x.captureWhole(heads);
    xdotool(x, {"mousemove", "--window", std::to_string(heads), std::to_string(kListX),
                std::to_string(kListTop + 3 + 17 + 8), "click", "1"});
    ASSERT_TRUE(xtest::waitUntil([&] { return x.captureWhole(heads) != first; })) << "the second layer";
    ASSERT_TRUE(x.pressUntilGone(heads, {"Return"}, (root_ / "xdotool.txt").string())) << "the heads";
    ASSERT_TRUE(answer(x, "Selection", 2, program)) << "the colour of the velocity arrows";
    ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the saved velocities";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the arrows' spacing and length";
    showsAndKeeps(x, w, expected, fs::path(VELDRA_TEST_OUTPUT) / "sections", "section_row31");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
