// The per-cell parameter tables of the new parameter model ("pa00.dbf",
// "paNN.dbf") and the change of a model to them.
#include <shapefil.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dbase/dbfnumbers.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/cellkey.h"
#include "foundation/dbase/result_fields.h"
#include "foundation/register/model_spool.h"
#include "foundation/formats/shapeio.h"
#include "foundation/formats/shapeset.h"
#include "outpa00.h"
#include "output_files.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace {

using PARTABLE::exponentPair;

struct FieldDefinition {
    const char* name;
    DBFFieldType type;
    int width, decimals;
};
constexpr FieldDefinition kFields[] = {
    {"X", FTDouble, 11, 3},     {"Y", FTDouble, 11, 3},     {"LUPE", FTInteger, 2, 0},  {"IS", FTInteger, 3, 0},
    {"JZ", FTInteger, 3, 0},    {"MG", FTInteger, 2, 0},    {"IDX", FTDouble, 10, 0},   {"ZU", FTDouble, 7, 2},
    {"M1", FTDouble, 6, 2},     {"ZO", FTDouble, 7, 2},     {"GEL", FTDouble, 7, 2},    {"KF1", FTDouble, 3, 1},
    {"KE1", FTDouble, 3, 0},    {"STX", FTDouble, 3, 1},    {"STXE", FTInteger, 3, 0},  {"STY", FTDouble, 3, 1},
    {"STYE", FTInteger, 3, 0},  {"STZ", FTDouble, 3, 1},    {"STZE", FTInteger, 3, 0},  {"LEAK", FTDouble, 3, 1},
    {"LEAKE", FTInteger, 3, 0}, {"NE", FTDouble, 5, 3},     {"NS", FTDouble, 5, 3},     {"S0", FTDouble, 5, 3},
    {"S0E", FTInteger, 3, 0},   {"GWR", FTDouble, 5, 1},    {"HAN", FTDouble, 7, 2},    {"MIG1AN", FTDouble, 5, 3},
    {"MIG1EAN", FTInteger, 3, 0}, {"BIL1", FTString, 4, 0}, {"BIL2", FTString, 4, 0},   {"BIL3", FTString, 4, 0},
    {"ISOT", FTInteger, 2, 0},  {"ISOTH", FTInteger, 2, 0}, {"KOP", FTInteger, 2, 0},   {"LNVF", FTString, 1, 0},
    {"R", FTInteger, 2, 0},     {"GWL", FTString, 4, 0},    {"BODEN", FTString, 4, 0},  {"W", FTDouble, 7, 3},
    {"WEXP", FTInteger, 3, 0},  {"COLB", FTInteger, 2, 0},  {"COLA", FTInteger, 2, 0},  {"ASCI", FTString, 32, 0},
    {"COM", FTString, 20, 0}};

constexpr int32_t kFieldCount = static_cast<int32_t>(std::size(kFields));

// The index of the field of the name in kFields.
constexpr int32_t fieldOf(std::string_view name) {
    for (int32_t f = 0; f < kFieldCount; ++f)
        if (name == kFields[f].name) return f;
    return -1;
}

// The fields' 1-based positions in a record text, at the widths of the
// table (the layout's, or those widened for the numbers of the first
// pass).
std::vector<int32_t> fieldPositions(const std::vector<DBASE::WideValue>& wide) {
    std::vector<int32_t> widths;
    for (const FieldDefinition& f : kFields) widths.push_back(f.width);
    widths = DBASE::widenedWidths(widths, wide);
    std::vector<int32_t> at(widths.size() + 1, 1);
    for (size_t f = 0; f < widths.size(); ++f) at[f + 1] = at[f] + widths[f];
    return at;
}

// The staged table of the path (named file in the staging folder) through
// the file hooks that keep every failed write, with its fields; null after
// the line and OUTPUT 35 with the reason when it cannot be made.
DBFHandle createTable(OUTPUTFILES::StagingFolder& staging, const std::string& path, const std::string& file,
                      int32_t& status) {
    SAHooks hooks = SHAPEIO::hooks();
    SHAPEIO::takeError();
    errno = 0;
    DBFHandle dbf = staging.create(path) ? DBFCreateLL(staging.path(file).c_str(), "LDID/87", &hooks) : nullptr;
    if (dbf == nullptr) {
        const int error = errno != 0 ? errno : EIO;
        const std::string said = SHAPEIO::takeError();
        CONSOLE::writeLine(INSTALL.language == 1 ? "The file " + path + " could not be created"
                                                   : "Die Datei " + path + " konnte nicht erstellt werden");
        OUTPUTWORK::cannotWrite(path, said.empty() ? std::string(std::strerror(error)) : said, status);
        return nullptr;
    }
    for (const FieldDefinition& f : kFields) DBFAddField(dbf, f.name, f.type, f.width, f.decimals);
    return dbf;
}

