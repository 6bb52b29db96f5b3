/*
 * Reads a project's boundary conditions from its rast.dbf table and draws the label texts of a
 * grid's cells. ASCRDR asks which kinds are wanted, goes through the table once and leaves a key
 * and a short label per kept record in the named array ARR::ascirand, with a row count and a
 * marking colour. GEOPASCI works on another named array, the label texts of the asci family, and
 * turns them into two-point lines handed to TLV::ISOBLKWT. The functions meet only through the
 * store of named arrays, so GEOPASCI draws nothing until the label texts of its grid are stored.
 */
#include "geopara.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace SAVEDMAPS {

namespace {

// The place of a letter here is the place of its name in the two lists below, so the three must
// change together: "Rivers" stands at index 10 and gives f. The lists have one name more, index
// 16, which stands for the whole string.
constexpr std::string_view kKinds = "123tmobrhufspvgq";
const char* const kKindsGerman[17] = {"RB 1. Art",     "RB 2. Art",    "RB 3. Art",    "RB Tagebau",
                                      "RB Migration",  "RB Oberkante", "Brunnen",      "Randriegel",
                                      "Hori-Brunnen",  "\xDC" "berflutung", "Fl\xFCsse", "Restl\xF6" "cher",
                                      "fiktive Pegel", "Bodenverdichtung", "Gaseintrag", "\xDC" "berflutung (q)",
                                      "alle RB"};
const char* const kKindsEnglish[17] = {"BC first kind",        "BC second Kind",
                                       "BC third kind",        "BC opencast mining",
                                       "BC migration",         "BC terrain",
                                       "Vertical filter wells", "Well gallery",
                                       "Horizontal filter wells", "Flooding",
                                       "Rivers",               "Pit lakes",
                                       "Fictive observation wells", "Soil compaction",
                                       "Gas injection",        "Flooding (q)",
                                       "All boundary conditions"};
const char* const kColoursGerman[9] = {"schwarz", "rot", "gr\xFCn", "blau", "gelb", "zyan", "magenta", "braun", "grau"};
const char* const kColoursEnglish[9] = {"black", "red", "green", "blue", "yellow", "cyan", "magenta", "brown", "grey"};

// The last n characters of a field (blank-padded to n).
std::string lastOf(std::string_view text, std::string_view name, size_t n) {
    std::string value;
    bool error = false;
    TLV::DBASCI(text, name, value, error);
    // A field the table lacks has no positive width, so the text shrinks to nothing and n blanks
    // come back. Fitting to the field width first matters for short values: "ab" in a field of 8
    // ends in blanks, and its last character is a blank, not b.
    const int32_t width = TLV::DBFIELDL(name);
    value = FIXEDTEXT::fit(value, static_cast<size_t>(std::max(width, 0)));
    if (value.size() >= n) return value.substr(value.size() - n);
    return std::string(n - value.size(), ' ') + value;
}

}  // namespace

