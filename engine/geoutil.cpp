#include "geoutil.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "caterror.h"
#include "console.h"
#include "fixedtext.h"
#include "foul/face.h"
#include "liangbarsky_mod.h"
#include "mcpu.h"
#include "memory.h"
#include "routine.h"
#include "utilit90.h"

MagnifierMode MAGNIFIER_MODE = MagnifierMode::Narrow;

namespace {

bool english() {
    return INSTALL.language == 1;
}

std::string_view enterPrompt() {
    return english() ? "Press Enter to continue" : "Geben Sie Enter ein, um fortzusetzen";
}

// Prompts for Enter and reads one line, whose content is not used.
void waitForEnter() {
    CONSOLE::write(std::string(" ") + std::string(enterPrompt()));
    std::string ignored;
    if (!CONSOLE::readLine(ignored)) CONSOLE::writeLine("");
}

}  // namespace

// ---------------------------------------------------------------------------
// Console prompts, pauses and progress

bool DAFFIRM(std::string_view text, int32_t mode) {
    CONSOLE::writeLine("");
    const std::string t = FIXEDTEXT::trimRight(text);
    switch (mode) {
        case 1:
            if (!t.empty()) CONSOLE::writeFree(t);
            waitForEnter();
            break;
        case 2:
            CONSOLE::writeFree(t);
            break;
        case 3:
            CONSOLE::writeFree(t);
            CATLIN(text);
            break;
        default:
            break;
    }
    return true;
}

void GEOPAUSE(std::string_view text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    if (!t.empty()) CONSOLE::writeFree(t);
    waitForEnter();
}

namespace {
struct ProgressState {
    std::string lastCaption = std::string(32, ' ');
    bool lineFinished = true;
    int32_t nextThreshold = 0;
    int32_t blocksShown = 0;
};
ProgressState g_progress;

void writeBlocks(int32_t n) {
    std::string bytes;
    for (int32_t k = 0; k < n; ++k) bytes += "\xE2\x96\x88";  // full block
    CONSOLE::writeRaw(bytes);
}
}  // namespace

void resetGeowork() {
    g_progress = ProgressState{};
}

void GEOWORK(std::string_view caption, float percent) {
    auto& p = g_progress;
    bool start = percent == 0.0f;
    if (FIXEDTEXT::trimRight(caption) != FIXEDTEXT::trimRight(p.lastCaption)) {
        if (!p.lineFinished) {
            CONSOLE::writeLine(" ");
            p.lineFinished = true;
        }
        p.nextThreshold = 0;
        percent = 0.0f;
        start = true;
    }
    // 99 per cent and above complete the line; the clamp keeps a huge or
    // undefined percentage from overflowing the conversion.
    int32_t k = 100;
    if (!(percent >= 99.0f)) k = percent > -1.0e6f ? static_cast<int32_t>(percent) + 1 : -1000000;
    if (start) {
        p.lineFinished = false;
        std::string header = FIXEDTEXT::fit(FIXEDTEXT::trimRight(caption) + ":", 28);
        CONSOLE::write(" " + header);
        p.blocksShown = 0;
        p.nextThreshold = 0;
    }
    if (!p.lineFinished) {
        if (k > p.nextThreshold) {
            const int32_t h = std::min(k / 2 + 1, 50);
            if (h < 50 && h > p.blocksShown) {
                writeBlocks(h - p.blocksShown);
                p.blocksShown = h;
            }
            p.nextThreshold = k + 5;
        }
        if (k == 100) {
            const int32_t missing = 49 - p.blocksShown;
            if (missing > 0) {
                writeBlocks(missing);
                CONSOLE::writeLine("");
            } else {
                CONSOLE::writeLine(" ");
            }
            p.blocksShown = std::max(p.blocksShown, 49);
            p.lineFinished = true;
        }
    }
    p.lastCaption = FIXEDTEXT::fit(caption, 32);
}

