// The section and diagram display loops, run headless with scripted
// events: zoom by dragged rectangles (rounded to whole section units, or
// turned into axis values through the page's axis mapping), zoom back by a
// right click, the full view by a left click and by the menu, leaving by
// a click at the full view (a section asks first) and by File > Exit. The
// views the loop drew are recorded at each wait and checked against the
// rectangles dragged.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/display/isoschac.h"
#include "toolbox/display/isoshuc.h"
#include "foundation/store/memory.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/util/tlv_axis.h"

namespace {

using namespace TLV;
using DISPLAY::VIEW;

constexpr int32_t kCapacity = 4000;

// The rectangle picker's clock: each reading a tenth of a second later,
// so that a click, a move and a click pick a rectangle; no pauses.
int32_t g_now = 0;
int32_t clockTicks() {
    g_now += 100;
    return g_now;
}
void noPause(float) {}

struct Seen {
    int32_t depth = 0;
    std::array<double, 4> view{};
    WorldWindow plan;
    int64_t lineColour = 0;  // pixels of the section's line (colour 3)
};

class DisplayLoops : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        GRWINDOW();
        openStore(8);
        // The graphic shows no label block and legend: the loop drops the
        // label lines and reads no label files.
        int32_t index = 0, status = 0;
        MEMDEF(ARR::isolab, 1, 72, 21, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWC1(index, FIXEDTEXT::fit("no label and legend", 72), 1, 1, status);
        ASSERT_EQ(status, 0);
        setGraphicFileName(file("cut.tlv"));
        g_now = 0;
        PRIMITIVES.clock = clockTicks;
        PRIMITIVES.pause = noPause;
        xs_.assign(kCapacity, 0.0);
        ys_.assign(kCapacity, 0.0);
        labelX_.assign(1000, 0.0);
        labelY_.assign(1000, 0.0);
        x_.assign(32767, 0.0);
        y_.assign(32767, 0.0);
    }
    // A section 0..2500 m, heights 50..150 m stretched by 10, with a line
    // at the stretched height 1000.
    void buildSection() {
        int32_t position = 0, status = 0;
        const std::vector<double> fx{0, 2500, 2500, 0, 0}, fy{500, 500, 1500, 1500, 500};
        ISOBLKWT(xs_, ys_, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kCapacity, status);
        const std::vector<double> lx{200, 2300}, ly{1000, 1000};
        ISOBLKWT(xs_, ys_, position, {2, 2, -1.0e38f, 3, 1, 0, ""}, lx, ly, kCapacity, status);
        ASSERT_EQ(status, 0);
        COMPOSE::PAGE.extentX0 = 0.0, COMPOSE::PAGE.extentX1 = 2500.0;
        COMPOSE::PAGE.extentY0 = 500.0, COMPOSE::PAGE.extentY1 = 1500.0;
    }
    // At the next wait of the loop: record what was drawn, then run f
    // (which scripts the user's next move).
    void then(std::function<void()> f) {
        window().action([this, f]() {
            seen_.push_back({VIEW.zoomDepth, VIEW.view, DRAW.plan, raster().count(colour(3))});
            f();
        });
    }
    // A click without a rectangle: a right click, or two left clicks on
    // one pixel (the picker's first corner and its end).
    void clickWorld(double x, double y, bool right = false) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        if (right) {
            window().rightClick(px, py);
        } else {
            window().click(px, py);
            window().click(px, py);
        }
    }
    void drag(double x0, double y0, double x1, double y1) {
        int32_t px = 0, py = 0;
        pixelOf(x0, y0, px, py);
        window().click(px, py);
        pixelOf(x1, y1, px, py);
        window().move(px, py);
        window().click(px, py);
    }
    int32_t runSection() {
        float e = 10.0f;
        int32_t status = -1;
        const std::string name = file("cut.tlv");
        DISPLAY::ISOSCHAC(graphic(name), e, "Section A-B", status);
        return status;
    }
    // The fixture's block, label block and point arrays as the loops take
    // them.
    DISPLAY::GraphicArrays graphic(std::string_view name) {
        return DISPLAY::GraphicArrays{name, xs_, ys_, kCapacity, labelX_, labelY_, 1000, x_, y_, 32767, {}, {}, 0};
    }
    std::vector<double> xs_, ys_, labelX_, labelY_, x_, y_;
    std::vector<Seen> seen_;
};

