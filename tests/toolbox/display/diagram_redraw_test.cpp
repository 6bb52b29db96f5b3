// The diagram redraws, headless: on the object file (read back, points
// checked against page positions computed by hand from the axis limits and
// the page frame 45000 x 30000), on the screen raster and as EPS rendered
// by Ghostscript. Axis layers, the title and legend layers and bar labels
// of the diagram of one axis, the colour rules, value labels, the label
// density, the label block, a menu request during the drawing, the edit
// layer behind a joined frame and the failures of the page and of the
// label placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/display/display_state.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isoshud.h"
#include "toolbox/display/isoshuk.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "tests/support/plot_readers.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace TLV;
using COMPOSE::PAGE;

constexpr double kX = 45000.0, kY = 30000.0;

std::string layer(char c) { return std::string("\x1b") + c; }

// The axes of every diagram here: x 0..100, y 0..50, second axis 0..10.
// Page positions by hand: the frame spans the page frame.
double px(double x) { return kX * x / 100.0; }
double py(double y) { return kY * y / 50.0; }
double pz(double z) { return kY * z / 10.0; }

// A DXF export without a layer table.
PLOTDEV::BlockWalk withoutLayer() {
    auto done = std::make_shared<bool>(false);
    return [done](PLOTDEV::BlockElement& e, int32_t&) {
        if (*done) return false;
        *done = true;
        e = PLOTDEV::BlockElement{"", ""};
        return true;
    };
}

