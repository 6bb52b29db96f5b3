// The display loops of time graphs and time plots, headless with scripted
// events: a click at the full view leaves, a dragged rectangle zooms in
// (calendar limits on the time axis), a right click steps one level back,
// a left click at a deeper level returns to the full view, the tenth zoom
// replaces the deepest level, the redraw record reaches the editor, and the
// start-up fills the dispatcher's hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/display/isoschag.h"
#include "foundation/store/memory.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_gangwindow.h"

namespace {

using namespace TLV;
using COMPOSE::PAGE;
using DISPLAY::VIEW;

constexpr double kDay = 86400.0;

int32_t g_now = 0;
int32_t clockTicks() {
    g_now += 100;  // every event comes after the pause that fixes the click mode
    return g_now;
}
void noPause(float) {}

DISPLAY::TimeRedrawRecord g_record{};
int32_t g_edits = 0;

class TimeLoops : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        PRIMITIVES.clock = clockTicks;
        PRIMITIVES.pause = noPause;
        xs_.assign(2000, 0.0), ys_.assign(2000, 0.0), xs2_.assign(2000, 0.0), ys2_.assign(2000, 0.0);
        bx_.assign(500, 0.0), by_.assign(500, 0.0);
        std::string d = "01.01.2000";
        GEODAD(d, origin_, 1);
        int32_t st = 0;
        std::vector<double> x{0.0, 5 * kDay, 9.6 * kDay}, y{101.0, 105.0, 109.0};
        ISOBLKWT(xs_, ys_, position_, {3, 1, -1e38f, 3, 1, 0, ""}, x, y, 2000, st);
        ASSERT_EQ(st, 0);
        setGraphicFileName(file("well.tlv"));
        DRAW.device = kDeviceScreen;
        DISPLAY::timeLoopStandIns() = DISPLAY::TimeLoopStandIns{};
        g_edits = 0;
    }
    void TearDown() override {
        DISPLAY::timeLoopStandIns() = DISPLAY::TimeLoopStandIns{};
        PageFixture::TearDown();
    }
    // The pixel of a page point of the last drawing.
    static std::pair<int32_t, int32_t> pixel(double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        return {px, py};
    }
    // Page x of a relative time and page y of a first-axis value, through
    // the page's transforms of the picture shown.
    static double pageX(double t) { return PAGE.xAxis.offset + PAGE.xAxis.factor * t; }
    static double pageY(double v) { return PAGE.yAxis.offset + PAGE.yAxis.factor * v; }
    void clickAt(double x, double y) {
        const auto [px, py] = pixel(x, y);
        window().click(px, py);
        window().click(px, py);
    }
    void rightClickAt(double x, double y) {
        const auto [px, py] = pixel(x, y);
        window().rightClick(px, py);
    }
    void run(bool plot, float& t0, float& t1, int32_t& status, std::string_view unit = "k") {
        DISPLAY::TimeAxes axes{origin_, t0, t1, 100.0f, 110.0f, 0.0f, 0.0f, 50.0f, 0.0f, unit, "h in m NN", ""};
        if (plot)
            DISPLAY::ISOSCHAP(graphic(), axes, status);
        else
            DISPLAY::ISOSCHAG(graphic(), axes, status);
        t0 = axes.timeFrom, t1 = axes.timeTo;
    }
    // The fixture's block, label block and point buffers as the loops take
    // them.
    DISPLAY::GraphicArrays graphic() {
        return DISPLAY::GraphicArrays{"well", xs_, ys_, 2000, xs2_, ys2_, 2000, bx_, by_, 500, {}, {}, 0};
    }
    // A zoom: a click at one corner, a move and a click at the other.
    void zoomPixels(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        window().click(ax, ay);
        window().move(bx, by);
        window().click(bx, by);
    }

    std::vector<double> xs_, ys_, xs2_, ys2_, bx_, by_;
    int32_t position_ = 0;
    double origin_ = 0.0;
};

