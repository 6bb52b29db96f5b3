// Scripted sessions of the digitiser on the headless screen: lines, areas,
// observation wells and texts captured with clicks and the Draw mode menu,
// snapping to snap lines with a taken-over stretch, undo, zoom and zoom
// back, abort, next, a full drawing block, and the diagram digitiser's
// axis values across a zoom that changes the page's axis mapping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isodigi.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/util/tlv_dates.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace TLV;
using DISPLAY::VIEW;

// Draw mode menu items.
constexpr int32_t kUndo = 3, kZoom = 4, kZoomBack = 5, kUndoAll = 6, kSave = 7, kNext = 8, kSelect = 2;

int32_t REDRAWS = 0;
// The rectangle picker's clock: each reading a second later.
int32_t NOW = 0;
int32_t ticks() { return NOW += 100; }
void noPause(float) {}
DISPLAY::Window LAST_VIEW{};

class Digitiser : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        int32_t words = 0, status = 0;
        AREAOD(8, words, status);
        ASSERT_EQ(status, 0);
        openPixelScreen(false);
        xs_.assign(400, 0.0);
        ys_.assign(400, 0.0);
        for (size_t i = 0; i < 4; ++i) VIEW.zoom[i][0] = static_cast<float>(full_[i]);
        VIEW.zoomDepth = 1;
        REDRAWS = 0;
        DISPLAY::digitiserStandIns().mapRedraw = [](const DISPLAY::DigitiserGraphic&,
                                                    const DISPLAY::Window& v, int32_t& status) {
            ++REDRAWS;
            LAST_VIEW = v;
            status = 0;
        };
        // The other repaints leave the screen as it is: these tests look at
        // what the digitiser captures, not at the redraws' pictures.
        DISPLAY::digitiserStandIns().sectionRedraw =
            [](const DISPLAY::DigitiserGraphic&, const DISPLAY::Window&, int32_t& status) { status = 0; };
        DISPLAY::digitiserStandIns().diagramRedraw = [](const DISPLAY::DigitiserGraphic&,
                                                        const DISPLAY::Window&, const std::array<float, 6>&,
                                                        int32_t& status) { status = 0; };
        DISPLAY::digitiserStandIns().timeGraphRedraw = [](const DISPLAY::DigitiserGraphic&,
                                                          const DISPLAY::Window&, const std::array<float, 6>&,
                                                          int32_t& status) { status = 0; };
        MOUSE.editorMode = 1;
        PRIMITIVES.clock = ticks;
        PRIMITIVES.pause = noPause;
        PLOT.plotKind = {1, 0, 0, 0, 0};  // a map
        // The drawing routine starts its block with a layer element.
        GRAFBLOCK::Header layer;
        layer.kind = GRAFBLOCK::kControlKind;
        GRAFBLOCK::writeHeader(xs_, 0, layer);
        fill_ = 4;
    }

    // The element template at the fill position.
    void templ(int32_t kind, int32_t pen, int32_t colour, int32_t type, const std::string& text = "",
               float value = 1.0f) {
        GRAFBLOCK::Header h;
        h.np = 0;
        h.pen = pen;
        h.value = value;
        h.first = colour;
        h.second = type;
        h.kind = kind;
        h.mark = 1;
        h.textLength = static_cast<int32_t>(text.size());
        GRAFBLOCK::writeHeader(xs_, static_cast<size_t>(fill_), h);
        GRAFBLOCK::putText(ys_, static_cast<size_t>(fill_), text, 32);
    }
    // A left click at the world point (one world unit a pixel).
    void click(double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        window().click(px, py);
    }
    // The zoom rectangle dragged from corner to corner.
    void drag(double x1, double y1, double x2, double y2) {
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        pixelOf(x1, y1, ax, ay);
        pixelOf(x2, y2, bx, by);
        window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft, ax, ay);
        window().mouse(PLATFORM::kMouseMove, PLATFORM::kStateLeft, bx, by);
        window().mouse(PLATFORM::kMouseLeftUp, 0, bx, by);
    }
    // A Draw mode menu choice, then the click that ends the wait.
    void menu(int32_t item, double x = 500, double y = 400) {
        window().action([item] { MOUSE.editorMode = item; });
        click(x, y);
    }
    void run(int32_t kind = 0) {
        DISPLAY::DigitiserGraphic g;
        g.pointX = pointX_;
        g.pointY = pointY_;
        g.pointCapacity = 100;
        g.axisRecord = axis_;
        status_ = -1;
        if (kind == 2)
            DISPLAY::ISODIGIG(g, xs_, ys_, fill_, capacity_, sx_, sy_, flags_, full_, status_);
        else if (kind == 1)
            DISPLAY::ISODIGID(g, xs_, ys_, fill_, capacity_, sx_, sy_, flags_, full_, status_);
        else
            DISPLAY::ISODIGI(g, xs_, ys_, fill_, capacity_, sx_, sy_, flags_, full_, status_);
    }
    GRAFBLOCK::Header header(size_t at) const { return GRAFBLOCK::readHeader(xs_, at); }
    void expectPoints(size_t at, const std::vector<std::array<double, 2>>& p) const {
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(xs_[at + 4 + i], p[i][0], 1e-9) << i;
            EXPECT_NEAR(ys_[at + 4 + i], p[i][1], 1e-9) << i;
        }
    }

    std::vector<double> xs_, ys_, sx_{0.0}, sy_{0.0};
    std::vector<uint8_t> flags_ = std::vector<uint8_t>(1, 0);
    std::vector<double> pointX_ = std::vector<double>(100), pointY_ = std::vector<double>(100);
    std::vector<uint8_t> axis_ = std::vector<uint8_t>(96, ' ');
    DISPLAY::Window full_{0.0, 1024.0, 0.0, 768.0};
    int32_t fill_ = 4, capacity_ = 400, status_ = -1;
};

