// The device-independent drawing interface with recording plot devices in
// the place of the plot file drivers: device numbers, the refused device
// without a driver, the shade rule, closing and clipping of fills, the EPS
// hand-over, symbol numbers, texts with markup, the DGN and HP-GL/2 text
// rules, the text question and the line width and height rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/graphics_fixture.h"

namespace {

using namespace TLV;

// What the recording device received.
struct Call {
    std::string what;
    std::vector<double> x, y;
    int32_t a = 0, b = 0, c = 0;
    float size = 0.0f;
    std::string text;
};
std::vector<Call> g_calls;

void record(std::string what, std::span<const double> x = {}, std::span<const double> y = {}, int32_t a = 0,
            int32_t b = 0, int32_t c = 0, float size = 0.0f, std::string text = {}) {
    g_calls.push_back(Call{std::move(what), {x.begin(), x.end()}, {y.begin(), y.end()}, a, b, c, size, std::move(text)});
}

PlotDevice recordingDevice() {
    PlotDevice d;
    d.open = [](int32_t, int32_t& status) {
        record("open");
        status = 0;
    };
    d.stop = [] { record("stop"); };
    d.colour = [](int32_t c) { record("colour", {}, {}, c); };
    d.lineWidth = [](float w) { record("width", {}, {}, 0, 0, 0, w); };
    d.polyline = [](int32_t n, std::span<const double> x, std::span<const double> y) {
        record("polyline", x.first(static_cast<size_t>(n)), y.first(static_cast<size_t>(n)), n);
    };
    d.fill = [](std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
                int32_t pattern) {
        record("fill", x.first(static_cast<size_t>(n)), y.first(static_cast<size_t>(n)), colour, shade, pattern);
    };
    d.fillSolid = [](std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade) {
        record("solid", x.first(static_cast<size_t>(n)), y.first(static_cast<size_t>(n)), colour, shade);
    };
    d.fillHatched = [](std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour,
                       int32_t pattern) {
        record("hatched", x.first(static_cast<size_t>(n)), y.first(static_cast<size_t>(n)), colour, 0, pattern);
    };
    d.symbol = [](double x, double y, int32_t number, float size, int32_t colour) {
        const double px[1] = {x}, py[1] = {y};
        record("symbol", px, py, number, colour, 0, size);
    };
    d.character = [](double, double, float, float, float, char c, int32_t) { record("character", {}, {}, 0, 0, 0, 0.0f, std::string(1, c)); };
    d.text = [](double, double, float, int32_t anchor, std::string_view text, int32_t) {
        record("text", {}, {}, anchor, 0, 0, 0.0f, std::string(text));
    };
    d.marker = [](double, double, int32_t type, int32_t) { record("marker", {}, {}, type); };
    return d;
}

class DrawingInterface : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        g_calls.clear();
        device_ = recordingDevice();
        for (int32_t d : {kDeviceArcView, kDeviceHpgl, kDeviceEps, kDeviceDxf, kDeviceDgn})
            graphicsServices().devices[static_cast<size_t>(d)] = &device_;
        DRAW.plan = WorldWindow{0.0, 100.0, 0.0, 100.0};
        DRAW.page = DRAW.plan;
    }
    std::vector<std::string> calls() const {
        std::vector<std::string> names;
        for (const auto& c : g_calls) names.push_back(c.what);
        return names;
    }
    PlotDevice device_;
};

TEST_F(DrawingInterface, OtherDeviceNumbersDrawNothing) {
    openPixelScreen();
    const PLATFORM::Raster before = raster();
    for (int32_t device : {0, 8, -3}) {
        DRAW.device = device;
        int32_t status = -5;
        GRAOPIWS(0, status);
        EXPECT_EQ(status, -5) << device;
        const double x[3] = {10, 500, 500}, y[3] = {10, 10, 400};
        GRAPL(3, x, y);
        GRAPFL(x, y, 3, 2, 0, 0);
        GRASYMB(50, 50, 21, 10.0f, 2);
        GRATXTP(50, 50, 0.0f, 8, "text", 1);
        GRAPIXEL(3, x, y, 2);
        GRASTP();
    }
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(raster(), before);
}

TEST_F(DrawingInterface, APlotDeviceWithoutItsDriverIsRefused) {
    graphicsServices().devices[kDeviceEps] = nullptr;
    DRAW.device = kDeviceEps;
    int32_t status = 0;
    GRAOPIWS(0, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"graopiws"});
    ASSERT_FALSE(lastBox().empty());
    EXPECT_EQ(lastBox()[0], " Error: The output device 4 is not available.");
    // With its driver the device opens, the colour table filled first.
    graphicsServices().devices[kDeviceEps] = &device_;
    DRAW.insertionX = 5.0;
    GRAOPIWS(0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"open"});
    EXPECT_EQ(DRAW.insertionX, -1.0e38);
    EXPECT_FLOAT_EQ(DRAW.red[25], 1.0f);
}

