#include "compare.h"

#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>

#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/utilit90.h"
#include "tests/support/file_bytes.h"
#include "mask.h"

namespace regression {

bool withinTolerance(double expected, double got, const Tolerance& tolerance) {
    if (std::isnan(expected) || std::isnan(got)) return std::isnan(expected) && std::isnan(got);
    if (std::isinf(expected) || std::isinf(got)) return expected == got;
    const double difference = std::fabs(got - expected);
    return difference <= tolerance.absolute || difference <= tolerance.relative * std::fabs(expected);
}

std::string describe(const Difference& d) {
    std::string line = d.file;
    if (!d.where.empty()) line += ": " + d.where;
    if (!d.field.empty()) line += ", " + d.field;
    if (!d.problem.empty()) return line + ": " + d.problem;
    return line + ": expected \"" + d.expected + "\", got \"" + d.got + "\"";
}

namespace {

// One value of a file: a number (with the text it was read from) or a text.
struct Value {
    bool numeric = false;
    double number = 0.0;
    std::string text;
};

bool sameValue(const Value& expected, const Value& got, const Tolerance& tolerance) {
    if (expected.numeric && got.numeric) return withinTolerance(expected.number, got.number, tolerance);
    return expected.numeric == got.numeric && expected.text == got.text;
}

// A whole word that reads as a decimal number (NaN and infinities included).
bool readNumber(std::string_view word, double& value) {
    if (word.empty() || word.front() == ' ') return false;
    const std::string text(word);
    if (text.find_first_of("xX") != std::string::npos) return false;  // no hexadecimal forms
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

Value wordValue(std::string_view word) {
    Value v;
    v.text = std::string(word);
    v.numeric = readNumber(word, v.number);
    return v;
}

Difference problem(const FileCheck& check, std::string text, std::string where = {}) {
    Difference d;
    d.file = check.file;
    d.where = std::move(where);
    d.problem = std::move(text);
    return d;
}

Difference valueDifference(const FileCheck& check, std::string where, std::string field, std::string expected,
                           std::string got) {
    Difference d;
    d.file = check.file;
    d.where = std::move(where);
    d.field = std::move(field);
    d.expected = std::move(expected);
    d.got = std::move(got);
    return d;
}

bool readBytes(const std::filesystem::path& path, std::string& bytes) {
    return FILEBYTES::read(path, bytes);
}

// The lines of a text without their line ends (LF or CR LF); a last line
// end does not start another line.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < bytes.size()) {
        size_t end = bytes.find('\n', from);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t k = 0;
    while (k < line.size()) {
        k = line.find_first_not_of(" \t", k);
        if (k == std::string_view::npos) break;
        size_t end = line.find_first_of(" \t", k);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(k, end - k));
        k = end;
    }
    return words;
}

constexpr std::string_view kEndOfLine = "(end of line)";

// ---------------------------------------------------------------------------
// Text files

Outcome compareText(const FileCheck& check, const std::string& expectedBytes, const std::string& gotBytes) {
    std::vector<Mask> masks;
    for (const auto& m : check.masks) {
        std::optional<Mask> mask = Mask::compile(m);
        if (!mask) return problem(check, "the mask \"" + m + "\" is not a regular expression");
        masks.push_back(std::move(*mask));
    }
    auto masked = [&](std::string line) {
        for (const auto& m : masks) line = m.replace(line, "<masked>");
        return line;
    };
    const auto expected = splitLines(expectedBytes);
    const auto got = splitLines(gotBytes);
    const size_t common = std::min(expected.size(), got.size());
    for (size_t k = 0; k < common; ++k) {
        const std::string e = masked(expected[k]);
        const std::string g = masked(got[k]);
        if (e == g) continue;
        const auto ew = splitWords(e);
        const auto gw = splitWords(g);
        const std::string where = "line " + std::to_string(k + 1);
        for (size_t w = 0; w < std::max(ew.size(), gw.size()); ++w) {
            if (w < ew.size() && w < gw.size() &&
                sameValue(wordValue(ew[w]), wordValue(gw[w]), check.tolerance))
                continue;
            return valueDifference(check, where, "word " + std::to_string(w + 1),
                                   std::string(w < ew.size() ? ew[w] : kEndOfLine),
                                   std::string(w < gw.size() ? gw[w] : kEndOfLine));
        }
    }
    if (expected.size() != got.size()) {
        const bool missing = got.size() < expected.size();
        return problem(check,
                       std::string(missing ? "missing" : "extra") + " line (the reference has " +
                           std::to_string(expected.size()) + " lines, the run " + std::to_string(got.size()) +
                           "): \"" + (missing ? expected : got)[common] + "\"",
                       "line " + std::to_string(common + 1));
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// dBase tables

struct DbfCloser {
    void operator()(DBFInfo* handle) const {
        if (handle != nullptr) DBFClose(handle);
    }
};
using Dbf = std::unique_ptr<DBFInfo, DbfCloser>;

struct DbfField {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    int offset = 0;  // in the record, after the deletion flag

    std::string layout() const {
        std::string text = name + " " + type + "(" + std::to_string(width);
        if (type == 'N' || type == 'F') text += "," + std::to_string(decimals);
        return text + ")";
    }
    bool numeric() const { return type == 'N' || type == 'F'; }
};

// The fields of a table; false when one lies outside the record.
bool dbfFields(DBFInfo* handle, std::vector<DbfField>& fields) {
    for (int k = 0; k < DBFGetFieldCount(handle); ++k) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DbfField f;
        DBFGetFieldInfo(handle, k, name, &f.width, &f.decimals);
        f.name = name;
        f.type = DBFGetNativeFieldType(handle, k);
        f.offset = handle->panFieldOffset[k];
        if (f.width < 0 || f.offset < 1 || f.offset + f.width > handle->nRecordLength) return false;
        fields.push_back(f);
    }
    return true;
}

Value fieldValue(const DbfField& field, std::string_view record) {
    Value v;
    v.text = std::string(record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width)));
    if (field.numeric()) {
        v.text = std::string(FIXEDTEXT::trimmedBothView(v.text));
        v.numeric = readNumber(v.text, v.number);
    }
    return v;
}

