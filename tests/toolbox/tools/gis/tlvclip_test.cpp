// The clip tool by hand-computed cases: an area square cut by a square (the
// pieces' vertices and areas), a line split at the exact crossings with
// the cut-out's edges, points and raster rows sorted point by point, a hole
// of the outside part written as a hole, the frame of a ".lin" file at the
// head of both results, several cut-out areas, the result names, the
// closing message, the question before an earlier result is replaced, and
// the capacities that end a run with a message instead of the program.
// Every result read back by the independent line file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "toolbox/tools/gis/clipelem.h"
#include "toolbox/tools/gis/clipwriters.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/geos_measure.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/tools/gis/gis_install.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_elements.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/gis/tlvclip.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using Pts = std::vector<double>;

class TlvClip : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        TLV::LINEFILES.binary = true;
    }
    void TearDown() override {
        GIS::resetClipWriters();
        GIS::resetClipState();
        TLV::LINEFILES.binary = false;
        ToolProjectFixture::TearDown();
    }
    std::string iso(const std::string& name) const { return (folder_ / "isoline" / name).string(); }
    void writeFile(const std::string& path, const std::vector<El>& elements) { writeLineElements(path, elements); }
    static El square(double x0, double y0, double side, int32_t kind = 1) {
        return El{kind, {x0, x0 + side, x0 + side, x0, x0}, {y0, y0, y0 + side, y0 + side, y0}, ""};
    }
    int32_t clip(const std::string& cutout, const std::string& file) {
        std::string c = cutout, f = file;
        int32_t status = 0;
        GIS::TLVCLIP(c, f, status);
        return status;
    }
    static const LineElement* withText(const LineFile& f, const std::string& text) {
        for (const auto& e : f.elements)
            if (FIXEDTEXT::trimRight(e.text) == text) return &e;
        return nullptr;
    }
};

TEST_F(TlvClip, SquareLinePointsAndRasterByHand) {
    writeFile(iso("cut.clp"), {square(5, 5, 10)});
    El area = square(0, 0, 10);
    area.text = "field";
    const El line{0, {0, 20}, {7, 7}, "road"};
    const El points{2, {1, 6, 8, 20}, {1, 6, 9, 20}, "wells", 4, 3};
    // A raster row of 10 pixels from x = 0.5 to 9.5 at y = 6: those at 5.5,
    // 6.5, ..., 9.5 lie in the cut-out (5).
    El raster{2, {0.5, 9.5}, {6, 6}, "row", 7, -1};
    raster.value = 10.0f;
    writeFile(iso("plan.bln"), {area, line, points, raster});
    ASSERT_EQ(clip(iso("cut.clp"), iso("plan.bln")), 0);
    const LineFile in = readLineFile(iso("plani.bln")), out = readLineFile(iso("plana.bln"));
    EXPECT_FALSE(fs::exists(iso("plane.bln")));
    // The area: the quarter (5,5)-(10,10) inside, the L of 75 outside.
    const LineElement* ai = withText(in, "field");
    const LineElement* ao = withText(out, "field");
    ASSERT_TRUE(ai && ao);
    EXPECT_EQ(ai->kind, 1);
    EXPECT_NEAR(ringArea(*ai), 25.0, 1e-9);
    EXPECT_EQ(ai->x.size(), 5u);  // four corners, closed
    for (size_t k = 0; k < ai->x.size(); ++k) {
        EXPECT_TRUE(ai->x[k] == 5 || ai->x[k] == 10) << ai->x[k];
        EXPECT_TRUE(ai->y[k] == 5 || ai->y[k] == 10) << ai->y[k];
    }
    EXPECT_EQ(ai->x.front(), ai->x.back());
    EXPECT_NEAR(ringArea(*ao), 75.0, 1e-9);
    EXPECT_EQ(ao->x.size(), 7u);
    // The line split at (5, 7) and (15, 7): inside 10, outside 5 + 5.
    std::vector<const LineElement*> roadsIn, roadsOut;
    for (const auto& e : in.elements)
        if (FIXEDTEXT::trimRight(e.text) == "road") roadsIn.push_back(&e);
    for (const auto& e : out.elements)
        if (FIXEDTEXT::trimRight(e.text) == "road") roadsOut.push_back(&e);
    ASSERT_EQ(roadsIn.size(), 1u);
    ASSERT_EQ(roadsOut.size(), 2u);
    EXPECT_EQ(roadsIn[0]->x, (Pts{5, 15}));
    EXPECT_EQ(roadsOut[0]->x, (Pts{0, 5}));
    EXPECT_EQ(roadsOut[1]->x, (Pts{15, 20}));
    EXPECT_DOUBLE_EQ(lineLength(*roadsIn[0]) + lineLength(*roadsOut[0]) + lineLength(*roadsOut[1]), 20.0);
    // The points: (6,6) and (8,9) inside, (1,1) and (20,20) outside, with
    // the element's header.
    const LineElement* pi = withText(in, "wells");
    const LineElement* po = withText(out, "wells");
    ASSERT_TRUE(pi && po);
    EXPECT_EQ(pi->x, (Pts{6, 8}));
    EXPECT_EQ(po->x, (Pts{1, 20}));
    EXPECT_EQ(pi->colour, 4);
    EXPECT_EQ(po->style, 3);
    // The raster row: no value, 5 pixels each side.
    const LineElement* ri = withText(in, "row");
    const LineElement* ro = withText(out, "row");
    ASSERT_TRUE(ri && ro);
    EXPECT_EQ(ri->x, (Pts{5.5, 6.5, 7.5, 8.5, 9.5}));
    EXPECT_EQ(ro->x, (Pts{0.5, 1.5, 2.5, 3.5, 4.5}));
    EXPECT_EQ(ri->value, -1.0e38f);
    // Nothing left in the tmp folder.
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp")) << (fs::directory_iterator(folder_ / "tmp")->path());
}

