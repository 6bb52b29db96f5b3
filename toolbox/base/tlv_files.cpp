#include "tlv_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/geoutil_text.h"
#include "tlv_caterror.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

std::string g_projectFolder;                // empty until found
std::optional<std::string> g_isofalter;     // empty until looked up

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The project folder: the nearest folder from start upwards that holds
// filname; start itself when none does. start ends with the separator.
std::string projectFolderFrom(const std::string& start) {
    const char sep = INSTALL.pathSeparator;
    size_t p = start.size();
    while (true) {
        if (isFile(start.substr(0, p) + "filname")) return start.substr(0, p);
        if (p <= 1) return start;  // the root has been tried
        const size_t previous = start.rfind(sep, p - 2);
        if (previous == std::string::npos) return start;
        p = previous + 1;
    }
}

}  // namespace

void GIBCWD(std::string& folder) {
    if (g_projectFolder.empty()) {
        std::error_code ec;
        std::string start = std::filesystem::current_path(ec).string();
        if (ec) start.clear();
        if (start.empty() || start.back() != INSTALL.pathSeparator) start.push_back(INSTALL.pathSeparator);
        g_projectFolder = projectFolderFrom(start);
    }
    folder = g_projectFolder;
}

void setCatalogueFolder(std::string_view folder) {
    g_projectFolder = std::string(folder);
    if (g_projectFolder.empty() || g_projectFolder.back() != INSTALL.pathSeparator)
        g_projectFolder.push_back(INSTALL.pathSeparator);
    g_isofalter.reset();
}

void FILENAME(std::string_view key, std::string& value, int32_t& sp, int32_t& blk, int32_t& ierr) {
    std::string folder;
    GIBCWD(folder);
    std::string found;
    lookUpLogicalName(folder, key, found, sp, blk, ierr);
    if (ierr != 0) return;
    const char sep = INSTALL.pathSeparator;
    const std::string install = std::string(1, sep) + "talveron" + sep;
    if (FIXEDTEXT::lowerCopy(found).starts_with("l:" + install)) {
        const size_t q = folder.find(install);
        if (q != std::string::npos) found = folder.substr(0, q) + found.substr(2);
    }
    value = found;
}

bool folderOf(std::string_view key, std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    std::string value;
    FILENAME(key, value, sp, blk, status);
    if (status != 0) {
        if (status < 0) status = 1;
        return false;
    }
    folder = FIXEDTEXT::trimRight(value);
    const char sep = INSTALL.pathSeparator;
    while (folder.size() > 1 && folder.back() == sep) folder.pop_back();
    if (folder.empty() || folder.back() != sep) folder += sep;
    if (key == "geotmp") makeFolder(folder);
    return true;
}

void makeFolder(std::string_view folder) {
    if (folder.empty()) return;
    std::error_code ec;
    const std::filesystem::path path(folder);
    if (std::filesystem::exists(path, ec) || ec) return;
    std::filesystem::create_directories(path, ec);
}

void splitWhereMissing(std::string_view folder, std::string& there, std::string& missing) {
    const char sep = INSTALL.pathSeparator;
    std::error_code ec;
    there = std::string(folder);
    missing.clear();
    while (!there.empty() && there.back() == sep && !std::filesystem::is_directory(there, ec)) {
        there.pop_back();
        const size_t cut = there.rfind(sep);
        const size_t start = cut == std::string::npos ? 0 : cut + 1;
        missing = there.substr(start) + sep + missing;
        there.resize(start);
    }
}

bool tableFolders(std::string& data, std::string& shared, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geodbs", data, sp, blk, status);
    if (status > 0) return false;
    status = 0;
    const char sep = INSTALL.pathSeparator;
    data = FIXEDTEXT::trimRight(data);
    if (!data.empty() && data.back() != sep) data += sep;
    shared = FIXEDTEXT::trimRight(PATHOPTION());
    if (!shared.empty() && shared.back() != sep) shared += sep;
    return true;
}

void ISOFALTER(std::string& folder, int32_t& ierr) {
    ierr = 0;
    if (!g_isofalter) {
        std::string geodbs;
        int32_t sp = 0, blk = 0;
        FILENAME("geodbs", geodbs, sp, blk, ierr);
        if (ierr != 0) {
            CATERR("isofalter");
            return;
        }
        const std::string shared = FIXEDTEXT::trimRight(PATHOPTION());
        const char sep = INSTALL.pathSeparator;
        if (shared.empty()) {
            g_isofalter = std::string();
        } else {
            // The search starts before a trailing separator.
            const size_t end = shared.back() == sep ? shared.size() - 1 : shared.size();
            const size_t i = end == 0 ? std::string::npos : shared.rfind(sep, end - 1);
            g_isofalter = i == std::string::npos ? geodbs : shared.substr(0, i + 1);
        }
    }
    folder = *g_isofalter;
}

void ISOFALTER_RESET() {
    g_isofalter.reset();
}

