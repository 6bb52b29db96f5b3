// An independent reader of line graphics files for the tests: the binary
// form record by record at its byte offsets, the text form line by line,
// read free-form. It knows the layout only, none of the program's code.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "file_bytes.h"

struct LineElement {
    int32_t np = 0, pen = 0;
    float value = 0.0f;
    int32_t colour = 0, style = 0, kind = 0;
    std::string text;
    std::vector<double> x, y;
    std::vector<std::string> extra;  // extra text lines of point elements
};

struct LineFile {
    bool binary = false;
    std::vector<std::string> comments;  // in the order met
    std::vector<LineElement> elements;
    int32_t lastRecord = 0;             // binary: record 1's end record number
    int32_t records = 0;                // binary: records in the file
    bool endRecord = false;             // binary: the last record is "eof "
    std::vector<std::string> lines;     // text: every line as written (without CR LF)
};

inline int32_t lineFileInt(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
    return static_cast<int32_t>(v);
}

inline double lineFileDouble(const std::string& bytes, size_t at) {
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
    double d = 0.0;
    std::memcpy(&d, &v, 8);
    return d;
}

// The days of a date of the Gregorian calendar from a fixed origin.
inline int64_t lineFileDays(int32_t year, int32_t month, int32_t day) {
    const int32_t y = year - (month <= 2 ? 1 : 0);
    const int32_t era = (y >= 0 ? y : y - 399) / 400;
    const int32_t yoe = y - era * 400;
    const int32_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + doe;
}

// The characters of n character words: c1 c2 c3 c4 from c1 * 2^24 + ...,
// negative when the first character is 128 or above.
inline std::string lineFileChars(const std::string& bytes, size_t at, size_t length) {
    std::string text;
    for (size_t w = 0; w < (length + 3) / 4; ++w) {
        const int32_t v = lineFileInt(bytes, at + 4 * w);
        uint32_t u = v >= 0 ? static_cast<uint32_t>(v) : static_cast<uint32_t>(-static_cast<int64_t>(v)) | 0x80000000u;
        for (int k = 3; k >= 0; --k) {
            const char c = static_cast<char>((u >> (8 * k)) & 0xFF);
            text.push_back(v == 0 ? ' ' : c);
        }
    }
    text.resize(length);
    return text;
}

inline std::string lineFileBytes(const std::string& path) {
    return FILEBYTES::read(path);
}

