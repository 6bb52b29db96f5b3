// Helpers of the dBase table tests: a temporary folder, tables built byte by
// byte, captured console output and the traceback.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/catertxt.h"
#include "foundation/base/console.h"
#include "console_capture.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/subsystem.h"
#include "test_folder.h"
#include "foundation/base/utilit90.h"

namespace dbtest {

struct Field {
    std::string name;
    char type;
    int width;
    int decimals = 0;
};

struct Table {
    std::vector<Field> fields;
    std::vector<std::string> records;  // deletion flag and field bytes, L characters each
};

inline int recordLength(const std::vector<Field>& fields) {
    int l = 1;
    for (const auto& f : fields) l += f.width;
    return l;
}

// A record of the table: the deletion flag and each value right-aligned
// (numbers) or left-aligned (texts) in its width.
inline std::string record(const std::vector<Field>& fields, const std::vector<std::string>& values,
                          char flag = ' ') {
    std::string r(1, flag);
    for (size_t k = 0; k < fields.size(); ++k) {
        std::string v = k < values.size() ? values[k] : "";
        v.resize(std::min<size_t>(v.size(), fields[k].width));
        const std::string pad(fields[k].width - v.size(), ' ');
        r += (fields[k].type == 'N') ? pad + v : v + pad;
    }
    return r;
}

// The bytes of a dBase III file: header, descriptors, terminator, records,
// end mark.
inline std::vector<unsigned char> tableBytes(const Table& t) {
    const int nf = static_cast<int>(t.fields.size());
    const int h = 32 * nf + 33;
    const int l = recordLength(t.fields);
    std::vector<unsigned char> b(h, 0);
    b[0] = 3;
    b[1] = 126;
    b[2] = 3;
    b[3] = 5;
    const uint32_t n = static_cast<uint32_t>(t.records.size());
    for (int k = 0; k < 4; ++k) b[4 + k] = (n >> (8 * k)) & 0xFF;
    b[8] = h & 0xFF;
    b[9] = (h >> 8) & 0xFF;
    b[10] = l & 0xFF;
    b[11] = (l >> 8) & 0xFF;
    for (int j = 0; j < nf; ++j) {
        unsigned char* d = b.data() + 32 * (j + 1);
        for (size_t c = 0; c < t.fields[j].name.size() && c < 10; ++c) d[c] = t.fields[j].name[c];
        d[11] = t.fields[j].type;
        d[16] = static_cast<unsigned char>(t.fields[j].width);
        d[17] = static_cast<unsigned char>(t.fields[j].decimals);
    }
    b[h - 1] = 13;
    for (const auto& r : t.records) b.insert(b.end(), r.begin(), r.end());
    b.push_back(26);
    return b;
}

// The table image of a layout: the file without records.
inline std::vector<unsigned char> image(const std::vector<Field>& fields) {
    return tableBytes(Table{fields, {}});
}

// The sound table from which the damaged ones are made: fields IS N(4) and
// NAME C(6), two records.
inline std::vector<unsigned char> soundTable() {
    const std::vector<Field> fields = {{"IS", 'N', 4}, {"NAME", 'C', 6}};
    return tableBytes(Table{fields, {record(fields, {"1", "a"}), record(fields, {"2", "b"})}});
}

// A damaged or unsupported table, the number of the DBOPEN message that
// refuses it and, for a refused field descriptor, the texts by which the
// message names the field and what is wrong with it.
struct DamagedTable {
    const char* what;
    std::vector<unsigned char> bytes;
    int message;
    std::vector<std::string> names = {};
};

// Damaged and unsupported tables, one of each kind; every opener of every
// program refuses each of them with its message.
inline std::vector<DamagedTable> damagedTables() {
    const auto base = soundTable();
    auto set16 = [](std::vector<unsigned char>& b, int at, int v) {
        b[at] = v & 0xFF;
        b[at + 1] = (v >> 8) & 0xFF;
    };
    std::vector<DamagedTable> cases;
    cases.push_back({"short header", std::vector<unsigned char>(base.begin(), base.begin() + 20), 10});
    {
        auto b = base;
        b[0] = 131;
        cases.push_back({"dBase III with memo", b, 20});
        b[0] = 4;
        cases.push_back({"dBase IV", b, 20});
    }
    {
        auto b = base;
        b[4] = 0;
        b[5] = 0x10;  // 4096 records
        cases.push_back({"record count beyond the end", b, 10});
        b[4] = 0xFF, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0xFF;
        cases.push_back({"record count of 2^32 - 1", b, 10});
    }
    {
        auto b = base;
        set16(b, 10, 0);
        cases.push_back({"record length 0", b, 30});
        set16(b, 10, 2049);
        cases.push_back({"record length 2049", b, 30});
    }
    {
        auto b = base;
        set16(b, 8, 4000);
        cases.push_back({"header past the end of the file", b, 10});
        set16(b, 8, 20);
        cases.push_back({"header shorter than one block", b, 20});
    }
    {
        auto b = base;
        set16(b, 8, 32 * 3 + 33);  // claims a third descriptor: the records are read as one
        cases.push_back({"field table running past the header", b, 10});
    }
    {
        // A header length that does not fit the field list moves where the
        // records begin: one byte short, the terminator becomes the first
        // deletion flag; one byte long, the first field byte does.
        auto b = base;
        set16(b, 8, 32 * 2 + 32);
        cases.push_back({"header one byte short", b, 25});
        set16(b, 8, 32 * 2 + 34);
        cases.push_back({"header one byte long", b, 25});
        b = base;
        b[32 * 3] = ' ';
        cases.push_back({"header terminator missing", b, 25});
    }
    {
        auto b = base;
        b[32 * 3 + 1 + 11] = 'x';  // the second (last) record's deletion flag
        cases.push_back({"deletion flag neither blank nor *", b, 75});
    }
    {
        auto b = base;
        b.resize(b.size() - 4);  // the last record loses its tail and the end mark
        cases.push_back({"truncated last record", b, 10});
    }
    {
        // Two bytes inserted into the first record: every record after it
        // moves, and the last one's tail lies past the records the header
        // gives.
        auto b = base;
        b.insert(b.begin() + 32 * 3 + 1 + 3, {'7', '7'});
        cases.push_back({"a record longer than the header says", b, 30});
        b = base;
        b.back() = 'x';  // a byte of no end mark after the records
        cases.push_back({"a byte after the records", b, 30});
    }
    {
        auto b = base;
        b[32 + 16] = 5;  // widths 5 + 6 do not fill a record of 11
        cases.push_back({"widths not filling the record", b, 30});
    }
    {
        std::vector<Field> many;
        for (int j = 0; j < 129; ++j) {
            std::string name = "F";
            name += std::to_string(j);
            many.push_back({name, 'C', 1});
        }
        cases.push_back({"129 fields", tableBytes(Table{many, {record(many, {})}}), 20});
    }
    {
        auto b = base;
        b[4] = 0;
        cases.push_back({"no records", b, 40});
    }
    {
        // Field descriptors that no dBase table holds: the field would be
        // read as another or as none (a name that no request finds, a
        // number of another scale).
        auto b = base;
        b[32 + 17] = 89;
        cases.push_back({"89 decimals in a number of width 4", b, 3101, {"IS", "89 decimals in a width of", " 4:"}});
        b[32 + 17] = 4;
        cases.push_back({"as many decimals as the width", b, 3101, {"IS", " 4 decimals in a width of", " 4:"}});
        b = base;
        b[64 + 2] = 0x01;
        cases.push_back({"a control byte in a name", b, 3100, {" 2 of the table", "\"NA?E"}});
        b = base;
        b[64 + 2] = ' ';
        cases.push_back({"a blank inside a name", b, 3100, {" 2 of the table", "\"NA E"}});
        b = base;
        b[32] = 0;
        b[33] = 0;
        cases.push_back({"an empty name", b, 3100, {" 1 of the table"}});
        b = base;
        b[64 + 11] = 0x01;
        cases.push_back({"a type byte of no dBase type", b, 3102, {"NAME", " 1, which"}});
        b[64 + 11] = 'X';
        cases.push_back({"a type letter of no dBase III type", b, 3102, {"NAME", " 88, which"}});
    }
    return cases;
}

// Overwrites the field of a record (1-based) in a table's bytes with the
// text (blank-padded or cut to the field's width), as a damaged record
// holds it; false when the table has no such record or field.
inline bool overwriteField(std::string& bytes, size_t record, const std::string& field, const std::string& text) {
    if (bytes.size() < 32 || record < 1) return false;
    const auto word = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) +
               256 * static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1]));
    };
    const size_t records = word(4) + 65536 * word(6), header = word(8), length = word(10);
    if (record > records || header + record * length > bytes.size()) return false;
    size_t at = 1;  // after the deletion mark
    for (size_t f = 32; f + 32 <= header && bytes[f] != '\r'; f += 32) {
        const size_t end = bytes.find('\0', f);
        const std::string name = bytes.substr(f, std::min(end, f + 11) - f);
        const size_t width = static_cast<unsigned char>(bytes[f + 16]);
        if (name == field) {
            std::string value = text.substr(0, std::min(text.size(), width));
            value.resize(width, ' ');
            bytes.replace(header + (record - 1) * length + at, width, value);
            return true;
        }
        at += width;
    }
    return false;
}

