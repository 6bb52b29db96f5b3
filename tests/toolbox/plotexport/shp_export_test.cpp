// The shapefile export of maps: a map drawn through the ArcView text
// device and converted, read back by shapelib and GDAL (geometry types,
// one part a record, clockwise rings, the drawn vertices in map
// coordinates, the attribute values of each object, record k the k-th
// object), the projection file of the project's EPSG code read by GDAL as
// that system, the closed-form sizes of a shapefile of one polygon of four
// points, the files of an earlier export replaced only by complete ones,
// and Cancel leaving the folder as it was.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <cstring>

#include "foundation/base/cellkey.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/utilit90.h"
#include "foundation/store/memory.h"
#include "tests/support/failed_write.h"
#include "tests/support/line_pieces.h"
#include "tests/support/ntv2_file.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"
#include "tests/support/shapelib_files.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/compose/mapframe.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grvprim.h"
#include "toolbox/plotexport/shpplot.h"
#include "toolbox/plotexport/shpsettings.h"
#include "toolbox/util/tlv_dbase.h"

namespace {

namespace fs = std::filesystem;

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;

int32_t g_epsg = 0;
void fakeEpsg(int32_t& code, int32_t& status) {
    code = g_epsg;
    status = 0;
}

class ShapeExport : public PlotExportFixture {
  protected:
    void SetUp() override {
        PlotExportFixture::SetUp();
        resultAndTmpCatalogue();
        saved_ = SHAPE::shapeExportServices();
        SHAPE::shapeExportServices().projectEpsg = fakeEpsg;
        g_epsg = 0;
    }
    void TearDown() override {
        SHAPE::shapeExportServices() = saved_;
        PlotExportFixture::TearDown();
    }
    // A map of an area (a counter-clockwise triangle, closed: four points;
    // colour 3, fill mode 15) and two lines of the layer "heads".
    void map() {
        build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
               {0, 0, 0, 0, -1, kNone, "zones", {}, {}},
               {4, 1, 3, 15, 1, kNone, "zone A", {X0 + 100, X0 + 900, X0 + 900, X0 + 100},
                {Y0 + 100, Y0 + 100, Y0 + 900, Y0 + 100}},
               {0, 0, 0, 0, -1, kNone, "heads", {}, {}},
               {2, 1, 4, 1, 0, 97.5f, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}},
               {3, 1, 2, 1, 0, 98.0f, "", {X0 + 500.0, X0 + 500.0, X0 + 700.0}, {Y0 + 200.0, Y0 + 1600.0, Y0 + 1700.0}}});
    }
    // The questions: the limits, the settings (coordinates as given).
    void answer(bool coordinates) {
        ok();
        type(1115, "10000");
        check(1127, coordinates);
        ok();
    }
    // The shapefiles the export wrote, by the layer named in their table.
    // The shapefile of the layer, of the kind (the last letter of its name:
    // 'l' lines, 'g' areas, 'p' points) when one is given.
    std::string shapefileOf(const std::string& layer, char kind = 0) const {
        for (const auto& e : fs::directory_iterator(folder())) {
            if (e.path().extension() != ".dbf") continue;
            if (kind != 0 && !e.path().stem().string().ends_with(kind)) continue;
            DBFHandle h = DBFOpen(e.path().string().c_str(), "rb");
            if (h == nullptr) continue;
            const int f = DBFGetFieldIndex(h, "LAYER");
            const bool found = f >= 0 && DBFGetRecordCount(h) > 0 && std::string(DBFReadStringAttribute(h, 0, f)) == layer;
            DBFClose(h);
            if (found) return (e.path().parent_path() / e.path().stem()).string() + ".shp";
        }
        return "";
    }

    // The ArcView device opened on the layers named, over a window of
    // 1000 m from (X0, Y0), its plot file arc.
    void openDevice(const std::string& arc, const std::vector<std::string>& layers) {
        TLV::DRAW.device = TLV::kDeviceArcView;
        TLV::DRAW.plan = TLV::WorldWindow{X0, X0 + 1000.0, Y0, Y0 + 1000.0};
        TLV::DRAW.page = TLV::DRAW.plan;
        TLV::DRAW.plotScale = 10000;
        TLV::setGraphicFileName(file(arc));
        auto list = std::make_shared<std::vector<PLOTDEV::BlockElement>>();
        for (const std::string& name : layers) list->push_back({name, ""});
        auto at = std::make_shared<size_t>(0);
        int32_t status = -1;
        PLOTDEV::GRVLAYER(
            [list, at](PLOTDEV::BlockElement& e, int32_t&) {
                if (*at >= list->size()) return false;
                e = (*list)[(*at)++];
                return true;
            },
            status);
        ASSERT_EQ(status, 0);
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
    }

  private:
    SHAPE::ShapeExportServices saved_;
};

