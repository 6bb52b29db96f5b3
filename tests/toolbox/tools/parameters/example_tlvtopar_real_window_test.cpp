// Tlvtopar in the real window on the example: the test starts its own X
// server (Xvfb) and talveron with the tool and a drawing of one zone on its
// command line, answers the dialogs through xdotool as a user does (the
// global parameter table clicked in the table list, Return to the
// centre-only question, MGWL 1 clicked in the layer list, Return to the
// closing box) until the program ends with exit code 0. The table, read
// back by shapelib, holds the zone in exactly the cells of the upper
// aquifer whose centres the drawn area holds (INPOLYD on the drawing, the
// grid lines of the table), every other record as it was. The table list
// as the X server shows it is kept as a screenshot.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/display_fields.h"
#include "tests/support/line_elements.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/util/tlv_geometry.h"
#include "tests/support/tool_tables.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class TlvtoparWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        table_ = project_ / "talveron" / "example" / "data" / "exampar0.dbf";
        ASSERT_TRUE(addDisplayFields(table_.string()));
    }
    fs::path table_;
};

TEST_F(TlvtoparWindow, AZoneWrittenThroughTheRealWindowsDialogs) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const double x0 = 4590000.0, y0 = 5710000.0;
    El zone;
    zone.kind = 1;
    zone.x = {x0 + 630, x0 + 2330, x0 + 2330, x0 + 1300, x0 + 630};
    zone.y = {y0 + 830, y0 + 830, y0 + 2120, y0 + 2440, y0 + 1800};
    zone.colour = 3;
    zone.pen = 30;
    zone.value = 2.5f;
    zone.text = "sand zone";
    const fs::path drawing = project_ / "isoline" / "zones.drw";
    writeLineElements(drawing.string(), {zone});
    const auto original = tooltables::readWithShapelib(table_);

    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, "Tlvtopar", drawing.string()},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    const std::string log = (root_ / "xdotool.txt").string();
    const Window list = chooseInList(x, "Selection", 1, 64, program);
    ASSERT_NE(list, 0u) << "no table list (" << x.windows() << "); the program wrote: " << fileContent(output);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "parameters";
    fs::create_directories(out);
    EXPECT_TRUE(x.captureWhole(list).writePng((out / "tlvtopar_table_list_real_window.png").string()));
    ASSERT_TRUE(x.pressUntilGone(list, {"Return"}, log));
    ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the centre-only question";
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the layers";
    const int exitCode = xtest::endAnsweringWithReturn(x, program, {"Talveron", "Selection"}, log);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);

    // The reference: the centres that the area holds.
    std::vector<double> xl, yl;
    tooltables::gridLines(original, xl, yl);
    ASSERT_EQ(xl.size(), 61u);
    const auto after = tooltables::readWithShapelib(table_);
    ASSERT_EQ(after.size(), original.size());
    int zoneCells = 0;
    for (size_t k = 0; k < after.size(); ++k) {
        const auto& r = after[k];
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        for (const auto& [field, value] : original[k]) {
            if (field != "w" && field != "wexp" && field != "colb" && field != "cola" && field != "asci") {
                EXPECT_EQ(r.at(field), value) << field;
            }
        }
        if (mg != 1 || is > 60 || jz > 60) {
            EXPECT_EQ(r.at("colb"), original[k].at("colb"));
            continue;
        }
        const double cx = 0.5 * (xl[static_cast<size_t>(is - 1)] + xl[static_cast<size_t>(is)]);
        const double cy = 0.5 * (yl[static_cast<size_t>(jz - 1)] + yl[static_cast<size_t>(jz)]);
        const bool in = TLV::INPOLYD(cx, cy, zone.x, zone.y, 5);
        zoneCells += in;
        EXPECT_EQ(r.at("colb"), in ? "3" : "") << is << "," << jz;
        EXPECT_EQ(r.at("w"), in ? "2.500" : "") << is << "," << jz;
        EXPECT_EQ(r.at("asci"), in ? "sand zone" : "") << is << "," << jz;
    }
    EXPECT_GT(zoneCells, 150);
}

}  // namespace
