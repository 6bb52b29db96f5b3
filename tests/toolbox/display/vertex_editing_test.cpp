// Vertex editing in scripted headless sessions: the vertex pick rule, move,
// delete (lines and the observation-well list), undo, delete all with its
// question, break, properties, zoom and zoom back on maps, the diagram's
// page coordinates turned into data values around every repaint (also the
// snapshot, so that an undo after a zoom gives the data values back), the
// calendar rounding of a time graph's zoom, a failing repaint and a wait
// that ends without a click.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "toolbox/display/display_state.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isormd.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/display/redraw_hooks.h"
#include "toolbox/util/tlv_dates.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"
#include "toolbox/launcher/dlgtemplates.h"

namespace {

using namespace TLV;

// The choices the edit mode menu gives at the right clicks, in order.
std::deque<int32_t> g_choices;
int32_t g_repaints = 0;
int32_t g_repaintStatus = 0;
int32_t g_clock = 0;

void scriptedMenu(int32_t& mode, int32_t& cancel) {
    cancel = 1;
    if (g_choices.empty()) return;
    mode = g_choices.front();
    g_choices.pop_front();
    cancel = 0;
}
int32_t ticks() { return g_clock += 100; }
void noPause(float) {}

void mapRepaint(const DISPLAY::GraphicArrays&, DISPLAY::Window&, int32_t& status) {
    ++g_repaints;
    status = g_repaintStatus;
}

// A diagram page of 100..900 x 100..700 for the axis limits given: the
// repaint sets the axis mapping as the real page opener does.
void setMapping(float xFrom, float xTo, float yFrom, float yTo, float zFrom, float zTo) {
    COMPOSE::PAGE.xAxis.factor = 800.0 / (xTo - xFrom);
    COMPOSE::PAGE.xAxis.offset = 100.0 - xFrom * COMPOSE::PAGE.xAxis.factor;
    COMPOSE::PAGE.yAxis.factor = 600.0 / (yTo - yFrom);
    COMPOSE::PAGE.yAxis.offset = 100.0 - yFrom * COMPOSE::PAGE.yAxis.factor;
    COMPOSE::PAGE.zAxis.factor = 600.0 / (zTo - zFrom);
    COMPOSE::PAGE.zAxis.offset = 100.0 - zFrom * COMPOSE::PAGE.zAxis.factor;
}

void diagramRepaint(const DISPLAY::GraphicArrays&, DISPLAY::Window&, DISPLAY::DiagramAxes& a, int32_t& status) {
    ++g_repaints;
    setMapping(a.xmin, a.xmax, a.ymin, a.ymax, a.zmin, a.zmax);
    status = g_repaintStatus;
}

void timeRepaint(const DISPLAY::GraphicArrays&, const DISPLAY::Window&, const DISPLAY::TimeAxes& a, int32_t& status) {
    ++g_repaints;
    setMapping(a.timeFrom, a.timeTo, a.yFrom, a.yTo, a.zFrom, a.zTo);
    status = g_repaintStatus;
}

class VertexEditing : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        openPixelScreen(true);
        DRAW.plan = WorldWindow{0.0, 1000.0, 0.0, 760.0};
        DRAW.labelLetterSize = 12.0f;
        graphicsServices().editModeMenu = scriptedMenu;
        PRIMITIVES.clock = ticks;
        PRIMITIVES.pause = noPause;
        REQUESTS.edit = true;
        g_choices.clear();
        g_repaints = 0;
        g_repaintStatus = 0;
        DISPLAY::redrawStandIns().map = mapRepaint;
        DISPLAY::redrawStandIns().diagram = diagramRepaint;
        DISPLAY::redrawStandIns().timeGraph = timeRepaint;
        // The full view of the map: 0..1000 x 0..760.
        DISPLAY::VIEW.zoomDepth = 1;
        setZoom(0, {0.0f, 1000.0f, 0.0f, 760.0f, 0.0f, 1.0f});
        blockX_.assign(200, 0.0);
        blockY_.assign(200, 0.0);
        names_.assign(60, 0);
    }

    static void setZoom(size_t level, std::array<float, 6> e) {
        for (size_t k = 0; k < 6; ++k) DISPLAY::VIEW.zoom[k][level] = e[k];
    }
    static std::array<float, 6> zoomEntry(int32_t depth) {
        std::array<float, 6> e{};
        for (size_t k = 0; k < 6; ++k) e[k] = DISPLAY::VIEW.zoom[k][static_cast<size_t>(depth - 1)];
        return e;
    }

    // World point (x, y) to its pixel on the 1024 x 768 screen.
    void clickAt(double x, double y) { window().click(static_cast<int32_t>(x), static_cast<int32_t>(768.0 - y)); }
    // A right click that opens the edit mode menu with this choice.
    void choose(int32_t choice) {
        g_choices.push_back(choice);
        window().rightClick(10, 10);
    }

    void setPoints(std::vector<double> x, std::vector<double> y) {
        x_ = x;
        y_ = y;
        x_.resize(40, 0.0);
        y_.resize(40, 0.0);
        undoX_.assign(40, 0.0);
        undoY_.assign(40, 0.0);
        n_ = static_cast<int32_t>(x.size());
    }
    void setName(int32_t point, const std::string& name) {
        MOVCTI(FIXEDTEXT::fit(name, 12), std::span<int32_t>(names_).subspan(static_cast<size_t>(point) * 3, 3), 12);
    }

    void editMap(int32_t kind) {
        status_ = -1;
        result_ = -9;
        DISPLAY::ISORMDI(graphic("graphic.tlv"), std::string(32, ' '), points(kind), n_, kExtent, result_, status_);
    }
    void editDiagram(int32_t kind, const std::vector<int32_t>& record, int32_t axis = 1) {
        status_ = -1;
        result_ = -9;
        DISPLAY::ISORMDD(graphic("diagram.tlv"), points(kind), n_, kExtent, result_, record, axis, status_);
    }
    void editTime(int32_t kind, const std::vector<int32_t>& record) {
        status_ = -1;
        result_ = -9;
        DISPLAY::ISORMDG(graphic("time.tlv"), points(kind), n_, kExtent, result_, record, 1, status_);
    }
    // The block, label block, element buffers and raster of the fixture
    // (no label or buffer room, no raster), the work, name and undo arrays
    // and the drawing extent of the calls.
    DISPLAY::GraphicArrays graphic(std::string_view name) {
        return DISPLAY::GraphicArrays{name, blockX_, blockY_, 200, label_, label_, 0, buffer_, buffer_, 0,
                                      raster_, raster_, 0};
    }
    DISPLAY::VertexList points(int32_t kind) { return DISPLAY::VertexList{x_, y_, names_, undoX_, undoY_, kind}; }
    static constexpr DISPLAY::Window kExtent{0.0, 1000.0, 0.0, 760.0};

    static std::vector<int32_t> diagramRecord(const std::string& x, const std::string& y, const std::string& z) {
        std::vector<int32_t> r(DISPLAY::kAxisRecordWords, 0);
        MOVCTI(FIXEDTEXT::fit(x, 32), std::span<int32_t>(r).subspan(0, 8), 32);
        MOVCTI(FIXEDTEXT::fit(y, 32), std::span<int32_t>(r).subspan(8, 8), 32);
        MOVCTI(FIXEDTEXT::fit(z, 32), std::span<int32_t>(r).subspan(16, 8), 32);
        return r;
    }
    static std::vector<int32_t> timeRecord(double origin, const std::string& code) {
        std::vector<int32_t> r(DISPLAY::kAxisRecordWords, 0);
        std::memcpy(r.data(), &origin, sizeof origin);
        MOVCTI(FIXEDTEXT::fit(code, 4), std::span<int32_t>(r).subspan(2, 1), 4);
        MOVCTI(FIXEDTEXT::fit("Head", 32), std::span<int32_t>(r).subspan(8, 8), 32);
        return r;
    }

    std::vector<double> blockX_, blockY_, x_, y_, undoX_, undoY_;
    std::vector<double> label_ = std::vector<double>(10, 0.0), buffer_ = std::vector<double>(10, 0.0),
                        raster_ = std::vector<double>(10, 0.0);
    std::vector<int32_t> names_;
    int32_t n_ = 0, result_ = 0, status_ = 0;
};

