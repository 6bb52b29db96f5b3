// The shapefile import on shapefiles written by shapelib and by GDAL's
// ogr2ogr: every part its own element with its vertices and attributes as
// written (read back by the independent line file reader), holes kept as
// holes, null shapes skipped and counted, Z shapes, the classification
// file, the caps of a record and the files that are refused; a list file
// with its frame list.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "toolbox/base/tlv_caterror.h"
#include "toolbox/dialog/getdraw.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "toolbox/tools/gis/shptolin.h"
#include "tests/support/counted_warning.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using SHPIMPORT::SHPTOLIN;

struct Record {
    std::vector<std::vector<std::pair<double, double>>> parts;  // none: a null shape
    int icol = 0, ityp = 0, id = 0;
    std::string text, layer, lz;
    double z = 0;
    bool blankZ = false;
};

// A shapefile with the fixed attribute fields, written by shapelib.
void writeShapefile(const fs::path& stem, int type, const std::vector<Record>& records, bool fixedFields = true,
                    const char* extraField = nullptr, const std::vector<std::string>& extra = {}) {
    SHPHandle shp = SHPCreate(stem.c_str(), type);
    DBFHandle dbf = DBFCreate(stem.c_str());
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(dbf, nullptr);
    if (fixedFields) {
        DBFAddField(dbf, "icol", FTInteger, 3, 0);
        DBFAddField(dbf, "ityp", FTInteger, 3, 0);
        DBFAddField(dbf, "id", FTInteger, 3, 0);
        DBFAddField(dbf, "iart", FTInteger, 3, 0);
        DBFAddField(dbf, "text", FTString, 20, 0);
        DBFAddField(dbf, "layer", FTString, 20, 0);
        DBFAddField(dbf, "lz", FTString, 1, 0);
        DBFAddField(dbf, "z", FTDouble, 10, 3);
    } else {
        DBFAddField(dbf, "name", FTString, 10, 0);
    }
    if (extraField != nullptr) DBFAddField(dbf, extraField, FTString, 12, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        SHPObject* o = nullptr;
        if (r.parts.empty()) {
            o = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
        } else {
            std::vector<int> starts;
            std::vector<double> x, y, z;
            for (const auto& p : r.parts) {
                starts.push_back(static_cast<int>(x.size()));
                for (const auto& [px, py] : p) {
                    x.push_back(px);
                    y.push_back(py);
                    z.push_back(7.5);
                }
            }
            o = SHPCreateObject(type, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                static_cast<int>(x.size()), x.data(), y.data(), z.data(), nullptr);
        }
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        const int k = static_cast<int>(i);
        if (fixedFields) {
            DBFWriteIntegerAttribute(dbf, k, 0, r.icol);
            DBFWriteIntegerAttribute(dbf, k, 1, r.ityp);
            DBFWriteIntegerAttribute(dbf, k, 2, r.id);
            DBFWriteIntegerAttribute(dbf, k, 3, 0);
            DBFWriteStringAttribute(dbf, k, 4, r.text.c_str());
            DBFWriteStringAttribute(dbf, k, 5, r.layer.c_str());
            DBFWriteStringAttribute(dbf, k, 6, r.lz.c_str());
            if (r.blankZ) {
                DBFWriteNULLAttribute(dbf, k, 7);
            } else {
                DBFWriteDoubleAttribute(dbf, k, 7, r.z);
            }
        } else {
            DBFWriteStringAttribute(dbf, k, 0, r.text.c_str());
        }
        if (extraField != nullptr) DBFWriteStringAttribute(dbf, k, fixedFields ? 8 : 1, extra[i].c_str());
    }
    SHPClose(shp);
    DBFClose(dbf);
}

Record of(std::vector<std::vector<std::pair<double, double>>> parts) {
    Record r;
    r.parts = std::move(parts);
    return r;
}

class ShapeImport : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
    }
    int32_t import(const fs::path& shp, const fs::path& out) {
        std::string o = out.string();
        int32_t status = -1;
        SHPTOLIN(shp.string(), o, status);
        return status;
    }
    static std::vector<double> xs(const std::vector<std::pair<double, double>>& p) {
        std::vector<double> v;
        for (const auto& q : p) v.push_back(q.first);
        return v;
    }
    static std::vector<double> ys(const std::vector<std::pair<double, double>>& p) {
        std::vector<double> v;
        for (const auto& q : p) v.push_back(q.second);
        return v;
    }
};

