// The fixed-point fields of the line graphics files' text form and their
// point lines, against the C library's "%*.*f": the same text for every
// value that fits, fewer decimals where they do not, a number that does not
// fit even without them whole and pushed one blank to the right, the point
// line two fields joined by a blank where the second fills its width,
// trimmed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "foundation/formats/linefile_layout.h"

namespace {

// What a field must read: the C library's text where it fits; else the
// library's text with the most decimals that fit; else the number whole
// (its shortest exponent form past twenty digits) with one blank in front.
std::string libraryField(double value, int32_t width, int32_t decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(width), static_cast<int>(decimals), value);
    std::string s(text);
    if (s.size() <= static_cast<size_t>(width) || !std::isfinite(value)) return s;
    for (int32_t d = decimals - 1; d >= 0; --d) {
        std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(width), static_cast<int>(d), value);
        if (std::string(text).size() <= static_cast<size_t>(width)) return text;
    }
    std::snprintf(text, sizeof text, "%.0f", value);
    s = text;
    if (s.size() > 20) {
        std::snprintf(text, sizeof text, "%.17g", value);
        // The shortest text that reads back as the value.
        for (int p = 1; p <= 17; ++p) {
            std::snprintf(text, sizeof text, "%.*e", p - 1, value);
            if (std::strtod(text, nullptr) == value) break;
        }
        s = text;
        const size_t e = s.find('e');
        s[e] = 'E';
        // The exponent's leading zeros go, as the shortest form writes it.
        const size_t digits = s.find_first_not_of('0', e + 2);
        s.erase(e + 2, digits - (e + 2));
        if (s.size() < static_cast<size_t>(width)) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    }
    return " " + s;
}

std::string libraryPointLine(double x, double y) {
    const std::string a = libraryField(x, 13, 5), b = libraryField(y, 14, 5);
    std::string line = b[0] != ' ' ? a + " " + b : a + b;
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Values of every kind a field meets: zeros of both signs, small negatives
// that round to zero, exact halves of the last decimal (binary fractions)
// and values a hair from them, values at the digits' carries, map
// coordinates of the millimetre grid, large values up to and beyond the
// fast formatting's reach, and values that are no finite number.
std::vector<double> samples() {
    std::vector<double> v = {0.0,
                             -0.0,
                             -1e-9,
                             1e-9,
                             0.5,
                             -0.5,
                             0.125,
                             0.0625,
                             2.5,
                             0.000005,
                             0.0000049999,
                             0.0000050001,
                             0.00015,
                             9.999995,
                             9.9999949,
                             99999.999995,
                             999.9995,
                             1234.5678949999,
                             4590000.0,
                             4593123.456,
                             5716000.001,
                             -4593123.456,
                             1.7e7,
                             99999999.99999,
                             123456789.125,
                             1e8,
                             1e12,
                             1e13,
                             -1e15,
                             1.70141e38,
                             -1e38,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
    // Points of a contour line: an origin plus whole millimetres.
    for (int64_t k = 0; k < 3000; ++k) v.push_back(4590000.0 + static_cast<double>(k * 7919 % 6000001) / 1000.0);
    // Values of every magnitude and fraction (a fixed sequence).
    uint64_t s = 88172645463325252ull;
    for (int k = 0; k < 20000; ++k) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        const double mantissa = static_cast<double>(s >> 11) / 9007199254740992.0;
        const int exponent = static_cast<int>(s % 40) - 20;
        v.push_back((s & 1 ? -1.0 : 1.0) * std::ldexp(mantissa, exponent));
    }
    // Exact halves of the fifth and third decimal (k + 0.5 units) and their
    // neighbours.
    for (int64_t k = 0; k < 2000; ++k) {
        const double h5 = (static_cast<double>(k) * 977 + 0.5) / 1e5, h3 = (static_cast<double>(k) * 31 + 0.5) / 1e3;
        for (double h : {h5, h3}) {
            v.push_back(h);
            v.push_back(std::nextafter(h, 0.0));
            v.push_back(std::nextafter(h, 1e300));
        }
    }
    return v;
}

TEST(LineFileLayout, FixedFieldsReadAsTheLibrarysTextForEveryValue) {
    struct Field {
        int32_t width, decimals;
    };
    const Field fields[] = {{13, 5}, {14, 5}, {11, 3}, {12, 3}, {8, 0}, {10, 6}, {0, 2}, {6, 4}};
    size_t compared = 0;
    for (double value : samples()) {
        for (const Field& f : fields) {
            ASSERT_EQ(LINEFILE::fixedField(value, f.width, f.decimals), libraryField(value, f.width, f.decimals))
                << "value " << value << " (" << std::hexfloat << value << std::defaultfloat << "), width " << f.width
                << ", decimals " << f.decimals;
            ++compared;
        }
    }
    EXPECT_GT(compared, 200000u);
}

TEST(LineFileLayout, PointLinesJoinTheirFieldsAsTheLibrarysText) {
    const std::vector<double> v = samples();
    for (size_t k = 0; k + 1 < v.size(); ++k)
        ASSERT_EQ(LINEFILE::plainPointLine(v[k], v[k + 1]), libraryPointLine(v[k], v[k + 1]))
            << "x " << v[k] << ", y " << v[k + 1];
    // A second field that fills its width is set off by a blank; one that
    // is wider than its width brings its own.
    EXPECT_EQ(LINEFILE::plainPointLine(1.0, -1234567.5), "      1.00000 -1234567.50000");
    EXPECT_EQ(LINEFILE::plainPointLine(4593123.456, 5716000.001), "4593123.45600 5716000.00100");
    EXPECT_EQ(LINEFILE::plainPointLine(0.0, 0.0), "      0.00000       0.00000");
    // Coordinates of eight digits take a decimal less, read back at the
    // blanks.
    EXPECT_EQ(LINEFILE::plainPointLine(12345678.125, -12345678.5), "12345678.1250 -12345678.5000");
    EXPECT_EQ(LINEFILE::plainPointLine(-1.0e13, 1.0), " -10000000000000       1.00000");
}

}  // namespace