TEST(VertexPick, NearestVertexRule) {
    struct Case {
        const char* what;
        std::vector<double> x, y;
        double px, py;
        int32_t found;
    };
    const Case cases[] = {
        {"the nearest", {0.0, 10.0, 20.0}, {0.0, 0.0, 0.0}, 11.0, 1.0, 2},
        {"equally near: the lower number", {0.0, 10.0, 20.0}, {0.0, 0.0, 0.0}, 15.0, 0.0, 2},
        {"x at -1e20 is never picked", {-1.0e20, -0.99e20}, {0.0, 0.0}, -1.0e20, 0.0, 2},
        {"x at -0.99e20 is", {-0.99e20}, {0.0}, -0.99e20, 0.0, 1},
        {"beyond a squared distance of 1e38 nothing is found", {2.0e19}, {0.0}, 0.0, 0.0, 0},
        {"all deleted", {-1.1e20, -1.0e38}, {0.0, 0.0}, 0.0, 0.0, 0},
        {"no points", {}, {}, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DISPLAY::nearestVertex(c.x, c.y, static_cast<int32_t>(c.x.size()), c.px, c.py), c.found);
    }
}

TEST_F(VertexEditing, MoveAVertexOfALineAndSave) {
    setPoints({100.0, 300.0, 500.0}, {100.0, 300.0, 100.0});
    clickAt(302.0, 298.0);  // picks vertex 2
    clickAt(350.0, 400.0);  // its new position
    choose(8);              // save
    editMap(1);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(result_, 1);
    ASSERT_EQ(n_, 3);
    EXPECT_DOUBLE_EQ(x_[1], 350.0);
    EXPECT_DOUBLE_EQ(y_[1], 400.0);
    EXPECT_DOUBLE_EQ(x_[0], 100.0);
    EXPECT_TRUE(BLOCK.graphicChanged);
    EXPECT_EQ(EDITOR.lastEditStep, 8);
    EXPECT_EQ(EDITOR.editedClass, 1);
    // The editor had just drawn the line: no repaint on entry.
    EXPECT_EQ(g_repaints, 0);
}

