// Tables written by the layer open in shapelib, and tables written by
// shapelib open in the layer.
#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "tests/support/dbase_fixture.h"

namespace {

using dbtest::Field;

// Exchanges dBase tables between the layer and shapelib in both directions and compares field
// descriptors and values, mostly against the shared rows in kRows. The layer is driven through
// global state: a test fills the REQUEST slots, opens a table, calls a reader and then finds the
// results in the same slots, with the table's description in TABLE. Shapelib counts fields and
// records from 0 while the layer counts both from 1, so indices shift by one wherever the two
// meet. A table must be finished or closed on one side before the other side opens it.
class DbaseShapelib : public dbtest::DbaseTest {};

struct Row {
    int is;
    double kf;
    std::string name;
    std::string date;  // yyyymmdd
};

// The rows pick values that are easily damaged on the way: a negative and a zero integer, a number
// that needs six decimals (0.000125), a byte above 127, an empty name and a leap day.
const std::vector<Row> kRows = {{1, 0.5, "alpha", "20240131"},
                                {-42, 1.25e-4, "b\xE4r", "19991231"},
                                {123456, -7.0, "", "20000229"},
                                {0, 1234567.5, "muster", "20230605"}};

// Lays a row out as fixed columns without separators, 8 + 14 + 12 + 8 = 42 characters. The printf
// widths are minimums, so a name longer than 12 characters would push the date out of its column.
std::string rowText(const Row& r) {
    char buf[128];
    // IS N(8), KF N(14,6), NAME C(12), DATUM D(8)
    std::snprintf(buf, sizeof buf, "%8d%14.6f%-12s%8s", r.is, r.kf, r.name.c_str(), r.date.c_str());
    return buf;
}

TEST_F(DbaseShapelib, ShapelibReadsEveryFieldAndValueTheLayerWrote) {
    const std::vector<Field> fields = {
        {"IS", 'N', 8}, {"KF", 'N', 14, 6}, {"NAME", 'C', 12}, {"DATUM", 'D', 8}};
    const auto img = dbtest::image(fields);
    const std::string file = path("layer.dbf");
    int32_t status = -1;
    DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
    ASSERT_EQ(status, 0);
    for (size_t k = 0; k < kRows.size(); ++k) {
        // The first record goes out in mode 1, the last in mode 3 and those between in mode 2, so
        // the four rows use 1, 2, 2, 3. Mode 3 finishes the table, which is why shapelib can open
        // it below without a DBCLOS.
        const int32_t mode = k == 0 ? 1 : k + 1 == kRows.size() ? 3 : 2;
        DBASE::DBWRITS(mode, rowText(kRows[k]), status);
        ASSERT_EQ(status, 0);
    }

    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetFieldCount(dbf), 4);
    ASSERT_EQ(DBFGetRecordCount(dbf), static_cast<int>(kRows.size()));
    struct Expected {
        const char* name;
        DBFFieldType type;
        int width, decimals;
        char native;
    };
    // IS and KF are both native type N; shapelib tells them apart by the decimals, reporting an
    // integer for 0 and a double for 6.
    const Expected expected[] = {{"IS", FTInteger, 8, 0, 'N'},
                                 {"KF", FTDouble, 14, 6, 'N'},
                                 {"NAME", FTString, 12, 0, 'C'},
                                 {"DATUM", FTDate, 8, 0, 'D'}};
    for (int j = 0; j < 4; ++j) {
        // One byte more than the longest name shapelib returns, for the terminating zero.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        EXPECT_EQ(DBFGetFieldInfo(dbf, j, name, &width, &decimals), expected[j].type) << j;
        EXPECT_STREQ(name, expected[j].name);
        EXPECT_EQ(width, expected[j].width);
        EXPECT_EQ(decimals, expected[j].decimals);
        EXPECT_EQ(DBFGetNativeFieldType(dbf, j), expected[j].native);
    }
    for (int i = 0; i < static_cast<int>(kRows.size()); ++i) {
        const Row& r = kRows[i];
        EXPECT_FALSE(DBFIsRecordDeleted(dbf, i));
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, i, 0), r.is);
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, i, 1), r.kf, 1e-6);
        // The layer stored the name padded to 12 characters; shapelib strips the padding, so the
        // plain name is compared. The result is copied into a string because shapelib owns the
        // returned buffer.
        EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, i, 2)), r.name);
        EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, i, 3)), r.date);
    }
    DBFClose(dbf);
}

