// The DXF device: the layer table and file numbers, the header, the group
// writers and the entities of the drawing operations, read back by GDAL
// (ogrinfo) and audited by ezdxf: layers, entity counts and coordinates as
// drawn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/plotdev/plotdev_common.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

// A graphic block walk over a list of (layer, text) elements.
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

std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(readText(file));
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The groups of the entities section: (code, value) pairs.
std::vector<std::pair<std::string, std::string>> entityGroups(const std::string& file) {
    const auto l = lines(file);
    std::vector<std::pair<std::string, std::string>> groups;
    bool in = false;
    for (size_t i = 0; i + 1 < l.size(); i += 2) {
        if (in) groups.emplace_back(l[i], l[i + 1]);
        if (FIXEDTEXT::trimLeft(l[i]) == "2" && l[i + 1] == "ENTITIES") in = true;
    }
    return groups;
}

class DxfTest : public PlotFixture {
  protected:
    void open(const std::vector<PLOTDEV::BlockElement>& elements, bool noCoordinates = false) {
        // The program's work area, which the triangulation of fills uses.
        int32_t words = 0, reserved = 0;
        AREAOD(8, words, reserved);
        ASSERT_EQ(reserved, 0);
        plotOn(TLV::kDeviceDxf, TLV::WorldWindow{0.0, 100.0, 0.0, 50.0}, 1000, "plan.dxf");
        int32_t status = -1;
        PLOTDEV::GRDLAYER(noCoordinates, walkOf(elements), status);
        ASSERT_EQ(status, 0);
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
    }
    // The ogrinfo listing of a file.
    std::string ogr(const std::string& name) {
        const std::string out = file(name + ".ogr.txt");
        EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file(name)}, out), 0) << readText(out);
        return readText(out);
    }
    void audit(const std::string& name) {
        if (!onPath("ezdxf")) return;
        const std::string out = file(name + ".audit.txt");
        const int rc = runCaptured({"ezdxf", "audit", file(name)}, out);
        const std::string report = readText(out);
        EXPECT_EQ(rc, 0) << report;
        EXPECT_EQ(report.find("Error"), std::string::npos) << report;
    }
};

// The text every device writes (DXF, DGN and the shapefile's TEXT): a
// text in quote marks, as the line file keeps leading blanks, without the
// marks; one without a closing mark keeps every letter after its opening
// one; a mark inside a text stays.
TEST(DeviceTexts, AQuotedTextLosesItsQuoteMarksAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"\" 3:3-4\"", " 3:3-4"}, {"\"abc", "abc"},   {"\"\"", ""},        {"\"", ""},
        {"abc", "abc"},          {"a\"b\"", "a\"b\""}, {"", ""},            {"\"\"\"", "\""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(PLOTDEV::unquoted(text), shown) << text;
}

TEST_F(DxfTest, LayerTableAndFileNumbers) {
    TLV::LAYERS.count = 1;
    TLV::LAYERS.names[0] = "B";
    TLV::LAYERS.visible[0] = false;
    int32_t status = -1;
    PLOTDEV::GRDLAYER(false, walkOf({{"A", ""}, {"B", ""}, {"A", ""}, {"", "label"}, {"", " i "}, {"C", ""},
                                     {"\x1b" "settings", ""}}),
                      status);
    ASSERT_EQ(status, 0);
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    ASSERT_EQ(t.count, 5);
    EXPECT_EQ(FIXEDTEXT::trimRight(t.names[0]), "coordinates");
    EXPECT_EQ(FIXEDTEXT::trimRight(t.names[3]), "tlvself");
    const std::vector<std::string> codes(t.codes.begin(), t.codes.begin() + 5);
    EXPECT_EQ(codes, (std::vector<std::string>{" 1", " 2", " 0", " 3", " 4"}));
    EXPECT_EQ(TLV::LAYERS.count, 0);  // the screen's list emptied
    // Listing tlvself says nothing; the first element written onto it does.
    EXPECT_TRUE(screen().boxes.empty());
    PLOTDEV::sayObjectsWithoutLayer();
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_NE(screen().boxes[0].text.find("Objects without layer found"), std::string::npos);

    // No coordinates: the first other layer gets file number 1; the message
    // on elements without layer is not shown again in the run.
    PLOTDEV::GRDLAYER(true, walkOf({{"A", ""}, {"", "x"}}), status);
    EXPECT_EQ(t.codes[0], " 0");
    EXPECT_EQ(t.codes[1], " 1");
    PLOTDEV::sayObjectsWithoutLayer();
    EXPECT_EQ(screen().boxes.size(), 1u);

    // A failing reader ends with its status and the traceback.
    PLOTDEV::GRDLAYER(false, walkOf({{"A", ""}}, 0), status);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(traceback().back(), "grdlayer");
}