// Zoom twice, zoom back, full view by a left click, a click at the full
// view answered "no", then "yes".
TEST_F(DisplayLoops, SectionZoomsInWholeUnitsAndAsksBeforeFinishing) {
    buildSection();
    then([this] {
        drag(502.3, 703.7, 1497.6, 1296.2);
        then([this] {
            drag(800.2, 900.4, 1200.7, 1100.9);
            then([this] {
                clickWorld(1000.0, 1000.0, true);
                then([this] {
                    clickWorld(1000.0, 1000.0);
                    then([this] {
                        screen().answer(false);
                        clickWorld(1000.0, 1000.0);
                        then([this] {
                            screen().answer(true);
                            clickWorld(1000.0, 1000.0);
                        });
                    });
                });
            });
        });
    });
    ASSERT_EQ(runSection(), 0) << ::testing::PrintToString(traceback());
    ASSERT_EQ(seen_.size(), 6u);
    const std::vector<int32_t> depths{1, 2, 3, 2, 1, 1};
    for (size_t k = 0; k < depths.size(); ++k) EXPECT_EQ(seen_[k].depth, depths[k]) << "wait " << k + 1;
    // The full view is the frame rectangle.
    EXPECT_EQ(seen_[0].view, (std::array<double, 4>{0.0, 2500.0, 500.0, 1500.0}));
    // A zoomed view: whole units, within a pixel or two of the drag.
    const double pixel = 2500.0 / 600.0;
    const auto near = [&](const std::array<double, 4>& v, const std::array<double, 4>& want) {
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i], std::round(v[i]));
            EXPECT_NEAR(v[i], want[i], 2.0 * pixel) << i;
        }
    };
    near(seen_[1].view, {502.3, 1497.6, 703.7, 1296.2});
    near(seen_[2].view, {800.2, 1200.7, 900.4, 1100.9});
    EXPECT_EQ(seen_[3].view, seen_[1].view);  // zoomed back to the first zoom
    // Each picture shows the line, on a page whose plan window holds the view.
    for (const Seen& s : seen_) {
        EXPECT_GT(s.lineColour, 100);
        EXPECT_LE(s.plan.xmin, s.view[0]);
        EXPECT_GE(s.plan.xmax, s.view[1]);
        EXPECT_LE(s.plan.ymin, s.view[2]);
        EXPECT_GE(s.plan.ymax, s.view[3]);
    }
    EXPECT_EQ(seen_[4].view, seen_[0].view);
    EXPECT_EQ(seen_[5].view, seen_[0].view);
    // Two questions, with an empty caption line and the question.
    ASSERT_EQ(screen().boxes.size(), 2u);
    EXPECT_EQ(screen().boxes[0].kind, 3);
    EXPECT_NE(screen().boxes[0].text.find("Do you want to finish the graphic output?"), std::string::npos);
    // The section title became the plot title; the exaggeration reached the page.
    EXPECT_EQ(FIXEDTEXT::trimRight(BLOCK.title), "Section A-B");
    EXPECT_FLOAT_EQ(DRAW.verticalExaggeration, 10.0f);
    EXPECT_FALSE(BLOCK.graphicChanged);
    // The label lines were dropped, and no title strip was reserved.
    EXPECT_EQ(MEMNR(ARR::isolab), 0);
    EXPECT_EQ(DRAW.labelBlockSize, 0);
}

// The Full map item of the View menu returns to the full view; File > Exit
// leaves without a question. Through the plot composition's hook.
TEST_F(DisplayLoops, SectionMenuFullViewAndExit) {
    buildSection();
    DISPLAY::install();
    ASSERT_NE(COMPOSE::viewerServices().section, nullptr);
    ASSERT_NE(COMPOSE::viewerServices().diagram, nullptr);
    then([this] {
        drag(502.3, 703.7, 1497.6, 1296.2);
        then([this] {
            window().menu(kMenuView, 1);
            then([this] { window().menu(kMenuFile, 4); });
        });
    });
    COMPOSE::GraphicView v;
    v.name = file("cut.tlv");
    v.pointsX = x_, v.pointsY = y_, v.blockX = xs_, v.blockY = ys_, v.capacity = kCapacity;
    v.scratch1 = labelX_, v.scratch2 = labelY_, v.scratchLength = 1000;
    v.exaggeration = 10.0f;
    int32_t status = -1;
    COMPOSE::viewerServices().section(v, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[1].depth, 2);
    EXPECT_EQ(seen_[2].depth, 1);
    EXPECT_EQ(seen_[2].view, seen_[0].view);
    EXPECT_TRUE(screen().boxes.empty());
}

