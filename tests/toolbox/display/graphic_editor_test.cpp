// The graphic editor in scripted headless sessions on a screen of one world
// unit per pixel: the object kind dialog, the pick of the nearest line,
// area or text in the shown and the drawing block, the vertex editor's
// result written back into the element of the block it came from
// (properties into the drawing block's element header, not into the shown
// block's element at the same position), a break, the areas left with
// next, a text that loses a point, a diagram's second value axis, the
// observation wells, and the failures: nothing to edit, too little work
// area, no dialog, a failing repaint, a wait without a click.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/display/display_calls.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isoedit.h"
#include "toolbox/display/isoeditp.h"
#include "toolbox/display/isormd.h"
#include "toolbox/display/isoschac.h"
#include "toolbox/display/isoschag.h"
#include "toolbox/display/isoschau.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/display/redraw_hooks.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;

// The object kind dialog's radio buttons.
constexpr int32_t kLineButton = 1016, kAreaButton = 1017, kWellButton = 1018, kTextButton = 1019;
// The properties dialog: colour list, type list, id field.
constexpr int32_t kColourList = 1036, kTypeList = 1034, kIdField = 1038, kLayerLabel = 1267;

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

// A diagram page of 100..900 x 100..700 for the axis limits given.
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

// One element as the block reader hands it out.
struct Read : TLV::BlockElement {
    int32_t at = 0;
    std::vector<double> x, y;
};

class GraphicEditor : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        if (withStore_) openStore();
        openPixelScreen(true);
        DRAW.plan = WorldWindow{0.0, 1000.0, 0.0, 760.0};
        DRAW.labelLetterSize = 12.0f;
        GRATXTH(12.0f);
        graphicsServices().editModeMenu = scriptedMenu;
        PRIMITIVES.clock = ticks;
        PRIMITIVES.pause = noPause;
        g_choices.clear();
        g_repaints = 0;
        g_repaintStatus = 0;
        DISPLAY::redrawStandIns().map = mapRepaint;
        DISPLAY::redrawStandIns().diagram = diagramRepaint;
        DISPLAY::VIEW.zoomDepth = 1;
        const float full[6] = {0.0f, 1000.0f, 0.0f, 760.0f, 0.0f, 1.0f};
        for (size_t k = 0; k < 6; ++k) DISPLAY::VIEW.zoom[k][0] = full[k];
    }

    // Appends an element to the shown block (drawing false) or the drawing
    // block; returns its header position.
    int32_t add(bool drawing, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                const std::string& text, std::vector<double> x, std::vector<double> y) {
        auto& bx = drawing ? drawX_ : xs_;
        auto& by = drawing ? drawY_ : ys_;
        int32_t& p = drawing ? drawingFill_ : shownFill_;
        int32_t status = 0;
        const int32_t before = p;
        ISOBLKWT(bx, by, p,
                 {static_cast<int32_t>(x.size()), pen, value, colour, type, kind, std::string(text)}, x, y,
                 static_cast<int32_t>(bx.size()), status);
        EXPECT_EQ(status, 0);
        // The header follows any comment lines written in front of it.
        return headerBefore(bx, before, p);
    }
    // A layer control element.
    void layer(bool drawing, const std::string& name) {
        auto& bx = drawing ? drawX_ : xs_;
        auto& by = drawing ? drawY_ : ys_;
        int32_t& p = drawing ? drawingFill_ : shownFill_;
        int32_t status = 0;
        ISOBLKWT(bx, by, p, {0, 1, -1e38f, 0, 0, GRAFBLOCK::kControlKind, std::string(name)}, {}, {},
                 static_cast<int32_t>(bx.size()), status);
        EXPECT_EQ(status, 0);
    }
    static int32_t headerBefore(const std::vector<double>& bx, int32_t from, int32_t end) {
        int32_t position = from, found = from;
        std::vector<double> x(50), y(50);
        for (;;) {
            int32_t status = 0;
            TLV::BlockElement blockElement;
            auto& [np, pen, value, first, second, kind, text] = blockElement;
            ISOBLKRV(bx, bx, position, blockElement, x, y, 50, status);
            if (np <= 0 || BLOCK.lastElement >= end) break;
            found = BLOCK.lastElement;
        }
        return found;
    }
    // Every element the block reader hands out.
    static std::vector<Read> elements(const std::vector<double>& bx, const std::vector<double>& by) {
        std::vector<Read> all;
        int32_t position = 0;
        for (;;) {
            Read r;
            r.x.assign(50, 0.0);
            r.y.assign(50, 0.0);
            int32_t status = 0;
            ISOBLKRD(bx, by, position, r, r.x, r.y, 50, status);
            if (r.np <= 0) break;
            r.at = BLOCK.lastElement;
            r.x.resize(static_cast<size_t>(r.np));
            r.y.resize(static_cast<size_t>(r.np));
            r.text = FIXEDTEXT::trimRight(r.text);
            all.push_back(r);
        }
        return all;
    }

    // World point (x, y) to its pixel on the 1024 x 768 screen.
    void clickAt(double x, double y) { window().click(static_cast<int32_t>(x), static_cast<int32_t>(768.0 - y)); }
    // The pick of an object: while the editor waits for it the edit mode is
    // off and the press alone ends the wait (its release goes to the
    // window, not to a dialog that may open next).
    void pickAt(double x, double y) {
        window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft, static_cast<int32_t>(x),
                       static_cast<int32_t>(768.0 - y));
    }
    // A right click that opens the edit mode menu with this choice.
    void choose(int32_t choice) {
        g_choices.push_back(choice);
        window().rightClick(10, 10);
    }
    // The object kind dialog answered with a kind.
    void kind(int32_t button) {
        check(button, true);
        ok();
    }
    // What the script records while the vertex editor waits: the header
    // position of the element it edits.
    void notePick() {
        window().action([this] { picks_.push_back(DISPLAY::VIEW.elementPosition); });
    }

    void edit(std::span<const int32_t> axisRecord = {}) {
        status_ = -1;
        DISPLAY::ISOEDIT(DISPLAY::GraphicArrays{"graphic.tlv", xs_, ys_, static_cast<int32_t>(xs_.size()), label_, label_,
                                                0, buffer_, bufferY_, static_cast<int32_t>(buffer_.size()), raster_,
                                                raster_, 0},
                         DISPLAY::DrawingBlock{drawX_, drawY_, static_cast<int32_t>(drawX_.size())}, drawingFill_, x_,
                         y_, static_cast<int32_t>(x_.size()), DISPLAY::Window{0.0, 1000.0, 0.0, 760.0}, axisRecord,
                         status_);
    }
    int32_t editorDialogs() const {
        int32_t n = 0;
        for (const auto& d : const_cast<GraphicEditor*>(this)->window().shownDialogs) n += d.templateId == 204;
        return n;
    }

    std::vector<double> xs_ = std::vector<double>(400, 0.0), ys_ = std::vector<double>(400, 0.0);
    std::vector<double> drawX_ = std::vector<double>(400, 0.0), drawY_ = std::vector<double>(400, 0.0);
    std::vector<double> x_ = std::vector<double>(100, 0.0), y_ = std::vector<double>(100, 0.0);
    std::vector<double> buffer_ = std::vector<double>(100, 0.0), bufferY_ = std::vector<double>(100, 0.0);
    std::vector<double> label_ = std::vector<double>(10, 0.0), raster_ = std::vector<double>(10, 0.0);
    int32_t shownFill_ = 0, drawingFill_ = 0, status_ = 0;
    std::vector<int32_t> picks_;
    bool withStore_ = true;
};

