// The map display loop on the headless screen with scripted events: zoom
// by a dragged rectangle, zoom back by a right click, Refresh and Full map,
// a layer switched off and on through the Layer menu, the Edit and Draw
// menus handing over to their routines, and leaving through File > Exit.
// The redraw here is a small stand-in that maps the view window onto the
// whole window and draws every line of the block the block reader passes,
// so that the raster shows what the loop asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isolayers.h"
#include "toolbox/display/isoschau.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_store.h"

namespace {

using namespace TLV;
using DISPLAY::Window;

struct Seen {
    std::vector<Window> views;       // the view window of every redraw
    std::vector<int32_t> depths;     // the zoom depth at every redraw
    std::vector<int64_t> wells, rivers;  // pixels of the two layers' colours
    std::vector<int64_t> grid;           // pixels of the grid's colour
    std::vector<std::string> calls;  // "edit", "draw"
    int32_t editAction = 0;          // what the editor leaves as action code
    int32_t drawAction = 0;
    int32_t failAt = 0;              // the redraw that fails (1-based), 0 none
};
Seen g_seen;

constexpr int32_t kWellsColour = 2, kRiversColour = 3, kGridColour = 9;

// The rectangle picker's clock: each reading a second later, so that the
// scripted clicks count as the click mode of the picker.
int32_t g_now = 0;
int32_t clockTicks() {
    g_now += 100;
    return g_now;
}
void noPause(float) {}

PLATFORM::Pixel shown(int32_t colour) { return PLATFORM::paletteColour(screenSlot(colour)); }

// The view window on the whole 1024 x 768 window; the block's lines drawn.
void standInRedraw(DISPLAY::MapLoopCall& c, int32_t& status) {
    g_seen.views.push_back(c.view);
    g_seen.depths.push_back(DISPLAY::VIEW.zoomDepth);
    if (static_cast<int32_t>(g_seen.views.size()) == g_seen.failAt) {
        status = 7;
        return;
    }
    GRWOPIWF();
    DRAW.device = kDeviceScreen;
    DRAW.page = WorldWindow{c.view[0], c.view[1], c.view[2], c.view[3]};
    DRAW.plan = DRAW.page;
    PLATFORM::setWindowCoordinates(0.0, 0.0, c.view[1] - c.view[0], c.view[3] - c.view[2]);
    PRIMITIVES.stale = true;
    PLATFORM::clearScreen(shown(90));
    int32_t position = 0;
    TLV::BlockElement element;
    auto& [np, pen, value, first, second, kind, text] = element;
    for (;;) {
        ISOBLKRD(c.blockX, c.blockY, position, element, c.pointsX, c.pointsY, c.pointCapacity, status);
        if (status != 0 || np <= 0) break;
        if (first == 1) continue;  // the frame
        GRACOL(first);
        GRAPL(np, c.pointsX, c.pointsY);
    }
    // The frame's coordinate grid, where the Layer menu shows it: one line
    // in the grid's colour across the middle of the view.
    if (LAYERS.gridState.load() == 1) {
        GRACOL(kGridColour);
        const double mid = 0.5 * (c.view[0] + c.view[1]);
        GRAPL(2, std::array<double, 2>{mid, mid}, std::array<double, 2>{c.view[2], c.view[3]});
    }
    const PLATFORM::Raster r = PLATFORM::snapshot();
    g_seen.grid.push_back(r.count(shown(kGridColour)));
    g_seen.wells.push_back(r.count(shown(kWellsColour)));
    g_seen.rivers.push_back(r.count(shown(kRiversColour)));
}

class MapLoop : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        INSTALL.language = 1;
        openStore(160);
        PLOT.plotKind = {1, 0, 0, 0, 0};
        g_seen = Seen{};
        DISPLAY::resetMapLoop();
        DISPLAY::resetDisplayState();
        auto& s = DISPLAY::mapLoopStandIns();
        s.redraw = standInRedraw;
        // The map has no label or legend files beside it: nothing to read.
        s.labels = [](std::string_view, int32_t, int32_t& st) { st = 0; };
        s.edit = [](DISPLAY::MapLoopCall& c, int32_t& st) {
            g_seen.calls.push_back("edit");
            // What an editor may leave behind: page coordinates of its own.
            DISPLAY::VIEW.view = Window{-5.0, 5.0, -5.0, 5.0};
            DISPLAY::VIEW.action = g_seen.editAction;
            ++*c.secondKept;
            st = 0;
        };
        s.draw = [](DISPLAY::MapLoopCall& c, int32_t& st) {
            g_seen.calls.push_back("draw");
            DISPLAY::VIEW.view = Window{-5.0, 5.0, -5.0, 5.0};
            DISPLAY::VIEW.action = g_seen.drawAction;
            EXPECT_EQ(c.scratch[4].size(), static_cast<size_t>(DISPLAY::kTemplateWords));
            EXPECT_EQ(c.rasterX.size(), static_cast<size_t>(DISPLAY::kRasterWords));
            st = 0;
        };
        openPixelScreen(true);
        PRIMITIVES.clock = clockTicks;
        PRIMITIVES.pause = noPause;
        build();
    }
    void TearDown() override {
        DISPLAY::resetMapLoop();
        DISPLAY::resetDisplayState();
        GraphicsFixture::TearDown();
    }
    // The map 0..1024 x 0..768: its frame, then the layer "wells" with a
    // line of colour 2 at y 100 and the layer "rivers" with one of colour 3
    // at y 600.
    void build() {
        int32_t pos = 0, status = 0;
        const std::vector<double> fx{0, 1024, 1024, 0, 0}, fy{0, 0, 768, 768, 0};
        ISOBLKWT(xs_, ys_, pos, {5, 1, -1e38f, 1, 0, 0, ""}, fx, fy, kCapacity, status);
        ASSERT_EQ(status, 0);
        const struct {
            const char* name;
            int32_t colour;
            double y;
        } layers[] = {{"wells", kWellsColour, 100.5}, {"rivers", kRiversColour, 600.5}};
        for (const auto& l : layers) {
            ISOBLKWT(xs_, ys_, pos, {0, 1, -1e38f, 0, 0, GRAFBLOCK::kControlKind, std::string(l.name)}, {},
                     {}, kCapacity, status);
            ASSERT_EQ(status, 0);
            const std::vector<double> lx{100.5, 900.5}, ly{l.y, l.y};
            ISOBLKWT(xs_, ys_, pos, {2, 1, -1e38f, l.colour, 0, 0, ""}, lx, ly, kCapacity, status);
            ASSERT_EQ(status, 0);
        }
    }
    // The pixel of a map point while the view window v is shown.
    static std::pair<int32_t, int32_t> pixel(const Window& v, double x, double y) {
        return {static_cast<int32_t>((x - v[0]) / (v[1] - v[0]) * 1024.0),
                static_cast<int32_t>(768.0 - (y - v[2]) / (v[3] - v[2]) * 768.0)};
    }
    // A rectangle dragged from (x0, y0) to (x1, y1) in the view v.
    void drag(const Window& v, double x0, double y0, double x1, double y1) {
        const auto [a, b] = pixel(v, x0, y0);
        const auto [c, d] = pixel(v, x1, y1);
        window().click(a, b);
        window().move(c, d);
        window().click(c, d);
    }
    void run(std::string name, int32_t& status) {
        status = -1;
        DISPLAY::ISOSCHAU(FIXEDTEXT::fit(name, 256), px_, py_, 1000, xs_, ys_, kCapacity, lx_, ly_, 100, status);
    }
    std::string frameText() {
        int32_t p = 0, status = 0;
        TLV::BlockElement blockElement;
        ISOBLKRV(xs_, ys_, p, blockElement, px_, py_, 1000, status);
        const auto at = static_cast<size_t>(BLOCK.lastElement);
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs_, at);
        return FIXEDTEXT::trimRight(GRAFBLOCK::getText(ys_, at, static_cast<size_t>(h.textLength)));
    }
    static int32_t layerItem(int32_t layer) { return layer; }
    // The Refresh item of the Layer menu: after the three layers (the
    // coordinate grid, "wells", "rivers"), a separator, the two all-layer
    // items and another separator.
    static int32_t refreshItem() { return 3 + 5; }

    static constexpr int32_t kCapacity = 4000;
    std::vector<double> xs_ = std::vector<double>(kCapacity, 0.0), ys_ = std::vector<double>(kCapacity, 0.0);
    std::vector<double> px_ = std::vector<double>(1000, 0.0), py_ = std::vector<double>(1000, 0.0);
    std::vector<double> lx_ = std::vector<double>(100, 0.0), ly_ = std::vector<double>(100, 0.0);
};

