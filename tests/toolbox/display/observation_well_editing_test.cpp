// The observation-well pass of the graphic editor in scripted headless
// sessions, checked on the graphic block and the drawing block as the
// block reader hands them out afterwards: which elements are collected,
// delete and move written back, undo all, an element that no longer fits
// into the list, a switched-off layer, the names cut to 12 characters, a
// diagram with wells on both value axes stored back in data values, the
// drawing block's fill position after the rebuild, the rebuild through the
// work area, and a work area too small.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/display/display_state.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isoeditp.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/display/redraw_hooks.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;

std::deque<int32_t> g_choices;
int32_t g_repaints = 0;

void scriptedMenu(int32_t& mode, int32_t& cancel) {
    cancel = 1;
    if (g_choices.empty()) return;
    mode = g_choices.front();
    g_choices.pop_front();
    cancel = 0;
}
void noPause(float) {}

void mapRepaint(const DISPLAY::GraphicArrays&, DISPLAY::Window&, int32_t& status) {
    ++g_repaints;
    status = 0;
}
void diagramRepaint(const DISPLAY::GraphicArrays&, DISPLAY::Window&, DISPLAY::DiagramAxes&, int32_t& status) {
    ++g_repaints;
    status = 0;
}

// One element as the block reader hands it out.
struct Element {
    int32_t np = 0, second = 0, kind = 0;
    std::string text;
    std::vector<double> x, y;
    bool operator==(const Element&) const = default;
};

class ObservationWellEditing : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        openPixelScreen(true);
        DRAW.plan = WorldWindow{0.0, 1000.0, 0.0, 760.0};
        DRAW.labelLetterSize = 12.0f;
        graphicsServices().editModeMenu = scriptedMenu;
        PRIMITIVES.pause = noPause;
        REQUESTS.edit = true;
        g_choices.clear();
        g_repaints = 0;
        DISPLAY::redrawStandIns().map = mapRepaint;
        DISPLAY::redrawStandIns().diagram = diagramRepaint;
        DISPLAY::VIEW.zoomDepth = 1;
        shown_.assign(400, 0.0);
        shownY_.assign(400, 0.0);
        draw_.assign(200, 0.0);
        drawY_.assign(200, 0.0);
        label_.assign(600, 0.0);
        labelY_.assign(600, 0.0);
    }

    void add(std::vector<double>& xs, std::vector<double>& ys, int32_t& position, int32_t symbol, int32_t kind,
             const std::string& text, std::vector<double> x, std::vector<double> y) {
        int32_t status = 0;
        ISOBLKWT(xs, ys, position,
                 {static_cast<int32_t>(x.size()), 1, 0.0f, 1, symbol, kind, std::string(text)}, x, y,
                 static_cast<int32_t>(xs.size()), status);
        ASSERT_EQ(status, 0);
    }
    void layer(std::vector<double>& xs, std::vector<double>& ys, int32_t& position, const std::string& name) {
        int32_t status = 0;
        ISOBLKWT(xs, ys, position, {0, 0, 0.0f, 0, 0, -1, std::string(name)}, {}, {},
                 static_cast<int32_t>(xs.size()), status);
        ASSERT_EQ(status, 0);
    }
    static std::vector<Element> read(std::vector<double>& xs, std::vector<double>& ys) {
        std::vector<Element> out;
        int32_t position = 0, status = 0;
        std::vector<double> x(50), y(50);
        for (;;) {
            TLV::BlockElement read;
            ISOBLKRD(xs, ys, position, read, x, y, 50, status);
            Element e{read.np, read.type, read.kind, read.text, {}, {}};
            if (e.np <= 0) break;
            e.text = FIXEDTEXT::trimRight(e.text);
            e.x.assign(x.begin(), x.begin() + e.np);
            e.y.assign(y.begin(), y.begin() + e.np);
            out.push_back(e);
        }
        return out;
    }

    void clickAt(double x, double y) { window().click(static_cast<int32_t>(x), static_cast<int32_t>(768.0 - y)); }
    void choose(int32_t choice) {
        g_choices.push_back(choice);
        window().rightClick(10, 10);
    }

    // The work area with its memory store, as the display loops have it.
    void openArea() {
        openStore(16);
        depth_ = AREA::state().depth;
    }

    void edit(int32_t size = 40, int32_t labelCapacity = 600, std::vector<int32_t> record = {}) {
        x_.assign(static_cast<size_t>(size), 0.0);
        y_.assign(static_cast<size_t>(size), 0.0);
        undoX_.assign(static_cast<size_t>(size), 0.0);
        undoY_.assign(static_cast<size_t>(size), 0.0);
        if (record.empty()) record.assign(24, 0);
        status_ = -1;
        result_ = -9;
        const DISPLAY::GraphicArrays g{"graphic.tlv", shown_, shownY_, 400, label_, labelY_, labelCapacity, buffer_,
                                       bufferY_, 50, raster_, raster_, 0};
        DISPLAY::editObservationWells(DISPLAY::editorArrays(g, DISPLAY::DrawingBlock{draw_, drawY_, 200}, fill_, x_,
                                                            y_, size, DISPLAY::Window{0.0, 1000.0, 0.0, 760.0}, record),
                                      undoX_, undoY_, result_, status_);
    }

    std::vector<double> shown_, shownY_, draw_, drawY_, label_, labelY_, x_, y_, undoX_, undoY_;
    std::vector<double> buffer_ = std::vector<double>(50), bufferY_ = std::vector<double>(50),
                        raster_ = std::vector<double>(4);
    int32_t fill_ = 0, result_ = 0, status_ = 0, depth_ = 0;
};