void GEOSELCT(std::span<const std::string> names, int32_t n, std::span<std::string> selected, int32_t& count,
              int32_t& status) {
    status = 0;
    count = 0;
    n = std::min<int32_t>({n, static_cast<int32_t>(names.size()), static_cast<int32_t>(selected.size())});
    if (n < 0) n = 0;
    for (int32_t k = 0; k < n; ++k) selected[k] = std::string(12, ' ');
    auto finish = [&]() {
        int32_t next = 0;
        for (int32_t k = 0; k < n; ++k) {
            if (!FIXEDTEXT::trimRight(selected[k]).empty()) {
                std::string name = selected[k];
                selected[k] = std::string(12, ' ');
                selected[next++] = name;
            }
        }
        count = next;
    };
    const std::string_view prompt = english()
                                        ? "Enter name [full name | n?me??? | name* | enter --> return]: "
                                        : "Eingabe Name [voller Name | N?me??? | Name* | enter --> return]: ";
    while (true) {
        std::string promptLine = " ";
        promptLine += prompt;
        CONSOLE::write(promptLine);
        std::string line;
        if (!CONSOLE::readLine(line)) CONSOLE::writeLine("");
        const std::string pattern = FIXEDTEXT::fit(line, 12);
        if (FIXEDTEXT::trimRight(pattern).empty()) {
            finish();
            return;
        }
        const size_t star = pattern.find('*');
        int32_t refusals = 0;
        for (int32_t k = 0; k < n; ++k) {
            std::string copy = FIXEDTEXT::fit(names[k], 12);
            for (size_t c = 0; c < 12; ++c) {
                if (pattern[c] == '?') copy[c] = '?';
            }
            if (star != std::string::npos) copy = FIXEDTEXT::fit(copy.substr(0, star) + "*", 12);
            if (FIXEDTEXT::trimRight(copy) != FIXEDTEXT::trimRight(pattern)) continue;
            if (FIXEDTEXT::fit(selected[k], 12) == FIXEDTEXT::fit(names[k], 12)) continue;
            const std::string name = FIXEDTEXT::fit(names[k], 12);
            const std::string question =
                english() ? "Do you want to select " + name : "Soll " + name + " selektiert werden";
            if (AFFIRMW(question, true)) {
                selected[k] = name;
                refusals = 0;
            } else if (++refusals >= 10) {
                if (AFFIRMW(english() ? "Continue" : "Suche fortsetzen", true)) {
                    refusals = 0;
                } else {
                    finish();
                    return;
                }
            }
        }
        if (CONSOLE::atEnd()) {
            finish();
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Text fields, numbers and code pages

namespace {

// Left-adjusts the text (its length stays) and finds the token; returns the
// token and removes it from the text. tokenEnd is 0-based position c - 1.
std::string takeToken(std::string& text, bool integerTokens, bool& blank) {
    const size_t length = text.size();
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        blank = true;
        text.assign(length, ' ');
        return {};
    }
    text = FIXEDTEXT::fit(text.substr(first), length);
    if (integerTokens) {
        const size_t lastNb = text.find_last_not_of(' ');
        for (size_t i = 0; i <= lastNb; ++i) {
            if (text[i] == '*') text[i] = ' ';
        }
    }
    const size_t lastNb = text.find_last_not_of(' ');
    if (lastNb == std::string::npos) {
        blank = true;
        return {};
    }
    blank = false;
    const size_t firstBlank = text.find(' ');
    const size_t firstColon = text.find(':');
    size_t c = firstBlank;  // 0-based index of the delimiter (position c - 1)
    if (firstColon != std::string::npos && (firstBlank == std::string::npos || firstColon < firstBlank)) {
        c = firstColon;
    }
    c = std::min({c, static_cast<size_t>(20), lastNb + 1});
    std::string token = text.substr(0, c);
    if (c == 0) {
        // A colon at the front: an empty token; the colon is dropped so that
        // the next call moves on.
        c = 1;
    }
    if (c > lastNb) {
        text.assign(length, ' ');
    } else {
        text = FIXEDTEXT::fit(text.substr(c, lastNb - c + 1), length);
    }
    return token;
}

// Reads a whole number as the integer edit descriptor does: blanks are
// ignored, an optional sign, digits only.
bool readInteger(std::string_view field, int32_t& value) {
    std::string s;
    for (char ch : field) {
        if (ch != ' ') s.push_back(ch);
    }
    value = 0;
    if (s.empty()) return true;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
        if (s.size() == 1) return false;  // a sign without digits
    }
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (!negative && v > 2147483647LL) return false;
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// Reads a real as the exponent edit descriptor with no decimals does: blanks
// ignored, a number without a point is a whole number, an exponent may be
// written with E or D and a sign, or with a sign alone.
bool readReal(std::string_view field, double& value) {
    std::string s;
    for (char ch : field) {
        if (ch != ' ') s.push_back(ch);
    }
    value = 0.0;
    if (s.empty()) return true;
    size_t i = 0;
    std::string normal;
    if (s[i] == '+' || s[i] == '-') normal.push_back(s[i++]);
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digits = true;
            normal.push_back(s[i]);
        } else if (s[i] == '.' && !point) {
            point = true;
            normal.push_back('.');
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < s.size()) {
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        if (ch == 'e' || ch == 'd' || ch == 'q') ++i;
        normal.push_back('e');
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal.push_back(s[i++]);
        bool expDigits = false;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            expDigits = true;
            normal.push_back(s[i]);
        }
        if (!expDigits) return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtod(normal.c_str(), &end);
    return end != nullptr && *end == '\0';
}

}  // namespace

void GEOINT(std::string& text, int32_t& value, int32_t& flag) {
    value = 0;
    flag = 0;
    bool blank = false;
    std::string token = takeToken(text, true, blank);
    if (blank) return;
    if (token.empty()) {
        // A colon at the front: nothing was read.
        flag = -1;
        return;
    }
    const size_t point = token.find('.');
    if (point != std::string::npos) token = token.substr(0, point);
    if (token.empty()) return;
    if (!readInteger(token, value)) {
        value = 0;
        flag = -1;
    }
}

namespace {
bool readRealToken(std::string& text, double& value, bool& blank) {
    std::string token = takeToken(text, false, blank);
    if (blank) return false;
    if (token.empty()) return false;
    for (char& ch : token) {
        if (ch == ',') ch = '.';
        if (ch == '*') ch = ' ';
    }
    return readReal(token, value);
}
}  // namespace

void GEOREA(std::string& text, float& value, int32_t& flag) {
    double v = 0.0;
    bool blank = false;
    const bool ok = readRealToken(text, v, blank);
    value = 0.0f;
    flag = 0;
    if (blank) return;
    if (!ok || std::fabs(v) > 3.4028234663852886e38) {
        flag = -1;
        return;
    }
    value = static_cast<float>(v);
}

void GEOREA8(std::string& text, double& value, int32_t& flag) {
    double v = 0.0;
    bool blank = false;
    const bool ok = readRealToken(text, v, blank);
    value = 0.0;
    flag = 0;
    if (blank) {
        flag = -1;
        return;
    }
    if (!ok || !std::isfinite(v)) {
        flag = -1;
        return;
    }
    value = v;
}

void GEOLINE(std::string& line, std::string& cleaned) {
    const size_t cr = line.find('\r');
    if (cr != std::string::npos) line[cr] = ' ';
    const size_t eof = line.find('\x1A');
    if (eof != std::string::npos) line[eof] = ' ';
    std::replace(line.begin(), line.end(), '\t', ' ');
    const size_t width = cleaned.empty() ? line.size() : cleaned.size();
    cleaned = FIXEDTEXT::fit(line, width);
}

bool GEOEQUAL(std::string_view first, std::string_view second) {
    std::string a = FIXEDTEXT::trimRight(first.substr(0, std::min<size_t>(first.size(), 128)));
    std::string b = FIXEDTEXT::trimRight(second.substr(0, std::min<size_t>(second.size(), 128)));
    UNCAPSLK(a);
    UNCAPSLK(b);
    return a == b;
}

namespace {
struct Letter {
    unsigned char windows;
    unsigned char console;
    const char* ascii;
};
constexpr Letter kLetters[] = {
    {228, 132, "ae"}, {246, 148, "oe"}, {252, 129, "ue"}, {196, 142, "Ae"},
    {214, 153, "Oe"}, {220, 154, "Ue"}, {223, 225, "ss"}, {181, 230, "mm"},
};
}  // namespace

void GEOANTOAS(std::string_view source, std::string& target) {
    const size_t width = target.empty() ? source.size() : target.size();
    target.assign(width, ' ');
    const std::string src = FIXEDTEXT::trimRight(source);
    for (size_t i = 0; i < src.size() && i < width; ++i) {
        auto c = static_cast<unsigned char>(src[i]);
        for (const auto& l : kLetters) {
            if (l.windows == c) {
                c = l.console;
                break;
            }
        }
        target[i] = static_cast<char>(c);
    }
}

void GEOASTOAT(std::string_view source, std::string& target) {
    const size_t width = target.empty() ? source.size() : target.size();
    target.assign(width, ' ');
    const std::string src = FIXEDTEXT::trimRight(source);
    size_t out = 0;
    int32_t expansions = 0;
    auto put = [&](size_t pos, char ch) {
        if (pos < width) target[pos] = ch;
    };
    for (size_t i = 0; i < src.size(); ++i) {
        const auto c = static_cast<unsigned char>(src[i]);
        // The texts of this program are held in the Windows code page, so its
        // letters are the ones transcribed (the console conversion happens
        // later, in the console layer).
        const Letter* letter = nullptr;
        for (const auto& l : kLetters) {
            if (l.windows == c) {
                letter = &l;
                break;
            }
        }
        if (letter != nullptr) {
            put(out++, letter->ascii[0]);
            put(out++, letter->ascii[1]);
            ++expansions;
        } else if (c == '\\') {
            put(out++, '/');
        } else if (c == ':' && expansions == 1 && i >= 1 && src[i - 1] == ' ' && out >= 1) {
            out -= 1;
            put(out++, ':');
            expansions = 0;
        } else if (c == ':' && expansions == 2 && i >= 2 && src[i - 1] == ' ' && src[i - 2] == ' ' &&
                   out >= 2) {
            out -= 2;
            put(out++, ':');
            expansions = 0;
        } else {
            put(out++, static_cast<char>(c));
        }
    }
}

void GEOCENTR(int32_t width, std::string_view text, std::string& result) {
    const size_t length = result.empty() ? static_cast<size_t>(std::max(width, 0)) : result.size();
    const std::string t = FIXEDTEXT::trimRight(text);
    const int32_t n = static_cast<int32_t>(t.size());
    const int32_t k = (width - n) / 2;
    std::string out;
    if (k >= 1) out.assign(k, ' ');
    out += t;
    result = FIXEDTEXT::fit(out, length);
}

// ===========================================================================
// Dates and model time
// (section DATES: its definitions follow this comment)
// ===========================================================================

double MODEL_REFERENCE_DATE = 0.0;
int32_t ARCEGMO_SWITCH = 0;

void resetModelTime() {
    MODEL_REFERENCE_DATE = 0.0;
    ARCEGMO_SWITCH = 0;
}

bool ISLEAPYEAR(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

namespace {

constexpr double kSecondsPerDay = 86400.0;

int32_t daysInYear(int32_t year) {
    return ISLEAPYEAR(year) ? 366 : 365;
}

int32_t daysInMonth(int32_t month, int32_t year) {
    static constexpr int32_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ISLEAPYEAR(year)) return 29;
    return kDays[month];
}

// Writes value right-aligned with a leading zero into width characters, as
// (iW) followed by turning leading blanks into zeros; asterisks when the
// value does not fit.
void putNumber(std::string& text, size_t at, int32_t value, int32_t width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    const std::string digits = buf;
    if (static_cast<int32_t>(digits.size()) > width) {
        text.replace(at, width, std::string(width, '*'));
    } else {
        text.replace(at, width, digits);
    }
}

}  // namespace

void GEODAD(std::string& date, double& time, int32_t mode) {
    if (date.size() < 10) date.resize(10, ' ');
    if (mode == 1) {
        if (date[0] == ' ') date[0] = '0';
        if (date[3] == ' ') date[3] = '0';
        time = 0.0;
        for (int32_t k : {0, 1, 3, 4, 6, 7, 8, 9}) {
            if (date[k] < '0' || date[k] > '9') return;
        }
        const int32_t day = (date[0] - '0') * 10 + (date[1] - '0');
        const int32_t month = (date[3] - '0') * 10 + (date[4] - '0');
        const int32_t year =
            (date[6] - '0') * 1000 + (date[7] - '0') * 100 + (date[8] - '0') * 10 + (date[9] - '0');
        if (month > 12 || year < 1900 || year > 9999) return;
        if (month == 0 ? day > 30 : day > daysInMonth(month, year)) return;
        int64_t n = day;
        for (int32_t y = 1900; y < year; ++y) n += daysInYear(y);
        for (int32_t m = 1; m < month; ++m) n += daysInMonth(m, year);
        time = static_cast<double>(n) * kSecondsPerDay;
        return;
    }
    date.replace(0, 10, 10, ' ');
    const double days = ARCEGMO_SWITCH != 0 ? time / kSecondsPerDay : time / kSecondsPerDay + 0.5;
    // Past the year 9999 (or not a number): the date stays blank.
    if (!(days < 2958500.0) || !(days > -1.0e6)) return;
    int32_t n = static_cast<int32_t>(days);
    int32_t year = 1900;
    while (n > daysInYear(year)) {
        n -= daysInYear(year);
        ++year;
        if (year > 9999) return;
    }
    int32_t month = 1;
    while (month < 12 && n > daysInMonth(month, year)) {
        n -= daysInMonth(month, year);
        ++month;
    }
    putNumber(date, 0, n, 2);
    date[2] = '.';
    putNumber(date, 3, month, 2);
    date[5] = '.';
    putNumber(date, 6, year, 4);
}

void GEODATD(std::string& date, double& time, int32_t mode) {
    if (mode == 1) {
        double absolute = 0.0;
        GEODAD(date, absolute, 1);
        time = absolute != 0.0 ? absolute - MODEL_REFERENCE_DATE : 0.0;
        return;
    }
    double absolute = time + MODEL_REFERENCE_DATE;
    GEODAD(date, absolute, 2);
}

void GEODAT(std::string& date, float& time, int32_t mode) {
    double value = time;
    GEODATD(date, value, mode);
    if (mode == 1) time = static_cast<float>(value);
}

void SAVTIME(float time, std::string& name) {
    std::string date(10, ' ');
    float t = time;
    GEODAT(date, t, 2);
    if (name.size() < 8) name.resize(8, ' ');
    std::fill(name.begin(), name.end(), ' ');
    if (date[9] == ' ') return;
    name.replace(0, 8, date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2));
}

// ===========================================================================
// File copy, configuration items and hydrograph legend texts
// (section FILECOPY: its definitions follow this comment)
// ===========================================================================

namespace {

// Shows TALVERON 20 (read) or 30 (write) with the file's first 64
// characters and adds the routine to the traceback.
void copyFailure(int32_t number, std::string_view file, std::string_view routine, int32_t& status) {
    CatValues values;
    values.a(file, 64);
    CATMESS("TALVERON", number, values, status);
    CATERR(routine);
}

// A name for the copy beside the target that no file has yet.
std::string temporaryBeside(const std::string& target) {
    std::error_code ec;
    for (int32_t i = 0;; ++i) {
        std::string name = target + ".copy" + std::to_string(::getpid()) + "-" + std::to_string(i);
        if (!std::filesystem::exists(name, ec)) return name;
    }
}

// Copies the source (limit < 0: all of it; else exactly limit bytes) into a
// temporary file beside the target, which replaces the target once it is
// complete and closed; the source is never touched.
void copyFile(std::string_view source, std::string_view target, int64_t limit, std::string_view routine,
              int32_t& status) {
    status = 0;
    const std::string from = FIXEDTEXT::trimRight(source);
    const std::string to = FIXEDTEXT::trimRight(target);
    std::error_code ec;
    if (std::filesystem::exists(to, ec) && std::filesystem::equivalent(from, to, ec)) {
        // Replacing a file by itself would destroy it.
        copyFailure(30, to, routine, status);
        return;
    }
    if (limit < -1) {
        copyFailure(20, from, routine, status);
        return;
    }
    const int32_t in = LUNTMP();
    if (!UNITS::open(in, from, "rb")) {
        copyFailure(20, from, routine, status);
        return;
    }
    const std::string temp = temporaryBeside(to);
    const int32_t out = LUNTMP();
    if (!UNITS::open(out, temp, "wb")) {
        UNITS::close(in);
        copyFailure(30, to, routine, status);
        return;
    }
    // Ends the copy after a failure: both files closed, the partial copy
    // removed.
    auto fail = [&](int32_t number, const std::string& file) {
        UNITS::close(in);
        UNITS::close(out, true);
        copyFailure(number, file, routine, status);
    };
    std::FILE* src = UNITS::handle(in);
    std::FILE* dst = UNITS::handle(out);
    std::vector<char> buffer;
    try {
        buffer.resize(limit < 0 ? 2048 : static_cast<size_t>(std::max<int64_t>(limit, 1)));
    } catch (const std::exception&) {
        fail(20, from);
        return;
    }
    if (limit < 0) {
        while (true) {
            const size_t got = std::fread(buffer.data(), 1, buffer.size(), src);
            if (got > 0 && std::fwrite(buffer.data(), 1, got, dst) != got) {
                fail(30, to);
                return;
            }
            if (got < buffer.size()) break;
        }
        if (std::ferror(src)) {
            fail(20, from);
            return;
        }
    } else if (limit > 0) {
        const size_t want = static_cast<size_t>(limit);
        if (std::fread(buffer.data(), 1, want, src) != want) {
            fail(20, from);
            return;
        }
        if (std::fwrite(buffer.data(), 1, want, dst) != want) {
            fail(30, to);
            return;
        }
    }
    // A write that fails only when the buffers are flushed is a write failure
    // too.
    if (std::fflush(dst) != 0) {
        fail(30, to);
        return;
    }
    UNITS::close(in);
    if (!UNITS::close(out)) {
        std::remove(temp.c_str());
        copyFailure(30, to, routine, status);
        return;
    }
    if (std::rename(temp.c_str(), to.c_str()) != 0) {
        std::remove(temp.c_str());
        copyFailure(30, to, routine, status);
    }
}

}  // namespace

