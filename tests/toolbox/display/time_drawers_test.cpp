// The drawers of time graphs and time plots, headless: on the object file
// (read back, points checked against the page transforms computed by hand
// from the axis ranges), on the screen raster, and as EPS rendered by
// Ghostscript. Layers (legend, title, axis, bar), the density rule of the
// point labels, a menu request during the drawing and the refusal of a
// page that does not open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isoshug.h"
#include "tests/support/picture_check.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagefurniture.h"
#include "tests/support/plot_readers.h"
#include "tests/support/value_labels.h"
#include "toolbox/util/tlv_dates.h"

namespace {

using namespace TLV;
using COMPOSE::PAGE;

constexpr double kX = 45000.0, kY = 30000.0;
constexpr double kDay = 86400.0;

std::string layer(char c) { return std::string("\x1b") + c; }

double absolute(const std::string& date) {
    std::string text = date;
    double t = 0.0;
    GEODAD(text, t, 1);
    return t;
}

class TimeDrawers : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        xs_.assign(4000, 0.0);
        ys_.assign(4000, 0.0);
        xs2_.assign(4000, 0.0);
        ys2_.assign(4000, 0.0);
        bx_.assign(1000, 0.0);
        by_.assign(1000, 0.0);
        DISPLAY::resetTimeDraw();
        REQUESTS.menuEvent = false;
        origin_ = absolute("01.01.2000");
    }
    void TearDown() override {
        REQUESTS.menuEvent = false;
        PageFixture::TearDown();
    }
    void add(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind, const std::string& text,
             std::vector<double> x, std::vector<double> y) {
        int32_t status = 0;
        ISOBLKWT(xs_, ys_, position_, {np, pen, value, colour, type, kind, std::string(text)}, x, y,
                 static_cast<int32_t>(xs_.size()), status);
        ASSERT_EQ(status, 0);
    }
    void addLayer(const std::string& name) {
        int32_t status = 0;
        std::vector<double> none(1, 0.0);
        ISOBLKWT(xs_, ys_, position_, {0, 0, 0.0f, 0, 0, -1, std::string(name)}, none, none,
                 static_cast<int32_t>(xs_.size()), status);
        ASSERT_EQ(status, 0);
    }
    // Time graph over 10 days from 01.01.2000, left axis 100..110, right 0..50.
    void drawGraph(int32_t& status, std::string_view second = "Q in m3/s", double width = kX) {
        DISPLAY::ISOSHUG(arrays(), DISPLAY::Window{0, width, 0, kY},
                         DISPLAY::TimeAxes{origin_, 0.0f, 10.0f * kDay, 100.0f, 110.0f, 2.0f, 0.0f, 50.0f, 10.0f, "k",
                                           "h in m NN", second},
                         status);
    }
    void drawPlot(int32_t& status) {
        DISPLAY::ISOSHUP(arrays(), DISPLAY::Window{0, kX, 0, kY},
                         DISPLAY::TimeAxes{origin_, 0.0f, 10.0f * kDay, 100.0f, 110.0f, 2.0f, 0.0f, 0.0f, 0.0f, "k",
                                           "h in m NN", {}},
                         status);
    }
    DISPLAY::GraphicArrays arrays() {
        return DISPLAY::GraphicArrays{"Well 7", xs_, ys_, cap(), xs2_, ys2_, cap(), bx_, by_, 1000, {}, {}, 0};
    }
    int32_t cap() const { return static_cast<int32_t>(xs_.size()); }
    void toObject(const std::string& name) {
        setGraphicFileName(file(name));
        DRAW.device = kDeviceObject;
        DRAW.labelLetterSize = 300.0f;
        const double t = 900.0;
        DRAW.object.x0 = -t, DRAW.object.x1 = kX + t, DRAW.object.y0 = -t, DRAW.object.y1 = kY + t;
    }
    // Page x of a time in days and page y of a left or right axis value, by
    // hand: the frame spans the page rectangle.
    static double px(double days) { return kX * days / 10.0; }
    static double pyLeft(double v) { return kY * (v - 100.0) / 10.0; }
    static double pyRight(double v) { return kY * v / 50.0; }

    static bool hasPoints(const std::vector<LineElement>& elements, const std::vector<double>& x,
                          const std::vector<double>& y, double tol) {
        for (const auto& e : elements) {
            if (e.x.size() != x.size()) continue;
            bool same = true;
            for (size_t k = 0; k < x.size() && same; ++k)
                same = std::abs(e.x[k] - x[k]) < tol && std::abs(e.y[k] - y[k]) < tol;
            if (same) return true;
        }
        return false;
    }
    static int32_t frames(const std::vector<LineElement>& elements) {
        return hasPoints(elements, {0, kX, kX, 0, 0}, {0, 0, kY, kY, 0}, 1e-3) ? 1 : 0;
    }
    static int32_t textsNamed(const std::vector<LineElement>& elements, const std::string& text) {
        int32_t n = 0;
        for (const auto& e : elements)
            if (e.text.find(text) != std::string::npos) ++n;
        return n;
    }

    std::vector<double> xs_, ys_, xs2_, ys2_, bx_, by_;
    int32_t position_ = 0;
    double origin_ = 0.0;
};