// The array gets two columns of 12 characters, the key in column 1 and the label in column 2, with
// rows 1 to count filled. No table or an empty choice is no error: status and count are 0. On
// those returns colour is not written, so the caller sets it beforehand.
void ASCRDR(std::string_view prefix, int32_t& count, int32_t labelMode, int32_t& colour, int32_t& status) {
    status = 0;
    count = 0;
    const bool english = INSTALL.language == 1;
    auto fail = [&] {
        // A failing call may leave status at 0 or below; the callers test for status > 0, so it is
        // raised to 1.
        if (status <= 0) status = 1;
        CATERR("ascrdr");
    };
    // 1. The two candidates.
    std::string data, shared;
    if (!TLV::tableFolders(data, shared, status)) return fail();
    const std::string name = FIXEDTEXT::trimRight(prefix) + "rast.dbf";
    const std::string first = data + name, second = shared.empty() ? std::string() : shared + name;
    // 2. The table.
    int32_t which = 0, found = 0;
    TLV::DBOPENP(first, second, which, found, status);
    if (status > 0) return fail();
    // From here on the table is open, and a return before the last record is read has to close it.
    if (found == 0) return;
    // 3. and 4. The kinds.
    std::vector<std::string> entries, chosen(17, std::string(25, ' '));
    for (int k = 0; k < 17; ++k) entries.push_back(FIXEDTEXT::fit(english ? kKindsEnglish[k] : kKindsGerman[k], 25));
    int32_t n = 0;
    TLV::GETSELGA(english ? "Boundary condition output of" : "Randbedingungsausgabe von", entries, 17, chosen, n);
    auto closeTable = [] {
        // The closing status goes into a variable of its own, so that it cannot replace the status
        // being returned.
        int32_t closing = 0;
        TLV::DBCLOS(closing);
    };
    if (n == 0) return closeTable();
    // 5. The kind list; a cancel (-1) reads with a blank list.
    const int32_t bilg = std::max(TLV::DBFIELDL("bilg"), 0);
    std::string kinds(18, ' ');
    size_t at = 0;
    for (int32_t c = 0; c < n; ++c) {
        const std::string text = FIXEDTEXT::trimRight(chosen[static_cast<size_t>(c)]);
        // Answers come back as texts and are matched to the entries without their trailing blanks.
        // The last entry fills in the 16 letters at once and sets c to n, which ends the outer
        // loop too; other entries append their letter while there is room.
        for (size_t e = 0; e < 17; ++e) {
            if (text != FIXEDTEXT::trimRight(entries[e])) continue;
            if (e == 16) {
                kinds.replace(0, kKinds.size(), kKinds);
                at = kKinds.size();
                c = n;
            } else if (at < kKinds.size()) {
                kinds[at++] = kKinds[e];
            }
            break;
        }
    }
    // The c in the last place records that some kind was chosen; only then does step 8 ask for a
    // colour.
    if (!FIXEDTEXT::isBlank(kinds)) kinds[17] = 'c';
    // 6. The array.
    const int32_t records = std::max(DBASE::TABLE.recordCount, 1);
    if (const int32_t old = MEMNR(ARR::ascirand); old != 0) {
        MEMDEL(old, status);
        if (status > 0) return fail();
    }
    int32_t index = 0;
    MEMDEF(ARR::ascirand, MEMORYMOD::kCharacter, 12, 2, records, 0, 0, index, status);
    if (status > 0) return fail();
    TLV::GEOWORK("Read " + FIXEDTEXT::trimRight(FIXEDTEXT::fit(FIXEDTEXT::trimRight(prefix) + "rast", 8)), 0.0f);
    // 7. The nodes.
    const int32_t layout = GRID::gridDescription().layoutKind;
    bool end = false;
    int32_t read = 0, stored = 0;
    while (!end) {
        std::string text;
        // The end flag arrives together with the last record, which is still worked on; the loop
        // stops only when it comes back to its test.
        TLV::DBREADL(text, end, status);
        if (status > 0) return fail();
        ++read;
        TLV::GEOWORK("", static_cast<float>(100.0 * read / records + 0.1));
        int32_t is = 0, jz = 0, mg = 0;
        float la = 0.0f;
        bool e[4] = {};
        TLV::DBINT(text, "is", is, e[0]);
        TLV::DBINT(text, "jz", jz, e[1]);
        TLV::DBINT(text, "mg", mg, e[2]);
        TLV::DBREA(text, "la", la, e[3]);
        if (e[0] || e[1] || e[2] || e[3]) {
            // After the last record the table is already closed, so it is closed here only when
            // more records would follow.
            if (!end) closeTable();
            CatValues v;
            v.a(std::string_view(first).substr(0, std::min<size_t>(64, first.size())), 64);
            CATMESS("TALVERON", 20, v, status);
            return fail();
        }
        const char kind = lastOf(text, "art", 1)[0];
        if (is <= 0 || kinds.find(kind) == std::string::npos) continue;
        // The magnifier code: one character (blank for 0) or two.
        std::string code;
        if (layout == 1) {
            code = lastOf(text, "lupe", 1);
            // A blank code stands for the global grid and becomes 0, right-aligned to the width of
            // the layout, so that blank and 0 give the same key.
            if (code == " ") code = "0";
        } else {
            code = lastOf(text, "lupe", 2);
            if (code[1] == ' ') code = " 0";
        }
        // The key's numbers in their places, as the cell keys write them.
        const std::string key = FIXEDTEXT::fit(FIXEDTEXT::trimRight(code) + CELLKEY::cell(is, jz, mg), 12);
        char letter = kind;
        // Only the letter shown changes. The kind stays s, so the balance test below still applies
        // to this record.
        if (kind == 's' && la != 0.0f) letter = '-';
        // The short name: the last three characters of the name as written
        // (a wider name field, as the engine's tables have, holds it
        // left-aligned).
        std::string shortName = FIXEDTEXT::trimRight(lastOf(text, "name", 32));
        // A name "brunnen12" gives "n12"; a shorter one is padded on the left, "P7" to " P7". With
        // the letter after it the label has four characters, so the name must stay at exactly
        // three.
        shortName = shortName.size() >= 3 ? shortName.substr(shortName.size() - 3) : std::string(3 - shortName.size(), ' ') + shortName;
        std::string label = shortName + letter;
        if (labelMode == 24 && kind == 's') {
            std::string balance = bilg > 0 ? lastOf(text, "bilg", 8) : std::string(8, ' ');
            // Without a balance text the last character of steu takes its place. Either way eight
            // characters follow the first four, which fills the 12 of the array's column.
            if (FIXEDTEXT::isBlank(balance)) balance = lastOf(text, "steu", 1) + std::string(7, ' ');
            label += balance;
        }
        ++stored;
        MEMWC2(index, key, 1, 1, stored, stored, status);
        if (status > 0) return fail();
        MEMWC2(index, FIXEDTEXT::fit(label, 12), 2, 2, stored, stored, status);
        if (status > 0) return fail();
    }
    TLV::GEOWORK("", 100.0f);
    // 8. The marking colour.
    colour = 0;
    if (kinds[17] == 'c') {
        std::vector<std::string> colours;
        for (int k = 0; k < 9; ++k) colours.push_back(FIXEDTEXT::fit(english ? kColoursEnglish[k] : kColoursGerman[k], 25));
        const int32_t k = TLV::GETSELKT(english ? "Color marked BC" : "Farbe Markierung RB", colours, 9, colours[3]);
        // An answer outside 1 to 9 means no marking and becomes 0.
        colour = k >= 1 && k <= 9 ? k : 0;
    }
    // Set last, so that a failure in the middle of the table leaves count at 0.
    count = stored;
}

