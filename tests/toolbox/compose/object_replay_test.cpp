// Object files on maps: an object written by the object-file device is
// listed for a map, placed, marked and replayed on the screen (checked on
// the raster) and into an object file of the map (checked by the tests'
// own line file reader); the list's errors and quiet cases; the 1001st
// object; a work area too small for the raster; the element rules of the
// replay (colours, widths, value labels, filled areas, arrows, the drawing
// interrupt) and the label grid cleared once per replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/compose/grapco.h"
#include "toolbox/compose/gralinb.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/compose/linework_hooks.h"
#include "toolbox/compose/pagestate.h"
#include "tests/support/sample_object.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

// What the labelled lines were asked for.
struct LabelCall {
    std::string text;
    bool reset = false;
    int32_t colour = 0;
};
std::vector<LabelCall>& labelCalls() {
    static std::vector<LabelCall> calls;
    return calls;
}
void recordLabel(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind, int32_t colour,
                 std::string_view text, int32_t labelColour, bool& reset) {
    labelCalls().push_back({std::string(text), reset, labelColour});
    reset = false;
    GRAFCT(x, y, n, lineKind, 0, colour);
}

class ObjectReplay : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        int32_t words = 0, status = 0;
        AREAOD(16, words, status);
        ASSERT_EQ(status, 0);
        folder_ = std::make_unique<TestFolder>("objects");
        std::filesystem::create_directories("maps");
        maps_ = folder_->file("maps") + "/";
        labelCalls().clear();
        writeObject(maps_ + "obj1.tlv");
        showObjectLayer(true);
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        folder_.reset();
        GraphicsFixture::TearDown();
    }

    // An object of 100 x 50 units at the scale 1:1000 (0.1 x 0.05 in the
    // object file): a line of colour 2 from (10, 10) to (90, 40) and a
    // rectangle of colour 3 over 20..40 x 20..30, written by the object-file
    // device.
    static void writeObject(const std::string& graphic) { writeSampleObject(graphic); }
    static void showObjectLayer(bool shown) {
        LAYERS.count = 2;
        LAYERS.names[0] = FIXEDTEXT::fit("contours", 32);
        LAYERS.visible[0] = true;
        LAYERS.names[1] = FIXEDTEXT::fit("TLV-Object", 32);
        LAYERS.visible[1] = shown;
    }
    void writeList(const std::vector<std::string>& lines, const std::string& name = "map.tlo") {
        std::ofstream out(maps_ + name, std::ios::binary);
        for (const std::string& l : lines) out << l << "\r\n";
    }
    // The map page on the screen: one unit a pixel, the plan window
    // 0..800 x 0..700 of the page 0..1024 x 0..768, scale 1:1000, text
    // height 10.
    void openMap() {
        openPixelScreen(true);
        DRAW.plan = WorldWindow{0.0, 800.0, 0.0, 700.0};
        DRAW.plotScale = 1000;
        COMPOSE::PAGE.screenPageScale = 1000;
        DRAW.labelLetterSize = 10.0f;
        GRATXTH(10.0f);
    }
    void replayMap(int32_t& status, const std::string& graphic = "map.tlv") {
        std::vector<double> x(1000), y(1000);
        COMPOSE::GRAPCO(maps_ + graphic, x, y, 1000, status);
    }
    int64_t pixelsOf(int32_t colourNumber) const { return raster().count(colour(colourNumber)); }
    // Pixels other than the background in the square of half side h around
    // the world point.
    static int64_t drawnNear(double x, double y, int32_t h) {
        const PLATFORM::Raster r = raster();
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        int64_t n = 0;
        for (int32_t j = py - h; j <= py + h; ++j)
            for (int32_t i = px - h; i <= px + h; ++i)
                if (i >= 0 && j >= 0 && i < r.width() && j < r.height() && r.at(i, j) != colour(90)) ++n;
        return n;
    }

    std::unique_ptr<TestFolder> folder_;
    std::string maps_;
};