TEST_F(VertexEditing, ACommandWhileWaitingForTheNewPositionKeepsTheVertex) {
    DRAW.plan = WorldWindow{0.0, 600.0, 0.0, 760.0};
    setPoints({100.0, 300.0}, {100.0, 300.0});
    clickAt(100.0, 100.0);
    clickAt(800.0, 300.0);  // right of the plan window: not taken
    choose(9);              // next, chosen instead of a new position
    editMap(1);
    EXPECT_EQ(result_, 2);
    EXPECT_DOUBLE_EQ(x_[0], 100.0);
    EXPECT_DOUBLE_EQ(y_[0], 100.0);
    EXPECT_EQ(EDITOR.lastEditStep, 9);
}

TEST_F(VertexEditing, DeleteRepeatsUntilAnotherChoiceAndUndoIsOneLevelDeep) {
    setPoints({100.0, 200.0, 300.0, 400.0}, {100.0, 100.0, 100.0, 100.0});
    choose(2);              // delete: the wait goes on for the click
    clickAt(200.0, 101.0);  // deletes vertex 2
    clickAt(300.0, 101.0);  // deletes (old) vertex 3, the pick mode stays delete
    choose(3);              // undo: back to the state before the second delete
    choose(3);              // again: the same snapshot
    choose(9);              // next
    editMap(1);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(result_, 2);
    ASSERT_EQ(n_, 3);
    EXPECT_DOUBLE_EQ(x_[0], 100.0);
    EXPECT_DOUBLE_EQ(x_[1], 300.0);
    EXPECT_DOUBLE_EQ(x_[2], 400.0);
    EXPECT_EQ(EDITOR.lastEditStep, 9);
    EXPECT_EQ(MOUSE.editorMode, 0);
    EXPECT_EQ(DISPLAY::VIEW.modeChoice, 0);
}

TEST_F(VertexEditing, DeletingTheLastPointsLeavesNothingToPick) {
    setPoints({100.0, 200.0}, {100.0, 100.0});
    choose(2);
    clickAt(100.0, 100.0);
    clickAt(100.0, 100.0);  // the second point is picked from afar
    clickAt(500.0, 500.0);  // nothing left to pick
    choose(7);              // undo all
    editMap(1);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(n_, 0);
    EXPECT_EQ(EDITOR.lastEditStep, 7);
}