void GEOCOPY(std::string_view source, std::string_view target, int32_t& status) {
    copyFile(source, target, -1, "geocopy", status);
}

void GEOCOPS(std::string_view source, std::string_view target, int32_t size, int32_t& status) {
    // A negative size cannot be a file's size: the source cannot be read.
    copyFile(source, target, size < 0 ? -2 : size, "geocops", status);
}

void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    const int32_t unit = LUNTMP();
    errno = 0;
    if (!UNITS::open(unit, path, "rb")) {
        status = errno != 0 ? errno : 1;
        ERRORLOGMOD::OUTMESS(path + ": " + std::strerror(status));
        CATERR("readcfgitem");
        return;
    }
    std::string key = FIXEDTEXT::trimRight(item);
    UNCAPSLK(key);
    value.clear();
    const std::string invalid = "Datei " + path + ": Ung\xFCltige Zeile";
    std::FILE* in = UNITS::handle(unit);
    constexpr size_t kWidth = 128;
    while (true) {
        std::string raw;
        const bool any = UNITS::readLine(in, raw, kWidth);
        if (std::ferror(in)) {
            status = errno != 0 ? errno : 1;
            ERRORLOGMOD::OUTMESS(path + ": " + std::strerror(status));
            UNITS::close(unit);
            CATERR("readcfgitem");
            return;
        }
        if (!any) break;
        std::string line;
        GEOLINE(raw, line);  // carriage return and tabs become blanks
        UNCAPSLK(line);
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || (line.size() >= kWidth && line.find(' ') == std::string::npos)) {
            ERRORLOGMOD::OUTMESS(invalid);
            continue;
        }
        const size_t wordEnd = std::min(line.find(' ', first), line.size());
        if (line.compare(first, wordEnd - first, key) != 0) continue;
        UNITS::close(unit);
        const size_t start = line.find_first_not_of(' ', wordEnd);
        if (start == std::string::npos) {
            ERRORLOGMOD::OUTMESS(invalid);
            return;
        }
        value = line.substr(start, std::min(line.find(' ', start), line.size()) - start);
        return;
    }
    UNITS::close(unit);
}

namespace {

// Hydrograph legend table: keys in file order and the catalogue numbers of
// the named arrays of names, legends and annotations.
struct LegendTable {
    bool readOnce = true;
    std::vector<std::string> keys;  // 12 characters, lower case
    int32_t names = 0, legends = 0, annotations = 0;
};
LegendTable g_legends;

constexpr size_t kMaxLegends = 2500;

// Reads one line of at most 72 characters (the rest of a longer line is
// skipped); false at the end of the file or on a read error.
bool readLegendLine(std::FILE* file, std::string& line) {
    const bool any = UNITS::readLine(file, line, 72);
    std::string cleaned;
    GEOLINE(line, cleaned);
    line = FIXEDTEXT::fit(cleaned, 72);
    return any && !std::ferror(file);
}

bool legendComment(const std::string& line) {
    return line[0] == '*' || FIXEDTEXT::isBlank(line);
}

// Shows INPUT 20 with the file name and adds "geotrans" to the traceback.
void legendFileFailure(const std::string& path, int32_t& status) {
    CatValues values;
    values.a(path, 64);
    CATMESS("INPUT", 20, values, status);
    CATERR("geotrans");
}

// Builds the legend table from gangline.txt; false after a failure.
bool buildLegendTable(int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) {
        CATERR("geotrans");
        return false;
    }
    const char sep = INSTALL.pathSeparator;
    while (!folder.empty() && (folder.back() == sep || folder.back() == ' ')) folder.pop_back();
    const std::string path = folder + sep + "gangline" + sep + "gangline.txt";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;

    // First pass: count the entry lines; a read error ends the count.
    int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) {
        legendFileFailure(path, status);
        return false;
    }
    size_t count = 0;
    std::string line;
    while (count < kMaxLegends && readLegendLine(UNITS::handle(unit), line)) {
        if (!legendComment(line)) ++count;
    }
    UNITS::close(unit);
    if (count == 0) return true;

    const int32_t n = static_cast<int32_t>(count);
    MEMDEF("namgng", 1, 8, n, 0, 0, 0, g_legends.names, status);
    if (status == 0) MEMDEF("txtleg", 1, 24, n, 0, 0, 0, g_legends.legends, status);
    if (status == 0) MEMDEF("txtanl", 1, 24, n, 0, 0, 0, g_legends.annotations, status);
    if (status != 0) {
        CATERR("geotrans");
        return false;
    }

    // Second pass: store the entries.
    unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) {
        legendFileFailure(path, status);
        return false;
    }
    std::FILE* file = UNITS::handle(unit);
    g_legends.keys.reserve(count);
    while (g_legends.keys.size() < count) {
        if (!readLegendLine(file, line)) {
            if (std::ferror(file)) {
                UNITS::close(unit);
                legendFileFailure(path, status);
                return false;
            }
            break;
        }
        if (legendComment(line)) continue;
        // A "0" in column 4 before more characters stands for the main grid.
        if (line[3] == '0' && line.find_first_not_of(' ', 4) < 12) line[3] = ' ';
        std::string key = line.substr(0, 12);
        UNCAPSLK(key);
        g_legends.keys.push_back(key);
        const int32_t i = static_cast<int32_t>(g_legends.keys.size());
        MEMWC1(g_legends.names, line.substr(12, 8), i, i, status);
        if (status == 0) MEMWC1(g_legends.legends, line.substr(20, 24), i, i, status);
        if (status == 0) MEMWC1(g_legends.annotations, line.substr(44, 24), i, i, status);
        if (status != 0) {
            UNITS::close(unit);
            CATERR("geotrans");
            return false;
        }
    }
    if (!UNITS::close(unit)) {
        legendFileFailure(path, status);
        return false;
    }
    return true;
}

}  // namespace

void resetGeotrans() {
    g_legends = LegendTable{};
}

void GEOTRANS(std::string_view identifier, std::string& legend, std::string& name, std::string& annotation,
              int32_t& status) {
    status = 0;
    if (g_legends.readOnce) {
        g_legends.readOnce = false;
        if (!buildLegendTable(status)) {
            g_legends.keys.clear();
            return;
        }
    }
    const std::string wanted = FIXEDTEXT::trimRight(identifier);
    for (size_t k = 0; k < g_legends.keys.size(); ++k) {
        if (FIXEDTEXT::trimRight(g_legends.keys[k]) != wanted) continue;
        const int32_t i = static_cast<int32_t>(k) + 1;
        legend.assign(24, ' ');
        name.assign(8, ' ');
        annotation.assign(24, ' ');
        MEMRC1(g_legends.legends, legend, i, i, status);
        if (status == 0) MEMRC1(g_legends.names, name, i, i, status);
        if (status == 0) MEMRC1(g_legends.annotations, annotation, i, i, status);
        if (status != 0) CATERR("geotrans");
        return;
    }
    legend = FIXEDTEXT::fit(identifier, 24);
    name.assign(8, ' ');
    annotation.assign(24, ' ');
}

// ===========================================================================
// Grid keys and cell names
// (section GRIDKEYS: its definitions follow this comment)
// ===========================================================================

MagnifierGeometry MAGNIFIERS;
ModelSection MODEL_SECTION;
std::vector<int32_t> SUBDIVIDED_CELLS{0};
BoundaryNodeCounts BOUNDARY_NODES;

void resetGridShare() {
    MAGNIFIERS = MagnifierGeometry{};
    MODEL_SECTION = ModelSection{};
    SUBDIVIDED_CELLS.assign(1, 0);
    BOUNDARY_NODES = BoundaryNodeCounts{};
}

namespace {

// Bit layout of the packed indices in the current magnifier code mode.
struct KeyLayout {
    int fieldBits;  // width of column and row fields
    int topShift;   // first bit of the magnifier (top) field
};
KeyLayout keyLayout() {
    return MAGNIFIER_MODE == MagnifierMode::Wide ? KeyLayout{9, 25} : KeyLayout{10, 27};
}

constexpr std::string_view kNarrowDigits = "0123456789abcdefghijklmnopqrstuv";

// An integer right-aligned in width columns; asterisks when it does not fit.
std::string fixedInt(int64_t value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > width) return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

// Reads a whole text as a decimal integer with an optional sign and leading
// blanks; false when it is not one.
bool readWholeInteger(std::string_view text, int32_t& value) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i >= text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > INT32_MAX) return false;
    }
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// The magnifier field of a name: the code letter (narrow) or the number in
// two columns (wide); blank for the main grid.
std::string magnifierField(int32_t magnifier) {
    if (MAGNIFIER_MODE == MagnifierMode::Wide) return magnifier == 0 ? "  " : fixedInt(magnifier, 2);
    if (magnifier >= 1 && magnifier <= 31) return std::string(1, kNarrowDigits[magnifier]);
    return " ";
}

// Name of a finite volume from its packed index (12 or 16 characters);
// magnifierSubCell tells whether it is a sub-cell of a magnifier cell.
std::string volumeName(int32_t packed, int32_t width, bool& magnifierSubCell) {
    const bool wide = MAGNIFIER_MODE == MagnifierMode::Wide;
    int32_t top = 0, column = 0, row = 0, layer = 0;
    INDEXPK(2, packed, top, column, row, layer);
    magnifierSubCell = false;
    std::string name;
    if (top <= MAGNIFIERS.count) {
        name = magnifierField(top) + fixedInt(column, 4) + fixedInt(row, 4) + fixedInt(layer, wide ? 2 : 3);
        if (width > 12) name += "    ";
        return name;
    }
    int32_t cell = 0, first = 0, second = 0;
    INDEXPX(2, packed, top, cell, first, second);
    // A cell number outside the table names the cell as all zeros rather
    // than reading beyond it.
    const int32_t held = SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0];
    int32_t parent = 0;
    if (cell >= 1 && cell <= held && cell < static_cast<int32_t>(SUBDIVIDED_CELLS.size()))
        parent = SUBDIVIDED_CELLS[cell];
    int32_t magnifier = 0;
    INDEXPK(2, parent, magnifier, column, row, layer);
    magnifierSubCell = magnifier != 0;
    if (width > 12) {
        return magnifierField(magnifier) + fixedInt(column, 4) + fixedInt(row, 4) +
               fixedInt(layer, wide ? 2 : 3) + "x" + fixedInt(first, 1) + fixedInt(second, 2);
    }
    return magnifierField(magnifier) + fixedInt(column, 3) + fixedInt(row, 3) + fixedInt(layer, 2) +
           (wide ? "" : "x") + fixedInt(first, 1) + fixedInt(second, 1);
}