TEST(ShapeRings, PolygonRingsAreMadeClockwise) {
    struct Case {
        const char* what;
        std::vector<double> x, y, wx, wy;
    };
    const Case cases[] = {
        {"counter-clockwise square", {0, 10, 10, 0}, {0, 0, 10, 10}, {0, 10, 10, 0}, {10, 10, 0, 0}},
        {"clockwise square", {0, 0, 10, 10}, {0, 10, 10, 0}, {0, 0, 10, 10}, {0, 10, 10, 0}},
        {"closed counter-clockwise ring", {0, 10, 0, 0}, {0, 0, 10, 0}, {0, 0, 10, 0}, {0, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> x = c.x, y = c.y;
        SHAPE::clockwise(x, y);
        EXPECT_EQ(x, c.wx);
        EXPECT_EQ(y, c.wy);
    }
    EXPECT_EQ(SHAPE::projectionOfEpsg(25832), 5);
    EXPECT_EQ(SHAPE::projectionOfEpsg(3396), 1);
    EXPECT_EQ(SHAPE::projectionOfEpsg(31468), 0);
}

// A line file's text elements, fitted to their line (value 1e36: "FIT1"
// over 300 m, "FIT2" over 1000 m, "FIT3" over 3000 m) or of value 50
// ("FIX50" over 2000 m), exported at 1:50000: each is one point of the
// shapefile of points, at the middle of its line (anchor 1), its text in
// the field TEXT, as GDAL reads it. A point holds no size of its text.
TEST_F(ShapeExport, ALineFilesTextsAreEachOnePointWithItsText) {
    if (!onPath("ogrinfo")) GTEST_FAIL() << "GDAL (ogrinfo) is needed to read the shapefiles";
    const double x0 = 4590000.0, y0 = 5710000.0;
    const auto along = [&](const char* text, float value, double xa, double xb, double y) {
        return Element{2, 1, 0, 0, 3, value, text, {x0 + xa, x0 + xb}, {y0 + y, y0 + y}};
    };
    build({frame(x0, x0 + 6000.0, y0, y0 + 6000.0), along("FIT1", 1.0e36f, 1350.0, 1650.0, 2500.0),
           along("FIT2", 1.0e36f, 1000.0, 2000.0, 3500.0), along("FIT3", 1.0e36f, 2000.0, 5000.0, 4500.0),
           along("FIX50", 50.0f, 2500.0, 4500.0, 1500.0)});
    ok();
    type(1115, "50000");
    check(1127, false);
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    const std::string points = shapefileOf("tlvself", 'p');
    ASSERT_FALSE(points.empty()) << ::testing::PrintToString(folderEntries(folder()));
    const std::string out = file("points.txt");
    ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", points}, out), 0) << readText(out);
    // Each text with the point after it.
    std::map<std::string, std::vector<std::string>> seen;
    std::istringstream in(readText(out));
    std::string text;
    for (std::string l; std::getline(in, l);) {
        if (const size_t at = l.find("TEXT (String) = "); at != std::string::npos) text = l.substr(at + 16);
        if (const size_t at = l.find("POINT ("); at != std::string::npos && !text.empty()) {
            seen[text].push_back(l.substr(at));
            text.clear();
        }
    }
    const std::map<std::string, std::vector<std::string>> expected = {
        {"FIT1", {"POINT (4591500 5712500)"}},
        {"FIT2", {"POINT (4591500 5713500)"}},
        {"FIT3", {"POINT (4593500 5714500)"}},
        {"FIX50", {"POINT (4593500 5711500)"}}};
    for (const auto& [t, where] : expected) {
        EXPECT_EQ(seen[t], where) << t << "\n" << readText(out).substr(0, 4000);
    }
}

TEST_F(ShapeExport, TheMapsLayersReadBackByShapelibAndGdal) {
    map();
    answer(false);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("plan.shl and its ")) << ::testing::PrintToString(boxTexts());

    // The area: one clockwise ring of the four drawn points, the closed
    // form sizes of one polygon of four points (100 + 8 + 48 + 64 bytes,
    // an index of 100 + 8), its attributes.
    const std::string zones = shapefileOf("zones", 'g');
    ASSERT_FALSE(zones.empty()) << ::testing::PrintToString(folderEntries(folder()));
    EXPECT_EQ(fs::file_size(zones), 220u);
    EXPECT_EQ(fs::file_size(zones.substr(0, zones.size() - 3) + "shx"), 108u);
    SHPHandle shp = SHPOpen(zones.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(type, SHPT_POLYGON);
    SHPObject* o = SHPReadObject(shp, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nParts, 1);
    ASSERT_EQ(o->nVertices, 4);
    double twice = 0.0;
    for (int k = 0; k < 4; ++k) twice += o->padfX[k] * o->padfY[(k + 1) % 4] - o->padfX[(k + 1) % 4] * o->padfY[k];
    EXPECT_LT(twice, 0.0) << "the ring is clockwise";
    // Clockwise: the drawn points in the opposite order.
    const std::vector<double> wx = {X0 + 100, X0 + 900, X0 + 900, X0 + 100}, wy = {Y0 + 100, Y0 + 900, Y0 + 100, Y0 + 100};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(o->padfX[k], wx[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(o->padfY[k], wy[static_cast<size_t>(k)]) << k;
    }
    SHPDestroyObject(o);
    SHPClose(shp);
    DBFHandle dbf = DBFOpen((zones.substr(0, zones.size() - 3) + "dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 1);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, DBFGetFieldIndex(dbf, "RECORD")), 1);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, DBFGetFieldIndex(dbf, "ICOL")), 3);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, DBFGetFieldIndex(dbf, "ITYP")), 15);  // the fill mode
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, DBFGetFieldIndex(dbf, "IART")), 1);
    EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, 0, DBFGetFieldIndex(dbf, "TEXT"))), "zone A");
    DBFClose(dbf);

    // The lines: record k the k-th line, its points and value.
    const std::string heads = shapefileOf("heads", 'l');
    ASSERT_FALSE(heads.empty());
    shp = SHPOpen(heads.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(type, SHPT_ARC);
    o = SHPReadObject(shp, 1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nParts, 1);
    ASSERT_EQ(o->nVertices, 3);
    EXPECT_EQ(o->padfX[2], X0 + 700.0);
    EXPECT_EQ(o->padfY[2], Y0 + 1700.0);
    SHPDestroyObject(o);
    SHPClose(shp);
    dbf = DBFOpen((heads.substr(0, heads.size() - 3) + "dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, DBFGetFieldIndex(dbf, "Z")), 97.5);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, DBFGetFieldIndex(dbf, "Z")), 98.0);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 1, DBFGetFieldIndex(dbf, "ICOL")), 2);
    DBFClose(dbf);

    // GDAL: the geometry types and the vertices.
    if (onPath("ogrinfo")) {
        const std::string out = file("heads.ogr.txt");
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", heads}, out), 0) << readText(out);
        const std::string t = readText(out);
        EXPECT_NE(t.find("Geometry: Line String"), std::string::npos) << t;
        EXPECT_NE(t.find("LINESTRING (4500250 5600900,4502250 5600900)"), std::string::npos) << t;
        const std::string zout = file("zones.ogr.txt");
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", zones}, zout), 0) << readText(zout);
        EXPECT_NE(readText(zout).find("Geometry: Polygon"), std::string::npos) << readText(zout);
    }
    // No coordinates layer, no text file left, no temporary file; the
    // listing names each shapefile.
    for (const auto& e : fs::recursive_directory_iterator(folder())) {
        const std::string n = e.path().filename().string();
        EXPECT_NE(e.path().extension(), ".arc") << n;
        EXPECT_NE(n.rfind("~", 0), 0u) << n;
    }
    const std::string listing = readText(file("plan.shl"));
    EXPECT_EQ(listing.substr(0, 8), "Filename");
    EXPECT_NE(listing.find(fs::path(heads).filename().string()), std::string::npos) << listing;
    EXPECT_NE(listing.find("        2 PolyLine    heads"), std::string::npos) << listing;
    // The heading's words stand over their columns: the counts end under
    // the end of "Records", the types and layers begin under theirs.
    {
        std::istringstream lines(listing);
        std::string heading, line, row;
        std::getline(lines, heading);
        while (std::getline(lines, line))
            if (line.find(" PolyLine ") != std::string::npos) row = line;
        ASSERT_FALSE(row.empty()) << listing;
        const size_t type = row.find("PolyLine"), layer = row.find("heads", type);
        EXPECT_EQ(heading.find("Records") + 7, type - 1) << heading << "\n" << row;
        EXPECT_EQ(heading.find("Shape Type"), type) << heading << "\n" << row;
        EXPECT_EQ(heading.find("Layer"), layer) << heading << "\n" << row;
    }
    // The zone's label is a point of its layer with its text, in the point
    // file of the layer's number.
    {
        const std::string points = file("plan01p.shp");
        SHPHandle p = SHPOpen(points.c_str(), "rb");
        DBFHandle t = DBFOpen(points.c_str(), "rb");
        ASSERT_NE(p, nullptr) << listing;
        ASSERT_NE(t, nullptr);
        int n = 0, kind = 0;
        SHPGetInfo(p, &n, &kind, nullptr, nullptr);
        EXPECT_EQ(kind, SHPT_POINT);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(FIXEDTEXT::trimRight(DBFReadStringAttribute(t, 0, DBFGetFieldIndex(t, "TEXT"))), "zone A");
        EXPECT_EQ(FIXEDTEXT::trimRight(DBFReadStringAttribute(t, 0, DBFGetFieldIndex(t, "LAYER"))), "zones");
        DBFClose(t);
        SHPClose(p);
    }
    // The box names what was written, the listing and its three shapefiles
    // (no plan.shp is written).
    std::string box;
    for (const std::string& t : boxTexts())
        if (t.rfind("plan.shl and its 3 shapefiles ", 0) == 0) box = t;
    EXPECT_NE(box.find("plan01p.shp"), std::string::npos) << ::testing::PrintToString(boxTexts());
    EXPECT_NE(box.find(fs::path(heads).filename().string()), std::string::npos) << box;
    EXPECT_NE(box.find(" saved"), std::string::npos) << box;
    EXPECT_FALSE(fs::exists(file("plan.shp")));
}

// The rings of the polygons of GDAL's WKT listing (ogrinfo): each ring's
// points.
std::vector<std::vector<std::vector<std::pair<double, double>>>> wktPolygons(const std::string& listing) {
    std::vector<std::vector<std::vector<std::pair<double, double>>>> polygons;
    for (size_t at = listing.find("POLYGON (("); at != std::string::npos; at = listing.find("POLYGON ((", at + 1)) {
        const size_t end = listing.find("))", at);
        std::vector<std::vector<std::pair<double, double>>> rings;
        std::stringstream text(listing.substr(at + 10, end - at - 10));
        std::string ring;
        while (std::getline(text, ring, ')')) {
            const size_t open = ring.find('(');
            if (open != std::string::npos) ring = ring.substr(open + 1);
            std::vector<std::pair<double, double>> points;
            std::stringstream list(ring);
            std::string vertex;
            while (std::getline(list, vertex, ',')) {
                std::istringstream v(vertex);
                double x = 0, y = 0;
                if (v >> x >> y) points.emplace_back(x, y);
            }
            if (!points.empty()) rings.push_back(points);
        }
        polygons.push_back(rings);
    }
    return polygons;
}

double shoelace(const std::vector<std::pair<double, double>>& r) {
    double twice = 0.0;
    for (size_t k = 0; k + 1 < r.size(); ++k) twice += r[k].first * r[k + 1].second - r[k + 1].first * r[k].second;
    return 0.5 * twice;
}

// A lake of 1000 by 1000 m with an island of 200 by 200 m (its hole, as a
// line graphics file holds it: a closed line "hole" after the area), a
// river with its name and a label: the lake is one Polygon record of its
// outer ring clockwise and the hole counter-clockwise, 1,000,000 - 40,000 =
// 960,000 m2 as GDAL reads it, no line of the hole; the river one record of
// its three points with its name as TEXT, not cut at its label; no letter
// of any text a line.
TEST_F(ShapeExport, AnAreaWithItsHoleIsOnePolygonAndALabelledLineOneRecord) {
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {0, 0, 0, 0, -1, kNone, "lake", {}, {}},
           {5, 1, 5, 0, 1, kNone, "See LG\xe4", {X0 + 100, X0 + 1100, X0 + 1100, X0 + 100, X0 + 100},
            {Y0 + 100, Y0 + 100, Y0 + 1100, Y0 + 1100, Y0 + 100}},
           {5, 1, 1, 1, 0, kNone, "hole", {X0 + 500, X0 + 700, X0 + 700, X0 + 500, X0 + 500},
            {Y0 + 500, Y0 + 500, Y0 + 700, Y0 + 700, Y0 + 500}},
           {0, 0, 0, 0, -1, kNone, "rivers", {}, {}},
           {3, 1, 4, 1, 0, kNone, "Spree", {X0 + 1300, X0 + 1800, X0 + 2300}, {Y0 + 200, Y0 + 900, Y0 + 1600}},
           {2, 8, 1, 1, 3, kNone, "B1", {X0 + 1500, X0 + 1700}, {Y0 + 300, Y0 + 300}}});
    answer(false);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());

    const std::string lake = shapefileOf("lake", 'g');
    ASSERT_FALSE(lake.empty()) << ::testing::PrintToString(folderEntries(folder()));
    SHPHandle shp = SHPOpen(lake.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_POLYGON);
    ASSERT_EQ(count, 1);
    SHPObject* o = SHPReadObject(shp, 0);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nParts, 2);
    ASSERT_EQ(o->nVertices, 10);
    const auto ringArea = [&](int from, int to) {
        double twice = 0.0;
        for (int k = from; k + 1 < to; ++k) twice += o->padfX[k] * o->padfY[k + 1] - o->padfX[k + 1] * o->padfY[k];
        return 0.5 * twice;
    };
    EXPECT_EQ(o->panPartStart[1], 5);
    EXPECT_DOUBLE_EQ(ringArea(0, 5), -1.0e6);   // clockwise
    EXPECT_DOUBLE_EQ(ringArea(5, 10), 4.0e4);   // counter-clockwise
    SHPDestroyObject(o);
    SHPClose(shp);
    // No line of the lake's layer: its one line was the hole.
    for (const auto& e : fs::directory_iterator(folder())) {
        if (e.path().extension() != ".dbf") continue;
        DBFHandle h = DBFOpen(e.path().string().c_str(), "rb");
        ASSERT_NE(h, nullptr);
        const int f = DBFGetFieldIndex(h, "TEXT");
        for (int r = 0; f >= 0 && r < DBFGetRecordCount(h); ++r)
            EXPECT_NE(std::string(DBFReadStringAttribute(h, r, f)), "hole") << e.path();
        DBFClose(h);
    }

    const std::string rivers = shapefileOf("rivers", 'l');
    ASSERT_FALSE(rivers.empty());
    shp = SHPOpen(rivers.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_ARC);
    ASSERT_EQ(count, 1);  // the river whole; no stroke of "Spree" or "B1"
    o = SHPReadObject(shp, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nParts, 1);
    ASSERT_EQ(o->nVertices, 3);
    EXPECT_EQ(o->padfX[0], X0 + 1300);
    EXPECT_EQ(o->padfY[2], Y0 + 1600);
    SHPDestroyObject(o);
    SHPClose(shp);
    DBFHandle dbf = DBFOpen((rivers.substr(0, rivers.size() - 3) + "dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, 0, DBFGetFieldIndex(dbf, "TEXT"))), "Spree");
    DBFClose(dbf);

    // GDAL reads the lake as one polygon of two rings, 960,000 m2.
    ASSERT_TRUE(onPath("ogrinfo"));
    const std::string out = file("lake.ogr.txt");
    ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", lake}, out), 0) << readText(out);
    const auto polygons = wktPolygons(readText(out));
    ASSERT_EQ(polygons.size(), 1u) << readText(out);
    ASSERT_EQ(polygons[0].size(), 2u) << readText(out);
    EXPECT_DOUBLE_EQ(std::fabs(shoelace(polygons[0][0])) - std::fabs(shoelace(polygons[0][1])), 960000.0);
    // The table's code page is named (.cpg "1252"): GDAL reads the a
    // umlaut (0xE4 of Windows-1252) as it is.
    EXPECT_EQ(readText(lake.substr(0, lake.size() - 3) + "cpg"), "1252");
    EXPECT_NE(readText(out).find("TEXT (String) = See LG\xc3\xa4\n"), std::string::npos) << readText(out);

    // The lake's label point, as GDAL reads it, lies in the lake: inside
    // its outer ring, outside the island. The mean of the ring's corners
    // (600, 600 from the origin) is the island's middle; across the lake
    // at that height the water reaches from 100 to 500 and from 700 to
    // 1100, and the label stands in the middle of the first of the two
    // equal pieces, at (300, 600).
    const std::string labels = shapefileOf("lake", 'p');
    ASSERT_FALSE(labels.empty()) << ::testing::PrintToString(folderEntries(folder()));
    const std::string points = file("lake_p.ogr.txt");
    ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", labels}, points), 0) << readText(points);
    const std::string listed = readText(points);
    const size_t text = listed.find("TEXT (String) = See LG\xc3\xa4\n");
    ASSERT_NE(text, std::string::npos) << listed;
    const size_t at = listed.find("POINT (", text);
    ASSERT_NE(at, std::string::npos) << listed;
    double lx = 0.0, ly = 0.0;
    ASSERT_EQ(std::sscanf(listed.c_str() + at, "POINT (%lf %lf)", &lx, &ly), 2) << listed.substr(at, 60);
    const auto within = [](double x, double y, double left, double bottom, double right, double top) {
        return x > left && x < right && y > bottom && y < top;
    };
    EXPECT_TRUE(within(lx, ly, X0 + 100, Y0 + 100, X0 + 1100, Y0 + 1100)) << lx << " " << ly;
    EXPECT_FALSE(within(lx, ly, X0 + 500, Y0 + 500, X0 + 700, Y0 + 700)) << lx << " " << ly;
    EXPECT_NEAR(lx, X0 + 300, 0.01);
    EXPECT_NEAR(ly, Y0 + 600, 0.01);
}

// "Label contour lines", ticked as without a shp.cfg: each line of the
// heads with a value and no text (97.5 m and 98 m) is one record labelled
// with its level, its TEXT reading as that level, as the DXF of the map
// labels it; unticked, TEXT stays blank and the level is in Z alone.
TEST_F(ShapeExport, ContourLinesAreLabelledAsTheSettingsSay) {
    for (const bool labelled : {true, false}) {
        SCOPED_TRACE(labelled ? "labelled" : "unlabelled");
        for (const auto& e : fs::directory_iterator(folder()))
            if (e.path().filename().string().rfind("plan", 0) == 0) fs::remove(e.path());
        map();
        EXPECT_TRUE(SHAPE::SETTINGS.labeling);  // the default without the file
        ok();
        type(1115, "10000");
        check(1126, labelled);
        check(1127, false);
        ok();
        ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        const std::string lines = shapefileOf("heads", 'l');
        ASSERT_FALSE(lines.empty()) << ::testing::PrintToString(folderEntries(folder()));
        DBFHandle h = DBFOpen((lines.substr(0, lines.size() - 3) + "dbf").c_str(), "rb");
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(DBFGetRecordCount(h), 2);
        const float levels[2] = {97.5f, 98.0f};
        for (int r = 0; r < 2; ++r) {
            const std::string text = FIXEDTEXT::trimRight(DBFReadStringAttribute(h, r, DBFGetFieldIndex(h, "TEXT")));
            EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, DBFGetFieldIndex(h, "Z")), levels[r]);
            if (labelled) {
                ASSERT_FALSE(text.empty()) << r;
                EXPECT_DOUBLE_EQ(std::stod(text), levels[r]) << text;
            } else {
                EXPECT_EQ(text, "") << r;
            }
        }
        DBFClose(h);
        SHAPE::SETTINGS = SHAPE::ShapeSettings{};
    }
}