TEST_F(TimeLoops, ClickAtTheFullViewLeavesWithCalendarLimits) {
    window().click(512, 384);
    window().click(512, 384);
    float t0 = static_cast<float>(0.3 * kDay), t1 = static_cast<float>(9.0 * kDay);
    int32_t status = -1;
    const int32_t depth = AREA::state().depth;
    run(false, t0, t1, status);
    EXPECT_EQ(status, 0);
    // Up to 31 days the calendar limits are the dates themselves: 01.01. to
    // 10.01.2000.
    EXPECT_FLOAT_EQ(t0, 0.0f);
    EXPECT_FLOAT_EQ(t1, static_cast<float>(9 * kDay));
    EXPECT_EQ(VIEW.zoomDepth, 1);
    EXPECT_FLOAT_EQ(HYDROWINDOW.values[0], 0.0f);
    EXPECT_FLOAT_EQ(HYDROWINDOW.values[1], static_cast<float>(9 * kDay));
    EXPECT_FLOAT_EQ(HYDROWINDOW.values[6], 50.0f);
    EXPECT_EQ(AREA::state().depth, depth);  // the scratch block is closed
}

TEST_F(TimeLoops, ZoomRightClickBackAndLeftClickToTheFullView) {
    std::vector<int32_t> depths;
    std::vector<std::array<float, 2>> times;
    const auto note = [&] {
        depths.push_back(VIEW.zoomDepth);
        times.push_back({VIEW.zoom[0][static_cast<size_t>(VIEW.zoomDepth - 1)],
                         VIEW.zoom[1][static_cast<size_t>(VIEW.zoomDepth - 1)]});
    };
    // Pixels from the full view: 2.4 .. 6.6 days, 102 .. 106.
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    window().action([&] {
        note();
        const auto a = pixel(pageX(2.4 * kDay), pageY(102.0)), b = pixel(pageX(6.6 * kDay), pageY(106.0));
        ax = a.first, ay = a.second, bx = b.first, by = b.second;
    });
    // The script's later steps are added from the action, once the pixels are known.
    window().action([&] { zoomPixels(ax, ay, bx, by); window().action(note); zoomPixels(ax, ay, bx, by);
                          window().action(note);
                          window().rightClick(ax, ay); window().action(note);
                          zoomPixels(ax, ay, bx, by); window().action(note);
                          window().click(ax, ay); window().click(ax, ay); window().action(note);
                          window().click(ax, ay); window().click(ax, ay); });
    float t0 = 0.0f, t1 = static_cast<float>(10 * kDay);
    int32_t status = -1;
    run(false, t0, t1, status);
    EXPECT_EQ(status, 0);
    ASSERT_GE(depths.size(), 6u) << ::testing::PrintToString(depths);
    EXPECT_EQ(depths[0], 1);
    EXPECT_EQ(depths[1], 2);
    EXPECT_EQ(depths[2], 3);
    EXPECT_EQ(depths[3], 2);
    EXPECT_EQ(depths[4], 3);
    EXPECT_EQ(depths[5], 1);
    // Every zoomed time range starts and ends on whole days (calendar limits).
    for (const auto& t : times) {
        EXPECT_NEAR(std::fmod(static_cast<double>(t[0]), kDay), 0.0, 1.0);
        EXPECT_NEAR(std::fmod(static_cast<double>(t[1]), kDay), 0.0, 1.0);
    }
    // The first zoom: 2.4 .. 6.6 days after the origin are the dates
    // 03.01. and 08.01.2000 (nearest whole days), which are the limits.
    EXPECT_FLOAT_EQ(times[1][0], static_cast<float>(2 * kDay));
    EXPECT_FLOAT_EQ(times[1][1], static_cast<float>(7 * kDay));
}