// An edit as the tools make one, through the dBase layer: the first
// characters of the record of the given place (1-based) replaced by the
// text, the table replaced when the pass is complete. Its status; after a
// failure the table is given up.
inline int32_t editRecord(const std::string& file, int32_t place, const std::string& text) {
    int32_t status = 0;
    DBASE::DBOPEN(file, status);
    if (status != 0) return status;
    std::string record;
    bool end = false, changed = false;
    for (int32_t k = 0;; ++k) {
        DBASE::DBUPDATL(record, changed, end, status);
        if (status != 0) DBASE::DBDISCARD();
        if (status != 0 || end) return status;
        changed = k + 1 == place;
        if (changed) record.replace(0, text.size(), text);
    }
}

// True when the catalog holds the section (its texts are added separately).
inline bool catalogHas(const char* section) {
    bool found = false;
    catalogSectionLines(true, section, found);
    return found;
}

#define REQUIRE_SECTION(name) \
    if (!dbtest::catalogHas(name)) GTEST_SKIP() << "catalog section " name " is not in the catalog yet"

// A fresh temporary folder per test, the module in its start state, the
// console captured.
class DbaseTest : public ::testing::Test {
  protected:
    void SetUp() override { SUBSYSTEM::resetAll(); }
    void TearDown() override { SUBSYSTEM::resetAll(); }
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::string console() const { return console_.output(); }
    // The traceback entries, upper case, in order.
    std::vector<std::string> traceback() const {
        std::vector<std::string> names;
        for (const auto& n : ERRORLOGMOD::state().traceback) {
            std::string t = n;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            if (!t.empty()) names.push_back(t);
        }
        return names;
    }
    // Files in the folder (to find left-over temporary files).
    std::vector<std::string> files() const { return folder_.entries(); }

    TestFolder folder_{"dbase"};
    ConsoleCapture console_;
};

}  // namespace dbtest
