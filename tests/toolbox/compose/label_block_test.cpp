// The label block: its rules at 60, 20, 10 and 5 mm (with the editor row
// at 13, 5, 3 and 1 of 17 rows), its text rows and the scale of a map or a
// section worked out by hand from the 60 x 80 mm block at the page scale,
// the pages that print no scale, a block partly or wholly below the plan
// window, the block on the screen (raster) and in an object file; the plot
// date and the prompt line.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/compose_fixture.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/compose/labelblock.h"
#include "tests/support/line_file_reader.h"

namespace {

using namespace COMPOSE;
using TLV::DRAW;

// A segment of the expected rules.
struct Segment {
    std::vector<double> x, y;
};

class LabelBlock : public ComposeFixture {
  protected:
    void SetUp() override {
        ComposeFixture::SetUp();
        int32_t status = 0;
        TLV::GRADATSET("03.04.2025", status);
    }
    // A map of 1000 x 1000 m at 1:N on the recording device, the label
    // block switched on with its lines.
    void page(int32_t N, const std::vector<std::string>& label) {
        define(ARR::isolab, label);
        openRecorder(TLV::WorldWindow{0.0, 1000.0, 0.0, 1000.0}, TLV::WorldWindow{-100.0, 1800.0, -100.0, 1100.0});
        DRAW.frameMargin = 20.0f;
        DRAW.labelLetterSize = 10.0f;
        DRAW.labelBlockSize = N;
        DRAW.clipping = true;
        PAGE.sideLabelBlock = true;
        TLV::LAYERS.gridState = 1;
    }
    static std::vector<Segment> lines() {
        std::vector<Segment> out;
        for (const auto& r : recorded(Recorded::Line)) out.push_back({r.x, r.y});
        return out;
    }
    static void expectSegments(const std::vector<Segment>& actual, const std::vector<Segment>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("segment " + std::to_string(k));
            ASSERT_EQ(actual[k].x.size(), expected[k].x.size());
            for (size_t p = 0; p < expected[k].x.size(); ++p) {
                EXPECT_NEAR(actual[k].x[p], expected[k].x[p], 1e-6);
                EXPECT_NEAR(actual[k].y[p], expected[k].y[p], 1e-6);
            }
        }
    }
    // The text written at the point with the anchor, or nullptr.
    static const Recorded* textAt(double x, double y, int32_t anchor) {
        for (const auto& r : RecordingDevice::calls())
            if (r.kind == Recorded::Text && std::abs(r.x[0] - x) < 1e-6 && std::abs(r.y[0] - y) < 1e-6 &&
                r.anchor == anchor)
                return &r;
        return nullptr;
    }
};

TEST_F(LabelBlock, RulesRowsAndScaleOfAMap) {
    // 1:10000: the block is 600 x 800 m; its left edge 1.5 frame units
    // right of the plan window's corner (1000, 0): x0 = 1030.
    page(10000, goodLabel());
    DRAW.clipping = false;
    GRALABEL();
    EXPECT_TRUE(DRAW.clipping);
    const double x0 = 1030.0, x1 = 1630.0;
    expectSegments(lines(), {
                                {{x0, x1}, {0.0, 0.0}},
                                {{x1, x1, x0, x0}, {0.0, 800.0, 800.0, 0.0}},
                                {{x0, x1}, {600.0, 600.0}},
                                {{x0, x1}, {200.0, 200.0}},
                                {{x0, x1}, {100.0, 100.0}},
                                {{x0, x1}, {50.0, 50.0}},
                                {{1330.0, 1330.0}, {0.0, 50.0}},
                            });
    // Rows of 5 mm (50 m): the title rows 1 to 3 below the top, the body
    // rows half a row lower; the label text height 1.3 mm = 13 m, bold
    // 1.25 times that.
    struct Row {
        double y;
        const char* text;
        float height;
    };
    const Row rows[] = {
        {750.0, "Heads of the upper aquifer", 16.25f},
        {700.0, "Example project", 13.0f},
        {650.0, "1 July 2020", 13.0f},
        {575.0, "row four", 13.0f},
        {475.0, "row six", 13.0f},
        {125.0, "row thirteen", 13.0f},
        {75.0, "checked by the office", 13.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const Recorded* t = textAt(1330.0, r.y, 1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, r.text);
        EXPECT_FLOAT_EQ(t->size, r.height);
    }
    // The bottom row: the scale in the left half, slot 15 in the right.
    const Recorded* scale = textAt(1030.0 + 150.0, 25.0, 1);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text, "Ma\xE1stab 1:10000");
    const Recorded* sheet = textAt(1030.0 + 450.0, 25.0, 1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text, "sheet 4");
    // Style and height are back.
    EXPECT_EQ(PAGE.textStyle, 1);
    EXPECT_FLOAT_EQ(DRAW.charHeight, 10.0f);
}

