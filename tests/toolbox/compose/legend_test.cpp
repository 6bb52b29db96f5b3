// The legend: the positions of line, area (one and two columns), symbol,
// gauge box, text and heading entries worked out by hand from the
// millimetre layout at the page scale, the frame around them, no two texts
// overlapping and nothing reaching into the label block; the limit of the
// room above the label block, malformed lines, continuation rows, the list
// of unlabelled gauges with its question, and a legend page on the screen
// saved as a picture.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/base/safefile.h"
#include "tests/support/compose_fixture.h"
#include "toolbox/compose/labelblock.h"

namespace {

using namespace COMPOSE;
using TLV::DRAW;

constexpr float H1 = 13.0f;  // 1.3 mm at 1:10000

class Legend : public ComposeFixture {
  protected:
    // A map of 1000 x 3000 m at 1:10000 on the recording device: the label
    // block's top at 800 m, the legend corner at (1000, 3000); the legend's
    // left edge L = 1030, samples from O = 1055 to e = 1245, texts from
    // d = 1255.
    void page(const std::vector<std::string>& legend, bool label = true, double top = 3000.0) {
        if (label) define(ARR::isolab, goodLabel());
        define(ARR::isoleg, legend);
        openRecorder(TLV::WorldWindow{0.0, 1000.0, 0.0, top}, TLV::WorldWindow{-100.0, 1800.0, -100.0, top + 100.0});
        DRAW.frameMargin = 20.0f;
        DRAW.labelLetterSize = 10.0f;
        DRAW.labelBlockSize = 10000;
        PAGE.sideLabelBlock = true;
        TLV::LAYERS.gridState = 1;
    }
    static const Recorded* textNear(std::string_view t, double x, double y, int32_t anchor) {
        for (const auto& r : RecordingDevice::calls())
            if (r.kind == Recorded::Text && r.text == t && std::abs(r.x[0] - x) < 1e-6 && std::abs(r.y[0] - y) < 1e-6 &&
                r.anchor == anchor)
                return &r;
        return nullptr;
    }
    // A label of a labelled line (its text slot may carry trailing blanks).
    static const Recorded* label(std::string_view t) {
        for (const auto& r : RecordingDevice::calls())
            if (r.kind == Recorded::Text && FIXEDTEXT::trimRight(r.text) == t) return &r;
        return nullptr;
    }
    // The box a recorded text covers.
    struct Box {
        double x0, x1, y0, y1;
    };
    static Box boxOf(const Recorded& r) {
        const double w = static_cast<double>(FIXEDTEXT::trimRight(r.text).size()) * r.width, h = r.size;
        double x0 = r.x[0], y0 = r.y[0] - h / 2.0;
        if (r.anchor == 1) x0 -= w / 2.0;
        if (r.anchor == 5) x0 -= w;
        if (r.anchor == 8) y0 = r.y[0];
        if (r.anchor == 2) y0 = r.y[0] - h;
        return {x0, x0 + w, y0, y0 + h};
    }
};

TEST_F(Legend, EntriesAtTheirPlacesBesideTheLabelBlock) {
    page({
        "* a comment line is skipped",
        "0 0 -1.0E38 1 0 4 Legend",
        "0 3 250 4 1 0 Heads in m",
        "0 2 -1.0E38 3 2 0 dashed line",
        "1 30 -1.0E38 5 0 1 sand",
        "2 1 -1.0E38 6 3 1 clay",
        "0 0 -1.0E38 2 5 2 well",
        "0 2 -1.0E38 4 5 2 gauges",
        "0 0 0 0 0 0 first row",
        "0 0 0 0 0 3 second row",
        "0 0 -1.0E38 1 0 3 a text entry",
    });
    GRALABEL();
    // The heading 3.3 mm below the corner, at O.
    ASSERT_NE(textNear("Legend", 1055.0, 2967.0, 9), nullptr);
    // The line entry 7.5 mm lower: a solid line of width 3 in colour 4 with
    // its value cut in, the text beside it.
    // The sample from O to e with a gap for the label in its middle.
    double drawn = 0.0;
    for (const auto& r : recorded(Recorded::Line))
        if (r.x.size() == 2 && r.y[0] == 2892.0 && r.y[1] == 2892.0 && r.colour == 4 && r.width == 3.0f) {
            EXPECT_GE(std::min(r.x[0], r.x[1]), 1055.0);
            EXPECT_LE(std::max(r.x[0], r.x[1]), 1245.0);
            drawn += std::abs(r.x[1] - r.x[0]);
        }
    EXPECT_GT(drawn, 100.0);
    EXPECT_LT(drawn, 190.0);
    ASSERT_NE(label("250"), nullptr);
    EXPECT_DOUBLE_EQ(label("250")->x[0], 1150.0);
    EXPECT_DOUBLE_EQ(label("250")->y[0], 2892.0);
    EXPECT_NE(textNear("Heads in m", 1255.0, 2892.0, 9), nullptr);
    // The dashed line without a value.
    const auto dashed = recorded(Recorded::Dashed);
    ASSERT_EQ(dashed.size(), 1u);
    EXPECT_EQ(dashed[0].y, (std::vector<double>{2817.0, 2817.0}));
    EXPECT_EQ(dashed[0].colour, 3);
    EXPECT_EQ(dashed[0].width, 2.0f);
    EXPECT_NE(textNear("dashed line", 1255.0, 2817.0, 9), nullptr);
    // Two area boxes of 5 mm height side by side in one row: a tint of 30
    // on the left, hatch 3 on the right.
    const auto fills = recorded(Recorded::Fill);
    ASSERT_GE(fills.size(), 2u);
    auto span = [](const std::vector<double>& v) {
        return std::pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    EXPECT_EQ(span(fills[0].x), std::pair(1055.0, 1205.0));
    EXPECT_EQ(span(fills[0].y), std::pair(2717.0, 2767.0));
    EXPECT_EQ(fills[0].colour, 5);
    EXPECT_EQ(fills[0].shade, 30);
    EXPECT_EQ(fills[0].pattern, 0);
    EXPECT_EQ(span(fills[1].x), std::pair(1340.0, 1490.0));
    EXPECT_EQ(span(fills[1].y), std::pair(2717.0, 2767.0));
    EXPECT_EQ(fills[1].colour, 6);
    EXPECT_EQ(fills[1].pattern, 3);
    EXPECT_NE(textNear("sand", 1220.0, 2742.0, 9), nullptr);
    EXPECT_NE(textNear("clay", 1505.0, 2742.0, 9), nullptr);
    // The symbol in the middle of the sample room.
    const auto symbols = recorded(Recorded::Symbol);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].x[0], 1150.0);
    EXPECT_EQ(symbols[0].y[0], 2667.0);
    EXPECT_EQ(symbols[0].pattern, 5);
    EXPECT_EQ(symbols[0].colour, 2);
    EXPECT_NEAR(symbols[0].size, 0.4708 * std::hypot(0.8571428 * H1, H1), 1e-3);
    // The gauge box with two rows; the next two lines are its rows whatever
    // their kind, and the cursor drops a further H1 after the last.
    const double K = 2592.0;
    EXPECT_NE(textNear("Messstelle", 1150.0, K, 1), nullptr);
    EXPECT_NE(textNear("------", 1150.0, K - 1.4 * H1, 1), nullptr);
    EXPECT_NE(textNear("------", 1150.0, K - 2.8 * H1, 1), nullptr);
    EXPECT_NE(textNear("gauges", 1255.0, K, 9), nullptr);
    EXPECT_NE(textNear("first row", 1255.0, K - 1.4 * H1, 9), nullptr);
    EXPECT_NE(textNear("second row", 1255.0, K - 2.8 * H1, 9), nullptr);
    // The stem starts 0.7 H1 below the last row and runs 0.75 H1 down; the
    // symbol stands 0.25 H1 below its end.
    EXPECT_NEAR(symbols[1].y[0], K - 2.8 * H1 - 0.7 * H1 - 0.75 * H1 - 0.25 * H1, 1e-6);
    const double textK = K - 2.8 * H1 - H1 - 33.0;
    EXPECT_NE(textNear("a text entry", 1255.0, textK, 9), nullptr);