// Closes the staged table; shapelib's close reports nothing, so a failed
// write is the hooks' to tell and the header is read back (written: the
// records went in). False after OUTPUT 35 with the reason.
bool closeTable(DBFHandle dbf, const std::string& staged, const std::string& path, bool written, int32_t& status) {
    const int64_t rows = DBFGetRecordCount(dbf);
    DBFClose(dbf);
    std::string reason = SHAPEIO::takeError();
    if (reason.empty() && written) SHAPESET::checkTable(staged, rows, reason);
    if (reason.empty()) return true;
    OUTPUTWORK::cannotWrite(path, reason, status);
    return false;
}

// What the steps of a level's cell table share: the arrays, the level and
// its extents, the table's path and staged name, which optional arrays the
// level has and the coverage map once it is made.
struct CellTable {
    const CellTableArrays& a;
    int32_t level = 0, nx = 0, ny = 0, nz = 0;
    std::string path{}, file{};
    int32_t count = 0;  // the volumes
    const MagnifierRecord* lupe = nullptr;
    int64_t positions = 0;
    bool gwn = false, bin = false, gwl = false;
    bool covered = false;  // the coverage map is made
    std::vector<int32_t> marked{};
    // The widths of the cell key IDX: those of the model's result tables.
    CELLKEY::KeyWidths keys{};
    // The numbers that need a wider field than the layout's: the table is
    // widened for them after each pass (the first pass's widths give the
    // second its field positions).
    PARTABLE::TableNumbers numbers{};
    std::vector<int32_t> start{};  // the 1-based position of each field in a record text
    int64_t record = -1;        // the record of the second pass, 0-based

    // Writes text into the record text from field f on.
    void put(std::string& text, int32_t f, const std::string& value) const {
        text.replace(static_cast<size_t>(start[static_cast<size_t>(f)] - 1), value.size(), value);
    }
    // A number of field f (Fw.d, the layout's width) by the one rule.
    void putFixed(std::string& text, int32_t f, double value, int32_t decimals) {
        put(text, f, numbers.fixed(value, kFields[f].width, decimals, record, f));
    }
    // A level or thickness at two decimals, or those its value needs.
    void putLength(std::string& text, int32_t f, double value) {
        const int32_t decimals = PARTABLE::lengthDecimals(value, kFields[f].width, 2);
        if (decimals > 2) numbers.declare(f, decimals);
        putFixed(text, f, value, decimals);
    }
    void putInteger(std::string& text, int32_t f, int64_t value) {
        put(text, f, numbers.integer(value, kFields[f].width, record, f));
    }
    // Ew.d as the mantissa of field f and the exponent of the field after
    // it (every value fits them).
    void putPair(std::string& text, int32_t f, double value, int32_t width, int32_t decimals) const {
        std::string mantissa, exponent;
        exponentPair(value, width, decimals, mantissa, exponent);
        put(text, f, mantissa);
        put(text, f + 1, exponent);
    }

    size_t at(int32_t i, int32_t j, int32_t k) const {
        return static_cast<size_t>((i - 1) + int64_t{j - 1} * (nx + 1) + int64_t{k - 1} * (nx + 1) * (ny + 1));
    }
    // A message on the path; the table's failure.
    bool message(int32_t number, int32_t& status) const {
        OUTPUTWORK::pathMessage("OUTPUT", number, path, status);
        if (status == 0) status = 4;
        return false;
    }
};

