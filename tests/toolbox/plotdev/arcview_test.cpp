// The ArcView text device: a plot drawn through the drawing interface on
// device 1, its .arc files read back by a reader written here from the
// record layout (fixed columns: header line, coordinate lines, CR LF), the
// layer table, the file names, and the plots it refuses.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/plotdev/grvprim.h"
#include "toolbox/plotdev/plot_layers.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/graphics/isosymb.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/plot_readers.h"
#include "foundation/base/routine.h"

namespace fs = std::filesystem;

namespace {

PLOTDEV::BlockWalk walkOf(std::vector<PLOTDEV::BlockElement> elements, int32_t failAt = -1) {
    auto list = std::make_shared<std::vector<PLOTDEV::BlockElement>>(std::move(elements));
    auto at = std::make_shared<size_t>(0);
    return [list, at, failAt](PLOTDEV::BlockElement& e, int32_t& status) {
        if (static_cast<int32_t>(*at) == failAt) {
            status = 7;
            return false;
        }
        if (*at >= list->size()) return false;
        e = (*list)[(*at)++];
        return true;
    };
}

// One object of an .arc file as the reader finds it.
struct ArcRecord {
    std::string header;  // the whole header line
    int count = 0, id = 0, colour = 0, type = 0, kind = 0;
    std::string z, text, lz, layer;
    bool labelled = false;
    double labelX = 0.0, labelY = 0.0;
    std::string pname, attributes;
    std::vector<std::string> lines;  // the coordinate lines as written
    std::vector<std::array<double, 2>> points;
};

std::string columns(const std::string& line, size_t first, size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}
int integerOf(const std::string& text) {
    return std::stoi(FIXEDTEXT::trimLeft(text));
}

// Reads an .arc file: every line ends with CR LF; a header line gives the
// point count in columns 1-5, and that many coordinate lines follow with x
// in columns 1-11 and y in 12-23.
std::vector<ArcRecord> readArc(const std::string& file) {
    std::vector<ArcRecord> records;
    const std::string bytes = readText(file);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF in " << file;
        if (end == std::string::npos) break;
        EXPECT_EQ(bytes.substr(at, end - at).find('\n'), std::string::npos);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    for (size_t i = 0; i < lines.size();) {
        ArcRecord r;
        const std::string& h = lines[i++];
        r.header = h;
        EXPECT_GE(h.size(), 72u) << h;
        r.count = integerOf(columns(h, 1, 5));
        r.id = integerOf(columns(h, 6, 10));
        r.z = columns(h, 11, 23);
        r.colour = integerOf(columns(h, 24, 28));
        r.type = integerOf(columns(h, 29, 33));
        r.kind = integerOf(columns(h, 34, 38));
        EXPECT_EQ(columns(h, 39, 39), " ");
        r.text = columns(h, 40, 71);
        r.lz = columns(h, 72, 72);
        r.layer = columns(h, 73, 104);
        if (h.size() > 104) {
            r.labelled = true;
            r.labelX = std::stod(columns(h, 105, 115));
            r.labelY = std::stod(columns(h, 116, 126));
            r.pname = columns(h, 127, 142);
            r.attributes = h.size() > 142 ? h.substr(142) : std::string{};
        }
        for (int p = 0; p < r.count; ++p) {
            EXPECT_LT(i, lines.size()) << file;
            if (i >= lines.size()) break;
            const std::string& c = lines[i++];
            r.lines.push_back(c);
            r.points.push_back({std::stod(columns(c, 1, 11)), std::stod(columns(c, 12, 23))});
        }
        records.push_back(r);
    }
    return records;
}

using Points = std::vector<std::array<double, 2>>;

class ArcViewTest : public PlotFixture {
  protected:
    // A plot of the plan window 0..100 x 0..50 on device 1, its layers from
    // the elements.
    void open(const std::vector<PLOTDEV::BlockElement>& elements, const std::string& name = "plan.arc") {
        plotOn(TLV::kDeviceArcView, TLV::WorldWindow{0.0, 100.0, 0.0, 50.0}, 1000, name);
        int32_t status = -1;
        PLOTDEV::GRVLAYER(walkOf(elements), status);
        ASSERT_EQ(status, 0);
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
    }
    bool shown(const std::string& text) {
        for (const auto& b : screen().boxes)
            if (b.text.find(text) != std::string::npos) return true;
        return console_.output().find(text) != std::string::npos;
    }
    // How many message boxes showed the text.
    int boxesWith(const std::string& text) {
        int n = 0;
        for (const auto& b : screen().boxes) n += b.text.find(text) != std::string::npos;
        return n;
    }
    static void line(std::vector<double> x, std::vector<double> y) {
        TLV::GRAPL(static_cast<int32_t>(x.size()), x, y);
    }
};

// The record of the layout's own example: an unlabelled line of two points
// in colour 5, width class 1, without value and text, labelling off, on
// the layer Brunnen; a dashed line gives the same record.
TEST_F(ArcViewTest, TheLineRecordOfTheLayout) {
    open({{"Brunnen", ""}});
    ASSERT_TRUE(TLV::selectPlotLayer("Brunnen"));
    TLV::GRACOL(5);
    TLV::GRALPW(1.0f);
    line({512.5, 0.5}, {734.25, -0.25});
    const std::vector<double> x{512.5, 0.5}, y{734.25, -0.25};
    TLV::GRAPLU(2, x, y);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::ARCDEV.status, 0);
    const std::string bytes = readText(file("plan02l.arc"));
    const std::string header = "    2    1 -1.00000E+38    5    1    0 " + std::string(32, ' ') + "FBrunnen";
    ASSERT_EQ(header.size(), 79u);
    const std::string record = header + "\r\n    512.500     734.250\r\n      0.500      -0.250\r\n";
    EXPECT_EQ(bytes, record + record);
    // Nothing else was written: no coordinates, no areas, no points.
    EXPECT_FALSE(fs::exists(file("plan01l.arc")));
    EXPECT_FALSE(fs::exists(file("plan02g.arc")));
    // The box of everything written.
    EXPECT_EQ(PLOTDEV::ARCDEV.xmin, 0.5);
    EXPECT_EQ(PLOTDEV::ARCDEV.xmax, 512.5);
    EXPECT_EQ(PLOTDEV::ARCDEV.ymin, -0.25);
    EXPECT_EQ(PLOTDEV::ARCDEV.ymax, 734.25);
    EXPECT_EQ(PLOTDEV::ARCDEV.layers[1].objects[0], 2);
}