TEST_F(LabelBlock, ScaleTexts) {
    struct Case {
        int32_t N;
        float exaggeration;
        std::string text;
    };
    const Case cases[] = {
        {25000, 1.0f, "Ma\xE1stab 1:25000"}, {500, 1.0f, "Ma\xE1stab 1:500"}, {50, 1.0f, "Ma\xE1stab 1: 50"},
        // Wider than its six places: whole, the label grows.
        {1000000, 1.0f, "Ma\xE1stab 1:1000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        page(c.N, goodLabel());
        DRAW.verticalExaggeration = c.exaggeration;
        GRALABEL();
        const double S = c.N, xs = 1000.0 + 30.0 + 0.06 * S / 4.0, y = 0.5 * 0.005 * S;
        const Recorded* t = textAt(xs, y, 1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, c.text);
    }
}

TEST_F(LabelBlock, TheLengthAndHeightScalesOfASection) {
    // Exaggeration 10 at 1:5000: the height scale is 1:500.
    page(5000, goodLabel());
    DRAW.verticalExaggeration = 10.0f;
    GRALABEL();
    const double xs = 1030.0 + 300.0 / 4.0, y = 0.5 * 25.0;
    const float h0 = 0.0013f * 5000.0f;
    const double cw = 0.8571428 * h0;
    ASSERT_NE(textAt(xs - 0.5 * cw, y, 5), nullptr);
    EXPECT_EQ(textAt(xs - 0.5 * cw, y, 5)->text, "Ma\xE1stab");
    const Recorded* length = textAt(xs + 0.5 * cw, y + 0.1 * h0, 8);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->text, "L 1:5000");
    const Recorded* height = textAt(xs + 0.5 * cw, y - 0.1 * h0, 2);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->text, "H 1:500");

    // An exaggeration below 0.5 has no height scale (no division by 0).
    page(5000, goodLabel());
    DRAW.verticalExaggeration = 0.3f;
    GRALABEL();
    EXPECT_NE(text("L 1:5000"), nullptr);
    for (const auto& r : recorded(Recorded::Text)) EXPECT_EQ(r.text.rfind("H 1:", 0), std::string::npos) << r.text;
}

TEST_F(LabelBlock, PagesWithoutAScale) {
    enum What { TimeGraph, Diagram, NoCoordinates, NoScaleFlag, EpsWithoutScaleText };
    for (const What w : {TimeGraph, Diagram, NoCoordinates, NoScaleFlag, EpsWithoutScaleText}) {
        SCOPED_TRACE(static_cast<int>(w));
        page(10000, goodLabel());
        TLV::PLOT.plotKind = {1, 0, w == TimeGraph ? 1 : 0, 0, w == Diagram ? 1 : 0};
        TLV::LAYERS.gridState = w == NoCoordinates ? 3 : 1;
        PAGE.noScale = w == NoScaleFlag;
        PAGE.scaleText = w != EpsWithoutScaleText;
        if (w == EpsWithoutScaleText) {
            TLV::graphicsServices().devices[TLV::kDeviceEps] = &RecordingDevice::device();
            DRAW.device = TLV::kDeviceEps;
        }
        GRALABEL();
        // No divider; slot 15 centred across the block.
        EXPECT_EQ(lines().size(), 6u);
        const Recorded* sheet = textAt(1330.0, 25.0, 1);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->text, "sheet 4");
        for (const auto& r : recorded(Recorded::Text)) EXPECT_EQ(r.text.find("stab"), std::string::npos);
        TLV::graphicsServices().devices[TLV::kDeviceEps] = nullptr;
        PAGE = PageState{};
    }
}

TEST_F(LabelBlock, TwoTitleRowsSpreadWhenTheThirdIsBlank) {
    auto label = goodLabel();
    label[3] = "n                                     |";
    page(10000, label);
    GRALABEL();
    ASSERT_NE(textAt(1330.0, 730.0, 1), nullptr);
    EXPECT_EQ(textAt(1330.0, 730.0, 1)->text, "Heads of the upper aquifer");
    ASSERT_NE(textAt(1330.0, 670.0, 1), nullptr);
    EXPECT_EQ(textAt(1330.0, 670.0, 1)->text, "Example project");
}

