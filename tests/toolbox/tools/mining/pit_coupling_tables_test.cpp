// The pit-lake coupling's tables and shapefiles of small hand-made
// couplings, read back by shapelib and by GDAL's ogrinfo: rows and their
// order, the magnifier column and the names by the settings, refused values
// and failed creation, and the conductivity split.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "toolbox/launcher/dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/measured_services.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/pit_coupling_model.h"
#include "toolbox/tools/contour/isomax.h"

namespace {

namespace fs = std::filesystem;
using PITCOUPLING::PitElement;
using PITMODEL::Block;
using PITMODEL::Surface;

class PitCoupling : public PitCouplingFixture {};

TEST_F(PitCoupling, TheConductivitySplitGivesMantissaAndExponent) {
    const struct {
        float kf, mantissa;
        int32_t exponent;
    } cases[] = {{2.5e-5f, 2.5f, -5}, {1e-4f, 1.0f, -4}, {0.0f, 0.0f, 0}, {3.0f, 3.0f, 0}, {9.96e-5f, 1.0f, -4}};
    for (const auto& c : cases) {
        float m = -1.0f;
        int32_t x = -1;
        EXPECT_TRUE(PITCOUPLING::splitConductivity(c.kf, m, x)) << c.kf;
        EXPECT_FLOAT_EQ(m, c.mantissa) << c.kf;
        EXPECT_EQ(x, c.exponent) << c.kf;
        EXPECT_NEAR(m * std::pow(10.0, x), c.kf, 0.06 * std::max(c.kf, 1e-12f)) << c.kf;
    }
    float m = 0.0f;
    int32_t x = 0;
    EXPECT_FALSE(PITCOUPLING::splitConductivity(-2.5e-5f, m, x));
}

// The tables of a small coupling: elements 1 to 3 of one row, element 3 in
// magnifier 10, the first coupling both ways, the second horizontally, the
// third not at all; a sub-cell element 4 that no table holds.
void threeElements() {
    Block{4, 1, 1, 4591000.0, 5711000.0, 100.0, {70.0f}, {5.5f}}.install(80.0f);
    auto& el = PITCOUPLING::data().elements;
    for (size_t e = 0; e < el.size(); ++e) {
        PitElement& p = el[e];
        p.inlake = -1;
        p.zbed = 75.5f;
        p.nbtop = e == 0 ? 74.0f : PITCOUPLING::kNoNeighbour;
        p.kf = 2.5e-5f;
    }
    el[0].vercoup = el[0].horcoup = -1;
    el[0].varea = 10000.0f;
    el[0].vlevel = 75.5f;
    el[0].hlength = 200.0f;
    el[0].hbottom = 74.0f;
    el[0].hdist = 50.0f;
    el[0].edge = -1;
    el[0].upper = -1;
    el[1].horcoup = -1;
    el[1].hlength = 100.0f;
    el[1].hbottom = 70.0f;
    el[1].hdist = 50.0f;
    el[2].lgrid = 10;
    el[3].lgrid = -1;
}

struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    int shapes = -1;
    std::string text(size_t row, const std::string& field) const {
        const auto at = std::find(names.begin(), names.end(), field);
        return at == names.end() || row >= rows.size() ? "<none>" : rows[row][static_cast<size_t>(at - names.begin())];
    }
};

// The table through shapelib's own reader, and its shapefile's count.
Table readTable(const fs::path& dbf) {
    Table t;
    DBFHandle h = DBFOpen(dbf.c_str(), "rb");
    if (h == nullptr) return t;
    for (int f = 0; f < DBFGetFieldCount(h); ++f) {
        char name[12] = {0};
        DBFGetFieldInfo(h, f, name, nullptr, nullptr);
        t.names.push_back(name);
    }
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        std::vector<std::string> row;
        for (int f = 0; f < DBFGetFieldCount(h); ++f)
            row.push_back(DBFIsAttributeNULL(h, r, f) ? ""
                                                      : FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(DBFReadStringAttribute(h, r, f))));
        t.rows.push_back(row);
    }
    DBFClose(h);
    fs::path shp = dbf;
    shp.replace_extension(".shp");
    if (SHPHandle s = fs::exists(shp) ? SHPOpen(shp.c_str(), "rb") : nullptr; s != nullptr) {
        int type = 0;
        SHPGetInfo(s, &t.shapes, &type, nullptr, nullptr);
        if (type != SHPT_POLYGONZ) t.shapes = -2;
        SHPClose(s);
    }
    return t;
}