TEST_F(ShapeImport, EveryPartOfAPolylineIsItsOwnLine) {
    const std::vector<std::pair<double, double>> a = {{4500000.125, 5700000.5}, {4500100.25, 5700050.75}},
                                                 b = {{4500200, 5700000}, {4500300, 5700100}, {4500400, 5700000}},
                                                 c = {{0, 0}, {10, 0}};
    Record r1{{a, b}, 4, 1, 3, "Brook", "water", "", 12.5, false};
    Record nul;
    Record r3{{c}, 6, 2, 2, "Ditch", "water", "T", 3.0, false};
    Record r4{{a}, 7, 1, 1, "", "roads", "", 0, true};
    writeShapefile(folder_ / "lines", SHPT_ARC, {r1, nul, r3, r4});
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        TLV::LINEFILES.binary = binary;
        const fs::path out = folder_ / "lines.lin";
        ASSERT_EQ(import(folder_ / "lines.shp", out), 0);
        TLV::LINEFILES.binary = false;
        EXPECT_TRUE(boxSays("lines.lin saved (1 null shapes skipped)")) << ::testing::PrintToString(boxTexts());
        const LineFile f = readLineFile(out.string());
        EXPECT_EQ(f.binary, binary);
        ASSERT_EQ(f.elements.size(), 7u);
        // The frame around the header's box.
        EXPECT_EQ(f.elements[0].x, (std::vector<double>{0, 4500400, 4500400, 0, 0}));
        EXPECT_EQ(f.elements[0].y, (std::vector<double>{0, 0, 5700100, 5700100, 0}));
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "i");
        EXPECT_EQ(f.elements[1].kind, -1);
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[1].text), "water");
        // Record 1: two lines with its attributes.
        for (int k : {2, 3}) {
            const auto& e = f.elements[static_cast<size_t>(k)];
            EXPECT_EQ(e.kind, 0);
            EXPECT_EQ(e.colour, 4);
            EXPECT_EQ(e.style, 1);
            EXPECT_EQ(e.pen, 3);
            EXPECT_FLOAT_EQ(e.value, 12.5f);
            EXPECT_EQ(FIXEDTEXT::trimRight(e.text), "Brook");
        }
        EXPECT_EQ(f.elements[2].x, xs(a));
        EXPECT_EQ(f.elements[2].y, ys(a));
        EXPECT_EQ(f.elements[3].x, xs(b));
        EXPECT_EQ(f.elements[3].y, ys(b));
        // Record 3 after the null shape: lz "T" gives no value; the origin
        // vertex is kept.
        EXPECT_EQ(f.elements[4].x, xs(c));
        EXPECT_EQ(f.elements[4].colour, 6);
        EXPECT_FLOAT_EQ(f.elements[4].value, -1e38f);
        // Record 4 on a layer of its own, blank z.
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[5].text), "roads");
        EXPECT_EQ(f.elements[6].colour, 7);
        EXPECT_FLOAT_EQ(f.elements[6].value, -1e38f);
    }
}

TEST_F(ShapeImport, PolygonsWithHolesFromOgr2ogr) {
    if (!onPath("ogr2ogr")) GTEST_SKIP() << "GDAL's ogr2ogr is needed";
    // A polygon with a hole and a Z polygon, with the fixed fields.
    const fs::path json = folder_ / "areas.geojson";
    std::ofstream(json) << R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"icol":3,"ityp":2,"id":30,"iart":0,"text":"Lake","layer":"lakes","lz":"F","z":101.25},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[0,100],[100,100],[100,0],[0,0]],[[20,20],[40,20],[40,40],[20,40],[20,20]]]}},
{"type":"Feature","properties":{"icol":5,"ityp":1,"id":31,"iart":0,"text":"Pond","layer":"lakes","lz":"F","z":99.5},
 "geometry":{"type":"MultiPolygon","coordinates":[[[[200,0],[200,50],[250,50],[250,0],[200,0]]],[[[300,0],[300,50],[350,50],[350,0],[300,0]]]]}}
]})";
    ASSERT_EQ(runCaptured({"ogr2ogr", "-f", "ESRI Shapefile", (folder_ / "areas.shp").string(), json.string()},
                          (folder_ / "ogr.log").string()),
              0)
        << readText((folder_ / "ogr.log").string());
    ASSERT_EQ(runCaptured({"ogr2ogr", "-f", "ESRI Shapefile", "-dim", "XYZ", (folder_ / "areasz.shp").string(),
                           json.string()},
                          (folder_ / "ogr.log").string()),
              0);
    for (const char* stem : {"areas", "areasz"}) {
        SCOPED_TRACE(stem);
        const fs::path out = folder_ / (std::string(stem) + ".lin");
        ASSERT_EQ(import(folder_ / (std::string(stem) + ".shp"), out), 0);
        const LineFile f = readLineFile(out.string());
        ASSERT_EQ(f.elements.size(), 6u);
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[1].text), "lakes");
        const auto& outer = f.elements[2];
        EXPECT_EQ(outer.kind, 1);
        EXPECT_EQ(outer.colour, 3);
        EXPECT_EQ(outer.style, 2);
        EXPECT_FLOAT_EQ(outer.value, 101.25f);
        ASSERT_EQ(outer.np, 5);
        EXPECT_EQ(FIXEDTEXT::trimRight(outer.text), "Lake");
        // The hole: a closed line, marked, its corners as written.
        const auto& hole = f.elements[3];
        EXPECT_EQ(hole.kind, 0);
        EXPECT_EQ(FIXEDTEXT::trimRight(hole.text), "hole");
        ASSERT_EQ(hole.np, 5);
        std::vector<double> hx = hole.x, hy = hole.y;
        std::sort(hx.begin(), hx.end());
        std::sort(hy.begin(), hy.end());
        EXPECT_EQ(hx, (std::vector<double>{20, 20, 20, 40, 40}));
        EXPECT_EQ(hy, (std::vector<double>{20, 20, 20, 40, 40}));
        // The multipolygon: two areas, neither a hole.
        EXPECT_EQ(f.elements[4].kind, 1);
        EXPECT_EQ(f.elements[5].kind, 1);
        EXPECT_EQ(f.elements[5].colour, 5);
        EXPECT_DOUBLE_EQ(*std::min_element(f.elements[5].x.begin(), f.elements[5].x.end()), 300.0);
    }
}

