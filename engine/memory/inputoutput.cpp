// Word parser and field writer.
#include "inputoutput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"

namespace INPUTOUTPUTMODULE {
namespace {

State g_state;

constexpr size_t kFieldWidth = 30;  // width of the field a number is read from

bool isDelimiter(char c) {
    return c == ' ' || c == ',' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The word without blanks (blanks in a number field are ignored).
std::string withoutBlanks(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (char c : word) {
        if (c != ' ') out.push_back(c);
    }
    return out;
}

std::string asterisks(int32_t width) {
    return std::string(static_cast<size_t>(std::max(width, 0)), '*');
}

// Right-adjusts the text in width characters; a longer text stays whole
// (its field grows).
std::string rightAdjusted(const std::string& text, int32_t width) {
    if (width < 0) return {};
    if (text.size() >= static_cast<size_t>(width)) return text;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string integerText(int32_t value, int32_t width, int32_t minDigits) {
    std::string digits = std::to_string(std::abs(static_cast<int64_t>(value)));
    if (minDigits > 0 && digits.size() < static_cast<size_t>(minDigits)) {
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    }
    // Iw.0 writes a zero as blanks.
    if (minDigits == 0 && value == 0) digits.clear();
    if (value < 0) digits.insert(0, 1, '-');
    return rightAdjusted(digits, width);
}

// Infinity and NaN as a Fortran writer shows them.
std::string nonFiniteText(double value, int32_t width) {
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else {
        text = width >= 8 + (value < 0 ? 1 : 0) ? "Infinity" : "Inf";
        if (value < 0) text.insert(0, 1, '-');
    }
    return rightAdjusted(text, width);
}

// Fixed notation with d decimals; the leading zero of a value below one
// goes when the field has no room for it.
std::string fixedText(double value, int32_t width, int32_t decimals) {
    if (!std::isfinite(value)) return nonFiniteText(value, width);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(decimals, 0), value);
    std::string text = buffer;
    if (text == "-0" || text.rfind("-0.", 0) == 0) {
        // A value that rounds to zero is written without its sign.
        bool allZero = true;
        for (char ch : text) {
            if (isDigit(ch) && ch != '0') allZero = false;
        }
        if (allZero) text.erase(0, 1);
    }
    if (decimals == 0) text += '.';
    if (text.size() > static_cast<size_t>(width)) {
        if (text.rfind("0.", 0) == 0) {
            text.erase(0, 1);
        } else if (text.rfind("-0.", 0) == 0) {
            text.erase(1, 1);
        }
    }
    // A value the field does not hold at its decimals: fewer decimals, and
    // where not even that fits the exponent form, so that the fields after
    // it keep their columns (NUMBERFIT).
    if (text.size() > static_cast<size_t>(width)) return NUMBERFIT::fixedOrExponent(value, width, decimals).text;
    return rightAdjusted(text, width);
}

// The exponent part: E, sign and two digits, or sign and three digits for
// exponents from 100 to 999; empty when the exponent has more digits.
std::string exponentText(int32_t exponent) {
    const char sign = exponent < 0 ? '-' : '+';
    const int32_t magnitude = std::abs(exponent);
    char buffer[16];
    if (magnitude <= 99) {
        std::snprintf(buffer, sizeof buffer, "E%c%02d", sign, magnitude);
    } else if (magnitude <= 999) {
        std::snprintf(buffer, sizeof buffer, "%c%03d", sign, magnitude);
    } else {
        return {};
    }
    return buffer;
}

// Exponential notation with d digits after the decimal point: with scale
// factor one a digit before the point (1.2345E+03), otherwise a zero before
// it (0.1234E+04).
std::string exponentialText(double value, int32_t width, int32_t decimals, bool digitBeforePoint);

// The exponent form with fewer decimals where the field is too narrow for
// its own, down to the fewest the form takes; that text whole where not even
// it fits.
std::string exponentialFitted(double value, int32_t width, int32_t decimals, bool digitBeforePoint) {
    const int32_t fewest = digitBeforePoint ? 0 : 1;
    std::string text = exponentialText(value, width, std::max(decimals, fewest), digitBeforePoint);
    for (int32_t d = std::max(decimals, fewest) - 1; d >= fewest && text.size() > static_cast<size_t>(width); --d)
        text = exponentialText(value, width, d, digitBeforePoint);
    return text;
}

std::string exponentialText(double value, int32_t width, int32_t decimals, bool digitBeforePoint) {
    if (!std::isfinite(value)) return nonFiniteText(value, width);
    if (decimals < (digitBeforePoint ? 0 : 1)) return exponentialFitted(value, width, decimals, digitBeforePoint);
    char buffer[512];
    const int32_t digits = digitBeforePoint ? decimals : decimals - 1;
    std::snprintf(buffer, sizeof buffer, "%.*e", digits, std::fabs(value));
    const std::string text = buffer;
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    int32_t exponent = std::atoi(text.c_str() + e + 1);
    if (value == 0) exponent = digitBeforePoint ? 0 : -1;
    std::string out;
    if (digitBeforePoint) {
        out = mantissa;
    } else {
        std::string allDigits;
        for (char ch : mantissa) {
            if (isDigit(ch)) allDigits.push_back(ch);
        }
        out = "0." + allDigits;
        exponent += 1;
    }
    // Every double's exponent has three digits at most.
    out += exponentText(exponent);
    if (value < 0) out.insert(0, 1, '-');
    if (out.size() > static_cast<size_t>(width) && out.rfind("0.", 0) == 0) out.erase(0, 1);
    if (out.size() > static_cast<size_t>(width) && out.rfind("-0.", 0) == 0) out.erase(1, 1);
    return rightAdjusted(out, width);
}

// General notation of width w with d significant digits: fixed notation
// followed by four blanks for a value (rounded to d digits) from 0.1 to
// below 10 to the power d, and for zero; exponential notation otherwise.
// A field too narrow for its digits takes the exponent form with as many
// as fit.
std::string generalText(double value, int32_t width, int32_t digits, bool scaleOne) {
    if (!std::isfinite(value)) return nonFiniteText(value, width);
    if (digits < 1 || width < 5) return exponentialFitted(value, width, std::max(digits, 1), scaleOne);
    if (value == 0) return fixedText(0.0, width - 4, digits - 1) + "    ";
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
    const int32_t exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    const int32_t k = exponent + 1;  // 10^(k-1) <= rounded value < 10^k
    if (k >= 0 && k <= digits) {
        const std::string fixed = fixedText(value, width - 4, digits - k);
        const std::string_view shown = FIXEDTEXT::trimmedView(fixed);
        if (fixed.size() <= static_cast<size_t>(width - 4) && shown.find('E') == std::string_view::npos)
            return fixed + "    ";
    }
    return exponentialFitted(value, width, digits, scaleOne);
}

// One edit descriptor of a format text: "(" [kP] letters w [.d] ")".
struct EditDescriptor {
    std::string letters;  // I, F, E, ES, G
    int32_t width = 0;
    int32_t decimals = -1;  // -1 when not given
    int32_t scale = 0;
};

bool parseFormat(std::string_view fmt, EditDescriptor& d) {
    std::string text = FIXEDTEXT::upperCopy(withoutBlanks(fmt));
    if (text.size() < 3 || text.front() != '(' || text.back() != ')') return false;
    text = text.substr(1, text.size() - 2);
    size_t pos = 0;
    // Scale factor: digits followed by P.
    size_t digitsEnd = pos;
    while (digitsEnd < text.size() && isDigit(text[digitsEnd])) ++digitsEnd;
    if (digitsEnd > pos && digitsEnd < text.size() && text[digitsEnd] == 'P') {
        d.scale = std::atoi(text.substr(pos, digitsEnd - pos).c_str());
        pos = digitsEnd + 1;
        if (pos < text.size() && text[pos] == ',') ++pos;
    }
    size_t lettersEnd = pos;
    while (lettersEnd < text.size() && text[lettersEnd] >= 'A' && text[lettersEnd] <= 'Z') ++lettersEnd;
    d.letters = text.substr(pos, lettersEnd - pos);
    if (d.letters != "I" && d.letters != "F" && d.letters != "E" && d.letters != "ES" && d.letters != "G") {
        return false;
    }
    pos = lettersEnd;
    size_t widthEnd = pos;
    while (widthEnd < text.size() && isDigit(text[widthEnd])) ++widthEnd;
    if (widthEnd == pos || widthEnd - pos > 3) return false;
    d.width = std::atoi(text.substr(pos, widthEnd - pos).c_str());
    pos = widthEnd;
    if (pos < text.size()) {
        if (text[pos] != '.') return false;
        ++pos;
        size_t decEnd = pos;
        while (decEnd < text.size() && isDigit(text[decEnd])) ++decEnd;
        if (decEnd == pos || decEnd != text.size() || decEnd - pos > 3) return false;
        d.decimals = std::atoi(text.substr(pos).c_str());
    }
    if (d.width == 0) return false;
    if (d.letters != "I" && d.decimals < 0) return false;
    if (d.scale > 1) return false;
    return true;
}

// The value written with a caller's format; false when the format cannot
// write it.
bool formatted(std::string_view fmt, int32_t ncode, int32_t n, double r, std::string& text) {
    EditDescriptor d;
    if (!parseFormat(fmt, d)) return false;
    if (ncode == kWriteInteger) {
        if (d.letters != "I") return false;
        text = integerText(n, d.width, d.decimals < 0 ? 1 : d.decimals);
        return true;
    }
    if (d.letters == "I") return false;
    if (d.letters == "F") {
        text = fixedText(r, d.width, d.decimals);
    } else if (d.letters == "E") {
        text = exponentialFitted(r, d.width, d.decimals, d.scale == 1);
    } else if (d.letters == "ES") {
        text = exponentialFitted(r, d.width, d.decimals, true);
    } else {
        text = generalText(r, d.width, d.decimals, d.scale == 1);
    }
    return true;
}

// Writes text into line(column : column + text length - 1), leaving out
// what falls outside the line.
void place(std::string& line, int32_t column, std::string_view text) {
    for (size_t k = 0; k < text.size(); ++k) {
        const int64_t position = static_cast<int64_t>(column) + static_cast<int64_t>(k);
        if (position >= 1 && position <= static_cast<int64_t>(line.size())) {
            line[static_cast<size_t>(position - 1)] = text[k];
        }
    }
}

// Composes the texts of a conversion error.
void conversionError(std::string_view word, const std::string& line, int32_t ncode, int32_t in) {
    const std::string kind = ncode == kInteger ? "AN INTEGER" : "A REAL NUMBER";
    const std::string kindLower = FIXEDTEXT::lowerCopy(kind);
    const std::string quoted = "\"" + std::string(word) + "\"";
    std::string first;
    std::string second;
    if (in > 0) {
        char unit[16];
        std::snprintf(unit, sizeof unit, "%4d", in);
        first = std::string(" FILE UNIT ") + unit + " : ERROR CONVERTING " + quoted + " TO " + kind + " IN LINE:";
        second = "File unit " + std::to_string(in) + ": Error converting " + quoted + " to " + kindLower +
                 " in following line:";
    } else {
        first = " KEYBOARD INPUT : ERROR CONVERTING " + quoted + " TO " + kind + " IN LINE:";
        second = "Keyboard input: Error converting " + quoted + " to " + kindLower + " in following line:";
    }
    g_state.errorText = FIXEDTEXT::fit(first, 300);
    g_state.errorTextMixedCase = FIXEDTEXT::fit(second, 200);
    ERRORLOGMOD::setMessageText(FIXEDTEXT::trimRight(g_state.errorTextMixedCase) + " " +
                                FIXEDTEXT::trimRight(line));
}

}  // namespace

State& state() {
    return g_state;
}

void reset() {
    g_state = State{};
}

bool readIntegerField(std::string_view word, int32_t& value) {
    value = 0;
    const std::string text = withoutBlanks(word);
    if (text.empty()) return true;
    size_t pos = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos == text.size()) return false;
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (!isDigit(text[pos])) return false;
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max() || signedValue < std::numeric_limits<int32_t>::min()) {
        return false;
    }
    value = static_cast<int32_t>(signedValue);
    return true;
}