// Coordinates too wide for their columns at three decimals: with fewer
// (eight digits before the point), then in exponent form in the same
// columns, which the conversion reads by position (GEOREA8); the columns
// of every line stay where they are.
TEST_F(ArcViewTest, CoordinatesTooWideForTheirColumnsKeepThem) {
    open({{"Brunnen", ""}});
    ASSERT_TRUE(TLV::selectPlotLayer("Brunnen"));
    line({32500000.125, -12345678.5}, {5600000.5, 1.0e13});
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::ARCDEV.status, 0);
    const std::string bytes = readText(file("plan02l.arc"));
    const size_t first = bytes.find("\r\n") + 2;
    const std::string a = bytes.substr(first, 23), b = bytes.substr(first + 25, 23);
    EXPECT_EQ(a, "32500000.12 5600000.500");
    EXPECT_EQ(b, "-12345678.51.000000E+13");
    for (const auto& [text, x, y] : {std::tuple{a, 32500000.12, 5600000.5}, std::tuple{b, -12345678.5, 1.0e13}}) {
        double vx = 0.0, vy = 0.0;
        int32_t fx = -1, fy = -1;
        std::string tx = text.substr(0, 11), ty = text.substr(11, 12);
        TLV::GEOREA8(tx, vx, fx);
        TLV::GEOREA8(ty, vy, fy);
        EXPECT_EQ(fx, 0);
        EXPECT_EQ(fy, 0);
        EXPECT_DOUBLE_EQ(vx, x);
        EXPECT_DOUBLE_EQ(vy, y);
    }
}