const Window kFull{0.0, 1024.0, 0.0, 768.0};

TEST_F(MapLoop, ZoomInAndBackLayerOffAndOnThenLeave) {
    // Zoom into the lower left quarter, zoom back by a right click, switch
    // "wells" (layer 2) off and redraw, on again, leave through File > Exit.
    drag(kFull, 0.0, 0.0, 512.0, 384.0);
    window().rightClick(100, 100);
    window().menu(kMenuLayer, layerItem(2));
    window().menu(kMenuLayer, refreshItem());
    window().menu(kMenuLayer, layerItem(2));
    window().menu(kMenuLayer, refreshItem());
    window().menu(kMenuFile, 4);
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.views.size(), 5u);
    // Full view; the dragged quarter (the pixel grid rounds the corners);
    // back to the full view; the full view again after each refresh.
    EXPECT_EQ(g_seen.views[0], kFull);
    EXPECT_EQ(g_seen.depths[0], 1);
    EXPECT_NEAR(g_seen.views[1][0], 0.0, 2.0);
    EXPECT_NEAR(g_seen.views[1][1], 512.0, 2.0);
    EXPECT_NEAR(g_seen.views[1][2], 0.0, 2.0);
    EXPECT_NEAR(g_seen.views[1][3], 384.0, 2.0);
    EXPECT_EQ(g_seen.depths[1], 2);
    EXPECT_EQ(g_seen.views[2], kFull);
    EXPECT_EQ(g_seen.depths[2], 1);
    EXPECT_EQ(g_seen.views[3], kFull);
    EXPECT_EQ(g_seen.views[4], kFull);
    // The raster: the zoomed view shows only the wells line (y 100), twice
    // as long; with "wells" off only the rivers line is drawn.
    EXPECT_GT(g_seen.wells[0], 700);
    EXPECT_GT(g_seen.rivers[0], 700);
    EXPECT_GT(g_seen.wells[1], g_seen.wells[0]);
    EXPECT_EQ(g_seen.rivers[1], 0);
    EXPECT_EQ(g_seen.wells[3], 0);
    EXPECT_EQ(g_seen.rivers[3], g_seen.rivers[0]);
    EXPECT_EQ(g_seen.wells[4], g_seen.wells[0]);
    EXPECT_EQ(g_seen.rivers[4], g_seen.rivers[0]);
    // Both switches on again: the frame's choice says so.
    EXPECT_EQ(frameText().substr(0, 3), "vvv");
}

