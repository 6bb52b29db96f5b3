// A field written from a value (DBPUT): the forms of each type of field
// against the bytes shapelib writes for the same values into the same
// layout, the values that cannot go in, numbers too wide for their fields
// (fewer decimals, or a field widened when the table is finished or
// saved, read back by shapelib, GDAL and the layer), a field the table
// lacks, a record text shorter than its fields; a table built with it read back by
// shapelib and by the layer's own field routines, and an update in place
// that changes one field and no other byte.
#include <shapefil.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <variant>

#include "foundation/dbase/dbtable.h"
#include "tests/support/dbase_fixture.h"
#include "tests/support/ogrinfo.h"

namespace {

using dbtest::Field;

class DbasePut : public dbtest::DbaseTest {
  protected:
    // The layout of the cases: a magnifier code, a cell key, a real with
    // decimals, a name, a date and a real without decimals.
    const std::vector<Field> fields_ = {{"LUPE", 'C', 2},  {"IS", 'N', 4},   {"KF", 'N', 8, 3},
                                        {"NAME", 'C', 8},  {"DATUM", 'D', 8}, {"Q", 'F', 6}};
    // Opens an empty table of the layout for writing, so that its field
    // table is the one DBPUT looks in.
    void openForWriting(const std::string& name) {
        const auto img = dbtest::image(fields_);
        int32_t status = -1;
        DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), path(name), 0, status);
        ASSERT_EQ(status, 0) << console();
    }
    // The field bytes (no deletion flag) of record i of a file.
    static std::string recordBytes(const std::string& file, int i) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int h = static_cast<unsigned char>(bytes[8]) + 256 * static_cast<unsigned char>(bytes[9]);
        const int l = static_cast<unsigned char>(bytes[10]) + 256 * static_cast<unsigned char>(bytes[11]);
        return bytes.substr(static_cast<size_t>(h + i * l + 1), static_cast<size_t>(l - 1));
    }
    int offset(const std::string& name) const {
        int at = 0;
        for (const Field& f : fields_) {
            if (f.name == name) return at;
            at += f.width;
        }
        return -1;
    }
    int width(const std::string& name) const {
        for (const Field& f : fields_)
            if (f.name == name) return f.width;
        return 0;
    }
};

using Value = std::variant<std::string, int32_t, double>;

int32_t put(std::string& text, const std::string& name, const Value& v) {
    int32_t flag = 99;
    std::visit([&](const auto& value) { DBASE::DBPUT(text, name, value, flag); }, v);
    return flag;
}

