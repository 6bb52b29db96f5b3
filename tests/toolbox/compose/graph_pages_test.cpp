// The plot pages of time graphs (kinds G and P) and diagrams (kinds D and
// E), composed headless: on the screen, checked on the raster (margins of
// the page window, the frame, date labels of a calendar axis where the
// tick dates put them, a curve through the page's transforms) and saved as
// PNG files for a person to look at; exported to object files, read back
// and checked on their elements (outer box, frame line, grid lines at the
// ticks, no logo); the side label block; the refusal when the device does
// not open.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "toolbox/compose/axisscale.h"
#include "toolbox/compose/frame_common.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/compose/graphpages.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagefurniture.h"
#include "tests/support/plot_readers.h"
#include "toolbox/util/tlv_dates.h"

namespace {

using namespace TLV;
using COMPOSE::PAGE;

double absolute(const std::string& date) {
    std::string text = date;
    double t = 0.0;
    GEODAD(text, t, 1);
    return t;
}

constexpr double kX = 45000.0, kY = 30000.0;

// A closed five-point element with the given corners.
bool isRectangle(const LineElement& e, double x0, double x1, double y0, double y1, double tol) {
    if (e.x.size() != 5) return false;
    const double xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
    for (size_t k = 0; k < 5; ++k)
        if (std::abs(e.x[k] - xs[k]) > tol || std::abs(e.y[k] - ys[k]) > tol) return false;
    return true;
}

int32_t rectangles(const std::vector<LineElement>& elements, double x0, double x1, double y0, double y1) {
    int32_t n = 0;
    for (const auto& e : elements) n += e.kind == 0 && isRectangle(e, x0, x1, y0, y1, 1e-3) ? 1 : 0;
    return n;
}

class GraphPages : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        COMPOSE::setGraphicTitle("Observation well 7");
    }
    // A daily hydrograph 100 + 5 sin through the page's transforms, in colour 3.
    static void drawCurve(double days, double origin0) {
        std::vector<double> x, y;
        for (int32_t d = 0; d <= static_cast<int32_t>(days * 4); ++d) {
            const double t = d * 21600.0 + origin0;
            x.push_back(PAGE.xAxis.factor * t + PAGE.xAxis.offset);
            y.push_back(PAGE.yAxis.factor * (105.0 + 4.0 * std::sin(d / 6.0)) + PAGE.yAxis.offset);
        }
        GRAFCT(x, y, static_cast<int32_t>(x.size()), 1, 0, 3);
    }
    // The object file's placement equal to the page window that the opener
    // will give it, so that its points are page coordinates.
    static void placement(const WorldWindow& w) {
        DRAW.object.x0 = w.xmin, DRAW.object.x1 = w.xmax, DRAW.object.y0 = w.ymin, DRAW.object.y1 = w.ymax;
    }
};