// A 51st layer gets the message once, and its elements are drawn with the
// layer current when they come (the one drawn before them), never left
// out: in that layer's file, the first opened (plan01.dxf; the files are
// numbered in the order they are opened, none for a layer that draws
// nothing), and no file of their own.
TEST_F(DxfTest, ElementsOfLayersBeyondFiftyAreDrawnWithTheCurrentLayer) {
    std::vector<PLOTDEV::BlockElement> elements;
    for (int i = 1; i <= 52; ++i) elements.push_back({"L" + std::to_string(i), ""});
    open(elements);
    EXPECT_EQ(TLV::DRAW.plotLayers.count, 50);
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_NE(screen().boxes[0].text.find("More than 50 layers found"), std::string::npos);
    TLV::selectPlotLayer("L49");
    TLV::GRAPL(2, std::array<double, 2>{1, 2}, std::array<double, 2>{1, 2});
    EXPECT_FALSE(TLV::selectPlotLayer("L50"));
    TLV::GRAPL(2, std::array<double, 2>{3, 4}, std::array<double, 2>{3, 4});
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::DXFDEV.status, 0);
    const auto groups = entityGroups(file("plan01.dxf"));
    EXPECT_EQ(std::count(groups.begin(), groups.end(), std::make_pair(std::string("0"), std::string("VERTEX"))), 4);
    EXPECT_FALSE(std::filesystem::exists(file("plan02.dxf")));
}

TEST_F(DxfTest, NumbersOfTheGroups) {
    EXPECT_EQ(PLOTDEV::GRDENCOD8(12.5), "12.50");
    EXPECT_EQ(PLOTDEV::GRDENCOD8(5712345.678), "5712345.68");
    EXPECT_EQ(PLOTDEV::GRDENCOD8(0.0), "0");
    EXPECT_EQ(PLOTDEV::GRDENCOD8(123456789.5), "123456789.50");  // wider than ten columns: widened
    EXPECT_EQ(PLOTDEV::GRDENCOD(1.8f), "1.8");
    EXPECT_EQ(PLOTDEV::GRDENCOD(0.25f), "0.25");
    EXPECT_EQ(PLOTDEV::GRDENCOD(0.00002f), "2.000E-5");
    EXPECT_EQ(PLOTDEV::GRDENCOD(12345.6f), "12346");
}

TEST_F(DxfTest, HeaderLimitsOfTheCoordinatesLayer) {
    plotOn(TLV::kDeviceDxf, TLV::WorldWindow{4500000, 4510000, 5700000, 5710000}, 10000, "plan.dxf");
    int32_t status = -1;
    PLOTDEV::GRDLAYER(false, walkOf({{"Gewaesser", ""}}), status);
    TLV::GRAOPIWS(0, status);
    const auto& hc = PLOTDEV::DXFDEV.headerCoordinates;
    const auto& hs = PLOTDEV::DXFDEV.headerStandard;
    ASSERT_EQ(hc.size(), 112u);
    EXPECT_EQ(hc[13], "4499940.00");
    EXPECT_EQ(hc[15], "5699940.00");
    EXPECT_EQ(hc[19], "4510060.00");
    EXPECT_EQ(hc[21], "5710060.00");
    EXPECT_EQ(hs[13], "4500000.00");
    EXPECT_EQ(hs[15], "5700000.00");
    TLV::GRASTP();
}