// Each value in the field of its kind: what shapelib writes for the same
// value into the same field is the reference where it has a writer of that
// kind; the other forms by hand.
TEST_F(DbasePut, EachTypeOfFieldTakesItsValueInTheLayersForm) {
    struct Case {
        const char* field;
        Value value;
        const char* expected;
    };
    const Case cases[] = {
        // A magnifier code from its first character: the example's key of
        // the main grid is "0 ", never " 0".
        {"LUPE", 0, "0 "},
        {"LUPE", std::string("a"), "a "},
        {"LUPE", std::string("1 "), "1 "},
        {"LUPE", std::string(""), "  "},
        // A cell key right-justified, whatever form its text had.
        {"IS", 20, "  20"},
        {"IS", -5, "  -5"},
        {"IS", std::string(" 20 "), "  20"},
        {"IS", std::string("20"), "  20"},
        {"IS", std::string("  "), "    "},
        {"IS", 19.6, "  20"},
        // A real with the field's three decimals, also an integer; a number
        // given as text keeps its digits.
        {"KF", 2.5, "   2.500"},
        {"KF", 3, "   3.000"},
        {"KF", -0.25, "  -0.250"},
        {"KF", 0.0625, "   0.062"},
        {"KF", std::string("1.5E3"), "   1.5E3"},
        {"KF", std::string(" 0.0625"), "  0.0625"},
        {"NAME", std::string("GWM 1"), "GWM 1   "},
        {"NAME", std::string(" x"), " x      "},
        {"NAME", 7, "7       "},
        {"NAME", 2.5, "2.5     "},
        {"DATUM", std::string("20200701"), "20200701"},
        {"Q", 12.4, "    12"},
        {"Q", -3, "    -3"},
    };
    openForWriting("forms.dbf");
    for (const Case& c : cases) {
        std::string text(30, '#');
        EXPECT_EQ(put(text, c.field, c.value), DBASE::kPutWritten) << c.field << " " << c.expected;
        EXPECT_EQ(text.substr(static_cast<size_t>(offset(c.field)), static_cast<size_t>(width(c.field))),
                  c.expected)
            << c.field;
        // Nothing beside the field is touched.
        EXPECT_EQ(text.substr(0, static_cast<size_t>(offset(c.field))),
                  std::string(static_cast<size_t>(offset(c.field)), '#'));
    }
    int32_t status = 0;
    DBASE::DBCLOS(status);

    // shapelib's own writer on the same layout and values gives the same
    // bytes for every value it has a writer for.
    const std::string file = path("shapelib.dbf");
    DBFHandle dbf = DBFCreate(file.c_str());
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFAddField(dbf, "LUPE", FTString, 2, 0), 0);
    ASSERT_EQ(DBFAddField(dbf, "IS", FTInteger, 4, 0), 1);
    ASSERT_EQ(DBFAddField(dbf, "KF", FTDouble, 8, 3), 2);
    ASSERT_EQ(DBFAddField(dbf, "NAME", FTString, 8, 0), 3);
    ASSERT_EQ(DBFAddNativeFieldType(dbf, "DATUM", 'D', 8, 0), 4);
    ASSERT_EQ(DBFAddNativeFieldType(dbf, "Q", 'F', 6, 0), 5);
    ASSERT_TRUE(DBFWriteStringAttribute(dbf, 0, 0, "0"));
    ASSERT_TRUE(DBFWriteIntegerAttribute(dbf, 0, 1, -5));
    ASSERT_TRUE(DBFWriteDoubleAttribute(dbf, 0, 2, -0.25));
    ASSERT_TRUE(DBFWriteStringAttribute(dbf, 0, 3, "GWM 1"));
    ASSERT_TRUE(DBFWriteDoubleAttribute(dbf, 0, 5, 12.4));
    ASSERT_TRUE(DBFWriteStringAttribute(dbf, 1, 0, "a"));
    ASSERT_TRUE(DBFWriteIntegerAttribute(dbf, 1, 1, 20));
    ASSERT_TRUE(DBFWriteDoubleAttribute(dbf, 1, 2, 1500.0));
    ASSERT_TRUE(DBFWriteStringAttribute(dbf, 1, 3, "7"));
    ASSERT_TRUE(DBFWriteDoubleAttribute(dbf, 1, 5, -3.0));
    DBFClose(dbf);
    const std::string shapelib0 = recordBytes(file, 0), shapelib1 = recordBytes(file, 1);
    openForWriting("again.dbf");
    std::string ours0, ours1;
    const std::vector<std::pair<std::string, Value>> first = {
        {"LUPE", 0}, {"IS", -5}, {"KF", -0.25}, {"NAME", std::string("GWM 1")}, {"Q", 12.4}};
    const std::vector<std::pair<std::string, Value>> second = {
        {"LUPE", std::string("a")}, {"IS", 20}, {"KF", 1500.0}, {"NAME", 7}, {"Q", -3}};
    for (const auto& [name, v] : first) EXPECT_EQ(put(ours0, name, v), DBASE::kPutWritten) << name;
    for (const auto& [name, v] : second) EXPECT_EQ(put(ours1, name, v), DBASE::kPutWritten) << name;
    DBASE::DBCLOS(status);
    for (const char* name : {"LUPE", "IS", "KF", "NAME", "Q"}) {
        const size_t at = static_cast<size_t>(offset(name)), w = static_cast<size_t>(width(name));
        EXPECT_EQ(ours0.substr(at, w), shapelib0.substr(at, w)) << name;
        EXPECT_EQ(ours1.substr(at, w), shapelib1.substr(at, w)) << name;
    }
}