TEST_F(ObjectReplay, ListedObjectsArePlacedMarkedAndReplayedOnTheScreen) {
    // The second line separates x and y by a blank; the names are found in
    // the list's folder, not in the current one.
    // An object wider than the plan window finds no place.
    writeObject(maps_ + "wide.tlv");
    {
        // The same drawing in a frame of 0.9 x 0.05: 900 wide at 1:1000.
        std::filesystem::rename(maps_ + "wide.tlo", maps_ + "narrow.tlo");
        const LineFile narrow = readLineFile(maps_ + "narrow.tlo");
        int32_t pen = 1, st = 0;
        const double fx[5] = {0.0, 0.9, 0.9, 0.0, 0.0}, fy[5] = {0.0, 0.0, 0.05, 0.05, 0.0};
        ISOBLNWT(maps_ + "wide.tlo", 5, pen, -1.0e38f, 1, 0, 0, "", fx, fy, st);
        for (const LineElement& el : narrow.elements) {
            if (el.np < 1 || el.np == 5) continue;
            pen = el.pen;
            ISOBLNWT(maps_ + "wide.tlo", el.np, pen, el.value, el.colour, el.style, el.kind, el.text, el.x, el.y, st);
        }
        ISOBLNWT(maps_ + "wide.tlo", 0, pen, 0.0f, 0, 0, 0, "", fx, fy, st);
        ASSERT_EQ(st, 0);
    }
    writeList({"* objects of the test map", "><300,400>obj1.tlo", "><600 200>obj1.tlo", "><900,300>obj1.tlo",
               "><400,650>wide.tlo"});
    openMap();
    int32_t status = 0;
    replayMap(status);
    EXPECT_EQ(status, 0);
    // Two objects placed: two rectangles of 20 x 10 pixels (21 x 11 with
    // their edges) in colour 3 and two lines in colour 2.
    EXPECT_NEAR(static_cast<double>(pixelsOf(3)), 2.0 * 21 * 11, 2.0 * 21 + 2.0 * 11);
    EXPECT_GT(pixelsOf(2), 2 * 70);
    // Symbol 1 at both points; the point outside the plan window gets its
    // name above it but no symbol (symbols are clipped on the screen); the
    // object without a place gets a small symbol 10 at its point and its
    // name above it.
    EXPECT_GT(drawnNear(300.0, 400.0, 3), 0);
    EXPECT_GT(drawnNear(600.0, 200.0, 3), 0);
    EXPECT_EQ(drawnNear(900.0, 300.0, 2), 0);
    EXPECT_GT(drawnNear(900.0, 310.0, 20), 20);
    EXPECT_GT(drawnNear(400.0, 650.0, 1), 0);
    EXPECT_GT(drawnNear(400.0, 660.0, 5), 10);
    // The placement point stays at the last object's corner.
    EXPECT_GT(DRAW.insertionX, 0.0);
    EXPECT_LT(DRAW.insertionX, 800.0);
}