TEST_F(DxfTest, LayerNamesOfGroupEight) {
    open({{"Fl\xfc" "sse/B\xe4" "che", ""}});
    TLV::selectPlotLayer("Fl\xfc" "sse/B\xe4" "che");
    TLV::GRALPW(2.0f);
    TLV::GRAPL(3, std::array<double, 3>{1, 2, 3}, std::array<double, 3>{1, 1, 2});
    PLOTDEV::DXFSET.standardLayerNames = true;
    TLV::GRAPL(3, std::array<double, 3>{1, 2, 3}, std::array<double, 3>{1, 1, 2});
    TLV::GRASTP();
    const auto groups = entityGroups(file("plan01.dxf"));
    std::vector<std::string> names;
    for (const auto& g : groups)
        if (g.first == "8") names.push_back(g.second);
    ASSERT_FALSE(names.empty());
    // The slash, which DXF readers refuse in a layer name, becomes "_".
    EXPECT_EQ(names.front(), "Fl\xfc" "sse_B\xe4" "che_2");
    EXPECT_EQ(names[names.size() - 2], "Fl_sse_B_che");
}

// Every form of a layer name the DXF device makes (the name with its width
// index, with a fill suffix, by the DXF standard), for layer names with the
// characters readers refuse: ezdxf's audit finds no fault and GDAL reads
// each element with the name written, the refused characters as "_".
TEST_F(DxfTest, EveryLayerNameIsOneThatReadersTake) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
    struct Case {
        std::string layer, plain, filled, standard;  // the layer, then group 8 of its three elements
    };
    const std::vector<Case> cases = {
        {"Fl\xfc" "sse/B\xe4" "che", "Fl\xfc" "sse_B\xe4" "che_2", "Fl\xfc" "sse_B\xe4" "che_c4t3_2", "Fl_sse_B_che"},
        {"a<b>c:d;e", "a_b_c_d_e_2", "a_b_c_d_e_c4t3_2", "a_b_c_d_e"},
        {"x*y|z=w?v", "x_y_z_w_v_2", "x_y_z_w_v_c4t3_2", "x_y_z_w_v"},
        {"q\"r\\s`t,u", "q_r_s_t_u_2", "q_r_s_t_u_c4t3_2", "q_r_s_t_u"},
    };
    std::vector<PLOTDEV::BlockElement> elements;
    for (const Case& c : cases) elements.push_back({c.layer, ""});
    open(elements);
    for (const Case& c : cases) {
        TLV::selectPlotLayer(c.layer);
        TLV::GRACOL(4);
        TLV::GRALPW(2.0f);
        PLOTDEV::DXFSET.standardLayerNames = false;
        PLOTDEV::DXFSET.closedPolygonSetting = false;
        TLV::GRAPL(2, std::array<double, 2>{10, 20}, std::array<double, 2>{10, 10});
        PLOTDEV::DXFSET.closedPolygonSetting = PLOTDEV::DXFSET.closedPolygons = true;
        TLV::GRAPFL(std::array<double, 6>{40, 50, 60, 60, 50, 40}, std::array<double, 6>{20, 18, 20, 40, 42, 40}, 6, 4,
                    0, 3);
        PLOTDEV::DXFSET.closedPolygonSetting = PLOTDEV::DXFSET.closedPolygons = false;
        PLOTDEV::DXFSET.standardLayerNames = true;
        TLV::GRAPL(2, std::array<double, 2>{30, 40}, std::array<double, 2>{10, 10});
    }
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::DXFDEV.status, 0);
    // GDAL gives the names in UTF-8.
    const auto utf8 = [](const std::string& latin1) {
        std::string u;
        for (const char ch : latin1) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 128) {
                u += ch;
            } else {
                u += static_cast<char>(0xC0 | (c >> 6));
                u += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return u;
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string name = "plan0" + std::to_string(k + 1) + ".dxf";
        SCOPED_TRACE(name);
        std::set<std::string> written;
        for (const auto& g : entityGroups(file(name)))
            if (g.first == "8") written.insert(g.second);
        EXPECT_TRUE(written.count(cases[k].plain)) << cases[k].plain;
        EXPECT_TRUE(written.count(cases[k].filled)) << cases[k].filled;
        EXPECT_TRUE(written.count(cases[k].standard)) << cases[k].standard;
        const std::string listing = ogr(name);
        for (const std::string& n : written)
            EXPECT_NE(listing.find("Layer (String) = " + utf8(n) + "\n"), std::string::npos) << n << "\n" << listing;
        audit(name);
    }
    PLOTDEV::DXFSET.standardLayerNames = false;
}

