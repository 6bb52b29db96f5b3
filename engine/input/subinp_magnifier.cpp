// The magnifier table: the local grid refinements of the model with their
// codes, factors and blocks, and the check that the property tables a
// magnifier row asks for exist.
#include <algorithm>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr std::string_view kCodeCharacters = "123456789abcdefghijklmnopqrstuv";

// The fields of the magnifier table: its code ("kz", or "lupe" in a table
// without "kz"), name, refinement, box, the property codes, com.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"kz", kFieldInteger, true},
                                                                {"name", kFieldText, true},
                                                                {"iteil", kFieldInteger, true},
                                                                {"jteil", kFieldInteger, true},
                                                                {"kteil", kFieldInteger, false},
                                                                {"i1", kFieldInteger, true},
                                                                {"i2", kFieldInteger, true},
                                                                {"j1", kFieldInteger, true},
                                                                {"j2", kFieldInteger, true},
                                                                {"k1", kFieldInteger, false},
                                                                {"k2", kFieldInteger, false},
                                                                {"stx", kFieldText, false},
                                                                {"sty", kFieldText, false},
                                                                {"stz", kFieldText, false},
                                                                {"s0", kFieldText, false},
                                                                {"ne", kFieldText, false},
                                                                {"ns", kFieldText, false},
                                                                {"leak", kFieldText, false},
                                                                {"com", kFieldText, false}})};
constexpr int32_t kCode = kFields.slot("kz"), kName = kFields.slot("name"), kIteil = kFields.slot("iteil"),
                  kJteil = kFields.slot("jteil"), kKteil = kFields.slot("kteil"), kI1 = kFields.slot("i1"),
                  kI2 = kFields.slot("i2"), kJ1 = kFields.slot("j1"), kJ2 = kFields.slot("j2"),
                  kK1 = kFields.slot("k1"), kK2 = kFields.slot("k2"), kStx = kFields.slot("stx");
// The property codes follow stx in the order of kPropertyCodes.
static_assert(kFields.slot("sty") == kStx + 1 && kFields.slot("leak") == kStx + 6);

constexpr std::string_view kPropertyCodes[] = {"stx", "sty", "stz", "s0", "ne", "ns", "leak"};

// Whether a file exists: false with a positive status (traceback
// "checkfile") when the test itself failed.
bool fileExists(const std::string& path, int32_t& status) {
    const bool exists = TABLEEXISTS(path, status);
    if (status > 0) CATERR("checkfile");
    return exists;
}

// The names of step 2 or 3 of the search for one code.
std::vector<std::string> candidateNames(const std::string& prefix, const std::string& code, int32_t number,
                                        char letter) {
    std::vector<std::string> names;
    if (MODEL_SPOOL.codeForm == 1) {
        names.push_back(prefix + code + letter + ".dbf");
        if (letter == '0') names.push_back(prefix + code + ".dbf");
    } else {
        char digits[16];
        std::snprintf(digits, sizeof digits, ".D%02d", number % 100);
        names.push_back(prefix + code + digits);
        names.push_back(prefix + code + std::to_string(number) + ".dbf");
        if (number == 0) names.push_back(prefix + code + ".dbf");
    }
    return names;
}

// The name with the part up to and including its last "database" replaced
// by the shared database folder (or, for a path without "database", the
// file name in the shared database folder).
std::string inSharedFolder(const std::string& name) {
    const size_t at = name.rfind("database");
    if (at != std::string::npos) return MODEL_SPOOL.sharedFolder + name.substr(at + 8);
    const size_t cut = name.find_last_of(INSTALL.pathSeparator);
    return MODEL_SPOOL.sharedFolder + INSTALL.pathSeparator +
           (cut == std::string::npos ? name : name.substr(cut + 1));
}

}  // namespace

void CHECKFILE(std::string_view path, std::string_view code, int32_t number, char letter, int32_t& status) {
    status = 0;
    const std::string table = FIXEDTEXT::trimRight(path);
    const size_t lupe = table.find("lupe");
    const std::string prefix = table.substr(0, lupe == std::string::npos ? table.size() : lupe);
    const std::string trimmedCode = FIXEDTEXT::trimRight(code);
    std::vector<std::string> reported;
    for (const std::string& c : {trimmedCode, std::string("lea")}) {
        if (c == "lea" && trimmedCode != "leak") break;
        const std::vector<std::string> names = candidateNames(prefix, c, number, letter);
        if (reported.empty()) reported = names;
        for (const std::string& name : names) {
            if (fileExists(name, status)) return;
            if (status > 0) return;
        }
        if (MODEL_SPOOL.sharedGiven) {
            for (const std::string& name : names) {
                if (fileExists(inSharedFolder(name), status)) return;
                if (status > 0) return;
            }
        }
    }
    for (const std::string& name : reported) {
        const size_t cut = name.find_last_of(INSTALL.pathSeparator);
        CONSOLE::writeLine("");
        CatValues values;
        values.a(cut == std::string::npos ? name : name.substr(cut + 1), 13);
        CATMESS("INPUT", 9991, values, status);
    }
    if (status == 0) status = 4;
    CATERR("subinp");
}

