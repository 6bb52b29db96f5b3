// Small projects for the tests of the input phase: dBase tables built from
// rows of field texts (through the byte builder of dbase_fixture.h), the
// control data set, and a project folder with its logical-name table.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dbase_fixture.h"

namespace projecttest {

namespace fs = std::filesystem;

// Writes a table of the given fields; each row holds the field texts in
// field order (missing ones blank).
inline void writeTable(const fs::path& file, const std::vector<dbtest::Field>& fields,
                       const std::vector<std::vector<std::string>>& rows) {
    dbtest::Table t{fields, {}};
    for (const auto& r : rows) t.records.push_back(dbtest::record(fields, r));
    fs::create_directories(file.parent_path());
    writeBytes(file, dbtest::tableBytes(t));
}

// A row given by field name (the fields it leaves out are blank).
using NamedRow = std::map<std::string, std::string>;

inline void writeNamedTable(const fs::path& file, const std::vector<dbtest::Field>& fields,
                            const std::vector<NamedRow>& rows) {
    std::vector<std::vector<std::string>> texts;
    for (const NamedRow& r : rows) {
        std::vector<std::string>& t = texts.emplace_back();
        for (const auto& f : fields) {
            const auto it = r.find(f.name);
            t.push_back(it == r.end() ? "" : it->second);
        }
    }
    writeTable(file, fields, texts);
}

// A comment that a reader could take for data: a negative number, a
// keyword, switch letters, a date, a quoted number, field names with
// values, a hash, a cell key and the word of a template row inside the
// text, 80 characters in all. A case gives it to its model
// (wholerun::Model::comment) or to its tables to show that every table's
// field COM is only a comment.
inline std::string mistakableComment() {
    std::string c = "-12.50 #kfmax r j 20200101 \"96.75\" 'x' KF1=1e-4 ZU 0 # 3 1 1 muster n y -4 ";
    c.resize(80, '9');
    return c;
}

// One row of a control data set: keyword, switch, date (yyyymmdd), unit,
// integer, real mantissa, exponent, comment.
struct ControlRow {
    std::string keyword = "";
    std::string jnr = "";
    std::string datum = "";
    std::string unit = "";
    std::string integer = "";
    std::string real = "";
    std::string exp = "";
    std::string com = "";
};

inline const std::vector<dbtest::Field>& controlFields() {
    static const std::vector<dbtest::Field> fields = {
        {"KEYWORD", 'C', 15}, {"JNR", 'C', 2},      {"DATUM", 'D', 8}, {"UNIT", 'C', 10},
        {"INTEGER", 'N', 8},  {"REAL", 'N', 16, 6}, {"EXP", 'N', 4},   {"COM", 'C', 20},
    };
    return fields;
}

// A comment wider than the field widens it to comWidth.
inline void writeControl(const fs::path& file, const std::vector<ControlRow>& rows, int comWidth = 0) {
    std::vector<std::vector<std::string>> texts;
    for (const auto& r : rows)
        texts.push_back({r.keyword, r.jnr, r.datum, r.unit, r.integer, r.real, r.exp, r.com});
    std::vector<dbtest::Field> fields = controlFields();
    fields.back().width = std::max(fields.back().width, comWidth);
    writeTable(file, fields, texts);
}

// The dimension table (m, n, l) and the origin table (x0, y0).
inline void writeDimensions(const fs::path& file, int m, int n, int l) {
    writeTable(file, {{"M", 'N', 6}, {"N", 'N', 6}, {"L", 'N', 4}, {"COM", 'C', 10}},
               {{std::to_string(m), std::to_string(n), std::to_string(l), ""}});
}
inline void writeOrigin(const fs::path& file, const std::string& x0, const std::string& y0) {
    writeTable(file, {{"X0", 'N', 14, 2}, {"Y0", 'N', 14, 2}, {"COM", 'C', 10}}, {{x0, y0, ""}});
}

// A magnifier table of one-character codes with the fields the magnifier
// reader needs; each row: code, name, iteil, jteil, i1, i2, j1, j2, com.
inline void writeMagnifiers(const fs::path& file, const std::vector<std::vector<std::string>>& rows) {
    writeTable(file,
               {{"KZ", 'C', 1},
                {"NAME", 'C', 8},
                {"ITEIL", 'N', 2},
                {"JTEIL", 'N', 2},
                {"I1", 'N', 3},
                {"I2", 'N', 3},
                {"J1", 'N', 3},
                {"J2", 'N', 3},
                {"COM", 'C', 8}},
               rows);
}

// A project below an installation folder: <root>/talveron/<code> with the
// data folder "data", the shared database folder <root>/talveron/database
// (named by a path() item), the saved-run folder "save" and the protocol
// "protokol.txt". The logical-name table lies in the project folder, the
// installation configuration in the installation folder. Returns the project
// folder.
inline fs::path writeProject(const fs::path& root, const std::string& code, bool withPath = true) {
    const fs::path project = root / "talveron" / code;
    fs::create_directories(project / "data");
    fs::create_directories(root / "talveron" / "database");
    std::ofstream f(project / "filname", std::ios::binary);
    f << "geodbs   " << (project / "data").string();
    if (withPath) f << "   path(" << (root / "talveron" / "database").string() << ")";
    f << "\r\ngeosav   " << (project / "save").string() << "\r\ngeoout   " << project.string() << "\r\ncatpro   "
      << (project / "protokol.txt").string() << "\r\nmemory   64\r\n";
    fs::create_directories(project / "result");
    std::ofstream cfg(root / "talveron" / "talveron.cfg", std::ios::binary);
    cfg << "Talveron\r\n/"
           "\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\nno\r\n-\r\nno\r\n-\r\n-\r\n2\r\nenglish\r\nyes\r\n";
    return project;
}

}  // namespace projecttest