// 1. - 6. The table with its fields, made beside its place; the widths and
// node lines; the volume at each position of the level; the position rows.
bool positionRows(CellTable& t, OUTPUTFILES::StagingFolder& staging, int32_t& status) {
    const CellTableArrays& a = t.a;
    DBFHandle dbf = createTable(staging, t.path, t.file, status);
    if (dbf == nullptr) return false;
    MEMRDR(MEMORYMOD::required(ARR::geodx, status), a.dx, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::geody, status), a.dy, status);
    if (status != 0) {
        DBFClose(dbf);
        return false;
    }
    t.lupe = &MAGNIFIERS.record[static_cast<size_t>(std::clamp(t.level, 0, kMagnifierRecords))];
    PARTABLE::nodeLines(MODEL_SPOOL.x0, a.dx, t.lupe->i1, t.lupe->iteil, t.nx, t.level, a.x);
    PARTABLE::nodeLines(MODEL_SPOOL.y0, a.dy, t.lupe->j1, t.lupe->jteil, t.ny, t.level, a.y);
    // 5. The volume at each position of the level.
    t.positions = int64_t{t.nx + 1} * (t.ny + 1) * t.nz;
    std::fill_n(a.index.begin(), t.positions, 0);
    for (int32_t v = 1; v <= t.count; ++v) {
        int32_t key = a.divizu[static_cast<size_t>(v - 1)], b = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, b, c, r, s);
        if (b == t.level && c >= 1 && c <= t.nx && r >= 1 && r <= t.ny && s >= 1 && s <= t.nz) a.index[t.at(c, r, s)] = v;
    }
    // 6. First pass: the position rows. A number goes in by the one rule
    // of a number in a field: with fewer decimals where the field is too
    // narrow for them, and where it is too narrow even without them, kept
    // for the widening of its field once the pass is complete.
    int32_t row = 0;
    bool written = true;
    auto real = [&](int field, double value) {
        bool done = false;
        if (written) t.numbers.keep(DBASE::writeNumber(dbf, row, field, value, done), row, field);
        written = written && done;
    };
    auto whole = [&](int field, int64_t value) {
        bool done = false;
        if (written) t.numbers.keep(DBASE::writeInteger(dbf, row, field, value, done), row, field);
        written = written && done;
    };
    for (int32_t j = 1; j <= t.ny + 1; ++j)
        for (int32_t i = 1; i <= t.nx + 1; ++i)
            for (int32_t k = 1; k <= t.nz; ++k, ++row) {
                real(0, a.x[static_cast<size_t>(i - 1)]);
                real(1, a.y[static_cast<size_t>(j - 1)]);
                whole(2, t.level);
                whole(3, i);
                whole(4, j);
                whole(5, k);
                whole(6, a.index[t.at(i, j, k)]);
            }
    if (!closeTable(dbf, staging.path(t.file), t.path, written, status)) return false;
    if (!written) return t.message(30, status);
    t.start = fieldPositions(t.numbers.kept());
    if (const int error = t.numbers.widen(staging.path(t.file)); error != 0) {
        OUTPUTWORK::cannotWrite(t.path, std::strerror(error), status);
        return false;
    }
    return true;
}

// 7. Optional arrays of the level: recharge, balance-area names and
// aquifer codes.
bool optionalArrays(CellTable& t, int32_t& status) {
    const CellTableArrays& a = t.a;
    const std::string recharge = ARR::magnifierName(ARR::geogwn, t.level);
    t.gwn = !a.gwn.empty() && MEMNR(recharge) != 0;
    if (t.gwn) {
        MEMRDR(MEMORYMOD::required(recharge, status), a.gwn, status);
        if (status != 0) return false;
    }
    t.bin = !a.pavbin.empty() && MEMNR(ARR::geobln) != 0;
    if (t.bin) {
        std::fill(a.names.begin(), a.names.end(), 0x20202020);
        const int32_t index = MEMNR(ARR::geobln);
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(MEMORYMOD::entry(index).elementCount(),
                                                                 static_cast<int64_t>(a.names.size())));
        if (n > 0) MEMRI1(index, a.names.first(static_cast<size_t>(n)), 1, n, status);
        if (status != 0) return false;
    }
    const std::string aquifer = ARR::magnifierName(ARR::geogwl, t.level);
    t.gwl = !a.gwl.empty() && MEMNR(aquifer) != 0;
    if (t.gwl) {
        MEMRDI(MEMORYMOD::required(aquifer, status), a.gwl, status);
        if (status != 0) return false;
    }
    return true;
}

// The magnifier covering each global cell, made at the first volume of a
// call.
void coverageMap(CellTable& t) {
    if (t.covered) return;
    t.covered = true;
    PARTABLE::magnifierCover(t.a.cover);
}

