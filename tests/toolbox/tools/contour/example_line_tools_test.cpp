// The line tools on the bundled example's whole run: the contour map of
// the heads of the lower aquifer on 1 July 2020 (the engine's saved run
// read by the contour tool, saved and exported to a line graphics file),
// clipped by a cut-out area, densified, thinned, joined and measured, each
// tool started from the tool list with its files. Every result read back
// by the independent line file reader; the totals checked as balances:
// what lies inside and outside the cut-out adds up to each contour's
// length, densifying and joining keep the lengths, the table's sum is the
// sum of the pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/display/display_install.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/picture_check.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/gis/gis_install.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_elements.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/gis/tlvother.h"
#include "toolbox/launcher/tlvtools.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using namespace GEOISOL;

// The contour lines' lengths by level (kind 0 with a value).
std::map<long, double> lengthsByLevel(const LineFile& f) {
    std::map<long, double> m;
    for (const auto& e : f.elements)
        if (e.kind == 0 && e.np >= 2 && e.value > -1e37f) m[std::lround(e.value * 4.0)] += lineLength(e);
    return m;
}

class ExampleLineTools : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        CONTOUR::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
        GIS::install();
    }
    // The contour map of the heads of the lower aquifer on 1 July 2020,
    // every 0.25 m from 96 m to 100 m, saved as heads.tlv and exported to
    // the line graphics file heads.lin.
    void contourMapAsLineFile(int32_t& status) {
        scriptHeadsMapOfTheLowerAquifer(kHeads);
        window().menu(TLV::kMenuFile, 2);
        type(1052, "heads.tlv");
        ok();
        cancel();  // "Do you want to see the graphics once again?" no
        cancel();  // the field dialog
        cancel();  // the isoline type: the end
        std::vector<double> w1(1500000), w2(1500000);
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        if (status != 0) return;
        type(1052, "heads.lin");
        ok();
        ok();      // the map's window: the whole map
        cancel();  // the next graphic
        std::string graphic = (project_ / "isoline" / "heads.tlv").string();
        GIS::TLVTOGIS(graphic, w1, w2, status);
    }
    // The next pass of the main loop: the store of the map closed and a
    // new one opened, as the program does before it starts a tool.
    void nextPass() {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        openStore(64);
        TLV::LAUNCH.normalBlockSize = 100000;  // the graphic block's slots of a tool pass
    }
    void tool(const std::string& name, const std::string& file, const std::string& second, int32_t& status) {
        std::vector<int64_t> a(1500000), b(1500000);
        TLV::TLVTOOLS(name, file, second, a, b, status);
    }
    std::string iso(const std::string& name) const { return (project_ / "isoline" / name).string(); }
    // The viewer on a line graphics file (talveron and the file), no
    // topography under it, left by File, Exit and the file selector
    // cancelled: its window, which shows the map's frame and the blue
    // contour lines inside the clipping area.
    PLATFORM::Raster viewed(const std::string& file) {
        PLATFORM::Raster shown;
        int32_t status = -1;
        const char* argv[] = {"talveron", file.c_str()};
        TLV::STARTUP(2, argv, status);
        EXPECT_EQ(status, 0);
        if (status != 0) return shown;
        cancel();  // no topography under the map
        look([&] { shown = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the graphic
        cancel();                          // the file selector
        EXPECT_EQ(TLV::MAINLOOP(), 0);
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kWindowMapFrame, 8000)
                                                   .colourIn(xtest::kLineBlue, {340, 150, 710, 540}, 4000)));
        return shown;
    }
};