// A value that cannot go in, and a field the table lacks, leave the record
// text as it was: a text too long for its field, a real that is no number,
// and a number that fits in no decimals where no record is named to keep
// it for; a record text shorter than the field is padded.
TEST_F(DbasePut, WhatCannotGoInOrHasNoFieldLeavesTheRecordAsItWas) {
    struct Case {
        const char* field;
        Value value;
        int32_t flag;
    };
    const Case cases[] = {
        {"LUPE", 100, DBASE::kPutTooWide},
        {"LUPE", std::string("abc"), DBASE::kPutTooWide},
        {"IS", 12345, DBASE::kPutTooWide},
        {"IS", -1000, DBASE::kPutTooWide},
        {"IS", std::string("12345"), DBASE::kPutTooWide},
        {"IS", std::string("1 2 3 4 5"), DBASE::kPutTooWide},
        {"KF", 123456789.0, DBASE::kPutTooWide},
        {"KF", std::numeric_limits<double>::quiet_NaN(), DBASE::kPutNoNumber},
        {"KF", std::numeric_limits<double>::infinity(), DBASE::kPutNoNumber},
        {"NAME", std::string("too long a name"), DBASE::kPutTooWide},
        {"NAME", std::numeric_limits<double>::infinity(), DBASE::kPutNoNumber},
        {"ZEXP", 1, DBASE::kPutNoField},
        {"", std::string("x"), DBASE::kPutNoField},
    };
    openForWriting("limits.dbf");
    for (const Case& c : cases) {
        std::string text(30, '#');
        EXPECT_EQ(put(text, c.field, c.value), c.flag) << c.field;
        EXPECT_FALSE(DBASE::putDone(c.flag));
        EXPECT_EQ(text, std::string(30, '#')) << c.field;
    }
    // Trailing blanks of a text do not count against the field.
    std::string text;
    EXPECT_EQ(put(text, "name", std::string("GWM 1       ")), DBASE::kPutWritten);
    // The record text grew up to the end of the field, blanks before it.
    EXPECT_EQ(text, std::string(14, ' ') + "GWM 1   ");
    int32_t status = 0;
    DBASE::DBCLOS(status);
}

// A number too wide for its field at its decimals goes in with as many as
// fit, rounded (kPutFewerDecimals, a value in the table like any other);
// one that fits at its decimals keeps the bytes it always had.
TEST_F(DbasePut, ANumberTooWideAtItsDecimalsGoesInWithFewer) {
    struct Case {
        const char* field;
        Value value;
        int32_t flag;
        const char* expected;
    };
    const Case cases[] = {
        {"KF", 1234.5678, DBASE::kPutWritten, "1234.568"},
        {"KF", 12345.678, DBASE::kPutFewerDecimals, "12345.68"},
        {"KF", -123456.4, DBASE::kPutFewerDecimals, " -123456"},
        // Rounded to no decimals, 9999999.6 carries into an eighth digit.
        {"KF", 9999999.6, DBASE::kPutFewerDecimals, "10000000"},
        {"KF", 1234567, DBASE::kPutFewerDecimals, " 1234567"},
        {"KF", std::string("-2.4E3"), DBASE::kPutWritten, "  -2.4E3"},
        {"KF", std::string("12345.6789"), DBASE::kPutFewerDecimals, "12345.68"},
        {"Q", 123456.4, DBASE::kPutWritten, "123456"},
    };
    openForWriting("fewer.dbf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string text(30, '#');
        EXPECT_EQ(put(text, c.field, c.value), c.flag);
        EXPECT_TRUE(DBASE::putDone(c.flag));
        EXPECT_EQ(text.substr(static_cast<size_t>(offset(c.field)), static_cast<size_t>(width(c.field))),
                  c.expected);
    }
    int32_t status = 0;
    DBASE::DBCLOS(status);
}

// The field of a record text as the layer reads it back.
double realOf(const std::string& text, const char* name) {
    double v = -1.0;
    int32_t flag = -1;
    DBASE::DBREA8(text, name, v, flag);
    EXPECT_EQ(flag, 0) << name;
    return v;
}