TEST_F(TimeDrawers, CurvesOnBothAxesAtTheirPagePositions) {
    toObject("graph.tlo");
    add(3, 1, -1e38f, 3, 1, 0, "", {0.0, 5 * kDay, 10 * kDay}, {101.0, 105.0, 109.0});
    addLayer(layer('z'));
    add(2, 1, -1e38f, 4, 1, 0, "", {2 * kDay, 8 * kDay}, {10.0, 40.0});
    addLayer(layer('y'));
    add(2, 1, -1e38f, 5, 2, 0, "", {1 * kDay, 9 * kDay}, {102.0, 108.0});
    int32_t status = -1;
    PAGE.currentValueAxis = 1;
    drawGraph(status);
    ASSERT_EQ(status, 0);
    GRASTP();
    const auto elements = objectElements(file("graph.tlo"));
    EXPECT_TRUE(hasPoints(elements, {px(0), px(5), px(10)}, {pyLeft(101), pyLeft(105), pyLeft(109)}, 1.0));
    EXPECT_TRUE(hasPoints(elements, {px(2), px(8)}, {pyRight(10), pyRight(40)}, 1.0));
    EXPECT_GE(frames(elements), 1);
    // The dashed third element on the left axis again: its dashes lie on the
    // line from (1 day, 102) to (9 days, 108).
    bool dashes = false;
    for (const auto& e : elements) {
        if (e.colour != 5 || e.x.size() != 2) continue;
        const double t = (e.x[0] - px(1)) / (px(9) - px(1));
        dashes = dashes || (t >= -1e-6 && t <= 1.0 && std::abs(e.y[0] - (pyLeft(102) + t * (pyLeft(108) - pyLeft(102)))) < 2.0);
    }
    EXPECT_TRUE(dashes);
    EXPECT_EQ(PAGE.currentValueAxis, 1);
}

TEST_F(TimeDrawers, EveryDrawingStartsOnTheFirstAxis) {
    // Elements before the first axis layer belong to the first axis, even
    // when the previous drawing ended with the second axis selected.
    toObject("carry.tlo");
    add(2, 1, -1e38f, 3, 1, 0, "", {2 * kDay, 8 * kDay}, {102.0, 108.0});
    addLayer(layer('z'));
    add(2, 1, -1e38f, 4, 1, 0, "", {2 * kDay, 8 * kDay}, {20.0, 30.0});
    int32_t status = -1;
    PAGE.currentValueAxis = 2;
    drawGraph(status);
    ASSERT_EQ(status, 0);
    GRASTP();
    const auto elements = objectElements(file("carry.tlo"));
    EXPECT_TRUE(hasPoints(elements, {px(2), px(8)}, {pyLeft(102), pyLeft(108)}, 1.0));
    EXPECT_TRUE(hasPoints(elements, {px(2), px(8)}, {pyRight(20), pyRight(30)}, 1.0));
    EXPECT_EQ(PAGE.currentValueAxis, 2);  // the last axis layer met
}

