// The section value table and its outline file from section points given
// here: the header image byte by byte, the record texts, the name rule,
// the table read back by shapelib and by GDAL's ogrinfo (the first record
// the exaggeration, Z x 10^ZEXP the values), the outline file by the
// independent line file reader, a second save writing the same table, and
// a point that cannot be written leaving the old table as it was.
#include "toolbox/tools/sections/cuttable.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/line_file_reader.h"
#include "tests/support/ogrinfo.h"
#include "foundation/base/routine.h"
#include "tests/support/store_fixture.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/file_bytes.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace SECTIONS;

std::string bytesOf(const fs::path& p) {
    return FILEBYTES::read(p);
}

TEST(SectionTable, TheHeaderImageByteByByte) {
    const std::vector<unsigned char> b = sectionTableImage();
    ASSERT_EQ(b.size(), 354u);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 119);
    EXPECT_EQ(b[8] | (b[9] << 8), 353);
    EXPECT_EQ(b[10] | (b[11] << 8), 74);
    EXPECT_EQ(b[29], 0x10);
    EXPECT_EQ(b[30], 0x51);
    EXPECT_EQ(b[31], 0x02);
    EXPECT_EQ(b[352], 0x0D);
    EXPECT_EQ(b[353], 0x1A);
    struct Field {
        const char* name;
        char type;
        int length, decimals, offset;
    };
    const Field fields[] = {{"X", 'N', 11, 3, 1},    {"Y", 'N', 11, 3, 12},    {"Z", 'N', 11, 8, 23},
                            {"ZEXP", 'N', 3, 0, 34}, {"PNAME", 'C', 12, 0, 37}, {"SYM", 'N', 2, 0, 49},
                            {"COL", 'N', 1, 0, 51},  {"DEL", 'C', 1, 0, 52},   {"ART", 'C', 1, 0, 53},
                            {"COM", 'C', 20, 0, 54}};
    int total = 1;
    for (size_t k = 0; k < 10; ++k) {
        const unsigned char* d = &b[32 + 32 * k];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d)), fields[k].name);
        EXPECT_EQ(d[11], fields[k].type);
        const uint32_t address = d[12] | (d[13] << 8) | (d[14] << 16) | (static_cast<uint32_t>(d[15]) << 24);
        EXPECT_EQ(address, 290915200u + static_cast<uint32_t>(fields[k].offset));
        EXPECT_EQ(d[16], fields[k].length);
        EXPECT_EQ(d[17], fields[k].decimals);
        EXPECT_EQ(d[20], 1);
        EXPECT_EQ(d[30], k == 2 ? 1 : 0);
        EXPECT_EQ(fields[k].offset, total);
        total += fields[k].length;
    }
    EXPECT_EQ(total, 74);
}

// The record text of the values in the section table, as the table layer
// takes it to write; false when a value does not fit its field.
bool recordText(const TLV::RecordValues& values, const std::string& file, std::string& text) {
    const auto image = sectionTableImage();
    int32_t status = 0;
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), file, 0, status);
    const bool written = status == 0 && values.text(text, 1, file, status);
    DBASE::DBDISCARD();
    return written;
}

TEST(SectionTable, TheRecordTextsAndTheNameRule) {
    SUBSYSTEM::resetAll();
    TestFolder folder("section_record");
    const std::string file = folder.file("hi.dat");
    std::string t;
    ASSERT_TRUE(recordText(exaggerationValues(10.0f), file, t));
    EXPECT_EQ(t, "      0.000      0.000     10.000" + std::string(18, ' ') + "j fueber" + std::string(14, ' '));
    ASSERT_TRUE(recordText(pointValues(0.0, 0.0, 123.456, false), file, t));
    EXPECT_EQ(t.size(), 73u);
    EXPECT_EQ(t.substr(0, 36), "      0.001      0.001  1.2345600+02");
    ASSERT_TRUE(recordText(pointValues(12.5, -3.0, -0.5, false), file, t));
    EXPECT_EQ(t.substr(0, 36), "     12.500     -3.000 -5.0000000-01");
    ASSERT_TRUE(recordText(pointValues(1.0, 2.0, 1000.25, true), file, t));
    EXPECT_EQ(t.substr(22, 14), "    1.00025+03");
    // A coordinate that fits X in no decimals is kept for the widened
    // field (its exponent form in the record text meanwhile); one that is
    // no number is refused.
    ASSERT_TRUE(recordText(pointValues(1.0e12, 2.0, 1.0, false), file, t));
    EXPECT_EQ(t.substr(0, 11), "1.00000E+12");
    EXPECT_FALSE(recordText(pointValues(std::nan(""), 2.0, 1.0, false), file, t));
    SUBSYSTEM::resetAll();
    struct Name {
        const char* chosen;
        const char* saved;
    };
    const Name names[] = {{"/p/isoline/h_20200701.dat", "/p/isoline/hi20200701.dat"},
                          {"/p/hmax_a.dat", "/p/himax_a.dat"},
                          {"/p/hmin.dat", "/p/himin.dat"},
                          {"/p/hqu1.dat", "/p/hiqu1.dat"},
                          {"/p/row31.dat", "/p/row31.dat"},
                          {"/p/h.dat", "/p/h.dat"}};
    for (const Name& n : names) EXPECT_EQ(sectionTableName(n.chosen, '/'), n.saved) << n.chosen;
    EXPECT_EQ(outlineFileName("/p/hi1.dat"), "/p/hi1.con");
}