class DiagramRedraw : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        xs_.assign(200000, 0.0);
        ys_.assign(200000, 0.0);
        labelX_.assign(4000, 0.0);
        labelY_.assign(4000, 0.0);
        x_.assign(2000, 0.0);
        y_.assign(2000, 0.0);
        DISPLAY::resetDiagramRedraw();
        DISPLAY::mapRedrawServices() = DISPLAY::MapRedrawServices{};
        REQUESTS.menuEvent = false;
        // Every block begins with its frame element.
        add(5, 1, -1e38f, 1, 0, 0, "", {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0});
    }
    void TearDown() override {
        REQUESTS.menuEvent = false;
        DISPLAY::mapRedrawServices() = DISPLAY::MapRedrawServices{};
        PageFixture::TearDown();
    }
    void add(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind, const std::string& text,
             std::vector<double> x, std::vector<double> y) {
        int32_t status = 0;
        ISOBLKWT(xs_, ys_, position_, {np, pen, value, colour, type, kind, std::string(text)}, x, y, cap(),
                 status);
        ASSERT_EQ(status, 0);
    }
    void addLayer(const std::string& name) {
        int32_t status = 0;
        std::vector<double> none(1, 0.0);
        ISOBLKWT(xs_, ys_, position_, {0, 0, 0.0f, 0, 0, -1, std::string(name)}, none, none, cap(), status);
        ASSERT_EQ(status, 0);
    }
    int32_t cap() const { return static_cast<int32_t>(xs_.size()); }

    // ISOSHUD (second title not blank: with the second axis) or ISOSHUE.
    void drawD(const std::string& name, int32_t& status, std::string_view zTitle = "Q in m3/s",
               double width = kX) {
        DISPLAY::Window frame{0, width, 0, kY};
        xmin_ = 0, xmax_ = 100, xstep_ = 20, ymin_ = 0, ymax_ = 50, ystep_ = 10, zmin_ = 0, zmax_ = 10, zstep_ = 2;
        const std::string f = file(name);
        DISPLAY::DiagramAxes a = axes("x in m", zTitle);
        DISPLAY::ISOSHUD(arrays(f), frame, a, status);
        keep(a);
    }
    // The fixture's arrays and axes as the redraws take them; keep() takes
    // the limits and steps the page opener wrote back.
    DISPLAY::GraphicArrays arrays(std::string_view name) {
        return DISPLAY::GraphicArrays{name, xs_, ys_, cap(), labelX_, labelY_, 4000, x_, y_, 2000, {}, {}, 0};
    }
    DISPLAY::DiagramAxes axes(std::string_view xTitle, std::string_view zTitle = {}) const {
        return DISPLAY::DiagramAxes{xmin_, xmax_, xstep_, ymin_, ymax_, ystep_, zmin_, zmax_, zstep_,
                                    xTitle, "h in m", zTitle};
    }
    void keep(const DISPLAY::DiagramAxes& a) {
        xmin_ = a.xmin, xmax_ = a.xmax, xstep_ = a.xstep, ymin_ = a.ymin, ymax_ = a.ymax, ystep_ = a.ystep;
        zmin_ = a.zmin, zmax_ = a.zmax, zstep_ = a.zstep;
    }
    void drawE(const std::string& name, int32_t& status, std::string_view xTitle = "x in m") {
        DISPLAY::Window frame{0, kX, 0, kY};
        xmin_ = 0, xmax_ = 100, xstep_ = 20, ymin_ = 0, ymax_ = 50, ystep_ = 10;
        const std::string f = file(name);
        DISPLAY::DiagramAxes a = axes(xTitle);
        DISPLAY::ISOSHUE(arrays(f), frame, a, status);
        keep(a);
    }
    // An object file whose points are page units: a first drawing finds
    // the page window, to which the object file is then placed.
    template <typename Draw>
    std::vector<LineElement> onObject(const std::string& name, Draw draw) {
        DRAW.device = kDeviceObject;
        DRAW.labelLetterSize = 300.0f;
        DRAW.object.x0 = 0, DRAW.object.x1 = 1, DRAW.object.y0 = 0, DRAW.object.y1 = 1;
        int32_t status = -1;
        draw("probe.tlv", status);
        EXPECT_EQ(status, 0);
        GRASTP();
        identityPlacement();
        status = -1;
        draw(name + ".tlv", status);
        EXPECT_EQ(status, 0);
        GRASTP();
        DRAW.device = kDeviceScreen;
        return objectElements(file(name + ".tlo"));
    }
    std::vector<LineElement> objectD(const std::string& name, std::string_view zTitle = "Q in m3/s") {
        return onObject(name, [&](const std::string& n, int32_t& s) { drawD(n, s, zTitle); });
    }
    std::vector<LineElement> objectE(const std::string& name, std::string_view xTitle = "x in m") {
        return onObject(name, [&](const std::string& n, int32_t& s) { drawE(n, s, xTitle); });
    }

    static bool hasPoints(const std::vector<LineElement>& elements, const std::vector<double>& x,
                          const std::vector<double>& y, double tol = 1.0) {
        for (const auto& e : elements) {
            if (e.x.size() != x.size()) continue;
            bool same = true;
            for (size_t k = 0; k < x.size() && same; ++k)
                same = std::abs(e.x[k] - x[k]) < tol && std::abs(e.y[k] - y[k]) < tol;
            if (same) return true;
        }
        return false;
    }
    static int32_t ofColour(const std::vector<LineElement>& elements, int32_t colour, int32_t kind) {
        int32_t n = 0;
        for (const auto& e : elements) n += e.colour == colour && e.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<double> xs_, ys_, labelX_, labelY_, x_, y_;
    int32_t position_ = 0;
    float xmin_ = 0, xmax_ = 0, xstep_ = 0, ymin_ = 0, ymax_ = 0, ystep_ = 0, zmin_ = 0, zmax_ = 0, zstep_ = 0;
};

// ISOSHUD: a curve in front of the first axis layer belongs to the y axis
// (whatever the previous drawing left selected), ESC z elements to the
// second axis, ESC y elements to the y axis again. The frame element at the
// head of the block is not drawn; the frame of the plan window is.
TEST_F(DiagramRedraw, CurvesOnBothAxesAtTheirPagePositions) {
    add(3, 1, -1e38f, 3, 1, 0, "", {10, 50, 90}, {5, 25, 45});
    addLayer(layer('z'));
    add(2, 1, -1e38f, 4, 1, 0, "", {20, 80}, {2, 8});
    addLayer(layer('y'));
    add(2, 1, -1e38f, 5, 1, 0, "", {30, 70}, {10, 40});
    addLayer(layer('z'));
    add(2, 1, -1e38f, 6, 1, 0, "", {40, 60}, {1, 9});
    PAGE.currentValueAxis = 2;
    const auto elements = objectD("both");
    EXPECT_TRUE(hasPoints(elements, {px(10), px(50), px(90)}, {py(5), py(25), py(45)}));
    EXPECT_TRUE(hasPoints(elements, {px(20), px(80)}, {pz(2), pz(8)}));
    EXPECT_TRUE(hasPoints(elements, {px(30), px(70)}, {py(10), py(40)}));
    EXPECT_TRUE(hasPoints(elements, {px(40), px(60)}, {pz(1), pz(9)}));
    // The head frame (colour 1 with its points in axis values) is not drawn
    // as it stands; the frame of the plan window is.
    EXPECT_FALSE(hasPoints(elements, {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0}, 1e-3));
    EXPECT_TRUE(hasPoints(elements, {0, kX, kX, 0, 0}, {0, 0, kY, kY, 0}, 1e-3));
    // The selector ends on the last axis layer; the steps given stay.
    EXPECT_EQ(PAGE.currentValueAxis, 2);
    EXPECT_EQ(xstep_, 20.0f);
    EXPECT_EQ(zstep_, 2.0f);
    EXPECT_GT(DISPLAY::VIEW.lastRedrawSlots, 0);
}

