/*
 * Holds shared services for the rest of the engine: numbered file units, file deletion and
 * renaming, logical file names, text packed into integer words, number texts, timers and console
 * questions. Files opened under a unit stay in one table, from which other code such as the line
 * graphics writer takes its stream by number; LUNTMP proposes a free number and UNITS::open
 * connects it. FILENAME finds its table through the cached current folder and PATHNAME. Error
 * paths pack a name into 16 words, pass it to CATMESS and add their own name with CATERR. Unit
 * table, folder cache, timers and unattended flag are plain globals without locks, so calls from
 * several threads need outside ordering.
 */
#include "utilit90.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "caterror.h"
#include "console.h"
#include "geoutil.h"
#include "mcpu.h"
#include "routine.h"

// ---------------------------------------------------------------------------
// File units
namespace UNITS {
namespace {
// A unit counts as connected exactly while file is not null; name is the path it was opened with,
// which close needs to remove the file and LUNTMP to list it.
struct Unit {
    std::FILE* file = nullptr;
    std::string name;
};
std::array<Unit, kLastUnit + 1> g_units;  // index 0 unused
// name() returns a reference, so the answer for an unconnected unit must be an object that
// outlives the call.
const std::string kEmpty;
int32_t g_nextUnit = 1;  // where the next LUNTMP search starts

bool valid(int32_t unit) { return unit >= kFirstUnit && unit <= kLastUnit; }
}  // namespace

bool connected(int32_t unit) { return valid(unit) && g_units[unit].file != nullptr; }

// The stream still belongs to the table: it ends through close(), since a direct fclose would
// leave a dangling pointer that still counts as connected.
std::FILE* handle(int32_t unit) { return valid(unit) ? g_units[unit].file : nullptr; }

// The reference points into the table, so its text changes once the unit is closed; copy it if it
// is needed longer.
const std::string& name(int32_t unit) { return connected(unit) ? g_units[unit].name : kEmpty; }

// Refuses a unit outside the range or already connected, so an open stream is never overwritten
// and lost. The entry changes only after fopen has succeeded.
bool open(int32_t unit, const std::string& path, const char* mode) {
    if (!valid(unit) || g_units[unit].file != nullptr) return false;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f == nullptr) return false;
    g_units[unit].file = f;
    g_units[unit].name = path;
    return true;
}

bool close(int32_t unit, bool remove) {
    if (!connected(unit)) return false;
    // fclose writes out what is still buffered, so a full disk may show only here. The unit is
    // freed even then, because the stream may not be used after fclose whatever it returns.
    const bool closed = std::fclose(g_units[unit].file) == 0;
    g_units[unit].file = nullptr;
    bool removed = true;
    // The stored path is needed for the removal, hence the name is cleared only afterwards. A
    // failed removal gives false, though the unit is free again.
    if (remove) removed = std::remove(g_units[unit].name.c_str()) == 0;
    g_units[unit].name.clear();
    return closed && removed;
}

// Back to the start state: open streams are closed and the search for units begins at 1 again, so
// the numbers LUNTMP gives are repeatable.
void reset() {
    for (int32_t u = kFirstUnit; u <= kLastUnit; ++u) {
        if (g_units[u].file != nullptr) close(u);
    }
    g_nextUnit = 1;
}

int32_t& nextUnit() { return g_nextUnit; }
}  // namespace UNITS

namespace {

// Searches the units from..50 (5 and 6 skipped) for one not connected.
int32_t findFreeUnit(int32_t from) {
    for (int32_t u = from; u <= UNITS::kLastUnit; ++u) {
        if (u == 5 || u == 6) continue;
        if (!UNITS::connected(u)) return u;
    }
    // 0 is no valid unit and thus serves as "none free".
    return 0;
}

std::string trimRight(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text.substr(0, n));
}

// The first 64 characters of a text, packed as a message value of 16 words.
void packName64(std::string_view text, std::span<int32_t, 16> words) { MOVCTI(text, words, 64); }

}  // namespace

namespace UNITS {
int32_t& nextUnit();
}

