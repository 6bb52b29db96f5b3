#include "tlv_encode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace TLV {
namespace {

// The text into the caller's field: cut to it or blank-padded to it.
void toField(const std::string& result, std::string& text) {
    if (text.empty()) {
        text = result;
        return;
    }
    const size_t length = text.size();
    text = result.substr(0, length);
    text.resize(length, ' ');
}

// The marker of a value that is no number.
bool special(double value, std::string& result) {
    if (std::isnan(value)) {
        result = "NaN";
        return true;
    }
    if (std::isinf(value)) {
        result = value < 0.0 ? "-Inf" : "Inf";
        return true;
    }
    return false;
}

// d.dddE+xx of the magnitude, a leading zero of the exponent dropped.
std::string exponentForm(double magnitude) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3E", magnitude);
    std::string s = buf;  // "1.000E+07", "1.000E+100"
    if (s.size() == 9 && s[7] == '0') s.erase(7, 1);
    return s;
}

// The short fixed text of a magnitude in the fixed range, from its F11.3
// form (positions 1 to 11; position 8 the point).
std::string fixedForm(double magnitude) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%11.3f", magnitude);
    std::string s = buf;
    std::string chosen;
    if (magnitude >= 1.0) {
        if (s.compare(7, 4, ".000") == 0) {
            chosen = s.substr(0, 7);
        } else if (s.compare(9, 2, "00") == 0) {
            chosen = s.substr(0, 9);
        } else if (s[10] == '0') {
            chosen = s.substr(0, 10);
        } else {
            chosen = s;
        }
    } else {
        if (s[6] == ' ') s[6] = '0';
        if (s.compare(9, 2, "00") == 0) {
            chosen = s.substr(6, 3);
        } else if (s[10] == '0') {
            chosen = s.substr(6, 4);
        } else {
            chosen = s.substr(6, 5);
        }
    }
    const size_t first = chosen.find_first_not_of(' ');
    return first == std::string::npos ? chosen : chosen.substr(first);
}

// The short fixed text of a magnitude beyond the F11.3 form, for a double
// of up to the digits it holds: three decimals, trailing zero decimals and
// a bare point dropped ("32500000", "12345678.25").
std::string wideFixedForm(double magnitude) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", magnitude);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The most a double's fixed text holds in its digits: beyond, the
// exponent form.
constexpr double kWideFixedUpper = 1.0e15;

std::string shortText(double value, double upperBound, double lowerBound, bool wide) {
    std::string result;
    if (special(value, result)) return result;
    if (value == 0.0) return "0";
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a >= lowerBound && a < upperBound)
        result = fixedForm(a);
    else if (wide && a >= upperBound && a < kWideFixedUpper)
        result = wideFixedForm(a);
    else
        result = exponentForm(a);
    return negative ? "-" + result : result;
}

// The single-precision value nearest to 0.001 and to 0.0001, as doubles.
const double kFixedLowSingle = static_cast<double>(0.001f);
const double kSixDecimalsLow = static_cast<double>(0.0001f);

}  // namespace

std::string encodeText(float value) {
    return shortText(static_cast<double>(value), 1.0e7, kFixedLowSingle, false);
}

std::string encodeText8(double value) {
    // A coordinate of eight digits whole: its label grows, where four
    // digits of an exponent form would give two ticks the same text.
    return shortText(value, 9999999.999, 0.001, true);
}

std::string encodeTextL(float value) {
    std::string result;
    const double v = static_cast<double>(value);
    if (special(v, result)) return result;
    if (value == 0.0f) return " 0.000000";
    const bool negative = std::signbit(value);
    const double a = std::fabs(v);
    if (a < kSixDecimalsLow) return (negative ? "-" : "") + exponentForm(a);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%9.6f", a);
    std::string s = buf;  // " 0.123457"
    if (s.size() == 9 && s[0] == ' ') {
        if (s[1] == '0') return std::string(negative ? "-0" : " 0") + s.substr(2);
        // One integer digit: a magnitude of 1 or more after rounding.
        return std::string(negative ? "-" : " ") + s.substr(1);
    }
    return encodeText(value);
}

void GETENCOD(float value, std::string& text) {
    toField(encodeText(value), text);
}

void GETENCOD8(double value, std::string& text) {
    toField(encodeText8(value), text);
}

void GETENCODL(float value, std::string& text) {
    toField(encodeTextL(value), text);
}

void GETINCOD(int32_t value, std::string& text) {
    const int64_t v = value;
    const std::string digits = std::to_string(v < 0 ? -v : v);
    const std::string result = (v < 0 ? "-" : "") + digits;
    if (text.empty()) {
        text = result;
        return;
    }
    // A number wider than the field whole: the field grows for it.
    const size_t length = text.size();
    text = result.size() >= length ? result : std::string(length - result.size(), ' ') + result;
}

}  // namespace TLV
