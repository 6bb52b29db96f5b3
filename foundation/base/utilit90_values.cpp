// Raw copies, number labels, joined texts, lengths and angles.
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
#include "routine.h"
#include "runsettings.h"


// ---------------------------------------------------------------------------
// Raw copies, number labels, joined texts, lengths and angles
void MOVATB(const void* source, void* destination, int64_t n) {
    // memmove, so source and destination may overlap; n counts bytes, and 0 or less copies
    // nothing.
    if (n > 0) std::memmove(destination, source, static_cast<size_t>(n));
}

// Here n counts values of 4 bytes, in MOVATB8 values of 8 bytes.
void MOVATB4(const void* source, void* destination, int64_t n) {
    if (n > 0) MOVATB(source, destination, n * 4);
}

void MOVATB8(const void* source, void* destination, int64_t n) {
    if (n > 0) MOVATB(source, destination, n * 8);
}

namespace {
// The label is built from the magnitude and the sign set in front at the end, so the column
// positions below hold for both signs.
std::string numberLabel(float value) {
    if (value == 0.0f) return "0";
    const bool negative = value < 0.0f;
    const float x = std::fabs(value);
    char buf[64];
    std::string label;
    // Below the upper limit the value cannot round up to 100000.000, which would need a tenth
    // column and shift the point.
    if (x >= 0.001f && x < 99999.99f) {
        std::snprintf(buf, sizeof buf, "%9.3f", static_cast<double>(x));
        std::string s = buf;  // columns 1 to 9
        std::string chosen;
        if (x >= 1.0f) {
            // The point is always at index 5 and the decimals at 6 to 8. Zeros at the end are cut:
            // 12.000 gives "12", 2.500 gives "2.5" and 1.250 gives "1.25".
            if (s.compare(5, 4, ".000") == 0) {
                chosen = s.substr(0, 5);
            } else if (s.compare(7, 2, "00") == 0) {
                chosen = s.substr(0, 7);
            } else if (s[8] == '0') {
                chosen = s.substr(0, 8);
            } else {
                chosen = s;
            }
        } else {
            // Below 1 the label starts at index 4, the 0 before the point, and keeps at least one
            // decimal: 0.500 gives "0.5", 0.250 gives "0.25".
            if (s[4] == ' ') s[4] = '0';
            if (s.compare(7, 2, "00") == 0) {
                chosen = s.substr(4, 3);
            } else if (s[8] == '0') {
                chosen = s.substr(4, 4);
            } else {
                chosen = s.substr(4, 5);
            }
        }
        chosen.resize(10, ' ');
        size_t first = 0;
        while (first < 4 && chosen[first] == ' ') ++first;
        label = chosen.substr(first);
    } else {
        std::snprintf(buf, sizeof buf, "%9.3E", static_cast<double>(x));
        label = buf;
        // Drops the leading 0 of a two-digit exponent: 123456 is written as 1.235E+05 and becomes
        // "1.235E+5", while 1.000E+12 stays as it is.
        if (label.size() > 7 && label[7] == '0') label.erase(7, 1);
    }
    label = FIXEDTEXT::trimRight(label);
    return negative ? "-" + label : label;
}

void putLabel(float value, std::string& text) {
    std::string label = numberLabel(value);
    // The text never gets shorter and has at least 10 characters; the blanks overwrite what is
    // left of a longer old content.
    label.resize(std::max<size_t>({text.size(), label.size(), 10}), ' ');
    text = label;
}

std::string joinParts(std::initializer_list<std::string_view> parts, bool keepSecondWhole) {
    std::string joined;
    size_t k = 0;
    for (std::string_view p : parts) {
        // Trailing blanks of a part go, but a part of blanks alone still leaves one: "AB  ", "  "
        // and "C" join to "AB C". With keepSecondWhole the second part keeps its trailing blanks.
        std::string t = keepSecondWhole && k == 1 ? std::string(p) : FIXEDTEXT::trimRight(p);
        if (t.empty()) t = " ";
        joined += t;
        ++k;
    }
    // The result has a fixed length of 128 characters, so callers that need the text's own length
    // have to trim it.
    return FIXEDTEXT::fit(joined, 128);
}
}  // namespace

void GETENCOD(float value, std::string& text) {
    putLabel(value, text);
}
void ISOENCOD(float value, std::string& text) {
    putLabel(value, text);
}

std::string ISOKET2(std::string_view a, std::string_view b) {
    return joinParts({a, b}, false);
}
std::string ISOKET3(std::string_view a, std::string_view b, std::string_view c) {
    return joinParts({a, b, c}, false);
}
std::string ISOKET4(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    // Only a first part that reads LB, apart from trailing blanks, keeps the second part
    // untrimmed.
    return joinParts({a, b, c, d}, FIXEDTEXT::trimRight(a) == "LB");
}
std::string ISOKET5(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                    std::string_view e) {
    return joinParts({a, b, c, d, e}, false);
}

int32_t LENGTH(std::string_view text) {
    return static_cast<int32_t>(FIXEDTEXT::trimRight(text).size());
}

// Like LENGTH, but square and curly brackets are not counted: "m{3}" has length 2.
int32_t LENGTH_S(std::string_view text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    const auto marks = std::count_if(t.begin(), t.end(),
                                     [](char c) { return c == '[' || c == ']' || c == '{' || c == '}'; });
    return static_cast<int32_t>(t.size() - static_cast<size_t>(marks));
}

void REPLCHAR(char oldChar, char newChar, std::string& text) {
    // The trailing blanks are left out, so replacing blanks by '_' turns "A B  " into "A_B  ".
    const size_t n = FIXEDTEXT::trimRight(text).size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == oldChar) text[i] = newChar;
    }
}

// The direction of (dx, dy) in degrees, from 0 along positive dx, through 90 along positive dy, up
// to 360. The axes are answered first, which also keeps dx = 0 out of the division; a zero vector
// gives 0.
float WINKEL(float dx, float dy) {
    if (dx == 0.0f) return dy < 0.0f ? 270.0f : (dy > 0.0f ? 90.0f : 0.0f);
    if (dy == 0.0f) return dx < 0.0f ? 180.0f : 0.0f;
    // The acute angle to the dx axis; the signs then choose the quadrant. With 45 degrees here,
    // (1, 1) gives 45, (-1, 1) 135, (-1, -1) 225 and (1, -1) 315.
    const float c = std::fabs(std::atan(dy / dx)) * 180.0f / 3.1415925f;
    if (dx > 0.0f && dy > 0.0f) return c;
    if (dx < 0.0f && dy > 0.0f) return 180.0f - c;
    if (dx < 0.0f && dy < 0.0f) return 180.0f + c;
    return 360.0f - c;
}