TEST_F(TimeDrawers, LegendAndTitleLayersOfTheTimeGraph) {
    // Four legend entries and two title lines are drawn; a fifth entry, a
    // third title line and a title-layer element that is no text add
    // nothing to the picture.
    const auto picture = [&](const std::string& name, int32_t entries, int32_t titles, bool other) {
        xs_.assign(4000, 0.0);
        ys_.assign(4000, 0.0);
        position_ = 0;
        toObject(name);
        addLayer(layer('r'));
        for (int k = 1; k <= entries; ++k) add(2, 1, -1e38f, 3, 1, 0, "entry" + std::to_string(k), {0, 1}, {0, 1});
        addLayer(layer('t'));
        if (other) add(2, 1, -1e38f, 1, 1, 0, "notatext", {0, 1}, {0, 1});
        for (int k = 1; k <= titles; ++k) add(2, 8, 1.0f, 1, 0, 3, "title" + std::to_string(k), {0, 1}, {0, 1});
        int32_t status = -1;
        drawGraph(status);
        EXPECT_EQ(status, 0);
        GRASTP();
        return objectElements(file(name));
    };
    const auto full = picture("full.tlo", 4, 2, false);
    const double m = DRAW.frameMargin, cw = DRAW.charWidth, h = DRAW.charHeight;
    EXPECT_EQ(picture("more.tlo", 5, 3, true).size(), full.size());
    EXPECT_LT(picture("less.tlo", 3, 1, false).size(), full.size());
    // The samples of entries 1 and 4: three-point lines at the entries' rows,
    // and each entry's text left-aligned 15 character widths from the right
    // (widths of the legend's text height, 0.75 of the standard).
    const double lw = 0.75 * cw;
    for (int r : {1, 4}) {
        const double y = kY + 2.1 * m * (1.0 - r / 5.0);
        EXPECT_TRUE(hasPoints(full, {kX - 33 * lw, kX - 25 * lw, kX - 17 * lw}, {y, y, y}, 1.0)) << r;
        EXPECT_FALSE(strokesIn(full, textBox(kX - 15 * lw, y, 9, 6, 0.75 * h, lw), 0.2 * h).empty()) << r;
    }
    // The first title line on the object file: at x = xmin - m + cw,
    // 3 standard heights above the plot window.
    const double standard = DRAW.labelLetterSize;
    EXPECT_FALSE(strokesIn(full, textBox(-m + cw, kY + 3 * standard, 8, 6, h, cw), 0.2 * h).empty());
}