// The tool box ends the lines of the text form with CR LF (checked unless
// lfLines), the engine with LF.
inline LineFile readLineFile(const std::string& path, bool lfLines = false) {
    LineFile f;
    const std::string bytes = lineFileBytes(path);
    if (bytes.size() >= 80 && lineFileChars(bytes, 0, 8) == "binary  ") {
        f.binary = true;
        f.records = static_cast<int32_t>(bytes.size() / 80);
        EXPECT_EQ(bytes.size() % 80, 0u) << path;
        f.lastRecord = lineFileInt(bytes, 76);
        size_t r = 1;
        while (r < static_cast<size_t>(f.records)) {
            const size_t at = r * 80;
            if (lineFileChars(bytes, at, 4) == "eof ") {
                f.endRecord = r + 1 == static_cast<size_t>(f.records);
                break;
            }
            const int32_t first = lineFileInt(bytes, at);
            if (first == -32768) {
                f.comments.push_back(lineFileChars(bytes, at + 4, 72));
                ++r;
                continue;
            }
            LineElement e;
            e.np = first;
            e.pen = lineFileInt(bytes, at + 4);
            std::memcpy(&e.value, bytes.data() + at + 8, 4);
            e.colour = lineFileInt(bytes, at + 12);
            e.style = lineFileInt(bytes, at + 16);
            e.kind = lineFileInt(bytes, at + 20);
            const auto t = static_cast<size_t>(lineFileInt(bytes, at + 24));
            e.text = lineFileChars(bytes, at + 28, t);
            const size_t w = (t + 3) / 4;
            const size_t p = 16 * ((7 + w + 3) / 4);
            ++r;
            if (e.kind == 2 && std::abs(e.pen) >= 2) {
                const auto lines = static_cast<size_t>(std::abs(e.pen) - 1);
                for (size_t k = 0; k < lines; k += 2) {
                    e.extra.push_back(lineFileChars(bytes, r * 80, 32));
                    if (k + 1 < lines) e.extra.push_back(lineFileChars(bytes, r * 80 + 32, 32));
                    ++r;
                }
            }
            if (p + 16 * static_cast<size_t>(e.np) <= 64) {
                for (int32_t k = 0; k < e.np; ++k) {
                    e.x.push_back(lineFileDouble(bytes, at + p + 16 * static_cast<size_t>(k)));
                    e.y.push_back(lineFileDouble(bytes, at + p + 16 * static_cast<size_t>(k) + 8));
                }
            } else {
                for (int32_t k = 0; k < e.np; ++k) {
                    const size_t rec = r + static_cast<size_t>(k / 5), slot = static_cast<size_t>(k % 5);
                    e.x.push_back(lineFileDouble(bytes, rec * 80 + 16 * slot));
                    e.y.push_back(lineFileDouble(bytes, rec * 80 + 16 * slot + 8));
                }
                r += static_cast<size_t>((e.np + 4) / 5);
            }
            f.elements.push_back(std::move(e));
        }
        return f;
    }
    // Text form.
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!lfLines) {
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << "a line without CR LF: " << line;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        f.lines.push_back(line);
    }
    size_t k = 0;
    while (k < f.lines.size()) {
        const std::string& l = f.lines[k];
        if (l.empty()) {
            ++k;
            continue;
        }
        if (l[0] == '*') {
            f.comments.push_back(l);
            ++k;
            continue;
        }
        LineElement e;
        std::istringstream h(l.substr(0, std::min<size_t>(l.size(), 40)));
        h >> e.np >> e.pen >> e.value >> e.colour >> e.style >> e.kind;
        if (l.size() > 40) e.text = l.substr(40);
        ++k;
        if (e.kind == 2 && std::abs(e.pen) >= 2) {
            const auto lines = static_cast<size_t>(std::abs(e.pen) - 1);
            for (size_t j = 0; j < lines; j += 2) {
                e.extra.push_back(f.lines[k].substr(0, 32));
                if (j + 1 < lines) e.extra.push_back(f.lines[k].size() > 32 ? f.lines[k].substr(32) : "");
                ++k;
            }
        }
        for (int32_t p = 0; p < e.np && k < f.lines.size(); ++p, ++k) {
            std::istringstream pt(f.lines[k]);
            double x = 0.0, y = 0.0;
            std::string first;
            pt >> first >> y;
            int32_t day = 0, month = 0, year = 0;
            char dot1 = 0, dot2 = 0;
            std::istringstream date(first);
            if (first.size() == 10 && (date >> day >> dot1 >> month >> dot2 >> year) && dot1 == '.' && dot2 == '.') {
                // A calendar axis: the date as seconds from 01.01.2000.
                x = 86400.0 * static_cast<double>(lineFileDays(year, month, day) - lineFileDays(2000, 1, 1));
            } else {
                x = std::strtod(first.c_str(), nullptr);
            }
            e.x.push_back(x);
            e.y.push_back(y);
        }
        f.elements.push_back(std::move(e));
    }
    return f;
}

// The elements after the layer element (kind -1) of the name, up to the
// next layer element; names compared without trailing blanks.
inline std::vector<LineElement> lineFileLayer(const LineFile& f, const std::string& name) {
    const auto trimmed = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    std::vector<LineElement> out;
    bool in = false;
    for (const LineElement& e : f.elements) {
        if (e.kind == -1) {
            in = trimmed(e.text) == trimmed(name);
            continue;
        }
        if (in) out.push_back(e);
    }
    return out;
}