TEST_F(ObjectReplay, ObjectsReplayedIntoAnObjectFileLieAtTheirPlacesWithLeaderLinesToTheirPoints) {
    writeList({"><300,400>obj1.tlo", "><330,420>obj1.tlo", "><900,300>obj1.tlo"});
    // The map drawn on the object-file device, its file beside the map.
    DRAW.device = kDeviceObject;
    setGraphicFileName(maps_ + "plot.tlv");
    DRAW.page = WorldWindow{0.0, 1024.0, 0.0, 768.0};
    DRAW.plan = DRAW.page;
    DRAW.object.x0 = 0.0;
    DRAW.object.x1 = 1024.0;
    DRAW.object.y0 = 0.0;
    DRAW.object.y1 = 768.0;
    DRAW.labelLetterSize = 10.0f;
    int32_t status = -1;
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    DRAW.plan = WorldWindow{0.0, 800.0, 0.0, 700.0};
    DRAW.clipping = true;
    DRAW.plotScale = 1000;
    GRATXTH(10.0f);
    replayMap(status);
    EXPECT_EQ(status, 0);
    GRASTP();
    const LineFile f = readLineFile(maps_ + "plot.tlo");
    ASSERT_GT(f.elements.size(), 3u);
    const std::vector<LineElement> e(f.elements.begin() + 3, f.elements.end());

    // The replayed frames: 100 x 50 rectangles of colour 1.
    struct Box {
        double x, y;
    };
    std::vector<Box> frames;
    for (const LineElement& el : e)
        if (el.kind == 0 && el.np == 5 && el.colour == 1 &&
            std::fabs(*std::max_element(el.x.begin(), el.x.end()) - *std::min_element(el.x.begin(), el.x.end()) -
                      100.0) < 1e-6)
            frames.push_back({el.x[0], el.y[0]});
    ASSERT_EQ(frames.size(), 2u);
    const double points[2][2] = {{300.0, 400.0}, {330.0, 420.0}};
    for (size_t k = 0; k < 2; ++k) {
        const Box& b = frames[k];
        // Inside the plan window, clear of both points and of the other box.
        EXPECT_GE(b.x, 0.0);
        EXPECT_LE(b.x + 100.0, 800.0);
        EXPECT_LE(b.y + 50.0, 700.0);
        for (const auto& p : points)
            EXPECT_FALSE(p[0] >= b.x && p[0] <= b.x + 100.0 && p[1] >= b.y && p[1] <= b.y + 50.0);
        const Box& o = frames[1 - k];
        EXPECT_TRUE(b.x + 100.0 <= o.x || o.x + 100.0 <= b.x || b.y + 50.0 <= o.y || o.y + 50.0 <= b.y);
        // The object's line and rectangle at their offsets from the corner.
        const auto line = std::find_if(e.begin(), e.end(), [&](const LineElement& el) {
            return el.kind == 0 && el.colour == 2 && el.np == 2 && std::fabs(el.x[0] - (b.x + 10.0)) < 1e-6 &&
                   std::fabs(el.y[0] - (b.y + 10.0)) < 1e-6;
        });
        ASSERT_NE(line, e.end());
        EXPECT_NEAR(line->x[1], b.x + 90.0, 1e-6);
        EXPECT_NEAR(line->y[1], b.y + 40.0, 1e-6);
        const auto fill = std::find_if(e.begin(), e.end(), [&](const LineElement& el) {
            return el.kind == 1 && el.colour == 3 && std::fabs(el.x[0] - (b.x + 20.0)) < 1e-6;
        });
        ASSERT_NE(fill, e.end());
        EXPECT_NEAR(*std::max_element(fill->y.begin(), fill->y.end()), b.y + 30.0, 1e-6);
        // The leader line from the point ends at the nearest corner or edge
        // middle of the box.
        const auto leader = std::find_if(e.begin(), e.end(), [&](const LineElement& el) {
            return el.kind == 0 && el.colour == 1 && el.np == 2 && el.x[0] == points[k][0] && el.y[0] == points[k][1];
        });
        ASSERT_NE(leader, e.end());
        const double cx[8] = {b.x, b.x + 50, b.x + 100, b.x + 100, b.x + 100, b.x + 50, b.x, b.x};
        const double cy[8] = {b.y, b.y, b.y, b.y + 25, b.y + 50, b.y + 50, b.y + 50, b.y + 25};
        double nearest = 1e300;
        for (size_t c = 0; c < 8; ++c)
            nearest = std::min(nearest, std::hypot(cx[c] - points[k][0], cy[c] - points[k][1]));
        EXPECT_NEAR(std::hypot(leader->x[1] - points[k][0], leader->y[1] - points[k][1]), nearest, 1e-3);
        EXPECT_EQ(leader->pen, 3);
    }
}

