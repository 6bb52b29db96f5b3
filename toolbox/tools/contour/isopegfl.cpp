/*
 * Adds the river gauges of one output time to the file iso.peg in the temporary folder. ISOPEGFL
 * forms the listing's name from the result name, day and time unit, reads the listing into memory
 * and goes over it twice: first to learn the column layout of its data lines, then to turn the
 * lines of the chosen layers into gauges. A title element opens the layer and a call without
 * points closes it, also when a river cell has no match among the map's cells. The global
 * TLVDATA.lupewidth holds the layout in the meantime.
 */
#include "isopegfl.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "toolbox/tools/parameters/contrlfile.h"
#include "foundation/base/fixedtext.h"
#include "geoisol.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoline_state.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_settings.h"

namespace GEOISOL {

namespace {

void pathFault(std::string_view path, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(path, 64), 64);
    CATMESS("GEOISOL", 20, v, status);
    if (status <= 0) status = 1;
    CATERR("isopegfl");
}

// The listing's lines as read (72 characters at most, CR and end-of-file
// characters removed, empty lines passed over).
bool readListing(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (std::string l; std::getline(in, l);) {
        l.erase(std::remove_if(l.begin(), l.end(), [](char c) { return c == '\r' || c == '\x1a'; }), l.end());
        if (l.size() > 72) l.resize(72);
        if (l.empty()) continue;
        // A line that begins with HDD- ends the listing; it and everything behind it are left out.
        if (l.rfind("HDD-", 0) == 0) break;
        lines.push_back(l);
    }
    return !in.bad();
}

bool header(const std::string& l) {
    return l.find("hr in m  qr") != std::string::npos || l.find("hb in m  qb") != std::string::npos;
}

int32_t integer(const std::string& field) {
    std::string t = field;
    int32_t v = 0, flag = 0;
    TLV::GEOINT(t, v, flag);
    return flag == 0 ? v : 0;
}

// A column, row or layer of a cell's name, as the cell keys write it; 0
// where it is none.
int32_t place(const std::string& field) {
    int32_t v = 0;
    return CELLKEY::read(field, v) ? v : 0;
}

float real(const std::string& field) {
    std::string t = field;
    float v = 0.0f;
    int32_t flag = 0;
    TLV::GEOREA(t, v, flag);
    return flag == 0 ? v : 0.0f;
}

std::string encoded(float v) {
    std::string text;
    TLV::GETENCOD(v, text);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
}

}  // namespace

std::string riverListingName(std::string_view resultName, std::string_view day, int32_t timeUnit) {
    // In time units the whole number of units, as the engine names the
    // listing (wa31536000.geo), however long.
    if (timeUnit >= 1 && timeUnit <= 5)
        return "wa" + FIXEDTEXT::trimRight(FIXEDTEXT::fit(resultName, std::max<size_t>(resultName.size(), 2)).substr(2)) +
               ".geo";
    const std::string name = FIXEDTEXT::fit(resultName, 8);
    const std::string label = name.substr(2, 6);
    // h_202007 with a blank day gives wa202007.01; h_991231 does not begin its label with 2 and
    // gives wa199912.31.
    if (label[0] == '2' && label[1] >= '0' && label[1] <= '9') {
        const std::string d = FIXEDTEXT::isBlank(day) ? "01" : FIXEDTEXT::fit(day, 2);
        return "wa" + label + "." + d;
    }
    return "wa19" + label.substr(0, 4) + "." + label.substr(4, 2);
}