TEST_F(ObservationWellEditing, DeleteAndMoveAreWrittenBackIntoBothBlocks) {
    openArea();
    int32_t p = 0;
    add(shown_, shownY_, p, -1, 2, "GWM 1 with a long name", {100.0}, {100.0});     // a well
    add(shown_, shownY_, p, 2, 2, "symbol", {200.0}, {200.0});                      // a symbol: no well
    add(shown_, shownY_, p, -1, 2, "raster", {10.0, 20.0, 30.0}, {5.0, 5.0, 5.0});  // raster points: no well
    add(shown_, shownY_, p, 0, 2, "row", {300.0, 400.0, 500.0}, {300.0, 300.0, 300.0});  // three wells
    add(shown_, shownY_, p, 1, 0, "line", {0.0, 900.0}, {700.0, 700.0});
    fill_ = 0;
    add(draw_, drawY_, fill_, -1, 2, "drawn", {600.0}, {600.0});
    add(draw_, drawY_, fill_, -1, 2, "drawn 2", {700.0}, {600.0});
    const int32_t drawnFill = fill_;
    const std::vector<Element> before = read(shown_, shownY_);

    choose(2);
    clickAt(100.0, 100.0);  // deletes GWM 1
    clickAt(700.0, 600.0);  // deletes the second drawn well
    choose(1);
    clickAt(400.0, 300.0);  // the middle well of the row ...
    clickAt(450.0, 350.0);  // ... moves
    choose(8);
    edit();
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(result_, 1);

    const std::vector<Element> after = read(shown_, shownY_);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[1]);  // GWM 1 is gone
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[2].text, "row");
    EXPECT_EQ(after[2].x, (std::vector<double>{300.0, 450.0, 500.0}));
    EXPECT_EQ(after[2].y, (std::vector<double>{300.0, 350.0, 300.0}));
    EXPECT_EQ(after[3], before[4]);
    const std::vector<Element> drawn = read(draw_, drawY_);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "drawn");
    // The fill position and the last redraw's slot count follow the
    // rebuilt blocks: the next drawn element goes where the removed one
    // began, and nothing is left over behind it.
    EXPECT_LT(fill_, drawnFill);
    EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(draw_, static_cast<size_t>(fill_))));
    EXPECT_TRUE(GRAFBLOCK::isEndHeader(
        GRAFBLOCK::readHeader(shown_, static_cast<size_t>(DISPLAY::VIEW.lastRedrawSlots))));
    // Once on entry of the vertex editor, once after the rebuild.
    EXPECT_EQ(g_repaints, 2);
    EXPECT_FALSE(EDITOR.propertiesAllowed);
    EXPECT_EQ(AREA::state().depth, depth_);
}

