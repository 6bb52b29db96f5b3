// The DXF export: the settings file dxf.cfg (defaults in both languages,
// every field read back from both layouts, the reading rules at their
// edges), and a map exported as the save-as routine calls it, read back by
// GDAL and audited by ezdxf: one file per layer named in the layer list,
// the drawn line at its map coordinates, texts 1.75 mm high at the chosen
// scale; the files of an earlier export of the name removed only after the
// new plot is complete, and Cancel leaving the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "toolbox/compose/mapframe.h"
#include "toolbox/plotexport/dxfplot.h"
#include "toolbox/plotdev/grdprim.h"
#include "tests/support/line_pieces.h"
#include "tests/support/ntv2_file.h"
#include "tests/support/page_logo.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

using namespace PLOTEXPORT;

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;

class DxfExport : public PlotExportFixture {
  protected:
    void map() { headsAndWells(X0, Y0); }
    DxfFileSettings read(const std::string& text, int32_t& status) {
        std::ofstream(file("dxf.cfg"), std::ios::binary) << text;
        DxfFileSettings g;
        readDxf(file("dxf.cfg"), g, status);
        return g;
    }
    static std::string lines(const std::vector<std::string>& values) {
        std::string t = "* comment\r\n";
        for (const auto& l : values) t += l + "\r\n";
        return t;
    }
    static bool same(const DxfFileSettings& a, const DxfFileSettings& b) {
        return a.scale == b.scale && a.standardLayerNames == b.standardLayerNames &&
               a.closedPolygons == b.closedPolygons && a.configuredPolygons == b.configuredPolygons &&
               a.letterMm == b.letterMm && a.widthFactor == b.widthFactor &&
               a.outputCoordinates == b.outputCoordinates && a.labelContours == b.labelContours;
    }
    // The file of a layer as the layer list names it ("" for none).
    static std::string fileOfLayer(const std::string& list, const std::string& layer) {
        std::istringstream in(list);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > 32 && FIXEDTEXT::trimRight(line.substr(32)) == layer)
                return FIXEDTEXT::trimRight(line.substr(0, 32));
        }
        return "";
    }
    std::string ogr(const std::string& path) {
        const std::string out = path + ".ogr.txt";
        EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", path}, out), 0) << readText(out);
        return readText(out);
    }
};

TEST_F(DxfExport, TheDefaultFileInBothLanguagesReadsBackItsValues) {
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        int32_t status = -1;
        writeDxfDefaults(file("dxf.cfg"), status);
        ASSERT_EQ(status, 0);
        const std::string t = readText(file("dxf.cfg"));
        EXPECT_EQ(t.substr(0, 3), "*\r\n");
        EXPECT_NE(t.find(language == 1 ? "\r\n10000 scale\r\nyes   DXF standard for layers (group 8)\r\n"
                                       : "\r\n10000 Ma\xDFstab\r\nja    DXF-Standard f\xFCr Layerbezeichnungen (Gruppe 8)\r\n"),
                  std::string::npos);
        DxfFileSettings g;
        g.scale = 1, g.standardLayerNames = false, g.outputCoordinates = true, g.labelContours = true;
        readDxf(file("dxf.cfg"), g, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(g.scale, 10000);
        EXPECT_TRUE(g.standardLayerNames);
        EXPECT_FALSE(g.closedPolygons);
        EXPECT_FALSE(g.configuredPolygons);
        EXPECT_FLOAT_EQ(g.letterMm, 1.75f);
        EXPECT_FLOAT_EQ(g.widthFactor, 0.85f);
        EXPECT_FALSE(g.outputCoordinates);
        EXPECT_FALSE(g.labelContours);
    }
}

