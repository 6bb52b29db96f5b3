#include "tlvroutine.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_settingsitems.h"
#include "tlvdata.h"
#include "foundation/base/utilit90.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

namespace fs = std::filesystem;

constexpr char kSep = '/';

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string currentFolder() {
    std::error_code ec;
    std::string folder = fs::current_path(ec).string();
    if (ec) folder.clear();
    return folder;
}

// The yes test: the first 10 characters, left-adjusted and lower-cased,
// begin with "yes".
bool yesTest(const std::string& line) {
    const std::string head = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimLeft(line.substr(0, std::min<size_t>(line.size(), 10))));
    return head.compare(0, 3, "yes") == 0;
}

// The first item of a line that is read as one free item (blank- or
// comma-separated); empty for a line without one.
std::string freeItem(const std::string& line) {
    const size_t first = line.find_first_not_of(" ,\t");
    if (first == std::string::npos) return {};
    const size_t end = line.find_first_of(" ,\t", first);
    return line.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

// An integer item; false for an item that is no integer.
bool integerItem(const std::string& line, int32_t& value) {
    std::string item = freeItem(line);
    if (item.empty() || item.find_first_not_of("+-0123456789") != std::string::npos) return false;
    int32_t flag = 0;
    GEOINT(item, value, flag);
    return flag == 0;
}

// Line 12: cut at the first blank, empty unless it begins with a letter,
// "$", "_" or "/"; true only for exactly "yes".
bool maximiseSetting(const std::string& line) {
    std::string value = FIXEDTEXT::lowerCopy(line);
    if (value.empty() || std::string_view("abcdefghijklmnopqrstuvwxyz$_/").find(value[0]) == std::string_view::npos)
        return false;
    const size_t blank = value.find(' ');
    if (blank != std::string::npos) value.resize(blank);
    return value == "yes";
}

// Line 13: the character height of the screen window.
int32_t charHeightSetting(const std::string& line) {
    std::string text = line;
    int32_t value = 0, flag = 0;
    GEOINT(text, value, flag);
    if (flag != 0 || FIXEDTEXT::isBlank(line)) return 20;
    if (value <= 5) return 6;
    if ((value >= 6 && value <= 14) || value == 16 || value == 18 || value == 20) return value;
    return 20;
}

// The system's text of a failed read of the root catalogue, in a box.
void catalogueFailure(const std::string& table, int error) {
    std::string text = "filname: " + std::string(std::strerror(error != 0 ? error : EIO));
    if (text.size() > 50) text.resize(50);
    DAFFIRM(text, 1);
    (void)table;
}

// The root catalogue: filname by its exact name in the places of the
// start-up (see tlvroutine.h); empty when none holds one.
std::string findCatalogue(const std::string& cwd) {
    const std::string here = cwd + kSep;
    const std::string install = installationFolder(here);
    // The project of the file of the command line comes last, from any
    // folder.
    const std::string ofFile = LAUNCH.fileProject.empty() ? std::string() : LAUNCH.fileProject + kSep + "filname";
    if (install.empty()) {
        std::string table;
        PATHNAME("filname", table);
        if (isFile(table)) return table;
        return isFile(ofFile) ? ofFile : std::string();
    }
    std::vector<std::string> candidates{here + "filname", install + "filname"};
    // The project folder of the current folder's path: the first folder
    // below the installation folder.
    const size_t next = here.find(kSep, install.size());
    if (next != std::string::npos && next > install.size()) candidates.push_back(here.substr(0, next + 1) + "filname");
    if (!LAUNCH.hintFolder.empty()) candidates.push_back(LAUNCH.hintFolder + kSep + "filname");
    candidates.push_back(ofFile);
    for (const auto& c : candidates)
        if (isFile(c)) return c;
    return {};
}

// The paths of the command line from the folder the program was started
// in, for a run that works in another folder.
void commandLinePathsAbsolute() {
    for (std::string* text : {&LAUNCH.firstFile, &LAUNCH.secondFile}) {
        const std::string path = FIXEDTEXT::trimRight(*text);
        if (path.empty() || path.front() == kSep) continue;
        std::error_code ec;
        const fs::path from = LAUNCH.startFolder.empty() ? fs::current_path(ec) : fs::path(LAUNCH.startFolder);
        // The second argument is a path only when it names something there.
        if (text == &LAUNCH.secondFile && !fs::exists(fs::symlink_status(from / path, ec))) continue;
        *text = FIXEDTEXT::fit((from / path).lexically_normal().string(), std::max<size_t>(text->size(), 256));
    }
}

// A catalogue of another folder than the current one, taken from the
// project of the file of the command line or naming its folders from its
// own folder ("./..."): the program works in the catalogue's folder, where
// every lookup of the project starts and from where its folders are named,
// as if it had been started there; the paths of the command line keep
// naming what they named. False when the folder cannot be entered.
bool workInFolderOf(const std::string& table) {
    const std::string folder = table.substr(0, table.rfind(kSep));
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec && fs::equivalent(here, folder.empty() ? std::string(1, kSep) : folder, ec)) return true;
    const bool ofFile = !LAUNCH.fileProject.empty() && table == LAUNCH.fileProject + kSep + "filname";
    if (!ofFile && !catalogueNamesFoldersFromItsFolder(table)) return true;
    commandLinePathsAbsolute();
    fs::current_path(folder.empty() ? std::string(1, kSep) : folder, ec);
    if (ec) return false;
    resetCurrentFolder();
    return true;
}

}  // namespace

