// The digitiser on a diagram and on a time graph with the display layer
// installed, headless with scripted clicks: a line is captured, a zoom back
// makes the digitiser repaint the shown graphic through the installed
// diagram or time-graph redraw, and the line is stored in axis values.
// The shown graphic gains a curve after the first picture, so the curve on
// the screen proves the repaint; the stored points are checked against the
// axis values of the clicked page positions, computed by hand from the
// axis limits and the page frame 45000 x 30000.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/display/display_calls.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isodigi.h"
#include "toolbox/display/isoschac.h"
#include "toolbox/display/isoshud.h"
#include "toolbox/display/isoshug.h"
#include "foundation/store/memory.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/display/redraw_hooks.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dates.h"

namespace {

using namespace TLV;
using DISPLAY::VIEW;

constexpr double kX = 45000.0, kY = 30000.0, kDay = 86400.0;
constexpr int32_t kSave = 7, kZoomBack = 5;

int32_t NOW = 0;
int32_t ticks() { return NOW += 100; }
void noPause(float) {}

class DigitiserRepaint : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        GRWINDOW();
        openStore(8);
        DISPLAY::resetDisplayState();
        DISPLAY::install();
        NOW = 0;
        PRIMITIVES.clock = ticks;
        PRIMITIVES.pause = noPause;
        MOUSE.editorMode = 1;
        shownX_.assign(4000, 0.0);
        shownY_.assign(4000, 0.0);
        drawX_.assign(400, 0.0);
        drawY_.assign(400, 0.0);
        labelX_.assign(1000, 0.0);
        labelY_.assign(1000, 0.0);
        pointX_.assign(1000, 0.0);
        pointY_.assign(1000, 0.0);
        // The drawing block: a layer element, then the template of a line
        // of colour 5 at the fill position.
        GRAFBLOCK::Header layer;
        layer.kind = GRAFBLOCK::kControlKind;
        GRAFBLOCK::writeHeader(drawX_, 0, layer);
        GRAFBLOCK::Header line;
        line.np = 0, line.pen = 2, line.value = -1.0e38f, line.first = 5, line.second = 1, line.kind = 0,
        line.mark = 1;
        GRAFBLOCK::writeHeader(drawX_, 4, line);
        fill_ = 4;
    }
    void TearDown() override {
        DISPLAY::resetDisplayState();
        PageFixture::TearDown();
    }
    void addShown(int32_t np, int32_t colour, std::vector<double> x, std::vector<double> y) {
        int32_t status = 0;
        ISOBLKWT(shownX_, shownY_, shownFill_,
                 {np, np == 5 ? 1 : 3, -1.0e38f, colour, colour == 1 ? 0 : 1, 0, ""}, x, y,
                 static_cast<int32_t>(shownX_.size()), status);
        ASSERT_EQ(status, 0);
    }
    void click(double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        window().click(px, py);
    }
    void menu(int32_t item) {
        window().action([item] { MOUSE.editorMode = item; });
        click(0.5 * kX, 0.5 * kY);
    }
    DISPLAY::DigitiserGraphic graphic() {
        DISPLAY::DigitiserGraphic g;
        g.name = file("shown.tlv");
        g.shownX = shownX_, g.shownY = shownY_, g.shownCapacity = static_cast<int32_t>(shownX_.size());
        g.labelX = labelX_, g.labelY = labelY_, g.labelCapacity = 1000;
        g.pointX = pointX_, g.pointY = pointY_, g.pointCapacity = 1000;
        g.axisRecord = axis_;
        return g;
    }
    void title(size_t at, const std::string& t) { std::memcpy(axis_.data() + at, t.data(), t.size()); }
    // Colour c within two pixels above or below the page point.
    int32_t near(double x, double y, int32_t c) {
        int32_t px = 0, py = 0, hits = 0;
        pixelOf(x, y, px, py);
        const auto r = raster();
        for (int32_t d = -2; d <= 2; ++d) hits += r.inside(px, py + d) && r.at(px, py + d) == colour(c) ? 1 : 0;
        return hits;
    }
    void expectStored(const std::vector<std::array<double, 2>>& p, double tx, double ty) {
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(drawX_, 4);
        ASSERT_EQ(h.np, static_cast<int32_t>(p.size()));
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(drawX_[8 + i], p[i][0], tx) << i;
            EXPECT_NEAR(drawY_[8 + i], p[i][1], ty) << i;
        }
    }

    std::vector<double> shownX_, shownY_, drawX_, drawY_, labelX_, labelY_, pointX_, pointY_;
    std::vector<double> snapX_{0.0}, snapY_{0.0};
    std::vector<uint8_t> flags_ = std::vector<uint8_t>(1, 0);
    std::vector<uint8_t> axis_ = std::vector<uint8_t>(96, ' ');
    int32_t shownFill_ = 0, fill_ = 4;
    const DISPLAY::Window full_{0.0, kX, 0.0, kY};
};