TEST_F(DxfExport, TheSavedLayoutRoundTripsEveryField) {
    for (int language : {1, 2}) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::to_string(language) + " " + std::to_string(k));
            INSTALL.language = language;
            DxfFileSettings g;
            g.scale = 2500 + 10000 * k;
            g.standardLayerNames = k % 2 == 0;
            g.closedPolygons = g.configuredPolygons = k % 3 == 0;
            g.letterMm = 1.0f + 0.5f * static_cast<float>(k);
            g.widthFactor = 0.5f + 0.25f * static_cast<float>(k);
            g.outputCoordinates = k >= 2;
            g.labelContours = k == 1 || k == 3;
            int32_t status = -1;
            writeDxf(file("dxf.cfg"), g, status);
            ASSERT_EQ(status, 0);
            DxfFileSettings back;
            readDxf(file("dxf.cfg"), back, status);
            ASSERT_EQ(status, 0);
            EXPECT_TRUE(same(back, g));
        }
    }
    // 17.5 map units at 1:10000 are written back as 1.75 mm; the German
    // standard-layer line has no "(Gruppe 8)".
    INSTALL.language = 2;
    DxfFileSettings g;
    g.letterMm = 17.5f / (10000 * 10) * 10000.0f;
    const std::string t = dxfText(g);
    EXPECT_NE(t.find("\r\n 1.75  Schrifth\xF6he in mm\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\nja    DXF-Standard f\xFCr Layerbezeichnungen\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\n 0.85  Schriftbreite / Schrifth\xF6he\r\n"), std::string::npos);
    // A value too wide for its five columns at two decimals: with fewer,
    // read back as written.
    g.letterMm = 123.0f;
    EXPECT_NE(dxfText(g).find("\r\n123.0  Schrifth"), std::string::npos);
    g.letterMm = 123456.0f;
    EXPECT_NE(dxfText(g).find("\r\n123456  Schrifth"), std::string::npos);
    int32_t status = -1;
    writeDxf(file("dxf.cfg"), g, status);
    ASSERT_EQ(status, 0);
    DxfFileSettings back;
    readDxf(file("dxf.cfg"), back, status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(back.letterMm, 123456.0f);
}

