#include "projects.h"

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "dialog.h"
#include "dlgstate.h"
#include "dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_startfiles.h"
#include "tlvdata.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

namespace fs = std::filesystem;
using PLATFORM::kCancel;
using PLATFORM::kOk;

constexpr char kSep = '/';

bool english() {
    return INSTALL.language == 1;
}

// The installation root without a trailing separator.
std::string rootFolder() {
    std::string root = FIXEDTEXT::trimRight(INSTALL.rootFolder);
    while (root.size() > 1 && root.back() == kSep) root.pop_back();
    return root;
}

std::string projectFolder(std::string_view code) {
    return rootFolder() + kSep + FIXEDTEXT::trimRight(code);
}

// Whether the folder lies below the installation root, links followed as
// far as they exist (a project folder that is a link elsewhere does not).
bool insideRoot(const std::string& folder) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(rootFolder(), ec);
    if (ec) return false;
    const fs::path path = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

void showPath(std::string_view section, int32_t number, const std::string& path, std::string_view trace,
              int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS(section, number, v, status);
    CATERR(trace);
    status = 1;
}

// The subfolders of a folder that can be projects: GETDIRNM's list without
// the parent folder "<-" and without names that hold a ".".
std::vector<std::string> projectList(const std::string& folder) {
    std::vector<std::string> names(512, std::string(8, ' '));
    int32_t count = 512;
    GETDIRNM(folder + kSep + "*.*", names, count);
    names.resize(static_cast<size_t>(count));
    // The parent folder is no project, wherever a name sorted before it.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) {
                                   return FIXEDTEXT::trimRight(n) == "<-" || n.find('.') != std::string::npos;
                               }),
                names.end());
    if (names.empty()) names.push_back(std::string(8, ' '));
    return names;
}

bool listed(const std::vector<std::string>& names, const std::string& code) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return FIXEDTEXT::trimRight(n) == code; });
}

bool hasCatalogue(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder + kSep + "filname", ec);
}

void refuseCode() {
    DAFFIRM(english() ? "A project code has 1 to 8 characters, begins with no blank and holds no \"/\" or \"..\"."
                      : "Ein Projektcode hat 1 bis 8 Zeichen, beginnt nicht mit einem Leerzeichen und enth\xE4lt "
                        "kein \"/\" und kein \"..\".",
            1);
}

// The catalogue's lines for the project folder, the keys written first.
constexpr std::string_view kOptionMarks[] = {" path(", " sp(", " blk("};

constexpr std::string_view kKeys[] = {"caterr", "catpro", "veldra", "geodbs", "geoout",
                                      "geosav", "geotmp", "geols",  "memory", "prn:"};

std::string catalogueLine(std::string_view key, const std::string& value) {
    return FIXEDTEXT::fit(key, 9) + value + "\r\n";
}

// The lines of an old catalogue whose keys the writer does not write.
std::string keptLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string kept, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (FIXEDTEXT::isBlank(line)) continue;
        const std::string lower = FIXEDTEXT::lowerCopy(line);
        const std::string key = lower.substr(0, lower.find(' '));
        if (std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys)) continue;
        kept += line + "\r\n";
    }
    return kept;
}

// True when a catalogue line can hold the path as its value: readers take
// the value up to the first option mark (" path(", " sp(", " blk("), so
// that blanks inside folder names are kept, but a path that holds such a
// mark would be cut there.
bool catalogueCanHold(const std::string& path) {
    const std::string lower = FIXEDTEXT::lowerCopy(path);
    return std::none_of(std::begin(kOptionMarks), std::end(kOptionMarks),
                        [&](std::string_view mark) { return lower.find(mark) != std::string::npos; });
}

