// dBase tables of the tool tests: written byte by byte from fields and
// values, and read back by two independent readers, shapelib and GDAL's
// ogr2ogr (which converts the table to CSV). Rows are maps from the field
// name in lower case to the value without surrounding blanks.
#pragma once

#include <shapefil.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbase_fixture.h"
#include "foundation/base/fixedtext.h"
#include "test_folder.h"
#include "foundation/base/utilit90.h"

namespace tooltables {

using Row = std::map<std::string, std::string>;

// A table of the fields with one record per row of values (in field order).
inline void writeTable(const std::filesystem::path& file, const std::vector<dbtest::Field>& fields,
                       const std::vector<std::vector<std::string>>& rows) {
    dbtest::Table t{fields, {}};
    for (const auto& r : rows) t.records.push_back(dbtest::record(fields, r));
    writeBytes(file, dbtest::tableBytes(t));
}

// The rows of a parameter table of i columns, j rows and l layers, ordered
// by jz, is, mg (the last record's is, jz, mg are i, j, l): lupe "0", the
// cell key, then the values.
inline std::vector<std::vector<std::string>> gridRows(int i, int j, int l, const std::vector<std::string>& values) {
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= j; ++jz)
        for (int is = 1; is <= i; ++is)
            for (int mg = 1; mg <= l; ++mg) {
                std::vector<std::string> row = {"0", std::to_string(is), std::to_string(jz), std::to_string(mg)};
                row.insert(row.end(), values.begin(), values.end());
                rows.push_back(std::move(row));
            }
    return rows;
}

// The fields of a parameter table that holds display values beside its
// kf: the value's texts w and wexp, its colours and its text.
inline const std::vector<dbtest::Field> kDisplayParameterFields = {
    {"LUPE", 'C', 1}, {"IS", 'N', 3},   {"JZ", 'N', 3},   {"MG", 'N', 2},   {"KF1", 'N', 6, 2},
    {"W", 'C', 7},    {"WEXP", 'C', 3}, {"COLB", 'C', 2}, {"COLA", 'C', 2}, {"ASCI", 'C', 32}};

// The rows of such a table of 4 columns (3 cells and the closing line), 3
// rows and 2 layers, each of the kf given and no display value.
inline std::vector<std::vector<std::string>> displayParameterRows(const std::string& kf) {
    return gridRows(4, 3, 2, {kf, "", "", "", "", ""});
}

inline std::string trimmed(const std::string& text) {
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
}

// The table as shapelib reads it.
inline std::vector<Row> readWithShapelib(const std::filesystem::path& file) {
    std::vector<Row> rows;
    std::unique_ptr<DBFInfo, void (*)(DBFHandle)> dbf(DBFOpen(file.c_str(), "rb"), DBFClose);
    if (!dbf) return rows;
    const int fields = DBFGetFieldCount(dbf.get());
    for (int r = 0; r < DBFGetRecordCount(dbf.get()); ++r) {
        Row row;
        for (int f = 0; f < fields; ++f) {
            char name[16] = {};
            DBFGetFieldInfo(dbf.get(), f, name, nullptr, nullptr);
            const char* value = DBFReadStringAttribute(dbf.get(), r, f);
            row[FIXEDTEXT::lowerCopy(name)] = trimmed(value == nullptr ? "" : value);
        }
        rows.push_back(row);
    }
    return rows;
}

// One line of CSV as GDAL writes it: fields separated by commas, a field
// with a comma or a quote in double quotes.
inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (quoted) {
            if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
                field += '"';
                ++k;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// True when GDAL's ogr2ogr can be run.
inline bool haveGdal() {
    const std::string arguments[] = {"ogr2ogr", "--version"};
    int32_t code = -1;
    return runAndWait(arguments, code) == 0 && code == 0;
}

// The table as GDAL reads it (converted to CSV in the scratch folder).
inline std::vector<Row> readWithGdal(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    const std::filesystem::path csv = scratch / (file.stem().string() + "_gdal.csv");
    std::filesystem::remove(csv);
    const std::string arguments[] = {"ogr2ogr", "-f", "CSV", csv.string(), file.string()};
    int32_t code = -1;
    std::vector<Row> rows;
    if (runAndWait(arguments, code) != 0 || code != 0) return rows;
    std::istringstream in(fileContent(csv));
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        const auto fields = csvFields(line);
        if (header.empty()) {
            for (const auto& h : fields) header.push_back(FIXEDTEXT::lowerCopy(h));
            continue;
        }
        Row row;
        for (size_t k = 0; k < header.size() && k < fields.size(); ++k) row[header[k]] = trimmed(fields[k]);
        rows.push_back(row);
    }
    return rows;
}

// The grid lines of a parameter table from its records as read: x of the
// records of row 1, y of those of column 1, both of layer 1, in record
// order.
inline void gridLines(const std::vector<Row>& rows, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (const Row& r : rows) {
        if (r.at("mg") != "1") continue;
        if (r.at("jz") == "1") x.push_back(std::stod(r.at("x")));
        if (r.at("is") == "1") y.push_back(std::stod(r.at("y")));
    }
}

}  // namespace tooltables
