#include "tlv_coordinates.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/messagepath.h"

namespace TLV {

float shownValue(double value) {
    return std::isnan(value) ? static_cast<float>(value) : static_cast<float>(std::clamp(value, -kSingleLargest, kSingleLargest));
}

namespace {

// The text in 13 columns, a blank before it in the place of the sign where
// it has none, as the catalog's reals are shown.
std::string signColumn(std::string_view text) {
    return FIXEDTEXT::fit(text.starts_with('-') ? std::string(text) : " " + std::string(text), 13);
}

// A bound of a range as a message shows it: a whole number as one (a key
// of 1 to 6), else as the catalog's reals (1.00000E+09), a bound beyond
// the 4-byte reals at their largest round value.
std::string shownBound(double value, bool whole) {
    if (whole && std::isfinite(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<int64_t>(std::llround(value)));
    return FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(shownNumber(shownValue(value))));
}

}  // namespace

std::string shownNumber(double value) {
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value > 0 ? "Infinity" : "-Infinity";
    } else {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.5E", value);
        text = digits;
    }
    return signColumn(text);
}

namespace {

std::string lastPart(std::string_view file) {
    const std::string name = FIXEDTEXT::trimRight(file);
    return shortenedPath(name);
}

}  // namespace

void coordinateRefused(int64_t record, double value, std::string_view file, int32_t& status) {
    CatValues v;
    v.i(static_cast<int32_t>(std::clamp<int64_t>(record, 0, 99999999))).a(shownNumber(value), 13).a(lastPart(file), 64);
    CATMESS("TLVTOOLS", 610, v, status);
    if (status <= 0) status = 1;
}

void valueRefused(int64_t record, std::string_view field, double value, ValueRange range, std::string_view file,
                  int32_t& status) {
    valueRefused(record, field, shownNumber(value), range, file, status);
}

void valueRefused(int64_t record, std::string_view field, std::string_view shown, ValueRange range,
                  std::string_view file, int32_t& status) {
    std::string name(field);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string value = signColumn(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(shown)));
    CatValues v;
    v.i(static_cast<int32_t>(std::clamp<int64_t>(record, 0, 99999999))).a(FIXEDTEXT::fit(name, 10), 10);
    v.a(value, 13).a(shownBound(range.low, range.whole), 12).a(shownBound(range.high, range.whole), 12);
    v.a(lastPart(file), 64);
    CATMESS("TLVTOOLS", 660, v, status);
    if (status <= 0) status = 1;
}

}  // namespace TLV