TEST_F(Digitiser, LineCapturedStoredAndFillFollows) {
    templ(0, 2, 3, 1);
    click(100, 100);
    click(200, 100);
    click(200, 200);
    menu(kSave);
    run();
    EXPECT_EQ(status_, 0);
    // Header at 4, three points at 8..10, the end header at 11.
    EXPECT_EQ(fill_, 11);
    const auto h = header(4);
    EXPECT_EQ(h.np, 3);
    EXPECT_EQ(h.kind, 0);
    EXPECT_EQ(h.pen, 2);
    EXPECT_EQ(h.first, 3);
    expectPoints(4, {{100, 100}, {200, 100}, {200, 200}});
    EXPECT_TRUE(GRAFBLOCK::isEndHeader(header(11)));
    EXPECT_TRUE(VIEW.drawingStored);
    EXPECT_EQ(VIEW.action, 0);
    EXPECT_EQ(REDRAWS, 0);  // nothing redrawn while capturing
    EXPECT_DOUBLE_EQ(pointX_[2], 200.0);
}

TEST_F(Digitiser, AreaClosesWithinOnePercentOfTheViewWidth) {
    templ(1, 1, 90, 0);  // drawn in the background colour: stored with colour 0
    click(100, 100);
    click(300, 100);
    click(300, 300);
    click(104, 105);  // |4| + |5| < 10.24
    run();
    EXPECT_EQ(status_, 0);
    const auto h = header(4);
    EXPECT_EQ(h.np, 4);
    EXPECT_EQ(h.kind, 1);
    EXPECT_EQ(h.first, 0);
    EXPECT_EQ(fill_, 12);
}