// Gives unit numbers in turn rather than the lowest free one. With next at 4 and nothing
// connected, the calls give 4, 7, 8 and so on, as 5 and 6 are skipped. The number is not reserved:
// the caller has to open it, or a later round may give it out again.
int32_t LUNTMP() {
    int32_t& next = UNITS::nextUnit();
    int32_t unit = findFreeUnit(next);
    // The first search covers only the units from next upward; the second starts at 1 and so also
    // finds those freed below it.
    if (unit == 0) unit = findFreeUnit(1);
    if (unit != 0) {
        // After the last unit the turn wraps to 1, so next stays a valid start for the search.
        next = unit + 1 > UNITS::kLastUnit ? 1 : unit + 1;
        return unit;
    }
    next = 1;
    CONSOLE::writeFree("Error: Too many logical units are opened:");
    for (int32_t u = UNITS::kFirstUnit; u <= UNITS::kLastUnit; ++u) {
        if (u == 5 || u == 6 || !UNITS::connected(u)) continue;
        char num[16];
        std::snprintf(num, sizeof num, "%5d", u);
        CONSOLE::writeFree(std::string(num) + ": " + trimRight(UNITS::name(u)));
    }
    GEOPAUSE("");
    // No value is returned after this point, so the function relies on stopProgram not coming
    // back.
    CONSOLE::stopProgram(1);
}

// Deletes a file whose name may carry trailing blanks. A file that does not exist is a success
// with status 0; otherwise status is the system's error number, or 1 if there is none.
void FILEDELETE(std::string_view file, int32_t& status) {
    status = 0;
    const std::string path = trimRight(file);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        status = ec.value() != 0 ? ec.value() : 1;
        ERRORLOGMOD::OUTMESS(ec.message());
        CATERR("filedelet");
        return;
    }
    if (!exists) return;
    if (std::remove(path.c_str()) != 0) {
        // errno is saved before the message calls, since library calls made there may overwrite
        // it.
        status = errno != 0 ? errno : 1;
        ERRORLOGMOD::OUTMESS(std::strerror(status));
        CATERR("filedelet");
    }
}