// The same without a work area.
class GraphicEditorWithoutWorkArea : public GraphicEditor {
  protected:
    GraphicEditorWithoutWorkArea() { withStore_ = false; }
};

TEST_F(GraphicEditor, AMovedVertexIsWrittenBackIntoTheLine) {
    add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 300.0, 500.0}, {100.0, 100.0, 100.0});
    add(true, 1, -1e38f, 2, 1, 0, "", {600.0, 800.0}, {500.0, 500.0});
    ok();                   // Line
    pickAt(310.0, 110.0);  // nearest vertex: (300, 100) of the shown line
    clickAt(300.0, 100.0);  // the vertex editor picks vertex 2 ...
    clickAt(300.0, 200.0);  // ... and moves it
    choose(8);              // save; the dialog that follows is cancelled
    edit();
    ASSERT_EQ(status_, 0);
    const auto shown = elements(xs_, ys_);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].np, 3);
    EXPECT_NEAR(shown[0].x[1], 300.0, 1.0);
    EXPECT_NEAR(shown[0].y[1], 200.0, 1.0);
    EXPECT_DOUBLE_EQ(shown[0].x[0], 100.0);
    EXPECT_EQ(shown[0].colour, 3);
    EXPECT_EQ(shown[0].kind, 0);
    const auto drawn = elements(drawX_, drawY_);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, (std::vector<double>{600.0, 800.0}));
    EXPECT_TRUE(BLOCK.graphicChanged);
    // The object kind dialog came twice: before the line and after it.
    EXPECT_EQ(editorDialogs(), 2);
    // Left: the edit mode off, the menus back in the display state.
    EXPECT_FALSE(REQUESTS.edit);
    EXPECT_EQ(EDITOR.lastEditStep, 8);
}

