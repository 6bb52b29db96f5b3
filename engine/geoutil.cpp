#include "geoutil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "caterror.h"
#include "console.h"
#include "foul/face.h"
#include "mcpu.h"
#include "routine.h"
#include "utilit90.h"

MagnifierMode MAGNIFIER_MODE = MagnifierMode::Narrow;

namespace {

std::string trimRight(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text.substr(0, n));
}

std::string fit(std::string_view text, size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}

bool english() { return INSTALL.language == 1; }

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
    const std::string t = trimRight(text);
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
    const std::string t = trimRight(text);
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

void resetGeowork() { g_progress = ProgressState{}; }

void GEOWORK(std::string_view caption, float percent) {
    auto& p = g_progress;
    bool start = percent == 0.0f;
    if (trimRight(caption) != trimRight(p.lastCaption)) {
        if (!p.lineFinished) {
            CONSOLE::writeLine(" ");
            p.lineFinished = true;
        }
        p.nextThreshold = 0;
        percent = 0.0f;
        start = true;
    }
    int32_t k = static_cast<int32_t>(percent) + 1;
    if (k > 100) k = 100;
    if (start) {
        p.lineFinished = false;
        std::string header = fit(trimRight(caption) + ":", 28);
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
    p.lastCaption = fit(caption, 32);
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
            if (!trimRight(selected[k]).empty()) {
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
        const std::string pattern = fit(line, 12);
        if (trimRight(pattern).empty()) {
            finish();
            return;
        }
        const size_t star = pattern.find('*');
        int32_t refusals = 0;
        for (int32_t k = 0; k < n; ++k) {
            std::string copy = fit(names[k], 12);
            for (size_t c = 0; c < 12; ++c) {
                if (pattern[c] == '?') copy[c] = '?';
            }
            if (star != std::string::npos) copy = fit(copy.substr(0, star) + "*", 12);
            if (trimRight(copy) != trimRight(pattern)) continue;
            if (fit(selected[k], 12) == fit(names[k], 12)) continue;
            const std::string name = fit(names[k], 12);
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
    text = fit(text.substr(first), length);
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
        text = fit(text.substr(c, lastNb - c + 1), length);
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
    if (!ok) {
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
    cleaned = fit(line, width);
}

bool GEOEQUAL(std::string_view first, std::string_view second) {
    std::string a = trimRight(first.substr(0, std::min<size_t>(first.size(), 128)));
    std::string b = trimRight(second.substr(0, std::min<size_t>(second.size(), 128)));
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
    const std::string src = trimRight(source);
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
    const std::string src = trimRight(source);
    size_t out = 0;
    int32_t expansions = 0;
    auto put = [&](size_t pos, char ch) {
        if (pos < width) target[pos] = ch;
    };
    for (size_t i = 0; i < src.size(); ++i) {
        const auto c = static_cast<unsigned char>(src[i]);
        // The texts of this program are held in the Windows code page; the
        // letters of the console code page are transcribed as well.
        const Letter* letter = nullptr;
        for (const auto& l : kLetters) {
            if (l.console == c || l.windows == c) {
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
        } else if (c == ':' && expansions == 2 && i >= 2 && src[i - 1] == ' ' && src[i - 2] == ' ' && out >= 2) {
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
    const std::string t = trimRight(text);
    const int32_t n = static_cast<int32_t>(t.size());
    const int32_t k = (width - n) / 2;
    std::string out;
    if (k >= 1) out.assign(k, ' ');
    out += t;
    result = fit(out, length);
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

// ===========================================================================
// Grid keys and cell names
// (section GRIDKEYS: its definitions follow this comment)
// ===========================================================================

// ===========================================================================
// Layer overlap check and numeric routines
// (section NUMERIC: its definitions follow this comment)
// ===========================================================================

// ===========================================================================
// Polygon geometry and clipping
// (section POLYGON: its definitions follow this comment)
// ===========================================================================

// ===========================================================================
// Axis scaling
// (section AXIS: its definitions follow this comment)
// ===========================================================================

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
        const std::string n = fit(name, 8);
        print = n == fit("zurizive", 8) || n == fit("rwalk", 8) || n == fit("walk", 8);
    }
    std::string step = fit(name, 8);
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
        CONSOLE::writeFree(trimRight(line));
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
    std::string model = fit(INSTALL.projectCode, 8);
    if (model[0] >= 'a' && model[0] <= 'z') model[0] = static_cast<char>(model[0] - 'a' + 'A');
    const std::string line = "    " + model + ": " + fit(stepName, 8) + std::string(10, ' ') +
                             "Return: " + timeText + std::string(10, ' ') +
                             "Time:" + fixedF92(cpuHundredths / 100.0) + " s";
    return fit(line, 80);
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
    std::string name = fit(programName, 8);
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
    lines.push_back(coloured(emptyRow(), true));                                               // 2
    lines.push_back(coloured(emptyRow(), true));                                               // 3
    for (int r = 0; r < 7; ++r) {                                                              // 4 to 10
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
        fit("(Version " + fit(INSTALL.versionLabel, 10) + ", Release " + trimRight(INSTALL.releaseText) + ")",
            79);
    const size_t n = std::min<size_t>(trimRight(versionText).size(), 77);
    std::string field(79, ' ');
    field[0] = side;
    const size_t c = (79 - n) / 2;  // 1-based column c is index c - 1
    for (size_t k = 0; k < n && c - 1 + k < 79; ++k) field[c - 1 + k] = versionText[k];
    const std::string versionRow = frameLine(field[0], std::string_view(field).substr(1, drawn ? 77 : 76), side);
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
    lines.push_back(englishText ? makerRow : coloured(makerRow, false));                        // 20
    lines.push_back(coloured(emptyRow(), false));                                               // 21
    lines.push_back(coloured(frameLine(bl, std::string(inner, top), br), false));  // 22
    return lines;
}

void UVTZTIT(std::string_view programName) {
    std::string name = fit(programName, 8);
    CAPSLK(name);
    ERRORLOGMOD::state().programName = name;
    GEOREG();
    for (const auto& line : UVTZTITLINES(programName)) CONSOLE::writeRaw(CONSOLE::cp850ToUtf8(line) + "\n");
    WARTE(0.3f);
}

namespace {

// Copies the file byte for byte; the target is written under a temporary
// name and renamed over the old one when complete.
void copyTable(const std::string& source, const std::string& target, int32_t& status) {
    status = 0;
    std::array<int32_t, 16> words{};
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr) {
        MOVCTI(source, words, 64);
        CATMESS("TALVERON", 20, words, 16, status);
        if (status > 0) CATERR("geocopy");
        return;
    }
    const std::string temporary = target + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        MOVCTI(target, words, 64);
        CATMESS("TALVERON", 30, words, 16, status);
        if (status > 0) CATERR("geocopy");
        return;
    }
    char block[2048];
    bool readFailed = false, writeFailed = false;
    while (true) {
        const size_t got = std::fread(block, 1, sizeof block, in);
        if (got > 0 && std::fwrite(block, 1, got, out) != got) {
            writeFailed = true;
            break;
        }
        if (got < sizeof block) {
            readFailed = std::ferror(in) != 0;
            break;
        }
    }
    std::fclose(in);
    writeFailed = (std::fclose(out) != 0) || writeFailed;
    if (!readFailed && !writeFailed && std::rename(temporary.c_str(), target.c_str()) != 0)
        writeFailed = true;
    if (readFailed || writeFailed) {
        std::remove(temporary.c_str());
        MOVCTI(readFailed ? source : target, words, 64);
        CATMESS("TALVERON", readFailed ? 20 : 30, words, 16, status);
        if (status > 0) CATERR("geocopy");
    }
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void TLVPROJC(int32_t& status) {
    status = 0;
    std::string cwd;
    GIBCWD(cwd);
    std::string code8 = fit(INSTALL.projectCode, 8);
    std::string folder = fit(cwd, 256);
    UNCAPSLK(code8);
    UNCAPSLK(folder);
    if (folder.find(code8) != std::string::npos) return;

    const std::string code = trimRight(INSTALL.projectCode);
    const std::string question = english() ? "Do you want to choose the project " + code
                                           : "Wollen Sie das Projekt " + code + " bearbeiten";
    if (AFFIRMW(question, true)) return;

    const char sep = INSTALL.pathSeparator;
    std::string base = trimRight(cwd);
    if (!base.empty() && base.back() == sep && base.size() > 1) base.pop_back();
    std::vector<std::string> names(512, std::string(8, ' '));
    int32_t count = 512;
    GETDIRNM(base + sep + "*.*", names, count);
    names.resize(static_cast<size_t>(std::max(count, 0)));
    if (!names.empty() && trimRight(names[0]) == "<-") names.erase(names.begin());
    std::erase_if(
        names, [](const std::string& n) { return n.find('.') != std::string::npos || trimRight(n).empty(); });

    const std::string title = english() ? "Select project" : "W\xE4hlen Sie das zu bearbeitende Projekt aus";
    std::string chosen;
    while (true) {
        const int32_t k = DIASEL(title, names, static_cast<int32_t>(names.size()));
        if (k < 1) return;
        const std::string name = trimRight(names[static_cast<size_t>(k - 1)]);
        if (fileExists(base + sep + name + sep + "filname")) {
            chosen = name;
            break;
        }
        if (CONSOLE::atEnd()) return;
    }
    INSTALL.projectCode = chosen;
    copyTable(base + sep + chosen + sep + "filname", base + sep + "filname", status);
    if (status > 0) CATERR("tlvprojc");
}