// A plot of every kind of drawing operation on two layers, read back.
TEST_F(ArcViewTest, APlotReadBack) {
    PLOTDEV::ARCSET.extendedNames = true;
    open({{"Linien", ""}, {"Fl\xe4" "chen/alt", ""}});
    ASSERT_TRUE(TLV::selectPlotLayer("Linien"));
    TLV::GRATXTH(2.0f);
    TLV::GRACOL(3);
    line({1, 2, 3}, {4, 5, 6});
    // Markers: a diamond, a diagonal cross, nothing for kind 9.
    TLV::GRAMAR(50, 20, 6, 7);
    TLV::GRAMAR(50, 20, 5, 7);
    TLV::GRAMAR(50, 20, 9, 7);
    // A marker outside the clip window while clipping is on: nothing.
    TLV::DRAW.clipping = true;
    TLV::GRAMAR(150, 20, 2, 7);
    TLV::DRAW.clipping = false;
    // Symbol 19 is the outline of symbol 10, as a line.
    TLV::GRASYMB(30, 30, 19, 1.0f, 4);
    // A text at 90 degrees: no letter strokes, the point of its anchor
    // with the text.
    TLV::GRATXTP(20, 10, 90.0f, 8, "abc", 2);
    EXPECT_EQ(PLOTDEV::ARCDEV.object.text, std::string(32, ' '));
    // A stroke-font text (as the page's logo writes its name), a text
    // with a superscript and one with an umlaut: points as well, the
    // second without its markup, each in the tool box's Windows-1252 that
    // the shapefiles declare (not the stroke font's DOS code page, which
    // turns a slash into a backslash).
    TLV::GRATXTB(25, 12, 2.0f, 1.7f, 0.0f, 1, "UVTZ", 1, 1.0f);
    TLV::GRATXTP(26, 14, 0.0f, 8, "Q [m{3}/d]", 5);
    TLV::GRATXTP(28, 16, 0.0f, 8, "M\xfchle", 6);

    ASSERT_TRUE(TLV::selectPlotLayer("Fl\xe4" "chen/alt"));
    // A rectangle from its two corners; a polygon whose first point lies
    // right of and above its second runs the other way round.
    TLV::GRAFILI(std::array<double, 2>{3, 1}, std::array<double, 2>{4, 2}, 6, 2);
    TLV::GRAPFL(std::vector<double>{10, 5, 5, 8}, std::vector<double>{10, 5, 12, 14}, 4, 8, 0, 3);
    // Symbol 10 is a point of its own with extended names.
    TLV::GRASYMB(40, 40, 10, 1.0f, 9);
    // Raster images are not exported: one message, nothing written.
    TLV::GRAPIXEL(1, std::vector<double>{1}, std::vector<double>{1}, 5);
    TLV::GRAPIXEP(2, std::array<double, 2>{1, 2}, std::array<double, 2>{1, 1}, 5);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::ARCDEV.status, 0);
    EXPECT_EQ(boxesWith("Tiff ignored (Arcview-output)"), 1);

    const auto lines = readArc(file("planLinien_l.arc"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].points, (Points{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_EQ(lines[0].colour, 3);
    EXPECT_EQ(lines[0].type, 1);
    EXPECT_EQ(lines[0].kind, 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(lines[0].layer), "Linien");
    EXPECT_EQ(lines[1].points, (Points{{48, 20}, {50, 22}, {52, 20}, {50, 18}, {48, 20}}));
    EXPECT_EQ(lines[1].colour, 7);
    const double d = 2.0 * 0.7071067811865476;
    ASSERT_EQ(lines[2].points.size(), 2u);
    EXPECT_NEAR(lines[2].points[0][0], 50 - d, 1e-3);
    EXPECT_NEAR(lines[2].points[0][1], 20 + d, 1e-3);
    EXPECT_NEAR(lines[3].points[1][0], 50 + d, 1e-3);
    EXPECT_NEAR(lines[3].points[1][1], 20 + d, 1e-3);
    // The outline of symbol 10 as the symbol routine gives it.
    std::array<double, TLV::kSymbolPoints> ox{}, oy{};
    int32_t n = 0;
    TLV::ISOSYMB(10, 30, 30, 1.0f, ox, oy, n);
    ASSERT_EQ(lines[4].count, n);
    EXPECT_EQ(lines[4].colour, 4);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(lines[4].points[static_cast<size_t>(i)][0], ox[static_cast<size_t>(i)], 1e-3);
        EXPECT_NEAR(lines[4].points[static_cast<size_t>(i)][1], oy[static_cast<size_t>(i)], 1e-3);
    }
    for (const auto& l : lines) EXPECT_EQ(FIXEDTEXT::trimRight(l.text), "");
    const auto texts = readArc(file("planLinien_p.arc"));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].points, (Points{{20, 10}}));
    EXPECT_EQ(texts[0].text, "abc" + std::string(29, ' '));
    EXPECT_EQ(texts[0].colour, 2);
    EXPECT_EQ(texts[0].kind, 2);
    EXPECT_EQ(texts[1].points, (Points{{25, 12}}));
    EXPECT_EQ(FIXEDTEXT::trimRight(texts[1].text), "UVTZ");
    EXPECT_EQ(texts[1].colour, 1);
    EXPECT_EQ(texts[2].points, (Points{{26, 14}}));
    EXPECT_EQ(FIXEDTEXT::trimRight(texts[2].text), "Q m3/d");
    EXPECT_EQ(texts[2].colour, 5);
    EXPECT_EQ(FIXEDTEXT::trimRight(texts[3].text), "M\xfchle");

    const auto areas = readArc(file("planFl\xe4" "chen_alt_g.arc"));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].points, (Points{{1, 2}, {3, 2}, {3, 4}, {1, 4}, {1, 2}}));
    EXPECT_EQ(areas[0].colour, 6);
    EXPECT_EQ(areas[0].id, 0);    // fill pattern
    EXPECT_EQ(areas[0].type, 2);  // fill mode
    EXPECT_EQ(areas[0].kind, 1);
    // The layer name with all its 32 characters.
    EXPECT_EQ(areas[0].layer, FIXEDTEXT::fit("Fl\xe4" "chen/alt", 32));
    EXPECT_EQ(areas[1].points, (Points{{10, 10}, {8, 14}, {5, 12}, {5, 5}, {10, 10}}));
    EXPECT_EQ(areas[1].type, 3);
    const auto points = readArc(file("planFl\xe4" "chen_alt_p.arc"));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].points, (Points{{40, 40}}));
    EXPECT_EQ(points[0].type, 10);
    EXPECT_EQ(points[0].kind, 2);
    EXPECT_EQ(points[0].colour, 9);
    EXPECT_EQ(points[0].lines[0].size(), 30u);
    // The coordinates layer was not drawn on: no file for it.
    EXPECT_FALSE(fs::exists(file("plancoordinates_l.arc")));
}

