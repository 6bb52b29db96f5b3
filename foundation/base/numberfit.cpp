#include "numberfit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace NUMBERFIT {

namespace {

// Room for the fixed form of any double with 15 decimals (1e308 has 309
// digits before the point).
constexpr size_t kBuffer = 400;

std::string rightAligned(std::string_view text, int32_t width) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    if (text.size() >= w) return std::string(text);
    std::string out(w - text.size(), ' ');
    out += text;
    return out;
}

std::string fixedText(double value, int32_t decimals) {
    char buf[kBuffer];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

// The exponent form with the letter E, as the formatted write "%.*E"
// gives it; digits < 0: the shortest that reads back as the value.
std::string exponentText(double value, int32_t digits) {
    char buf[kBuffer];
    const auto r = digits < 0
                       ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                       : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits);
    std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

// The text of a number written whole: without decimals, or in exponent
// form past the digits a double holds, the shortest that reads back as the
// value where that has at most kLongestWhole places, else as many digits
// of its mantissa as those places take.
std::string wholeText(double value) {
    std::string s = fixedText(value, 0);
    if (static_cast<int32_t>(s.size()) <= kLongestWhole) return s;
    s = exponentText(value, -1);
    for (int32_t p = 16; static_cast<int32_t>(s.size()) > kLongestWhole && p >= 0; --p) s = exponentText(value, p);
    return s;
}

}  // namespace

Fitted fixed(double value, int32_t width, int32_t decimals) {
    Fitted f;
    if (!std::isfinite(value)) {
        f.fit = Fit::NoNumber;
        return f;
    }
    const int32_t d = std::clamp(decimals, 0, 15);
    for (int32_t k = d; k >= 0; --k) {
        std::string s = fixedText(value, k);
        if (static_cast<int32_t>(s.size()) <= width) {
            f.fit = k == d ? Fit::Exact : Fit::FewerDecimals;
            f.decimals = k;
            f.text = rightAligned(s, width);
            return f;
        }
        // Each decimal less takes one place (the point with the last), so
        // the loop can start where the text would first fit.
        const int32_t over = static_cast<int32_t>(s.size()) - width;
        if (k > 0 && over > 1) k = std::max(k - over + 1, 1);
    }
    f.fit = Fit::Wider;
    f.decimals = 0;
    // The exponent form of a number past the digits a double holds may be
    // shorter than the field: right-aligned in it.
    f.text = rightAligned(wholeText(value), width);
    return f;
}

Fitted fixedOrExponent(double value, int32_t width, int32_t decimals) {
    Fitted f = fixed(value, width, decimals);
    if (f.fit != Fit::Wider) return f;
    // The mantissa's digits after the point that fit: the shortest form
    // "2E+07" and one place for the point and each digit; a rounding that
    // carries into the power may take one place more.
    const std::string shortest = exponentText(value, 0);
    // Where not even that fits, the field must grow all the same: the
    // number is written whole.
    if (static_cast<int32_t>(shortest.size()) > width) return f;
    const int32_t room = width - static_cast<int32_t>(shortest.size());
    for (int32_t p = std::min(room > 1 ? room - 1 : 0, 16); p >= 0; --p) {
        const std::string s = exponentText(value, p);
        if (static_cast<int32_t>(s.size()) > width) continue;
        f.fit = Fit::Exponent;
        f.decimals = p;
        f.text = rightAligned(s, width);
        return f;
    }
    return f;
}

Fitted column(double value, int32_t width, int32_t decimals) {
    Fitted f = fixed(value, std::max(width, 2) - 1, decimals);
    if (f.fit != Fit::NoNumber) f.text.insert(f.text.begin(), ' ');
    return f;
}

Fitted scientific(double value, int32_t width, int32_t digits) {
    Fitted f;
    if (!std::isfinite(value)) {
        f.fit = Fit::NoNumber;
        return f;
    }
    const int32_t d = std::clamp(digits, 0, 16);
    for (int32_t k = d; k >= 0; --k) {
        const std::string s = exponentText(value, k);
        if (static_cast<int32_t>(s.size()) > width) continue;
        f.fit = k == d ? Fit::Exact : Fit::FewerDecimals;
        f.decimals = k;
        f.text = rightAligned(s, width);
        return f;
    }
    f.fit = Fit::Wider;
    f.text = exponentText(value, 0);
    return f;
}

Fitted formatted(double value, int32_t width, int32_t decimals) {
    Fitted f = fixed(value, width, decimals);
    if (f.fit == Fit::Exact || f.fit == Fit::NoNumber || std::fabs(value) >= 1.0) return f;
    // Without its 0 the text is one place shorter: at each decimals from
    // the field's down to those fixed() kept.
    const int32_t d = std::clamp(decimals, 0, 15);
    for (int32_t k = d; k > f.decimals && k >= 1; --k) {
        std::string s = fixedText(value, k);
        const size_t zero = s[0] == '-' ? 1 : 0;
        if (s.compare(zero, 2, "0.") != 0) continue;
        s.erase(zero, 1);
        if (static_cast<int32_t>(s.size()) > width) continue;
        Fitted g;
        g.fit = k == d ? Fit::Exact : Fit::FewerDecimals;
        g.decimals = k;
        g.text = rightAligned(s, width);
        return g;
    }
    return f;
}

Fitted fixedSingle(float value, int32_t width, int32_t decimals) {
    Fitted f = fixed(static_cast<double>(value), width, decimals);
    if (f.fit == Fit::Wider && f.text.find('E') != std::string::npos) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        std::string t(buf, r.ptr);
        const size_t e = t.find('e');
        if (e != std::string::npos) t[e] = 'E';
        f.text = rightAligned(t, width);
    }
    return f;
}

std::string listed(double value, int32_t width, int32_t decimals) {
    const Fitted f = fixed(value, width, decimals);
    return f.written() ? f.text : rightAligned(shown(value), width);
}

Fitted integer(int64_t value, int32_t width) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    Fitted f;
    f.fit = static_cast<int32_t>(s.size()) <= width ? Fit::Exact : Fit::Wider;
    f.text = rightAligned(s, width);
    return f;
}

bool place(char* field, int32_t width, const Fitted& fitted) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    if (fitted.fit == Fit::Wider || fitted.text.size() > w) return false;
    std::memset(field, ' ', w - fitted.text.size());
    std::memcpy(field + (w - fitted.text.size()), fitted.text.data(), fitted.text.size());
    return true;
}

int32_t widthFor(double value, int32_t width, int32_t decimals) {
    const Fitted f = fixed(value, width, decimals);
    return f.fit == Fit::Wider ? static_cast<int32_t>(f.text.size()) : std::max(width, 0);
}

std::string messageReal(double value, int32_t width) {
    const std::string text = std::isfinite(value) ? scientific(value, width, 5).text : shown(value);
    const size_t w = static_cast<size_t>(std::max(width, 0));
    return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

std::string shown(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace NUMBERFIT