// 10. The parameters of volume v written into the row of position
// (i, j, k).
void volumeParameters(CellTable& t, std::string& text, int32_t i, int32_t j, int32_t k, int32_t v) {
    static constexpr int32_t kZu = fieldOf("ZU"), kM1 = fieldOf("M1"), kZo = fieldOf("ZO"), kGel = fieldOf("GEL"),
                             kKf1 = fieldOf("KF1"), kStx = fieldOf("STX"), kLeak = fieldOf("LEAK"),
                             kNe = fieldOf("NE"), kNs = fieldOf("NS"), kS0 = fieldOf("S0"), kGwr = fieldOf("GWR"),
                             kHan = fieldOf("HAN"), kMig1an = fieldOf("MIG1AN"), kBil1 = fieldOf("BIL1"),
                             kIsot = fieldOf("ISOT"), kIsoth = fieldOf("ISOTH"), kKop = fieldOf("KOP"),
                             kLnvf = fieldOf("LNVF"), kR = fieldOf("R"), kGwl = fieldOf("GWL"),
                             kBoden = fieldOf("BODEN");
    const CellTableArrays& a = t.a;
    const size_t w = static_cast<size_t>(v - 1);
    const float z = a.divz[w], dz = a.divdz[w];
    t.putLength(text, kZu, z);
    t.putLength(text, kM1, dz);
    t.putLength(text, kZo, z + dz);
    t.putFixed(text, kGel, a.pavgela[w], 2);
    t.putPair(text, kKf1, a.pavkf[w], 8, 1);
    // Fault factors of the neighbour groups 1 to 3 (STX, STY, STZ, each
    // with its exponent).
    const int32_t* d = &a.divindst[w * 8];
    int32_t list = d[0], value = a.pavindst[w];
    for (int32_t g = 0; g < 3; ++g) {
        for (int32_t q = 0; q < d[1 + g]; ++q, ++list, ++value) {
            if (a.divindex[static_cast<size_t>(list - 1)] < 1) continue;
            if (value < 1 || static_cast<size_t>(value) > a.pavsto.size()) continue;
            float factor = a.pavsto[static_cast<size_t>(value - 1)];
            if (g == 2 && factor == 0.0f) factor = 1.0f;
            if (factor != 1.0f) t.putPair(text, kStx + 2 * g, factor, 8, 1);
        }
    }
    if (a.leakage[w] != 0.0f) t.putPair(text, kLeak, a.leakage[w], 8, 1);
    if (a.parane[w] > 0.0f) t.putFixed(text, kNe, a.parane[w], 3);
    if (a.parans[w] > 0.0f) t.putFixed(text, kNs, a.parans[w], 3);
    t.putPair(text, kS0, a.pavs0[w], 10, 3);
    const size_t cell = static_cast<size_t>((i - 1) + int64_t{j - 1} * t.nx + int64_t{k - 1} * t.nx * t.ny);
    if (t.gwn && a.gwn[cell] != 0.0f) t.putFixed(text, kGwr, std::clamp(1.0e9 * a.gwn[cell], -99.9, 999.9), 1);
    t.putFixed(text, kHan, a.pavha[w], 2);
    if (!a.pavrh1.empty()) t.putPair(text, kMig1an, a.pavrh1[w], 10, 3);
    if (t.bin) {
        for (int32_t b = 0; b < 3; ++b) {
            const int32_t number = a.pavbin[w * 3 + static_cast<size_t>(b)];
            std::string name(4, ' ');
            if (number >= 1 && static_cast<size_t>(number) <= a.names.size())
                MOVITC(a.names.subspan(static_cast<size_t>(number - 1), 1), name, 4);
            t.put(text, kBil1 + b, name.substr(0, 4));
        }
    }
    if (!a.paviso.empty() && a.paviso[w] != 0) t.putInteger(text, kIsot, a.paviso[w]);
    if (!a.isoth.empty() && a.isoth[w] != 0) t.putInteger(text, kIsoth, a.isoth[w]);
    t.putInteger(text, kKop, OUTPUTWORK::contactCode(v, a.divindst, a.divindex, a.divz, a.divdz));
    // A volume whose cell the tables mark for subdivision.
    if (std::binary_search(t.marked.begin(), t.marked.end(), a.divizu[w])) t.put(text, kLnvf, "x");
    coverageMap(t);
    int32_t gi = i, gj = j, gk = k;
    if (t.level > 0) {
        gi = t.lupe->i1 + (i - 1) / std::max(t.lupe->iteil, 1);
        gj = t.lupe->j1 + (j - 1) / std::max(t.lupe->jteil, 1);
        gk = t.lupe->k1 + (k - 1) / std::max(t.lupe->kteil, 1);
    }
    if (gi >= 1 && gi <= MODEL_SPOOL.m && gj >= 1 && gj <= MODEL_SPOOL.n && gk >= 1 && gk <= MODEL_SPOOL.l)
        t.putInteger(text, kR, a.cover[static_cast<size_t>(SUBBLDWORK::gridPosition(gi, gj, gk) - 1)]);
    if (t.gwl) {
        std::string code(4, ' ');
        MOVITC(a.gwl.subspan(cell, 1), code, 4);
        t.put(text, kGwl, code.substr(0, 4));
    }
    if (!a.pavboden.empty() && a.pavboden[w] != 0) t.put(text, kBoden, PARTABLE::soilCode(a.pavboden[w]));
}