// The fault mended: the properties of an element of the drawing block go
// into that element's header; the shown block's element at the same slot
// position stays as it was, byte for byte.
TEST_F(GraphicEditor, PropertiesOfADrawingElementGoIntoItsOwnHeader) {
    const int32_t shownAt = add(false, 1, 5.0f, 3, 1, 0, "road", {100.0, 500.0}, {100.0, 100.0});
    layer(true, "sketch");
    const int32_t drawnAt = add(true, 1, 7.0f, 2, 1, 0, "ditch", {600.0, 800.0}, {500.0, 500.0});
    // Both blocks hold their first line at the same place but for the layer.
    const std::vector<double> shownBefore = xs_;
    ok();
    pickAt(790.0, 490.0);
    notePick();
    choose(11);  // properties
    std::string layerShown;
    look([&] { layerShown = window().openNow->text(kLayerLabel); });
    select(kColourList, 5);  // blue (4)
    select(kTypeList, 2);    // dashed
    type(kIdField, "3");
    ok();
    edit();
    ASSERT_EQ(status_, 0);
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(picks_[0], drawnAt);
    EXPECT_EQ(FIXEDTEXT::trimRight(layerShown), "Layer: sketch");
    const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(drawX_, static_cast<size_t>(drawnAt));
    EXPECT_EQ(h.first, 4);
    EXPECT_EQ(h.second, 2);
    EXPECT_EQ(h.pen, 3);
    EXPECT_EQ(h.np, 2);
    EXPECT_EQ(h.kind, 0);
    EXPECT_FLOAT_EQ(h.value, 7.0f);
    const auto drawn = elements(drawX_, drawY_);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "ditch");
    EXPECT_EQ(drawn[0].x, (std::vector<double>{600.0, 800.0}));
    EXPECT_EQ(std::memcmp(xs_.data(), shownBefore.data(), xs_.size() * sizeof(double)), 0);
    (void)shownAt;
}

TEST_F(GraphicEditor, PropertiesOfAShownElementGoIntoTheShownBlock) {
    layer(false, "roads");
    const int32_t at = add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 500.0}, {100.0, 100.0});
    ok();
    pickAt(110.0, 110.0);
    choose(11);
    std::string layerShown;
    look([&] { layerShown = window().openNow->text(kLayerLabel); });
    select(kColourList, 3);  // red (2)
    ok();
    edit();
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(layerShown), "Layer: roads");
    const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs_, static_cast<size_t>(at));
    EXPECT_EQ(h.first, 2);
    EXPECT_EQ(h.np, 2);
}

// The pick: the nearest vertex of all lines, the shown block first; a line
// of the drawing block wins only when strictly nearer; any click picks.
TEST_F(GraphicEditor, LinePickRules) {
    struct Case {
        const char* what;
        double cx, cy;
        bool drawing;  // the line picked lies in the drawing block
        int32_t line;  // its number in its block
    };
    const Case cases[] = {
        {"tie between the blocks: the shown line", 250.0, 100.0, false, 1},
        {"the drawing line strictly nearer", 252.0, 100.0, true, 0},
        {"far away: the nearest vertex still picks", 990.0, 100.0, true, 0},
        {"tie within the shown block: the first", 150.0, 300.0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xs_.assign(400, 0.0), ys_.assign(400, 0.0), drawX_.assign(400, 0.0), drawY_.assign(400, 0.0);
        shownFill_ = drawingFill_ = 0;
        picks_.clear();
        std::vector<int32_t> shown, drawn;
        shown.push_back(add(false, 1, -1e38f, 3, 1, 0, "", {0.0, 100.0}, {100.0, 100.0}));
        shown.push_back(add(false, 1, -1e38f, 3, 1, 0, "", {150.0, 200.0}, {100.0, 100.0}));
        shown.push_back(add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 50.0}, {300.0, 300.0}));
        shown.push_back(add(false, 1, -1e38f, 3, 1, 0, "", {200.0, 250.0}, {300.0, 300.0}));
        drawn.push_back(add(true, 1, -1e38f, 3, 1, 0, "", {300.0, 400.0}, {100.0, 100.0}));
        ok();
        pickAt(c.cx, c.cy);
        notePick();
        choose(7);  // undo all: nothing is written
        edit();
        ASSERT_EQ(status_, 0);
        ASSERT_EQ(picks_.size(), 1u);
        const int32_t expected = c.drawing ? drawn[static_cast<size_t>(c.line)] : shown[static_cast<size_t>(c.line)];
        EXPECT_EQ(picks_[0], expected);
        // Shown and drawing positions differ, so the position names the block.
        if (!c.drawing) {
            for (int32_t d : drawn) EXPECT_NE(expected, d);
        }
    }
}

