// The dBase layer: a field of a record text written from a value, in the
// form the layer writes each type of field.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "dbfields.h"
#include "dbopen_state.h"
#include "foundation/base/fixedtext.h"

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

// A number into a numeric field of width w with d decimals, right-justified;
// false (field untouched) when it does not fit.
bool putNumeric(char* field, int32_t w, int32_t d, const FieldValue& v) {
    std::string formed(static_cast<size_t>(w), ' ');
    bool fits = false;
    if (v.kind == FieldValue::Kind::Integer) {
        fits = d == 0 ? DBFIELDS::putInteger(formed.data(), w, v.integer)
                      : DBFIELDS::putNumber(formed.data(), w, d, static_cast<double>(v.integer));
    } else {
        fits = std::isfinite(v.real) && DBFIELDS::putNumber(formed.data(), w, d, v.real);
    }
    if (fits) std::memcpy(field, formed.data(), static_cast<size_t>(w));
    return fits;
}

// A text into a numeric field: blank stays blank, any other text (a number
// its caller carries as text, with the digits it chose) right-justified as
// it stands.
bool putNumericText(char* field, int32_t w, std::string_view text) {
    const std::string_view trimmed = FIXEDTEXT::trimmedView(text);
    const size_t first = trimmed.find_first_not_of(' ');
    const std::string_view value = first == std::string_view::npos ? std::string_view() : trimmed.substr(first);
    if (value.size() > static_cast<size_t>(w)) return false;
    std::memset(field, ' ', static_cast<size_t>(w) - value.size());
    if (!value.empty()) std::memcpy(field + (static_cast<size_t>(w) - value.size()), value.data(), value.size());
    return true;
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

}  // namespace

int32_t putAt(std::string& text, int32_t position, char type, int32_t width, int32_t decimals,
              const FieldValue& value) {
    if (position < 1 || width < 1) return kPutNoField;
    const size_t end = static_cast<size_t>(position - 1 + width);
    std::string field(static_cast<size_t>(width), ' ');
    if (text.size() >= end) field.assign(text, static_cast<size_t>(position - 1), static_cast<size_t>(width));
    const char kind = static_cast<char>(type >= 'A' && type <= 'Z' ? type + 32 : type);
    bool fits = false;
    if (numericType(kind)) {
        fits = value.kind == FieldValue::Kind::Text ? putNumericText(field.data(), width, value.text)
                                                    : putNumeric(field.data(), width, decimals, value);
    } else if (value.kind == FieldValue::Kind::Text) {
        fits = putCharacters(field.data(), width, value.text);
    } else if (value.kind == FieldValue::Kind::Integer) {
        fits = putCharacters(field.data(), width, std::to_string(value.integer));
    } else {
        fits = std::isfinite(value.real) && putCharacters(field.data(), width, shortest(value.real));
    }
    if (!fits) return kPutTooWide;
    if (text.size() < end) text.resize(end, ' ');
    text.replace(static_cast<size_t>(position - 1), static_cast<size_t>(width), field);
    return kPutWritten;
}

int32_t putField(const OpenTable& table, std::string& text, std::string_view name, const FieldValue& value) {
    int32_t position = 0, width = 0;
    const int32_t j = findField(table, name, position, width);
    if (j == 0) return kPutNoField;
    return putAt(text, position, table.fieldType[static_cast<size_t>(j)], width,
                 table.fieldDecimals[static_cast<size_t>(j)], value);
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

void DBPUTAT(std::string& text, int32_t position, char type, int32_t width, int32_t decimals, const FieldValue& value,
             int32_t& flag) {
    flag = detail::putAt(text, position, type, width, decimals, value);
}

}  // namespace DBASE
