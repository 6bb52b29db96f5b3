// The batch driver's storage shared by the branches of the list layouts:
// the sheet list read whole at the set-up, the grouping of its rows by
// their sheet names, the sheet values of one row and the buffers of the
// sheets.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/base/work_job.h"
#include "hydrograph_data.h"
#include "tlvgangp.h"

namespace HYDROGRAPH::SHEETBATCH {

// The sheet list as read at the set-up: its records and the place of every
// column, so that the branches read it without holding the table open.
struct SheetList {
    std::string path;
    std::vector<std::string> records;
    struct Field {
        int32_t position = 0, width = 0;
    };
    std::map<std::string, Field> fields;

    Field field(std::string_view name) const {
        const auto f = fields.find(std::string(name));
        return f == fields.end() ? Field{} : f->second;
    }
    bool has(std::string_view name) const { return field(name).width > 0; }
    // The column's characters, cut or padded to width (its own width when
    // 0); blank when the list has no such column.
    std::string text(const std::string& record, std::string_view name, size_t width = 0) const {
        const Field f = field(name);
        const size_t w = width == 0 ? static_cast<size_t>(std::max(f.width, 1)) : width;
        if (f.width <= 0) return std::string(w, ' ');
        std::string s(static_cast<size_t>(f.width), ' ');
        for (int32_t k = 0; k < f.width; ++k) {
            const size_t at = static_cast<size_t>(f.position - 1 + k);
            if (at < record.size()) s[static_cast<size_t>(k)] = record[at];
        }
        return FIXEDTEXT::fit(s, w);
    }
    // The trimmed text of a number column, 1 to 20 wide: false when the
    // column is missing or too wide; empty for a blank field or one that
    // begins with "*" (both read as 0).
    bool numberText(const std::string& record, std::string_view name, std::string& s) const {
        s.clear();
        const Field f = field(name);
        if (f.width < 1 || f.width > 20) return false;
        s = FIXEDTEXT::trimRight(text(record, name));
        const size_t from = s.find_first_not_of(' ');
        s = from == std::string::npos || s[from] == '*' ? std::string() : s.substr(from);
        return true;
    }
    // A number column: blank or "*..." is 0; missing, too wide or no
    // number is 0 with false.
    bool number(const std::string& record, std::string_view name, double& value) const {
        value = 0.0;
        std::string s;
        if (!numberText(record, name, s)) return false;
        if (s.empty()) return true;
        for (char& c : s)
            if (c == 'd' || c == 'D') c = 'E';
        char* end = nullptr;
        value = std::strtod(s.c_str(), &end);
        if (end == nullptr || *end != '\0') {
            value = 0.0;
            return false;
        }
        return true;
    }
    bool real(const std::string& record, std::string_view name, float& value) const {
        double d = 0.0;
        const bool ok = number(record, name, d);
        value = static_cast<float>(d);
        return ok;
    }
    bool integer(const std::string& record, std::string_view name, int32_t& value) const {
        value = 0;
        std::string s;
        if (!numberText(record, name, s)) return false;
        if (s.empty()) return true;
        char* end = nullptr;
        const long v = std::strtol(s.c_str(), &end, 10);
        if (end == nullptr || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
        value = static_cast<int32_t>(v);
        return true;
    }
};

bool readList(const std::string& path, SheetList& list, int32_t& status);

// A dBase date yyyymmdd as dd.mm.yyyy; blank when its first 4 characters are.
std::string listDate(const std::string& d);

// The failing row: its text on the console, its number and text in the
// message.
void rowError(const SheetList& list, size_t record, int32_t& status);
// A number column of the row that cannot be read: the row, the column and
// the row's text in the message.
void columnError(const SheetList& list, size_t record, std::string_view column, int32_t& status);
// A row that names a series (a cell, a well, a water) the run does not
// hold: named with its number and text (an information, TLVTOOLS 415); it
// makes no sheet and the batch goes on.
void seriesMissing(const SheetList& list, size_t record);

// The sheet values of one row, then the dates and the marker defaults.
// flowsRequired: hmin .. dq must read. A number column that holds no
// number is named with the row (an information, status 0) and the row is
// not usable. False after a failure.
bool fillValues(const SheetList& list, size_t record, bool flowsRequired, bool& usable, int32_t& status);

// The sheet values of a row of the lists of wells, densities and waters:
// its name, texts, the numbers of the head and flow axes (densities: of
// the density axis, with their exponent columns) and of the marker lines.
// A number column that holds no number is named with the row (an
// information) and the row is not usable; status stays 0. False after a
// failure.
bool rowValues(const SheetList& list, size_t record, bool densities, bool& usable, int32_t& status);
// The dates of the sheet values from their dBase form (a blank date of the
// plot today's), the plot's date set, the markers' default attributes.
bool rowDates(int32_t& status);

// The series key of a row of a list of model cells (16 characters);
// false after a row error (reported).
bool rowKey(const SheetList& list, size_t record, std::string& key, int32_t& status);
// The title of a cell's sheet that its row does not give: the series'
// kind and the cell as numbers ("brn: magnifier 1, column 10, row 12"),
// never the letters of the series key.
std::string cellTitle(const SheetList& list, size_t record);

bool templateRow(const SheetList& list, const std::string& record);
// The sheet name ("namegang") of a row without trailing blanks; blank
// without the column.
std::string rowGroup(const SheetList& list, const std::string& record);

// The kept groups: names of two rows or more, in their order of first
// appearance, with their row counts.
struct Groups {
    std::vector<std::string> names;
    std::vector<int32_t> counts;
    void count(const std::string& name) {
        const std::string n = FIXEDTEXT::trimRight(name);
        if (n.empty()) return;
        const auto at = std::find(names.begin(), names.end(), n);
        if (at == names.end()) {
            names.push_back(n);
            counts.push_back(1);
        } else {
            ++counts[static_cast<size_t>(at - names.begin())];
        }
    }
    void keep() {
        std::vector<std::string> n;
        std::vector<int32_t> c;
        for (size_t k = 0; k < names.size(); ++k)
            if (counts[k] >= 2) {
                n.push_back(names[k]);
                c.push_back(counts[k]);
            }
        names = std::move(n);
        counts = std::move(c);
    }
    bool kept(const std::string& name) const {
        return std::find(names.begin(), names.end(), FIXEDTEXT::trimRight(name)) != names.end();
    }
};

// A row of a batch's census: its record, key (at most the key width) and
// sheet name.
struct CensusRow {
    size_t record = 0;
    std::string key, group;
};
// The census of the list: every row but the template rows with its key and
// sheet name, and the groups counted and kept. False after a row error.
bool rowCensus(const SheetList& list, size_t keyWidth, std::vector<CensusRow>& rows, Groups& groups, int32_t& status);

// The series names of the loaded run (16 characters each).
bool seriesNames(std::vector<std::string>& names, int32_t& status);
float seriesValue(const Series<float>& table, int32_t j, int32_t t);
// A value of a series of three dimensions; -1e38 outside it.
float seriesValue3(const Series<float>& table, int32_t i, int32_t j, int32_t t);

// A named real array of the work area read whole (up to four dimensions,
// first fastest); -1e38 outside it or when the array is not defined.
struct NamedReals {
    std::array<int32_t, 4> extent{0, 0, 0, 0};
    std::vector<float> values;
    float at(int32_t i, int32_t j = 1, int32_t k = 1, int32_t l = 1) const;
};
bool loadReals(std::string_view array, NamedReals& out, int32_t& status);

struct Batch {
    int32_t flowUnit = 1, n = 0, densityUnit = 3;
    float offset = 0.0f;
    std::string ext;
    int32_t nameWidth = 12;
    std::vector<float> times, heads, flows, sums, matrix;
    std::vector<std::string> curveNames = std::vector<std::string>(8, std::string(16, ' '));
    std::vector<std::string> series;
    int32_t saved = 0, progress = 0, records = 0;
    int32_t written = 0;
    // The batch's progress job, its caption the sheet last made.
    WorkJob* job = nullptr;