// A line with more points than the work arrays hold is never picked (its
// points beyond would be lost); the next nearest line is.
TEST_F(GraphicEditor, ALineLargerThanTheWorkArraysIsNotPicked) {
    std::vector<double> bx, by;
    for (int32_t k = 0; k < 120; ++k) {
        bx.push_back(100.0 + 5.0 * k);
        by.push_back(100.0);
    }
    add(false, 1, -1e38f, 3, 1, 0, "", bx, by);
    const int32_t small = add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 900.0}, {700.0, 700.0});
    ok();
    pickAt(300.0, 100.0);
    notePick();
    choose(7);
    edit();
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(picks_, (std::vector<int32_t>{small}));
    // The long line is whole.
    const auto shown = elements(xs_, ys_);
    EXPECT_EQ(GRAFBLOCK::readHeader(xs_, static_cast<size_t>(shown[0].at)).np, 120);
}

TEST_F(GraphicEditor, AreasLeftWithNextAreSkippedUntilUndoAll) {
    add(false, 0, -1e38f, 4, 0, 1, "", {100.0, 150.0}, {100.0, 100.0});  // two points: never an area to pick
    const int32_t a1 = add(false, 1, -1e38f, 4, 0, 1, "", {200.0, 300.0, 300.0, 200.0}, {200.0, 200.0, 300.0, 200.0});
    const int32_t a2 = add(false, 1, -1e38f, 5, 0, 1, "", {500.0, 600.0, 600.0, 500.0}, {200.0, 200.0, 300.0, 200.0});
    kind(kAreaButton);
    pickAt(110.0, 100.0);  // nearest: the first area, not the two-point one
    notePick();
    choose(9);              // next: the same kind again without the dialog
    pickAt(200.0, 200.0);  // the first area is passed: the second is picked
    notePick();
    choose(7);              // undo all: passed areas forgotten, dialog again
    ok();                   // Area is preselected after an area
    pickAt(200.0, 200.0);
    notePick();
    choose(7);
    edit();
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(picks_, (std::vector<int32_t>{a1, a2, a1}));
    EXPECT_EQ(editorDialogs(), 3);
    // The dialog opened on Area after an area.
    ASSERT_GE(window().shownDialogs.size(), 2u);
    bool areaChecked = false;
    for (const auto& d : window().shownDialogs)
        if (d.templateId == 204 && d.find(kAreaButton) != nullptr && d.find(kAreaButton)->checked) areaChecked = true;
    EXPECT_TRUE(areaChecked);
}

TEST_F(GraphicEditor, ABreakSplitsADrawingLineAndItsFillFollows) {
    add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 900.0}, {700.0, 700.0});
    const int32_t at = add(true, 1, -1e38f, 2, 1, 0, "", {100.0, 200.0, 300.0, 400.0}, {100.0, 100.0, 100.0, 100.0});
    const int32_t fill = drawingFill_;
    ok();
    pickAt(205.0, 105.0);
    choose(10);  // break ...
    clickAt(200.0, 100.0);  // ... after vertex 2
    edit();
    ASSERT_EQ(status_, 0);
    const auto drawn = elements(drawX_, drawY_);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].at, at);
    EXPECT_EQ(drawn[0].x, (std::vector<double>{100.0, 200.0}));
    EXPECT_EQ(drawn[1].x, (std::vector<double>{200.0, 300.0, 400.0}));
    EXPECT_EQ(drawn[1].colour, 2);
    EXPECT_EQ(drawingFill_, fill + 5);
    EXPECT_EQ(elements(xs_, ys_).size(), 1u);
}