TEST_F(VertexEditing, ObservationWellsKeepTheirPlacesWhenDeletedAndComeBackByUndo) {
    setPoints({100.0, 300.0, 500.0}, {100.0, 300.0, 100.0});
    setName(0, "GWM 1");
    setName(1, "GWM 2 long name");
    setName(2, "GWM 3");
    choose(2);
    clickAt(300.0, 300.0);
    choose(3);  // undo: the well is back
    choose(2);
    clickAt(500.0, 100.0);
    choose(8);
    editMap(3);
    EXPECT_EQ(result_, 1);
    ASSERT_EQ(n_, 3);
    EXPECT_DOUBLE_EQ(x_[1], 300.0);
    EXPECT_DOUBLE_EQ(x_[2], -1.1e20);
    EXPECT_DOUBLE_EQ(y_[2], 100.0);
    // The list is shown at once: one repaint on entry.
    EXPECT_EQ(g_repaints, 1);
    EXPECT_EQ(EDITOR.editedClass, 3);
}

// The question is the tool box's yes/no question: its buttons read "Yes"
// and "No", in a German installation "Ja" and "Nein".
TEST_F(VertexEditing, DeleteAllAsksAndNoKeepsThePoints) {
    struct Case {
        int32_t language;
        const char *question, *labels, *yes, *no;
    };
    const Case cases[] = {{1, "Execute \"Delete all\"?", "Yes|No|", "Yes", "No"},
                          {2, "\"Delete all\" ausf\xFChren?", "Ja|Nein|", "Ja", "Nein"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        window().shownDialogs.clear();
        setPoints({100.0, 200.0, 300.0}, {100.0, 100.0, 100.0});
        choose(5);
        pressLabelled(c.no);
        choose(5);
        pressLabelled(c.yes);
        editMap(1);
        EXPECT_EQ(status_, 0);
        EXPECT_EQ(result_, 2);
        ASSERT_EQ(n_, 3);
        for (int32_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(x_[static_cast<size_t>(i)], -1.0e38);
        EXPECT_TRUE(BLOCK.graphicChanged);
        EXPECT_EQ(EDITOR.lastEditStep, 5);
        ASSERT_EQ(window().shownDialogs.size(), 2u);
        for (const auto& d : window().shownDialogs) {
            EXPECT_EQ(d.text(10751), c.question);
            EXPECT_EQ(buttonLabels(d), c.labels);
        }
    }
    INSTALL.language = 1;
}

TEST_F(VertexEditing, DeleteAllOfNoPointsStillEndsWithNext) {
    setPoints({}, {});
    choose(5);
    press(1);
    editMap(1);
    EXPECT_EQ(result_, 2);
    EXPECT_EQ(n_, 0);
}

TEST_F(VertexEditing, BreakOnAnInnerVertexOnly) {
    setPoints({100.0, 200.0, 300.0, 400.0}, {100.0, 100.0, 100.0, 100.0});
    choose(10);
    clickAt(100.0, 100.0);  // the first vertex: ignored
    choose(10);
    clickAt(299.0, 100.0);  // vertex 3
    editMap(1);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(result_, 3);
    EXPECT_DOUBLE_EQ(x_[0], 3.5);
    EXPECT_EQ(EDITOR.lastEditStep, 10);
}

TEST_F(VertexEditing, PropertiesRewriteTheElementHeaderOrFailWithoutTheDialog) {
    int32_t position = 0, status = 0;
    const std::vector<double> px{100.0, 200.0}, py{100.0, 100.0};
    ISOBLKWT(blockX_, blockY_, position, {2, 3, 0.0f, 2, 1, 0, "river"}, px, py, 200, status);
    ASSERT_EQ(status, 0);
    // The element's header follows the block's title comment.
    position = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::vector<double> rx(10), ry(10);
    ISOBLKRD(blockX_, blockY_, position, blockElement, rx, ry, 10, status);
    ASSERT_EQ(np, 2);
    DISPLAY::VIEW.elementPosition = BLOCK.lastElement;
    setPoints(px, py);
    choose(11);
    ok();
    editMap(1);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(result_, 4);
    EXPECT_EQ(EDITOR.lastEditStep, 11);
    const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(blockX_, static_cast<size_t>(BLOCK.lastElement));
    EXPECT_EQ(h.np, 2);
    EXPECT_EQ(h.kind, 0);

    // Without the dialog: status 1, traceback, the header as it was.
    const std::vector<double> before = blockX_;
    choose(11);
    OPTDLG::resetOptionDialogs();
    refuseDialogs(true);
    editMap(1);
    refuseDialogs(false);
    EXPECT_EQ(status_, 1);
    // Byte for byte: packed header words may read as NaN.
    EXPECT_EQ(std::memcmp(blockX_.data(), before.data(), before.size() * sizeof(double)), 0);
    EXPECT_EQ(tracebackNames().back(), "isormdi");
}

TEST_F(VertexEditing, MapZoomRectanglesAndZoomBack) {
    BLOCK.originX = 1000.0;
    BLOCK.originY = 2000.0;
    setPoints({100.0, 300.0}, {100.0, 300.0});
    choose(4);
    clickAt(200.0, 200.0);
    clickAt(400.0, 500.0);
    choose(8);
    editMap(1);
    EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 2);
    const auto e = zoomEntry(2);
    // The corners of the clicked pixels, with the drawing shift added.
    EXPECT_FLOAT_EQ(e[0], 1200.0f);
    EXPECT_FLOAT_EQ(e[1], 1400.0f);
    EXPECT_FLOAT_EQ(e[2], 2200.0f);
    EXPECT_FLOAT_EQ(e[3], 2500.0f);
    EXPECT_EQ(g_repaints, 1);

    // A rectangle without width returns to the full view of the extent.
    setZoom(0, {5.0f, 6.0f, 7.0f, 8.0f, 0.0f, 0.0f});
    choose(4);
    clickAt(200.0, 200.0);
    clickAt(200.0, 200.0);
    choose(8);
    editMap(1);
    EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 1);
    const auto full = zoomEntry(1);
    EXPECT_FLOAT_EQ(full[0], 0.0f);
    EXPECT_FLOAT_EQ(full[1], 1000.0f);
    EXPECT_FLOAT_EQ(full[3], 760.0f);

    // Eleven nested zooms overwrite level 10; zoom back stops at level 1.
    for (int32_t k = 0; k < 11; ++k) {
        choose(4);
        clickAt(100.0 + k, 100.0);
        clickAt(600.0, 600.0 - k);
    }
    choose(8);
    editMap(1);
    EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 10);
    EXPECT_FLOAT_EQ(zoomEntry(10)[0], 1110.0f);
    for (int32_t k = 0; k < 12; ++k) choose(6);
    choose(8);
    editMap(1);
    EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 1);
}

