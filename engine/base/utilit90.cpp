/*
 * Gives the rest of the program its numbered file units, file search and logical-name lookup, text
 * and number conversion, timers, and console questions and menus. A temporary unit number comes
 * from a search of the unit table, and the table counts it as taken once a file is opened on it. A
 * logical name is resolved by finding a table file near the current folder, scanning it line by
 * line and splitting the matching line into a value and options. Key input runs through one reader
 * that turns terminal escape sequences into a prefix and a scan code, while questions and menus
 * read whole lines. Units, cached folder, timers and clock readers live in file-level variables,
 * which reset functions return to their start state.
 */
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
// File units
namespace UNITS {
namespace {
// One slot of the unit table. A null file marks the slot as free; the name has a meaning while the
// file is set, and close() empties it again.
struct Unit {
    std::FILE* file = nullptr;
    std::string name;
};
// Subscripted directly with the unit number, which is why it holds one element more than
// kLastUnit.
std::array<Unit, kLastUnit + 1> g_units;  // index 0 unused
// Lets name() return a reference for a unit that is not connected; a temporary string would be
// gone before the caller could read it.
const std::string kEmpty;
int32_t g_nextUnit = 1;  // where the next LUNTMP search starts

// The range test that must come before a caller's number is used as a subscript of g_units.
bool valid(int32_t unit) {
    return unit >= kFirstUnit && unit <= kLastUnit;
}
}  // namespace

bool connected(int32_t unit) {
    return valid(unit) && g_units[unit].file != nullptr;
}

// Null stands both for a number out of range and for a free unit. The table keeps ownership of the
// stream: it has to be closed through close(), or the slot would go on pointing at a closed file.
std::FILE* handle(int32_t unit) {
    return valid(unit) ? g_units[unit].file : nullptr;
}

// The reference points into the table, so its text becomes empty when the unit is closed. Copy the
// name if it is needed after that.
const std::string& name(int32_t unit) {
    return connected(unit) ? g_units[unit].name : kEmpty;
}

// A connected unit is refused rather than reopened, so its stream cannot be lost. The slot is
// filled after fopen has succeeded, which leaves the unit free when the file cannot be opened.
bool open(int32_t unit, const std::string& path, const char* mode) {
    if (!valid(unit) || g_units[unit].file != nullptr) return false;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f == nullptr) return false;
    g_units[unit].file = f;
    g_units[unit].name = path;
    return true;
}

// The stream is closed before the file is removed, and the name is cleared last because the
// removal needs it. The slot becomes free even if fclose reports an error, since the stream may
// not be used afterwards in either case. The result is true when the close and, if asked for, the
// removal both worked.
bool close(int32_t unit, bool remove) {
    if (!connected(unit)) return false;
    const bool closed = std::fclose(g_units[unit].file) == 0;
    g_units[unit].file = nullptr;
    bool removed = true;
    if (remove) removed = std::remove(g_units[unit].name.c_str()) == 0;
    g_units[unit].name.clear();
    return closed && removed;
}

// Reads one line and stores at most keep characters of it; the rest is read and dropped, so that
// the next call starts on the next line. With keep 3, "abcde" gives "abc". The result tells an
// empty line (true, a newline was read) from the end of the file (false). The newline is not
// stored, but a carriage return is.
bool readLine(std::FILE* file, std::string& line, size_t keep) {
    line.clear();
    int ch = 0;
    bool any = false;
    while ((ch = std::fgetc(file)) != EOF) {
        any = true;
        if (ch == '\n') break;
        if (line.size() < keep) line.push_back(static_cast<char>(ch));
    }
    return any;
}

// Besides closing the open units it puts the search start back to 1, so that a new run begins
// handing out unit numbers where the first one did.
void reset() {
    for (int32_t u = kFirstUnit; u <= kLastUnit; ++u) {
        if (g_units[u].file != nullptr) close(u);
    }
    g_nextUnit = 1;
}

// Hands out a reference because LUNTMP both reads the start position and moves it, and the
// variable itself is hidden in the unnamed namespace above.
int32_t& nextUnit() {
    return g_nextUnit;
}
}  // namespace UNITS

namespace {

// Searches the units from..50 (5 and 6 skipped) for one not connected.
int32_t findFreeUnit(int32_t from) {
    // A result of 0 means that no unit is free; 0 is not a valid unit number, so callers can test
    // for it.
    for (int32_t u = from; u <= UNITS::kLastUnit; ++u) {
        if (u == 5 || u == 6) continue;
        if (!UNITS::connected(u)) return u;
    }
    return 0;
}

// The first 64 characters of a text, packed as a message value of 16 words.
void packName64(std::string_view text, std::span<int32_t, 16> words) {
    // 64 characters at four to a word fill the 16 words exactly; MOVCTI supplies blanks for a
    // shorter text, so no word keeps an old value.
    MOVCTI(text, words, 64);
}

}  // namespace

namespace UNITS {
int32_t& nextUnit();
}

// Searches from the unit after the last one handed out and then once more from 1, so a unit just
// closed is not reused at once. With the start at 5, units 5 and 6 are passed over and 7 is
// returned if it is free. The number is not reserved: it counts as taken when UNITS::open connects
// it. Until then the moved start keeps two calls in a row apart, as long as more than one unit is
// free.
int32_t LUNTMP() {
    int32_t& next = UNITS::nextUnit();
    int32_t unit = findFreeUnit(next);
    if (unit == 0) unit = findFreeUnit(1);
    if (unit != 0) {
        // Wraps round after the last unit: 50 handed out makes 51, which is past the end, so the
        // next search starts at 1.
        next = unit + 1 > UNITS::kLastUnit ? 1 : unit + 1;
        return unit;
    }
    // No unit is free: the connected ones are listed with their files before the program ends, to
    // show what is still open. The function has no value to return on this path and relies on
    // stopProgram not coming back.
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

// A file that does not exist counts as deleted and gives status 0, so callers need not test for it
// first. A non-zero status is the system's error number, with its text sent to the error log.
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
        // errno is taken over at once, before the logging calls below can change it. The 1 makes
        // sure that a failed removal is not reported as status 0.
        status = errno != 0 ? errno : 1;
        ERRORLOGMOD::OUTMESS(std::strerror(status));
        CATERR("filedelet");
    }
}

// Clears the way for the new name first and renames afterwards. A source that does not exist is no
// error and ends with status 0; by then a file of the new name has already been deleted. Message
// 30 carries the new name, message 20 the old one.
void FILRENAM(std::string_view oldPath, std::string_view newPath, int32_t& status) {
    std::array<int32_t, 16> words{};
    const std::string from = FIXEDTEXT::trimRight(oldPath);
    const std::string to = FIXEDTEXT::trimRight(newPath);
    // Done before the source is touched: if the target cannot be deleted, the source still stands
    // under its old name.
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

// Tests more than existence: the first ten characters of the file's first line must equal the
// text, both cut or padded with blanks to ten. The text "abc" thus matches a first line "abc",
// with or without blanks after it. The file is read through a temporary unit, which is closed
// again before the comparison.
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
    // The error flag has to be read before the unit is closed, because the stream handle is
    // invalid afterwards.
    const bool readError = std::ferror(f) != 0;
    UNITS::close(unit);
    if (readError || !any) return false;
    // Takes off the carriage return of a line ended by CR and LF. It can be among the stored
    // characters when the line is shorter than ten; in a line of ten it is the eleventh character
    // and was not stored.
    if (!first.empty() && first.back() == '\r') first.pop_back();
    return FIXEDTEXT::fit(first, 10) == FIXEDTEXT::fit(text, 10);
}

