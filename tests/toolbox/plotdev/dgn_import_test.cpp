// The DGN import: drawings made by GDAL (ogr2ogr from small GeoJSON layers
// with lines, polygons and labelled points, 2D and 3D) import to the same
// coordinates, kinds and texts; the level file names the layers and gives
// the scale; levels from 50 on share one layer; the DGN element reader on
// the same files; files that are no drawings or damaged drawings are
// refused with their message and leave the output as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "toolbox/plotdev/dgnlib.h"
#include "toolbox/plotdev/dgntolin.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/plot_readers.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_questions.h"

namespace {

using namespace TLV;

struct Element {
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text, layer;
    std::vector<double> x, y;
};

class DgnImport : public PlotFixture {
  protected:
    void SetUp() override {
        PlotFixture::SetUp();
        std::ofstream(file("filname")) << "geoout   " << folder().path().string() << "\n";
        std::filesystem::create_directories(file("isoline"));
        resetFilename();
        ERRORLOGMOD::state().noRepeats = true;
        LINEFILES.binary = false;
    }
    // A GeoJSON layer made into a drawing by GDAL.
    void gdal(const std::string& name, const std::string& features, bool threeD = false) {
        const std::string json = file(name + ".geojson");
        std::ofstream(json) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
        const std::string out = file(name + ".log");
        ASSERT_EQ(runCaptured({"ogr2ogr", "-f", "DGN", "-dsco", threeD ? "3D=YES" : "3D=NO", file(name + ".dgn"), json},
                              out),
                  0)
            << readText(out);
    }
    int32_t import(const std::string& dgn, const std::string& lin) {
        PLOTDEV::DGNSET.importName = file(dgn);
        std::vector<double> x(1000), y(1000);
        int32_t status = -1;
        PLOTDEV::DGNTOLIN(file(lin), x, y, status);
        return status;
    }
    std::vector<Element> read(const std::string& lin) {
        std::vector<Element> out;
        std::string n = file(lin);
        for (int g = 0; g < 100; ++g) {
            Element e;
            e.x.assign(400, 0.0);
            e.y.assign(400, 0.0);
            int32_t status = 0;
            ISOBLNRD(n, e.np, e.pen, e.value, e.first, e.second, e.kind, e.text, e.x, e.y, status);
            EXPECT_EQ(status, 0);
            if (e.np == 0) break;
            e.x.resize(static_cast<size_t>(e.np));
            e.y.resize(static_cast<size_t>(e.np));
            e.text = FIXEDTEXT::trimRight(e.text);
            e.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            out.push_back(e);
        }
        return out;
    }
};

const char* kFeatures =
    R"J({"type":"Feature","properties":{"Level":3,"ColorIndex":2},"geometry":{"type":"LineString","coordinates":[[100,200],[300,250],[400,100]]}},)J"
    R"J({"type":"Feature","properties":{"Level":3},"geometry":{"type":"Polygon","coordinates":[[[10,10],[60,10],[60,40],[10,40],[10,10]]]}},)J"
    R"J({"type":"Feature","properties":{"Level":5,"OGR_STYLE":"LABEL(t:\"Well A\",s:1g)"},"geometry":{"type":"Point","coordinates":[150,120]}},)J"
    R"J({"type":"Feature","properties":{"Level":55},"geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}},)J"
    R"J({"type":"Feature","properties":{"Level":60},"geometry":{"type":"LineString","coordinates":[[2,2],[3,3]]}})J";

// The listing beside the design file as a German and an English export
// write it: its scale and whether the contour lines were labelled, read
// from either, never as a level.
TEST_F(DgnImport, TheListingsScaleLineInEitherLanguage) {
    struct Case {
        const char* line;
        int32_t scale;
        bool labelled;
    };
    const Case cases[] = {
        {"Massstab: 1:  25000  (Isolinien beschriftet)", 25000, true},
        {"Massstab: 1:  10000  (Isolinien unbeschriftet)", 10000, false},
        {"Scale: 1:  25000  (Contour lines labeled)", 25000, true},
        {"Scale: 1:  10000  (Contour lines unlabeled)", 10000, false},
    };
    gdal("gdal", kFeatures);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(file("gdal.ind")) << " Ebene Layer\n 3 Wells\n \n" << c.line << "\n \n";
        ASSERT_EQ(import("gdal.dgn", "gdal.lin"), 0);
        EXPECT_EQ(DRAW.plotScale, c.scale);
        EXPECT_EQ(PLOTDEV::DGNIMPORT.contoursLabelled, c.labelled);
    }
}

