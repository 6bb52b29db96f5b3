// The frames of the time graphs and diagrams, drawn on a recording plot
// device: where each tick label, title and grid line goes (hand positions
// from the tick tables and the text metrics), the calendar ticks of a time
// axis at their dates, labels left out where they would crowd, value axes
// mirrored, the graphic type codes, the grid-line store, and refused axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/compose/axisscale.h"
#include "toolbox/compose/frames.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/util/tlv_dates.h"

namespace {

using namespace TLV;

struct Text {
    double x, y;
    float angle;
    int32_t anchor;
    std::string text;
    int32_t colour;
};
struct Line {
    std::vector<double> x, y;
    bool dashed;
    int32_t colour;
};
std::vector<Text> g_texts;
std::vector<Line> g_lines;
int32_t g_colour = 0;

PlotDevice recorder() {
    PlotDevice d;
    d.colour = [](int32_t c) { g_colour = c; };
    d.lineWidth = [](float) {};
    d.textHeight = [](float) {};
    d.polyline = [](int32_t n, std::span<const double> x, std::span<const double> y) {
        g_lines.push_back({{x.begin(), x.begin() + n}, {y.begin(), y.begin() + n}, false, g_colour});
    };
    d.dashed = [](int32_t n, std::span<const double> x, std::span<const double> y) {
        g_lines.push_back({{x.begin(), x.begin() + n}, {y.begin(), y.begin() + n}, true, g_colour});
    };
    d.text = [](double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
        g_texts.push_back({x, y, angle, anchor, std::string(text), colour});
    };
    return d;
}

double absolute(const std::string& date) {
    std::string text = date;
    double t = 0.0;
    GEODAD(text, t, 1);
    return t;
}

// Frame 0..40000 x 0..30000; text height 500, frame unit 1500.
constexpr double kXmax = 40000.0, kYmax = 30000.0;
constexpr float kH = 500.0f;

class Frames : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        g_texts.clear();
        g_lines.clear();
        device_ = recorder();
        graphicsServices().devices[kDeviceEps] = &device_;
        DRAW.device = kDeviceEps;
        DRAW.plan = WorldWindow{0, kXmax, 0, kYmax};
        DRAW.charHeight = kH;
        DRAW.charWidth = kH * 0.8571428f;
        DRAW.labelLetterSize = kH;
        DRAW.frameMargin = 3.0f * kH;
        LAYERS.gridState = 1;
    }
    static const Text* find(const std::string& text, int32_t nth = 0) {
        for (const Text& t : g_texts)
            if (t.text == text && nth-- == 0) return &t;
        return nullptr;
    }
    static int32_t count(const std::string& text) {
        return static_cast<int32_t>(std::count_if(g_texts.begin(), g_texts.end(), [&](const Text& t) { return t.text == text; }));
    }
    static std::vector<double> verticalGridLines() {
        std::vector<double> xs;
        for (const Line& l : g_lines)
            if (l.dashed && l.x.size() == 2 && l.x[0] == l.x[1]) xs.push_back(l.x[0]);
        return xs;
    }
    static std::vector<double> horizontalGridLines() {
        std::vector<double> ys;
        for (const Line& l : g_lines)
            if (l.dashed && l.y.size() == 2 && l.y[0] == l.y[1]) ys.push_back(l.y[0]);
        return ys;
    }
    PlotDevice device_;
};

