#include "filesel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

#include "toolbox/util/file_type.h"
#include "foundation/base/caterror.h"
#include "toolbox/base/tlv_caterror.h"
#include "dialog.h"
#include "dlgstate.h"
#include "dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "tlvroutine.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {
namespace {

namespace fs = std::filesystem;
using PLATFORM::Dialog;
using PLATFORM::kCancel;
using PLATFORM::kOk;

constexpr char kSep = '/';
constexpr int32_t kListCapacity = 6000;

bool english() {
    return INSTALL.language == 1;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string currentFolder() {
    std::error_code ec;
    std::string folder = fs::current_path(ec).string();
    if (ec || folder.empty()) folder = "/";
    if (folder.back() != kSep) folder.push_back(kSep);
    return folder;
}

// The folder a box opens in: the folder given where it is one, else the
// nearest folder above it that is (the box after a plot that failed into a
// folder that is not there, or whose name is a file's, opens where the
// user can go on), else the current folder, the project's (a relative
// path none of whose folders is there).
std::string existingFolder(const std::string& folder) {
    std::string there, missing;
    splitWhereMissing(folder, there, missing);
    return there.empty() ? currentFolder() : there;
}

// The places to start from: the root of the file system and the
// installation root.
std::vector<std::string> places() {
    std::vector<std::string> p{std::string(1, kSep)};
    const std::string root = FIXEDTEXT::trimRight(INSTALL.rootFolder);
    std::error_code ec;
    if (root.size() > 1 && fs::is_directory(root, ec)) p.push_back(root.back() == kSep ? root : root + kSep);
    return p;
}

std::string folderText(const std::string& folder) {
    const std::string pattern = folder + "*.*";
    if (pattern.size() <= 32) return folder;
    return folder.substr(0, 3) + "..." + folder.substr(folder.size() - std::min<size_t>(23, folder.size()));
}

std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> names(kListCapacity);
    int32_t count = kListCapacity;
    GETDIRNM(folder + "*.*", names, count);
    names.resize(static_cast<size_t>(count));
    if (names.size() == 1 && FIXEDTEXT::isBlank(names[0])) names[0] = " ";
    return names;
}

// The file list: the files of the folder with the current extension, the
// prefix applied, the default name first and, when asked, the first file
// that names the project next to the top.
// Whether a file name ends in an extension. Opening: any "." in it.
// Saving: a "." followed by one to four letters or digits, the first a
// letter ("plan.tlv", "y.v2"); a point inside a name ("h_202007.01",
// "h_202007.01_row31_mg1_mg2", the proposals of saved arrays' maps and
// sections) ends no extension, and the file takes the box's type.
bool holdsExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    if (!FILESELECTOR.saveMode) return true;
    const std::string_view type = name.substr(dot + 1);
    return !type.empty() && type.size() <= 4 && std::isalpha(static_cast<unsigned char>(type[0])) &&
           std::all_of(type.begin(), type.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The default name with the current extension (blank when there is no
// default name).
std::string defaultEntry() {
    const auto& s = FILESELECTOR;
    const std::string def = FIXEDTEXT::trimRight(s.defaultName);
    if (def.empty()) return def;
    return s.extension == "*" || holdsExtension(def) ? def : def + "." + s.extension;
}

std::vector<std::string> fileList(bool projectFirst) {
    const auto& s = FILESELECTOR;
    std::vector<std::string> names(kListCapacity);
    int32_t count = kListCapacity;
    GETFILNM(s.folder + "*." + s.extension, names, count);
    names.resize(static_cast<size_t>(count));
    std::vector<std::string> list;
    const std::string prefix = FIXEDTEXT::trimRight(s.prefix);
    for (const auto& n : names) {
        if (FIXEDTEXT::isBlank(n)) continue;
        if (!prefix.empty() && !n.starts_with(prefix) && n != "<-" && n != "->") continue;
        list.push_back(n);
    }
    // The default name comes first when the file is there; the list holds
    // only files that exist (a name to write is proposed in the name
    // field, setNameField).
    const std::string entry = defaultEntry();
    if (!entry.empty()) {
        const auto at = std::find(list.begin(), list.end(), entry);
        if (at != list.end()) std::rotate(list.begin(), at, at + 1);
    }
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    if (projectFirst && !code.empty()) {
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&](const std::string& n) { return n.find(code) != std::string::npos; });
        if (at != list.end()) std::rotate(list.begin(), at, at + 1);
    }
    if (list.empty()) list.push_back(" ");
    return list;
}

// The name field: the first file entry, blank when that is "<-" or the
// folder is the root of the file system.
void setNameField(Dialog& d, const std::vector<std::string>& files) {
    std::string first = files.empty() ? std::string() : FIXEDTEXT::trimRight(files[0]);
    if (first == "<-" || FILESELECTOR.folder == std::string(1, kSep)) first.clear();
    // Saving: the default name is proposed, whether its file exists or is
    // yet to be written.
    if (FILESELECTOR.saveMode && !defaultEntry().empty()) first = defaultEntry();
    d.setText(1052, first);
    FILESELECTOR.storedName = first;
}

void showFolder(Dialog& d) {
    d.setItems(1055, subfolders(FILESELECTOR.folder));
    d.setText(1050, folderText(FILESELECTOR.folder));
    const auto files = fileList(false);
    d.setItems(1053, files);
    setNameField(d, files);
}

std::string selectedItem(const Dialog& d, int32_t list) {
    const int32_t k = d.selection(list);
    const auto items = d.items(list);
    if (k < 1 || static_cast<size_t>(k) > items.size()) return {};
    return FIXEDTEXT::trimRight(items[static_cast<size_t>(k - 1)]);
}

// The question before a file is replaced: true for "yes"; Escape, "no" and
// a question that cannot be shown answer no.
bool replaceAnyway(const std::string& file) {
    const std::string question =
        file + (english() ? " exists, save anyway?" : " existiert, trotzdem speichern?");
    return DAFFIRM(question, 2);
}

// The companion file that an export of a name of type dxf or shp writes
// beside it, as the export names it ("" when none): the DXF export's layer
// list, the name without its extension and ".dxl", the shapefile export's
// listing ".shl" (plan.DXF: plan.dxl).
std::string companionOf(const std::string& name) {
    const std::string type = fileType(name);
    if (type != "dxf" && type != "shp") return {};
    return name.substr(0, name.size() - 4) + (type == "dxf" ? ".dxl" : ".shl");
}

// What a name typed into the name field names.
enum class Typed { File, Again, Refused };

// The file of a typed name: an absolute name (beginning with the
// separator) as it is, a relative one (it may hold folders and "..") in
// the current folder; "." and ".." are resolved in the text. The file part
// (after the last separator) gets the current extension when it ends in
// none (holdsExtension; not with "*"). A blank name, or a file part beginning with ".",
// shows the selector again; a name that ends with a separator or names a
// folder is refused. A name in a folder that does not exist is returned:
// the caller's write or read fails with a message that names the file.
// full is the file's path, name its file part.
Typed typedFile(const std::string& typed, std::string& full, std::string& name) {
    const auto& s = FILESELECTOR;
    full.clear();
    name.clear();
    if (typed.empty()) return Typed::Again;
    const size_t cut = typed.rfind(kSep);
    name = cut == std::string::npos ? typed : typed.substr(cut + 1);
    const std::string head = cut == std::string::npos ? std::string() : typed.substr(0, cut + 1);
    const std::string base = head.starts_with(kSep) ? head : s.folder + head;
    if (name.empty()) {
        full = fs::path(base).lexically_normal().string();
        return Typed::Refused;
    }
    if (name[0] == '.') return Typed::Again;
    if (s.extension != "*" && !holdsExtension(name)) name += "." + s.extension;
    full = fs::path(base + name).lexically_normal().string();
    std::error_code ec;
    if (fs::is_directory(full, ec)) return Typed::Refused;
    return Typed::File;
}

void refusedName(const std::string& full) {
    CatValues v;
    v.a(FIXEDTEXT::fit(full, 64), 64);
    int32_t shown = 0;
    CATMESS("TALVERON", 210, v, shown);
}

void missingFile(const std::string& full) {
    CatValues v;
    v.a(FIXEDTEXT::fit(full, 64), 64);
    int32_t shown = 0;
    CATMESS("TALVERON", 215, v, shown);
}

void select(bool zMode, std::string_view prefix, bool save, std::string& path, std::string& name,
            std::span<const std::string> extensions, int32_t count, std::string& fullName, int32_t& status) {
    status = 0;
    GRWSTATUS(12);
    auto& s = FILESELECTOR;
    const std::string p = FIXEDTEXT::trimRight(path);
    const size_t last = p.rfind(kSep);
    if (last != std::string::npos) {
        s.folder = existingFolder(p.substr(0, last + 1));
    } else {
        s.folder = existingFolder(s.folder);
    }
    s.extensions.clear();
    const auto n = std::min<size_t>(static_cast<size_t>(std::max(count, 0)), extensions.size());
    for (size_t k = 0; k < n; ++k) s.extensions.push_back(FIXEDTEXT::trimRight(extensions[k]));
    if (s.extensions.empty()) s.extensions.push_back("*");
    s.extension = s.extensions[0];
    s.defaultName = FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 128);
    s.prefix = zMode ? FIXEDTEXT::trimRight(prefix.substr(0, std::min<size_t>(prefix.size(), 8))) : std::string();
    s.saveMode = !zMode && save;