// A number that fits its field in no decimals, put for a record, is kept
// (kPutWidened, the field holding its exponent form or blanks meanwhile),
// and its field is widened when the table is finished, before it goes in
// place: shapelib, GDAL and the layer's own readers read every value by the
// new header; the fields of the other records keep their texts,
// right-aligned in the wider field. A later put of the same record and
// field replaces a kept number.
TEST_F(DbasePut, ANumberThatFitsInNoDecimalsWidensItsFieldWhenTheTableIsFinished) {
    struct Row {
        int64_t is;
        double kf;
        int32_t isFlag, kfFlag;
    };
    // Well rates of 2,400 and 50,000 m3/d, a cell key of five digits.
    const Row rows[] = {
        {20, 2.5, DBASE::kPutWritten, DBASE::kPutWritten},
        {12345, -240.125, DBASE::kPutWidened, DBASE::kPutWritten},
        {7, -50000.0, DBASE::kPutWritten, DBASE::kPutFewerDecimals},
        {9, -123456789.25, DBASE::kPutWritten, DBASE::kPutWidened},
    };
    openForWriting("wide.dbf");
    int32_t status = 0;
    for (int32_t k = 1; k <= 4; ++k) {
        const Row& r = rows[k - 1];
        std::string text;
        int32_t flag = 99;
        DBASE::DBPUT(text, k, "is", DBASE::FieldValue::of(r.is), flag);
        EXPECT_EQ(flag, r.isFlag) << k;
        DBASE::DBPUT(text, k, "kf", DBASE::FieldValue::of(r.kf), flag);
        EXPECT_EQ(flag, r.kfFlag) << k;
        DBASE::DBPUT(text, k, "name", DBASE::FieldValue::of(std::string_view("GWM")), flag);
        if (k == 4) {
            // Kept meanwhile in the exponent form that fits the field.
            EXPECT_EQ(text.substr(static_cast<size_t>(offset("KF")), 8), "-1.2E+08");
        }
        if (k == 1) {
            // A number kept and then replaced by one that fits: nothing of
            // the first is left.
            DBASE::DBPUT(text, k, "q", DBASE::FieldValue::of(int64_t{12345678}), flag);
            EXPECT_EQ(flag, DBASE::kPutWidened);
            DBASE::DBPUT(text, k, "q", DBASE::FieldValue::of(int64_t{-3}), flag);
            EXPECT_EQ(flag, DBASE::kPutWritten);
        }
        DBASE::DBWRITS(k == 1 ? 1 : k == 4 ? 3 : 2, text, status);
        ASSERT_EQ(status, 0) << console();
    }
    const std::string file = path("wide.dbf");
    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 4);
    char name[12];
    int w = 0, d = 0;
    DBFGetFieldInfo(dbf, 1, name, &w, &d);
    EXPECT_EQ(w, 5);  // "12345"
    DBFGetFieldInfo(dbf, 2, name, &w, &d);
    EXPECT_EQ(w, 10);  // "-123456789"
    EXPECT_EQ(d, 3);
    DBFGetFieldInfo(dbf, 5, name, &w, &d);
    EXPECT_EQ(w, 6);  // Q stays: the kept number was replaced
    const double kf[] = {2.5, -240.125, -50000.0, -123456789.0};
    const int is[] = {20, 12345, 7, 9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, i, 1), is[i]);
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, i, 2), kf[i], 0.5e-3) << i;
        EXPECT_STREQ(DBFReadStringAttribute(dbf, i, 3), "GWM");
    }
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, 5), -3);
    DBFClose(dbf);
    // GDAL reads the widened header and every value.
    const std::string info = OGRINFO::read(file, path("wide.txt"));
    EXPECT_NE(info.find("IS (Integer) = 12345"), std::string::npos) << info;
    EXPECT_NE(info.find("KF (Real) = -123456789"), std::string::npos) << info;
    EXPECT_NE(info.find("KF (Real) = -50000"), std::string::npos) << info;
    // And so do the layer's own field routines, by its header.
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DBASE::DBFIELDL("kf"), 10);
    std::string text;
    bool end = false;
    for (int i = 0; i < 4; ++i) {
        DBASE::DBREADL(text, end, status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(realOf(text, "kf"), kf[i], 0.5e-3);
        int32_t v = 0, flag = -1;
        DBASE::DBINT(text, "is", v, flag);
        EXPECT_EQ(v, is[i]);
    }
    // The widened field's other texts right-aligned: "   2.500" in ten.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("   20     2.500GWM"), std::string::npos);
}