// Coordinates of eight digits before the point (an easting with its UTM
// zone) do not fit the text device's columns at three decimals: they go in
// with two, and the conversion reads them back to the hundredth.
TEST_F(ShapeExport, CoordinatesOfEightDigitsReadBackToTheHundredth) {
    const double x8 = 32500000.0;
    build({frame(x8, x8 + 2500.0, Y0, Y0 + 1800.0),
           {0, 0, 0, 0, -1, kNone, "heads", {}, {}},
           {2, 1, 4, 1, 0, 97.5f, "", {x8 + 250.25, x8 + 2250.5}, {Y0 + 900.125, Y0 + 900.0}}});
    answer(false);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
    const std::string heads = shapefileOf("heads");
    ASSERT_FALSE(heads.empty()) << ::testing::PrintToString(folderEntries(folder()));
    SHPHandle shp = SHPOpen(heads.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    SHPObject* o = SHPReadObject(shp, 0);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nVertices, 2);
    EXPECT_NEAR(o->padfX[0], x8 + 250.25, 0.005);
    EXPECT_NEAR(o->padfX[1], x8 + 2250.5, 0.005);
    EXPECT_NEAR(o->padfY[0], Y0 + 900.125, 0.0005);
    SHPDestroyObject(o);
    SHPClose(shp);
}