    // The frame: top edge at the corner, closed 4 H1 below the last entry.
    const auto lines = recorded(Recorded::Line);
    const Recorded& frame = lines.back();
    const double bottom = textK - 4.0 * H1;
    ASSERT_EQ(frame.x.size(), 4u);
    EXPECT_EQ(frame.x, (std::vector<double>{1030.0, 1030.0, 1630.0, 1630.0}));
    EXPECT_NEAR(frame.y[0], 3000.0, 1e-9);
    EXPECT_NEAR(frame.y[1], bottom, 1e-6);
    bool topEdge = false;
    for (const auto& r : lines)
        topEdge = topEdge || (r.x == std::vector<double>{1030.0, 1630.0} && r.y == std::vector<double>{3000.0, 3000.0});
    EXPECT_TRUE(topEdge);

    // Nothing of the legend overlaps another text or reaches into the label
    // block (top at 800) or out of the frame.
    std::vector<Box> legendTexts;
    for (const auto& r : recorded(Recorded::Text)) {
        if (r.y[0] < 1000.0) continue;  // the label block's own rows
        const Box b = boxOf(r);
        EXPECT_GT(b.y0, 800.0) << r.text;
        EXPECT_GE(b.x0, 1030.0) << r.text;
        EXPECT_LE(b.x1, 1630.0) << r.text;
        EXPECT_GT(b.y0, bottom) << r.text;
        legendTexts.push_back(b);
    }
    for (size_t a = 0; a < legendTexts.size(); ++a)
        for (size_t b = a + 1; b < legendTexts.size(); ++b) {
            const Box& p = legendTexts[a];
            const Box& q = legendTexts[b];
            const bool overlap = p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1;
            EXPECT_FALSE(overlap) << a << " and " << b;
        }
    EXPECT_FLOAT_EQ(DRAW.charHeight, 10.0f);
}