    std::string chosen;
    // Open until a name is taken or the box cancelled: its refusals are
    // said in the window.
    const BoxOpen open;
    for (;;) {
        auto d = createDialog(templateForLanguage(108));
        if (!d) {
            status = 130;
            break;
        }
        d->setText(1051, s.saveMode ? (english() ? "File save as:" : "Datei speichern als:")
                                    : (english() ? "File open:" : "Datei \xF6" "ffnen:"));
        // A run cancelled here names the box with what it offered.
        d->setQuestion(FIXEDTEXT::trimRight(d->text(1051)) + " *." + s.extension + " (" + s.folder + ")");
        d->setItems(1056, places());
        d->setItems(1054, s.extensions);
        d->setItems(1055, subfolders(s.folder));
        d->setText(1050, folderText(s.folder));
        const auto files = fileList(!zMode);
        d->setItems(1053, files);
        setNameField(*d, files);
        for (int32_t id = 1052; id <= 1056; ++id) d->setCallback(id, FILSELCB);
        const int32_t r = d->run();
        if (r == kCancel) {
            status = -1;
            fullName = std::string(fullName.size(), ' ');
            break;
        }
        if (r != kOk) continue;
        const std::string typed = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(d->text(1052)));
        std::string full;
        const Typed kind = typedFile(typed, full, chosen);
        if (kind == Typed::Again) continue;
        if (kind == Typed::Refused) {
            refusedName(full);
            continue;
        }
        const std::string folder = full.substr(0, full.rfind(kSep) + 1);
        if (!s.saveMode && !exists(full)) {
            // Opening a file that is not there: said, and the box again.
            missingFile(full);
            continue;
        }
        // The graphic's own file, which its export keeps: refused before
        // any question, and the box again.
        if (s.saveMode && TLV::keptGraphic(full)) continue;
        if (s.saveMode) {
            std::string asked;
            if (exists(full)) {
                asked = full;
            } else {
                const std::string companion = companionOf(full);
                if (!companion.empty() && exists(companion)) asked = companion;
            }
            if (!asked.empty() && !replaceAnyway(asked)) {
                // The box again, the name as typed without its extension.
                const std::string again = typed.find('.', typed.rfind(kSep) + 1) == std::string::npos
                                              ? typed
                                              : typed.substr(0, typed.rfind('.'));
                s.defaultName = FIXEDTEXT::fit(again, 128);
                continue;
            }
        }
        fullName = full;
        name = chosen;
        break;
    }
    if (status == 0 && fullName.find(kSep) != std::string::npos) path = fullName;
    s.offered.clear();
    if (zMode && status != 130) {
        for (const auto& f : fileList(false))
            if (!FIXEDTEXT::isBlank(f)) s.offered.push_back(FIXEDTEXT::fit(f, 256));
    }
    GRWSTATUS(11);
    REQUESTS.tool = false;
}

}  // namespace

