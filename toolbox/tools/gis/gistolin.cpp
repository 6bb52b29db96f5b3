/*
 * Runs one conversion, or one after another, as a loop: find the source, refuse what cannot be
 * read, ask for output and form, call the converter for the extension, then remove outdated layer
 * files. The text or binary choice reaches the converters through the shared switch
 * TLV::LINEFILES.binary, which is set only around the call. Old layer files are recognised by
 * comparing their state before and after the conversion, so the first look must come before the
 * converter runs.
 */
#include "gistolin.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "gis_files.h"
#include "toolbox/plotdev/dgntolin.h"
#include "toolbox/launcher/dialog.h"
#include "dxftolin.h"
#include "toolbox/launcher/filesel.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/linwrite.h"
#include "foundation/base/routine.h"
#include "shptolin.h"
#include "tiff.h"
#include "tiftolin.h"
#include "toolbox/util/file_type.h"

namespace GIS {

namespace {

// The kind of a file by its extension (TLV::fileType), "tiff" a TIFF as
// "tif" is.
std::string extensionOf(std::string_view name) {
    const std::string type = TLV::fileType(name);
    return type == "tiff" ? "tif" : type;
}

// The layer files of an output name as they are before a conversion.
struct LayerFile {
    const char* ext;
    bool existed = false;
    ino_t inode = 0;
    struct timespec mtime {};
};

std::array<LayerFile, 3> layerFiles(const std::string& output) {
    std::array<LayerFile, 3> files = {LayerFile{".top"}, LayerFile{".lin"}, LayerFile{".peg"}};
    // Takes the last four characters for a point and a three-letter extension: "map.lin" leads to
    // "map.top", "map.lin" and "map.peg". For a list the output name is still empty here, and the
    // result is then not used.
    const std::string stem = output.size() >= 4 ? output.substr(0, output.size() - 4) : output;
    for (auto& f : files) {
        struct stat st {};
        // A file whose state cannot be read keeps existed false and is therefore never reported as
        // stale.
        if (stat((stem + f.ext).c_str(), &st) == 0) {
            f.existed = true;
            f.inode = st.st_ino;
            f.mtime = st.st_mtim;
        }
    }
    return files;
}

// A layer file that was there before and is the same file afterwards was
// not written by the conversion.
bool stale(const LayerFile& before, const LayerFile& after) {
    // The inode reveals a file replaced by a new one of the same name, the time one rewritten in
    // place. A file that is new or has gone is not stale either, as it must exist both times.
    return before.existed && after.existed && before.inode == after.inode &&
           before.mtime.tv_sec == after.mtime.tv_sec && before.mtime.tv_nsec == after.mtime.tv_nsec;
}

// Reads the graphic into the shared display block and writes it from there as a line graphics
// file, with two chunks of 32767 doubles as working arrays. Once the area is open, every return
// has to pass through close.
void graphicFile(const std::string& source, std::string& output, int32_t& status) {
    std::span<double> xs, ys;
    int32_t size = 0;
    AREABOPN("tlvother", status);
    if (status > 0) return;
    int64_t address = 0;
    const auto x = AREA::chunkOf<double>(32767, address);
    const auto y = AREA::chunkOf<double>(32767, address);
    auto close = [&] {
        int32_t closing = 0;
        AREABCLS("tlvother", closing);
        // A failure to close is reported only when nothing failed earlier, so the first error is
        // the one kept.
        if (status <= 0 && closing > 0) status = closing;
    };
    if (!AREA::enoughSpace("GRAPHIK", 10, status)) {
        close();
        return CATERR("tlvother");
    }
    if (!DISPLAY::graphicBlock(xs, ys, size, status)) {
        // Makes sure that a missing display block counts as a failure even when no status came
        // with it.
        if (status <= 0) status = 1;
        return close();
    }
    int32_t count = size;
    TLV::ISOBLPRD(source, xs, ys, count, x, y, 32767, status);
    if (status <= 0) TLV::LINWRITE(output, x, y, 32767, xs, ys, size, status);
    close();
}

}  // namespace

void GISTOLIN(std::string& source, std::span<double> a, std::span<double> b, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("gistolin");
    };
    std::string folder = toolFolder("isoline");
    // Must be settled before the loop, because source is overwritten with the chosen name below
    // and would no longer be blank.
    const bool repeat = FIXEDTEXT::isBlank(source);
    static const std::array<std::string, 7> kExtensions = {"dgn", "dxf", "inf", "tlv", "shp", "ins", "tif"};
    for (;;) {
        std::string name = FIXEDTEXT::trimRight(source);
        if (name.empty()) {
            std::string full;
            const int32_t result = selectFile(false, folder, "", kExtensions, full, status);
            if (result == 130) return fail();
            // Cancelling the source choice is the normal end of the repeated run.
            if (result != 0) return;
            name = full;
            source = name;
            folder = name;
        }
        const std::string ext = extensionOf(name);
        // A file of no kind the import reads converts nothing: it is
        // refused naming the file, before any question.
        if (std::find(kExtensions.begin(), kExtensions.end(), ext) == kExtensions.end()) {
            CatValues v;
            v.a(FIXEDTEXT::fit(TLV::shownName(name), 64), 64);
            CATMESS("TLVTOOLS", 1910, v, status);
            return fail();
        }
        // A TIFF the import cannot read (compressed, not black and white)
        // is refused before the output, form and colour are asked.
        if (ext == "tif" && !TIFFMOD::TIFFTAKEN(name, status)) return fail();
        std::string output;
        // The two list kinds, "inf" and "ins", are left out: their output names do not come from a
        // dialog, and output goes to the converter empty.
        const bool asksOutput = ext == "dgn" || ext == "dxf" || ext == "tlv" || ext == "shp" || ext == "tif";
        if (asksOutput) {
            std::string base = name;
            const size_t sep = base.find_last_of(INSTALL.pathSeparator);
            if (sep != std::string::npos) base = base.substr(sep + 1);
            // Only the last extension goes, so "map.v2.shp" proposes "map.v2".
            if (const size_t dot = base.rfind('.'); dot != std::string::npos) base = base.substr(0, dot);
            const std::array<std::string, 1> lin = {"lin"};
            std::string full;
            const int32_t result = selectFile(true, folder, base, lin, full, status);
            if (result == 130) return fail();
            if (result != 0) {
                if (!repeat) return;
                // Blanks make the next round ask for a source again. With a source given by the
                // caller, a cancelled output ends the tool instead.
                source = std::string(source.size(), ' ');
                continue;
            }
            output = full;
            folder = output;
        }
        // A list, which asks nothing else, converts unattended too: where no
        // answer can come the form is the default, ASCII.
        const bool binary = TLV::ALTERL(en ? "Output ASCII or Binary" : "Ausgabe ASCII oder bin\xE4r", "ASCII",
                                        en ? "Binary" : "bin\xE4r", !asksOutput) == 2;
        const bool previous = TLV::LINEFILES.binary;
        const auto before = layerFiles(output);
        TLV::LINEFILES.binary = binary;
        if (ext == "dgn") {
            // The DGN converter has no parameter for its source; it is passed through this shared
            // setting.
            PLOTDEV::DGNSET.importName = name;
            PLOTDEV::DGNTOLIN(output, a, b, status);
        } else if (ext == "dxf" || ext == "inf") {
            DXFIMPORT::DXFTOLIN(name, output, status);
        } else if (ext == "tlv") {
            graphicFile(name, output, status);
        } else if (ext == "shp" || ext == "ins") {
            SHPIMPORT::SHPTOLIN(name, output, status);
        } else {
            // Only "tif" can arrive here, since the extension was checked against the list above.
            TIFFMOD::TIFTOLIN(name, output, a, b, status);
        }
        // Restored before status is looked at, so that a failed conversion does not leave the
        // switch changed for the tools that follow.
        TLV::LINEFILES.binary = previous;
        if (status > 0) return fail();
        if (asksOutput) {
            // The old layer files that the conversion did not write anew.
            const auto after = layerFiles(output);
            // The indices follow the order in layerFiles: .top, .lin, .peg.
            PLOTDEV::ISOLINDL(output, stale(before[0], after[0]), stale(before[1], after[1]),
                              stale(before[2], after[2]), status);
            if (status > 0) return fail();
        }
        if (!repeat) return;
        source = std::string(source.size(), ' ');
    }
}

}  // namespace GIS