TEST_F(Frames, CalendarTimeGraphTicksAtTheirDates) {
    const double origin = absolute("01.01.2000");
    float first = 0.0f, last = 10 * 86400.0f;
    float lmin = 100.0f, lmax = 110.0f, lstep = 0.0f, rmin = 0.0f, rmax = 0.0f, rstep = 0.0f;
    int32_t status = -1;
    COMPOSE::PAGE.bottomTitle = true;
    {
        COMPOSE::TimeAxes axes{origin, first, last, lmin, lmax, lstep, rmin, rmax, rstep, "k ", "h in m NN", ""};
        COMPOSE::GRAFRAMG(0, kXmax, 0, kYmax, axes, status);
        first = axes.timeFrom, last = axes.timeTo, lmin = axes.yFrom;
        lmax = axes.yTo, lstep = axes.yStep, rmin = axes.zFrom;
        rmax = axes.zTo, rstep = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(DRAW.clipping);
    EXPECT_TRUE(COMPOSE::PAGE.bottomTitle);  // a calendar axis leaves it
    const double w = DRAW.charWidth;
    // Ticks every two days at 0, 8000, ..., 40000: the first label from the
    // left edge, the inner ones centred, the last ending at the right edge.
    const std::vector<std::string> dates{"01.01.2000", "03.01.2000", "05.01.2000", "07.01.2000", "09.01.2000",
                                         "11.01.2000"};
    for (size_t i = 0; i < dates.size(); ++i) {
        const Text* t = find(dates[i]);
        ASSERT_NE(t, nullptr) << dates[i];
        EXPECT_NEAR(t->x, 8000.0 * i, 1e-6);
        EXPECT_NEAR(t->y, -0.25 * kH, 1e-9);
        EXPECT_EQ(t->anchor, i == 0 ? 2 : i + 1 == dates.size() ? 4 : 3);
        EXPECT_EQ(t->colour, 1);
        // Each date where the transform puts its time.
        const double time = absolute(dates[i]) - origin;
        EXPECT_NEAR(COMPOSE::PAGE.xAxis.factor * time + COMPOSE::PAGE.xAxis.offset, 8000.0 * i, 1e-3);
    }
    EXPECT_EQ(verticalGridLines(), (std::vector<double>{8000, 16000, 24000, 32000}));
    EXPECT_EQ(COMPOSE::PAGE.gridLines.verticalCount, 4);
    // Left axis 100..110 by 1 in colour 4, mirrored on the right side.
    EXPECT_EQ(lstep, 1.0f);
    EXPECT_NEAR(COMPOSE::PAGE.yAxis.factor * 105.0 + COMPOSE::PAGE.yAxis.offset, 15000.0, 1e-6);
    const Text* low = find("100");
    ASSERT_NE(low, nullptr);
    EXPECT_NEAR(low->x, -0.25 * w, 1e-9);
    EXPECT_EQ(low->angle, 90.0f);
    EXPECT_EQ(low->anchor, 8);
    EXPECT_EQ(low->colour, 4);
    const Text* lowRight = find("100", 1);
    ASSERT_NE(lowRight, nullptr);
    EXPECT_NEAR(lowRight->x, kXmax + 0.25 * w, 1e-9);
    EXPECT_EQ(lowRight->angle, 270.0f);
    EXPECT_EQ(lowRight->anchor, 6);
    const Text* mid = find("105");
    ASSERT_NE(mid, nullptr);
    EXPECT_NEAR(mid->y, 15000.0, 1e-6);
    EXPECT_EQ(mid->anchor, 7);
    EXPECT_EQ(find("110")->anchor, 6);
    EXPECT_EQ(COMPOSE::PAGE.gridLines.horizontalCount, 9);
    const Text* title = find("h in m NN");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->x, -3.0 * kH + 0.5 * w, 1e-9);
    EXPECT_EQ(title->colour, 4);
}

TEST_F(Frames, CalendarTicksBeforeTheFrameAreNotDrawn) {
    // Half-months from 20 January: ticks on 1 and 16 January lie left of
    // the frame and get neither label nor grid line.
    const double origin = absolute("20.01.2000");
    float first = 0.0f, last = static_cast<float>(absolute("20.04.2000") - origin);
    float lmin = 0.0f, lmax = 10.0f, lstep = 0.0f, r = 0.0f, rmax = 0.0f, rstep = 0.0f;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{origin, first, last, lmin, lmax, lstep, r, rmax, rstep, "k", "level", ""};
        COMPOSE::GRAFRAMG(0, kXmax, 0, kYmax, axes, status);
        first = axes.timeFrom, last = axes.timeTo, lmin = axes.yFrom;
        lmax = axes.yTo, lstep = axes.yStep, r = axes.zFrom;
        rmax = axes.zTo, rstep = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(find("01.01.2000"), nullptr);
    EXPECT_EQ(find("16.01.2000"), nullptr);
    for (double x : verticalGridLines()) EXPECT_GE(x, 0.0);
    const double x1Feb = COMPOSE::PAGE.xAxis.factor * (absolute("01.02.2000") - origin) + COMPOSE::PAGE.xAxis.offset;
    const Text* feb = find("01.02.2000");
    ASSERT_NE(feb, nullptr);
    EXPECT_NEAR(feb->x, x1Feb, 1e-6);
    EXPECT_EQ(feb->anchor, 3);
    EXPECT_EQ(verticalGridLines().front(), x1Feb);
    // 16.04 lies before the end (20.04) and gets its grid line.
    EXPECT_EQ(verticalGridLines().size(), 6u);
}