TEST_F(DgnImport, DrawingOfGdalImportsToTheSameCoordinatesAndTexts) {
    gdal("gdal", kFeatures);
    std::ofstream(file("gdal.ind")) << " Ebene Layer\n 3 Wells\n55 ignored\nMassstab: 1:25000\n";
    ASSERT_EQ(import("gdal.dgn", "gdal.lin"), 0);
    EXPECT_EQ(DRAW.plotScale, 25000);
    EXPECT_NE(screen().boxes.back().text.find("gdal.lin saved"), std::string::npos);
    const auto e = read("gdal.lin");
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].np, 5);
    EXPECT_EQ(e[0].text, "i");
    // The frame: the elements' extent, from (0, 0) of the line of level
    // 55 to x 400 and y 250 of the first line (GDAL's range lies 14,000 km
    // away), the text within it; the tool box's own drawing keeps the
    // range it writes (below).
    EXPECT_NEAR(e[0].x[0], 0.0, 1e-6);
    EXPECT_NEAR(e[0].x[1], 400.0, 1e-6);
    EXPECT_NEAR(e[0].y[0], 0.0, 1e-6);
    EXPECT_NEAR(e[0].y[2], 250.0, 1e-6);
    EXPECT_EQ(e[1].kind, 0);
    EXPECT_EQ(e[1].layer, "Wells");
    ASSERT_EQ(e[1].np, 3);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(e[1].x[k], (std::vector<double>{100, 300, 400})[k], 1e-6);
        EXPECT_NEAR(e[1].y[k], (std::vector<double>{200, 250, 100})[k], 1e-6);
    }
    EXPECT_LT(e[1].value, -5e37f);  // 2D: no value
    EXPECT_EQ(e[2].kind, 1);
    ASSERT_EQ(e[2].np, 5);
    EXPECT_NEAR(e[2].x[2], 60.0, 1e-6);
    EXPECT_NEAR(e[2].y[2], 40.0, 1e-6);
    EXPECT_EQ(e[3].kind, 3);
    EXPECT_EQ(e[3].text, "Well A");
    EXPECT_EQ(e[3].layer, "5");
    EXPECT_NEAR(e[3].x[0], 150.0, 1e-6);
    EXPECT_GT(e[3].x[1], e[3].x[0]);  // along the text, to the right
    EXPECT_GT(e[3].y[0], 120.0);      // half a height above the origin
    // Levels 55 and 60 share the last layer.
    EXPECT_EQ(e[4].layer, "all layers >= 50");
    EXPECT_EQ(e[5].layer, "all layers >= 50");

    // The element reader walks the same drawing.
    auto h = DGNLIB::DGNOPEN(file("gdal.dgn"), false);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->dimension, 2);
    std::vector<int32_t> types;
    int32_t type = 0, level = 0;
    while (DGNLIB::DGNLOADRAWELEMENT(*h, type, level)) types.push_back(type);
    ASSERT_GE(types.size(), 5u);
    EXPECT_EQ(std::vector<int32_t>(types.end() - 5, types.end()), (std::vector<int32_t>{4, 6, 17, 4, 4}));
    DGNLIB::DGNREWIND(*h);
    auto tcb = DGNLIB::DGNREADELEMENT(*h);
    ASSERT_TRUE(tcb);
    EXPECT_EQ(tcb->structureType, 4);
}

// GDAL's 3D seed has a global origin z far outside the 32-bit range, so its
// writer saturates every z; the plan coordinates come through.
TEST_F(DgnImport, ThreeDimensionalDrawingOfGdal) {
    gdal("d3", R"J({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0,5],[10,0,7.5]]}})J",
         true);
    ASSERT_EQ(import("d3.dgn", "d3.lin"), 0);
    const auto e = read("d3.lin");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(e[1].x[1], 10.0, 1e-6);
    EXPECT_NEAR(e[1].y[1], 0.0, 1e-6);
}