// A polygon given to the device directly: reversed and closed, or written
// as it is when closed already; fewer than three points write nothing, but
// the fill settings stay.
TEST_F(ArcViewTest, PolygonsAreClosedAndOriented) {
    open({{"A", ""}});
    TLV::selectPlotLayer("A");
    const std::vector<double> x{10, 5, 5, 8}, y{10, 5, 12, 14};
    PLOTDEV::GRVPFL(x, y, 4, 3, 2, 1);
    EXPECT_EQ(x, (std::vector<double>{10, 5, 5, 8}));
    const std::vector<double> cx{0, 4, 4, 0}, cy{0, 0, 4, 0};
    PLOTDEV::GRVPFL(cx, cy, 4, 3, 2, 1);
    PLOTDEV::GRVPFL(cx, cy, 2, 5, 6, 7);
    EXPECT_EQ(PLOTDEV::ARCDEV.object.colour, 5);
    EXPECT_EQ(PLOTDEV::ARCDEV.object.fillPattern, 6);
    EXPECT_EQ(PLOTDEV::ARCDEV.object.fillMode, 7);
    TLV::GRASTP();
    const auto areas = readArc(file("plan02g.arc"));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].points, (Points{{8, 14}, {5, 12}, {5, 5}, {10, 10}, {8, 14}}));
    EXPECT_EQ(areas[0].id, 2);
    EXPECT_EQ(areas[0].type, 1);
    EXPECT_EQ(areas[1].points, (Points{{0, 0}, {4, 0}, {4, 4}, {0, 0}}));
}

