// Field texts of the parameter tables written back: Fortran-style fixed,
// integer and exponent fields, the cell key number and the soil codes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "outpa00.h"
#include "foundation/register/subdivided_cells.h"

namespace PARTABLE {

std::string fixed(double value, int32_t width, int32_t decimals) {
    return DBASE::fieldText(value, width, decimals);
}

int32_t lengthDecimals(double value, int32_t width, int32_t decimals) {
    const double magnitude = std::fabs(value);
    if (!(magnitude > 0.0 && magnitude < 1.0)) return decimals;
    // The places a number below 1 takes without its leading zero: its sign
    // and the point.
    const int32_t most = width - (value < 0.0 ? 2 : 1);
    for (int32_t d = decimals; d < most; ++d) {
        const double scale = std::pow(10.0, d);
        if (std::fabs(std::round(magnitude * scale) / scale - magnitude) <= 5e-7 * magnitude) return d;
    }
    return std::max(decimals, most);
}

std::string integer(int64_t value, int32_t width) {
    return DBASE::fieldInteger(value, width);
}

namespace {

// The edit descriptor Ew.d: [-]0.ddd E±ee, right-aligned in width; a
// three-digit exponent drops the letter E.
std::string fortranE(double value, int32_t width, int32_t decimals) {
    int32_t exponent = 0;
    double digits = 0.0;
    const double magnitude = std::fabs(value);
    if (magnitude > 0.0) {
        exponent = static_cast<int32_t>(std::floor(std::log10(magnitude))) + 1;
        const double scale = std::pow(10.0, decimals);
        digits = std::round(magnitude / std::pow(10.0, exponent) * scale);
        if (digits >= scale) {  // rounding reached 1.0
            digits /= 10.0;
            ++exponent;
        }
        if (digits < scale / 10.0) {  // the logarithm fell short
            digits = std::round(magnitude / std::pow(10.0, exponent - 1) * scale);
            --exponent;
        }
    }
    char mantissa[64];
    std::snprintf(mantissa, sizeof mantissa, "0.%0*.0f", decimals, digits);
    char power[16];
    if (std::abs(exponent) < 100) {
        std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else {
        std::snprintf(power, sizeof power, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    // Every double fits E8.1 and wider ("-0.1-300"): the text as it is.
    const std::string text = std::string(value < 0.0 ? "-" : "") + mantissa + power;
    if (static_cast<int32_t>(text.size()) >= width) return text;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

}  // namespace

void exponentPair(double value, int32_t width, int32_t decimals, std::string& mantissa, std::string& exponent) {
    std::string t = fortranE(value, width, decimals);
    t.resize(12, ' ');
    // a: the 1-based position of the exponent's sign.
    const size_t a = static_cast<size_t>(width - 2);
    mantissa = t.substr(1, a - 3);
    if (t[a] == '0') {
        exponent = std::string(" ") + t[a - 1] + t[a + 1];
    } else {
        exponent = t.substr(a - 1, 3);
    }
}

std::vector<int32_t> markedCells() {
    std::vector<int32_t> marked;
    const int32_t count = SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0];
    for (int32_t e = 1; e <= count && static_cast<size_t>(e) < SUBDIVIDED_CELLS.size(); ++e)
        marked.push_back(SUBDIVIDED_CELLS[static_cast<size_t>(e)]);
    std::sort(marked.begin(), marked.end());
    return marked;
}

std::string twoDigits(int32_t k) {
    std::string nn = integer(k, 2);
    if (nn[0] == ' ') nn[0] = '0';
    return nn;
}

std::string soilCode(int32_t soilClass) {
    static const char* const k1[] = {"Ss",  "fS",  "fSms", "fSgs", "mS",  "mSfs", "mSgs", "gS",
                                     "gSfs", "gSms", "Su",  "Su2",  "Su3",  "Su4", "Sl",   "Slu",
                                     "Sl2", "Sl3", "Sl4", "St",   "St2",  "St3", "IB"};
    static const char* const k31[] = {"Uu", "Us", "Ul", "Uls", "Ul2", "Ul3", "Ul4", "Ut", "Ut2", "Ut3", "Ut4"};
    static const char* const k51[] = {"L", "Ls", "Ls2", "Ls3", "Ls4", "Lu", "Lt", "Lt2", "Lt3", "Ltu", "Lts"};
    static const char* const k71[] = {"T", "Ts", "Ts2", "Ts3", "Ts4", "Tt", "Tu2", "Tu3", "Tu4", "Tl"};
    static const char* const k90[] = {"Hhz1", "Hhz2", "Hhz3", "Hhz4", "Hhz5", "Hnz1", "Hnz2", "Hnz3", "Hnz4", "Hnz5"};
    const char* code = "";
    if (soilClass >= 1 && soilClass <= 23) code = k1[soilClass - 1];
    if (soilClass >= 31 && soilClass <= 41) code = k31[soilClass - 31];
    if (soilClass >= 51 && soilClass <= 61) code = k51[soilClass - 51];
    if (soilClass >= 71 && soilClass <= 80) code = k71[soilClass - 71];
    if (soilClass >= 90 && soilClass <= 99) code = k90[soilClass - 90];
    std::string text(code);
    text.resize(4, ' ');
    return text;
}

// Node lines of a level: the global grid from the origin over the widths;
// a magnifier from the left edge of its first global column, fx lines per
// global column it covers, then the right edge of its last one.
void nodeLines(double origin, std::span<const float> widths, int32_t first, int32_t factor, int32_t cells,
               int32_t level, std::span<double> lines) {
    double edge = origin;
    if (level == 0) {
        lines[0] = origin;
        for (int32_t i = 0; i < cells; ++i) lines[static_cast<size_t>(i + 1)] = lines[static_cast<size_t>(i)] + widths[static_cast<size_t>(i)];
        return;
    }
    for (int32_t j = 1; j < first; ++j) edge += widths[static_cast<size_t>(j - 1)];
    factor = std::max(factor, 1);
    const int32_t covered = (cells + factor - 1) / factor;
    size_t at = 0;
    for (int32_t c = 0; c < covered; ++c) {
        const float width = widths[static_cast<size_t>(first + c - 1)];
        for (int32_t t = 0; t < factor && at < static_cast<size_t>(cells); ++t)
            lines[at++] = edge + t * static_cast<double>(width / static_cast<float>(factor));
        edge += width;
    }
    lines[at] = edge;
}

}  // namespace PARTABLE