class SectionTableFiles : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        INSTALL.language = 1;
        // A one-row section: the bottom from (0, 0) to (100, 0), heads 12
        // to 8 along it at exaggeration 2 (drawn 24 to 16), a point without
        // value, the outline round it.
        points.store(0.0, 0.0, 12.0);
        points.store(50.0, 20.0, 10.0);
        points.store(100.0, 16.0, 8.0);
        points.store(60.0, 5.0, -1.0e38);
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 0}, {0, 0}, {0, 24}, {100, 16}})
            points.outline(x, y);
        in.exaggeration = 2.0f;
        in.points = &points;
        in.headLine = &lists;
        in.graphicName = "cut.tlv";
    }
    SectionPoints points{100};
    HeadLineLists lists;
    TableInput in;
};

TEST_F(SectionTableFiles, TheTableAndTheOutlineReadBackByShapelibGdalAndTheLineFileReader) {
    const fs::path folder = projectFolder("geoout") / "isoline";
    fs::create_directories(folder);
    int32_t status = -1;
    writeSectionTable(in, (folder / "h_202007_row.dat").string(), status);
    ASSERT_EQ(status, 0);
    const fs::path table = folder / "hi202007_row.dat", outline = folder / "hi202007_row.con";
    ASSERT_TRUE(fs::exists(table));
    EXPECT_FALSE(fs::exists(folder / "h_202007_row.dat"));
    EXPECT_TRUE(boxSays("isoline/hi202007_row.dat saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSays("isoline/hi202007_row.con saved")) << ::testing::PrintToString(boxTexts());

    // shapelib: the exaggeration record first, then the three points with a
    // value (the one without is left out), Z x 10^ZEXP the value. Both
    // readers know a dBase table by its extension .dbf.
    const fs::path copy = folder / "hi202007_row.dbf";
    fs::copy_file(table, copy);
    DBFHandle h = DBFOpen(copy.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DBFGetFieldCount(h), 10);
    ASSERT_EQ(DBFGetRecordCount(h), 4);
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 7), "j");
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 9), "fueber");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, 2), 2.0);
    const double expected[3][3] = {{0.001, 0.001, 12.0}, {50.0, 20.0, 10.0}, {100.0, 16.0, 8.0}};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, 0), expected[r - 1][0]);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, r, 1), expected[r - 1][1]);
        const double v = DBFReadDoubleAttribute(h, r, 2) * std::pow(10.0, DBFReadIntegerAttribute(h, r, 3));
        EXPECT_NEAR(v, expected[r - 1][2], 1e-6);
        EXPECT_STREQ(DBFReadStringAttribute(h, r, 7), "");
    }
    DBFClose(h);

    // GDAL.
    if (OGRINFO::available()) {
        const std::string out = OGRINFO::read(copy, folder / "ogrinfo.txt");
        EXPECT_NE(out.find("Feature Count: 4"), std::string::npos) << out;
        EXPECT_NE(out.find("COM (String) = fueber"), std::string::npos) << out;
        EXPECT_NE(out.find("Z (Real) = 1.2"), std::string::npos) << out;
        EXPECT_NE(out.find("ZEXP (Integer) = 1"), std::string::npos) << out;
    }

    // The outline: a text file, its comment the exaggeration, the points
    // with 0 written as 0.001.
    const LineFile f = readLineFile(outline.string());
    EXPECT_FALSE(f.binary);
    ASSERT_EQ(f.comments.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[0]), "*cut: 2.0");
    ASSERT_EQ(f.elements.size(), 1u);
    const LineElement& e = f.elements[0];
    EXPECT_EQ(e.pen, 1);
    EXPECT_EQ(e.colour, 1);
    EXPECT_EQ(e.kind, 0);
    ASSERT_EQ(e.np, 4);
    const std::vector<double> ex = {100, 0.001, 0.001, 100}, ey = {0.001, 0.001, 24, 16};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(e.x[k], ex[k], 1e-3);
        EXPECT_NEAR(e.y[k], ey[k] / 2.0, 1e-3);  // the file's y over the "*cut:" factor
    }
    // The section's own points are unchanged, so a second save writes the
    // same table.
    EXPECT_EQ(points.outlineX[1], 0.0);
    const std::string first = bytesOf(table);
    writeSectionTable(in, (folder / "h_202007_row.dat").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(bytesOf(table), first);
}

