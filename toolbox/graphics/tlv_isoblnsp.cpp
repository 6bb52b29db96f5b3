/*
 * Collects the line graphics files of a graphic into one block kept in the parallel arrays xs and
 * ys. Elements come one at a time from ISOBLNRD, or from the editor's block through ISOBLKRD, and
 * go out through a BlockTarget, which holds the write position and puts layer and pen-scale
 * controls ahead of them. Reader and writer also share state: comment lines wait in LINEFILES and
 * the current layer name in BLOCK, so a file's marker line has to be set before its first element
 * is put. The frame is written first, then the layers, and the block length is set only when all
 * of that has succeeded.
 */
#include "tlv_isoblnsp.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "grastate.h"
#include "isoblk.h"
#include "tlv_isoblnap.h"
#include "tlv_isoblnrd.h"
#include "isoblnwt.h"
#include "isoblrg.h"
#include "labelfiles.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_files.h"

namespace TLV {

namespace {

namespace fs = std::filesystem;

// Carries the last layer name from one ISOBLKSP call to the next, so a second append on the same
// layer does not write its control element again.
std::string g_lastEditLayer(32, ' ');

// Callers recognise a failure by a status above 0, so the status is raised to 1 when the message
// itself leaves it at 0 or below.
void fileMessage(std::string_view section, int32_t number, std::string_view name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS(section, number, v, status);
    if (status <= 0) status = 1;
}

bool begins(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && line.compare(0, key.size(), key) == 0;
}

using Element = TLV::BlockElement;

void read(std::string& name, Element& e, std::span<double> x, std::span<double> y, int32_t& status) {
    ISOBLNRD(name, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x, y, status);
}

// The reader takes the name "close" as the order to close its files. The status goes to a local
// variable so that the caller's own status is not overwritten.
void closeReader(std::span<double> x, std::span<double> y) {
    std::string close = "close";
    Element e;
    int32_t ignored = 0;
    read(close, e, x, y, ignored);
}

// Writes to the block: a layer control element, a pen-scale control
// element, an element.
struct BlockTarget {
    // position is the next free slot: each put hands it on to the writer to advance, and at the
    // end it becomes the block length. lastLayer starts blank, so the first named layer is written
    // as a change.
    std::span<double> xs, ys;
    int32_t position = 0;
    int32_t capacity = 0;
    std::string lastLayer = std::string(32, ' ');
    bool put(const Element& e, std::span<const double> x, std::span<const double> y, int32_t& status) {
        ISOBLKWT(xs, ys, position, e, x, y, capacity, status);
        return status <= 0;
    }
    // Layer and pen-scale control elements before an element.
    bool controls(int32_t& status) {
        // A blank name writes nothing and leaves lastLayer alone, so the sequence A, blank, A
        // gives one control element for A.
        if (BLOCK.layer != lastLayer && !FIXEDTEXT::isBlank(BLOCK.layer)) {
            lastLayer = BLOCK.layer;
            if (!put(Element{.kind = -1, .text = lastLayer}, {}, {}, status)) return false;
        }
        // The flag is cleared only after the element went in; a failed put leaves the pen scale
        // pending.
        if (LINEFILES.pendingPen) {
            const std::string pen = penScaleText(LINEFILES.penScale);
            if (!put(Element{.kind = -1, .text = pen}, {}, {}, status)) return false;
            LINEFILES.pendingPen = false;
        }
        return true;
    }
};

// The header lines of a graphic file sorted into their slots and set as the
// comment table; returns whether a "*zdim:" line asks for a second frame.
bool sortHeader(std::string_view graphic) {
    LineFileTables& t = LINEFILES;
    // Slot 0 takes the file line, 1 the title, 2 to 4 the dimensions and 5 to 7 up to three other
    // lines. A repeated key overwrites the earlier line in its slot.
    std::array<std::string, 8> slots;
    bool zdim = false;
    for (int32_t k = 0; k < std::clamp(t.comments, 0, 5); ++k) {
        const std::string line = FIXEDTEXT::fit(t.comment[static_cast<size_t>(k)], 72);
        const std::string trimmed = FIXEDTEXT::trimRight(line);
        int slot = -1;
        if (begins(line, "*file:")) {
            slot = 0;
        } else if (begins(line, "*title:") || begins(line, "*titel:")) {
            // The key alone has 7 characters, so a title line no longer than that has no text;
            // skipping it lets BLOCK.title fill the slot further down.
            if (trimmed.size() <= 7) continue;
            slot = 1;
        } else if (begins(line, "*tdim:") || begins(line, "*xdim:")) {
            slot = 2;
        } else if (begins(line, "*ydim:")) {
            slot = 3;
        } else if (begins(line, "*zdim:")) {
            slot = 4;
            zdim = true;
        } else {
            for (int s = 5; s < 8 && slot < 0; ++s)
                if (slots[static_cast<size_t>(s)].empty()) slot = s;
            // A fourth line without a known key finds no free slot and is dropped.
            if (slot < 0) continue;
        }
        slots[static_cast<size_t>(slot)] = line;
    }
    if (slots[0].empty()) slots[0] = fileLine(layerFile(graphic, "lin"));
    if (slots[1].empty() && !FIXEDTEXT::isBlank(BLOCK.title)) slots[1] = "*title: " + FIXEDTEXT::fit(BLOCK.title, 64);
    t.comments = 0;
    // The slots can hold more than the table's five lines, and slot order decides which stay. With
    // x and y dimensions, three other lines and both file and title filled in above, seven are
    // set: file, title, the two dimensions and the first other line are kept.
    for (const std::string& s : slots)
        if (!FIXEDTEXT::isBlank(s) && t.comments < 5) t.comment[static_cast<size_t>(t.comments++)] = FIXEDTEXT::fit(s, 72);
    return zdim;
}

// Steps 4 to 8 of a spool: the header, the frame (twice after "*zdim:"),
// the reader closed. False after a failure (status set, nothing on the
// traceback yet).
bool frames(std::string_view graphic, BlockTarget& target, std::span<double> x, std::span<double> y,
            int32_t& status) {
    std::string name = FIXEDTEXT::trimRight(graphic);
    Element e;
    read(name, e, x, y, status);
    if (status > 0) return false;
    // The first read has brought in the comment lines ahead of the frame, so they can be sorted
    // only now, and must be before the first put.
    const bool second = sortHeader(graphic);
    for (int round = 0; round < (second ? 2 : 1); ++round) {
        if (round == 1) {
            read(name, e, x, y, status);
            if (status > 0) return false;
        }
        // A blank name means that the file is missing or has ended, which is reported like a first
        // element that is no frame.
        if (FIXEDTEXT::isBlank(name) || !ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind)) {
            closeReader(x, y);
            fileMessage("GRAPHIK", 40, graphic, status);
            return false;
        }
        if (!target.controls(status)) return false;
        // Only the five points and the text are taken over; pen and value are fixed here. The
        // point buffers must hold at least five points, which is why both callers never limit x to
        // fewer.
        if (!target.put(Element{.np = 5, .pen = 1, .value = -1.0e38f, .text = e.text}, x.first(5), y.first(5),
                        status))
            return false;
    }
    // Closing makes the next read of the same file start again at its first element, which the
    // layer pass relies on.
    closeReader(x, y);
    return true;
}

// Reads every element of one layer file into the block behind its
// "*file:" line; yielded tells whether it gave an element.
bool spoolLayer(const std::string& file, std::string_view marked, BlockTarget& target, std::span<double> x,
                std::span<double> y, bool& yielded, int32_t& status) {
    // The reader blanks the name at the end of the file, so it works on a copy.
    std::string name = file;
    yielded = false;
    for (;;) {
        Element e;
        read(name, e, x, y, status);
        if (status > 0) return false;
        // This test comes before the one on np, because np is 0 at the end too and only the blank
        // name ends the loop. A missing layer file also leaves here, with yielded still false, and
        // is no error.
        if (FIXEDTEXT::isBlank(name)) return true;
        if (e.np <= 0) continue;
        // The marker waits for the first element with points, so a file without one leaves no
        // "*file:" line in the block.
        if (!yielded) {
            pushCommentLine(fileLine(marked));
            yielded = true;
        }
        if (!target.controls(status)) return false;
        const auto n = static_cast<size_t>(e.np);
        if (!target.put(e, x.first(n), y.first(n), status)) return false;
    }
}

// The topography: a copy of source into target, the flag set.
void copyTopography(const std::string& source, const std::string& target, double xmin, double xmax, double ymin,
                    double ymax, std::span<double> x, std::span<double> y, int32_t& status) {
    // With equal names the topography already lies in place; ISOBLNRW would refuse the copy
    // because source and target are one file.
    if (source == target) return;
    ISOBLNRW(source, target, xmin, xmax, ymin, ymax, x, y, status);
}

// The file selector on the geoout folder's "isoline" folder; chosen: the
// file's name (empty after a cancel). false after a failure.
bool chooseTopography(std::string& chosen, int32_t& status) {
    chosen.clear();
    std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string out;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", out, sp, blk, status);
    if (status > 0) return false;
    out = FIXEDTEXT::trimRight(out);
    if (!out.empty() && out.back() == INSTALL.pathSeparator) out.pop_back();
    std::string folder = out + INSTALL.pathSeparator + "isoline" + INSTALL.pathSeparator;
    const std::string candidate = folder + code + ".top";
    // The error code keeps a folder that cannot be examined, which is a failure, apart from a file
    // that is simply not there, which only leaves the suggested name empty.
    std::error_code ec;
    const bool exists = fs::exists(candidate, ec);
    if (ec) {
        fileMessage("GRAPHIK", 20, candidate, status);
        return false;
    }
    std::string name = exists ? code : std::string();
    const std::array<std::string, 1> ext{"top"};
    // The start value is neither 0 nor 130, so without a file selector the result is the same as
    // after a cancel: true, with chosen empty.
    int32_t result = -1;
    std::string full;
    if (graphicsServices().chooseFile != nullptr) graphicsServices().chooseFile(folder, name, ext, full, result);
    if (result == 130) {
        CATMESS("TALVERON", 130, CatValues(), status);
        if (status <= 0) status = 1;
        return false;
    }
    if (result == 0) chosen = FIXEDTEXT::trimRight(full);
    return true;
}

}  // namespace