// Ticking "Coordinate grid" in the Layer menu redraws the window at once,
// without Refresh: a second view is drawn, whose raster shows the grid's
// line where the first had none, or none where it had one (before, the
// tick drew nothing until F5).
TEST_F(MapLoop, TheCoordinateGridSwitchRedrawsAtOnce) {
    window().menu(kMenuLayer, layerItem(1));
    window().menu(kMenuLayer, layerItem(1));
    window().menu(kMenuFile, 4);
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.views.size(), 3u);
    EXPECT_EQ(g_seen.views[1], g_seen.views[0]);
    EXPECT_EQ(g_seen.views[2], g_seen.views[0]);
    // The grid's line is a full column of the 768 rows, shown or not.
    EXPECT_NE(g_seen.grid[1] > 0, g_seen.grid[0] > 0);
    EXPECT_EQ(g_seen.grid[2], g_seen.grid[0]);
    EXPECT_GE(std::max(g_seen.grid[0], g_seen.grid[1]), 700);
    // The map's layers stay as they were: the grid's line covers one pixel
    // of each layer's horizontal line where it crosses it.
    EXPECT_EQ(std::llabs(g_seen.wells[1] - g_seen.wells[0]), 1);
    EXPECT_EQ(std::llabs(g_seen.rivers[1] - g_seen.rivers[0]), 1);
    EXPECT_EQ(g_seen.wells[2], g_seen.wells[0]);
    EXPECT_EQ(g_seen.rivers[2], g_seen.rivers[0]);
}

