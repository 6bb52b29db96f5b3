// Text packing and number texts.
#include "utilit90.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "caterror.h"
#include "console.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "mcpu.h"
#include "numberfit.h"
#include "routine.h"
#include "runsettings.h"


// ---------------------------------------------------------------------------
// Text packing
void MOVCTI(std::string_view text, std::span<int32_t> values, int32_t n) {
    if (n <= 0) return;
    auto charAt = [&](int32_t i) -> uint32_t {
        if (i < static_cast<int32_t>(text.size())) return static_cast<unsigned char>(text[i]);
        // Beyond the text: blanks, as from a blank-padded copy of it.
        return ' ';
    };
    const int32_t groups = (n + 3) / 4;
    for (int32_t g = 0; g < groups && g < static_cast<int32_t>(values.size()); ++g) {
        uint32_t c[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t i = g * 4 + k;
            if (i < n) c[k] = charAt(i);
        }
        values[g] = MOVCTI4(c[0], c[1], c[2], c[3]);
    }
}

void MOVITC(std::span<const int32_t> values, std::string& text, int32_t n) {
    if (n <= 0) return;
    if (static_cast<int32_t>(text.size()) < n) text.resize(n, ' ');
    std::fill(text.begin(), text.begin() + n, ' ');
    const int32_t groups = (n + 3) / 4;
    for (int32_t g = 0; g < groups && g < static_cast<int32_t>(values.size()); ++g) {
        const int32_t v = values[g];
        if (v == 0) continue;
        uint32_t m = v > 0 ? static_cast<uint32_t>(v) : static_cast<uint32_t>(-static_cast<int64_t>(v));
        unsigned char c[4] = {
            static_cast<unsigned char>((m >> 24) & 0xFF), static_cast<unsigned char>((m >> 16) & 0xFF),
            static_cast<unsigned char>((m >> 8) & 0xFF), static_cast<unsigned char>(m & 0xFF)};
        if (v < 0) c[0] = static_cast<unsigned char>(128 + c[0]);
        for (int32_t k = 0; k < 4 && g * 4 + k < n; ++k) text[g * 4 + k] = static_cast<char>(c[k]);
    }
}