TEST_F(DxfExport, ReadingRulesAtTheirEdges) {
    const std::vector<std::string> base = {"10000", "yes", "no", "1.75", "0.85", "no", "no"};
    struct Case {
        size_t index;
        std::string line;
        std::function<void(const DxfFileSettings&)> check;
    };
    const std::vector<Case> cases = {
        {3, "1,75", [](const DxfFileSettings& g) { EXPECT_FLOAT_EQ(g.letterMm, 1.75f); }},
        {3, "x", [](const DxfFileSettings& g) { EXPECT_FLOAT_EQ(g.letterMm, 1.75f); }},
        {4, "0.4", [](const DxfFileSettings& g) { EXPECT_FLOAT_EQ(g.widthFactor, 0.85f); }},
        {4, "1.6", [](const DxfFileSettings& g) { EXPECT_FLOAT_EQ(g.widthFactor, 0.85f); }},
        {4, "0.5", [](const DxfFileSettings& g) { EXPECT_FLOAT_EQ(g.widthFactor, 0.5f); }},
        {4, "1.5", [](const DxfFileSettings& g) { EXPECT_FLOAT_EQ(g.widthFactor, 1.5f); }},
        {2, "x", [](const DxfFileSettings& g) {
             EXPECT_FALSE(g.closedPolygons);
             EXPECT_TRUE(g.configuredPolygons);
         }},
        {2, "J", [](const DxfFileSettings& g) { EXPECT_TRUE(g.closedPolygons && g.configuredPolygons); }},
        {1, "Y", [](const DxfFileSettings& g) { EXPECT_TRUE(g.standardLayerNames); }},
        {1, "j", [](const DxfFileSettings& g) { EXPECT_TRUE(g.standardLayerNames); }},
        {1, "x", [](const DxfFileSettings& g) { EXPECT_FALSE(g.standardLayerNames); }},
        {5, "x", [](const DxfFileSettings& g) { EXPECT_TRUE(g.outputCoordinates); }},
        {6, "N", [](const DxfFileSettings& g) { EXPECT_FALSE(g.labelContours); }},
        {6, "y", [](const DxfFileSettings& g) { EXPECT_TRUE(g.labelContours); }},
        {0, "none", [](const DxfFileSettings& g) { EXPECT_EQ(g.scale, 10000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> v = base;
        v[c.index] = c.line;
        int32_t status = -1;
        const DxfFileSettings g = read(lines(v), status);
        EXPECT_EQ(status, 0);
        c.check(g);
    }
    // Five value lines: coordinates and labels on; four: refused.
    int32_t status = -1;
    DxfFileSettings g = read(lines({"5000", "yes", "no", "2", "1"}), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g.scale, 5000);
    EXPECT_TRUE(g.outputCoordinates);
    EXPECT_TRUE(g.labelContours);
    g = read(lines({"5000", "yes", "no", "2"}), status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
}

TEST_F(DxfExport, MapReadBackByGdalAndEzdxf) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL is not installed";
    map();
    for (const char* old : {"plan.dxf", "plan05.dxf", "plan00.dxf", "plan51.dxf", "plan.inf"})
        std::ofstream(file(old), std::ios::binary) << "an older file";
    ok();                  // limits
    type(1115, "20000");   // scale
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceDxf, file("plan.dxf")), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxSays("dxf.cfg saved"));
    // The layer list: its heading, one line per layer file, the scale.
    const std::string list = readText(file("plan.dxl"));
    // The box names the files written, the layer list and its layer files
    // (no plan.dxf is written).
    std::vector<std::string> layerFiles;
    {
        std::istringstream in(list);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("plan", 0) == 0) layerFiles.push_back(FIXEDTEXT::trimRight(line.substr(0, 32)));
    }
    ASSERT_EQ(layerFiles.size(), 2u) << list;
    for (const std::string& f : layerFiles) EXPECT_TRUE(std::filesystem::exists(file(f))) << f;
    EXPECT_TRUE(boxSays("plan.dxl and its 2 layer files " + layerFiles.front() + " and " +
                         layerFiles.back() + " saved"))
        << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("plan.dxf saved"));
    EXPECT_EQ(list.substr(0, 39), "Dataset                         Layer\r\n");
    const std::string headsFile = fileOfLayer(list, "heads"), wellsFile = fileOfLayer(list, "wells");
    ASSERT_FALSE(headsFile.empty()) << list;
    ASSERT_FALSE(wellsFile.empty()) << list;
    EXPECT_NE(headsFile, wellsFile);
    for (const std::string& f : {headsFile, wellsFile}) {
        EXPECT_EQ(f.substr(0, 4), "plan");
        EXPECT_EQ(f.size(), 10u);
    }
    EXPECT_NE(list.find("Massstab: 1:  20000  (Isolinien unbeschriftet)"), std::string::npos) << list;
    // The earlier export's files that this one did not write are gone;
    // the joining list and the names outside 01..50 stay.
    EXPECT_FALSE(std::filesystem::exists(file("plan.dxf")));
    EXPECT_FALSE(std::filesystem::exists(file("plan05.dxf")));
    EXPECT_EQ(readText(file("plan00.dxf")), "an older file");
    EXPECT_EQ(readText(file("plan51.dxf")), "an older file");
    EXPECT_EQ(readText(file("plan.inf")), "an older file");
    // GDAL: the layer of each file and the line at its map coordinates.
    const std::string heads = ogr(file(headsFile));
    EXPECT_NE(heads.find("Layer (String) = heads"), std::string::npos) << heads;
    EXPECT_TRUE(heads.find("LINESTRING (4500250 5600900,4502250 5600900)") != std::string::npos ||
                heads.find("LINESTRING Z (4500250 5600900 0,4502250 5600900 0)") != std::string::npos)
        << heads;
    const std::string wells = ogr(file(wellsFile));
    EXPECT_NE(wells.find("Layer (String) = wells"), std::string::npos) << wells;
    if (onPath("ezdxf"))
        for (const std::string& name : {headsFile, wellsFile}) {
            const std::string out = file(name + ".audit.txt");
            EXPECT_EQ(runCaptured({"ezdxf", "audit", file(name)}, out), 0) << readText(out);
            EXPECT_EQ(readText(out).find("Error"), std::string::npos) << readText(out);
        }
}