TEST_F(ObjectReplay, FaultyListsAndObjectsStopWithTheirMessages) {
    // A frame of 3 points is no object frame.
    int32_t status = 0;
    int32_t pen = 1;
    const double tx[3] = {0.0, 1.0, 0.0}, ty[3] = {0.0, 0.0, 1.0};
    ISOBLNWT(maps_ + "bad.tlo", 3, pen, -1.0e38f, 1, 0, 0, "", tx, ty, status);
    ISOBLNWT(maps_ + "bad.tlo", 0, pen, 0.0f, 0, 0, 0, "", tx, ty, status);
    ASSERT_EQ(status, 0);
    struct Case {
        std::string line;
        std::string message;  // the start of the box's text
        std::string value;    // its second line
    };
    const Case cases[] = {
        {"", "Error: I/O-error during write:", ""},
        {"><300,400>", "Error: I/O-error during write:", "><300,400>"},
        {"><300,400>   ", "Error: I/O-error during write:", "><300,400>"},
        {">>300,400>obj1.tlo", "Error: I/O-error during write:", ">>300,400>obj1.tlo"},
        {"><abc,def>obj1.tlo", "Error: I/O-error during write:", "><abc,def>obj1.tlo"},
        {"><300>obj1.tlo", "Error: I/O-error during write:", "><300>obj1.tlo"},
        {"><300,400>missing.tlo", "Error: The structure of the contour line file is incorrect.", ""},
        {"><300,400>bad.tlo", "Error: The structure of the contour line file is incorrect.", maps_ + "bad.tlo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeList({"* first a good one", "><100,100>obj1.tlo", c.line});
        openMap();
        screen().boxes.clear();
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        status = 0;
        replayMap(status);
        EXPECT_EQ(status, 1);
        const std::vector<std::string> box = lastBox();
        ASSERT_GE(box.size(), 1u);
        EXPECT_NE(box[0].find(c.message), std::string::npos) << box[0];
        if (!c.value.empty()) {
            ASSERT_GE(box.size(), 2u);
            EXPECT_NE(box[1].find(c.value), std::string::npos) << box[1];
        }
        const auto names = traceback();
        EXPECT_NE(std::find(names.begin(), names.end(), "grapco"), names.end());
        // Nothing of the good object was drawn before the list was read.
        EXPECT_EQ(pixelsOf(3), 0);
    }
}

TEST_F(ObjectReplay, WithoutAShownObjectLayerOrAListNothingIsDrawn) {
    struct Case {
        const char* what;
        bool layer;
        bool list;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"layer switched off", false, true, {"><300,400>obj1.tlo"}},
        {"no list file", true, false, {}},
        {"comment lines only", true, true, {"* one", "*", "*><300,400>obj1.tlo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(maps_ + "map.tlo");
        if (c.list) writeList(c.lines);
        showObjectLayer(c.layer);
        openMap();
        int32_t status = 7;
        replayMap(status);
        EXPECT_EQ(status, 7);
        EXPECT_EQ(drawnPixels(raster()), 0);
        EXPECT_TRUE(screen().boxes.empty());
    }
    // No layer table at all.
    LAYERS.count = 0;
    writeList({"><300,400>obj1.tlo"});
    openMap();
    int32_t status = 7;
    replayMap(status);
    EXPECT_EQ(drawnPixels(raster()), 0);
}

TEST_F(ObjectReplay, AGraphicNamedLikeItsListIsItsOwnListAndTheThousandFirstObjectIsDropped) {
    // 1000 objects whose points lie left of the plan window (not placed,
    // their marks off the screen), then one in the middle: it is read and
    // measured, but neither marked nor drawn.
    std::vector<std::string> lines;
    for (int k = 0; k < 1000; ++k) lines.push_back("><-500," + std::to_string(k) + ">obj1.tlo");
    lines.push_back("><400,400>obj1.tlo");
    writeList(lines);
    openMap();
    int32_t status = 0;
    replayMap(status, "map.tlo");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(drawnPixels(raster()), 0);
    // The 1001st line is read all the same: a missing object stops the map.
    lines.back() = "><400,400>nothere.tlo";
    writeList(lines);
    openMap();
    replayMap(status, "map.tlo");
    EXPECT_EQ(status, 1);
    // 999 before it: the last one is placed and drawn.
    lines.erase(lines.begin());
    lines.back() = "><400,400>obj1.tlo";
    writeList(lines);
    openMap();
    status = 0;
    replayMap(status, "map.tlo");
    EXPECT_EQ(status, 0);
    EXPECT_GT(drawnNear(400.0, 400.0, 3), 0);
    EXPECT_GT(pixelsOf(3), 100);
}

TEST_F(ObjectReplay, AWorkAreaTooSmallForTheRasterStopsWithItsMessage) {
    writeList({"><300,400>obj1.tlo"});
    openMap();
    int32_t status = 0;
    AREABOPN("hog", status);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    ASSERT_GT(IAREA(freeWords - 500000), 0);
    replayMap(status);
    EXPECT_EQ(status, 1);
    const std::vector<std::string> box = lastBox();
    ASSERT_GE(box.size(), 1u);
    EXPECT_NE(box[0].find("Error: Insufficient memory -"), std::string::npos) << box[0];
    // 1,001,000 words wanted, 500,000 free: 501,000 words of 8 bytes are
    // 3914.1 kilobytes, 3915 counted up.
    EXPECT_NE(box[0].find(" 3915 k bytes are missing."), std::string::npos) << box[0];
    EXPECT_EQ(traceback().back(), "grapco");
    EXPECT_EQ(pixelsOf(3), 0);
    AREABCLS("hog", status);
    // With the space back the same map is drawn, and the scratch block was
    // closed after the failure.
    for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
    openMap();
    status = 0;
    replayMap(status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(pixelsOf(3), 100);
}

// An object file of hand-written elements for the element rules: the frame
// of 0..10 x 0..10, then the elements given.
struct Element {
    int32_t pen, colour, type, kind;
    float value;
    std::string text;
    std::vector<double> x, y;
};
void writeRules(const std::string& name, const std::vector<Element>& elements) {
    int32_t status = 0, pen = 1;
    const double fx[5] = {0.0, 10.0, 10.0, 0.0, 0.0}, fy[5] = {0.0, 0.0, 10.0, 10.0, 0.0};
    ISOBLNWT(name, 5, pen, -1.0e38f, 1, 0, 0, "", fx, fy, status);
    for (const Element& e : elements) {
        pen = e.pen;
        ISOBLNWT(name, static_cast<int32_t>(e.x.size()), pen, e.value, e.colour, e.type, e.kind, e.text, e.x, e.y,
                 status);
    }
    ISOBLNWT(name, 0, pen, 0.0f, 0, 0, 0, "", fx, fy, status);
    ASSERT_EQ(status, 0);
}

TEST_F(ObjectReplay, TheElementRulesOfTheReplay) {
    COMPOSE::lineWorkHooks().labelledLine = recordLabel;
    writeRules(maps_ + "rules.tlo",
               {
                   {0, 300, 1, 0, -1.0e38f, "", {1.0, 2.0}, {1.0, 1.0}},    // colour above 255, pen 0
                   {12, 4, 0, 0, -1.0e38f, "", {1.0, 2.0}, {2.0, 2.0}},     // pen 12, type 0
                   {2, 5, 2, 0, 5.0f, "", {1.0, 9.0}, {3.0, 3.0}},          // labelled by its value
                   {2, 6, 1, 0, -1.0e38f, "a well", {1.0, 9.0}, {4.0, 4.0}},  // labelled by its text
                   {1, 0, 1, 0, -1.0e38f, "", {1.0, 2.0}, {5.0, 5.0}},      // colour 0
                   {1, 7, 0, 2, 3.0f, "point", {5.0}, {5.0}},               // kind 2: not drawn
                   {40, 8, 0, 1, -1.0e38f, "", {1.0, 3.0, 3.0, 1.0}, {6.0, 6.0, 8.0, 8.0}},  // area
                   {1, 9, 9, 0, -1.0e38f, "", {1.0, 1.0, 9.0}, {9.0, 1.0, 1.0}},  // arrow
               });
    DRAW.device = kDeviceObject;
    setGraphicFileName(maps_ + "out.tlv");
    DRAW.page = WorldWindow{0.0, 100.0, 0.0, 100.0};
    DRAW.plan = DRAW.page;
    DRAW.object.x0 = 0.0;
    DRAW.object.x1 = 100.0;
    DRAW.object.y0 = 0.0;
    DRAW.object.y1 = 100.0;
    DRAW.labelLetterSize = 2.0f;
    int32_t status = -1;
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    DRAW.plotScale = 2;
    GRATXTH(2.0f);
    std::vector<double> x(100), y(100);
    COMPOSE::GRAPCOE(maps_ + "rules.tlo", 50.0, 20.0, x, y, 100, status);
    EXPECT_EQ(status, 0);
    GRASTP();
    const LineFile f = readLineFile(maps_ + "out.tlo");
    ASSERT_GT(f.elements.size(), 3u);
    std::vector<LineElement> e(f.elements.begin() + 3, f.elements.end());
    // Points come at (x - 0) x 2 + corner.
    auto at = [&](double px, double py) {
        return std::find_if(e.begin(), e.end(), [&](const LineElement& el) {
            return el.np >= 1 && std::fabs(el.x[0] - (50.0 + 2.0 * px)) < 1e-6 &&
                   std::fabs(el.y[0] - (20.0 + 2.0 * py)) < 1e-6;
        });
    };
    // The frame is replayed as a line.
    ASSERT_NE(at(0.0, 0.0), e.end());
    EXPECT_EQ(at(0.0, 0.0)->np, 5);
    auto first = at(1.0, 1.0);
    ASSERT_NE(first, e.end());
    EXPECT_EQ(first->colour, 1);
    EXPECT_EQ(first->pen, 1);
    auto wide = at(1.0, 2.0);
    ASSERT_NE(wide, e.end());
    EXPECT_EQ(wide->pen, 7);
    EXPECT_EQ(wide->colour, 4);
    auto zero = at(1.0, 5.0);
    ASSERT_NE(zero, e.end());
    EXPECT_EQ(zero->colour, 1);
    // The labelled lines: the value's short text, then the element's text,
    // each in the element's colour; the label grid cleared before the first.
    ASSERT_EQ(labelCalls().size(), 2u);
    EXPECT_EQ(labelCalls()[0].text, "5");
    EXPECT_TRUE(labelCalls()[0].reset);
    EXPECT_EQ(labelCalls()[0].colour, 5);
    EXPECT_EQ(labelCalls()[1].text, "a well");
    EXPECT_FALSE(labelCalls()[1].reset);
    EXPECT_EQ(labelCalls()[1].colour, 6);
    // No point element.
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const LineElement& el) { return el.colour == 7; }), 0);
    // The area, filled in its colour.
    auto area = std::find_if(e.begin(), e.end(), [](const LineElement& el) { return el.kind == 1 && el.colour == 8; });
    ASSERT_NE(area, e.end());
    // The arrow: its line and a head at (9, 1) -> page (68, 22), pointing
    // along +x: a = min(0.5 sqrt(2^2 + (12/7)^2), 0.15 x 32) = 1.3168;
    // base 2a before the end, half-width a.
    auto arrowLine = at(1.0, 9.0);
    ASSERT_NE(arrowLine, e.end());
    EXPECT_EQ(arrowLine->np, 3);
    const double a = 0.5 * std::sqrt(4.0 + (2.0 * 6.0 / 7.0) * (2.0 * 6.0 / 7.0));
    const auto head = std::find_if(e.begin(), e.end(), [&](const LineElement& el) {
        return el.colour == 9 && el.np == 3 && std::fabs(el.x[1] - 68.0) < 1e-6 && std::fabs(el.y[1] - 22.0) < 1e-6;
    });
    ASSERT_NE(head, e.end());
    EXPECT_NEAR(head->x[0], 68.0 - 2.0 * a, 1e-4);
    EXPECT_NEAR(head->y[0], 22.0 + a, 1e-4);
    EXPECT_NEAR(head->x[2], 68.0 - 2.0 * a, 1e-4);
    EXPECT_NEAR(head->y[2], 22.0 - a, 1e-4);
}