int32_t TLVSYS(std::span<const std::string> arguments, int32_t& status) {
    int32_t exitCode = 0;
    const int32_t started = runAndWait(arguments, exitCode);
    if (started != 0) {
        CONSOLE::writeFree(std::strerror(started));
        status = started;
        return started;
    }
    status = exitCode;
    return exitCode;
}

void resetFiles() {
    g_projectFolder.clear();
    g_isofalter.reset();
}

namespace {

std::string filesState() {
    return SUBSYSTEM::StateText()("projectFolder", g_projectFolder)("isofalter", g_isofalter).text();
}

// A file that a tool would have said it saved is not there.
constexpr int32_t kNotWrittenMessage = 3163;
constexpr int32_t kUnchangedMessage = 806;

}  // namespace

bool outputInProject(std::string_view output, int32_t& status) {
    namespace fs = std::filesystem;
    std::string project;
    GIBCWD(project);
    const std::string given = FIXEDTEXT::trimRight(output);
    fs::path folder = fs::path(given).parent_path();
    if (folder.is_absolute()) {
        // An absolute name is taken by its part below the project, read as
        // written (a folder linked inside the project belongs to it) or, for
        // a project reached through a link, with the links resolved; one
        // elsewhere is named whole in the message.
        const auto inside = [](const fs::path& part) { return !part.empty() && *part.begin() != ".."; };
        fs::path below = folder.lexically_normal().lexically_relative(fs::path(project).lexically_normal());
        if (!inside(below)) {
            std::error_code ec;
            const fs::path root = fs::weakly_canonical(fs::path(project), ec);
            below = ec ? fs::path() : fs::weakly_canonical(folder, ec).lexically_relative(root);
            if (ec) below.clear();
        }
        std::string path;
        if (!inside(below)) return PATHINFOLDER(project, given, path, status, true);
        folder = below;
    }
    // Links the user made inside the project are followed: users link result
    // folders on purpose, and the output is written through them.
    std::string path;
    return PATHINFOLDER(project, folder.string(), path, status, true);
}

std::string shownName(std::string_view path) {
    namespace fs = std::filesystem;
    const std::string given = FIXEDTEXT::trimRight(path);
    std::string shown = given;
    if (!given.empty()) {
        std::string catalogue;
        GIBCWD(catalogue);
        while (catalogue.size() > 1 && catalogue.back() == INSTALL.pathSeparator) catalogue.pop_back();
        // The project the tools work on is the catalogue's folder; only the
        // installation's own catalogue, in the folder talveron itself, has
        // its project in the folder of the project's code below it. A file
        // there is named from that project, another file of the
        // installation from the installation's folder.
        std::vector<fs::path> projects;
        const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
        if (!code.empty() && FIXEDTEXT::lowerCopy(fs::path(catalogue).filename().string()) == "talveron")
            projects.push_back((fs::path(catalogue) / code).lexically_normal());
        projects.push_back(fs::path(catalogue).lexically_normal());
        std::error_code ec;
        const fs::path full = fs::absolute(fs::path(given), ec).lexically_normal();
        bool named = false;
        for (const fs::path& project : projects) {
            const fs::path below = ec ? fs::path() : full.lexically_relative(project);
            if (named || below.empty() || *below.begin() == ".." || below == ".") continue;
            shown = below.generic_string();
            named = true;
        }
        if (!named && given.starts_with(std::string(".") + INSTALL.pathSeparator)) shown = given.substr(2);
        if (INSTALL.pathSeparator != '/') std::replace(shown.begin(), shown.end(), '/', INSTALL.pathSeparator);
    }
    return CONSOLE::utf8ToCp1252(shown);
}

bool saidSaved(std::string_view file, std::string_view english, std::string_view german) {
    const std::string path = FIXEDTEXT::trimRight(file);
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
        DAFFIRM(shownName(path) + std::string(INSTALL.language == 1 ? english : german), 1);
        return true;
    }
    CatValues v;
    v.a(shortenedPath(shownName(path)), 64);
    int32_t status = 0;
    CATMESS("TLVTOOLS", kNotWrittenMessage, v, status);
    return false;
}

void saidUnchanged(std::string_view table) {
    CatValues v;
    v.a(shortenedPath(shownName(FIXEDTEXT::trimRight(table))), 64);
    int32_t status = 0;
    CATMESS("TLVTOOLS", kUnchangedMessage, v, status);
}

std::string changedRecords(int64_t count, std::string_view table) {
    const std::string t(table);
    if (INSTALL.language == 1)
        return countedText(count, t.empty() ? " record has been changed" : " record of " + t + " has been changed",
                           t.empty() ? " records have been changed" : " records of " + t + " have been changed");
    const std::string of = t.empty() ? "" : " von " + t;
    return " In " + countedText(count, " Zeile" + of + " wurden Werte eingetragen", " Zeilen" + of + " wurden Werte eingetragen");
}

}  // namespace TLV

VELDRA_SUBSYSTEM(toolbox_files, TLV::resetFiles)
VELDRA_SUBSYSTEM_STATE(toolbox_files, TLV::filesState)
