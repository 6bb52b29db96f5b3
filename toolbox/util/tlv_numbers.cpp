#include "tlv_numbers.h"

#include <cmath>
#include <cstdio>

#include "geoutil_text.h"

namespace TLV {
namespace {

constexpr TokenRules kToolboxTokens{.blankDoubleFails = false, .colonStays = true};

}  // namespace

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
    if (v > -99.999 && v < 999.999 && std::fabs(v) > 0.1) {
        std::snprintf(text, sizeof text, "%7.3f", v);
        z = text;
        zexp = "   ";
        return;
    }
    if (!(std::fabs(v) >= 1.0e-99) || !std::isfinite(v)) v = 0.0;
    std::snprintf(text, sizeof text, "%11.3E", v);  // " -1.234E+03"
    const std::string s = text;
    z = s.substr(0, 7);
    zexp = s.substr(8, 3);
}

}  // namespace TLV