std::string fileLine(std::string_view name) {
    std::string n = FIXEDTEXT::trimRight(name);
    // Up to 64 characters fit behind the 7 of "*file: " in a 72-character line. A longer path
    // gives its last part, cut to 32, or its last 32 characters if it has no separator. The "edm"
    // test runs after the cut, so "plan.edm" becomes "*file: plan.edt".
    if (n.size() > 64) {
        const size_t cut = n.find_last_of(INSTALL.pathSeparator);
        n = (cut == std::string::npos ? n.substr(n.size() - std::min<size_t>(n.size(), 32)) : n.substr(cut + 1));
        n = n.substr(0, std::min<size_t>(n.size(), 32));
    }
    if (n.size() >= 3 && n.compare(n.size() - 3, 3, "edm") == 0) n.replace(n.size() - 3, 3, "edt");
    return FIXEDTEXT::fit("*file: " + n, 72);
}

void ISOTOPSP(std::string_view graphic, double xmin, double xmax, double ymin, double ymax, bool& topDone,
              std::span<double> x, std::span<double> y, int32_t maxPoints, int32_t& status) {
    status = 0;
    (void)maxPoints;
    std::string folder;
    GIBCWD(folder);
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    const size_t cut = folder.find_last_of(INSTALL.pathSeparator);
    // The project code is the working folder's last part, cut to 8 characters: "/work/harbour2020"
    // gives "harbour2". It is stored in shared state, where chooseTopography takes its suggested
    // name from, so it has to be set before that call.
    INSTALL.projectCode = FIXEDTEXT::fit(cut == std::string::npos ? folder : folder.substr(cut + 1), 8);
    const std::string project = folder + INSTALL.pathSeparator + "isoline" + INSTALL.pathSeparator +
                                FIXEDTEXT::trimRight(INSTALL.projectCode) + ".top";
    const std::string target = layerFile(graphic, "top");
    std::error_code ec;
    // A project topography is copied whenever it exists, even over a top file already there and
    // even if topDone came in set.
    if (fs::is_regular_file(project, ec)) {
        copyTopography(project, target, xmin, xmax, ymin, ymax, x, y, status);
        if (status > 0) return CATERR("isotopsp");
        topDone = true;
    }
    if (!topDone) {
        const bool there = fs::exists(target, ec);
        if (ec) {
            fileMessage("GRAPHIK", 20, target, status);
            return CATERR("isotopsp");
        }
        // An existing top file is kept as it is. A cancelled choice copies nothing but still sets
        // topDone, so the user is not asked again; a failure returns before that.
        if (!there) {
            std::string chosen;
            if (!chooseTopography(chosen, status)) return CATERR("isotopsp");
            if (!chosen.empty()) {
                copyTopography(chosen, target, xmin, xmax, ymin, ymax, x, y, status);
                if (status > 0) return CATERR("isotopsp");
            }
        }
        topDone = true;
    }
}