std::string installationFolder(std::string_view path) {
    const std::string lower = FIXEDTEXT::lowerCopy(path);
    const std::string mark = std::string(1, kSep) + "talveron" + kSep;
    const size_t at = lower.rfind(mark);
    if (at == std::string::npos) return {};
    return std::string(path.substr(0, at + mark.size()));
}

int32_t TLVCFG_RD(int32_t& status) {
    status = 0;
    std::string path;
    PATHNAME("talveron.cfg", path);
    ConfigurationLines config;
    if (path.empty() || !isFile(path) || !readConfigurationLines(path, config)) {
        CONFIGURATIONMISSING();
        status = 1;
        return TLVCONFIG.systemCode;
    }
    const auto& l = config.lines;
    const int32_t n = config.count;
    TLVCONFIG.linesRead = n;
    // The installation root is the folder that holds the configuration:
    // its projects lie below it, and no project is made outside it, whatever
    // folder line 2 names (an installation copied elsewhere, or a project
    // that carries its own configuration, names another).
    INSTALL.rootFolder = fs::path(path).parent_path().string() + kSep;
    // Every other line on its own; a missing line keeps the start value.
    if (n >= 3) {
        int32_t mb = 0;
        if (integerItem(l[2], mb) && mb > 0) TLVCONFIG.newProjectMemoryMB = mb;
    }
    if (n >= 4) TLVCONFIG.switch4 = yesTest(l[3]);
    if (n >= 6) TLVCONFIG.switch6 = yesTest(l[5]);
    if (n >= 7) {
        std::string editor = l[6];
        const size_t gap = editor.find("  ");
        if (gap != std::string::npos) editor.resize(gap);
        editor = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(editor));
        if (editor.size() > 64) editor.resize(64);
        TLVCONFIG.editor = editor;
    }
    if (n >= 9) TLVCONFIG.switch9 = yesTest(l[8]);
    if (n >= 10) TLVCONFIG.projectFormat = FIXEDTEXT::trimRight(l[9].substr(0, std::min<size_t>(l[9].size(), 4)));
    if (n >= 11) LINEFILES.binary = SCREENWIN.binaryGraphics = yesTest(l[10]);
    if (n >= 12) SCREENWIN.frameMaximise = maximiseSetting(l[11]);
    if (n >= 13) REQUESTS.charHeight = charHeightSetting(l[12]);
    if (n >= 14) {
        int32_t code = 0;
        if (integerItem(l[13], code)) TLVCONFIG.systemCode = code;
    }
    if (n >= 15) INSTALL.language = (!l[14].empty() && (l[14][0] == 'g' || l[14][0] == 'G')) ? 2 : 1;
    if (n >= 16) {
        INSTALL.umlautConsole = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimLeft(l[15])).compare(0, 3, "yes") == 0;
    } else {
        INSTALL.umlautConsole = !(n >= 15 && FIXEDTEXT::lowerCopy(l[14]).find("ascii") != std::string::npos);
    }
    INSTALL.platformCode = TLVCONFIG.systemCode;
    // Paths are joined with "/" on this system, whatever the system code.
    INSTALL.pathSeparator = kSep;
    TLVCONFIG.ntv2Grid = isFile(FIXEDTEXT::trimRight(INSTALL.rootFolder) + "database" + kSep + "beta2007.gsb");
    if (n < 16) {
        CatValues values;
        values.i(n);
        int32_t shown = 0;
        CATMESS("TALVERON", 170, values, shown);
    }
    return TLVCONFIG.systemCode;
}