TEST_F(Legend, LineStylesArrowsAndLabelledLines) {
    page({
        "0 1 -1.0E38 2 3 0 markers",
        "0 9 -1.0E38 2 9 0 arrow",
        "0 1 12.5 2 4 0 dashed with value",
        "0 1 7 2 5 0 solid with value",
        "0 1 -1.0E38 2 7 0 no line",
    });
    GRALABEL();
    // Style 3: solid with markers 7 at both ends.
    const auto markers = recorded(Recorded::Marker);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].pattern, 7);
    // The arrow: shortened by 2.5 mm (25 m) at each end, width 7 (9 held to
    // 7), then its head.
    bool shaft = false, head = false;
    for (const auto& r : recorded(Recorded::Line)) {
        shaft = shaft || (r.x == std::vector<double>{1080.0, 1220.0} && r.width == 7.0f);
        head = head || (r.x.size() == 3 && std::abs(r.x[1] - 1220.0) < 1e-9 && std::abs(r.x[0] - (1220.0 - 2 * H1)) < 1e-4);
    }
    EXPECT_TRUE(shaft);
    EXPECT_TRUE(head);
    // The values are cut into their lines as labels: style 4 dashed, style
    // 5 solid, the label in the line's colour on the sample's row.
    const double K3 = 3000.0 - 3 * 75.0, K4 = 3000.0 - 4 * 75.0;
    ASSERT_NE(label("12.5"), nullptr);
    EXPECT_DOUBLE_EQ(label("12.5")->y[0], K3);
    EXPECT_EQ(label("12.5")->colour, 2);
    ASSERT_NE(label("7"), nullptr);
    EXPECT_DOUBLE_EQ(label("7")->y[0], K4);
    bool dashed = false, solid = false;
    for (const auto& r : recorded(Recorded::Dashed)) dashed = dashed || (r.y.front() == K3 && r.y.back() == K3);
    for (const auto& r : recorded(Recorded::Line)) solid = solid || (r.y.size() >= 2 && r.y.front() == K4 && r.y.back() == K4);
    EXPECT_TRUE(dashed);
    EXPECT_TRUE(solid);
    // Style 7 draws no line, only its text.
    const double K5 = 3000.0 - 5 * 75.0;
    for (const auto& r : recorded(Recorded::Line)) EXPECT_FALSE(r.y.size() == 2 && r.y[0] == K5 && r.y[1] == K5);
    EXPECT_NE(textNear("no line", 1255.0, K5, 9), nullptr);
    EXPECT_EQ(TLV::DRAW.lineWidth, 1);
}