TEST_F(LabelBlock, TheEditorRowAndThePlotDate) {
    page(10000, goodLabel("n Bearbeiter: A. Person               |"));
    GRALABEL();
    const double c = 800.0 / 17.0, a = static_cast<float>(c), x0 = 1030.0, x1 = 1630.0;
    const auto l = lines();
    ASSERT_EQ(l.size(), 7u);
    EXPECT_NEAR(l[2].y[0], 12.0 * c + a, 1e-9);
    EXPECT_NEAR(l[3].y[0], 4.0 * c + a, 1e-9);
    EXPECT_NEAR(l[4].y[0], 2.0 * c + a, 1e-9);
    EXPECT_NEAR(l[5].y[0], c, 1e-9);
    EXPECT_NEAR(l[6].y[1], c, 1e-9);  // the divider
    (void)x1;
    const double cw = 0.8571428 * 13.0;
    const Recorded* editor = textAt(x0 + 1.5 * cw, 800.0 - 14.5 * c, 9);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text, "Bearbeiter: A. Person");
    const Recorded* date = textAt(x0 + 1.5 * cw, 800.0 - 15.5 * c, 9);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->text, "03.04.2025");
}

TEST_F(LabelBlock, ABlockReachingBelowThePlanWindow) {
    // Its corner 30 mm (300 m) below the plan window's bottom.
    page(10000, goodLabel());
    PAGE.labelCornerX = 1000.0;
    PAGE.labelCornerY = -300.0;
    GRALABEL();
    const double x0 = 1030.0, x1 = 1630.0;
    // The edges start at the plan window's bottom; only the first rule lies
    // above it; no bottom edge, no divider.
    expectSegments(lines(), {
                                {{x1, x1, x0, x0}, {0.0, 500.0, 500.0, 0.0}},
                                {{x0, x1}, {300.0, 300.0}},
                            });
    // Body rows above the bottom are drawn, those below it not; the
    // editor-less row 14 and the scale have no such test.
    EXPECT_NE(textAt(1330.0, 500.0 - 4.5 * 50.0, 1), nullptr);
    EXPECT_EQ(textAt(1330.0, 500.0 - 10.5 * 50.0, 1), nullptr);
    EXPECT_NE(textAt(1330.0, 500.0 - 14.5 * 50.0, 1), nullptr);
    ASSERT_NE(textAt(1180.0, -275.0, 1), nullptr);

    // A block whose top lies below the plan window is not drawn at all.
    page(10000, goodLabel());
    PAGE.labelCornerX = 1000.0;
    PAGE.labelCornerY = -800.0;
    GRALABEL();
    EXPECT_TRUE(RecordingDevice::calls().empty());
}

TEST_F(LabelBlock, NothingWithoutALabelBlock) {
    for (int what = 0; what < 2; ++what) {
        page(10000, goodLabel());
        if (what == 0) DRAW.labelBlockSize = 0;
        if (what == 1) PAGE.sideLabelBlock = false;
        DRAW.clipping = false;
        GRALABEL();
        EXPECT_TRUE(RecordingDevice::calls().empty());
        EXPECT_FALSE(DRAW.clipping);
    }
}

TEST_F(LabelBlock, TheCoordinatesLayerOfTheLayeredDevices) {
    page(10000, goodLabel());
    auto& layers = DRAW.plotLayers;
    layers.count = 2;
    layers.names[0] = FIXEDTEXT::fit("contours", 32);
    layers.names[1] = FIXEDTEXT::fit("coordinates", 32);
    layers.current = 1;
    GRALABEL();
    EXPECT_EQ(layers.current, 2);
    // Without such a layer the current one stays.
    page(10000, goodLabel());
    layers.count = 1;
    layers.current = 1;
    GRALABEL();
    EXPECT_EQ(layers.current, 1);
}

TEST_F(LabelBlock, AFailureOfTheArraysEndsTheBlock) {
    // An "isolab" of fewer than 21 lines cannot be read whole.
    page(10000, {"+---", "n title |"});
    DRAW.clipping = true;
    GRALABEL();
    EXPECT_FALSE(DRAW.clipping);
    EXPECT_EQ(traceback().back(), "gralab");
}