// Renames in three steps: delete the target, check the source, rename. The target is deleted
// first, so it is already gone when a later step fails. A missing source is not an error: nothing
// is renamed and status is 0.
void FILRENAM(std::string_view oldPath, std::string_view newPath, int32_t& status) {
    std::array<int32_t, 16> words{};
    const std::string from = trimRight(oldPath);
    const std::string to = trimRight(newPath);
    FILEDELETE(to, status);
    if (status != 0) {
        packName64(to, words);
        CATMESS("TALVERON", 30, words, 16, status);
        CATERR("filrenam");
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(from, ec);
    if (ec) {
        packName64(from, words);
        CATMESS("TALVERON", 20, words, 16, status);
        CATERR("filrenam");
        return;
    }
    if (exists && std::rename(from.c_str(), to.c_str()) != 0) {
        packName64(to, words);
        CATMESS("TALVERON", 30, words, 16, status);
        CATERR("filrenam");
        return;
    }
    status = 0;
}

// ---------------------------------------------------------------------------
// Logical file names
namespace {
std::string g_cwd;  // cached current folder, lower case; empty until needed

std::string lower(std::string text) {
    UNCAPSLK(text);
    return text;
}

void packPath64(const std::string& path, std::span<int32_t, 16> words) {
    // The last 64 characters of a long path, else the path itself.
    packName64(path.size() > 64 ? std::string_view(path).substr(path.size() - 64) : std::string_view(path),
               words);
}
}  // namespace

// The folder is asked from the system once and then served from the cache, so a later change of
// folder shows only after resetCurrentFolder. If the system call fails, the cache stays empty, the
// caller gets an empty text and the next call tries again.
void GIBCWD(std::string& folder) {
    if (g_cwd.empty()) {
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        if (!ec) g_cwd = lower(cwd.string());
    }
    folder = g_cwd;
}

void resetCurrentFolder() { g_cwd.clear(); }

// Places a file name in the installation folder if the current folder lies below it, else in the
// current folder. Only the second case tests that the file exists; there an empty path means "not
// found".
void PATHNAME(std::string_view file, std::string& path) {
    std::string cwd;
    GIBCWD(cwd);
    path.clear();
    const std::string mark = std::string(1, INSTALL.pathSeparator) + "talveron";
    const size_t c = cwd.find(mark);
    const std::string name = trimRight(file);
    if (c != std::string::npos) {
        // The folder is cut right behind the mark: with "/" as separator, "/data/talveron/run" and
        // the name "filname" give "/data/talveron/filname".
        path = cwd.substr(0, c + mark.size()) + INSTALL.pathSeparator + name;
        return;
    }
    std::error_code ec;
    const std::string candidate = cwd + INSTALL.pathSeparator + name;
    if (std::filesystem::is_regular_file(candidate, ec)) path = candidate;
}

// Looks a logical name up in the table file "filname", of which each line is a key from column 1,
// blanks, and a value. The first line with the key wins. Lines are read in lower case, so the
// value comes back in lower case too. sp and blk are always 0. On an error value stays empty.
void FILENAME(std::string_view name, std::string& value, int32_t& sp, int32_t& blk, int32_t& status) {
    value.clear();
    sp = 0;
    blk = 0;
    status = 0;
    const std::string key = lower(trimRight(name));
    std::string cwd;
    GIBCWD(cwd);
    std::string table = cwd + INSTALL.pathSeparator + "filname";
    std::error_code ec;
    // A table in the current folder takes precedence over the one PATHNAME finds; if neither
    // exists, table comes back empty, which the test below reports.
    if (!std::filesystem::is_regular_file(table, ec)) PATHNAME("filname", table);
    std::array<int32_t, 16> words{};
    if (table.empty()) {
        CATMESS("FILNAM", 1, words, 0, status);
        CATERR("filename");
        return;
    }
    std::ifstream in(table, std::ios::binary);
    if (!in) {
        packPath64(table, words);
        CATMESS("FILNAM", 10, words, 16, status);
        CATERR("filename");
        return;
    }
    std::string line;
    while (true) {
        // The end of the file is turned into an empty line, so it ends the loop through the same
        // branch as a blank line. Entries behind a blank line are therefore not reached.
        if (!std::getline(in, line)) line.clear();
        // getline leaves the carriage return of a line ended by CR LF; it would otherwise become
        // part of the value and keep a blank line from being seen as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 512) line.resize(512);
        line = lower(line);
        if (trimRight(line).empty()) {
            // This one key may be absent: the caller gets an empty value with status 0 instead of
            // a message.
            if (key == "arcegmo") return;
            packPath64(table, words);
            CATMESS("FILNAM", 10, words, 16, status);
            CATERR("filename");
            return;
        }
        const size_t d = line.find(' ');
        // A line that starts with a blank has no key, and one without a blank has no value. Such a
        // line ends the search with an error even if the key looked for stands further down.
        if (d == 0 || d == std::string::npos) {
            packName64(line, words);
            CATMESS("FILNAM", 20, words, 16, status);
            CATERR("filename");
            return;
        }
        if (line.compare(0, d, key) == 0 && d == key.size()) break;
    }
    const std::string text = trimRight(line);
    // With only blanks behind the key, the trimmed text holds no blank at all; find then gives
    // npos, and so does this search, which leads to the error below.
    const size_t start = text.find_first_not_of(' ', text.find(' '));
    if (start == std::string::npos) {
        packName64(line, words);
        CATMESS("FILNAM", 20, words, 16, status);
        CATERR("filename");
        return;
    }
    const size_t end = text.find(' ', start);
    // The value ends at the next blank; what follows on the line is ignored.
    value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Cuts the suffix from the end of the value, or together with one character after it, such as
    // a closing separator. For "geoout", both "/data/run/result" and "/data/run/result/" become
    // "/data/run/", and the separator is dropped at the end, leaving "/data/run".
    auto cutSuffix = [&value](std::string_view suffix) {
        const size_t t = value.size();
        if (t >= suffix.size() && value.compare(t - suffix.size(), suffix.size(), suffix) == 0) {
            value.resize(t - suffix.size());
        } else if (t >= suffix.size() + 1 &&
                   value.compare(t - suffix.size() - 1, suffix.size(), suffix) == 0) {
            value.resize(t - suffix.size() - 1);
        }
    };
    if (key == "geoout") cutSuffix("result");
    if (key == "geosav") cutSuffix("save");
    if (!value.empty() && (value.back() == '/' || value.back() == '\\')) value.pop_back();
}

// ---------------------------------------------------------------------------
// Text packing
void MOVCTI(std::string_view text, std::span<int32_t> values, int32_t n) {
    // Packs n characters four to a word, the first in the highest byte. "AB" with n = 4 is filled
    // with blanks and gives 0x41422020. Words beyond the size of values are dropped, and words
    // beyond the n characters stay as they were.
    if (n <= 0) return;
    auto charAt = [&](int32_t i) -> uint32_t {
        if (i < static_cast<int32_t>(text.size())) return static_cast<unsigned char>(text[i]);
        // Beyond the text: blanks for the first 255 characters, as the text
        // is taken from a blank-padded work copy.
        return n <= 255 ? ' ' : 0;
    };
    const int32_t groups = (n + 3) / 4;
    for (int32_t g = 0; g < groups && g < static_cast<int32_t>(values.size()); ++g) {
        uint32_t c[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t i = g * 4 + k;
            // Places of the last word beyond n stay 0 rather than blank: "AB" with n = 2 gives
            // 0x41420000.
            if (i < n) c[k] = charAt(i);
        }
        // The first character gives only its lower 7 bits to the number; its top bit is kept as
        // the sign. A word starting with 0xC4 is thus stored as the negative of the one starting
        // with 0x44. MOVITC undoes exactly this, so both must change together.
        const int32_t low = static_cast<int32_t>(((c[0] & 0x7F) << 24) | (c[1] << 16) | (c[2] << 8) | c[3]);
        values[g] = c[0] >= 128 ? -low : low;
    }
}

// Reverses MOVCTI. The text grows to n characters if it is shorter, and characters beyond n are
// kept.
void MOVITC(std::span<const int32_t> values, std::string& text, int32_t n) {
    if (n <= 0) return;
    if (static_cast<int32_t>(text.size()) < n) text.resize(n, ' ');
    std::fill(text.begin(), text.begin() + n, ' ');
    const int32_t groups = (n + 3) / 4;
    for (int32_t g = 0; g < groups && g < static_cast<int32_t>(values.size()); ++g) {
        const int32_t v = values[g];
        // A zero word leaves its four places blank instead of writing zero bytes into the text.
        if (v == 0) continue;
        // Negated in 64 bits, because the smallest 32-bit value has no positive counterpart and
        // negating it in 32 bits would overflow.
        uint32_t m = v > 0 ? static_cast<uint32_t>(v) : static_cast<uint32_t>(-static_cast<int64_t>(v));
        unsigned char c[4] = {static_cast<unsigned char>((m >> 24) & 0xFF), static_cast<unsigned char>((m >> 16) & 0xFF),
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

// Writes one value with the edit descriptor of the kind into a field of
// width w; false when the descriptor itself is invalid. A value too wide for
// the field gives w asterisks.
bool formatField(int32_t word, int32_t kind, int32_t w, int32_t d, std::string& field) {
    if (w < 1 || d < 0) return false;
    std::string s;
    char buf[128];
    if (kind == 1) {
        std::snprintf(buf, sizeof buf, "%d", word);
        s = buf;
    } else if (kind == 2) {
        if (d > 9) return false;
        const double x = wordReal(word);
        if (std::isnan(x)) {
            s = "NaN";
        } else if (std::isinf(x)) {
            s = x < 0 ? "-Infinity" : "Infinity";
        } else {
            std::snprintf(buf, sizeof buf, "%.*E", d, x);
            s = buf;
        }
    } else {
        // A float has at most 39 digits before the point; with sign, point and 20 decimals that
        // makes 61 characters, which buf holds.
        if (d > 20) return false;
        const double x = wordReal(word);
        if (std::isnan(x)) {
            s = "NaN";
        } else if (std::isinf(x)) {
            s = x < 0 ? "-Infinity" : "Infinity";
        } else {
            std::snprintf(buf, sizeof buf, "%.*f", d, x);
            s = buf;
            // The leading zero of a value below 1 is optional and is left
            // out when the field is too narrow for it.
            if (static_cast<int32_t>(s.size()) > w) {
                // For w = 4 and d = 2, -0.25 is first "-0.25", one too long, and becomes "-.25".
                // With w = 3 it is still too long and ends as "***" below.
                if (s.rfind("0.", 0) == 0) {
                    s.erase(0, 1);
                } else if (s.rfind("-0.", 0) == 0) {
                    s.erase(1, 1);
                }
            }
        }
    }
    if (static_cast<int32_t>(s.size()) > w) {
        field.assign(w, '*');
    } else {
        field.assign(w - s.size(), ' ');
        field += s;
    }
    return true;
}

// The result always has 20 characters, with the field at the left and blanks behind it. An unknown
// kind gives blanks and counts as ok; a width below 1 or decimals out of range give 20 asterisks
// and ok = false.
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

// Kind 1 writes the word as an integer, 2 in exponent form, 3 with fixed decimals; for 2 and 3 the
// word must hold float bits, as from realWord. The bits of 1.5 with kind 3, width 6 and 2 decimals
// give "  1.50" and 14 blanks.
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
    // A blank in the second place means that the number leaves room for one more decimal. With
    // width 6 and 2 decimals, 1.5 is first "  1.50" and then " 1.500", while 12.5 stays " 12.50".
    if (ok && kind == 3 && result[1] == ' ') result = encodeField(word, kind, width, decimals + 1, ok);
    return result;
}

// Changes only the ASCII letters, whatever the locale; bytes of umlauts pass unchanged. UNCAPSLK
// does the same, which matters for keys and paths compared after lower().
void CAPSLK(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

void UNCAPSLK(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

// Copies bytes as they are, at most as many as n and both sides allow. Nothing is padded: bytes
// beyond the copied ones keep their content.
void MOVCTL(std::string_view text, std::span<unsigned char> bytes, int32_t n) {
    if (n <= 0) return;
    const size_t count = std::min({static_cast<size_t>(n), text.size(), bytes.size()});
    std::memcpy(bytes.data(), text.data(), count);
}

void MOVLTC(std::span<const unsigned char> bytes, std::string& text, int32_t n) {
    if (n <= 0) return;
    // The text is not enlarged, unlike in MOVITC, so the caller has to give it its length first;
    // an empty text receives nothing.
    const size_t count = std::min({static_cast<size_t>(n), text.size(), bytes.size()});
    std::memcpy(text.data(), bytes.data(), count);
}

// A length of 0 stands for an empty file as well as for one whose size cannot be read.
int64_t GETFILLN(std::string_view file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(trimRight(file), ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

// ---------------------------------------------------------------------------
// Clock
namespace {
// One timer: calls, cpu and wall are sums over the finished measurements, the start values belong
// to the measurement under way.
struct TimerRow {
    std::string name;  // 10 characters
    int32_t calls = 0;
    double cpu = 0.0;
    double wall = 0.0;
    double startCpu = 0.0;
    double startWall = 0.0;
};
std::vector<TimerRow> g_timers;

// MCPU counts in hundredths of a second.
double cpuSeconds() { return MCPU() / 100.0; }

// Seconds since local midnight, not a running clock: the value falls back to 0 at midnight, which
// GEOTIME has to make good.
double wallSeconds() {
    int32_t h = 0, m = 0, s = 0, c = 0;
    GIBTIM(h, m, s, c);
    return h * 3600.0 + m * 60.0 + s + c / 100.0;
}

// Names are cut or padded to 10 characters, so two names that agree in their first 10 share one
// timer row.
std::string timerName(std::string_view name) {
    std::string n(name.substr(0, std::min<size_t>(name.size(), 10)));
    n.resize(10, ' ');
    return n;
}
}  // namespace

void resetGeotime() { g_timers.clear(); }

// Code 1 starts the named timer, code 2 stops it and adds the time to its row, code 3 prints the
// table of all rows to the console and through CATLIN; other codes do nothing. Starts do not nest:
// a second start of the same name replaces the first start time.
void GEOTIME(int32_t code, std::string_view name) {
    if (code == 3) {
        auto both = [](const std::string& line) {
            CONSOLE::writeLine(" " + line);
            CATLIN(line);
        };
        both("");
        both(" Veldra Rechenzeiten");
        both(" Subroutine       Calls  CPU in s  Time in s");
        for (const auto& row : g_timers) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "%12d", row.calls);
            std::string calls = buf;
            // The printf width is only a minimum, so longer texts are replaced to keep the columns
            // in line. In the CPU column 9999999.99 just fills the 10 places, and 10000000.00
            // gives asterisks.
            if (calls.size() > 12) calls.assign(12, '*');
            std::snprintf(buf, sizeof buf, "%10.2f", row.cpu);
            std::string cpu = buf;
            if (cpu.size() > 10) cpu.assign(10, '*');
            std::snprintf(buf, sizeof buf, "%11.2f", row.wall);
            std::string wall = buf;
            if (wall.size() > 11) wall.assign(11, '*');
            both(" " + row.name + calls + cpu + wall);
        }
        return;
    }
    if (code != 1 && code != 2) return;
    const std::string key = timerName(name);
    TimerRow* row = nullptr;
    for (auto& r : g_timers) {
        if (r.name == key) {
            row = &r;
            break;
        }
    }
    if (code == 1) {
        if (row == nullptr) {
            g_timers.push_back(TimerRow{key});
            // The pointer is taken after push_back, which may move all rows. It is not kept beyond
            // this call.
            row = &g_timers.back();
        }
        row->startCpu = cpuSeconds();
        row->startWall = wallSeconds();
        return;
    }
    if (row == nullptr) {
        GEOPAUSE("Error in GEOTIME: " + std::string(name));
        // Stopping a timer that was never started ends the program; row is null here, so the lines
        // below rely on stopProgram not returning.
        CONSOLE::stopProgram(1);
    }
    row->cpu += cpuSeconds() - row->startCpu;
    double dt = wallSeconds() - row->startWall;
    // Rounding can leave a tiny negative difference; without this line it would be taken for a
    // passed midnight and add a whole day.
    if (std::fabs(dt) < 1e-10) dt = 0.0;
    // A negative difference means that midnight lay in between: from 86390 to 20 is -86370, and
    // one day more gives the true 30 seconds. Whole days beyond that cannot be seen.
    for (int k = 0; k < 3 && dt < 0.0; ++k) dt += 86400.0;
    row->calls += 1;
    row->wall += dt;
}

void GIBTIM(int32_t& hour, int32_t& minute, int32_t& second, int32_t& hundredths) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The fraction comes from the same instant as the seconds, so the two cannot disagree; 987
    // milliseconds give 98 hundredths.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    hundredths = static_cast<int32_t>(ms / 10);
}

void GIBDAT(int32_t& year, int32_t& month, int32_t& day) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

// ---------------------------------------------------------------------------
// Console questions
bool UNATTENDED_MODE = false;

// Asks a yes/no question, or answers it with the default at once in unattended mode. Only the
// first character of the reply counts, and J and Y both mean yes in either language.
bool AFFIRM(std::string_view question, bool defaultAnswer) {
    if (UNATTENDED_MODE) {
        // The Esc key (27) ends unattended mode, and this very question is then asked. A key is
        // read only if one is waiting, so that an unattended run does not stop here.
        if (CONSOLE::keyWaiting() && CONSOLE::readKey() == 27) UNATTENDED_MODE = false;
        if (UNATTENDED_MODE) return defaultAnswer;
    }
    std::string q = question.size() > 80 ? std::string(question.substr(0, 80)) : std::string(question);
    const std::string answer = trimRight(q);
    // The prompt line holds 80 characters; the answer hint follows the question.
    const bool english = INSTALL.language == 1;
    const char* suffix = defaultAnswer ? (english ? " (Y/n) ?" : " (J/n) ?") : (english ? " (y/N) ?" : " (j/N) ?");
    std::string prompt = answer;
    if (!INSTALL.umlautConsole) {
        std::string converted(80, ' ');
        GEOASTOAT(answer, converted);
        prompt = trimRight(converted);
    }
    prompt += suffix;
    if (prompt.size() > 80) prompt.resize(80);
    CONSOLE::write(" " + trimRight(prompt));
    std::string line;
    while (true) {
        // When no input can be read, the default is the answer; otherwise the loop would never end
        // on a closed input.
        if (!CONSOLE::readLine(line)) {
            CONSOLE::writeLine("");
            return defaultAnswer;
        }
        const char c = line.empty() ? ' ' : line[0];
        // An empty line or a leading blank takes the default; any other character outside the yes
        // and no letters reads on without showing the prompt again.
        if (c == ' ') return defaultAnswer;
        if (c == 'J' || c == 'Y' || c == 'j' || c == 'y') return true;
        if (c == 'N' || c == 'n') return false;
    }
}

// The variant for questions of up to 160 characters. It does not look at UNATTENDED_MODE and so
// waits for input even in an unattended run; replies are judged as in AFFIRM.
bool AFFIRMW(std::string_view question, bool defaultAnswer) {
    std::string q = trimRight(question.substr(0, std::min<size_t>(question.size(), 160)));
    if (!INSTALL.umlautConsole) {
        std::string converted;
        GEOASTOAT(q, converted);
        q = trimRight(converted);
    }
    const bool english = INSTALL.language == 1;
    const char* suffix = defaultAnswer ? (english ? " (Y/n) ?  " : " (J/n) ?  ") : (english ? " (y/N) ?  " : " (j/N) ?  ");
    std::string prompt = q + suffix;
    if (prompt.size() > 160) prompt.resize(160);
    CONSOLE::write(" " + prompt);
    std::string line;
    while (true) {
        if (!CONSOLE::readLine(line)) {
            CONSOLE::writeLine("");
            return defaultAnswer;
        }
        const char c = line.empty() ? ' ' : line[0];
        if (c == ' ') return defaultAnswer;
        if (c == 'J' || c == 'Y' || c == 'j' || c == 'y') return true;
        if (c == 'N' || c == 'n') return false;
    }
}