// The value column: the model layer of an unlabelled area of the layer
// "mgwl" whose text holds a colon; every other object its value.
TEST_F(ArcViewTest, TheValueOrTheModelLayer) {
    open({{"mgwl", ""}, {"mgwl2", ""}});
    PLOTDEV::ArcObject& o = PLOTDEV::ARCDEV.object;
    o.value = 2.5;
    o.modelLayer = 4;
    const std::array<double, 2> x{1, 3}, y{1, 3};
    for (const char* layer : {"mgwl", "mgwl2"}) {
        TLV::selectPlotLayer(layer);
        o.text = FIXEDTEXT::fit("layer: 4", 32);
        TLV::GRAFILI(x, y, 1, 0);
        o.text = FIXEDTEXT::fit("layer 4", 32);
        TLV::GRAFILI(x, y, 1, 0);
    }
    TLV::GRASTP();
    const auto own = readArc(file("plan02g.arc"));
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].z, "            4");
    EXPECT_EQ(own[1].z, "  2.50000E+00");
    const auto other = readArc(file("plan03g.arc"));
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[0].z, "  2.50000E+00");
    EXPECT_EQ(other[1].z, "  2.50000E+00");
}

// Labelled objects: the label position, name and attribute texts behind
// the layer name; a point's attributes are all 32 wide; "*dummy*" leaves
// the name blank; labelled points of the observation wells are marked.
TEST_F(ArcViewTest, LabelledObjects) {
    PLOTDEV::ARCSET.extendedNames = true;
    PLOTDEV::ARCSET.labelling = true;
    open({{"Wege", ""}, {"Observation wells", ""}});
    PLOTDEV::ArcObject& o = PLOTDEV::ARCDEV.object;
    o.value = -3.25;
    o.labelName = FIXEDTEXT::fit("GWM 1", 16);
    o.labelX = 12.5;
    o.labelY = -7.125;
    o.attributes = {"first", "second", "a third text longer than sixteen"};
    TLV::selectPlotLayer("Wege");
    line({0, 1}, {0, 1});
    TLV::selectPlotLayer("Observation wells");
    PLOTDEV::GRVPP(5, 6);
    o.labelName = FIXEDTEXT::fit("*dummy*", 16);
    o.attributes = {"x"};
    PLOTDEV::GRVPP(7, 8);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::ARCDEV.status, 0);
    const auto lines = readArc(file("planWege_l.arc"));
    ASSERT_EQ(lines.size(), 1u);
    const ArcRecord& l = lines[0];
    EXPECT_TRUE(l.labelled);
    EXPECT_EQ(l.lz, "T");
    EXPECT_EQ(l.z, " -3.25000E+00");
    EXPECT_EQ(l.layer, FIXEDTEXT::fit("Wege", 32));
    EXPECT_EQ(columns(l.header, 105, 126), "     12.500     -7.125");
    EXPECT_EQ(l.pname, FIXEDTEXT::fit("GWM 1", 16));
    EXPECT_EQ(l.attributes, FIXEDTEXT::fit("first", 32) + FIXEDTEXT::fit("second", 32) + "a third text lon");
    const auto points = readArc(file("planObservation wells_p.arc"));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].attributes, FIXEDTEXT::fit("first", 32) + FIXEDTEXT::fit("second", 32) +
                                        FIXEDTEXT::fit("a third text longer than sixteen", 32));
    EXPECT_EQ(points[1].pname, std::string(16, ' '));
    EXPECT_EQ(points[1].attributes, FIXEDTEXT::fit("x", 32));
    const auto& files = PLOTDEV::ARCDEV.layers[2];
    EXPECT_TRUE(files.observationWells);
    EXPECT_TRUE(files.labelled[2]);
    EXPECT_EQ(files.mostAttributes[2], 3);
    EXPECT_EQ(files.objects[2], 2);
    EXPECT_TRUE(files.inUse[2]);
    EXPECT_FALSE(files.inUse[0]);
}