Outcome compareDbase(const FileCheck& check, const std::filesystem::path& expectedPath,
                     const std::filesystem::path& gotPath) {
    const Dbf expected(DBFOpen(expectedPath.c_str(), "rb"));
    if (!expected) return problem(check, "the reference cannot be read as a dBase table");
    const Dbf got(DBFOpen(gotPath.c_str(), "rb"));
    if (!got) return problem(check, "cannot be read as a dBase table");

    std::vector<DbfField> ef;
    std::vector<DbfField> gf;
    if (!dbfFields(expected.get(), ef))
        return problem(check, "the reference's fields lie outside its records");
    if (!dbfFields(got.get(), gf)) return problem(check, "its fields lie outside its records");
    for (size_t k = 0; k < std::max(ef.size(), gf.size()); ++k) {
        const std::string e = k < ef.size() ? ef[k].layout() : "(no field)";
        const std::string g = k < gf.size() ? gf[k].layout() : "(no field)";
        if (e != g) return valueDifference(check, "field layout", "field " + std::to_string(k + 1), e, g);
    }
    const int er = DBFGetRecordCount(expected.get());
    const int gr = DBFGetRecordCount(got.get());
    const int common = std::min(er, gr);
    for (int r = 0; r < common; ++r) {
        const std::string where = "record " + std::to_string(r + 1);
        const char* et = DBFReadTuple(expected.get(), r);
        if (et == nullptr) return problem(check, "the reference cannot be read", where);
        const std::string eRecord(et, static_cast<size_t>(expected->nRecordLength));
        const char* gt = DBFReadTuple(got.get(), r);
        if (gt == nullptr) return problem(check, "cannot be read", where);
        const std::string gRecord(gt, static_cast<size_t>(got->nRecordLength));
        auto flag = [](const std::string& record) { return record[0] == '*' ? "deleted" : "not deleted"; };
        if (eRecord[0] != gRecord[0])
            return valueDifference(check, where, "deletion flag", flag(eRecord), flag(gRecord));
        for (const auto& f : ef) {
            const Value e = fieldValue(f, eRecord);
            const Value g = fieldValue(f, gRecord);
            if (!sameValue(e, g, check.tolerance))
                return valueDifference(check, where, f.name, e.text, g.text);
        }
    }
    if (er != gr) {
        return problem(check,
                       std::string(gr < er ? "missing" : "extra") + " record (the reference has " +
                           std::to_string(er) + " records, the run " + std::to_string(gr) + ")",
                       "record " + std::to_string(common + 1));
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Array files, binary and text form

constexpr size_t kRecordBytes = 1024;
constexpr std::string_view kTypeLetters = "clird";
constexpr std::string_view kColumnHeading = "* * * * *";

// What a header line says of its array (its date and time left out).
struct ArrayHeader {
    std::string name;
    char type = ' ';
    int32_t length = 0;
    std::array<int32_t, 4> extents{};

    // Elements: extent 1 times each further extent that is 1 or more; -1
    // when the count exceeds the bytes given.
    int64_t count(int64_t bytes) const {
        if (extents[0] < 1) return 0;
        int64_t n = extents[0];
        for (size_t k = 1; k < 4; ++k) {
            if (extents[k] < 1) continue;
            if (n > bytes / extents[k]) return -1;
            n *= extents[k];
        }
        return n;
    }
    int64_t elements() const { return count(std::numeric_limits<int64_t>::max()); }
    // "element (i,j,...)" of the 0-based position in storage order (the
    // first index fastest); past the header's elements, its position.
    std::string elementName(int64_t position) const {
        if (position >= elements()) return "element number " + std::to_string(position + 1);
        std::string text = "element (";
        int64_t rest = position;
        for (size_t k = 0; k < 4; ++k) {
            if (k > 0 && extents[k] < 1) continue;
            if (k > 0) text += ",";
            text += std::to_string(rest % extents[k] + 1);
            rest /= extents[k];
        }
        return text + ")";
    }
};

bool readHeader(std::string_view line, ArrayHeader& header) {
    const std::string h = FIXEDTEXT::fit(line, 72);
    if (!MEMORYMOD::isHeaderLine(h) || kTypeLetters.find(h[11]) == std::string_view::npos) return false;
    header.name = h.substr(2, 8);
    header.type = h[11];
    return MEMORYMOD::headerNumbers(h, header.length, header.extents) && header.length >= 1;
}

Outcome compareHeaders(const FileCheck& check, const ArrayHeader& e, const ArrayHeader& g) {
    auto differs = [&](const char* field, const std::string& ev, const std::string& gv) -> Outcome {
        if (ev == gv) return std::nullopt;
        return valueDifference(check, "header", field, ev, gv);
    };
    if (auto d = differs("name", e.name, g.name)) return d;
    if (auto d = differs("type", std::string(1, e.type), std::string(1, g.type))) return d;
    if (auto d = differs("element length", std::to_string(e.length), std::to_string(g.length))) return d;
    for (size_t k = 0; k < 4; ++k) {
        const std::string field = "extent " + std::to_string(k + 1);
        if (auto d = differs(field.c_str(), std::to_string(e.extents[k]), std::to_string(g.extents[k])))
            return d;
    }
    return std::nullopt;
}

// Reads both forms of an array with the loader and compares their headers;
// the first problem or difference.
template <typename Array, typename Loader>
Outcome loadWithHeaders(const FileCheck& check, Loader load, const std::string& expectedBytes,
                        const std::string& gotBytes, Array& expected, Array& got) {
    std::string why;
    if (!load(expectedBytes, expected, why)) return problem(check, "the reference " + why);
    if (!load(gotBytes, got, why)) return problem(check, why);
    return compareHeaders(check, expected.header, got.header);
}

using ValueAt = std::function<Value(int64_t)>;

Outcome compareElements(const FileCheck& check, const ArrayHeader& header, int64_t expectedCount,
                        int64_t gotCount, const ValueAt& expected, const ValueAt& got) {
    const int64_t common = std::min(expectedCount, gotCount);
    for (int64_t k = 0; k < common; ++k) {
        const Value e = expected(k);
        const Value g = got(k);
        if (!sameValue(e, g, check.tolerance))
            return valueDifference(check, header.elementName(k), "", e.text, g.text);
    }
    if (expectedCount != gotCount) {
        return problem(check,
                       std::string(gotCount < expectedCount ? "missing" : "extra") +
                           " value (the reference has " + std::to_string(expectedCount) +
                           " values, the run " + std::to_string(gotCount) + ")",
                       header.elementName(common));
    }
    return std::nullopt;
}

// A binary array file read whole: its header and its elements' bytes.
struct ArrayFile {
    ArrayHeader header;
    int64_t count = 0;
    std::string data;
};

// The record texts lie in the file as groups of four characters packed
// into little-endian words.
std::string unpackText(const std::string& bytes, size_t offset, int32_t n) {
    std::vector<int32_t> words(static_cast<size_t>((n + 3) / 4));
    for (size_t k = 0; k < words.size(); ++k) {
        uint32_t u = 0;
        for (size_t b = 0; b < 4; ++b)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 4 * k + b])) << (8 * b);
        words[k] = static_cast<int32_t>(u);
    }
    std::string text;
    MOVITC(words, text, n);
    return text;
}