// The LAYER table of every layer file names each layer its entities
// carry (the plain name, with its width index, with a fill suffix, the
// coordinates' frame), each a name R12 takes: a layer "Observation wells"
// becomes "Observation_wells". ezdxf reads the table and its audit has
// nothing to fix or to report.
TEST_F(DxfTest, EveryLayerOfTheEntitiesIsInTheLayerTable) {
    if (runCaptured({"/usr/bin/python3", "-c", "import ezdxf"}, file("ezdxf.log")) != 0)
        GTEST_SKIP() << "ezdxf is not installed";
    open({{"Observation wells", ""}, {"Fl\xfc" "sse/B\xe4" "che", ""}});
    TLV::GRALPW(1.0f);
    TLV::GRAPL(5, std::array<double, 5>{0, 100, 100, 0, 0}, std::array<double, 5>{0, 0, 50, 50, 0});
    for (const char* layer : {"Observation wells", "Fl\xfc" "sse/B\xe4" "che"}) {
        TLV::selectPlotLayer(layer);
        TLV::GRACOL(4);
        TLV::GRALPW(2.0f);
        TLV::GRAPL(2, std::array<double, 2>{10, 20}, std::array<double, 2>{10, 10});
        TLV::GRALPW(0.0f);
        TLV::GRAPL(2, std::array<double, 2>{10, 20}, std::array<double, 2>{20, 20});
        PLOTDEV::DXFSET.closedPolygonSetting = PLOTDEV::DXFSET.closedPolygons = true;
        TLV::GRAPFL(std::array<double, 4>{40, 60, 60, 40}, std::array<double, 4>{20, 20, 40, 40}, 4, 4, 0, 3);
        PLOTDEV::DXFSET.closedPolygonSetting = PLOTDEV::DXFSET.closedPolygons = false;
        TLV::DRAW.charHeight = 3.0f;
        TLV::DRAW.charWidth = 2.0f;
        TLV::GRATXTP(50.0, 25.0, 0.0f, 8, "B1", 1);
    }
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::DXFDEV.status, 0);
    const std::string script = file("layers.py");
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "table = set(l.dxf.name for l in doc.layers)\n"
                             "used = set(e.dxf.layer for e in doc.modelspace())\n"
                             "auditor = doc.audit()\n"
                             "print('fixes', len(auditor.fixes), 'errors', len(auditor.errors))\n"
                             "for n in sorted(used - table): print('missing', n)\n"
                             "for n in sorted(table): print('layer', n)\n";
    for (const char* name : {"plan01.dxf", "plan02.dxf", "plan03.dxf"}) {
        SCOPED_TRACE(name);
        std::set<std::string> used;
        for (const auto& g : entityGroups(file(name)))
            if (g.first == "8") used.insert(g.second);
        ASSERT_FALSE(used.empty());
        // The table as the file holds it, read by hand.
        const auto l = lines(file(name));
        std::set<std::string> table;
        for (size_t i = 0; i + 3 < l.size(); i += 2)
            if (l[i] == "  0" && l[i + 1] == "LAYER" && l[i + 2] == "  2") table.insert(l[i + 3]);
        for (const std::string& n : used) {
            EXPECT_TRUE(table.count(n)) << n;
            EXPECT_EQ(n.find(' '), std::string::npos) << n;
        }
        const std::string out = file(std::string(name) + ".layers.txt");
        ASSERT_EQ(runCaptured({"/usr/bin/python3", script, file(name)}, out), 0) << readText(out);
        const std::string report = readText(out);
        EXPECT_NE(report.find("fixes 0 errors 0"), std::string::npos) << report;
        EXPECT_EQ(report.find("missing"), std::string::npos) << report;
    }
    std::set<std::string> wells;
    for (const auto& g : entityGroups(file("plan02.dxf")))
        if (g.first == "8") wells.insert(g.second);
    EXPECT_TRUE(wells.count("Observation_wells_2")) << ::testing::PrintToString(wells);
    EXPECT_GE(wells.size(), 3u) << ::testing::PrintToString(wells);
}

