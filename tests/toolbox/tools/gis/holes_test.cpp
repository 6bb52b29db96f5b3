// Holes that stay holes: polygon shapefiles whose records have holes (a
// square of 100 m with a hole of 20 m; two squares whose rings come out of
// order and all run one way) imported, measured by Tlvarea and cut by
// Tlvclip against cut-outs that the area encloses, that cross a hole and
// that have a hole of their own. Every area and clipped area against GEOS
// (shapely); the results read back by the independent line file reader,
// each hole right after the area it lies in.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/geos_measure.h"
#include "tests/support/line_elements.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/tools/gis/clipwriters.h"
#include "toolbox/tools/gis/linetools.h"
#include "toolbox/tools/gis/shptolin.h"
#include "toolbox/tools/gis/tlvclip.h"

namespace {

namespace fs = std::filesystem;
using Pts = std::vector<double>;

struct Ring {
    Pts x, y;
};

// A square ring from (x0, y0) with the side, counter-clockwise, closed.
Ring square(double x0, double y0, double side) {
    return {{x0, x0 + side, x0 + side, x0, x0}, {y0, y0, y0 + side, y0 + side, y0}};
}
Ring reversed(Ring r) {
    std::reverse(r.x.begin(), r.x.end());
    std::reverse(r.y.begin(), r.y.end());
    return r;
}

class Holes : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        TLV::LINEFILES.binary = true;
    }
    void TearDown() override {
        GIS::resetClipWriters();
        GIS::resetClipState();
        GIS::resetLineTools();
        TLV::LINEFILES.binary = false;
        ToolProjectFixture::TearDown();
    }
    std::string iso(const std::string& name) const { return (folder_ / "isoline" / name).string(); }

    // A polygon shapefile of the records (each its rings in order) with
    // the fixed attribute fields, written by shapelib.
    void polygons(const fs::path& stem, const std::vector<std::vector<Ring>>& records) {
        SHPHandle shp = SHPCreate(stem.c_str(), SHPT_POLYGON);
        DBFHandle dbf = DBFCreate(stem.c_str());
        ASSERT_TRUE(shp != nullptr && dbf != nullptr);
        for (const char* f : {"icol", "ityp", "id", "iart"}) DBFAddField(dbf, f, FTInteger, 3, 0);
        DBFAddField(dbf, "text", FTString, 20, 0);
        DBFAddField(dbf, "layer", FTString, 20, 0);
        DBFAddField(dbf, "lz", FTString, 1, 0);
        for (size_t r = 0; r < records.size(); ++r) {
            std::vector<int> starts;
            Pts x, y;
            for (const Ring& ring : records[r]) {
                starts.push_back(static_cast<int>(x.size()));
                x.insert(x.end(), ring.x.begin(), ring.x.end());
                y.insert(y.end(), ring.y.begin(), ring.y.end());
            }
            SHPObject* o = SHPCreateObject(SHPT_POLYGON, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                           static_cast<int>(x.size()), x.data(), y.data(), nullptr, nullptr);
            SHPWriteObject(shp, -1, o);
            SHPDestroyObject(o);
            const int k = static_cast<int>(r);
            for (int f = 0; f < 4; ++f) DBFWriteIntegerAttribute(dbf, k, f, f == 0 ? 3 : f == 2 ? 1 : 0);
            DBFWriteStringAttribute(dbf, k, 4, ("field " + std::to_string(r + 1)).c_str());
            DBFWriteStringAttribute(dbf, k, 5, "fields");
            DBFWriteStringAttribute(dbf, k, 6, "F");
        }
        SHPClose(shp);
        DBFClose(dbf);
    }
    int32_t import(const fs::path& shp, const std::string& out) {
        std::string o = out;
        int32_t status = -1;
        SHPIMPORT::SHPTOLIN(shp.string(), o, status);
        return status;
    }
    int32_t clip(const std::string& cutout, const std::string& file) {
        std::string c = cutout, f = file;
        int32_t status = -1;
        GIS::TLVCLIP(c, f, status);
        return status;
    }
    // The areas of a file as the reader gives them: every area element with
    // the hole lines right after it. Every hole must follow an area (or its
    // holes) and lie in that area's box.
    struct Area {
        const LineElement* outer = nullptr;
        std::vector<const LineElement*> holes;
    };
    static std::vector<Area> areasOf(const LineFile& f) {
        std::vector<Area> areas;
        bool open = false;
        for (const LineElement& e : f.elements) {
            const bool hole = e.kind == 0 && FIXEDTEXT::trimRight(e.text) == "hole";
            if (hole) {
                EXPECT_TRUE(open) << "a hole after no area";
                if (!open) continue;
                const LineElement& a = *areas.back().outer;
                for (size_t k = 0; k < e.x.size(); ++k) {
                    EXPECT_GE(e.x[k], *std::min_element(a.x.begin(), a.x.end()) - 1e-6);
                    EXPECT_LE(e.x[k], *std::max_element(a.x.begin(), a.x.end()) + 1e-6);
                    EXPECT_GE(e.y[k], *std::min_element(a.y.begin(), a.y.end()) - 1e-6);
                    EXPECT_LE(e.y[k], *std::max_element(a.y.begin(), a.y.end()) + 1e-6);
                }
                areas.back().holes.push_back(&e);
                continue;
            }
            open = e.kind == 1 && e.np > 2;
            if (open) areas.push_back({&e, {}});
        }
        return areas;
    }
    static double netArea(const LineFile& f) {
        double a = 0;
        for (const Area& area : areasOf(f)) {
            a += ringArea(*area.outer);
            for (const LineElement* h : area.holes) a -= ringArea(*h);
        }
        return a;
    }
    // Tlvarea on the file with its table: the table's lines and the box.
    std::vector<std::string> tlvarea(const std::string& file, const std::string& table) {
        type(1052, table);
        ok();
        std::string f = file;
        int32_t status = -1;
        GIS::TLVAREA(f, bx_, by_, status);
        EXPECT_EQ(status, 0);
        std::ifstream in(folder_ / "result" / table, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static std::string column(const std::string& line, size_t from) {
        return line.size() > from ? FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(line.substr(from, 10))) : std::string();
    }
    // The two records: a square with its hole; two squares whose rings all
    // run counter-clockwise, the second square's hole first and the first
    // square's hole last.
    std::vector<std::vector<Ring>> records() const {
        return {{reversed(square(0, 0, 100)), square(20, 20, 20)},
                {square(440, 40, 20), square(200, 0, 100), square(400, 0, 100), square(220, 20, 20)}};
    }
    std::string fieldsWkt() const {
        std::vector<std::string> p;
        p.push_back(GeosMeasure::polygon(square(0, 0, 100).x, square(0, 0, 100).y, {square(20, 20, 20).x},
                                         {square(20, 20, 20).y}));
        p.push_back(GeosMeasure::polygon(square(200, 0, 100).x, square(200, 0, 100).y, {square(220, 20, 20).x},
                                         {square(220, 20, 20).y}));
        p.push_back(GeosMeasure::polygon(square(400, 0, 100).x, square(400, 0, 100).y, {square(440, 40, 20).x},
                                         {square(440, 40, 20).y}));
        return GeosMeasure::multipolygon(p);
    }
    std::vector<double> bx_ = std::vector<double>(200000), by_ = std::vector<double>(200000);
};