// The editor script of the project, when the installation names an editor.
void writeEditorScript(const std::string& folder, int32_t& status) {
    const std::string editor = FIXEDTEXT::trimRight(TLVCONFIG.editor);
    if (editor.empty()) return;
    const std::string root = rootFolder() + kSep;
    std::string text = "#!/bin/sh\n";
    text += "cd -- " + shellWord(folder + kSep + "database") + " || exit 1\n";
    std::string file;
    if (editor == "tlvedit") {
        file = folder + kSep + "tlvedit.sh";
        text += shellWord(root + "tlvedit") + " \"$@\"\n";
        text += "rm -f -- " + shellWord(root + "login.db") + "\n";
    } else {
        file = folder + kSep + "dbase.sh";
        text += "exec " + shellWord(editor) + " \"$@\"\n";
    }
    int32_t ierr = 0;
    writeExecutable(file, text, "tlvstart", ierr);
    if (ierr != 0) status = ierr;
}

}  // namespace

bool validProjectCode(std::string_view code) {
    const std::string c = FIXEDTEXT::trimRight(code);
    if (c.empty() || c.size() > 8 || c[0] == ' ') return false;
    if (c.find("..") != std::string::npos || c == ".") return false;
    return std::none_of(c.begin(), c.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return ch == '/' || ch == '\\' || u < 32 || u == 127;
    });
}

void GETPROJ(std::span<const std::string> names, int32_t count, std::string& code) {
    auto d = createDialog(templateForLanguage(102));
    if (!d) {
        code.clear();
        return;
    }
    GRWSTATUS(12);
    std::vector<std::string> items;
    for (int32_t k = 0; k < count && static_cast<size_t>(k) < names.size(); ++k)
        items.push_back(FIXEDTEXT::trimRight(names[static_cast<size_t>(k)]));
    d->setItems(1004, items);
    d->setCallback(1004, GETPROCB);
    d->setCallback(1003, GETPROCB);
    d->setText(1003, FIXEDTEXT::trimRight(code));
    SELECTION.lastSelection = FIXEDTEXT::fit(code, 256);
    const int32_t r = d->run();
    if (r == kOk) {
        code = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(d->text(1003)));
    } else if (r == kCancel) {
        code.clear();
    }
    GRWSTATUS(11);
}

void TLVPROJ(int32_t& status) {
    status = 0;
    const std::vector<std::string> names = projectList(rootFolder());
    std::string code;
    for (;;) {
        code = FIXEDTEXT::trimRight(INSTALL.projectCode);
        GETPROJ(names, static_cast<int32_t>(names.size()), code);
        // Closed without a code: the current project stays.
        if (code.empty()) {
            REQUESTS.project = false;
            return;
        }
        if (!validProjectCode(code)) {
            refuseCode();
            continue;
        }
        if (listed(names, code) && hasCatalogue(projectFolder(code))) break;
        const std::string question =
            english() ? "Do you want to create the project " + code : "Wollen Sie das Projekt " + code + " erstellen";
        if (!DAFFIRM(question.substr(0, 64), 2)) continue;
        TLVSTART(code, status);
        if (status != 0) {
            CATERR("tlvproj");
            return;
        }
        break;
    }
    // The root catalogue first: only a project whose catalogue is in place
    // becomes current.
    const std::string folder = projectFolder(code);
    int32_t ierr = 0;
    COPYCATALOGUE(folder + kSep + "filname", rootFolder() + kSep + "filname", ierr);
    if (ierr != 0) {
        status = ierr;
        CATERR("tlvproj");
        return;
    }
    // A catalogue that names its folders from its own folder (a copy of
    // the example) serves a program working in the project's folder.
    if (catalogueNamesFoldersFromItsFolder(folder + kSep + "filname")) {
        std::error_code ec;
        fs::current_path(folder, ec);
        if (!ec) resetCurrentFolder();
    }
    INSTALL.projectCode = code;
    GRWINPRO(code, 0, 0);
    setCatalogueFolder(folder);
    REQUESTS.project = false;
}

