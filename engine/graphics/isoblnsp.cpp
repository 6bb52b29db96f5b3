// The graphic block: elements appended to it, and the layer files of a
// contour job spooled into it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "foundation/linegraphics/line_annex.h"
#include "linegraphics.h"
#include "foundation/base/utilit90.h"

namespace {

// The end header is written at the next free position without moving it on. The next comment or
// element therefore overwrites it, and the block has an end after each completed step.
void endMark(std::span<double> xs, int64_t used) {
    GRAFBLOCK::writeEndHeader(xs, static_cast<size_t>(used));
}

void blockFull(int32_t& status) {
    CatValues v;
    v.i(20);
    CATMESS("GEOISOL", 10, v, status);
    if (status <= 0) status = 4;
    CATERR("isoblkwt");
}

// The key with its colon takes positions 0 to 6, and one blank after it is dropped. Both "*title:
// Map" and "*title:Map" give "Map", padded to 64 characters.
std::string titleOf(const std::string& line) {
    const std::string padded = FIXEDTEXT::fit(line, 72);
    return FIXEDTEXT::fit(padded[7] == ' ' ? padded.substr(8) : padded.substr(7), 64);
}

}  // namespace

// The value of used is the next free position in both arrays, and an empty block is recognised by
// its being 0. A call whose element has no points and a kind other than -1 stores just the pending
// comments.
void ISOBLKWT(std::span<double> xs, std::span<double> ys, int64_t& used, const LineElementHeader& element,
              std::span<const double> x, std::span<const double> y, int32_t& status) {
    status = 0;
    int32_t np = element.np;
    const int32_t pen = element.pen, colour = element.colour, type = element.type, kind = element.kind;
    const float value = element.value;
    const std::string_view text = element.text;
    LineFileAnnex& a = LINE_ANNEX;
    const auto capacity = static_cast<int64_t>(std::min(xs.size(), ys.size()));
    a.ncom = std::clamp(a.ncom, 0, 5);
    // 1. The title of the graphic, while the block is empty.
    if (used == 0) {
        // An empty block gets a title line in each case. Without comments it is made from the
        // annex title; otherwise the first title line found, in either spelling, becomes the annex
        // title, and one is inserted if none is found.
        if (a.ncom == 0) {
            a.comline[0] = FIXEDTEXT::fit("*title: " + a.title, 72);
            a.ncom = 1;
        } else {
            bool found = false;
            for (int32_t k = 0; k < a.ncom && !found; ++k) {
                const std::string& line = a.comline[static_cast<size_t>(k)];
                if (line.compare(0, 7, "*title:") == 0 || line.compare(0, 7, "*titel:") == 0) {
                    a.title = titleOf(line);
                    found = true;
                }
            }
            if (!found) insertCommentLine("*title: " + a.title);
        }
    }
    // 2. The pending comment lines.
    if (a.ncom > 0) {
        // The test asks for 13 positions a line although a line takes 9, which leaves space for
        // the end header. Five lines at used 100 need a capacity above 165 and move used to 145 at
        // most. On failure nothing has been written and the lines stay pending.
        if (13 * static_cast<int64_t>(a.ncom) + used >= capacity) {
            CatValues v;
            CATMESS("GRAPHIK", 70, v, status);
            if (status <= 0) status = 4;
            CATERR("isoblkwt");
            return;
        }
        bool file = false;
        for (int32_t k = 0; k < a.ncom; ++k) {
            std::string line = FIXEDTEXT::fit(a.comline[static_cast<size_t>(k)], 72);
            if (line.compare(0, 6, "*file:") == 0) {
                // Only the first file line of the pending comments is stored; further ones are
                // dropped.
                if (file) continue;
                file = true;
            }
            if (FIXEDTEXT::isBlank(line)) continue;
            GRAFBLOCK::writeComment(xs, ys, static_cast<size_t>(used), line);
            used += 9;
        }
        a.ncom = 0;
        endMark(xs, used);
    }
    // 3. The element.
    if (!(np > 0 || (np == 0 && kind == -1))) return;
    np = std::min<int32_t>(np, static_cast<int32_t>(std::min(x.size(), y.size())));
    const int32_t lines = kind == 2 && std::abs(pen) > 1 ? std::min(std::abs(pen) - 1, 20) : 0;
    // The element needs 4 positions for its header, 4 for each pair of extra lines and one for
    // each point. With 5 extra lines and 10 points that is 4 + 12 + 10 = 26, and the test below
    // adds 4 for the end header.
    const int64_t need = 4 + 4 * ((lines + 1) / 2) + np;
    // The whole element is checked before its first write, so a full block never holds part of an
    // element.
    if (used + need + 4 > capacity) return blockFull(status);
    const std::string stored = FIXEDTEXT::trimRight(text).substr(0, std::min<size_t>(32, FIXEDTEXT::trimRight(text).size()));
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(used),
                           GRAFBLOCK::Header{np, pen, value, colour, type, kind, 1, static_cast<int32_t>(stored.size())});
    GRAFBLOCK::putText(ys, static_cast<size_t>(used), stored, stored.size());
    used += 4;
    if (lines > 0) {
        a.natt = lines;
        for (int32_t k = 0; k < lines; k += 2) {
            // Two extra lines share the same four positions, the first in xs and the second in ys,
            // as 32 characters fill four doubles. With an odd number of lines the last ys part is
            // not written.
            GRAFBLOCK::putText(xs, static_cast<size_t>(used), a.atttext[static_cast<size_t>(k)], 32);
            if (k + 1 < lines) GRAFBLOCK::putText(ys, static_cast<size_t>(used), a.atttext[static_cast<size_t>(k + 1)], 32);
            used += 4;
        }
    }
    for (int32_t k = 0; k < np; ++k) {
        xs[static_cast<size_t>(used)] = x[static_cast<size_t>(k)];
        ys[static_cast<size_t>(used)] = y[static_cast<size_t>(k)];
        ++used;
    }
    endMark(xs, used);
}