TEST_F(TimeDrawers, TimePlotLegendColumnsBarsAndOneValueAxis) {
    // The time plot's page is wider than its plot window: a first drawing
    // finds the page window, to which the object file is then placed, so
    // that its points are page coordinates.
    const auto picture = [&](const std::string& name, int32_t entries) {
        xs_.assign(4000, 0.0);
        ys_.assign(4000, 0.0);
        position_ = 0;
        addLayer(layer('r'));
        for (int k = 1; k <= entries; ++k) add(2, 1, -1e38f, 3, 1, 0, "leg" + std::to_string(k), {0, 1}, {0, 1});
        addLayer(layer('l'));
        add(3, 0, -1e38f, 4, 0, 0, "barA", {0, 0, 0}, {102.0, 0.0, 106.0});
        add(3, 0, -1e38f, 4, 0, 0, "barB", {0, 0, 0}, {104.0, 0.0, 103.0});  // top below bottom: text only
        add(3, 0, -1e38f, 4, 0, 0, "", {0, 0, 0}, {200.0, 0.0, 300.0});       // above the window: nothing
        addLayer(layer('z'));
        add(2, 1, -1e38f, 6, 1, 0, "", {2 * kDay, 8 * kDay}, {101.0, 109.0});
        toObject("probe.tlo");
        int32_t status = -1;
        drawPlot(status);
        GRASTP();
        setGraphicFileName(file(name));
        DRAW.device = kDeviceObject;
        identityPlacement();
        PAGE.currentValueAxis = 2;
        drawPlot(status);
        EXPECT_EQ(status, 0);
        GRASTP();
        return objectElements(file(name));
    };
    const auto elements = picture("plot.tlo", 16);
    EXPECT_EQ(PAGE.currentValueAxis, 1);
    const TLV::WorldWindow p = DRAW.plan;
    const double m = DRAW.frameMargin, cw = DRAW.charWidth, h = DRAW.charHeight;
    EXPECT_EQ(picture("plot17.tlo", 17).size(), elements.size());
    EXPECT_LT(picture("plot15.tlo", 15).size(), elements.size());
    // Entry 5 heads the second column: its sample 36 (legend) character
    // widths left of the first column's.
    const double y1 = p.ymax + 2.0 * m * (1.0 - 1.0 / 5.0), lw = 0.75 * cw;
    EXPECT_TRUE(hasPoints(elements, {p.xmax - 33 * lw, p.xmax - 25 * lw, p.xmax - 17 * lw}, {y1, y1, y1}, 1.0));
    EXPECT_TRUE(hasPoints(elements, {p.xmax - 69 * lw, p.xmax - 61 * lw, p.xmax - 53 * lw}, {y1, y1, y1}, 1.0));
    // The ESC z element is drawn with the one value axis of the plot window.
    const auto wy = [&](double v) { return p.ymin + (p.ymax - p.ymin) * (v - 100.0) / 10.0; };
    const auto wx = [&](double d) { return p.xmin + (p.xmax - p.xmin) * d / 10.0; };
    EXPECT_TRUE(hasPoints(elements, {wx(2), wx(8)}, {wy(101), wy(109)}, 1.0));
    // One filled bar, the wide one, from 102 to 106 in the left margin.
    int32_t fills = 0;
    for (const auto& e : elements) {
        if (e.kind != 1 || e.colour != 4) continue;
        ++fills;
        const auto [lo, hi] = std::minmax_element(e.x.begin(), e.x.end());
        EXPECT_NEAR(*lo, p.xmin + cw - 3 * m, 1.0);
        EXPECT_NEAR(*hi, p.xmin + 5 * cw - 3 * m, 1.0);
        const auto [bo, to] = std::minmax_element(e.y.begin(), e.y.end());
        EXPECT_NEAR(*bo, wy(102), 1.0);
        EXPECT_NEAR(*to, wy(106), 1.0);
    }
    EXPECT_EQ(fills, 1);
    // Both bar texts, upright at their bars' centres: the narrow bar's text
    // although it is not filled.
    EXPECT_FALSE(strokesIn(elements, textBox(p.xmin + 3 * cw - 3 * m, wy(104), 1, 4, h, cw, 90), 0.2 * h).empty());
    EXPECT_FALSE(strokesIn(elements, textBox(p.xmin + 3 * cw - 3 * m, wy(103.5), 1, 4, h, cw, 90), 0.2 * h).empty());
}

TEST_F(TimeDrawers, DenseLabelledPointsBecomeSymbolTen) {
    toObject("dense.tlo");
    for (int k = 0; k < 100; ++k) add(1, 0, static_cast<float>(k), 3, 4, 2, "", {(0.5 + 0.09 * k) * kDay}, {105.0});
    add(1, 0, 1.0f, 3, 4, 2, "", {11 * kDay}, {105.0});  // outside the window: not counted
    // A plot window narrower than 30 character heights: 3 h sqrt(100) >= width.
    int32_t status = -1;
    drawGraph(status, "Q in m3/s", 25.0 * DRAW.labelLetterSize);
    ASSERT_EQ(status, 0);
    GRASTP();
    EXPECT_TRUE(DISPLAY::TIMEDRAW.labelledPoints);
    EXPECT_EQ(DISPLAY::TIMEDRAW.labelDensity, -1);
}

TEST_F(TimeDrawers, SparseLabelledPointsAreCountedInsideTheWindowOnly) {
    toObject("sparse.tlo");
    add(1, 0, 1.0f, 3, 4, 2, "", {5 * kDay}, {105.0});
    add(1, 0, 1.0f, 3, 4, 2, "", {0.0}, {105.0});        // on the border
    add(1, 0, -1e38f, 3, 4, 2, "", {6 * kDay}, {105.0});  // no text, no value
    add(1, 0, 1.0f, 3, -1, 2, "", {7 * kDay}, {105.0});   // a label box, not a labelled symbol
    int32_t status = -1;
    drawGraph(status);
    ASSERT_EQ(status, 0);
    GRASTP();
    EXPECT_EQ(DISPLAY::TIMEDRAW.labelDensity, 1);
}