void TLVVPROJ(std::string& code, int32_t& status) {
    status = 0;
    DAFFIRM(english() ? "Select comparison project" : "W\xE4hlen Sie das Vergleichsprojekt aus", 1);
    std::string folder;
    GIBCWD(folder);
    while (folder.size() > 1 && folder.back() == kSep) folder.pop_back();
    const size_t last = folder.rfind(kSep);
    folder = last == std::string::npos || last == 0 ? std::string(1, kSep) : folder.substr(0, last);
    const std::vector<std::string> names = projectList(folder == "/" ? std::string() : folder);
    for (;;) {
        std::string chosen = FIXEDTEXT::trimRight(INSTALL.projectCode);
        GETPROJ(names, static_cast<int32_t>(names.size()), chosen);
        if (chosen.empty()) {
            code.clear();
            return;
        }
        if (validProjectCode(chosen) && listed(names, chosen) && hasCatalogue(folder + kSep + chosen)) {
            code = chosen;
            return;
        }
    }
}

void TLVSTART(std::string_view code, int32_t& status) {
    status = 0;
    const std::string c = FIXEDTEXT::trimRight(code);
    if (!validProjectCode(c)) {
        refuseCode();
        CATERR("tlvstart");
        status = 1;
        return;
    }
    const std::string folder = projectFolder(c);
    if (!insideRoot(folder)) return showPath("TALVERON", 220, folder, "tlvstart", status);
    if (!catalogueCanHold(folder)) return showPath("TALVERON", 180, folder, "tlvstart", status);
    const std::string catalogue = folder + kSep + "filname";
    std::error_code ec;
    const bool exists = fs::exists(catalogue, ec);
    if (ec) return showPath("TALVERON", 20, catalogue, "tlvstart", status);
    if (!exists) {
        for (const char* sub : {"", "isoline", "result", "tmp", "database", "gangline", "ganglinb", "ganglinr",
                                "input", "save"}) {
            const std::string path = *sub == '\0' ? folder : folder + kSep + sub;
            fs::create_directory(path, ec);
            // A folder that is there already is no failure.
            if (ec || !fs::is_directory(path, ec)) return showPath("TALVERON", 30, path, "tlvstart", status);
        }
    }
    TLVCRFIL(c, status);
    if (status != 0) {
        CATERR("tlvstart");
        return;
    }
    int32_t ierr = 0;
    GEOLINK(folder + kSep + "veldra.lnk", ierr);
    if (ierr != 0) {
        status = ierr;
        CATERR("tlvstart");
        return;
    }
    writeEditorScript(folder, status);
    if (status != 0) {
        CATERR("tlvstart");
        return;
    }
    TLVLINK(folder + kSep + "talveron.lnk", ierr);
    if (ierr != 0) {
        status = ierr;
        CATERR("tlvstart");
    }
}

void TLVCRFIL(std::string_view code, int32_t& status) {
    status = 0;
    const std::string c = FIXEDTEXT::trimRight(code);
    const std::string pf = projectFolder(c);
    const std::string path = pf + kSep + "filname";
    const std::string p = pf + kSep;
    std::string text;
    text += catalogueLine("caterr", "dummy");
    text += catalogueLine("catpro", p + c + ".mes");
    text += catalogueLine("veldra", p + c + ".txt");
    text += catalogueLine("geodbs", p + "database");
    text += catalogueLine("geoout", p + "result" + (FIXEDTEXT::trimRight(TLVCONFIG.projectFormat) == "a3" ? " sp(1)" : ""));
    text += catalogueLine("geosav", p + "save");
    text += catalogueLine("geotmp", p + "tmp");
    text += catalogueLine("geols", p + "tmp" + kSep + "ls.txt");
    text += catalogueLine("memory", std::to_string(TLVCONFIG.newProjectMemoryMB));
    text += catalogueLine("prn:", "dummy");
    std::error_code ec;
    if (fs::exists(path, ec)) text += keptLines(path);
    if (!SAFEFILE::writeFile(path, text)) {
        FILEFAILURE::show("TALVERON", 30, path, errno, status);
        CATERR("tlvcrfil");
        status = 1;
    }
}

}  // namespace TLV