TEST_F(DrawingInterface, TheShadeRuleAndTheEpsHandOver) {
    const double x[4] = {10, 20, 20, 10}, y[4] = {10, 10, 20, 10};
    struct Case {
        int32_t device, shade, pattern;
        std::vector<std::string> calls;
        int32_t shadeSeen;
    };
    const Case cases[] = {
        {kDeviceEps, 1, 0, {"solid"}, 0},      {kDeviceEps, 99, 0, {"solid"}, 0},
        {kDeviceEps, 50, 0, {"solid"}, 50},    {kDeviceEps, -30, 0, {"solid"}, -30},
        {kDeviceHpgl, 1, 0, {"fill"}, 1},      {kDeviceHpgl, 99, 0, {"fill"}, 99},
        {kDeviceDxf, 99, 0, {"fill"}, 0},      {kDeviceDxf, 99, 3, {"fill"}, 99},
        // A hatched EPS fill with a negative shade lies on the background.
        {kDeviceEps, -5, 3, {"solid", "hatched"}, 0},
        {kDeviceEps, 5, 3, {"hatched"}, 0},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        DRAW.device = c.device;
        DRAW.background = 90;
        GRAPFL(x, y, 4, 7, c.shade, c.pattern);
        EXPECT_EQ(calls(), c.calls) << c.device << " " << c.shade << " " << c.pattern;
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls[0].b, c.shadeSeen) << c.device << " " << c.shade;
        if (c.calls.size() == 2) {
            EXPECT_EQ(g_calls[0].a, 90);  // the background colour
            EXPECT_EQ(g_calls[1].c, 3);   // the pattern
        }
    }
    // GRAPFU corrects the caller's shade and hands the polygon on as it is.
    DRAW.device = kDeviceDxf;
    g_calls.clear();
    int32_t shade = 1;
    GRAPFU(x, y, 4, 7, shade, 0);
    EXPECT_EQ(shade, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].x.size(), 4u);
}

TEST_F(DrawingInterface, FillsAreClosedAndClipped) {
    DRAW.device = kDeviceDxf;
    // Without clipping: an open triangle is closed with a fourth point, a
    // closed polygon goes as it is, fewer than three points draw nothing.
    const double ox[3] = {10, 30, 20}, oy[3] = {10, 10, 40};
    GRAPFL(ox, oy, 3, 2, 0, 0);
    const double cx[4] = {10, 30, 20, 10}, cy[4] = {10, 10, 40, 10};
    GRAPFL(cx, cy, 4, 2, 0, 0);
    GRAPFL(ox, oy, 2, 2, 0, 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].x, (std::vector<double>{10, 30, 20, 10}));
    EXPECT_EQ(g_calls[1].x, (std::vector<double>{10, 30, 20, 10}));

    // With clipping: a U-shaped polygon whose arms leave the plan window
    // through its top edge and whose base lies outside it is drawn as two
    // closed pieces, one per arm.
    g_calls.clear();
    DRAW.clipping = true;
    DRAW.plan = WorldWindow{0.0, 100.0, 50.0, 100.0};
    const double ux[8] = {10, 90, 90, 70, 70, 30, 30, 10}, uy[8] = {10, 10, 80, 80, 20, 20, 80, 80};
    GRAPFL(ux, uy, 8, 2, 0, 0);
    ASSERT_EQ(g_calls.size(), 2u);
    for (const auto& piece : g_calls) {
        EXPECT_EQ(piece.x.front(), piece.x.back());
        EXPECT_EQ(piece.y.front(), piece.y.back());
        for (double yk : piece.y) EXPECT_GE(yk, 50.0 - 1e-9);
    }
    // A polygon wholly outside draws nothing; wholly inside goes closed.
    g_calls.clear();
    const double fx[3] = {200, 300, 250}, fy[3] = {200, 200, 300};
    GRAPFL(fx, fy, 3, 2, 0, 0);
    EXPECT_TRUE(g_calls.empty());
    const double ix[3] = {20, 40, 30}, iy[3] = {60, 60, 90};
    GRAPFL(ix, iy, 3, 2, 0, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].x.size(), 4u);
}

TEST_F(DrawingInterface, SymbolNumbersAreMappedForEveryDevice) {
    DRAW.device = kDeviceHpgl;
    DRAW.plotScale = 10000;
    GRASYMB(1, 2, 35, 4.0f, 3);
    GRASYMB(1, 2, 31, 4.0f, 3);
    GRASYMB(1, 2, 39, 4.0f, 3);
    GRASYMB(1, 2, 50, 2.0f, 3);
    GRASYMB(1, 2, 12, 2.0f, 3);
    ASSERT_EQ(g_calls.size(), 5u);
    EXPECT_EQ(g_calls[0].a, 21);
    EXPECT_FLOAT_EQ(g_calls[0].size, 15.0f);  // 1.5 mm on paper at 1:10000
    EXPECT_FLOAT_EQ(g_calls[1].size, 5.0f);
    EXPECT_FLOAT_EQ(g_calls[2].size, 25.0f);
    EXPECT_EQ(g_calls[3].a, 10);
    EXPECT_FLOAT_EQ(g_calls[3].size, 0.98f);
    EXPECT_EQ(g_calls[4].a, 12);
    EXPECT_FLOAT_EQ(g_calls[4].size, 2.0f);
}