TEST_F(VertexEditing, AFailingRepaintEndsTheEditingWithItsStatus) {
    setPoints({100.0}, {100.0});
    g_repaintStatus = 7;
    editMap(3);  // the well list is repainted at once
    EXPECT_EQ(status_, 7);
    EXPECT_EQ(result_, -9);
    EXPECT_EQ(tracebackNames().back(), "isormdi");
}

TEST_F(VertexEditing, AWaitWithoutAClickEndsAsUndoAll) {
    setPoints({100.0, 300.0}, {100.0, 300.0});
    clickAt(100.0, 100.0);  // picks vertex 1; the script ends before its new position
    editMap(1);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(result_, 0);
    EXPECT_DOUBLE_EQ(x_[0], 100.0);
    EXPECT_TRUE(REQUESTS.menuEvent);
}

// A diagram of x 0..10 and y 0..100 on the page 100..900 x 100..700: the
// points are page coordinates of these limits.
TEST_F(VertexEditing, DiagramUndoAfterAZoomGivesTheDataValuesBack) {
    setZoom(0, {0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 1.0f});
    setMapping(0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 1.0f);
    // Data (2, 50) and (6, 20).
    setPoints({260.0, 580.0}, {400.0, 220.0});
    clickAt(260.0, 400.0);  // vertex 1 ...
    clickAt(420.0, 460.0);  // ... to data (4, 60): the snapshot holds (2, 50)
    choose(4);              // zoom to the page rectangle 100..500 x 100..400:
    clickAt(100.0, 100.0);  // x 0..5, y 0..50
    clickAt(500.0, 400.0);
    choose(3);  // undo
    choose(8);
    editDiagram(1, diagramRecord("Time", "Head", ""));
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 2);
    const auto e = zoomEntry(2);
    EXPECT_NEAR(e[0], 0.0, 1e-5);
    EXPECT_NEAR(e[1], 5.0, 1e-5);
    EXPECT_NEAR(e[2], 0.0, 1e-4);
    EXPECT_NEAR(e[3], 50.0, 1e-4);
    // The second axis has no title: its limits stay.
    EXPECT_FLOAT_EQ(e[4], 0.0f);
    EXPECT_FLOAT_EQ(e[5], 1.0f);
    // In the page of the zoomed limits: x = 100 + 160 x, y = 100 + 12 y.
    EXPECT_NEAR(x_[0], 100.0 + 160.0 * 2.0, 1e-6);
    EXPECT_NEAR(y_[0], 100.0 + 12.0 * 50.0, 1e-6);
    EXPECT_NEAR(x_[1], 100.0 + 160.0 * 6.0, 1e-6);
    EXPECT_NEAR(y_[1], 100.0 + 12.0 * 20.0, 1e-6);
    EXPECT_EQ(g_repaints, 1);
}