// A flow series of 3e-10 m3/s, its frame a tenth either side (2.7e-10 to
// 3.3e-10, as a time graph lays a constant series): the value axis takes
// round steps of its own values, 1e-11 (the range 6e-11 written as 0.6 in
// the power of ten 1e10: a tenth of it, 0.06, rounds to the step 0.1), and
// its labels show them whole in exponent form; the old axis ran from 0 to
// 0.00001 with the curve on its 0, and tiny labels were cut to "2.700E-1".
TEST_F(Frames, AFlowSeriesOfTinyValuesTakesAnAxisOfItsOwn) {
    float first = 0.0f, last = 10.0f, lmin = 2.7e-10f, lmax = 3.3e-10f, lstep = 0.0f;
    float rmin = 0.0f, rmax = 0.0f, rstep = 0.0f;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{0.0, first, last, lmin, lmax, lstep, rmin, rmax, rstep, "d ", "Q in m3/s", ""};
        COMPOSE::GRAFRAMG(0, kXmax, 0, kYmax, axes, status);
        lmin = axes.yFrom, lmax = axes.yTo, lstep = axes.yStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(lstep, 1.0e-11f, 1e-16f);
    EXPECT_LE(lmin, 2.7e-10f);
    EXPECT_GE(lmin, 2.6e-10f - 1e-16f);
    EXPECT_NEAR(lmax, 3.3e-10f, 1e-16f);
    // Every second tick labelled, 2.700E-10 to 3.300E-10 (on both sides),
    // each where the transform puts its value; the series lies between
    // the labels 2.9e-10 and 3.1e-10; no other value label.
    const double a = COMPOSE::PAGE.yAxis.factor, b = COMPOSE::PAGE.yAxis.offset;
    const std::pair<const char*, double> labels[] = {
        {"2.700E-10", 2.7e-10}, {"2.900E-10", 2.9e-10}, {"3.100E-10", 3.1e-10}, {"3.300E-10", 3.3e-10}};
    for (const auto& [text, value] : labels) {
        SCOPED_TRACE(text);
        EXPECT_EQ(count(text), 2);
        const Text* t = find(text);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->y, a * value + b, 1e-4 * kYmax);
    }
    EXPECT_GT(a * 3.0e-10 + b, 0.3 * kYmax);
    EXPECT_LT(a * 3.0e-10 + b, 0.7 * kYmax);
    int32_t exponents = 0;
    for (const Text& t : g_texts) exponents += t.text.find('E') != std::string::npos ? 1 : 0;
    EXPECT_EQ(exponents, 8);
    EXPECT_EQ(find("2.700E-1"), nullptr);
}

