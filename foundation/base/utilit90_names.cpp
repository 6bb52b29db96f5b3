// Logical file names, the installation folder and folder listings.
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
#include "foundation/base/messagepath.h"


// ---------------------------------------------------------------------------
// Logical file names
namespace {
std::string g_cwd;         // cached current folder; empty until needed
std::string g_pathOption;  // folder of the last "path(" option
bool g_filenameUsed = false;

void packPath64(const std::string& path, std::span<int32_t, 16> words) {
    // The last 64 characters of a long path, else the path itself.
    packName64(shortenedPath(path), words);
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The installation folder (up to and including "talveron") when the path lies
// inside one; empty otherwise. The mark is found without regard to case.
std::string installationFolderOf(const std::string& path) {
    const std::string mark = std::string(1, INSTALL.pathSeparator) + "talveron";
    const size_t c = FIXEDTEXT::lowerCopy(path).find(mark);
    if (c == std::string::npos) return {};
    return path.substr(0, c + mark.size());
}

// The installation folder of the running program, empty when the program
// does not lie inside one.
std::string programInstallationFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return installationFolderOf(exe.parent_path().string());
}

// Set while a lookup only asks whether a name is there (LOGICALNAMEGIVEN).
bool g_quietLookup = false;

void filnamError(int32_t number, std::span<int32_t, 16> words, int32_t count, int32_t& status) {
    if (g_quietLookup) {
        status = 4;
        return;
    }
    CATMESS("FILNAM", number, words, count, status);
    CATERR("filename");
}

// Reads the number of an option "word(n)" of the items. Returns false for a
// missing ")" or an unreadable number; items without the option leave
// value unchanged.
bool readOption(const std::string& lowerLine, std::string_view word, int32_t& value) {
    const size_t at = lowerLine.find(word);
    if (at == std::string::npos) return true;
    const size_t from = at + word.size();
    const size_t close = lowerLine.find(')', from);
    if (close == std::string::npos) return false;
    std::string digits;
    for (char ch : lowerLine.substr(from, close - from)) {
        if (ch != ' ') digits.push_back(ch);
    }
    if (digits.empty() || digits.size() > 9) return false;
    size_t i = digits[0] == '+' || digits[0] == '-' ? 1 : 0;
    if (i == digits.size()) return false;
    for (size_t k = i; k < digits.size(); ++k) {
        if (digits[k] < '0' || digits[k] > '9') return false;
    }
    value = std::stoi(digits);
    return true;
}
}  // namespace

void GIBCWD(std::string& folder) {
    if (g_cwd.empty()) {
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        if (!ec) g_cwd = cwd.string();
    }
    folder = g_cwd;
}

void resetCurrentFolder() {
    g_cwd.clear();
}

void resetFilename() {
    g_cwd.clear();
    g_pathOption.clear();
    g_filenameUsed = false;
}

const std::string& PATHOPTION() {
    return g_pathOption;
}

void PATHNAME(std::string_view file, std::string& path) {
    std::string cwd;
    GIBCWD(cwd);
    path.clear();
    const std::string name = FIXEDTEXT::trimRight(file);
    // The current folder's file first (a project that carries its own
    // installation files), then the installation folder's, which is
    // returned without a test for existence.
    const std::string here = cwd + INSTALL.pathSeparator + name;
    const std::string installed = installationFolderOf(cwd);
    if (!installed.empty()) {
        path = isFile(here) ? here : installed + INSTALL.pathSeparator + name;
        return;
    }
    if (isFile(here)) {
        path = here;
        return;
    }
    const std::string program = programInstallationFolder();
    if (!program.empty() && isFile(program + INSTALL.pathSeparator + name)) {
        path = program + INSTALL.pathSeparator + name;
    }
}

std::vector<std::string> PATHNAMEPLACES(std::string_view file) {
    std::string cwd;
    GIBCWD(cwd);
    const std::string name = FIXEDTEXT::trimRight(file);
    std::vector<std::string> places = {cwd + INSTALL.pathSeparator + name};
    std::string installed = installationFolderOf(cwd);
    if (installed.empty()) installed = programInstallationFolder();
    if (!installed.empty()) places.push_back(installed + INSTALL.pathSeparator + name);
    return places;
}

namespace {
// Entries of a folder sorted by name; directories and non-empty files apart.
void listFolder(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& dirs) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ec2;
        if (it->is_directory(ec2)) {
            if (!name.empty() && name[0] != '.') dirs.push_back(name);
        } else if (it->is_regular_file(ec2) && it->file_size(ec2) > 0 && !ec2) {
            files.push_back(name);
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
}

std::string folderOfPattern(std::string_view pattern) {
    std::string folder = FIXEDTEXT::trimRight(pattern);
    if (!folder.empty()) folder.pop_back();  // the "*"
    return folder;
}

// depth 0: the folder's files; 1: also its subfolders' files; 2: one more level.
std::string searchBelow(const std::string& folder, const std::string& file, int depth) {
    std::vector<std::string> files, dirs;
    listFolder(folder, files, dirs);
    for (const auto& f : files) {
        if (f == file) return folder + f;
    }
    if (depth == 0) return {};
    for (const auto& d : dirs) {
        const std::string found = searchBelow(folder + d + INSTALL.pathSeparator, file, depth - 1);
        if (!found.empty()) return found;
    }
    return {};
}
}  // namespace