TEST_F(ObjectReplay, AnAreaOfColourZeroIsFilledWithTheBackground) {
    writeRules(maps_ + "fills.tlo", {
                                        {0, 5, 0, 1, -1.0e38f, "", {1.0, 9.0, 9.0, 1.0}, {1.0, 1.0, 9.0, 9.0}},
                                        {0, 0, 0, 1, -1.0e38f, "", {3.0, 7.0, 7.0, 3.0}, {3.0, 3.0, 7.0, 7.0}},
                                    });
    openMap();
    DRAW.plotScale = 10;
    std::vector<double> x(10), y(10);
    int32_t status = 0;
    COMPOSE::GRAPCOE(maps_ + "fills.tlo", 100.0, 100.0, x, y, 10, status);
    EXPECT_EQ(status, 0);
    const PLATFORM::Raster r = raster();
    int32_t px = 0, py = 0;
    pixelOf(120.0, 120.0, px, py);
    EXPECT_EQ(r.at(px, py), colour(5));
    pixelOf(150.0, 150.0, px, py);
    EXPECT_EQ(r.at(px, py), colour(90));
}

TEST_F(ObjectReplay, TheLabelGridIsClearedOncePerReplayAndTheInterruptStopsIt) {
    COMPOSE::lineWorkHooks().labelledLine = recordLabel;
    writeRules(maps_ + "labels.tlo", {{1, 2, 1, 0, 7.0f, "", {1.0, 9.0}, {1.0, 1.0}},
                                      {1, 2, 1, 0, 8.0f, "", {1.0, 9.0}, {5.0, 5.0}}});
    writeList({"><200,200>labels.tlo", "><500,500>labels.tlo"});
    openMap();
    DRAW.plotScale = 5;
    COMPOSE::PAGE.screenPageScale = 5;
    int32_t status = 0;
    replayMap(status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(labelCalls().size(), 4u);
    EXPECT_TRUE(labelCalls()[0].reset);
    for (size_t k = 1; k < 4; ++k) EXPECT_FALSE(labelCalls()[k].reset) << k;

    // The drawing interrupt flag: nothing more is read or drawn, and the
    // object file is not left open.
    labelCalls().clear();
    openMap();
    REQUESTS.menuEvent = true;
    std::vector<double> x(10), y(10);
    COMPOSE::GRAPCOE(maps_ + "labels.tlo", 100.0, 100.0, x, y, 10, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(labelCalls().empty());
    EXPECT_EQ(drawnPixels(raster()), 0);
    REQUESTS.menuEvent = false;
    COMPOSE::GRAPCOE(maps_ + "labels.tlo", 100.0, 100.0, x, y, 10, status);
    EXPECT_EQ(labelCalls().size(), 2u);
    EXPECT_TRUE(labelCalls()[0].reset);
}

TEST_F(ObjectReplay, TheLabelsOfAllObjectsOfAMapShareOneLabelGrid) {
    // The real labelled lines: each object carries a line labelled by its
    // value along the middle of its frame.
    writeRules(maps_ + "valued.tlo", {{1, 2, 1, 0, 7.0f, "", {1.0, 9.0}, {5.0, 5.0}}});
    writeList({"><200,200>valued.tlo", "><500,500>valued.tlo"});
    openMap();
    DRAW.plotScale = 10;
    COMPOSE::PAGE.screenPageScale = 10;
    // A label of an earlier drawing on the page.
    const std::string earlier[1] = {"x"};
    const double ex[2] = {600.0, 780.0}, ey[2] = {650.0, 650.0};
    bool reset = true;
    COMPOSE::GRALINB(ex, ey, 2, 1, 1, earlier, 1, 1, reset);
    auto taken = [] {
        int32_t n = 0;
        for (int32_t j = 0; j <= 400; ++j)
            for (int32_t i = 0; i <= 400; ++i) n += COMPOSE::labelCellTaken(i, j) ? 1 : 0;
        return n;
    };
    int32_t column = 0, row = 0;
    COMPOSE::labelCell(690.0, 650.0, column, row);
    ASSERT_TRUE(COMPOSE::labelCellTaken(column, row));
    ASSERT_EQ(taken(), 1);
    int32_t status = 0;
    replayMap(status);
    EXPECT_EQ(status, 0);
    // The replay cleared the grid once, before its first label: the earlier
    // label's cell is free, and both objects' labels hold theirs.
    EXPECT_FALSE(COMPOSE::labelCellTaken(column, row));
    EXPECT_EQ(taken(), 2);
    // The last object's label at the middle of its line (corner + (50, 50)).
    COMPOSE::labelCell(DRAW.insertionX + 50.0, DRAW.insertionY + 50.0, column, row);
    EXPECT_TRUE(COMPOSE::labelCellTaken(column, row));
}

TEST_F(ObjectReplay, AnElementLargerThanTheWorkArraysIsAReadErrorOfTheReplay) {
    std::vector<double> px(30), py(30);
    for (size_t k = 0; k < px.size(); ++k) {
        px[k] = static_cast<double>(k) / 3.0;
        py[k] = 5.0;
    }
    writeRules(maps_ + "long.tlo", {{1, 2, 1, 0, -1.0e38f, "", px, py}});
    openMap();
    DRAW.plotScale = 10;
    std::vector<double> x(40), y(40);
    int32_t status = 0;
    // The capacity given is held to 20 points.
    COMPOSE::GRAPCOE(maps_ + "long.tlo", 100.0, 100.0, x, y, 20, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "grapcoe");
}

}  // namespace