void ISOPEGFL(std::string_view resultName, std::string_view day, std::span<const CellRecord> keys,
              std::span<const CellGeometry> geometry, const LayerTable& layers, bool selectedRivers, bool allRivers,
              int32_t& status) {
    status = 0;
    // 1. The listing.
    int32_t unit = TOOLSTATE.timeUnit;
    if (unit == 0) {
        std::string letter;
        CONTRLFILE::TIME_UNIT(unit, letter, status);
        if (status > 0) return CATERR("isopegfl");
        // A status below 0 does not stop the work and is cleared here.
        status = 0;
    }
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return CATERR("isopegfl");
    const std::string path = out + "result/" + riverListingName(resultName, day, unit);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) return pathFault(path, status);
    if (!exists) return;
    std::vector<std::string> lines;
    if (!readListing(path, lines)) return pathFault(path, status);
    // 2. The layout of the data lines (the last one decides).
    int32_t layout = 0;
    bool headed = false, anyData = false, numbered = false;
    for (const std::string& raw : lines) {
        if (header(raw)) {
            headed = true;
            numbered = raw.rfind("Num", 0) == 0;
            continue;
        }
        if (!headed) continue;
        anyData = true;
        // The six characters of a leading number column are dropped, so that numbered and plain
        // listings have the same positions from here on.
        const std::string l = FIXEDTEXT::fit(numbered ? (raw.size() > 6 ? raw.substr(6) : std::string()) : raw, 72);
        // In layout 1 the cell's name ends at character 12, in layout 2 its layer reaches
        // character 13, so that character tells them apart. A line whose first three characters
        // are blank has no say.
        if (!FIXEDTEXT::isBlank(l.substr(0, 3))) layout = l[12] == ' ' ? 1 : 2;
    }
    // 3.
    if (!anyData) return;
    if (!allRivers && !selectedRivers) return;
    // The layout for the reading; put back afterwards.
    const int32_t keptLayout = TLVDATA.lupewidth;
    // The destructor puts the old value back at each return below, the failing ones too.
    struct Restore {
        int32_t value;
        ~Restore() { TLVDATA.lupewidth = value; }
    } restore{keptLayout};
    if (layout != 0) TLVDATA.lupewidth = layout;
    // 4. The gauges.
    const std::string peg = [&] {
        std::string tmp;
        int32_t s = 0;
        TLV::folderOf("geotmp", tmp, s);
        return tmp + "iso.peg";
    }();
    // Asked once before the first element: the writing itself can create the file, and a later
    // test could then change the writer in the middle of the layer.
    const bool append = std::filesystem::exists(peg, ec) && !ec;
    if (ec) return pathFault(peg, status);
    const bool en = INSTALL.language == 1;
    const float offset = PIPELINE.referenceHeight;
    const bool negative = TLV::DRAW.textBackground;
    bool written = false;
    auto element = [&](int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                       std::string_view text, std::span<const double> x, std::span<const double> y) {
        if (append)
            TLV::ISOBLNAP(peg, np, pen, value, colour, style, kind, text, x, y, status);
        else
            TLV::ISOBLNWT(peg, np, pen, value, colour, style, kind, text, x, y, status);
        written = true;
        return status == 0;
    };
    // The position plus one is the refinement: 1 to 9 stand for themselves, a gives 10 and v gives
    // 31. A blank or any other character gives 0.
    const std::string refinements = "123456789abcdefghijklmnopqrstuv";
    headed = false;
    numbered = false;
    for (const std::string& raw : lines) {
        if (header(raw)) {
            headed = true;
            numbered = raw.rfind("Num", 0) == 0;
            continue;
        }
        if (!headed) continue;
        const std::string l = FIXEDTEXT::fit(numbered ? (raw.size() > 6 ? raw.substr(6) : std::string()) : raw, 72);
        // Characters 12 and 13 hold the last place of the layer in layout 1 and 2; with both blank
        // the line names no river cell.
        if (l[11] == ' ' && l[12] == ' ') continue;
        const bool first = TLVDATA.lupewidth != 2;
        int32_t refinement = 0;
        if (first) {
            const size_t k = refinements.find(l[3]);
            refinement = k == std::string::npos ? 0 : static_cast<int32_t>(k) + 1;
        } else {
            refinement = integer(l.substr(3, 2));
        }
        const int32_t column = place(first ? l.substr(4, 3) : l.substr(5, 3));
        const int32_t row = place(first ? l.substr(7, 3) : l.substr(8, 3));
        const int32_t layer = place(first ? l.substr(10, 2) : l.substr(11, 2));
        // This stands before the cell search, so a river cell of a layer not chosen may be missing
        // from the map without message 130.
        if (!allRivers && !layers.selected(layer, refinement)) continue;
        // The layouts differ only up to here: this value ends at character 21 in both, and the
        // fields behind it have the same places.
        const float h = real(first ? l.substr(12, 9) : l.substr(13, 8));
        const float second = real(l.substr(21, 9));
        const char flag1 = l[31];
        char flag2 = l[32];
        float q = real(l.substr(49, 13));
        // A q smaller than 0.00005 in size counts as 0 and overrides the flag that was read, which
        // leads to symbol 10 below.
        if (std::fabs(q) < 5e-5f) {
            q = 0.0f;
            flag2 = '0';
        }
        // The map cell of the river cell, the later of equal keys.
        int64_t found = -1;
        for (size_t e = std::min(keys.size(), geometry.size()); e-- > 0;) {
            int32_t r = keys[e].refinement, c = keys[e].column, w = keys[e].row;
            // A refinement below 0 marks a record whose column holds a packed key, to be unpacked
            // before the comparison. The layer plays no part in the match.
            if (r < 0) {
                int32_t key = keys[e].column, mg = 0;
                TLV::INDEXPK(2, key, r, c, w, mg);
            }
            if (r == refinement && c == column && w == row) {
                found = static_cast<int64_t>(e);
                break;
            }
        }
        if (found < 0) {
            CATMESS("GEOISOL", 130, CatValues{}, status);
            if (status <= 0) status = 1;
            // The gauges written before it stay in the layer.
            if (written) {
                // The closing call gets a status of its own, so that its result cannot replace
                // that of the missing cell.
                int32_t pen = 0, closing = 0;
                if (append)
                    TLV::ISOBLNAP(peg, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, closing);
                else
                    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, closing);
            }
            return CATERR("isopegfl");
        }
        // The title waits for the first gauge, so a listing without a chosen cell writes nothing
        // at all.
        if (!written && !element(0, 0, 0.0f, 0, 0, -1, en ? "rivers" : "Fliessgewaesser", {}, {}))
            return CATERR("isopegfl");
        TLV::LINEFILES.extraCount = 2;
        // The second value is given relative to the reference height, like h below, but q is not:
        // 152.5 with a reference of 100 becomes 52.5. The two texts are global state and have to
        // be set before the gauge's element is written.
        TLV::LINEFILES.extra[0] = FIXEDTEXT::fit(encoded(second - offset), 32);
        TLV::LINEFILES.extra[1] = FIXEDTEXT::fit(encoded(q), 32);
        // A 0 in flag2 gives symbol 10 whatever flag1 holds; otherwise a blank flag1 gives 23 and
        // any other character 22.
        const int32_t symbol = flag2 == '0' ? 10 : flag1 == ' ' ? 23 : 22;
        const CellGeometry& g = geometry[static_cast<size_t>(found)];
        const double x[1] = {g.x}, y[1] = {g.y};
        if (!element(1, negative ? -3 : 3, h - offset, 4, symbol, 2, l.substr(0, 13), x, y)) return CATERR("isopegfl");
    }
    if (written) {
        int32_t pen = 0;
        if (append)
            TLV::ISOBLNAP(peg, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        else
            TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return CATERR("isopegfl");
    }
}

}  // namespace GEOISOL