// ISOSHUE maps every element of the graphic block with the y axis, axis
// layers or not.
TEST_F(DiagramRedraw, OneAxisDiagramIgnoresAxisLayers) {
    addLayer(layer('z'));
    add(2, 1, -1e38f, 4, 1, 0, "", {20, 80}, {2, 8});
    const auto elements = objectE("one");
    EXPECT_TRUE(hasPoints(elements, {px(20), px(80)}, {py(2), py(8)}));
    EXPECT_EQ(PAGE.currentValueAxis, 1);
}

// ISOSHUE: two title lines of the title layer, the third and a title
// element that is no text not drawn; nine legend entries in two columns,
// the fifth heading the second column, the ninth on the frame's top edge.
TEST_F(DiagramRedraw, TitleAndLegendLayersOfTheOneAxisDiagram) {
    addLayer(layer('t'));
    add(2, 1, -1e38f, 1, 1, 0, "not a text", {0, 1}, {0, 1});
    for (int k = 1; k <= 3; ++k) add(2, 8, 1.0f, 1, 0, 3, "title" + std::to_string(k), {0, 1}, {0, 1});
    addLayer(layer('r'));
    for (int k = 1; k <= 9; ++k) add(2, 1, -1e38f, 3, 1, 0, "entry" + std::to_string(k), {0, 1}, {0, 1});
    addLayer(std::string(1, ' '));
    add(2, 1, -1e38f, 7, 1, 0, "", {10, 90}, {25, 25});
    const auto elements = objectE("legend");
    EXPECT_EQ(DISPLAY::DIAGRAMREDRAW.titleLines, 2);
    EXPECT_EQ(DISPLAY::DIAGRAMREDRAW.legendEntries, 9);
    const TLV::WorldWindow p = DRAW.plan;
    const double m = DRAW.frameMargin, standard = DRAW.labelLetterSize;
    // The legend's text height is 0.75 of the page text height.
    const double tw = 0.75 * DRAW.charWidth;
    const auto row = [&](int r) { return p.ymax + (1.0 - r / 5.0) * 2.0 * m; };
    EXPECT_TRUE(hasPoints(elements, {p.xmax - 33 * tw, p.xmax - 25 * tw, p.xmax - 17 * tw}, {row(1), row(1), row(1)}));
    EXPECT_TRUE(hasPoints(elements, {p.xmax - 33 * tw, p.xmax - 25 * tw, p.xmax - 17 * tw}, {row(4), row(4), row(4)}));
    EXPECT_TRUE(hasPoints(elements, {p.xmax - 69 * tw, p.xmax - 61 * tw, p.xmax - 53 * tw}, {row(1), row(1), row(1)}));
    EXPECT_TRUE(hasPoints(elements, {p.xmax - 69 * tw, p.xmax - 61 * tw, p.xmax - 53 * tw}, {p.ymax, p.ymax, p.ymax}));
    // Legend samples are not drawn in the diagram itself.
    EXPECT_FALSE(hasPoints(elements, {px(0), px(1)}, {py(0), py(1)}));
    // On the object file the first title line stands 3.3 page text heights
    // above the frame at x = xmin - 3 margins + a character width, the
    // second 1.8 heights above it; nothing at the height of a third.
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const double tx = p.xmin - 3.0 * m + w;
    EXPECT_FALSE(strokesIn(elements, textBox(tx, p.ymax + 3.3 * standard, 8, 6, h, w), 0.2 * h).empty());
    EXPECT_FALSE(strokesIn(elements, textBox(tx, p.ymax + 1.8 * standard, 8, 6, h, w), 0.2 * h).empty());
    // The diagram's own line.
    EXPECT_TRUE(hasPoints(elements, {px(10), px(90)}, {py(25), py(25)}));
}