// A map of two layers read back by GDAL and audited by ezdxf.
TEST_F(DxfTest, GdalReadsTheLayerFiles) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
    ASSERT_TRUE(PLOTDEV::openDxfListing(file("plan.inf"), std::vector<std::string>{"DXF-Ausgabe"}));
    open({{"Gewaesser", ""}, {"Flaechen", ""}});
    // The frame on the coordinates layer.
    TLV::GRALPW(1.0f);
    TLV::GRAPL(5, std::array<double, 5>{0, 100, 100, 0, 0}, std::array<double, 5>{0, 0, 50, 50, 0});
    TLV::selectPlotLayer("Gewaesser");
    TLV::GRACOL(4);
    TLV::GRAPL(3, std::array<double, 3>{10, 20, 30}, std::array<double, 3>{5, 15, 5});
    TLV::GRALPW(0.0f);
    TLV::DRAW.clipping = true;
    TLV::GRAPL(2, std::array<double, 2>{90, 120}, std::array<double, 2>{10, 10});  // clipped at x = 100
    TLV::DRAW.charHeight = 3.0f;
    TLV::DRAW.charWidth = 2.0f;
    TLV::GRATXTP(50.0, 25.0, 0.0f, 8, "Spree", 1);
    TLV::selectPlotLayer("Flaechen");
    TLV::GRAPFL(std::array<double, 4>{40, 60, 60, 40}, std::array<double, 4>{20, 20, 40, 40}, 4, 2, 30, 0);
    // A concave ring of eight points: the SOLIDs of its triangulation.
    TLV::GRAPFL(std::array<double, 8>{70, 90, 90, 85, 85, 75, 75, 70},
                std::array<double, 8>{20, 20, 40, 40, 25, 25, 40, 40}, 8, 3, 0, 0);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::DXFDEV.status, 0);

    // The listing names the files of the layers.
    const auto listing = lines(file("plan.inf"));
    ASSERT_GE(listing.size(), 4u);
    EXPECT_EQ(listing[1], FIXEDTEXT::fit("plan01.dxf", 32) + "coordinates");
    EXPECT_EQ(listing[2], FIXEDTEXT::fit("plan02.dxf", 32) + "Gewaesser");
    EXPECT_EQ(listing[3], FIXEDTEXT::fit("plan03.dxf", 32) + "Flaechen");
    EXPECT_EQ(listing[5], "Massstab: 1:   1000  (Isolinien beschriftet)");

    const std::string frame = ogr("plan01.dxf");
    EXPECT_NE(frame.find("Layer (String) = coordinates_1"), std::string::npos) << frame;
    EXPECT_NE(frame.find("LINESTRING Z (0 0 0,100 0 0,100 50 0,0 50 0,0 0 0)"), std::string::npos) << frame;
    const std::string water = ogr("plan02.dxf");
    EXPECT_NE(water.find("Layer (String) = Gewaesser_1"), std::string::npos) << water;
    EXPECT_NE(water.find("LINESTRING Z (10 5 0,20 15 0,30 5 0)"), std::string::npos) << water;
    EXPECT_NE(water.find("LINESTRING Z (90 10 0,100 10 0)"), std::string::npos) << water;
    EXPECT_NE(water.find("Text (String) = Spree"), std::string::npos) << water;
    EXPECT_NE(water.find("POINT Z (50.1 25.0 0)"), std::string::npos) << water;
    EXPECT_NE(water.find("#0000ff"), std::string::npos) << water;  // DXF colour 5
    const std::string areas = ogr("plan03.dxf");
    // The tint of colour 2 at shade 30 is colour number 23, DXF colour 20.
    const std::regex polygon("POLYGON");
    const auto count = std::distance(std::sregex_iterator(areas.begin(), areas.end(), polygon), std::sregex_iterator());
    EXPECT_EQ(count, 1 + 6) << areas;  // one SOLID for the square, six triangles for the concave ring
    audit("plan01.dxf");
    audit("plan02.dxf");
    audit("plan03.dxf");
}