// Without dxf.cfg the export writes it with its defaults right after the
// name, before the first question, and its box says so: Cancel at the
// limits leaves that file (the ten lines by hand) and no plot file.
TEST_F(DxfExport, AMissingSettingsFileIsWrittenBeforeTheQuestions) {
    map();
    INSTALL.language = 1;
    ASSERT_FALSE(std::filesystem::exists(file("dxf.cfg")));
    cancel();  // limits
    EXPECT_EQ(exportMap(TLV::kDeviceDxf, file("plan.dxf")), 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(boxTexts().size(), 1u) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSays("dxf.cfg saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(readText(file("dxf.cfg")),
              "*\r\n* DXF Output\r\n*\r\n10000 scale\r\nyes   DXF standard for layers (group 8)\r\n"
              "no    areas as closed polygons\r\n1.75  character height in mm\r\n0.85  character width / height\r\n"
              "no    output coordinates\r\nno    label contour lines\r\n");
    EXPECT_FALSE(std::filesystem::exists(file("plan.dxl")));
    EXPECT_FALSE(std::filesystem::exists(file("plan01.dxf")));
}

TEST_F(DxfExport, CancelLeavesEveryOldFileInPlace) {
    map();
    int32_t status = 0;
    writeDxfDefaults(file("dxf.cfg"), status);
    for (const char* old : {"plan.dxf", "plan01.dxf", "plan50.dxf", "plan.inf"})
        std::ofstream(file(old), std::ios::binary) << "an older file";
    expectCancelChangesNothing(TLV::kDeviceDxf, file("plan.dxf"));
}

TEST_F(DxfExport, ElementsWithoutLayerGoToTheSelfLayerBesideTheCoordinates) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL is not installed";
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {2, 1, 4, 1, 0, kNone, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    // The coordinates asked for in the settings file.
    INSTALL.language = 1;
    std::ofstream(file("dxf.cfg"), std::ios::binary) << lines({"10000", "yes", "no", "1.75", "0.85", "yes", "no"});
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceDxf, file("gwm.dxf")), 0);
    EXPECT_TRUE(boxShown("Objects without layer found. They are written to layer tlvself."));
    const std::string list = readText(file("gwm.dxl"));
    const std::string self = fileOfLayer(list, "tlvself"), frameLayer = fileOfLayer(list, "coordinates");
    ASSERT_FALSE(self.empty()) << list;
    ASSERT_FALSE(frameLayer.empty()) << list;
    const std::string t = ogr(file(self));
    EXPECT_NE(t.find("Layer (String) = tlvself"), std::string::npos) << t;
    EXPECT_NE(t.find("4500250 5600900"), std::string::npos) << t;
    // Texts of the frame at 1.75 mm on paper: 17.5 m at 1:10000.
    const std::string c = ogr(file(frameLayer));
    EXPECT_NE(c.find("s:17.5g"), std::string::npos) << c.substr(0, 3000);
}