// The reference point of a text: half the text's extent from P1 or P2
// along the text, or the middle; the extent counts the characters without
// trailing blanks (two less after a leading double quote) at the width of
// the text's own height (size factor from 0.1 to 10, else 1; width 6/7 of
// the height).
TEST_F(GraphicEditor, TextReferencePoints) {
    struct Case {
        const char* what;
        int32_t anchor;
        float value;
        const char* text;
        double rx, ry;
    };
    const double w = 12.0 * 6.0 / 7.0;
    const Case cases[] = {
        {"anchor 2: from P1", 2, 0.0f, "abcd", 100.0 + 2.0 * w, 100.0},
        {"anchor 8: from P1", 8, 0.0f, "abcd    ", 100.0 + 2.0 * w, 100.0},
        {"anchor 5: from P2", 5, 0.0f, "abcd", 300.0 - 2.0 * w, 100.0},
        {"anchor 1: the middle", 1, 0.0f, "abcd", 200.0, 100.0},
        {"anchor 7: the middle", 7, 0.0f, "abcd", 200.0, 100.0},
        {"size factor 2", 2, 2.0f, "abcd", 100.0 + 4.0 * w, 100.0},
        {"value 0.05: factor 1", 2, 0.05f, "abcd", 100.0 + 2.0 * w, 100.0},
        {"value 12: factor 1", 2, 12.0f, "abcd", 100.0 + 2.0 * w, 100.0},
        {"leading quote: two characters less", 2, 0.0f, "\"abcd\"", 100.0 + 2.0 * w, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double rx = 0.0, ry = 0.0;
        DISPLAY::textReferencePoint(100.0, 100.0, 300.0, 100.0, c.anchor, c.value, c.text, rx, ry);
        EXPECT_NEAR(rx, c.rx, 1e-4);
        EXPECT_NEAR(ry, c.ry, 1e-9);
    }
    // Turned by 90 degrees: along y.
    double rx = 0.0, ry = 0.0;
    DISPLAY::textReferencePoint(100.0, 100.0, 100.0, 300.0, 2, 0.0f, "abcd", rx, ry);
    EXPECT_NEAR(rx, 100.0, 1e-3);
    EXPECT_NEAR(ry, 100.0 + 2.0 * w, 1e-3);
    // The page text height is set back.
    EXPECT_FLOAT_EQ(DRAW.charHeight, 12.0f);
}

TEST_F(GraphicEditor, ATextThatLosesOneOfItsPointsIsDeleted) {
    add(false, 2, 0.0f, 1, 0, 3, "North", {100.0, 300.0}, {400.0, 400.0});
    const int32_t kept = add(false, 2, 0.0f, 1, 0, 3, "South", {100.0, 300.0}, {100.0, 100.0});
    kind(kTextButton);
    pickAt(130.0, 400.0);  // nearest reference point: "North"
    choose(2);              // delete
    clickAt(100.0, 400.0);  // P1
    choose(8);
    edit();
    ASSERT_EQ(status_, 0);
    const auto shown = elements(xs_, ys_);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "South");
    EXPECT_EQ(shown[0].at, kept);
}

// In a diagram the element is edited in page coordinates and written back
// in the data values of its own value axis (here the second one).
TEST_F(GraphicEditor, ADiagramLineOnTheSecondAxisIsStoredInItsDataValues) {
    setMapping(0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 1.0f);
    COMPOSE::PAGE.currentValueAxis = 1;
    layer(false, DISPLAY::zAxisLayerName());
    add(false, 1, -1e38f, 3, 1, 0, "", {1.0, 5.0, 9.0}, {0.5, 0.5, 0.5});
    std::vector<int32_t> record(DISPLAY::kAxisRecordWords, 0);
    MOVCTI(FIXEDTEXT::fit("time in d", 32), std::span<int32_t>(record).subspan(0, 8), 32);
    MOVCTI(FIXEDTEXT::fit("head", 32), std::span<int32_t>(record).subspan(8, 8), 32);
    MOVCTI(FIXEDTEXT::fit("flow", 32), std::span<int32_t>(record).subspan(16, 8), 32);
    // Page: x = 100 + 80 t, second axis y = 100 + 600 z; vertex 2 at (500, 400).
    ok();
    pickAt(505.0, 395.0);
    clickAt(500.0, 400.0);
    clickAt(580.0, 520.0);  // t = 6, z = 0.7
    choose(8);
    edit(record);
    ASSERT_EQ(status_, 0);
    const auto shown = elements(xs_, ys_);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].np, 3);
    EXPECT_NEAR(shown[0].x[1], 6.0, 0.02);
    EXPECT_NEAR(shown[0].y[1], 0.7, 0.003);
    EXPECT_DOUBLE_EQ(shown[0].x[0], 1.0);
    EXPECT_DOUBLE_EQ(shown[0].y[2], 0.5);
}

