#include "cellattributes.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotdev/grvprim.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/paranames.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/numberfit.h"

namespace SHAPE {

namespace {

namespace fs = std::filesystem;

// The table RDPARAS keeps open, by the code of its grid.
struct ParameterTable {
    std::string code = "**";
    std::string path;
    int32_t columns = 0, layers = 0;
};
ParameterTable g_table;

// TALVERON 20 ("I/O-error during read") with the table or key, a positive
// status and the routine on the traceback.
void tableFailure(const std::string& what, const char* routine, int32_t& status) {
    CatValues v;
    v.a(what.substr(0, std::min<size_t>(what.size(), 64)), 64);
    CATMESS("TALVERON", 20, v, status);
    if (status <= 0) status = 1;
    CATERR(routine);
}

void readFailure(const std::string& what, int32_t& status) {
    tableFailure(what, "rdparas", status);
}

// A column, row or layer of a cell's tag, as the cell keys write it.
bool number(const std::string& text, int32_t& value) {
    return CELLKEY::read(text, value) && !FIXEDTEXT::isBlank(text);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The table of a grid code among those the run opened, by the names the
// engine reads for the project's table prefix: in the one-character layout
// those of the code " c" (PARAFILE::oneCharacterNames: exampar1.dbf,
// exampar0.dbf or exampara.dbf for " 0"; hrspara1.dbf, hrspara0.dbf or
// hrspara.dbf for a prefix of fewer than four letters), else para.dbf or
// pa00.dbf for " 0" and pa<code>.dbf or para.d<code> for the other
// two-character codes, each behind the prefix.
std::string tableOf(const std::string& code) {
    std::string cc = code;
    if (cc[0] == ' ') cc[0] = '0';
    const std::string prefix = lower(FIXEDTEXT::trimRight(INSTALL.projectCode).substr(0, 4));
    std::vector<std::string> names;
    if (TLVDATA.lupewidth == 1) {
        if (code[0] == ' ')
            names = PARAFILE::oneCharacterNames(
                prefix, static_cast<char>(std::tolower(static_cast<unsigned char>(code[1]))));
    } else if (cc == "00") {
        names = {prefix + "para.dbf", prefix + "pa00.dbf"};
    } else {
        names = {prefix + "pa" + cc + ".dbf", prefix + "para.d" + cc};
    }
    for (const std::string& path : TLV::openedTables().paths) {
        const std::string p = lower(fs::path(FIXEDTEXT::trimRight(path)).filename().string());
        if (std::find(names.begin(), names.end(), p) != names.end()) return FIXEDTEXT::trimRight(path);
    }
    return {};
}

// The field of a record text, its first width characters (blank when the
// table has no such field).
std::string fieldText(const std::string& record, const char* name, size_t width) {
    const int32_t at = TLV::DBPOSITION(name), w = TLV::DBFIELDL(name);
    std::string t(width, ' ');
    if (at <= 0 || w <= 0) return t;
    const std::string f = record.substr(static_cast<size_t>(at - 1), static_cast<size_t>(w));
    for (size_t k = 0; k < width && k < f.size(); ++k) t[k] = f[k];
    return t;
}

// The boundary index: the table and the cell key of every record.
struct BoundaryIndex {
    bool built = false;
    std::string path;
    std::vector<std::string> keys;  // record m at m - 1; blank for layer 0
};
BoundaryIndex g_boundary;

void boundaryFailure(const std::string& what, int32_t& status) {
    tableFailure(what, "rdrasts", status);
}

// A number in width places of a text that its reader (the shapefile
// conversion) reads by position: by the rule of a field that cannot grow
// (NUMBERFIT::fixedOrExponent), fewer decimals where it does not fit at
// its decimals, then the exponent form; blanks (no value) where not even
// that fits, never asterisks, which the reader would take for a blank.
std::string positioned(double v, size_t width, int32_t decimals) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(v, static_cast<int32_t>(width), decimals);
    return f.fit == NUMBERFIT::Fit::Wider || !f.written() ? std::string(width, ' ') : f.text;
}

// A number of the record in width places with the decimals (blank for a
// blank field and for one that does not read as a number); an integer
// (decimals 0 and whole) is the value plus add cut toward zero.
std::string formatted(const std::string& record, const char* name, size_t width, int32_t decimals,
                      double add = 0.0) {
    const int32_t at = TLV::DBPOSITION(name), w = TLV::DBFIELDL(name);
    if (at <= 0 || w <= 0 || FIXEDTEXT::isBlank(record.substr(static_cast<size_t>(at - 1), static_cast<size_t>(w))))
        return std::string(width, ' ');
    double v = 0.0;
    bool bad = false;
    TLV::DBREA8(record, name, v, bad);
    if (bad) return std::string(width, ' ');
    return positioned(decimals == 0 ? std::trunc(v + add) + 0.0 : v, width, decimals);
}

// A number field of the record in width places: its first characters, as
// they stand, where the field is no wider; the number of a field widened
// for a wide number by the rule of a field read by position (positioned).
std::string numberText(const std::string& record, const char* name, size_t width, int32_t decimals) {
    if (TLV::DBFIELDL(name) <= static_cast<int32_t>(width)) return fieldText(record, name, width);
    return formatted(record, name, width, decimals);
}

bool buildBoundaryIndex(int32_t& status) {
    // The boundary table where the engine finds it: the data folder, then
    // the shared database folder.
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode).substr(0, 4);
    if (!TLV::findTable(code + "rast.dbf", g_boundary.path, false, "cellattributes", status)) {
        if (status == 0) boundaryFailure(g_boundary.path, status);
        return false;
    }
    TLV::DBOPEN(g_boundary.path, status);
    if (status > 0) return false;
    const int32_t n = DBASE::TABLE.recordCount;
    const bool narrow = TLV::DBFIELDL("lupe") == 1;
    g_boundary.keys.assign(static_cast<size_t>(std::max(n, 0)), std::string());
    for (int32_t m = 1; m <= n; ++m) {
        std::string r(2048, ' ');
        TLV::DBREAD(m, r, status);
        if (status > 0) return false;
        int32_t is = 0, jz = 0, mg = 0;
        bool e1 = false, e2 = false, e3 = false;
        TLV::DBINT(r, "is", is, e1);
        TLV::DBINT(r, "jz", jz, e2);
        TLV::DBINT(r, "mg", mg, e3);
        if (e1 || e2 || e3) {
            int32_t closing = 0;
            TLV::DBCLOS(closing);
            boundaryFailure(g_boundary.path, status);
            return false;
        }
        if (mg == 0) continue;
        std::string lupe = fieldText(r, "lupe", 2);
        std::string c = narrow ? std::string(" ") + lupe[0] : lupe;
        if (c == " 0") c = "  ";
        g_boundary.keys[static_cast<size_t>(m - 1)] = "<" + FIXEDTEXT::fit(c, 2) + CELLKEY::cell(is, jz, mg) + ">";
    }
    int32_t closing = 0;
    TLV::DBCLOS(closing);
    g_boundary.built = true;
    return true;
}

}  // namespace

