// The dBase layer: a field of a record text written from a value, in the
// form the layer writes each type of field; a number its field cannot hold
// at its decimals by the one rule of numberfit.h.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "dbfields.h"
#include "dbopen_state.h"
#include "dbwiden.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"

namespace DBASE::detail {

namespace {

bool numericType(char type) {
    return type == 'n' || type == 'f';
}

// The shortest text of a real that reads back as the same value.
std::string shortest(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

// A number into a numeric field of width w with d decimals, right-justified
// (the field untouched unless it went in): the flag. kept, when given,
// takes the whole text of a number that fits in no decimals, the field
// then its exponent form where that fits, else blanks.
int32_t putNumeric(char* field, int32_t w, int32_t d, const FieldValue& v, std::string* kept) {
    std::string formed(static_cast<size_t>(w), ' ');
    if (v.kind == FieldValue::Kind::Integer && d == 0) {
        if (DBFIELDS::putInteger(formed.data(), w, v.integer)) {
            std::memcpy(field, formed.data(), static_cast<size_t>(w));
            return kPutWritten;
        }
        if (kept == nullptr) return kPutTooWide;
        *kept = NUMBERFIT::integer(v.integer, w).text;
        const NUMBERFIT::Fitted e = NUMBERFIT::fixedOrExponent(static_cast<double>(v.integer), w, 0);
        if (!NUMBERFIT::place(field, w, e)) std::memset(field, ' ', static_cast<size_t>(w));
        return kPutWidened;
    }
    const double x = v.kind == FieldValue::Kind::Integer ? static_cast<double>(v.integer) : v.real;
    if (!std::isfinite(x)) return kPutNoNumber;
    if (DBFIELDS::putNumber(formed.data(), w, d, x)) {
        std::memcpy(field, formed.data(), static_cast<size_t>(w));
        return kPutWritten;
    }
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(x, w, d);
    if (f.fit != NUMBERFIT::Fit::Wider) {
        NUMBERFIT::place(field, w, f);
        return f.fit == NUMBERFIT::Fit::Exact ? kPutWritten : kPutFewerDecimals;
    }
    if (kept == nullptr) return kPutTooWide;
    *kept = wholeNumber(x, d);
    const NUMBERFIT::Fitted e = NUMBERFIT::fixedOrExponent(x, w, d);
    if (e.fit != NUMBERFIT::Fit::Exponent || !NUMBERFIT::place(field, w, e))
        std::memset(field, ' ', static_cast<size_t>(w));
    return kPutWidened;
}

// The number a text of a numeric field gives, when the whole text is one.
bool numberOf(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A text into a numeric field: blank stays blank, any other text (a number
// its caller carries as text, with the digits it chose) right-justified as
// it stands; a number too long for the field as the number goes in.
int32_t putNumericText(char* field, int32_t w, int32_t d, std::string_view text, std::string* kept) {
    const std::string_view trimmed = FIXEDTEXT::trimmedView(text);
    const size_t first = trimmed.find_first_not_of(' ');
    const std::string_view value = first == std::string_view::npos ? std::string_view() : trimmed.substr(first);
    if (value.size() > static_cast<size_t>(w)) {
        double number = 0.0;
        if (!numberOf(value, number)) return kPutTooWide;
        return putNumeric(field, w, d, FieldValue::of(number), kept);
    }
    std::memset(field, ' ', static_cast<size_t>(w) - value.size());
    if (!value.empty()) std::memcpy(field + (static_cast<size_t>(w) - value.size()), value.data(), value.size());
    return kPutWritten;
}

// A text into a character, date or logical field: from its first
// character, blank-padded; false when its characters before the trailing
// blanks are more than the field holds.
bool putCharacters(char* field, int32_t w, std::string_view text) {
    const std::string_view kept = FIXEDTEXT::trimmedView(text);
    if (kept.size() > static_cast<size_t>(w)) return false;
    if (!kept.empty()) std::memcpy(field, kept.data(), kept.size());
    std::memset(field + kept.size(), ' ', static_cast<size_t>(w) - kept.size());
    return true;
}

// The field (1-based) of the table at position with the type and width,
// 0 when its layout has none there.
int32_t fieldAt(const OpenTable& table, int32_t position, int32_t width) {
    int32_t offset = 1;
    for (int32_t j = 1; j <= table.fieldCount; ++j) {
        if (offset == position) return table.fieldWidth[static_cast<size_t>(j)] == width ? j : 0;
        offset += table.fieldWidth[static_cast<size_t>(j)];
    }
    return 0;
}

// A put for record of the field j (1-based) of the open table t: a number
// kept, the kept one of the record and field replaced or dropped.
int32_t putForRecord(TableState& t, std::string& text, int32_t record, int32_t j, int32_t position, char type,
                     int32_t width, int32_t decimals, const FieldValue& value) {
    const bool keeping = j > 0 && record >= 1 && t.table.state == kStateOpen;
    std::string kept;
    const int32_t flag = putAt(text, position, type, width, decimals, value, keeping ? &kept : nullptr);
    if (!keeping || flag < 0) return flag;
    const std::pair<int64_t, int32_t> key{record - 1, j - 1};
    if (flag == kPutWidened) {
        t.file.wide[key] = std::move(kept);
    } else if (!t.file.wide.empty()) {
        t.file.wide.erase(key);
    }
    return flag;
}

}  // namespace

int32_t putAt(std::string& text, int32_t position, char type, int32_t width, int32_t decimals,
              const FieldValue& value, std::string* kept) {
    if (position < 1 || width < 1) return kPutNoField;
    const size_t end = static_cast<size_t>(position - 1 + width);
    std::string field(static_cast<size_t>(width), ' ');
    if (text.size() >= end) field.assign(text, static_cast<size_t>(position - 1), static_cast<size_t>(width));
    const char kind = static_cast<char>(type >= 'A' && type <= 'Z' ? type + 32 : type);
    int32_t flag = kPutWritten;
    if (numericType(kind)) {
        flag = value.kind == FieldValue::Kind::Text ? putNumericText(field.data(), width, decimals, value.text, kept)
                                                    : putNumeric(field.data(), width, decimals, value, kept);
    } else if (value.kind == FieldValue::Kind::Text) {
        flag = putCharacters(field.data(), width, value.text) ? kPutWritten : kPutTooWide;
    } else if (value.kind == FieldValue::Kind::Integer) {
        flag = putCharacters(field.data(), width, std::to_string(value.integer)) ? kPutWritten : kPutTooWide;
    } else if (!std::isfinite(value.real)) {
        flag = kPutNoNumber;
    } else {
        flag = putCharacters(field.data(), width, shortest(value.real)) ? kPutWritten : kPutTooWide;
    }
    if (flag < 0) return flag;
    if (text.size() < end) text.resize(end, ' ');
    text.replace(static_cast<size_t>(position - 1), static_cast<size_t>(width), field);
    return flag;
}

int32_t putField(const OpenTable& table, std::string& text, std::string_view name, const FieldValue& value) {
    int32_t position = 0, width = 0;
    const int32_t j = findField(table, name, position, width);
    if (j == 0) return kPutNoField;
    return putAt(text, position, table.fieldType[static_cast<size_t>(j)], width,
                 table.fieldDecimals[static_cast<size_t>(j)], value, nullptr);
}

int32_t putRecordField(TableState& t, std::string& text, int32_t record, std::string_view name,
                       const FieldValue& value) {
    int32_t position = 0, width = 0;
    const int32_t j = findField(t.table, name, position, width);
    if (j == 0) return kPutNoField;
    return putForRecord(t, text, record, j, position, t.table.fieldType[static_cast<size_t>(j)], width,
                        t.table.fieldDecimals[static_cast<size_t>(j)], value);
}

int32_t putRecordAt(TableState& t, std::string& text, int32_t record, int32_t position, char type, int32_t width,
                    int32_t decimals, const FieldValue& value) {
    return putForRecord(t, text, record, fieldAt(t.table, position, width), position, type, width, decimals, value);
}

}  // namespace DBASE::detail

namespace DBASE {

void DBPUT(std::string& text, std::string_view name, std::string_view value, int32_t& flag) {
    flag = detail::putField(TABLE, text, name, FieldValue::of(value));
}

void DBPUT(std::string& text, std::string_view name, const char* value, int32_t& flag) {
    flag = detail::putField(TABLE, text, name, FieldValue::of(std::string_view(value)));
}

void DBPUT(std::string& text, std::string_view name, int32_t value, int32_t& flag) {
    flag = detail::putField(TABLE, text, name, FieldValue::of(int64_t{value}));
}

void DBPUT(std::string& text, std::string_view name, int64_t value, int32_t& flag) {
    flag = detail::putField(TABLE, text, name, FieldValue::of(value));
}

void DBPUT(std::string& text, std::string_view name, double value, int32_t& flag) {
    flag = detail::putField(TABLE, text, name, FieldValue::of(value));
}

void DBPUT(std::string& text, std::string_view name, const FieldValue& value, int32_t& flag) {
    flag = detail::putField(TABLE, text, name, value);
}

void DBPUT(std::string& text, int32_t record, std::string_view name, const FieldValue& value, int32_t& flag) {
    flag = detail::putRecordField(detail::moduleTable(), text, record, name, value);
}

void DBPUTAT(std::string& text, int32_t position, char type, int32_t width, int32_t decimals, const FieldValue& value,
             int32_t& flag) {
    flag = detail::putAt(text, position, type, width, decimals, value, nullptr);
}

void DBPUTAT(std::string& text, int32_t record, int32_t position, char type, int32_t width, int32_t decimals,
             const FieldValue& value, int32_t& flag) {
    flag = detail::putRecordAt(detail::moduleTable(), text, record, position, type, width, decimals, value);
}

}  // namespace DBASE