// Position of the last non-blank character (1-based), 0 for a blank text.
int32_t lastNonBlank(std::string_view text) {
    return static_cast<int32_t>(FIXEDTEXT::trimmedView(text).size());
}

// The short display forms shared by GEORBNAME and GEORBNAME2: the name for
// mode 0, its first 3 characters for L <= 4, its first L for L <= 8.
bool shortBoundaryName(const std::string& name, int32_t mode, int32_t length, std::string& out) {
    if (mode != 1 && mode != 2) {
        out = name;
        return true;
    }
    if (length <= 4) {
        out = name.substr(0, 3);
        return true;
    }
    if (length <= 8) {
        out = name.substr(0, length);
        return true;
    }
    return false;
}

// Mode 1: the magnifier character at position 4 becomes its code letter.
void boundaryCodeLetter(std::string& name) {
    static constexpr std::string_view kLetters = " 123456789abcdefghijklmnopqrstuv";
    const int code = static_cast<unsigned char>(name[3]);
    if (code >= 32 && code <= 63) name[3] = kLetters[code - 32];
}

// Mode 2: characters 1-3, the magnifier number in two columns, 5-12.
std::string boundaryWide(const std::string& name) {
    const int32_t magnifier = static_cast<unsigned char>(name[3]) - 32;
    return name.substr(0, 3) + (magnifier <= 0 ? "  " : fixedInt(magnifier, 2)) + name.substr(4, 8);
}

}  // namespace

std::string cellName(int32_t packed, int32_t width) {
    bool magnifierSubCell = false;
    return volumeName(packed, width, magnifierSubCell);
}

void INDEXPK(int32_t mode, int32_t& key, int32_t& magnifier, int32_t& column, int32_t& row, int32_t& layer) {
    const KeyLayout k = keyLayout();
    const uint32_t fieldMask = (1u << k.fieldBits) - 1;
    if (mode == 1) {
        const uint32_t bits = (static_cast<uint32_t>(column) & fieldMask) |
                              ((static_cast<uint32_t>(row) & fieldMask) << k.fieldBits) |
                              ((static_cast<uint32_t>(layer) & 0x7Fu) << (2 * k.fieldBits)) |
                              (static_cast<uint32_t>(magnifier) << k.topShift);
        key = static_cast<int32_t>(bits);
        return;
    }
    // Unsigned fields: a key with its top bit set holds a large magnifier,
    // not a negative one.
    const uint32_t bits = static_cast<uint32_t>(key);
    column = static_cast<int32_t>(bits & fieldMask);
    row = static_cast<int32_t>((bits >> k.fieldBits) & fieldMask);
    layer = static_cast<int32_t>((bits >> (2 * k.fieldBits)) & 0x7Fu);
    magnifier = static_cast<int32_t>(bits >> k.topShift);
}

void INDEXPX(int32_t mode, int32_t& key, int32_t& top, int32_t& cell, int32_t& first, int32_t& second) {
    const KeyLayout k = keyLayout();
    const uint32_t cellMask = (1u << (k.topShift - 8)) - 1;
    if (mode == 1) {
        const uint32_t bits =
            (static_cast<uint32_t>(first) & 0xFu) | ((static_cast<uint32_t>(second) & 0xFu) << 4) |
            ((static_cast<uint32_t>(cell) & cellMask) << 8) | (static_cast<uint32_t>(top) << k.topShift);
        key = static_cast<int32_t>(bits);
        return;
    }
    const uint32_t bits = static_cast<uint32_t>(key);
    first = static_cast<int32_t>(bits & 0xFu);
    second = static_cast<int32_t>((bits >> 4) & 0xFu);
    cell = static_cast<int32_t>((bits >> 8) & cellMask);
    top = static_cast<int32_t>(bits >> k.topShift);
}

void IDXFVPK(int32_t mode, double& key, int32_t& a, int32_t& b, int32_t& c, int32_t& d) {
    if (mode == 1) {
        key = 1e8 * a + 1e5 * b + 1e2 * c + d;
        return;
    }
    // Cut toward zero at each step, in double; a key beyond the integer
    // range gives the nearest integer part.
    auto cut = [](double v) {
        return static_cast<int32_t>(std::clamp(std::trunc(v), double{INT32_MIN}, double{INT32_MAX}));
    };
    double rest = key;
    a = cut(rest / 1e8);
    rest -= 1e8 * a;
    b = cut(rest / 1e5);
    rest -= 1e5 * b;
    c = cut(rest / 100);
    d = cut(rest - 100.0 * c);
}

void GEOLUPRD(std::string_view text, int32_t& magnifier, char& code, int32_t& status) {
    std::string field = FIXEDTEXT::fit(text, 6);
    if (FIXEDTEXT::isBlank(field)) field = "0     ";
    if (MAGNIFIER_MODE == MagnifierMode::Narrow) {
        const size_t p = kNarrowDigits.find(field[0]);
        if (p == std::string_view::npos) {
            magnifier = 0;
            status = -1;
            return;
        }
        magnifier = static_cast<int32_t>(p);
        code = static_cast<char>(32 + magnifier);
        status = 0;
        return;
    }
    std::replace(field.begin(), field.end(), '*', ' ');
    const size_t start = field.find_first_not_of(' ');
    magnifier = 0;
    status = 0;
    if (start == std::string::npos) {
        code = ' ';
        return;
    }
    std::string token = field.substr(start);
    token = token.substr(0, token.find_first_of(" :"));
    const size_t point = token.find('.');
    if (point == 0) {
        code = static_cast<char>(32);
        return;
    }
    if (point != std::string::npos) token.resize(point);
    int32_t value = 0;
    if (!readWholeInteger(token, value) || value > 99) {
        status = -1;
        return;
    }
    magnifier = value;
    code = static_cast<char>(32 + magnifier);
}

int32_t LUPENNR(std::string_view name) {
    const int32_t last = lastNonBlank(name);
    if (MAGNIFIER_MODE == MagnifierMode::Narrow) {
        if (last - 4 < 1) return -1;
        const size_t p = kNarrowDigits.find(name[last - 5]);
        return p == std::string_view::npos ? -1 : static_cast<int32_t>(p);
    }
    if (last < 2) return -1;
    const std::string_view tail = name.substr(last - 2, 2);
    if (tail == "bf") return 0;
    // Two characters that are not a number carry no magnifier.
    int32_t value = 0;
    return readWholeInteger(tail, value) ? value : -1;
}

std::string GEORBNAME(std::string& name, int32_t mode) {
    std::string padded = FIXEDTEXT::fit(name, std::max<size_t>(name.size(), 13));
    const int32_t length = lastNonBlank(name);
    std::string out;
    if (!shortBoundaryName(padded, mode, length, out)) {
        if (mode == 1) {
            boundaryCodeLetter(name);
            out = name;
        } else {
            out = boundaryWide(padded);
        }
    }
    return FIXEDTEXT::fit(out, 13);
}

std::string GEORBNAME2(std::string& name, int32_t mode) {
    std::string padded = FIXEDTEXT::fit(name, std::max<size_t>(name.size(), 13));
    const int32_t length = lastNonBlank(name);
    std::string out;
    if (shortBoundaryName(padded, mode, length, out)) return FIXEDTEXT::fit(out, 17);
    if (mode == 1) {
        boundaryCodeLetter(name);
        padded[3] = name[3];
        out = padded.substr(0, 3) + " " + padded.substr(3, 1) + " " + padded.substr(4, 3) + " " +
              padded.substr(7, 3) + " " + padded.substr(10, 2);
    } else {
        const std::string r = boundaryWide(padded);
        out = r.substr(0, 3) + " " + r.substr(3, 2) + " " + r.substr(5, 3) + " " + r.substr(8, 3) + " " +
              r.substr(11, 2);
    }
    return FIXEDTEXT::fit(out, 17);
}

bool GEOPARD(int32_t magnifier, int32_t column, int32_t row, int32_t layer) {
    const ModelSection& s = MODEL_SECTION;
    if (!s.subModel) return true;
    if (MAGNIFIERS.count > 0 && magnifier != 0) {
        if (magnifier < 1 || magnifier >= static_cast<int32_t>(MAGNIFIERS.record.size())) return false;
        const MagnifierRecord& m = MAGNIFIERS.record[magnifier];
        if (m.lucode == 0) return false;
        // Factors below 1 would divide by zero; they stand for no refinement.
        column = (column - 1) / std::max(m.iteil, 1) + m.i1;
        row = (row - 1) / std::max(m.jteil, 1) + m.j1;
        layer = (layer - 1) / std::max(m.kteil, 1) + m.k1;
    }
    return s.i1 <= column && column <= s.i2 && s.j1 <= row && row <= s.j2 && s.k1 <= layer && layer <= s.k2;
}

bool GEOPART(char code, int32_t column, int32_t row, int32_t layer) {
    const int32_t magnifier =
        (code == ' ' || MAGNIFIERS.count == 0) ? 0 : static_cast<unsigned char>(code) - 32;
    return GEOPARD(magnifier, column, row, layer);
}

namespace {

// Element n of the packed indices "divizu"; false after a failed read.
bool packedIndexOf(int32_t n, int32_t& packed, int32_t& status) {
    std::array<int32_t, 1> value{};
    MEMRI1(MEMNR("divizu"), value, n, n, status);
    packed = value[0];
    return status == 0;
}

// Packs the name (width characters) of finite volume n into name, four
// characters to an integer; false after a failed read.
bool packVolumeName(int32_t n, int32_t width, std::span<int32_t> name, int32_t& status) {
    int32_t packed = 0;
    if (!packedIndexOf(n, packed, status)) return false;
    MOVCTI(cellName(packed, width), name, width);
    return true;
}

}  // namespace

void GEONAM(int32_t n, std::span<int32_t, 3> name, int32_t& status) {
    if (!packVolumeName(n, 12, name, status)) CATERR("geonam");
}

void GEONAME(int32_t n, std::span<int32_t, 4> name, int32_t& status) {
    if (!packVolumeName(n, 16, name, status)) CATERR("geoname");
}

void GEONAG(int32_t n, std::string& name, int32_t& status) {
    if (name.size() < 12) name.resize(12, ' ');
    const BoundaryNodeCounts& nodes = BOUNDARY_NODES;
    if (n <= nodes.a + nodes.b) {
        const int32_t element = n < 0 ? -n : n + nodes.c;
        MEMRC1(MEMNR("georbn"), name, element, element, status);
        if (status != 0) CATERR("geonag");
        return;
    }
    int32_t packed = 0;
    if (!packedIndexOf(n - nodes.a - nodes.b, packed, status)) {
        CATERR("geonag");
        return;
    }
    bool magnifierSubCell = false;
    const std::string text = volumeName(packed, 12, magnifierSubCell);
    // The name of a magnifier's sub-cell in wide mode leaves the caller's
    // characters after the twelfth as they were.
    if (!(MAGNIFIER_MODE == MagnifierMode::Wide && magnifierSubCell))
        std::fill(name.begin(), name.end(), ' ');
    name.replace(0, 12, text);
}