bool loadArrayFile(const std::string& bytes, ArrayFile& a, std::string& why) {
    if (bytes.size() < kRecordBytes || unpackText(bytes, 0, 8) != "BINARY  ") {
        why = "not an array file (no header record)";
        return false;
    }
    if (!readHeader(unpackText(bytes, 8, 72), a.header)) {
        why = "the header line cannot be read";
        return false;
    }
    const int64_t available = static_cast<int64_t>(bytes.size() - kRecordBytes);
    a.count = a.header.count(available);
    if (a.count < 0 || a.count > available / a.header.length) {
        why = "holds fewer bytes than its header names";
        return false;
    }
    a.data = bytes.substr(kRecordBytes, static_cast<size_t>(a.count * a.header.length));
    return true;
}

template <typename T>
T fromBytes(const char* bytes) {
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

std::string numberText(double v, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

// Element k of an array file as a value.
Value elementValue(const ArrayFile& a, int64_t k) {
    const int32_t n = a.header.length;
    const char* b = a.data.data() + k * n;
    Value v;
    auto integer = [&](int64_t i) {
        v.numeric = true;
        v.number = static_cast<double>(i);
        v.text = std::to_string(i);
    };
    auto real = [&](double x, int digits) {
        v.numeric = true;
        v.number = x;
        v.text = numberText(x, digits);
    };
    switch (a.header.type) {
        case 'c':
            v.text.assign(b, static_cast<size_t>(n));
            return v;
        case 'i':
            if (n == 1) integer(fromBytes<int8_t>(b));
            if (n == 2) integer(fromBytes<int16_t>(b));
            if (n == 4) integer(fromBytes<int32_t>(b));
            if (n == 8) integer(fromBytes<int64_t>(b));
            break;
        case 'r':
        case 'd':
            if (n == 4) real(fromBytes<float>(b), 9);
            if (n == 8) real(fromBytes<double>(b), 17);
            break;
        case 'l':
            if (std::any_of(b, b + n, [](char c) { return c != 0; })) {
                v.text = "T";
            } else {
                v.text = "F";
            }
            return v;
    }
    if (v.numeric) return v;
    // A type and length without a number form: the bytes in hexadecimal.
    for (int32_t j = 0; j < n; ++j) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(b[j]));
        v.text += hex;
    }
    return v;
}