// A section's caption of 67 characters (its line as the section writes
// it, with coordinates of seven places), read by ezdxf from the
// coordinates layer's file: one TEXT of every character. So too from a
// line file, whose "*title:" line before it keeps the caption cut to the
// title's 64 characters ("... 4594050.00, 5713050"): the whole caption,
// not the title without its last 3 characters or one more.
TEST_F(DxfExport, ASectionsCaptionKeepsEveryCharacter) {
    if (runCaptured({"/usr/bin/python3", "-c", "import ezdxf"}, file("ezdxf.log")) != 0)
        GTEST_SKIP() << "ezdxf is not installed";
    const std::string caption = "Cross section from 4592050.00, 5713050.00 to 4594050.00, 5713050.00";
    ASSERT_EQ(caption.size(), 67u);
    const std::vector<std::vector<std::string>> heads = {
        {"*cut: 1.0", "*" + caption},
        {"*title: " + caption.substr(0, 64), "*cut: 1.0", "*" + caption},
    };
    for (size_t k = 0; k < heads.size(); ++k) {
        build({frame(0.0, 2000.0, 0.0, 500.0, "", heads[k]),
               {2, 1, 4, 1, 0, kNone, "heads", {100.0, 1900.0}, {250.0, 250.0}}});
        INSTALL.language = 1;
        std::ofstream(file("dxf.cfg"), std::ios::binary) << lines({"1000", "yes", "no", "1.75", "0.85", "yes", "no"});
        ok();
        ok();
        const std::string name = "sec" + std::to_string(k);
        ASSERT_EQ(exportMap(TLV::kDeviceDxf, file(name + ".dxf"), 1.0f), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        const std::string coordinates = fileOfLayer(readText(file(name + ".dxl")), "coordinates");
        ASSERT_FALSE(coordinates.empty()) << readText(file(name + ".dxl"));
        const std::string script = file("texts.py");
        std::ofstream(script) << "import sys, ezdxf\n"
                                 "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('TEXT'):\n"
                                 "    print(e.dxf.text)\n";
        const std::string out = file("texts.txt");
        ASSERT_EQ(runCaptured({"/usr/bin/python3", script, file(coordinates)}, out), 0) << readText(out);
        std::istringstream in(readText(out));
        int found = 0;
        for (std::string line; std::getline(in, line);) found += line == caption ? 1 : 0;
        EXPECT_EQ(found, 1) << heads[k][0] << "\n" << readText(out);
    }
}

// The logo in the coordinates layer's file, read by ezdxf, at the place
// and size of the page's rule (page_logo.h) for the frame unit of the DXF
// device, 6 mm on paper (60 m at 1:10000; the outer frame one unit outside
// the plan window): the 16-point outline, the filled segment as SOLIDs
// inside its 11-point polygon whose areas add up to the polygon's
// (shoelace, by hand from the angles), each point a corner, and the
// strokes of the two texts.
TEST_F(DxfExport, TheLogoStandsAtThePagesPlaceAndScale) {
    if (runCaptured({"/usr/bin/python3", "-c", "import ezdxf"}, file("ezdxf.log")) != 0)
        GTEST_SKIP() << "ezdxf is not installed";
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {2, 1, 4, 1, 0, kNone, "heads", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    INSTALL.language = 1;
    std::ofstream(file("dxf.cfg"), std::ios::binary) << lines({"10000", "yes", "no", "1.75", "0.85", "yes", "no"});
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceDxf, file("logo.dxf")), 0);
    const std::string coordinates = fileOfLayer(readText(file("logo.dxl")), "coordinates");
    ASSERT_FALSE(coordinates.empty());
    const std::string script = file("entities.py");
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "for e in doc.modelspace():\n"
                             "    t = e.dxftype()\n"
                             "    if t == 'POLYLINE': p = [v.dxf.location for v in e.vertices]\n"
                             "    elif t == 'SOLID': p = [e.dxf.get(k) for k in ('vtx0', 'vtx1', 'vtx2', 'vtx3')]\n"
                             "    elif t == 'LINE': p = [e.dxf.start, e.dxf.end]\n"
                             "    else: continue\n"
                             "    print(t[0], e.dxf.layer, ' '.join('%.3f %.3f' % (q[0], q[1]) for q in p))\n";
    const std::string out = file("entities.txt");
    ASSERT_EQ(runCaptured({"/usr/bin/python3", script, file(coordinates)}, out), 0) << readText(out);
    using Point = PageLogo::Point;
    std::vector<std::vector<Point>> polylines, solids;
    double left = 1e30;
    {
        std::istringstream in(readText(out));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            char kind = 0;
            std::string layer;
            words >> kind >> layer;
            EXPECT_EQ(layer, "coordinates");
            std::vector<Point> points;
            for (double x = 0, y = 0; words >> x >> y;) {
                points.emplace_back(x, y);
                left = std::min(left, x);
            }
            if (kind == 'P') polylines.push_back(points);
            if (kind == 'S') solids.push_back(points);
        }
    }
    const PageLogo logo(X0, Y0 + 1800.0, 0.006 * 10000.0);
    EXPECT_NEAR(left, X0 - logo.t, 0.01);
    // The outline.
    const std::vector<Point> outline = logo.outline();
    auto isOutline = [&](const std::vector<Point>& l) {
        if (l.size() != outline.size()) return false;
        for (size_t k = 0; k < l.size(); ++k)
            if (!PageLogo::near(l[k], outline[k], 0.01)) return false;
        return true;
    };
    EXPECT_EQ(std::count_if(polylines.begin(), polylines.end(), isOutline), 1);
    // The filled segment.
    const std::vector<Point> segment = logo.segment();
    double segmentArea = 0.0;
    for (size_t k = 0; k < segment.size(); ++k) {
        const Point a = segment[k], b = segment[(k + 1) % segment.size()];
        segmentArea += 0.5 * (a.first * b.second - b.first * a.second);
    }
    std::vector<bool> corner(segment.size(), false);
    double solidArea = 0.0;
    const double chord = logo.cy - logo.r * std::sin(15.0 * M_PI / 180.0);
    for (const auto& e : solids) {
        // The corners in the order 0, 1, 3, 2 around the quadrilateral.
        const Point q[4] = {e[0], e[1], e[3], e[2]};
        double a = 0.0;
        for (int k = 0; k < 4; ++k) {
            const Point u = q[k], v = q[(k + 1) % 4];
            a += 0.5 * ((u.first - logo.cx) * (v.second - logo.cy) - (v.first - logo.cx) * (u.second - logo.cy));
        }
        solidArea += std::fabs(a);
        for (const Point& p : e) {
            EXPECT_LT(p.second, chord + 0.01) << "a corner above the segment's chord";
            EXPECT_LT(std::hypot(p.first - logo.cx, p.second - logo.cy), logo.r + 0.01);
            for (size_t k = 0; k < segment.size(); ++k)
                if (PageLogo::near(p, segment[k], 0.01)) corner[k] = true;
        }
    }
    EXPECT_NEAR(solidArea, std::fabs(segmentArea), 0.5) << "of " << std::fabs(segmentArea) << " m2";
    for (size_t k = 0; k < corner.size(); ++k) EXPECT_TRUE(corner[k]) << "point " << k + 1;
    // The texts' strokes.
    std::vector<std::vector<Point>> strokes;
    std::copy_if(polylines.begin(), polylines.end(), std::back_inserter(strokes),
                 [&](const auto& l) { return !isOutline(l); });
    logo.expectTexts(strokes, 0.02);
}