// ---------------------------------------------------------------------------
// Logical file names
namespace {
std::string g_cwd;         // cached current folder; empty until needed
std::string g_pathOption;  // folder of the last "path(" option
// False until the first lookup, which then starts with an empty path option.
bool g_filenameUsed = false;

void packPath64(const std::string& path, std::span<int32_t, 16> words) {
    // The last 64 characters of a long path, else the path itself.
    packName64(path.size() > 64 ? std::string_view(path).substr(path.size() - 64) : std::string_view(path),
               words);
}

// False also for a folder, and when the file system cannot be asked; no exception leaves this
// test.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The installation folder (up to and including "talveron") when the path lies
// inside one; empty otherwise. The mark is found without regard to case.
std::string installationFolderOf(const std::string& path) {
    // The position is found in a lower-case copy and applied to the path as given, so the folder
    // keeps its spelling. With "/" as separator, "/opt/Talveron/data" has the mark at 4 with
    // length 9, and the first 13 characters, "/opt/Talveron", are returned.
    const std::string mark = std::string(1, INSTALL.pathSeparator) + "talveron";
    const size_t c = FIXEDTEXT::lowerCopy(path).find(mark);
    if (c == std::string::npos) return {};
    return path.substr(0, c + mark.size());
}

// The installation folder of the running program, empty when the program
// does not lie inside one.
std::string programInstallationFolder() {
    std::error_code ec;
    // On Linux this link leads to the file of the running program, whatever folder the program was
    // started from. If it cannot be read, the result is empty and PATHNAME goes without this
    // place.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return installationFolderOf(exe.parent_path().string());
}

// The common end of the failed lookups: words holds the packed text that belongs to the message,
// and count is 0 when there is none.
void filnamError(int32_t number, std::span<int32_t, 16> words, int32_t count, int32_t& status) {
    CATMESS("FILNAM", number, words, count, status);
    CATERR("filename");
}

// Reads the number of an option "word(n)" of the items. Returns false for a
// missing ")" or an unreadable number; items without the option leave
// value unchanged.
bool readOption(const std::string& lowerLine, std::string_view word, int32_t& value) {
    // The word is passed with its leading blank and its bracket, as in " sp(", so that it matches
    // at the start of an item. Blanks inside the brackets are dropped: " sp( 12 )" gives 12. The
    // value is assigned last, so a rejected option leaves it as it was.
    const size_t at = lowerLine.find(word);
    if (at == std::string::npos) return true;
    const size_t from = at + word.size();
    const size_t close = lowerLine.find(')', from);
    if (close == std::string::npos) return false;
    std::string digits;
    for (char ch : lowerLine.substr(from, close - from)) {
        if (ch != ' ') digits.push_back(ch);
    }
    // Nine characters at most, a sign included, keep std::stoi below in range: 999999999 still
    // fits into an int32_t.
    if (digits.empty() || digits.size() > 9) return false;
    size_t i = digits[0] == '+' || digits[0] == '-' ? 1 : 0;
    // A sign without digits would pass the loop below, which would have nothing to check, and make
    // std::stoi throw.
    if (i == digits.size()) return false;
    for (size_t k = i; k < digits.size(); ++k) {
        if (digits[k] < '0' || digits[k] > '9') return false;
    }
    value = std::stoi(digits);
    return true;
}
}  // namespace

// Asks the system once and serves later calls from the cache. If the folder cannot be determined,
// the cache stays empty, the caller gets an empty text and the next call tries again.
void GIBCWD(std::string& folder) {
    if (g_cwd.empty()) {
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        if (!ec) g_cwd = cwd.string();
    }
    folder = g_cwd;
}

// Has to be called after the process changes its current folder, as GIBCWD would otherwise go on
// returning the old one.
void resetCurrentFolder() {
    g_cwd.clear();
}

void resetFilename() {
    g_cwd.clear();
    g_pathOption.clear();
    g_filenameUsed = false;
}

// Gives the folder set by the latest lookup whose table line held a path( item. A line without
// that item leaves the earlier folder in place.
const std::string& PATHOPTION() {
    return g_pathOption;
}

// Tries three places in a fixed order: the installation folder around the current folder, the
// current folder itself, and the installation folder of the program. An empty path means that none
// of them applied.
void PATHNAME(std::string_view file, std::string& path) {
    std::string cwd;
    GIBCWD(cwd);
    path.clear();
    const std::string name = FIXEDTEXT::trimRight(file);
    const std::string installed = installationFolderOf(cwd);
    if (!installed.empty()) {
        // Taken without looking whether the file is there. Inside an installation the other places
        // are therefore not tried, and a missing file shows when the caller opens it.
        path = installed + INSTALL.pathSeparator + name;
        return;
    }
    const std::string here = cwd + INSTALL.pathSeparator + name;
    if (isFile(here)) {
        path = here;
        return;
    }
    const std::string program = programInstallationFolder();
    if (!program.empty() && isFile(program + INSTALL.pathSeparator + name)) {
        path = program + INSTALL.pathSeparator + name;
    }
}

namespace {
// Entries of a folder sorted by name; directories and non-empty files apart.
void listFolder(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& dirs) {
    // The error code forms of the iterator calls are used so that an unreadable folder ends the
    // loop instead of throwing; the lists then hold what was found up to that point. Folders whose
    // names start with a dot are left out, and so are files without content.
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
    // The system delivers the entries in no particular order. Sorting makes a search that has
    // several matches pick the same one on each run.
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
    // Searches depth first: the files of the folder itself, then its subfolders in name order, and
    // the first match ends the search. A file "a/x" is therefore found before "b/x". Names are
    // compared exactly, including case. An empty result means not found.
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

// Goes two levels of subfolders deep. The two functions below differ from it in this depth alone.
void SEARCHFIL1(std::string_view pattern, std::string_view file, std::string& path) {
    path = searchBelow(folderOfPattern(pattern), FIXEDTEXT::trimRight(file), 2);
}

void SEARCHFIL2(std::string_view pattern, std::string_view file, std::string& path) {
    path = searchBelow(folderOfPattern(pattern), FIXEDTEXT::trimRight(file), 1);
}

void SEARCHFIL3(std::string_view pattern, std::string_view file, std::string& path) {
    path = searchBelow(folderOfPattern(pattern), FIXEDTEXT::trimRight(file), 0);
}

// The count goes in as the capacity and comes out as the number of names stored. The width of the
// names is taken from the first string, so the caller sizes the strings beforehand to get padded
// names; with empty strings the names are stored at their own length.
void GETDIRNM(std::string_view pattern, std::span<std::string> names, int32_t& count) {
    const int32_t capacity = std::min<int32_t>(count, static_cast<int32_t>(names.size()));
    const size_t width = names.empty() ? 0 : names[0].size();
    std::string folder = FIXEDTEXT::trimRight(pattern);
    // Cuts off a final "*.*" so that the folder before it remains; a pattern with another ending
    // is used as the folder name as it stands.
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
    // Sorted once more because "<-" was put in front by hand. In ASCII "<" comes after the digits
    // and before the letters, so a folder "1990" is listed ahead of it.
    std::sort(names.begin(), names.begin() + count);
    // A listing without any folder is reported as one blank name, so the count comes back as 1 or
    // more.
    if (count == 0) {
        count = 1;
        if (!names.empty()) names[0] = std::string(width, ' ');
    }
}

void FILENAME(std::string_view name, std::string& value, int32_t& sp, int32_t& blk, int32_t& status) {
    std::string cwd;
    GIBCWD(cwd);
    lookUpLogicalName(cwd, name, value, sp, blk, status);
}

// Finds the table "filname" and scans it for the name. A line holds the name, a blank, the value
// and then optional items. For the key geoout, the line "geoout /data/run1/result sp(2)" gives the
// value "/data/run1" and sp 2: the suffix "result" and then the final slash are cut, while blk
// stays 0 because it is absent. Failures are reported through the status, with the value left
// empty.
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

    // The given folder comes first and gets a separator if it does not end in one. PATHNAME is
    // asked when no table lies there, and it may return an empty path, which is message 1.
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
            // getline fails both at the end of the table and on a read error; without the
            // end-of-file flag it was an error, and the table must not be taken as fully read.
            if (!in.eof()) {
                packPath64(table, words);
                filnamError(10, words, 16, status);
                return;
            }
            line.clear();  // the end of the table counts as a blank line
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 512) line.resize(512);
        // A blank line ends the table, so entries below it are not looked at. Reaching it means
        // that the name was not found, which is an error except for the key "arcegmo": that one
        // returns with an empty value and status 0.
        if (FIXEDTEXT::trimRight(line).empty()) {
            if (key == "arcegmo") return;
            packPath64(table, words);
            filnamError(10, words, 16, status);
            return;
        }
        // A line that begins with a blank or contains none cannot be split into name and value. It
        // ends the lookup with message 20, even if the wanted name stands further down.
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
    // The text has lost its trailing blanks. A line with a name and nothing but blanks after it
    // therefore has no blank left here, both searches give npos, and the entry is refused.
    const size_t start = text.find_first_not_of(' ', text.find(' '));
    if (start == std::string::npos) {
        packName64(line, words);
        filnamError(20, words, 16, status);
        return;
    }
    const size_t end = text.find(' ', start);
    // The value runs to the next blank, so it cannot contain blanks itself.
    value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);

    // Optional items follow the value, each after a blank: a value that
    // holds "sp(" or "path(" inside a folder name sets no option.
    const std::string items = end == std::string::npos ? std::string() : text.substr(end);
    const std::string lowerItems = FIXEDTEXT::lowerCopy(items);
    const size_t pathAt = lowerItems.find(" path(");
    if (pathAt != std::string::npos) {
        // 6 is the length of " path(". Positions come from the lower-case copy, but the folder is
        // cut from the items as written and so keeps its case.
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
    // An item that is absent is allowed and leaves 0, whereas a given one must reach its lower
    // limit, 1 for sp and 19 for blk. Since both cases can show the value 0, the text is searched
    // again: no sp( passes, "sp(0)" is refused.
    if (!readOption(lowerItems, " sp(", sp) || (lowerItems.find(" sp(") != std::string::npos && sp < 1) ||
        !readOption(lowerItems, " blk(", blk) ||
        (lowerItems.find(" blk(") != std::string::npos && blk < 19)) {
        // What was already read is taken back, so that the caller does not get a value from a line
        // that was rejected.
        value.clear();
        sp = 0;
        blk = 0;
        packName64(line, words);
        filnamError(20, words, 16, status);
        return;
    }

    // Removes the suffix at the very end, or with one more character behind it, such as a
    // separator, which is cut as well. For "save", "/data/save" and "/data/save/" both become
    // "/data/". The comparison ignores case.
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
    // Takes off one final separator of either kind, which cutSuffix may have uncovered, so that
    // "/data/run1/" comes out as "/data/run1".
    if (!value.empty() && (value.back() == '/' || value.back() == '\\')) value.pop_back();
}