TEST_F(Digitiser, TooFewPointsAskAndNoAbandonsTheElement) {
    // An earlier element stays; the template after it is restored.
    const std::vector<double> x{10, 20}, y{10, 20};
    int32_t status = 0;
    ISOBLKWT(xs_, ys_, fill_, {2, 1, 1.0f, 1, 1, 0, ""}, x, y, capacity_, status);
    ASSERT_EQ(fill_, 10);
    templ(3, 0, 1, 0, "Well A");
    click(100, 100);
    menu(kSave);
    screen().answer(false);
    run();
    EXPECT_EQ(status_, 0);
    ASSERT_EQ(screen().dialogs.size(), 1u);
    EXPECT_EQ(screen().dialogs[0].question, "Second point missing, continue?");
    EXPECT_EQ(fill_, 10);
    EXPECT_EQ(header(10).np, 0);
    EXPECT_EQ(header(10).kind, 3);
    EXPECT_EQ(GRAFBLOCK::getText(ys_, 10, 6), "Well A");
    EXPECT_EQ(header(4).np, 2);
    EXPECT_EQ(REDRAWS, 1);  // redrawn without the abandoned element
    EXPECT_TRUE(VIEW.drawingStored);
}

TEST_F(Digitiser, AreaWithTwoPointsGoesOnAfterYes) {
    templ(1, 1, 2, 0);
    click(100, 100);
    click(300, 100);
    menu(kSave);
    screen().answer(true);  // "No area marked": continue
    click(300, 300);
    menu(kSave);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(header(4).np, 3);
    expectPoints(4, {{100, 100}, {300, 100}, {300, 300}});
}

TEST_F(Digitiser, TextFinishedBySecondPointAndPointElementByFirst) {
    templ(3, 5, 1, 0, "Label", 2.0f);
    click(100, 100);
    click(300, 150);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(header(4).np, 2);
    EXPECT_EQ(header(4).textLength, 5);
    EXPECT_EQ(fill_, 10);

    // A labelled observation well ends with its first point.
    templ(2, 1, 1, 3, "B1");
    click(400, 400);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(header(10).np, 1);
    EXPECT_EQ(header(10).kind, 2);
    EXPECT_EQ(fill_, 15);

    // One without a label takes points until save.
    templ(2, 0, 1, 3);
    click(500, 400);
    click(600, 400);
    menu(kSave);
    run();
    EXPECT_EQ(header(15).np, 2);
    EXPECT_EQ(fill_, 21);
}

TEST_F(Digitiser, UndoRemovesTheLastPointAndNothingWithoutPoints) {
    templ(0, 1, 1, 1);
    menu(kUndo);  // nothing to undo
    click(100, 100);
    click(200, 100);
    click(200, 200);
    menu(kUndo);
    menu(kSave);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(header(4).np, 2);
    expectPoints(4, {{100, 100}, {200, 100}});
}

TEST_F(Digitiser, ZoomDepthHistoryAndDegenerateRectangle) {
    templ(0, 1, 1, 1);
    menu(kZoom);
    drag(100, 100, 300, 200);
    menu(kZoom);
    drag(150, 120, 150, 120);  // a mere click: back to the full extent
    menu(kZoomBack);   // at depth 1 stays at depth 1
    click(10, 10);
    click(20, 20);
    menu(kSave);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(VIEW.zoomDepth, 1);
    EXPECT_EQ(REDRAWS, 3);
    EXPECT_EQ(LAST_VIEW[1], 1024.0);
    EXPECT_EQ(header(4).np, 2);
}

TEST_F(Digitiser, ZoomNeverExceedsTenLevels) {
    templ(0, 1, 1, 1);
    for (int i = 0; i < 12; ++i) {
        menu(kZoom);
        drag(100 + i, 100, 600 - i, 500);
    }
    menu(kUndoAll);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(VIEW.zoomDepth, 10);
    EXPECT_NEAR(VIEW.zoom[0][9], 111.0, 1.0);
    EXPECT_EQ(fill_, 4);
    EXPECT_FALSE(VIEW.drawingStored);
}