// A table left open by a failure is given up, so that the dBase layer is
// free for the next table.
bool abandonTable() {
    int32_t closing = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
    return false;
}

// 8. - 10. Second pass: the parameters written into each row of the staged
// table, whose rows must be the positions in their order.
bool parameterRows(CellTable& t, const std::string& staged, const std::string& caption, int32_t& status) {
    DBASE::DBOPEN(staged, status);
    if (status != 0) return false;
    t.marked = PARTABLE::markedCells();
    std::string text;
    bool end = false, changed = false;
    int64_t done = 0;
    for (int32_t j = 1; j <= t.ny + 1 && !end; ++j) {
        for (int32_t i = 1; i <= t.nx + 1 && !end; ++i) {
            for (int32_t k = 1; k <= t.nz && !end; ++k, ++done) {
                GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(done) / static_cast<float>(t.positions));
                DBASE::DBUPDATL(text, changed, end, status);
                if (status != 0) return abandonTable();
                if (!end) ++t.record;
                if (!end && done == 0 && text.find("muster") != std::string::npos) {
                    DBASE::DBUPDATL(text, false, end, status);
                    if (!end) ++t.record;
                }
                if (status != 0) return abandonTable();
                if (end) break;
                changed = false;
                int32_t is = 0, jz = 0, mg = 0, f1 = 0, f2 = 0, f3 = 0;
                DBASE::DBINT(text, "is", is, f1);
                DBASE::DBINT(text, "jz", jz, f2);
                DBASE::DBINT(text, "mg", mg, f3);
                if (f1 != 0 || f2 != 0 || f3 != 0) {
                    abandonTable();
                    return t.message(20, status);
                }
                if (is != i || jz != j || mg != k) {
                    CONSOLE::writeLine(FIXEDTEXT::trimRight(text));
                    CatValues v;
                    v.a(t.path.substr(0, std::min<size_t>(t.path.size(), 64)), 64);
                    CATMESS("TLVTOOLS", 170, v, status);
                    if (status == 0) status = 4;
                    return abandonTable();
                }
                int32_t v = 0;
                if (i <= t.nx && j <= t.ny) {
                    int32_t flag = 0;
                    DBASE::DBINT(text, "idx", v, flag);
                    if (flag != 0 || v < 0 || v > t.count) v = 0;
                    if (v > 0 && t.a.divdz[static_cast<size_t>(v - 1)] <= 0.01f) v = 0;
                }
                // The cell key in the widths of the model's keys, its ten
                // places widened for a key they cannot hold.
                t.putFixed(text, fieldOf("IDX"), CELLKEY::cellIndex(t.keys, t.level, i, j, k), 0);
                changed = true;
                if (v != 0) volumeParameters(t, text, i, j, k, v);
            }
        }
    }
    // The last step writes the last row back and finishes the table.
    if (!end) DBASE::DBUPDATL(text, changed, end, status);
    abandonTable();
    return status == 0;
}

}  // namespace