void resetBoundaryIndex() {
    g_boundary = BoundaryIndex{};
}

bool boundaryCell(const std::string& line) {
    return line.size() >= 80 && line[39] == '<' && line[50] == '>' && line.compare(72, 8, "bcground") == 0;
}

void RDRASTS(std::string_view key, std::vector<std::string>& records, int32_t& count, int32_t most,
             int32_t& status) {
    status = 0;
    count = 0;
    records.clear();
    if (!g_boundary.built && !buildBoundaryIndex(status)) return CATERR("rdrasts");
    std::string k = FIXEDTEXT::fit(key, 12);
    if (k.compare(1, 2, " 0") == 0) k.replace(1, 2, "  ");
    std::vector<int32_t> found;
    for (size_t m = 0; m < g_boundary.keys.size(); ++m)
        if (g_boundary.keys[m] == k) found.push_back(static_cast<int32_t>(m + 1));
    if (found.empty()) return boundaryFailure(k, status);
    count = static_cast<int32_t>(found.size());
    TLV::DBOPEN(g_boundary.path, status);
    if (status > 0) return CATERR("rdrasts");
    for (size_t j = 0; j < found.size() && static_cast<int32_t>(j) < most; ++j) {
        std::string r(2048, ' ');
        TLV::DBREAD(found[j], r, status);
        if (status > 0) {
            int32_t closing = 0;
            TLV::DBCLOS(closing);
            return CATERR("rdrasts");
        }
        const int32_t nameWidth = std::max(TLV::DBFIELDL("name"), 0);
        std::string t = (fieldText(r, "name", static_cast<size_t>(nameWidth)) + k.substr(1, 10)).substr(0, 13);
        t.resize(13, ' ');
        t += fieldText(r, "art", 1) + fieldText(r, "steu", 1) + fieldText(r, "zeit", 1);
        t += formatted(r, "qmin", 6, 3) + formatted(r, "qmine", 2, 0) + formatted(r, "qmax", 6, 3) +
             formatted(r, "qmaxe", 2, 0) + formatted(r, "hmin", 6, 1) + formatted(r, "hmax", 6, 1) +
             formatted(r, "la", 4, 0, 0.5) + formatted(r, "kfk", 3, 1) + formatted(r, "kek", 3, 0) +
             formatted(r, "d_r", 4, 2) + formatted(r, "fl", 8, 1) + formatted(r, "sohle", 6, 1);
        t.resize(75, ' ');
        records.push_back(t);
    }
    int32_t closing = 0;
    TLV::DBCLOS(closing);
    if (closing > 0) status = closing;
}