TEST_F(Digitiser, SelectSnapsAndTakesOverAStretchBackwards) {
    // A line of four points and a point set that is not pickable.
    sx_ = {4.5, 100, 200, 300, 400, 1.5, 250, 0.0};
    sy_ = {0.5, 100, 110, 120, 130, 2.5, 300, 0.0};
    flags_.assign(sx_.size(), 0);
    templ(0, 1, 1, 1);
    menu(kSelect);
    click(298, 118);   // near the third point
    screen().answer(true);  // take over a part
    click(105, 101);   // end near the first: backwards
    click(251, 299);   // near the point set: not pickable, snaps to the line
    screen().answer(false);
    menu(kSave);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(flags_[1], 255);
    EXPECT_EQ(flags_[6], 0);
    EXPECT_EQ(header(4).np, 4);
    expectPoints(4, {{300, 120}, {200, 110}, {100, 100}, {300, 120}});
}

TEST_F(Digitiser, NextStoresAndStartsAnotherOfTheSameKind) {
    templ(0, 1, 4, 2);
    click(100, 100);
    click(200, 100);
    menu(kNext);
    click(300, 300);
    click(400, 300);
    click(400, 400);
    menu(kSave);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(header(4).np, 2);
    EXPECT_EQ(header(10).np, 3);
    EXPECT_EQ(header(10).first, 4);
    EXPECT_EQ(fill_, 17);
    expectPoints(10, {{300, 300}, {400, 300}, {400, 400}});
}

TEST_F(Digitiser, FullDrawingBlockFailsWithTheTraceback) {
    capacity_ = 14;
    templ(0, 1, 1, 1);
    click(100, 100);
    click(200, 100);
    menu(kSave);
    run();
    EXPECT_GT(status_, 0);
    EXPECT_EQ(fill_, 4);
    const auto names = tracebackNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "isodigi");
}

TEST_F(Digitiser, FailingRedrawEndsWithItsStatus) {
    DISPLAY::digitiserStandIns().mapRedraw = [](const DISPLAY::DigitiserGraphic&, const DISPLAY::Window&,
                                                int32_t& status) { status = 3; };
    templ(0, 1, 1, 1);
    menu(kZoomBack);
    run();
    EXPECT_EQ(status_, 3);
    EXPECT_EQ(tracebackNames().back(), "isodigi");
}

TEST_F(Digitiser, SectionsAreRedrawnByTheSectionRedraw) {
    PLOT.plotKind = {0, 1, 0, 0, 0};
    DISPLAY::digitiserStandIns().sectionRedraw = [](const DISPLAY::DigitiserGraphic&, const DISPLAY::Window&,
                                                    int32_t& status) {
        REDRAWS += 100;
        status = 0;
    };
    templ(0, 1, 1, 1);
    menu(kZoomBack);
    menu(kUndoAll);
    run();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(REDRAWS, 200);
}

// The diagram digitiser keeps axis values in the drawing block. A zoom
// changes the page's axis mapping; the captured point must follow it, so
// that undo and store work on the values the user clicked, not on stale
// plot coordinates.
TEST_F(Digitiser, DiagramPointsStayAxisValuesAcrossAZoom) {
    COMPOSE::PAGE.xAxis = {2.0, 10.0};
    COMPOSE::PAGE.yAxis = {4.0, 20.0};
    COMPOSE::PAGE.currentValueAxis = 1;
    for (size_t i = 0; i < 6; ++i) VIEW.zoom[i][0] = 0.0f;
    VIEW.zoom[1][0] = 500.0f;
    VIEW.zoom[3][0] = 180.0f;
    DISPLAY::digitiserStandIns().diagramRedraw = [](const DISPLAY::DigitiserGraphic&, const DISPLAY::Window&,
                                                    const std::array<float, 6>& limits, int32_t& status) {
        ++REDRAWS;
        // The page opener: the zoomed x range spans 0..1000 plot units.
        COMPOSE::PAGE.xAxis = {1000.0 / (limits[1] - limits[0]), -1000.0 * limits[0] / (limits[1] - limits[0])};
        status = 0;
    };
    std::memcpy(axis_.data() + 32, "head", 4);
    templ(0, 1, 1, 1);
    click(110, 100);   // axis (50, 20)
    menu(kZoom);
    drag(30, 60, 410, 500);  // x 10..200, y 10..120
    click(500, 100);   // after the zoom: x = 500 / (1000/190) + 10 = 105
    click(700, 300);
    menu(kUndo);
    menu(kSave);
    run(1);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(VIEW.zoomDepth, 2);
    EXPECT_NEAR(VIEW.zoom[0][1], 10.0, 1e-4);
    EXPECT_NEAR(VIEW.zoom[1][1], 200.0, 1e-4);
    EXPECT_NEAR(VIEW.zoom[2][1], 10.0, 1e-4);
    EXPECT_NEAR(VIEW.zoom[3][1], 120.0, 1e-4);
    EXPECT_EQ(header(4).np, 2);
    expectPoints(4, {{50.0, 20.0}, {105.0, 20.0}});
}

}  // namespace