// ===========================================================================
// Layer overlap check and numeric routines
// (section NUMERIC: its definitions follow this comment)
// ===========================================================================

float GEOHARMEAN(float a, float b) {
    if (b > 0.0f) return (2.0f * a) * b / (a + b);
    return a;
}

double SQUADRATICSATURATION(double top, double bottom, double head) {
    if (top - bottom <= 0.0) return bottom > head ? 0.0 : 1.0;
    double s;
    if (bottom > head) {
        s = 0.0;
    } else if (head > top) {
        s = 1.0;
    } else {
        s = (head - bottom) / (top - bottom);
    }
    s = std::max(0.0, s);
    // Quadratic ends of width 1e-6 that join the straight middle piece with
    // equal value and slope.
    if (s < 1e-6) return s * s * 0.5000005000005 / 1e-6;
    if (s < 0.999999) return 1.000001000001 * s + (-5.00000500003317e-7);
    if (s < 1.0) return 1.0 - (1.0 - s) * (1.0 - s) * 0.5000005000005 / 1e-6;
    return 1.0;
}

namespace {
// The run's uniform generator: std::minstd_rand is the minimal-standard
// generator with multiplier 48271 and modulus 2^31 - 1, started at state 1.
std::minstd_rand g_random(1);
}  // namespace

float RANGL() {
    const double u = static_cast<double>(g_random()) * 0x1p-31;
    return std::min(static_cast<float>(u), 0.99999988f);
}

float RANNOR() {
    float sum = -6.0f;
    for (int i = 0; i < 12; ++i) sum += RANGL();
    return sum;
}

void resetRandom() {
    g_random.seed(1);
}

void GEOWFLAG(float value, bool flag, float& result) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    bits = flag ? (bits | 1u) : (bits & ~1u);
    result = std::bit_cast<float>(bits);
}

void GEOWFLAG8(double value, bool flag, double& result) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    bits = flag ? (bits | 1u) : (bits & ~uint64_t{1});
    result = std::bit_cast<double>(bits);
}

void GEORFLAG(float value, bool& flag, float& result) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    flag = (bits & 1u) != 0;
    result = std::bit_cast<float>(bits & ~2u);
}

bool GEORFLAG8(double value) {
    return (std::bit_cast<uint64_t>(value) & 1u) != 0;
}

namespace {

constexpr float kThinVolume = 0.011f;
constexpr int32_t kGroupAbove = 3;
constexpr int32_t kGroupBelow = 6;

// The first neighbour (absolute value) of a volume in a direction group, 0
// when it has none or the structure does not hold the volume.
int32_t firstNeighbour(int32_t volume, int32_t group, std::span<const int32_t> records,
                       std::span<const int32_t> list) {
    if (volume < 1 || static_cast<size_t>(volume) * 8 > records.size()) return 0;
    const int32_t* r = &records[static_cast<size_t>(volume - 1) * 8];
    if (r[group] <= 0) return 0;
    int64_t position = r[0];
    for (int32_t g = 1; g < group; ++g) position += r[g];
    if (position < 1 || position > static_cast<int64_t>(list.size())) return 0;
    const int32_t n = list[position - 1];
    return n < 0 ? -n : n;
}

bool thinVolume(int32_t volume, std::span<const float> dz) {
    return volume >= 1 && static_cast<size_t>(volume) <= dz.size() && dz[volume - 1] < kThinVolume;
}

// Follows the chain of thin volumes in a group; a chain longer than the
// number of volumes runs in a circle and ends without a result.
void followThin(int32_t volume, int32_t group, std::span<const int32_t> records,
                std::span<const int32_t> list, std::span<const float> dz, int32_t& result) {
    const size_t volumes = records.size() / 8;
    for (size_t step = 0; step <= volumes; ++step) {
        const int32_t u = firstNeighbour(volume, group, records, list);
        if (u == 0) return;
        if (!thinVolume(u, dz)) {
            result = u;
            return;
        }
        volume = u;
    }
}

}  // namespace

void ZOBENT(int32_t volume, std::span<const int32_t> records, std::span<const int32_t> list,
            std::span<const float> /*z*/, std::span<const float> dz, int32_t& result) {
    followThin(volume, kGroupAbove, records, list, dz, result);
}

void ZUNTENT(int32_t volume, std::span<const int32_t> records, std::span<const int32_t> list,
             std::span<const float> /*unused*/, std::span<const float> dz, int32_t& result) {
    followThin(volume, kGroupBelow, records, list, dz, result);
}

void ZOBEN(std::span<const int32_t> records, std::span<const int32_t> list, std::span<float> z,
           std::span<float> dz, int32_t& status) {
    status = 0;
    MEMRDR(MEMNR("divz"), z, status);
    if (status == 0) MEMRDR(MEMNR("divdz"), dz, status);
    if (status != 0) {
        CATERR("zoben");
        return;
    }
    const size_t volumes = std::min({records.size() / 8, z.size(), dz.size()});
    int32_t reported = 0;  // status of the overlap messages
    for (size_t f = 1; f <= volumes; ++f) {
        if (dz[f - 1] < kThinVolume) continue;
        const int32_t* r = &records[(f - 1) * 8];
        const int64_t first = static_cast<int64_t>(r[0]) + r[1] + r[2];
        for (int32_t k = 0; k < r[kGroupAbove]; ++k) {
            const int64_t position = first + k;
            if (position < 1 || position > static_cast<int64_t>(list.size())) break;
            const int32_t o = std::abs(list[position - 1]);
            if (o == 0 || !thinVolume(o, dz)) continue;
            // The first full volume above the thin chain; f itself when
            // the chain ends without one.
            int32_t e = static_cast<int32_t>(f);
            const int32_t u = firstNeighbour(o, kGroupAbove, records, list);
            if (u != 0) {
                if (!thinVolume(u, dz)) {
                    e = u;
                } else {
                    ZOBENT(u, records, list, z, dz, e);
                }
            }
            if (e == static_cast<int32_t>(f) || static_cast<size_t>(e) > volumes) continue;
            if (!(z[f - 1] - 0.05f + dz[f - 1] > z[e - 1])) continue;
            std::array<int32_t, 6> names{};
            int32_t nameStatus = 0;
            GEONAM(static_cast<int32_t>(f), std::span<int32_t, 3>(names.data(), 3), nameStatus);
            if (nameStatus == 0) GEONAM(e, std::span<int32_t, 3>(names.data() + 3, 3), nameStatus);
            if (nameStatus != 0) {
                status = nameStatus;
                CATERR("zoben");
                return;
            }
            CATMESS("DIVIER", 130, names, 6, reported);
        }
    }
    if (reported != 0) {
        CATERR("zoben");
        status = reported;
    }
}

// ===========================================================================
// Polygon geometry and clipping
// (section POLYGON: its definitions follow this comment)
// ===========================================================================

namespace {

// Number of vertices that both arrays hold, at most n.
template <class T>
int32_t vertexCount(int32_t n, std::span<const T> x, std::span<const T> y) {
    const size_t held = std::min(x.size(), y.size());
    return n < 1 ? 0 : static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(n), held));
}

// Point in polygon with a horizontal ray, shifted by a tolerance of
// tolerance times the largest vertical distance when the ray runs through an
// end of an edge. T is the working precision.
template <class T>
bool inPolygonRay(T px, T py, std::span<const T> x, std::span<const T> y, int32_t n, T tolerance) {
    n = vertexCount(n, x, y);
    if (n < 1) return false;
    T e = 0;
    for (int32_t k = 0; k < n; ++k) e = std::max(e, static_cast<T>(std::fabs(y[k] - py)));
    const T delta = e * tolerance;
    int32_t left = 0;
    int32_t right = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t next = k + 1;
        if (k == n - 1) {
            // The closing edge, unless the caller closed the polygon already.
            if (x[0] == x[n - 1] && y[0] == y[n - 1]) continue;
            next = 0;
        }
        const T ax = x[k] - px;
        const T ay = y[k] - py;
        const T bx = x[next] - px;
        const T by = y[next] - py;
        if (ay == by) {
            if (ay == 0 && std::min(ax, bx) <= 0 && 0 <= std::max(ax, bx)) return true;
            continue;
        }
        T t = 0;
        if (ay == 0 || by == 0) t = (delta == ay || delta == by) ? -delta : delta;
        if (std::min(ay, by) <= t && t <= std::max(ay, by)) {
            const T c = ax + (bx - ax) / (by - ay) * (t - ay);
            if (c == 0) return true;
            if (c < 0) {
                ++left;
            } else {
                ++right;
            }
        }
    }
    return left % 2 == 1 && right % 2 == 1;
}

}  // namespace

double GEOAREA(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = vertexCount(n, x, y);
    if (n < 1) return 0.0;
    double s = (x[0] - x[n - 1]) * (y[n - 1] + y[0]);
    for (int32_t k = 0; k + 1 < n; ++k) s += (x[k + 1] - x[k]) * (y[k] + y[k + 1]);
    return s * 0.5;
}

bool INPOLYD(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n) {
    return inPolygonRay<double>(px, py, x, y, n, 1e-12);
}

bool INPOLY(float px, float py, std::span<const float> x, std::span<const float> y, int32_t n) {
    return inPolygonRay<float>(px, py, x, y, n, 1e-5f);
}

bool INDREI(float x1, float y1, float x2, float y2, float x3, float y3, float px, float py) {
    const std::array<float, 3> x{x1, x2, x3};
    const std::array<float, 3> y{y1, y2, y3};
    return inPolygonRay<float>(px, py, x, y, 3, 1e-5f);
}

bool POINTINPOLYGON(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n) {
    n = vertexCount(n, x, y);
    if (n <= 1) return false;
    int32_t c = 0;  // 0 outside; -1 once the point was found on the boundary
    for (int32_t k = 0; k + 1 < n; ++k) {
        const double xk = x[k], yk = y[k], xn = x[k + 1], yn = y[k + 1];
        if (yn == py) {
            if (xn == px || (yk == py && (xn > px) == (xk < px))) c = -1;
        }
        if ((yk < py) == (yn < py)) continue;
        if (xk >= px) {
            if (xn > px) {
                c = 1 - c;
                continue;
            }
        } else if (xn <= px) {
            continue;
        }
        const double d = (xk - px) * (yn - py) - (xn - px) * (yk - py);
        if (d == 0.0) return true;
        if ((d > 0.0) == (yn > yk)) c = 1 - c;
    }
    return c != 0;
}

