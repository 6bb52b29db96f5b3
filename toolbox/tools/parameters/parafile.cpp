/*
 * Finds out which parameter tables a project has and under which naming, reads a table's
 * dimensions and grid lines, and derives a magnifier code from a table's path. GETPARAS tries the
 * namings in turn and leaves its finding in TLVDATA.lupewidth and NAMING.paNaming; refinementCode
 * reads both, so it gives the right code only after GETPARAS has run for the same project.
 * PARDIM4, PARDIM8 and PARDIMEN are entry points to READDBFILE, which trusts the last record for
 * the dimensions and scans from the start only for coordinates. Failures travel up as a nonzero
 * status, with a traceback name added at each level.
 */
#include "parafile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/tablefolders.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace PARAFILE {

Naming NAMING;

void resetNaming() {
    NAMING = Naming{};
}

namespace {

constexpr char kSep = '/';

// Takes the error_code form, so a path that cannot be inquired counts as no file instead of
// throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A blank folder stays empty; with a separator added it would name the root directory.
std::string withSeparator(std::string folder) {
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() != kSep) folder.push_back(kSep);
    return folder;
}

// The table prefix: the project code's first four letters, all of it when
// shorter.
std::string tablePrefix() {
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    return code.substr(0, std::min<size_t>(code.size(), 4));
}

}  // namespace

// For each character the first name that exists wins. The same file can come up twice: with a
// four-letter prefix and para.dbf but no par0.dbf, code 0 falls back to para.dbf and code a names
// it again, so a name already in the list is not added a second time.
std::vector<std::string> oneCharacterTables(std::string_view prefix, std::string_view characters,
                                            const std::function<bool(const std::string&)>& there) {
    std::vector<std::string> names;
    for (const char c : characters) {
        for (const std::string& name : oneCharacterNames(prefix, c)) {
            if (!there(name)) continue;
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            break;
        }
    }
    return names;
}

// The namings exclude each other: a later one is tried only when the earlier ones left count at 0.
// The list is emptied first, so entries from count on are blank after a failed folder inquiry.
void GETPARAS(std::span<ParameterTable> list, bool shared, int32_t& count, int32_t& status) {
    status = 0;
    count = 0;
    for (auto& e : list) e = ParameterTable{};
    const std::string prefix = tablePrefix();
    NAMING.paNaming = false;
    std::string data;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geodbs", data, sp, blk, status);
    if (status != 0) {
        CATERR("getparas");
        return;
    }
    const std::string folder = withSeparator(data);
    const std::string further = shared ? withSeparator(PATHOPTION()) : std::string();
    const auto capacity = static_cast<int32_t>(list.size());
    // Adds a table if it exists and records its naming as a side effect. lupewidth and paNaming
    // change only for a name that is found, so names tried in vain leave no trace. Once the list
    // is full, further names are passed over without a message.
    auto look = [&](const std::string& name, int32_t width, bool pa) {
        if (count >= capacity) return;
        // Where the engine finds it: the data folder, then the shared one.
        std::string path;
        int error = 0;
        const char where = DBASE::FINDTABLE(folder, further, name, path, error);
        if (error != 0 || where == ' ') return;
        // The answer p stands for the shared folder; another answer that is not blank means the
        // data folder.
        list[static_cast<size_t>(count++)] = ParameterTable{where == 'p' ? further : folder, name};
        TLVDATA.lupewidth = width;
        if (pa) NAMING.paNaming = GRID::gridDescription().newLayout = true;
    };
    char number[8];
    look(prefix + "para.dbf", 2, false);
    for (int32_t k = 1; k <= 99; ++k) {
        std::snprintf(number, sizeof number, "%02d", k);
        look(prefix + "para.d" + number, 2, false);
    }
    if (count > 1) return;
    if (count == 1) {
        // One table such as para.d03 is proof enough of the para naming. A lone para.dbf is not,
        // as the one-character naming uses that name too: count goes back to 0, and the next pass
        // lists the file again in the first place, now with width 1.
        if (list[0].name != prefix + "para.dbf") return;
        count = 0;
    }
    // Uses the same folders and the same test as look, so a name accepted here is found again when
    // it is listed.
    const auto there = [&](const std::string& name) {
        std::string path;
        int error = 0;
        return DBASE::FINDTABLE(folder, further, name, path, error) != ' ' && error == 0;
    };
    for (const std::string& name : oneCharacterTables(prefix, kMagnifierCharacters, there)) look(name, 1, false);
    if (count != 0) return;
    for (int32_t k = 0; k <= 99; ++k) {
        std::snprintf(number, sizeof number, "%02d", k);
        look(prefix + "pa" + number + ".dbf", 2, true);
    }
}