TEST_F(TlvClip, ACutoutWithAHole) {
    // The square (0,0)-(10,10) with the hole (4,4)-(6,6).
    writeFile(iso("ring.clp"), {square(0, 0, 10), square(4, 4, 2, 0)});
    std::vector<El> elements{El{0, {-1, 11}, {5, 5}, "road"}, square(-2, -2, 14), El{2, {5, 1}, {5, 1}, "wells"}};
    elements[0].text = "road";
    elements[1].text = "field";
    writeFile(iso("plan.bln"), {elements[0], elements[1], elements[2]});
    // The hole's ring as a line named "hole" right after the area.
    {
        El frame = square(4, 4, 2, 0);
        frame.text = "hole";
        writeFile(iso("ring.clp"), {square(0, 0, 10), frame});
    }
    ASSERT_EQ(clip(iso("ring.clp"), iso("plan.bln")), 0);
    const LineFile in = readLineFile(iso("plani.bln")), out = readLineFile(iso("plana.bln"));
    std::vector<Pts> roadIn, roadOut;
    for (const auto& e : in.elements)
        if (FIXEDTEXT::trimRight(e.text) == "road") roadIn.push_back(e.x);
    for (const auto& e : out.elements)
        if (FIXEDTEXT::trimRight(e.text) == "road") roadOut.push_back(e.x);
    EXPECT_EQ(roadIn, (std::vector<Pts>{{0, 4}, {6, 10}}));
    EXPECT_EQ(roadOut, (std::vector<Pts>{{-1, 0}, {4, 6}, {10, 11}}));
    // The area of 196: inside the square less the hole (100 - 4), outside
    // the frame around the square (196 - 100) and the hole (4).
    double inside = 0, outside = 0;
    for (const auto& e : in.elements) {
        const std::string t = FIXEDTEXT::trimRight(e.text);
        if (t == "field") inside += ringArea(e);
        if (t == "hole") inside -= ringArea(e);
    }
    for (const auto& e : out.elements) {
        const std::string t = FIXEDTEXT::trimRight(e.text);
        if (t == "field") outside += ringArea(e);
        if (t == "hole") outside -= ringArea(e);
    }
    EXPECT_NEAR(inside, 96.0, 1e-9);
    EXPECT_NEAR(outside, 100.0, 1e-9);
    // The wells: (5,5) in the hole lies outside, (1,1) inside.
    const LineElement* wi = withText(in, "wells");
    const LineElement* wo = withText(out, "wells");
    ASSERT_TRUE(wi && wo);
    EXPECT_EQ(wi->x, (Pts{1}));
    EXPECT_EQ(wo->x, (Pts{5}));
}