// The label pass: with labelled points inside the window (V > 0) the
// placement hook fills the second block; of it the drawer draws the lines
// (not those of a colour below 1) and the texts, nothing else, on the axis
// its layers choose (the time plot only notes the axis: one value scale);
// the hook gets the plot window, 1.2 character heights and the character
// width. Without labelled points inside the window the pass does not run.
struct PlacementCall {
    double secondValue = 40.0;  // the value of the line after ESC "z"
    int32_t calls = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    float height = 0, width = 0;
};
PlacementCall& placement() {
    static PlacementCall p;
    return p;
}
void fakePlacement(DISPLAY::LabelPlacement& call, int32_t& status) {
    PlacementCall& p = placement();
    ++p.calls;
    p.xmin = call.xmin, p.xmax = call.xmax, p.ymin = call.ymin, p.ymax = call.ymax, p.height = call.pitch,
    p.width = call.charWidth;
    const std::span<double> xs2 = call.labelX, ys2 = call.labelY;
    const int32_t capacity2 = call.labelCapacity;
    int32_t& count = call.slots;
    int32_t at = 0;
    status = 0;
    auto put = [&](int32_t np, int32_t colour, int32_t kind, const std::string& text, std::vector<double> x,
                   std::vector<double> y) {
        ISOBLKWT(xs2, ys2, at, {np, 1, -1e38f, colour, kind == 3 ? 1 : 1, kind, std::string(text)}, x, y,
                 capacity2, status);
    };
    put(2, 6, 0, "", {1 * kDay, 3 * kDay}, {103.0, 103.0});
    put(2, 4, 0, "", {1 * kDay, 3 * kDay}, {105.0, 105.0});
    put(2, 0, 0, "", {2 * kDay, 4 * kDay}, {104.0, 104.0});  // colour 0: skipped
    std::vector<double> none(1, 0.0);
    ISOBLKWT(xs2, ys2, at, {0, 0, 0.0f, 0, 0, -1, std::string(layer('z'))}, none, none, capacity2, status);
    put(2, 7, 0, "", {5 * kDay, 7 * kDay}, {p.secondValue, p.secondValue});
    put(1, 8, 2, "P", {6 * kDay}, {20.0});  // a point: not drawn in this pass
    put(2, 5, 3, "L1", {1 * kDay, 4 * kDay}, {30.0, 30.0});
    count = 5;
}

