/*
 * Reads number tokens through the engine's readers under one shared rule set, rounds, and formats
 * values for tables. valueFields writes mid-sized values itself and hands the rest to
 * scientificFields, which prints once with snprintf and splits that text at the E into mantissa
 * and exponent.
 */
#include "tlv_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/geoutil_text.h"

namespace TLV {
namespace {

constexpr TokenRules kToolboxTokens{.blankDoubleFails = false, .colonStays = true};

}  // namespace

TokenRules toolboxTokens(bool starsFail) {
    TokenRules rules = kToolboxTokens;
    rules.starsFail = starsFail;
    return rules;
}

void GEOINT(std::string& text, int32_t& value, int32_t& flag) {
    ::GEOINT(text, value, flag, kToolboxTokens);
}

void GEOREA(std::string& text, float& value, int32_t& flag) {
    ::GEOREA(text, value, flag, kToolboxTokens);
}

void GEOREA8(std::string& text, double& value, int32_t& flag) {
    ::GEOREA8(text, value, flag, kToolboxTokens);
}

double ROUNDD(double x) {
    const double shifted = std::trunc(x >= 0 ? x + 0.5 : x - 0.5);
    return std::fmax(std::fmin(shifted, 2147483647.0), -2147483648.0);
}

float ROUNDE(float x) {
    return std::round(x);
}

void valueFields(double v, std::string& z, std::string& zexp) {
    char text[48];
    // Inside these bounds %7.3f cannot exceed its seven characters; NaN fails the comparisons and
    // takes the scientific form.
    if (v > -99.999 && v < 999.999 && std::fabs(v) > 0.1) {
        std::snprintf(text, sizeof text, "%7.3f", v);
        z = text;
        zexp = "   ";
        return;
    }
    scientificFields(v, 3, 3, 7, z, zexp);
}

void scientificFields(double v, int32_t written, int32_t kept, int32_t width, std::string& z, std::string& zexp) {
    // The negated comparison also catches NaN, and -0 becomes plain 0, so the sign test below
    // agrees with the printed text.
    if (!(std::fabs(v) >= 1.0e-99) || !std::isfinite(v)) v = 0.0;
    written = std::clamp(written, 0, 20);
    // More kept than written decimals would cut into the exponent. The cut drops digits without
    // rounding: 1.23456789 kept to 5 gives 1.23456.
    kept = std::clamp(kept, 0, written);
    char text[64];
    std::snprintf(text, sizeof text, "%.*E", static_cast<int>(written), v);  // "-1.23456000E+02"
    const std::string s = text;
    const size_t e = s.find('E');
    const size_t digit = v < 0.0 ? 1 : 0;
    // The sign, the digit, the point and the kept decimals.
    std::string mantissa = s.substr(0, digit + 1 + (kept > 0 ? 1 + static_cast<size_t>(kept) : 0));
    if (static_cast<int32_t>(mantissa.size()) < width)
        mantissa.insert(0, static_cast<size_t>(width) - mantissa.size(), ' ');
    z = mantissa;
    std::string exponent = e == std::string::npos ? "+00" : s.substr(e + 1);
    // Two exponent digits (a double beyond 1e99 keeps its three).
    if (exponent.size() < 3) exponent.insert(1, 3 - exponent.size(), '0');
    zexp = exponent;
}

}  // namespace TLV
