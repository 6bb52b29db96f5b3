// File units: free unit numbers, connecting, closing and the first-64-characters message values.
#include "utilit90.h"
#include "subsystem.h"
#include "utilit90_internal.h"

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
// File units
namespace UNITS {
namespace {
// A unit is connected exactly while file is not null. The name is the path that open was given,
// kept so that close can remove the file.
struct Unit {
    std::FILE* file = nullptr;
    std::string name;
};
// Indexed directly by the unit number, so a number from a caller must pass valid() first.
std::array<Unit, kLastUnit + 1> g_units;  // index 0 unused
// name() returns a reference, so an unconnected unit needs a lasting empty text to refer to.
const std::string kEmpty;
int32_t g_nextUnit = 1;  // where the next LUNTMP search starts

bool valid(int32_t unit) {
    return unit >= kFirstUnit && unit <= kLastUnit;
}
}  // namespace

bool connected(int32_t unit) {
    return valid(unit) && g_units[unit].file != nullptr;
}

// The stream still belongs to the table: it must be closed through close(), or the unit would stay
// connected with a dead pointer.
std::FILE* handle(int32_t unit) {
    return valid(unit) ? g_units[unit].file : nullptr;
}

const std::string& name(int32_t unit) {
    return connected(unit) ? g_units[unit].name : kEmpty;
}

// A connected unit is refused and keeps its file; it has to be closed before its number can be
// opened again.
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
    // fclose writes out what is still buffered, so a failed write may show only here. The stream
    // is gone even then, hence the pointer is cleared in both cases.
    const bool closed = std::fclose(g_units[unit].file) == 0;
    g_units[unit].file = nullptr;
    bool removed = true;
    if (remove) removed = std::remove(g_units[unit].name.c_str()) == 0;
    g_units[unit].name.clear();
    return closed && removed;
}

bool readLine(std::FILE* file, std::string& line, size_t keep) {
    line.clear();
    int ch = 0;
    bool any = false;
    while ((ch = std::fgetc(file)) != EOF) {
        any = true;
        if (ch == '\n') break;
        // Characters beyond keep are read but dropped, so that the next call starts on the next
        // line: with keep 3, "abcdef" gives "abc". An empty line returns true, and false means
        // that not one byte was left.
        if (line.size() < keep) line.push_back(static_cast<char>(ch));
    }
    return any;
}

void reset() {
    for (int32_t u = kFirstUnit; u <= kLastUnit; ++u) {
        if (g_units[u].file != nullptr) close(u);
    }
    g_nextUnit = 1;
}

int32_t& nextUnit() {
    return g_nextUnit;
}
}  // namespace UNITS

namespace {

// Searches the units from..50 (5 and 6 skipped) for one not connected.
int32_t findFreeUnit(int32_t from) {
    for (int32_t u = from; u <= UNITS::kLastUnit; ++u) {
        if (u == 5 || u == 6) continue;
        if (!UNITS::connected(u)) return u;
    }
    return 0;
}

}  // namespace

// 16 words of 4 characters: a shorter text is filled with blanks, a longer one is cut after 64.
void packName64(std::string_view text, std::span<int32_t, 16> words) {
    MOVCTI(text, words, 64);
}

namespace UNITS {
int32_t& nextUnit();
}

// The number is only found, not reserved: the unit stays free until UNITS::open connects it. As
// the start moves on with each call, two calls in a row normally give different numbers even
// before the first is opened.
int32_t LUNTMP() {
    int32_t& next = UNITS::nextUnit();
    int32_t unit = findFreeUnit(next);
    // Units below the start may have been closed since, so the search runs once more from 1 before
    // giving up.
    if (unit == 0) unit = findFreeUnit(1);
    if (unit != 0) {
        // With unit 12 given out the next search starts at 13; after the last unit it starts at 1.
        next = unit + 1 > UNITS::kLastUnit ? 1 : unit + 1;
        return unit;
    }
    next = 1;
    CONSOLE::writeFree("Error: Too many logical units are opened:");
    for (int32_t u = UNITS::kFirstUnit; u <= UNITS::kLastUnit; ++u) {
        if (u == 5 || u == 6 || !UNITS::connected(u)) continue;
        char num[16];
        std::snprintf(num, sizeof num, "%5d", u);
        CONSOLE::writeFree(std::string(num) + ": " + FIXEDTEXT::trimRight(UNITS::name(u)));
    }
    ABORTPAUSE(INSTALL.language == 1 ? "Press Enter to continue" : "Geben Sie Enter ein, um fortzusetzen");
    CONSOLE::stopProgram(1);
}

// A missing file and a folder both count as success: status stays 0 and nothing is reported.
void FILEDELETE(std::string_view file, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        status = ec.value() != 0 ? ec.value() : 1;
        ERRORLOGMOD::OUTMESS(ec.message());
        CATERR("filedelet");
        return;
    }
    if (!exists) return;
    // A folder cannot be opened as a file: it is left alone, as a file that
    // cannot be opened is.
    if (std::filesystem::is_directory(path, ec)) return;
    if (std::remove(path.c_str()) != 0) {
        // errno is taken before the message calls, which could change it; 1 replaces a 0 so that a
        // failure never looks like success.
        status = errno != 0 ? errno : 1;
        ERRORLOGMOD::OUTMESS(std::strerror(status));
        CATERR("filedelet");
    }
}

// More than existence is asked: the first 10 characters of the first line must equal the text,
// both brought to 10 characters, so trailing blanks make no difference.
bool FILEXIST(std::string_view file, std::string_view text) {
    const std::string path = FIXEDTEXT::trimRight(file);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || ec) return false;
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) return false;
    std::string first;
    int c = 0;
    bool any = false;
    std::FILE* f = UNITS::handle(unit);
    // An empty first line is a line all the same (it reads as blanks); only
    // a file without any byte has none.
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (first.size() < 10) first.push_back(static_cast<char>(c));
    }
    // The error state has to be read before the close, which ends the stream.
    const bool readError = std::ferror(f) != 0;
    UNITS::close(unit);
    if (readError || !any) return false;
    // The carriage return of a short line ending in CR LF is not part of its text; in a line of 10
    // or more characters it was never stored.
    if (!first.empty() && first.back() == '\r') first.pop_back();
    return FIXEDTEXT::fit(first, 10) == FIXEDTEXT::fit(text, 10);
}

VELDRA_SUBSYSTEM_AT(file_units, UNITS::reset, kUnits)