// The axis of a tiny series rounds its range outward to the steps of the
// values: a flow of 3e-10 m3/s widened by a tenth of itself either side,
// 2.7e-10 to 3.3e-10, runs from 2.7e-10; the same flow as a model writes
// it in single precision, 2.9999997e-10, widened to 2.6999997e-10, lies
// below the step 2.7e-10 and its axis starts a step lower, at 2.6e-10.
// Step by hand: the range 6e-11 over 10 is 6e-12, of the power 1e-12 times
// 6, so a step of 1e-11; 7 intervals (2.6 to 3.3), more than 5, keep it.
TEST_F(Frames, ATinySeriesAxisStartsAtTheStepBelowItsLowerLimit) {
    struct Case {
        float lower;     // the series' lowest value less a tenth of its largest
        float axisFrom;  // the axis' lower limit
    };
    const Case cases[] = {{2.7e-10f, 2.7e-10f}, {2.6999997e-10f, 2.6e-10f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        COMPOSE::TimeAxes axes{0.0, 0.0f, 10.0f, c.lower, 3.3e-10f, 0.0f, 0.0f, 0.0f, 0.0f, "d ", "Q in m3/s", ""};
        int32_t status = -1;
        COMPOSE::GRAFRAMG(0, kXmax, 0, kYmax, axes, status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(axes.yStep, 1.0e-11f, 1e-16f);
        EXPECT_NEAR(axes.yFrom, c.axisFrom, 1e-16f);
        EXPECT_NEAR(axes.yTo, 3.3e-10f, 1e-16f);
    }
}

TEST_F(Frames, NumericTimeAxisIsWidenedAndTitled) {
    float first = 0.3f, last = 9.2f, lmin = 0.0f, lmax = 0.0f, lstep = 0.0f;
    float rmin = 2.0f, rmax = 7.0f, rstep = 0.0f;
    int32_t status = -1;
    COMPOSE::PAGE.bottomTitle = false;
    {
        COMPOSE::TimeAxes axes{0.0, first, last, lmin, lmax, lstep, rmin, rmax, rstep, "d ", "", "Q in m3/d"};
        COMPOSE::GRAFRAMG(0, kXmax, 0, kYmax, axes, status);
        first = axes.timeFrom, last = axes.timeTo, lmin = axes.yFrom;
        lmax = axes.yTo, lstep = axes.yStep, rmin = axes.zFrom;
        rmax = axes.zTo, rstep = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 10.0f);
    const Text* title = find("time in d");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->x, kXmax, 1e-9);
    EXPECT_NEAR(title->y, -3.0 * kH + 0.1 * kH, 1e-9);
    EXPECT_EQ(title->anchor, 6);
    EXPECT_TRUE(COMPOSE::PAGE.bottomTitle);
    // Only the right axis: its labels on both sides in colour 2, its grid
    // lines drawn but not stored.
    int32_t sideways = 0;
    for (const Text& t : g_texts) sideways += t.text == "2" && t.angle != 0.0f ? 1 : 0;
    EXPECT_EQ(sideways, 2);
    for (const Text& t : g_texts)
        if (t.text == "2" && t.angle != 0.0f) {
            EXPECT_EQ(t.colour, 2);
        }
    EXPECT_FALSE(horizontalGridLines().empty());
    EXPECT_EQ(COMPOSE::PAGE.gridLines.horizontalCount, 0);
}

TEST_F(Frames, TwoValueAxesShareTheirTicks) {
    float first = 0.0f, last = 10.0f, lmin = 0.0f, lmax = 7.3f, lstep = 0.0f;
    float rmin = 0.0f, rmax = 120.0f, rstep = 0.0f;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{0.0, first, last, lmin, lmax, lstep, rmin, rmax, rstep, "a", "H in m", "Q"};
        COMPOSE::GRAFRAMG(0, kXmax, 0, kYmax, axes, status);
        first = axes.timeFrom, last = axes.timeTo, lmin = axes.yFrom;
        lmax = axes.yTo, lstep = axes.yStep, rmin = axes.zFrom;
        rmax = axes.zTo, rstep = axes.zStep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(COMPOSE::TICKS.y.count, COMPOSE::TICKS.z.count);
    EXPECT_EQ(COMPOSE::TICKS.y.positions, COMPOSE::TICKS.z.positions);
    EXPECT_EQ(find("H in m")->colour, 1);  // capital H: colour 1
    // Left grid lines stored once, right ones neither drawn nor stored.
    EXPECT_EQ(COMPOSE::PAGE.gridLines.horizontalCount, COMPOSE::TICKS.y.count - 1);
    EXPECT_EQ(static_cast<int32_t>(horizontalGridLines().size()), COMPOSE::TICKS.y.count - 1);
    for (const Text& t : g_texts)
        if (t.x > kXmax && t.angle == 270.0f && t.text != "Q") {
            EXPECT_EQ(t.colour, 2);
        }
}

// A right axis whose ticks lie closer than its labels are long (six
// letters, ticks 6.8 letters apart): the labels stand at every second tick
// from the first, each a letter's width or more above the one below, and
// the last at the top; none is left out between two written ones. The
// left axis' short labels stand at every tick.
TEST_F(Frames, SidewaysLabelsCloserThanTheirLengthStandAtEverySecondTick) {
    const double w = DRAW.charWidth, top = 6 * 2900.0;
    float first = 0.0f, last = 10.0f, lmin = 0.0f, lmax = 6.0f, lstep = 1.0f;
    float rmin = -40000.0f, rmax = 20000.0f, rstep = 10000.0f;
    int32_t status = -1;
    COMPOSE::TimeAxes axes{0.0, first, last, lmin, lmax, lstep, rmin, rmax, rstep, "d", "V in m3", "Q in m3/d"};
    COMPOSE::GRAFRAMG(0, kXmax, 0, top, axes, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(COMPOSE::TICKS.z.count, 6);
    std::vector<std::pair<std::string, double>> right, left;
    for (const Text& t : g_texts) {
        const std::string text = FIXEDTEXT::trimLeft(t.text);
        if (t.angle == 270.0f && t.x < kXmax + w) right.emplace_back(text, t.y);
        if (t.angle == 90.0f && t.x > -w) left.emplace_back(text, t.y);
    }
    const std::vector<std::pair<std::string, double>> every2nd = {
        {"-40000", 0.0}, {"-20000", 2 * 2900.0}, {"0", 4 * 2900.0}, {"20000", top}};
    EXPECT_EQ(right, every2nd);
    // Each label (centred at its tick, the first from ymin, the last down
    // from ymax) a letter's width above the one below it.
    auto extent = [&](size_t k, double& low, double& high) {
        const double l = static_cast<double>(right[k].first.size()) * w, y = right[k].second;
        low = k == 0 ? y : k + 1 == right.size() ? y - l : y - 0.5 * l;
        high = k == 0 ? y + l : k + 1 == right.size() ? y : y + 0.5 * l;
    };
    for (size_t k = 1; k < right.size(); ++k) {
        double low0 = 0, high0 = 0, low1 = 0, high1 = 0;
        extent(k - 1, low0, high0);
        extent(k, low1, high1);
        EXPECT_GE(low1 - high0, w) << right[k - 1].first << " and " << right[k].first;
    }
    EXPECT_EQ(left.size(), 7u) << "the left axis' labels 0 to 6";
}

TEST_F(Frames, GraphicTypeCodes) {
    for (int32_t code : {2, 3}) {
        SCOPED_TRACE(code);
        g_texts.clear();
        g_lines.clear();
        LAYERS.gridState = code;
        COMPOSE::PAGE.bottomTitle = true;
        COMPOSE::PAGE.gridLines.verticalCount = 7;
        float first = 0.0f, last = 10.0f, v0 = 0.0f, v1 = 10.0f, vs = 0.0f;
        int32_t status = -1;
        {
            COMPOSE::TimeAxes axes{0.0, first, last, v0, v1, vs, 0.0f, 0.0f, 0.0f, "h", "m", {}};
            COMPOSE::GRAFRAMP(0, kXmax, 0, kYmax, axes, status);
            first = axes.timeFrom, last = axes.timeTo, v0 = axes.yFrom;
            v1 = axes.yTo, vs = axes.yStep;
        }
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(g_lines.empty());
        EXPECT_EQ(COMPOSE::PAGE.gridLines.verticalCount, 0);
        EXPECT_EQ(COMPOSE::PAGE.gridLines.horizontalCount, 0);
        EXPECT_EQ(g_texts.empty(), code == 3);
        EXPECT_EQ(COMPOSE::PAGE.bottomTitle, code == 2);
        EXPECT_NEAR(COMPOSE::PAGE.yAxis.factor, 3000.0, 1e-9);
    }
}

TEST_F(Frames, TimePlotValueLabelsShareTheirDecimals) {
    float first = 0.0f, last = 10.0f, v0 = 1.0f, v1 = 2.0f, vs = 0.5f;
    int32_t status = -1;
    {
        COMPOSE::TimeAxes axes{0.0, first, last, v0, v1, vs, 0.0f, 0.0f, 0.0f, "h", "level in m", {}};
        COMPOSE::GRAFRAMP(0, kXmax, 0, kYmax, axes, status);
        first = axes.timeFrom, last = axes.timeTo, v0 = axes.yFrom;
        v1 = axes.yTo, vs = axes.yStep;
    }
    ASSERT_EQ(status, 0);
    const double w = DRAW.charWidth;
    for (const auto& [text, y, anchor] :
         {std::tuple{"1.0", 0.0, 6}, std::tuple{"1.5", 15000.0, 5}, std::tuple{"2.0", kYmax, 4}}) {
        const Text* t = find(text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_NEAR(t->x, -0.1 * w, 1e-9);
        EXPECT_NEAR(t->y, y, 1e-6);
        EXPECT_EQ(t->anchor, anchor);
        EXPECT_EQ(t->angle, 0.0f);
    }
    const Text* title = find("level in m");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->x, w - 9.0 * kH, 1e-6);
    EXPECT_NEAR(title->y, kYmax + 0.5 * kH, 1e-9);
    EXPECT_EQ(title->anchor, 8);
    EXPECT_EQ(COMPOSE::PAGE.gridLines.horizontalCount, 1);
}

TEST_F(Frames, DiagramWithOneAndWithTwoValueAxes) {
    // x 0..1000 by 10: capped at 25 intervals, 40 apart.
    float xlo = 0.0f, xhi = 1000.0f, xs = 10.0f, ylo = 0.0f, yhi = 50.0f, ys = 0.0f, zlo = 0.0f, zhi = 0.0f,
          zs = 0.0f;
    int32_t status = -1;
    {
        COMPOSE::DiagramAxes axes{xlo, xhi, xs, ylo, yhi, ys, zlo, zhi, zs, "area in m2", "level", ""};
        COMPOSE::GRAFRAMD(0, kXmax, 0, kYmax, axes, status);
        xlo = axes.xmin, xhi = axes.xmax, xs = axes.xstep;
        ylo = axes.ymin, yhi = axes.ymax, ys = axes.ystep;
        zlo = axes.zmin, zhi = axes.zmax, zs = axes.zstep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(COMPOSE::TICKS.x.count, 25);
    EXPECT_EQ(COMPOSE::TICKS.x.labels[1].substr(0, 2), "40");
    EXPECT_TRUE(COMPOSE::PAGE.bottomTitle);
    EXPECT_EQ(count("50"), 2);  // both sides, colour 1
    for (const Text& t : g_texts)
        if (t.text == "50") {
            EXPECT_EQ(t.colour, 1);
        }
    EXPECT_EQ(find("level")->colour, 1);
    // Ticks 1600 apart with labels of three characters (1286 wide): every
    // inner label still clears 0.6 of its length after the end of the one
    // before, but the last, "1000" (1714 wide), would reach back over the
    // end of "960" (39043 > 40000 - 1714) and is left out.
    int32_t xLabels = 0;
    for (const Text& t : g_texts) xLabels += t.angle == 0.0f && t.y < 0 && t.y > -kH ? 1 : 0;
    EXPECT_EQ(xLabels, 25);
    EXPECT_EQ(find("1000"), nullptr);
    ASSERT_NE(find("960"), nullptr);
    EXPECT_NEAR(find("960")->y, -0.25 * DRAW.charWidth, 1e-9);
    const Text* first = find("0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->anchor, 2);

    // With a z axis: y in colour 4, z in colour 2, one set of tick heights.
    g_texts.clear();
    g_lines.clear();
    xs = 0.0f;
    ys = 0.0f;
    ylo = 0.0f;
    yhi = 7.3f;
    zlo = 0.0f;
    zhi = 120.0f;
    {
        COMPOSE::DiagramAxes axes{xlo, xhi, xs, ylo, yhi, ys, zlo, zhi, zs, "x", "y", "z"};
        COMPOSE::GRAFRAMD(0, kXmax, 0, kYmax, axes, status);
        xlo = axes.xmin, xhi = axes.xmax, xs = axes.xstep;
        ylo = axes.ymin, yhi = axes.ymax, ys = axes.ystep;
        zlo = axes.zmin, zhi = axes.zmax, zs = axes.zstep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(COMPOSE::TICKS.y.count, COMPOSE::TICKS.z.count);
    EXPECT_EQ(find("y")->colour, 4);
    EXPECT_EQ(find("z")->colour, 2);
    EXPECT_EQ(find("z")->angle, 270.0f);
    // y grid lines stored, z grid lines drawn too but not stored.
    EXPECT_EQ(COMPOSE::PAGE.gridLines.horizontalCount, COMPOSE::TICKS.y.count - 1);
    EXPECT_EQ(static_cast<int32_t>(horizontalGridLines().size()), 2 * (COMPOSE::TICKS.y.count - 1));
}

TEST_F(Frames, DiagramOfOneValueAxis) {
    // A blank x title: ten x intervals whatever the step, no x labels or
    // grid lines, no lowest y label; y labels with equal decimals.
    float xlo = 0.0f, xhi = 50.0f, xs = 7.0f, ylo = 0.0f, yhi = 1.5f, ys = 0.25f;
    int32_t status = -1;
    {
        COMPOSE::DiagramAxes axes{xlo, xhi, xs, ylo, yhi, ys, 0.0f, 0.0f, 0.0f, "", "volume", {}};
        COMPOSE::GRAFRAME(0, kXmax, 0, kYmax, axes, status);
        xlo = axes.xmin, xhi = axes.xmax, xs = axes.xstep;
        ylo = axes.ymin, yhi = axes.ymax, ys = axes.ystep;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(COMPOSE::TICKS.x.count, 10);
    EXPECT_EQ(xs, 5.0f);
    EXPECT_TRUE(verticalGridLines().empty());
    EXPECT_EQ(find("0.00"), nullptr);
    ASSERT_NE(find("0.50"), nullptr);
    ASSERT_NE(find("1.00"), nullptr);
    EXPECT_EQ(find("1.50")->anchor, 4);
    EXPECT_FALSE(COMPOSE::PAGE.bottomTitle);
    EXPECT_EQ(COMPOSE::PAGE.gridLines.horizontalCount, 5);
    // With an x title the lowest y label is written.
    g_texts.clear();
    {
        COMPOSE::DiagramAxes axes{xlo, xhi, xs, ylo, yhi, ys, 0.0f, 0.0f, 0.0f, "x", "volume", {}};
        COMPOSE::GRAFRAME(0, kXmax, 0, kYmax, axes, status);
        xlo = axes.xmin, xhi = axes.xmax, xs = axes.xstep;
        ylo = axes.ymin, yhi = axes.ymax, ys = axes.ystep;
    }
    ASSERT_NE(find("0.00"), nullptr);
    EXPECT_EQ(find("0.00")->anchor, 6);
}

TEST_F(Frames, RefusedAxesEndTheFrame) {
    // A value step above twice its range leaves no tick interval.
    float xlo = 0.0f, xhi = 10.0f, xs = 1.0f, ylo = 0.0f, yhi = 2.0f, ys = 5.0f, z0 = 0, z1 = 0, zs = 0;
    int32_t status = 0;
    DRAW.clipping = true;
    {
        COMPOSE::DiagramAxes axes{xlo, xhi, xs, ylo, yhi, ys, z0, z1, zs, "x", "y", ""};
        COMPOSE::GRAFRAMD(0, kXmax, 0, kYmax, axes, status);
        xlo = axes.xmin, xhi = axes.xmax, xs = axes.xstep;
        ylo = axes.ymin, yhi = axes.ymax, ys = axes.ystep;
        z0 = axes.zmin, z1 = axes.zmax, zs = axes.zstep;
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(DRAW.clipping);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"gngsca", "graframd"}));
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("has no tick"), std::string::npos);
    // A calendar axis that ends before its start.
    float first = 100.0f, last = 0.0f, l0 = 0, l1 = 1, ls = 0, r0 = 0, r1 = 0, rs = 0;
    {
        COMPOSE::TimeAxes axes{absolute("01.01.2000"), first, last, l0, l1, ls, 0.0f, 0.0f, 0.0f, "k", "v", {}};
        COMPOSE::GRAFRAMP(0, kXmax, 0, kYmax, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "graframp");
    {
        COMPOSE::TimeAxes axes{absolute("01.01.2000"), first, last, l0, l1, ls, r0, r1, rs, "k", "v", ""};
        COMPOSE::GRAFRAMG(0, kXmax, 0, kYmax, axes, status);
        first = axes.timeFrom, last = axes.timeTo, l0 = axes.yFrom;
        l1 = axes.yTo, ls = axes.yStep, r0 = axes.zFrom;
        r1 = axes.zTo, rs = axes.zStep;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "graframg");
}

}  // namespace