TEST_F(ShapeImport, ClassificationFile) {
    const std::vector<std::pair<double, double>> a = {{1, 1}, {2, 2}};
    Record r1 = of({a}), r2 = of({a}), r3 = of({a});
    r1.text = "river";
    r2.text = "ditch";
    r3.text = "river";
    writeShapefile(folder_ / "water", SHPT_ARC, {r1, r2, r3}, false, "label", {"Elbe", "Graben", "Saale"});
    // No classification file yet: the field chosen, the file written with
    // one row per distinct value.
    type(1081, "name");
    ok();
    ASSERT_EQ(import(folder_ / "water.shp", folder_ / "water.lin"), 0);
    const std::string acl = readText((folder_ / "water.acl").string());
    EXPECT_EQ(acl,
              "Feld name      : Klassifizierungsfeld\r\nFeld ??????????: z-Wert\r\nFeld ??????????: Text\r\n"
              "Feld ??????????: Layer\r\n+------------------+------+------+------+------+\r\n"
              "| name             | icol | ityp | iart |  id  |\r\n"
              "+------------------+------+------+------+------+\r\n"
              "| river            |      |      |  0   |      |\r\n"
              "| ditch            |      |      |  0   |      |\r\n"
              "+------------------+------+------+------+------+\r\n");
    EXPECT_TRUE(boxShown("water.acl saved, continue?"));
    // The user's filled-in file, used when asked.
    std::ofstream(folder_ / "water.acl", std::ios::binary)
        << "Feld name      : Klassifizierungsfeld\r\nFeld ??????????: z-Wert\r\nFeld label     : Text\r\n"
           "Feld name      : Layer\r\n+------------------+------+------+------+------+\r\n"
           "| name             | icol | ityp | iart |  id  |\r\n"
           "+------------------+------+------+------+------+\r\n"
           "| river            |   5  |   1  |   0  |   4  |\r\n"
           "| ditch            |  12  |   2  |   0  |   2  |\r\n"
           "+------------------+------+------+------+------+\r\n";
    screen().answer(true);
    ASSERT_EQ(import(folder_ / "water.shp", folder_ / "water.lin"), 0);
    const LineFile f = readLineFile((folder_ / "water.lin").string());
    // Frame; layer river, Elbe; layer ditch, Graben; layer river, Saale.
    ASSERT_EQ(f.elements.size(), 7u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[1].text), "river");
    EXPECT_EQ(f.elements[2].colour, 5);
    EXPECT_EQ(f.elements[2].pen, 4);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[2].text), "Elbe");
    EXPECT_EQ(f.elements[4].colour, 12);
    EXPECT_EQ(f.elements[4].style, 2);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[6].text), "Saale");
    // A row out of range: the line on the console and message 20.
    std::string bad = readText((folder_ / "water.acl").string());
    bad.replace(bad.find("|   5  |"), 8, "| 100  |");
    std::ofstream(folder_ / "water.acl", std::ios::binary) << bad;
    screen().answer(true);
    EXPECT_EQ(import(folder_ / "water.shp", folder_ / "water2.lin"), 1);
    EXPECT_TRUE(boxShown("I/O-error during read"));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"shptolin", "shptolin"}));  // names of 8 characters
    EXPECT_FALSE(fs::exists(folder_ / "water2.lin"));
}