Outcome compareArrayFile(const FileCheck& check, const std::string& expectedBytes,
                         const std::string& gotBytes) {
    ArrayFile e;
    ArrayFile g;
    if (auto d = loadWithHeaders(check, loadArrayFile, expectedBytes, gotBytes, e, g)) return d;
    return compareElements(
        check, e.header, e.count, g.count, [&](int64_t k) { return elementValue(e, k); },
        [&](int64_t k) { return elementValue(g, k); });
}

// A text array file read whole: its header and its values (the lines of a
// character array).
struct ArrayText {
    ArrayHeader header;
    std::vector<std::string> values;
};

bool loadArrayText(const std::string& bytes, ArrayText& a, std::string& why) {
    auto lines = splitLines(bytes);
    if (lines.empty() || !readHeader(lines[0], a.header)) {
        why = "not a text array file (no header line)";
        return false;
    }
    for (size_t k = 1; k < lines.size(); ++k) {
        if (a.header.type == 'c') {
            a.values.push_back(std::move(lines[k]));
        } else if (lines[k].compare(0, kColumnHeading.size(), kColumnHeading) != 0) {
            for (auto w : splitWords(lines[k])) a.values.emplace_back(w);
        }
    }
    return true;
}

Outcome compareArrayText(const FileCheck& check, const std::string& expectedBytes,
                         const std::string& gotBytes) {
    ArrayText e;
    ArrayText g;
    if (auto d = loadWithHeaders(check, loadArrayText, expectedBytes, gotBytes, e, g)) return d;
    const auto ec = static_cast<int64_t>(e.values.size());
    const auto gc = static_cast<int64_t>(g.values.size());
    if (e.header.type == 'c') {
        // Lines of text, named by their line in the file.
        for (int64_t k = 0; k < std::min(ec, gc); ++k) {
            if (e.values[k] != g.values[k])
                return valueDifference(check, "line " + std::to_string(k + 2), "", e.values[k], g.values[k]);
        }
        if (ec != gc) {
            return problem(check,
                           std::string(gc < ec ? "missing" : "extra") + " line (the reference has " +
                               std::to_string(ec + 1) + " lines, the run " + std::to_string(gc + 1) + ")",
                           "line " + std::to_string(std::min(ec, gc) + 2));
        }
        return std::nullopt;
    }
    return compareElements(
        check, e.header, ec, gc, [&](int64_t k) { return wordValue(e.values[k]); },
        [&](int64_t k) { return wordValue(g.values[k]); });
}