void GEOREG(int32_t& status) {
    status = 0;
    INSTALL.pathSeparator = kSep;
    const std::string cwd = currentFolder();

    // 1 to 3. The root catalogue and the catalogue folder.
    const std::string table = findCatalogue(cwd);
    if (table.empty()) {
        CatValues values;
        values.a(shortenedPath(cwd), 64);
        CATMESS("FILNAM", 2, values, status);
        status = 1;
        return;
    }
    if (!workInFolderOf(table)) {
        CatValues values;
        values.a(shortenedPath(table.substr(0, table.rfind(kSep))), 64);
        CATMESS("TALVERON", 20, values, status);
        status = 1;
        return;
    }
    setCatalogueFolder(table.substr(0, table.rfind(kSep) + 1));

    // 4. The project code, as the catalogue's geodbs or geols line names it.
    std::string code;
    int32_t error = 0;
    if (!catalogueProjectCode(table, true, true, code, error)) {
        catalogueFailure(table, error);
        status = 1;
        return;
    }
    INSTALL.projectCode = code;

    // 5. The installation configuration.
    TLVCFG_RD(status);
    if (status != 0) return;

    // 6. The work-area size.
    std::string memory;
    int32_t sp = 0, blk = 0, ierr = 0;
    FILENAME("memory", memory, sp, blk, ierr);
    if (ierr != 0) {
        // FILENAME has said why; the smallest size is taken.
        memory = "0";
        CATCLS();
    }
    int32_t megabytes = 0, flag = 0;
    GEOINT(memory, megabytes, flag);
    if (flag != 0) megabytes = 0;
    INSTALL.memoryMB = std::clamp(megabytes, 8, 10000);
    INSTALL.versionLabel = "2023/64Bit";
}

bool catalogueHasKey(std::string_view key) {
    std::string folder;
    GIBCWD(folder);
    std::ifstream in(folder + "filname", std::ios::binary);
    const std::string wanted = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(key));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (FIXEDTEXT::isBlank(line)) return false;
        if (FIXEDTEXT::lowerCopy(line.substr(0, line.find(' '))) == wanted) return true;
    }
    return false;
}

std::string projectFolderFor(std::string_view subfolder) {
    std::string catalogue;
    GIBCWD(catalogue);
    while (catalogue.size() > 1 && catalogue.back() == kSep) catalogue.pop_back();
    // The engine runs a project in the folder of its catalogue, whatever
    // that folder is named and wherever it lies (a project with its own
    // talveron.cfg among them): that folder is the project's. Only the
    // installation's own catalogue, in the folder talveron itself, names
    // a project below it, the folder of the project's code.
    std::string folder = catalogue;
    const std::string installation = installationFolder(catalogue + kSep);
    if (!installation.empty() && installation == catalogue + kSep) {
        const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
        if (!code.empty()) folder += kSep + code;
    }
    folder.push_back(kSep);
    const std::string sub = FIXEDTEXT::trimRight(subfolder);
    if (!sub.empty()) folder += sub + kSep;
    return folder;
}

namespace {

// The data folder that the catalogue in the folder names (its geodbs
// line's value, relative to the folder), empty when it names none.
std::string catalogueDataFolder(const std::string& folder) {
    std::ifstream in(folder + (folder.empty() || folder.back() == kSep ? "" : std::string(1, kSep)) + "filname",
                     std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value) || FIXEDTEXT::lowerCopy(key) != "geodbs") continue;
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::path(value).is_absolute() ? std::filesystem::path(value)
                                                                                      : std::filesystem::path(folder) / value;
        return std::filesystem::weakly_canonical(p, ec).string();
    }
    return {};
}

}  // namespace

std::vector<std::string> runFolders() {
    std::string catalogue;
    GIBCWD(catalogue);
    std::vector<std::string> folders = {catalogue};
    const std::string project = projectFolderFor("");
    if (project != catalogue) folders.push_back(project);
    const std::string root = installationFolder(catalogue);
    if (!root.empty() && root != catalogue && root != project) {
        const std::string ours = catalogueDataFolder(catalogue);
        if (!ours.empty() && catalogueDataFolder(root) == ours) folders.push_back(root);
    }
    return folders;
}