// The folder is only shown in the message, so the result of its inquiry stays in found and does
// not replace the status of the message.
void NOTABLES(int32_t& status) {
    const std::string prefix = tablePrefix();
    std::string data;
    int32_t sp = 0, blk = 0, found = 0;
    TLV::FILENAME("geodbs", data, sp, blk, found);
    CatValues v;
    v.a(FIXEDTEXT::trimRight(INSTALL.projectCode), 8)
        .a(prefix + "para.dbf", 12)
        .a(oneCharacterNames(prefix, '0').front(), 12)
        .a(prefix + "pa00.dbf", 12)
        .a(shortenedPath(withSeparator(data)), 64);
    CATMESS("TLVTOOLS", 670, v, status);
    if (status <= 0) status = 1;
    CATERR("notables");
}

// A missing table is not a failure: callers have to look at the dimensions as well as the status.
// Work runs from the last record's magnifier and key, through the range check, to the grid lines
// if they are wanted.
void READDBFILE(std::string_view table, std::span<double> x, std::span<double> y, int32_t& ni, int32_t& nj,
                int32_t& nl, bool coordinates, int32_t& magnifier, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    if (!isFile(path)) {
        ni = nj = nl = 0;
        return;
    }
    auto fail = [&] {
        CATERR("readdbfile");
        if (status == 0) status = 1;
    };
    auto unreadable = [&] {
        CatValues v;
        v.a(shortenedPath(path), 64);
        CATMESS("TLVTOOLS", 20, v, status);
        status = 1;
        fail();
    };
    GRID::LastNode last;
    GRID::readLastNode(path, last, status);
    if (status != 0) return fail();
    bool bad = false;
    std::string lupe = last.lupe;
    // The field's width decides how the magnifier is read: as a number when it is 2 wide,
    // otherwise as a position, where b gives 11 and a blank 0. An unknown character gives -1 and
    // no failure, while a number that does not read refuses the table.
    if (last.lupeWidth == 2) {
        int32_t flag = 0;
        TLV::GEOINT(lupe, magnifier, flag);
        bad = flag != 0;
    } else {
        const std::string c = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(lupe));
        if (c.empty()) {
            magnifier = 0;
        } else {
            const size_t at = c.size() == 1 ? kMagnifierCharacters.find(c[0]) : std::string_view::npos;
            magnifier = at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
        }
    }
    if (bad) return unreadable();
    if (!last.readable) {
        // The key field of the last record that does not read, named.
        TLV::DBOPEN(path, status);
        if (status != 0) return fail();
        std::string text;
        TLV::DBREAD(last.record, text, status);
        // Closing gets its own status, so that it cannot overwrite the failure being reported.
        int32_t closing = 0;
        if (status != 0) {
            TLV::DBCLOS(closing);
            return fail();
        }
        for (const char* name : {"is", "jz", "mg"}) {
            int32_t value = 0;
            bool error = false;
            TLV::DBINT(text, name, value, error);
            if (!error) continue;
            // Called before the closing, because fieldRefused asks the open table whether it has
            // the field. The first of the three that does not read is the one named.
            fieldRefused(text, name, last.record, lastKeyRange(name), path, status);
            TLV::DBCLOS(closing);
            return fail();
        }
        TLV::DBCLOS(closing);
        return unreadable();
    }
    // The last record names the grid's last node: a damaged one (is 0, a
    // count beyond any grid) gives no dimensions at all.
    if (last.is < 2 || last.is > 1000000 || last.jz < 2 || last.jz > 1000000 || last.mg < 1 || last.mg > 999) {
        CatValues v;
        v.i(last.record).i(last.is).i(last.jz).i(last.mg).a(shortenedPath(path), 64);
        CATMESS("TLVTOOLS", 650, v, status);
        if (status <= 0) status = 1;
        return fail();
    }
    // The last record belongs to the closing column and row, which bound the grid but are no
    // cells: is 11, jz 21 and mg 3 give 10 columns, 20 rows and 3 layers, with 11 and 21 grid
    // lines.
    ni = last.is - 1;
    nj = last.jz - 1;
    nl = last.mg;
    if (!coordinates) return;

    // The grid lines: x from the first row, y from the first column, both
    // of the first layer; a line beyond the caller's arrays is refused.
    if (static_cast<size_t>(ni) + 1 > x.size() || static_cast<size_t>(nj) + 1 > y.size() || ni < 0 || nj < 0) {
        CatValues v;
        v.a(shortenedPath(path), 64);
        CATMESS("TALVERON", 240, v, status);
        if (status <= 0) status = 1;
        return fail();
    }
    TLV::DBOPEN(path, status);
    if (status != 0) return fail();
    int32_t xs = 0, ys = 0, record = 0;
    bool end = false;
    // xs and ys hold the highest line read so far. In table order x is complete after the first
    // row, while y gains one line per row, so the loop ends at the first record of the last row:
    // for is 11, jz 21 and mg 3 at record 20 * 11 * 3 + 1 = 661 of 693.
    while (!end && (xs < ni + 1 || ys < nj + 1)) {
        std::string text;
        TLV::DBREADL(text, end, status);
        if (status != 0) return fail();
        int32_t is = 0, jz = 0, mg = 0;
        double vx = 0.0, vy = 0.0;
        ++record;
        bool e[5] = {};
        TLV::DBINT(text, "is", is, e[0]);
        TLV::DBINT(text, "jz", jz, e[1]);
        TLV::DBINT(text, "mg", mg, e[2]);
        TLV::DBREA8(text, "x", vx, e[3]);
        TLV::DBREA8(text, "y", vy, e[4]);
        const char* names[5] = {"is", "jz", "mg", "x", "y"};
        // Checked before the layer is looked at, so a field that does not read refuses the table
        // even in a record that gives no grid line.
        for (int k = 0; k < 5; ++k) {
            if (!e[k]) continue;
            fieldRefused(text, names[k], record, k < 3 ? keyRange(names[k], ni + 1, nj + 1, nl) : kCoordinateRange,
                         path, status);
            int32_t closing = 0;
            if (!end) TLV::DBCLOS(closing);
            return fail();
        }
        if (mg != 1) continue;
        // The bounds protect the arrays from a damaged key in the middle of the table; only the
        // last record has been checked against their size.
        if (jz == 1 && is >= 1 && is <= ni + 1) {
            x[static_cast<size_t>(is - 1)] = vx;
            xs = std::max(xs, is);
        }
        if (is == 1 && jz >= 1 && jz <= nj + 1) {
            y[static_cast<size_t>(jz - 1)] = vy;
            ys = std::max(ys, jz);
        }
    }
    if (!end) {
        int32_t closing = 0;
        TLV::DBCLOS(closing);
    }
}