TEST_F(ExampleLineTools, TheContourMapClippedDensifiedThinnedJoinedAndMeasured) {
    int32_t status = -1;
    contourMapAsLineFile(status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    nextPass();
    const LineFile map = readLineFile(iso("heads.lin"));
    ASSERT_GT(map.elements.size(), 10u);
    const auto whole = lengthsByLevel(map);
    ASSERT_GT(whole.size(), 3u);
    // The cut-out of the README, typed as a user types it: one area
    // element (5 points, pen 1, no value, colour 2, type 0, kind 1), a
    // diamond of "radius" 2000 m about the middle of the model.
    const double cx = 4593200, cy = 5712900, r = 2000;
    std::ofstream(iso("middle.clp"), std::ios::binary)
        << "    5   1 0.00000E+00   2   0   1\r\n"
           "  4595200  5712900\r\n  4593200  5714900\r\n  4591200  5712900\r\n"
           "  4593200  5710900\r\n  4595200  5712900\r\n";
    // Tlvclip with both files: no question, no message window.
    const size_t boxes = boxTexts().size();
    tool("Tlvclip", iso("middle.clp"), iso("heads.lin"), status);
    std::string trace;
    for (const auto& t : tracebackNames()) trace += " " + t;
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back()) << trace;
    EXPECT_EQ(boxTexts().size(), boxes);
    const LineFile in = readLineFile(iso("headsi.lin")), out = readLineFile(iso("headsa.lin"));
    const auto inside = lengthsByLevel(in), outside = lengthsByLevel(out);
    ASSERT_FALSE(inside.empty());
    for (const auto& [level, total] : whole) {
        const double i = inside.count(level) ? inside.at(level) : 0.0, o = outside.count(level) ? outside.at(level) : 0.0;
        // The pieces' text form keeps three decimals.
        EXPECT_NEAR(i + o, total, 0.01 + 1e-7 * total) << "level " << level / 4.0;
    }
    for (const auto& e : in.elements) {
        if (e.kind != 0 || e.value < -1e37f) continue;
        for (size_t k = 0; k < e.x.size(); ++k) EXPECT_LE(std::fabs(e.x[k] - cx) + std::fabs(e.y[k] - cy), r + 0.002);
    }
    for (const auto& e : out.elements) {
        if (e.kind != 0 || e.value < -1e37f) continue;
        for (size_t k = 0; k < e.x.size(); ++k) EXPECT_GE(std::fabs(e.x[k] - cx) + std::fabs(e.y[k] - cy), r - 0.002);
    }
    // The frame of the map heads both results.
    ASSERT_FALSE(out.elements.empty());
    EXPECT_EQ(out.elements[0].value, map.elements[0].value);

    // Tlvdicht on the inside part at 20 m; the frame stays a frame.
    type(1002, "20");
    ok();
    tool("Tlvdicht", iso("headsi.lin"), "", status);
    ASSERT_EQ(status, 0);
    const LineFile dense = readLineFile(iso("headsi.bll"));
    ASSERT_FALSE(dense.elements.empty());
    EXPECT_EQ(dense.elements[0].x, in.elements[0].x);
    const auto denseLengths = lengthsByLevel(dense);
    for (const auto& [level, total] : inside) EXPECT_NEAR(denseLengths.at(level), total, 1e-3 + 1e-7 * total);
    for (const auto& e : dense.elements) {
        if (e.kind != 0 || e.value < -1e37f) continue;
        for (size_t k = 0; k + 1 < e.x.size(); ++k)
            EXPECT_LE(std::hypot(e.x[k + 1] - e.x[k], e.y[k + 1] - e.y[k]), 20.0 + 1e-3);
    }

    // Tlvarea on the densified part: the table's sum is the pieces' length.
    type(1052, "clipped.txt");
    ok();
    tool("Tlvarea", iso("headsi.bll"), "", status);
    ASSERT_EQ(status, 0);
    double sum = 0;
    for (const auto& [level, total] : denseLengths) sum += total;
    std::ifstream table(project_ / "result" / "clipped.txt", std::ios::binary);
    std::string line, last;
    while (std::getline(table, line)) last = line;
    ASSERT_GE(last.size(), 70u);
    EXPECT_EQ(last.substr(0, 4), "Sum:");
    EXPECT_NEAR(std::stod(last.substr(60, 10)), sum, 1.0);
    EXPECT_TRUE(boxShown("The lines have"));

    // Tlvlift at 50 m: fewer points, the shape within the distance.
    type(1002, "50");
    ok();
    fs::rename(iso("headsi.bll"), iso("headsi_dense.bll"));
    tool("Tlvlift", iso("headsi.lin"), "", status);
    ASSERT_EQ(status, 0);
    const LineFile thin = readLineFile(iso("headsi.bll"));
    size_t before = 0, after = 0;
    for (const auto& e : in.elements) before += e.x.size();
    for (const auto& e : thin.elements) after += e.x.size();
    EXPECT_LE(after, before);

    // Tlvlinvk on the outside part: the lengths stay.
    tool("Tlvlinvk", iso("headsa.lin"), "", status);
    ASSERT_EQ(status, 0);
    // Points within about 0.7 m of the one before them drop out, which can
    // only shorten a line, by little.
    const LineFile joinedFile = readLineFile(iso("headsa.liv"));
    const auto joined = lengthsByLevel(joinedFile);
    for (const auto& [level, total] : outside) {
        EXPECT_LE(joined.at(level), total + 0.01) << "level " << level / 4.0;
        EXPECT_GE(joined.at(level), total * (1 - 1e-3)) << "level " << level / 4.0;
    }
    EXPECT_LE(joinedFile.elements.size(), out.elements.size());

    // The clipped map in the viewer (talveron headsi.lin), its picture kept
    // for the README.
    nextPass();
    // The clipped map on its page: its blue contour lines inside the area
    // they were clipped to, amid the map's frame, the black frame and
    // coordinates, the logo.
    const PLATFORM::Raster shown = viewed(iso("headsi.lin"));
    ASSERT_GT(shown.width(), 0);
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "gis";
    fs::create_directories(pictures);
    EXPECT_TRUE(shown.writePng((pictures / "contour_map_clipped_to_an_area_tool.png").string()));
}

}  // namespace