TEST_F(DbaseShapelib, TheLayerReadsEveryFieldAndValueShapelibWrote) {
    const std::string file = path("shp.dbf");
    DBFHandle dbf = DBFCreate(file.c_str());
    ASSERT_NE(dbf, nullptr);
    // DBFAddField returns the index of the new field, or -1 on failure, so the expected numbers 0
    // to 3 also fix the column order used by the writes below.
    ASSERT_EQ(DBFAddField(dbf, "IS", FTInteger, 8, 0), 0);
    ASSERT_EQ(DBFAddField(dbf, "KF", FTDouble, 14, 6), 1);
    ASSERT_EQ(DBFAddField(dbf, "NAME", FTString, 12, 0), 2);
    ASSERT_EQ(DBFAddNativeFieldType(dbf, "DATUM", 'D', 8, 0), 3);
    for (int i = 0; i < static_cast<int>(kRows.size()); ++i) {
        const Row& r = kRows[i];
        ASSERT_TRUE(DBFWriteIntegerAttribute(dbf, i, 0, r.is));
        ASSERT_TRUE(DBFWriteDoubleAttribute(dbf, i, 1, r.kf));
        ASSERT_TRUE(DBFWriteStringAttribute(dbf, i, 2, r.name.c_str()));
        std::string digits = r.date;  // a date field holds its digits as written
        ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, i, 3, digits.data()));
    }
    DBFClose(dbf);

    const char* names[] = {"is", "kf", "name", "datum"};
    const int32_t types[] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        // Slot k + 1 asks for a field by name, in lower case although the table has upper case.
        // The type decides where the value arrives: 1 in intValue, 2 in realValue, 3 and 4 in
        // textValue.
        DBASE::REQUEST[k + 1].name = names[k];
        DBASE::REQUEST[k + 1].type = types[k];
        DBASE::REQUEST[k + 1].required = true;
    }
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DBASE::TABLE.recordCount, static_cast<int32_t>(kRows.size()));
    ASSERT_EQ(DBASE::TABLE.fieldCount, 4);
    for (int32_t i = 1; i <= DBASE::TABLE.recordCount; ++i) {
        const Row& r = kRows[i - 1];
        DBASE::DBREADER(i, 4, status);
        ASSERT_EQ(status, 0) << console();
        EXPECT_EQ(DBASE::BAD_RECORD, 0);
        EXPECT_EQ(DBASE::REQUEST[1].intValue, r.is);
        EXPECT_NEAR(DBASE::REQUEST[2].realValue, r.kf, 1e-6);
        std::string name = r.name;
        // Text values arrive padded with blanks to 100 characters, whatever the width of the
        // field, so the expected name is padded likewise.
        name.resize(100, ' ');
        EXPECT_EQ(DBASE::REQUEST[3].textValue, name);
        // A request of type 4 delivers the date as dd.mm.yyyy: the stored 20240131 becomes
        // 31.01.2024.
        const std::string date = r.date.substr(6, 2) + "." + r.date.substr(4, 2) + "." + r.date.substr(0, 4);
        EXPECT_EQ(DBASE::REQUEST[4].textValue.substr(0, 10), date);
    }
    DBASE::DBCLOS(status);

    // The same table through the stream reader and the raw reader.
    DBASE::DBOPENR_STREAM(file, status);
    ASSERT_EQ(status, 0);
    DBASE::DBREADER_STREAM(2, 4, status);
    EXPECT_EQ(DBASE::REQUEST[1].intValue, kRows[1].is);
    DBASE::DBCLOS(status);
    DBASE::DBOPEN(file, status);
    std::string text;
    bool end = false;
    int32_t flag = -1;
    double kf = 0;
    int count = 0;
    // DBREADL sets end in the same call that delivers the last record. The text is therefore
    // evaluated before end is tested again, and the four records take four passes; a fifth would
    // index past kRows.
    while (!end && status == 0) {
        DBASE::DBREADL(text, end, status);
        DBASE::DBREA8(text, "KF", kf, flag);
        EXPECT_EQ(flag, 0);
        EXPECT_NEAR(kf, kRows[count].kf, 1e-6);
        ++count;
    }
    EXPECT_EQ(count, static_cast<int>(kRows.size()));
}

TEST_F(DbaseShapelib, RecordsDeletedByShapelibAreRefused) {
    const std::string file = path("del.dbf");
    DBFHandle dbf = DBFCreate(file.c_str());
    ASSERT_NE(dbf, nullptr);
    DBFAddField(dbf, "IS", FTInteger, 4, 0);
    for (int i = 0; i < 3; ++i) DBFWriteIntegerAttribute(dbf, i, 0, i + 1);
    // Shapelib's index 1 is record 2 of the layer.
    DBFMarkRecordDeleted(dbf, 1, 1);
    DBFClose(dbf);
    DBASE::REQUEST[1].name = "is";
    DBASE::REQUEST[1].type = 1;
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    DBASE::DBREADER(1, 1, status);
    EXPECT_EQ(status, 0);
    DBASE::DBREADER(2, 1, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("deleted records"), std::string::npos);
    // The refusal of record 2 leaves the table open, so the record after it can still be read.
    DBASE::DBREADER(3, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DBASE::REQUEST[1].intValue, 3);
}