TEST_F(DrawingInterface, PlacedTextsByDevice) {
    DRAW.charHeight = 3.0f;
    DRAW.charWidth = 2.5f;
    // Markup goes character by character on every device.
    DRAW.device = kDeviceDxf;
    GRATXTP(10, 10, 0.0f, 8, "H{2}O", 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"character", "character", "character"}));
    EXPECT_EQ(g_calls[1].text, "2");
    // ArcView, EPS and DXF receive the text in the DOS code page.
    g_calls.clear();
    GRATXTP(10, 10, 0.0f, 8, "Ma\xDF/", 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].text, "Ma\xE1\\");
    // DGN: the umlauts spelt out when its settings say so, else the Windows
    // code page again.
    DRAW.device = kDeviceDgn;
    for (const bool spelt : {true, false}) {
        g_calls.clear();
        DRAW.dgnUmlauts = spelt;
        GRATXTP(10, 10, 0.0f, 8, "Ma\xDF", 1);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].text, spelt ? "Mass" : "Ma\xDF");
    }
    // HP-GL/2 draws a text with "|" through the stroke font, with pen width 0.
    DRAW.device = kDeviceHpgl;
    g_calls.clear();
    GRATXTP(10, 10, 0.0f, 8, "a|b", 1);
    EXPECT_EQ(g_calls.front().what, "width");
    EXPECT_FLOAT_EQ(g_calls.front().size, 0.0f);
    const auto names = calls();
    EXPECT_EQ(std::count(names.begin(), names.end(), "text"), 0);
    EXPECT_GT(std::count(names.begin(), names.end(), "polyline"), 3);
    g_calls.clear();
    GRATXTP(10, 10, 0.0f, 4, "ab", 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"text"});
    EXPECT_EQ(g_calls[0].a, 4);
    // A placed text of any length is drawn whole, also through the stroke
    // font: 200 characters of one stroke each.
    std::string longText;
    for (int k = 0; k < 100; ++k) longText += "I|";
    g_calls.clear();
    GRATXTP(10, 10, 0.0f, 8, longText, 1);
    const auto strokes = calls();
    EXPECT_EQ(std::count(strokes.begin(), strokes.end(), "polyline"), 200);
    DRAW.device = kDeviceDxf;
    g_calls.clear();
    GRATXTP(10, 10, 0.0f, 8, longText, 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].text.size(), 200u);
}

TEST_F(DrawingInterface, TheTextQuestionBelongsToTheScreen) {
    static std::string asked;
    graphicsServices().getText = [](std::string_view prompt, std::string& text) {
        asked = std::string(prompt);
        text = "answer";
    };
    std::string text = "old";
    DRAW.device = kDeviceEps;
    GRATXTR("Label", text);
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(asked.empty());
    DRAW.device = kDeviceScreen;
    GRATXTR("Label", text);
    EXPECT_EQ(text, "answer");
    EXPECT_EQ(asked, "Label");
    // Without the dialog the text stays.
    graphicsServices().getText = nullptr;
    text = "kept";
    GRATXTR("Label", text);
    EXPECT_EQ(text, "kept");
}

TEST_F(DrawingInterface, WidthHeightColourAndExitOnTheScreen) {
    DRAW.device = kDeviceScreen;
    for (const auto& [width, expected] : std::vector<std::pair<float, int32_t>>{{0.4f, 0}, {0.5f, 1}, {2.49f, 2}, {6.7f, 7}}) {
        GRALPW(width);
        EXPECT_EQ(DRAW.lineWidth, expected) << width;
    }
    GRATXTH(7.0f);
    EXPECT_FLOAT_EQ(DRAW.charWidth, 6.0f);
    GRAEXIT(false);
    EXPECT_FALSE(PLATFORM::exitQuery());
    GRAEXIT(true);
    EXPECT_TRUE(PLATFORM::exitQuery());
    DRAW.device = kDeviceEps;
    GRAEXIT(false);
    EXPECT_TRUE(PLATFORM::exitQuery());
    // Conversions of texts: the screen and DGN to the DOS code page, the
    // object file unchanged.
    std::string out;
    DRAW.device = kDeviceScreen;
    GRATXTDT("\xE4/", out);
    EXPECT_EQ(out, "\x84\\");
    DRAW.device = kDeviceObject;
    GRATXTDT("\xE4/", out);
    EXPECT_EQ(out, "\xE4/");
}

}  // namespace