// ---------------------------------------------------------------------------
// Text packing
void MOVCTI(std::string_view text, std::span<int32_t> values, int32_t n) {
    // Packs four characters into a word, the first in the highest byte: "ABCD" gives 0x41424344,
    // which is 1094861636. Positions below n but past the end of the text count as blanks, while
    // positions from n on in the last group are 0. MOVITC is the way back and depends on this
    // layout.
    if (n <= 0) return;
    auto charAt = [&](int32_t i) -> uint32_t {
        if (i < static_cast<int32_t>(text.size())) return static_cast<unsigned char>(text[i]);
        // Beyond the text: blanks, as from a blank-padded copy of it.
        return ' ';
    };
    // Rounds up to whole groups: n = 5 needs two words, the second with one character and three
    // zero bytes. Groups beyond the end of values are dropped.
    const int32_t groups = (n + 3) / 4;
    for (int32_t g = 0; g < groups && g < static_cast<int32_t>(values.size()); ++g) {
        uint32_t c[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t i = g * 4 + k;
            if (i < n) c[k] = charAt(i);
        }
        // The top bit of the first character is not put into the sign bit; it makes the whole word
        // negative instead. A first character 196 leaves 68 in the high byte and a minus sign in
        // front of the number.
        const int32_t low = static_cast<int32_t>(((c[0] & 0x7F) << 24) | (c[1] << 16) | (c[2] << 8) | c[3]);
        values[g] = c[0] >= 128 ? -low : low;
    }
}

// Undoes MOVCTI. The text grows to n characters if it is shorter and is not cut if it is longer;
// what lies beyond n stays. The first n characters are blanked beforehand, so a word of 0, or a
// missing one, reads as four blanks.
void MOVITC(std::span<const int32_t> values, std::string& text, int32_t n) {
    if (n <= 0) return;
    if (static_cast<int32_t>(text.size()) < n) text.resize(n, ' ');
    std::fill(text.begin(), text.begin() + n, ' ');
    const int32_t groups = (n + 3) / 4;
    for (int32_t g = 0; g < groups && g < static_cast<int32_t>(values.size()); ++g) {
        const int32_t v = values[g];
        if (v == 0) continue;
        // The sign is turned in 64 bits, because the smallest int32_t has no positive counterpart
        // in 32 bits.
        uint32_t m = v > 0 ? static_cast<uint32_t>(v) : static_cast<uint32_t>(-static_cast<int64_t>(v));
        unsigned char c[4] = {
            static_cast<unsigned char>((m >> 24) & 0xFF), static_cast<unsigned char>((m >> 16) & 0xFF),
            static_cast<unsigned char>((m >> 8) & 0xFF), static_cast<unsigned char>(m & 0xFF)};
        // A negative word stands for a first character of 128 or more, whose top bit is added back
        // here: 68 becomes 196 again.
        if (v < 0) c[0] = static_cast<unsigned char>(128 + c[0]);
        for (int32_t k = 0; k < 4 && g * 4 + k < n; ++k) text[g * 4 + k] = static_cast<char>(c[k]);
    }
}