TEST_F(DgnImport, NoDrawingAndDamagedDrawingsAreRefused) {
    gdal("good", kFeatures);
    std::ifstream in(file("good.dgn"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(file("out.lin")) << "    1\n1 1\n";
    const std::string before = readText(file("out.lin"));
    // Not a design file: a box, status 0, nothing written.
    std::ofstream(file("text.dgn")) << "hello, no drawing";
    EXPECT_EQ(import("text.dgn", "out.lin"), 0);
    EXPECT_NE(screen().boxes.back().text.find("It is not a DGN(V7)-File"), std::string::npos);
    EXPECT_EQ(readText(file("out.lin")), before);
    // Damaged: cut inside an element, a text count of 128, a header cut
    // short, an element whose word count runs past the file.
    std::string cut = good.substr(0, good.size() - 30);
    std::string shortHeader = good.substr(0, 600);
    std::string runaway = good;
    runaway[2] = static_cast<char>(0xFF);
    runaway[3] = static_cast<char>(0x7F);
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"cut.dgn", cut}, {"short.dgn", shortHeader}, {"runaway.dgn", runaway}}) {
        std::ofstream(file(name), std::ios::binary) << bytes;
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        EXPECT_GT(import(name, "out.lin"), 0) << name;
        EXPECT_EQ(traceback(), (std::vector<std::string>{"dgntoli7", "dgntolin"})) << name;
        EXPECT_NE(lastBox().front().find("I/O-error during read"), std::string::npos) << name;
        EXPECT_EQ(readText(file("out.lin")), before) << name;
    }
    // A missing drawing.
    EXPECT_GT(import("none.dgn", "out.lin"), 0);
}

TEST_F(DgnImport, TextCountOf128IsRefused) {
    gdal("t", R"J({"type":"Feature","properties":{"OGR_STYLE":"LABEL(t:\"abc\",s:1g)"},"geometry":{"type":"Point","coordinates":[1,2]}})J");
    std::ifstream in(file("t.dgn"), std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Walk to the text element and set its count byte (word 29) to 200.
    size_t o = 0;
    while (o + 4 <= b.size() && !(static_cast<uint8_t>(b[o]) == 255 && static_cast<uint8_t>(b[o + 1]) == 255)) {
        const size_t words = static_cast<uint8_t>(b[o + 2]) | (static_cast<uint8_t>(b[o + 3]) << 8);
        if ((static_cast<uint8_t>(b[o + 1]) & 127) == 17) b[o + 58] = static_cast<char>(200);
        o += 4 + 2 * words;
    }
    std::ofstream(file("t128.dgn"), std::ios::binary) << b;
    EXPECT_GT(import("t128.dgn", "t.lin"), 0);
    EXPECT_FALSE(std::filesystem::exists(file("t.lin")));
}

// A drawing of the tool box's own DGN device (on GDAL's 2D seed) imports
// element by element: the line, the filled area, the text on its layer.
TEST_F(DgnImport, DrawingOfTheToolBoxsDeviceImportsElementByElement) {
    std::filesystem::copy_file("/usr/share/gdal/seed_2d.dgn", file("seed_v7.dgn"));
    plotOn(kDeviceDgn, TLV::WorldWindow{0.0, 100.0, 0.0, 50.0}, 1000, "plan.tlv");
    PLOTDEV::DGNSET.outputName = file("plan.dgn");
    std::vector<PLOTDEV::BlockElement> layers{{"A", ""}};
    size_t at = 0;
    int32_t status = -1;
    PLOTDEV::GRNLAYER(true,
                      [&](PLOTDEV::BlockElement& e, int32_t&) {
                          if (at >= layers.size()) return false;
                          e = layers[at++];
                          return true;
                      },
                      status);
    ASSERT_EQ(status, 0);
    PLOTDEV::DGNDEV.colourTable[2] = 0;
    TLV::GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    TLV::DRAW.plotLayers.current = 2;
    TLV::GRACOL(2);
    const double lx[2] = {10.0, 20.0}, ly[2] = {5.0, 15.0};
    TLV::GRAPL(2, lx, ly);
    const double px[4] = {10.0, 30.0, 30.0, 10.0}, py[4] = {10.0, 10.0, 30.0, 30.0};
    TLV::GRAPFL(px, py, 4, 2, 0, 0);
    TLV::GRATXTH(2.0f);
    TLV::GRATXTP(50.0, 25.0, 0.0f, 8, "abc", 2);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::DGNDEV.status, 0);

    ASSERT_EQ(import("plan.dgn", "plan.lin"), 0);
    const auto e = read("plan.lin");
    ASSERT_GE(e.size(), 4u);
    EXPECT_NEAR(e[0].x[1], 100.0, 1e-6);  // the frame of the plot's view
    EXPECT_NEAR(e[0].y[2], 50.0, 1e-6);
    EXPECT_EQ(e[1].kind, 0);
    EXPECT_EQ(e[1].layer, "1");
    ASSERT_EQ(e[1].np, 2);
    EXPECT_NEAR(e[1].x[0], 10.0, 1e-3);
    EXPECT_NEAR(e[1].y[1], 15.0, 1e-3);
    EXPECT_EQ(e[2].kind, 1);
    ASSERT_EQ(e[2].np, 5);
    EXPECT_NEAR(e[2].x[1], 30.0, 1e-3);
    EXPECT_NEAR(e[2].y[2], 30.0, 1e-3);
    EXPECT_EQ(e.back().kind, 3);
    EXPECT_EQ(e.back().text, "abc");
    EXPECT_NEAR(e.back().x[0], 50.0, 2.0);
}