void GEOPASCI(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position,
              const GridLabels& grid, const LayerFlags& flags, double xmin, double xmax, double ymin, double ymax,
              int32_t& status) {
    status = 0;
    // Grid 0 is the global grid, higher numbers are magnifiers. Layers beyond the size of the
    // flags are not drawn.
    const int32_t t = grid.grid, n = std::min(grid.layers, LayerFlags::kLayers);
    if (grid.labelLength <= 0 || n <= 0 || t < 0 || t > GRID::kMagnifiers) return;
    const int32_t u = flags.count(t, n);
    if (u == 0) return;
    const GRID::GridDescription& d = GRID::gridDescription();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("geopasci");
    };
    // The label array and the cell edges of the grid.
    std::string code;
    std::vector<double> X, Y;
    // Line numbers count from 1. The clamp keeps the index inside the array when the line after
    // the last one is asked for, as with i2 + 1 below.
    auto gxAt = [&](int32_t i) { return d.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))] / 100.0; };
    auto gyAt = [&](int32_t j) { return d.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))] / 100.0; };
    if (t == 0) {
        for (int32_t i = 1; i <= std::min(d.m + 1, GRID::kLines); ++i) X.push_back(gxAt(i));
        for (int32_t j = 1; j <= std::min(d.n + 1, GRID::kLines); ++j) Y.push_back(gyAt(j));
    } else {
        const GRID::Magnifier& m = d.magnifier[static_cast<size_t>(t)];
        if (!m.exists() || m.nc <= 0 || m.nr <= 0) return;
        code = m.code;
        // A magnifier spans the global columns i1 to i2 and splits them evenly: edges at 200 and
        // 260 with six columns give a dx of 10 and the edges 200, 210 up to 260.
        const double x0 = gxAt(m.i1), dx = (gxAt(m.i2 + 1) - x0) / m.nc;
        const double y0 = gyAt(m.j1), dy = (gyAt(m.j2 + 1) - y0) / m.nr;
        for (int32_t i = 0; i <= std::min(m.nc, GRID::kLines - 1); ++i) X.push_back(x0 + i * dx);
        for (int32_t j = 0; j <= std::min(m.nr, GRID::kLines - 1); ++j) Y.push_back(y0 + j * dy);
    }
    const int32_t array = MEMNR(ARR::gridName(ARR::FAMILY::asci, t == 0 ? std::string_view() : std::string_view(code)));
    // A grid without stored labels is skipped with status 0.
    if (array == 0 || X.size() < 2 || Y.size() < 2) return;
    auto put = [&](int32_t np, int32_t pen, float value, int32_t colour, int32_t kind, std::string_view text,
                   std::span<const double> x, std::span<const double> y) {
        TLV::ISOBLKWT(xs, ys, position, {np, pen, value, colour, 0, kind, std::string(text)}, x, y, capacity, status);
        return status <= 0;
    };
    // A layer of its own for a magnifier where the common one will not do.
    const bool own = GEOVERTL(t, flags);
    if (own) {
        const std::string c = FIXEDTEXT::trimRight(code);
        const std::string suffix = d.layoutKind == 1 ? c.substr(0, std::min<size_t>(1, c.size())) : FIXEDTEXT::fit(c, 2);
        if (!put(0, 0, 0.0f, 0, -1, "asci_" + suffix, {}, {})) return fail();
    }
    const size_t plane = static_cast<size_t>(std::max(grid.first, 0)) * static_cast<size_t>(std::max(grid.second, 0));
    const int32_t columns = static_cast<int32_t>(X.size()) - 1, rows = static_cast<int32_t>(Y.size()) - 1;
    for (int32_t i = 1; i <= columns; ++i) {
        for (int32_t o = 1; o <= rows; ++o) {
            const double left = X[static_cast<size_t>(i - 1)], right = X[static_cast<size_t>(i)];
            const double bottom = Y[static_cast<size_t>(o - 1)], top = Y[static_cast<size_t>(o)];
            // A cell is labelled only when it lies wholly inside the window; one cut by the border
            // gets no text.
            if (!(left >= xmin && right <= xmax && bottom >= ymin && top <= ymax)) continue;
            // The shown layers share the cell height evenly. With three of them in a cell from 0
            // to 100 the step is 25 and the lines stand at 75, 50 and 25.
            const double step = (top - bottom) / (u + 1);
            int32_t k = 0;
            for (int32_t j = 1; j <= n; ++j) {
                if (!flags.shown(t, j)) continue;
                // Counted before the blank test, so a layer keeps its height in the cell even when
                // a layer above it has no text.
                ++k;
                const double y = top - k * step;
                std::string text(32, ' ');
                MEMRC3(array, text, i, i, o, o, j, j, status);
                if (status > 0) return fail();
                if (FIXEDTEXT::isBlank(text)) continue;
                int32_t colour = 1;
                if (grid.colourSwitch) {
                    // Columns run fastest, then rows, then layers. An index past the end of the
                    // colours leaves the default 1.
                    const size_t at = static_cast<size_t>(i - 1) + static_cast<size_t>(o - 1) * static_cast<size_t>(grid.first) +
                                      static_cast<size_t>(j - 1) * plane;
                    if (at < grid.colours.size()) colour = grid.colours[at];
                }
                // Two quotes and 30 characters make 32, so a longer label is written without
                // quotes to keep within that length.
                const std::string label = grid.labelLength <= 30
                                              ? "\"" + text.substr(0, static_cast<size_t>(grid.labelLength)) + "\""
                                              : text.substr(0, 32);
                const double lx[2] = {left, right}, ly[2] = {y, y};
                if (!put(2, -1, 1.0e38f, colour, 3, label, lx, ly)) return fail();
            }
        }
    }
    // Ends the magnifier's own layer by naming the common one again.
    if (own && !put(0, 0, 0.0f, 0, -1, "asci", {}, {})) return fail();
}

}  // namespace SAVEDMAPS