TEST_F(GraphPages, TimeGraphOnTheScreen) {
    setGraphicFileName(file("well7.tlv"));
    DRAW.device = kDeviceScreen;
    const double origin = absolute("01.01.2000");
    float first = 0.0f, last = 10 * 86400.0f, l0 = 100.0f, l1 = 110.0f, ls = 0.0f, r0 = 0, r1 = 0, rs = 0;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{origin, first, last, l0, l1, ls, r0, r1, rs, "k", "h in m NN", ""};
        COMPOSE::GRAOPIG(0, kX, 0, kY, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep, r0 = axes.zFrom;
        r1 = axes.zTo, rs = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(PAGE.screenPageOpen);
    EXPECT_EQ(PAGE.pageGeometry, 1);
    EXPECT_EQ(PAGE.screenPageScale, 100000);
    EXPECT_FALSE(DRAW.diagramPage);
    EXPECT_TRUE(DRAW.clipping);
    // Page window: t around the frame, 3.5 t below, 2.5 t above; t from the
    // window: 3 x character size x max(0.75 x 45000 / 1024, 30000 / 768).
    const double t = DRAW.frameMargin;
    const double s = std::max(0.75 * kX / SCREENWIN.width, kY / SCREENWIN.height);
    EXPECT_NEAR(t, 3.0 * REQUESTS.charHeight.load() * s, 1e-3 * t);
    EXPECT_NEAR(PAGE.pageX0, -t, 1e-6);
    EXPECT_NEAR(PAGE.pageX1, kX + t, 1e-6);
    EXPECT_NEAR(PAGE.pageY0, -3.5 * t, 1e-6);
    EXPECT_NEAR(PAGE.pageY1, kY + 2.5 * t, 1e-6);
    EXPECT_NEAR(DRAW.labelLetterSize, t / 3.0, 1e-3 * t);
    drawCurve(10.0, 0.0);
    const auto r = raster();
    savePicture("compose", "time_graph.png");
    // Date labels under the ticks every two days (9000 apart); "05.01.2000"
    // centred at x 18000 below the frame.
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    EXPECT_GT(drawnIn(r, textBox(18000.0, -0.25 * h, 3, 10, h, w)), 20);
    EXPECT_GT(drawnIn(r, textBox(0.0, -0.25 * h, 2, 10, h, w)), 20);
    EXPECT_GT(drawnIn(r, textBox(kX, -0.25 * h, 4, 10, h, w)), 20);
    // No label between two ticks' labels: the gap around x 13500 is empty.
    EXPECT_EQ(drawnIn(r, Box{13500 - 0.3 * w, 13500 + 0.3 * w, -1.2 * h, -0.35 * h}), 0);
    // The curve crosses the middle of the frame (value 105 at y 15000).
    EXPECT_GT(drawnIn(r, Box{0.0, 2.0 * w, 14000.0, 16000.0}), 0);
    // The logo in the upper left band, left of the frame.
    EXPECT_GT(drawnIn(r, Box{-0.9 * t, -0.1 * t, kY + 1.1 * t, kY + 1.9 * t}), 10);

    // A second screen page is a redraw into the open window.
    {
        COMPOSE::TimeAxes axes{origin, first, last, l0, l1, ls, r0, r1, rs, "k", "h in m NN", ""};
        COMPOSE::GRAOPIG(0, kX, 0, kY, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep, r0 = axes.zFrom;
        r1 = axes.zTo, rs = axes.zStep;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(PAGE.screenPageOpen);
}

TEST_F(GraphPages, TimeGraphExportedToAnObjectFile) {
    setGraphicFileName(file("well7.tlv"));
    DRAW.device = kDeviceObject;
    DRAW.labelLetterSize = 300.0f;
    const double t = 900.0;
    placement(WorldWindow{-t, kX + t, -t, kY + t});
    const double origin = absolute("01.01.2000");
    float first = 0.0f, last = 10 * 86400.0f, l0 = 100.0f, l1 = 110.0f, ls = 0.0f, r0 = 0, r1 = 0, rs = 0;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{origin, first, last, l0, l1, ls, r0, r1, rs, "k", "h in m NN", ""};
        COMPOSE::GRAOPIG(0, kX, 0, kY, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep, r0 = axes.zFrom;
        r1 = axes.zTo, rs = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(DRAW.frameMargin, t);
    EXPECT_EQ(DRAW.plotScale, 100000);  // no screen page before: the time graphs' scale
    GRASTP();
    const auto elements = objectElements(file("well7.tlo"));
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(rectangles(elements, -t, kX + t, -t, kY + 2.0 * t), 1);  // outer box
    EXPECT_EQ(rectangles(elements, 0, kX, 0, kY), 1);                  // frame line
    // No logo: nothing filled.
    for (const auto& e : elements) EXPECT_NE(e.kind, 1);
    // Dashed grid lines at the inner date ticks, 9000 apart, from ymin to ymax.
    for (double x : {9000.0, 18000.0, 27000.0, 36000.0}) {
        const auto dashes = strokesIn(elements, Box{x, x, 0.0, kY}, 1e-6);
        EXPECT_GT(dashes.size(), 5u) << x;
    }
    // The date labels below the frame at their ticks.
    const double h = DRAW.labelLetterSize, w = h * 0.8571428;
    EXPECT_FALSE(strokesIn(elements, textBox(9000.0, -0.25 * h, 3, 10, h, w), 0.1 * h).empty());
    const Box first0 = boundsOf(strokesIn(elements, textBox(0.0, -0.25 * h, 2, 10, h, w), 0.1 * h));
    EXPECT_NEAR(first0.x0, 0.0, 0.3 * w);
    // The title stands above the frame at the upper left.
    EXPECT_FALSE(strokesIn(elements, Box{-t, 10.0 * t, kY + t, kY + 2.0 * t}, 0.0).empty());
}

// The EPS export of a time graph read by Ghostscript: at the page scale of
// 1:100000 the frame of 45000 units is 450 mm wide and the date ticks two
// days apart (9000 units) stand 90 mm apart on paper.
TEST_F(GraphPages, TimeGraphEpsExportAtItsPageScale) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    setGraphicFileName(file("well7.tlv"));
    const double origin = absolute("01.01.2000");
    float first = 0.0f, last = 10 * 86400.0f, l0 = 100.0f, l1 = 110.0f, ls = 0.0f, r0 = 0, r1 = 0, rs = 0;
    int32_t status = -1;
    DRAW.device = kDeviceScreen;
    {
        COMPOSE::TimeAxes axes{origin, first, last, l0, l1, ls, r0, r1, rs, "k", "h in m NN", ""};
        COMPOSE::GRAOPIG(0, kX, 0, kY, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep, r0 = axes.zFrom;
        r1 = axes.zTo, rs = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    DRAW.device = kDeviceEps;
    {
        COMPOSE::TimeAxes axes{origin, first, last, l0, l1, ls, r0, r1, rs, "k", "h in m NN", ""};
        COMPOSE::GRAOPIG(0, kX, 0, kY, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep, r0 = axes.zFrom;
        r1 = axes.zTo, rs = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DRAW.plotScale, 100000);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const std::string picture = file("well7.ppm");
    // 127 dots an inch: 5 dots a millimetre.
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop", "-r127",
                                "-sOutputFile=" + picture, file("well7.eps")},
                               file("gs.txt"));
    ASSERT_EQ(rc, 0) << readText(file("gs.txt"));
    RgbPicture p;
    ASSERT_TRUE(p.read(picture));
    // Columns inked over most of a band of rows in the middle of the frame:
    // the frame's two edges and the grid lines of the four inner ticks.
    const int top = p.height * 2 / 5, bottom = p.height * 3 / 5;
    std::vector<int> columns;
    for (int c = 0; c < p.width; ++c) {
        int inked = 0;
        for (int row = top; row < bottom; ++row) {
            int r = 0, g = 0, b = 0;
            p.at(c, row, r, g, b);
            inked += r < 230 || g < 230 || b < 230 ? 1 : 0;
        }
        if (inked > (bottom - top) / 3 && (columns.empty() || c - columns.back() > 5)) columns.push_back(c);
    }
    ASSERT_GE(columns.size(), 6u) << ::testing::PrintToString(columns);
    // Find the frame's left edge: the first of six columns 450 dots apart.
    bool found = false;
    for (size_t k = 0; k + 5 < columns.size() && !found; ++k) {
        bool even = true;
        for (size_t j = 0; j < 5 && even; ++j) {
            even = std::abs(columns[k + j + 1] - columns[k + j] - 450) <= 4;
        }
        found = even;
    }
    EXPECT_TRUE(found) << "columns " << ::testing::PrintToString(columns);
}

TEST_F(GraphPages, TimeGraphBesideASideLabelBlock) {
    setGraphicFileName(file("well7.tlv"));
    DRAW.device = kDeviceObject;
    DRAW.labelLetterSize = 300.0f;
    DRAW.labelBlockSize = 1000;
    PAGE.sideLabelBlock = true;
    const double t = 900.0;
    placement(WorldWindow{-t, 40000.0 + t, -t, kY + t});
    float first = 0.0f, last = 10.0f, l0 = 0.0f, l1 = 1.0f, ls = 0.0f, r0 = 0, r1 = 0, rs = 0;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{0.0, first, last, l0, l1, ls, r0, r1, rs, "a", "v", ""};
        COMPOSE::GRAOPIG(0, 40000.0, 0, kY, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep, r0 = axes.zFrom;
        r1 = axes.zTo, rs = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    GRASTP();
    // The unset corner became (xmax, ymin); the box reaches 2t + 0.06 N past it.
    EXPECT_EQ(PAGE.labelCornerX, 40000.0);
    EXPECT_EQ(PAGE.labelCornerY, 0.0);
    const auto elements = objectElements(file("well7.tlo"));
    EXPECT_EQ(rectangles(elements, -t, 40000.0 + 2.0 * t + 60.0, -t, kY + 2.0 * t), 1);
}

TEST_F(GraphPages, TimePlotOnTheScreen) {
    setGraphicFileName(file("sheet.tlv"));
    DRAW.device = kDeviceScreen;
    const double origin = absolute("01.01.2000");
    float first = 0.0f, last = static_cast<float>(absolute("30.06.2000") - origin);
    float v0 = 100.0f, v1 = 110.0f, vs = 2.5f;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{origin, first, last, v0, v1, vs, 0.0f, 0.0f, 0.0f, "k", "h in m NN", {}};
        COMPOSE::GRAOPIP(0, 40000.0, 0, kY, axes, status);
        first = axes.timeFrom, last = axes.timeTo, v0 = axes.yFrom;
        v1 = axes.yTo, vs = axes.yStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(DRAW.diagramPage);
    const double t = DRAW.frameMargin;
    EXPECT_NEAR(PAGE.pageX0, -3.0 * t, 1e-6);
    EXPECT_NEAR(PAGE.pageX1, 40000.0 + 0.5 * t, 1e-6);
    // Monthly ticks 01.01 to 01.06.2000; labels with one decimal.
    EXPECT_EQ(COMPOSE::TICKS.x.count, 5);
    EXPECT_EQ(COMPOSE::TICKS.x.labels[5].substr(0, 10), "01.06.2000");
    EXPECT_EQ(COMPOSE::TICKS.y.labels[0].substr(0, 5), "100.0");
    EXPECT_EQ(COMPOSE::TICKS.y.labels[1].substr(0, 5), "102.5");
    drawCurve(180.0, 0.0);
    const auto r = raster();
    savePicture("compose", "time_plot.png");
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    // "01.04.2000" centred at its date's position.
    const double x = PAGE.xAxis.factor * (absolute("01.04.2000") - origin) + PAGE.xAxis.offset;
    EXPECT_GT(drawnIn(r, textBox(x, -0.25 * h, 3, 10, h, w)), 20);
    // The value title above the upper left corner.
    EXPECT_GT(drawnIn(r, textBox(w - 3.0 * t, kY + 0.5 * DRAW.labelLetterSize, 8, 9, h, w)), 20);
}

TEST_F(GraphPages, DiagramOfTwoValueAxesOnTheScreen) {
    setGraphicFileName(file("lake.tlv"));
    DRAW.device = kDeviceScreen;
    DRAW.plotScale = 25000;
    float x0 = 90.0f, x1 = 120.0f, xs = 0.0f, y0 = 0.0f, y1 = 7.3f, ys = 0.0f, z0 = 0.0f, z1 = 240.0f, zs = 0.0f;
    int32_t status = -1;
    {
        COMPOSE::DiagramAxes axes{x0, x1, xs, y0, y1, ys, z0, z1, zs, "level in m", "area in km2", "volume in hm3"};
        COMPOSE::GRAOPID(0, kX, 0, kY, axes, status);
        x0 = axes.xmin, x1 = axes.xmax, xs = axes.xstep;
        y0 = axes.ymin, y1 = axes.ymax, ys = axes.ystep;
        z0 = axes.zmin, z1 = axes.zmax, zs = axes.zstep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(DRAW.diagramPage);
    EXPECT_EQ(PAGE.screenPageScale, 25000);
    const double t = DRAW.frameMargin;
    EXPECT_NEAR(PAGE.pageX0, -1.5 * t, 1e-6);
    EXPECT_NEAR(PAGE.pageY1, kY + 1.5 * t, 1e-6);
    EXPECT_EQ(COMPOSE::TICKS.y.count, COMPOSE::TICKS.z.count);
    // A level-area curve through the transforms.
    std::vector<double> x, y;
    for (int32_t i = 0; i <= 30; ++i) {
        x.push_back(PAGE.xAxis.factor * (90.0 + i) + PAGE.xAxis.offset);
        y.push_back(PAGE.yAxis.factor * (0.008 * i * i) + PAGE.yAxis.offset);
    }
    GRAFCT(x, y, 31, 1, 0, 3);
    const auto r = raster();
    savePicture("compose", "diagram.png");
    // y labels in colour 4 at the left, z labels in colour 2 at the right.
    int32_t px = 0, py = 0;
    pixelOf(-0.5 * DRAW.charWidth, kY / 2, px, py);
    EXPECT_GT(r.count(colour(4), 0, 0, px + 2, r.height() - 1), 0);
    pixelOf(kX + 0.5 * DRAW.charWidth, kY / 2, px, py);
    EXPECT_GT(r.count(colour(2), px - 2, 0, r.width() - 1, r.height() - 1), 0);
    // The curve's end (x 120, y 7.2) inside the upper right of the frame.
    EXPECT_GT(drawnIn(r, Box{kX - 500.0, kX, y.back() - 500.0, y.back() + 500.0}), 0);
}

TEST_F(GraphPages, DiagramOfOneValueAxisExportedToAnObjectFile) {
    setGraphicFileName(file("curve.tlv"));
    DRAW.device = kDeviceObject;
    DRAW.labelLetterSize = 200.0f;
    PAGE.screenPageScale = 100000;
    const double t = 600.0;
    placement(WorldWindow{-3.0 * t, kX + 0.5 * t, -t, kY + 2.0 * t});
    float x0 = 0.0f, x1 = 50.0f, xs = 0.0f, y0 = 0.0f, y1 = 1.5f, ys = 0.25f;
    int32_t status = -1;
    {
        COMPOSE::DiagramAxes axes{x0, x1, xs, y0, y1, ys, 0.0f, 0.0f, 0.0f, "x in m", "volume", {}};
        COMPOSE::GRAOPIE(0, kX, 0, kY, axes, status);
        x0 = axes.xmin, x1 = axes.xmax, xs = axes.xstep;
        y0 = axes.ymin, y1 = axes.ymax, ys = axes.ystep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(DRAW.diagramPage);
    EXPECT_EQ(DRAW.page.xmin, -3.0 * t);
    EXPECT_EQ(DRAW.page.ymax, kY + 2.0 * t);
    GRASTP();
    const auto elements = objectElements(file("curve.tlo"));
    EXPECT_EQ(rectangles(elements, -3.0 * t, kX + 0.5 * t, -t, kY + 2.0 * t), 1);
    EXPECT_EQ(rectangles(elements, 0, kX, 0, kY), 1);
    for (const auto& e : elements) EXPECT_NE(e.kind, 1);
    // Horizontal grid lines at the five inner y ticks (y step 5000).
    for (double y : {5000.0, 10000.0, 15000.0, 20000.0, 25000.0})
        EXPECT_GT(strokesIn(elements, Box{0.0, kX, y, y}, 1e-6).size(), 5u) << y;
    // "0.50" right-aligned left of the frame at its tick.
    const double h = 200.0, w = h * 0.8571428;
    const Box label = boundsOf(strokesIn(elements, textBox(-0.1 * w, 5000.0, 5, 4, h, w), 0.1 * h));
    // (a stroke glyph ends a third of a character width before its cell's end)
    EXPECT_NEAR(label.x1, -0.1 * w - w / 3.0, 0.1 * w);
    EXPECT_NEAR(label.y0, 5000.0 - 0.5 * h, 0.1 * h);
}

TEST_F(GraphPages, APageWhoseDeviceDoesNotOpenIsNotDrawn) {
    // The object file needs a graphic file name to be named after.
    setGraphicFileName("");
    DRAW.device = kDeviceObject;
    DRAW.labelLetterSize = 100.0f;
    float a = 0.0f, b = 10.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f, g = 0.0f, h = 0.0f, i = 0.0f;
    int32_t status = 0;
    {
        COMPOSE::TimeAxes axes{0.0, a, b, c, d, e, f, g, h, "a", "v", ""};
        COMPOSE::GRAOPIG(0, kX, 0, kY, axes, status);
        a = axes.timeFrom, b = axes.timeTo, c = axes.yFrom;
        d = axes.yTo, e = axes.yStep, f = axes.zFrom;
        g = axes.zTo, h = axes.zStep;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "graopig");
    EXPECT_FALSE(PAGE.screenPageOpen);
    EXPECT_NE(screen().boxes.back().text.find("I/O-error during write"), std::string::npos);
    {
        COMPOSE::TimeAxes axes{0.0, a, b, c, d, e, 0.0f, 0.0f, 0.0f, "a", "v", {}};
        COMPOSE::GRAOPIP(0, kX, 0, kY, axes, status);
        a = axes.timeFrom, b = axes.timeTo, c = axes.yFrom;
        d = axes.yTo, e = axes.yStep;
    }
    EXPECT_EQ(traceback().back(), "graopip");
    {
        COMPOSE::DiagramAxes axes{a, b, e, c, d, e, f, g, h, "x", "y", ""};
        COMPOSE::GRAOPID(0, kX, 0, kY, axes, status);
        a = axes.xmin, b = axes.xmax, e = axes.xstep;
        c = axes.ymin, d = axes.ymax, e = axes.ystep;
        f = axes.zmin, g = axes.zmax, h = axes.zstep;
    }
    EXPECT_EQ(traceback().back(), "graopid");
    {
        COMPOSE::DiagramAxes axes{a, b, e, c, d, e, 0.0f, 0.0f, 0.0f, "x", "y", {}};
        COMPOSE::GRAOPIE(0, kX, 0, kY, axes, status);
        a = axes.xmin, b = axes.xmax, e = axes.xstep;
        c = axes.ymin, d = axes.ymax, e = axes.ystep;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "graopie");
    // A refused axis ends the page with the opener on the traceback.
    setGraphicFileName(file("bad.tlv"));
    float y0 = 0.0f, y1 = 2.0f, ys = 5.0f;
    {
        COMPOSE::DiagramAxes axes{a, b, i, y0, y1, ys, 0.0f, 0.0f, 0.0f, "x", "y", {}};
        COMPOSE::GRAOPIE(0, kX, 0, kY, axes, status);
        a = axes.xmin, b = axes.xmax, i = axes.xstep;
        y0 = axes.ymin, y1 = axes.ymax, ys = axes.ystep;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "graopie");
    EXPECT_NE(screen().boxes.back().text.find("has no tick"), std::string::npos);
}

TEST_F(GraphPages, CoordinatesLayerOnArcViewAndDxfOnly) {
    DRAW.plotLayers.count = 2;
    DRAW.plotLayers.names[0] = FIXEDTEXT::fit("contours", 32);
    DRAW.plotLayers.names[1] = FIXEDTEXT::fit("coordinates", 32);
    for (const auto& [device, layer] : {std::pair{kDeviceDgn, 1}, std::pair{kDeviceDxf, 2},
                                        std::pair{kDeviceArcView, 2}, std::pair{kDeviceEps, 1}}) {
        DRAW.plotLayers.current = 1;
        DRAW.device = device;
        COMPOSE::selectCoordinateLayer();
        EXPECT_EQ(DRAW.plotLayers.current, layer) << device;
    }
}

}  // namespace