TEST_F(Legend, AFrameStartingAboveThePlanWindow) {
    // The corner 20 mm above the plan window: the first two entries lie
    // above its top and are not drawn, nor is a top edge; the frame's top
    // becomes the plan window's top with the first entry drawn.
    page({"0 1 -1.0E38 4 1 0 one", "0 1 -1.0E38 4 1 0 two", "0 1 -1.0E38 4 1 0 three"});
    PAGE.legendCornerX = 1000.0;
    PAGE.legendCornerY = 3200.0;
    GRALABEL();
    EXPECT_EQ(text("one"), nullptr);
    EXPECT_EQ(text("two"), nullptr);
    ASSERT_NE(textNear("three", 1255.0, 3200.0 - 225.0, 9), nullptr);
    const auto lines = recorded(Recorded::Line);
    for (const auto& r : lines) EXPECT_FALSE(r.y.size() == 2 && r.y[0] == 3200.0 && r.y[1] == 3200.0);
    ASSERT_EQ(lines.back().x.size(), 4u);
    EXPECT_DOUBLE_EQ(lines.back().y[0], 3000.0);
    EXPECT_DOUBLE_EQ(lines.back().y[3], 3000.0);
}

TEST_F(Legend, AGaugeBoxOfOneRow) {
    // Each box takes the line after it as its row.
    page({"0 1 -1.0E38 4 5 2 without value", "0 0 0 0 0 0 row a", "0 1 3.5 4 5 2 with value", "0 0 0 0 0 0 row b"});
    GRALABEL();
    const double K1 = 2925.0, K2 = K1 - 1.4 * H1 - H1 - 75.0;
    EXPECT_NE(textNear("row a", 1255.0, K1 - 1.4 * H1, 9), nullptr);
    EXPECT_NE(textNear("row b", 1255.0, K2 - 1.4 * H1, 9), nullptr);
    // "Messstelle" in the entry colour, below it "------" without a value
    // (and a line across the box), "Wert" with one.
    ASSERT_NE(textNear("Messstelle", 1150.0, K1, 1), nullptr);
    EXPECT_EQ(textNear("Messstelle", 1150.0, K1, 1)->colour, 4);
    EXPECT_NE(textNear("------", 1150.0, K1 - 1.4 * H1, 1), nullptr);
    EXPECT_NE(textNear("Wert", 1150.0, K2 - 1.4 * H1, 1), nullptr);
    int32_t across = 0;
    for (const auto& r : recorded(Recorded::Line))
        if (r.y.size() == 2 && r.y[0] == r.y[1] && (std::abs(r.y[0] - (K1 - 0.7 * H1)) < 1e-9 ||
                                                       std::abs(r.y[0] - (K2 - 0.7 * H1)) < 1e-9))
            ++across;
    EXPECT_EQ(across, 1);
    // The symbol 3.1 H1 below the entry.
    const auto symbols = recorded(Recorded::Symbol);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_NEAR(symbols[0].y[0], K1 - 3.1 * H1, 1e-9);
}

