#include "tlvclip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "clipelem.h"
#include "clipwriters.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/fixedtext.h"
#include "gis_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/utilit90.h"

namespace GIS {

ClipState CLIPSTATE;

void resetClipState() {
    CLIPSTATE = ClipState{};
}

namespace {

namespace fs = std::filesystem;

// The folder part (with its separator) and the name part of a path.
std::string folderOf(const std::string& path) {
    const size_t at = path.find_last_of(INSTALL.pathSeparator);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// The name without folder and extension, and the extension (without the
// point; empty when the name has none).
void splitName(const std::string& path, std::string& base, std::string& extension) {
    const std::string name = afterSeparator(path);
    const size_t dot = name.find_last_of('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string withLetter(const std::string& path, const std::string& letter) {
    std::string base, extension;
    splitName(path, base, extension);
    return folderOf(path) + base + letter + (extension.empty() ? "" : "." + extension);
}

// The header of an element read into the element arrays.
struct ReadHeader {
    int32_t np = 0, pen = 0, colour = 0, style = 0, kind = 0;
    float value = 0;
    std::string text;
};
void readElement(std::string& file, const ClipArrays& a, ReadHeader& h, int32_t& status) {
    h = ReadHeader{};
    TLV::ISOBLNRD(file, h.np, h.pen, h.value, h.colour, h.style, h.kind, h.text, a.elementX.first(kClipPoints),
                  a.elementY.first(kClipPoints), status);
}

// Reads the cut-out file's areas into the block: each ring a slot of its
// point count + 0.5 (negative for a hole) and its closed ring, cleaned of
// points within 0.01; a slot of 0 ends the areas.
void loadCutout(const std::string& cutout, const ClipArrays& a, int32_t& areas, int32_t& status) {
    areas = 0;
    size_t used = 0;
    bool areaOpen = false;
    const size_t room = std::min(a.blockX.size(), a.blockY.size());
    std::string file = cutout;
    for (;;) {
        ReadHeader h;
        readElement(file, a, h, status);
        auto& [np, pen, colour, style, kind, value, text] = h;
        if (status > 0) return;
        TLV::LINEFILES.comments = 0;
        if (np == 0 && FIXEDTEXT::isBlank(file)) {
            a.blockX[used] = a.blockY[used] = 0.0;  // the end of the areas
            return;
        }
        // A closed line "hole" right after an area (or its holes) is a hole
        // of that area.
        const bool hole = kind == 0 && np > 2 && areaOpen && FIXEDTEXT::trimRight(text) == "hole";
        if (np > 0 && !hole) areaOpen = false;
        if ((kind != 1 && !hole) || np <= 2) continue;
        std::span<double> x = a.elementX, y = a.elementY;
        int32_t n = dropNearDuplicates(x, y, np, 0.01);
        if (x[static_cast<size_t>(n - 1)] != x[0] || y[static_cast<size_t>(n - 1)] != y[0]) {
            if (n >= kClipPoints) {
                std::string closing = "close";
                TLV::ISOBLNRD(closing, np, pen, value, colour, style, kind, text, x, y, status);
                return clipFailure("Tlvclip: a cut-out area of more than 32767 points.",
                                   "Tlvclip: eine Ausschnittsfl\xE4" "che mit mehr als 32767 Punkten.", status);
            }
            x[static_cast<size_t>(n)] = x[0];
            y[static_cast<size_t>(n)] = y[0];
            ++n;
        }
        if (n < 3) continue;
        if (used + static_cast<size_t>(n) + 2 > room) {  // the ring and the end slot
            std::string closing = "close";
            TLV::ISOBLNRD(closing, np, pen, value, colour, style, kind, text, x, y, status);
            return clipFailure("Tlvclip: the cut-out areas exceed 700000 slots.",
                               "Tlvclip: die Ausschnittsfl\xE4" "chen \xFC" "berschreiten 700000 Pl\xE4tze.", status);
        }
        // The ring's slot: its point count + 0.5, negative for a hole.
        a.blockX[used] = a.blockY[used] = hole ? -(n + 0.5) : n + 0.5;
        std::copy_n(x.begin(), n, a.blockX.begin() + static_cast<std::ptrdiff_t>(used + 1));
        std::copy_n(y.begin(), n, a.blockY.begin() + static_cast<std::ptrdiff_t>(used + 1));
        used += static_cast<size_t>(n) + 1;
        if (!hole) ++areas;
        areaOpen = true;
    }
}

// One element of the file being clipped as the reader gave it: its header
// and layer, the comment lines read with it, its points, and whether it is
// a hole of the area before it.
struct ReadElement {
    ClipElement e;
    std::vector<double> x, y;
    int32_t comments = 0;
    std::array<std::string, 5> comment;
    bool hole = false;
};

// Reads the file element by element into ReadElements (through the pass's
// element arrays), following the holes of its areas.
class ElementReader {
  public:
    ElementReader(std::string& file, const ClipArrays& a) : file_(file), a_(a) {}
    // The next element; false at the end of the file or after a failure of
    // the reader (status positive, its message shown).
    bool next(ReadElement& r, int32_t& status) {
        if (FIXEDTEXT::isBlank(file_)) return false;
        ClipElement& e = r.e;
        TLV::ISOBLNRD(file_, e.np, e.pen, e.value, e.colour, e.style, e.kind, e.text, a_.elementX.first(kClipPoints),
                      a_.elementY.first(kClipPoints), status);
        if (status > 0) return false;
        TLV::LineFileTables& t = TLV::LINEFILES;
        r.comments = std::clamp(t.comments, 0, 5);
        for (int32_t k = 0; k < r.comments; ++k) r.comment[static_cast<size_t>(k)] = t.comment[static_cast<size_t>(k)];
        t.comments = 0;
        if (e.np == 0 && FIXEDTEXT::isBlank(file_)) return false;
        e.layer = TLV::BLOCK.layer;
        const auto n = static_cast<size_t>(std::max(e.np, 0));
        r.x.assign(a_.elementX.begin(), a_.elementX.begin() + static_cast<std::ptrdiff_t>(n));
        r.y.assign(a_.elementY.begin(), a_.elementY.begin() + static_cast<std::ptrdiff_t>(n));
        r.hole = holes_.next(e.kind, e.np, e.text, r.x, r.y);
        return true;
    }
    // The element's points back into the pass's element arrays.
    void load(const ReadElement& r) const {
        std::copy(r.x.begin(), r.x.end(), a_.elementX.begin());
        std::copy(r.y.begin(), r.y.end(), a_.elementY.begin());
    }
    // Closes the file after a failure.
    void abandon() const {
        if (FIXEDTEXT::isBlank(file_)) return;
        std::string closing = "close";
        ClipElement e;
        int32_t ignored = 0;
        TLV::ISOBLNRD(closing, e.np, e.pen, e.value, e.colour, e.style, e.kind, e.text, a_.elementX, a_.elementY,
                      ignored);
    }

  private:
    std::string& file_;
    const ClipArrays& a_;
    TLV::HoleFollower holes_;
};

// The comment lines read with an element handed to both comment lists.
void handComments(const ReadElement& r) {
    if (r.comments <= 0) return;
    for (TLV::CommentList* list : {&insideComments(), &outsideComments()}) {
        list->count = r.comments;
        for (int32_t k = 0; k < r.comments; ++k) list->line[static_cast<size_t>(k)] = r.comment[static_cast<size_t>(k)];
    }
}

void closeWriter(void (*w)(std::string_view, int32_t, int32_t&, float, int32_t, int32_t, int32_t, std::string_view,
                           std::span<const double>, std::span<const double>, int32_t&),
                 int32_t& status) {
    int32_t pen = 0;
    w(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
}

std::string numbered(const std::string& stem, char letter, int32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return stem + letter + digits + ".tmp";
}

// Joins the numbered files of a list into the result through a list file
// of include lines, then deletes them and the list file. The pieces lie in
// the list file's folder, so that the include lines name them without it:
// a line file's lines are read to 72 characters, and a project's path
// would cut the name short.
void join(const std::vector<std::string>& files, const std::string& listFile, const std::string& result,
          const ClipArrays& a, int32_t& status) {
    std::string list;
    for (const auto& f : files) list += '>' + fs::path(f).filename().string() + "\r\n";
    if (!SAFEFILE::writeFile(listFile, list)) {
        nameMessage("TLVTOOLS", 20, listFile, status);
        return;
    }
    TLV::ISOBLNRW(listFile, result, 0, 0, 0, 0, a.elementX, a.elementY, status);
    if (status > 0) return;
    int32_t removed = 0;
    for (const auto& f : files) {
        FILEDELETE(f, removed);
        if (removed > 0) return nameMessage("TLVTOOLS", 20, f, status);
    }
    FILEDELETE(listFile, removed);
    if (removed > 0) nameMessage("TLVTOOLS", 20, listFile, status);
}

void kept(std::vector<std::string>& message, const std::string& result) {
    message.push_back(result + (english() ? " kept as it was" : " unver\xE4ndert"));
}

// Step 9 of a pass: the elements of the remainder file through the rules
// of the pass, an area with the holes that follow it. The frame of the
// drawing (the first element of a ".lin" file, or one that has the frame's
// header) goes to the outside file, and to the inside file when
// frameToInside (no earlier pass kept an inside part), so that the joined
// inside result has one frame. A failure: its message shown, the file
// closed, status positive.
void clipRemainder(const std::string& remainder, bool frameToInside, const ClipArea& area,
                   CLIPPER_WRAPPER::CLIPPER& clipper, const ClipArrays& arrays, ClipPass& pass, int32_t& status) {
    std::string reading = remainder;
    bool firstElement = true;
    const bool linFile = remainder.size() >= 4 && FIXEDTEXT::lowerCopy(remainder.substr(remainder.size() - 4)) == ".lin";
    ElementReader source(reading, arrays);
    ReadElement current, ahead;
    bool haveAhead = false;
    for (;;) {
        if (haveAhead) {
            std::swap(current, ahead);
            haveAhead = false;
        } else if (!source.next(current, status)) {
            if (status > 0) return;
            break;
        }
        ClipElement& e = current.e;
        if (e.np <= 0) continue;
        // The frame of the drawing.
        if (firstElement && (linFile || TLV::ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.style, e.kind))) {
            firstElement = false;
            handComments(current);
            source.load(current);
            writeClipped(1, e, e.np, arrays.elementX, arrays.elementY, pass, status);
            if (status > 0) {
                source.abandon();
                return;
            }
            if (frameToInside) {
                const bool inside = pass.insideWritten;
                writeClipped(0, e, e.np, arrays.elementX, arrays.elementY, pass, status);
                if (status > 0) {
                    source.abandon();
                    return;
                }
                pass.insideWritten = inside;
                pass.insideOpen = true;
            }
            continue;
        }
        firstElement = false;
        // An area takes the holes that follow it.
        e.holes = TLV::AreaHoles{};
        if (e.kind == 1) {
            for (;;) {
                if (!source.next(ahead, status)) {
                    if (status > 0) return;
                    break;
                }
                if (!ahead.hole) {
                    haveAhead = true;
                    break;
                }
                e.holes.add(ahead.x, ahead.y);
            }
        }
        handComments(current);
        source.load(current);
        CLIPELEM(e, area, clipper, arrays, pass, status);
        if (status > 0) {
            source.abandon();
            return;
        }
    }
}

}  // namespace

ClipArrays clipArraysIn(std::span<double> words) {
    ClipArrays a;
    size_t at = 0;
    auto take = [&](int32_t n) {
        const auto s = words.subspan(at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        return s;
    };
    a.areaX = take(kClipPoints);
    a.areaY = take(kClipPoints);
    a.blockX = take(kClipBlockSlots);
    a.blockY = take(kClipBlockSlots);
    a.elementX = take(kClipPoints);
    a.elementY = take(kClipPoints);
    a.resultX = take(kClipPoints);
    a.resultY = take(kClipPoints);
    a.pieceX = take(kClipPoints);
    a.pieceY = take(kClipPoints);
    return a;
}

std::string clipResultName(const std::string& file, char letter) {
    return withLetter(FIXEDTEXT::trimRight(file), std::string(1, letter));
}

namespace {

// Reads the file to clip to its end once, so that a damaged file is refused
// under its own name before its copy is made; false after the reader's
// message.
bool readsWhole(const std::string& name, const ClipArrays& a, int32_t& status) {
    std::string file = name;
    for (;;) {
        ReadHeader h;
        readElement(file, a, h, status);
        if (status > 0) return false;
        if (h.np == 0 && FIXEDTEXT::isBlank(file)) return true;
    }
}

}  // namespace

void TLVCLUP(std::string& file, std::string& cutout, const ClipArrays& arrays, bool interactive, int32_t& status) {
    status = 0;
    // The copy of the clipped file in the tmp folder, once it is made.
    std::string remainder;
    auto fail = [&] {
        if (status <= 0) status = 1;
        resetClipWriters();
        int32_t ignored = 0;
        if (!remainder.empty()) FILEDELETE(remainder, ignored);
        CATERR("tlvclup");
    };
    if (!FIXEDTEXT::isBlank(cutout)) CLIPSTATE.cutout = FIXEDTEXT::trimRight(cutout);
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.empty()) {
        static const std::array<std::string, 1> kAll = {"*"};
        std::string folder = TLV::projectFolderFor("isoline"), full;
        const int32_t result = selectFile(false, folder, "", kAll, full, status);
        if (result == 130) return fail();
        if (result != 0) return;
        name = full;
        file = name;
        if (name.size() >= 3 && FIXEDTEXT::lowerCopy(name.substr(name.size() - 3)) == "clp") {
            TLV::DAFFIRM(english() ? "Clip files cannot be clipped." : "Clip-Dateien k\xF6nnen nicht geklippt werden.", 1);
            return;
        }
    }
    // The results are written beside the clipped file: only in the project.
    if (!TLV::outputInProject(clipResultName(name, 'i'), status)) return fail();
    // The remainder file in the project's tmp folder.
    std::string base, extension;
    splitName(name, base, extension);
    const std::string tmp = TLV::projectFolderFor("tmp");
    std::error_code ec;
    fs::create_directories(tmp, ec);
    const std::string dotExtension = extension.empty() ? "" : "." + extension;
    const std::string remainderName = tmp + base + "_tmp" + dotExtension;
    const std::string stem = tmp + base + "_tmp";
    // The cut-out areas, and the file to clip read once, before the copy.
    int32_t areas = 0;
    loadCutout(CLIPSTATE.cutout, arrays, areas, status);
    if (status > 0 || !readsWhole(name, arrays, status)) return fail();
    std::string copy = remainderName;
    TLV::GEOCOPY(name, copy, status);
    if (status > 0) return fail();
    remainder = copy;
    CLIPPER_WRAPPER::CLIPPER clipper;
    CLIPPER_WRAPPER::CREATE_CLIPPER(clipper, 0);
    std::vector<std::string> insideFiles, errorFiles;
    bool lastPassOutside = false;
    size_t slot = 0;
    for (int32_t areaNumber = 0; areaNumber < areas; ++areaNumber) {
        // The outer ring and the holes that follow it in the block, one
        // after the other in the area arrays.
        ClipArea area;
        size_t filled = 0;
        for (bool first = true; slot < arrays.blockX.size(); first = false) {
            const double header = arrays.blockX[slot];
            if (!first && header >= 0.0) break;
            const auto m = static_cast<int32_t>(std::fabs(header));
            if (m < 1) break;
            if (filled + static_cast<size_t>(m) > std::min(arrays.areaX.size(), arrays.areaY.size())) {
                clipFailure("Tlvclip: a cut-out area of more than 32767 points.",
                            "Tlvclip: eine Ausschnittsfl\xE4" "che mit mehr als 32767 Punkten.", status);
                return fail();
            }
            std::copy_n(arrays.blockX.begin() + static_cast<std::ptrdiff_t>(slot + 1), m, arrays.areaX.begin() + static_cast<std::ptrdiff_t>(filled));
            std::copy_n(arrays.blockY.begin() + static_cast<std::ptrdiff_t>(slot + 1), m, arrays.areaY.begin() + static_cast<std::ptrdiff_t>(filled));
            const std::span<const double> rx = arrays.areaX.subspan(filled, static_cast<size_t>(m));
            const std::span<const double> ry = arrays.areaY.subspan(filled, static_cast<size_t>(m));
            if (first) {
                area.m = m;
                area.x = rx;
                area.y = ry;
            } else {
                area.holeX.push_back(rx);
                area.holeY.push_back(ry);
            }
            filled += static_cast<size_t>(m);
            slot += static_cast<size_t>(m) + 1;
        }
        area.xmin = *std::min_element(area.x.begin(), area.x.end());
        area.xmax = *std::max_element(area.x.begin(), area.x.end());
        area.ymin = *std::min_element(area.y.begin(), area.y.end());
        area.ymax = *std::max_element(area.y.begin(), area.y.end());
        ClipPass pass;
        pass.inside = stem + "i" + dotExtension;
        pass.outside = stem + "a" + dotExtension;
        pass.error = stem + "e" + dotExtension;
        pass.layerIn = pass.layerOut = std::string(32, ' ');
        clipRemainder(remainder, insideFiles.empty(), area, clipper, arrays, pass, status);
        if (status > 0) return fail();
        lastPassOutside = pass.lastPassOutside;
        if (pass.insideWritten) {
            closeWriter(ISOBLNWI, status);
            if (status > 0) return fail();
            const std::string kept = numbered(stem, 'i', static_cast<int32_t>(insideFiles.size()) + 1);
            FILRENAM(pass.inside, kept, status);
            if (status > 0) return fail();
            insideFiles.push_back(kept);
        } else if (pass.insideOpen) {
            int32_t ignored = 0;
            closeWriter(ISOBLNWI, ignored);
            FILEDELETE(pass.inside, ignored);
        }
        if (pass.outsideWritten) {
            closeWriter(ISOBLNWA, status);
            if (status > 0) return fail();
            remainder = remainderName;
            FILRENAM(pass.outside, remainder, status);
            if (status > 0) return fail();
        } else {
            int32_t ignored = 0;
            FILEDELETE(remainder, ignored);
            remainder.clear();
        }
        if (pass.errorWritten) {
            closeWriter(ISOBLNWE, status);
            if (status > 0) return fail();
            const std::string kept = numbered(stem, 'e', static_cast<int32_t>(errorFiles.size()) + 1);
            FILRENAM(pass.error, kept, status);
            if (status > 0) return fail();
            errorFiles.push_back(kept);
        }
        if (remainder.empty()) break;
    }
    // The results beside the clipped file.
    const std::string insideResult = clipResultName(name, 'i'), outsideResult = clipResultName(name, 'a'),
                      errorResult = clipResultName(name, 'e');
    std::vector<std::string> message{"Tlvclip"};
    int32_t kind = 2;
    if (!insideFiles.empty()) {
        if (mayReplace(insideResult)) {
            join(insideFiles, stem + "ico.tmp", insideResult, arrays, status);
            if (status > 0) return fail();
            message.push_back(savedText(insideResult));
        } else {
            kept(message, insideResult);
            int32_t ignored = 0;
            for (const auto& f : insideFiles) FILEDELETE(f, ignored);
        }
    }
    if (lastPassOutside && !remainder.empty()) {
        if (mayReplace(outsideResult)) {
            TLV::GEOCOPY(remainder, outsideResult, status);
            if (status > 0) return fail();
            message.push_back(savedText(outsideResult));
        } else {
            kept(message, outsideResult);
        }
    }
    if (!remainder.empty()) {
        int32_t removed = 0;
        FILEDELETE(remainder, removed);
        if (removed > 0) {
            nameMessage("TLVTOOLS", 20, remainder, status);
            return fail();
        }
    }
    if (!errorFiles.empty()) {
        if (mayReplace(errorResult)) {
            join(errorFiles, stem + "eco.tmp", errorResult, arrays, status);
            if (status > 0) return fail();
        } else {
            int32_t ignored = 0;
            for (const auto& f : errorFiles) FILEDELETE(f, ignored);
        }
        message.push_back("");
        message.push_back(english() ? "Tlvclip finished with errors, see" : "Tlvclip endete mit Fehlern, siehe");
        message.push_back(errorResult);
        kind = 1;
    }
    if (message.size() == 1) {
        message.push_back(english() ? "No data found" : "Keine Daten gefunden");
        kind = 1;
    }
    if (interactive) TLV::GRWMESSG(message, static_cast<int32_t>(message.size()), kind);
}

void TLVCLIP(std::string& cutout, std::string& file, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvclip");
    };
    std::string cut = FIXEDTEXT::trimRight(cutout);
    if (cut.empty()) {
        static const std::array<std::string, 2> kFilters = {"clp", "*"};
        std::string folder = TLV::projectFolderFor("isoline"), full;
        const int32_t result = selectFile(false, folder, "", kFilters, full, status);
        if (result == 130) return fail();
        if (result != 0) return;
        cut = full;
    } else if (!fileExists(cut)) {
        return;
    }
    std::string target = FIXEDTEXT::trimRight(file);
    const bool interactive = target.empty();
    if (!interactive && !fileExists(target)) return;
    AREABOPN("tlvclip", status);
    if (status > 0) return fail();
    int64_t address = 0;
    const std::span<double> words = AREA::chunkOf<double>(kClipWords, address);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || words.size() < static_cast<size_t>(kClipWords)) {
        int32_t closing = 0;
        AREABCLS("tlvclip", closing);
        return fail();
    }
    const ClipArrays a = clipArraysIn(words);
    std::string given = cut;
    for (;;) {
        TLVCLUP(target, given, a, interactive, status);
        if (status > 0) break;
        if (!interactive) break;
        if (!TLV::DAFFIRM(english() ? "Do you want to clip another file in the same cutout?"
                                    : "Eine weitere Datei im gleichen Ausschnitt klippen?",
                          2))
            break;
        static const std::array<std::string, 1> kAll = {"*"};
        std::string folder = target.empty() ? TLV::projectFolderFor("isoline") : folderOf(target), full;
        const int32_t result = selectFile(false, folder, "", kAll, full, status);
        if (result == 130) break;
        if (result != 0 || full.empty()) break;
        target = full;
        given.clear();
    }
    int32_t closing = 0;
    AREABCLS("tlvclip", closing);
    if (status <= 0 && closing > 0) status = closing;
    if (status > 0) return fail();
}

}  // namespace GIS

VELDRA_SUBSYSTEM(clip_tool, GIS::resetClipState)