void ISOTOPSK(const TopographyLayer& layer, bool& topDone, int32_t& position, int32_t& status) {
    if (topDone) return;
    status = 0;
    const std::string target = layerFile(layer.graphic, "top");
    std::error_code ec;
    const bool there = fs::exists(target, ec);
    if (ec) {
        fileMessage("GRAPHIK", 20, target, status);
        return CATERR("isotopsk");
    }
    // The graphic's own top file is the source if it exists. Otherwise chooseTopography replaces
    // the name, and a cancel leaves it empty, which skips the read but still sets topDone.
    std::string source = target;
    if (!there) {
        if (!chooseTopography(source, status)) return CATERR("isotopsk");
    }
    if (!source.empty()) {
        ISOBLNRP(source, target, position, layer.xmin, layer.xmax, layer.ymin, layer.ymax,
                 {layer.x, layer.y, layer.maxPoints, layer.xs, layer.ys, layer.capacity}, status);
        if (status > 0) return CATERR("isotopsk");
    }
    topDone = true;
}

void ISOBLNSP(std::string_view graphic, double xmin, double xmax, double ymin, double ymax, bool& topDone,
              const BlockBuffers& buffers, int32_t& status) {
    auto [x, y, maxPoints, xs, ys, capacity] = buffers;
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(graphic);
    auto fail = [&] { CATERR("isoblnsp"); };
    // An element with more points than this limit is a read error. The limit is at least 5 so that
    // the frame fits: a maxPoints of 3 counts as 5, if x is that long.
    x = x.first(std::min(x.size(), static_cast<size_t>(std::max(maxPoints, 5))));
    // 1. An object file has no label and legend of its own.
    const bool object = name.find(".tlo") != std::string::npos;
    if (object) {
        // Label and legend arrays still registered from an earlier graphic are deleted; index 0
        // means that there is none.
        for (const char* array : {ARR::isolab, ARR::isoleg}) {
            const int32_t index = MEMNR(array);
            if (index == 0) continue;
            MEMDEL(index, status);
            if (status > 0) return fail();
        }
    } else {
        // 2. The topography, 3. label and legend.
        if (BLOCK.topography) {
            BLOCK.editLayer = false;
            // This has to precede the layer loop, since it provides the top file that the loop
            // reads.
            if (!topDone) {
                ISOTOPSP(name, xmin, xmax, ymin, ymax, topDone, x, y, maxPoints, status);
                if (status > 0) return fail();
            }
        }
        ISOLAP(name, status);
        if (status > 0) return fail();
    }
    // 4.-8. Header and frame.
    BlockTarget target{xs, ys, 0, capacity};
    if (!frames(name, target, x, y, status)) return fail();
    // 9. The layers.
    target.lastLayer = std::string(32, ' ');
    static constexpr std::array<const char*, 9> kOrder = {"bls", "top", "arr", "lin", "bln", "res", "wlk", "peg", "edm"};
    for (const char* kind : kOrder) {
        if (std::string_view(kind) == "top" && !BLOCK.topography) continue;
        const std::string file = layerFile(name, kind);
        bool yielded = false;
        const bool edit = std::string_view(kind) == "edm";
        if (!spoolLayer(file, file, target, x, y, yielded, status)) return fail();
        if (edit && yielded) BLOCK.editLayer = true;
        // The edt file is read only when edm gave no element, so the block never gets both. Either
        // one sets BLOCK.editLayer, which later tells ISOBLKSP that the edit layer's marker is
        // already there.
        if (edit && !yielded) {
            const std::string edt = layerFile(name, "edt");
            if (!spoolLayer(edt, edt, target, x, y, yielded, status)) return fail();
            if (yielded) BLOCK.editLayer = true;
        }
    }
    // 10. The block length.
    BLOCK.blockLength = target.position;
    // 11. The editor's side file, as an include line in "iso.eds".
    const std::string eds = layerFile(name, "eds");
    std::error_code ec;
    const bool there = fs::exists(eds, ec);
    if (ec) {
        fileMessage("GRAPHIK", 30, eds, status);
        return fail();
    }
    if (there) {
        std::string tmp;
        int32_t sp = 0, blk = 0;
        FILENAME("geotmp", tmp, sp, blk, status);
        if (status > 0) return fail();
        tmp = FIXEDTEXT::trimRight(tmp);
        if (!tmp.empty() && tmp.back() == INSTALL.pathSeparator) tmp.pop_back();
        const std::string isoEds = tmp + INSTALL.pathSeparator + "iso.eds";
        const std::string line = FIXEDTEXT::trimRight(FIXEDTEXT::fit(">" + eds, 72));
        if (!SAFEFILE::writeFile(isoEds, line + "\r\n")) {
            // errno is picked up directly after the failed write, before another call can change
            // it.
            FILEFAILURE::show("GRAPHIK", 30, isoEds, errno, status);
            return fail();
        }
    }
}