TEST_F(Legend, MalformedLinesTakeTheirDefaults) {
    page({
        // The width cannot be read: width 1, no value, kind 0; the rest of
        // the line is the text.
        "0 x 5 4 1 0 first",
        // The value cannot be read: no value, colour 0, style 0, kind 0.
        "0 2 abc 4 1 3 second",
        // Fields missing at the end read as 0: a line entry of style 0 with
        // the value 0.
        "0 2",
    });
    GRALABEL();
    EXPECT_NE(textNear("5 4 1 0 first", 1255.0, 2925.0, 9), nullptr);
    EXPECT_NE(textNear("4 1 3 second", 1255.0, 2850.0, 9), nullptr);
    // No sample line for style 0 with no value.
    for (const auto& r : recorded(Recorded::Line))
        EXPECT_FALSE(r.y.size() == 2 && (r.y[0] == 2925.0 || r.y[0] == 2850.0) && r.y[0] == r.y[1] && r.x[0] == 1055.0);
}

TEST_F(Legend, ARowWithoutAGaugeBoxMakesEveryLaterLineARow) {
    page({
        "0 0 0 1 0 5 stray row",
        "0 0 -1.0E38 1 0 4 would be a heading",
        "0 0 -1.0E38 1 0 3 would be a text",
    });
    GRALABEL();
    // Rows 1.4 H1 apart, at d in colour 1.
    EXPECT_NE(textNear("stray row", 1255.0, 3000.0 - 1.4 * H1, 9), nullptr);
    EXPECT_NE(textNear("would be a heading", 1255.0, 3000.0 - 2.8 * H1, 9), nullptr);
    EXPECT_NE(textNear("would be a text", 1255.0, 3000.0 - 4.2 * H1, 9), nullptr);
}

TEST_F(Legend, TooManyEntriesStopWithOneMessage) {
    std::vector<std::string> many;
    for (int k = 0; k < 40; ++k) many.push_back("0 1 -1.0E38 4 1 0 entry " + std::to_string(k));
    for (const int32_t geometry : {0, 1, 2}) {
        // Geometry 2: a map's page as geometry 0, in a German installation.
        SCOPED_TRACE(geometry);
        INSTALL.language = geometry == 2 ? 2 : 1;
        screen().boxes.clear();
        page(many, true, 2000.0);
        PAGE.pageGeometry = geometry == 2 ? 0 : geometry;
        GRALABEL();
        INSTALL.language = 1;
        EXPECT_EQ(screen().boxes.size(), geometry == 1 ? 0u : 1u);
        if (geometry != 1) {
            const std::string box = ScreenRecorder::lines(screen().boxes[0]).back();
            EXPECT_EQ(box, geometry == 0 ? "The legend holds too many entries for this scale"
                                         : "Legende enth\xE4lt f\xFCr diesen Ma\xDFstab zu viele Eintr\xE4ge");
        }
        // Entry n stands at 2000 - 75 n: the 15th (875) is still drawn, 3
        // base text heights above the label block's top, and then ends the
        // legend, less than 15 mm above it.
        int32_t entries = 0;
        for (const auto& r : recorded(Recorded::Text))
            if (r.text.rfind("entry ", 0) == 0) {
                ++entries;
                EXPECT_GT(r.y[0] - 3.0 * 10.0, 800.0) << r.text;
            }
        EXPECT_EQ(entries, 15);
        // The frame is closed all the same.
        const auto lines = recorded(Recorded::Line);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().x.size(), 4u);
        EXPECT_TRUE(DRAW.clipping);
        PAGE = PageState{};
    }
}