// ISOSHUE: with a blank x title the text of a bar standing on y 0 is
// written under the frame; with an x title it stays inside the bar.
TEST_F(DiagramRedraw, BarLabelsUnderTheFrameOnlyWithoutXTitle) {
    // Away from the grid lines (x every 20, y every 10), which would cross
    // the text boxes.
    add(5, 0, -1e38f, 4, 0, 1, "Jan", {32, 52, 52, 32, 32}, {0, 0, 45, 45, 0});
    struct Case {
        const char* name;
        const char* xTitle;
        bool under;
    };
    for (const Case c : {Case{"bars", "", true}, Case{"titled", "month", false}}) {
        const auto elements = objectE(c.name, c.xTitle);
        const TLV::WorldWindow p = DRAW.plan;
        const double ch = DRAW.charHeight, cw = DRAW.charWidth;
        const Box under = textBox(px(42), p.ymin - 0.9 * DRAW.labelLetterSize, 1, 3, ch, cw);
        const Box inside = textBox(px(42), py(22.5), 1, 3, ch, cw);
        EXPECT_EQ(!strokesIn(elements, under, 0.2 * ch).empty(), c.under) << c.name;
        EXPECT_EQ(!strokesIn(elements, inside, 0.2 * ch).empty(), !c.under) << c.name;
        EXPECT_EQ(ofColour(elements, 4, 1), 1) << c.name;
    }
}

// Colours: an invisible frame line (five points, colour 0, line type 0,
// no value) is not drawn by ISOSHUD whatever its width, and by ISOSHUE
// only when it is a frame element; a colour above the highest number is
// drawn in colour 1; an area of colour 0 in the background colour.
TEST_F(DiagramRedraw, ColourRulesOfBothRedraws) {
    add(5, 3, -1e38f, 0, 0, 0, "", {10, 20, 20, 10, 10}, {10, 10, 20, 20, 10});
    add(2, 1, -1e38f, 300, 1, 0, "", {60, 70}, {5, 5});
    add(4, 0, -1e38f, 0, 0, 1, "", {60, 70, 70, 60}, {30, 30, 40, 40});
    const std::vector<double> ix{px(10), px(20), px(20), px(10), px(10)}, iy{py(10), py(10), py(20), py(20), py(10)};
    const auto d = objectD("colours");
    EXPECT_FALSE(hasPoints(d, ix, iy));
    EXPECT_TRUE(hasPoints(d, {px(60), px(70)}, {py(5), py(5)}));
    const auto e = objectE("colourse");
    EXPECT_TRUE(hasPoints(e, ix, iy));
    for (const auto* elements : {&d, &e}) {
        bool over = false, area = false;
        for (const auto& el : *elements) {
            over |= el.colour == 300;
            area |= el.kind == 1 && el.colour == DRAW.background && !el.x.empty() && std::abs(el.x[0] - px(60)) < 1.0;
        }
        EXPECT_FALSE(over);
        EXPECT_TRUE(area);
    }
}

// Value labels: a blank text with the value 3 writes only the lower line
// (+3.0) on one background box; a second label 2 character widths to the
// right and 1 character height higher is not drawn; a point on the window
// edge is not drawn at all.
TEST_F(DiagramRedraw, ValueLabelsKeepTheirDistance) {
    add(1, 0, 3.0f, 5, -1, 2, "", {50}, {25});
    // Character size on the object file: page text height 300, width 6/7 of it.
    const double h = 300.0, w = h * 6.0 / 7.0;
    add(1, 0, 4.0f, 5, -1, 2, "", {50 + 2 * w / 450.0}, {25 + h / 600.0});
    add(1, 0, 5.0f, 5, -1, 2, "", {0}, {25});  // on the left edge
    const auto elements = objectD("values");
    int32_t boxes = 0;
    for (const auto& e : elements) boxes += e.kind == 1 && e.colour == DRAW.background ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    // The lower line (+3.0, four characters) under the point.
    const double ch = DRAW.charHeight, cw = DRAW.charWidth;
    EXPECT_FALSE(strokesIn(elements, textBox(px(50), py(25) - 0.75 * ch, 1, 4, ch, cw), 0.2 * ch).empty());
    EXPECT_TRUE(strokesIn(elements, textBox(px(50), py(25) + 0.75 * ch, 1, 4, ch, cw), 0.0).empty());
    EXPECT_TRUE(strokesIn(elements, textBox(0.0, py(25) - 0.75 * ch, 1, 4, ch, cw), 0.0).empty());
}