void ISOLIVSP(std::string_view file, std::span<double> x, std::span<double> y, int32_t maxPoints,
              std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(file);
    auto fail = [&] { CATERR("isolivsp"); };
    x = x.first(std::min(x.size(), static_cast<size_t>(std::max(maxPoints, 5))));
    ISOLAP(name, status);
    if (status > 0) return fail();
    BlockTarget target{xs, ys, 0, capacity};
    // This writes the frame and closes the reader, so the loop below starts over and puts the
    // frame element in once more, this time as part of the layer.
    if (!frames(name, target, x, y, status)) return fail();
    // The file itself once more, as the only layer, under its own name.
    std::string reading = name;
    bool marked = false;
    for (;;) {
        Element e;
        read(reading, e, x, y, status);
        if (status > 0) return fail();
        if (FIXEDTEXT::isBlank(reading)) break;
        if (e.np <= 0) continue;
        if (!marked) {
            std::string l = FIXEDTEXT::trimRight(name);
            // Unlike fileLine, this keeps an "edm" ending and shortens only a path that has a
            // separator.
            if (l.size() > 64) {
                const size_t cut = l.find_last_of(INSTALL.pathSeparator);
                if (cut != std::string::npos) l = l.substr(cut + 1, 32);
            }
            pushCommentLine(FIXEDTEXT::fit("*file: " + l, 72));
            marked = true;
        }
        if (!target.controls(status)) return fail();
        const auto n = static_cast<size_t>(e.np);
        if (!target.put(e, x.first(n), y.first(n), status)) return fail();
    }
    BLOCK.blockLength = target.position;
}