// A work area too small for the scratch arrays: GRAPHIK 10, the loop's
// name on the traceback, nothing waited for.
TEST_F(DisplayLoops, SectionWithoutRoomForItsScratchArrays) {
    buildSection();
    int32_t status = 0;
    AREABOPN("filler", status);
    // Fill the area up to less than 10,000 words.
    int32_t chunks = 0;
    while (IAREA(10000) != 0 && chunks < 100000) ++chunks;
    EXPECT_GT(runSection(), 0);
    ASSERT_FALSE(traceback().empty());
    EXPECT_EQ(traceback().back(), "isoschac");
    EXPECT_TRUE(seen_.empty());
    AREABCLS("filler", status);
}

// --- Diagrams -----------------------------------------------------------

struct DiagramCall {
    bool second = false;
    std::array<float, 6> lim{};
    float sx = 0, sy = 0, sz = 0;
    int32_t axisAtStart = -1;
};
std::vector<DiagramCall>& calls() {
    static std::vector<DiagramCall> c;
    return c;
}

// A diagram page as the page openers lay it out: the page frame as the
// plan window, the axis mappings for the limits.
void openDiagramPage(double x0, double x1, double y0, double y1, float xmin, float xmax, float ymin, float ymax,
                     float zmin, float zmax, bool second) {
    DRAW.device = kDeviceScreen;
    DRAW.page = WorldWindow{x0, x1, y0, y1};
    DRAW.plan = DRAW.page;
    int32_t status = 0;
    GRAOPIWS(0, status);
    DRAW.plan = WorldWindow{x0, x1, y0, y1};
    const auto map = [](COMPOSE::AxisTransform& t, double lo, double hi, float vmin, float vmax) {
        t.factor = vmax != vmin ? (hi - lo) / (vmax - vmin) : 1.0;
        t.offset = lo - t.factor * vmin;
    };
    map(COMPOSE::PAGE.xAxis, x0, x1, xmin, xmax);
    map(COMPOSE::PAGE.yAxis, y0, y1, ymin, ymax);
    if (second) map(COMPOSE::PAGE.zAxis, y0, y1, zmin, zmax);
}

void plainDiagram(const DISPLAY::GraphicArrays&, DISPLAY::Window& f, DISPLAY::DiagramAxes& a, int32_t& status) {
    calls().push_back({false, {a.xmin, a.xmax, a.ymin, a.ymax, 0, 0}, a.xstep, a.ystep, 0,
                       COMPOSE::PAGE.currentValueAxis});
    openDiagramPage(f[0], f[1], f[2], f[3], a.xmin, a.xmax, a.ymin, a.ymax, 0, 0, false);
    // A walk that ends on the second value axis.
    COMPOSE::PAGE.currentValueAxis = 2;
    status = 0;
}

void secondAxisDiagram(const DISPLAY::GraphicArrays&, DISPLAY::Window& f, DISPLAY::DiagramAxes& a,
                       int32_t& status) {
    calls().push_back({true, {a.xmin, a.xmax, a.ymin, a.ymax, a.zmin, a.zmax}, a.xstep, a.ystep, a.zstep,
                       COMPOSE::PAGE.currentValueAxis});
    openDiagramPage(f[0], f[1], f[2], f[3], a.xmin, a.xmax, a.ymin, a.ymax, a.zmin, a.zmax, true);
    COMPOSE::PAGE.currentValueAxis = 2;
    status = 0;
}

class DiagramLoop : public DisplayLoops {
  protected:
    void SetUp() override {
        DisplayLoops::SetUp();
        calls().clear();
        DISPLAY::loopStandIns().diagram = plainDiagram;
        DISPLAY::loopStandIns().diagramWithSecondAxis = secondAxisDiagram;
        int32_t position = 0, status = 0;
        // Without label lines: the page frame is 45,000 units wide.
        MEMDEL(MEMNR(ARR::isolab), status);
        ASSERT_EQ(status, 0);
        const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 50, 50, 0};
        ISOBLKWT(xs_, ys_, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kCapacity, status);
    }
    int32_t run(std::string_view yTitle, std::string_view zTitle) {
        xmin_ = 0, xmax_ = 100, xstep_ = 25, ymin_ = 0, ymax_ = 50, ystep_ = 5, zmin_ = 0, zmax_ = 10, zstep_ = 1;
        int32_t status = -1;
        const std::string name = file("diagram.tlv");
        DISPLAY::DiagramAxes axes{xmin_, xmax_, xstep_, ymin_, ymax_, ystep_, zmin_, zmax_, zstep_, "x", yTitle, zTitle};
        DISPLAY::ISOSCHAD(graphic(name), axes, status);
        xmin_ = axes.xmin, xmax_ = axes.xmax, xstep_ = axes.xstep, ymin_ = axes.ymin, ymax_ = axes.ymax;
        ystep_ = axes.ystep, zmin_ = axes.zmin, zmax_ = axes.zmax, zstep_ = axes.zstep;
        return status;
    }
    // The page point of axis values (x, y) on the page frame 45000 x 30000.
    void dragValues(double x0, double y0, double x1, double y1) {
        drag(450.0 * x0, 600.0 * y0, 450.0 * x1, 600.0 * y1);
    }
    float xmin_ = 0, xmax_ = 0, xstep_ = 0, ymin_ = 0, ymax_ = 0, ystep_ = 0, zmin_ = 0, zmax_ = 0, zstep_ = 0;
};