// The layer table: the coordinates layer first; without its coordinates
// (a frame without labels) it is numbered " 0" and the first other layer
// "01"; a layer hidden on the screen is " 0" and no number is skipped;
// elements without layer go to "tlvself", listed without a word (the
// message comes when an element is written there: once in the run).
TEST_F(ArcViewTest, TheLayerTable) {
    TLV::LAYERS.count = 1;
    TLV::LAYERS.names[0] = "B";
    TLV::LAYERS.visible[0] = false;
    int32_t status = -1;
    PLOTDEV::GRVLAYER(walkOf({{"A", ""}, {"B", ""}, {"", "label"}, {"", " i "}, {"C", ""}, {"\x1b" "x", ""}}),
                      status);
    ASSERT_EQ(status, 0);
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    ASSERT_EQ(t.count, 5);
    EXPECT_EQ(FIXEDTEXT::trimRight(t.names[0]), "coordinates");
    EXPECT_EQ(FIXEDTEXT::trimRight(t.names[3]), "tlvself");
    EXPECT_EQ(std::vector<std::string>(t.codes.begin(), t.codes.begin() + 5),
              (std::vector<std::string>{"01", "02", " 0", "03", "04"}));
    EXPECT_EQ(boxesWith("Objects without layer found"), 0);
    PLOTDEV::sayObjectsWithoutLayer();
    EXPECT_EQ(boxesWith("Objects without layer found. They are written to layer tlvself."), 1);

    // Coordinates off; a second export shows no message again and
    // rewrites its files from their start.
    TLV::DRAW.plotPage.coordinateFrameMode = 3;
    open({{"A", ""}, {"", "x"}});
    EXPECT_EQ(t.codes[0], " 0");
    EXPECT_EQ(t.codes[1], "01");
    EXPECT_EQ(t.codes[2], "02");
    TLV::selectPlotLayer(PLOTDEV::coordinatesLayerName());
    line({0, 1}, {0, 1});
    TLV::selectPlotLayer("A");
    line({0, 1}, {0, 1});
    TLV::GRASTP();
    EXPECT_EQ(readArc(file("plan01l.arc")).size(), 1u);
    open({{"A", ""}, {"", "x"}});
    TLV::selectPlotLayer("A");
    line({2, 3}, {2, 3});
    TLV::GRASTP();
    const auto again = readArc(file("plan01l.arc"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].points, (Points{{2, 2}, {3, 3}}));
    EXPECT_FALSE(fs::exists(file("plan00l.arc")));
    EXPECT_FALSE(fs::exists(file("plan 0l.arc")));
    PLOTDEV::sayObjectsWithoutLayer();
    EXPECT_EQ(boxesWith("Objects without layer found"), 1);

    // A failing reader: the device status 1 and the traceback.
    PLOTDEV::GRVLAYER(walkOf({{"A", ""}}, 0), status);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(PLOTDEV::ARCDEV.status, 1);
    EXPECT_EQ(traceback().back(), "grvlayer");
}