TEST_F(GraphicEditor, ObservationWellsAreEditedTogether) {
    add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 900.0}, {700.0, 700.0});
    add(false, 1, 0.0f, 1, -1, 2, "GWM 1", {300.0}, {300.0});
    add(true, 1, 0.0f, 1, -1, 2, "GWM 2", {600.0}, {300.0});
    kind(kWellButton);
    clickAt(600.0, 300.0);  // GWM 2 of the drawing block ...
    clickAt(650.0, 350.0);  // ... moves
    choose(2);
    clickAt(300.0, 300.0);  // GWM 1 is deleted
    choose(8);
    edit();
    ASSERT_EQ(status_, 0);
    const auto shown = elements(xs_, ys_);
    ASSERT_EQ(shown.size(), 1u);
    const auto drawn = elements(drawX_, drawY_);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "GWM 2");
    EXPECT_NEAR(drawn[0].x[0], 650.0, 1.0);
    EXPECT_NEAR(drawn[0].y[0], 350.0, 1.0);
    // The dialog again after the wells (then cancelled).
    EXPECT_EQ(editorDialogs(), 2);
}

TEST_F(GraphicEditor, NothingToEditBringsTheDialogBack) {
    add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 900.0}, {700.0, 700.0});
    kind(kTextButton);
    pickAt(500.0, 500.0);  // no text anywhere
    kind(kAreaButton);
    pickAt(500.0, 500.0);  // no area either
    const std::vector<double> before = xs_;
    edit();
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(editorDialogs(), 3);
    // After a search that found nothing the dialog offers Line again.
    ASSERT_EQ(window().shownDialogs.size(), 3u);
    EXPECT_TRUE(window().shownDialogs[2].find(kLineButton)->checked);
    EXPECT_EQ(std::memcmp(xs_.data(), before.data(), xs_.size() * sizeof(double)), 0);
    EXPECT_FALSE(BLOCK.graphicChanged);
}

// The editor can always be left at "Please, mark a line": Escape and a
// right click leave it (the program goes on, the rest of the script is
// never read: the pick of the line queued after them does not happen),
// the window's close leaves it and asks the program to end. The line is
// never touched.
TEST_F(GraphicEditor, TheLinePickCanAlwaysBeLeft) {
    add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 900.0}, {700.0, 700.0});
    const std::vector<double> before = xs_;
    struct Case {
        const char* what;
        std::function<void(PLATFORM::HeadlessWindow&)> leave;
        bool exit;  // the program is asked to end
    };
    const Case cases[] = {
        {"Escape", [](PLATFORM::HeadlessWindow& w) { w.key(PLATFORM::kKeyEscape); }, false},
        {"a right click (Cancel)", [](PLATFORM::HeadlessWindow& w) { w.rightClick(500, 68); }, false},
        {"the window's close", [](PLATFORM::HeadlessWindow& w) { w.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        REQUESTS.menuEvent = false;
        REQUESTS.exit = false;
        window().shownDialogs.clear();
        // The editor waits for the pick with the edit mode off.
        bool picking = false;
        kind(kLineButton);
        window().action([&] { picking = !REQUESTS.edit; });
        c.leave(window());
        pickAt(110.0, 700.0);  // never reached
        choose(2);
        edit();
        EXPECT_EQ(status_, 0);
        EXPECT_TRUE(picking);
        EXPECT_EQ(editorDialogs(), 1);
        EXPECT_EQ(REQUESTS.exit.load(), c.exit);
        EXPECT_FALSE(REQUESTS.edit);
        EXPECT_FALSE(window().scriptDone()) << "the editor read on after it was left";
        EXPECT_EQ(std::memcmp(xs_.data(), before.data(), xs_.size() * sizeof(double)), 0);
        EXPECT_FALSE(BLOCK.graphicChanged);
        window() = PLATFORM::HeadlessWindow{};
    }
    REQUESTS.menuEvent = false;
    REQUESTS.exit = false;
}

TEST_F(GraphicEditor, Failures) {
    add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 900.0}, {700.0, 700.0});
    const std::vector<double> before = xs_;
    {
        SCOPED_TRACE("the object kind dialog cannot be shown: the editor ends quietly");
        refuseDialogs(true);
        edit();
        refuseDialogs(false);
        EXPECT_EQ(status_, 0);
    }
    {
        SCOPED_TRACE("the pick wait ends without a click: the editor ends");
        ok();
        edit();
        EXPECT_EQ(status_, 0);
        REQUESTS.menuEvent = false;
        REQUESTS.exit = false;
    }
    {
        SCOPED_TRACE("a failing repaint in the vertex editor ends the editor with its status");
        ok();
        pickAt(110.0, 700.0);
        choose(4);  // zoom: a rectangle, then the repaint fails
        clickAt(50.0, 600.0);
        clickAt(500.0, 750.0);
        g_repaintStatus = 5;
        edit();
        g_repaintStatus = 0;
        EXPECT_EQ(status_, 5);
        const auto names = tracebackNames();
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[names.size() - 2], "isormdi");
        EXPECT_EQ(names.back(), "isoedit");
        EXPECT_FALSE(REQUESTS.edit);
    }
    EXPECT_EQ(std::memcmp(xs_.data(), before.data(), xs_.size() * sizeof(double)), 0);
}

