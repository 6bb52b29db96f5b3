#include <sys/stat.h>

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

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/face.h"
#include "foundation/base/fixedtext.h"
#include "geoutil.h"
#include "foundation/base/mcpu.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// File copy, configuration items and hydrograph legend texts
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

// Copies the source (limit < 0: all of it; else exactly limit bytes) into a
// temporary file beside the target, which replaces the target once it is
// complete (safefile.h); the source is never touched.
void copyFile(std::string_view source, std::string_view target, int64_t limit, std::string_view routine,
              int32_t& status) {
    status = 0;
    const std::string from = FIXEDTEXT::trimRight(source);
    const std::string to = FIXEDTEXT::trimRight(target);
    if (SAMEFILE(from, to)) {
        // A file is not copied onto itself.
        copyFailure(30, to, routine, status);
        return;
    }
    if (limit < -1) {
        copyFailure(20, from, routine, status);
        return;
    }
    bool sourceFailed = false;
    if (!SAFEFILE::copyFile(from, to, limit, false, sourceFailed))
        copyFailure(sourceFailed ? 20 : 30, sourceFailed ? from : to, routine, status);
}

}  // namespace

bool SAMEFILE(std::string_view first, std::string_view second) {
    const std::string a = FIXEDTEXT::trimRight(first), b = FIXEDTEXT::trimRight(second);
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}

void GEOCOPY(std::string_view source, std::string_view target, int32_t& status) {
    copyFile(source, target, -1, "geocopy", status);
}

namespace {

// The start of every folder of a catalogue line that is named from the
// catalogue's own folder: a "./" or "../" after a blank, a "(" or a quote.
std::vector<size_t> relativeFolders(const std::string& line) {
    std::vector<size_t> starts;
    for (size_t at = line.find("./"); at != std::string::npos; at = line.find("./", at + 2)) {
        size_t start = at;
        if (start > 0 && line[start - 1] == '.') --start;
        if (start == 0 || std::string_view(" (\"").find(line[start - 1]) == std::string_view::npos) continue;
        if (!starts.empty() && starts.back() == start) continue;
        starts.push_back(start);
    }
    return starts;
}

// The catalogue's lines with their relative folders named from the target
// folder instead of the source folder.
std::string rebasedCatalogue(const std::string& text, const std::filesystem::path& from,
                             const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::string out;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        std::string line = text.substr(begin, end - begin);
        const std::vector<size_t> starts = relativeFolders(line);
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            const size_t stop = std::min(line.find_first_of(" )\"\r", *it), line.size());
            const std::string folder = line.substr(*it, stop - *it);
            const bool slash = !folder.empty() && folder.back() == '/';
            std::string named = (from / folder).lexically_normal().lexically_relative(to).generic_string();
            if (named.empty() || named == ".") named = ".";
            if (named.rfind("..", 0) != 0 && named != ".") named = "./" + named;
            if (slash && named.back() != '/') named += '/';
            line.replace(*it, stop - *it, named);
        }
        out += line;
        if (end < text.size()) out += '\n';
        begin = end + 1;
    }
    return out;
}

bool readAll(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    text.clear();
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

// Whether a line of the catalogue's text names a folder from its own folder.
bool namesFoldersFromItsFolder(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        if (!relativeFolders(text.substr(begin, end - begin)).empty()) return true;
        begin = end + 1;
    }
    return false;
}

}  // namespace

bool catalogueNamesFoldersFromItsFolder(std::string_view catalogue) {
    std::string text;
    return readAll(FIXEDTEXT::trimRight(catalogue), text) && namesFoldersFromItsFolder(text);
}

void COPYCATALOGUE(std::string_view source, std::string_view target, int32_t& status) {
    namespace fs = std::filesystem;
    status = 0;
    const std::string from = FIXEDTEXT::trimRight(source);
    const std::string to = FIXEDTEXT::trimRight(target);
    // The catalogue is read once: a source that cannot be read, or one that
    // names no folder from its own, is copied byte for byte (GEOCOPY says
    // what fails).
    std::string text;
    if (!readAll(from, text) || !namesFoldersFromItsFolder(text) || SAMEFILE(from, to)) {
        GEOCOPY(from, to, status);
        return;
    }
    std::error_code ec;
    const fs::path fromFolder = fs::weakly_canonical(fs::absolute(fs::path(from).parent_path(), ec), ec);
    const fs::path toFolder = fs::weakly_canonical(fs::absolute(fs::path(to).parent_path(), ec), ec);
    if (!SAFEFILE::writeFile(to, rebasedCatalogue(text, fromFolder, toFolder))) copyFailure(30, to, "geocopy", status);
}

