#include "linefile_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/utilit90.h"

namespace LINEFILE {

namespace {

// Two fields of a line: a blank between them when the second starts with
// a digit or sign, so that the line reads back.
std::string joined(const std::string& first, const std::string& second) {
    if (!second.empty() && second[0] != ' ') return first + " " + second;
    return first + second;
}

}  // namespace

Form formOf(std::span<const uint8_t> firstBytes) {
    if (firstBytes.size() < 8) return Form::Text;
    Record r{};
    std::copy_n(firstBytes.begin(), 8, r.begin());
    const std::string tag = getText(r, 0, 8);
    if (tag == "binary  ") return Form::BinaryDouble;
    if (tag == "BINARY  ") return Form::BinarySingle;
    return Form::Text;
}

void put32(Record& r, size_t at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (size_t b = 0; b < 4; ++b) r[at + b] = static_cast<uint8_t>((u >> (8 * b)) & 0xFFu);
}

int32_t get32(const Record& r, size_t at) {
    uint32_t u = 0;
    for (size_t b = 0; b < 4; ++b) u |= static_cast<uint32_t>(r[at + b]) << (8 * b);
    return static_cast<int32_t>(u);
}

void putReal(Record& r, size_t at, float value) {
    uint32_t u = 0;
    std::memcpy(&u, &value, 4);
    put32(r, at, static_cast<int32_t>(u));
}

float getReal(const Record& r, size_t at) {
    const auto u = static_cast<uint32_t>(get32(r, at));
    float v = 0.0f;
    std::memcpy(&v, &u, 4);
    return v;
}

void putDouble(Record& r, size_t at, double value) {
    uint64_t u = 0;
    std::memcpy(&u, &value, 8);
    for (size_t b = 0; b < 8; ++b) r[at + b] = static_cast<uint8_t>((u >> (8 * b)) & 0xFFu);
}

double getDouble(const Record& r, size_t at) {
    uint64_t u = 0;
    for (size_t b = 0; b < 8; ++b) u |= static_cast<uint64_t>(r[at + b]) << (8 * b);
    double v = 0.0;
    std::memcpy(&v, &u, 8);
    return v;
}

void putText(Record& r, size_t at, std::string_view text) {
    const size_t words = std::min((text.size() + 3) / 4, (kRecordBytes - at) / 4);
    if (words == 0) return;
    std::array<int32_t, 20> packed{};
    const auto n = static_cast<int32_t>(std::min(text.size(), 4 * words));
    MOVCTI(text.substr(0, static_cast<size_t>(n)), std::span<int32_t>(packed.data(), words), n);
    for (size_t w = 0; w < words; ++w) put32(r, at + 4 * w, packed[w]);
}

std::string getText(const Record& r, size_t at, size_t chars) {
    chars = std::min(chars, kRecordBytes - at);
    const size_t words = (chars + 3) / 4;
    std::array<int32_t, 20> packed{};
    for (size_t w = 0; w < words; ++w) packed[w] = get32(r, at + 4 * w);
    std::string text;
    MOVITC(std::span<const int32_t>(packed.data(), words), text, static_cast<int32_t>(4 * words));
    text.resize(chars);
    // Zero bytes of a partial group read as blanks.
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

Record firstRecord(Form form) {
    Record r{};
    putText(r, 0, form == Form::BinarySingle ? "BINARY  " : "binary  ");
    return r;
}

int32_t endRecordNumber(const Record& first) {
    return get32(first, 76);
}

void setEndRecordNumber(Record& first, int32_t number) {
    put32(first, 76, number);
}

Record endRecord() {
    Record r{};
    putText(r, 0, "eof ");
    return r;
}

bool isEndRecord(const Record& r) {
    return getText(r, 0, 4) == "eof " && get32(r, 16) == 0;
}

Record commentRecord(std::string_view line) {
    Record r{};
    put32(r, 0, kCommentKind);
    putText(r, 4, FIXEDTEXT::fit(line, 72));
    return r;
}

bool isCommentRecord(const Record& r) {
    return get32(r, 0) == kCommentKind;
}

std::string commentLine(const Record& r) {
    return getText(r, 4, 72);
}

bool finiteElement(float value, std::span<const double> x, std::span<const double> y, int32_t np) {
    if (!std::isfinite(value)) return false;
    const size_t n = std::min({x.size(), y.size(), static_cast<size_t>(std::max(np, 0))});
    for (size_t k = 0; k < n; ++k)
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return false;
    return true;
}

std::string storedText(std::string_view text) {
    std::string t = FIXEDTEXT::trimRight(text);
    if (t.size() > static_cast<size_t>(kMaxText)) t.resize(static_cast<size_t>(kMaxText));
    return t;
}

size_t headerPointByte(Form form, int32_t words) {
    if (form == Form::BinarySingle) return 4 * static_cast<size_t>(7 + words);
    return 16 * static_cast<size_t>((7 + words + 3) / 4);
}

bool pointsInHeader(Form form, int32_t words, int32_t np) {
    if (np <= 0) return false;
    if (form == Form::BinarySingle) return 7 + words + 2 * np <= 19;
    return headerPointByte(form, words) + 16 * static_cast<size_t>(np) < kRecordBytes;
}

int32_t pointsPerRecord(Form form) {
    return form == Form::BinarySingle ? 10 : 5;
}

namespace {

void putPoint(Record& r, Form form, size_t at, double x, double y) {
    if (form == Form::BinarySingle) {
        putReal(r, at, static_cast<float>(x));
        putReal(r, at + 4, static_cast<float>(y));
    } else {
        putDouble(r, at, x);
        putDouble(r, at + 8, y);
    }
}

size_t pointBytes(Form form) {
    return form == Form::BinarySingle ? 8 : 16;
}

}  // namespace

Record headerRecord(Form form, const ElementHeader& h, std::span<const double> x, std::span<const double> y) {
    Record r{};
    const std::string text = storedText(h.text);
    const auto length = static_cast<int32_t>(text.size());
    put32(r, 0, h.np);
    put32(r, 4, h.pen);
    putReal(r, 8, h.value);
    put32(r, 12, h.colour);
    put32(r, 16, h.type);
    put32(r, 20, h.kind);
    put32(r, 24, length);
    putText(r, 28, text);
    const int32_t words = textWords(length);
    if (pointsInHeader(form, words, h.np)) {
        const size_t start = headerPointByte(form, words);
        for (int32_t k = 0; k < h.np; ++k)
            putPoint(r, form, start + pointBytes(form) * static_cast<size_t>(k), x[static_cast<size_t>(k)],
                     y[static_cast<size_t>(k)]);
    }
    return r;
}

ElementHeader readHeader(const Record& r, int32_t& textLength) {
    ElementHeader h;
    h.np = get32(r, 0);
    h.pen = get32(r, 4);
    h.value = getReal(r, 8);
    h.colour = get32(r, 12);
    h.type = get32(r, 16);
    h.kind = get32(r, 20);
    textLength = std::clamp(get32(r, 24), 0, kMaxText);
    h.text = getText(r, 28, static_cast<size_t>(textLength));
    return h;
}

void readPoints(const Record& r, Form form, size_t start, int32_t count, std::span<double> x, std::span<double> y,
                size_t at) {
    for (int32_t k = 0; k < count; ++k) {
        const size_t b = start + pointBytes(form) * static_cast<size_t>(k);
        if (b + pointBytes(form) > kRecordBytes || at + static_cast<size_t>(k) >= std::min(x.size(), y.size())) break;
        if (form == Form::BinarySingle) {
            x[at + static_cast<size_t>(k)] = getReal(r, b);
            y[at + static_cast<size_t>(k)] = getReal(r, b + 4);
        } else {
            x[at + static_cast<size_t>(k)] = getDouble(r, b);
            y[at + static_cast<size_t>(k)] = getDouble(r, b + 8);
        }
    }
}

Record pointRecord(Form form, std::span<const double> x, std::span<const double> y, size_t from, int32_t count) {
    Record r{};
    for (int32_t k = 0; k < count; ++k)
        putPoint(r, form, pointBytes(form) * static_cast<size_t>(k), x[from + static_cast<size_t>(k)],
                 y[from + static_cast<size_t>(k)]);
    return r;
}

Record attributeRecord(std::string_view first, std::string_view second, bool hasSecond) {
    Record r{};
    putText(r, 0, FIXEDTEXT::fit(first, 32));
    if (hasSecond) putText(r, 32, FIXEDTEXT::fit(second, 32));
    return r;
}

// --------------------------------------------------------------------------

std::string integerField(int64_t value, int32_t width) {
    std::string s = std::to_string(value);
    if (s.size() > static_cast<size_t>(width)) return " " + s;
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

namespace {

// Appends the text of "%*.*f" of value to out, for up to 6 decimals and a
// value below 1e13 in units of its last decimal: the value times the power
// of ten (exact) is off by at most 2^-53 of itself, 0.0011 units, from the
// exact product, so that it rounds to the same integer as the exact value
// wherever its fraction lies 0.01 or more from a half. False (out
// unchanged) otherwise, for the library's formatting: a number that is no
// finite number, too large, or too near a half to be sure.
bool appendFixed(std::string& out, double value, int32_t width, int32_t decimals) {
    static constexpr double kScale[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};
    if (decimals < 0 || decimals > 6 || !std::isfinite(value)) return false;
    const double scaled = std::fabs(value) * kScale[decimals];
    if (!(scaled < 1e13)) return false;
    const double whole = std::floor(scaled), fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 0.01) return false;
    uint64_t units = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1u : 0u);
    // The digits from the last: the decimals, the point, the integer part
    // (at least one digit), the sign of a negative value (also of one that
    // rounds to zero, and of -0).
    char text[32];
    size_t at = sizeof text;
    for (int32_t k = 0; k < decimals; ++k) {
        text[--at] = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0) text[--at] = '.';
    do {
        text[--at] = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (std::signbit(value)) text[--at] = '-';
    const size_t length = sizeof text - at;
    if (length < static_cast<size_t>(std::max(width, 0))) out.append(static_cast<size_t>(width) - length, ' ');
    out.append(text + at, length);
    return true;
}

// Appends fixedField(value, width, decimals) to out: the text of "%*.*f"
// where it fits the width; otherwise by the one rule of a number in a field
// (NUMBERFIT): with fewer decimals, and where not even that fits the whole
// number, wider than the field and set off by a blank (the files are read
// at their blanks). A value that is no number as the library writes it.
void appendFixedField(std::string& out, double value, int32_t width, int32_t decimals) {
    const size_t from = out.size();
    if (appendFixed(out, value, width, decimals)) {
        if (out.size() - from <= static_cast<size_t>(std::max(width, 0))) return;
        out.resize(from);
    }
    if (!std::isfinite(value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(width), static_cast<int>(decimals), value);
        out.append(text);
        return;
    }
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(value, width, decimals);
    if (f.fit == NUMBERFIT::Fit::Wider) out.push_back(' ');
    out.append(f.text);
}

}  // namespace

std::string fixedField(double value, int32_t width, int32_t decimals) {
    std::string s;
    appendFixedField(s, value, width, decimals);
    return s;
}

std::string exponentField(double value, int32_t width, int32_t decimals) {
    std::string s = exponentText(value, width, decimals);
    if (s.size() > static_cast<size_t>(std::max(width, 0))) s.insert(0, 1, ' ');
    return s;
}

std::string headerLine(const ElementHeader& h, int32_t countWidth) {
    const bool point = h.kind == 2;
    // The count and pen fields keep their columns; a count too wide for its
    // field pushes the rest right.
    std::string line = integerField(h.np, countWidth);
    if (line.size() > static_cast<size_t>(countWidth)) line.erase(0, 1);
    line = joined(line, integerField(point ? std::clamp(h.pen, -21, 21) : h.pen, 4));
    line = joined(line, exponentField(h.value, 13, 5));
    line = joined(line, integerField(h.colour, 4));
    line = joined(line, integerField(h.type, point ? 5 : 4));
    line = joined(line, integerField(h.kind, point ? 5 : 4));
    const std::string text = storedText(h.text);
    if (!text.empty()) line = FIXEDTEXT::fit(line, std::max<size_t>(40, line.size() + 1)) + text;
    return FIXEDTEXT::trimRight(line);
}

std::string attributeLine(std::string_view first, std::string_view second, bool hasSecond) {
    std::string line = FIXEDTEXT::fit(first, 32);
    if (hasSecond) line += FIXEDTEXT::fit(second, 32);
    return FIXEDTEXT::trimRight(line);
}

std::string plainPointLine(double x, double y) {
    // joined(fixedField(x, 13, 5), fixedField(y, 14, 5)), trimmed, in one
    // string: the most frequent line of the contour maps.
    std::string line;
    line.reserve(32);
    appendFixedField(line, x, 13, 5);
    const size_t second = line.size();
    appendFixedField(line, y, 14, 5);
    if (line.size() > second && line[second] != ' ') line.insert(second, 1, ' ');
    const size_t end = line.find_last_not_of(' ');
    line.resize(end == std::string::npos ? 0 : end + 1);
    return line;
}

std::string scaledPointLine(double x, double scaledY) {
    std::string line = joined(fixedField(x, 11, 3), fixedField(scaledY, 12, 3));
    for (size_t col : {size_t{6}, size_t{18}})
        if (line.size() > col && line[col] == ' ') line[col] = '0';
    return FIXEDTEXT::trimRight(line);
}

std::string calendarPointLine(std::string_view date, double y) {
    return FIXEDTEXT::trimRight(joined(" " + FIXEDTEXT::fit(date, 10) + " ", exponentField(y, 13, 6)));
}

std::string exponentPointLine(double x, double y) {
    return FIXEDTEXT::trimRight(joined(exponentField(x, 15, 8), exponentField(y, 16, 8)));
}

bool hasTag(std::string_view line, std::string_view tag) {
    return line.size() >= tag.size() && FIXEDTEXT::lowerCopy(line.substr(0, tag.size())) == tag;
}

bool calendarMark(std::string_view line) {
    const std::string padded = FIXEDTEXT::fit(line, 20);
    return padded[6] == 'k' || padded[7] == 'k';
}

std::string calendarDate(std::string_view line) {
    const std::string padded = FIXEDTEXT::fit(line, 30);
    for (size_t c = 8; c < 20; ++c)
        if (padded[c] != ' ') return padded.substr(c, 10);
    return std::string(10, ' ');
}

}  // namespace LINEFILE