// The coordinate grid of a map at 1:10000 (a line every 500 m) in the
// coordinates layer's file, read by ezdxf: each grid line inside the plan
// window, x 4500500 to 4502000 and y 5600500 to 5601500, is one entity
// across the window, not drawn again over the map.
TEST_F(DxfExport, EachGridLineIsOneEntity) {
    if (runCaptured({"/usr/bin/python3", "-c", "import ezdxf"}, file("ezdxf.log")) != 0)
        GTEST_SKIP() << "ezdxf is not installed";
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {2, 1, 4, 1, 0, kNone, "heads", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    INSTALL.language = 1;
    std::ofstream(file("dxf.cfg"), std::ios::binary) << lines({"10000", "yes", "no", "1.75", "0.85", "yes", "no"});
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceDxf, file("grid.dxf")), 0);
    const std::string coordinates = fileOfLayer(readText(file("grid.dxl")), "coordinates");
    ASSERT_FALSE(coordinates.empty());
    const std::string script = file("lines.py");
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "for e in doc.modelspace():\n"
                             "    t = e.dxftype()\n"
                             "    if t == 'POLYLINE': p = [v.dxf.location for v in e.vertices]\n"
                             "    elif t == 'LWPOLYLINE': p = list(e.get_points('xy'))\n"
                             "    elif t == 'LINE': p = [e.dxf.start, e.dxf.end]\n"
                             "    else: continue\n"
                             "    if len(p) == 2: print('%.3f %.3f %.3f %.3f' % (p[0][0], p[0][1], p[1][0], p[1][1]))\n";
    const std::string out = file("lines.txt");
    ASSERT_EQ(runCaptured({"/usr/bin/python3", script, file(coordinates)}, out), 0) << readText(out);
    std::map<std::string, int> seen;  // "x 4500500" or "y 5600500": the entities along it
    std::istringstream in(readText(out));
    for (double x0, y0, x1, y1; in >> x0 >> y0 >> x1 >> y1;) {
        if (x0 == x1 && std::min(y0, y1) == Y0 && std::max(y0, y1) == Y0 + 1800.0)
            ++seen["x " + std::to_string(std::lround(x0))];
        if (y0 == y1 && std::min(x0, x1) == X0 && std::max(x0, x1) == X0 + 2500.0)
            ++seen["y " + std::to_string(std::lround(y0))];
    }
    const std::map<std::string, int> once = {{"x 4500500", 1}, {"x 4501000", 1}, {"x 4501500", 1},
                                             {"x 4502000", 1}, {"y 5600500", 1}, {"y 5601000", 1},
                                             {"y 5601500", 1}};
    for (const auto& [line, count] : once) EXPECT_EQ(seen[line], count) << line << "\n" << readText(out);
    // The same file read by GDAL, piece by piece: along the sides of the
    // plan window (the page's frame) and each grid line no piece lies over
    // another, and each is drawn from end to end.
    if (!onPath("ogrinfo")) return;
    const auto pieces = LINEPIECES::inWindow(LINEPIECES::axisPieces(ogr(file(coordinates)), ""), X0, X0 + 2500.0, Y0,
                                             Y0 + 1800.0, 1e-3);
    for (const std::string& twice : LINEPIECES::overlaps(pieces, 1e-3)) ADD_FAILURE() << "drawn twice: " << twice;
    for (const auto& [vertical, at] : std::vector<std::pair<bool, double>>{{true, X0},
                                                                           {true, X0 + 500.0},
                                                                           {true, X0 + 2000.0},
                                                                           {true, X0 + 2500.0},
                                                                           {false, Y0},
                                                                           {false, Y0 + 500.0},
                                                                           {false, Y0 + 1500.0},
                                                                           {false, Y0 + 1800.0}})
        EXPECT_NEAR(LINEPIECES::covered(pieces, vertical, at, vertical ? Y0 : X0, vertical ? Y0 + 1800.0 : X0 + 2500.0,
                                        1e-3),
                    vertical ? 1800.0 : 2500.0, 1e-3)
            << (vertical ? "x " : "y ") << std::fixed << at;
}