TEST_F(MapLoop, ALayerLeftOffTravelsWithTheGraphic) {
    window().menu(kMenuLayer, layerItem(3));
    window().menu(kMenuLayer, refreshItem());
    window().menu(kMenuFile, 4);
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.views.size(), 2u);
    EXPECT_GT(g_seen.rivers[0], 700);
    EXPECT_EQ(g_seen.rivers[1], 0);
    EXPECT_GT(g_seen.wells[1], 700);
    EXPECT_EQ(frameText().substr(0, 3), "vvi");
    EXPECT_TRUE(BLOCK.graphicChanged);
    // The next showing of the graphic starts with "rivers" hidden (the
    // dispatcher clears the changed flag before it shows the block).
    BLOCK.graphicChanged = false;
    g_seen = Seen{};
    window().menu(kMenuFile, 4);
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.views.size(), 1u);
    EXPECT_EQ(g_seen.rivers[0], 0);
}

TEST_F(MapLoop, TheEleventhZoomOverwritesTheTenthLevel) {
    // Eleven nested zooms, each into the lower left part of the last view.
    Window v = kFull;
    for (int k = 0; k < 11; ++k) {
        drag(v, v[0], v[2], v[0] + 0.8 * (v[1] - v[0]), v[2] + 0.8 * (v[3] - v[2]));
        v = Window{v[0], v[0] + 0.8 * (v[1] - v[0]), v[2], v[2] + 0.8 * (v[3] - v[2])};
    }
    window().rightClick(100, 100);  // zoom back: level 9
    window().menu(kMenuFile, 4);
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.depths.size(), 13u);
    for (size_t k = 1; k <= 9; ++k) EXPECT_EQ(g_seen.depths[k], static_cast<int32_t>(k + 1)) << k;
    EXPECT_EQ(g_seen.depths[10], 10);
    EXPECT_EQ(g_seen.depths[11], 10);
    EXPECT_EQ(g_seen.depths[12], 9);
    // Level 9 holds the eighth zoom's window (level 1 is the full view).
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(g_seen.views[12][i], g_seen.views[8][i], 1e-3) << i;
    EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 9);
}

TEST_F(MapLoop, FullMapAndTheFinishQuestionAndFitToWindowAtTheFullView) {
    drag(kFull, 0.0, 0.0, 512.0, 384.0);
    drag(Window{0.0, 512.0, 0.0, 384.0}, 0.0, 0.0, 256.0, 192.0);
    window().menu(kMenuView, 1);    // Full map
    window().rightClick(100, 100);  // no rectangle at depth 1: the question
    screen().answer(false);         // "no": the full view again
    window().menu(kMenuView, 2);    // Fit to window: the same window again
    window().menu(kMenuFile, 4);
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.depths.size(), 6u);
    EXPECT_EQ(g_seen.depths[2], 3);
    EXPECT_NEAR(g_seen.views[2][1], 256.0, 3.0);
    for (size_t k = 3; k < 6; ++k) {
        EXPECT_EQ(g_seen.depths[k], 1) << k;
        EXPECT_EQ(g_seen.views[k], kFull) << k;
    }
    ASSERT_EQ(screen().dialogs.size(), 1u);
    EXPECT_EQ(screen().dialogs[0].question, "Do you want to finish the graphics output?");
}

TEST_F(MapLoop, YesToTheFinishQuestionLeaves) {
    window().click(100, 100);
    window().click(100, 100);
    screen().answer(true);
    window().menu(kMenuFile, 4);  // never reached
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.views.size(), 1u);
    EXPECT_EQ(screen().dialogs.size(), 1u);
    EXPECT_FALSE(window().scriptDone());
}

TEST_F(MapLoop, ARectangleBeyondTheMapIsCutToItsRightEdgeOnly) {
    // The stand-in page ends at the map's edge, so a drag cannot pass it;
    // the zoom history keeps what GRAREC returned, the view is cut.
    DISPLAY::mapLoopStandIns().redraw = [](DISPLAY::MapLoopCall& c, int32_t& st) {
        standInRedraw(c, st);
        // A page wider than the map, as a label strip beside it makes it.
        DRAW.page.xmax = c.view[0] + 2.0 * (c.view[1] - c.view[0]);
        DRAW.plan.xmax = DRAW.page.xmax;
    };
    const Window wide{0.0, 2048.0, 0.0, 768.0};
    drag(wide, 512.0, 100.0, 1536.0, 500.0);
    window().menu(kMenuFile, 4);
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.views.size(), 2u);
    EXPECT_NEAR(g_seen.views[1][0], 512.0, 3.0);
    EXPECT_EQ(g_seen.views[1][1], 1024.0);
    EXPECT_NEAR(DISPLAY::VIEW.zoom[1][1], 1536.0, 3.0);
}