// In German the coordinates layer is "koordinaten" and the messages are
// German.
TEST_F(ArcViewTest, GermanNamesAndMessages) {
    INSTALL.language = 2;
    open({{"", "text"}});
    EXPECT_EQ(FIXEDTEXT::trimRight(TLV::DRAW.plotLayers.names[0]), "koordinaten");
    PLOTDEV::sayObjectsWithoutLayer();
    EXPECT_EQ(boxesWith("Objekte ohne Layer gefunden. Diese werden Layer tlvself zugeordnet."), 1);
    TLV::GRAPIXEL(1, std::vector<double>{1}, std::vector<double>{1}, 5);
    EXPECT_EQ(boxesWith("Tiffs werden bei der Arcview-Ausgabe ignoriert"), 1);
    TLV::selectPlotLayer("tlvself");
    line({1, std::nan("")}, {1, 2});
    EXPECT_EQ(PLOTDEV::ARCDEV.status, 4);
    EXPECT_TRUE(shown("Ein Wert passt nicht in seine Spalten der ArcView-Datei:")) << console_.output();
    TLV::GRASTP();
}

// A 51st layer is not entered, with a message once: its objects go to the
// layer current when they come, the one drawn before them, never nowhere.
TEST_F(ArcViewTest, ObjectsOfLayersBeyondFiftyGoToTheCurrentLayer) {
    std::vector<PLOTDEV::BlockElement> elements;
    for (int i = 1; i <= 52; ++i) elements.push_back({"L" + std::to_string(i), ""});
    open(elements);
    EXPECT_EQ(TLV::DRAW.plotLayers.count, 50);
    EXPECT_EQ(TLV::DRAW.plotLayers.codes[49], "50");
    EXPECT_EQ(boxesWith("More than 50 layers found"), 1);
    TLV::selectPlotLayer("L49");
    line({1, 2}, {1, 2});
    EXPECT_FALSE(TLV::selectPlotLayer("L50"));
    line({3, 4}, {3, 4});
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::ARCDEV.status, 0);
    const auto records = readArc(file("plan50l.arc"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].points, (Points{{1, 1}, {2, 2}}));
    EXPECT_EQ(records[1].points, (Points{{3, 3}, {4, 4}}));
    EXPECT_FALSE(fs::exists(file("plan51l.arc")));
}

// A file that cannot be put in place (a folder of its name, with a file
// in it, stands in the way): the device fails with the message naming it,
// and what stood there stays.
TEST_F(ArcViewTest, AFileThatCannotBePutInPlaceFailsThePlot) {
    fs::create_directories(file("plan02l.arc"));
    std::ofstream(file("plan02l.arc") + "/keep") << "x\n";
    open({{"A", ""}});
    TLV::selectPlotLayer("A");
    line({1, 2}, {1, 2});
    TLV::GRASTP();
    EXPECT_EQ(PLOTDEV::ARCDEV.status, 4);
    EXPECT_TRUE(shown("I/O-error during write:")) << console_.output();
    EXPECT_TRUE(shown("plan02l.arc")) << console_.output();
    EXPECT_TRUE(fs::is_directory(file("plan02l.arc")));
    EXPECT_EQ(readText(file("plan02l.arc") + "/keep"), "x\n");
}

// A folder that does not exist cannot take the files: the device fails
// at the first object with the message naming the file, and writes
// nothing more.
TEST_F(ArcViewTest, AMissingFolderFailsThePlot) {
    open({{"A", ""}}, "missing/plan.arc");
    TLV::selectPlotLayer("A");
    line({1, 2}, {1, 2});
    EXPECT_EQ(PLOTDEV::ARCDEV.status, 4);
    EXPECT_TRUE(shown("I/O-error during write:")) << console_.output();
    TLV::GRASTP();
    EXPECT_FALSE(fs::exists(file("missing")));
}