bool readRealField(std::string_view word, double& value) {
    value = 0;
    std::string text = FIXEDTEXT::upperCopy(withoutBlanks(word));
    if (text.empty()) return true;
    size_t pos = 0;
    std::string normal;
    if (text[0] == '+' || text[0] == '-') {
        normal.push_back(text[0]);
        pos = 1;
    }
    const std::string rest = text.substr(pos);
    if (rest == "INF" || rest == "INFINITY") {
        value = normal == "-" ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (rest == "NAN") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // Mantissa: digits with at most one decimal point, at least one digit.
    int32_t digits = 0;
    bool point = false;
    for (; pos < text.size(); ++pos) {
        const char ch = text[pos];
        if (isDigit(ch)) {
            ++digits;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
        normal.push_back(ch);
    }
    if (digits == 0) return false;
    // Exponent: a letter E, D or Q with an optional sign, or a sign alone,
    // followed by at least one digit.
    if (pos < text.size()) {
        const char ch = text[pos];
        if (ch == 'E' || ch == 'D' || ch == 'Q') {
            ++pos;
        } else if (ch != '+' && ch != '-') {
            return false;
        }
        normal.push_back('E');
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) normal.push_back(text[pos++]);
        const size_t first = pos;
        for (; pos < text.size(); ++pos) {
            if (!isDigit(text[pos])) return false;
            normal.push_back(text[pos]);
        }
        if (pos == first) return false;
    }
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(normal.c_str(), &end);
    if (end != normal.c_str() + normal.size()) return false;
    if (errno == ERANGE && std::isinf(parsed)) return false;
    value = parsed;
    return true;
}

std::string generalNotation(double value, int32_t width) {
    return generalText(value, width, width - 7, true);
}

void URWORD(std::string& line, int32_t& icol, int32_t& istart, int32_t& istop, int32_t ncode, int32_t& n,
            double& r, int32_t iout, int32_t in) {
    const int32_t L = static_cast<int32_t>(line.size());
    if (L == 0) {
        istart = 1;
        istop = 0;
        if (ncode == kInteger) n = 0;
        if (ncode == kReal) r = 0;
        return;
    }
    line[static_cast<size_t>(L - 1)] = ' ';
    auto at = [&line](int32_t position) { return line[static_cast<size_t>(position - 1)]; };
    bool found = false;
    if (icol < 1 || icol > L - 1) {
        istart = L;
        istop = L;
    } else {
        int32_t p = icol;
        while (p <= L - 1 && isDelimiter(at(p))) ++p;
        if (p > L - 1) {
            istart = L;
            istop = L;
            icol = L;
        } else if (at(p) == '\'') {
            int32_t q = p + 1;
            while (q <= L - 1 && at(q) != '\'') ++q;
            if (q <= L - 1) {
                istart = p + 1;
                istop = q - 1;
                icol = q + 1;
                if (istop < istart) {
                    istart = L;
                    istop = L;
                }
            } else {
                istart = p + 1;
                istop = L - 1;
                icol = L + 1;
            }
            found = true;
        } else {
            int32_t d = p;
            while (d <= L - 1 && !isDelimiter(at(d))) ++d;
            istart = p;
            istop = d - 1;
            icol = d + 1;
            found = true;
        }
    }
    if (found && ncode == kUpperCase) {
        for (int32_t k = istart; k <= istop; ++k) {
            char& ch = line[static_cast<size_t>(k - 1)];
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
        return;
    }
    if (ncode != kInteger && ncode != kReal) return;
    const std::string_view word =
        istop >= istart ? std::string_view(line).substr(static_cast<size_t>(istart - 1),
                                                         static_cast<size_t>(istop - istart + 1))
                        : std::string_view{};
    bool good = word.size() <= kFieldWidth;
    if (good && ncode == kInteger) good = readIntegerField(word, n);
    if (good && ncode == kReal) good = readRealField(word, r);
    if (good) return;
    n = 0;
    r = 0;
    if (iout < 0) {
        line[static_cast<size_t>(L - 1)] = 'E';
        return;
    }
    conversionError(word, line, ncode, in);
}

int32_t GET_NWORDS(std::string& line) {
    const int32_t L = static_cast<int32_t>(line.size());
    int32_t count = 0;
    int32_t icol = 1;
    int32_t istart = 0;
    int32_t istop = 0;
    int32_t n = 0;
    double r = 0;
    while (true) {
        URWORD(line, icol, istart, istop, kNoConversion, n, r, 0, 0);
        if (istart >= L || istart > istop) break;
        ++count;
    }
    if (L > 0) line[static_cast<size_t>(L - 1)] = ' ';
    return count;
}

void PARSELINE(std::string& line, int32_t& nwords, std::vector<std::string>& words, size_t wordLength) {
    if (!words.empty()) {
        nwords = 0;
        words.clear();
    }
    nwords = GET_NWORDS(line);
    if (!line.empty()) line.back() = ' ';
    words.assign(static_cast<size_t>(nwords), std::string(wordLength, ' '));
    int32_t icol = 1;
    int32_t istart = 0;
    int32_t istop = 0;
    int32_t n = 0;
    double r = 0;
    for (auto& word : words) {
        URWORD(line, icol, istart, istop, kNoConversion, n, r, 0, 0);
        if (istop >= istart) {
            word = FIXEDTEXT::fit(std::string_view(line).substr(static_cast<size_t>(istart - 1),
                                                                static_cast<size_t>(istop - istart + 1)),
                                  wordLength);
        }
    }
}

void UWWORD(std::string& line, int32_t& icol, int32_t width, int32_t ncode, std::string_view c, int32_t n,
            double r, std::optional<std::string_view> fmt, int32_t alignment, std::optional<std::string_view> sep) {
    const int32_t w = std::max(width, 0);
    const size_t wide = static_cast<size_t>(w);
    // The value as text, and whether it counts as a real for the alignment.
    std::string cell;
    bool real = false;
    bool nonNegative = false;
    if (ncode == kText || ncode == kTextUpper) {
        cell = FIXEDTEXT::fit(c, wide);
        if (ncode == kTextUpper) FIXEDTEXT::toUpper(cell);
    } else if (ncode == kWriteInteger || ncode == kWriteReal) {
        if (fmt.has_value()) {
            if (!formatted(*fmt, ncode, n, r, cell)) {
                cell = asterisks(w);
                ERRORLOGMOD::setMessageText("Programming error in uwword. The format '" +
                                            FIXEDTEXT::trimRight(*fmt) + "' cannot write the value.");
            }
        } else if (ncode == kWriteInteger) {
            cell = integerText(n, w, 1);
        } else {
            cell = generalNotation(r, w);
            real = true;
            nonNegative = r >= 0;
        }
        // A number wider than its field even in the forms that keep the
        // columns (an integer of more digits) is written whole: the field
        // grows and the column after it moves along.
        if (cell.size() > wide) {
            place(line, icol, cell);
            icol += static_cast<int32_t>(cell.size());
            if (sep.has_value()) {
                place(line, icol, std::string(*sep) + " ");
                icol += static_cast<int32_t>(sep->size());
            }
            return;
        }
        cell = FIXEDTEXT::fit(cell, wide);
    } else {
        cell = std::string(wide, ' ');
    }
    // Left-adjusted: leading blanks move to the end.
    std::string adjusted(FIXEDTEXT::trimmedLeftView(cell));
    adjusted.resize(wide, ' ');
    const size_t used = FIXEDTEXT::trimmedView(adjusted).size();
    const size_t spare = wide - used;
    if (alignment == kCentre) {
        if (real) {
            if (nonNegative) adjusted = FIXEDTEXT::fit(" " + adjusted, wide);
        } else {
            adjusted = FIXEDTEXT::fit(std::string(spare / 2, ' ') + adjusted, wide);
        }
    } else if (alignment == kLeft) {
        if (real && nonNegative) adjusted = FIXEDTEXT::fit(" " + adjusted, wide);
    } else {
        adjusted = std::string(spare, ' ') + adjusted.substr(0, used);
    }
    if (ncode == kTextUpper) FIXEDTEXT::toUpper(adjusted);
    place(line, icol, adjusted);
    icol += w;
    if (sep.has_value()) {
        place(line, icol, std::string(*sep) + " ");
        icol += static_cast<int32_t>(sep->size());
    }
}

}  // namespace INPUTOUTPUTMODULE