// The files of one export share one header box, the one around everything
// the device drew (the union of every record of every file, read back by
// shapelib; GDAL's extent of each layer); a value missing from the table
// (the zone's Z, which has none) is blank, not shapelib's asterisks, and
// reads as null in shapelib and GDAL.
TEST_F(ShapeExport, TheFilesOfAnExportShareOneBoxAndAMissingZIsBlank) {
    map();
    answer(false);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
    std::vector<std::string> shapefiles;
    for (const auto& e : fs::directory_iterator(folder()))
        if (e.path().extension() == ".shp") shapefiles.push_back(e.path().string());
    ASSERT_GE(shapefiles.size(), 2u);
    double union_[4] = {1e300, 1e300, -1e300, -1e300};
    for (const std::string& f : shapefiles) {
        SHPHandle shp = SHPOpen(f.c_str(), "rb");
        ASSERT_NE(shp, nullptr) << f;
        int count = 0;
        SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
        for (int k = 0; k < count; ++k) {
            SHPObject* o = SHPReadObject(shp, k);
            ASSERT_NE(o, nullptr);
            union_[0] = std::min(union_[0], o->dfXMin);
            union_[1] = std::min(union_[1], o->dfYMin);
            union_[2] = std::max(union_[2], o->dfXMax);
            union_[3] = std::max(union_[3], o->dfYMax);
            SHPDestroyObject(o);
        }
        SHPClose(shp);
    }
    // Every record lies in the map drawn.
    EXPECT_GE(union_[0], X0);
    EXPECT_LE(union_[2], X0 + 2500.0);
    auto headerBox = [](const std::string& path) {
        const std::string bytes = readText(path);
        std::array<double, 4> b{};
        EXPECT_GE(bytes.size(), 100u) << path;
        if (bytes.size() >= 100) std::memcpy(b.data(), bytes.data() + 36, 32);
        return b;
    };
    for (const std::string& f : shapefiles) {
        SCOPED_TRACE(f);
        for (const std::string& file : {f, f.substr(0, f.size() - 3) + "shx"}) {
            const auto b = headerBox(file);
            EXPECT_EQ(b[0], union_[0]);
            EXPECT_EQ(b[1], union_[1]);
            EXPECT_EQ(b[2], union_[2]);
            EXPECT_EQ(b[3], union_[3]);
        }
        if (onPath("ogrinfo")) {
            const std::string out = file("extent.ogr.txt");
            ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-so", "-al", f}, out), 0) << readText(out);
            char extent[160];
            std::snprintf(extent, sizeof extent, "Extent: (%.6f, %.6f) - (%.6f, %.6f)", union_[0], union_[1], union_[2],
                          union_[3]);
            EXPECT_NE(readText(out).find(extent), std::string::npos) << readText(out);
        }
    }
    // The zone's Z: blanks in the table's bytes, null to the readers.
    const std::string zones = shapefileOf("zones");
    ASSERT_FALSE(zones.empty());
    const std::string dbfPath = zones.substr(0, zones.size() - 3) + "dbf";
    DBFHandle dbf = DBFOpen(dbfPath.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int z = DBFGetFieldIndex(dbf, "Z");
    ASSERT_GE(z, 0);
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 0, z));
    int offset = 1;
    for (int k = 0; k < z; ++k) {
        int width = 0;
        DBFGetFieldInfo(dbf, k, nullptr, &width, nullptr);
        offset += width;
    }
    int zWidth = 0;
    DBFGetFieldInfo(dbf, z, nullptr, &zWidth, nullptr);
    DBFClose(dbf);
    const std::string bytes = readText(dbfPath);
    const size_t header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    EXPECT_EQ(bytes.substr(header + static_cast<size_t>(offset), static_cast<size_t>(zWidth)),
              std::string(static_cast<size_t>(zWidth), ' '));
    if (onPath("ogrinfo")) {
        const std::string out = file("zones.ogr.txt");
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", zones}, out), 0) << readText(out);
        EXPECT_NE(readText(out).find("Z (Real) = (null)"), std::string::npos) << readText(out);
    }
}

// The projection file of the project's EPSG code, read by GDAL as that
// system; a code outside the six writes none.
TEST_F(ShapeExport, TheProjectionFileNamesTheProjectsSystem) {
    map();
    for (const int32_t epsg : {25832, 31468}) {
        SCOPED_TRACE(epsg);
        g_epsg = epsg;
        answer(false);
        ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
        const std::string heads = shapefileOf("heads");
        ASSERT_FALSE(heads.empty());
        const std::string prj = heads.substr(0, heads.size() - 3) + "prj";
        EXPECT_EQ(fs::exists(prj), epsg == 25832);
        if (epsg != 25832 || !onPath("gdalsrsinfo")) continue;
        const std::string out = file("srs.txt");
        ASSERT_EQ(runCaptured({"gdalsrsinfo", "-e", heads}, out), 0) << readText(out);
        EXPECT_NE(readText(out).find("EPSG:25832"), std::string::npos) << readText(out);
    }
}

// An earlier export's shapefiles of the name stay until the new ones are
// complete; those this export did not write again are removed, others
// stay. Cancel at every question leaves the folder as it was.
TEST_F(ShapeExport, OlderFilesAndCancel) {
    map();
    for (const char* old : {"plan07l.shp", "plan07l.dbf", "plan51l.shp", "other.shp"})
        std::ofstream(file(old), std::ios::binary) << "an older file";
    expectCancelChangesNothing(TLV::kDeviceArcView, file("plan.shp"));
    answer(false);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(file("plan07l.shp")));
    EXPECT_FALSE(fs::exists(file("plan07l.dbf")));
    EXPECT_EQ(readText(file("plan51l.shp")), "an older file");
    EXPECT_EQ(readText(file("other.shp")), "an older file");
}

// Only the coordinates layer, and it not written: the message, nothing
// written.
// The page's texts keep their whole length: the file line of a map
// exported with its coordinates (far longer than 32 characters) is one
// text record whose TEXT holds it whole, as shapelib and GDAL read it, in
// a column as wide as the longest text; it names the shapefile written
// (plan.shp), not the device's text files in the temporary folder. A text
// of 32 characters or fewer keeps the column of 32.
TEST_F(ShapeExport, PageTextsAreWholeAndTheFileLineNamesTheExport) {
    map();
    answer(true);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0) << ::testing::PrintToString(boxTexts());
    std::string line, table;
    int width = 0;
    for (const auto& e : fs::directory_iterator(folder())) {
        if (e.path().extension() != ".dbf") continue;
        DBFHandle h = DBFOpen(e.path().string().c_str(), "rb");
        ASSERT_NE(h, nullptr) << e.path();
        const int f = DBFGetFieldIndex(h, "TEXT");
        ASSERT_GE(f, 0) << e.path();
        int w = 0;
        DBFGetFieldInfo(h, f, nullptr, &w, nullptr);
        size_t longest = 0;
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const std::string t = DBFReadStringAttribute(h, r, f);
            longest = std::max(longest, t.size());
            if (t.rfind("Datei: ", 0) == 0 || t.rfind("File: ", 0) == 0) {
                line = t;
                table = e.path().string();
                width = w;
            }
        }
        EXPECT_EQ(w, std::max<int>(32, static_cast<int>(longest))) << e.path();
        DBFClose(h);
    }
    ASSERT_FALSE(line.empty()) << "no file line among the texts";
    EXPECT_GT(line.size(), 32u) << line;
    EXPECT_EQ(width, static_cast<int>(line.size())) << line;
    EXPECT_NE(line.find("plan.shp"), std::string::npos) << line;
    EXPECT_EQ(line.find(".arc"), std::string::npos) << line;
    EXPECT_NE(line.find(" 1:"), std::string::npos) << "the line to its scale: " << line;
    if (onPath("ogrinfo")) {
        const std::string out = (fs::path(folder()) / "text_ogrinfo.txt").string();
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", table}, out), 0) << readText(out);
        EXPECT_NE(readText(out).find("TEXT (String) = " + line), std::string::npos) << readText(out);
    }
}

TEST_F(ShapeExport, AMapOfNoLayerButTheCoordinatesWritesNothing) {
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0, "i")});
    const auto before = listing();
    answer(false);
    EXPECT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0);
    EXPECT_TRUE(boxShown("must contain at least 1 layer!")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(listing(), before);
}

}  // namespace

namespace {

// A parameter table of a grid of 2 x 2 cells of one layer, written by
// shapelib, row by row and column by column (swapped: the first two
// records change places).
// wide: coordinates of eight digits (an easting with its UTM zone) and
// bottoms below -1,000 m, which fill X, Y and ZU with fewer decimals.
// first: the first of the two columns of the map (the table holds every
// column up to the second).
// layers: the layers of every cell (the records of a cell's layers one
// after the other), each layer's values those of the cell.
void parameterTable(const std::string& path, bool swapped, bool wide = false, int first = 1, int layers = 1) {
    DBFHandle h = DBFCreate(path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "IS", FTInteger, first + 1 > 999 ? 4 : 3, 0);
    DBFAddField(h, "JZ", FTInteger, 3, 0);
    DBFAddField(h, "MG", FTInteger, layers > 99 ? 3 : 2, 0);
    DBFAddField(h, "X", FTDouble, 11, 3);
    DBFAddField(h, "Y", FTDouble, 11, 3);
    DBFAddField(h, "ZU", FTDouble, 7, 2);
    DBFAddField(h, "M1", FTDouble, 7, 2);
    DBFAddField(h, "KE1", FTInteger, 3, 0);
    DBFAddField(h, "GWL", FTString, 4, 0);
    int row = 0;
    for (int jz = 1; jz <= 2; ++jz)
        for (int is = 1; is <= first + 1; ++is)
            for (int mg = 1; mg <= layers; ++mg, ++row) {
                const int r = swapped && row < 2 ? 1 - row : row;
                DBFWriteIntegerAttribute(h, r, 0, is);
                DBFWriteIntegerAttribute(h, r, 1, jz);
                DBFWriteIntegerAttribute(h, r, 2, mg);
                const double x0 = wide ? 32500050.25 : 4500050.0, z0 = wide ? -3000.0 : 90.0;
                // (shapelib writes the eight-digit ones as "32500050.25", its
                // own text cut to the field: these have two decimals anyway.)
                DBFWriteAttributeDirectly(h, r, 3, NUMBERFIT::fixed(x0 + 100.0 * (is - 1), 11, 3).text.data());
                DBFWriteDoubleAttribute(h, r, 4, 5600050.0 + 100.0 * (jz - 1));
                DBFWriteAttributeDirectly(h, r, 5, NUMBERFIT::fixed(z0 + is + 0.25 * jz, 7, 2).text.data());
                DBFWriteDoubleAttribute(h, r, 6, 10.0 * is + jz);
                DBFWriteIntegerAttribute(h, r, 7, -4 - is);
                DBFWriteStringAttribute(h, r, 8, jz == 1 ? "1" : "2");
            }
    DBFClose(h);
}

// The cell key of a cell: "<", the magnifier code (2), column, row, layer
// 1, ">".
// The cell's tag: its code and its column, row and layer 1 in the places
// of the cell keys (column 1000 "A00").
std::string cellKey(int is, int jz, const char* code = " 0", int mg = 1) {
    char k[16];
    std::snprintf(k, sizeof k, "<%2s", code);
    return k + CELLKEY::cell(is, jz, mg) + ">";
}

// The record length of a dBase table: bytes 11 and 12 of its header.
int recordLength(const std::string& dbf) {
    std::ifstream in(dbf, std::ios::binary);
    unsigned char h[12] = {0};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return h[10] | h[11] << 8;
}

// The magnifier code width of the tool box for one test, restored after.
class KeyWidth {
  public:
    explicit KeyWidth(int32_t width) : saved_(TLVDATA.lupewidth) { TLVDATA.lupewidth = width; }
    ~KeyWidth() { TLVDATA.lupewidth = saved_; }
    KeyWidth(const KeyWidth&) = delete;
    KeyWidth& operator=(const KeyWidth&) = delete;

