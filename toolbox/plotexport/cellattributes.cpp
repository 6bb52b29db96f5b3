#include "cellattributes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "caterror.h"
#include "fixedtext.h"
#include "grvprim.h"
#include "safefile.h"
#include "tlv_dbase.h"
#include "tlv_numbers.h"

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

void readFailure(const std::string& what, int32_t& status) {
    CatValues v;
    v.a(what.substr(0, std::min<size_t>(what.size(), 64)), 64);
    CATMESS("TALVERON", 20, v, status);
    if (status <= 0) status = 1;
    CATERR("rdparas");
}

bool number(const std::string& text, int32_t& value) {
    std::string t = text;
    int32_t flag = 0;
    value = 0;
    TLV::GEOINT(t, value, flag);
    return flag == 0 && !FIXEDTEXT::isBlank(text);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The table of a grid code among those the run opened.
std::string tableOf(const std::string& code) {
    std::string cc = code;
    if (cc[0] == ' ') cc[0] = '0';
    for (const std::string& path : TLV::openedTables().paths) {
        const std::string p = lower(FIXEDTEXT::trimRight(path));
        if (cc == "00" ? endsWith(p, "para.dbf") || endsWith(p, "pa00.dbf")
                       : endsWith(p, "pa" + cc + ".dbf") || endsWith(p, "para.d" + cc))
            return FIXEDTEXT::trimRight(path);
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

}  // namespace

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
    char xy[32];
    std::snprintf(xy, sizeof xy, "%11.3f%11.3f", x, y);
    if (ex || ey || std::string(xy).size() != 22) return readFailure(g_table.path, status);
    std::string t = xy;
    t += k.substr(1, 10);
    t += fieldText(r, "zu", 7) + fieldText(r, "m1", 7) + fieldText(r, "kf1", 3) + fieldText(r, "ke1", 3) +
         fieldText(r, "gwr", 4) + fieldText(r, "bil1", 4) + fieldText(r, "bil2", 4) + fieldText(r, "bil3", 4) +
         fieldText(r, "gwl", 4) + fieldText(r, "boden", 4) + fieldText(r, "isoth", 2) + fieldText(r, "gel", 7);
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
        if (lines.empty() || !parameterCell(lines[0])) continue;
        std::string text;
        for (std::string& l : lines) {
            if (parameterCell(l)) {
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
            CatValues v;
            v.a(path.substr(0, std::min<size_t>(path.size(), 64)), 64);
            CATMESS("TALVERON", 30, v, status);
            if (status <= 0) status = 1;
            return CATERR("arcplot");
        }
        return;  // one layer a map
    }
}

}  // namespace SHAPE