void closeParameterTable() {
    if (g_table.code == "**") return;
    int32_t status = 0;
    TLV::DBCLOS(status);
    g_table = ParameterTable{};
}

bool parameterCell(const std::string& line) {
    return line.size() >= 82 && line[39] == '<' && line[50] == '>' && line.compare(72, 10, "background") == 0;
}

void RDPARAS(std::string_view key, std::string& text, int32_t& status) {
    status = 0;
    text.assign(90, ' ');
    const std::string k = FIXEDTEXT::fit(key, 12);
    int32_t column = 0, row = 0, layer = 0;
    if (k[0] != '<' || k[11] != '>' || !number(k.substr(3, 3), column) || !number(k.substr(6, 3), row) ||
        !number(k.substr(9, 2), layer) || column < 1 || row < 1 || layer < 1)
        return readFailure(k, status);
    const std::string code = k.substr(1, 2);
    if (code != g_table.code) {
        const std::string path = tableOf(code);
        if (path.empty()) return readFailure(k, status);
        closeParameterTable();
        TLV::DBOPEN(path, status);
        if (status > 0) return CATERR("rdparas");
        g_table.code = code;
        g_table.path = path;
        // The grid's extents from its last record: is the columns, mg the
        // layers.
        std::string last(2048, ' ');
        TLV::DBREAD(DBASE::TABLE.recordCount, last, status);
        bool bad = false;
        TLV::DBINT(last, "is", g_table.columns, bad);
        bool badLayers = false;
        TLV::DBINT(last, "mg", g_table.layers, badLayers);
        if (status > 0 || bad || badLayers || g_table.columns < 1 || g_table.layers < 1) {
            closeParameterTable();
            return readFailure(path, status);
        }
    }
    const int64_t record = ((static_cast<int64_t>(row) - 1) * g_table.columns + (column - 1)) * g_table.layers + layer;
    if (column > g_table.columns || layer > g_table.layers || record > DBASE::TABLE.recordCount)
        return readFailure(g_table.path, status);
    std::string r(2048, ' ');
    TLV::DBREAD(static_cast<int32_t>(record), r, status);
    if (status > 0) return CATERR("rdparas");
    // The record is the key's cell, or its values are not used.
    int32_t is = 0, jz = 0, mg = 0;
    bool e1 = false, e2 = false, e3 = false;
    TLV::DBINT(r, "is", is, e1);
    TLV::DBINT(r, "jz", jz, e2);
    TLV::DBINT(r, "mg", mg, e3);
    if (e1 || e2 || e3 || is != column || jz != row || mg != layer) return readFailure(g_table.path, status);
    double x = 0.0, y = 0.0;
    bool ex = false, ey = false;
    TLV::DBREA8(r, "x", x, ex);
    TLV::DBREA8(r, "y", y, ey);
    if (ex || ey) return readFailure(g_table.path, status);
    // Coordinates of eight digits before the point with fewer decimals.
    std::string t = positioned(x, 11, 3) + positioned(y, 11, 3);
    t += k.substr(1, 10);
    t += numberText(r, "zu", 7, 2) + numberText(r, "m1", 7, 2) + numberText(r, "kf1", 3, 1) +
         numberText(r, "ke1", 3, 0) + numberText(r, "gwr", 4, 1) + fieldText(r, "bil1", 4) + fieldText(r, "bil2", 4) +
         fieldText(r, "bil3", 4) + fieldText(r, "gwl", 4) + fieldText(r, "boden", 4) + numberText(r, "isoth", 2, 0) +
         numberText(r, "gel", 7, 2);
    t.resize(90, ' ');
    text = t;
}