// The spans x and y are working space for the reader, and their length limits the points taken
// from an element. The block is filled from its start with header lines, frame and layers, in this
// order.
void ISOBLNSP(std::string_view lin, std::span<double> x, std::span<double> y, std::span<double> xs,
              std::span<double> ys, int64_t& used, int32_t& status) {
    status = 0;
    used = 0;
    LineFileAnnex& a = LINE_ANNEX;
    const std::string main = FIXEDTEXT::trimRight(lin);
    // The reader keeps its file open between calls, so each failure closes it here. The closing
    // status goes into a separate variable, so the error that led here is not overwritten.
    auto fail = [&] {
        CATERR("isoblnsp");
        std::string close = "close";
        LineElementHeader none;
        int32_t ignored = 0;
        ISOBLNRD(close, none, x, y, ignored);
    };
    auto notFrame = [&] {
        CatValues v;
        v.a(FIXEDTEXT::fit(main, 64), 64);
        CATMESS("GEOISOL", 20, v, status);
        if (status <= 0) status = 4;
        fail();
    };
    std::string name = main;
    LineElementHeader e;
    // The first read delivers two things at once: the header comments in the annex, sorted below,
    // and the element that has to be the frame.
    ISOBLNRD(name, e, x, y, status);
    if (status > 0) return fail();
    // 1.-3. The header lines of the main file, sorted.
    std::array<std::string, 8> slots;
    bool zdim = false;
    for (int32_t k = 0; k < std::clamp(a.ncom, 0, 5); ++k) {
        const std::string line = FIXEDTEXT::fit(a.comline[static_cast<size_t>(k)], 72);
        // The trimmed length tells a title line with text from a bare key. A bare "*title:" has 7
        // characters and is treated like an unknown line, so that the annex title can take the
        // title slot.
        const std::string trimmed = FIXEDTEXT::trimRight(line);
        size_t slot = 0;
        if (line.compare(0, 6, "*file:") == 0) {
            slot = 1;
        } else if ((line.compare(0, 7, "*title:") == 0 || line.compare(0, 7, "*titel:") == 0) && trimmed.size() >= 8) {
            slot = 2;
        } else if (line.compare(0, 6, "*tdim:") == 0 || line.compare(0, 6, "*xdim:") == 0) {
            slot = 3;
        } else if (line.compare(0, 6, "*ydim:") == 0) {
            slot = 4;
        } else if (line.compare(0, 6, "*zdim:") == 0) {
            slot = 5;
            zdim = true;
        }
        // Lines with other keys take the slots 6 to 8 in the order they come, and are dropped once
        // these are full. A repeated known key replaces the earlier line instead.
        if (slot == 0) {
            for (size_t s = 6; s <= 8 && slot == 0; ++s)
                if (slots[s - 1].empty()) slot = s;
            if (slot == 0) continue;
        }
        slots[slot - 1] = line;
    }
    // The last three characters of the main name are exchanged, so map.abc gives the line "*file:
    // map.lin".
    if (slots[0].empty()) slots[0] = "*file: " + main.substr(0, main.size() >= 3 ? main.size() - 3 : 0) + "lin";
    if (slots[1].empty() && !FIXEDTEXT::isBlank(a.title)) slots[1] = "*title: " + a.title;
    a.ncom = 0;
    // The annex takes five lines, so slot order is also priority: slots 6 to 8 are kept only where
    // earlier slots stayed empty.
    for (const std::string& s : slots)
        if (!FIXEDTEXT::isBlank(s) && a.ncom < 5) a.comline[static_cast<size_t>(a.ncom++)] = FIXEDTEXT::fit(s, 72);
    // 4.-6. The frame (and a second one for a graphic with a z axis).
    auto frame = [&](bool exactPen) {
        // A frame has five points and a value below -5e37. The first frame may have pen 1 or -1,
        // the second must have pen 1. A blank name means the file ended before the frame came.
        if (FIXEDTEXT::isBlank(name) || e.np != 5 || (exactPen ? e.pen != 1 : std::abs(e.pen) != 1) ||
            !(e.value < -5e37f)) {
            notFrame();
            return false;
        }
        // Whichever element is stored first finds the block empty and takes the sorted header
        // lines with it, so they stand ahead of the object name.
        if (!FIXEDTEXT::isBlank(a.objectName)) {
            ISOBLKWT(xs, ys, used, {.kind = -1, .text = a.objectName}, {}, {}, status);
            if (status > 0) return false;
        }
        ISOBLKWT(xs, ys, used, {.np = 5, .pen = 1, .value = -1e38f, .text = e.text}, x.first(5), y.first(5),
                 status);
        return status <= 0;
    };
    if (!frame(false)) return fail();
    if (zdim) {
        ISOBLNRD(name, e, x, y, status);
        if (status > 0) return fail();
        if (!frame(true)) return fail();
    }
    {
        // Reading of the main file stops after its frame. Its other elements reach the block only
        // if its path is also one of the layer paths below.
        std::string close = "close";
        ISOBLNRD(close, e, x, y, status);
        if (status > 0) return fail();
    }
    // 8. The layers.
    const std::string stem = main.substr(0, main.size() >= 3 ? main.size() - 3 : 0);
    static constexpr std::array<const char*, 10> kLayers = {"bls", "top", "arr", "lin", "bln",
                                                            "res", "wlk", "peg", "edm", "edt"};
    bool edmElements = false;
    std::string lastObject(32, ' ');
    for (const char* layer : kLayers) {
        // The two endings edm and edt are alternatives: edt is read only when edm gave no element
        // with points.
        if (std::string_view(layer) == "edt" && edmElements) continue;
        const std::string path = stem + layer;
        std::string file = path;
        bool first = true;
        for (;;) {
            ISOBLNRD(file, e, x, y, status);
            if (status > 0) return fail();
            if (FIXEDTEXT::isBlank(file)) break;
            if (e.np <= 0) continue;
            if (std::string_view(layer) == "edm") edmElements = true;
            // The file line waits for the first element with points, so an empty layer leaves no
            // trace. It becomes a pending comment that the next ISOBLKWT call stores ahead of its
            // element. Elements from edm are announced under the edt name.
            if (first) {
                std::string shown = path;
                if (std::string_view(layer) == "edm") shown = stem + "edt";
                insertCommentLine(FIXEDTEXT::fit("*file: " + shown, 72));
                first = false;
            }
            if (!FIXEDTEXT::isBlank(a.objectName) && a.objectName != lastObject) {
                lastObject = a.objectName;
                ISOBLKWT(xs, ys, used, {.kind = -1, .text = lastObject}, {}, {}, status);
                if (status > 0) return fail();
            }
            e.np = std::min<int32_t>(e.np, static_cast<int32_t>(std::min(x.size(), y.size())));
            ISOBLKWT(xs, ys, used, e, x.first(static_cast<size_t>(e.np)), y.first(static_cast<size_t>(e.np)),
                     status);
            if (status > 0) return fail();
        }
    }
}