// A filled regular pentagon and a filled concave ring: ezdxf reads SOLIDs
// whose areas add up to the rings' shoelace areas.
TEST_F(DxfTest, FilledPolygonsAreSolidsOfTheirArea) {
    if (!std::filesystem::exists("/usr/bin/python3") ||
        runCaptured({"/usr/bin/python3", "-c", "import ezdxf"}, file("ezdxf.log")) != 0)
        GTEST_SKIP() << "ezdxf is not installed";
    open({{"Flaechen", ""}});
    TLV::selectPlotLayer("Flaechen");
    std::array<double, 5> px{}, py{};
    const double side = 10.0, radius = side / (2.0 * std::sin(M_PI / 5.0));
    for (size_t i = 0; i < 5; ++i) {
        px[i] = 50.0 + radius * std::cos(2.0 * M_PI * static_cast<double>(i) / 5.0);
        py[i] = 25.0 + radius * std::sin(2.0 * M_PI * static_cast<double>(i) / 5.0);
    }
    TLV::GRAPFL(px, py, 5, 3, 0, 0);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::DXFDEV.status, 0);
    const std::string out = file("areas.txt");
    ASSERT_EQ(runCaptured({"/usr/bin/python3", std::string(VELDRA_TEST_DATA) + "/gis/dxf_solid_area.py",
                           file("plan01.dxf")},
                          out),
              0)
        << readText(out);
    std::istringstream in(readText(out));
    int count = 0;
    double area = 0.0;
    in >> count >> area;
    // Five triangles of a side and the centroid. The file holds two
    // decimals: the fan round the centroid covers the pentagon of the
    // rounded corners exactly, whose shoelace area is within 0.03 of the
    // exact s^2 sqrt(25 + 10 sqrt 5) / 4.
    EXPECT_EQ(count, 5);
    double shoelace = 0.0;
    for (size_t i = 0; i < 5; ++i) {
        const size_t j = (i + 1) % 5;
        const auto r = [](double v) { return std::round(v * 100.0) / 100.0; };
        shoelace += r(px[i]) * r(py[j]) - r(px[j]) * r(py[i]);
    }
    EXPECT_NEAR(area, shoelace / 2.0, 1e-6);
    EXPECT_NEAR(area, side * side * std::sqrt(25.0 + 10.0 * std::sqrt(5.0)) / 4.0, 0.03);
    audit("plan01.dxf");
}

TEST_F(DxfTest, FailedPlotLeavesNoFiles) {
    writeContent(file("plan01.dxf"), "old layer");
    expectFailedWriteKeepsFile("DXF plot", file("plan01.dxf"), 3000, [&] {
        open({{"Gewaesser", ""}});
        TLV::selectPlotLayer("Gewaesser");
        std::vector<double> x(500), y(500);
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<double>(i % 100);
            y[i] = static_cast<double>(i % 50);
        }
        TLV::GRAPL(static_cast<int32_t>(x.size()), x, y);
        TLV::GRASTP();
        return PLOTDEV::DXFDEV.status;
    });
}

TEST_F(DxfTest, RasterImagesGiveOneMessagePerRun) {
    open({});
    TLV::GRAPIXEL(1, std::array<double, 1>{1}, std::array<double, 1>{1}, 2);
    TLV::GRAPIXEL(1, std::array<double, 1>{1}, std::array<double, 1>{1}, 2);
    TLV::GRASTP();
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_NE(screen().boxes[0].text.find("Tiff ignored in DXF-output"), std::string::npos);
}

}  // namespace