TEST_F(ObservationWellEditing, UndoAllLeavesEveryWellAsItWas) {
    openArea();
    int32_t p = 0;
    add(shown_, shownY_, p, -1, 2, "GWM 1", {100.0}, {100.0});
    add(shown_, shownY_, p, 0, 2, "row", {300.0, 400.0}, {300.0, 300.0});
    fill_ = 0;
    add(draw_, drawY_, fill_, -1, 2, "drawn", {600.0}, {600.0});
    const std::vector<Element> before = read(shown_, shownY_), drawnBefore = read(draw_, drawY_);
    choose(2);
    clickAt(100.0, 100.0);
    clickAt(600.0, 600.0);
    choose(7);
    edit();
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(read(shown_, shownY_), before);
    EXPECT_EQ(read(draw_, drawY_), drawnBefore);
}

TEST_F(ObservationWellEditing, DeletingAllPointsOfAnElementRemovesItAndOneLeavesTheOthersInOrder) {
    openArea();
    int32_t p = 0;
    add(shown_, shownY_, p, 0, 2, "pair", {100.0, 200.0}, {100.0, 100.0});
    add(shown_, shownY_, p, 0, 2, "three", {300.0, 400.0, 500.0}, {300.0, 300.0, 300.0});
    choose(2);
    clickAt(100.0, 100.0);
    clickAt(200.0, 100.0);
    clickAt(400.0, 300.0);
    choose(8);
    edit();
    ASSERT_EQ(status_, 0);
    const std::vector<Element> after = read(shown_, shownY_);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].x, (std::vector<double>{300.0, 500.0}));
}

TEST_F(ObservationWellEditing, AnElementThatNoLongerFitsStaysUntouched) {
    openArea();
    int32_t p = 0;
    add(shown_, shownY_, p, -1, 2, "a", {100.0}, {100.0});
    add(shown_, shownY_, p, 0, 2, "big", {300.0, 400.0, 500.0}, {300.0, 300.0, 300.0});
    add(shown_, shownY_, p, -1, 2, "c", {700.0}, {100.0});
    // A list of 4 points: "a" (1 + 0 < 4), not "big" (3 + 1 is not below
    // 4), "c" (1 + 1 < 4). A delete on a point of "big" takes the nearest
    // listed well instead: "a" and "c" are equally near, "a" comes first.
    choose(2);
    clickAt(400.0, 300.0);
    choose(8);
    edit(4);
    ASSERT_EQ(status_, 0);
    const std::vector<Element> after = read(shown_, shownY_);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].text, "big");
    EXPECT_EQ(after[0].x, (std::vector<double>{300.0, 400.0, 500.0}));
    EXPECT_EQ(after[1].text, "c");
}

TEST_F(ObservationWellEditing, AWellOfASwitchedOffLayerIsNeitherCollectedNorLost) {
    openArea();
    int32_t p = 0;
    layer(shown_, shownY_, p, "wells");
    add(shown_, shownY_, p, -1, 2, "shown", {100.0}, {100.0});
    layer(shown_, shownY_, p, "hidden");
    add(shown_, shownY_, p, -1, 2, "off", {110.0}, {100.0});
    LAYERS.count = 2;
    LAYERS.names[0] = FIXEDTEXT::fit("wells", 32);
    LAYERS.names[1] = FIXEDTEXT::fit("hidden", 32);
    LAYERS.visible[0] = true;
    LAYERS.visible[1] = false;
    choose(1);
    clickAt(110.0, 100.0);  // picks "shown", the only listed well
    clickAt(150.0, 150.0);
    choose(8);
    edit();
    ASSERT_EQ(status_, 0);
    LAYERS.visible[1] = true;
    const std::vector<Element> after = read(shown_, shownY_);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].text, "shown");
    EXPECT_EQ(after[0].x[0], 150.0);
    EXPECT_EQ(after[1].text, "off");
    EXPECT_EQ(after[1].x[0], 110.0);
}

