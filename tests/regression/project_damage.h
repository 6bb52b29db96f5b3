// Damaging a copy of a project for the whole-run tests: files read and
// written whole, fields of dBase tables set by record and field name (so
// that a damage does not depend on where the example's generator put a
// field), header bytes changed, and a snapshot of every file of a project.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include "tests/support/file_bytes.h"

namespace damage {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

inline void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file of the project with its contents.
inline std::map<fs::path, std::string> snapshot(const fs::path& project) {
    std::map<fs::path, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(project))
        if (item.is_regular_file()) files[fs::relative(item.path(), project)] = readFile(item.path());
    return files;
}

// The layout of a dBase III table as its header gives it.
struct TableLayout {
    uint32_t records = 0;
    uint32_t headerLength = 0, recordLength = 0;
    struct Field {
        std::string name;  // upper case as stored
        char type = 'C';
        uint32_t offset = 0;  // within the record, after the deletion flag
        uint32_t width = 0;
    };
    std::map<std::string, Field> fields;
};

inline uint32_t get16(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}

inline TableLayout layoutOf(const std::string& bytes) {
    TableLayout t;
    if (bytes.size() < 32) throw std::runtime_error("not a table");
    for (int k = 0; k < 4; ++k)
        t.records |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 + static_cast<size_t>(k)])) << (8 * k);
    t.headerLength = get16(bytes, 8);
    t.recordLength = get16(bytes, 10);
    uint32_t offset = 1;
    for (size_t d = 32; d + 32 <= bytes.size() && bytes[d] != '\r'; d += 32) {
        TableLayout::Field f;
        for (size_t c = 0; c < 10 && bytes[d + c] != '\0'; ++c) f.name.push_back(bytes[d + c]);
        f.type = bytes[d + 11];
        f.width = static_cast<unsigned char>(bytes[d + 16]);
        f.offset = offset;
        offset += f.width;
        t.fields[f.name] = f;
    }
    return t;
}

// Sets field `name` (upper case) of record `record` (1-based) to the text:
// numbers right-aligned, texts and dates left-aligned, blank-padded to the
// field's width (a longer text is an error of the test).
inline void setField(const fs::path& table, uint32_t record, const std::string& name, const std::string& text) {
    std::string bytes = readFile(table);
    const TableLayout t = layoutOf(bytes);
    const auto it = t.fields.find(name);
    if (it == t.fields.end()) throw std::runtime_error("no field " + name + " in " + table.string());
    const TableLayout::Field& f = it->second;
    if (text.size() > f.width || record < 1 || record > t.records)
        throw std::runtime_error("no room for " + text + " in " + name);
    const std::string pad(f.width - text.size(), ' ');
    const std::string value = f.type == 'N' || f.type == 'F' ? pad + text : text + pad;
    bytes.replace(t.headerLength + (record - 1) * t.recordLength + f.offset, f.width, value);
    writeFile(table, bytes);
}

// The text of a field of a record, as stored.
inline std::string field(const fs::path& table, uint32_t record, const std::string& name) {
    const std::string bytes = readFile(table);
    const TableLayout t = layoutOf(bytes);
    const TableLayout::Field& f = t.fields.at(name);
    return bytes.substr(t.headerLength + (record - 1) * t.recordLength + f.offset, f.width);
}

// The first record (1-based) whose field holds the text (trailing blanks
// not counted); 0 when none does.
inline uint32_t findRecord(const fs::path& table, const std::string& name, const std::string& text) {
    const TableLayout t = layoutOf(readFile(table));
    for (uint32_t r = 1; r <= t.records; ++r) {
        std::string value = field(table, r, name);
        value.erase(value.find_last_not_of(' ') + 1);
        if (value == text) return r;
    }
    return 0;
}

// Sets the record count of a table's header.
inline void setRecordCount(std::string& bytes, uint32_t records) {
    for (size_t k = 0; k < 4; ++k) bytes[4 + k] = static_cast<char>((records >> (8 * k)) & 0xFF);
}

// Writes a copy of record `record` (1-based) in front of record `at`, or
// after the last record for `at` 0: a row given twice.
inline void copyRecord(const fs::path& table, uint32_t record, uint32_t at) {
    std::string bytes = readFile(table);
    const TableLayout t = layoutOf(bytes);
    if (record < 1 || record > t.records || at > t.records) throw std::runtime_error("no record to copy");
    const std::string row = bytes.substr(t.headerLength + (record - 1) * t.recordLength, t.recordLength);
    bytes.insert(t.headerLength + (at == 0 ? t.records : at - 1) * t.recordLength, row);
    setRecordCount(bytes, t.records + 1);
    writeFile(table, bytes);
}