bool readByRuns(std::string_view table) {
    if (!catalogueHasKey("geodbs")) return true;
    std::string data, shared;
    int32_t status = 0;
    if (!tableFolders(data, shared, status)) return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path given = fs::absolute(fs::path(FIXEDTEXT::trimRight(table)), ec);
    if (ec) return true;
    // The table by its own place (a link as the link) and by its file.
    const fs::path placed = fs::weakly_canonical(given.parent_path(), ec) / given.filename();
    if (ec) return true;
    const fs::path file = fs::weakly_canonical(given, ec);
    if (ec) return true;
    for (const std::string& folder : {data, shared}) {
        if (FIXEDTEXT::isBlank(folder)) continue;
        // A folder that cannot be looked at: every table counts.
        const fs::path f = fs::weakly_canonical(fs::absolute(fs::path(folder), ec), ec);
        if (ec || !fs::is_directory(f, ec)) return true;
        for (const fs::path& t : {placed, file}) {
            const fs::path inside = t.lexically_relative(f);
            if (!inside.empty() && *inside.begin() != "..") return true;
        }
    }
    return false;
}

void readMapFrame() {
    PLOT.mapFrameOn = false;
    PLOT.mapFrameName.clear();
    PLOT.mapFrameCount = 7;
    PLOT.mapFrameColour = 7;
    if (!catalogueHasKey("geosav")) return;
    std::string save;
    int32_t sp = 0, blk = 0, ierr = 0;
    FILENAME("geosav", save, sp, blk, ierr);
    if (ierr != 0) {
        CATCLS();
        return;
    }
    save = FIXEDTEXT::trimRight(save);
    if (save.empty()) return;
    if (save.back() != kSep) save.push_back(kSep);
    const std::string file = save + "isoline" + kSep + "utm.cfg";
    if (!isFile(file)) return;
    std::string value;
    int32_t ios = 0;
    READCFGITEM(file, "activate", value, ios);
    const std::string active = FIXEDTEXT::trimLeft(value);
    if (active.empty() || (active[0] != 'y' && active[0] != 'j')) return;
    READCFGITEM(file, "cooframe", value, ios);
    const std::string frame = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(value));
    if (frame == "utm32" || frame == "utm33") {
        PLOT.mapFrameName = frame;
        PLOT.mapFrameOn = TLVCONFIG.ntv2Grid;
    }
    auto number = [&](std::string_view key, int32_t low, int32_t high, int32_t& target) {
        READCFGITEM(file, key, value, ios);
        if (FIXEDTEXT::isBlank(value)) return;
        std::string text = value;
        int32_t v = 0, f = 0;
        GEOINT(text, v, f);
        target = f != 0 ? 7 : std::clamp(v, low, high);
    };
    number("coocount", 6, 8, PLOT.mapFrameCount);
    number("coocolor", 1, 91, PLOT.mapFrameColour);
}

void GETFILNM(std::string_view pattern, std::span<std::string> names, int32_t& count) {
    const int32_t capacity = std::min<int32_t>(count, static_cast<int32_t>(names.size()));
    const size_t width = names.empty() ? 0 : names[0].size();
    const std::string text = FIXEDTEXT::trimRight(pattern);
    const size_t slash = text.rfind(kSep);
    const std::string folder = slash == std::string::npos ? std::string(".") : text.substr(0, slash + 1);
    const std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->file_size(e2) == 0 || e2) continue;
        const std::string name = it->path().filename().string();
        // "*.*" stands for every file, as "*" does.
        if (wildcard != "*.*" && ::fnmatch(wildcard.c_str(), name.c_str(), FNM_PERIOD | FNM_CASEFOLD) != 0) continue;
        found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    count = 0;
    for (const auto& f : found) {
        if (count >= capacity) break;
        names[static_cast<size_t>(count++)] = width > 0 ? FIXEDTEXT::fit(f, width) : f;
    }
    if (count == 0) {
        count = 1;
        if (!names.empty()) names[0] = std::string(width, ' ');
    }
}

int64_t GETFILLN(std::string_view path) {
    std::error_code ec;
    const std::string p = FIXEDTEXT::trimRight(path);
    const bool exists = fs::exists(p, ec);
    if (ec) return 0;
    if (!exists) return -1;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

void GETFILLW(std::string_view path, int32_t& stamp) {
    struct stat st {};
    stamp = 0;
    if (::stat(FIXEDTEXT::trimRight(path).c_str(), &st) != 0) return;
    stamp = static_cast<int32_t>(static_cast<uint32_t>(st.st_mtim.tv_sec) ^
                                 static_cast<uint32_t>(st.st_mtim.tv_nsec));
}

bool GETFILRDO(std::string_view path) {
    struct stat st {};
    if (::stat(FIXEDTEXT::trimRight(path).c_str(), &st) != 0) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

}  // namespace TLV