TEST_F(TimeDrawers, TheLabelPassDrawsThePlacedLinesAndTextsOnTheirAxes) {
    const auto hook = DISPLAY::timeDrawServices().placeLabels;
    DISPLAY::timeDrawServices().placeLabels = fakePlacement;
    for (const bool plot : {false, true}) {
        SCOPED_TRACE(plot ? "time plot" : "time graph");
        placement() = PlacementCall{};
        // Inside the right scale of the graph (0..50), the one scale of the plot (100..110).
        placement().secondValue = plot ? 107.0 : 40.0;
        xs_.assign(4000, 0.0);
        ys_.assign(4000, 0.0);
        position_ = 0;
        toObject(plot ? "plotlabels.tlo" : "graphlabels.tlo");
        add(1, 0, 1.0f, 3, 4, 2, "", {5 * kDay}, {105.0});  // a labelled point: V = 1
        int32_t status = -1;
        if (plot) {
            drawPlot(status);
        } else {
            drawGraph(status);
        }
        ASSERT_EQ(status, 0);
        const TLV::WorldWindow window = DRAW.plan;
        const COMPOSE::AxisTransform tx = PAGE.xAxis, ty = PAGE.yAxis, tz = PAGE.zAxis;
        const float h = DRAW.labelLetterSize, cw = DRAW.charWidth;
        GRASTP();
        ASSERT_EQ(placement().calls, 1);
        EXPECT_FLOAT_EQ(placement().height, 1.2f * DRAW.charHeight);
        EXPECT_FLOAT_EQ(placement().width, DRAW.charWidth);
        EXPECT_EQ(placement().xmin, window.xmin);
        EXPECT_EQ(placement().ymax, window.ymax);
        auto X = [&](double days) { return tx.offset + tx.factor * days * kDay; };
        auto Y = [&](double v) { return ty.offset + ty.factor * v; };
        auto Z = [&](double v) { return tz.offset + tz.factor * v; };
        if (!plot) {
            // The graph's transforms are those worked by hand.
            EXPECT_NEAR(X(3), px(3), 1e-6);
            EXPECT_NEAR(Y(103), pyLeft(103), 1e-6);
            EXPECT_NEAR(Z(10), pyRight(10), 1e-6);
        }
        const auto elements = objectElements(file(plot ? "plotlabels.tlo" : "graphlabels.tlo"));
        auto lineOf = [&](int32_t colour) -> const LineElement* {
            for (const auto& e : elements)
                if (e.colour == colour && e.kind == 0 && e.x.size() == 2) return &e;
            return nullptr;
        };
        const LineElement *l103 = lineOf(6), *l105 = lineOf(4), *l10 = lineOf(7);
        ASSERT_TRUE(l103 != nullptr && l105 != nullptr && l10 != nullptr);
        // The line of colour 0 (from day 2 to 4 at 104) is skipped: nothing
        // lies where the scales through the lines at 103 and 105 put it.
        const double perDay = (l103->x[1] - l103->x[0]) / 2.0, perUnit = (l105->y[0] - l103->y[0]) / 2.0;
        const double x2 = l103->x[0] + perDay, y104 = l103->y[0] + perUnit;
        EXPECT_FALSE(hasPoints(elements, {x2, x2 + 2 * perDay}, {y104, y104}, 1e-3 * std::fabs(perDay)));
        for (const auto& e : elements) EXPECT_NE(e.colour, 8) << "a point of the second block";
        if (!plot) {
            EXPECT_TRUE(hasPoints(elements, {X(1), X(3)}, {Y(103), Y(103)}, 1.0));
            // After ESC "z": the right axis of the time graph.
            EXPECT_NEAR(l10->y[0], Z(40), 1.0);
        } else {
            // The time plot notes the axis but keeps its one value scale: the
            // line at 107 lies on the scale through the lines at 103 and 105.
            EXPECT_NEAR(l10->y[0], l103->y[0] + perUnit * (107.0 - 103.0), 1e-3 * std::fabs(perUnit) + 1e-6);
            EXPECT_EQ(PAGE.currentValueAxis, 2);
        }
        if (!plot) {
            // The text, in strokes, about the middle of its two points.
            const double cx = X(2.5), cy = Z(30);
            EXPECT_FALSE(strokesIn(elements, Box{cx - 2 * cw, cx + 2 * cw, cy - h, cy + h}, 0.2 * h).empty());
        }
    }
    // No labelled point inside the window: no label pass.
    placement() = PlacementCall{};
    xs_.assign(4000, 0.0);
    ys_.assign(4000, 0.0);
    position_ = 0;
    toObject("nolabels.tlo");
    add(2, 1, -1e38f, 3, 1, 0, "", {2 * kDay, 8 * kDay}, {102.0, 108.0});
    int32_t status = -1;
    drawGraph(status);
    ASSERT_EQ(status, 0);
    GRASTP();
    EXPECT_EQ(placement().calls, 0);
    DISPLAY::timeDrawServices().placeLabels = hook;
}

// A joined layer file: its comment lines ("*file: iso.edt") come with its
// frame, which is passed over; the edited-graphic flag is raised and the
// frame is not drawn.
TEST_F(TimeDrawers, JoinedEditLayerBehindItsFrame) {
    toObject("joined.tlo");
    add(5, 1, -1e38f, 1, 0, 0, "", {0, 10 * kDay, 10 * kDay, 0, 0}, {100, 100, 110, 110, 100});
    add(2, 1, -1e38f, 4, 1, 0, "", {1 * kDay, 9 * kDay}, {101.0, 101.0});
    LINEFILES.comment[0] = FIXEDTEXT::fit("*file: iso.edt", 72);
    LINEFILES.comments = 1;
    add(5, 1, -1e38f, 1, 0, 0, "", {2 * kDay, 4 * kDay, 4 * kDay, 2 * kDay, 2 * kDay}, {102, 102, 104, 104, 102});
    add(2, 1, -1e38f, 3, 1, 0, "", {1 * kDay, 9 * kDay}, {105.0, 105.0});
    int32_t status = -1;
    drawGraph(status);
    ASSERT_EQ(status, 0);
    GRASTP();
    EXPECT_TRUE(DISPLAY::TIMEDRAW.editedGraphic);
    const auto elements = objectElements(file("joined.tlo"));
    EXPECT_FALSE(hasPoints(elements, {px(2), px(4), px(4), px(2), px(2)},
                           {pyLeft(102), pyLeft(102), pyLeft(104), pyLeft(104), pyLeft(102)}, 1.0));
    EXPECT_TRUE(hasPoints(elements, {px(1), px(9)}, {pyLeft(105), pyLeft(105)}, 1.0));
}

