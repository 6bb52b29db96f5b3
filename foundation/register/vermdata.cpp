/*
 * Looks up soil values in a constant table whose position gives the class number: row 0 is class
 * 1. The value getters go through one checked lookup, which ends the program for a number outside
 * the table, while soilClassRow reads the row without that check. A text code is first turned into
 * a class number by soilClassOf, and its 0 for an unknown code has to be caught before
 * soilClassRow is called. GETC is the one getter that computes, deriving a conductivity from
 * several fields of a row. Nothing here changes after start, so calls need no order among
 * themselves.
 */
#include "vermdata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/base/console.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/utilit90.h"

namespace {

// Fills the unused class numbers so that position and class number stay in step. Its zeros pass
// through GETC without a division: both limits are 0, so a water content above 0 counts as
// saturated, and the result is the floor of 1e-15.
constexpr SoilClass kEmpty = {"    ", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Classes 1 to 99 (index 0 is class 1).
constexpr std::array<SoilClass, 99> kTable = {{
    {"Ss  ", 16.5f, 19.5f, 10.5f, 0.4f, 0.06f, 3.0f, 0.276f},
    {"fS  ", 24.0f, 10.0f, 20.0f, 0.353f, 0.04f, 3.952f, 0.141f},
    {"fSms", 19.5f, 16.0f, 16.5f, 0.36f, 0.03f, 3.7f, 0.194f},
    {"fSgs", 17.5f, 18.5f, 15.5f, 0.39f, 0.02f, 3.25f, 0.2f},
    {"mS  ", 11.0f, 25.0f, 7.5f, 0.365f, 0.035f, 3.536f, 0.492f},
    {"mSfs", 16.0f, 19.5f, 12.5f, 0.36f, 0.035f, 3.75f, 0.258f},
    {"mSgs", 11.0f, 23.5f, 8.0f, 0.39f, 0.03f, 3.0f, 0.339f},
    {"gS  ", 8.0f, 28.0f, 6.0f, 0.42f, 0.02f, 2.554f, 0.6f},
    {"gSfs", 17.5f, 18.5f, 15.5f, 0.38f, 0.02f, 3.25f, 0.209f},
    {"gSms", 11.0f, 24.0f, 8.0f, 0.385f, 0.03f, 3.0f, 0.23f},
    {"Su  ", 29.0f, 9.0f, 20.5f, 0.445f, 0.085f, 2.294f, 0.12f},
    {"Su2 ", 21.5f, 13.5f, 16.0f, 0.445f, 0.055f, 2.294f, 0.111f},
    {"Su3 ", 28.0f, 9.0f, 20.5f, 0.445f, 0.075f, 2.294f, 0.038f},
    {"Su4 ", 29.0f, 7.5f, 22.0f, 0.445f, 0.07f, 2.294f, 0.028f},
    {"Sl  ", 26.0f, 11.0f, 18.0f, 0.421f, 0.08f, 2.108f, 0.07f},
    {"Slu ", 31.5f, 6.5f, 21.0f, 0.432f, 0.105f, 1.247f, 0.013f},
    {"Sl2 ", 24.0f, 12.5f, 17.5f, 0.421f, 0.065f, 2.108f, 0.064f},
    {"Sl3 ", 26.0f, 11.0f, 18.0f, 0.421f, 0.08f, 2.108f, 0.03f},
    {"Sl4 ", 28.5f, 10.0f, 17.0f, 0.421f, 0.115f, 2.108f, 0.016f},
    {"St  ", 29.5f, 9.0f, 15.5f, 0.42f, 0.14f, 3.408f, 0.08f},
    {"St2 ", 23.0f, 15.5f, 14.0f, 0.42f, 0.09f, 3.408f, 0.074f},
    {"St3 ", 29.5f, 9.0f, 15.5f, 0.42f, 0.14f, 3.408f, 0.014f},
    {"    ", 14.0f, 22.0f, 10.0f, 0.0f, 0.035f, 3.536f, 0.331f},  // 23
    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,       // 24 to 30
    {"Uu  ", 36.5f, 3.0f, 26.0f, 0.5f, 0.105f, 1.26f, 0.013f},
    {"Us  ", 33.0f, 5.0f, 25.5f, 0.54f, 0.075f, 1.262f, 0.016f},
    {"Ul  ", 33.0f, 6.5f, 22.0f, 0.498f, 0.11f, 1.264f, 0.015f},
    {"Uls ", 33.0f, 6.5f, 22.0f, 0.5f, 0.11f, 1.265f, 0.016f},
    {"Ul2 ", 33.0f, 6.5f, 22.0f, 0.498f, 0.11f, 1.264f, 0.014f},
    {"Ul3 ", 33.0f, 6.5f, 22.0f, 0.498f, 0.11f, 1.264f, 0.013f},
    {"Ul4 ", 33.0f, 6.5f, 22.0f, 0.498f, 0.11f, 1.264f, 0.012f},
    {"Ut  ", 36.0f, 4.5f, 23.5f, 0.5f, 0.125f, 1.25f, 0.014f},
    {"Ut2 ", 36.0f, 4.0f, 25.0f, 0.5f, 0.11f, 1.25f, 0.013f},
    {"Ut3 ", 36.0f, 4.5f, 23.5f, 0.5f, 0.125f, 1.25f, 0.01f},
    {"Ut4 ", 36.0f, 5.5f, 20.5f, 0.5f, 0.155f, 1.25f, 0.009f},
    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,  // 42 to 50
    {"L   ", 35.0f, 5.0f, 16.0f, 0.456f, 0.19f, 1.409f, 0.01f},
    {"Ls  ", 33.5f, 6.5f, 15.0f, 0.456f, 0.185f, 1.409f, 0.01f},
    {"Ls2 ", 33.5f, 7.0f, 15.5f, 0.456f, 0.18f, 1.409f, 0.017f},
    {"Ls3 ", 33.5f, 6.5f, 15.0f, 0.456f, 0.185f, 1.409f, 0.008f},
    {"Ls4 ", 31.5f, 8.0f, 16.0f, 0.456f, 0.155f, 1.409f, 0.007f},
    {"Lu  ", 36.5f, 6.0f, 17.0f, 0.53f, 0.195f, 1.33f, 0.013f},
    {"Lt  ", 43.5f, 3.5f, 14.0f, 0.494f, 0.295f, 1.42f, 0.008f},
    {"Lt2 ", 39.0f, 5.0f, 15.0f, 0.494f, 0.24f, 1.42f, 0.007f},
    {"Lt3 ", 43.5f, 3.5f, 14.0f, 0.494f, 0.295f, 1.42f, 0.008f},
    {"Ltu ", 42.0f, 4.5f, 16.0f, 0.488f, 0.26f, 1.271f, 0.009f},
    {"Lts ", 42.0f, 4.5f, 13.5f, 0.455f, 0.285f, 1.361f, 0.006f},
    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,  // 62 to 70
    {"T   ", 50.0f, 4.0f, 16.0f, 0.55f, 0.34f, 1.4f, 0.01f},
    {"Ts  ", 35.0f, 8.0f, 16.0f, 0.438f, 0.19f, 1.24f, 0.01f},
    {"Ts2 ", 40.0f, 5.0f, 16.0f, 0.438f, 0.24f, 1.24f, 0.01f},
    {"Ts3 ", 35.0f, 8.0f, 16.0f, 0.438f, 0.19f, 1.24f, 0.01f},
    {"Ts4 ", 30.0f, 10.0f, 16.0f, 0.438f, 0.14f, 1.24f, 0.01f},
    {"Tt  ", 56.0f, 2.5f, 16.0f, 0.6f, 0.4f, 1.4f, 0.002f},
    {"Tu2 ", 49.0f, 3.0f, 14.5f, 0.609f, 0.345f, 1.879f, 0.003f},
    {"Tu3 ", 41.5f, 4.5f, 15.5f, 0.609f, 0.26f, 1.879f, 0.012f},
    {"Tu4 ", 37.0f, 5.5f, 16.0f, 0.609f, 0.21f, 1.879f, 0.02f},
    {"Tl  ", 50.5f, 3.5f, 14.5f, 0.55f, 0.36f, 1.197f, 0.002f},
    {"    ", 42.0f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // 81
    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,  // 82 to 89
    {"Hhz1", 69.0f, 69.0f, 58.0f, 0.75f, 0.11f, 1.25f, 0.004f},
    {"Hhz2", 69.0f, 25.0f, 58.0f, 0.72f, 0.11f, 1.25f, 0.004f},
    {"Hhz3", 73.0f, 20.0f, 60.0f, 0.75f, 0.13f, 1.25f, 0.003f},
    {"Hhz4", 82.0f, 20.0f, 65.0f, 0.85f, 0.17f, 1.25f, 0.002f},
    {"Hhz5", 82.0f, 10.0f, 65.0f, 0.85f, 0.17f, 1.25f, 0.002f},
    {"Hnz1", 62.0f, 5.0f, 32.0f, 0.65f, 0.3f, 1.25f, 0.003f},
    {"Hnz2", 59.0f, 18.0f, 29.0f, 0.62f, 0.3f, 1.25f, 0.003f},
    {"Hnz3", 63.0f, 20.0f, 29.0f, 0.66f, 0.34f, 1.25f, 0.002f},
    {"Hnz4", 72.0f, 10.0f, 40.0f, 0.75f, 0.32f, 1.25f, 0.001f},
    {"Hnz5", 75.0f, 8.0f, 50.0f, 0.78f, 0.25f, 1.25f, 0.001f},
}};

// The row of a class, or the end of the program for a class outside 1 to 99.
const SoilClass& checked(int32_t soilClass, std::string_view getter) {
    // The test comes before the table access because the index is formed by subtracting 1: class 0
    // would turn into a huge unsigned index.
    if (soilClass < 1 || soilClass > 99) {
        REPORTPAUSE("Error in " + std::string(getter) + ": Parameter inkorrekt");
        CONSOLE::stopProgram(1);
    }
    return kTable[static_cast<size_t>(soilClass - 1)];
}

}  // namespace

const SoilClass& soilClassRow(int32_t soilClass) {
    return kTable[static_cast<size_t>(soilClass - 1)];
}

int32_t soilClassOf(std::string_view code) {
    // Makes a key of exactly four characters, the width of the table names: "Ss" becomes "Ss" and
    // two blanks, and "Hhz1x" is cut to "Hhz1". An empty code becomes four blanks.
    std::string key(code.substr(0, std::min<size_t>(code.size(), 4)));
    key.resize(4, ' ');
    // The first match wins, which matters for the blank name: classes 23, 24 and 81 among others
    // share it, and 23 is reached first.
    for (size_t i = 0; i < kTable.size(); ++i)
        if (key == std::string_view(kTable[i].name, 4)) return static_cast<int32_t>(i) + 1;
    return 0;
}

float GETFK(int32_t soilClass) {
    return checked(soilClass, "GETFK").fk;
}

float GETLFK(int32_t soilClass) {
    return checked(soilClass, "GETLFK").lk;
}

float GETNFK(int32_t soilClass) {
    return checked(soilClass, "GETNFK").nfk;
}

float GETPHI(int32_t soilClass) {
    return 100.0f * checked(soilClass, "GETPHI").phi;
}

float GETC(int32_t soilClass, float waterContent) {
    const SoilClass& c = checked(soilClass, "GETC");
    const float theta = 0.01f * waterContent;
    // Saturation is taken from field plus air capacity, not from phi. For class 1 that is 0.01 *
    // (16.5 + 19.5) = 0.36, although its phi is 0.4.
    const float thetaS = 0.01f * (c.fk + c.lk);
    const float thetaR = c.rw;
    float se = 0.0f;
    if (theta <= thetaR) {
        se = 0.0f;
    } else if (theta >= thetaS) {
        se = 1.0f;
    } else {
        // Reached only with thetaR < theta < thetaS, so the divisor is positive. Class 1 at 21
        // vol% gives (0.21 - 0.06) / (0.36 - 0.06) = 0.5.
        se = (theta - thetaR) / (thetaS - thetaR);
    }
    float k = 0.0f;
    if (se >= 1.0f) {
        k = c.kf;
    } else if (se > 0.0f && c.n > 1.0f) {
        // The exponent c.n / (c.n - 1) below is 1 / m, so n has to be above 1. Class 1 with n = 3
        // and se = 0.5 has m = 2/3, inner about 0.646, outer about 0.252, and k about 0.276 *
        // 0.707 * 0.0637 = 0.0124.
        const float m = (c.n - 1.0f) / c.n;
        const float inner = 1.0f - std::pow(se, c.n / (c.n - 1.0f));
        // Rounding could push inner just below 0, and a negative base with a fractional exponent
        // gives NaN, hence the clamp.
        const float outer = 1.0f - std::pow(std::max(inner, 0.0f), m);
        k = c.kf * std::sqrt(se) * outer * outer;
    }
    // Has to precede the floor: std::max with a NaN as its first argument returns the NaN.
    if (!std::isfinite(k)) k = 0.0f;
    return std::max(k, 1e-15f);
}