TEST_F(Holes, ImportedHolesAreHolesInTheAreas) {
    ASSERT_TRUE(GeosMeasure::available(folder_)) << "python3-shapely is needed";
    polygons(folder_ / "fields", records());
    ASSERT_EQ(import(folder_ / "fields.shp", iso("fields.lin")), 0);
    const LineFile f = readLineFile(iso("fields.lin"));
    // Each area with the one hole that lies in it, right after it.
    const auto areas = areasOf(f);
    ASSERT_EQ(areas.size(), 3u);
    const double holeX[3] = {20, 220, 440};
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(areas[k].holes.size(), 1u) << k;
        EXPECT_EQ(*std::min_element(areas[k].holes[0]->x.begin(), areas[k].holes[0]->x.end()), holeX[k]);
        EXPECT_EQ(areas[k].outer->kind, 1);
    }
    GeosMeasure geos;
    geos.add("fields", "area", fieldsWkt());
    std::string error;
    ASSERT_TRUE(geos.run(folder_, error)) << error;
    EXPECT_NEAR(netArea(f), geos["fields"], 1e-9);
    EXPECT_DOUBLE_EQ(geos["fields"], 3 * 9600.0);
    // Tlvarea: three areas of 9,600 m2, the frame and the hole lines no
    // lines.
    const auto table = tlvarea(iso("fields.lin"), "fields.txt");
    ASSERT_EQ(table.size(), 5u);  // header, three areas, sum
    for (size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(column(table[k], 70), "9600") << table[k];
        EXPECT_EQ(column(table[k], 60), "") << table[k];
    }
    EXPECT_EQ(column(table[4], 70), "28800");
    EXPECT_EQ(column(table[4], 60), "0");
    EXPECT_TRUE(boxShown("There are 3 partial areas of 2.88000E+04 m2")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("The lines have 0 a total length of 0.00000E+00 m"));
}