void SEARCHFIL1(std::string_view pattern, std::string_view file, std::string& path) {
    path = searchBelow(folderOfPattern(pattern), FIXEDTEXT::trimRight(file), 2);
}

void SEARCHFIL2(std::string_view pattern, std::string_view file, std::string& path) {
    path = searchBelow(folderOfPattern(pattern), FIXEDTEXT::trimRight(file), 1);
}

void SEARCHFIL3(std::string_view pattern, std::string_view file, std::string& path) {
    path = searchBelow(folderOfPattern(pattern), FIXEDTEXT::trimRight(file), 0);
}

void GETDIRNM(std::string_view pattern, std::span<std::string> names, int32_t& count) {
    const int32_t capacity = std::min<int32_t>(count, static_cast<int32_t>(names.size()));
    const size_t width = names.empty() ? 0 : names[0].size();
    std::string folder = FIXEDTEXT::trimRight(pattern);
    if (folder.size() >= 3 && folder.compare(folder.size() - 3, 3, "*.*") == 0)
        folder.resize(folder.size() - 3);
    if (folder.empty()) folder = ".";
    std::vector<std::string> files, dirs;
    listFolder(folder, files, dirs);
    // The parent folder is listed as "<-", as a folder listing shows its
    // entry ".."; the root of the file system has none above it.
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(folder, ec);
    if (!ec && canonical.has_relative_path() && std::filesystem::is_directory(canonical, ec))
        dirs.insert(dirs.begin(), "<-");
    count = 0;
    for (const auto& d : dirs) {
        if (count >= capacity) break;
        names[count++] = width > 0 ? FIXEDTEXT::fit(d, width) : d;
    }
    std::sort(names.begin(), names.begin() + count);
    if (count == 0) {
        count = 1;
        if (!names.empty()) names[0] = std::string(width, ' ');
    }
}

bool nameStaysInFolder(std::string_view folder, std::string_view name, std::string& path, bool linksFollowed) {
    namespace fs = std::filesystem;
    std::string base(FIXEDTEXT::trimRight(folder));
    std::string file(FIXEDTEXT::trimRight(name));
    std::replace(file.begin(), file.end(), '\\', '/');
    path = base;
    if (file.empty()) return true;
    // Absolute: a leading separator or a drive letter.
    if (file.front() == '/') return false;
    if (file.size() >= 2 && file[1] == ':' && std::isalpha(static_cast<unsigned char>(file[0]))) return false;
    // Lexically: no ".." above the folder.
    int depth = 0;
    size_t from = 0;
    while (from <= file.size()) {
        const size_t to = std::min(file.find('/', from), file.size());
        const std::string_view part(file.data() + from, to - from);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        from = to + 1;
    }
    const bool separated = base.empty() || base.back() == '/' || base.back() == '\\';
    const fs::path joined = fs::path(base.empty() ? std::string(".") : base) / fs::path(file);
    path = (fs::path(base + (separated ? "" : "/")) / fs::path(file)).lexically_normal().string();
    if (base.empty()) path = fs::path(file).lexically_normal().string();
    if (linksFollowed) return true;
    // Through the file system: the parts that exist, their links followed,
    // lie below the folder as its own links resolve it.
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(base.empty() ? fs::path(".") : fs::path(base), ec);
    if (ec) return true;
    const fs::path target = fs::weakly_canonical(joined, ec);
    if (ec) return true;
    const fs::path inside = target.lexically_relative(root);
    return !inside.empty() && *inside.begin() != "..";
}

bool PATHINFOLDER(std::string_view folder, std::string_view name, std::string& path, int32_t& status,
                  bool linksFollowed) {
    if (nameStaysInFolder(folder, name, path, linksFollowed)) return true;
    CatValues values;
    values.a(FIXEDTEXT::trimRight(name), 64);
    values.a(shortenedPath(folder), 64);
    CATMESS("FILNAM", 50, values, status);
    if (status <= 0) status = 4;
    return false;
}

bool LOGICALNAMEGIVEN(std::string_view name, std::string& value) {
    int32_t sp = 0, blk = 0, status = 0;
    g_quietLookup = true;
    FILENAME(name, value, sp, blk, status);
    g_quietLookup = false;
    if (status != 0) value.clear();
    return status == 0;
}