// A map at 1:500 (the tick frame) in a window of 100 x 80 m: x lines every
// 20 m (ten steps of GEOSCA8's 10 m are too many), y lines every 10 m, the
// first and the last on the window's sides. Read by GDAL, piece by piece:
// along each side and each grid line no piece of the coordinates layer
// lies over another, and each is drawn from end to end.
TEST_F(DxfExport, TheTickFrameDrawsEachLineOnce) {
    ASSERT_TRUE(onPath("ogrinfo"));
    build({frame(X0, X0 + 100.0, Y0, Y0 + 80.0),
           {2, 1, 4, 1, 0, kNone, "heads", {X0 + 10.0, X0 + 90.0}, {Y0 + 45.0, Y0 + 45.0}}});
    INSTALL.language = 1;
    std::ofstream(file("dxf.cfg"), std::ios::binary) << lines({"500", "yes", "no", "1.75", "0.85", "yes", "no"});
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceDxf, file("tick.dxf")), 0);
    const std::string coordinates = fileOfLayer(readText(file("tick.dxl")), "coordinates");
    ASSERT_FALSE(coordinates.empty());
    const auto pieces =
        LINEPIECES::inWindow(LINEPIECES::axisPieces(ogr(file(coordinates)), ""), X0, X0 + 100.0, Y0, Y0 + 80.0, 1e-3);
    for (const std::string& twice : LINEPIECES::overlaps(pieces, 1e-3)) ADD_FAILURE() << "drawn twice: " << twice;
    for (int x = 0; x <= 100; x += 20)
        EXPECT_NEAR(LINEPIECES::covered(pieces, true, X0 + x, Y0, Y0 + 80.0, 1e-3), 80.0, 1e-3) << "x " << x;
    for (int y = 0; y <= 80; y += 10)
        EXPECT_NEAR(LINEPIECES::covered(pieces, false, Y0 + y, X0, X0 + 100.0, 1e-3), 100.0, 1e-3) << "y " << y;
}