TEST_F(GraphicEditorWithoutWorkArea, TheUndoArraysAreReportedMissing) {
    add(false, 1, -1e38f, 3, 1, 0, "", {100.0, 900.0}, {700.0, 700.0});
    const std::vector<double> before = xs_;
    edit();
    EXPECT_GT(status_, 0);
    EXPECT_EQ(tracebackNames().back(), "isoedit");
    EXPECT_TRUE(boxShown("Insufficient memory"));
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_EQ(std::memcmp(xs_.data(), before.data(), xs_.size() * sizeof(double)), 0);
}

// With more than ten areas passed the first one passed is pickable again.
TEST_F(GraphicEditor, TheEleventhPassedAreaDropsTheFirst) {
    std::vector<int32_t> areas;
    for (int32_t k = 1; k <= 11; ++k) {
        const double x0 = 60.0 * k;
        areas.push_back(add(false, 1, -1e38f, 4, 0, 1, "", {x0, x0 + 20.0, x0 + 20.0, x0}, {100.0, 100.0, 120.0, 100.0}));
    }
    kind(kAreaButton);
    for (int32_t k = 0; k < 12; ++k) {
        pickAt(60.0, 100.0);
        notePick();
        choose(k < 11 ? 9 : 7);
    }
    edit();
    ASSERT_EQ(status_, 0);
    std::vector<int32_t> expected = areas;
    expected.push_back(areas[0]);
    EXPECT_EQ(picks_, expected);
}

// The arrow head of a line of type 9 against its construction by hand.
TEST(ArrowHead, Construction) {
    const double ch = 12.0, cw = 12.0 * 6.0 / 7.0;
    const double half = 0.5 * std::sqrt(ch * ch + cw * cw);  // 7.903...
    struct Case {
        const char* what;
        std::vector<double> x, y;
        bool drawn;
        double h;         // head size
        double ux, uy;    // direction of the last segment
    };
    const Case cases[] = {
        {"long line: half the character box diagonal", {0.0, 100.0}, {0.0, 0.0}, true, half, 1.0, 0.0},
        {"short line: 0.15 of its length", {0.0, 0.0, 0.0}, {0.0, 10.0, 20.0}, true, 3.0, 0.0, 1.0},
        {"last segment of 1 unit: no head", {0.0, 50.0, 51.0}, {0.0, 0.0, 0.0}, false, 0.0, 0.0, 0.0},
        {"last segment just above 1 unit", {0.0, 50.0, 51.01}, {0.0, 0.0, 0.0}, true, 0.15 * 51.01, 1.0, 0.0},
        {"one point: no head", {5.0}, {5.0}, false, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double hx[3] = {}, hy[3] = {};
        const auto n = static_cast<int32_t>(c.x.size());
        ASSERT_EQ(DISPLAY::arrowHeadPoints(c.x, c.y, n, ch, cw, hx, hy), c.drawn);
        if (!c.drawn) continue;
        const double lx = c.x.back(), ly = c.y.back();
        const double bx = lx - 2.0 * c.h * c.ux, by = ly - 2.0 * c.h * c.uy;
        EXPECT_NEAR(hx[1], lx, 1e-12);
        EXPECT_NEAR(hy[1], ly, 1e-12);
        EXPECT_NEAR(hx[0], bx - c.h * c.uy, 1e-9);
        EXPECT_NEAR(hy[0], by + c.h * c.ux, 1e-9);
        EXPECT_NEAR(hx[2], bx + c.h * c.uy, 1e-9);
        EXPECT_NEAR(hy[2], by - c.h * c.ux, 1e-9);
    }
}

void timeRepaint(const DISPLAY::GraphicArrays&, const DISPLAY::Window&, const DISPLAY::TimeAxes& a, int32_t& status) {
    ++g_repaints;
    setMapping(a.timeFrom, a.timeTo, a.yFrom, a.yTo, a.zFrom, a.zTo);
    status = g_repaintStatus;
}

// The Edit of the time-graph loops as the program calls it: the
// editor gets the loop's block, its drawing block in the first two scratch
// chunks and the time graph's record (word 4 zero), edits a curve in page
// coordinates and stores it in data values.
TEST_F(GraphicEditor, TheTimeLoopsEditReachesTheEditor) {
    DISPLAY::install();
    // Without stand-ins every loop's Edit goes to the editor itself.
    EXPECT_EQ(DISPLAY::mapLoopStandIns().edit, nullptr);
    EXPECT_EQ(DISPLAY::loopStandIns().edit, nullptr);
    ASSERT_EQ(DISPLAY::timeLoopStandIns().edit, nullptr);
    DISPLAY::redrawStandIns().map = mapRepaint;
    DISPLAY::redrawStandIns().diagram = diagramRepaint;
    DISPLAY::redrawStandIns().timeGraph = timeRepaint;
    setMapping(0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 1.0f);
    COMPOSE::PAGE.currentValueAxis = 1;
    add(false, 1, -1e38f, 3, 1, 0, "", {1.0, 5.0, 9.0}, {50.0, 50.0, 50.0});
    // Page: x = 100 + 80 t, y = 100 + 6 h; vertex 2 at (500, 400).
    DISPLAY::TimeLoopCall call;
    const double origin = 1000.0;
    std::memcpy(call.record.data(), &origin, sizeof origin);
    MOVCTI(FIXEDTEXT::fit("d", 4), std::span<int32_t>(call.record).subspan(2, 1), 4);
    call.title = "well";
    call.blockX = xs_, call.blockY = ys_, call.capacity = static_cast<int32_t>(xs_.size());
    call.labelX = label_, call.labelY = label_, call.labelCapacity = 0;
    call.bufferX = buffer_, call.bufferY = bufferY_, call.bufferSize = static_cast<int32_t>(buffer_.size());
    std::vector<double> chunks(4 * 500, 0.0);
    for (size_t k = 0; k < 4; ++k) call.scratch[k] = std::span<double>(chunks).subspan(500 * k, 500);
    call.page = {0.0, 1000.0, 0.0, 760.0};
    ok();
    pickAt(505.0, 395.0);
    clickAt(500.0, 400.0);
    clickAt(580.0, 460.0);  // t = 6, h = 60
    choose(8);
    int32_t status = -1;
    DISPLAY::editTimeGraph(call, status);
    ASSERT_EQ(status, 0);
    const auto shown = elements(xs_, ys_);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].np, 3);
    EXPECT_NEAR(shown[0].x[1], 6.0, 0.02);
    EXPECT_NEAR(shown[0].y[1], 60.0, 0.2);
    EXPECT_EQ(call.drawingFill, 0);
}