// Every kind of field that shapelib writes, under names of every kind it
// takes (ten characters, digits, "_", lower case, a longer name cut to ten),
// opens in every opener of the layer, its descriptors taken as written.
TEST_F(DbaseShapelib, EveryFieldKindShapelibWritesOpens) {
    const std::string file = path("kinds.dbf");
    DBFHandle dbf = DBFCreate(file.c_str());
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFAddField(dbf, "NAME_EXT", FTString, 16, 0), 0);
    ASSERT_EQ(DBFAddField(dbf, "MIG1E", FTInteger, 4, 0), 1);
    ASSERT_EQ(DBFAddField(dbf, "S0EXP", FTInteger, 3, 0), 2);
    ASSERT_EQ(DBFAddField(dbf, "randwert", FTDouble, 12, 4), 3);
    // The value 0.25 written here later fills the four characters of this field completely,
    // leaving no blank before the next field.
    ASSERT_EQ(DBFAddField(dbf, "ABCDEFGHIJ", FTDouble, 4, 2), 4);
    ASSERT_EQ(DBFAddField(dbf, "AKTIV", FTLogical, 1, 0), 5);
    ASSERT_EQ(DBFAddNativeFieldType(dbf, "DATUM", 'D', 8, 0), 6);
    ASSERT_EQ(DBFAddField(dbf, "LONGERTHANTEN", FTString, 4, 0), 7);
    ASSERT_TRUE(DBFWriteStringAttribute(dbf, 0, 0, "Well 1"));
    ASSERT_TRUE(DBFWriteIntegerAttribute(dbf, 0, 1, -3));
    ASSERT_TRUE(DBFWriteIntegerAttribute(dbf, 0, 2, -4));
    ASSERT_TRUE(DBFWriteDoubleAttribute(dbf, 0, 3, 96.5));
    ASSERT_TRUE(DBFWriteDoubleAttribute(dbf, 0, 4, 0.25));
    ASSERT_TRUE(DBFWriteLogicalAttribute(dbf, 0, 5, 'T'));
    std::string date = "20240131";  // a date field holds its digits as written
    ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, 0, 6, date.data()));
    ASSERT_TRUE(DBFWriteStringAttribute(dbf, 0, 7, "cut"));
    DBFClose(dbf);

    // The requests pick fields out of the middle and the end, so a wrong offset for an earlier
    // field would show up as a wrong value. LONGERTHANTEN is asked for by its first ten
    // characters.
    const std::pair<const char*, int32_t> requests[] = {{"s0exp", 1}, {"randwert", 2}, {"abcdefghij", 2},
                                                        {"longerthan", 3}};
    for (size_t k = 0; k < std::size(requests); ++k) {
        DBASE::REQUEST[k + 1].name = requests[k].first;
        DBASE::REQUEST[k + 1].type = requests[k].second;
    }
    // The openers share one signature, so they can be looped over as function pointers and
    // compared below. A table opened by DBOPENR_STREAM is read with DBREADER_STREAM, the others
    // with DBREADER.
    for (auto open : {DBASE::DBOPEN, DBASE::DBOPENR, DBASE::DBOPENR_STREAM}) {
        int32_t status = -1;
        open(file, status);
        ASSERT_EQ(status, 0) << console();
        ASSERT_EQ(DBASE::TABLE.fieldCount, 8);
        // Names keep their case and are padded to ten characters, while the type letter is held in
        // lower case: the logical field, sixth in the table, gives 'l'.
        EXPECT_EQ(DBASE::TABLE.fieldName[4], "randwert  ");
        EXPECT_EQ(DBASE::TABLE.fieldDecimals[4], 4);
        EXPECT_EQ(DBASE::TABLE.fieldType[6], 'l');
        if (open == DBASE::DBOPENR_STREAM) {
            DBASE::DBREADER_STREAM(1, 4, status);
        } else {
            DBASE::DBREADER(1, 4, status);
        }
        ASSERT_EQ(status, 0) << console();
        EXPECT_EQ(DBASE::REQUEST[1].intValue, -4);
        EXPECT_DOUBLE_EQ(DBASE::REQUEST[2].realValue, 96.5);
        EXPECT_DOUBLE_EQ(DBASE::REQUEST[3].realValue, 0.25);
        EXPECT_EQ(DBASE::REQUEST[4].textValue.substr(0, 4), "cut ");
        DBASE::DBCLOS(status);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