// A rectangle from x 20 to 60 and y 10 to 30 becomes the axis limits,
// rounded by the axis rounding, with its steps; zoom back restores the
// full view with the incoming steps; a click at the full view ends the
// display without a question. Every redraw begins on the first value axis.
TEST_F(DiagramLoop, ZoomInAxisValuesAndBack) {
    then([this] {
        dragValues(20.0, 10.0, 60.0, 30.0);
        then([this] {
            clickWorld(20000.0, 15000.0, true);
            then([this] { clickWorld(20000.0, 15000.0); });
        });
    });
    ASSERT_EQ(run("y", " "), 0);
    ASSERT_EQ(calls().size(), 3u);
    for (const auto& c : calls()) {
        EXPECT_FALSE(c.second);
        EXPECT_EQ(c.axisAtStart, 1);
    }
    // Full view: the incoming limits and steps.
    EXPECT_EQ(calls()[0].lim, (std::array<float, 6>{0, 100, 0, 50, 0, 0}));
    EXPECT_EQ(calls()[0].sx, 25.0f);
    EXPECT_EQ(calls()[0].sy, 5.0f);
    // Zoomed: the dragged values (a pixel is 45000 / 600 page units, 1/6
    // of an x unit) rounded outwards to whole steps of the axis rounding.
    const auto& z = calls()[1];
    float lo = 20.0f, hi = 60.0f, step = 0.0f;
    TLV::GEOSCA(lo, hi, step);
    EXPECT_NEAR(z.lim[0], lo, step);
    EXPECT_NEAR(z.lim[1], hi, step);
    EXPECT_LE(z.lim[0], 20.2f);
    EXPECT_GE(z.lim[1], 59.8f);
    EXPECT_FLOAT_EQ(std::fmod(z.lim[0], z.sx), 0.0f);
    EXPECT_LE(z.lim[2], 10.2f);
    EXPECT_GE(z.lim[3], 29.8f);
    EXPECT_GT(z.lim[2], -0.1f);
    EXPECT_LT(z.lim[3], 50.1f);
    EXPECT_LT(z.lim[1] - z.lim[0], 100.0f);
    // Back at the full view: the incoming steps again.
    EXPECT_EQ(calls()[2].lim, calls()[0].lim);
    EXPECT_EQ(calls()[2].sx, 25.0f);
    EXPECT_EQ(xstep_, 25.0f);
    EXPECT_TRUE(screen().boxes.empty());
}

// With a blank y-axis title a zoom changes x only; with a second-axis
// title the redraw with the second axis is called and its limits follow
// the rectangle through the second-axis mapping. A right click at the
// full view ends the display.
TEST_F(DiagramLoop, BlankYTitleKeepsYAndSecondAxisFollows) {
    then([this] {
        dragValues(20.0, 10.0, 60.0, 30.0);
        then([this] {
            clickWorld(20000.0, 15000.0);
            then([this] { clickWorld(20000.0, 15000.0, true); });
        });
    });
    ASSERT_EQ(run(" ", "z"), 0);
    ASSERT_EQ(calls().size(), 3u);
    const auto& z = calls()[1];
    EXPECT_TRUE(z.second);
    EXPECT_EQ(z.lim[2], 0.0f);
    EXPECT_EQ(z.lim[3], 50.0f);
    EXPECT_EQ(z.sy, 5.0f);
    // y 10..30 of 0..50 is 2..6 of the second axis 0..10.
    EXPECT_LE(z.lim[4], 2.05f);
    EXPECT_GE(z.lim[5], 5.95f);
    EXPECT_LT(z.lim[5] - z.lim[4], 10.0f);
    EXPECT_LT(z.lim[1] - z.lim[0], 100.0f);
    EXPECT_EQ(calls()[2].lim, calls()[0].lim);
    EXPECT_EQ(calls()[2].sz, 1.0f);
}