// ---------------------------------------------------------------------------
// Number texts
int32_t realWord(float value) {
    // Takes over the bits unchanged rather than converting the number. memcpy is the form the
    // language allows for this; reading the float through an int32_t pointer would break the
    // aliasing rules.
    int32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

namespace {

// The reverse of realWord: the number formatters receive reals as words and turn them back here
// once the kind shows that they are reals.
float wordReal(int32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Writes one value with the edit descriptor of the kind into a field of
// width w; false when the descriptor itself is invalid. A value too wide for
// the field gives w asterisks.
bool formatField(int32_t word, int32_t kind, int32_t w, int32_t d, std::string& field) {
    // Kind 1 writes an integer, kind 2 the exponent form, and the remaining case the fixed form.
    // When the result is false, the field has not been touched.
    if (w < 1) return false;
    // The decimals of the real kinds are written into the descriptor as one
    // digit: any other number makes the descriptor invalid. The integer kind
    // has none.
    if (kind != 1 && (d < 0 || d > 9)) return false;
    std::string s;
    char buf[128];
    // The numbers are written by to_chars, which rounds as printf does and
    // is much quicker; without decimals printf writes the point all the
    // same ("1.E+03"). The reals are single-precision values, whose longest
    // fixed form fits the buffer (a text that did not would be asterisks).
    const auto written = [&buf](std::to_chars_result r) {
        return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string(sizeof buf, '*');
    };
    if (kind == 1) {
        s = written(std::to_chars(buf, buf + sizeof buf, word));
    } else if (kind == 2) {
        // exponentText pads the text and fills a field that is too narrow with asterisks itself,
        // so the common ending below is skipped.
        field = exponentText(wordReal(word), w, d);
        return true;
    } else {
        const double x = wordReal(word);
        if (std::isnan(x)) {
            s = "NaN";
        } else if (std::isinf(x)) {
            s = x < 0 ? "-Infinity" : "Infinity";
        } else {
            if (d == 0) {
                // The # flag keeps the decimal point when there are no decimals: 12 is written as
                // "12.".
                std::snprintf(buf, sizeof buf, "%#.*f", d, x);
                s = buf;
            } else {
                s = written(std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, d));
            }
            // The leading zero of a value below 1 is optional and is left
            // out when the field is too narrow for it.
            if (static_cast<int32_t>(s.size()) > w) {
                // The value 0.25 with two decimals in a field of 3 becomes ".25", and -0.25 in a
                // field of 4 becomes "-.25". If that is still too long, the asterisks follow
                // below.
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

// Returns 20 characters in every case, with the field at the left and blanks after it. An unknown
// kind gives blanks and leaves ok true; an invalid width or number of decimals gives 20 asterisks
// and sets ok to false.
std::string encodeField(int32_t word, int32_t kind, int32_t width, int32_t decimals, bool& ok) {
    ok = true;
    // The limit of 20 keeps the field within the result, so that the replacement below does not
    // lengthen it.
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

// Writes 1234.5 with width 10 and two decimals as "1.23E+03" behind two blanks. A width below 1
// asks for the text without padding; a width too small for the text gives asterisks. The decimals
// are limited to 0 to 60, which keeps the text well within the buffer.
std::string exponentText(double value, int32_t width, int32_t decimals) {
    std::string s;
    if (std::isnan(value)) {
        s = "NaN";
    } else if (std::isinf(value)) {
        s = value < 0 ? "-Infinity" : "Infinity";
    } else {
        // to_chars rounds as printf does and is much quicker; without
        // decimals printf writes the point all the same ("1.E+03").
        char buf[400];
        const int32_t d = std::clamp(decimals, 0, 60);
        if (d == 0) {
            std::snprintf(buf, sizeof buf, "%#.*E", d, value);
            s = buf;
        } else {
            const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, d);
            s.assign(buf, r.ptr);
        }
        const size_t e = s.find_first_of("eE");
        if (e != std::string::npos) {
            s[e] = 'E';
            // An exponent of three digits takes the place of the letter E.
            if (s.size() - e == 5) s.erase(e, 1);
        }
    }
    if (width < 1) return s;
    if (static_cast<int32_t>(s.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// Writes the number as a fraction below 1 times a power of ten: 1234.5 with three decimals is
// first rounded to "1.23e+03", which gives the digits 123 and the exponent 3 + 1, and so
// "0.123E+04". At least one decimal is used.
std::string fractionExponentText(double value, int32_t width, int32_t decimals) {
    const int32_t d = std::clamp(decimals, 1, 60);
    if (!std::isfinite(value)) return exponentText(value, width, d);
    // These start values are the result for zero. In the branch below zero would get the exponent
    // 0 + 1 and read "E+01".
    std::string digits(static_cast<size_t>(d), '0');
    int32_t exponent = 0;
    if (value != 0.0) {
        // The d significant digits, rounded, and the exponent of the first.
        char buf[400];
        // Rounding is left to to_chars, so that a carry reaches the exponent too: 9.996 with three
        // digits gives "1.00e+01" and then "0.100E+02". The absolute value is used so that the
        // digits start at a fixed position; the sign is added at the end.
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, d - 1);
        const std::string s(buf, r.ptr);
        const size_t e = s.find('e');
        digits = s.substr(0, 1) + (d > 1 ? s.substr(2, static_cast<size_t>(d - 1)) : std::string());
        exponent = std::stoi(s.substr(e + 1)) + 1;
    }
    const std::string power = std::to_string(std::abs(exponent));
    std::string tail = (exponent < 0 ? "-" : "+") + std::string(power.size() < 2 ? 2 - power.size() : 0, '0') + power;
    // Three characters are a sign and two digits, which leaves room for the letter E. An exponent
    // of three digits goes without it, so the tail has four characters in both cases.
    if (tail.size() == 3) tail = "E" + tail;
    std::string s = std::string(value < 0.0 ? "-" : "") + "0." + digits + tail;
    if (width < 1) return s;
    // Gives up the zero before the point when the field is too narrow: "0.123E+04" fits width 8 as
    // ".123E+04". For a negative value the zero stands at index 1, behind the sign.
    if (static_cast<int32_t>(s.size()) > width) s.erase(value < 0.0 ? 1 : 0, 1);
    if (static_cast<int32_t>(s.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// For kind 3 a blank right before the decimal point is turned into a 0. A point in the first
// column has no place before it, so ".25" in a field of 3 stays as it is.
std::string ENCODE(int32_t word, int32_t kind, int32_t width, int32_t decimals) {
    bool ok = true;
    std::string result = encodeField(word, kind, width, decimals, ok);
    if (ok && kind == 3) {
        const size_t point = result.find('.');
        if (point != std::string::npos && point > 0 && result[point - 1] == ' ') result[point - 1] = '0';
    }
    return result;
}

// Uses free room for one more decimal: 2.5 with width 6 and two decimals gives "2.50" behind two
// blanks. The second column is blank, so the value is written again with three decimals as "2.500"
// behind one blank.
std::string ENCODEN(int32_t word, int32_t kind, int32_t width, int32_t decimals) {
    bool ok = true;
    std::string result = encodeField(word, kind, width, decimals, ok);
    if (ok && kind == 3 && result[1] == ' ') result = encodeField(word, kind, width, decimals + 1, ok);
    return result;
}

void CAPSLK(std::string& text) {
    FIXEDTEXT::toUpper(text);
}

void UNCAPSLK(std::string& text) {
    FIXEDTEXT::toLower(text);
}

// Copies the bytes as they are, without the word packing of MOVCTI. The shortest of n, the text
// and the target sets the number, and the rest of the target keeps its content.
void MOVCTL(std::string_view text, std::span<unsigned char> bytes, int32_t n) {
    if (n <= 0) return;
    const size_t count = std::min({static_cast<size_t>(n), text.size(), bytes.size()});
    std::memcpy(bytes.data(), text.data(), count);
}

// The text is not lengthened here, unlike in MOVITC: the caller has to give it its size
// beforehand, and an empty text receives nothing.
void MOVLTC(std::span<const unsigned char> bytes, std::string& text, int32_t n) {
    if (n <= 0) return;
    const size_t count = std::min({static_cast<size_t>(n), text.size(), bytes.size()});
    std::memcpy(text.data(), bytes.data(), count);
}

// A file that is missing or cannot be asked for its size gives 0, the same as an empty file.
int64_t GETFILLN(std::string_view file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(FIXEDTEXT::trimRight(file), ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

// ---------------------------------------------------------------------------
// Clock
namespace {
// The sums and the latest start readings of one name. A start sets the start fields, and a stop
// adds the differences to cpu and wall and counts the call.
struct TimerRow {
    std::string name;  // 10 characters
    int32_t calls = 0;
    double cpu = 0.0;
    double wall = 0.0;
    double startCpu = 0.0;
    double startWall = 0.0;
};
// Rows are added at the end, so the report lists the names in the order of their first start.
// Adding may move the rows in memory, which is why a pointer to a row is not kept beyond one call.
std::vector<TimerRow> g_timers;

double cpuSeconds() {
    return MCPU() / 100.0;
}

// Seconds since local midnight, in steps of a hundredth. The value falls back to 0 at midnight, so
// whoever takes a difference of two readings has to add a day of 86400 seconds when it is
// negative.
double wallSeconds() {
    int32_t h = 0, m = 0, s = 0, c = 0;
    GIBTIM(h, m, s, c);
    return h * 3600.0 + m * 60.0 + s + c / 100.0;
}

// Start and stop must both form the key here. Names that agree in their first ten characters share
// one row.
std::string timerName(std::string_view name) {
    return FIXEDTEXT::fit(name, 10);
}
}  // namespace

// Running timers are dropped as well: a stop for one of them without a new start would then end
// the program.
void resetGeotime() {
    g_timers.clear();
}

// Code 1 starts the timer of a name, code 2 stops it and adds the time, and code 3 reports the
// table; other codes do nothing. A stop needs an earlier start under the same name, otherwise the
// program ends with a message.
void GEOTIME(int32_t code, std::string_view name) {
    if (code == 3) {
        // Sends the report lines both to the console, with one blank in front, and to CATLIN.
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
            if (calls.size() > 12) calls.assign(12, '*');
            // The widths 12, 10 and 11 line up with the heading above. A time too long for its
            // column is replaced by asterisks, so that the columns after it keep their place.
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
            // Only a start creates a row. A further start of the same name replaces the start
            // readings and keeps the sums.
            g_timers.push_back(TimerRow{key});
            row = &g_timers.back();
        }
        row->startCpu = cpuSeconds();
        row->startWall = wallSeconds();
        return;
    }
    if (row == nullptr) {
        CONSOLE::writeFree("Error in GEOTIME: " + std::string(name));
        ABORTPAUSE(INSTALL.language == 1 ? "Press Enter to continue"
                                         : "Geben Sie Enter ein, um fortzusetzen");
        CONSOLE::stopProgram(1);
    }
    row->cpu += cpuSeconds() - row->startCpu;
    double dt = wallSeconds() - row->startWall;
    // Differences that are mere rounding are set to 0. A tiny negative one would otherwise look
    // like a passed midnight and gain a whole day in the loop below.
    if (std::fabs(dt) < 1e-10) dt = 0.0;
    // A start at 86390 s and a stop at 5 s give -86385, and one added day makes it 15 s. Whole
    // days in between cannot be seen from the time of day.
    for (int k = 0; k < 3 && dt < 0.0; ++k) dt += 86400.0;
    row->calls += 1;
    row->wall += dt;
}

// The four parts come from a single clock reading, so the hundredths belong to the second returned
// with them. They are cut, not rounded: 999 ms gives 99.
void GIBTIM(int32_t& hour, int32_t& minute, int32_t& second, int32_t& hundredths) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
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
    // The library counts years from 1900 and months from 0, so both are shifted to calendar
    // numbers.
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

// ---------------------------------------------------------------------------
// Console questions

namespace {
// Declared early because AFFIRM looks for an Escape key, while the key reader is defined further
// down.
int32_t nextKey();
}  // namespace

// The first character of the answer decides: a blank or an empty line takes the default, J and Y
// mean yes in both languages, N means no. Other answers are passed over and the next line is read,
// without repeating the question.
bool askYesNo(std::string_view question, bool defaultAnswer, size_t width,
              void (*plainLetters)(std::string_view, std::string&)) {
    std::string q = FIXEDTEXT::trimRight(question.substr(0, std::min(question.size(), width)));
    // Consoles without umlauts get the question converted by the function passed in. The target is
    // given its full width beforehand.
    if (!INSTALL.umlautConsole) {
        std::string converted(width, ' ');
        plainLetters(q, converted);
        q = FIXEDTEXT::trimRight(converted);
    }
    const bool english = INSTALL.language == 1;
    // The capital letter in the brackets shows which answer an empty line gives.
    const char* suffix =
        defaultAnswer ? (english ? " (Y/n) ?" : " (J/n) ?") : (english ? " (y/N) ?" : " (j/N) ?");
    std::string prompt = q + suffix;
    if (prompt.size() > width) prompt.resize(width);
    CONSOLE::write(" " + FIXEDTEXT::trimRight(prompt));
    std::string line;
    while (true) {
        // The end of input has to leave the loop, as no further line would ever come; it counts as
        // the default answer.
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

// In an unattended run the default is returned without asking. An Escape waiting at the keyboard
// ends that mode for the calls that follow too, and this question is then put to the user. One
// waiting key is used up by the test, whichever it is.
bool AFFIRM(std::string_view question, bool defaultAnswer) {
    if (RUN.unattended) {
        if (CONSOLE::keyWaiting() && nextKey() == 27) RUN.unattended = false;
        if (RUN.unattended) return defaultAnswer;
    }
    return askYesNo(question, defaultAnswer, 80, GEOASTOAT);
}

// Unlike AFFIRM it asks in an unattended run as well, and it allows a question of 160 characters.
bool AFFIRMW(std::string_view question, bool defaultAnswer) {
    return askYesNo(question, defaultAnswer, 160, GEOASTOAT);
}

bool PERSONATCONSOLE() {
    return CONSOLE::interactive() && !RUN.unattended && !RUN.pestMode;
}

// Returns at once unless PERSONATCONSOLE finds someone to answer, so that an unattended run is not
// held up by a read.
void ABORTPAUSE(std::string_view prompt) {
    if (!PERSONATCONSOLE()) return;
    const std::string p = FIXEDTEXT::trimRight(prompt);
    if (!p.empty()) CONSOLE::write(" " + p);
    std::string ignored;
    if (!CONSOLE::readLine(ignored)) CONSOLE::writeLine("");
}

// ---------------------------------------------------------------------------
// Clock readers
namespace {
bool g_firstWatch = true;
// Time of day of the first MUHR call, from which later readings are counted.
double g_watchOrigin = 0.0;
float g_previousSeconds = 0.0f;
}  // namespace

void resetClock() {
    g_firstWatch = true;
    g_watchOrigin = 0.0;
    g_previousSeconds = 0.0f;
}

// Keeps the readings rising across midnight: after 86399 a clock value of 5 is returned as 86405.
// That sum is stored, so a later clock value of 10 is again below the previous reading and gives
// 86410.
void GIBTIMSC(float& seconds) {
    float t = static_cast<float>(wallSeconds());
    if (g_previousSeconds > t) t += 86400.0f;
    g_previousSeconds = t;
    seconds = t;
}

// A stopwatch in hundredths of a second. The first call sets the origin and returns 0; 1.23 s
// later the result is 123.
int32_t MUHR() {
    if (g_firstWatch) {
        g_firstWatch = false;
        g_watchOrigin = wallSeconds();
        return 0;
    }
    double x = wallSeconds() - g_watchOrigin;
    // Rounding differences around 0 are removed first, because a slightly negative value would
    // gain a day in the next line.
    if (std::fabs(x) < 0.001) x = 0.0;
    if (x < 0.0) x += 86400.0;
    return static_cast<int32_t>(x * 100.0 + 0.5);
}

// The time is cut to hundredths and waited for in milliseconds: 0.5 s gives 50 and so 500 ms. A
// value of zero or below does not wait.
void WARTE(float seconds) {
    // The stopwatch reads hundredths of the time of day; the wait itself is
    // measured on the steady clock so that it is never shorter than asked.
    const auto target = static_cast<int32_t>(seconds * 100.0f);
    // The reading is not used, but the call starts the stopwatch if nothing has started it yet.
    MUHR();
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(10 * static_cast<int64_t>(target));
    while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// ---------------------------------------------------------------------------
// Raw copies, number labels, joined texts, lengths and angles
void MOVATB(const void* source, void* destination, int64_t n) {
    // memmove allows the two areas to overlap. The test for n matters because a negative number
    // would become a huge size in the conversion.
    if (n > 0) std::memmove(destination, source, static_cast<size_t>(n));
}

// Here n counts items of four bytes, in the next function items of eight.
void MOVATB4(const void* source, void* destination, int64_t n) {
    if (n > 0) MOVATB(source, destination, n * 4);
}

void MOVATB8(const void* source, void* destination, int64_t n) {
    if (n > 0) MOVATB(source, destination, n * 8);
}

namespace {
// Writes a number with up to three decimals and drops zeros at the end: 12.5 gives "12.5", 12
// gives "12". The absolute value is formatted, so that the character positions used below do not
// depend on the sign, which is put in front last.
std::string numberLabel(float value) {
    if (value == 0.0f) return "0";
    const bool negative = value < 0.0f;
    const float x = std::fabs(value);
    char buf[64];
    std::string label;
    // Below the upper limit the text has nine columns, with the point at index 5; a rounded
    // 100000.000 would shift it. Values outside the range take the exponent form.
    if (x >= 0.001f && x < 99999.99f) {
        std::snprintf(buf, sizeof buf, "%9.3f", static_cast<double>(x));
        std::string s = buf;  // columns 1 to 9
        std::string chosen;
        if (x >= 1.0f) {
            // The decimals are at indices 6 to 8. With "000" the point goes as well; otherwise
            // two, one or no trailing zeros are cut, so 12.25 is shortened by one character.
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
            // Below 1 the text begins with the zero at index 4, so the cuts start there: 0.5 is
            // taken as three characters, 0.25 as four.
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
        // Drops the leading zero of a two-digit exponent, which stands at index 7: 123456 is
        // written "1.235E+05" and becomes "1.235E+5".
        if (label.size() > 7 && label[7] == '0') label.erase(7, 1);
    }
    label = FIXEDTEXT::trimRight(label);
    return negative ? "-" + label : label;
}

// The text keeps its length, or grows to ten characters or to the label if these are longer;
// blanks fill the rest.
void putLabel(float value, std::string& text) {
    std::string label = numberLabel(value);
    label.resize(std::max<size_t>({text.size(), label.size(), 10}), ' ');
    text = label;
}

// Parts are joined without their trailing blanks, and a blank part leaves a single blank: "ab  ",
// "" and "c" give "ab c". The result is padded or cut to 128 characters. With keepSecondWhole the
// second part keeps its trailing blanks.
std::string joinParts(std::initializer_list<std::string_view> parts, bool keepSecondWhole) {
    std::string joined;
    size_t k = 0;
    for (std::string_view p : parts) {
        std::string t = keepSecondWhole && k == 1 ? std::string(p) : FIXEDTEXT::trimRight(p);
        if (t.empty()) t = " ";
        joined += t;
        ++k;
    }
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
    // A first part "LB" makes the second part keep its trailing blanks; the other joining
    // functions trim all their parts.
    return joinParts({a, b, c, d}, FIXEDTEXT::trimRight(a) == "LB");
}
std::string ISOKET5(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                    std::string_view e) {
    return joinParts({a, b, c, d, e}, false);
}

int32_t LENGTH(std::string_view text) {
    return static_cast<int32_t>(FIXEDTEXT::trimRight(text).size());
}

// Square brackets and braces are left out of the count: "a[2]{b}" has seven characters, four of
// them marks, and gives 3.
int32_t LENGTH_S(std::string_view text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    const auto marks = std::count_if(t.begin(), t.end(),
                                     [](char c) { return c == '[' || c == ']' || c == '{' || c == '}'; });
    return static_cast<int32_t>(t.size() - static_cast<size_t>(marks));
}

// Blanks at the end are not replaced even if the old character is a blank: turning blanks into "_"
// makes "a_b  " out of "a b  ".
void REPLCHAR(char oldChar, char newChar, std::string& text) {
    const size_t n = FIXEDTEXT::trimRight(text).size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == oldChar) text[i] = newChar;
    }
}

// Returns the direction of (dx, dy) in degrees, counted from the positive x axis towards positive
// y. The arctangent of the absolute slope gives 0 to 90, and the signs choose the quadrant: (-1,
// 1) gives 45 and then 135, (1, -1) gives 315. Both zero gives 0.
float WINKEL(float dx, float dy) {
    // Settled first, because the slope below divides by dx.
    if (dx == 0.0f) return dy < 0.0f ? 270.0f : (dy > 0.0f ? 90.0f : 0.0f);
    if (dy == 0.0f) return dx < 0.0f ? 180.0f : 0.0f;
    const float c = std::fabs(std::atan(dy / dx)) * 180.0f / 3.1415925f;
    if (dx > 0.0f && dy > 0.0f) return c;
    if (dx < 0.0f && dy > 0.0f) return 180.0f - c;
    if (dx < 0.0f && dy < 0.0f) return 180.0f + c;
    return 360.0f - c;
}

// ---------------------------------------------------------------------------
// Keys, bell, clearing and outside commands
namespace {
// Key codes one at a time; a cursor or function key gives the prefix 224
// and then its scan code (the terminal's escape sequences are translated).
std::vector<int32_t> g_pendingKeys;

// Expects the sequence without its Escape character. Cursor keys are listed in both forms that
// terminals send, "[A" and "OA". The 0 for an unknown sequence still reaches the caller behind the
// prefix, so prefix and code come in pairs.
int32_t scanCodeOf(const std::string& seq) {
    static const std::pair<const char*, int32_t> kSequences[] = {
        {"[A", 72},  {"[B", 80},  {"[C", 77},  {"[D", 75},  {"[H", 71},  {"[F", 79},  {"OA", 72},
        {"OB", 80},  {"OC", 77},  {"OD", 75},  {"OH", 71},  {"OF", 79},  {"[1~", 71}, {"[7~", 71},
        {"[4~", 79}, {"[8~", 79}, {"[5~", 73}, {"[6~", 81}, {"[2~", 82}, {"[3~", 83}};
    for (const auto& [text, code] : kSequences) {
        if (seq == text) return code;
    }
    return 0;  // another function key
}

// Delivers queued codes before it reads the keyboard. Cursor up arrives as Escape, "[", "A"; this
// call returns 224 and the next one 72. A caller that gets 224 has to call again, or the 72 would
// later be taken for the letter H.
int32_t nextKey() {
    if (!g_pendingKeys.empty()) {
        const int32_t c = g_pendingKeys.front();
        g_pendingKeys.erase(g_pendingKeys.begin());
        return c;
    }
    const int32_t c = CONSOLE::readKey();
    // An Escape with nothing waiting behind it is the key itself. Input that is not interactive is
    // passed on unchanged.
    if (c != 27 || !CONSOLE::interactive() || !CONSOLE::keyWaiting()) return c;
    // An escape sequence of the terminal: read it whole.
    std::string seq;
    while (CONSOLE::keyWaiting() && seq.size() < 8) {
        const int32_t k = CONSOLE::readKey();
        if (k < 0) break;
        seq.push_back(static_cast<char>(k));
        // A capital letter or "~" ends a sequence, but not as its first character: in "OA" the O
        // is a capital letter too. The limit of eight characters in the loop condition stops the
        // reading of an unknown, longer sequence.
        if (seq.size() >= 2 && ((k >= 'A' && k <= 'Z') || k == '~')) break;
    }
    g_pendingKeys.push_back(scanCodeOf(seq));
    return 224;
}

// A negative code means that there is no more input. It counts as Enter, so that loops waiting for
// a key come to an end.
bool isEnter(int32_t c) {
    return c == 13 || c == 10 || c < 0;
}

[[noreturn]] void userAbort(bool firstPosition) {
    CONSOLE::writeLine("");
    CONSOLE::writeFree(firstPosition ? "Message 10 in INKEY:" : "Message 10 in INSKEY:");
    CONSOLE::writeFree("Warning: User abort: Control C found");
    CONSOLE::writeFree("");
    CONSOLE::stopProgram(1);
}

// Asks whether to end the program after Escape; returns when the answer is
// Enter, n or N (or the end of input), ends the program otherwise.
void abortQuestion() {
    CONSOLE::writeLine("");
    CONSOLE::writeFree("Message 10 in INKEY:");
    CONSOLE::writeFree("Warning: Escape found");
    CONSOLE::writeFree("");
    CONSOLE::writeFree("User abort (y/N)?");
    const int32_t c = nextKey();
    // Keys other than these end the program, which includes the prefix 224 of a cursor key.
    if (isEnter(c) || c == 'n' || c == 'N') return;
    CONSOLE::stopProgram(1);
}

// Translates a scan code into a letter and a blank, for instance 72 into "u ". Codes without a
// letter, among them 83 and the 0 of an unknown sequence, give two blanks.
const char* keyText(int32_t scan) {
    switch (scan) {
        case 71:
            return "t ";
        case 72:
            return "u ";
        case 73:
            return "o ";
        case 75:
            return "l ";
        case 77:
            return "r ";
        case 79:
            return "b ";
        case 80:
            return "d ";
        case 81:
            return "p ";
        case 82:
            return "i ";
        default:
            return "  ";
    }
}
}  // namespace

// Reads a whole line and keeps its first character, so the user has to press Enter. An empty line
// and the end of input both give a blank.
char INKEY() {
    std::string line;
    if (!CONSOLE::readLine(line) || line.empty()) return ' ';
    return line[0];
}

// Does not wait: without a key ready the answer is false. A waiting key is used up even if it is
// not Escape.
void ESCKEY(bool& escape) {
    escape = false;
    if (!CONSOLE::keyWaiting()) return;
    escape = nextKey() == 27;
}

// Lets the user leave an unattended run: after an Escape, AFFIRM puts its questions again.
void GEOBREAK() {
    if (!CONSOLE::keyWaiting()) return;
    if (nextKey() == 27) RUN.unattended = false;
}

// Reads as many characters as the string is long on entry, and keeps that length. Enter ends the
// input; after the last place typing goes on at the first, so with length 2 the keys a, b, c and
// Enter give "cb".
void INSKEY(std::string& key) {
    const size_t length = key.size();
    key.assign(length, ' ');
    if (length == 0) return;
    size_t pos = 0;
    while (true) {
        const int32_t c = nextKey();
        if (c == 3) userAbort(pos == 0);
        if (c == 27) {
            // Comes back only if the user chose to go on; the characters typed so far are then
            // discarded.
            abortQuestion();
            key.assign(length, ' ');
            return;
        }
        if (isEnter(c)) return;
        // Function keys are recognised as the first key. Their second code is fetched at once, so
        // that it is not left over for the next read.
        if (pos == 0 && (c == 0 || c == 224)) {
            std::string code = keyText(nextKey());
            code.resize(length, ' ');
            key = code.substr(0, length);
            return;
        }
        key[pos] = static_cast<char>(c);
        CONSOLE::write(pos == 0 ? std::string(" ") + static_cast<char>(c)
                                : std::string(1, static_cast<char>(c)));
        pos = pos + 1 >= length ? 0 : pos + 1;
    }
}

void CLS() {
    // The control sequences, cursor home and clear screen, are sent to a terminal only, so
    // redirected output does not contain them.
    if (isatty(STDOUT_FILENO) == 1) CONSOLE::writeRaw("\x1B[H\x1B[2J");
}

void CLEARTXT() {
    CLS();
}

void TON() {
    CONSOLE::writeLine(" \a");
}

// The result tells whether the command could be started and waited for: 0, or an error number of
// the system. How the command itself ended is in exitCode, where a signal gives 128 plus its
// number, so signal 9 gives 137.
int32_t runAndWait(std::span<const std::string> arguments, int32_t& exitCode) {
    exitCode = 0;
    if (arguments.empty()) return EINVAL;
    // Our own buffered output is written first, so that it appears ahead of what the command
    // prints.
    CONSOLE::flush();
    std::fflush(nullptr);
    std::vector<std::vector<char>> texts;
    std::vector<char*> argv;
    // The call wants pointers to writable, null-terminated texts; size() + 1 copies the terminator
    // along. texts owns the bytes that argv points to and has to live until the command is
    // started.
    for (const auto& a : arguments) texts.emplace_back(a.c_str(), a.c_str() + a.size() + 1);
    for (auto& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up in PATH if its name has no slash. An error comes back as the return
    // value and not in errno.
    const int started = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (started != 0) return started;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
        // A wait interrupted by a signal is repeated; other errors end it.
        if (errno != EINTR) return errno;
    }
    if (WIFEXITED(wstatus)) {
        exitCode = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        exitCode = 128 + WTERMSIG(wstatus);
    }
    return 0;
}

void TLVSYS(std::string_view command) {
    // The shell interprets the command, so pipes, redirection and wildcards work in it. Neither
    // the result nor the exit code is passed on to the caller.
    const std::string arguments[] = {"/bin/sh", "-c", std::string(command)};
    int32_t exitCode = 0;
    runAndWait(arguments, exitCode);
}

// ---------------------------------------------------------------------------
// Console menus
namespace {
// The characters of a menu frame. down, cross and up are the joints where column lines meet the
// upper, middle and lower rules.
struct BoxChars {
    char topLeft, topRight, bottomLeft, bottomRight, leftJoin, rightJoin, horizontal, side, down, cross, up;
};

const BoxChars& boxChars() {
    // These are byte values of code page 850 and become the right line characters through frame().
    // The plain set is ASCII and serves consoles without umlauts.
    static const BoxChars drawn{'\xC9', '\xBB', '\xC8', '\xBC', '\xCC', '\xB9',
                                '\xCD', '\xBA', '\xCB', '\xCE', '\xCA'};
    static const BoxChars plain{'+', '+', '+', '+', '+', '+', '-', '|', '+', '+', '+'};
    return INSTALL.umlautConsole ? drawn : plain;
}

// Frame characters are bytes of the console code page; the texts between
// them are Windows code page bytes.
std::string frame(std::string_view bytes) {
    return CONSOLE::cp850ToUtf8(bytes);
}

// The content is written at the length it has; callers fit it to the inner width first, or the
// right edge would be out of line.
void writeBoxLine(char left, std::string_view content, char right) {
    CONSOLE::writeRaw(" " + frame(std::string(1, left)) + CONSOLE::cp1252ToUtf8(content) +
                      frame(std::string(1, right)) + "\n");
}

void writeRule(char left, size_t width, char horizontal, char right) {
    CONSOLE::writeRaw(
        " " + frame(std::string(1, left) + std::string(width, horizontal) + std::string(1, right)) + "\n");
}

size_t innerWidth() {
    return INSTALL.umlautConsole ? 77 : 76;
}

// Two blanks and 75 characters fill the inner width of 77, one blank and 75 the width of 76, in
// step with innerWidth().
std::string titleText(std::string_view title) {
    if (INSTALL.umlautConsole) return "  " + FIXEDTEXT::fit(title, 75);
    std::string converted(75, ' ');
    GEOASTOAT(FIXEDTEXT::fit(title, 75), converted);
    return " " + converted;
}

std::string menuPrompt() {
    return INSTALL.language == 1 ? " Select: " : " Ihre Wahl: ";
}

// Draws the box of the item menus; cell(i) gives the cell of item i (1-based).
void drawItemBox(std::string_view title, int32_t n, int32_t perRow, size_t cellWidth, int32_t firstPause,
                 int32_t pauseStep, const std::function<std::string(int32_t)>& cell) {
    // Fills the box row by row, the last row padded with blanks. Callers choose perRow times
    // cellWidth to stay within the inner width: 5 times 15 is 75, 4 times 19 is 76.
    const auto& b = boxChars();
    const size_t w = innerWidth();
    CONSOLE::writeLine("");
    writeRule(b.topLeft, w, b.horizontal, b.topRight);
    if (!FIXEDTEXT::trimRight(title).empty()) {
        writeBoxLine(b.side, FIXEDTEXT::fit(titleText(title), w), b.side);
        writeRule(b.leftJoin, w, b.horizontal, b.rightJoin);
    }
    int32_t threshold = firstPause;
    for (int32_t first = 1; first <= n; first += perRow) {
        std::string work(80, ' ');
        for (int32_t k = 0; k < perRow && first + k <= n; ++k) {
            const std::string c = FIXEDTEXT::fit(cell(first + k), cellWidth);
            work.replace(static_cast<size_t>(k) * cellWidth, cellWidth, c);
        }
        writeBoxLine(b.side, work.substr(0, w), b.side);
        // Long lists pause after a screenful. With five items to a row and a first pause at 96,
        // the row that starts with item 96 is the 20th; the step of 115 then brings the next pause
        // 23 rows later.
        if (first >= threshold) {
            GEOPAUSE("");
            threshold += pauseStep;
        }
    }
    writeBoxLine(b.side, FIXEDTEXT::fit("  0: return      e: exit", w), b.side);
    writeRule(b.bottomLeft, w, b.horizontal, b.bottomRight);
}

std::string number3(int32_t i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", i);
    std::string s = buf;
    // A number above 999 would widen the cell, so it is shown as asterisks.
    return s.size() > 3 ? std::string("***") : s;
}

// Reads an answer line cut to width; false at the end of input.
bool readAnswer(std::string& answer, size_t width) {
    std::string line;
    if (!CONSOLE::readLine(line)) {
        CONSOLE::writeLine("");
        return false;
    }
    // Short answers are padded to the width, so a caller may look at the first character even
    // after an empty line.
    answer = FIXEDTEXT::fit(line, width);
    return true;
}

// A text that is no number gives 0, which the menus do not accept as an item.
int32_t readNumber(std::string text) {
    int32_t value = 0, flag = 0;
    GEOINT(text, value, flag);
    return flag != 0 ? 0 : value;
}
}  // namespace

namespace {
// Reads menu answers until one is chosen: -1 exit, 0 return (also at the end
// of input), else the number that choose() accepts (choose gives 0 to read on).
int32_t readChoice(const std::function<int32_t(int32_t)>& choose) {
    CONSOLE::write(menuPrompt());
    std::string answer;
    while (readAnswer(answer, 9)) {
        const std::string a = FIXEDTEXT::trimRight(answer);
        if (a == "e" || a == "E") return -1;
        if (a.empty() || a == "0") return 0;
        // The number is checked by the calling menu; one it refuses leads to reading the next line
        // without a message.
        const int32_t chosen = choose(readNumber(answer));
        if (chosen > 0) return chosen;
    }
    return 0;
}
}  // namespace

// Items are numbered by position. A number of three columns, ": " and ten characters of text, set
// to the right if shorter, make up the cell of 15.
int32_t DIASEL(std::string_view title, std::span<const std::string> items, int32_t n) {
    n = std::min<int32_t>(n, static_cast<int32_t>(items.size()));
    drawItemBox(title, n, 5, 15, 96, 115, [&](int32_t i) {
        const std::string& item = items[i - 1];
        std::string field =
            item.size() >= 10 ? item.substr(0, 10) : std::string(10 - item.size(), ' ') + item;
        return number3(i) + ": " + field;
    });
    return readChoice([n](int32_t k) { return k >= 1 && k <= n ? k : 0; });
}

// Here the items carry their own numbers in their first three characters, and the result is the
// position of the item with the number typed: if the second item starts with " 12", the answer 12
// gives 2. A number from 1 to 100 that no item carries is returned as typed, so the result can be
// larger than n.
int32_t DIASELUP(std::string_view title, std::span<const std::string> items, int32_t n) {
    n = std::min<int32_t>(n, static_cast<int32_t>(items.size()));
    drawItemBox(title, n, 5, 15, 96, 115, [&](int32_t i) { return FIXEDTEXT::fit(items[i - 1], 15); });
    return readChoice([&](int32_t k) {
        if (k < 1 || k > 100) return 0;
        for (int32_t i = 0; i < n; ++i) {
            if (readNumber(FIXEDTEXT::fit(items[i], 3) + " ") == k) return i + 1;
        }
        return k;
    });
}

// Selects one item or a range. In first, -1 means exit and 0 return, and in both cases last is
// left unchanged. For a single number last is 0; "3-7" gives 3 and 7.
void DIASEL20(std::string_view title, std::span<const std::string> items, int32_t n, int32_t& first,
              int32_t& last) {
    n = std::min<int32_t>(n, static_cast<int32_t>(items.size()));
    drawItemBox(title, n, 4, 19, 76, 96,
                [&](int32_t i) { return number3(i) + ": " + FIXEDTEXT::fit(items[i - 1], 12) + "  "; });
    std::string prompt;
    if (INSTALL.language == 1) {
        prompt = " Select number_1 [- number_2]: ";
    } else {
        prompt = INSTALL.umlautConsole ? " W\x84hlen Sie Nummer_1 [- Nummer_2]: "
                                       : " Waehlen Sie Nummer_1 [- Nummer_2]: ";
    }
    // The prompt for umlaut consoles holds a byte of code page 850, so it is converted on the way
    // out.
    CONSOLE::writeRaw(INSTALL.umlautConsole ? CONSOLE::cp850ToUtf8(prompt) : prompt);
    std::string answer;
    while (true) {
        if (!readAnswer(answer, 10)) {
            first = 0;
            return;
        }
        const std::string a = FIXEDTEXT::trimRight(answer);
        if (a == "e" || a == "E") {
            first = -1;
            return;
        }
        if (a.empty() || a == "0") {
            first = 0;
            return;
        }
        std::string firstText, lastText;
        const size_t dash = answer.find('-');
        if (dash != std::string::npos) {
            firstText = answer.substr(0, std::min<size_t>(dash, 9));
            lastText = answer.substr(dash + 1, 9);
        } else {
            firstText = answer.substr(0, 9);
        }
        int32_t f = 0, flag = 0;
        GEOINT(firstText, f, flag);
        int32_t l = 0;
        if (flag != 0) {
            f = 0;
        } else if (!FIXEDTEXT::trimRight(lastText).empty()) {
            int32_t lflag = 0;
            GEOINT(lastText, l, lflag);
            // A second number that cannot be read is replaced by one far beyond the list, so that
            // the test below refuses the answer. A first number that cannot be read becomes 0,
            // with the same effect.
            if (lflag != 0) l = 10000000;
        }
        // A second number of 0 stands for none, which also covers "5-" with nothing after the
        // dash. A range running backwards such as "5-3" is refused, and the answer is asked for
        // again.
        if (f >= 1 && f <= n && l >= 0 && l <= n && (l == 0 || l >= f)) {
            first = f;
            last = l;
            return;
        }
        CONSOLE::writeFree("Input-Error: " + answer);
    }
}

// Draws a table of five choices plus exit and return, and waits for a single character. Returns 1
// to 5, -1 for exit, and 0 for return or the end of input.
int32_t DIAKEY5(std::string_view title, std::span<const std::string, 5> labels1,
                std::span<const std::string, 5> labels2) {
    const auto& b = boxChars();
    // The widths add up to 71, and the six lines between the columns make 77, the width of the
    // title row above them.
    const size_t widths[7] = {10, 10, 10, 10, 10, 10, 11};
    auto rule = [&](char left, char join, char right) {
        std::string s(1, left);
        for (size_t k = 0; k < 7; ++k) {
            s += std::string(widths[k], b.horizontal);
            s.push_back(k == 6 ? right : join);
        }
        return frame(s);
    };
    auto row = [&](const std::array<std::string, 7>& cells) {
        std::string s = frame(std::string(1, b.side));
        for (size_t k = 0; k < 7; ++k)
            s += CONSOLE::cp1252ToUtf8(FIXEDTEXT::fit(cells[k], widths[k])) + frame(std::string(1, b.side));
        return s;
    };
    CONSOLE::writeLine("");
    // Without a title the table needs its own top edge. With one, the rule below the title takes
    // that part and carries the joints of the column lines.
    if (FIXEDTEXT::trimRight(title).empty()) {
        CONSOLE::writeRaw(" " + rule(b.topLeft, b.down, b.topRight) + "\n");
    } else {
        writeRule(b.topLeft, 77, b.horizontal, b.topRight);
        writeBoxLine(b.side, FIXEDTEXT::fit(titleText(title), 77), b.side);
        CONSOLE::writeRaw(" " + rule(b.leftJoin, b.down, b.rightJoin) + "\n");
    }
    CONSOLE::writeRaw(
        " " + row({labels1[0], labels1[1], labels1[2], labels1[3], labels1[4], "   exit   ", "  return   "}) +
        "\n");
    // The second row of labels is drawn if at least one of them has text.
    bool second = false;
    for (const auto& l : labels2) second = second || !FIXEDTEXT::trimRight(l).empty();
    if (second)
        CONSOLE::writeRaw(" " + row({labels2[0], labels2[1], labels2[2], labels2[3], labels2[4], "", ""}) +
                          "\n");
    CONSOLE::writeRaw(" " + rule(b.leftJoin, b.cross, b.rightJoin) + "\n");
    CONSOLE::writeRaw(" " +
                      row({"    1     ", "    2     ", "    3     ", "    4     ", "    5     ", "    e     ",
                           "   enter   "}) +
                      "\n");
    CONSOLE::writeRaw(" " + rule(b.bottomLeft, b.up, b.bottomRight) + "\n");
    CONSOLE::write(menuPrompt());
    std::string answer;
    while (readAnswer(answer, 1)) {
        const char c = answer[0];
        // A digit counts if its label in the first row has text; the key of an unused column is
        // passed over and the next line is read.
        if (c >= '1' && c <= '5' && !FIXEDTEXT::trimRight(labels1[c - '1']).empty()) return c - '0';
        if (c == 'e' || c == 'E') return -1;
        if (c == ' ' || c == '0') return 0;
    }
    return 0;
}