// Needs the table still open, and text must be one of its records. A missing field and an
// unreadable value get different messages, since only the second has a text and a range to show.
void fieldRefused(std::string_view text, std::string_view field, int32_t record, ValueRange range,
                  std::string_view table, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(table);
    if (TLV::DBFIELDL(field) == 0) {
        std::string name(field);
        // The cast to unsigned char is needed because toupper is undefined for negative values.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        CatValues v;
        v.a(FIXEDTEXT::fit(name, 8), 8).a(shortenedPath(path), 64);
        CATMESS("DBOPEN", 60, v, status);
        if (status <= 0) status = 1;
        return;
    }
    std::string shown;
    bool error = false;
    // The error flag is not looked at: the text is wanted just as it stands in the record, to be
    // shown.
    TLV::DBASCI(text, field, shown, error);
    TLV::valueRefused(record, field, shown, range, path, status);
}

void PARDIM4(std::string_view table, std::span<float, GRID::kLines> x, std::span<float, GRID::kLines> y, int32_t& ni, int32_t& nj,
             int32_t& nl, int32_t& magnifier, int32_t& status) {
    // The work arrays are kept between calls and copied whole, so only the first ni + 1 values of
    // x and nj + 1 of y belong to this table.
    static std::vector<double> wx(GRID::kLines), wy(GRID::kLines);
    READDBFILE(table, wx, wy, ni, nj, nl, true, magnifier, status);
    for (size_t k = 0; k < static_cast<size_t>(GRID::kLines); ++k) {
        // Single precision costs digits on large coordinates: 3500000.12 becomes 3500000.0, as
        // floats of that size lie 0.25 apart. PARDIM8 keeps the full value.
        x[k] = static_cast<float>(wx[k]);
        y[k] = static_cast<float>(wy[k]);
    }
    if (status != 0) CATERR("pardim4");
}

