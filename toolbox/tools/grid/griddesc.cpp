/*
 * Finds the project's global parameter table, takes the grid size from it and loads magnifiers and
 * grid lines into one shared description. GEOPLUP is the full load: it calls GEOPDIM, which
 * searches for the table and derives m, n and l from its last record or has GEOINIT create a grid,
 * then reads the optional magnifier table and goes through the global table once more for the line
 * coordinates. The description is filled in place, so a load that fails midway leaves it partly
 * filled, and callers have to go by status. The other functions read, rescale or reset what was
 * loaded.
 */
#include "griddesc.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geoinit.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/paranames.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace GRID {

namespace {

GridDescription gGrid;

bool english() {
    return INSTALL.language == 1;
}

// The integer in characters from..to (1-based) of a record text; false
// when they do not read as one.
bool integerAt(const std::string& text, int32_t from, int32_t to, int32_t& value) {
    // Set before the range check, so that a refused range leaves 0 and not the caller's old value.
    value = 0;
    if (from < 1 || to < from) return false;
    std::string part = static_cast<size_t>(from) <= text.size()
                           ? text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1))
                           : std::string();
    // Characters beyond the end of a short text count as blank: asked for 31 to 32 of a text of 30
    // characters, GEOINT gets a single blank instead of an empty string.
    if (part.empty()) part = " ";
    int32_t flag = 0;
    TLV::GEOINT(part, value, flag);
    return flag == 0;
}

// The result is meant to have to - from + 1 characters even where the text ends earlier. from must
// be at least 1, since from - 1 is the start index; callers therefore test a field position before
// passing it.
std::string textAt(const std::string& text, int32_t from, int32_t to) {
    if (static_cast<size_t>(from) > text.size()) return std::string(static_cast<size_t>(to - from + 1), ' ');
    return FIXEDTEXT::fit(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)),
                          to - from + 1);
}

}  // namespace

void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status) {
    const std::string p = FIXEDTEXT::trimRight(path);
    CatValues v;
    v.a(shortenedPath(p), 64);
    CATMESS(section, number, v, status);
    if (status <= 0) status = 1;
}

GridDescription& gridDescription() {
    return gGrid;
}

CELLKEY::KeyWidths cellKeyWidths(const GridDescription& d) {
    int64_t columns = d.m, rows = d.n, layers = d.l;
    for (const Magnifier& a : d.magnifier) {
        // GEOPLUP withdraws a magnifier by clearing its code alone, so the sizes of one that does
        // not exist may stem from an earlier load and must not widen the key.
        if (!a.exists()) continue;
        // Each direction takes its own maximum, possibly from different grids: a global grid of
        // 100 x 80 x 5 and a magnifier of 240 x 30 x 5 give widths for 240, 80 and 5.
        columns = std::max<int64_t>(columns, a.nc);
        rows = std::max<int64_t>(rows, a.nr);
        layers = std::max<int64_t>(layers, a.nl);
    }
    return CELLKEY::keyWidths(columns, rows, layers);
}

void resetGridDescription() {
    // Assigns into the same object, so references handed out by gridDescription stay valid and see
    // the emptied description.
    gGrid = GridDescription{};
}

void linesInUnit(GridDescription& g, bool centimetres) {
    if (centimetres == g.linesInCentimetres) return;
    // Lines are numbered from 1 and the arrays have kLines + 1 entries; the clamping keeps both
    // loops inside them whatever mx and ny hold.
    const int32_t mx = std::clamp(g.mx, 0, kLines), ny = std::clamp(g.ny, 0, kLines);
    // The division only undoes an earlier multiplication, so it loses nothing: 567 becomes 56700
    // and then 567 again.
    auto rescale = [centimetres](int64_t& line) { line = centimetres ? line * 100 : line / 100; };
    for (int32_t i = 1; i <= mx; ++i) rescale(g.gx[static_cast<size_t>(i)]);
    for (int32_t j = 1; j <= ny; ++j) rescale(g.gy[static_cast<size_t>(j)]);
    g.linesInCentimetres = centimetres;
}

std::string tablePrefix(std::string_view projectCode) {
    // Trimmed before it is cut, so that a short code padded with blanks, such as "ab  ", gives
    // "ab" and no blanks inside a file name.
    const std::string code = FIXEDTEXT::trimRight(projectCode);
    return code.substr(0, std::min<size_t>(4, code.size()));
}