TEST_F(Legend, UnlabelledGaugesOnPlotFilesOnly) {
    TLV::setGraphicFileName(path("plan.lin"));
    write("plan.pof", "GWM 1\r\n\r\nGWM 17\r\n");
    // A legend of a comment only: the list starts 12 mm below the corner.
    const std::vector<std::string> legend = {"* nothing but a comment"};

    // On the screen: never.
    page(legend);
    DRAW.device = TLV::kDeviceScreen;
    window();
    TLV::GRWINDOW();
    int32_t status = -1;
    TLV::GRAOPIWS(0, status);
    DRAW.plan = TLV::WorldWindow{0.0, 1000.0, 0.0, 3000.0};
    PAGE.sideLabelBlock = true;
    window().shownDialogs.clear();
    GRALABEL();
    EXPECT_TRUE(window().shownDialogs.empty());

    // On a plot file: asked once; yes shows the heading and the names.
    page(legend);
    press(1);
    window().shownDialogs.clear();
    GRALABEL();
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    std::string all;
    for (const auto& c : window().shownDialogs[0].controls) all += c.text + "|";
    EXPECT_NE(all.find("Do you want to see unlabelled gauges in the legend?"), std::string::npos) << all;
    const double K = 3000.0 - 120.0;
    EXPECT_NE(textNear("Messstellen ohne Beschriftung", 1330.0, K, 1), nullptr);
    EXPECT_NE(textNear("GWM 1", 1055.0, K - 50.0, 9), nullptr);
    EXPECT_NE(textNear("GWM 17", 1055.0, K - 100.0, 9), nullptr);
    // The frame: its top edge at the corner.
    const auto lines = recorded(Recorded::Line);
    EXPECT_EQ(lines.back().x.size(), 4u);
    EXPECT_NEAR(lines.back().y[0], 3000.0, 1e-9);

    // Inside a contour map series the answer is remembered: no question.
    PAGE.mapCounter = 2;
    page(legend);
    window().shownDialogs.clear();
    GRALABEL();
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_NE(text("GWM 17"), nullptr);
    // Outside a series it is asked again; no leaves the list out.
    PAGE.mapCounter = 0;
    page(legend);
    press(2);
    window().shownDialogs.clear();
    GRALABEL();
    EXPECT_EQ(window().shownDialogs.size(), 1u);
    EXPECT_EQ(text("GWM 17"), nullptr);
    PAGE.mapCounter = 3;
    page(legend);
    window().shownDialogs.clear();
    GRALABEL();
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_EQ(text("GWM 17"), nullptr);
}

// While an export prepares its set of files, the legend lists the gauges
// of the list the set is to put in place (GWM 17), not those of the list
// still there (GWM 1), at the places of a list of its own (12 mm below the
// corner, then 5 mm a line); a list the set is to remove lists none, and
// nothing is asked. A set given up leaves the list as it was.
TEST_F(Legend, UnlabelledGaugesOfTheListAnExportPrepares) {
    TLV::setGraphicFileName(path("plan.lin"));
    write("plan.pof", "GWM 1\r\n");
    const std::vector<std::string> legend = {"* nothing but a comment"};
    {
        SAFEFILE::FileSet set;
        ASSERT_TRUE(SAFEFILE::writeFile(path("plan.pof"), "GWM 17\r\n"));
        page(legend);
        press(1);
        GRALABEL();
        EXPECT_TRUE(window().scriptDone());
        const double K = 3000.0 - 120.0;
        EXPECT_NE(textNear("Messstellen ohne Beschriftung", 1330.0, K, 1), nullptr);
        EXPECT_NE(textNear("GWM 17", 1055.0, K - 50.0, 9), nullptr);
        EXPECT_EQ(text("GWM 1"), nullptr);
    }
    EXPECT_EQ(fileContent(path("plan.pof")), "GWM 1\r\n");
    {
        SAFEFILE::FileSet set;
        ASSERT_TRUE(SAFEFILE::removeFile(path("plan.pof")));
        page(legend);
        window().shownDialogs.clear();
        GRALABEL();
        EXPECT_TRUE(window().shownDialogs.empty());
        EXPECT_EQ(text("Messstellen ohne Beschriftung"), nullptr);
        EXPECT_EQ(text("GWM 1"), nullptr);
    }
    EXPECT_EQ(fileContent(path("plan.pof")), "GWM 1\r\n");
}