// With the display layer installed the loop draws through the diagram
// redraws: a level line at y 25 (axis 0..50) lies at page y 15000 of the
// frame 0..30000 at the full view; after a zoom to the dragged rectangle
// (rounded by the axis rounding) it lies where the zoomed limits put it,
// hand-computed from the limits the loop pushed; a left click returns to
// the full view and a click there ends the display.
TEST_F(DiagramLoop, DrawsTheDiagramThroughTheRedrawsAndZooms) {
    DISPLAY::install();
    // The loop's own redraws, without the fixture's stand-ins.
    DISPLAY::loopStandIns() = DISPLAY::LoopStandIns{};
    int32_t position = 0, status = 0;
    // Behind the frame element of the fixture: the level line.
    position = 0;
    for (;;) {
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs_, static_cast<size_t>(position));
        if (h.np <= 0 && h.kind != GRAFBLOCK::kCommentKind && h.kind != GRAFBLOCK::kControlKind) break;
        position += h.kind == GRAFBLOCK::kCommentKind ? GRAFBLOCK::kCommentSlots : 4 + std::max(h.np, 0);
    }
    const std::vector<double> lx{10, 90}, ly{25, 25};
    ISOBLKWT(xs_, ys_, position, {2, 3, -1.0e38f, 3, 1, 0, ""}, lx, ly, kCapacity, status);
    ASSERT_EQ(status, 0);
    struct Picture {
        int32_t depth = 0;
        std::array<float, 4> limits{};
        int64_t onLine = 0;  // pixels of colour 3 around the expected position
    };
    std::vector<Picture> pictures;
    const auto look = [this, &pictures] {
        Picture p;
        p.depth = VIEW.zoomDepth;
        const auto d = static_cast<size_t>(p.depth - 1);
        for (size_t i = 0; i < 4; ++i) p.limits[i] = VIEW.zoom[i][d];
        // Page position by hand from the limits: x 47 (off the grid lines,
        // which are drawn over the curve) and y 25.
        const double x = 45000.0 * (47.0 - p.limits[0]) / (p.limits[1] - p.limits[0]);
        const double y = 30000.0 * (25.0 - p.limits[2]) / (p.limits[3] - p.limits[2]);
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        const auto r = raster();
        for (int32_t dy = -2; dy <= 2; ++dy)
            p.onLine += r.inside(px, py + dy) && r.at(px, py + dy) == colour(3) ? 1 : 0;
        pictures.push_back(p);
    };
    window().action([this, look] {
        look();
        dragValues(20.0, 10.0, 60.0, 30.0);
        window().action([this, look] {
            look();
            clickWorld(20000.0, 15000.0);
            window().action([this, look] {
                look();
                clickWorld(20000.0, 15000.0);
            });
        });
    });
    ASSERT_EQ(run("h in m", " "), 0) << ::testing::PrintToString(traceback());
    EXPECT_TRUE(screen().boxes.empty());  // no "not available"
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].depth, 1);
    EXPECT_EQ(pictures[1].depth, 2);
    EXPECT_EQ(pictures[2].depth, 1);
    EXPECT_EQ(pictures[0].limits, (std::array<float, 4>{0, 100, 0, 50}));
    EXPECT_LT(pictures[1].limits[1] - pictures[1].limits[0], 100.0f);
    EXPECT_LT(pictures[1].limits[3] - pictures[1].limits[2], 50.0f);
    for (const Picture& p : pictures) EXPECT_GT(p.onLine, 0) << p.depth;
    // The page mapping of the last picture is that of the full view.
    EXPECT_NEAR(COMPOSE::PAGE.yAxis.factor, 600.0, 1e-9);
    EXPECT_NEAR(COMPOSE::PAGE.xAxis.factor, 450.0, 1e-9);
}

// Without a stand-in the loop draws the diagram through its own redraw
// (ISOSHUE for a diagram without a second axis title): the frame of the
// block on the screen, and a click at the full view ends the display.
TEST_F(DiagramLoop, WithoutAStandInTheLoopDrawsThroughItsOwnRedraw) {
    DISPLAY::loopStandIns().diagram = nullptr;
    then([this] { clickWorld(20000.0, 15000.0); });
    EXPECT_EQ(run("y", " "), 0);
    EXPECT_TRUE(calls().empty());
}

}  // namespace