TEST_F(DgnImport, ElementReaderBasics) {
    using namespace DGNLIB;
    EXPECT_TRUE(DGNTESTOPEN(8, 5, 23, 0));
    EXPECT_TRUE(DGNTESTOPEN(200, 9, 254, 2));
    EXPECT_FALSE(DGNTESTOPEN(200, 5, 23, 0));
    EXPECT_EQ(DGN_INT32(1, 0, 2, 0), 65538);
    std::array<uint8_t, 8> one{0x80, 0x40, 0, 0, 0, 0, 0, 0};
    DGN2IEEEDOUBLE(one);
    double d = 0.0;
    std::memcpy(&d, one.data(), 8);
    EXPECT_EQ(d, 1.0);
    std::array<uint8_t, 8> minus{0x80, 0xC0, 0, 0, 0, 0, 0, 0};
    DGN2IEEEDOUBLE(minus);
    std::memcpy(&d, minus.data(), 8);
    EXPECT_EQ(d, -1.0);
    EXPECT_FALSE(DGNELEMTYPEHASDISPHDR(9));
    EXPECT_FALSE(DGNELEMTYPEHASDISPHDR(63));
    EXPECT_TRUE(DGNELEMTYPEHASDISPHDR(3));
    EXPECT_TRUE(DGNELEMTYPEHASDISPHDR(64));
    DgnInfo fresh;
    double x = 1e12, y = 5, z = 0;
    DGNINVERSETRANSFORMPOINT(fresh, x, y, z);
    EXPECT_EQ(x, 2147483647.0);
    EXPECT_EQ(y, 5.0);
    EXPECT_FALSE(DGNOPEN(file("missing.dgn"), false));
}

// A drawing of GDAL holds no colour table: its colour numbers name colours
// the import does not know. No dgncolord.tab is written and nothing is
// asked; every element is drawn in colour 1, the program's black (0, 0, 0),
// the line of colour number 2 as well as those without one (0, which would
// be the program's white), also after a drawing whose table made every
// number red (colour 2).
TEST_F(DgnImport, ADrawingWithoutAColourTableIsDrawnBlackWithoutAQuestion) {
    gdal("gdal", kFeatures);
    EXPECT_EQ(PLOTDEV::programColour(1).r + PLOTDEV::programColour(1).g + PLOTDEV::programColour(1).b, 0);
    for (const bool afterRed : {false, true}) {
        SCOPED_TRACE(afterRed ? "after a red table" : "first import");
        if (afterRed) {
            // A table of 256 reds: every colour number becomes colour 2.
            std::vector<uint8_t> reds(768, 0);
            for (size_t k = 0; k < 256; ++k) reds[3 * k] = 255;
            int32_t status = -1;
            PLOTDEV::COLORTABLE(reds, status);
            ASSERT_EQ(status, 0);
            ASSERT_EQ(PLOTDEV::TLVCOL(2), 2);
            std::filesystem::remove(file("isoline/dgncolord.tab"));
        }
        QUESTIONS::clear();
        ASSERT_EQ(import("gdal.dgn", "gdal.lin"), 0);
        const auto e = read("gdal.lin");
        ASSERT_EQ(e.size(), 6u);
        for (size_t k = 1; k < e.size(); ++k) EXPECT_EQ(e[k].first, 1) << "element " << k << " " << e[k].text;
        EXPECT_FALSE(std::filesystem::exists(file("isoline/dgncolord.tab")));
        EXPECT_EQ(QUESTIONS::note().count, 0);
    }
}

}  // namespace