// The Edit of the section and diagram loops as the program calls it, on a
// diagram: the loop's packed axis titles are the axis record, the
// first two scratch arrays the drawing block, the next two the work
// arrays; a line on the first value axis is stored in its data values.
TEST_F(GraphicEditor, TheDiagramLoopsEditReachesTheEditor) {
    DISPLAY::install();
    DISPLAY::redrawStandIns().map = mapRepaint;
    DISPLAY::redrawStandIns().diagram = diagramRepaint;
    setMapping(0.0f, 10.0f, 0.0f, 100.0f, 0.0f, 1.0f);
    COMPOSE::PAGE.currentValueAxis = 1;
    add(false, 1, -1e38f, 3, 1, 0, "", {1.0, 5.0, 9.0}, {50.0, 50.0, 50.0});
    DISPLAY::LoopHandover h;
    h.name = "diagram.tlv";
    h.x = buffer_, h.y = bufferY_, h.capacity = static_cast<int32_t>(buffer_.size());
    h.blockX = xs_, h.blockY = ys_, h.blockSize = static_cast<int32_t>(xs_.size());
    h.labelX = label_, h.labelY = label_, h.labelCapacity = 0;
    h.extent = {100.0, 900.0, 100.0, 700.0};
    std::vector<double> scratch(4 * 500, 0.0);
    h.scratch1 = std::span<double>(scratch).subspan(0, 500);
    h.scratch2 = std::span<double>(scratch).subspan(500, 500);
    h.scratch3 = std::span<double>(scratch).subspan(1000, 500);
    h.scratch4 = std::span<double>(scratch).subspan(1500, 500);
    const std::string titles[3] = {"x in m", "head in m", " "};
    for (int k = 0; k < 3; ++k)
        MOVCTI(FIXEDTEXT::fit(titles[k], 32), std::span<int32_t>(h.titles).subspan(8 * static_cast<size_t>(k), 8), 32);
    ok();
    pickAt(505.0, 395.0);
    clickAt(500.0, 400.0);
    clickAt(580.0, 460.0);  // x = 6, head = 60
    choose(8);
    int32_t status = -1;
    DISPLAY::editSectionOrDiagram(h, status);
    ASSERT_EQ(status, 0);
    const auto shown = elements(xs_, ys_);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].x[1], 6.0, 0.02);
    EXPECT_NEAR(shown[0].y[1], 60.0, 0.2);
    EXPECT_EQ(h.kept1, 0);
}

}  // namespace