  private:
    int32_t saved_;
};

// A parameter map: the layer "background" of one area a cell, its text
// the cell key, saved as shapefiles: each cell's row carries the values of
// its record in the grid's parameter table, read independently by
// shapelib; a table whose record of a cell is another cell's is refused
// with a message rather than giving the cell another cell's values. The
// cell table comes in the variant of the magnifier code width: LUPE N 2
// (record length 201) for two-character codes, C 1 (record length 200) for
// one-character codes; each grid's table is the one the engine reads for
// the project's code (exampara.dbf, exampar0.dbf, examparv.dbf; of a code
// of fewer than four letters hrspara.dbf, hrspara0.dbf, mparav.dbf, where
// a table of the four-letter pattern, hrspar0.dbf, is none of the
// project's; of eight letters the first four, abcdpar0.dbf); the cell code
// IDX is the magnifier x 10^8 + IS x 10^5 + JZ x 100 + MG, ten digits for
// magnifier "v" (31). Columns 1,000 on and layers 100 on keep their own
// keys and values: the key's places as the cell keys write them (column
// 1000 "A00", layer 120 "C0"), IS or MG a place wider and IDX in the widths
// of the cells.
TEST_F(ShapeExport, TheCellsOfAParameterMapCarryTheirParameters) {
    const struct {
        int32_t width;
        const char* code;
        const char* table;
        bool swapped;
        char lupeType;
        int lupeWidth, length;
        const char* lupe;
        double magnifier;
        bool wide;
        int first = 1;  // the map's first column
        double column = 1e5, index = 1e8;  // the factors of IS and of the magnifier in IDX
        int layer = 1, layers = 1;  // the map's layer, the table's layers
        double row = 100.0;         // the factor of JZ in IDX
        const char* project = "example";  // the project's code
        const char* stranger = "";  // a table of another name beside it ("": none)
    } cases[] = {{2, " 0", "exampara.dbf", false, 'N', 2, 201, "0", 0.0, false},
                 {2, " 0", "exampara.dbf", true, 'N', 2, 201, "0", 0.0, false},
                 {1, " 0", "exampar0.dbf", false, 'C', 1, 200, "0", 0.0, false},
                 {1, " v", "examparv.dbf", false, 'C', 1, 200, "v", 31.0, false},
                 // Coordinates of eight digits and bottoms of -3,000 m: the
                 // cells' parameter texts carry them with fewer decimals.
                 {2, " 0", "exampara.dbf", false, 'N', 2, 201, "0", 0.0, true},
                 // Columns 1000 and 1001 of magnifier 31: their tags "vA00",
                 // "vA01", IS 1000 and 1001 in a column widened to 4, and the
                 // cell code's magnifier one digit further up (11 places).
                 {1, " v", "examparv.dbf", false, 'C', 1, 202, "v", 31.0, false, 1000, 1e5, 1e9},
                 // Layer 120 of a table of 120 layers: its tag "C0", MG 120
                 // in a column widened to 3, IDX IS x 10^6 + JZ x 10^3 +
                 // MG (1,002,120 for column 1, row 2).
                 {2, " 0", "exampara.dbf", false, 'N', 2, 202, "0", 0.0, false, 1, 1e6, 1e9, 120, 120, 1e3},
                 {2, " 0", "exampara.dbf", false, 'N', 2, 202, "0", 0.0, false, 1, 1e6, 1e9, 100, 120, 1e3},
                 // Codes of three letters and one: "para" kept whole.
                 {1, " 0", "hrspara0.dbf", false, 'C', 1, 200, "0", 0.0, false, 1, 1e5, 1e8, 1, 1, 100.0, "hrs",
                  "hrspar0.dbf"},
                 {1, " 0", "hrspara.dbf", false, 'C', 1, 200, "0", 0.0, false, 1, 1e5, 1e8, 1, 1, 100.0, "hrs"},
                 {2, " 0", "hrspara.dbf", false, 'N', 2, 201, "0", 0.0, false, 1, 1e5, 1e8, 1, 1, 100.0, "hrs"},
                 {1, " v", "mparav.dbf", false, 'C', 1, 200, "v", 31.0, false, 1, 1e5, 1e8, 1, 1, 100.0, "m",
                  "mparv.dbf"},
                 // A code of eight letters: its first four.
                 {1, " 0", "abcdpar0.dbf", false, 'C', 1, 200, "0", 0.0, false, 1, 1e5, 1e8, 1, 1, 100.0,
                  "abcdefgh"}};
    EXPECT_EQ(cellKey(1, 2, " 0", 120), "< 0  1  2C0>");
    EXPECT_EQ(cellKey(1000, 2, " v"), "< vA00  2 1>");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " code \"" + c.code + "\"" + (c.swapped ? ", swapped records" : "") +
                     ", layer " + std::to_string(c.layer));
        KeyWidth width(c.width);
        INSTALL.projectCode = FIXEDTEXT::fit(c.project, 8);
        TLV::resetOpenedTables();
        std::vector<Element> map = {frame(X0, X0 + 200.0, Y0, Y0 + 200.0),
                                    {0, 0, 0, 0, -1, kNone, "background", {}, {}}};
        for (int jz = 1; jz <= 2; ++jz)
            for (int is = c.first; is <= c.first + 1; ++is) {
                const double x = X0 + 100.0 * (is - c.first), y = Y0 + 100.0 * (jz - 1);
                map.push_back({5, 1, 3, 1, 1, kNone, cellKey(is, jz, c.code, c.layer), {x, x + 100, x + 100, x, x},
                               {y, y, y + 100, y + 100, y}});
            }
        build(map);
        const std::string table = file(c.table);
        parameterTable(table, c.swapped, c.wide, c.first, c.layers);
        int32_t which = 0, found = 0, status = -1;
        // A table of another name, opened first, with the values of
        // another grid: its first record the second cell's.
        if (*c.stranger != 0) {
            parameterTable(file(c.stranger), true, c.wide, c.first, c.layers);
            TLV::DBOPENP(file(c.stranger), "", which, found, status);
            ASSERT_EQ(status, 0);
            TLV::DBCLOS(status);
        }
        TLV::DBOPENP(table, "", which, found, status);
        ASSERT_EQ(status, 0);
        ASSERT_NE(found, 0);
        TLV::DBCLOS(status);
        answer(false);
        const int32_t result = exportMap(TLV::kDeviceArcView, file("cells.shp"));
        if (c.swapped) {
            EXPECT_GT(result, 0);
            EXPECT_TRUE(boxShown("I/O-error during read:")) << ::testing::PrintToString(boxTexts());
            continue;
        }
        ASSERT_EQ(result, 0) << ::testing::PrintToString(boxTexts());
        const std::string cells = shapefileOf("background");
        ASSERT_FALSE(cells.empty());
        const std::string dbf = cells.substr(0, cells.size() - 3) + "dbf";
        EXPECT_EQ(recordLength(dbf), c.length);
        DBFHandle out = DBFOpen(dbf.c_str(), "rb");
        DBFHandle in = DBFOpen(table.c_str(), "rb");
        ASSERT_NE(out, nullptr);
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(DBFGetRecordCount(out), 4);
        const int lupe = DBFGetFieldIndex(out, "LUPE");
        ASSERT_GE(lupe, 0);
        int lupeWidth = 0, decimals = 0;
        EXPECT_EQ(DBFGetNativeFieldType(out, lupe), c.lupeType);
        DBFGetFieldInfo(out, lupe, nullptr, &lupeWidth, &decimals);
        EXPECT_EQ(lupeWidth, c.lupeWidth);
        for (int r = 0; r < 4; ++r) {
            const int is = DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "IS"));
            const int jz = DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "JZ"));
            SCOPED_TRACE(cellKey(is, jz, c.code, c.layer));
            EXPECT_EQ(std::string(DBFReadStringAttribute(out, r, DBFGetFieldIndex(out, "TEXT"))),
                      cellKey(is, jz, c.code, c.layer));
            EXPECT_EQ(std::string(DBFReadStringAttribute(out, r, lupe)), c.lupe);
            EXPECT_EQ(DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "MG")), c.layer);
            EXPECT_GE(is, c.first);
            EXPECT_LE(is, c.first + 1);
            EXPECT_EQ(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "IDX")),
                      c.magnifier * c.index + is * c.column + jz * c.row + c.layer);
            int k = -1;
            for (int t = 0; t < DBFGetRecordCount(in); ++t)
                if (DBFReadIntegerAttribute(in, t, 0) == is && DBFReadIntegerAttribute(in, t, 1) == jz &&
                    DBFReadIntegerAttribute(in, t, 2) == c.layer)
                    k = t;
            ASSERT_GE(k, 0);
            for (const char* f : {"X", "Y", "ZU", "M1"})
                EXPECT_NEAR(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, f)),
                            DBFReadDoubleAttribute(in, k, DBFGetFieldIndex(in, f)), c.wide ? 0.05 : 0.0)
                    << f;
            if (c.wide) {
                EXPECT_LT(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "ZU")), -2990.0);
            }
            EXPECT_EQ(DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "KE1")),
                      DBFReadIntegerAttribute(in, k, DBFGetFieldIndex(in, "KE1")));
            EXPECT_EQ(std::string(DBFReadStringAttribute(out, r, DBFGetFieldIndex(out, "GWL"))),
                      std::string(DBFReadStringAttribute(in, k, DBFGetFieldIndex(in, "GWL"))));
            // No column of the table: blank.
            EXPECT_TRUE(DBFIsAttributeNULL(out, r, DBFGetFieldIndex(out, "BODEN")));
        }
        DBFClose(out);
        DBFClose(in);
        fs::remove(table);
        if (*c.stranger != 0) fs::remove(file(c.stranger));
    }
}

}  // namespace