void GEOCOPS(std::string_view source, std::string_view target, int32_t size, int32_t& status) {
    // A negative size cannot be a file's size: the source cannot be read.
    copyFile(source, target, size < 0 ? -2 : size, "geocops", status);
}

namespace {

// The engine's report of a settings file's problems: on the console and in
// the protocol; a file that cannot be opened or read also on the traceback.
void reportToConsole(SettingsProblem problem, std::string_view file, int32_t error) {
    const std::string path(file);
    if (problem == SettingsProblem::invalidLine) {
        ERRORLOGMOD::OUTMESS(INSTALL.language == 1 ? "File " + path + ": invalid line"
                                                 : "Datei " + path + ": Ung\xFCltige Zeile");
        return;
    }
    ERRORLOGMOD::OUTMESS(path + ": " + std::strerror(error));
    CATERR("readcfgitem");
}

}  // namespace

void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& status) {
    READCFGITEM(file, item, value, status, reportToConsole);
}

void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& status,
                 SettingsReport report) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    const int32_t unit = LUNTMP();
    errno = 0;
    if (!UNITS::open(unit, path, "rb")) {
        status = errno != 0 ? errno : 1;
        report(SettingsProblem::cannotOpen, path, status);
        return;
    }
    std::string key = FIXEDTEXT::trimRight(item);
    UNCAPSLK(key);
    value.clear();
    std::FILE* in = UNITS::handle(unit);
    constexpr size_t kWidth = 128;
    while (true) {
        std::string raw;
        const bool any = UNITS::readLine(in, raw, kWidth);
        if (std::ferror(in)) {
            status = errno != 0 ? errno : 1;
            UNITS::close(unit);
            report(SettingsProblem::cannotRead, path, status);
            return;
        }
        if (!any) break;
        std::string line;
        GEOLINE(raw, line);  // carriage return and tabs become blanks
        UNCAPSLK(line);
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || (line.size() >= kWidth && line.find(' ') == std::string::npos)) {
            report(SettingsProblem::invalidLine, path, 0);
            continue;
        }
        const size_t wordEnd = std::min(line.find(' ', first), line.size());
        if (line.compare(first, wordEnd - first, key) != 0) continue;
        UNITS::close(unit);
        const size_t start = line.find_first_not_of(' ', wordEnd);
        if (start == std::string::npos) {
            report(SettingsProblem::invalidLine, path, 0);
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

// Shows message 20 of the source's section with the file name and adds
// "geotrans" to the traceback.
void legendFileFailure(const LegendSource& source, const std::string& path, int32_t& status) {
    CatValues values;
    values.a(path, 64);
    CATMESS(source.section, 20, values, status);
    CATERR("geotrans");
}

// Builds the legend table from gangline.txt; false after a failure.
bool buildLegendTable(const LegendSource& source, int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    source.lookUp(ARR::geoout, folder, sp, blk, status);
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
        legendFileFailure(source, path, status);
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
    MEMDEF(ARR::namgng, 1, 8, n, 0, 0, 0, g_legends.names, status);
    if (status == 0) MEMDEF(ARR::txtleg, 1, 24, n, 0, 0, 0, g_legends.legends, status);
    if (status == 0) MEMDEF(ARR::txtanl, 1, 24, n, 0, 0, 0, g_legends.annotations, status);
    if (status != 0) {
        CATERR("geotrans");
        return false;
    }

    // Second pass: store the entries.
    unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) {
        legendFileFailure(source, path, status);
        return false;
    }
    std::FILE* file = UNITS::handle(unit);
    g_legends.keys.reserve(count);
    while (g_legends.keys.size() < count) {
        if (!readLegendLine(file, line)) {
            if (std::ferror(file)) {
                UNITS::close(unit);
                legendFileFailure(source, path, status);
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
        legendFileFailure(source, path, status);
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
    GEOTRANS(identifier, legend, name, annotation, status, LegendSource{FILENAME, "INPUT"});
}

void GEOTRANS(std::string_view identifier, std::string& legend, std::string& name, std::string& annotation,
              int32_t& status, const LegendSource& source) {
    status = 0;
    if (g_legends.readOnce) {
        g_legends.readOnce = false;
        if (!buildLegendTable(source, status)) {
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

VELDRA_SUBSYSTEM(hydrograph_legends, resetGeotrans)
