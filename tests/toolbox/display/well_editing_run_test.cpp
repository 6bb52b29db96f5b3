// A whole editing session on a map through the display layer as the
// program installs it: the real map redraw paints the graphic on the
// headless screen around the observation-well pass, the user moves one
// well and deletes another, and the graphic block holds the result.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isoeditp.h"
#include "foundation/store/memory.h"
#include "tests/support/page_fixture.h"
#include "toolbox/display/redraw_hooks.h"

namespace {

using namespace TLV;

std::deque<int32_t> g_choices;
void scriptedMenu(int32_t& mode, int32_t& cancel) {
    cancel = 1;
    if (g_choices.empty()) return;
    mode = g_choices.front();
    g_choices.pop_front();
    cancel = 0;
}
void noPause(float) {}

class WellEditingRun : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        DISPLAY::install();
        graphicsServices().editModeMenu = scriptedMenu;
        PRIMITIVES.pause = noPause;
        REQUESTS.edit = true;
        g_choices.clear();
        GRWINDOW();
        DRAW.device = kDeviceScreen;
        REQUESTS.edit = true;
    }
    void add(int32_t& p, int32_t symbol, int32_t kind, const std::string& text, std::vector<double> x,
             std::vector<double> y) {
        int32_t status = 0;
        ISOBLKWT(xs_, ys_, p, {static_cast<int32_t>(x.size()), 1, 0.0f, 1, symbol, kind, std::string(text)},
                 x, y, kSlots, status);
        ASSERT_EQ(status, 0);
    }
    void clickAt(double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        window().click(px, py);
    }
    // A right click inside the plan window, away from the wells, that
    // opens the edit mode menu with this choice.
    void choose(int32_t choice) {
        g_choices.push_back(choice);
        int32_t px = 0, py = 0;
        pixelOf(9500.0, 9500.0, px, py);
        window().rightClick(px, py);
    }
    // The size of a pixel in world units on the open screen page.
    double pixelSize() const { return (DRAW.page.xmax - DRAW.page.xmin) / SCREENWIN.width; }

    static constexpr int32_t kSlots = 2000;
    std::vector<double> xs_ = std::vector<double>(kSlots, 0.0), ys_ = std::vector<double>(kSlots, 0.0);
    std::vector<double> draw_ = std::vector<double>(200, 0.0), drawY_ = std::vector<double>(200, 0.0);
    std::vector<double> lx_ = std::vector<double>(4000, 0.0), ly_ = std::vector<double>(4000, 0.0);
    std::vector<double> wx_ = std::vector<double>(1000, 0.0), wy_ = std::vector<double>(1000, 0.0);
    std::vector<double> rx_ = std::vector<double>(100, 0.0), ry_ = std::vector<double>(100, 0.0);
    std::vector<double> x_ = std::vector<double>(100, 0.0), y_ = std::vector<double>(100, 0.0);
    std::vector<double> ux_ = std::vector<double>(100, 0.0), uy_ = std::vector<double>(100, 0.0);
};

TEST_F(WellEditingRun, MoveAndDeleteWellsOnAMapRedrawnByTheMapRedraw) {
    int32_t p = 0;
    add(p, 1, 0, "road", {1000.0, 9000.0}, {5000.0, 5000.0});
    add(p, -1, 2, "GWM 1", {3000.0}, {7000.0});
    add(p, -1, 2, "GWM 2", {7000.0}, {3000.0});
    const std::string name = file("plan.tlv");
    // The full view and the screen page as the map loop leaves them.
    DISPLAY::VIEW.zoomDepth = 1;
    const std::array<float, 4> full{0.0f, 10000.0f, 0.0f, 10000.0f};
    for (size_t k = 0; k < 4; ++k) DISPLAY::VIEW.zoom[k][0] = full[k];
    DISPLAY::Window view{0.0, 10000.0, 0.0, 10000.0};
    int32_t status = -1;
    DISPLAY::repaintMap(DISPLAY::GraphicArrays{name, xs_, ys_, kSlots, lx_, ly_, 4000, wx_, wy_, 1000, rx_, ry_, 100},
                        view, status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(DRAW.plan.xmax, DRAW.plan.xmin);
    DISPLAY::VIEW.lastRedrawSlots = p;
    // The editor's edit mode, raised after the menu bar was first built.
    REQUESTS.edit = true;

    clickAt(3000.0, 7000.0);  // GWM 1 ...
    clickAt(6000.0, 6000.0);  // ... moves here
    choose(2);
    clickAt(7000.0, 3000.0);  // GWM 2 is deleted
    choose(8);
    int32_t fill = 0, result = -9;
    const std::vector<int32_t> record(24, 0);
    DISPLAY::editObservationWells(
        DISPLAY::editorArrays(DISPLAY::GraphicArrays{name, xs_, ys_, kSlots, lx_, ly_, 4000, wx_, wy_, 1000, rx_, ry_, 100},
                              DISPLAY::DrawingBlock{draw_, drawY_, 200}, fill, x_, y_, 100,
                              DISPLAY::Window{0.0, 10000.0, 0.0, 10000.0}, record),
        ux_, uy_, result, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(BLOCK.graphicChanged);

    int32_t position = 0;
    TLV::BlockElement element;
    auto& [np, pen, value, first, second, kind, text] = element;
    std::vector<std::string> texts;
    std::vector<double> bx(10), by(10);
    double wellX = 0.0, wellY = 0.0;
    for (;;) {
        ISOBLKRD(xs_, ys_, position, element, bx, by, 10, status);
        if (np <= 0) break;
        texts.push_back(FIXEDTEXT::trimRight(text));
        if (texts.back() == "GWM 1") {
            wellX = bx[0];
            wellY = by[0];
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"road", "GWM 1"}));
    // Where the click fell: within a pixel of the point aimed at.
    EXPECT_NEAR(wellX, 6000.0, 1.5 * pixelSize());
    EXPECT_NEAR(wellY, 6000.0, 1.5 * pixelSize());
    // The redraw painted the graphic: the road is on the screen.
    int32_t rx = 0, ry = 0;
    pixelOf(5000.0, 5000.0, rx, ry);
    EXPECT_NE(raster().at(rx, ry), raster().at(5, 5));
}

}  // namespace