// ---------------------------------------------------------------------------
// Clipping. Every routine works relative to the window's lower left corner,
// in [0, W] x [0, H].

namespace {

bool insideWindow(double w, double h, double x, double y) {
    return x >= 0 && x <= w && y >= 0 && y <= h;
}

double clampTo(double v, double s) {
    return v < 0 ? 0 : (v > s ? s : v);
}

// Clips the polyline x, y to the window into a piece list; T is the
// coordinate type of input and output, segments are clipped in double.
template <class T>
void clipPolyline(double xmin, double xmax, double ymin, double ymax, std::span<const T> x,
                  std::span<const T> y, int32_t n, std::span<T> xo, std::span<T> yo, int32_t m) {
    const int32_t cap =
        static_cast<int32_t>(std::min<int64_t>(m, static_cast<int64_t>(std::min(xo.size(), yo.size()))));
    if (cap < 1) return;
    // Positions are 1-based as in the piece list; points are stored with the
    // window corner already added back.
    auto put = [&](int32_t pos, double vx, double vy) {
        xo[pos - 1] = static_cast<T>(vx);
        yo[pos - 1] = static_cast<T>(vy);
    };
    auto putPoint = [&](int32_t pos, double rx, double ry) { put(pos, rx + xmin, ry + ymin); };
    put(1, 0, 0);
    n = vertexCount(n, x, y);
    if (n < 2) return;
    const double w = xmax - xmin;
    const double h = ymax - ymin;
    double ax = 0, ay = 0, bx = 0, by = 0;
    // Clips segment c (0-based) into (ax, ay)-(bx, by) and returns its code.
    auto segment = [&](int32_t c) {
        int32_t code = 0;
        CLIPG(w, h, static_cast<double>(x[c]) - xmin, static_cast<double>(y[c]) - ymin,
              static_cast<double>(x[c + 1]) - xmin, static_cast<double>(y[c + 1]) - ymin, ax, ay, bx, by,
              code);
        return code;
    };
    int32_t j = 1;  // header position of the next piece
    int32_t c = 0;
    while (c + 1 < n) {
        int32_t code = segment(c);
        if (code == 3 || (ax == bx && ay == by)) {
            ++c;
            continue;
        }
        if (j + 2 >= cap) {
            put(j, 0, 0);
            return;
        }
        putPoint(j + 1, ax, ay);
        putPoint(j + 2, bx, by);
        int32_t points = 2;
        double lastX = bx, lastY = by;
        bool full = false;
        ++c;
        if (code == 1) {
            // The piece goes on while the line stays inside; a segment that
            // leaves ends it with its border point.
            while (c + 1 < n) {
                code = segment(c);
                if (code == 3) break;
                if (bx != lastX || by != lastY) {
                    if (points + j + 1 >= cap) {
                        full = true;
                        break;
                    }
                    putPoint(j + points + 1, bx, by);
                    ++points;
                    lastX = bx;
                    lastY = by;
                }
                ++c;
                if (code == 2) break;
            }
        }
        put(j, points + 0.5, points + 0.5);
        put(j + points + 1, 0, 0);
        j += points + 1;
        if (full) return;
    }
}

}  // namespace

void CLIPG(double w, double h, double x1, double y1, double x2, double y2, double& x1o, double& y1o,
           double& x2o, double& y2o, int32_t& code) {
    x1o = x1;
    y1o = y1;
    x2o = x2;
    y2o = y2;
    if (insideWindow(w, h, x1, y1) && insideWindow(w, h, x2, y2)) {
        code = 1;
        return;
    }
    if (std::max(x1, x2) < 0 || std::min(x1, x2) > w || std::max(y1, y2) < 0 || std::min(y1, y2) > h) {
        code = 3;
        return;
    }
    LIANGBARSKY_MOD::LIANGBARSKYCLIPPER(0.0, 0.0, w, h, x1o, y1o, x2o, y2o, code);
}

void CLIPG4(float w, float h, float x1, float y1, float x2, float y2, float& x1o, float& y1o, float& x2o,
            float& y2o, int32_t& code) {
    double a = 0, b = 0, c = 0, d = 0;
    CLIPG(w, h, x1, y1, x2, y2, a, b, c, d, code);
    x1o = static_cast<float>(a);
    y1o = static_cast<float>(b);
    x2o = static_cast<float>(c);
    y2o = static_cast<float>(d);
}

void CLIPL(double xmin, double xmax, double ymin, double ymax, std::span<const double> x,
           std::span<const double> y, int32_t n, std::span<double> xo, std::span<double> yo, int32_t m) {
    clipPolyline<double>(xmin, xmax, ymin, ymax, x, y, n, xo, yo, m);
}

void CLIPL4(double xmin, double xmax, double ymin, double ymax, std::span<const float> x,
            std::span<const float> y, int32_t n, std::span<float> xo, std::span<float> yo, int32_t m) {
    clipPolyline<float>(xmin, xmax, ymin, ymax, x, y, n, xo, yo, m);
}

void CLIPP(double w, double h, double x1, double y1, double x2, double y2, std::span<double, 3> xa,
           std::span<double, 3> ya, std::span<double, 3> xb, std::span<double, 3> yb) {
    struct Point {
        double x, y;
    };
    for (int i = 0; i < 3; ++i) xa[i] = ya[i] = xb[i] = yb[i] = kClipNoPiece;
    auto piece = [&](int i, Point a, Point b) {
        xa[i] = a.x;
        ya[i] = a.y;
        xb[i] = b.x;
        yb[i] = b.y;
    };
    const Point a{x1, y1};
    const Point b{x2, y2};
    const bool inA = insideWindow(w, h, x1, y1);
    const bool inB = insideWindow(w, h, x2, y2);
    if (inA && inB) {
        piece(1, a, b);
        return;
    }
    if (std::max(x1, x2) < 0 || std::min(x1, x2) > w || std::max(y1, y2) < 0 || std::min(y1, y2) > h) {
        piece(0, a, b);
        return;
    }
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Valid border crossings of the segment's line in the order x = 0,
    // x = W, y = 0, y = H; with onSegment only those between A and B.
    auto crossings = [&](bool onSegment) {
        std::array<Point, 4> found{};
        int count = 0;
        auto take = [&](Point p) {
            if (onSegment && (p.x < std::min(x1, x2) || p.x > std::max(x1, x2) || p.y < std::min(y1, y2) ||
                              p.y > std::max(y1, y2)))
                return;
            found[count++] = p;
        };
        if (dx != 0) {
            const double y0 = y1 - x1 * dy / dx;
            const double yw = y1 + (w - x1) * dy / dx;
            if (y0 >= 0 && y0 <= h) take({0, y0});
            if (yw >= 0 && yw <= h) take({w, yw});
        }
        if (dy != 0) {
            const double x0 = x1 - y1 * dx / dy;
            const double xh = x1 + (h - y1) * dx / dy;
            if (x0 >= 0 && x0 <= w) take({x0, 0});
            if (xh >= 0 && xh <= w) take({xh, h});
        }
        return std::pair{found, count};
    };
    // The first of the crossings found that is not the given point; the
    // fallback when every one is that point.
    auto otherThan = [](const std::array<Point, 4>& found, int count, Point point, Point fallback) {
        for (int i = 0; i < count; ++i) {
            if (found[i].x != point.x || found[i].y != point.y) return found[i];
        }
        return fallback;
    };
    if (inA || inB) {
        // The border point where the segment leaves (A inside) or enters
        // (B inside) the window.
        const Point outer = inA ? b : a;
        Point p;
        if (dx == 0) {
            p = outer.y < 0 ? Point{x1, 0} : Point{x1, h};
        } else if (dy == 0) {
            p = outer.x < 0 ? Point{0, y1} : Point{w, y1};
        } else {
            const auto [found, count] = crossings(true);
            // Rounding may push every crossing just off the segment near a
            // corner; the inside end then stands for the border point.
            // An inside end on the border is a crossing itself; the border
            // point sought is the other one, where the segment runs through
            // the window to its outside end.
            const Point inner = inA ? a : b;
            p = otherThan(found, count, inner, count > 0 ? found[0] : inner);
        }
        if (inA) {
            piece(1, a, p);
            piece(2, p, b);
        } else {
            piece(0, a, p);
            piece(1, p, b);
        }
        return;
    }
    Point p, q;
    if (dx == 0) {
        p = y1 < 0 ? Point{x1, 0} : Point{x1, h};
        q = y1 < 0 ? Point{x1, h} : Point{x1, 0};
    } else if (dy == 0) {
        p = x1 < 0 ? Point{0, y1} : Point{w, y1};
        q = x1 < 0 ? Point{w, y1} : Point{0, y1};
    } else {
        const auto [found, count] = crossings(false);
        if (count < 2) {
            piece(0, a, b);
            return;
        }
        // A line through a corner meets two borders in that one point: the
        // other end of the part inside is the next crossing elsewhere. Only a
        // line that touches the corner alone keeps the single point.
        p = found[0];
        q = otherThan(found, count, p, found[1]);
        if ((x1 < x2) ? (p.x > q.x) : (p.x < q.x)) std::swap(p, q);
    }
    piece(0, a, p);
    piece(1, p, q);
    piece(2, q, b);
}

void CLIPPRO(double w, double h, double x1, double y1, double x2, double y2, std::span<double, 2> xa,
             std::span<double, 2> ya, std::span<double, 2> xb, std::span<double, 2> yb) {
    const double loX = std::min(x1, x2), hiX = std::max(x1, x2);
    const double loY = std::min(y1, y2), hiY = std::max(y1, y2);
    int count = 0;
    auto piece = [&](double ax, double ay, double bx, double by) {
        xa[count] = ax;
        ya[count] = ay;
        xb[count] = bx;
        yb[count] = by;
        ++count;
    };
    const bool bottom = loY <= 0 && hiX >= 0 && loX <= w;
    if (bottom) piece(clampTo(x1, w), 0, clampTo(x2, w), 0);
    const bool right = hiX >= w && hiY >= 0 && loY <= h;
    if (right) piece(w, clampTo(y1, h), w, clampTo(y2, h));
    if (!(bottom && right)) {
        if (hiY >= h && hiX >= 0 && loX <= w) piece(clampTo(x1, w), h, clampTo(x2, w), h);
        if (count < 2 && loX <= 0 && hiY >= 0 && loY <= h) piece(0, clampTo(y1, h), 0, clampTo(y2, h));
    }
    if (count == 0) xa[0] = kClipNoPiece;
    if (count <= 1) xa[1] = kClipNoPiece;
    if (count == 2 && xa[0] == xb[1] && ya[0] == yb[1]) {
        std::swap(xa[0], xa[1]);
        std::swap(ya[0], ya[1]);
        std::swap(xb[0], xb[1]);
        std::swap(yb[0], yb[1]);
    }
}