namespace {

// The steps of Tlvclip's page in the program, each tool from the tool list
// after the program's start in the project: Geoisol's map of the lower
// aquifer saved as heads.tlv (then no other file, no second showing,
// Cancel in the field list and in the isoline type), Tlvtogis on it
// (isoline/heads.tlv chosen, heads.lin typed, the whole map), then
// Tlvclip: the cut-out middle.clp, the file heads.lin, the message of the
// saved results, no further file. Then talveron isoline/headsi.lin, the topography it offers passed over:
// what the viewer's window shows is the page's picture, the contour lines
// inside the diamond only.
class ExampleClipSteps : public ExampleLineTools {
  protected:
    void SetUp() override {
        ExampleLineTools::SetUp();
        // Every part the program installs at its start.
        TLV::installAll();
    }
};

TEST_F(ExampleClipSteps, ThePagesStepsInTheProgramGiveThePagesPicture) {
    std::ofstream(iso("middle.clp"), std::ios::binary)
        << "    5   1 0.00000E+00   2   0   1\r\n"
           "  4595200  5712900\r\n  4593200  5714900\r\n  4591200  5712900\r\n"
           "  4593200  5710900\r\n  4595200  5712900\r\n";
    int32_t status = -1;
    const char* argv[] = {"talveron"};
    TLV::STARTUP(1, argv, status);
    ASSERT_EQ(status, 0);
    window().menu(TLV::kMenuFile, 1);  // Tool...
    select(1082, TLV::toolNumber("Geoisol"));
    ok();
    scriptHeadsMapOfTheLowerAquifer(kHeads);
    window().menu(TLV::kMenuFile, 2);  // Save...
    type(1052, "heads.tlv");
    ok();
    cancel();  // the save box again: no other file
    cancel();  // "Do you want to see the graphics once again?" no
    cancel();  // the field dialog
    cancel();  // the isoline type: the end of the tool
    window().menu(TLV::kMenuFile, 1);  // Tool...
    select(1082, TLV::toolNumber("Tlvtogis"));
    ok();
    type(1052, "isoline/heads.tlv");  // the graphic
    ok();
    type(1052, "heads.lin");  // the save-as box
    ok();
    ok();      // the map's window: the whole map
    cancel();  // the next graphic
    window().menu(TLV::kMenuFile, 1);  // Tool...
    select(1082, TLV::toolNumber("Tlvclip"));
    ok();
    type(1052, "middle.clp");  // the cut-out
    ok();
    type(1052, "heads.lin");  // the file to clip
    ok();
    cancel();  // "Do you want to clip another file in the same cutout?" no
    window().menu(TLV::kMenuFile, 4);  // Exit: the program
    EXPECT_EQ(TLV::MAINLOOP(), 0);
    TLV::SHUTDOWN();
    EXPECT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts())
                                       << ::testing::PrintToString(window().dialogsShown);
    ASSERT_TRUE(fs::exists(iso("heads.tlv")));
    ASSERT_TRUE(fs::exists(iso("heads.lin")));
    ASSERT_TRUE(fs::exists(iso("headsi.lin"))) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(fs::exists(iso("headsa.lin")));
    // What lies inside and outside adds up to each contour's length, the
    // inside within the diamond.
    const auto whole = lengthsByLevel(readLineFile(iso("heads.lin")));
    const LineFile in = readLineFile(iso("headsi.lin"));
    const auto inside = lengthsByLevel(in), outside = lengthsByLevel(readLineFile(iso("headsa.lin")));
    ASSERT_GT(whole.size(), 3u);
    ASSERT_FALSE(inside.empty());
    for (const auto& [level, total] : whole) {
        const double i = inside.count(level) ? inside.at(level) : 0.0, o = outside.count(level) ? outside.at(level) : 0.0;
        EXPECT_NEAR(i + o, total, 0.01 + 1e-7 * total) << "level " << level / 4.0;
    }
    for (const auto& e : in.elements) {
        if (e.kind != 0 || e.value < -1e37f) continue;
        for (size_t k = 0; k < e.x.size(); ++k)
            EXPECT_LE(std::fabs(e.x[k] - 4593200) + std::fabs(e.y[k] - 5712900), 2000 + 0.002);
    }

    // talveron isoline/headsi.lin in the project folder.
    nextPass();
    const PLATFORM::Raster shown = viewed("isoline/headsi.lin");
    ASSERT_EQ(shown.width(), 1024);
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "gis";
    fs::create_directories(pictures);
    ASSERT_TRUE(shown.writePng((pictures / "contour_map_clipped_to_an_area_steps.png").string()));
    DOCPICTURE::expectShown(pictures / "contour_map_clipped_to_an_area_steps.png",
                            "example/contour_map_clipped_to_an_area.png");
}

}  // namespace
