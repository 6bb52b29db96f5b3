#include "routine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "caterror.h"
#include "console.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "subsystem.h"
#include "utilit90.h"
#include "foundation/base/messagepath.h"


namespace {

constexpr size_t kLineWidth = 300;
// Lines of these files end in blanks or NUL bytes.
constexpr std::string_view kLinePadding{" \0", 2};

// Reads one line of a text file as a 300-character line would hold it (a
// trailing CR removed, longer lines cut). Returns false at the end of the
// file; ioError is set when the read failed for another reason.
bool readTextLine(std::ifstream& in, std::string& line, bool& ioError) {
    ioError = false;
    line.clear();
    if (!std::getline(in, line)) {
        ioError = in.bad();
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    return true;
}

// Ends the run after an I/O failure of a start-up file: FILNAM 10 names
// the file, the run time's text of the failure follows (the protocol is
// not open yet).
[[noreturn]] void stopOnIoError(const std::string& path, int error) {
    const std::string shown = FIXEDTEXT::trimRight(path, kLinePadding);
    CatValues values;
    values.a(shortenedPath(shown), 64);
    int32_t status = 0;
    CATMESS("FILNAM", 10, values, status);
    ERRORLOGMOD::OUTMESS(std::strerror(error != 0 ? error : EIO));
    CONSOLE::stopProgram(1);
}

// The folder name that follows the installation folder mark found at the
// 0-based index mark of a geodbs line: from skip characters after the mark
// up to the next occurrence of the character just before the mark.
bool projectFromMark(const std::string& line, size_t mark, size_t skip, std::string& code) {
    if (mark == 0) return false;
    const char delimiter = line[mark - 1];
    const size_t start = mark + skip;
    const std::string trimmed = FIXEDTEXT::trimRight(line, kLinePadding);
    if (trimmed.empty() || trimmed.size() < start + 1) return false;
    const size_t end = line.find(delimiter, start);
    if (end == std::string::npos) return false;
    code = line.substr(start, std::min<size_t>(end - start, 8));
    return true;
}

// Ends the run when no logical-name table was found: FILNAM 2 names the
// table and the current folder in which it was looked for (the installation
// folder was searched as well).
[[noreturn]] void stopWithoutTable(const std::string& currentFolder) {
    const std::string folder = FIXEDTEXT::trimRight(currentFolder, kLinePadding);
    CatValues values;
    values.a(shortenedPath(folder), 64);
    int32_t status = 0;
    CATMESS("FILNAM", 2, values, status);
    ABORTPAUSE(INSTALL.language == 1 ? "Press enter to abort the program"
                                     : "Geben Sie Enter ein, um das Programm zu beenden");
    CONSOLE::stopProgram(1);
}

// Ends the run when the current folder has no logical-name table of its own
// and the one found is the installation's, which belongs to the
// installation's folder (it names the folders of its current project from
// there): FILNAM 3 names the table missing in the current folder and the
// one not taken.
[[noreturn]] void stopWithForeignTable(const std::string& currentFolder, const std::string& table) {
    const std::string own = FIXEDTEXT::trimRight(currentFolder, kLinePadding) + INSTALL.pathSeparator + "filname";
    CatValues values;
    values.a(shortenedPath(own), 64).a(shortenedPath(table), 64);
    int32_t status = 0;
    CATMESS("FILNAM", 3, values, status);
    ABORTPAUSE(INSTALL.language == 1 ? "Press enter to abort the program"
                                     : "Geben Sie Enter ein, um das Programm zu beenden");
    CONSOLE::stopProgram(1);
}

// Whether the table lies in the folder.
bool tableOfFolder(const std::string& table, const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::weakly_canonical(std::filesystem::path(table).parent_path(), ec);
    if (ec) return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(FIXEDTEXT::trimRight(folder, kLinePadding), ec);
    return !ec && a == b;
}

// Reads the project code from the geodbs line of the logical-name table.
void readProjectCode(const std::string& table) {
    std::string code;
    int32_t error = 0;
    if (!catalogueProjectCode(table, false, false, code, error)) stopOnIoError(table, error);
    INSTALL.projectCode = code;
}

// True when the line, without trailing blanks and in lower case, is "yes".
bool exactlyYes(const std::string& line) {
    return FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(line, kLinePadding)) == "yes";
}

// Reads the lines of talveron.cfg that the engine uses.
void readConfiguration(const std::string& path, const std::string& currentFolder) {
    ConfigurationLines config;
    if (!readConfigurationLines(path, config)) stopOnIoError(path, config.error);
    // Lines whose read error ends the run; the others are read as far as they go.
    constexpr bool kErrorEnds[17] = {false, true,  false, true,  true,  false, true, true, false,
                                     true,  false, true,  false, false, false, true, false};
    if (config.error != 0 && config.count < 16 && kErrorEnds[config.count + 1]) stopOnIoError(path, config.error);
    const auto& lines = config.lines;
    const auto count = static_cast<size_t>(config.count);
    if (count >= 2) INSTALL.rootFolder = configuredRootFolder(lines[1], currentFolder);
    if (count >= 9) INSTALL.largeScreen = exactlyYes(lines[8]);
    if (count >= 11) INSTALL.binaryArrayFiles = exactlyYes(lines[10]);
    if (count >= 14) {
        std::string text = lines[13];
        const size_t first = text.find_first_not_of(" ,");
        if (first != std::string::npos) {
            const size_t end = text.find_first_of(" ,", first);
            std::string token =
                text.substr(first, end == std::string::npos ? std::string::npos : end - first);
            int32_t value = 0;
            int32_t flag = 0;
            if (token.find_first_not_of("+-0123456789") == std::string::npos) {
                GEOINT(token, value, flag);
                if (flag == 0) INSTALL.platformCode = value;
            }
        }
    }
    if (count >= 15)
        INSTALL.language = (lines[14].size() > 0 && (lines[14][0] == 'g' || lines[14][0] == 'G')) ? 2 : 1;
    if (count >= 16) {
        INSTALL.umlautConsole = FIXEDTEXT::lowerCopy(lines[15]).compare(0, 3, "yes") == 0;
    } else {
        INSTALL.umlautConsole =
            !(count >= 15 && FIXEDTEXT::lowerCopy(lines[14]).find("ascii") != std::string::npos);
    }
}

}  // namespace

