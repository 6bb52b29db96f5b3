/*
 * Converts the stored values of one output time into the numbers to show and formats numbers as
 * right-aligned text. POITOCOM works on a finished line, after the number forms have filled it,
 * and follows the one setting that decimalComma holds for the whole program.
 */
#include "hydrograph_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/fixedtext.h"

void POITOCOM(std::string& line, int32_t first, int32_t& length) {
    // Set before the setting is looked at, because callers get the length with commas off too.
    length = static_cast<int32_t>(FIXEDTEXT::trimRight(line).size());
    if (!HYDROTABLE::decimalComma()) return;
    for (int32_t i = std::max(first, 1); i <= length; ++i)
        if (line[static_cast<size_t>(i - 1)] == '.') line[static_cast<size_t>(i - 1)] = ',';
}

namespace HYDROTABLE {

bool& decimalComma() {
    static bool comma = true;
    return comma;
}

ResultRow resultRow(float head, float flow, std::span<const float> densities, const ResultColumns& columns) {
    ResultRow row;
    if (head <= kMissing || flow <= kMissing) return row;
    row.present = true;
    row.head = head;
    const double q = flow;
    row.flow = std::fabs(q) < 1.0e-9 ? 0.0 : q * columns.flowFactor;
    const int32_t pairs = std::clamp(columns.pairs, 0, kMostComponents);
    for (int32_t k = 1; k <= pairs; ++k) {
        double d = static_cast<size_t>(k) <= densities.size() ? densities[static_cast<size_t>(k - 1)] : 0.0;
        if (d < 1.0e-20) d = 0.0;
        // Uses the stored flow, not the shown one: a flow of 5e-10 shows as 0, yet density 2 with
        // factor 1 gives mass 1e-9.
        double mass = d * q * columns.massFactor;
        if (std::fabs(mass) < 1.0e-20) mass = 0.0;
        row.mass[static_cast<size_t>(k - 1)] = mass;
        row.density[static_cast<size_t>(k - 1)] = d * columns.densityFactor;
    }
    if (columns.ph) {
        // Taken from the end of the span and without the density factor: 1e-4 gives pH 4.
        double x = densities.empty() ? 0.0 : densities.back();
        if (x < 1.0e-20) x = 1.0e-7;
        row.pH = -std::log10(x);
    }
    return row;
}

std::string componentNumber(int32_t k) {
    k = std::clamp(k, 0, 99);
    if (k <= 9) return "_" + std::string(1, static_cast<char>('0' + k));
    return std::string(1, static_cast<char>('0' + k / 10)) + static_cast<char>('0' + k % 10);
}

std::string fixedForm(double value, int32_t width, int32_t decimals) {
    char text[400];
    if (decimals <= 0) {
        // One column is kept for the point: 365 in width 6 becomes "  365.".
        std::snprintf(text, sizeof text, "%*.0f.", static_cast<int>(std::max(width - 1, 0)), value);
    } else {
        std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(width), static_cast<int>(decimals), value);
    }
    return text;
}

std::string scientificForm(double value, int32_t width, int32_t decimals) {
    char text[400];
    if (!std::isfinite(value)) value = 0.0;
    std::snprintf(text, sizeof text, "%*.*E", static_cast<int>(width), static_cast<int>(decimals), value);
    return text;
}

std::string exponentForm(double value, int32_t width, int32_t decimals) {
    char text[80];
    // At most 15 decimals keep the scaled digits well within a long long.
    decimals = std::clamp(decimals, 1, 15);
    const double scale = std::pow(10.0, decimals);
    if (value == 0.0 || !std::isfinite(value)) {
        std::snprintf(text, sizeof text, "0.%0*dE+00", static_cast<int>(decimals), 0);
    } else {
        const double magnitude = std::fabs(value);
        // 12345 gives exponent 5 and mantissa 0.12345, hence "0.12345E+05" with 5 decimals.
        int32_t exponent = static_cast<int32_t>(std::floor(std::log10(magnitude))) + 1;
        double mantissa = magnitude / std::pow(10.0, exponent);
        long long digits = std::llround(mantissa * scale);
        // Rounding can reach a full 1: 0.999996 with 5 decimals gives digits 100000, which become
        // 10000 with the exponent raised, "0.10000E+01".
        if (digits >= static_cast<long long>(scale)) {
            digits /= 10;
            ++exponent;
        } else if (digits < static_cast<long long>(scale / 10.0)) {
            // A magnitude just below a power of ten.
            digits = std::llround(mantissa * (scale * 10.0));
            --exponent;
        }
        std::snprintf(text, sizeof text, "%s0.%0*lldE%c%02d", value < 0.0 ? "-" : "", static_cast<int>(decimals),
                      digits, exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    char out[120];
    std::snprintf(out, sizeof out, "%*s", static_cast<int>(width), text);
    return out;
}

}  // namespace HYDROTABLE