void FILSELBX(bool save, std::string& path, std::string& name, std::span<const std::string> extensions,
              int32_t count, std::string& fullName, int32_t& status) {
    select(false, "", save, path, name, extensions, count, fullName, status);
}

void FILSELBZ(std::string_view prefix, std::string& path, std::string& name, std::span<const std::string> extensions,
              int32_t count, std::string& fullName, int32_t& status) {
    select(true, prefix, false, path, name, extensions, count, fullName, status);
}

void FILSELCB(Dialog& d, int32_t control) {
    auto& s = FILESELECTOR;
    switch (control) {
        case 1052:
            // A typed name stays, also when opening: OK opens that file or
            // says why not.
            s.storedName = FIXEDTEXT::trimRight(d.text(1052));
            break;
        case 1053: {
            const std::string entry = selectedItem(d, 1053);
            d.setText(1052, entry);
            s.storedName = entry;
            break;
        }
        case 1054: {
            const std::string ext = selectedItem(d, 1054);
            if (ext.empty()) break;
            s.extension = ext;
            const auto files = fileList(false);
            d.setItems(1053, files);
            setNameField(d, files);
            break;
        }
        case 1055: {
            const std::string entry = selectedItem(d, 1055);
            if (entry.empty()) break;
            if (entry == "<-") {
                if (s.folder.size() > 1) {
                    const size_t previous = s.folder.rfind(kSep, s.folder.size() - 2);
                    if (previous != std::string::npos) s.folder.resize(previous + 1);
                }
            } else {
                s.folder += entry + kSep;
            }
            showFolder(d);
            break;
        }
        case 1056: {
            const std::string place = selectedItem(d, 1056);
            if (place.empty()) break;
            s.folder = place.back() == kSep ? place : place + kSep;
            showFolder(d);
            d.setText(1052, "");
            s.storedName.clear();
            break;
        }
        default:
            break;
    }
}

