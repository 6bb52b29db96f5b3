#include "tlv_numbers.h"

#include <cmath>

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

}  // namespace TLV