TEST_F(MapLoop, AfterEditingTheViewComesFromTheZoomHistoryNotFromStalePageValues) {
    drag(kFull, 0.0, 0.0, 512.0, 384.0);
    window().menu(kMenuEdit, 1);  // Edit
    window().menu(kMenuFile, 4);
    g_seen.editAction = DISPLAY::kActionDraw;  // the editor hands over to the drawing routine
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"edit", "draw"}));
    ASSERT_EQ(g_seen.views.size(), 3u);
    // The redraw after editing shows the zoomed window of the data, not the
    // page coordinates the routines left in the view window.
    EXPECT_EQ(g_seen.views[2], g_seen.views[1]);
    EXPECT_EQ(g_seen.depths[2], 2);
    EXPECT_GT(g_seen.wells[2], 700);
}

TEST_F(MapLoop, AReturnLeftByTheDrawingRoutineEndsTheLoop) {
    window().menu(kMenuEdit, 2);  // Draw
    g_seen.drawAction = DISPLAY::kActionReturn;
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"draw"}));
    EXPECT_EQ(g_seen.views.size(), 1u);
}

TEST_F(MapLoop, TheNameTlvtoolsDrawsOnceAndAnObjectFileGetsNoEditing) {
    int32_t status = 0;
    run("tlvtools", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.views.size(), 1u);
    EXPECT_EQ(window().waits, 0);
    // An object file: Edit is never enabled, so its menu item does nothing.
    g_seen = Seen{};
    window().menu(kMenuEdit, 1);
    window().menu(kMenuFile, 4);
    run("/p/map.tlo", status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(g_seen.calls.empty());
}

TEST_F(MapLoop, TheMapScaleFollowsTheLargerSide) {
    // 1024 units: 3.5 x 1024 = 3584, the next standard scale 5000.
    window().menu(kMenuFile, 4);
    int32_t status = 0;
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DRAW.plotScale, 5000);
    EXPECT_EQ(DISPLAY::VIEW.extent, kFull);
}

TEST_F(MapLoop, NoLabelAndLegendDeletesBothArraysAndReservesNoStrip) {
    int32_t index = 0, status = 0;
    for (const char* name : {ARR::isolab, ARR::isoleg}) {
        MEMDEF(name, 1, 72, 21, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
    }
    MEMWC1(MEMNR(ARR::isolab), FIXEDTEXT::fit("no label and legend", 72), 1, 1, status);
    ASSERT_EQ(status, 0);
    DRAW.labelBlockSize = 99;
    window().menu(kMenuFile, 4);
    run("/p/map.tlv", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(MEMNR(ARR::isolab), 0);
    EXPECT_EQ(MEMNR(ARR::isoleg), 0);
    EXPECT_EQ(DRAW.labelBlockSize, 0);
}

TEST_F(MapLoop, AFailingRedrawEndsTheLoopWithItsStatus) {
    g_seen.failAt = 2;
    drag(kFull, 0.0, 0.0, 512.0, 384.0);
    int32_t status = 0;
    run("/p/map.tlv", status);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(traceback().back(), "isoschau");
}

TEST_F(MapLoop, AChangedGraphicWhoseFileHasNoFrameIsRefused) {
    BLOCK.graphicChanged = true;
    int32_t status = 0;
    run("/p/no/such/map.tlv", status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "isoschau");
    EXPECT_TRUE(g_seen.views.empty());
}

}  // namespace

namespace {

TEST_F(MapLoop, TheIdlePictureWaitsForTheFileMenu) {
    INSTALL.projectCode = "";
    window().click(100, 100);  // clicks do not end it
    window().action([] {
        // While it waits: Edit greyed, Project... offered (no project open).
        const auto bar = PLATFORM::menuBar();
        EXPECT_TRUE(bar[kMenuEdit - 1].greyed);
        EXPECT_FALSE(bar[kMenuFile - 1].items[2].greyed);
    });
    window().menu(kMenuFile, 1);  // Tool...
    int32_t status = 0;
    run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.views.size(), 1u);
    EXPECT_TRUE(REQUESTS.tool);
    EXPECT_TRUE(window().scriptDone());
    // The menus are enabled again.
    EXPECT_FALSE(PLATFORM::menuBar()[kMenuEdit - 1].greyed);
}

}  // namespace