// A value that does not fit its columns, or is no number, refuses the plot
// with its message: the files of the plot are not put in place and those
// of an earlier plot stay as they were.
TEST_F(ArcViewTest, ValuesThatDoNotFitRefuseThePlot) {
    open({{"A", ""}});
    TLV::selectPlotLayer("A");
    line({1, 2}, {1, 2});
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::ARCDEV.status, 0);
    const std::string before = readText(file("plan02l.arc"));

    struct Case {
        const char* what;
        std::vector<double> x, y;
        int32_t colour;
    } cases[] = {
        {"no number", {1, std::nan("")}, {1, 2}, 1},
        {"no number in y", {1, 2}, {1, std::numeric_limits<double>::infinity()}, 1},
        {"a colour beyond 5 columns", {1, 2}, {1, 2}, 123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console_.clear();
        screen().boxes.clear();
        open({{"A", ""}});
        TLV::selectPlotLayer("A");
        line({5, 6}, {5, 6});
        TLV::GRACOL(c.colour);
        line(c.x, c.y);
        EXPECT_EQ(PLOTDEV::ARCDEV.status, 4);
        EXPECT_TRUE(shown("A value does not fit its columns in the ArcView file:"))
            << console_.output() << (screen().boxes.empty() ? std::string() : screen().boxes.back().text);
        EXPECT_TRUE(shown("plan02l.arc"));
        // Nothing more is written.
        TLV::GRACOL(1);
        line({7, 8}, {7, 8});
        TLV::GRASTP();
        EXPECT_EQ(readText(file("plan02l.arc")), before);
    }
    // No temporary file of the plot is left beside it.
    for (const auto& e : fs::directory_iterator(folder().path())) {
        const std::string name = e.path().filename().string();
        if (name.find("plan") != std::string::npos) {
            EXPECT_EQ(name, "plan02l.arc");
        }
    }
}

// A write that fails as on a full disk fails the plot; the file it would
// have replaced stays.
TEST_F(ArcViewTest, AFailedWriteLeavesTheOldFile) {
    open({{"A", ""}});
    TLV::selectPlotLayer("A");
    line({1, 2}, {1, 2});
    TLV::GRASTP();
    const std::string before = readText(file("plan02l.arc"));
    open({{"A", ""}});
    TLV::selectPlotLayer("A");
    {
        FileSizeLimit limit(64);
        std::vector<double> x(200), y(200);
        for (size_t i = 0; i < x.size(); ++i) x[i] = y[i] = static_cast<double>(i);
        for (int k = 0; k < 20 && PLOTDEV::ARCDEV.status == 0; ++k) TLV::GRAPL(200, x, y);
        TLV::GRASTP();
    }
    EXPECT_EQ(PLOTDEV::ARCDEV.status, 4);
    EXPECT_TRUE(shown("I/O-error during write:")) << console_.output();
    EXPECT_EQ(readText(file("plan02l.arc")), before);
}

// The device registered for device number 1, with the set-up of its
// opening: background 0, highest colour 92, the frame unit from the scale.
TEST_F(ArcViewTest, TheDeviceOfNumberOne) {
    const TLV::PlotDevice* d = TLV::graphicsServices().devices[TLV::kDeviceArcView];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->polyline, &PLOTDEV::GRVPL);
    EXPECT_EQ(d->stop, &PLOTDEV::GRVSTP);
    TLV::DRAW.background = 90;
    PLOTDEV::ARCDEV.object.colour = 33;
    PLOTDEV::ARCDEV.object.fillMode = 4;
    open({{"A", ""}}, "sub/plan.arc");
    EXPECT_EQ(TLV::DRAW.background, 0);
    EXPECT_EQ(TLV::DRAW.colourLimit, 92);
    EXPECT_FLOAT_EQ(TLV::DRAW.frameMargin, 6.0f);
    EXPECT_EQ(PLOTDEV::ARCDEV.object.fillMode, 0);
    EXPECT_EQ(PLOTDEV::ARCDEV.object.colour, 1);
    EXPECT_EQ(PLOTDEV::ARCDEV.baseName, file("sub/plan"));
    EXPECT_EQ(PLOTDEV::ARCDEV.xmin, 1.0e38);
    TLV::GRATXTH(7.0f);
    EXPECT_FLOAT_EQ(TLV::DRAW.charWidth, 7.0f * 0.8571428f);
    std::string out(6, 'x');
    TLV::GRATXTDT("ab\x84" "cdefgh", out);
    EXPECT_EQ(out, "ab\x84" "cde");
}

}  // namespace