namespace {

// A boundary table (the project "test"'s testrast.dbf): three records of
// cell (1, 1), one of cell (2, 1), written by shapelib.
void boundaryTable(const std::string& path) {
    SHAPELIBFILES::writeTable(path,
                              {{"NAME", FTString, 3},
                               {"LUPE", FTString, 2},
                               {"IS", FTInteger, 3},
                               {"JZ", FTInteger, 3},
                               {"MG", FTInteger, 2},
                               {"ART", FTString, 1},
                               {"QMIN", FTDouble, 6, 3},
                               {"HMAX", FTDouble, 6, 1},
                               {"LA", FTDouble, 6, 1}},
                              {{"B1", " 0", 1, 1, 1, "h", 0.125, 97.5, 12.4},
                               {"B2", " 0", 2, 1, 1, "q", 1.5, 98.0, 7.6},
                               {"B3", " 0", 1, 1, 1, "l", 2.25, 99.5, 3.0},
                               {"B4", " 0", 1, 1, 1, "f", 0.5, 96.5, 1.0}});
}

// A boundary map: the layer "bcground" of one area a cell. Each cell's
// area comes once per boundary record of the cell, with the same points,
// each row carrying its record's values as shapelib reads them from the
// table; a cell without a boundary record is a message and a status, not
// the end of the program.
TEST_F(ShapeExport, TheCellsOfABoundaryMapComeOncePerBoundaryRecord) {
    // One-character magnifier codes: LUPE C 2, the record length 188 as
    // with two-character codes.
    KeyWidth width(1);
    INSTALL.projectCode = FIXEDTEXT::fit("test", 8);
    std::ofstream(file("filname"), std::ios::app) << "geodbs   " << folder().string() << "\n";
    resetFilename();
    boundaryTable(file("testrast.dbf"));
    std::vector<Element> map = {frame(X0, X0 + 300.0, Y0, Y0 + 100.0), {0, 0, 0, 0, -1, kNone, "bcground", {}, {}}};
    for (int is = 1; is <= 2; ++is) {
        const double x = X0 + 100.0 * (is - 1);
        map.push_back({5, 1, 5, 1, 1, kNone, cellKey(is, 1), {x, x + 100, x + 100, x, x}, {Y0, Y0, Y0 + 100, Y0 + 100, Y0}});
    }
    build(map);
    answer(false);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("bc.shp")), 0) << ::testing::PrintToString(boxTexts());
    const std::string cells = shapefileOf("bcground");
    ASSERT_FALSE(cells.empty());
    const SHAPELIBFILES::Opened set(cells.substr(0, cells.size() - 4));
    SHPHandle shp = set.shp;
    DBFHandle out = set.dbf;
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(set.shapes, 4);
    ASSERT_EQ(DBFGetRecordCount(out), 4);
    EXPECT_EQ(recordLength(cells.substr(0, cells.size() - 3) + "dbf"), 188);
    const int lupe = DBFGetFieldIndex(out, "LUPE");
    ASSERT_GE(lupe, 0);
    int lupeWidth = 0;
    EXPECT_EQ(DBFGetNativeFieldType(out, lupe), 'C');
    DBFGetFieldInfo(out, lupe, nullptr, &lupeWidth, nullptr);
    EXPECT_EQ(lupeWidth, 2);
    // Cell (1, 1) three times (B1, B3, B4), cell (2, 1) once (B2).
    const struct {
        const char* name;
        int is;
        const char* art;
        double qmin, hmax;
        int la;
    } expected[] = {{"B1", 1, "h", 0.125, 97.5, 12}, {"B3", 1, "l", 2.25, 99.5, 3}, {"B4", 1, "f", 0.5, 96.5, 1},
                    {"B2", 2, "q", 1.5, 98.0, 8}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(expected[r].name);
        EXPECT_EQ(std::string(DBFReadStringAttribute(out, r, DBFGetFieldIndex(out, "NAME"))), expected[r].name);
        EXPECT_EQ(DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "IS")), expected[r].is);
        EXPECT_EQ(std::string(DBFReadStringAttribute(out, r, DBFGetFieldIndex(out, "ART"))), expected[r].art);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "QMIN")), expected[r].qmin);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "HMAX")), expected[r].hmax);
        EXPECT_EQ(DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "LA")), expected[r].la);  // la + 0.5, cut
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "IDX")),
                         expected[r].is * 100000.0 + 100.0 + 1.0);
        SHPObject* o = SHPReadObject(shp, r);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->dfXMin, X0 + 100.0 * (expected[r].is - 1));
        SHPDestroyObject(o);
    }

    // A cell without a boundary record.
    build({frame(X0, X0 + 300.0, Y0, Y0 + 100.0), {0, 0, 0, 0, -1, kNone, "bcground", {}, {}},
           {5, 1, 5, 1, 1, kNone, cellKey(3, 1), {X0, X0 + 100, X0 + 100, X0, X0}, {Y0, Y0, Y0 + 100, Y0 + 100, Y0}}});
    answer(false);
    EXPECT_GT(exportMap(TLV::kDeviceArcView, file("none.shp")), 0);
    EXPECT_TRUE(boxShown("I/O-error during read:")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(file("none.shl")));
}