TEST_F(VertexEditing, DiagramWellsOnTheSecondAxisAndDeletedWellsKeepTheirMark) {
    setZoom(0, {0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 2.0f});
    setMapping(0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 2.0f);
    // Data (5, 1.0) on the z axis: page (500, 400); the second a deleted well.
    setPoints({500.0, -1.1e20}, {400.0, 7.0});
    // Zoom the z axis to 0..1: the well moves to page y 700.
    choose(4);
    clickAt(100.0, 100.0);
    clickAt(900.0, 400.0);
    choose(8);
    editDiagram(3, diagramRecord("Time", "Head", "Flow"), 2);
    EXPECT_EQ(status_, 0);
    const auto e = zoomEntry(2);
    EXPECT_NEAR(e[4], 0.0, 1e-5);
    EXPECT_NEAR(e[5], 1.0, 1e-5);
    EXPECT_NEAR(x_[0], 500.0, 1e-6);
    EXPECT_NEAR(y_[0], 700.0, 1e-6);
    EXPECT_DOUBLE_EQ(x_[1], -1.1e20);
}

TEST_F(VertexEditing, DiagramZeroRectangleReturnsToTheFirstEntry) {
    setZoom(0, {0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 1.0f});
    setZoom(1, {2.0f, 3.0f, 4.0f, 5.0f, 0.0f, 1.0f});
    DISPLAY::VIEW.zoomDepth = 2;
    setMapping(2.0f, 3.0f, 4.0f, 5.0f, 0.0f, 1.0f);
    setPoints({500.0}, {400.0});
    choose(4);
    clickAt(300.0, 300.0);
    clickAt(300.0, 300.0);
    choose(8);
    editDiagram(1, diagramRecord("Time", "Head", ""));
    EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 1);
    EXPECT_FLOAT_EQ(zoomEntry(1)[1], 10.0f);
    // Page 500 of x 2..3 is 2.5, shown on x 0..10 at page 300.
    EXPECT_NEAR(x_[0], 300.0, 1e-4);
}

TEST_F(VertexEditing, TimeGraphZoomIsWidenedToCalendarSteps) {
    std::string date = "01.01.2020";
    double origin = 0.0;
    GEODAD(date, origin, 1);
    auto at = [&](const char* d) {
        std::string t = d;
        double s = 0.0;
        GEODAD(t, s, 1);
        return s - origin;
    };
    // The year 2020 on the page.
    const float year = static_cast<float>(at("01.01.2021"));
    setZoom(0, {0.0f, year, 0.0f, 100.0f, 0.0f, 1.0f});
    setMapping(0.0f, year, 0.0f, 100.0f, 0.0f, 1.0f);
    auto pageX = [&](double t) { return COMPOSE::PAGE.xAxis.offset + COMPOSE::PAGE.xAxis.factor * t; };
    setPoints({pageX(at("15.06.2020"))}, {400.0});
    for (const char* code : {"k", "d"}) {
        SCOPED_TRACE(code);
        DISPLAY::VIEW.zoomDepth = 1;
        setMapping(0.0f, year, 0.0f, 100.0f, 0.0f, 1.0f);
        choose(4);
        // From mid-March to mid-May: whole months for the calendar axis.
        clickAt(pageX(at("15.03.2020")), 100.0);
        clickAt(pageX(at("14.05.2020")), 600.0);
        choose(8);
        editTime(1, timeRecord(origin, code));
        EXPECT_EQ(status_, 0);
        const auto e = zoomEntry(2);
        if (std::string(code) == "k") {
            EXPECT_NEAR(e[0], at("01.03.2020"), 1.0);
            EXPECT_NEAR(e[1], at("01.06.2020"), 1.0);
        } else {
            // Taken as clicked: within a pixel (a day is 2.2 pixels).
            EXPECT_NEAR(e[0], at("15.03.2020"), 86400.0);
            EXPECT_NEAR(e[1], at("14.05.2020"), 86400.0);
        }
    }
}

}  // namespace