namespace {

// The position of a block's end header, where its element walk stops (the
// arrays' end for a block without one). Only headers are read: the walk
// changes no shared state.
int32_t endHeader(std::span<const double> xs, std::span<const double> ys) {
    const auto size = static_cast<int64_t>(std::min(xs.size(), ys.size()));
    // The position is kept in 64 bits because adding a large point count could overflow 32. The
    // loop also stops when no whole header fits in the shorter array.
    int64_t p = 0;
    while (p + GRAFBLOCK::kHeaderSlots <= size) {
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(p));
        if (GRAFBLOCK::isEndHeader(h)) break;
        // A negative count is taken as 0 so that the walk cannot step back. An ordinary element
        // with 10 points and 2 text blocks takes the header slots plus 8 plus 10.
        const int64_t points = std::max(h.np, 0);
        if (h.kind == GRAFBLOCK::kCommentKind)
            p += GRAFBLOCK::kCommentSlots;
        else if (h.kind == GRAFBLOCK::kControlKind)
            p += GRAFBLOCK::kHeaderSlots + points;
        else
            p += GRAFBLOCK::kHeaderSlots + 4 * GRAFBLOCK::textBlocks(h.kind, h.pen) + points;
    }
    return static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX));
}

}  // namespace

void ISOBLKSP(std::span<double> sx, std::span<double> sy, std::span<double> x, std::span<double> y, int32_t maxPoints,
              std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status) {
    status = 0;
    // The elements go where the shown block's element walk stops, at its end
    // header: a block read from a graphic file has the file's slot count as
    // its length, which lies behind that end header, and elements written
    // there would never be read again.
    const int32_t end = endHeader(xs, ys);
    BlockTarget target{xs, ys, end, capacity, g_lastEditLayer};
    int32_t p = 0;
    for (;;) {
        Element e;
        ISOBLKRD(sx, sy, p, e, x, y, maxPoints, status);
        // The first element without points ends the editor's block.
        if (e.np < 1) break;
        // The marker is written once per edit layer: later elements and later calls find the
        // switch set. The comment table is overwritten from its first line, before any put, so the
        // marker stands ahead of the first element. For a section the exaggeration follows with
        // one decimal, 1.26 as "*cut: 1.3".
        if (!BLOCK.editLayer) {
            LineFileTables& t = LINEFILES;
            t.comment[0] = FIXEDTEXT::fit("*file: iso.edt", 72);
            t.comments = 1;
            if (BLOCK.section) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(DRAW.verticalExaggeration));
                t.comment[1] = FIXEDTEXT::fit(std::string("*cut: ") + buf, 72);
                t.comments = 2;
            }
            BLOCK.editLayer = true;
        }
        const bool ok = target.controls(status);
        // The name is saved before the result is tested, because controls changes lastLayer even
        // when its put then fails.
        g_lastEditLayer = target.lastLayer;
        if (!ok) return CATERR("isoblksp");
        const auto n = static_cast<size_t>(e.np);
        if (!target.put(e, x.first(n), y.first(n), status)) return CATERR("isoblksp");
    }
    // Zeroing the first header slots empties the editor's block. This comes after the loop, so a
    // failed append leaves the editor's elements in place and the block length unchanged.
    for (size_t k = 0; k < 4 && k < sx.size(); ++k) sx[k] = 0.0;
    BLOCK.blockLength = target.position;
}

// With the name blank again, the next append writes its first named layer even if it equals the
// last one written.
void resetLayerSpool() {
    g_lastEditLayer = std::string(32, ' ');
}

}  // namespace TLV

VELDRA_SUBSYSTEM(layer_spool, TLV::resetLayerSpool)