// The label density: labelled single points on the window edge and outside
// are not counted; too many for the window switch the labels off.
TEST_F(DiagramRedraw, LabelledPointsCountedInsideAndSwitchedOffWhenDense) {
    add(1, 0, 1.0f, 3, 4, 2, "", {50}, {25});
    add(1, 0, 1.0f, 3, 4, 2, "", {0}, {25});        // on the edge
    add(1, 0, 1.0f, 3, 4, 2, "", {150}, {25});      // outside
    add(1, 0, -1e38f, 3, 4, 2, "", {60}, {25});     // neither text nor value
    add(1, 0, 1.0f, 3, -1, 2, "", {70}, {25});      // a value label
    objectD("sparse");
    EXPECT_TRUE(DISPLAY::DIAGRAMREDRAW.labelledPoints);
    EXPECT_EQ(DISPLAY::DIAGRAMREDRAW.labelCount, 1);
    // 100 labelled points in a window 25 page text heights wide:
    // 3 h sqrt(100) reaches the width.
    for (int k = 0; k < 100; ++k) add(1, 0, static_cast<float>(k), 3, 4, 2, "", {1.0 + 0.9 * k}, {30});
    DRAW.device = kDeviceObject;
    DRAW.labelLetterSize = 300.0f;
    int32_t status = -1;
    drawD("dense.tlv", status, "Q", 25.0 * 300.0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DISPLAY::DIAGRAMREDRAW.labelCount, -1);
}

// The label block that the label placement builds is drawn after the
// block: its lines of colour 1 and above and its texts, not its areas; a
// failing placement ends the redraw with its status.
TEST_F(DiagramRedraw, LabelBlockFromTheLabelPlacement) {
    add(1, 0, 1.0f, 3, 4, 2, "W1", {50}, {25});
    static int32_t calls = 0;
    calls = 0;
    DISPLAY::mapRedrawServices().labelPlacement = [](DISPLAY::LabelPlacement& call, int32_t& status) {
        ++calls;
        EXPECT_TRUE(FIXEDTEXT::isBlank(call.listName));
        const std::span<double> lx = call.labelX, ly = call.labelY;
        const int32_t capacity = call.labelCapacity;
        int32_t at = 0;
        const std::vector<double> ax{50, 55}, ay{25, 30};
        ISOBLKWT(lx, ly, at, {2, 1, -1e38f, 6, 1, 0, ""}, ax, ay, capacity, status);
        const std::vector<double> bx{55, 65}, by{30, 30};
        ISOBLKWT(lx, ly, at, {2, 8, 1.0f, 6, 0, 3, "W1"}, bx, by, capacity, status);
        const std::vector<double> cx{60, 70, 70, 60}, cy{5, 5, 10, 10};
        ISOBLKWT(lx, ly, at, {4, 0, -1e38f, 6, 0, 1, ""}, cx, cy, capacity, status);
        const std::vector<double> dx{10, 20}, dy{40, 40};
        ISOBLKWT(lx, ly, at, {2, 1, -1e38f, 0, 1, 0, ""}, dx, dy, capacity, status);
        call.slots = at;
    };
    const auto elements = objectD("labels");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(hasPoints(elements, {px(50), px(55)}, {py(25), py(30)}));
    EXPECT_FALSE(hasPoints(elements, {px(10), px(20)}, {py(40), py(40)}));
    EXPECT_EQ(ofColour(elements, 6, 1), 0);
    EXPECT_GT(DISPLAY::DIAGRAMREDRAW.labelSlots, 0);

    DISPLAY::mapRedrawServices().labelPlacement = [](DISPLAY::LabelPlacement&, int32_t& status) { status = 3; };
    DRAW.device = kDeviceObject;
    int32_t status = 0;
    drawD("failed.tlv", status);
    GRASTP();
    DRAW.device = kDeviceScreen;
    EXPECT_EQ(status, 3);
    EXPECT_EQ(tracebackNames().back(), "isoshud");
}