// File, Save while the time graph waits leaves the loop with the save
// asked; the menu choice's event is handed over with it, and the export
// that follows answers it before it draws, so that it draws the whole
// graph (a pending event stopped its drawing at the first element, an
// empty page of axes: EpsExport.AMenuEventLeftPendingByTheWindowEndsNoExportsDrawing).
TEST_F(TimeLoops, SaveFromTheMenuLeavesTheLoopWithTheSaveAsked) {
    for (const bool plot : {false, true}) {
        SCOPED_TRACE(plot ? "time plot" : "time graph");
        REQUESTS.save = false;
        window().action([] {
            bool checked = false;
            GRWSAVE(checked);
        });
        float t0 = 0.0f, t1 = static_cast<float>(10 * kDay);
        int32_t status = -1;
        run(plot, t0, t1, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(REQUESTS.save);
        EXPECT_TRUE(REQUESTS.menuEvent);
        REQUESTS.menuEvent = false;
    }
    REQUESTS.save = false;
}

TEST_F(TimeLoops, TheTenthZoomReplacesTheDeepestLevel) {
    std::vector<int32_t> depths;
    std::function<void(int)> zoomOn = [&](int k) {
        depths.push_back(VIEW.zoomDepth);
        if (k == 0) {
            window().click(5, 5);
            window().click(5, 5);
            return;
        }
        // A box over the middle half of the window shown now.
        const TLV::WorldWindow p = DRAW.plan;
        const auto a = pixel(p.xmin + 0.25 * (p.xmax - p.xmin), p.ymin + 0.25 * (p.ymax - p.ymin));
        const auto b = pixel(p.xmin + 0.75 * (p.xmax - p.xmin), p.ymin + 0.75 * (p.ymax - p.ymin));
        zoomPixels(a.first, a.second, b.first, b.second);
        window().action([&, k] { zoomOn(k - 1); });
    };
    window().action([&] { zoomOn(11); });
    float t0 = 0.0f, t1 = static_cast<float>(3000 * kDay);
    int32_t status = -1;
    run(false, t0, t1, status, "d");
    EXPECT_EQ(status, 0);
    ASSERT_EQ(depths.size(), 12u);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(depths[static_cast<size_t>(k)], std::min(k + 1, 10)) << k;
}

TEST_F(TimeLoops, TimePlotKeepsItsTimeRangeWithoutTheCalendarUnit) {
    window().click(512, 384);
    window().click(512, 384);
    float t0 = 3.3f, t1 = 97.1f;
    int32_t status = -1;
    run(true, t0, t1, status, "d");
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(t0, 3.3f);
    EXPECT_FLOAT_EQ(t1, 97.1f);
    EXPECT_FLOAT_EQ(HYDROWINDOW.values[5], 0.0f);
}

TEST_F(TimeLoops, TheEditorGetsTheRedrawRecordAndItsChoiceReturns) {
    DISPLAY::timeLoopStandIns().edit = [](DISPLAY::TimeLoopCall& c, int32_t& st) {
        g_record = c.record;
        EXPECT_EQ(c.capacity, 2000);
        EXPECT_EQ(c.scratch[3].size(), 32767u);
        EXPECT_EQ(c.drawingFill, 0);
        ++g_edits;
        REQUESTS.promptField = 6;  // the editor's return
        st = 0;
    };
    window().action([] { REQUESTS.promptField = 4; });
    window().click(512, 384);
    float t0 = 0.0f, t1 = static_cast<float>(10 * kDay);
    int32_t status = -1;
    DISPLAY::TimeAxes axes{origin_, t0, t1, 100.0f, 110.0f, 0.0f, 0.0f, 50.0f, 0.0f, "k", "h in m NN", "Q in m3/s"};
    DISPLAY::ISOSCHAG(graphic(), axes, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_edits, 1);
    double o = 0.0;
    std::memcpy(&o, &g_record[0], sizeof o);
    EXPECT_DOUBLE_EQ(o, origin_);
    char unit[4];
    std::memcpy(unit, &g_record[2], 4);
    EXPECT_EQ(std::string(unit, 4), "k   ");
    char first[32], second[32];
    std::memcpy(first, &g_record[8], 32);
    std::memcpy(second, &g_record[16], 32);
    EXPECT_EQ(std::string(first, 9), "h in m NN");
    EXPECT_EQ(std::string(second, 9), "Q in m3/s");
    EXPECT_EQ(g_record[3], 0);
}

TEST_F(TimeLoops, TheInstalledHooksRunTheLoops) {
    COMPOSE::resetViewerServices();
    DISPLAY::install();
    EXPECT_EQ(COMPOSE::viewerServices().timeGraph, &DISPLAY::viewTimeGraph);
    EXPECT_EQ(COMPOSE::viewerServices().timePlot, &DISPLAY::viewTimePlot);
    COMPOSE::resetViewerServices();
}

}  // namespace