int fieldWidth(const fs::path& dbf, const std::string& field) {
    DBFHandle h = DBFOpen(dbf.c_str(), "rb");
    if (h == nullptr) return -1;
    int width = -1;
    for (int f = 0; f < DBFGetFieldCount(h); ++f) {
        char name[12] = {0};
        int w = 0, d = 0;
        DBFGetFieldInfo(h, f, name, &w, &d);
        if (field == name) width = w;
    }
    DBFClose(h);
    return width;
}

TEST_F(PitCoupling, TheTablesHoldTheElementsFromTheLastToTheFirst) {
    threeElements();
    int32_t status = 0;
    PITCOUPLING::WRITECUTPARA(status);
    ASSERT_EQ(status, 0);
    PITCOUPLING::WRITECHECKPARA(status);
    ASSERT_EQ(status, 0);
    PITCOUPLING::WRITERAST(status);
    ASSERT_EQ(status, 0);
    PITCOUPLING::WRITEORIGPARA(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    // The note is cut at 80 characters, as its box holds them.
    const std::string note = "File " + (data() / "pit1para.dbf").string() + " successfully written.";
    EXPECT_TRUE(boxShown(note.substr(0, 80))) << ::testing::PrintToString(boxTexts());

    const Table para = readTable(data() / "pit1para.dbf");
    EXPECT_EQ(para.names, (std::vector<std::string>{"LUPE", "IS", "JZ", "MG", "ZU", "M1", "KF1", "KE1", "IDX"}));
    ASSERT_EQ(para.rows.size(), 3u);
    EXPECT_EQ(para.shapes, 3);
    EXPECT_EQ(para.text(0, "LUPE"), "a");  // magnifier 10 as its character
    EXPECT_EQ(para.text(0, "IS"), "3");
    EXPECT_EQ(para.text(2, "LUPE"), "");
    EXPECT_EQ(para.text(2, "IS"), "1");
    EXPECT_EQ(para.text(2, "ZU"), "70.00");
    EXPECT_EQ(para.text(2, "M1"), "5.50");
    EXPECT_EQ(para.text(2, "KF1"), "2.5");
    EXPECT_EQ(para.text(2, "KE1"), "-5");
    EXPECT_EQ(para.text(0, "IDX"), "1000300101.0");  // 10 x 1e8 + 3 x 1e5 + 1 x 100 + 1
    EXPECT_EQ(para.text(2, "IDX"), "100101.0");

    const Table check = readTable(data() / "pit1check.dbf");
    ASSERT_EQ(check.rows.size(), 3u);
    EXPECT_EQ(check.shapes, 3);
    EXPECT_EQ(check.text(0, "IND"), "3");
    EXPECT_EQ(check.text(1, "IND"), "2");
    EXPECT_EQ(check.text(2, "IND"), "1");
    EXPECT_EQ(check.text(2, "HV"), "hv");
    EXPECT_EQ(check.text(1, "HV"), "h");
    EXPECT_EQ(check.text(0, "HV"), "");
    EXPECT_EQ(check.text(2, "RAND"), "1");
    EXPECT_EQ(check.text(2, "OBEN"), "1");
    EXPECT_EQ(check.text(2, "ZMIN"), "74.00");
    EXPECT_EQ(check.text(1, "ZMIN"), "");  // no qualifying neighbour
    EXPECT_EQ(check.text(1, "HFL"), "100.00");
    EXPECT_EQ(check.text(1, "VFL"), "");
    EXPECT_EQ(check.text(2, "VFL"), "10000.0");
    EXPECT_EQ(check.text(2, "GEL"), "75.50");
    // The vertical area of a cell of 100 m needs 8 characters at two
    // decimals: it goes in with one in the column's 7; the key columns
    // keep their widths.
    EXPECT_EQ(fieldWidth(data() / "pit1check.dbf", "VFL"), 7);
    EXPECT_EQ(fieldWidth(data() / "pit1check.dbf", "HFL"), 7);
    EXPECT_EQ(fieldWidth(data() / "pit1check.dbf", "IS"), 3);
    EXPECT_EQ(fieldWidth(data() / "pit1check.dbf", "ZMIN"), 7);

    const Table rast = readTable(data() / "pit1rast.dbf");
    EXPECT_EQ(rast.names.size(), 25u);
    EXPECT_EQ(rast.shapes, -1);
    ASSERT_EQ(rast.rows.size(), 4u);  // the lake, element 2 horizontally, element 1 both ways
    EXPECT_EQ(rast.text(0, "NAME"), "pit");
    EXPECT_EQ(rast.text(0, "ART"), "s");
    EXPECT_EQ(rast.text(0, "STEU"), "q");
    EXPECT_EQ(rast.text(0, "ZEIT"), "s");
    EXPECT_EQ(rast.text(0, "IS"), "");
    EXPECT_EQ(rast.text(1, "IS"), "2");
    EXPECT_EQ(rast.text(1, "LA"), "50.0");
    EXPECT_EQ(rast.text(1, "FL"), "100.0");
    EXPECT_EQ(rast.text(1, "SOHLE"), "70.0");
    EXPECT_EQ(rast.text(2, "IS"), "1");
    EXPECT_EQ(rast.text(2, "LA"), "");  // the vertical record first
    EXPECT_EQ(rast.text(2, "FL"), "10000.0");
    EXPECT_EQ(rast.text(2, "SOHLE"), "75.5");
    EXPECT_EQ(rast.text(3, "IS"), "1");
    EXPECT_EQ(rast.text(3, "FL"), "200.0");
    EXPECT_EQ(rast.text(3, "SOHLE"), "74.0");
    for (size_t r = 1; r < 4; ++r) {
        EXPECT_EQ(rast.text(r, "KFK"), "1.0");
        EXPECT_EQ(rast.text(r, "KEK"), "-4");
        EXPECT_EQ(rast.text(r, "D_R"), "0.3");
        EXPECT_EQ(rast.text(r, "STEU"), "");
    }
    EXPECT_EQ(rast.text(2, "X"), "4591050.000");
    EXPECT_EQ(rast.text(2, "Y"), "5711050.000");

    const Table orig = readTable(data() / "pit1paraorig.dbf");
    EXPECT_EQ(orig.names, (std::vector<std::string>{"LUPE", "IS", "JZ", "MG", "ZU", "M1"}));
    EXPECT_EQ(orig.rows.size(), 3u);
    EXPECT_EQ(orig.shapes, 3);

    // The outline of the last element written first: its ring at its bottom.
    SHPHandle s = SHPOpen((data() / "pit1para.shp").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    SHPObject* o = SHPReadObject(s, 2);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nVertices, 5);
    EXPECT_DOUBLE_EQ(o->padfX[0], 4591000.0);
    EXPECT_DOUBLE_EQ(o->padfY[1], 5711100.0);
    EXPECT_DOUBLE_EQ(o->padfX[2], 4591100.0);
    EXPECT_DOUBLE_EQ(o->padfZ[3], 70.0);
    EXPECT_DOUBLE_EQ(o->padfX[4], o->padfX[0]);
    SHPDestroyObject(o);
    SHPClose(s);

    // No temporary file is left beside the outputs.
    for (const auto& e : fs::directory_iterator(data()))
        EXPECT_EQ(e.path().filename().string().find("_writing_"), std::string::npos) << e.path();

    if (!OGRINFO::available()) GTEST_SKIP() << "ogrinfo not on the PATH";
    const std::string info = OGRINFO::read(data() / "pit1check.shp", data() / "ogrinfo.txt");
    EXPECT_NE(info.find("Polygon"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("IND (Integer) = 1"), std::string::npos) << info;
    EXPECT_NE(info.find("HV (String) = hv"), std::string::npos) << info;
    const std::string rastInfo = OGRINFO::read(data() / "pit1rast.dbf", data() / "ogrinfo.txt");
    EXPECT_NE(rastInfo.find("Feature Count: 4"), std::string::npos) << rastInfo;
    EXPECT_NE(rastInfo.find("SOHLE (Real) = 75.5"), std::string::npos) << rastInfo;
}

// A run of 1,010 columns and 100 layers: the key columns of every table
// take 4, 3 and 3 places and IDX the cell index of those widths, so that
// column 1,005 in layer 100 has a key of its own (the fixed weights of 3,
// 3 and 2 places gave it that of column 1,005, row 2, layer 0); a model
// within 999 columns and 99 layers keeps its 3, 3 and 2 places (above).
TEST_F(PitCoupling, TheKeysOfAWideDeepRunTakeTheWidthsOfItsGrid) {
    threeElements();
    GEOISOL::mainColumns() = 1010;
    GEOISOL::mainRows() = 1;
    GEOISOL::mainLayers() = 100;
    auto& el = PITCOUPLING::data().elements;
    el[1].col = 1005;
    el[1].layer = 100;
    int32_t status = 0;
    PITCOUPLING::WRITECUTPARA(status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    PITCOUPLING::WRITECHECKPARA(status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    PITCOUPLING::WRITERAST(status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    PITCOUPLING::WRITEORIGPARA(status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    GEOISOL::mainColumns() = GEOISOL::mainRows() = GEOISOL::mainLayers() = 0;

    for (const char* name : {"pit1para.dbf", "pit1check.dbf", "pit1rast.dbf", "pit1paraorig.dbf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fieldWidth(data() / name, "IS"), 4);
        EXPECT_EQ(fieldWidth(data() / name, "JZ"), 3);
        EXPECT_EQ(fieldWidth(data() / name, "MG"), 3);
    }
    EXPECT_EQ(fieldWidth(data() / "pit1para.dbf", "IDX"), 14);
    const Table para = readTable(data() / "pit1para.dbf");
    ASSERT_EQ(para.rows.size(), 3u);
    EXPECT_EQ(para.text(1, "IS"), "1005");
    EXPECT_EQ(para.text(1, "MG"), "100");
    EXPECT_EQ(para.text(1, "IDX"), "1005001100.0");    // 1005 x 1e6 + 1 x 1e3 + 100
    EXPECT_EQ(para.text(0, "IDX"), "100003001001.0");  // 10 x 1e10 + 3 x 1e6 + 1 x 1e3 + 1
    EXPECT_EQ(para.text(2, "IDX"), "1001001.0");
    const Table rast = readTable(data() / "pit1rast.dbf");
    bool found = false;
    for (size_t r = 0; r < rast.rows.size(); ++r)
        found = found || (rast.text(r, "IS") == "1005" && rast.text(r, "MG") == "100");
    EXPECT_TRUE(found);
}

TEST_F(PitCoupling, TheMagnifierColumnAndTheNamesFollowTheSettings) {
    const struct {
        int32_t width;
        int32_t lgrid;
        std::string prefix, file, name, lupe;
    } cases[] = {
        {1, 10, "abcd", "abcdpara.dbf", "abc", "a"},
        {1, 31, "ab  ", "abpara.dbf", "ab", "v"},
        {2, 10, "abcd", "abcdpara.dbf", "abc", "10"},
        {2, 0, "abcd", "abcdpara.dbf", "abc", "0"},
        {0, 10, "abcd", "abcdpara.dbf", "abc", ""},
    };
    for (const auto& c : cases) {
        threeElements();
        TLVDATA.lupewidth = c.width;
        PITCOUPLING::data().options.prefix = c.prefix;
        PITCOUPLING::data().elements[2].lgrid = c.lgrid;
        int32_t status = 0;
        PITCOUPLING::WRITECUTPARA(status);
        ASSERT_EQ(status, 0);
        PITCOUPLING::WRITERAST(status);
        ASSERT_EQ(status, 0);
        const Table para = readTable(data() / c.file);
        EXPECT_EQ(para.text(0, "LUPE"), c.lupe) << c.width << " " << c.lgrid;
        const Table rast = readTable(data() / (c.prefix.substr(0, c.prefix.find(' ')) + "rast.dbf"));
        EXPECT_EQ(rast.text(0, "NAME"), c.name);
    }
}

// The lake's PARA table falls on the name of the model's global parameter
// table (the prefix and "para.dbf"), which the engine reads while neither
// folder holds the table of the one-character code 0: exampar0.dbf for a
// prefix of four letters (a code of eight gives its first four), mpara0.dbf
// and hrspara0.dbf below four letters, where a table of the four-letter
// pattern (mpar0.dbf, hrspar0.dbf) is none of the engine's. Where the
// engine reads the table the coupling asks before it replaces it, and a
// No keeps the table as it was, which the coupling says; where the engine reads the code 0's table
// the name is free and the table is written without a question.
TEST_F(PitCoupling, TheModelsGlobalTableIsReplacedOnlyWhenTheUserAgrees) {
    const struct {
        const char* code;
        const char* prefix;
        std::vector<std::string> present;  // beside the prefix's para.dbf
        bool asks;
    } cases[] = {
        {"hrs", "hrs", {"hrspar0.dbf"}, true},
        {"hrs", "hrs", {"hrspara0.dbf"}, false},
        {"m", "m", {"mpar0.dbf"}, true},
        {"m", "m", {"mpara0.dbf"}, false},
        {"abcdefgh", "abcd", {}, true},
        {"abcdefgh", "abcd", {"abcdpar0.dbf"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.present.empty() ? "" : " beside " + c.present.front()));
        threeElements();
        PITCOUPLING::data().options.code = FIXEDTEXT::fit(c.code, 8);
        PITCOUPLING::data().options.prefix = FIXEDTEXT::fit(c.prefix, 4);
        const fs::path table = data() / (std::string(c.prefix) + "para.dbf");
        const std::string model = "the model's own table";
        std::ofstream(table, std::ios::binary) << model;
        for (const std::string& name : c.present) std::ofstream(data() / name, std::ios::binary) << "other";
        const size_t boxes = boxTexts().size();
        screen().answer(false);
        int32_t status = -1;
        PITCOUPLING::WRITECUTPARA(status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        // Asked and answered No: the note that the table is kept.
        const std::vector<std::string> all = boxTexts();
        const std::string keptNote = "The model's table " + table.string() + " is kept";
        const bool kept = std::any_of(all.begin() + static_cast<std::ptrdiff_t>(boxes), all.end(),
                                      [&](const std::string& t) { return t.rfind(keptNote, 0) == 0; });
        EXPECT_EQ(kept, c.asks) << ::testing::PrintToString(all);
        if (c.asks) {
            std::ifstream in(table, std::ios::binary);
            const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(kept, model);
        } else {
            EXPECT_EQ(readTable(table).rows.size(), 3u);
        }
        fs::remove(table);
        for (const std::string& name : c.present) fs::remove(data() / name);
    }
}

TEST_F(PitCoupling, AValueTooWideForItsKeyColumnIsRefusedAndTheEarlierTableKept) {
    threeElements();
    int32_t status = 0;
    PITCOUPLING::WRITECUTPARA(status);
    ASSERT_EQ(status, 0);
    const auto before = fs::file_size(data() / "pit1para.dbf");
    // A column number of four digits in the three-character key column IS.
    PITCOUPLING::data().elements[1].col = 1234;
    PITCOUPLING::WRITECUTPARA(status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("the value 1234 does not fit the column IS (width 3)")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(fs::file_size(data() / "pit1para.dbf"), before);
    EXPECT_EQ(readTable(data() / "pit1para.dbf").text(1, "IS"), "2");
    // A magnifier without a character in a one-character column.
    threeElements();
    PITCOUPLING::data().elements[2].lgrid = 40;
    PITCOUPLING::WRITECHECKPARA(status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(fs::exists(data() / "pit1check.dbf"));
    EXPECT_FALSE(fs::exists(data() / "pit1check.shp"));
    for (const auto& e : fs::directory_iterator(data()))
        EXPECT_EQ(e.path().filename().string().find("_writing_"), std::string::npos) << e.path();
}

TEST_F(PitCoupling, AnOutputThatCannotBeCreatedIsAFailure) {
    threeElements();
    fs::remove_all(data());
    int32_t status = 0;
    PITCOUPLING::WRITERAST(status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Error during attempt to create ")) << ::testing::PrintToString(boxTexts());
}

TEST_F(PitCoupling, NoRowsGiveTablesWithTheirColumnsOnly) {
    threeElements();
    for (PitElement& p : PITCOUPLING::data().elements) {
        p.inlake = p.vercoup = p.horcoup = 0;
        p.thick = 0.0f;
    }
    int32_t status = 0;
    PITCOUPLING::WRITECUTPARA(status);
    ASSERT_EQ(status, 0);
    PITCOUPLING::WRITERAST(status);
    ASSERT_EQ(status, 0);
    const Table para = readTable(data() / "pit1para.dbf");
    EXPECT_EQ(para.names.size(), 9u);
    EXPECT_TRUE(para.rows.empty());
    EXPECT_EQ(para.shapes, 0);
    EXPECT_EQ(readTable(data() / "pit1rast.dbf").rows.size(), 1u);
}

}  // namespace