// A diagram x 0..100, y 0..50, second axis 0..10 (titles from the axis
// record). The shown graphic gains a level line at y 23.3 after the first
// picture; the repaint after the zoom back shows it.
TEST_F(DigitiserRepaint, DiagramRepaintedThroughTheDiagramRedraw) {
    title(0, "x in m");
    title(32, "h in m");
    title(64, "Q in m3/s");
    addShown(5, 1, {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0});
    const std::array<float, 6> limits{0, 100, 0, 50, 0, 10};
    for (size_t i = 0; i < 6; ++i) VIEW.zoom[i][0] = limits[i];
    VIEW.zoomDepth = 1;
    // The picture the diagram loop showed before the Draw menu.
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    DISPLAY::digitiserDiagram(graphic(), full_, limits, status);
    ASSERT_EQ(status, 0);
    ASSERT_NEAR(COMPOSE::PAGE.xAxis.factor, 450.0, 1e-9);
    ASSERT_NEAR(COMPOSE::PAGE.yAxis.factor, 600.0, 1e-9);
    EXPECT_EQ(near(450.0 * 47, 600.0 * 23.3, 3), 0);
    addShown(2, 3, {10, 90}, {23.3, 23.3});

    click(450.0 * 20, 600.0 * 10);
    click(450.0 * 80, 600.0 * 40);
    menu(kZoomBack);
    menu(kSave);
    VIEW.lastRedrawSlots = 0;
    DISPLAY::ISODIGID(graphic(), drawX_, drawY_, fill_, 400, snapX_, snapY_, flags_, full_, status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(VIEW.lastRedrawSlots, 0);  // the diagram redraw walked the shown block
    EXPECT_GT(near(450.0 * 47, 600.0 * 23.3, 3), 0);
    // The captured line in its colour over the repainted picture.
    EXPECT_GT(near(450.0 * 50, 600.0 * 25, 5), 0);
    // A pixel is about 60 page units: 0.13 x units, 0.1 y units.
    expectStored({{{20.0, 10.0}}, {{80.0, 40.0}}}, 0.3, 0.3);
    EXPECT_EQ(fill_, 4 + 4 + 2);
}

// A time graph of ten days from 01.01.2000, level 100..110 (time origin
// and code "k" from the axis record).
TEST_F(DigitiserRepaint, TimeGraphRepaintedThroughTheTimeGraphRedraw) {
    std::string date = "01.01.2000";
    double origin = 0.0;
    GEODAD(date, origin, 1);
    ASSERT_GT(origin, 0.0);
    std::memcpy(axis_.data(), &origin, 8);
    title(8, "k   ");
    title(32, "h in m NN");
    addShown(5, 1, {0, 10 * kDay, 10 * kDay, 0, 0}, {100, 100, 110, 110, 100});
    const std::array<float, 6> limits{0.0f, static_cast<float>(10 * kDay), 100, 110, 0, 0};
    for (size_t i = 0; i < 6; ++i) VIEW.zoom[i][0] = limits[i];
    VIEW.zoomDepth = 1;
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    DISPLAY::digitiserTimeGraph(graphic(), full_, limits, status);
    ASSERT_EQ(status, 0);
    const auto px = [](double days) { return kX * days / 10.0; };
    const auto py = [](double level) { return kY * (level - 100.0) / 10.0; };
    ASSERT_NEAR(COMPOSE::PAGE.xAxis.factor, kX / (10 * kDay), 1e-12);
    ASSERT_NEAR(COMPOSE::PAGE.yAxis.factor, 3000.0, 1e-9);
    EXPECT_EQ(near(px(4.7), py(105.3), 3), 0);
    addShown(2, 3, {1 * kDay, 9 * kDay}, {105.3, 105.3});

    click(px(2), py(102));
    click(px(8), py(108));
    menu(kZoomBack);
    menu(kSave);
    DISPLAY::TIMEDRAW.labelDensity = -99;
    DISPLAY::ISODIGIG(graphic(), drawX_, drawY_, fill_, 400, snapX_, snapY_, flags_, full_, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DISPLAY::TIMEDRAW.labelDensity, 0);  // the time-graph redraw ran
    EXPECT_GT(near(px(4.7), py(105.3), 3), 0);
    EXPECT_GT(near(px(5), py(105), 5), 0);
    expectStored({{{2 * kDay, 102.0}}, {{8 * kDay, 108.0}}}, 0.03 * kDay, 0.05);
}

// A failing repaint ends the digitiser with the redraw's status and both
// names on the traceback: a diagram whose page cannot be opened.
TEST_F(DigitiserRepaint, FailedRepaintEndsTheDigitiser) {
    addShown(5, 1, {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0});
    const std::array<float, 6> limits{0, 100, 0, 50, 0, 10};
    for (size_t i = 0; i < 6; ++i) VIEW.zoom[i][0] = limits[i];
    VIEW.zoomDepth = 1;
    title(32, "h in m");
    title(64, "Q in m3/s");
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    DISPLAY::digitiserDiagram(graphic(), full_, limits, status);
    ASSERT_EQ(status, 0);
    click(450.0 * 20, 600.0 * 10);
    menu(kZoomBack);
    // The repaint goes to an EPS file in a folder that does not exist.
    window().action([this] {
        DRAW.device = kDeviceEps;
        MOUSE.editorMode = kZoomBack;
    });
    click(0.5 * kX, 0.5 * kY);
    DISPLAY::DigitiserGraphic g = graphic();
    g.name = file("missing/shown.tlv");
    DISPLAY::ISODIGID(g, drawX_, drawY_, fill_, 400, snapX_, snapY_, flags_, full_, status);
    DRAW.device = kDeviceScreen;
    EXPECT_GT(status, 0);
    const auto names = traceback();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "isoshud");
    EXPECT_EQ(names.back(), "isodigid");
}