namespace {

TEST_F(Digitiser, DiagramStoresSecondAxisValuesForTheSecondAxis) {
    COMPOSE::PAGE.xAxis = {2.0, 10.0};
    COMPOSE::PAGE.yAxis = {4.0, 20.0};
    COMPOSE::PAGE.zAxis = {0.5, 100.0};
    COMPOSE::PAGE.currentValueAxis = 2;
    templ(0, 1, 1, 1);
    click(110, 150);
    click(210, 200);
    menu(kSave);
    run(1);
    EXPECT_EQ(status_, 0);
    // x = (110 - 10) / 2, y = (150 - 100) / 0.5 on the second axis.
    expectPoints(4, {{50.0, 100.0}, {100.0, 200.0}});
}

TEST_F(Digitiser, TimeGraphZoomSnapsToCalendarTicks) {
    std::string date = "01.01.2000";
    double origin = 0.0;
    GEODAD(date, origin, 1);
    ASSERT_GT(origin, 0.0);
    std::memcpy(axis_.data(), &origin, 8);
    std::memcpy(axis_.data() + 8, "k   ", 4);
    std::memcpy(axis_.data() + 32, "head", 4);
    // One plot unit a day.
    COMPOSE::PAGE.xAxis = {1.0 / 86400.0, 0.0};
    COMPOSE::PAGE.yAxis = {1.0, 0.0};
    for (size_t i = 0; i < 6; ++i) VIEW.zoom[i][0] = 0.0f;
    templ(0, 1, 1, 1);
    menu(kZoom);
    drag(10.3, 100, 50.6, 300);  // 11.01.2000 to 20.02.2000
    menu(kUndoAll);
    run(2);
    EXPECT_EQ(status_, 0);
    ASSERT_EQ(VIEW.zoomDepth, 2);
    // Whole months: 1 January to 1 March 2000 (31 + 29 days).
    EXPECT_NEAR(VIEW.zoom[0][1], 0.0, 1.0);
    EXPECT_NEAR(VIEW.zoom[1][1], 60.0 * 86400.0, 1.0);
    EXPECT_NEAR(VIEW.zoom[2][1], 100.0, 1.0);
    EXPECT_NEAR(VIEW.zoom[3][1], 300.0, 1.0);

    // Another time-axis code keeps the dragged limits.
    std::memcpy(axis_.data() + 8, "t   ", 4);
    VIEW.zoomDepth = 1;
    menu(kZoom);
    drag(10.0, 100, 50.0, 300);
    menu(kUndoAll);
    run(2);
    EXPECT_NEAR(VIEW.zoom[0][1], 10.0 * 86400.0, 86400.0);
    EXPECT_NEAR(VIEW.zoom[1][1], 50.0 * 86400.0, 86400.0);
}

TEST_F(Digitiser, WorkAreaTooSmallForTheBackup) {
    // 2 x (fill + 4) words do not fit into the 8 MB work area.
    xs_.assign(600000, 0.0);
    ys_.assign(600000, 0.0);
    capacity_ = 600000;
    fill_ = 590000;
    templ(0, 1, 1, 1);
    run();
    EXPECT_GT(status_, 0);
    EXPECT_EQ(fill_, 590000);
    bool shown = false;
    for (const auto& b : screen().boxes) shown |= b.text.find("Insufficient memory") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(tracebackNames().back(), "isodigi");
}

}  // namespace