TEST_F(LabelBlock, OnTheScreenTheTextsShrinkIntoTheBlock) {
    // A long bold title at a large base text height: on the screen every
    // text is made small enough to leave a character's room at each side.
    auto label = goodLabel();
    label[1] = "f A long title that fills the whole row |";
    define(ARR::isolab, label);
    window();
    TLV::GRWINDOW();
    DRAW.device = TLV::kDeviceScreen;
    DRAW.page = TLV::WorldWindow{-100.0, 1800.0, -100.0, 1100.0};
    DRAW.plan = TLV::WorldWindow{0.0, 1000.0, 0.0, 1000.0};
    int32_t status = -1;
    TLV::GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    DRAW.plan = TLV::WorldWindow{0.0, 1000.0, 0.0, 1000.0};
    DRAW.frameMargin = 20.0f;
    DRAW.labelLetterSize = 40.0f;
    DRAW.labelBlockSize = 10000;
    PAGE.sideLabelBlock = true;
    GRALABEL();
    const auto r = raster();
    const auto black = colour(1);
    auto inkIn = [&](double xa, double xb, double ya, double yb) {
        int32_t px0 = 0, py0 = 0, px1 = 0, py1 = 0;
        pixelOf(xa, ya, px0, py0);
        pixelOf(xb, yb, px1, py1);
        int64_t n = 0;
        for (int32_t py = std::min(py0, py1); py <= std::max(py0, py1); ++py)
            for (int32_t px = std::min(px0, px1); px <= std::max(px0, px1); ++px)
                if (px >= 0 && py >= 0 && px < r.width() && py < r.height() && r.at(px, py) == black) ++n;
        return n;
    };
    // The rules.
    for (const double y : {0.0, 50.0, 100.0, 200.0, 600.0, 800.0}) {
        SCOPED_TRACE(y);
        EXPECT_GT(inkIn(1040.0, 1620.0, y, y), 100);
    }
    // The title row carries ink, and none of it left or right of the block.
    EXPECT_GT(inkIn(1040.0, 1620.0, 735.0, 765.0), 50);
    EXPECT_EQ(inkIn(1000.0 + 5.0, 1025.0, 700.0, 780.0), 0);
    EXPECT_EQ(inkIn(1635.0, 1750.0, 700.0, 780.0), 0);
    // Nothing of the block below the plan window's bottom.
    EXPECT_EQ(inkIn(1040.0, 1620.0, -80.0, -10.0), 0);
    EXPECT_TRUE(PLATFORM::writePng(testOutputFolder() + "/label_block_screen.png"));
}

TEST_F(LabelBlock, InAnObjectFile) {
    define(ARR::isolab, goodLabel());
    TLV::setGraphicFileName(path("plan.tlv"));
    DRAW.device = TLV::kDeviceObject;
    DRAW.page = TLV::WorldWindow{-100.0, 1800.0, -100.0, 1100.0};
    DRAW.plan = TLV::WorldWindow{0.0, 1000.0, 0.0, 1000.0};
    DRAW.object.x0 = 0.0;
    DRAW.object.x1 = 19.0;
    DRAW.object.y0 = 0.0;
    DRAW.object.y1 = 12.0;
    int32_t status = -1;
    TLV::GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    DRAW.frameMargin = 20.0f;
    DRAW.labelLetterSize = 10.0f;
    DRAW.labelBlockSize = 10000;
    PAGE.sideLabelBlock = true;
    const double ox = DRAW.object.ox, sx = DRAW.object.sx, oy = DRAW.object.oy, sy = DRAW.object.sy;
    GRALABEL();
    TLV::GRASTP();
    const LineFile file = readLineFile(path("plan.tlo"));
    // Every rule of the block is among the object's lines, back in world
    // coordinates.
    const std::vector<Segment> rules = {
        {{1030.0, 1630.0}, {0.0, 0.0}},       {{1630.0, 1630.0, 1030.0, 1030.0}, {0.0, 800.0, 800.0, 0.0}},
        {{1030.0, 1630.0}, {600.0, 600.0}},   {{1030.0, 1630.0}, {200.0, 200.0}},
        {{1030.0, 1630.0}, {100.0, 100.0}},   {{1030.0, 1630.0}, {50.0, 50.0}},
        {{1330.0, 1330.0}, {0.0, 50.0}},
    };
    for (const auto& rule : rules) {
        bool found = false;
        for (const auto& e : file.elements) {
            if (e.kind != 0 || e.x.size() != rule.x.size()) continue;
            bool same = true;
            for (size_t p = 0; p < rule.x.size() && same; ++p)
                same = std::abs((e.x[p] - ox) / sx - rule.x[p]) < 0.01 && std::abs((e.y[p] - oy) / sy - rule.y[p]) < 0.01;
            found = found || same;
        }
        EXPECT_TRUE(found) << rule.x[0] << "," << rule.y[0] << " to " << rule.x.back() << "," << rule.y.back();
    }
    // The texts are stroke-font lines inside the block.
    int32_t inside = 0;
    for (const auto& e : file.elements)
        for (size_t p = 0; p < e.x.size(); ++p) {
            const double x = (e.x[p] - ox) / sx, y = (e.y[p] - oy) / sy;
            if (x > 1031.0 && x < 1629.0 && y > 1.0 && y < 799.0 && std::abs(y - 600.0) > 0.5 &&
                std::abs(y - 200.0) > 0.5 && std::abs(y - 100.0) > 0.5 && std::abs(y - 50.0) > 0.5)
                ++inside;
        }
    EXPECT_GT(inside, 200);
}