TEST_F(TimeDrawers, MenuRequestStopsBeforeFrameAndGrid) {
    toObject("stop.tlo");
    add(3, 1, -1e38f, 3, 1, 0, "", {0.0, 5 * kDay, 10 * kDay}, {101.0, 105.0, 109.0});
    REQUESTS.menuEvent = true;
    int32_t status = -1;
    drawGraph(status);
    EXPECT_EQ(status, 0);
    REQUESTS.menuEvent = false;
    GRASTP();
    const auto elements = objectElements(file("stop.tlo"));
    EXPECT_FALSE(hasPoints(elements, {px(0), px(5), px(10)}, {pyLeft(101), pyLeft(105), pyLeft(109)}, 1.0));
}

TEST_F(TimeDrawers, TimeGraphOnTheScreenRaster) {
    setGraphicFileName(file("well7.tlv"));
    DRAW.device = kDeviceScreen;
    std::vector<double> x, y;
    for (int k = 0; k <= 40; ++k) x.push_back(k * 0.25 * kDay), y.push_back(105.0);
    add(41, 3, -1e38f, 12, 1, 0, "", x, y);
    int32_t status = -1;
    drawGraph(status, "");
    ASSERT_EQ(status, 0);
    const auto r = raster();
    savePicture("display", "time_graph.png");
    // The level line at 105 crosses the middle of the page in colour 12.
    int32_t px = 0, py = 0;
    pixelOf(0.5 * kX, pyLeft(105.0), px, py);
    int32_t hits = 0;
    for (int32_t dy = -2; dy <= 2; ++dy) hits += r.inside(px, py + dy) && r.at(px, py + dy) == colour(12) ? 1 : 0;
    EXPECT_GT(hits, 0);
    // Date labels under the ticks every two days: "05.01.2000" at x 18000.
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    EXPECT_GT(drawnIn(r, textBox(18000.0, -0.25 * h, 3, 10, h, w)), 20);
}

TEST_F(TimeDrawers, TimePlotAsEpsReadByGhostscript) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript not installed";
    setGraphicFileName(file("plot7.tlv"));
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    drawPlot(status);  // the screen page fixes the page scale that plot files use
    ASSERT_EQ(status, 0);
    std::vector<double> x, y;
    for (int k = 0; k <= 40; ++k) x.push_back(k * 0.25 * kDay), y.push_back(105.0);
    add(41, 3, -1e38f, 3, 1, 0, "", x, y);
    DRAW.device = kDeviceEps;
    drawPlot(status);
    ASSERT_EQ(status, 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const std::string picture = file("plot7.ppm");
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop", "-r127",
                                "-sOutputFile=" + picture, file("plot7.eps")},
                               file("gs.txt"));
    ASSERT_EQ(rc, 0) << readText(file("gs.txt"));
    RgbPicture p;
    ASSERT_TRUE(p.read(picture));
    // A row inked over most of the width near the middle: the level line.
    int32_t longest = 0;
    for (int row = p.height / 4; row < 3 * p.height / 4; ++row) {
        int32_t inked = 0;
        for (int c = 0; c < p.width; ++c) {
            int r = 0, g = 0, b = 0;
            p.at(c, row, r, g, b);
            inked += (r < 230 || g < 230 || b < 230) ? 1 : 0;
        }
        longest = std::max(longest, inked);
    }
    EXPECT_GT(longest, p.width / 2);
    // The page is a page: mostly white, its drawing inside it, the level
    // line in colour 3 (which Ghostscript renders as 0 166
    // 80) across half its width and more, which its frame alone lacks.
    const PLATFORM::Pixel green = PLATFORM::rgb(0, 166, 80);
    EXPECT_TRUE(xtest::pictureHolds(xtest::rasterOfRgb(p.width, p.height, p.data),
                                    xtest::Picture()
                                        .background(xtest::kPageWhite, static_cast<int64_t>(p.width) * p.height / 2)
                                        .colourIn(green, {0, p.height / 4, p.width - 1, 3 * p.height / 4}, p.width / 2)
                                        .drawnIn({0, p.height / 4, p.width - 1, 3 * p.height / 4}, p.width / 2)));
}