TEST_F(Holes, ClippedAreasKeepTheirHolesAsGeosCutsThem) {
    ASSERT_TRUE(GeosMeasure::available(folder_)) << "python3-shapely is needed";
    polygons(folder_ / "fields", records());
    ASSERT_EQ(import(folder_ / "fields.shp", iso("fields.lin")), 0);
    struct Cutout {
        const char* name;
        std::vector<El> elements;  // the cut-out file
        std::string wkt;
    };
    const Ring inner = square(10, 10, 80);        // enclosed by field 1, around its hole
    const Ring across = {{30, 250, 250, 30, 30}, {30, 30, 35, 35, 30}};  // through two holes
    const Ring wide = square(-50, -50, 600), wideHole = square(210, 10, 80);  // with a hole of its own
    const std::vector<Cutout> cutouts = {
        {"enclosed", {El{1, inner.x, inner.y, "cut"}}, GeosMeasure::polygon(inner.x, inner.y)},
        {"across", {El{1, across.x, across.y, "cut"}}, GeosMeasure::polygon(across.x, across.y)},
        {"holed",
         {El{1, wide.x, wide.y, "cut"}, El{0, wideHole.x, wideHole.y, "hole"}},
         GeosMeasure::polygon(wide.x, wide.y, {wideHole.x}, {wideHole.y})},
    };
    GeosMeasure geos;
    for (const Cutout& c : cutouts) {
        geos.add(std::string(c.name) + "_in", "and_area", fieldsWkt(), c.wkt);
        geos.add(std::string(c.name) + "_out", "minus_area", fieldsWkt(), c.wkt);
    }
    std::string error;
    ASSERT_TRUE(geos.run(folder_, error)) << error;
    // The case in small: the area around the cut-out keeps the hole
    // inside it, 6,400 - 400 m2.
    EXPECT_DOUBLE_EQ(geos["enclosed_in"], 6000.0);
    for (const Cutout& c : cutouts) {
        SCOPED_TRACE(c.name);
        const std::string cut = iso(std::string(c.name) + ".clp"), file = iso(std::string(c.name) + ".lin");
        writeLineElements(cut, c.elements);
        fs::copy_file(iso("fields.lin"), file, fs::copy_options::overwrite_existing);
        ASSERT_EQ(clip(cut, file), 0) << ::testing::PrintToString(boxTexts());
        const LineFile in = readLineFile(iso(std::string(c.name) + "i.lin"));
        const LineFile out = readLineFile(iso(std::string(c.name) + "a.lin"));
        EXPECT_NEAR(netArea(in), geos[std::string(c.name) + "_in"], 1e-3);
        EXPECT_NEAR(netArea(out), geos[std::string(c.name) + "_out"], 1e-3);
        // Tlvarea measures the same: the holes left out.
        const auto table = tlvarea(iso(std::string(c.name) + "i.lin"), std::string(c.name) + ".txt");
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(column(table.back(), 70), std::to_string(static_cast<long>(std::trunc(geos[std::string(c.name) + "_in"] + 0.5))));
        EXPECT_EQ(column(table.back(), 60), "0");  // no hole became a line
    }
}