TEST_F(ShapeImport, CapsAndRefusedFiles) {
    // 20,000 parts pass, 20,001 do not; 32,767 points pass, 32,768 do not.
    auto parts = [](int n) {
        Record r;
        for (int k = 0; k < n; ++k) r.parts.push_back({{double(k), 0.0}});
        return r;
    };
    auto points = [](int n) {
        Record r;
        r.parts.emplace_back();
        for (int k = 0; k < n; ++k) r.parts[0].emplace_back(double(k), double(k % 7));
        return r;
    };
    struct Case {
        const char* stem;
        Record record;
        int32_t status;
        const char* message;
    };
    const Case cases[] = {
        {"parts_ok", parts(20000), 0, "saved"},
        {"parts_over", parts(20001), 1, "more than 20,000 part"},
        {"points_ok", points(32767), 0, "saved"},
        // A longer line is taken in pieces (see ALineOfAHundredThousandVertices).
        {"points_over", points(32768), 0, "saved"},
        // Coordinates no map can hold: refused with the record (the header's
        // box, record 0, holds them too), never taken into a frame.
        {"point_nan", of({{{4500000, 5700000}, {std::nan(""), 5700010}}}), 1,
         "A coordinate of record 0 (0: the header) is no number"},
        {"point_1e308", of({{{4500000, 5700000}, {4500010, 1.0e308}}}), 1,
         "A coordinate of record 0 (0: the header) is no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        writeShapefile(folder_ / c.stem, SHPT_ARC, {c.record});
        const fs::path out = folder_ / (std::string(c.stem) + ".lin");
        EXPECT_EQ(import(folder_ / (std::string(c.stem) + ".shp"), out), c.status);
        EXPECT_TRUE(boxShown(c.message)) << (boxTexts().empty() ? std::string() : boxTexts().back());
        EXPECT_EQ(fs::exists(out), c.status == 0);
    }
    // A point shapefile, a file that is no shapefile, a missing one, one
    // cut short (its index names records beyond its end).
    Record p = of({{{5, 5}}});
    writeShapefile(folder_ / "short", SHPT_ARC, {points(500)});
    fs::resize_file(folder_ / "short.shp", fs::file_size(folder_ / "short.shp") / 2);
    writeShapefile(folder_ / "points", SHPT_POINT, {p});
    std::ofstream(folder_ / "fake.shp") << std::string(200, 'x');
    std::ofstream(folder_ / "fake.shx") << std::string(200, 'x');
    const std::pair<const char*, const char*> refused[] = {
        {"points.shp", "The shapefile holds points (shape type 1); the import"},
        {"fake.shp", "Dataset is not a shape file"},
        {"gone.shp", "The file does not exist:"},
        {"short.shp", "I/O-error during read"},
    };
    for (const auto& [file, message] : refused) {
        SCOPED_TRACE(file);
        EXPECT_EQ(import(folder_ / file, folder_ / "refused.lin"), 1);
        EXPECT_TRUE(boxShown(message));
        EXPECT_FALSE(fs::exists(folder_ / "refused.lin"));
    }
}

// A digitised river of 100,000 vertices: four lines of 32,767, 32,767,
// 32,767 and 1,702 points (100,000 + 3 joints), each beginning at the
// last point of the one before, their points those of the record in order.
// An area ring of 40,000 points cannot be cut: refused with its record,
// its size, the limit and the file.
TEST_F(ShapeImport, ALineOfAHundredThousandVertices) {
    Record river;
    river.parts.emplace_back();
    for (int k = 0; k < 100000; ++k) river.parts[0].emplace_back(4500000.0 + 0.5 * k, 5700000.0 + (k % 13) * 0.25);
    river.text = "Spree";
    writeShapefile(folder_ / "river", SHPT_ARC, {river});
    ASSERT_EQ(import(folder_ / "river.shp", folder_ / "river.lin"), 0);
    const LineFile f = readLineFile((folder_ / "river.lin").string());
    std::vector<int32_t> sizes;
    std::vector<std::pair<double, double>> joined;
    for (size_t e = 1; e < f.elements.size(); ++e) {
        const LineElement& l = f.elements[e];
        if (l.np <= 0) continue;
        sizes.push_back(l.np);
        EXPECT_EQ(FIXEDTEXT::trimRight(l.text), "Spree");
        if (!joined.empty()) {
            EXPECT_EQ(joined.back().first, l.x[0]);
            EXPECT_EQ(joined.back().second, l.y[0]);
        }
        for (size_t k = joined.empty() ? 0 : 1; k < l.x.size(); ++k) joined.emplace_back(l.x[k], l.y[k]);
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{32767, 32767, 32767, 1702}));
    ASSERT_EQ(joined.size(), 100000u);
    for (size_t k = 0; k < joined.size(); k += 997) {
        EXPECT_DOUBLE_EQ(joined[k].first, river.parts[0][k].first);
        EXPECT_DOUBLE_EQ(joined[k].second, river.parts[0][k].second);
    }
    EXPECT_EQ(joined.back(), river.parts[0].back());

    Record lake;
    lake.parts.emplace_back();
    for (int k = 0; k < 40000; ++k) {
        const double t = 2.0 * M_PI * k / 40000.0;
        lake.parts[0].emplace_back(4500000.0 + 1000.0 * std::cos(t), 5700000.0 - 1000.0 * std::sin(t));
    }
    lake.parts[0].push_back(lake.parts[0].front());
    writeShapefile(folder_ / "lake", SHPT_POLYGON, {lake});
    TLV::CATCLS();
    EXPECT_EQ(import(folder_ / "lake.shp", folder_ / "lake.lin"), 1);
    EXPECT_TRUE(boxShown("Record 1 holds a ring of 40001 points")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("at most 32767 points")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown((folder_ / "lake.shp").string()));
    EXPECT_FALSE(fs::exists(folder_ / "lake.lin"));
}