// Removes record `record` (1-based): a row left out.
inline void removeRecord(const fs::path& table, uint32_t record) {
    std::string bytes = readFile(table);
    const TableLayout t = layoutOf(bytes);
    if (record < 1 || record > t.records) throw std::runtime_error("no record to remove");
    bytes.erase(t.headerLength + (record - 1) * t.recordLength, t.recordLength);
    setRecordCount(bytes, t.records - 1);
    writeFile(table, bytes);
}

// Sets byte `at` of the file.
inline void setByte(const fs::path& file, size_t at, char value) {
    std::string bytes = readFile(file);
    bytes.at(at) = value;
    writeFile(file, bytes);
}

// Sets the header length of a table.
inline void setHeaderLength(const fs::path& table, uint32_t length) {
    std::string bytes = readFile(table);
    bytes[8] = static_cast<char>(length & 0xFF);
    bytes[9] = static_cast<char>((length >> 8) & 0xFF);
    writeFile(table, bytes);
}

// Sets the deletion flag of a record.
inline void setDeletionFlag(const fs::path& table, uint32_t record, char flag) {
    const TableLayout t = layoutOf(readFile(table));
    setByte(table, t.headerLength + (record - 1) * t.recordLength, flag);
}

// Renames a field in the table's header (the new name of at most 10
// bytes, as given: a name the table's readers do not know).
inline void renameField(const fs::path& table, const std::string& from, const std::string& to) {
    std::string bytes = readFile(table);
    if (to.empty() || to.size() > 10) throw std::runtime_error("no field name " + to);
    const std::string name = from + '\0';
    for (size_t d = 32; d + 32 <= bytes.size() && bytes[d] != '\r'; d += 32) {
        if (bytes.compare(d, name.size(), name) != 0) continue;
        bytes.replace(d, 11, to + std::string(11 - to.size(), '\0'));
        writeFile(table, bytes);
        return;
    }
    throw std::runtime_error("no field " + from + " in " + table.string());
}

// Removes the field `name` (upper case) from the table: its descriptor and
// its bytes in every record (a table written without that column).
inline void removeField(const fs::path& table, const std::string& name) {
    const std::string bytes = readFile(table);
    const TableLayout t = layoutOf(bytes);
    const auto it = t.fields.find(name);
    if (it == t.fields.end()) throw std::runtime_error("no field " + name + " in " + table.string());
    const TableLayout::Field& f = it->second;
    const std::string field = name + '\0';
    size_t descriptor = 0;
    for (size_t d = 32; d + 32 <= bytes.size() && bytes[d] != '\r'; d += 32)
        if (bytes.compare(d, field.size(), field) == 0) descriptor = d;
    std::string out =
        bytes.substr(0, descriptor) + bytes.substr(descriptor + 32, t.headerLength - descriptor - 32);
    const uint32_t header = t.headerLength - 32, length = t.recordLength - f.width;
    out[8] = static_cast<char>(header & 0xFF);
    out[9] = static_cast<char>((header >> 8) & 0xFF);
    out[10] = static_cast<char>(length & 0xFF);
    out[11] = static_cast<char>((length >> 8) & 0xFF);
    for (uint32_t r = 0; r < t.records; ++r) {
        const std::string record = bytes.substr(t.headerLength + r * t.recordLength, t.recordLength);
        out += record.substr(0, f.offset) + record.substr(f.offset + f.width);
    }
    out += bytes.substr(t.headerLength + static_cast<size_t>(t.records) * t.recordLength);
    writeFile(table, out);
}

// Sets the field `name` (upper case) of every record blank.
inline void blankField(const fs::path& table, const std::string& name) {
    std::string bytes = readFile(table);
    const TableLayout t = layoutOf(bytes);
    const auto it = t.fields.find(name);
    if (it == t.fields.end()) throw std::runtime_error("no field " + name + " in " + table.string());
    for (uint32_t r = 0; r < t.records; ++r)
        bytes.replace(t.headerLength + r * t.recordLength + it->second.offset, it->second.width,
                      std::string(it->second.width, ' '));
    writeFile(table, bytes);
}

// Appends a copy of a record (1-based) as the table's last record; returns
// the new record's number.
inline uint32_t appendCopy(const fs::path& table, uint32_t record) {
    std::string bytes = readFile(table);
    const TableLayout t = layoutOf(bytes);
    if (record < 1 || record > t.records) throw std::runtime_error("no record to copy");
    const size_t end = t.headerLength + static_cast<size_t>(t.records) * t.recordLength;
    const std::string copy = bytes.substr(t.headerLength + (record - 1) * t.recordLength, t.recordLength);
    bytes.insert(end, copy);
    const uint32_t count = t.records + 1;
    for (int k = 0; k < 4; ++k) bytes[4 + static_cast<size_t>(k)] = static_cast<char>((count >> (8 * k)) & 0xFF);
    writeFile(table, bytes);
    return count;
}

}  // namespace damage