void readLastNode(std::string_view table, LastNode& node, int32_t& status) {
    status = 0;
    node = LastNode{};
    TLV::DBOPEN(table, status);
    if (status != 0) return;
    std::string text;
    // DBASE::TABLE describes the table just opened, so the count is taken after DBOPEN has
    // succeeded.
    node.record = DBASE::TABLE.recordCount;
    TLV::DBREAD(DBASE::TABLE.recordCount, text, status);
    if (status != 0) {
        DBASE::DBDISCARD();
        return;
    }
    // Width and position are asked while the table is still open. Without a lupe field the text
    // stays empty, and GEOPDIM can derive layout kind 0 from the width.
    node.lupeWidth = TLV::DBFIELDL("lupe");
    const int32_t at = TLV::DBPOSITION("lupe");
    if (at >= 1 && node.lupeWidth >= 1) node.lupe = textAt(text, at, at + node.lupeWidth - 1);
    bool e1 = false, e2 = false, e3 = false;
    TLV::DBINT(text, "is", node.is, e1);
    TLV::DBINT(text, "jz", node.jz, e2);
    TLV::DBINT(text, "mg", node.mg, e3);
    node.readable = !(e1 || e2 || e3);
    // Closing gets a status of its own, so that its result does not replace that of the reading.
    int32_t closing = 0;
    TLV::DBCLOS(closing);
}

void GEOPDIM(std::string_view folder1, std::string_view folder2, std::string_view projectCode, bool create,
             std::string& file, int32_t& status) {
    status = 0;
    GridDescription& g = gGrid;
    // Cleared first, so that a failed search or an unreadable record leaves m = 0 and not the size
    // of a grid loaded before.
    g.m = g.n = g.l = 0;
    const std::string one = FIXEDTEXT::trimRight(folder1);
    const std::string two = FIXEDTEXT::trimRight(folder2);
    const std::string prefix = tablePrefix(projectCode);
    auto fail = [&] { CATERR("geopdim"); };

    // 2. The table order wins over the folder order; each table is found
    // where the engine finds it, by the engine's names: those of the
    // one-character code 0 (exampar0.dbf, else exampara.dbf; hrspara0.dbf,
    // else hrspara.dbf for a prefix of fewer than four letters), then the
    // two-character one's (exampa00.dbf).
    std::vector<std::string> names = PARAFILE::oneCharacterNames(prefix, '0');
    const std::string oneCharacter = names.front();
    names.push_back(prefix + "pa00.dbf");
    std::string found, kind;
    for (const std::string& name : names) {
        // A return of false is a failure; a table that is merely absent comes back as true with
        // found empty, and the next name is tried.
        if (!TLV::findTableIn(one, two, name, found, status)) return fail();
        if (!found.empty()) {
            kind = name;
            break;
        }
    }

    // 3. The size from the table's last record.
    if (!found.empty()) {
        LastNode last;
        readLastNode(found, last, status);
        if (status != 0) return fail();
        if (!last.readable) {
            pathMessage("TALVERON", 20, found, status);
            return fail();
        }
        // The one-character name settles the kind by itself. For the others the lupe field
        // decides: no field gives 0, one character 1, two or more 2.
        const int32_t width = kind == oneCharacter ? 1 : std::min(last.lupeWidth, 2);
        const int32_t is = last.is, jz = last.jz, mg = last.mg;
        g.layoutKind = width;
        // The last record is the closing node, one beyond the last column and row: is = 101, jz =
        // 81 and mg = 5 mean 100 columns, 80 rows and 5 layers.
        g.m = is - 1;
        g.n = jz - 1;
        g.l = mg;
        g.newLayout = kind == names.back();
        file = found;
    }

    // 4. No grid.
    if (g.m <= 0) {
        g.m = 0;
        if (!create) {
            TLV::DAFFIRM(english() ? "Global parameter file not found" : "Globale Parameterdatei nicht gefunden", 1);
            status = 1;
            return;
        }
        // Fills the same shared description. A cancelled dialog returns status 0 with m = 0 and
        // passes through here, so a caller has to test m as well as status.
        GEOINIT(status);
        if (status != 0) return fail();
        if (g.layoutKind == 1) {
            file = one + oneCharacter;
        } else if (g.layoutKind == 2) {
            file = one + prefix + "pa00.dbf";
            g.newLayout = true;
        }
    }
    // The packed cell indexes of the tool box follow the layout kind.
    TLVDATA.lupewidth = g.layoutKind;
}

