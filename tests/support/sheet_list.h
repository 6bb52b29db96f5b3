// The hydrograph sheet lists of the tests: the series names of a saved run
// (its gangline.nam read byte by byte), a list row of a model cell taken
// from a stored series name, and the list written with shapelib as an
// independent dBase writer.
#pragma once

#include <shapefil.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "file_bytes.h"

namespace sheetlist {

// One row of a layout-1 list.
struct Row {
    std::string name, lupe;
    int is = 0, jz = 0, mg = 0;
    std::string namegang, com;
};

inline std::string bytesOf(const std::filesystem::path& file) {
    return FILEBYTES::read(file);
}

// The stored series names (12 characters) of the run in the folder "save"
// of the project: four characters to a little-endian word, the first in
// its highest byte.
inline std::vector<std::string> seriesNames(const std::filesystem::path& project) {
    const std::string header = bytesOf(project / "save" / "gangline.inf");
    const std::string names = bytesOf(project / "save" / "gangline.nam");
    std::vector<std::string> out;
    if (header.size() < 4) return out;
    int32_t count = 0;
    std::memcpy(&count, header.data(), 4);
    for (int32_t i = 1; i <= count && 12 * static_cast<size_t>(i) <= names.size(); ++i) {
        std::string name = names.substr(12 * static_cast<size_t>(i - 1), 12);
        for (size_t w = 0; w < 12; w += 4)
            std::reverse(name.begin() + static_cast<std::ptrdiff_t>(w), name.begin() + static_cast<std::ptrdiff_t>(w + 4));
        out.push_back(name);
    }
    return out;
}

// The row of a cell from its stored name: characters 1-3, the refinement
// code (32 + refinement), column (5-7), row (8-10), layer (11-12).
inline Row cellRow(const std::string& stored, const std::string& group) {
    Row r;
    r.name = stored.substr(0, 3);
    const int refinement = static_cast<unsigned char>(stored[3]) - 32;
    r.lupe = refinement <= 0 || refinement > 31 ? " " : std::string(1, "0123456789abcdefghijklmnopqrstuv"[refinement]);
    const auto number = [&](size_t at, size_t w) {
        const std::string s = stored.substr(at, w);
        return s.find_first_not_of(' ') == std::string::npos ? 0 : std::stoi(s);
    };
    r.is = number(4, 3);
    r.jz = number(7, 3);
    r.mg = number(10, 2);
    r.namegang = group;
    return r;
}

// The list of the example's run: its wells (names beginning "brn") as one
// group, each well and the fixed head ("spl") on a sheet of its own
// ("w1", "w2", ... and "fixed"), and a template row that makes no sheet.
inline std::vector<Row> exampleRows(const std::vector<std::string>& names) {
    std::vector<Row> rows;
    std::vector<std::string> wells;
    std::string fixed;
    for (const std::string& n : names) {
        if (n.compare(0, 3, "brn") == 0) wells.push_back(n);
        if (n.compare(0, 3, "spl") == 0 && fixed.empty()) fixed = n;
    }
    for (const std::string& w : wells) rows.push_back(cellRow(w, "wells"));
    int k = 0;
    for (const std::string& w : wells) rows.push_back(cellRow(w, "w" + std::to_string(++k)));
    if (!fixed.empty()) {
        rows.push_back(cellRow(fixed, "fixed"));
        Row muster = cellRow(fixed, "template");
        muster.com = "Muster";
        rows.push_back(muster);
    }
    return rows;
}

// A further column of a list: its name, shapelib type, width, decimals and
// the value of each row as text.
struct Column {
    std::string name;
    DBFFieldType type = FTString;
    int width = 32, decimals = 0;
    std::vector<std::string> values;
};

// The list written with shapelib: name, lupe, is, jz, mg, namegang, com,
// the axis columns hmin .. dq (all 0) and the further columns.
inline bool writeList(const std::filesystem::path& file, const std::vector<Row>& rows,
                      const std::vector<Column>& more = {}) {
    DBFHandle t = DBFCreate(file.c_str());
    if (t == nullptr) return false;
    DBFAddField(t, "NAME", FTString, 12, 0);
    DBFAddField(t, "LUPE", FTString, 1, 0);
    DBFAddField(t, "IS", FTInteger, 4, 0);
    DBFAddField(t, "JZ", FTInteger, 4, 0);
    DBFAddField(t, "MG", FTInteger, 3, 0);
    DBFAddField(t, "NAMEGANG", FTString, 12, 0);
    DBFAddField(t, "COM", FTString, 8, 0);
    for (const char* f : {"HMIN", "HMAX", "DH", "QMIN", "QMAX", "DQ"}) DBFAddField(t, f, FTDouble, 10, 3);
    for (const Column& c : more) DBFAddField(t, c.name.c_str(), c.type, c.width, c.decimals);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = static_cast<int>(k);
        DBFWriteStringAttribute(t, r, 0, rows[k].name.c_str());
        DBFWriteStringAttribute(t, r, 1, rows[k].lupe.c_str());
        DBFWriteIntegerAttribute(t, r, 2, rows[k].is);
        DBFWriteIntegerAttribute(t, r, 3, rows[k].jz);
        DBFWriteIntegerAttribute(t, r, 4, rows[k].mg);
        DBFWriteStringAttribute(t, r, 5, rows[k].namegang.c_str());
        DBFWriteStringAttribute(t, r, 6, rows[k].com.c_str());
        for (int f = 7; f < 13; ++f) DBFWriteDoubleAttribute(t, r, f, 0.0);
        for (size_t c = 0; c < more.size(); ++c) {
            const std::string v = k < more[c].values.size() ? more[c].values[k] : std::string();
            if (more[c].type == FTDouble)
                DBFWriteDoubleAttribute(t, r, 13 + static_cast<int>(c), v.empty() ? 0.0 : std::stod(v));
            else if (more[c].type == FTDate)  // the characters yyyymmdd as they stand
            {
                std::string date = v;
                DBFWriteAttributeDirectly(t, r, 13 + static_cast<int>(c), date.data());
            }
            else
                DBFWriteStringAttribute(t, r, 13 + static_cast<int>(c), v.c_str());
        }
    }
    DBFClose(t);
    return true;
}

// A list of the given columns alone (shapelib): one row for each value of
// the first column; a value of a number column that is no number is
// written as it stands.
inline bool writeTable(const std::filesystem::path& file, const std::vector<Column>& columns) {
    DBFHandle t = DBFCreate(file.c_str());
    if (t == nullptr || columns.empty()) return false;
    for (const Column& c : columns) DBFAddField(t, c.name.c_str(), c.type, c.width, c.decimals);
    for (size_t k = 0; k < columns[0].values.size(); ++k) {
        const int r = static_cast<int>(k);
        for (size_t c = 0; c < columns.size(); ++c) {
            const int f = static_cast<int>(c);
            std::string v = k < columns[c].values.size() ? columns[c].values[k] : std::string();
            if (columns[c].type == FTDouble && !v.empty() && v.find_first_not_of("0123456789.-+eE ") == std::string::npos)
                DBFWriteDoubleAttribute(t, r, f, std::stod(v));
            else if (columns[c].type == FTDouble || columns[c].type == FTDate) {
                v.resize(static_cast<size_t>(columns[c].width), ' ');
                DBFWriteAttributeDirectly(t, r, f, v.data());
            } else
                DBFWriteStringAttribute(t, r, f, v.c_str());
        }
    }
    DBFClose(t);
    return true;
}

}  // namespace sheetlist