// The boundary records of cells beyond the three places of a column and the
// two of a layer: columns 1,005 and 999 in layers 120 and 20 of a model of
// 1,010 columns and 120 layers, each area with the records of its own cell
// (the tags "A05" and "C0" as the cell keys write them), IS and MG as
// shapelib reads them, and IDX in the widths of those cells: column x 10^6 +
// row x 10^3 + layer (1,005,001,120 for column 1,005, row 1, layer 120).
TEST_F(ShapeExport, TheBoundaryCellsOfAWideAndDeepModelKeepTheirOwnRecords) {
    KeyWidth width(2);
    INSTALL.projectCode = FIXEDTEXT::fit("test", 8);
    std::ofstream(file("filname"), std::ios::app) << "geodbs   " << folder().string() << "\n";
    resetFilename();
    SHAPELIBFILES::writeTable(file("testrast.dbf"),
                              {{"NAME", FTString, 3},
                               {"LUPE", FTString, 2},
                               {"IS", FTInteger, 4},
                               {"JZ", FTInteger, 3},
                               {"MG", FTInteger, 3},
                               {"ART", FTString, 1},
                               {"HMAX", FTDouble, 6, 1}},
                              {{"W1", " 0", 1005, 1, 120, "h", 91.5},
                               {"W2", " 0", 1005, 1, 20, "h", 92.5},
                               {"W3", " 0", 999, 1, 120, "h", 93.5},
                               {"W4", " 0", 1005, 1, 120, "l", 94.5}});
    EXPECT_EQ(cellKey(1005, 1, " 0", 120), "< 0A05  1C0>");
    const struct {
        int is, mg;
    } cells[] = {{1005, 120}, {1005, 20}, {999, 120}};
    std::vector<Element> map = {frame(X0, X0 + 400.0, Y0, Y0 + 100.0), {0, 0, 0, 0, -1, kNone, "bcground", {}, {}}};
    for (size_t k = 0; k < std::size(cells); ++k) {
        const double x = X0 + 100.0 * static_cast<double>(k);
        map.push_back({5, 1, 5, 1, 1, kNone, cellKey(cells[k].is, 1, " 0", cells[k].mg), {x, x + 100, x + 100, x, x},
                       {Y0, Y0, Y0 + 100, Y0 + 100, Y0}});
    }
    build(map);
    answer(false);
    ASSERT_EQ(exportMap(TLV::kDeviceArcView, file("wide.shp")), 0) << ::testing::PrintToString(boxTexts());
    const std::string shapes = shapefileOf("bcground");
    ASSERT_FALSE(shapes.empty());
    const SHAPELIBFILES::Opened set(shapes.substr(0, shapes.size() - 4));
    DBFHandle out = set.dbf;
    ASSERT_NE(out, nullptr);
    // Cell (1005, 1, 120) twice (W1, W4), the others once each.
    const struct {
        const char* name;
        int is, mg;
        double hmax, idx;
        size_t area;
    } expected[] = {{"W1", 1005, 120, 91.5, 1005001120.0, 0},
                    {"W4", 1005, 120, 94.5, 1005001120.0, 0},
                    {"W2", 1005, 20, 92.5, 1005001020.0, 1},
                    {"W3", 999, 120, 93.5, 999001120.0, 2}};
    ASSERT_EQ(DBFGetRecordCount(out), static_cast<int>(std::size(expected)));
    ASSERT_EQ(set.shapes, static_cast<int>(std::size(expected)));
    for (int r = 0; r < DBFGetRecordCount(out); ++r) {
        const auto& e = expected[r];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(std::string(DBFReadStringAttribute(out, r, DBFGetFieldIndex(out, "NAME"))), e.name);
        EXPECT_EQ(DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "IS")), e.is);
        EXPECT_EQ(DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "JZ")), 1);
        EXPECT_EQ(DBFReadIntegerAttribute(out, r, DBFGetFieldIndex(out, "MG")), e.mg);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "HMAX")), e.hmax);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "IDX")), e.idx);
        EXPECT_EQ(DBFReadDoubleAttribute(out, r, DBFGetFieldIndex(out, "IDX")),
                  CELLKEY::cellIndex(CELLKEY::keyWidths(1010, 1, 120), 0, e.is, 1, e.mg));
        SHPObject* o = SHPReadObject(set.shp, r);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->dfXMin, X0 + 100.0 * static_cast<double>(e.area));
        SHPDestroyObject(o);
    }
}

}  // namespace

namespace {

// The labelled points of the observation wells, drawn through the ArcView
// device with their computed head as Z and the measured one among their
// attribute texts, converted to a point shapefile: DIFF holds the computed
// minus the measured head (by hand: 97.25 - 96.5 = 0.75 and 61.125 - 62 =
// -0.875); a point whose first text is "<zu" carries it as TEXT and has
// no difference, and so has a point whose measured text is not a number.
// With three texts a point the measured head is the second; the first two
// go to ASCI1 and ASCI2, DIFF (N 8.3) follows them.
TEST_F(ShapeExport, TheObservationWellsCarryComputedMinusMeasured) {
    PLOTDEV::ARCSET.extendedNames = true;
    PLOTDEV::ARCSET.labelling = true;
    ASSERT_NO_FATAL_FAILURE(openDevice("wells.arc", {"Observation wells"}));
    int32_t status = -1;
    ASSERT_TRUE(TLV::selectPlotLayer("Observation wells"));
    const struct {
        const char* name;
        float z;
        std::vector<std::string> texts;
        const char* text;  // TEXT
        const char* asci1;
        bool difference;
        double diff;
    } wells[] = {{"GWM 1", 97.25f, {"upper aquifer", "96.5", "north"}, "", "upper aquifer", true, 0.75},
                 {"GWM 2", 61.125f, {"lower aquifer", "62.0", "wells"}, "", "lower aquifer", true, -0.875},
                 {"GWM 3", 80.0f, {"<zu", "inflow", "79.0"}, "<zu", "inflow", false, 0.0},
                 {"GWM 4", 75.5f, {"dry", "n.a.", "south"}, "", "dry", false, 0.0}};
    PLOTDEV::ArcObject& o = PLOTDEV::ARCDEV.object;
    for (size_t k = 0; k < std::size(wells); ++k) {
        o.value = wells[k].z;
        o.labelName = FIXEDTEXT::fit(wells[k].name, 16);
        o.labelX = X0 + 100.0 * static_cast<double>(k + 1);
        o.labelY = Y0 + 200.0;
        o.attributes = wells[k].texts;
        PLOTDEV::GRVPP(X0 + 100.0 * static_cast<double>(k + 1), Y0 + 200.0);
    }
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::ARCDEV.status, 0);
    PLOTDEV::ARCDEV.status = 0;
    status = -1;
    SHAPE::ARCSPOOL(file("wells.shp"), {}, {}, 0, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const std::string shp = shapefileOf("Observation wells");
    ASSERT_FALSE(shp.empty());
    SHPHandle points = SHPOpen(shp.c_str(), "rb");
    DBFHandle table = DBFOpen((shp.substr(0, shp.size() - 3) + "dbf").c_str(), "rb");
    ASSERT_NE(points, nullptr);
    ASSERT_NE(table, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(points, &count, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_POINT);
    ASSERT_EQ(count, 4);
    ASSERT_EQ(DBFGetRecordCount(table), 4);
    const int diff = DBFGetFieldIndex(table, "DIFF");
    ASSERT_GE(diff, 0);
    EXPECT_EQ(diff, DBFGetFieldIndex(table, "ASCI2") + 1);
    EXPECT_LT(DBFGetFieldIndex(table, "ASCI3"), 0);
    int width = 0, decimals = 0;
    EXPECT_EQ(DBFGetFieldInfo(table, diff, nullptr, &width, &decimals), FTDouble);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(decimals, 3);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(wells[r].name);
        EXPECT_EQ(std::string(DBFReadStringAttribute(table, r, DBFGetFieldIndex(table, "PNAME"))), wells[r].name);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(table, r, DBFGetFieldIndex(table, "Z")), wells[r].z);
        EXPECT_EQ(std::string(DBFReadStringAttribute(table, r, DBFGetFieldIndex(table, "TEXT"))), wells[r].text);
        EXPECT_EQ(std::string(DBFReadStringAttribute(table, r, DBFGetFieldIndex(table, "ASCI1"))), wells[r].asci1);
        if (wells[r].difference)
            EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(table, r, diff), wells[r].diff);
        else
            EXPECT_TRUE(DBFIsAttributeNULL(table, r, diff)) << DBFReadStringAttribute(table, r, diff);
        SHPObject* p = SHPReadObject(points, r);
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->padfX[0], X0 + 100.0 * (r + 1));
        EXPECT_DOUBLE_EQ(p->padfY[0], Y0 + 200.0);
        SHPDestroyObject(p);
    }
    SHPClose(points);
    DBFClose(table);
}

}  // namespace