void fillCells(int32_t& status) {
    status = 0;
    for (const auto& layer : PLOTDEV::ARCDEV.layers) {
        const std::string& path = layer.paths[PLOTDEV::kArcAreas - 1];
        std::error_code ec;
        if (path.empty() || !layer.inUse[PLOTDEV::kArcAreas - 1] || !fs::is_regular_file(path, ec)) continue;
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        if (in.bad()) {
            readFailure(path, status);
            return CATERR("arcplot");
        }
        if (lines.empty() || (!parameterCell(lines[0]) && !boundaryCell(lines[0]))) continue;
        const bool boundary = boundaryCell(lines[0]);
        std::string text;
        for (size_t at = 0; at < lines.size(); ++at) {
            std::string& l = lines[at];
            if (boundary && boundaryCell(l)) {
                // The object once a boundary record, with the same points.
                std::vector<std::string> records;
                int32_t count = 0, n = 0, flag = 0;
                RDRASTS(l.substr(39, 12), records, count, 10, status);
                if (status > 0) return CATERR("arcplot");
                std::string points = l.substr(0, 5);
                TLV::GEOINT(points, n, flag);
                n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(lines.size() - at - 1));
                for (const std::string& record : records) {
                    std::string h = l;
                    h.resize(185, ' ');
                    h.replace(104, 81, record + std::string(6, ' '));
                    text += FIXEDTEXT::trimRight(h) + "\r\n";
                    for (int32_t p = 1; p <= n; ++p) text += FIXEDTEXT::trimRight(lines[at + static_cast<size_t>(p)]) + "\r\n";
                }
                at += static_cast<size_t>(n);
                continue;
            }
            if (!boundary && parameterCell(l)) {
                std::string values;
                RDPARAS(l.substr(39, 12), values, status);
                if (status > 0) {
                    closeParameterTable();
                    return CATERR("arcplot");
                }
                l.resize(194, ' ');
                l.replace(104, 90, values);
            }
            text += FIXEDTEXT::trimRight(l) + "\r\n";
        }
        closeParameterTable();
        if (!SAFEFILE::writeFile(path, text)) {
            FILEFAILURE::show("TALVERON", 30, path, errno, status);
            return CATERR("arcplot");
        }
        return;  // one layer a map
    }
}

}  // namespace SHAPE