// An update in place: a number kept for the record it is put in, its field
// widened when the table is saved; a table given up keeps nothing of it.
TEST_F(DbasePut, AnUpdateWidensTheFieldWhenTheTableIsSaved) {
    dbtest::Table t{fields_,
                    {dbtest::record(fields_, {"0", "1", "1.000", "GWM 1", "20200101", "1"}),
                     dbtest::record(fields_, {"0", "2", "2.000", "GWM 2", "20200101", "2"})}};
    const std::string file = path("update.dbf");
    writeBytes(file, dbtest::tableBytes(t));
    std::ifstream in0(file, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in0)), std::istreambuf_iterator<char>());
    in0.close();
    int32_t status = 0, flag = 0;
    // Given up: the table as it was.
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    std::string text;
    DBASE::DBREAD(2, text, status);
    DBASE::DBPUT(text, 2, "kf", DBASE::FieldValue::of(-1.0e9), flag);
    EXPECT_EQ(flag, DBASE::kPutWidened);
    DBASE::DBWRIT(2, text, status);
    DBASE::DBDISCARD();
    std::ifstream in1(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in1)), std::istreambuf_iterator<char>()), before);
    in1.close();
    // Saved: widened.
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    DBASE::DBREAD(2, text, status);
    DBASE::DBPUT(text, 2, "kf", DBASE::FieldValue::of(-1.0e9), flag);
    DBASE::DBWRIT(2, text, status);
    ASSERT_EQ(status, 0);
    DBASE::DBCLOS(status);
    ASSERT_EQ(status, 0) << console();
    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, 2), 1.0);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 2), -1.0e9);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 3), "GWM 2");
    char name[12];
    int w = 0, d = 0;
    DBFGetFieldInfo(dbf, 2, name, &w, &d);
    EXPECT_EQ(w, 11);  // "-1000000000"
    DBFClose(dbf);
}

