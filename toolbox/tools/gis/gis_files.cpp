/*
 * Wraps the launcher's selector, its yes/no question and the message catalog for the GIS tools,
 * and forms the file names they need. The refusals written here raise status to at least 1 after
 * their message, so a caller need only add its own name to the traceback. Names are freed of
 * trailing blanks before they are cut or compared, since callers may hand over blank-padded text.
 */
#include "gis_files.h"

#include <filesystem>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"
#include "toolbox/launcher/tlvroutine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"

namespace GIS {

bool english() { return INSTALL.language == 1; }

std::string replaceLast3(std::string_view name, std::string_view with) {
    const std::string n = FIXEDTEXT::trimRight(name);
    // A name shorter than three characters is dropped whole: "ab" with "dbf" gives "dbf".
    return (n.size() >= 3 ? n.substr(0, n.size() - 3) : std::string()) + std::string(with);
}

std::string afterSeparator(std::string_view name) {
    const std::string n = FIXEDTEXT::trimRight(name);
    const size_t at = n.find_last_of(INSTALL.pathSeparator);
    // A name that ends in the separator gives an empty string.
    return at == std::string::npos ? n : n.substr(at + 1);
}

void nameMessage(std::string_view section, int32_t number, std::string_view name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS(section, number, v, status);
    if (status <= 0) status = 1;
}

int32_t selectFile(bool save, std::string& folder, std::string name, std::span<const std::string> extensions,
                   std::string& full, int32_t& status) {
    int32_t result = 0;
    TLV::FILSELBX(save, folder, name, extensions, static_cast<int32_t>(extensions.size()), full, result);
    if (result == 130) {
        CATMESS("TALVERON", 130, CatValues(), status);
        if (status <= 0) status = 1;
        return 130;
    }
    // Every other nonzero result counts as a cancel, for which no message is shown here.
    if (result != 0) return -1;
    full = FIXEDTEXT::trimRight(full);
    // A tool writes only into the project.
    if (save && !TLV::outputInProject(full, status)) return 130;
    return 0;
}

int32_t selectLineGraphic(std::string& full, int32_t& status) {
    std::string folder = toolFolder("isoline");
    static const std::vector<std::string> types = {"lin", "arr", "bln", "bls", "peg", "res", "top", "wlk", "*"};
    return selectFile(false, folder, "", types, full, status);
}

std::string savedText(std::string_view name) {
    return TLV::shownName(name) + (english() ? " saved" : " gespeichert");
}

bool fileExists(std::string_view name) {
    std::error_code ec;
    // A folder counts as not existing, and so does a name whose state cannot be read: the error
    // code keeps file system errors from being thrown.
    return std::filesystem::is_regular_file(std::string(name), ec);
}

bool mayReplace(std::string_view output) {
    if (!fileExists(output)) return true;
    return TLV::DAFFIRM(std::string(output) + (english() ? " exists. Replace it?" : " existiert. Ersetzen?"), 2);
}

bool listedNameStays(std::string_view folder, std::string_view name, std::string_view list, int32_t line,
                     std::string& path, int32_t& status) {
    namespace fs = std::filesystem;
    std::string given = FIXEDTEXT::trimRight(name);
    std::string base = FIXEDTEXT::trimRight(folder);
    // An absolute name inside the folder is taken as the part below it.
    if (!given.empty() && given.front() == '/') {
        std::error_code ec;
        // The folder's links are resolved, the given name is only normalised as text. With the
        // folder /p/gis (no links in it), /p/gis/a/../b.dxf becomes b.dxf; /p/x.dxf would become
        // ../x.dxf, so it keeps its absolute form and is left for PATHINFOLDER to judge.
        const fs::path root = fs::weakly_canonical(base.empty() ? fs::path(".") : fs::path(base), ec);
        const fs::path below = fs::path(given).lexically_normal().lexically_relative(root);
        if (!ec && !below.empty() && *below.begin() != "..") given = below.string();
    }
    if (PATHINFOLDER(base, given, path, status)) return true;
    CatValues v;
    v.i(line).a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(list), 64), 64);
    CATMESS("TLVTOOLS", 600, v, status);
    if (status <= 0) status = 1;
    return false;
}

std::string toolFolder(std::string_view subfolder) {
    return TLV::projectFolderFor(subfolder);
}

}  // namespace GIS