TEST_F(TlvClip, AHoleOfTheOutsidePartStaysAHole) {
    writeFile(iso("cut.clp"), {square(3, 3, 4)});
    El area = square(0, 0, 10);
    area.text = "lake";
    writeFile(iso("lake.bln"), {area});
    ASSERT_EQ(clip(iso("cut.clp"), iso("lake.bln")), 0);
    const LineFile in = readLineFile(iso("lakei.bln")), out = readLineFile(iso("lakea.bln"));
    ASSERT_EQ(in.elements.size(), 1u);
    EXPECT_NEAR(ringArea(in.elements[0]), 16.0, 1e-9);
    // The outer ring filled, the hole a closed line "hole".
    ASSERT_EQ(out.elements.size(), 2u);
    const LineElement* outer = withText(out, "lake");
    const LineElement* hole = withText(out, "hole");
    ASSERT_TRUE(outer && hole);
    EXPECT_EQ(outer->kind, 1);
    EXPECT_EQ(hole->kind, 0);
    EXPECT_NEAR(ringArea(*outer), 100.0, 1e-9);
    EXPECT_NEAR(ringArea(*hole), 16.0, 1e-9);
    EXPECT_EQ(hole->x.front(), hole->x.back());
    // Inside plus outside (outer less hole) is the original area.
    EXPECT_NEAR(ringArea(in.elements[0]) + ringArea(*outer) - ringArea(*hole), 100.0, 1e-9);
}

TEST_F(TlvClip, TheFrameOfALinFileAndTwoCutoutAreas) {
    // Two overlapping cut-out areas: what lies in both goes inside once,
    // from the first.
    writeFile(iso("two.clp"), {square(0, 0, 4), square(2, 0, 4)});
    El frame = square(-10, -10, 30, 0);
    frame.value = -1.0e38f;
    El line{0, {-5, 10}, {1, 1}, "road"};
    writeFile(iso("roads.lin"), {frame, line});
    ASSERT_EQ(clip(iso("two.clp"), iso("roads.lin")), 0);
    const LineFile in = readLineFile(iso("roadsi.lin")), out = readLineFile(iso("roadsa.lin"));
    // The frame heads the outside result and the inside result once (the
    // inside result joins the kept inside files of both passes).
    std::vector<Pts> insideRoads, frames;
    for (const auto& e : in.elements) {
        if (e.value == -1.0e38f) frames.push_back(e.x);
        if (FIXEDTEXT::trimRight(e.text) == "road") insideRoads.push_back(e.x);
    }
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(in.elements[0].value, -1.0e38f);
    EXPECT_EQ(insideRoads, (std::vector<Pts>{{0, 4}, {4, 6}}));
    ASSERT_GE(out.elements.size(), 3u);
    EXPECT_EQ(out.elements[0].value, -1.0e38f);
    std::vector<Pts> outsideRoads;
    for (const auto& e : out.elements)
        if (FIXEDTEXT::trimRight(e.text) == "road") outsideRoads.push_back(e.x);
    EXPECT_EQ(outsideRoads, (std::vector<Pts>{{-5, 0}, {6, 10}}));
}