// A menu request during the main walk: status 0, nothing more drawn, no
// frame over the drawing (the page's own frame stays) and no grid lines
// over it.
TEST_F(DiagramRedraw, MenuRequestStopsBeforeTheFrame) {
    add(3, 1, -1e38f, 3, 1, 0, "", {10, 50, 90}, {5, 25, 45});
    const auto frames = [](const std::vector<LineElement>& elements) {
        int32_t n = 0;
        for (const auto& e : elements) n += e.kind == 0 && e.x == std::vector<double>{0, kX, kX, 0, 0} &&
                                                    e.y == std::vector<double>{0, 0, kY, kY, 0};
        return n;
    };
    // Colour 9: the page's ticks and the redraw's grid lines.
    const auto grid = [](const std::vector<LineElement>& elements) {
        int32_t n = 0;
        for (const auto& e : elements) n += e.colour == 9 ? 1 : 0;
        return n;
    };
    const auto whole = objectD("whole");
    REQUESTS.menuEvent = true;
    const auto stopped = objectD("stop");
    EXPECT_TRUE(REQUESTS.menuEvent.load());
    REQUESTS.menuEvent = false;
    EXPECT_TRUE(hasPoints(whole, {px(10), px(50), px(90)}, {py(5), py(25), py(45)}));
    EXPECT_FALSE(hasPoints(stopped, {px(10), px(50), px(90)}, {py(5), py(25), py(45)}));
    EXPECT_EQ(frames(stopped), frames(whole) - 1);
    EXPECT_LT(grid(stopped), grid(whole));
}

// A second frame later in the block (the frame of a joined layer file) is
// passed over; an "*file: ....edt" comment line then marks the edit layer.
TEST_F(DiagramRedraw, JoinedFrameIsPassedOverAndMarksTheEditLayer) {
    LINEFILES.comment[0] = FIXEDTEXT::fit("*file: iso.edt", 72);
    LINEFILES.comments = 1;
    add(5, 1, -1e38f, 1, 0, 0, "", {20, 40, 40, 20, 20}, {10, 10, 30, 30, 10});
    add(2, 1, -1e38f, 3, 1, 0, "", {10, 90}, {25, 25});
    BLOCK.editLayer = false;
    const auto elements = objectD("joined");
    EXPECT_TRUE(BLOCK.editLayer);
    EXPECT_FALSE(hasPoints(elements, {px(20), px(40), px(40), px(20), px(20)}, {py(10), py(10), py(30), py(30), py(10)}));
    EXPECT_TRUE(hasPoints(elements, {px(10), px(90)}, {py(25), py(25)}));
}

// A page that cannot be opened ends either redraw with its status and the
// redraw's name on the traceback.
TEST_F(DiagramRedraw, PageThatDoesNotOpenIsReported) {
    for (const bool second : {true, false}) {
        DRAW.device = kDeviceEps;
        int32_t status = 0;
        if (second)
            drawD("missing/folder/d.tlv", status);
        else
            drawE("missing/folder/e.tlv", status);
        DRAW.device = kDeviceScreen;
        EXPECT_GT(status, 0);
        EXPECT_EQ(tracebackNames().back(), second ? "isoshud" : "isoshue");
    }
}

// On the screen: a curve of colour 12 at its hand-computed pixels, the
// second axis curve in colour 13.
TEST_F(DiagramRedraw, DiagramOnTheScreenRaster) {
    add(2, 3, -1e38f, 12, 1, 0, "", {0, 100}, {20, 20});
    addLayer(layer('z'));
    add(2, 3, -1e38f, 13, 1, 0, "", {0, 100}, {8, 8});
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    drawD("screen.tlv", status);
    ASSERT_EQ(status, 0);
    const auto r = raster();
    savePicture("display", "diagram.png");
    const auto near = [&](double x, double y, int32_t c) {
        int32_t ax = 0, ay = 0, hits = 0;
        pixelOf(x, y, ax, ay);
        for (int32_t d = -2; d <= 2; ++d) hits += r.inside(ax, ay + d) && r.at(ax, ay + d) == colour(c) ? 1 : 0;
        return hits;
    };
    EXPECT_GT(near(px(50), py(20), 12), 0);
    EXPECT_GT(near(px(50), pz(8), 13), 0);
    EXPECT_EQ(near(px(50), py(8), 13), 0);
}