bool readConfigurationLines(const std::string& path, ConfigurationLines& config) {
    config = ConfigurationLines{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        config.error = errno != 0 ? errno : ENOENT;
        return false;
    }
    std::string line;
    bool ioError = false;
    while (config.count < 16) {
        if (!readTextLine(in, line, ioError)) {
            if (ioError) config.error = errno != 0 ? errno : EIO;
            break;
        }
        config.lines[static_cast<size_t>(config.count++)] = line;
    }
    return true;
}

std::string configuredRootFolder(const std::string& line, const std::string& currentFolder) {
    std::string root;
    const std::string lower = FIXEDTEXT::lowerCopy(line);
    auto cutAtBlank = [](std::string text) {
        const size_t blank = text.find(' ');
        if (blank != std::string::npos) text.resize(blank);
        return text;
    };
    if (lower.compare(0, 2, "l:") == 0) {
        const bool driveLetters = currentFolder.size() >= 2 && currentFolder[1] == ':';
        if (driveLetters) {
            root = cutAtBlank(currentFolder.substr(0, 1) + line.substr(1));
        } else {
            root = cutAtBlank(line.substr(2));
        }
    } else if (!lower.empty() &&
               std::string_view("abcdefghijklmnopqrstuvwxyz$_/").find(lower[0]) != std::string_view::npos) {
        root = cutAtBlank(line);
    }
    root = FIXEDTEXT::trimRight(root, kLinePadding);
    if (root.empty() || root.back() != INSTALL.pathSeparator) root.push_back(INSTALL.pathSeparator);
    return root;
}