// A field given by its place, type, width and decimals takes the same
// forms as one found by name (no table open).
TEST_F(DbasePut, AFieldGivenByItsPlaceTakesTheSameForms) {
    struct Case {
        int32_t position;
        char type;
        int32_t width, decimals;
        DBASE::FieldValue value;
        int32_t flag;
        const char* text;
    };
    const Case cases[] = {
        {3, 'C', 2, 0, DBASE::FieldValue::of(int64_t{5}), DBASE::kPutWritten, "##5 ##"},
        {2, 'N', 4, 2, DBASE::FieldValue::of(1.5), DBASE::kPutWritten, "#1.50#"},
        {1, 'n', 3, 0, DBASE::FieldValue::of(std::string_view("7")), DBASE::kPutWritten, "  7###"},
        {1, 'C', 2, 0, DBASE::FieldValue::of(int64_t{100}), DBASE::kPutTooWide, "######"},
        {0, 'C', 2, 0, DBASE::FieldValue::of(int64_t{1}), DBASE::kPutNoField, "######"},
    };
    for (const Case& c : cases) {
        std::string text(6, '#');
        int32_t flag = 99;
        DBASE::DBPUTAT(text, c.position, c.type, c.width, c.decimals, c.value, flag);
        EXPECT_EQ(flag, c.flag) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

// A table built field by field with DBPUT: shapelib and the layer's field
// routines read back every value; a table handle writes the same bytes.
TEST_F(DbasePut, ATableBuiltWithItReadsBackInShapelibAndTheLayer) {
    struct Row {
        int32_t lupe, is;
        double kf;
        std::string name;
    };
    const std::vector<Row> rows = {{0, 20, 2.5, "GWM 1"}, {1, 15, -0.125, "GWM 2"}, {9, 9999, 0.0, ""}};
    openForWriting("built.dbf");
    int32_t status = 0;
    std::vector<std::string> texts;
    for (size_t k = 0; k < rows.size(); ++k) {
        std::string text;
        int32_t flag = 0;
        DBASE::DBPUT(text, "lupe", rows[k].lupe, flag);
        DBASE::DBPUT(text, "IS", rows[k].is, flag);
        DBASE::DBPUT(text, "kf", rows[k].kf, flag);
        DBASE::DBPUT(text, "name", rows[k].name, flag);
        DBASE::DBPUT(text, "datum", "20200701", flag);
        DBASE::DBPUT(text, "q", 7, flag);
        EXPECT_EQ(flag, DBASE::kPutWritten);
        texts.push_back(text);
        DBASE::DBWRITS(k == 0 ? 1 : k + 1 == rows.size() ? 3 : 2, text, status);
        ASSERT_EQ(status, 0) << console();
    }
    const std::string file = path("built.dbf");
    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, i, 0)), std::to_string(rows[static_cast<size_t>(i)].lupe));
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, i, 1), rows[static_cast<size_t>(i)].is);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, i, 2), rows[static_cast<size_t>(i)].kf);
        EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, i, 3)), rows[static_cast<size_t>(i)].name);
        EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, i, 4)), "20200701");
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, i, 5), 7);
    }
    DBFClose(dbf);
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    std::string text;
    bool end = false;
    for (size_t k = 0; k < rows.size(); ++k) {
        DBASE::DBREADL(text, end, status);
        ASSERT_EQ(status, 0);
        std::string lupe;
        int32_t is = 0, flag = -1;
        double kf = 1e9;
        DBASE::DBASCI(text, "lupe", lupe, flag);
        EXPECT_EQ(lupe, std::to_string(rows[k].lupe) + " ");
        DBASE::DBINT(text, "is", is, flag);
        EXPECT_EQ(is, rows[k].is);
        DBASE::DBREA8(text, "kf", kf, flag);
        EXPECT_DOUBLE_EQ(kf, rows[k].kf);
    }
    // The handle of a table of its own writes the same record.
    DBASE::Table table;
    const auto img = dbtest::image(fields_);
    table.create(img, static_cast<int32_t>(img.size()), path("handle.dbf"), 0, status);
    ASSERT_EQ(status, 0);
    std::string own;
    int32_t flag = 0;
    table.put(own, "lupe", DBASE::FieldValue::of(int64_t{0}), flag);
    table.put(own, "is", DBASE::FieldValue::of(int64_t{20}), flag);
    table.put(own, "kf", DBASE::FieldValue::of(2.5), flag);
    table.put(own, "name", DBASE::FieldValue::of(std::string_view("GWM 1")), flag);
    table.put(own, "datum", DBASE::FieldValue::of(std::string_view("20200701")), flag);
    table.put(own, "q", DBASE::FieldValue::of(int64_t{7}), flag);
    EXPECT_EQ(own, texts[0]);
    table.discard();
}

// An update in place: the key fields of a record read with DBREAD and
// changed with DBPUT, written back with DBWRIT; the file differs from
// before in those bytes alone.
TEST_F(DbasePut, AnUpdateChangesTheFieldAndNoOtherByte) {
    dbtest::Table t{fields_,
                    {dbtest::record(fields_, {"9", "99", "1.000", "GWM 1", "20200101", "1"}),
                     dbtest::record(fields_, {"9", "99", "2.000", "GWM 2", "20200101", "2"})}};
    const std::string file = path("update.dbf");
    writeBytes(file, dbtest::tableBytes(t));
    std::ifstream in0(file, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in0)), std::istreambuf_iterator<char>());
    in0.close();
    int32_t status = 0;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    std::string text;
    DBASE::DBREAD(1, text, status);
    int32_t flag = 0;
    DBASE::DBPUT(text, "lupe", 0, flag);
    DBASE::DBPUT(text, "is", 20, flag);
    DBASE::DBWRIT(1, text, status);
    ASSERT_EQ(status, 0);
    DBASE::DBCLOS(status);
    ASSERT_EQ(status, 0);
    std::ifstream in1(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in1)), std::istreambuf_iterator<char>());
    ASSERT_EQ(after.size(), before.size());
    const size_t record1 = 32 * fields_.size() + 33 + 1;
    std::string expected = before;
    expected.replace(record1 + static_cast<size_t>(offset("LUPE")), 2, "0 ");
    expected.replace(record1 + static_cast<size_t>(offset("IS")), 4, "  20");
    // The header carries the date of the update.
    EXPECT_EQ(after.substr(4), expected.substr(4));
}

}  // namespace