// A point whose distance fits X in no decimals: the field widened for it,
// every record read back by shapelib.
TEST_F(SectionTableFiles, APointTooWideForItsFieldWidensIt) {
    const fs::path folder = projectFolder("geoout") / "isoline";
    fs::create_directories(folder);
    const fs::path table = folder / "row.dat";
    points.store(1.0e12, 3.0, 4.0);
    int32_t status = 0;
    writeSectionTable(in, table.string(), status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    // shapelib reads a table by the name ".dbf".
    const fs::path copy = folder / "row.dbf";
    fs::copy_file(table, copy);
    DBFHandle dbf = DBFOpen(copy.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int x = DBFGetFieldIndex(dbf, "X");
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, x, name, &width, &decimals);
    EXPECT_EQ(width, 13);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, DBFGetRecordCount(dbf) - 1, x), 1.0e12);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, x), 0.001);
    DBFClose(dbf);
}

TEST_F(SectionTableFiles, APointThatCannotBeWrittenLeavesTheOldTableAsItWas) {
    const fs::path folder = projectFolder("geoout") / "isoline";
    fs::create_directories(folder);
    const fs::path table = folder / "row.dat";
    std::ofstream(table) << "the old table";
    points.store(std::nan(""), 3.0, 4.0);
    int32_t status = 0;
    writeSectionTable(in, table.string(), status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(bytesOf(table), "the old table");
    // The point's record (the fifth: the exaggeration's, the section's
    // three points with a value, then this one) and its field named.
    EXPECT_TRUE(boxShown("Error: Record 5: the value of field X is no number")) << boxTexts().back();
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "row.dat") << "no file left beside the table";
}

// The layer values of a model of several rows, by hand: two elements of
// 10 m side by side, two layers (heads 18 over 15), the line from (1, 5)
// to (19, 5). Each layer gives the near point of each crossing and, for a
// crossing of 2 m or more, its middle, and the far point of the last, at
// the layer's middle (15 and 5 m); the deepest layer first. A head-line
// point within 0.01 of a layer point is left, one far from them added; a
// bottom point takes the value of the lowest layer point at its station.
class LayerValues : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(32);
    }
};

TEST_F(LayerValues, TheLayerPointsTheHeadLineAndTheBottomMergedByHand) {
    std::vector<float> rows;
    std::vector<ElementBox> boxes;
    std::vector<float> heads;
    for (int32_t l = 1; l <= 2; ++l)
        for (int32_t i = 0; i < 2; ++i) {
            rows.insert(rows.end(), {0.0f, float(i + 1), 1.0f, float(l), 0.0f, 0.0f, l == 1 ? 10.0f : 0.0f, 0.0f,
                                     0.0f, 10.0f, 1e-4f, 0.0f});
            boxes.push_back({5.0 + 10.0 * i, 10.0, 5.0, 10.0});
            heads.push_back(l == 1 ? 18.0f : 15.0f);
        }
    SectionPoints points(100);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{-5, -5}, {200, -5}, {200, 200}, {-5, 200}})
        points.outline(x, y);
    for (const auto& [st, h, v] : std::vector<std::tuple<double, double, float>>{{9, 0, 99}, {50, 0, 3}}) {
        TYPEDLISTMODULE::APPEND_REAL8(points.listStation, st);
        TYPEDLISTMODULE::APPEND_REAL8(points.listHeight, h);
        TYPEDLISTMODULE::APPEND_REAL(points.listValue, v);
    }
    HeadLineLists lists;
    for (const auto& [st, h, v] : std::vector<std::tuple<double, double, float>>{{4.505, 15, 17}, {100, 100, 7}}) {
        TYPEDLISTMODULE::APPEND_REAL8(lists.station, st);
        TYPEDLISTMODULE::APPEND_REAL8(lists.height, h);
        TYPEDLISTMODULE::APPEND_REAL(lists.value, v);
    }
    const std::vector<double> x = {1, 19}, y = {5, 5};
    TableInput in;
    in.severalRows = true;
    in.x = x;
    in.y = y;
    in.rows = rows;
    in.boxes = boxes;
    in.heads = heads;
    in.largestLayer = 2;
    in.points = &points;
    in.headLine = &lists;
    std::vector<TablePoint> out;
    int32_t status = -1;
    layerValuePoints(in, out, status);
    ASSERT_EQ(status, 0);
    const std::vector<TablePoint> expected = {
        {0, 5, 15},  {4.5, 5, 15},  {9, 5, 15},  {13.5, 5, 15},  {18, 5, 15},  {0, 15, 18},  {4.5, 15, 18},
        {9, 15, 18}, {13.5, 15, 18}, {18, 15, 18}, {100, 100, 7}, {9, 0, 15},   {50, 0, 3}};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t k = 0; k < out.size(); ++k) {
        EXPECT_NEAR(out[k].station, expected[k].station, 1e-9) << k;
        EXPECT_NEAR(out[k].height, expected[k].height, 1e-9) << k;
        EXPECT_NEAR(out[k].value, expected[k].value, 1e-4) << k;
    }
    // The section's lists are as they were: a second table finds them.
    EXPECT_EQ(TYPEDLISTMODULE::LENGTH_REAL8(lists.station), 2);
    EXPECT_EQ(TYPEDLISTMODULE::LENGTH_REAL8(points.listStation), 2);
}

}  // namespace