void CLIPF(double xmin, double xmax, double ymin, double ymax, std::span<const double> x,
           std::span<const double> y, int32_t n, std::span<double> xo, std::span<double> yo, int32_t& m) {
    const int32_t cap =
        static_cast<int32_t>(std::min<int64_t>(m, static_cast<int64_t>(std::min(xo.size(), yo.size()))));
    // An empty result: header 0 and a count of 1 (the header alone), so
    // that no caller reads the capacity as a count of points.
    auto empty = [&] {
        if (cap >= 1) xo[0] = yo[0] = 0;
        m = 1;
    };
    n = vertexCount(n, x, y);
    if (n < 1 || cap < 1) {
        empty();
        return;
    }
    const double w = xmax - xmin;
    const double h = ymax - ymin;
    bool allInside = true;
    for (int32_t i = 0; i < n && allInside; ++i) allInside = insideWindow(w, h, x[i] - xmin, y[i] - ymin);
    const bool closed = x[n - 1] == x[0] && y[n - 1] == y[0];
    if (allInside) {
        if (cap < n + 3) {
            empty();
            return;
        }
        std::copy_n(x.begin(), n, xo.begin() + 1);
        std::copy_n(y.begin(), n, yo.begin() + 1);
        int32_t k = n;
        if (!closed) {
            xo[n + 1] = x[0];
            yo[n + 1] = y[0];
            k = n + 1;
        }
        xo[0] = yo[0] = k + 0.5;
        xo[k + 1] = yo[k + 1] = 0;
        m = k + 2;
        return;
    }
    xo[0] = yo[0] = 0;
    const auto [loX, hiX] = std::minmax_element(x.begin(), x.begin() + n);
    const auto [loY, hiY] = std::minmax_element(y.begin(), y.begin() + n);
    if (*hiX - xmin < 0 || *loX - xmin > w || *hiY - ymin < 0 || *loY - ymin > h) {
        m = 1;
        return;
    }
    const int32_t corners = closed ? n - 1 : n;
    const double tau = 1e-5 * std::max(w, h);
    std::vector<double> px, py;
    // Adds a piece: its start when nothing is stored yet, then its end unless
    // it lies within tau of the last point. False when the capacity is full
    // (k points need k + 1 elements).
    auto add = [&](double sx, double sy, double ex, double ey) {
        if (px.empty()) {
            if (2 > cap) return false;
            px.push_back(sx);
            py.push_back(sy);
        }
        if (std::fabs(ex - px.back()) + std::fabs(ey - py.back()) > tau) {
            if (static_cast<int64_t>(px.size()) + 2 > cap) return false;
            px.push_back(ex);
            py.push_back(ey);
        }
        return true;
    };
    for (int32_t i = 0; i < corners; ++i) {
        const int32_t next = (i + 1) % corners;
        std::array<double, 3> xa{}, ya{}, xb{}, yb{};
        CLIPP(w, h, x[i] - xmin, y[i] - ymin, x[next] - xmin, y[next] - ymin, xa, ya, xb, yb);
        for (int p = 0; p < 3; ++p) {
            if (xa[p] < kClipNoPieceLimit) continue;
            bool fits = true;
            if (p == 1) {
                fits = add(xa[p], ya[p], xb[p], yb[p]);
            } else {
                // Outside pieces run along the border instead.
                std::array<double, 2> ra{}, rya{}, rb{}, ryb{};
                CLIPPRO(w, h, xa[p], ya[p], xb[p], yb[p], ra, rya, rb, ryb);
                for (int q = 0; q < 2 && fits; ++q) {
                    if (ra[q] >= kClipNoPieceLimit) fits = add(ra[q], rya[q], rb[q], ryb[q]);
                }
            }
            if (!fits) {
                empty();
                return;
            }
        }
    }
    int32_t k = static_cast<int32_t>(px.size());
    if (k < 2 || k + 2 > cap) {
        empty();
        return;
    }
    // Drop inner points where the outline runs straight on; the directions
    // come from the points as stored, before any is dropped.
    auto direction = [&](int32_t from, int32_t to) {
        const double dx = px[to] - px[from];
        const double dy = py[to] - py[from];
        const double len = std::hypot(dx, dy);
        return len > 0 ? std::pair{dx / len, dy / len} : std::pair{0.0, 0.0};
    };
    std::vector<char> drop(k, 0);
    for (int32_t j = 1; j + 1 < k; ++j) {
        const auto [ux, uy] = direction(j - 1, j);
        const auto [vx, vy] = direction(j, j + 1);
        drop[j] = std::fabs(ux - vx) + std::fabs(uy - vy) < 1e-5;
    }
    int32_t kept = 0;
    for (int32_t j = 0; j < k; ++j) {
        if (drop[j]) continue;
        xo[kept + 1] = px[j] + xmin;
        yo[kept + 1] = py[j] + ymin;
        ++kept;
    }
    k = kept;
    xo[0] = yo[0] = k + 0.5;
    xo[k + 1] = yo[k + 1] = 0;
    m = k + 2;
}

// ===========================================================================
// Axis scaling
// (section AXIS: its definitions follow this comment)
// ===========================================================================

double GEOSTEPSZ(double range) {
    const double q = std::max(range / 10.0, 1e-5);
    const double d = std::pow(10.0, std::floor(std::log10(q)));
    const double e = std::round(q / d);  // halves away from zero
    if (e <= 1) return d;
    if (e <= 2) return 2 * d;
    if (e <= 5) return 5 * d;
    return 10 * d;
}

namespace {

// Limits of an axis over [lo, hi] in multiples of the step g, and the number
// of intervals; the multiples are kept as whole-valued reals so that no
// range overflows an integer.
void axisLimits(float lo, float hi, float g, float& lower, float& upper, double& intervals) {
    double l = 0;
    if (lo != 0.0f) {
        l = std::trunc(static_cast<double>(lo / g));
        if (static_cast<float>(l) * g > lo) l -= 1;
        if (lo >= 0.0f) l = std::max(l, 0.0);
    }
    double u = std::trunc(static_cast<double>(hi / g));
    if (hi > static_cast<float>(u) * g) u += 1;
    lower = static_cast<float>(l) * g;
    upper = static_cast<float>(u) * g;
    intervals = u - l;
}

// GEOSCA on one pair of data limits.
void scaleAxis(float a, float b, float& lower, float& upper, float& step) {
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    const float g = static_cast<float>(GEOSTEPSZ(static_cast<double>(hi) - static_cast<double>(lo)));
    double intervals = 0;
    axisLimits(lo, hi, g, lower, upper, intervals);
    step = intervals <= 5 ? g / 2 : g;
}

// Number of tick intervals of an axis, rounded to the nearest whole number.
double intervalCount(float lower, float upper, float step) {
    return std::trunc(static_cast<double>((upper - lower) / step + 0.5f));
}

}  // namespace

void GEOSCA(float& lower, float& upper, float& step) {
    scaleAxis(lower, upper, lower, upper, step);
}

void GEOSCAD(float a1, float b1, float a2, float b2, float& lower1, float& upper1, float& lower2,
             float& upper2, float& step1, float& step2) {
    scaleAxis(a1, b1, lower1, upper1, step1);
    scaleAxis(a2, b2, lower2, upper2, step2);
    double i = intervalCount(lower1, upper1, step1);
    double j = intervalCount(lower2, upper2, step2);
    if (i != j) {
        if (i >= 2 * j) {
            step1 *= 2;
            i = intervalCount(lower1, upper1, step1);
        }
        if (j >= 2 * i) {
            step2 *= 2;
            j = intervalCount(lower2, upper2, step2);
        }
    }
    // Widen the axis with fewer intervals, alternately at the top and at the
    // bottom. A step too small to move a limit of its size ends the widening.
    bool top = true;
    while (i != j) {
        float& lower = i < j ? lower1 : lower2;
        float& upper = i < j ? upper1 : upper2;
        const float step = i < j ? step1 : step2;
        double& fewer = i < j ? i : j;
        const float before = top ? upper : lower;
        if (top) {
            upper += step;
        } else {
            lower -= step;
        }
        if ((top ? upper : lower) == before) break;
        top = !top;
        fewer = intervalCount(lower, upper, step);
    }
}

namespace {

// The date text of an absolute time, and the time of a date text.
std::string dateOf(double time) {
    std::string date(10, ' ');
    GEODAD(date, time, 2);
    return date;
}
double timeOf(std::string_view text) {
    std::string date = FIXEDTEXT::fit(text, 10);
    double time = 0;
    GEODAD(date, time, 1);
    return time;
}

// Month and day of a date text as "MMDD", compared as text.
std::string monthDay(const std::string& date) {
    return date.substr(3, 2) + date.substr(0, 2);
}

// The date text of a day and month in the year of a date text.
std::string inYear(std::string_view dayMonth, const std::string& date) {
    return std::string(dayMonth) + "." + date.substr(6, 4);
}

// 1 January of the year after the date's.
std::string nextNewYear(const std::string& date) {
    return dateOf(timeOf(inYear("31.12", date)) + 86400.0);
}

}  // namespace

void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span) {
    constexpr double kDay = 86400.0;
    const double t1 = timeOf(date1);
    const double t2 = timeOf(date2);
    const double length = t2 - t1;
    start = dateOf(t1);
    end = dateOf(t2);
    if (length <= 2678400.0) {
        // Up to 31 days: whole days, at least one.
        span = static_cast<float>(length);
        if (start == end) {
            end = dateOf(t2 + kDay);
            span = static_cast<float>(kDay);
        }
        return;
    }
    const bool newYear = end.compare(0, 5, "01.01") == 0;
    if (length <= 16070400.0) {
        // Up to 186 days: months.
        start.replace(0, 2, "01");
        if (end.compare(0, 2, "01") != 0) {
            for (const char* last : {"31", "30", "29", "28"}) {
                const double t = timeOf(last + end.substr(2));
                if (t != 0) {
                    end = dateOf(t + kDay);
                    break;
                }
            }
        }
    } else if (length <= 63244800.0) {
        // Up to 732 days: quarters. A start on a boundary belongs to the
        // quarter before it.
        const std::string s = monthDay(start);
        start = inYear(s <= "0401"   ? "01.01"
                       : s <= "0701" ? "01.04"
                       : s <= "1001" ? "01.07"
                                     : "01.10",
                       start);
        if (!newYear) {
            const std::string e = monthDay(end);
            end = e > "1001"   ? nextNewYear(end)
                  : e > "0701" ? inYear("01.10", end)
                  : e > "0401" ? inYear("01.07", end)
                               : inYear("01.04", end);
        }
    } else if (length <= 158112000.0) {
        // Up to 1830 days: half years.
        start = inYear(monthDay(start) <= "0701" ? "01.01" : "01.07", start);
        if (!newYear) end = monthDay(end) > "0701" ? nextNewYear(end) : inYear("01.07", end);
    } else {
        start = inYear("01.01", start);
        if (!newYear) end = nextNewYear(end);
    }
    span = static_cast<float>(timeOf(end) - timeOf(start));
}

