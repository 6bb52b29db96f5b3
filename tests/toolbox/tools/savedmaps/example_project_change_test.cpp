// Geosaver on the example's run: File, Project... in the map's display lets
// the user choose the project and then shows the project's title graphic
// (the block shown is the title graphic composed on its own), before the
// kind menu of the next pass; the grid of the old project is forgotten.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/block_walk.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/compose/tlvtitle.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/traceback_names.h"

namespace {

// The elements of a block: point count, kind and text of each.
std::vector<std::string> elements(std::span<const double> xs, std::span<const double> ys) {
    std::vector<std::string> out;
    xtest::forEachBlockElement(xs, ys, 4000, [&](const TLV::BlockElement& element, std::span<const double>,
                                                     std::span<const double>) {
        const auto& [np, pen, value, first, second, kind, text] = element;
        out.push_back(std::to_string(np) + " " + std::to_string(kind) + " " + FIXEDTEXT::trimRight(text));
    });
    return out;
}

class GeosaverProject : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
    }
    // The script up to the map of the heads of 1 July 2020 in the lower
    // aquifer: the kind, the file, the whole model, the heads, MGWL 3, no
    // background.
    void scriptTheHeadsMap() {
        ok();                                        // Piezometric heads
        select(1053, position("h", "h_202007.01"));  // the heads of 1 July 2020
        ok();
        ok();             // the cut-out: the whole model
        ok();             // the field: the heads
        select(1106, 3);  // MGWL 3
        ok();
        cancel();  // no background
    }
};

TEST_F(GeosaverProject, AProjectChangeInTheMapShowsTheTitleGraphic) {
    ASSERT_GT(position("h", "h_202007.01"), 0);
    std::vector<double> mapX, mapY, titleX, titleY;
    auto shownBlock = [](std::vector<double>& intoX, std::vector<double>& intoY) {
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        intoX.assign(xs.begin(), xs.end());
        intoY.assign(ys.begin(), ys.end());
    };
    scriptTheHeadsMap();
    cancel();  // no topography layer file
    look([&] {
        shownBlock(mapX, mapY);
        // The window's "Project... " entry enabled, as the viewer leaves it.
        TLV::GRWSTATUS(15);
    });
    window().menu(TLV::kMenuFile, 3);  // Project...
    select(1004, 1);
    ok();
    // The title graphic in the display; Tool... leaves it.
    window().menu(TLV::kMenuFile, 1);
    cancel();  // the kind menu of the next pass: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames());
    // The block the display showed last: nothing was drawn after the
    // title graphic.
    shownBlock(titleX, titleY);
    ASSERT_FALSE(mapX.empty());
    ASSERT_FALSE(titleX.empty());

    // The title graphic composed on its own for the project now current:
    // the same elements (kinds, points and texts) as the block shown; the
    // display places them on the window, so their coordinates may differ.
    std::vector<double> xs(titleX.size(), 0.0), ys(titleX.size(), 0.0), x(32767), y(32767);
    int32_t slots = static_cast<int32_t>(titleX.size());
    COMPOSE::ISOTITRP(xs, ys, slots, x, y, 32767, status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(slots, 10);
    const auto composed = elements(xs, ys);
    ASSERT_FALSE(composed.empty());
    EXPECT_EQ(elements(titleX, titleY), composed);
    EXPECT_NE(elements(mapX, mapY), composed);
    // The grid is read afresh for the next map.
    EXPECT_EQ(GRID::gridDescription().mx, 0);
}

// A map's own topography layer in the result folder of the output folder
// is drawn without a box: under the map's name (h2020070103.top for the
// heads of 1 July 2020 in layer 3) or, from earlier versions, under the
// shorter names they gave the map (h20200703.top, the name of every day of
// the month, then h202003.top); of several, the latest name is taken.
struct OwnLayer {
    const char* name;
    bool wholeName, earlierName;
    int drawn;  // the colour of the line drawn
    bool monthName = false;
};
void PrintTo(const OwnLayer& c, std::ostream* os) {
    *os << c.name;
}

class GeosaverOwnLayer : public GeosaverProject, public ::testing::WithParamInterface<OwnLayer> {};

TEST_P(GeosaverOwnLayer, IsFoundByTheMapsNameOrItsEarlierName) {
    const OwnLayer& c = GetParam();
    std::string out;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geoout", out, status));
    const std::filesystem::path result = std::filesystem::path(FIXEDTEXT::trimRight(out)) / "result";
    std::filesystem::create_directories(result);
    const std::string whole = SAVEDMAPS::GEONAME("h_20200701", "", 3) + ".top";
    const std::vector<std::string> earlierNames = SAVEDMAPS::earlierNames("h_20200701", "", 3);
    ASSERT_EQ(whole, "h2020070103.top");
    ASSERT_EQ(earlierNames, (std::vector<std::string>{"h20200703", "h202003"}));
    const std::string month = earlierNames[0] + ".top", earlier = earlierNames[1] + ".top";
    // A layer of one line in the colour given.
    auto layer = [&](const std::string& name, int colour) {
        std::ofstream f(result / name);
        f << "    2   1 -1.00000E+38   " << colour << "   0   0                    road\n"
          << " 4592500.0 5712500.0\n 4593000.0 5713000.0\n";
    };
    if (c.wholeName) layer(whole, 5);
    if (c.earlierName) layer(earlier, 6);
    if (c.monthName) layer(month, 7);
    std::vector<int> colours;
    scriptTheHeadsMap();  // no box for the topography layer follows
    look([&] {
        std::span<double> xs, ys;
        int32_t size = 0, st = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, st));
        xtest::forEachBlockElement(xs, ys, 8, [&](const TLV::BlockElement& element, std::span<const double>,
                                                         std::span<const double>) {
            const auto& [np, pen, value, first, second, kind, text] = element;
            if (np == 2 && kind == 0 && value < -1e37f && FIXEDTEXT::trimRight(text) == "road")
                colours.push_back(first);
        });
    });
    window().menu(TLV::kMenuFile, 4);  // Exit
    std::vector<double> w1(1500000), w2(1500000);
    status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    EXPECT_EQ(colours, std::vector<int>{c.drawn});
}