void OUTPA00(std::string_view table, const CellTableArrays& a, int32_t level, int32_t nx, int32_t ny, int32_t nz,
             int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("outpa00"); };
    CellTable t{a, level, nx, ny, nz, FIXEDTEXT::trimRight(table)};
    const size_t cut = t.path.find_last_of(INSTALL.pathSeparator);
    t.file = cut == std::string::npos ? t.path : t.path.substr(cut + 1);
    t.count = DIVIERDATA.nvol;
    t.keys = RESULTFIELDS::modelKeyWidths();
    OUTPUTFILES::StagingFolder staging;
    if (!positionRows(t, staging, status) || !optionalArrays(t, status)) return fail();
    const std::string caption = "Write " + FIXEDTEXT::fit(t.file, 32);
    GEOWORK(caption, 0.0f);
    if (!parameterRows(t, staging.path(t.file), caption, status)) return fail();
    if (const int error = t.numbers.widen(staging.path(t.file)); error != 0) {
        OUTPUTWORK::cannotWrite(t.path, std::strerror(error), status);
        return fail();
    }
    if (!OUTPUTFILES::publishKeepingPrevious(staging, t.file, t.path)) {
        t.message(30, status);
        return fail();
    }
    GEOWORK(caption, 100.0f);
    OUTPUTWORK::pathMessage("OUTPUT", 50, t.path, status);
    if (status != 0) return fail();
}

void PARTABLE::magnifierCover(std::span<int32_t> cover) {
    const int32_t m = MODEL_SPOOL.m, n = MODEL_SPOOL.n, l = MODEL_SPOOL.l;
    std::fill_n(cover.begin(), int64_t{m} * n * l, 0);
    for (int32_t M = 1; M <= SUBBLDWORK::magnifierCount(); ++M) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(M)];
        if (r.lucode == 0) continue;
        for (int32_t k = std::max(r.k1, 1); k <= std::min(r.k2, l); ++k)
            for (int32_t j = std::max(r.j1, 1); j <= std::min(r.j2, n); ++j)
                for (int32_t i = std::max(r.i1, 1); i <= std::min(r.i2, m); ++i)
                    cover[static_cast<size_t>(SUBBLDWORK::gridPosition(i, j, k) - 1)] = M;
    }
}

bool PARTABLE::dataFolder(std::string& folder, int32_t& status) {
    folder = MODEL_SPOOL.dataFolder;
    if (folder.empty()) {
        int32_t sp = 0, blk = 0;
        FILENAME("geodbs", folder, sp, blk, status);
        if (status != 0) return false;
        folder = FIXEDTEXT::trimRight(folder);
    }
    if (!folder.empty() && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    return true;
}


bool takeCellTableArrays(CellTableArrays& a, std::vector<float>& leakage, int32_t& status) {
    int32_t mx = MODEL_SPOOL.m, my = MODEL_SPOOL.n, mz = MODEL_SPOOL.l;
    for (int32_t k = 1; k <= SUBBLDWORK::magnifierCount(); ++k) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        if (r.lucode == 0) continue;
        mx = std::max(mx, r.nxlu);
        my = std::max(my, r.nylu);
        mz = std::max(mz, r.nzlu);
    }
    const int32_t N = DIVIERDATA.nvol;
    const int64_t S = std::max<int64_t>(int64_t{mx} * my * mz, N);
    a.dx = SUBBLDWORK::chunk<float>(MODEL_SPOOL.m);
    a.dy = SUBBLDWORK::chunk<float>(MODEL_SPOOL.n);
    a.x = SUBBLDWORK::chunk<double>(mx + 1);
    a.y = SUBBLDWORK::chunk<double>(my + 1);
    MEMORYMOD::Binding bind(status);
    a.divz = bind.view<const float>(ARR::divz);
    a.divdz = bind.view<const float>(ARR::divdz);
    a.pavgela = bind.view<const float>(ARR::pavgela);
    a.pavkf = bind.view<const float>(ARR::pavkf);
    a.pavsto = bind.view<const float>(ARR::pavsto);
    a.parane = bind.view<const float>(ARR::parane);
    a.parans = bind.view<const float>(ARR::parans);
    a.pavs0 = bind.view<const float>(ARR::pavs0);
    a.pavha = bind.view<const float>(ARR::pavha);
    const std::string firstComponent = ARR::componentName(ARR::FAMILY::pavrh, 1);
    a.pavrh1 = bind.optional<const float>(firstComponent);
    a.paviso = bind.optional<const int32_t>(ARR::paviso);
    a.pavbin = bind.optional<const int32_t>(ARR::pavbin);
    a.pavboden = bind.optional<const int32_t>(ARR::pavboden);
    a.divizu = bind.view<const int32_t>(ARR::divizu);
    a.divindst = bind.view<const int32_t>(ARR::divindst);
    a.divindex = bind.view<const int32_t>(ARR::divindex);
    a.pavindst = bind.view<const int32_t>(ARR::pavindst);
    // The copies of the parameters as read and the balance classes (three
    // per volume) are per volume like the parameters.
    if (!SUBBLDWORK::holdsVolumeCounts(bind, a.divindst) ||
        !bind.eachHolds(N, {ARR::parane, ARR::parans, firstComponent, ARR::paviso, ARR::pavindst}) ||
        !bind.eachHolds(3 * int64_t{N}, {ARR::pavbin}))
        return false;
    if (!SUBBLDWORK::allocate(leakage, static_cast<size_t>(N), 0.0f, "leakage copy", status)) return false;
    if (!MEMORYMOD::readNamed(ARR::paraleak, std::span<float>(leakage), N, status)) return false;
    a.leakage = leakage;
    if (MEMNR(ARR::geogwn) != 0) a.gwn = SUBBLDWORK::chunk<float>(S);
    if (!a.pavbin.empty()) a.names = SUBBLDWORK::chunk<int32_t>(1000);
    if (MEMNR(ARR::geogwl) != 0) a.gwl = SUBBLDWORK::chunk<int32_t>(S);
    a.cover = SUBBLDWORK::chunk<int32_t>(std::max<int64_t>(int64_t{MODEL_SPOOL.m} * MODEL_SPOOL.n * MODEL_SPOOL.l, 1));
    a.index = SUBBLDWORK::chunk<int32_t>(int64_t{mx + 1} * (my + 1) * mz);
    if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
    return true;
}