// ---------------------------------------------------------------------------
// Number texts
int32_t realWord(float value) {
    int32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

namespace {

float wordReal(int32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The name of a value that is no number, as the formatted write gives it:
// "Infinity" where the field holds it, "Inf" in a narrower field; the
// name whole where not even that fits.
std::string noNumberText(double value, int32_t width) {
    if (std::isnan(value)) return "NaN";
    std::string s = value < 0 ? "-Infinity" : "Infinity";
    if (width >= 1 && static_cast<int32_t>(s.size()) > width) s = value < 0 ? "-Inf" : "Inf";
    return s;
}

// The text right-aligned in width columns; a longer text whole.
std::string rightAligned(std::string s, int32_t width) {
    if (width < 1 || static_cast<int32_t>(s.size()) >= width) return s;
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// Writes one value with the edit descriptor of the kind into a field of
// width w; false when the descriptor itself is invalid. A value too wide
// for the field at its decimals is written with fewer decimals, and where
// not even the whole number fits, whole: the field is then longer than w
// (NUMBERFIT, the one rule of a number in a field).
bool formatField(int32_t word, int32_t kind, int32_t w, int32_t d, std::string& field) {
    if (w < 1) return false;
    // The decimals of the real kinds are written into the descriptor as one
    // digit: any other number makes the descriptor invalid. The integer kind
    // has none.
    if (kind != 1 && (d < 0 || d > 9)) return false;
    if (kind == 1) {
        field = NUMBERFIT::integer(word, w).text;
        return true;
    }
    if (kind == 2) {
        field = exponentText(wordReal(word), w, d);
        return true;
    }
    const float x = wordReal(word);
    std::string s;
    if (!std::isfinite(x)) {
        s = noNumberText(x, w);
    } else {
        // Without decimals the formatted write gives the point all the same
        // ("12."), where the field holds it.
        if (d == 0) {
            char buf[400];
            std::snprintf(buf, sizeof buf, "%#.0f", static_cast<double>(x));
            s = buf;
        }
        // The 0 before the point of a value below 1 is left out where the
        // field is too narrow for it, then decimals go (NUMBERFIT).
        if (d > 0 || static_cast<int32_t>(s.size()) > w) {
            NUMBERFIT::Fitted f = NUMBERFIT::formatted(x, w, d);
            if (f.fit == NUMBERFIT::Fit::Wider) f = NUMBERFIT::fixedSingle(x, w, d);
            field = f.text;
            return true;
        }
    }
    field = rightAligned(s, w);
    return true;
}

std::string encodeField(int32_t word, int32_t kind, int32_t width, int32_t decimals, bool& ok) {
    ok = true;
    const int32_t w = width >= 20 ? 20 : width;
    std::string result(20, ' ');
    if (kind < 1 || kind > 3) return result;
    std::string field;
    if (!formatField(word, kind, w, decimals, field)) {
        ok = false;
        return std::string(20, '*');
    }
    result.replace(0, field.size(), field);
    return result;
}

}  // namespace

namespace {

// The exponent form with one digit before the point and d decimals.
std::string onePointExponent(double value, int32_t d) {
    // to_chars rounds as printf does and is much quicker; without
    // decimals printf writes the point all the same ("1.E+03").
    char buf[400];
    std::string s;
    if (d == 0) {
        std::snprintf(buf, sizeof buf, "%#.*E", d, value);
        s = buf;
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, d);
        s.assign(buf, r.ptr);
    }
    const size_t e = s.find_first_of("eE");
    if (e != std::string::npos) {
        s[e] = 'E';
        // An exponent of three digits takes the place of the letter E.
        if (s.size() - e == 5) s.erase(e, 1);
    }
    return s;
}

// The exponent form with its digits after the point (0.12345E+01) and d
// of them; the 0 before the point left out where the text is wider than
// width.
std::string fractionExponent(double value, int32_t d, int32_t width) {
    std::string digits(static_cast<size_t>(d), '0');
    int32_t exponent = 0;
    if (value != 0.0) {
        // The d significant digits, rounded, and the exponent of the first.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, d - 1);
        const std::string s(buf, r.ptr);
        const size_t e = s.find('e');
        digits = s.substr(0, 1) + (d > 1 ? s.substr(2, static_cast<size_t>(d - 1)) : std::string());
        exponent = std::stoi(s.substr(e + 1)) + 1;
    }
    const std::string power = std::to_string(std::abs(exponent));
    std::string tail = (exponent < 0 ? "-" : "+") + std::string(power.size() < 2 ? 2 - power.size() : 0, '0') + power;
    if (tail.size() == 3) tail = "E" + tail;
    std::string s = std::string(value < 0.0 ? "-" : "") + "0." + digits + tail;
    if (width >= 1 && static_cast<int32_t>(s.size()) > width) s.erase(value < 0.0 ? 1 : 0, 1);
    return s;
}

}  // namespace

std::string exponentText(double value, int32_t width, int32_t decimals) {
    if (!std::isfinite(value)) return rightAligned(noNumberText(value, width), width);
    const int32_t d = std::clamp(decimals, 0, 60);
    std::string s = onePointExponent(value, d);
    // Fewer decimals where the field is too narrow; the text with none,
    // wider than the field, where not even that fits.
    for (int32_t k = d - 1; width >= 1 && k >= 0 && static_cast<int32_t>(s.size()) > width; --k)
        s = onePointExponent(value, k);
    return rightAligned(s, width);
}

std::string fractionExponentText(double value, int32_t width, int32_t decimals) {
    const int32_t d = std::clamp(decimals, 1, 60);
    if (!std::isfinite(value)) return exponentText(value, width, d);
    std::string s = fractionExponent(value, d, width);
    for (int32_t k = d - 1; width >= 1 && k >= 1 && static_cast<int32_t>(s.size()) > width; --k)
        s = fractionExponent(value, k, width);
    return rightAligned(s, width);
}

std::string ENCODE(int32_t word, int32_t kind, int32_t width, int32_t decimals) {
    bool ok = true;
    std::string result = encodeField(word, kind, width, decimals, ok);
    if (ok && kind == 3) {
        const size_t point = result.find('.');
        if (point != std::string::npos && point > 0 && result[point - 1] == ' ') result[point - 1] = '0';
    }
    return result;
}

std::string ENCODEN(int32_t word, int32_t kind, int32_t width, int32_t decimals) {
    bool ok = true;
    std::string result = encodeField(word, kind, width, decimals, ok);
    if (ok && kind == 3 && result[1] == ' ') result = encodeField(word, kind, width, decimals + 1, ok);
    return result;
}

std::string encodedField(std::string_view encoded, int32_t width) {
    size_t n = static_cast<size_t>(std::clamp(width, 0, 20));
    n = std::min(n, encoded.size());
    while (n < encoded.size() && encoded[n] != ' ') ++n;
    return std::string(encoded.substr(0, n));
}

void CAPSLK(std::string& text) {
    FIXEDTEXT::toUpper(text);
}

void UNCAPSLK(std::string& text) {
    FIXEDTEXT::toLower(text);
}

void MOVCTL(std::string_view text, std::span<unsigned char> bytes, int32_t n) {
    if (n <= 0) return;
    const size_t count = std::min({static_cast<size_t>(n), text.size(), bytes.size()});
    std::memcpy(bytes.data(), text.data(), count);
}

void MOVLTC(std::span<const unsigned char> bytes, std::string& text, int32_t n) {
    if (n <= 0) return;
    const size_t count = std::min({static_cast<size_t>(n), text.size(), bytes.size()});
    std::memcpy(text.data(), bytes.data(), count);
}

int64_t GETFILLN(std::string_view file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(FIXEDTEXT::trimRight(file), ec);
    return ec ? 0 : static_cast<int64_t>(size);
}