namespace {

// A map of the layer "mgwl1" whose cell areas carry their model layer
// number in place of Z: with the work-area array "cpara" (one parameter
// text a model layer number) the areas get the parameter cell table, each
// row the values of its element as written by hand below, the cell code
// IDX from the element's cell; without the array the plain table with a
// blank Z.
TEST_F(ShapeExport, TheCellsOfAWaterTableMapTakeTheirParametersFromTheWorkArea) {
    KeyWidth width(2);
    PLOTDEV::ARCSET.extendedNames = true;
    ASSERT_NO_FATAL_FAILURE(openDevice("mgwl.arc", {"mgwl1"}));
    int32_t status = -1;
    TLV::GRASTP();
    int layer = -1;
    for (int k = 0; k < TLV::DRAW.plotLayers.count; ++k)
        if (FIXEDTEXT::trimRight(TLV::DRAW.plotLayers.names[static_cast<size_t>(k)]) == "mgwl1") layer = k;
    ASSERT_GE(layer, 0);
    // Two cells of one column and row, model layers 1 and 2 (columns 12 to
    // 23 of the header), each a square of five points.
    const std::string arc = file("mgwl_cells.arc");
    const auto textFile = [&] {
        std::string t;
        for (int mg = 1; mg <= 2; ++mg) {
            char h[128];
            std::snprintf(h, sizeof h, "%5d%5d%13d%5d%5d%5d %-32s%1s%-32s", 5, mg, mg, 3, 1, 1, "GWL: 1", "F",
                          "mgwl1");
            t += std::string(h) + "\r\n";
            const double x[] = {X0 + 400, X0 + 500, X0 + 500, X0 + 400, X0 + 400};
            const double y[] = {Y0 + 600, Y0 + 600, Y0 + 700, Y0 + 700, Y0 + 600};
            for (int p = 0; p < 5; ++p) {
                char l[64];
                std::snprintf(l, sizeof l, "%11.3f%12.3f", x[p], y[p]);
                t += std::string(l) + "\r\n";
            }
        }
        std::ofstream(arc, std::ios::binary) << t;
        auto& f = PLOTDEV::ARCDEV.layers[static_cast<size_t>(layer)];
        f.paths[PLOTDEV::kArcAreas - 1] = arc;
        f.inUse[PLOTDEV::kArcAreas - 1] = true;
        f.labelled[PLOTDEV::kArcAreas - 1] = false;
        f.objects[PLOTDEV::kArcAreas - 1] = 2;
        PLOTDEV::ARCDEV.status = 0;
    };
    const auto table = [&]() -> std::string {
        const std::string shp = shapefileOf("mgwl1");
        return shp.empty() ? shp : shp.substr(0, shp.size() - 3) + "dbf";
    };

    // Without "cpara": the plain table, Z blank.
    textFile();
    SHAPE::ARCSPOOL(file("mgwl.shp"), {}, {}, 0, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    {
        const std::string dbf = table();
        ASSERT_FALSE(dbf.empty());
        DBFHandle h = DBFOpen(dbf.c_str(), "rb");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(DBFGetRecordCount(h), 2);
        EXPECT_LT(DBFGetFieldIndex(h, "IDX"), 0);
        for (int r = 0; r < 2; ++r) EXPECT_TRUE(DBFIsAttributeNULL(h, r, DBFGetFieldIndex(h, "Z")));
        DBFClose(h);
    }

    // With "cpara": x, y (F11.3), code, column, row, layer, then zu, m1
    // (7 each), kf1, ke1 (3 each), gwr (4), bil1 to bil3, gwl, boden (4).
    int32_t index = 0;
    MEMDEF("cpara", MEMORYMOD::kCharacter, 81, 2, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    const struct {
        int mg;
        double zu, m1, kf1;
        int ke1;
        double gwr;
        const char *bil1, *bil2, *bil3, *gwl, *boden;
    } values[] = {{1, 92.5, 12.25, 2.5, -4, 0.3, "A", "B", "C", "1", "S"},
                  {2, 80.0, 8.5, 1.0, -3, 0.1, "D", "E", "F", "2", "T"}};
    std::string elements[2];
    for (int k = 0; k < 2; ++k) {
        const auto& v = values[k];
        char e[128];
        std::snprintf(e, sizeof e, "%11.3f%11.3f%2s%3d%3d%2d%7.2f%7.2f%3.1f%3d%4.1f%4s%4s%4s%4s%4s", 4500450.0,
                      5600650.0, " 0", 5, 7, v.mg, v.zu, v.m1, v.kf1, v.ke1, v.gwr, v.bil1, v.bil2, v.bil3, v.gwl,
                      v.boden);
        elements[k] = e;
        elements[k].resize(81, ' ');
    }
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(elements[k].size(), 81u);
        MEMWC1(index, elements[k], k + 1, k + 1, status);
        ASSERT_EQ(status, 0);
    }
    textFile();
    SHAPE::ARCSPOOL(file("mgwl.shp"), {}, {}, 0, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const std::string dbf = table();
    ASSERT_FALSE(dbf.empty());
    EXPECT_EQ(recordLength(dbf), 201);
    DBFHandle h = DBFOpen(dbf.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DBFGetRecordCount(h), 2);
    const struct {
        int mg;
        double zu, m1, kf1;
        int ke1;
        const char* bil1;
        const char* boden;
    } expected[] = {{1, 92.5, 12.25, 2.5, -4, "A", "S"}, {2, 80.0, 8.5, 1.0, -3, "D", "T"}};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const auto at = [&](const char* name) { return DBFGetFieldIndex(h, name); };
        EXPECT_TRUE(DBFIsAttributeNULL(h, r, at("Z")));
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, at("X")), 4500450.0);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, at("Y")), 5600650.0);
        EXPECT_EQ(DBFReadIntegerAttribute(h, r, at("IS")), 5);
        EXPECT_EQ(DBFReadIntegerAttribute(h, r, at("JZ")), 7);
        EXPECT_EQ(DBFReadIntegerAttribute(h, r, at("MG")), expected[r].mg);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, at("IDX")), 5 * 100000.0 + 7 * 100.0 + expected[r].mg);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, at("ZU")), expected[r].zu);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, at("M1")), expected[r].m1);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, at("KF1")), expected[r].kf1);
        EXPECT_EQ(DBFReadIntegerAttribute(h, r, at("KE1")), expected[r].ke1);
        EXPECT_EQ(std::string(DBFReadStringAttribute(h, r, at("BIL1"))), expected[r].bil1);
        EXPECT_EQ(std::string(DBFReadStringAttribute(h, r, at("BODEN"))), expected[r].boden);
    }
    DBFClose(h);
}

// The coordinates layer of a map's shapefiles, its lines read by GDAL
// piece by piece: along each side of the plan window and each grid line
// no piece lies over another, and each is drawn from end to end. The
// kilometre frame at 1:10000 (a line every 500 m over 2500 x 1800 m), the
// tick frame at 1:500 (x every 20 m, y every 10 m over 100 x 80 m) and the
// kilometre frame with the UTM labels of zone 33 (a map of Gauss-Krueger
// strip 5 over a grid-shift file written here, 2000 x 1500 m), whose
// labels stand among the layer's points. The sides of the window were
// drawn twice, as the page's frame and again as the grid lines on them.
TEST_F(ShapeExport, TheFrameAndEachGridLineStandOnceInTheCoordinatesLayer) {
    ASSERT_TRUE(onPath("ogrinfo"));
    struct Case {
        const char* name;
        double x0, y0, width, height;
        const char* scale;
        bool utm;
        double xStep, yStep;
    };
    const Case cases[] = {{"kilometres", X0, Y0, 2500.0, 1800.0, "10000", false, 500.0, 500.0},
                          {"ticks", X0, Y0, 100.0, 80.0, "500", false, 20.0, 10.0},
                          {"utm", 5450000.0, 5740000.0, 2000.0, 1500.0, "10000", true, 500.0, 500.0}};
    fs::create_directories(folder() / "database");
    NTV2FILE::write(folder() / "database" / "beta2007.gsb", {NTV2FILE::smoothGrid(9.0, 3600.0)});
    INSTALL.rootFolder = folder().string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLV::PLOT.mapFrameOn = c.utm;
        TLV::PLOT.mapFrameName = "utm33";
        TLV::PLOT.mapFrameCount = 7;
        const double x1 = c.x0 + c.width, y1 = c.y0 + c.height;
        build({frame(c.x0, x1, c.y0, y1),
               {0, 0, 0, 0, -1, kNone, "heads", {}, {}},
               {2, 1, 4, 1, 0, 97.5f, "", {c.x0 + 0.1 * c.width, c.x0 + 0.9 * c.width}, {c.y0 + 0.5 * c.height, c.y0 + 0.5 * c.height}}});
        ok();
        type(1115, c.scale);
        check(1127, true);
        ok();
        const std::string name = std::string(c.name) + ".shp";
        ASSERT_EQ(exportMap(TLV::kDeviceArcView, file(name)), 0) << ::testing::PrintToString(boxTexts());
        const std::string lines = shapefileOf("coordinates", 'l');
        ASSERT_FALSE(lines.empty()) << ::testing::PrintToString(folderEntries(folder()));
        const std::string out = lines + ".ogr.txt";
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", lines}, out), 0) << readText(out);
        const auto pieces = LINEPIECES::inWindow(LINEPIECES::axisPieces(readText(out), ""), c.x0, x1, c.y0, y1, 1e-3);
        for (const std::string& fault : LINEPIECES::gridFaults(pieces, c.x0, x1, c.y0, y1, c.xStep, c.yStep, 1e-3))
            ADD_FAILURE() << fault;
        if (c.utm) {
            // The first easting label of the top edge: the easting's seven
            // digits, a point of the layer with its text.
            ASSERT_TRUE(COMPOSE::MAPFRAME.utmReady);
            ASSERT_GE(COMPOSE::MAPFRAME.topCount, 1);
            const auto easting = static_cast<long long>(COMPOSE::MAPFRAME.topEasting[0]) % 10000000;
            char label[16];
            std::snprintf(label, sizeof label, "%07lld", easting);
            const std::string points = shapefileOf("coordinates", 'p');
            ASSERT_FALSE(points.empty());
            DBFHandle dbf = DBFOpen((points.substr(0, points.size() - 3) + "dbf").c_str(), "rb");
            ASSERT_NE(dbf, nullptr);
            bool found = false;
            for (int r = 0; r < DBFGetRecordCount(dbf); ++r)
                found = found || FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, r, DBFGetFieldIndex(dbf, "TEXT"))) == label;
            DBFClose(dbf);
            EXPECT_TRUE(found) << label;
        }
        for (const auto& e : fs::directory_iterator(folder()))
            if (e.is_regular_file() && e.path().stem().string().rfind(c.name, 0) == 0) fs::remove(e.path());
    }
    TLV::PLOT.mapFrameOn = false;
}

}  // namespace