INSTANTIATE_TEST_SUITE_P(Names, GeosaverOwnLayer,
                         ::testing::Values(OwnLayer{"TheMapsName", true, false, 5},
                                           OwnLayer{"TheEarlierName", false, true, 6},
                                           OwnLayer{"BothNames", true, true, 5},
                                           OwnLayer{"TheMonthsName", false, false, 7, true},
                                           OwnLayer{"TheMonthsAndTheEarlierName", false, true, 7, true},
                                           OwnLayer{"AllThree", true, true, 5, true}),
                         [](const ::testing::TestParamInfo<OwnLayer>& info) { return std::string(info.param.name); });

// The topography layer of a map: the box offers the project's layer file
// of the output folder's "isoline" folder; the chosen file's lines come
// into the map's block clipped to the cut-out (a line from outside ends on
// the window's edge).
TEST_F(GeosaverProject, TheChosenTopographyLayerIsClippedToTheWindow) {
    std::string out;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geoout", out, status));
    out = FIXEDTEXT::trimRight(out);
    const std::filesystem::path folder = std::filesystem::path(out) / "isoline";
    std::filesystem::create_directories(folder);
    {
        std::ofstream f(folder / "example.top");
        f << "    2   1 -1.00000E+38   3   0   0                    road\n 4592500.0 5712500.0\n 4593000.0 5713000.0\n";
        f << "    2   1 -1.00000E+38   4   0   0                    creek\n 4592000.0 5713000.0\n 4593000.0 5713000.0\n";
    }
    std::vector<std::vector<double>> lines;  // x0, y0, x1, y1, colour
    ok();                                        // Piezometric heads
    select(1053, position("h", "h_202007.01"));  // the heads of 1 July 2020
    ok();
    type(1108, "4592300");
    type(1109, "4593700");
    type(1111, "5712300");
    type(1112, "5713700");
    ok();
    ok();             // the field: the heads
    select(1106, 3);  // MGWL 3
    ok();
    cancel();         // no background
    ok();             // the topography layer: the project's, as proposed
    look([&] {
        std::span<double> xs, ys;
        int32_t size = 0, st = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, st));
        xtest::forEachBlockElement(xs, ys, 8, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                         std::span<const double> y) {
            const auto& [np, pen, value, first, second, kind, text] = element;
            if (np == 2 && (first == 3 || first == 4) && kind == 0 && value < -1e37f)
                lines.push_back({x[0], y[0], x[1], y[1], static_cast<double>(first)});
        });
    });
    window().menu(TLV::kMenuFile, 4);  // Exit
    std::vector<double> w1(1500000), w2(1500000);
    status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames());
    // The two lines of the layer: the road whole, the creek from the
    // window's left edge x 4592300.
    std::vector<double> road, creek;
    for (const auto& l : lines) (l[4] == 3 ? road : creek) = l;
    ASSERT_EQ(road.size(), 5u);
    ASSERT_EQ(creek.size(), 5u);
    EXPECT_NEAR(road[0], 4592500.0, 1e-6);
    EXPECT_NEAR(road[3], 5713000.0, 1e-6);
    EXPECT_NEAR(std::min(creek[0], creek[2]), 4592300.0, 1e-6);
    EXPECT_NEAR(std::max(creek[0], creek[2]), 4593000.0, 1e-6);
    EXPECT_NEAR(creek[1], 5713000.0, 1e-6);
}

}  // namespace