// EPS read by Ghostscript: at the page scale 1:100000 two vertical lines
// at x 10 and 30 of the axis 0..100 over 45000 units stand 9000 units =
// 90 mm apart on paper, 450 dots at 127 dots an inch, and the first 45 mm
// (225 dots) right of the frame's left edge.
TEST_F(DiagramRedraw, DiagramAsEpsReadByGhostscript) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript not installed";
    add(2, 3, -1e38f, 1, 1, 0, "", {10, 10}, {0, 50});
    add(2, 3, -1e38f, 1, 1, 0, "", {30, 30}, {0, 50});
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    drawE("bars.tlv", status);  // the screen page sets the page scale that plot files use
    ASSERT_EQ(status, 0);
    DRAW.device = kDeviceEps;
    xmin_ = 0, xmax_ = 100, xstep_ = 50;
    DISPLAY::Window frame{0, kX, 0, kY};
    const std::string f = file("bars.tlv");
    DISPLAY::DiagramAxes a = axes("x in m");
    DISPLAY::ISOSHUE(arrays(f), frame, a, status);
    keep(a);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DRAW.plotScale, 100000);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const std::string picture = file("bars.ppm");
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop", "-r127",
                                "-sOutputFile=" + picture, file("bars.eps")},
                               file("gs.txt"));
    ASSERT_EQ(rc, 0) << readText(file("gs.txt"));
    RgbPicture p;
    ASSERT_TRUE(p.read(picture));
    // Columns inked over most of a band of rows in the middle of the frame.
    const int top = p.height * 2 / 5, bottom = p.height * 3 / 5;
    std::vector<int> columns;
    for (int c = 0; c < p.width; ++c) {
        int inked = 0;
        for (int row = top; row < bottom; ++row) {
            int r = 0, g = 0, b = 0;
            p.at(c, row, r, g, b);
            inked += r < 200 && g < 200 && b < 200 ? 1 : 0;
        }
        if (inked > (bottom - top) * 9 / 10 && (columns.empty() || c - columns.back() > 5)) columns.push_back(c);
    }
    bool found = false;
    for (size_t a = 0; a < columns.size() && !found; ++a)
        for (size_t b = a + 1; b < columns.size() && !found; ++b)
            for (size_t c = b + 1; c < columns.size() && !found; ++c)
                found = std::abs(columns[b] - columns[a] - 225) <= 4 && std::abs(columns[c] - columns[b] - 450) <= 4;
    EXPECT_TRUE(found) << ::testing::PrintToString(columns);
}

// On DXF the redraw draws neither the frame of the plan window nor the
// grid lines: the file holds the page's own frame once, and the curve at
// its page positions, read by GDAL.
TEST_F(DiagramRedraw, DxfWithoutTheRedrawsFrameReadByGdal) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL's ogrinfo not installed";
    add(3, 1, -1e38f, 3, 1, 0, "", {10, 50, 90}, {5, 25, 45});
    DRAW.device = kDeviceDxf;
    int32_t status = -1;
    PLOTDEV::GRDLAYER(false, withoutLayer(), status);
    ASSERT_EQ(status, 0);
    drawD("plan.tlv", status);
    ASSERT_EQ(status, 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    std::string dxf;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(file("plan.tlv")).parent_path()))
        if (f.path().extension() == ".dxf") dxf = f.path().string();
    ASSERT_FALSE(dxf.empty());
    const std::string listing = file("plan.ogr.txt");
    ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", dxf}, listing), 0) << readText(listing);
    const std::string t = readText(listing);
    const auto count = [&t](const std::string& what) {
        int32_t n = 0;
        for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("LINESTRING Z (4500 3000 0,22500 15000 0,40500 27000 0)"), 1);
    EXPECT_EQ(count("LINESTRING Z (0 0 0,45000 0 0,45000 30000 0,0 30000 0,0 0 0)"), 1);
}

}  // namespace