// An empty shapefile (no records, as GDAL and QGIS write one) gives its
// frame alone and does not stop the list it stands in; a table shorter
// than its shapefile is refused with both counts.
TEST_F(ShapeImport, EmptyShapefilesAndShortTables) {
    writeShapefile(folder_ / "empty", SHPT_ARC, {});
    Record r = of({{{10, 20}, {30, 40}}});
    r.layer = "a";
    writeShapefile(folder_ / "one", SHPT_ARC, {r});
    std::ofstream(folder_ / "set.ins") << (folder_ / "empty.shp").string() << " x Leer\r\n"
                                       << (folder_ / "one.shp").string() << " x Oder\r\n";
    type(1052, "set.liv");
    ok();
    std::string out(256, ' ');
    int32_t status = -1;
    SHPTOLIN((folder_ / "set.ins").string(), out, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const LineFile empty = readLineFile((folder_ / "empty.lin").string());
    ASSERT_EQ(empty.elements.size(), 1u);
    EXPECT_EQ(empty.elements[0].np, 5);
    const LineFile one = readLineFile((folder_ / "one.lin").string());
    EXPECT_EQ(one.elements.size(), 3u);
    // The frame list frames the one file with shapes.
    const std::string liv = readText((folder_ / "set.liv").string());
    EXPECT_EQ(liv.substr(0, liv.find(">")), std::string(" 5 1 -1.e+38 0 0 0 i\r\n") +
                                                 "     10.000      20.000\r\n     30.000      20.000\r\n" +
                                                 "     30.000      40.000\r\n     10.000      40.000\r\n" +
                                                 "     10.000      20.000\r\n");

    // Two shapes over a table of one record.
    writeShapefile(folder_ / "two", SHPT_ARC, {r, r});
    const fs::path shortTable = folder_ / "shorttable";
    writeShapefile(shortTable, SHPT_ARC, {r});
    fs::copy_file(folder_ / "shorttable.dbf", folder_ / "two.dbf", fs::copy_options::overwrite_existing);
    TLV::CATCLS();
    EXPECT_EQ(import(folder_ / "two.shp", folder_ / "two.lin"), 1);
    EXPECT_TRUE(boxShown("The table has 1 record, the shapefile 2 shapes")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown((folder_ / "two.dbf").string()));
    EXPECT_FALSE(fs::exists(folder_ / "two.lin"));
}

// The import's counts say one thing in the singular, in both languages:
// the letters of a UTF-8 table that Windows-1252 has not (0: no warning,
// 1 "1 character ... has", 2 "2 characters ... have"; the two-byte L with
// stroke, n times in the one text) and a table shorter than its shapefile
// (1 record under 2 shapes, 2 records under 3).
TEST_F(ShapeImport, CountsOfOneAreSaidInTheSingular) {
    const auto unheld = countedwarning::cases("Warning: 1 character of the table's texts has no place in the",
                                              "Warning: 2 characters of the table's texts have no place",
                                              "Warning: 1 Zeichen der Texte der Tabelle hat keinen Platz in der",
                                              "Warning: 2 Zeichen der Texte der Tabelle haben keinen Platz");
    for (const countedwarning::Case& c : unheld) {
        SCOPED_TRACE(std::to_string(c.language) + ": " + std::to_string(c.count));
        INSTALL.language = c.language;
        Record r = of({{{10, 20}, {30, 40}}});
        r.layer = "a";
        r.text = "aba";
        for (int32_t k = 0; k < c.count; ++k) r.text += "\xc5\x81";
        const fs::path stem = folder_ / ("unheld" + std::to_string(c.language) + std::to_string(c.count));
        writeShapefile(stem, SHPT_ARC, {r});
        std::ofstream(stem.string() + ".cpg") << "UTF-8";
        const size_t before = boxTexts().size();
        ASSERT_EQ(import(stem.string() + ".shp", stem.string() + ".lin"), 0) << ::testing::PrintToString(boxTexts());
        countedwarning::expectSaid(boxTexts(), before, c);
    }
    const countedwarning::Case records[] = {
        {1, 1, "Error: The table has 1 record, the shapefile 2 shapes: each"},
        {1, 2, "Error: The table has 2 records, the shapefile 3"},
        {2, 1, "Error: Die Tabelle hat 1 Datensatz, die Shape-Datei 2"},
        {2, 2, "Error: Die Tabelle hat 2 Datens"},
    };
    for (const countedwarning::Case& c : records) {
        SCOPED_TRACE(std::to_string(c.language) + ": " + std::to_string(c.count) + " records");
        INSTALL.language = c.language;
        Record r = of({{{10, 20}, {30, 40}}});
        r.layer = "a";
        const std::string n = std::to_string(c.language) + std::to_string(c.count);
        writeShapefile(folder_ / ("table" + n), SHPT_ARC, std::vector<Record>(static_cast<size_t>(c.count), r));
        writeShapefile(folder_ / ("shapes" + n), SHPT_ARC, std::vector<Record>(static_cast<size_t>(c.count) + 1, r));
        fs::copy_file(folder_ / ("table" + n + ".dbf"), folder_ / ("shapes" + n + ".dbf"),
                      fs::copy_options::overwrite_existing);
        TLV::CATCLS();
        EXPECT_EQ(import(folder_ / ("shapes" + n + ".shp"), folder_ / ("shapes" + n + ".lin")), 1);
        EXPECT_TRUE(boxShown(c.said)) << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(fs::exists(folder_ / ("shapes" + n + ".lin")));
    }
    INSTALL.language = 1;
}

// A list of which no line gives a shapefile with its element's name (a
// line of the shapefile alone, a line of other words, an empty list) is
// refused naming the list: nothing is converted, nothing said saved, and no
// frame list is asked for.
TEST_F(ShapeImport, AListThatNamesNoShapefileIsRefused) {
    Record r = of({{{10, 20}, {30, 40}}});
    writeShapefile(folder_ / "one", SHPT_ARC, {r});
    for (const std::string& text : {(folder_ / "one.shp").string() + "\r\n", std::string("rivers of the east\r\n"),
                                    std::string()}) {
        SCOPED_TRACE(text);
        TLV::CATCLS();
        std::ofstream(folder_ / "set.ins", std::ios::binary | std::ios::trunc) << text;
        std::string out(256, ' ');
        int32_t status = 0;
        SHPTOLIN((folder_ / "set.ins").string(), out, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("The list names no shapefile")) << ::testing::PrintToString(boxTexts());
        for (const std::string& t : boxTexts()) EXPECT_EQ(t.find("saved"), std::string::npos) << t;
        EXPECT_FALSE(fs::exists(folder_ / "one.lin"));
        EXPECT_FALSE(fs::exists(folder_ / "set.liv"));
    }
}

// A list's line that names a shapefile which is not there is refused as a
// missing file with its name, not as a read error; nothing is said saved.
TEST_F(ShapeImport, AListNamingAMissingShapefileSaysSo) {
    TLV::CATCLS();
    std::ofstream(folder_ / "set.ins", std::ios::binary | std::ios::trunc)
        << (folder_ / "riv.shp").string() << " rivers\r\n";
    std::string out(256, ' ');
    int32_t status = 0;
    SHPTOLIN((folder_ / "set.ins").string(), out, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Error: The file does not exist:")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("riv.shp")) << ::testing::PrintToString(boxTexts());
    for (const std::string& t : boxTexts()) {
        EXPECT_EQ(t.find("I/O-error"), std::string::npos) << t;
        EXPECT_EQ(t.find("saved"), std::string::npos) << t;
    }
    EXPECT_FALSE(fs::exists(folder_ / "riv.lin"));
}

// A table without the property fields and no answer to the classifying
// field nor to the properties dialog (Cancel, or a run without a display):
// nothing is written and nothing said saved, for one shapefile and for a
// list of it alone; a list goes on with its other shapefiles, each said
// saved, and then names the one not written (TLVTOOLS 1951, status 1),
// without its frame list.
TEST_F(ShapeImport, NoAnswerToThePropertiesWritesNothing) {
    OPTDLG::registerDrawTemplates();  // the properties dialog
    const std::vector<std::pair<double, double>> a = {{1, 1}, {2, 2}};
    writeShapefile(folder_ / "plain", SHPT_ARC, {of({a})}, false);
    Record r = of({a});
    writeShapefile(folder_ / "one", SHPT_ARC, {r});
    cancel();  // the classifying field
    cancel();  // the properties
    EXPECT_EQ(import(folder_ / "plain.shp", folder_ / "plain.lin"), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(fs::exists(folder_ / "plain.lin"));
    for (const std::string& t : boxTexts()) EXPECT_EQ(t.find("saved"), std::string::npos) << t;
    // Where a run from the command line says it was cancelled.
    EXPECT_EQ(TLV::QUESTIONS::cancelledAt(), "Classifying field");

    std::ofstream(folder_ / "alone.ins") << (folder_ / "plain.shp").string() << " x Bach\r\n";
    cancel();
    cancel();
    std::string out(256, ' ');
    int32_t status = -1;
    SHPTOLIN((folder_ / "alone.ins").string(), out, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(fs::exists(folder_ / "plain.lin"));
    EXPECT_FALSE(fs::exists(folder_ / "alone.liv"));
    for (const std::string& t : boxTexts()) EXPECT_EQ(t.find("saved"), std::string::npos) << t;
    EXPECT_EQ(TLV::QUESTIONS::cancelledAt(), "Classifying field");

    std::ofstream(folder_ / "set.ins") << (folder_ / "plain.shp").string() << " x Bach\r\n"
                                       << (folder_ / "one.shp").string() << " x Oder\r\n";
    cancel();
    cancel();
    status = -1;
    SHPTOLIN((folder_ / "set.ins").string(), out, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(fs::exists(folder_ / "plain.lin"));
    const LineFile one = readLineFile((folder_ / "one.lin").string());
    ASSERT_EQ(one.elements.size(), 2u);  // the frame and the line
    EXPECT_EQ(one.elements[1].x, (std::vector<double>{1, 2}));
    EXPECT_EQ(one.elements[1].y, (std::vector<double>{1, 2}));
    EXPECT_FALSE(fs::exists(folder_ / "set.liv"));
    EXPECT_TRUE(boxShown("one.lin saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("Error: 1 shapefile of the list got no answer to the")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("plain.shp")) << ::testing::PrintToString(boxTexts());
}

// Tables as GDAL writes them: UTF-8 (with a .cpg "UTF-8") and Latin-1:
// both give the texts in the tool box's
// Windows-1252, "M\xfchlgraben S\xfcd" (0xFC), cut to 32 characters
// after the conversion (26 letters of two bytes each in UTF-8 stay whole);
// a letter that Windows-1252 has not (the L with stroke) is "?" and said.
TEST_F(ShapeImport, TextsOfUtf8AndLatin1TablesInTheToolBoxCodePage) {
    ASSERT_TRUE(onPath("ogr2ogr"));
    std::string umlauts;
    for (int k = 0; k < 26; ++k) umlauts += "\xc3\xa4";  // 26 times a-umlaut in UTF-8
    const fs::path json = folder_ / "texts.geojson";
    std::ofstream(json) << R"({"type":"FeatureCollection","features":[)"
                        << R"({"type":"Feature","properties":{"icol":3,"ityp":1,"id":2,"iart":0,"text":"M\u00fchlgraben S\u00fcd","layer":"Gr\u00e4ben","lz":"F","z":1.5},)"
                        << R"("geometry":{"type":"LineString","coordinates":[[4500000,5700000],[4500100,5700100]]}},)"
                        << R"({"type":"Feature","properties":{"icol":3,"ityp":1,"id":2,"iart":0,"text":"\u0141aba","layer":"Gr\u00e4ben","lz":"F","z":1.5},)"
                        << R"("geometry":{"type":"LineString","coordinates":[[4500000,5700000],[4500100,5700200]]}},)"
                        << R"({"type":"Feature","properties":{"icol":3,"ityp":1,"id":2,"iart":0,"text":")" << umlauts
                        << R"(","layer":"Gr\u00e4ben","lz":"F","z":1.5},)"
                        << R"("geometry":{"type":"LineString","coordinates":[[4500000,5700000],[4500100,5700300]]}}]})";
    struct Case {
        const char* stem;
        std::vector<std::string> options;
        const char* lstroke;  // the second text as the line file holds it
        int32_t unheld;
    };
    // (GDAL 3.6 writes ISO-8859-1 unless told, the dBase language byte
    // 0x57 and no .cpg; later releases UTF-8 with its .cpg.)
    const Case cases[] = {{"utf8", {"-lco", "ENCODING=UTF-8"}, "?aba", 1}, {"latin1", {"-lco", "ENCODING=ISO-8859-1"}, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const fs::path shp = folder_ / (std::string(c.stem) + ".shp");
        std::vector<std::string> args = {"ogr2ogr", "-f", "ESRI Shapefile"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(shp.string());
        args.push_back(json.string());
        ASSERT_EQ(runCaptured(args, (folder_ / "ogr.log").string()), 0) << readText((folder_ / "ogr.log").string());
        const auto warnings = [&] {
            const auto t = boxTexts();
            return std::count_if(t.begin(), t.end(), [](const std::string& b) {
                return b.find("of the table's texts ha") != std::string::npos;
            });
        };
        const auto before = warnings();
        const fs::path out = folder_ / (std::string(c.stem) + ".lin");
        ASSERT_EQ(import(shp, out), 0) << ::testing::PrintToString(boxTexts());
        const LineFile f = readLineFile(out.string());
        std::vector<std::string> texts, layers;
        for (const LineElement& e : f.elements) {
            if (e.kind == -1) layers.push_back(FIXEDTEXT::trimRight(e.text));
            if (e.kind == 0 && e.np == 2) texts.push_back(FIXEDTEXT::trimRight(e.text));
        }
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], "M\xfchlgraben S\xfc" "d");
        if (c.unheld > 0) {
            EXPECT_EQ(texts[1], c.lstroke);
        }
        EXPECT_EQ(texts[2], std::string(26, '\xe4'));
        ASSERT_FALSE(layers.empty());
        EXPECT_EQ(layers.back(), "Gr\xe4" "ben");
        EXPECT_EQ(warnings() - before, c.unheld > 0 ? 1 : 0) << ::testing::PrintToString(boxTexts());
        if (c.unheld > 0) {
            EXPECT_TRUE(boxShown("Warning: 1 character of the table's texts has no place")) << ::testing::PrintToString(boxTexts());
        }
    }
}

// The classes of a UTF-8 table's classifying field: its values in the
// tool box's Windows-1252 in the classification file, cut to 16 letters
// after the conversion (the 16 bytes of "M\xc3\xbchlgrabenstra\xc3\x9f" would
// end inside the sharp s), and each record of the filled-in file matched
// by its converted value.
TEST_F(ShapeImport, ClassesOfAUtf8TableInTheToolBoxCodePage) {
    ASSERT_TRUE(onPath("ogr2ogr"));
    const fs::path json = folder_ / "classes.geojson";
    std::ofstream out(json);
    out << R"({"type":"FeatureCollection","features":[)";
    const char* names[] = {"M\\u00fchlgrabenstra\\u00dfe Ost", "W\\u00f6hrdgraben", "W\\u00f6hrdgraben"};
    for (int k = 0; k < 3; ++k)
        out << (k > 0 ? "," : "") << R"({"type":"Feature","properties":{"name":")" << names[k]
            << R"("},"geometry":{"type":"LineString","coordinates":[[0,0],[10,)" << 10 * (k + 1) << "]]}}";
    out << "]}";
    out.close();
    const fs::path shp = folder_ / "classes.shp";
    ASSERT_EQ(runCaptured({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=UTF-8", shp.string(), json.string()},
                          (folder_ / "ogr.log").string()),
              0)
        << readText((folder_ / "ogr.log").string());
    type(1081, "name");
    ok();
    ASSERT_EQ(import(shp, folder_ / "classes.lin"), 0) << ::testing::PrintToString(boxTexts());
    const std::string acl = readText((folder_ / "classes.acl").string());
    const std::string rule = "+------------------+------+------+------+------+\r\n";
    EXPECT_EQ(acl.substr(acl.find(rule, acl.find("| name")) + rule.size()),
              "| M\xfchlgrabenstra\xdf" "e |      |      |  0   |      |\r\n"
              "| W\xf6hrdgraben      |      |      |  0   |      |\r\n" +
                  rule);
    // The user's colours for the two classes, written in the tool box's
    // code page as the file came.
    std::string filled = acl;
    filled.replace(filled.find("e |      |      |"), 17, "e |   5  |   1  |");
    filled.replace(filled.find("n      |      |      |"), 22, "n      |  12  |   2  |");
    std::ofstream(folder_ / "classes.acl", std::ios::binary) << filled;
    screen().answer(true);
    ASSERT_EQ(import(shp, folder_ / "classes.lin"), 0) << ::testing::PrintToString(boxTexts());
    const LineFile f = readLineFile((folder_ / "classes.lin").string());
    std::vector<int> colours, styles;
    for (const LineElement& e : f.elements)
        if (e.kind == 0 && e.np == 2) {
            colours.push_back(e.colour);
            styles.push_back(e.style);
        }
    EXPECT_EQ(colours, (std::vector<int>{5, 12, 12}));
    EXPECT_EQ(styles, (std::vector<int>{1, 2, 2}));
}

TEST_F(ShapeImport, ListFileWithItsFrameList) {
    Record r1 = of({{{10, 20}, {30, 40}}}), r2 = of({{{-5, 0}, {100, 200}}});
    r1.layer = r2.layer = "a";
    writeShapefile(folder_ / "one", SHPT_ARC, {r1});
    writeShapefile(folder_ / "two", SHPT_ARC, {r2});
    std::ofstream(folder_ / "set.ins") << (folder_ / "one.shp").string() << " x Oder\r\n"
                                       << (folder_ / "single.shp").string() << "\r\n"
                                       << (folder_ / "two.shp").string()
                                       << " x y Schwarze Elster bei Senftenberg\r\n";
    type(1052, "set.liv");
    ok();
    std::string out(256, ' ');
    int32_t status = -1;
    SHPTOLIN((folder_ / "set.ins").string(), out, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(out), "..." + (folder_ / "two.lin").string());
    const LineFile one = readLineFile((folder_ / "one.lin").string());
    ASSERT_EQ(one.elements.size(), 3u);
    EXPECT_EQ(FIXEDTEXT::trimRight(one.elements[0].text), "o");
    const std::string liv = readText((folder_ / "set.liv").string());
    const std::string expected = " 5 1 -1.e+38 0 0 0 i\r\n" +
                                 std::string("     -5.000       0.000\r\n    100.000       0.000\r\n") +
                                 "    100.000     200.000\r\n     -5.000     200.000\r\n     -5.000       0.000\r\n" +
                                 ">" + (folder_ / "one.lin").string().substr(0, 32) + "\r\n>" +
                                 FIXEDTEXT::trimRight((folder_ / "two.lin").string().substr(0, 32)) + "\r\n";
    EXPECT_EQ(liv, expected);
}

}  // namespace