TEST_F(TlvClip, AProjectOfALongPathJoinsItsPieces) {
    // The inside pieces of the two areas are joined through a list of
    // include lines in the project's tmp folder; a line file's lines are
    // read to 72 characters, so that a path of 100 characters must not
    // stand in them.
    const std::string code(100, 'p');
    const fs::path folder = project(code);
    enter(folder);
    INSTALL.projectCode = code;
    const std::string cut = (folder / "isoline" / "two.clp").string(), roads = (folder / "isoline" / "roads.bln").string();
    writeFile(cut, {square(0, 0, 4), square(6, 0, 4)});
    writeFile(roads, {El{0, {-2, 12}, {1, 1}, "road"}});
    ASSERT_EQ(clip(cut, roads), 0);
    const LineFile in = readLineFile((folder / "isoline" / "roadsi.bln").string());
    std::vector<Pts> inside;
    for (const auto& e : in.elements)
        if (FIXEDTEXT::trimRight(e.text) == "road") inside.push_back(e.x);
    EXPECT_EQ(inside, (std::vector<Pts>{{0, 4}, {6, 10}}));
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));
}

TEST_F(TlvClip, InteractiveTheFileChosenThenTheQuestionForAnother) {
    writeFile(iso("cut.clp"), {square(0, 0, 4)});
    writeFile(iso("plan.bln"), {El{0, {-2, 2}, {1, 1}, "r"}});
    // The file to clip from the selector's list (cut.clp, plan.bln), then
    // "another file?" yes, a cancelled choice, and the tool ends.
    select(1053, 2);
    ok();
    ok();      // yes, another file
    cancel();  // the selector: cancelled
    int32_t status = -1;
    std::string cutout = iso("cut.clp"), file;
    GIS::TLVCLIP(cutout, file, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxSays("isoline/plani.bln saved isoline/plana.bln saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(readLineFile(iso("plani.bln")).elements.at(0).x, (Pts{0, 2}));
    // A ".clp" chosen as the file to clip is refused.
    select(1053, 1);
    ok();
    cancel();  // no other file
    file.clear();
    GIS::TLVCLIP(cutout, file, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Clip files cannot be clipped."));
}

// An area that the polygon clipper refuses (coordinates beyond its range,
// |100000 x| of 2^62 or more) goes unchanged, in the error colour, to the
// error file of the pass; no file the tool reads holds such an area, since
// every reader refuses a map coordinate beyond -1e9 to 1e9 (the file to
// clip and the cut-out alike: GRAPHIK 3160 naming the file, nothing
// written, no copy left in the tmp folder).
TEST_F(TlvClip, AnAreaTheClipperRefusesGoesToTheErrorResult) {
    writeFile(iso("cut.clp"), {square(0, 0, 10)});
    const std::vector<double> wideX{5, 1e14, 1e14, 5, 5}, wideY{5, 5, 6, 6, 5};
    std::vector<double> store(static_cast<size_t>(GIS::kClipWords));
    const GIS::ClipArrays a = GIS::clipArraysIn(store);
    const std::vector<double> cx{0, 10, 10, 0, 0}, cy{0, 0, 10, 10, 0};
    GIS::ClipArea area;
    area.x = cx;
    area.y = cy;
    area.m = 5;
    area.xmin = area.ymin = 0;
    area.xmax = area.ymax = 10;
    GIS::ClipElement e;
    e.np = 5;
    e.pen = 1;
    e.colour = 4;
    e.kind = 1;
    e.text = "wide";
    e.layer = std::string(32, ' ');
    std::copy(wideX.begin(), wideX.end(), a.elementX.begin());
    std::copy(wideY.begin(), wideY.end(), a.elementY.begin());
    GIS::ClipPass pass;
    pass.inside = iso("passi.bln");
    pass.outside = iso("passa.bln");
    pass.error = iso("passe.bln");
    pass.layerIn = pass.layerOut = std::string(32, ' ');
    CLIPPER_WRAPPER::CLIPPER clipper;
    CLIPPER_WRAPPER::CREATE_CLIPPER(clipper, 0);
    int32_t status = 0;
    GIS::CLIPELEM(e, area, clipper, a, pass, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(pass.errorWritten);
    int32_t pen = 0;
    GIS::ISOBLNWE(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    const LineFile errors = readLineFile(iso("passe.bln"));
    ASSERT_EQ(errors.elements.size(), 1u);
    EXPECT_EQ(errors.elements[0].colour, 2);  // the intersection failed
    EXPECT_EQ(errors.elements[0].x, wideX);
    GIS::resetClipWriters();

    // In a file, such an area is refused before anything is clipped.
    El wide{1, wideX, wideY, "wide"};
    writeFile(iso("plan.bln"), {wide, El{0, {-1, 5}, {5, 5}, "road"}});
    std::string file = iso("plan.bln"), cutout = iso("cut.clp");
    status = -1;
    GIS::TLVCLUP(file, cutout, a, true, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("a coordinate or value that is no number,")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("plan.bln")) << testing::PrintToString(boxTexts());
    for (const char* result : {"plani.bln", "plana.bln", "plane.bln"}) EXPECT_FALSE(fs::exists(iso(result)));
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp") || !fs::exists(folder_ / "tmp"));
}

TEST_F(TlvClip, ResultNamesPutTheLetterBeforeTheExtension) {
    struct Case {
        const char* file;
        char letter;
        const char* result;
    };
    const Case cases[] = {{"/p/roads.lin", 'i', "/p/roadsi.lin"}, {"/p/river.ab", 'i', "/p/riveri.ab"},
                          {"/p/river.ab", 'a', "/p/rivera.ab"},   {"/p/plan", 'e', "/p/plane"},
                          {"/p.d/plan", 'i', "/p.d/plani"},      {"x.y.lin", 'a', "x.ya.lin"}};
    for (const Case& c : cases) EXPECT_EQ(GIS::clipResultName(c.file, c.letter), c.result) << c.file;
    // A whole run on river.ab.
    writeFile(iso("cut.clp"), {square(0, 0, 4)});
    writeFile(iso("river.ab"), {El{0, {-2, 2}, {1, 1}, "r"}});
    ASSERT_EQ(clip(iso("cut.clp"), iso("river.ab")), 0);
    EXPECT_TRUE(fs::exists(iso("riveri.ab")));
    EXPECT_TRUE(fs::exists(iso("rivera.ab")));
    EXPECT_FALSE(fs::exists(iso("riveir.ab")));
}

TEST_F(TlvClip, AnEarlierResultIsReplacedOnlyWhenTheUserAgrees) {
    writeFile(iso("cut.clp"), {square(0, 0, 4)});
    writeFile(iso("plan.bln"), {El{0, {-2, 2}, {1, 1}, "r"}});
    std::ofstream(iso("plani.bln"), std::ios::binary) << "earlier";
    std::string file = iso("plan.bln"), cutout = iso("cut.clp");
    std::vector<double> store(static_cast<size_t>(GIS::kClipWords));
    const GIS::ClipArrays a = GIS::clipArraysIn(store);
    int32_t status = 0;
    cancel();  // no: keep the earlier inside result
    GIS::TLVCLUP(file, cutout, a, true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lineFileBytes(iso("plani.bln")), "earlier");
    EXPECT_TRUE(fs::exists(iso("plana.bln")));
    EXPECT_TRUE(boxShown("plani.bln kept as it was"));
    EXPECT_TRUE(boxShown("plana.bln saved"));
    ok();  // yes
    GIS::TLVCLUP(file, cutout, a, true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readLineFile(iso("plani.bln")).elements.size(), 1u);
    // A cut-out without areas: "No data found", in English too.
    writeFile(iso("empty.clp"), {El{0, {0, 1}, {0, 1}, "no area"}});
    std::string empty = iso("empty.clp");
    GIS::TLVCLUP(file, empty, a, true, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("No data found"));
}

TEST_F(TlvClip, CapacitiesEndTheRunWithAMessage) {
    // A line that crosses the cut-out's boundary more than 8,192 times: a
    // comb of 4,200 teeth, each crossed twice by one line.
    El comb{1, {}, {}, "comb"};
    for (int k = 0; k < 4200; ++k) {
        comb.x.insert(comb.x.end(), {k * 1.0, k * 1.0, k + 0.5, k + 0.5});
        comb.y.insert(comb.y.end(), {0.0, 10.0, 10.0, 0.0});
    }
    comb.x.push_back(0);
    comb.y.push_back(0);
    writeFile(iso("comb.clp"), {comb});
    writeFile(iso("long.bln"), {El{0, {-1, 4201}, {5, 5}, "long"}});
    EXPECT_GT(clip(iso("comb.clp"), iso("long.bln")), 0);
    EXPECT_TRUE(boxShown("more than 8192 crossings"));
    EXPECT_FALSE(fs::exists(iso("longi.bln")));
    // A raster row of more than 32,767 pixels.
    writeFile(iso("cut.clp"), {square(0, 0, 4)});
    El raster{2, {0, 8}, {1, 1}, "row", 1, -1};
    raster.value = 40000.0f;
    writeFile(iso("raster.bln"), {raster});
    EXPECT_GT(clip(iso("cut.clp"), iso("raster.bln")), 0);
    EXPECT_TRUE(boxShown("more than 32767 pixels"));
}

TEST_F(TlvClip, RandomFiguresAgreeWithGeos) {
    if (!GeosMeasure::available(folder_ / "tmp")) GTEST_SKIP() << "python3-shapely is needed";
    std::mt19937 random(103);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double x0 = 4500000, y0 = 5700000;
    // A concave cut-out: a star of 40 corners about the centre.
    Pts cx, cy;
    for (int k = 0; k < 40; ++k) {
        const double a = 6.283185307179586 * k / 40, r = k % 2 ? 300 : 600 + 100 * unit(random);
        cx.push_back(x0 + r * std::cos(a));
        cy.push_back(y0 + r * std::sin(a));
    }
    cx.push_back(cx.front());
    cy.push_back(cy.front());
    // Its hole: a hexagon about the centre, as the shapefile import writes
    // an inner ring, a closed line "hole" after the area.
    Pts hx, hy;
    for (int k = 0; k <= 6; ++k) {
        hx.push_back(x0 + 40 + 200 * std::cos(1.0471975511965976 * (k % 6)));
        hy.push_back(y0 - 30 + 200 * std::sin(1.0471975511965976 * (k % 6)));
    }
    writeFile(iso("star.clp"), {El{1, cx, cy, "cut"}, El{0, hx, hy, "hole"}});
    std::vector<El> figures;
    GeosMeasure geos;
    const std::string cut = GeosMeasure::polygon(cx, cy, {hx}, {hy});
    for (int f = 0; f < 30; ++f) {
        // Star-shaped areas and zigzag lines scattered over and beside it.
        const double fx = x0 + 1600 * (unit(random) - 0.5), fy = y0 + 1600 * (unit(random) - 0.5);
        El area{1, {}, {}, "a" + std::to_string(f)};
        const int corners = 5 + f % 17;
        for (int k = 0; k < corners; ++k) {
            const double a = 6.283185307179586 * k / corners, r = 50 + 350 * unit(random);
            area.x.push_back(fx + r * std::cos(a));
            area.y.push_back(fy + r * std::sin(a));
        }
        area.x.push_back(area.x.front());
        area.y.push_back(area.y.front());
        El line{0, {}, {}, "l" + std::to_string(f)};
        for (int k = 0; k < 4 + f % 9; ++k) {
            line.x.push_back(x0 + 1600 * (unit(random) - 0.5));
            line.y.push_back(y0 + 1600 * (unit(random) - 0.5));
        }
        geos.add(area.text + "_in", "and_area", GeosMeasure::polygon(area.x, area.y), cut);
        geos.add(area.text + "_out", "minus_area", GeosMeasure::polygon(area.x, area.y), cut);
        geos.add(area.text, "area", GeosMeasure::polygon(area.x, area.y));
        geos.add(line.text + "_in", "and_length", GeosMeasure::line(line.x, line.y), cut);
        geos.add(line.text + "_out", "minus_length", GeosMeasure::line(line.x, line.y), cut);
        geos.add(line.text, "length", GeosMeasure::line(line.x, line.y));
        figures.push_back(area);
        figures.push_back(line);
    }
    writeFile(iso("figures.bln"), figures);
    ASSERT_EQ(clip(iso("star.clp"), iso("figures.bln")), 0);
    std::string error;
    ASSERT_TRUE(geos.run(folder_ / "tmp", error)) << error;
    EXPECT_FALSE(fs::exists(iso("figurese.bln")));
    // Areas: outer rings less holes; lengths: the pieces' sums. The areas'
    // own holes come as lines "hole" after their outer ring.
    auto measure = [](const LineFile& f) {
        std::map<std::string, double> m;
        std::string last;
        for (const auto& e : f.elements) {
            const std::string t = FIXEDTEXT::trimRight(e.text);
            if (e.kind == 1) {
                last = t;
                m[t] += ringArea(e);
            } else if (e.kind == 0 && t == "hole") {
                m[last] -= ringArea(e);
            } else if (e.kind == 0) {
                m[t] += lineLength(e);
            }
        }
        return m;
    };
    auto in = measure(readLineFile(iso("figuresi.bln"))), out = measure(readLineFile(iso("figuresa.bln")));
    for (const El& e : figures) {
        SCOPED_TRACE(e.text);
        const double whole = geos[e.text];
        // The clipper's grid of 1e-5 on rings of some thousand metres.
        const double tolerance = e.kind == 1 ? 1e-6 * whole + 0.05 : 1e-6;
        EXPECT_NEAR(in[e.text], geos[e.text + "_in"], tolerance);
        EXPECT_NEAR(out[e.text], geos[e.text + "_out"], tolerance);
        EXPECT_NEAR(in[e.text] + out[e.text], whole, tolerance);
    }
}

// A "no" is an answer. The program with Tlvclip and the cut-out alone on
// its command line: the file to clip chosen, both earlier results kept
// ("no" to each "... exists. Replace it?", as the page has it: replaced
// only after a yes) and "no" to another file. Nothing is written, the
// window names what was kept, and the run ends 0, never cancelled at one
// of the answers.
class TlvClipProgram : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        GIS::install();
        installation();
        folder_ = project("proj1");
        enter(folder_);
    }
    void TearDown() override {
        TLV::SHUTDOWN();
        LauncherFixture::TearDown();
    }
    fs::path folder_;
};

TEST_F(TlvClipProgram, EarlierResultsKeptByNoEndTheRunAsAnswered) {
    const fs::path iso = folder_ / "isoline";
    writeLineElements((iso / "cut.clp").string(), {El{1, {0, 4, 4, 0, 0}, {0, 0, 4, 4, 0}, ""}});
    writeLineElements((iso / "plan.bln").string(), {El{0, {-2, 2}, {1, 1}, "r"}});
    for (const char* earlier : {"plani.bln", "plana.bln"})
        std::ofstream(iso / earlier, std::ios::binary) << "earlier";
    const std::string cut = (iso / "cut.clp").string();
    const char* argv[] = {"talveron", "Tlvclip", cut.c_str()};
    int32_t status = -1;
    TLV::STARTUP(3, argv, status);
    ASSERT_EQ(status, 0);
    INSTALL.language = 1;
    select(1053, 2);  // cut.clp, plan.bln, ...
    ok();
    pressLabelled("No");  // plani.bln exists. Replace it?
    pressLabelled("No");  // plana.bln exists. Replace it?
    pressLabelled("No");  // another file in the same cutout?
    console_.take();
    EXPECT_EQ(TLV::MAINLOOP(), 0);
    EXPECT_TRUE(window().scriptDone());
    const std::string out = console_.take();
    EXPECT_EQ(out.find("Cancelled"), std::string::npos) << out;
    EXPECT_EQ(out.find("Written"), std::string::npos) << out;
    EXPECT_TRUE(boxShown("plani.bln kept as it was")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("plana.bln kept as it was"));
    for (const char* earlier : {"plani.bln", "plana.bln"}) EXPECT_EQ(fileContent(iso / earlier), "earlier");
}

}  // namespace