// A cut-out of two areas: the inside result joins the parts of both passes
// and holds the drawing's frame once; the line tools take every frame for
// the frame, so that Tlvarea measures the contours alone and Tlvdicht
// leaves each frame its five points.
TEST_F(Holes, EveryFrameIsAFrame) {
    ASSERT_TRUE(GeosMeasure::available(folder_)) << "python3-shapely is needed";
    El frame{0, {0, 1000, 1000, 0, 0}, {0, 0, 1000, 1000, 0}, "i"};
    frame.value = -1.0e38f;
    frame.colour = 0;
    const El contour1{0, {0, 1000}, {300, 300}, "10"}, contour2{0, {0, 1000}, {700, 700}, "20"};
    writeLineElements(iso("heads.lin"), {frame, contour1, contour2});
    const Ring a = square(100, 100, 300), b = square(600, 600, 300);
    writeLineElements(iso("two.clp"), {El{1, a.x, a.y, "a"}, El{1, b.x, b.y, "b"}});
    ASSERT_EQ(clip(iso("two.clp"), iso("heads.lin")), 0);
    const LineFile in = readLineFile(iso("headsi.lin"));
    size_t frames = 0;
    double length = 0;
    for (const LineElement& e : in.elements) {
        if (e.np == 5 && e.value < -1e37f && e.kind == 0) {
            ++frames;
            continue;
        }
        if (e.kind == 0) length += lineLength(e);
    }
    EXPECT_EQ(frames, 1u);
    EXPECT_EQ(in.elements.front().np, 5);
    GeosMeasure geos;
    const std::string both = GeosMeasure::multipolygon({GeosMeasure::polygon(a.x, a.y), GeosMeasure::polygon(b.x, b.y)});
    geos.add("c1", "and_length", GeosMeasure::line(contour1.x, contour1.y), both);
    geos.add("c2", "and_length", GeosMeasure::line(contour2.x, contour2.y), both);
    std::string error;
    ASSERT_TRUE(geos.run(folder_, error)) << error;
    const double contours = geos["c1"] + geos["c2"];
    EXPECT_DOUBLE_EQ(contours, 600.0);
    EXPECT_NEAR(length, contours, 1e-6);
    // A file that joins two drawings, each with its frame (as an inside
    // result of an earlier run did): Tlvarea counts neither frame.
    El frame2 = frame;
    frame2.x = {0, 500, 500, 0, 0};
    writeLineElements(iso("joined.lin"), {frame, contour1, frame2, contour2});
    const auto table = tlvarea(iso("joined.lin"), "joined.txt");
    ASSERT_EQ(table.size(), 4u);  // header, two lines, sum
    EXPECT_EQ(column(table.back(), 60), "2000");
    EXPECT_TRUE(boxShown("The lines have 2 a total length of 2.00000E+03 m"));
    // Tlvdicht: the lines get their points every 10 m, both frames stay.
    std::string file = iso("joined.lin");
    type(1002, "10");
    ok();
    int32_t status = -1;
    std::vector<double> ix(32767), iy(32767);
    GIS::TLVDICHT(file, ix, iy, bx_, by_, status);
    ASSERT_EQ(status, 0);
    const LineFile dense = readLineFile(iso("joined.bll"));
    std::vector<int32_t> counts;
    for (const LineElement& e : dense.elements)
        if (e.np > 0) counts.push_back(e.np);
    // 1000 m in trunc(1000 / 10 + 1) = 101 parts: 102 points.
    EXPECT_EQ(counts, (std::vector<int32_t>{5, 102, 5, 102}));
}

}  // namespace