// A record file of 4-byte reals or 8-byte doubles, value by value.
template <typename T>
Outcome compareRecords(const FileCheck& check, const std::string& expectedBytes, const std::string& gotBytes) {
    if (expectedBytes.size() != gotBytes.size())
        return valueDifference(check, "length", "bytes", std::to_string(expectedBytes.size()),
                               std::to_string(gotBytes.size()));
    if (expectedBytes.size() % sizeof(T) != 0)
        return problem(check, "not a file of " + std::to_string(sizeof(T)) + "-byte values");
    const size_t n = expectedBytes.size() / sizeof(T);
    for (size_t k = 0; k < n; ++k) {
        const double e = fromBytes<T>(expectedBytes.data() + k * sizeof(T));
        const double g = fromBytes<T>(gotBytes.data() + k * sizeof(T));
        if (withinTolerance(e, g, check.tolerance)) continue;
        const int digits = sizeof(T) == 4 ? 9 : 17;
        std::string where = "value " + std::to_string(k + 1);
        if (check.record > 0)
            where = "record " + std::to_string(k / static_cast<size_t>(check.record) + 1) + ", value " +
                    std::to_string(k % static_cast<size_t>(check.record) + 1);
        return valueDifference(check, where, "", numberText(e, digits), numberText(g, digits));
    }
    return std::nullopt;
}

// Any other file (a shapefile's shapes), byte for byte.
Outcome compareBytes(const FileCheck& check, const std::string& expectedBytes, const std::string& gotBytes) {
    if (expectedBytes.size() != gotBytes.size())
        return valueDifference(check, "length", "bytes", std::to_string(expectedBytes.size()),
                               std::to_string(gotBytes.size()));
    for (size_t k = 0; k < expectedBytes.size(); ++k) {
        if (expectedBytes[k] == gotBytes[k]) continue;
        return valueDifference(check, "byte " + std::to_string(k + 1), "",
                               std::to_string(static_cast<unsigned char>(expectedBytes[k])),
                               std::to_string(static_cast<unsigned char>(gotBytes[k])));
    }
    return std::nullopt;
}

}  // namespace

Outcome compareFiles(const FileCheck& check, const std::filesystem::path& expected,
                     const std::filesystem::path& got) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(expected, ec))
        return problem(check, "no reference (tests/regression/update writes it)");
    if (!std::filesystem::is_regular_file(got, ec))
        return problem(check, "missing: the run did not write it");
    if (check.kind == Kind::Dbase) return compareDbase(check, expected, got);
    std::string e;
    std::string g;
    if (!readBytes(expected, e)) return problem(check, "the reference cannot be read");
    if (!readBytes(got, g)) return problem(check, "cannot be read");
    switch (check.kind) {
        case Kind::ArrayFile:
            return compareArrayFile(check, e, g);
        case Kind::ArrayText:
            return compareArrayText(check, e, g);
        case Kind::Reals:
            return compareRecords<float>(check, e, g);
        case Kind::Doubles:
            return compareRecords<double>(check, e, g);
        case Kind::Bytes:
            return compareBytes(check, e, g);
        default:
            return compareText(check, e, g);
    }
}

}  // namespace regression