// The kilometre frame at 1:10000 with the UTM labels of zone 33 (a map of
// Gauss-Krueger strip 5 over a grid-shift file written here, 2000 x 1500
// m, lines every 500 m), whose page has a wider outer frame and a second
// row of labels: read by GDAL, piece by piece, along each side and each
// grid line no piece of the coordinates layer lies over another, and each
// is drawn from end to end; the labels are the UTM ones.
TEST_F(DxfExport, TheUtmLabelledFrameDrawsEachLineOnce) {
    ASSERT_TRUE(onPath("ogrinfo"));
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740000.0, y1 = 5741500.0;
    std::filesystem::create_directories(folder() / "database");
    NTV2FILE::write(folder() / "database" / "beta2007.gsb", {NTV2FILE::smoothGrid(9.0, 3600.0)});
    INSTALL.rootFolder = folder().string();
    INSTALL.language = 1;
    TLV::PLOT.mapFrameOn = true;
    TLV::PLOT.mapFrameName = "utm33";
    TLV::PLOT.mapFrameCount = 7;
    build({frame(x0, x1, y0, y1), {2, 1, 4, 1, 0, kNone, "heads", {x0 + 200.0, x1 - 200.0}, {y0 + 750.0, y0 + 750.0}}});
    std::ofstream(file("dxf.cfg"), std::ios::binary) << lines({"10000", "yes", "no", "1.75", "0.85", "yes", "no"});
    ok();
    ok();
    const int32_t status = exportMap(TLV::kDeviceDxf, file("utm.dxf"));
    TLV::PLOT.mapFrameOn = false;
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(COMPOSE::MAPFRAME.utmReady);
    ASSERT_GE(COMPOSE::MAPFRAME.topCount, 1);
    const std::string coordinates = fileOfLayer(readText(file("utm.dxl")), "coordinates");
    ASSERT_FALSE(coordinates.empty());
    const std::string listing = ogr(file(coordinates));
    const auto pieces = LINEPIECES::inWindow(LINEPIECES::axisPieces(listing, ""), x0, x1, y0, y1, 1e-3);
    for (const std::string& fault : LINEPIECES::gridFaults(pieces, x0, x1, y0, y1, 500.0, 500.0, 1e-3)) ADD_FAILURE() << fault;
    // The first easting label of the top edge, its seven digits, a text of
    // the layer.
    char label[16];
    std::snprintf(label, sizeof label, "%07lld", static_cast<long long>(COMPOSE::MAPFRAME.topEasting[0]) % 10000000);
    EXPECT_NE(listing.find(std::string("Text (String) = ") + label), std::string::npos) << label;
}


}  // namespace