void READLUPE(std::string_view path, std::string_view file, int32_t options, int32_t& status) {
    status = 0;
    const int32_t m = MODEL_SPOOL.m;
    const int32_t n = MODEL_SPOOL.n;
    const int32_t l = MODEL_SPOOL.l;
    const bool textForm = MODEL_SPOOL.codeForm == 1;
    InputTable t = tableAt("readlupe", path, file, (options & 1) != 0);
    INPUTFIELDS::request(t, kFields);
    TABLEOPEN(t, status);
    if (status > 0) return;
    // (A table with neither is refused by the name its page gives first.)
    const std::string_view codeField =
        DBASE::DBFIELDL("kz") == 0 && DBASE::DBFIELDL("lupe") > 0 ? "lupe" : "kz";
    REQUESTFIELD(t, kCode, {codeField, textForm ? kFieldText : kFieldInteger, true});
    for (auto& r : MAGNIFIERS.record) r.lucode = 0;
    MAGNIFIERS.table = t.name;

    const auto& q = DBASE::REQUEST;
    for (int32_t i = 1; i <= t.records; ++i) {
        if (TABLEROW(t, i, status) != RowKind::Use) {
            if (status > 0) return;
            continue;
        }
        // The row's magnifier: 0 the global grid (defines nothing), -1 a row
        // that must not be stored (it has had its warning).
        int32_t k = 0;
        char letter = '0';
        if (textForm) {
            // The one character, where the field holds it (a numeric field
            // right-aligns it); more than one is no code.
            const std::string code = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(q[kCode].textValue));
            letter = code.size() == 1 ? code[0] : ' ';
            if (letter != '0') {
                const size_t at = kCodeCharacters.find(letter);
                k = -1;
                if (at != std::string_view::npos) {
                    const int32_t number = static_cast<int32_t>(at) + 1;
                    MAGNIFIERS.count = std::max(MAGNIFIERS.count, number);
                    if (MAGNIFIERS.record[static_cast<size_t>(number)].lucode == 0) k = number;
                }
            }
        } else {
            k = q[kCode].intValue;
            if (k < 0 || k > kMagnifierRecords) {
                k = -1;
            } else if (k > 0) {
                MAGNIFIERS.count = std::max(MAGNIFIERS.count, k);
            }
        }
        if (k < 0 || (k > 0 && !textForm && MAGNIFIERS.record[static_cast<size_t>(k)].lucode != 0)) {
            // What the field takes: in a model of one-character codes a
            // text of one character (a number such as 12 is no code there),
            // else the magnifier's number; each once.
            const bool english = INSTALL.language == 1;
            const std::string allowed =
                textForm ? (english ? "one character, 1 to 9 or a to v, each once (the field is a text: the model's "
                                      "tables name their grids by one character; 0 is the global grid)"
                                    : "ein Zeichen, 1 bis 9 oder a bis v, jedes einmal (das Feld ist ein Text: die "
                                      "Tabellen des Modells nennen ihre Gitter mit einem Zeichen; 0 ist das globale "
                                      "Gitter)")
                         : allowedRange(1, kMagnifierRecords) + (english ? ", each once" : ", jede einmal");
            INPWAR(60, CatValues(), codeField, allowed, status);
            // A code outside the records, or a letter already used, stores
            // nothing; a number used twice is defined anew by this row.
            if (k < 0) continue;
        }
        if (k > 0) {
            MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
            r.lucode = magnifierCode(k);
            r.luname = FIXEDTEXT::fit(q[kName].textValue, 8);
            r.iteil = q[kIteil].intValue;
            r.jteil = q[kJteil].intValue;
            r.kteil = q[kKteil].intValue;
            // The first factor outside what it can be is named.
            if (r.kteil < 1) r.kteil = 1;
            const char* factor = r.iteil < 1 || r.iteil > 64   ? "iteil"
                                 : r.jteil < 1 || r.jteil > 64 ? "jteil"
                                 : r.kteil > 99                ? "kteil"
                                                               : nullptr;
            if (factor != nullptr)
                INPWAR(70, CatValues(), factor,
                       allowedRange(1, std::string_view(factor) == "kteil" ? 99 : 64), status);
            r.i1 = q[kI1].intValue;
            r.i2 = q[kI2].intValue;
            r.j1 = q[kJ1].intValue;
            r.j2 = q[kJ2].intValue;
            if (q[kK1].intValue < 1) {
                r.k1 = 1;
                r.k2 = l;
            } else {
                r.k1 = q[kK1].intValue;
                r.k2 = q[kK2].intValue;
            }
            // A block outside the global grid, or an empty one: the first
            // bound at fault is named with the range it can take.
            if (r.i1 < 1 || r.i2 > m || r.j1 < 1 || r.j2 > n || r.k1 < 1 || r.k2 > l || r.i2 < r.i1 ||
                r.j2 < r.j1 || r.k2 < r.k1) {
                struct Bounds {
                    const char *first, *last;
                    int32_t low, high, most;
                };
                const Bounds bounds[] = {
                    {"i1", "i2", r.i1, r.i2, m}, {"j1", "j2", r.j1, r.j2, n}, {"k1", "k2", r.k1, r.k2, l}};
                std::string field, allowed;
                for (const Bounds& b : bounds) {
                    if (b.low < 1 || b.low > b.most) {
                        field = b.first;
                        allowed = allowedRange(1, b.most);
                    } else if (b.high < b.low || b.high > b.most) {
                        field = b.last;
                        allowed = allowedRange(b.low, b.most);
                    } else {
                        continue;
                    }
                    break;
                }
                CatValues values;
                values.a(r.luname, 8);
                // Without the global parameter table (and without a
                // dimensions table) the grid has no dimensions at all: the
                // line says which tables are missing, not a range of 1 to 0.
                const bool noGrid = (m <= 0 || n <= 0 || l <= 0) && !MODEL_SPOOL.dimensionTable;
                INPWAR(80, values, field, noGrid ? std::string() : allowed, status);
                if (noGrid) {
                    const std::string& prefix = MODEL_SPOOL.tablePrefix;
                    const std::string tables = prefix + "par0.dbf",
                                      others = "(" + prefix + "para.dbf, " + prefix + "pa00.dbf)";
                    if (INSTALL.language == 1) {
                        INPWARLINE(" The grid has no dimensions: neither its global parameter table " + tables);
                        INPWARLINE(" " + others + " nor its dimensions table " + prefix + "dime.dbf exists.");
                    } else {
                        INPWARLINE(" Das Gitter hat keine Abmessungen: weder seine globale Parametertabelle");
                        INPWARLINE(" " + tables + " " + others + " noch seine Dimensionstabelle");
                        INPWARLINE(" " + prefix + "dime.dbf ist vorhanden.");
                    }
                }
            }
            r.nxlu = (r.i2 - r.i1 + 1) * r.iteil;
            r.nylu = (r.j2 - r.j1 + 1) * r.jteil;
            r.nzlu = (r.k2 - r.k1 + 1) * r.kteil;
        }
        // Property tables of their own: fields whose first character is "r".
        const int32_t number = k;
        const char code = textForm ? (k > 0 ? kCodeCharacters[static_cast<size_t>(k - 1)] : '0') : ' ';
        for (int32_t c = 0; c < 7; ++c) {
            const std::string& flag = q[static_cast<size_t>(kStx + c)].textValue;
            if (flag.empty() || flag[0] != 'r') continue;
            CHECKFILE(path, kPropertyCodes[c], number, code, status);
            if (status > 0) {
                TABLEABANDON();
                CATERR("readlupe");
                return;
            }
        }
        status = 0;
    }
    TABLECLOSE(t, status);
    if (status > 0) return;
    // Two magnifiers that refine the same global cell would give it two
    // sets of cells.
    const auto overlap = [](const MagnifierRecord& a, const MagnifierRecord& b) {
        return a.i1 <= b.i2 && b.i1 <= a.i2 && a.j1 <= b.j2 && b.j1 <= a.j2 && a.k1 <= b.k2 && b.k1 <= a.k2;
    };
    for (int32_t a = 1; a <= MAGNIFIERS.count && status <= 0; ++a) {
        const MagnifierRecord& ra = MAGNIFIERS.record[static_cast<size_t>(a)];
        if (ra.lucode == 0) continue;
        for (int32_t b = a + 1; b <= MAGNIFIERS.count; ++b) {
            const MagnifierRecord& rb = MAGNIFIERS.record[static_cast<size_t>(b)];
            if (rb.lucode == 0 || !overlap(ra, rb)) continue;
            CatValues values;
            values.a(ra.luname, 8).a(rb.luname, 8);
            INPWAR(3043, values, status);
            if (status > 0) return CATERR("readlupe");
        }
    }
    if (t.rejected > 0) {
        CATMESS("INPUT", 45, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        CATERR("readlupe");
    }
}
