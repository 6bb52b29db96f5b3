#include "isoother.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "grastate.h"
#include "isoblk.h"
#include "isoblnwt.h"
#include "isoblp.h"
#include "isolayers.h"
#include "isoothed.h"
#include "linwrite.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/util/file_type.h"
#include "toolbox/util/tlv_timelabels.h"

namespace TLV {

SaveState SAVES;

void resetSaves() {
    SAVES = SaveState{};
}

namespace {

namespace fs = std::filesystem;

// The file's type: its extension after the last point, in lower case
// (plan.TLV is saved as a graphic file, x.dxf.bak is of no type the box
// saves).
std::string extensionOf(const std::string& name) {
    return fileType(name);
}

std::string folderOf(const std::string& name) {
    const size_t cut = name.find_last_of(INSTALL.pathSeparator);
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

// The name without its extension, the box adding the type chosen: the
// part after the last "." when it is a file type, letters and digits
// beginning with a letter (plan.tlv), goes with its point, so that a
// graphic saved as tin.tlv is offered as tin, not tin. (which the box made
// tin..tlv). A dot within the name, as that of a result's date
// (h_202007.11_row31_mg1), stays with the rest of the name.
std::string offered(const std::string& name) {
    const std::string t = FIXEDTEXT::trimRight(name);
    const size_t dot = t.find_last_of('.');
    const size_t cut = t.find_last_of(INSTALL.pathSeparator);
    if (dot == std::string::npos || (cut != std::string::npos && dot < cut)) return t;
    const std::string type = t.substr(dot + 1);
    const bool extension = !type.empty() && type.size() <= 4 &&
                           std::isalpha(static_cast<unsigned char>(type[0])) &&
                           std::all_of(type.begin(), type.end(),
                                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (!extension) return t;
    return t.substr(0, dot);
}

// The name of a set of line files: the files are named by their kinds in
// lower case (b.lin, b.bls, b.top, ...), so a name typed as b.LIN names
// the set's b.lin. False when that file is another one than the name the
// box asked about, exists and is not to be replaced.
bool lineSet(std::string& file) {
    std::string set = FIXEDTEXT::trimRight(file);
    set.replace(set.size() - 3, 3, "lin");
    if (set != FIXEDTEXT::trimRight(file)) {
        std::error_code ec;
        if (fs::exists(set, ec) &&
            !DAFFIRM(set + (INSTALL.language == 1 ? " exists, save anyway?" : " existiert, trotzdem speichern?"), 3))
            return false;
    }
    file = set;
    return true;
}

// The export state: the device of the export.
void exportState(int32_t device) {
    DRAW.device = device;
}

// Every type a diagram's or a map's save writes, its export installed or
// not.
std::vector<std::string> formTypes(bool diagram) {
    return diagram ? std::vector<std::string>{"tlv", "gl2", "eps", "lin", "tlo"}
                   : std::vector<std::string>{"tlv", "gl2", "eps", "dxf", "lin", "shp", "dgn"};
}

// A name whose type is none the box knows (plan.txt in a map's box) is
// said, naming the file and the types it offers; nothing is written and
// the box comes back. True when the type is one of the form's (diagram or
// map, an export this program lacks included, which says so itself) or
// of the caller's extras.
bool typeSaved(const std::string& file, bool diagram, std::span<const std::string> offered) {
    const std::string ext = extensionOf(file);
    const std::vector<std::string> known = formTypes(diagram);
    if (std::find(known.begin(), known.end(), ext) != known.end()) return true;
    std::string listed;
    for (const std::string& t : offered) {
        const std::string type = FIXEDTEXT::trimRight(t);
        if (fileType("." + type) == ext) return true;
        listed += (listed.empty() ? "" : ", ") + type;
    }
    DAFFIRM(file + (INSTALL.language == 1 ? ": the box saves only the types " + listed + ", not written"
                                          : ": das Fenster speichert nur die Typen " + listed + ", nicht geschrieben"),
            1);
    return false;
}

void notAvailable(const char* routine, int32_t& status) {
    CatValues v;
    v.a(routine, 10);
    CATMESS("TLVTOOLS", 310, v, status);
    if (status <= 0) status = 1;
}

// The block and buffers of a save as the exports receive them.
using Buffers = BlockBuffers;

PlotExportCall exportCall(int32_t device, std::string_view graphic, const std::string& file, const Buffers& b) {
    PlotExportCall c;
    c.device = device;
    c.graphic = graphic;
    c.file = file;
    c.xs = b.xs;
    c.ys = b.ys;
    c.capacity = b.capacity;
    c.x = b.x;
    c.y = b.y;
    c.maxPoints = b.maxPoints;
    return c;
}

void mapExport(int32_t device, const char* routine, std::string_view source, const std::string& file,
               const Buffers& b, int32_t& status) {
    exportState(device);
    float exaggeration = DRAW.verticalExaggeration;  // a copy: the export may read a "*cut:" line into it
    if (graphicsServices().mapExport == nullptr) return notAvailable(routine, status);
    graphicsServices().mapExport(exportCall(device, source, file, b), exaggeration, status);
}

// The same folder, however written (relative or absolute, "./", "..").
bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    auto whole = [&](const std::string& f) {
        return fs::absolute(fs::path(f.empty() ? std::string(".") : f) / ".", ec).lexically_normal();
    };
    return whole(a) == whole(b);
}

// The folder the tool proposes (the project's ganglinb/, isoline/ ...)
// where the project has none yet: the box opens in the nearest folder of
// it that is there and proposes the name with the folders still missing
// (ganglinb/over_all.tlv), which the save then makes.
void proposalWhereMissing(std::string& folder, std::string& name) {
    if (name.find(INSTALL.pathSeparator) != std::string::npos) return;
    std::string there, missing;
    splitWhereMissing(folder, there, missing);
    if (missing.empty()) return;
    folder = there.empty() ? std::string(".") + INSTALL.pathSeparator : there;
    name = missing + name;
}

// Whether the file's folder takes it: the folder the tool proposes, which
// the save makes where it is missing, or a folder that is there. A folder
// typed that is not there is not made: said with the folder and the reason
// ("No such file or directory"; "Not a directory" where a name in its path
// is a file's), nothing is written.
bool folderTakesFile(const std::string& file, const std::string& proposed) {
    const std::string folder = folderOf(file);
    if (folder.empty() || sameFolder(folder, proposed)) return true;
    struct stat info {};
    int error = ENOTDIR;
    if (::stat(folder.c_str(), &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        return true;
    }
    int32_t shown = 0;
    FILEFAILURE::show("TALVERON", 216, folder, error, shown);
    CATCLR();
    return false;
}

// The file box: 0 confirmed, below 0 cancelled; a box that fails counts
// as a cancel, so that nothing is saved under a name nobody chose. 1 after
// FILNAM 50, status positive: the name chosen lies outside the project.
// proposed: the folder the tool proposes. A name in a folder that is not
// there (folderTakesFile) is said and the box comes again as it came
// first.
int32_t fileBox(std::string& folder, const std::string& proposed, const std::string& name,
                std::span<const std::string> list, std::string& file, int32_t& status) {
    if (graphicsServices().saveFile == nullptr) return -1;
    // Open until a name is taken or the box cancelled: its refusals are
    // said in the window.
    const BoxOpen open;
    const std::string first = folder;
    for (;;) {
        std::string n = name, full, opened = first;
        if (first == proposed) proposalWhereMissing(opened, n);
        const std::string shown = opened;
        int32_t result = -1;
        graphicsServices().saveFile(opened, n, list, full, result);
        if (result != 0) {
            if (opened != shown) folder = opened;
            return -1;
        }
        file = FIXEDTEXT::trimRight(full);
        if (!folderTakesFile(file, proposed)) continue;
        if (opened != shown) folder = opened;  // the box moved on: the file chosen
        return TLV::outputInProject(file, status) ? 0 : 1;
    }
}

bool saveTlv(const std::string& file, std::span<double> xs, std::span<double> ys, bool message, int32_t& status) {
    ISOBLPWT(file, xs, ys, graphicFileSlots(), status);
    if (status > 0) return false;
    if (message) {
        DAFFIRM(TLV::shownName(FIXEDTEXT::trimRight(file)) + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
        BLOCK.graphicChanged = false;
    }
    return true;
}

void batch(std::string& file, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
           std::span<double> ys, int32_t capacity, int32_t& chosen, int32_t& status) {
    SAVES.confirmedSaves = 0;
    const std::string marker = std::string("tmp") + INSTALL.pathSeparator + "iso.plt";
    const size_t p = file.find(marker);
    const SeriesEntry& s = SAVES.series;
    std::string map = seriesMapName(s.mapName, s.resultKey, s.firstList, s.secondList);
    if (s.difference) {
        // The reference's label without the point of a date (a run in time
        // units: its whole number of units).
        const std::string c = FIXEDTEXT::fit(s.comparisonKey, 24);
        map = FIXEDTEXT::trimRight(map) + "_" +
              (unitTimeName(c) ? FIXEDTEXT::trimRight(c) : c.substr(0, 8) + c.substr(9, 2));
    }
    file = (p == std::string::npos ? folderOf(file) : file.substr(0, p)) + "isoline" + INSTALL.pathSeparator +
           FIXEDTEXT::trimRight(map) + ".lin";
    // The project's folder of the maps is made where it has none.
    makeFolder(folderOf(file));
    auto fail = [&] { CATERR("isoother"); };
    if (s.lineFile == 1) {
        chosen = 0;
        std::string name = file;
        LINWRITE(name, x, y, maxPoints, xs, ys, capacity, status);
        if (status > 0) return fail();
        ++SAVES.seriesFiles;
    }
    if (s.graphicFile == 1) {
        chosen = 0;
        file = file.substr(0, file.size() - 3) + "tlv";
        if (!saveTlv(file, xs, ys, false, status)) return fail();
        ++SAVES.seriesFiles;
    }
    if (s.shapefile == 1) {
        chosen = 0;
        const std::string folder = folderOf(file) + "shapes";
        std::error_code ec;
        const bool there = fs::exists(folder, ec);
        if (ec) return;
        if (!there) fs::create_directories(folder, ec);
        file = file.substr(0, file.size() - 3) + "shp";
        const std::string shp = folder + INSTALL.pathSeparator + file.substr(file.find_last_of(INSTALL.pathSeparator) + 1);
        mapExport(kDeviceArcView, "Arcplot", "", shp, Buffers{x, y, maxPoints, xs, ys, capacity}, status);
        if (status > 0) return fail();
        ++SAVES.seriesFiles;
    }
}

}  // namespace

std::vector<std::string> saveTypes(bool diagram) {
    const bool exports = diagram ? graphicsServices().diagramExport != nullptr : graphicsServices().mapExport != nullptr;
    const std::vector<std::string> all = formTypes(diagram);
    std::vector<std::string> types;
    for (const std::string& t : all)
        if (exports || t == "tlv" || t == "lin") types.push_back(t);
    return types;
}

std::string seriesMapName(std::string_view mapName, std::string_view resultKey, std::span<const int32_t> layers,
                          std::span<const int32_t> themes) {
    std::string map = FIXEDTEXT::trimRight(mapName);
    if (!map.empty()) return map;
    const std::string k = FIXEDTEXT::fit(resultKey, 24);
    const bool first = !layers.empty() && layers[0] > 0;
    const int32_t n = first ? layers[0] : (themes.empty() ? 0 : themes[0]);
    const std::string number = CELLKEY::zeroFilled(n, CELLKEY::kLayerPlaces);
    // A run in time units: the whole number of units of its label, which
    // the six places of a date's yyyymm would cut (h_31536000 and
    // h_31536010 both h3153600).
    const std::string time = unitTimeName(k) ? FIXEDTEXT::trimRight(k).substr(2) : k.substr(2, 6) + k.substr(9, 2);
    return "h" + time + (first ? "_m" : "_i") + number;
}

ComposedBlock::ComposedBlock() : before_(SAVES.composedBlock) {
    SAVES.composedBlock = true;
}

ComposedBlock::~ComposedBlock() {
    SAVES.composedBlock = before_;
}

bool keptGraphic(const std::string& file) {
    if (SAVES.keptFile.empty() || !SAMEFILE(file, SAVES.keptFile)) return false;
    DAFFIRM(file + (INSTALL.language == 1 ? " is the graphic exported, unchanged: not saved over it"
                                          : " ist die exportierte Grafik, unver\xE4ndert: nicht \xFC" "berschrieben"),
            1);
    return true;
}

void ISOOTHER(std::string_view graphic, std::string_view source, std::string& file,
              std::span<const std::string> extras, int32_t count, int32_t& chosen,
              const BlockBuffers& buffers, int32_t& status) {
    const auto& [x, y, maxPoints, xs, ys, capacity] = buffers;
    status = 0;
    chosen = 0;
    if (BLOCK.batchOutput) return batch(file, x, y, maxPoints, xs, ys, capacity, chosen, status);
    SAVES.confirmedSaves = 0;
    std::vector<std::string> list = saveTypes(false);
    for (int32_t k = 1; k <= count && static_cast<size_t>(k) < extras.size(); ++k)
        list.push_back(extras[static_cast<size_t>(k)]);
    std::string folder = folderOf(file);
    const std::string proposed = folder;
    const std::string name = FIXEDTEXT::trimRight(graphic);
    auto fail = [&] { CATERR("isoother"); };
    // The graphic's own file, while unchanged, is kept from its export as
    // long as its box is open.
    struct Kept {
        ~Kept() { SAVES.keptFile.clear(); }
    } kept;
    for (;;) {
        SAVES.keptFile =
            BLOCK.graphicChanged || SAVES.composedBlock ? std::string() : FIXEDTEXT::trimRight(source);
        int32_t box = fileBox(folder, proposed, offered(name), list, file, status);
        if (box < 0) {
            if (!BLOCK.graphicChanged) return;
            if (!DAFFIRM(INSTALL.language == 1 ? "Do you want to save the changed graphic?"
                                               : "Wollen Sie die redigierte Grafik sichern?",
                         2))
                return;
            box = fileBox(folder, proposed, offered(name), list, file, status);
            if (box < 0) return;
        }
        if (box > 0) return fail();
        // The file the graphic was read from, unchanged, is never written
        // over by its own export (a Return at the proposed name): said, and
        // the box again (the box says it before it would ask to replace
        // the file).
        if (keptGraphic(file)) continue;
        ++SAVES.confirmedSaves;
        if (!typeSaved(file, false, list)) continue;
        // The proposed folder (isoline/, section/ ...) where the project has
        // none; a folder typed that is not there stays so, and the write
        // says so.
        if (sameFolder(folderOf(file), proposed)) makeFolder(proposed);
        const int64_t placed = SAFEFILE::placedCount();
        const std::string ext = extensionOf(file);
        for (int32_t k = 1; k <= count && static_cast<size_t>(k) < extras.size(); ++k)
            if (ext == fileType("." + extras[static_cast<size_t>(k)])) {
                chosen = k;
                return;
            }
        if (ext == "tlv") {
            if (!saveTlv(file, xs, ys, true, status)) return fail();
        } else if (ext == "gl2") {
            mapExport(kDeviceHpgl, "Hpgplot", source, file, buffers, status);
        } else if (ext == "eps") {
            mapExport(kDeviceEps, "Epsplot", source, file, buffers, status);
        } else if (ext == "dxf") {
            mapExport(kDeviceDxf, "Dxfplot", source, file, buffers, status);
            ISOLAYSET();  // the layered export cleared the layer table
        } else if (ext == "lin") {
            if (!lineSet(file)) continue;
            LINWRITE(file, x, y, maxPoints, xs, ys, capacity, status);
        } else if (ext == "shp") {
            bool written = false;
            if (BLOCK.sectionParametersRan && graphicsServices().sectionGridShapefile != nullptr)
                graphicsServices().sectionGridShapefile(file, written, status);
            if (!written && status <= 0) {
                mapExport(kDeviceArcView, "Arcplot", source, file, buffers, status);
                ISOLAYSET();  // the layered export cleared the layer table
            }
        } else if (ext == "dgn") {
            mapExport(kDeviceDgn, "Dgnplot", source, file, buffers, status);
            ISOLAYSET();  // the layered export cleared the layer table
        }
        // An export file that could not be written has said why: the graphic
        // stays in its window and the box comes back for another name, type
        // or scale. An export this program lacks ends the saving.
        const bool exported = ext == "gl2" || ext == "eps" || ext == "dxf" || ext == "shp" || ext == "dgn";
        if (status > 0 && exported && graphicsServices().mapExport != nullptr) {
            CATCLR();
            status = 0;
            continue;
        }
        if (status > 0) return fail();
        if (SAVES.oneSave && SAFEFILE::placedCount() > placed) return;
    }
}

void ISOOTHEDSAVE(bool time, std::string& graphic, std::string& file, std::span<double> x, std::span<double> y,
                  int32_t maxPoints, std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status) {
    status = 0;
    const char* routine = time ? "isootheg" : "isoothed";
    const std::vector<std::string> list = saveTypes(true);
    std::string folder = folderOf(file);
    const std::string proposed = folder;
    auto fail = [&] { CATERR(routine); };
    auto diagram = [&](int32_t device, const char* name) {
        exportState(device);
        if (graphicsServices().diagramExport == nullptr) return notAvailable(name, status);
        PlotExportCall c = exportCall(device, graphic, file, Buffers{x, y, maxPoints, xs, ys, capacity});
        c.time = time;
        graphicsServices().diagramExport(c, status);
    };
    SAVES.confirmedSaves = 0;
    for (;;) {
        const std::string name = offered(FIXEDTEXT::trimRight(graphic));
        int32_t box = fileBox(folder, proposed, name, list, file, status);
        if (box < 0) {
            if (!BLOCK.graphicChanged) return;
            if (!DAFFIRM(INSTALL.language == 1 ? "Do you want to save the changed graphics"
                                               : "Wollen Sie die ge\xE4nderte Grafik nicht doch sichern",
                         2))
                return;
            box = fileBox(folder, proposed, name, list, file, status);
            if (box < 0) return;
        }
        if (box > 0) return fail();
        ++SAVES.confirmedSaves;
        if (!typeSaved(file, true, list)) continue;
        if (sameFolder(folderOf(file), proposed)) makeFolder(proposed);  // ganglinb/, gangline/ ... where missing
        const int64_t placed = SAFEFILE::placedCount();
        const std::string ext = extensionOf(file);
        if (ext == "lin" && !lineSet(file)) continue;
        graphic = file.substr(folderOf(file).size());
        if (ext == "tlv") {
            if (!saveTlv(file, xs, ys, true, status)) return fail();
        } else if (ext == "gl2") {
            diagram(kDeviceHpgl, time ? "Hpgplog" : "Hpgplod");
        } else if (ext == "eps") {
            diagram(kDeviceEps, time ? "Epsplog" : "Epsplod");
        } else if (ext == "lin") {
            bool cancelled = false;
            (time ? ISOOTHEG : ISOOTHED)(file, x, y, maxPoints, xs, ys, capacity, cancelled, status);
        } else if (ext == "tlo") {
            const bool binary = LINEFILES.binary;
            LINEFILES.binary = false;
            diagram(kDeviceObject, time ? "Gaworlg" : "Gaworld");
            LINEFILES.binary = binary;
        }
        if (status > 0) return fail();
        if (SAVES.oneSave && SAFEFILE::placedCount() > placed) return;
    }
}

}  // namespace TLV

VELDRA_SUBSYSTEM(save_as, TLV::resetSaves)