// Start-up sets no stand-in: the editors, the loops and the digitiser call
// the redraws themselves, so that none of them draws nothing.
TEST_F(DigitiserRepaint, StartUpLeavesTheRepaintsToTheRedrawsThemselves) {
    EXPECT_EQ(DISPLAY::loopStandIns().diagram, nullptr);
    EXPECT_EQ(DISPLAY::loopStandIns().diagramWithSecondAxis, nullptr);
    EXPECT_EQ(DISPLAY::redrawStandIns().map, nullptr);
    EXPECT_EQ(DISPLAY::redrawStandIns().diagram, nullptr);
    EXPECT_EQ(DISPLAY::redrawStandIns().timeGraph, nullptr);
    EXPECT_EQ(DISPLAY::digitiserStandIns().mapRedraw, nullptr);
    EXPECT_EQ(DISPLAY::digitiserStandIns().sectionRedraw, nullptr);
    EXPECT_EQ(DISPLAY::digitiserStandIns().diagramRedraw, nullptr);
    EXPECT_EQ(DISPLAY::digitiserStandIns().timeGraphRedraw, nullptr);
}

// The editors' repaint of a diagram draws the shown block for the limits
// given, with steps 0 chosen by the page, and leaves the axis mapping.
// Without a second axis title it is the diagram the loop showed: the
// legend layer's entry goes above the frame, not into the diagram at its
// points.
TEST_F(DigitiserRepaint, EditorsRepaintADiagram) {
    addShown(5, 1, {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0});
    addShown(2, 3, {10, 90}, {23.3, 23.3});
    {
        int32_t status = 0;
        const std::vector<double> none(1, 0.0);
        ISOBLKWT(shownX_, shownY_, shownFill_, {0, 0, 0.0f, 0, 0, -1, "\x1br"}, none, none,
                 static_cast<int32_t>(shownX_.size()), status);
        ASSERT_EQ(status, 0);
    }
    addShown(2, 6, {10, 90}, {10, 10});
    float x0 = 0, x1 = 100, xs = 0, y0 = 0, y1 = 50, ys = 0, z0 = 0, z1 = 10, zs = 0;
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    const std::string shown = file("shown.tlv");
    DISPLAY::Window extent{0.0, kX, 0.0, kY};
    DISPLAY::DiagramAxes axes{x0, x1, xs, y0, y1, ys, z0, z1, zs, "x", "h", ""};
    DISPLAY::repaintDiagram(DISPLAY::GraphicArrays{shown, shownX_, shownY_, static_cast<int32_t>(shownX_.size()),
                                                   labelX_, labelY_, 1000, pointX_, pointY_, 1000, {}, {}, 0},
                            extent, axes, status);
    x0 = axes.xmin, x1 = axes.xmax, xs = axes.xstep, y0 = axes.ymin, y1 = axes.ymax, ys = axes.ystep;
    ASSERT_EQ(status, 0);
    EXPECT_GT(xs, 0.0f);
    EXPECT_GT(ys, 0.0f);
    EXPECT_NEAR(COMPOSE::PAGE.yAxis.factor, kY / (y1 - y0), 1e-9);
    EXPECT_GT(near(kX * (47.0 - x0) / (x1 - x0), kY * (23.3 - y0) / (y1 - y0), 3), 0);
    EXPECT_EQ(near(kX * (47.0 - x0) / (x1 - x0), kY * (10.0 - y0) / (y1 - y0), 6), 0);
    EXPECT_EQ(DISPLAY::DIAGRAMREDRAW.legendEntries, 1);
    int32_t px = 0, py = 0;
    pixelOf(kX, kY, px, py);
    EXPECT_GT(raster().count(colour(6), 0, 0, raster().width() - 1, py - 1), 0);  // the sample above the frame
}

}  // namespace