void OUTDBPN(int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("outdbpn"); };
    std::string folder;
    if (!PARTABLE::dataFolder(folder, status)) return fail();
    const std::string base = folder + INSTALL.pathSeparator + MODEL_SPOOL.tablePrefix;

    const int32_t lupes = SUBBLDWORK::magnifierCount();
    std::vector<float> leakage;
    const bool ok = SUBBLDWORK::inBlock("outparn", status, [&] {
        CellTableArrays a;
        if (!takeCellTableArrays(a, leakage, status)) return false;
        OUTPA00(base + "pa00.dbf", a, 0, MODEL_SPOOL.m, MODEL_SPOOL.n, MODEL_SPOOL.l, status);
        if (status != 0) return false;
        for (int32_t k = 1; k <= lupes; ++k) {
            const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
            if (r.lucode == 0) continue;
            OUTPA00(base + "pa" + PARTABLE::twoDigits(k) + ".dbf", a, k, r.nxlu, r.nylu, r.nzlu, status);
            if (status != 0) return false;
        }
        return true;
    });
    if (!ok) return fail();
    if (!OUTPUTWORK::deleteIfThere(ARR::parane, status) || !OUTPUTWORK::deleteIfThere(ARR::parans, status) ||
        !OUTPUTWORK::deleteIfThere("&lupe", status))
        return fail();

    // The time-dependent parameter table; its failure is the change's
    // failure, so that a table that was not written is never reported as
    // written.
    if (CHANGE_LIST.allocated) {
        const bool written = SUBBLDWORK::inBlock("outpa0z", status, [&] {
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            auto contim = bind.view<const float>(ARR::contim);
            auto divindst = bind.view<const int32_t>(ARR::divindst);
            auto pavsto = bind.view<const float>(ARR::pavsto);
            auto pavindst = bind.view<const int32_t>(ARR::pavindst);
            auto parzne = bind.view<const float>(ARR::parzne);
            auto parzns = bind.view<const float>(ARR::parzns);
            if (!SUBBLDWORK::holdsVolumeCounts(bind) ||
                !bind.eachHolds(DIVIERDATA.nvol, {ARR::pavindst}))
                return false;
            OUTPA0Z(base + "pa0z.dbf", divizu, contim, divindst, pavindst, pavsto, leakage, parzne, parzns, status);
            return status == 0;
        });
        if (!written) return fail();
    }
    if (!OUTPUTWORK::deleteIfThere(ARR::parzne, status) || !OUTPUTWORK::deleteIfThere(ARR::parzns, status)) return fail();
    status = 0;
}