// ===========================================================================
// Timed phase calls, banner and project choice
// (section STARTUP: its definitions follow this comment)
// ===========================================================================

namespace {

std::string fixedF92(double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.2f", seconds);
    std::string s = buf;
    return s.size() > 9 ? std::string(9, '*') : s;
}

// Runs a step through the timing: the routine is called by run(status).
template <typename Run>
void timedCall(std::string_view name, std::string_view tracebackName, bool protocolByOutmess, bool mayBeQuiet,
               int32_t& status, Run run) {
    bool print = true;
    if (mayBeQuiet && UNATTENDED_MODE) {
        const std::string n = FIXEDTEXT::fit(name, 8);
        print = n == FIXEDTEXT::fit("zurizive", 8) || n == FIXEDTEXT::fit("rwalk", 8) ||
                n == FIXEDTEXT::fit("walk", 8);
    }
    std::string step = FIXEDTEXT::fit(name, 8);
    CAPSLK(step);
    const int32_t c0 = MCPU();
    run(status);
    if (status > 0) {
        CATERR(tracebackName);
        return;
    }
    if (!print) return;
    const int32_t c1 = MCPU();
    int32_t h = 0, m = 0, s = 0, c = 0;
    GIBTIM(h, m, s, c);
    const std::string line = GEOCSLINE(step, c1 - c0, h, m, s, c);
    if (protocolByOutmess) {
        ERRORLOGMOD::OUTMESS("");
        ERRORLOGMOD::OUTMESS(line);
    } else {
        CONSOLE::writeLine("");
        CATLIN("");
        CONSOLE::writeFree(FIXEDTEXT::trimRight(line));
        CATLIN(line);
    }
}

}  // namespace

std::string GEOCSLINE(std::string_view stepName, int32_t cpuHundredths, int32_t hour, int32_t minute,
                      int32_t second, int32_t hundredths) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2d:%2d:%2d:%2d", hour % 100, minute % 100, second % 100,
                  hundredths % 100);
    std::string timeText = buf;
    std::replace(timeText.begin(), timeText.end(), ' ', '0');
    std::string model = FIXEDTEXT::fit(INSTALL.projectCode, 8);
    if (model[0] >= 'a' && model[0] <= 'z') model[0] = static_cast<char>(model[0] - 'a' + 'A');
    const std::string line = "    " + model + ": " + FIXEDTEXT::fit(stepName, 8) + std::string(10, ' ') +
                             "Return: " + timeText + std::string(10, ' ') +
                             "Time:" + fixedF92(cpuHundredths / 100.0) + " s";
    return FIXEDTEXT::fit(line, 80);
}

void GEOCSP(PhaseFn routine, std::string_view name, int32_t& status) {
    timedCall(name, "geocsp", false, false, status, [&](int32_t& st) { routine(st); });
}

void GEOCSP2(CallbackPhaseFn routine, std::string_view name, CallbackFn callback, int32_t& status) {
    timedCall(name, "geocsp2", false, false, status, [&](int32_t& st) { routine(callback, st); });
}

void GEOCSB(PhaseFn routine, std::string_view name, int32_t& status) {
    timedCall(name, "geocsb", true, true, status, [&](int32_t& st) { routine(st); });
}

namespace {

// Block letters of the product name, 7 columns by 7 rows each.
constexpr const char* kGlyphs[8][7] = {
    {"#######", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   "},  // T
    {"  ###  ", " #   # ", "#     #", "#######", "#     #", "#     #", "#     #"},  // A
    {"#      ", "#      ", "#      ", "#      ", "#      ", "#      ", "#######"},  // L
    {"#     #", "#     #", "#     #", " #   # ", " #   # ", "  # #  ", "   #   "},  // V
    {"#######", "#      ", "#      ", "#####  ", "#      ", "#      ", "#######"},  // E
    {"###### ", "#     #", "#     #", "###### ", "#   #  ", "#    # ", "#     #"},  // R
    {" ##### ", "#     #", "#     #", "#     #", "#     #", "#     #", " ##### "},  // O
    {"#     #", "##    #", "# #   #", "#  #  #", "#   # #", "#    ##", "#     #"},  // N
};
constexpr char kProduct[] = "TALVERON";

}  // namespace

std::vector<std::string> UVTZTITLINES(std::string_view programName) {
    const bool drawn = INSTALL.umlautConsole;
    const bool englishText = INSTALL.language == 1;
    const size_t inner = drawn ? 77 : 76;
    const char tl = drawn ? '\xC9' : '+', top = drawn ? '\xCD' : '-', tr = drawn ? '\xBB' : '+';
    const char side = drawn ? '\xBA' : '|';
    const char bl = drawn ? '\xC8' : '+', br = drawn ? '\xBC' : '+';
    std::string name = FIXEDTEXT::fit(programName, 8);
    CAPSLK(name);

    auto coloured = [](std::string_view body, bool blankOutside) {
        if (!blankOutside) return FACE::COLORIZE_DEFAULT(body, "default");
        std::string line(1, ' ');
        line.append(FACE::COLORIZE_DEFAULT(body.substr(1), "default"));
        return line;
    };
    // A banner line: a blank, the left side, the middle and the right side.
    auto frameLine = [](char left, std::string_view middle, char right) {
        std::string line(1, ' ');
        line.push_back(left);
        line.append(middle);
        line.push_back(right);
        return line;
    };
    auto emptyRow = [&]() { return frameLine(side, std::string(inner, ' '), side); };
    auto textRow = [&](std::string_view text) {
        std::string centred(79, ' ');
        GEOCENTR(76, text, centred);
        centred.resize(drawn ? 77 : 76);
        return frameLine(side, centred, side);
    };

    std::vector<std::string> lines;
    lines.push_back(coloured(frameLine(tl, std::string(inner, top), tr), true));  // 1
    lines.push_back(coloured(emptyRow(), true));                                  // 2
    lines.push_back(coloured(emptyRow(), true));                                  // 3
    for (int r = 0; r < 7; ++r) {                                                 // 4 to 10
        std::string row = frameLine(side, " ", ' ');
        for (int g = 0; g < 8; ++g) {
            if (g > 0) row += "  ";
            for (const char* p = kGlyphs[g][r]; *p != '\0'; ++p) {
                row.push_back(*p == ' ' ? ' ' : (drawn ? '\xDB' : kProduct[g]));
            }
        }
        row += r == 0 ? " (R)" : "    ";
        if (drawn) row.push_back(' ');
        row.push_back(side);
        lines.push_back(coloured(row, true));
    }
    lines.push_back(coloured(emptyRow(), true));  // 11
    lines.push_back(
        coloured(textRow(englishText ? "Programm system for Computing Geofiltration and Geomigration"
                                     : "Programmsystem zur Berechnung der Geofiltration und Geomigration"),
                 false));  // 12
    lines.push_back(
        coloured(name == "TALVERON" ? emptyRow() : textRow("Subprocessor " + name), false));  // 13

    // 14: the version row.
    const std::string versionText =
        FIXEDTEXT::fit("(Version " + FIXEDTEXT::fit(INSTALL.versionLabel, 10) + ", Release " +
                           FIXEDTEXT::trimRight(INSTALL.releaseText) + ")",
                       79);
    const size_t n = std::min<size_t>(FIXEDTEXT::trimRight(versionText).size(), 77);
    std::string field(79, ' ');
    field[0] = side;
    const size_t c = (79 - n) / 2;  // 1-based column c is index c - 1
    for (size_t k = 0; k < n && c - 1 + k < 79; ++k) field[c - 1 + k] = versionText[k];
    const std::string versionRow =
        frameLine(field[0], std::string_view(field).substr(1, drawn ? 77 : 76), side);
    lines.push_back(englishText ? versionRow : coloured(versionRow, false));

    lines.push_back(coloured(emptyRow(), false));  // 15
    lines.push_back(
        coloured(textRow("The run-time environment includes the GNU C++ standard library"), true));  // 16
    lines.push_back(
        coloured(textRow("and the GNU C library, each under its own free licence;"), false));  // 17
    lines.push_back(
        coloured(textRow("see the licence notices of the installed system packages."), false));  // 18
    lines.push_back(coloured(emptyRow(), false));                                                // 19
    const std::string makerRow = textRow("Talveron groundwater modelling system, developed by its authors");
    lines.push_back(englishText ? makerRow : coloured(makerRow, false));           // 20
    lines.push_back(coloured(emptyRow(), false));                                  // 21
    lines.push_back(coloured(frameLine(bl, std::string(inner, top), br), false));  // 22
    return lines;
}

void UVTZTIT(std::string_view programName) {
    std::string name = FIXEDTEXT::fit(programName, 8);
    CAPSLK(name);
    ERRORLOGMOD::state().programName = name;
    GEOREG();
    for (const auto& line : UVTZTITLINES(programName)) CONSOLE::writeRaw(CONSOLE::cp850ToUtf8(line) + "\n");
    WARTE(0.3f);
}

namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void TLVPROJC(int32_t& status) {
    status = 0;
    std::string cwd;
    GIBCWD(cwd);
    std::string code8 = FIXEDTEXT::fit(INSTALL.projectCode, 8);
    std::string folder = FIXEDTEXT::fit(cwd, 256);
    UNCAPSLK(code8);
    UNCAPSLK(folder);
    if (folder.find(code8) != std::string::npos) return;

    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    const std::string question = english() ? "Do you want to choose the project " + code
                                           : "Wollen Sie das Projekt " + code + " bearbeiten";
    if (AFFIRMW(question, true)) return;

    const char sep = INSTALL.pathSeparator;
    std::string base = FIXEDTEXT::trimRight(cwd);
    if (!base.empty() && base.back() == sep && base.size() > 1) base.pop_back();
    std::vector<std::string> names(512, std::string(8, ' '));
    int32_t count = 512;
    GETDIRNM(base + sep + "*.*", names, count);
    names.resize(static_cast<size_t>(std::max(count, 0)));
    if (!names.empty() && FIXEDTEXT::trimRight(names[0]) == "<-") names.erase(names.begin());
    std::erase_if(names, [](const std::string& n) {
        return n.find('.') != std::string::npos || FIXEDTEXT::trimRight(n).empty();
    });

    const std::string title = english() ? "Select project" : "W\xE4hlen Sie das zu bearbeitende Projekt aus";
    std::string chosen;
    while (true) {
        const int32_t k = DIASEL(title, names, static_cast<int32_t>(names.size()));
        if (k < 1) return;
        const std::string name = FIXEDTEXT::trimRight(names[static_cast<size_t>(k - 1)]);
        if (fileExists(base + sep + name + sep + "filname")) {
            chosen = name;
            break;
        }
        if (CONSOLE::atEnd()) return;
    }
    INSTALL.projectCode = chosen;
    GEOCOPY(base + sep + chosen + sep + "filname", base + sep + "filname", status);
    if (status > 0) CATERR("tlvprojc");
}