// Value labels of a time plot on the EPS and the HP-GL/2: the labels the
// window keeps, by the window's letters at the asked height (468.75 page
// units high, 6/7 of that wide: 1 / 64 of the 30000 of the page's height
// at its base text height), whatever the device's own letters (the EPS's
// 1.4 times as high). A label 3 letters (1205.36) plus 1 beside its pair
// or 2 letters (937.5) plus 1 above it is kept, 1 less is dropped; a value
// "+12.0" under its name. The EPS read back by Ghostscript, the HP-GL/2 by
// its reader: the same labels in both.
TEST_F(TimeDrawers, TheValueLabelsOfTheWindowOnEveryPlotDevice) {
    if (!onPath("gs")) GTEST_FAIL() << "Ghostscript (gs) is needed to read the EPS";
    setGraphicFileName(file("plot8.tlv"));
    DRAW.device = kDeviceScreen;
    int32_t status = -1;
    drawPlot(status);
    ASSERT_EQ(status, 0);
    const double h = DRAW.fitLetterHeight, w = DRAW.fitLetterWidth;
    EXPECT_NEAR(h, 30000.0 / 64.0, 1e-3);
    EXPECT_NEAR(w, 6.0 / 7.0 * 30000.0 / 64.0, 1e-3);
    // Page x to days and page y to the left axis's values.
    const auto day = [](double x) { return x / kX * 10.0 * kDay; };
    const auto value = [](double y) { return 100.0 + y / kY * 10.0; };
    const double x0 = px(1.0), x1 = px(6.0), ya = pyLeft(102.0), yb = pyLeft(106.0);
    add(1, 1, 12.0f, 0, -1, 2, "H1", {day(x0)}, {value(ya)});
    add(1, 1, -3.5f, 0, -1, 2, "H2", {day(x0 + 3.0 * w + 1.0)}, {value(ya)});
    add(1, 1, 5.0f, 0, -1, 2, "V1", {day(x1)}, {value(ya)});
    add(1, 1, -0.5f, 0, -1, 2, "V2", {day(x1)}, {value(ya + 2.0 * h + 1.0)});
    add(1, 1, 7.0f, 0, -1, 2, "N1", {day(x0)}, {value(yb)});
    add(1, 1, 8.0f, 0, -1, 2, "N2", {day(x0 + 3.0 * w - 1.0)}, {value(yb)});
    add(1, 1, 9.0f, 0, -1, 2, "M1", {day(x1)}, {value(yb)});
    add(1, 1, 6.0f, 0, -1, 2, "M2", {day(x1)}, {value(yb + 2.0 * h - 1.0)});
    const std::multiset<std::string>& kept = valuelabels::kKept;
    drawPlot(status);
    ASSERT_EQ(status, 0);
    valuelabels::expectNearAtTheLetters(w, h);
    const auto label = isValueLabelText;

    DRAW.device = kDeviceEps;
    drawPlot(status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(DRAW.charHeight, 1.4f * DRAW.askedTextHeight, 1e-3 * DRAW.charHeight);
    GRASTP();
    DRAW.device = kDeviceScreen;
    std::vector<std::string> missing;
    const std::multiset<std::string> eps = epsTextsRead(file("plot8.eps"), file("plot8.txt"), label, missing);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    EXPECT_EQ(eps, kept);

    DRAW.device = kDeviceHpgl;
    drawPlot(status);
    ASSERT_EQ(status, 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    std::vector<std::string> problems;
    std::multiset<std::string> hpgl;
    for (const hpgl::Command& c : hpgl::parse(readText(file("plot8.gl2")), &problems))
        if (c.name == "LB" && label(c.params)) hpgl.insert(c.params);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_EQ(hpgl, kept);
}

TEST_F(TimeDrawers, PageThatDoesNotOpenIsReported) {
    setGraphicFileName(file("missing/folder/plot.tlv"));
    DRAW.device = kDeviceEps;
    int32_t status = 0;
    drawGraph(status);
    EXPECT_GT(status, 0);
    DRAW.device = kDeviceScreen;
}

}  // namespace