TEST_F(LabelBlock, ThePlotDate) {
    char today[16];
    {
        int32_t y = 0, m = 0, d = 0;
        GIBDAT(y, m, d);
        std::snprintf(today, sizeof today, "%02d.%02d.%04d", d, m, y);
    }
    DRAW.plotDate.clear();
    std::string date;
    int32_t status = -1;
    // The screen shows today's date and fixes nothing.
    DRAW.device = TLV::kDeviceScreen;
    TLV::GRADAT(date, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(date, today);
    EXPECT_TRUE(DRAW.plotDate.empty());
    // The first plot file of the run fixes it; later ones repeat it, even
    // when the day has changed meanwhile.
    DRAW.device = TLV::kDeviceEps;
    TLV::GRADAT(date, status);
    EXPECT_EQ(date, today);
    EXPECT_EQ(DRAW.plotDate, today);
    DRAW.plotDate = "01.01.1999";
    DRAW.device = TLV::kDeviceHpgl;
    TLV::GRADAT(date, status);
    EXPECT_EQ(date, "01.01.1999");
    // A date given by the user holds for every plot file; the screen still
    // shows today's.
    TLV::GRADATSET("24.12.2030", status);
    EXPECT_EQ(status, 0);
    TLV::GRADAT(date, status);
    EXPECT_EQ(date, "24.12.2030");
    DRAW.device = TLV::kDeviceScreen;
    TLV::GRADAT(date, status);
    EXPECT_EQ(date, today);
}

TEST_F(LabelBlock, ThePromptLineErasesTheOneBefore) {
    openRecorder(TLV::WorldWindow{0.0, 1000.0, 0.0, 1000.0}, TLV::WorldWindow{-200.0, 1400.0, -100.0, 1100.0});
    DRAW.labelLetterSize = 8.0f;
    TLV::SCREENWIN.width = 800.0;
    TLV::SCREENWIN.height = 600.0;
    DRAW.textSizeMode = 2;
    TLV::GRALEG("first prompt");
    TLV::GRALEG("second");
    const auto fills = recorded(Recorded::Rectangle);
    const auto texts = recorded(Recorded::Text);
    ASSERT_EQ(fills.size(), 2u);
    ASSERT_EQ(texts.size(), 2u);
    // The band of 3 to 5 text heights (1.25 x 8 = 10) above the page's
    // bottom, over the whole view window, in the background colour; the
    // second text stands where the first stood, on the band that erased it.
    for (const auto& f : fills) {
        EXPECT_DOUBLE_EQ(std::min(f.x[0], f.x[1]), -200.0);
        EXPECT_DOUBLE_EQ(std::max(f.x[0], f.x[1]), 1400.0);
        EXPECT_DOUBLE_EQ(std::min(f.y[0], f.y[1]), -70.0);
        EXPECT_DOUBLE_EQ(std::max(f.y[0], f.y[1]), -50.0);
        EXPECT_EQ(f.colour, DRAW.background);
    }
    EXPECT_EQ(texts[1].text, "second");
    EXPECT_DOUBLE_EQ(texts[1].x[0], 600.0);
    EXPECT_DOUBLE_EQ(texts[1].y[0], -60.0);
    EXPECT_EQ(texts[1].anchor, 1);
    EXPECT_TRUE(DRAW.clipping);
    EXPECT_FLOAT_EQ(DRAW.charHeight, 8.0f);

    // A window more than twice as wide as high takes the page opener's own
    // page window.
    PAGE.pageGeometry = 1;
    PAGE.pageX0 = -50.0;
    PAGE.pageX1 = 1250.0;
    TLV::SCREENWIN.width = 1500.0;
    TLV::SCREENWIN.height = 600.0;
    RecordingDevice::calls().clear();
    TLV::GRALEG("wide");
    const auto wide = recorded(Recorded::Rectangle);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_DOUBLE_EQ(std::min(wide[0].x[0], wide[0].x[1]), -50.0);
    EXPECT_DOUBLE_EQ(std::max(wide[0].x[0], wide[0].x[1]), 1250.0);
    ASSERT_NE(text("wide"), nullptr);
    EXPECT_DOUBLE_EQ(text("wide")->x[0], 600.0);
}

}  // namespace