TEST_F(ObservationWellEditing, NoWellsEndsWithResultOneAndChangesNothing) {
    openArea();
    int32_t p = 0;
    add(shown_, shownY_, p, 2, 2, "symbol", {200.0}, {200.0});
    const std::vector<double> before = shown_;
    edit();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(g_repaints, 0);
    EXPECT_EQ(std::memcmp(shown_.data(), before.data(), before.size() * sizeof(double)), 0);
    EXPECT_EQ(AREA::state().depth, depth_);
}

// A diagram of x 0..10, y 0..100 and z 0..2 on the page 100..900 x
// 100..700: a well of each axis; both move 80 page units right and 60 up.
TEST_F(ObservationWellEditing, DiagramWellsAreStoredBackInTheDataValuesOfTheirAxes) {
    openArea();
    COMPOSE::PAGE.currentValueAxis = 1;
    COMPOSE::PAGE.xAxis = {80.0, 100.0};
    COMPOSE::PAGE.yAxis = {6.0, 100.0};
    COMPOSE::PAGE.zAxis = {300.0, 100.0};
    int32_t p = 0;
    layer(shown_, shownY_, p, "\x1By");
    add(shown_, shownY_, p, -1, 2, "y well", {2.0}, {50.0});  // page (260, 400)
    layer(shown_, shownY_, p, "\x1Bz");
    add(shown_, shownY_, p, -1, 2, "z well", {6.0}, {0.5});  // page (580, 250)
    choose(1);
    clickAt(260.0, 400.0);
    clickAt(340.0, 460.0);
    clickAt(580.0, 250.0);
    clickAt(660.0, 310.0);
    choose(8);
    std::vector<int32_t> record(24, 0);
    MOVCTI(FIXEDTEXT::fit("Time", 32), std::span<int32_t>(record).subspan(0, 8), 32);
    edit(40, 600, record);
    ASSERT_EQ(status_, 0);
    const std::vector<Element> after = read(shown_, shownY_);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[0].x[0], 3.0, 1e-9);
    EXPECT_NEAR(after[0].y[0], 60.0, 1e-9);
    EXPECT_NEAR(after[1].x[0], 7.0, 1e-9);
    EXPECT_NEAR(after[1].y[0], 0.7, 1e-9);
}

TEST_F(ObservationWellEditing, TheRebuildTakesWorkAreaArraysWhenTheLabelBlockIsSmall) {
    openArea();
    int32_t p = 0;
    add(shown_, shownY_, p, -1, 2, "a", {100.0}, {100.0});
    add(shown_, shownY_, p, -1, 2, "b", {300.0}, {100.0});
    choose(2);
    clickAt(100.0, 100.0);
    choose(8);
    edit(40, 10);
    ASSERT_EQ(status_, 0);
    const std::vector<Element> after = read(shown_, shownY_);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text, "b");
    EXPECT_EQ(AREA::state().depth, depth_);
}

TEST_F(ObservationWellEditing, AWorkAreaTooSmallForTheNamesIsReported) {
    int32_t p = 0;
    add(shown_, shownY_, p, -1, 2, "a", {100.0}, {100.0});
    const std::vector<double> before = shown_;
    // No work area at all.
    depth_ = AREA::state().depth;
    edit(40);
    EXPECT_GT(status_, 0);
    bool shown = false;
    for (const std::string& line : lastBox())
        if (line.find("Insufficient memory") != std::string::npos) shown = true;
    EXPECT_TRUE(shown);
    EXPECT_EQ(tracebackNames().back(), "isoedit");
    EXPECT_EQ(std::memcmp(shown_.data(), before.data(), before.size() * sizeof(double)), 0);
    EXPECT_EQ(AREA::state().depth, depth_);
}

}  // namespace