void FILENAME(std::string_view name, std::string& value, int32_t& sp, int32_t& blk, int32_t& status) {
    std::string cwd;
    GIBCWD(cwd);
    lookUpLogicalName(cwd, name, value, sp, blk, status);
}

void lookUpLogicalName(std::string_view folder, std::string_view name, std::string& value, int32_t& sp,
                       int32_t& blk, int32_t& status) {
    value.clear();
    sp = 0;
    blk = 0;
    status = 0;
    if (!g_filenameUsed) {
        g_pathOption.clear();
        g_filenameUsed = true;
    }
    const std::string key = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(name));
    std::array<int32_t, 16> words{};

    std::string table = std::string(FIXEDTEXT::trimmedView(folder));
    if (table.empty() || table.back() != INSTALL.pathSeparator) table.push_back(INSTALL.pathSeparator);
    table += "filname";
    if (!isFile(table)) PATHNAME("filname", table);
    if (table.empty()) {
        filnamError(1, words, 0, status);
        return;
    }
    std::ifstream in(table, std::ios::binary);
    if (!in) {
        packPath64(table, words);
        filnamError(10, words, 16, status);
        return;
    }
    std::string line;
    while (true) {
        if (!std::getline(in, line)) {
            if (!in.eof()) {
                packPath64(table, words);
                filnamError(10, words, 16, status);
                return;
            }
            line.clear();  // the end of the table counts as a blank line
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 512) line.resize(512);
        if (FIXEDTEXT::trimRight(line).empty()) {
            if (key == "arcegmo") return;
            packPath64(table, words);
            filnamError(10, words, 16, status);
            return;
        }
        const size_t d = line.find(' ');
        if (d == 0 || d == std::string::npos) {
            packName64(line, words);
            filnamError(20, words, 16, status);
            return;
        }
        if (FIXEDTEXT::lowerCopy(line.substr(0, d)) == key) break;
    }
    in.close();

    const std::string text = FIXEDTEXT::trimRight(line);
    const size_t start = text.find_first_not_of(' ', text.find(' '));
    if (start == std::string::npos) {
        packName64(line, words);
        filnamError(20, words, 16, status);
        return;
    }
    // The value ends where the line's options begin (" path(", " sp(",
    // " blk("), or at the end of the line, so that a folder name may hold
    // blanks; a value in double quotes ends at its closing quote.
    size_t end = std::string::npos;
    if (text[start] == '"' && text.find('"', start + 1) != std::string::npos) {
        const size_t close = text.find('"', start + 1);
        value = text.substr(start + 1, close - start - 1);
        end = close + 1 < text.size() ? close + 1 : std::string::npos;
    } else {
        const std::string lowerText = FIXEDTEXT::lowerCopy(text);
        for (const char* option : {" path(", " sp(", " blk("}) {
            const size_t at = lowerText.find(option, start);
            if (at != std::string::npos) end = std::min(end, at);
        }
        value = FIXEDTEXT::trimRight(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }

    // Optional items follow the value, each after a blank: a value that
    // holds "sp(" or "path(" inside a folder name sets no option.
    const std::string items = end == std::string::npos ? std::string() : text.substr(end);
    const std::string lowerItems = FIXEDTEXT::lowerCopy(items);
    const size_t pathAt = lowerItems.find(" path(");
    if (pathAt != std::string::npos) {
        const size_t from = pathAt + 6;
        const size_t close = lowerItems.find(')', from);
        if (close == std::string::npos) {
            value.clear();
            packName64(line, words);
            filnamError(20, words, 16, status);
            return;
        }
        g_pathOption = items.substr(from, close - from);
    }
    if (!readOption(lowerItems, " sp(", sp) || (lowerItems.find(" sp(") != std::string::npos && sp < 1) ||
        !readOption(lowerItems, " blk(", blk) ||
        (lowerItems.find(" blk(") != std::string::npos && blk < 19)) {
        value.clear();
        sp = 0;
        blk = 0;
        packName64(line, words);
        filnamError(20, words, 16, status);
        return;
    }

    auto cutSuffix = [&value](std::string_view suffix) {
        const std::string low = FIXEDTEXT::lowerCopy(value);
        const size_t t = value.size();
        if (t >= suffix.size() && low.compare(t - suffix.size(), suffix.size(), suffix) == 0) {
            value.resize(t - suffix.size());
        } else if (t >= suffix.size() + 1 && low.compare(t - suffix.size() - 1, suffix.size(), suffix) == 0) {
            value.resize(t - suffix.size() - 1);
        }
    };
    if (key == "geoout") cutSuffix("result");
    if (key == "geosav") cutSuffix("save");
    if (!value.empty() && (value.back() == '/' || value.back() == '\\')) value.pop_back();
}

VELDRA_SUBSYSTEM_AT(current_folder, resetCurrentFolder, kUnits)

VELDRA_SUBSYSTEM_AT(file_names, resetFilename, kUnits)
