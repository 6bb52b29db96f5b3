// Geopara_xs's page in the real window: the example's installation with its
// model tables replaced by the page's cross-section model of one row (four
// columns of 100 m, three layers, written by the initial-table writer and
// given each cell's bottom, thickness, kf, colour class and description
// through shapelib, one cell absent, two colour classes outside 1 to 91);
// the test starts its own X server (Xvfb), runs talveron and takes the
// page's steps with keys and clicks sent by xdotool: File, Tool...,
// Geopara_xs, the limits (the whole model), "Output of" asci with its
// proposed length, the exaggeration 10 typed. The headless window draws the
// view through the program's own start (the installation's configuration,
// the main loop, the tool list, every part the program installs) from the
// same steps, and that raster is the page's picture; the view the real
// window shows, taken from outside through the X server, equals it pixel
// for pixel. File, Exit leaves the view, the tool and the program (exit
// code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/doc_picture.h"
#include "tests/support/picture_check.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/grid/geoinit.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/sections/geoparac.h"
// After the tool box's headers: the X headers' macros would meet their names.
#include "tests/support/real_session_fixture.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

constexpr const char* kPagePicture = "example/geopara_xs_section_view.png";
// The page's choices: the tool list's Geopara_xs, asci the 14th name of
// "Output of", the typed exaggeration.
constexpr int32_t kGeoparaXs = 5, kAsci = 14;
constexpr const char* kExaggeration = "10";

// One cell of the page's model.
struct CellValues {
    int is, mg;
    double zu, m1, kf1;
    int ke1, colb;
    const char* asci;
};
// Four columns; layer 2 of column 3 absent; colour classes 3, 92, -5.
const std::vector<CellValues> kCells = {
    {1, 1, 12.5, 2.5, 2.5, -4, 3, "top sand"},   {2, 1, 11.0, 4.0, 1.0, -3, 92, "gravel"},
    {3, 1, 10.0, 5.0, 5.0, -5, 7, "silt"},       {4, 1, 10.0, 5.0, 1.0, -4, -5, "sand"},
    {1, 2, 5.0, 7.5, 1.0, -8, 5, "clay"},        {2, 2, 5.0, 6.0, 3.3, -6, 5, "clay"},
    {3, 2, 5.0, 0.0, 1.0, -4, 5, "absent"},      {4, 2, 4.5, 5.5, 1.0, -4, 5, "clay"},
    {1, 3, -2.5, 7.5, 9.9, -4, 9, "lower sand"}, {2, 3, -2.0, 7.0, 1.0, -2, 9, "lower sand"},
    {3, 3, -1.0, 6.0, 1.0, -4, 9, "lower sand"}, {4, 3, 0.0, 5.0, 1.0, -4, 9, "lower sand"}};

class GeoparaXsWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        // Every part of the program as the program installs them, so that
        // the headless window draws with what the real window draws with.
        TLV::installAll();
        // The model: the example's tables give way to the page's section of
        // one row.
        const fs::path data = project_ / "talveron" / "example" / "data";
        for (const fs::path& p : {data / "exampar0.dbf", data / "examlupe.dbf",
                                  project_ / "talveron" / "database" / "exampar1.dbf"})
            fs::remove(p);
        enter(project_);
        INSTALL.projectCode = "example";
        GRID::GridDescription& d = GRID::gridDescription();
        d.m = 4;
        d.n = 1;
        d.l = 3;
        d.layoutKind = 2;
        int32_t status = 0;
        GRID::WRITE_PANEW(1000.0, 1400.0, 500.0, 600.0, 5.0f, 10.0f, status);
        ASSERT_EQ(status, 0);
        const fs::path table = data / "exampa00.dbf";
        ASSERT_TRUE(fs::exists(table));
        DBFHandle h = DBFOpen(table.c_str(), "r+b");
        ASSERT_NE(h, nullptr);
        const int fis = DBFGetFieldIndex(h, "IS"), fjz = DBFGetFieldIndex(h, "JZ"),
                  fmg = DBFGetFieldIndex(h, "MG"), fzu = DBFGetFieldIndex(h, "ZU"),
                  fm1 = DBFGetFieldIndex(h, "M1"), fkf = DBFGetFieldIndex(h, "KF1"),
                  fke = DBFGetFieldIndex(h, "KE1"), fcolb = DBFGetFieldIndex(h, "COLB"),
                  fasci = DBFGetFieldIndex(h, "ASCI");
        int32_t set = 0;
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const int is = DBFReadIntegerAttribute(h, r, fis), mg = DBFReadIntegerAttribute(h, r, fmg);
            if (DBFReadIntegerAttribute(h, r, fjz) != 1) continue;  // the table's rows beyond the model's one
            for (const CellValues& c : kCells) {
                if (c.is != is || c.mg != mg) continue;
                DBFWriteDoubleAttribute(h, r, fzu, c.zu);
                DBFWriteDoubleAttribute(h, r, fm1, c.m1);
                DBFWriteDoubleAttribute(h, r, fkf, c.kf1);
                DBFWriteIntegerAttribute(h, r, fke, c.ke1);
                DBFWriteIntegerAttribute(h, r, fcolb, c.colb);
                DBFWriteStringAttribute(h, r, fasci, c.asci);
                ++set;
            }
        }
        DBFClose(h);
        ASSERT_EQ(set, static_cast<int32_t>(kCells.size()));
        GRID::resetGridDescription();
        TestFolder::enter(root_);
    }

    // The page's steps in the headless window, from the tool list to the
    // view.
    void scriptThePagesView() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, kGeoparaXs);
        ok();
        ok();  // the limits: the whole model
        select(1169, kAsci);
        ok();
        ok();  // its length as proposed
        type(1002, kExaggeration);
        ok();
    }
    // The same steps in the real window, from the tool list on.
    void answerThePagesView(XServer& x, Process& program) {
        const std::string log = (root_ / "xdotool.txt").string();
        ASSERT_TRUE(answer(x, "Selection", kGeoparaXs, program)) << "the tool list";
        ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
        {
            const Window names = next(x, "Selection", program);
            ASSERT_NE(names, 0u) << "Output of";
            x.waitDrawn(names);
            x.focus(names, log);
            ASSERT_TRUE(clickName(x, names, kAsci)) << "asci";
            ASSERT_TRUE(x.pressAndWaitGone(names, {"Return"}, log)) << "Output of";
        }
        ASSERT_TRUE(answer(x, "Input", 0, program)) << "the length of asci";
        const Window d = next(x, "Input", program);
        ASSERT_NE(d, 0u) << "the exaggeration";
        x.waitDrawn(d);
        x.focus(d, log);
        ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(d), "200", "45", "click", "1"}));
        ASSERT_TRUE(xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(xdotool(x, {"type", "--delay", "20", kExaggeration}));
        ASSERT_TRUE(x.pressAndWaitGone(d, {"Return"}, log)) << "the exaggeration";
    }
    // The raster kept in the tests' output folder under the name.
    static fs::path kept(const PLATFORM::Raster& r, const std::string& name) {
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
        fs::create_directories(out);
        EXPECT_TRUE(r.writePng((out / name).string()));
        return out / name;
    }
};

TEST_F(GeoparaXsWindow, ThePagesStepsInTheRealWindowGiveThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, expected;
    size_t elements = 0;
    float exaggeration = 0.0f;
    RealSessionFixture::headlessSession(
        [&] {
            scriptThePagesView();
            look([&] {
                elements = MODGEOPARAC::toolData().gridxs.size();
                exaggeration = MODGEOPARAC::toolData().exaggeration;
            });
        },
        title, expected);
    EXPECT_EQ(elements, 11u);  // 4 x 3 cells, one of them absent
    EXPECT_FLOAT_EQ(exaggeration, 10.0f);
    ASSERT_EQ(expected.width(), 1024);
    ASSERT_NE(expected, title) << "the view, not the title picture";
    // The view: the cells in their colour classes (3 and 7 in the upper
    // layer, 5 in the middle one) over the grey of the section's area,
    // inside the black frame.
    EXPECT_TRUE(xtest::pictureHolds(
        expected, xtest::screenPage({60, 5, 965, 705}, 50000)
                      .colourIn(PLATFORM::rgb(0xAA, 0xFF, 0x00), {90, 190, 935, 365}, 30000)
                      .colourIn(PLATFORM::rgb(0xFF, 0x00, 0xAA), {500, 140, 730, 260}, 10000)
                      .colourIn(PLATFORM::rgb(0x51, 0xFF, 0x00), {90, 140, 315, 210}, 5000)
                      .colourIn(xtest::kGridGrey, {90, 35, 935, 675}, 30000)));
    // The page's picture is what the program draws from the page's steps.
    DOCPICTURE::expectShown(kept(expected, "geopara_xs_headless_window.png"), kPagePicture);

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerThePagesView(x, program);
    if (HasFatalFailure()) return;
    // The pointer may have come to rest over a cell, whose name the legend
    // line then shows: moved off the cells, the line is blank again.
    ASSERT_TRUE(xdotool(
        x, {"mousemove", "--window", std::to_string(w), "3", std::to_string(3 + PLATFORM::kMenuBarHeight)}));
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
    const PLATFORM::Raster real =
        x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
    EXPECT_EQ(DOCPICTURE::differsFromThePage(kept(real, "geopara_xs_real_window.png"), kPagePicture), 0)
        << "the real window is not the page's picture";
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
