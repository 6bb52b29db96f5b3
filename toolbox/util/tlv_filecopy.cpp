/*
 * Copies files, derives the root folder from a chosen path, deletes a graphic's temporary layer
 * files and turns layer names into file names. A copy picks its route by the source's length; a
 * deletion walks a fixed extension table, filtered by three flags, in the folder FILENAME gives
 * for geotmp. INSTALL is the shared state: GEOPFAD sets its rootFolder, and its pathSeparator
 * serves both that search and the joining of deletion paths.
 */
#include "tlv_filecopy.h"

#include <array>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/utilit90.h"

namespace TLV {

void GEOCOPY(std::string_view source, std::string_view target, int32_t& ierr) {
    // A missing source has length 0 here; the copy then finds it missing.
    const int64_t length = GETFILLN(source);
    // Below this bound the length also fits the 32-bit argument, so the cast loses nothing.
    if (length < 32768) {
        GEOCOPS(source, target, static_cast<int32_t>(length), ierr);
        if (ierr != 0) CATERR("geocopy");
        return;
    }
    ::GEOCOPY(source, target, ierr);
}

void GEOPFAD(std::string_view path, int32_t& ierr) {
    ierr = 0;
    const std::string text = FIXEDTEXT::trimRight(path);
    const size_t a = text.find("talveron");
    if (a == std::string::npos) {
        // Named with the path it looked in.
        CatValues v;
        v.a(FIXEDTEXT::fit(text, 64), 64);
        CATMESS("TALVERON", 60, v, ierr);
        CATERR("geopfad");
        // Set after CATMESS, which also receives ierr, so the caller gets 1 whatever the message
        // call left there.
        ierr = 1;
        return;
    }
    // The name has 8 characters, so a + 9 also skips the separator after it and the search finds
    // the end of the next folder: in /talveron/proj1/x.dbf a is 1, the search starts at 10 and
    // stops at 15, and 16 characters are kept.
    const size_t i = text.find(INSTALL.pathSeparator, a + 9);
    if (i != std::string::npos) INSTALL.rootFolder = text.substr(0, i + 1);
}

}  // namespace TLV

namespace GEOUTILS {
namespace {

struct LayerFile {
    std::string_view extension;
    int asked;  // 0 always removed; 1 .top, 2 .lin, 3 .peg only when asked for
};
constexpr std::array<LayerFile, 13> kLayerFiles{{{".top", 1},
                                                 {".arr", 0},
                                                 {".lin", 2},
                                                 {".bln", 0},
                                                 {".res", 0},
                                                 {".wlk", 0},
                                                 {".peg", 3},
                                                 {".pof", 0},
                                                 {".lab", 0},
                                                 {".leg", 0},
                                                 {".edt", 0},
                                                 {".edm", 0},
                                                 {".bls", 0}}};

void removeLayerFiles(std::string_view stem, bool top, bool lin, bool peg, int32_t& ierr) {
    ierr = 0;
    std::string folder;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geotmp", folder, sp, blk, ierr);
    if (ierr != 0) {
        CATERR("isotmpdl");
        return;
    }
    const char sep = INSTALL.pathSeparator;
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() == sep) folder.pop_back();
    // Indexed by LayerFile::asked; slot 0 is true, so entries marked 0 are never skipped. A
    // further code in the table needs a further slot here.
    const bool asked[4] = {true, top, lin, peg};
    for (const LayerFile& f : kLayerFiles) {
        if (!asked[f.asked]) continue;
        const std::string file = folder + sep + std::string(stem) + std::string(f.extension);
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // present and goes to FILEDELETE.
        const bool present = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
        int32_t status = 0;
        if (present) FILEDELETE(file, status);
        // FILEDELETE leaves a folder of that name alone: it is not deleted.
        if (present && (status != 0 || std::filesystem::is_directory(file, ec))) {
            CatValues values;
            values.a(file, 64);
            CATMESS("GRAPHIK", 20, values, ierr);
            CATERR("isotmpdl");
            ierr = 1;
            return;
        }
    }
}

}  // namespace

void ISOTMPDL_ISO(bool top, bool lin, bool peg, int32_t& ierr) {
    removeLayerFiles("iso", top, lin, peg, ierr);
}

void ISOTMPDL_FNAME(std::string_view name, bool top, bool lin, bool peg, int32_t& ierr) {
    removeLayerFiles(FIXEDTEXT::trimRight(name), top, lin, peg, ierr);
}

void GEOFNAME(std::string_view layer, std::string& out) {
    const std::string trimmed = FIXEDTEXT::trimRight(layer);
    // A non-empty out fixes the width: "a.b" into 5 characters gives "a_b" and two blanks, into 2
    // characters "a_".
    const size_t width = out.empty() ? trimmed.size() : out.size();
    out.assign(width, ' ');
    for (size_t i = 0; i < std::min(width, trimmed.size()); ++i) {
        const char c = trimmed[i];
        const bool unfit = std::string_view("/\\.;,~\"'\x1A").find(c) != std::string_view::npos;
        out[i] = unfit ? '_' : c;
    }
}

}  // namespace GEOUTILS