bool catalogueProjectCode(const std::string& table, bool withGeols, bool keepCase, std::string& code,
                          int32_t& error) {
    code.clear();
    error = 0;
    std::ifstream in(table, std::ios::binary);
    if (!in) {
        error = errno != 0 ? errno : ENOENT;
        return false;
    }
    std::string original;
    bool ioError = false;
    while (readTextLine(in, original, ioError)) {
        const std::string line = FIXEDTEXT::lowerCopy(original);
        const bool key = line.compare(0, 6, "geodbs") == 0 || (withGeols && line.compare(0, 6, "geols ") == 0);
        if (!key) {
            code.clear();
            continue;
        }
        const std::string& source = keepCase ? original : line;
        const size_t pathItem = line.find("path(");
        const std::string_view searched =
            std::string_view(line).substr(0, pathItem == std::string::npos ? kLineWidth : pathItem);
        const size_t installMark = searched.rfind("talveron");
        std::string found;
        if (installMark != std::string_view::npos) {
            if (projectFromMark(source, installMark, 9, found)) {
                code = found;
                return true;
            }
            continue;
        }
        const size_t otherMark = line.find("senvik");
        if (otherMark != std::string::npos) {
            if (projectFromMark(source, otherMark, 7, found)) {
                code = found;
                return true;
            }
            continue;
        }
        code.clear();
    }
    if (ioError) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

void CONFIGURATIONMISSING() {
    CONSOLE::writeFree("Message 10 in GEOREG:");
    CONSOLE::writeFree("Error: File TALVERON.CFG missing");
    const std::vector<std::string> places = PATHNAMEPLACES("talveron.cfg");
    for (size_t k = 0; k < places.size(); ++k)
        CONSOLE::writeFree((k == 0 ? " Looked for: " : "             ") + places[k]);
    CONSOLE::writeFree(" make example-install lays one in ~/talveron (or in $TALVERON_ROOT).");
}

void GEOREG() {
    // 1. Current folder and platform.
    std::string folder;
    GIBCWD(folder);
    std::error_code ec;
    std::string realFolder = std::filesystem::current_path(ec).string();
    if (ec || realFolder.size() != folder.size()) realFolder = folder;
    INSTALL.platformCode = GEOPORT();

    // 2. Path separator.
    if (folder.find('\\') != std::string::npos) {
        INSTALL.pathSeparator = '\\';
    } else if (folder.find('/') != std::string::npos) {
        INSTALL.pathSeparator = '/';
    }
    const char sep = INSTALL.pathSeparator;

    // 3. The logical-name table: in the current folder when that lies below
    //    the installation folder, else where the installation keeps it.
    std::string table;
    if (folder.rfind(std::string("talveron") + sep) != std::string::npos) {
        const std::string candidate = FIXEDTEXT::trimRight(realFolder, kLinePadding) + sep + "filname";
        if (std::filesystem::is_regular_file(candidate, ec)) table = candidate;
    }
    if (table.empty()) PATHNAME("filname", table);

    // 4. The installation configuration, before the project code, so that a
    //    missing logical-name table is reported in the configured language.
    std::string config;
    PATHNAME("talveron.cfg", config);
    if (config.empty() || !std::filesystem::exists(config, ec)) {
        CONFIGURATIONMISSING();
        // Without the logical-name table as well (a folder that is no
        // project): where it was looked for, and the same end.
        if (table.empty() || !std::filesystem::exists(table, ec)) stopWithoutTable(folder);
        // Waits for Enter only when somebody can answer at the console.
        ABORTPAUSE("Press enter to abort the program");
        CONSOLE::stopProgram(1);
    }

    // 5 to 7. Lines of the configuration.
    readConfiguration(config, folder);

    // 8. Project code. A folder without a table of its own runs only in the
    //    installation's folder on the installation's table: a project that
    //    lost its table would otherwise run on another folder's.
    if (table.empty() || !std::filesystem::exists(table, ec)) stopWithoutTable(folder);
    if (!tableOfFolder(table, realFolder)) stopWithForeignTable(folder, table);
    readProjectCode(table);

    // 9. Work-area size in megabytes.
    std::string memory;
    int32_t sp = 0;
    int32_t blk = 0;
    int32_t status = 0;
    FILENAME("memory", memory, sp, blk, status);
    if (status != 0) memory.assign(1, '0');
    int32_t megabytes = 0;
    int32_t flag = 0;
    GEOINT(memory, megabytes, flag);
    if (flag != 0) megabytes = 0;
    INSTALL.memoryMB = std::clamp(megabytes, 8, 16000);

    // 10. Version label.
    INSTALL.versionLabel = "2023/64Bit";
}