void WOFDIALG(std::string_view folder, std::string& name, std::string_view filter, std::string& fullPath,
              int32_t& status) {
    fullPath.clear();
    PLATFORM::FileRequest request;
    request.title = english() ? "Select file to open" : "Datei zum \xD6" "ffnen ausw\xE4hlen";
    request.folder = FIXEDTEXT::trimRight(folder);
    // In German the chooser's fields take the words of the German file
    // selector: the name's and the extension's labels.
    if (!english()) {
        if (const PLATFORM::DialogTemplate* t = dialogTemplate(108)) {
            for (const PLATFORM::ControlTemplate& c : t->controls) {
                if (c.id == 1051) request.nameLabel = std::string(c.text);
                if (c.id == 1057) request.typeLabel = std::string(c.text);
            }
        }
    }
    // The first pattern of the filter: the text after its first NUL.
    const size_t nul = filter.find('\0');
    if (nul != std::string_view::npos) {
        const std::string_view rest = filter.substr(nul + 1);
        request.pattern = std::string(rest.substr(0, rest.find('\0')));
    }
    std::string chosen;
    if (!PLATFORM::chooseFile(request, chosen) || chosen.empty()) {
        status = -1;
        return;
    }
    fullPath = chosen;
    const size_t slash = chosen.rfind(kSep);
    name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    status = 0;
}

}  // namespace TLV
