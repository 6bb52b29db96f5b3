// Geopara_xs in the real window: the example's installation with its model
// tables replaced by a cross-section model of one row (six columns of
// 10 m, three layers, written by the initial-table writer and given a
// colour class per layer through shapelib); the test starts its own X
// server (Xvfb), runs talveron and goes through File, Tool..., Geopara_xs,
// the limits, "Output of" (Escape: no descriptions) and the exaggeration.
// The view the program shows, taken from outside through the X server,
// must equal pixel for pixel the raster that the headless window draws for
// the same session; both pictures are kept. File, Exit leaves the view,
// the tool and the program (exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>

#include "toolbox/tools/grid/geoinit.h"
#include "toolbox/tools/sections/geoparac.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/picture_check.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/tools/sections/sections_install.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class GeoparaXsWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        SECTIONS::install();
        // The model: the example's tables give way to a section of one row.
        const fs::path data = project_ / "talveron" / "example" / "data";
        for (const fs::path& p : {data / "exampar0.dbf", data / "examlupe.dbf",
                                  project_ / "talveron" / "database" / "exampar1.dbf"})
            fs::remove(p);
        enter(project_);
        INSTALL.projectCode = "example";
        GRID::GridDescription& d = GRID::gridDescription();
        d.m = 6;
        d.n = 1;
        d.l = 3;
        d.layoutKind = 2;
        int32_t status = 0;
        GRID::WRITE_PANEW(1000.0, 1060.0, 500.0, 510.0, 5.0f, 10.0f, status);
        ASSERT_EQ(status, 0);
        const fs::path table = data / "exampa00.dbf";
        ASSERT_TRUE(fs::exists(table));
        DBFHandle h = DBFOpen(table.c_str(), "r+b");
        ASSERT_NE(h, nullptr);
        const int fmg = DBFGetFieldIndex(h, "MG"), fcolb = DBFGetFieldIndex(h, "COLB"), fis = DBFGetFieldIndex(h, "IS"),
                  fm1 = DBFGetFieldIndex(h, "M1");
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const int mg = DBFReadIntegerAttribute(h, r, fmg), is = DBFReadIntegerAttribute(h, r, fis);
            DBFWriteIntegerAttribute(h, r, fcolb, mg == 1 ? 3 : mg == 2 ? 5 : 9);
            if (is == 4 && mg == 2) DBFWriteDoubleAttribute(h, r, fm1, 0.0);  // an absent cell
        }
        DBFClose(h);
        GRID::resetGridDescription();
        TestFolder::enter(root_);
    }
};

TEST_F(GeoparaXsWindow, TheViewInTheRealWindowShowsTheSamePicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, expected;
    size_t elements = 0;
    RealSessionFixture::headlessSession(
        [&] {
            window().menu(TLV::kMenuFile, 1);  // Tool...
            select(1082, 5);                   // Geopara_xs
            ok();
            ok();      // the limits: the whole model
            escape();  // "Output of": no descriptions
            ok();      // the exaggeration as proposed
            look([&] { elements = MODGEOPARAC::toolData().gridxs.size(); });
        },
        title, expected);
    EXPECT_EQ(elements, 17u);  // 6 x 3 cells, one of them absent
    ASSERT_EQ(expected.width(), 1024);
    ASSERT_NE(expected, title) << "the view, not the title picture";
    // The view: its cells in two greens over the grey of the section's
    // area, the black frame and axes.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage({12, 145, 1012, 545}, 20000)
                                                  .colourIn(PLATFORM::rgb(0x51, 0xFF, 0x00), {55, 260, 970, 350}, 20000)
                                                  .colourIn(PLATFORM::rgb(0xAA, 0xFF, 0x00), {55, 335, 970, 425}, 20000)
                                                  .colourIn(xtest::kGridGrey, {55, 185, 970, 500}, 10000)));

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answer(x, "Selection", 5, program)) << "the tool list";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "Output of";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the exaggeration";
    // The pointer may have come to rest over a cell, whose name the legend
    // line then shows: moved above the cells, the line is blank again.
    ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(w), "500", "100"}));
    showsAndKeeps(x, w, expected, fs::path(VELDRA_TEST_OUTPUT) / "sections", "geopara_xs");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