    // After a builder: a sheet is counted when its file was written; a
    // sheet without values is named on the console.
    void after(int32_t rows);
};

// The information that a sheet takes the first 8 of more curves.
void tooMany(const std::string& displayName);
// The first row of the group's name, else the list's last row.
size_t groupRow(const SheetList& list, const std::string& group);
// The sheet values of group g's first row (rowValues) with the group's
// name as the title when it has none; a row that is not usable counts its
// group as done. False after a failure.
bool groupValues(Batch& b, const SheetList& list, const Groups& groups, size_t g, bool densities, bool& usable,
                 int32_t& status);
// The group sheets of a batch: sheet(g, name) for each group g whose
// values are usable (groupValues). False after a failure of either.
template <class Sheet>
bool forEachGroup(Batch& b, const SheetList& list, const Groups& groups, bool densities, int32_t& status,
                  Sheet&& sheet) {
    b.written = 0;
    for (size_t g = 0; g < groups.names.size(); ++g) {
        bool usable = true;
        if (!groupValues(b, list, groups, g, densities, usable, status)) return false;
        if (!usable) continue;
        if (!sheet(g, groups.names[g])) return false;
    }
    return true;
}

// The branches of the layouts; false after a failure (status set).
bool layoutTwo(Batch& b, const SheetList& list, std::span<const float> headRanges, int32_t& status);
bool layoutThree(Batch& b, const SheetList& list, int32_t& status);
bool layoutFour(Batch& b, const SheetList& list, int32_t& status);
bool layoutFive(Batch& b, const SheetList& list, int32_t& status);

}  // namespace HYDROGRAPH::SHEETBATCH