TEST_F(Legend, AListThatCannotBeAskedForEndsTheDrawing) {
    TLV::setGraphicFileName(path("plan.lin"));
    std::filesystem::create_symlink(path("plan.pof"), path("plan.pof"));
    page({"0 1 -1.0E38 4 1 0 line"});
    GRALABEL();
    EXPECT_FALSE(DRAW.clipping);
    EXPECT_EQ(traceback(), std::vector<std::string>{"gralab"});
    EXPECT_NE(ScreenRecorder::lines(screen().boxes.back())[0].find("I/O-error during read"), std::string::npos);
}

TEST_F(Legend, ALegendPageOnTheScreen) {
    define(ARR::isolab, goodLabel());
    define(ARR::isoleg, {
                               "0 0 -1.0E38 1 0 4 Legend",
                               "0 2 98.5 4 1 0 head contours",
                               "0 1 -1.0E38 3 2 0 dashed boundary",
                               "0 0 -1.0E38 14 1 0 river",
                               "1 30 -1.0E38 5 0 1 sand",
                               "2 1 -1.0E38 6 3 1 clay",
                               "0 50 -1.0E38 8 0 1 gravel",
                               "0 0 -1.0E38 2 5 2 well",
                               "0 0 -1.0E38 2 1 2 spring",
                               "0 1 -1.0E38 4 5 2 gauge",
                               "0 0 0 0 0 0 head in m",
                               "0 0 -1.0E38 1 0 3 Heads on 1 July 2020",
                           });
    window();
    TLV::GRWINDOW();
    DRAW.device = TLV::kDeviceScreen;
    DRAW.page = TLV::WorldWindow{-100.0, 1800.0, -100.0, 2100.0};
    int32_t status = -1;
    TLV::GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    DRAW.plan = TLV::WorldWindow{0.0, 1000.0, 0.0, 2000.0};
    DRAW.frameMargin = 20.0f;
    DRAW.labelLetterSize = 10.0f;
    DRAW.labelBlockSize = 10000;
    PAGE.sideLabelBlock = true;
    // The plan window's outline, for the eye.
    const double fx[5] = {0, 1000, 1000, 0, 0}, fy[5] = {0, 0, 2000, 2000, 0};
    TLV::GRACOL(1);
    TLV::GRAPL(5, fx, fy);
    GRALABEL();
    ASSERT_TRUE(DRAW.clipping);
    const auto r = raster();
    const auto background = colour(90);
    auto inkIn = [&](double xa, double xb, double ya, double yb) {
        int32_t px0 = 0, py0 = 0, px1 = 0, py1 = 0;
        pixelOf(xa, ya, px0, py0);
        pixelOf(xb, yb, px1, py1);
        int64_t n = 0;
        for (int32_t py = std::min(py0, py1); py <= std::max(py0, py1); ++py)
            for (int32_t px = std::min(px0, px1); px <= std::max(px0, px1); ++px)
                if (px >= 0 && py >= 0 && px < r.width() && py < r.height() && r.at(px, py) != background) ++n;
        return n;
    };
    // The area boxes are filled in their colours.
    int32_t px = 0, py = 0;
    pixelOf(1130.0, 1667.0, px, py);
    EXPECT_NE(r.at(px, py), background);
    // Ink in the legend's rows, none between the legend frame's bottom and
    // the label block's top, none right of the frame.
    EXPECT_GT(inkIn(1040.0, 1620.0, 1700.0, 1990.0), 500);
    const auto lines = RecordingDevice::calls();
    (void)lines;
    EXPECT_EQ(inkIn(1035.0, 1625.0, 810.0, 1000.0), 0);
    EXPECT_EQ(inkIn(1640.0, 1790.0, 0.0, 2000.0), 0);
    EXPECT_TRUE(PLATFORM::writePng(testOutputFolder() + "/legend_page.png"));
}

}  // namespace
