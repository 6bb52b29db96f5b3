// Shapelib for the tests, as another program uses it: dBase tables written
// by it (the fields with shapelib's types and widths, then a record per row
// of values in field order: a text goes into a text field as it is and into
// a date field as its yyyymmdd bytes, a number into a real or whole-number
// field, an empty value ({}) is shapelib's null), and a shapefile that the
// program wrote opened by it to be read back.
#pragma once

#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace SHAPELIBFILES {

struct Field {
    std::string name;
    DBFFieldType type;
    int width, decimals = 0;
};

struct Value {
    enum class Kind { Null, Text, Number } kind = Kind::Null;
    std::string text;
    double number = 0.0;
    Value() = default;
    Value(const char* t) : kind(Kind::Text), text(t) {}
    Value(std::string t) : kind(Kind::Text), text(std::move(t)) {}
    Value(double v) : kind(Kind::Number), number(v) {}
    Value(int v) : kind(Kind::Number), number(v) {}
};

using Row = std::vector<Value>;

inline void writeTable(const std::filesystem::path& file, const std::vector<Field>& fields,
                       const std::vector<Row>& rows) {
    DBFHandle t = DBFCreate(file.c_str());
    ASSERT_NE(t, nullptr);
    for (const Field& f : fields) DBFAddField(t, f.name.c_str(), f.type, f.width, f.decimals);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int k = static_cast<int>(r);
        for (size_t c = 0; c < fields.size(); ++c) {
            const int i = static_cast<int>(c);
            const Value v = c < rows[r].size() ? rows[r][c] : Value{};
            if (v.kind == Value::Kind::Null) {
                DBFWriteNULLAttribute(t, k, i);
            } else if (v.kind == Value::Kind::Number && fields[c].type == FTInteger) {
                DBFWriteIntegerAttribute(t, k, i, static_cast<int>(v.number));
            } else if (v.kind == Value::Kind::Number) {
                DBFWriteDoubleAttribute(t, k, i, v.number);
            } else if (fields[c].type == FTDate) {
                std::string bytes = v.text;
                DBFWriteAttributeDirectly(t, k, i, bytes.data());
            } else {
                DBFWriteStringAttribute(t, k, i, v.text.c_str());
            }
        }
    }
    DBFClose(t);
}

// A shapefile opened by shapelib: its shapes and its table by the stem (a
// handle null where that file cannot be opened), the count and type of its
// shapes; both closed with it.
struct Opened {
    explicit Opened(const std::string& stem)
        : shp(SHPOpen(stem.c_str(), "rb")), dbf(DBFOpen(stem.c_str(), "rb")) {
        if (shp != nullptr) SHPGetInfo(shp, &shapes, &type, nullptr, nullptr);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() {
        if (shp != nullptr) SHPClose(shp);
        if (dbf != nullptr) DBFClose(dbf);
    }
    SHPHandle shp;
    DBFHandle dbf;
    int shapes = 0, type = 0;
};

// The values of a field of a table, read by shapelib (blank for an empty
// field); a table or a field it cannot find fails the test.
inline std::vector<std::string> column(const std::filesystem::path& file, const char* field) {
    std::vector<std::string> values;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return values;
    const int f = DBFGetFieldIndex(dbf, field);
    EXPECT_GE(f, 0) << field;
    for (int r = 0; r < DBFGetRecordCount(dbf) && f >= 0; ++r)
        values.push_back(DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f));
    DBFClose(dbf);
    return values;
}

// The width of a field as the table's header gives it; a table or a field
// it cannot find fails the test (width 0).
inline int width(const std::filesystem::path& file, const char* field) {
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return 0;
    const int f = DBFGetFieldIndex(dbf, field);
    EXPECT_GE(f, 0) << field;
    int w = 0;
    if (f >= 0) DBFGetFieldInfo(dbf, f, nullptr, &w, nullptr);
    DBFClose(dbf);
    return w;
}

}  // namespace SHAPELIBFILES