void GEOPLUP(std::string_view folder1, std::string_view folder2, std::string_view projectCode, bool create,
             std::string& file, int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("geoplup"); };
    GEOPDIM(folder1, folder2, projectCode, create, file, status);
    if (status != 0) return fail();
    GridDescription& g = gGrid;
    if (g.m == 0) {
        CATMESS("GRAPHIK", 50, CatValues{}, status);
        if (status <= 0) status = 1;
        return fail();
    }
    if (g.m >= kLines || g.n >= kLines) {
        pathMessage("TALVERON", 240, file, status);
        return fail();
    }
    const std::string prefix = tablePrefix(projectCode);
    const std::string one = FIXEDTEXT::trimRight(folder1);
    const std::string two = FIXEDTEXT::trimRight(folder2);

    // 3. The magnifier table.
    std::string lupe;
    if (!TLV::findTableIn(one, two, prefix + "lupe.dbf", lupe, status)) return fail();
    // The magnifier table is optional: an empty name after a successful search means a grid
    // without refinements.
    const bool there = !lupe.empty();

    // 4. No magnifier until the table says so.
    g.magnifierCount = 0;
    // Clearing the code is enough, as exists looks at nothing else; the other members keep old
    // values until a record overwrites them.
    for (Magnifier& e : g.magnifier) e.code.clear();

    // 5. to 7. Its records.
    if (there) {
        TLV::DBOPEN(lupe, status);
        if (status != 0) return fail();
        const bool withK = TLV::DBFIELDL("kteil") > 0;
        const int32_t comPosition = TLV::DBPOSITION("com");
        const int32_t o = g.layoutKind == 1 ? 0 : 1;  // two-character codes shift the fields by one
        const int32_t ko = withK ? 2 : 0;
        // A table that names its fields is read by the names, as the engine
        // reads it: a column or row of four places (1,000 to 1,023) or a
        // field that lies elsewhere than the fixed places of three is read
        // whole. A table without those names is read at the fixed places.
        const bool named = TLV::DBPOSITION("iteil") > 0 && TLV::DBPOSITION("jteil") > 0 &&
                           TLV::DBPOSITION("i1") > 0 && TLV::DBPOSITION("i2") > 0 && TLV::DBPOSITION("j1") > 0 &&
                           TLV::DBPOSITION("j2") > 0;
        const int32_t namePosition = TLV::DBPOSITION("name");
        bool end = false;
        // Closes the table only while end is not set; once the last record has been read, this
        // function does not close it on the normal path either.
        auto refuse = [&](int32_t number) {
            int32_t closing = 0;
            if (!end) TLV::DBCLOS(closing);
            pathMessage("TALVERON", number, lupe, status);
            fail();
        };
        // DBREADL sets end together with the last record, so that record is still evaluated before
        // the loop stops.
        while (!end) {
            std::string text;
            TLV::DBREADL(text, end, status);
            if (status != 0) return fail();
            // A record whose com field begins with "muster", after UNCAPSLK, is no magnifier and
            // is skipped before its code is looked at.
            if (comPosition > 0) {
                std::string com = textAt(text, comPosition, comPosition + 5);
                UNCAPSLK(com);
                if (com == "muster") continue;
            }
            int32_t k = 0;
            if (g.layoutKind == 1) {
                // The position in the alphabet plus one is the number: '9' gives 9, 'a' 10 and 'v'
                // 31. A character not in it, a blank or a capital letter among them, gives 0 and
                // is refused with 40 below.
                const size_t at = kMagnifierAlphabet.find(text.empty() ? ' ' : text[0]);
                k = at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
            } else if (!integerAt(text, 1, 2, k)) {
                return refuse(20);
            }
            if (k < 1 || k > kMagnifiers) return refuse(40);
            Magnifier& e = g.magnifier[static_cast<size_t>(k)];
            int32_t values[9] = {};
            // First and last character of each value, counted from 1. With two-character codes and
            // a kteil field (o = 1, ko = 2) iteil lies at 11 to 12, kteil at 15 to 16, i1 at 17 to
            // 19 and k2 at 34 to 35.
            const int32_t from[9][2] = {
                {10 + o, 11 + o},           {12 + o, 13 + o},           {14 + o, 15 + o},
                {14 + o + ko, 16 + o + ko}, {18 + o + ko, 20 + o + ko}, {21 + o + ko, 23 + o + ko},
                {25 + o + ko, 27 + o + ko}, {30 + o, 31 + o},           {33 + o, 34 + o}};
            if (named) {
                // A table with other widths than the engine's: by name.
                static const char* const kNames[9] = {"iteil", "jteil", "kteil", "i1", "i2", "j1", "j2", "k1", "k2"};
                for (int32_t v = 0; v < 9; ++v) {
                    if ((v == 2 || v >= 7) && !withK) continue;
                    bool error = false;
                    TLV::DBINT(text, kNames[v], values[v], error);
                    if (error) return refuse(20);
                }
                if (withK && TLV::DBFIELDL("k1") == 0) values[7] = 1;
                if (withK && TLV::DBFIELDL("k2") == 0) values[8] = g.l;
            } else {
                for (int32_t v = 0; v < 9; ++v) {
                    if ((v == 2 || v >= 7) && !withK) continue;
                    if (!integerAt(text, from[v][0], from[v][1], values[v])) return refuse(20);
                }
            }
            // A blank factor of the layers is one layer, blank layers all of
            // them, as the engine takes them.
            if (withK && values[2] == 0) values[2] = 1;
            if (withK && values[7] == 0) values[7] = 1;
            if (withK && values[8] == 0) values[8] = g.l;
            if (!withK) {
                values[2] = 1;
                values[7] = 1;
                values[8] = g.l;
            }
            if (named && namePosition > 0) {
                e.name = textAt(text, namePosition, namePosition + 7);
            } else {
                e.name = textAt(text, 2 + o, 9 + o);
            }
            e.iteil = values[0];
            e.jteil = values[1];
            e.kteil = values[2];
            e.i1 = values[3];
            e.i2 = values[4];
            e.j1 = values[5];
            e.j2 = values[6];
            e.k1 = values[7];
            e.k2 = values[8];
            // Refuses a range that lies wholly outside the grid in one direction; one that reaches
            // over an edge passes, such as columns 95 to 105 of 100.
            if (e.i1 > g.m || e.i2 < 1 || e.j1 > g.n || e.j2 < 1 || e.k1 > g.l || e.k2 < 1) return refuse(20);
            // Both ends belong to the range: columns 10 to 14 with iteil = 4 give (14 - 10 + 1) *
            // 4 = 20 refined columns.
            e.nc = (e.i2 - e.i1 + 1) * e.iteil;
            e.nr = (e.j2 - e.j1 + 1) * e.jteil;
            e.nl = (e.k2 - e.k1 + 1) * e.kteil;
            // The code is set after all checks, as it is what makes the magnifier exist. Number 10
            // becomes "a" in layout kind 1, number 7 "07" otherwise, both brought to four
            // characters.
            if (g.layoutKind == 1) {
                e.code = FIXEDTEXT::fit(std::string(1, kMagnifierAlphabet[static_cast<size_t>(k - 1)]), 4);
            } else {
                const std::string digits = k < 10 ? "0" + std::to_string(k) : std::to_string(k);
                e.code = FIXEDTEXT::fit(digits, 4);
            }
            // The highest number, not how many there are: codes 2 and 5 give 5, so a loop up to it
            // has to ask exists for the gaps.
            g.magnifierCount = std::max(g.magnifierCount, k);
        }
    }
    // The cells of these magnifiers are the model's (their names in the
    // point-to-cell lookup, tlv_cells.h).
    TLVDATA.magnifierCount = g.magnifierCount;

    // 8. and 9. The grid lines from the nodes of the first layer, which
    // come row by row and within a row column by column.
    g.mx = g.m + 1;
    g.ny = g.n + 1;
    g.nz = g.l;
    // The lines are about to be loaded afresh in the plain unit; a flag left set would make
    // linesInUnit divide values that were never multiplied.
    g.linesInCentimetres = false;
    TLV::DBOPEN(file, status);
    if (status != 0) return fail();
    int32_t expected = 0;  // the node (row - 1) * mx + column - 1 of layer 1 met next
    bool end = false;
    while (!end) {
        std::string text;
        TLV::DBREADL(text, end, status);
        if (status != 0) return fail();
        if (end) break;  // the last node lies on neither first line
        double x = 0.0, y = 0.0;
        int32_t is = 0, jz = 0, mg = 0;
        bool e[5] = {};
        TLV::DBREA8(text, "x", x, e[0]);
        TLV::DBREA8(text, "y", y, e[1]);
        TLV::DBINT(text, "is", is, e[2]);
        TLV::DBINT(text, "jz", jz, e[3]);
        TLV::DBINT(text, "mg", mg, e[4]);
        const bool bad = e[0] || e[1] || e[2] || e[3] || e[4];
        // Other layers repeat the coordinates of their node and are passed over, but an unreadable
        // record of whichever layer still ends in the refusal below.
        if (!bad && mg != 1) continue;
        // The ranges are tested before the product, which keeps it small and the later indexing
        // within bounds. With mx = 5 the node is = 3, jz = 2 must be number 1 * 5 + 3 - 1 = 7; a
        // missing, doubled or misplaced record breaks the count.
        if (bad || is < 1 || is > g.mx || jz < 1 || jz > g.ny || (jz - 1) * g.mx + is - 1 != expected) {
            int32_t closing = 0;
            TLV::DBCLOS(closing);
            pathMessage("TALVERON", bad ? 20 : 250, file, status);
            return fail();
        }
        ++expected;
        // The first column supplies the row lines and the first row the column lines. Truncation
        // goes towards zero, so -5.678 becomes -567, where rounding down would give -568.
        if (is == 1) g.gy[static_cast<size_t>(jz)] = static_cast<int32_t>(std::trunc(y * 100.0));
        if (jz == 1) g.gx[static_cast<size_t>(is)] = static_cast<int32_t>(std::trunc(x * 100.0));
    }
}

}  // namespace GRID

VELDRA_SUBSYSTEM(toolbox_grid_description, GRID::resetGridDescription)
