// Geosaver on the example's run: File, Project... in the map's display lets
// the user choose the project and then shows the project's title graphic
// (the block shown is the title graphic composed on its own), before the
// kind menu of the next pass; the grid of the old project is forgotten.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "example_tool_fixture.h"
#include "fixedtext.h"
#include "geosaver.h"
#include "graprim.h"
#include "grastate.h"
#include "griddesc.h"
#include "isoblk.h"
#include "isopshow.h"
#include "tlvtitle.h"
#include "traceback_names.h"

namespace {

// The elements of a block: point count, kind and text of each.
std::vector<std::string> elements(std::span<const double> xs, std::span<const double> ys) {
    std::vector<std::string> out;
    int32_t p = 0, status = 0;
    for (;;) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        std::vector<double> x(4000), y(4000);
        TLV::ISOBLKRD(xs, ys, p, np, pen, value, first, second, kind, text, x, y, 4000, status);
        if (np == 0 || status > 0) break;
        out.push_back(std::to_string(np) + " " + std::to_string(kind) + " " + FIXEDTEXT::trimRight(text));
    }
    return out;
}

class GeosaverProject : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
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
    ok();                                        // Piezometric heads
    select(1053, position("h", "h_202007.01"));  // the heads of 1 July 2020
    ok();
    ok();             // the cut-out: the whole model
    ok();             // the field: the heads
    select(1106, 3);  // MGWL 3
    ok();
    cancel();         // no background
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

}  // namespace