void PARDIM8(std::string_view table, std::span<double> x, std::span<double> y, int32_t& ni, int32_t& nj,
             int32_t& nl, int32_t& magnifier, int32_t& status) {
    READDBFILE(table, x, y, ni, nj, nl, true, magnifier, status);
    if (status != 0) CATERR("pardim8");
}

void PARDIMEN(std::string_view table, int32_t& ni, int32_t& nj, int32_t& nl, int32_t& magnifier,
              int32_t& status) {
    // The empty spans do no harm, because without coordinates READDBFILE returns before it
    // compares their sizes.
    READDBFILE(table, {}, {}, ni, nj, nl, false, magnifier, status);
    if (status != 0) CATERR("pardimen");
}

namespace {
// Whether the global grid's one-character table (the prefix's par0.dbf)
// lies beside a table of the folder, or in the data or the shared folder.
bool globalTableThere(const std::string& folder, const std::string& prefix) {
    const std::string name = oneCharacterNames(prefix, '0').front();
    std::error_code ec;
    if (std::filesystem::exists(folder + name, ec)) return true;
    std::string data, shared, path;
    int32_t status = 0;
    int error = 0;
    // tableFolders has to come first, as it fills the two folders that FINDTABLE searches. A
    // failed inquiry counts as no table.
    return TLV::tableFolders(data, shared, status) && DBASE::FINDTABLE(data, shared, name, path, error) != ' ' && error == 0;
}
}  // namespace

// The code is cut from fixed places at the end of the path: par3.dbf gives " 3", pa07.dbf and
// para.d07 give " 7", and para.d12 gives "12". A path too short for its place gives a blank or
// zero code instead of reading outside the text.
std::string refinementCode(std::string_view path, int32_t listed) {
    const std::string p = FIXEDTEXT::trimRight(path);
    const size_t l = p.size();
    auto twoDigits = [](std::string code) {
        if (code.size() == 2 && code[0] == '0') code[0] = ' ';
        return code;
    };
    if (TLVDATA.lupewidth != 2) {
        std::string code = " ";
        code += l >= 5 ? p[l - 5] : ' ';
        if (listed == 1 && code == " a") code = " 0";
        // The prefix's "para.dbf" is its global grid's table where its
        // name holds no magnifier's character (a prefix of fewer than four
        // letters), and for a prefix of four where the global grid's
        // "par0.dbf" lies in neither folder, as the engine then reads it;
        // beside that table it is magnifier 10's (code a).
        const std::string prefix = tablePrefix();
        const std::string global = prefix + "para.dbf";
        // The name must fill the whole path or follow a separator; otherwise a longer file name
        // that merely ends in the same letters would be taken for the global grid's table.
        if (l >= global.size() && FIXEDTEXT::lowerCopy(p.substr(l - global.size())) == global &&
            (l == global.size() || p[l - global.size() - 1] == kSep)) {
            if (prefix.size() < 4 || !globalTableThere(p.substr(0, l - global.size()), prefix)) code = " 0";
        }
        return code;
    }
    if (NAMING.paNaming) return twoDigits(l >= 6 ? p.substr(l - 6, 2) : std::string("00"));
    // The para naming: the extension's digits; para.dbf is the main grid.
    if (l >= 4 && FIXEDTEXT::lowerCopy(p.substr(l - 4)) == ".dbf") return " 0";
    return twoDigits(l >= 2 ? p.substr(l - 2) : std::string("00"));
}

}  // namespace PARAFILE

VELDRA_SUBSYSTEM(parameter_tables, PARAFILE::resetNaming)
