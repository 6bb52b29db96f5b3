// The control data set and the spool table: reading the keyword rows,
// finding the tables of rows switched "r", sorting the entries into their
// processing order and listing them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <utility>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/project_fields.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/tablefolders.h"
#include "foundation/store/edit.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/state_text.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "field_ranges.h"
#include "keyword_ranges.h"
#include "foundation/base/messagepath.h"

std::array<SpoolEntry, kSpoolSlots + 1> SPOOL_TABLE;
int32_t SPOOL_COUNT = 0;
int32_t SPOOL_DENSITY_UNIT = 1;

void resetSpool() {
    SPOOL_TABLE.fill(SpoolEntry{});
    SPOOL_COUNT = 0;
    SPOOL_DENSITY_UNIT = 1;
}

std::string keyword7(std::string_view keyword) {
    std::string k = FIXEDTEXT::fit(keyword, 7);
    UNCAPSLK(k);
    return k;
}

namespace {

using TABLEFIELDS::kControlFields;
using namespace TABLEFIELDS::CONTROLFIELD;
using INPUTFIELDS::field;

// Standard tables: a row "#" + code switched "r" names the table
// prefix + code part + ".dbf". The time and value lists of "#print",
// "#retten" and "#period" are tables of their own too.
constexpr std::string_view kSpoolCodes[] = {
    "lupe",   "aussch", "isothe", "diffus", "disper", "lambda", "zeit",   "amaske", "gmaske",
    "imaske", "mmaske", "pmaske", "rmaske", "smaske", "isochr", "bilanz", "terrai", "gwfunc",
    "klima",  "evapor", "lysime", "gwf",    "gwfi",   "gwfzei", "rast-d", "rabe-d", "infilt",
    "gruppe", "schlue", "brunne", "restlo", "gewaes", "pest-d", "pebe-d", "schutz", "stroml",
    "zone",   "kf-ide", "lk-ide", "gw-ide", "ne-ide", "s0-ide", "ra-ide", "di-ide", "re-ide",
    "rm-ide", "optimi", "stoeru", "teilmo", "monodk", "migrat", "phreeq", "vermo",  "gwfeig",
    "dimens", "urspru", "gradie", "tsta",   "hextr",  "efl",    "lamc",   "gruflu", "print",
    "retten", "period",
};
static_assert(std::size(kSpoolCodes) == 65);

// Parameter tables: a global table and one per magnifier. The longitudinal
// dispersivity is listed under the keyword that the class table and the
// input walk know ("#ldisp"), so that its table can be given at all.
constexpr std::string_view kParameterCodes[] = {
    "parame", "anfang", "z",   "zu",  "zo",     "gwn",   "m",      "m1",     "m2",  "m3",
    "kf",     "kf1",    "kf2", "kf3", "ne",     "ns",    "s0",     "h",      "p",   "rh1",
    "rh2",    "rh3",    "rh4", "rh5", "rh6",    "rh7",   "rh8",    "rh9",    "rha", "rhb",
    "rhc",    "rhd",    "rhe", "rhf", "leakag", "ldisp", "retard", "stoeru", "dx",  "dy",
};
static_assert(std::size(kParameterCodes) == 40);

// The keywords whose readers always read their table: a switch blank, j or
// y names none and is refused as the table's missing switch (TABLEOPEN),
// so their switch takes only n and r.
constexpr std::string_view kTableOnlyCodes[] = {
    "amaske", "aussch", "bilanz", "brunne", "evapor", "gewaes", "gmaske", "gruppe", "gwfi",   "gwf",
    "imaske", "infilt", "klima",  "mmaske", "optimi", "pebe-d", "pest-d", "pmaske", "rabe-d", "rast-d",
    "restlo", "rmaske", "schlue", "smaske", "stoeru", "stroml", "teilmo", "zone",
};

struct ClassGroup {
    int32_t orderClass;
    std::initializer_list<std::string_view> keywords;
};

// Processing order of the keywords (SPLPROOF); German and English side by side.
const ClassGroup kClassTable[] = {
    {0, {"#disper", "#dhmax",  "#epsm",   "#epsst",  "#epsv",   "#iterat", "#ldlt-f", "#statio", "#tracer",
         "#upwind", "#urspru", "#eof",    "#zero",   "#run",    "#couran", "#pbcg",   "#nemin",  "#epsg",
         "#epsp",   "#kurzze", "#shortt", "#phreeq", "#anisot", "#advanc", "#kfmin",  "#dhopt",  "#grimex",
         "#kfmax",  "#nsmax",  "#mig-bo", "#mig-ar", "#darcy-", "#p-samg", "#lakcpn", "#alt-ha", "#colout",
         "#epsgis", "#alt_tb", "#alt_op", "#amgcl",  "#oldsta", "#nopchk"}},
    {10,
     {"#dimens", "#lupe", "#migrat", "#q-mass", "#zeitei", "#magnif", "#q-unit", "#time-u", "#aussch",
      "#sector", "#dreiec", "#triang", "#contou", "#random", "#teilmo", "#lokale"}},
    {20, {"#beginn", "#diffus", "#dtimax", "#dtmax", "#ende",   "#lambda", "#retard", "#retten",
          "#begin",  "#end",    "#save",   "#dtpath", "#isothe", "#ldisp", "#rho-ma", "#epsc",
          "#dtimig", "#monodk", "#gangli", "#ntrans", "#tstopp"}},
    // The restart after the start, the end and the times of the class
    // before it, wherever its row stands: it moves them to the restart.
    {21, {"#restar"}},
    {22, {"#isochr", "#print", "#tsta", "#hextr", "#lamc"}},
    {25,
     {"#zeit", "#time", "#pmask", "#pmaske", "#smask", "#smaske", "#rmask", "#rmaske", "#imask", "#imaske",
      "#gmask", "#gmaske", "#amask", "#amaske"}},
    // The parameter tables before the single quantities, wherever their
    // row stands: the tables define the cells' arrays anew, and a
    // quantity's row or table read before them would be lost.
    {29, {"#parame"}},
    {30,
     {"#dx",  "#dy",  "#dummy", "#stoeru", "#pertur", "#z",      "#zu",  "#zo",  "#gwn", "#m",
      "#m1",  "#m2",  "#m3",    "#kf",     "#kf1",    "#kf2",    "#kf3",    "#ne",  "#s0",  "#h",   "#p",
      "#rh1", "#rh2", "#rh3",   "#rh4",    "#rh5",    "#rh6",    "#rh7",    "#rh8", "#rh9", "#rha", "#rhb",
      "#rhc", "#rhd", "#rhe",   "#rhf",    "#rho",    "#ns",     "#leakag", "#stx", "#sty", "#stz"}},
    {39, {"#terrai"}},
    {40, {"#anfang", "#rast-d", "#initia", "#boundm", "#gwf",    "#gwfunc", "#gwfunk",
          "#bilanz", "#period", "#klima",  "#climat", "#evapor", "#lysime", "#vermo",
          "#gwfzei", "#wasim",  "#arcegm", "#gwfi",   "#rl_lan", "#gwfeig", "#efl"}},
    {50, {"#rabe-d", "#bounds", "#schlue", "#key-cu", "#infilt", "#gruppe", "#group", "#siwapr"}},
    {60,
     {"#restlo", "#open-c", "#brunne", "#well", "#schutz", "#protec", "#stroml", "#pathli", "#gewaes",
      "#waters", "#pest-d", "#gauges"}},
    {61, {"#gruflu"}},
    {65, {"#mmask", "#mmaske"}},
    {70, {"#pebe-d", "#gaugem", "#zone", "#sensit", "#swxmin", "#swxmax"}},
    {80,
     {"#kf-ide", "#lk-ide", "#gw-ide", "#ne-ide", "#s0-ide", "#ra-ide", "#bo-ide", "#di-ide", "#re-ide",
      "#rm-ide", "#optimi", "#gradie"}},
};

// Keywords that stand for another one: the English twins of German
// keywords and the short forms of the mask keywords, each with the keyword
// whose order class, tables and handler it shares. The only list of twins:
// the spool, the class lookup and the walk all go through it.
constexpr std::pair<std::string_view, std::string_view> kTwins[] = {
    {"#initia", "#anfang"}, {"#sector", "#aussch"}, {"#begin", "#beginn"},  {"#well", "#brunne"},
    {"#ld-ide", "#di-ide"}, {"#end", "#ende"},      {"#waters", "#gewaes"}, {"#group", "#gruppe"},
    {"#gwfunk", "#gwfunc"}, {"#climat", "#klima"},  {"#shortt", "#kurzze"}, {"#q-unit", "#q-mass"},
    {"#bo-ide", "#ra-ide"}, {"#open-c", "#restlo"}, {"#save", "#retten"},   {"#key-cu", "#schlue"},
    {"#protec", "#schutz"}, {"#pertur", "#stoeru"}, {"#pathli", "#stroml"}, {"#time", "#zeit"},
    {"#time-u", "#zeitei"}, {"#magnif", "#lupe"},   {"#triang", "#dreiec"}, {"#boundm", "#rast-d"},
    {"#bounds", "#rabe-d"}, {"#gauges", "#pest-d"}, {"#gaugem", "#pebe-d"}, {"#amask", "#amaske"},
    {"#gmask", "#gmaske"},  {"#imask", "#imaske"},  {"#mmask", "#mmaske"},  {"#pmask", "#pmaske"},
    {"#rmask", "#rmaske"},  {"#smask", "#smaske"},
};

// The keywords of the class table, blank-padded to seven characters.
const std::vector<std::string>& classKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const ClassGroup& g : kClassTable) {
            for (std::string_view keyword : g.keywords) k.push_back(FIXEDTEXT::fit(keyword, 7));
        }
        return k;
    }();
    return keys;
}

// The class table keyed by the blank-padded 7-character keywords.
const std::unordered_map<std::string_view, int32_t>& classMap() {
    static const std::unordered_map<std::string_view, int32_t> map = [] {
        std::unordered_map<std::string_view, int32_t> m;
        size_t next = 0;
        for (const ClassGroup& g : kClassTable) {
            for (size_t k = 0; k < g.keywords.size(); ++k) m.emplace(classKeys()[next++], g.orderClass);
        }
        return m;
    }();
    return map;
}

bool inList(std::string_view key7, std::span<const std::string_view> codes) {
    if (key7.empty() || key7[0] != '#') return false;
    for (std::string_view c : codes) {
        if (FIXEDTEXT::fit(c, 6) == key7.substr(1, 6)) return true;
    }
    return false;
}

// The value of a row: real x 10 ** exp when exp is not 0.
double rowValue(double real, double exponent) {
    if (exponent == 0.0) return real;
    // A whole power as the decimal number the fields give (1.2 and -38:
    // 1.2e-38 itself).
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 400.0)
        return decimalValue(real, static_cast<int32_t>(exponent));
    return real * std::pow(10.0, exponent);
}

// Density unit code of a unit text ("#rho-mass"); later equal texts win,
// none gives 1. The micro sign may be that of any code page a table holds
// (CODEPAGE::windowsMicro).
int32_t densityCode(std::string_view unit) {
    static constexpr std::string_view kUnits[] = {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"};
    const std::string micro = CODEPAGE::windowsMicro(FIXEDTEXT::trimmedView(unit));
    const std::string_view text = micro;
    int32_t code = 1;
    for (int32_t c = 1; c <= 6; ++c) {
        if (text == kUnits[c - 1]) code = c;
    }
    return code;
}

// The folders of the reading in progress.
std::string g_dataFolder;
std::string g_sharedFolder;

// Where a table of the given file name lies: 'r' data folder, 'p' shared
// database folder, ' ' neither. A failing test leaves a positive status.
char findTable(const std::string& name, int32_t& status) {
    std::string path;
    int error = 0;
    const char where = DBASE::FINDTABLE(g_dataFolder, g_sharedFolder, name, path, error);
    if (error == 0) return where;
    SPOOLPATHERROR(20, path, status);
    return ' ';
}

// The code part of a keyword: its characters 2 to 5 up to the first blank.
std::string codePart(const std::string& key7) {
    std::string code = key7.substr(1, 4);
    const size_t blank = code.find(' ');
    if (blank != std::string::npos) code.resize(blank);
    return code;
}

// Adds an entry; false with a positive status when the table is full (the
// closing entry needs the last slot).
bool addEntry(const SpoolEntry& e, int32_t& status) {
    if (SPOOL_COUNT >= kSpoolSlots - 1) {
        CATMESS("SPOOL", 80, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        return false;
    }
    SPOOL_TABLE[static_cast<size_t>(++SPOOL_COUNT)] = e;
    return true;
}

// A table that a keyword needs lies in neither folder: SPOOL 3180 names the
// keyword and the table it asks for first in both places it was looked for
// (a project whose catalogue gives no shared folder, path(, has it looked
// for in its data folder only: the second line says so); a line after it
// names the other names looked for (a global parameter table's name
// without the "0"), and the place line the row of the control data set
// that asks for it.
void missingTable(const SpoolEntry& row, std::string_view key7, const std::vector<std::string>& names,
                  int32_t& status) {
    CatValues values;
    values.a(FIXEDTEXT::trimRight(key7), 8);
    values.a(shortenedPath(g_dataFolder + INSTALL.pathSeparator + names.front()), 64);
    values.a(MODEL_SPOOL.sharedGiven ? shortenedPath(g_sharedFolder + INSTALL.pathSeparator + names.front())
                                     : std::string(INSTALL.language == 1 ? "no shared folder given"
                                                                         : "kein gemeinsamer Ordner angegeben"),
             64);
    CATMESS("SPOOL", 3180, values, status);
    if (status == 0) status = 4;
    std::string others;
    for (size_t k = 1; k < names.size(); ++k) others += (others.empty() ? "" : ", ") + names[k];
    if (!others.empty())
        INPWARLINE((INSTALL.language == 1 ? " Nor does either folder hold it by its other name "
                                          : " Auch unter ihrem anderen Namen liegt sie in keinem der Ordner: ") +
                   others + ".");
    // The row of the control data set that asks for the table.
    PLACEKEYWORD(row.keyword, row.row);
    ERRORLOGMOD::OUTMESS(placeLine("jnr", "."));
    // A model name of fewer than four letters names its parameter tables by
    // all of it and "para" (hrspara0.dbf), while the grid's size may have
    // come from the table prefix and "par0" (hrspar0.dbf): that table is
    // named, and the one name that both take.
    const std::string& prefix = MODEL_SPOOL.tablePrefix;
    if (key7 == "#parame" && prefix.size() < 4 && MODEL_SPOOL.codeForm == 1) {
        int32_t found = 0;
        const std::string sizeTable = prefix + "par0.dbf";
        if (findTable(sizeTable, found) != ' ' && found == 0) {
            CatValues note;
            note.a(MODEL_SPOOL.modelName, 8).a(names.front(), 12).a(names.back(), 12).a(sizeTable, 12);
            int32_t shown = 0;
            CATMESS("SPOOL", 3181, note, shown);
        }
    }
}

// A table entry of a row switched "r".
SpoolEntry tableEntry(const SpoolEntry& row, char folder, char kind, const std::string& name) {
    SpoolEntry e = row;
    e.sw = std::string{folder, kind};
    e.date = std::string(10, ' ');
    e.intValue = 0;
    e.table = FIXEDTEXT::fit(name, 12);
    return e;
}

// The tables of a parameter keyword: the global one, one per magnifier and,
// for "#parame", the time-dependent one.
void parameterTables(const SpoolEntry& row, const std::string& key7, int32_t& status) {
    if (MODEL_SPOOL.pa00) {
        for (std::string_view refused : {"#stoeru", "#leakag", "#kf", "#ne", "#ns", "#s0"}) {
            if (key7 == FIXEDTEXT::fit(refused, 7)) {
                CatValues values;
                values.a(row.key7(), 7);
                CATMESS("INPUT", 2290, values, status);
                if (status == 0) status = 4;
                return;
            }
        }
    }
    SpoolEntry base = row;
    base.unit = std::string(10, ' ');
    if (key7.compare(0, 3, "#rh") == 0) base.value = densityFactor(SPOOL_DENSITY_UNIT);
    const bool parame = key7 == "#parame";
    const std::string stem = MODEL_SPOOL.tablePrefix + codePart(key7);
    const std::string shortStem = stem.size() == 8 ? stem.substr(0, 7) : stem;

    // Global table.
    std::vector<std::string> names;
    if (MODEL_SPOOL.codeForm == 1) {
        names = {shortStem + "0.dbf", stem + ".dbf"};
    } else if (parame && MODEL_SPOOL.pa00) {
        names = {MODEL_SPOOL.tablePrefix + "pa00.dbf"};
    } else {
        names = {stem + ".dbf"};
    }
    std::string global;
    char where = ' ';
    for (const std::string& name : names) {
        where = findTable(name, status);
        if (status > 0) return;
        if (where != ' ') {
            global = name;
            break;
        }
    }
    if (where == ' ') {
        missingTable(row, key7, names, status);
        return;
    }
    // The grid's size comes from the table prefix and "par0" or "para"; a
    // model name of fewer than four letters whose parameter table has the
    // name only #parame takes (hrspara0.dbf) has a grid of no size.
    const std::string& prefix = MODEL_SPOOL.tablePrefix;
    if (parame && prefix.size() < 4 && !MODEL_SPOOL.dimensionTable &&
        (MODEL_SPOOL.m <= 0 || MODEL_SPOOL.n <= 0 || MODEL_SPOOL.l <= 0)) {
        CatValues values;
        values.a(MODEL_SPOOL.modelName, 8)
            .a(prefix + "par0.dbf", 12)
            .a(prefix + "para.dbf", 12)
            .a(prefix + "dime.dbf", 12)
            .a(global, 12);
        CATMESS("SPOOL", 3182, values, status);
        if (status == 0) status = 4;
        PLACEKEYWORD(row.keyword, row.row);
        ERRORLOGMOD::OUTMESS(placeLine("jnr", "."));
        return;
    }
    if (!addEntry(tableEntry(base, where, 'g', global), status)) return;

    // Magnifier tables.
    for (int32_t k = 1; k <= MAGNIFIERS.count; ++k) {
        if (MAGNIFIERS.record[static_cast<size_t>(k)].lucode == 0) continue;
        std::string name;
        const std::string twoDigits = std::string(k < 10 ? "0" : "") + std::to_string(k);
        if (MODEL_SPOOL.codeForm == 1) {
            name = shortStem + "0123456789abcdefghijklmnopqrstuv"[std::min(k, 31)] + ".dbf";
        } else if (parame && MODEL_SPOOL.pa00) {
            name = MODEL_SPOOL.tablePrefix + "pa" + twoDigits + ".dbf";
        } else {
            name = global.substr(0, global.size() - 2) + twoDigits;
        }
        where = findTable(name, status);
        if (status > 0) return;
        // A magnifier without a table of its own takes the values of its
        // parent cells: said, with the table looked for (in the shared
        // folder when the project names one), so that a table lost is seen.
        if (where == ' ' && parame) {
            CatValues values;
            values.a(shortenedPath((MODEL_SPOOL.sharedGiven ? g_sharedFolder : g_dataFolder) + INSTALL.pathSeparator + name),
                     64);
            CATMESS("SPOOL", 16, values, status);
            if (status > 0) return;
        }
        if (where == ' ') continue;
        SpoolEntry& last = SPOOL_TABLE[static_cast<size_t>(SPOOL_COUNT)];
        if (FIXEDTEXT::trimRight(last.table) == name) {
            last.sw = std::string{where, ' '};
            continue;
        }
        if (!addEntry(tableEntry(base, where, 'l', name), status)) return;
    }

    // Time-dependent parameter table.
    if (parame) {
        std::string name = shortStem + "#";
        name.replace(name.size() - 2, 2, MODEL_SPOOL.pa00 ? "0z" : "rz");
        name += ".dbf";
        where = findTable(name, status);
        if (status > 0) return;
        if (where != ' ') addEntry(tableEntry(base, where, ' ', name), status);
    }
}

// Resolves a row switched "r"; a twin names the tables of the keyword it
// stands for.
void resolveTables(const SpoolEntry& row, int32_t& status) {
    const std::string key7 = primaryKeyword(row.key7());
    const bool standard = inList(key7, kSpoolCodes) && !(MODEL_SPOOL.pa00 && key7 == "#stoeru");
    if (standard) {
        const std::string name = MODEL_SPOOL.tablePrefix + codePart(key7) + ".dbf";
        const char where = findTable(name, status);
        if (status > 0) return;
        if (where == ' ') {
            if (key7 != "#stoeru") missingTable(row, key7, {name}, status);
            return;
        }
        SpoolEntry e = tableEntry(row, where, ' ', name);
        addEntry(e, status);
        return;
    }
    if (inList(key7, kParameterCodes)) {
        parameterTables(row, key7, status);
        return;
    }
    CatValues values;
    values.a(row.keyword, 15);
    CATMESS("SPOOL", 70, values, status);
    if (status == 0) status = 4;
    ERRORLOGMOD::OUTMESS(placeLine({}, "."));
}

// The listing line of an entry: keyword, switch, date, unit, integer value,
// value and table name.
std::string listingLine(const SpoolEntry& e) {
    std::string line;
    line.reserve(80);
    auto field = [&line](std::string_view text, size_t width) {
        const size_t n = std::min(text.size(), width);
        line.append(text.data(), n);
        line.append(width - n, ' ');
    };
    field(e.keyword, 15);
    line += ' ';
    field(e.sw, 2);
    line += ' ';
    field(e.date, 10);
    line += ' ';
    field(e.unit, 10);
    // The integer value as an eight-character field (an integer of more
    // digits whole: the line grows), the value in scientific notation.
    line += NUMBERFIT::integer(e.intValue, 8).text;
    line += encodedField(ENCODE(realWord(static_cast<float>(e.value)), 2, 13, 5), 13);
    line += ' ';
    field(e.table, 12);
    if (line.size() < 80) line.resize(80, ' ');
    return line;
}

// Lists the entries into the protocol and the text array "veldra" and
// offers the listing in the line editor.
// What a later row of a keyword given twice is told it may hold: the value
// of the first row, which stays in force, in the first field (datum, unit,
// real, exp, integer) where the two differ: the field's name and the text
// "value as in the first row of keyword (record n)".
std::pair<std::string_view, std::string> keptValue(const SpoolEntry& first, const SpoolEntry& later) {
    std::string_view field = "real";
    std::string value;
    if (first.date != later.date) {
        field = "datum";
        value = std::string(FIXEDTEXT::trimmedBothView(first.date));
    } else if (first.unit != later.unit) {
        field = "unit";
        value = std::string(FIXEDTEXT::trimmedBothView(first.unit));
    } else if (first.value != later.value) {
        // Rows of the same real that differ in their power of ten differ in
        // exp, which the first row's power holds; rows of the same power
        // differ in the real, which the first row's real holds as written;
        // rows differing in both are told the first row's whole value.
        char text[32];
        if (first.real == later.real && first.exponent != later.exponent) {
            field = "exp";
            std::snprintf(text, sizeof text, "%.7g", first.exponent);
        } else if (first.exponent == later.exponent) {
            std::snprintf(text, sizeof text, "%.7g", first.real);
        } else {
            std::snprintf(text, sizeof text, "%.7g", first.value);
        }
        value = text;
    } else {
        field = "integer";
        value = std::to_string(first.intValue);
    }
    if (value.empty()) value = INSTALL.language == 1 ? "blank" : "leer";
    const std::string keyword(FIXEDTEXT::trimmedBothView(std::string_view(first.keyword).substr(0, 7)));
    const std::string record = std::to_string(first.row);
    return {field, INSTALL.language == 1
                       ? value + " as in the first row of " + keyword + " (record " + record + ")"
                       : value + " wie in der ersten Zeile von " + keyword + " (Satz " + record + ")"};
}

void listSpool(int32_t& status) {
    int32_t index = 0;
    MEMDEF(ARR::veldra, 1, 80, SPOOL_COUNT, 0, 0, 0, index, status);
    if (status > 0) return;
    CATLIN(INSTALL.language == 1 ? "Veldra control dataset:" : "Veldra-Steuer-Datei:");
    CATLIN("");
    std::string lines;
    lines.reserve(static_cast<size_t>(SPOOL_COUNT) * 80);
    for (int32_t k = 1; k <= SPOOL_COUNT; ++k) {
        lines += listingLine(SPOOL_TABLE[static_cast<size_t>(k)]);
        CATLIN(std::string_view(lines).substr(lines.size() - 80));
    }
    MEMWC1(index, lines, 1, SPOOL_COUNT, status);
    if (status > 0) return;
    if (RUN.unattended) return;
    if (!AFFIRM(INSTALL.language == 1 ? "Internal veldra-text complete, show it"
                                      : "Wollen Sie die Veldra-Steuer-Datei sehen",
                false))
        return;
    int32_t dummy = 0;
    MEMDEF("*dummy*", 1, 80, 1, 0, 0, 0, dummy, status);
    if (status > 0) return;
    EDIT(ARR::veldra, 1, status);
}

}  // namespace

double densityFactor(int32_t code) {
    switch (code) {
        case 3:
            return 0.001;
        case 4:
            return 0.000001;
        default:
            return 1.0;
    }
}

std::string primaryKeyword(std::string_view keyword7) {
    static const std::unordered_map<std::string, std::string> twins = [] {
        std::unordered_map<std::string, std::string> m;
        for (const auto& [twin, primary] : kTwins)
            m.emplace(FIXEDTEXT::fit(twin, 7), FIXEDTEXT::fit(primary, 7));
        return m;
    }();
    std::string key = FIXEDTEXT::fit(keyword7, 7);
    const auto it = twins.find(key);
    return it == twins.end() ? key : it->second;
}

int32_t keywordClass(std::string_view keyword7) {
    const auto& map = classMap();
    const std::string key = FIXEDTEXT::fit(keyword7, 7);
    auto it = map.find(key);
    if (it == map.end()) it = map.find(primaryKeyword(key));
    return it == map.end() ? -1 : it->second;
}

int32_t SPOOLENTRY(std::string_view keyword) {
    const std::string key =
        primaryKeyword(std::string_view(keyword).substr(0, std::min<size_t>(keyword.size(), 7)));
    for (int32_t k = 1; k <= std::min(SPOOL_COUNT, kSpoolSlots); ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        if (e.key7() == "#eof   ") break;
        if (primaryKeyword(e.key7()) == key) return k;
    }
    return 0;
}

RangeContext spoolRangeContext(std::string_view rowUnit) {
    RangeContext c = runRangeContext(rowUnit);
    c.timeUnit = 1;
    c.tolerance = ModelTime{}.tolerance;
    if (const int32_t k = SPOOLENTRY("#zeitei"); k != 0) {
        // A unit of no time is refused by its own row; the ranges are then
        // those of seconds.
        const int32_t code = timeUnitOfText(SPOOL_TABLE[static_cast<size_t>(k)].unit, 6);
        if (code != 0) {
            c.timeUnit = code;
            c.tolerance = timeTolerance(code);
        }
    }
    return c;
}

std::span<const std::string> classKeywords() {
    return classKeys();
}

std::span<const std::pair<std::string_view, std::string_view>> keywordTwins() {
    return kTwins;
}

void SPLRD(std::string_view dataFolder, std::string_view sharedFolder, std::string_view modelName,
           int32_t& status) {
    status = 0;
    resetSpool();
    g_dataFolder = FIXEDTEXT::trimRight(dataFolder);
    g_sharedFolder = FIXEDTEXT::trimRight(sharedFolder);
    const std::string name = FIXEDTEXT::trimRight(modelName) + ".dbf";
    InputTable t =
        tableAt("splrd", g_dataFolder + INSTALL.pathSeparator + name, FIXEDTEXT::fit(name, 12), false);
    INPUTFIELDS::request(t, kControlFields);
    TABLEOPEN(t, status);
    if (status > 0) return;
    auto fail = [&]() {
        TABLEABANDON();
        CATERR("splrd");
    };
    SpoolEntry row;  // the current row, kept across the rows to spare its storage
    const size_t jnrWidth = static_cast<size_t>(std::clamp(DBASE::DBFIELDL("jnr"), 1, 100));
    // Rows refused for their contents (each with its input warning), like
    // rows the table layer rejected: the input goes on without them.
    int32_t refused = 0;
    auto refuse = [&](int32_t number, const CatValues& values, std::string_view field = {},
                      std::string_view allowed = {}) {
        INPWAR(number, values, field, allowed, status);
        ++refused;
    };
    // The rows of a value that no single holds whose keyword's range lies
    // in the time unit: their row, keyword, unit and record as read.
    struct Refused {
        int32_t row;
        std::string keyword, unit, record;
    };
    std::vector<Refused> inTimeUnit;
    // The first active row of each keyword: a later row of the same keyword
    // (or of its twin) with other values would silently replace its setting.
    std::unordered_map<std::string, SpoolEntry> firstActive;
    // The keywords whose rows "r" were taken.
    std::unordered_set<std::string> tableRows;
    auto sameValues = [](const SpoolEntry& a, const SpoolEntry& b) {
        return a.date == b.date && a.unit == b.unit && a.intValue == b.intValue && a.value == b.value;
    };
    for (int32_t i = 1; i <= t.records; ++i) {
        if (SPOOL_COUNT >= kSpoolRowLimit) {
            CATMESS("SPOOL", 80, std::span<const int32_t>(), 0, status);
            if (status == 0) status = 4;
            return fail();
        }
        if (TABLEROW(t, i, status) != RowKind::Use) {
            if (status > 0) return;
            continue;
        }
        // The switch as written within its field, lower case; the keyword's
        // first 15 characters.
        std::string jnr =
            std::string(FIXEDTEXT::trimmedBothView(std::string_view(field(kSwitch).textValue).substr(0, jnrWidth)));
        UNCAPSLK(jnr);
        std::string keyword = field(kKeyword).textValue.substr(0, 15);
        UNCAPSLK(keyword);
        const std::string_view key7 = std::string_view(keyword).substr(0, 7);
        const bool active = jnr.empty() || jnr == "j" || jnr == "y";

        if (primaryKeyword(key7) == "#lupe  " && jnr == "n") {
            for (auto& m : MAGNIFIERS.record) m.lucode = 0;
            MAGNIFIERS.count = 0;
        }
        // A switch that is none of blank, j, y, n and r means nothing the
        // user can rely on; the refusal lists what the keyword's switch
        // takes.
        if (!active && jnr != "r" && jnr != "n") {
            // r only where the keyword reads a table.
            const std::string primary = primaryKeyword(key7);
            const bool tables =
                keywordClass(key7) < 0 || inList(primary, kSpoolCodes) || inList(primary, kParameterCodes);
            const bool tableOnly = inList(primary, kTableOnlyCodes);
            PLACEKEYWORD(keyword, i);
            refuse(525, CatValues(), "jnr",
                   INSTALL.language == 1
                       ? (tableOnly ? "n, r; the keyword reads a table" : tables ? "blank, j, y, n, r" : "blank, j, y, n")
                       : (tableOnly ? "n, r; das Schl\xFCsselwort liest eine Tabelle"
                                    : tables ? "leer, j, y, n, r" : "leer, j, y, n"));
            if (status > 0) return fail();
            continue;
        }
        if (!active && jnr != "r") continue;  // switched off

        row.row = i;
        row.keyword = keyword;
        row.unit.assign(field(kUnit).textValue, 0, 10);
        const double exponent = field(kExponent).realValue;
        row.real = field(kRealField).realValue;
        row.exponent = exponent;
        row.value = rowValue(row.real, exponent);
        row.shown = FIXEDTEXT::trimRight(SHOWNRECORD(DBASE::CURRENT_RECORD));
        row.record.assign(row.shown, 0, 64);
        row.record.resize(64, ' ');
        row.date.assign(10, ' ');
        row.intValue = 0;
        // A power of ten beyond those of single precision (an exponent of
        // 999) is refused in its own field; a value that no single holds
        // (beyond 3.4e38, or below the smallest normal single but 0) in the
        // field of the value.
        if (!INRANGE(exponent, FIELDRANGES::kPowerRange)) {
            PLACEKEYWORD(keyword, i);
            REFUSEVALUE("exp", "exp", exponent, FIELDRANGES::kPowerRange, status);
            ++refused;
            if (status > 0) return fail();
            continue;
        }
        if (!singleHolds(row.value)) {
            // A range in the time unit is named once the unit is known,
            // after the last row (#zeitei may follow the row).
            const KeywordRange* range = KEYWORDRANGE(primaryKeyword(key7), "real");
            if (range != nullptr && range->timeDependent) {
                inTimeUnit.push_back({i, keyword, row.unit, DBASE::CURRENT_RECORD});
                ++refused;
                continue;
            }
            PLACEKEYWORD(keyword, i);
            refuse(510, CatValues(), "real", settingAllowed(key7, spoolRangeContext(row.unit)));
            if (status > 0) return fail();
            continue;
        }
        if (active) {
            row.date.assign(field(kDateField).textValue, 0, 10);
            row.intValue = field(kIntegerField).intValue;
            const std::string primary = primaryKeyword(key7);
            const auto [first, added] = firstActive.try_emplace(primary, row);
            if (!added && !sameValues(first->second, row)) {
                const auto [differing, kept] = keptValue(first->second, row);
                PLACEKEYWORD(keyword, i);
                refuse(3041, CatValues().a(key7, 7), differing, kept);
                if (status > 0) return fail();
                continue;
            }
            if (key7 == "#run   ") RUN.unattended = true;
            if (key7 == "#rho-ma") SPOOL_DENSITY_UNIT = densityCode(field(kUnit).textValue);
            if (!addEntry(row, status)) return fail();
        } else if (tableRows.insert(primaryKeyword(key7)).second) {
            resolveTables(row, status);
            if (status > 0) return fail();
        }
        // (A second row "r" of a keyword would read its table a second
        // time, which gives every value of it twice: the table is read
        // once, as a row of values given twice with the same values counts
        // once.)
    }
    for (const Refused& r : inTimeUnit) {
        DBASE::CURRENT_RECORD = r.record;
        PLACEKEYWORD(r.keyword, r.row);
        INPWAR(510, CatValues(), "real", settingAllowed(keyword7(r.keyword), spoolRangeContext(r.unit)), status);
        if (status > 0) return fail();
    }
    TABLECLOSE(t, status);
    if (status > 0) return;

    SpoolEntry eof;
    eof.row = t.records;
    eof.keyword = FIXEDTEXT::fit("#eof", 15);
    eof.record = FIXEDTEXT::fit("#eof", 64);
    SPOOL_TABLE[static_cast<size_t>(++SPOOL_COUNT)] = eof;

    SPLPROOF(status);
    if (status > 0) {
        CATERR("splrd");
        return;
    }
    listSpool(status);
    if (status > 0) {
        CATERR("splrd");
        return;
    }
    // The rows refused (each told) are left out; the input goes on without
    // them, so that every other row and table is checked as well, and ends
    // after its checks.
    status = t.rejected > 0 || refused > 0 ? -1 : 0;
}

void SPLPROOF(int32_t& status) {
    status = 0;
    int32_t last = 0;
    for (int32_t k = 1; k <= kSpoolSlots; ++k) {
        if (SPOOL_TABLE[static_cast<size_t>(k)].key7() == "#eof   ") {
            last = k;
            break;
        }
    }
    if (last == 0) last = SPOOL_COUNT;
    int32_t unknown = 0;  // the first entry of an unknown keyword
    for (int32_t k = 1; k <= last; ++k) {
        SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        const int32_t c = keywordClass(std::string_view(e.keyword).substr(0, 7));
        if (c >= 0) {
            e.orderClass = c;
        } else if (unknown == 0) {
            unknown = k;
        }
    }
    // Equal classes keep their order, as the passes of exchanges of
    // neighbours do. The order is found on the classes alone and the
    // entries are then moved once.
    std::vector<int32_t> order(static_cast<size_t>(std::max(last - 1, 0)));
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k) + 1;
    std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
        return SPOOL_TABLE[static_cast<size_t>(a)].orderClass <
               SPOOL_TABLE[static_cast<size_t>(b)].orderClass;
    });
    std::vector<SpoolEntry> sorted;
    sorted.reserve(order.size());
    for (const int32_t k : order) sorted.push_back(std::move(SPOOL_TABLE[static_cast<size_t>(k)]));
    std::move(sorted.begin(), sorted.end(), SPOOL_TABLE.begin() + 1);
    for (int32_t k = 1; k <= last && unknown > 0; ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        if (keywordClass(std::string_view(e.keyword).substr(0, 7)) >= 0) continue;
        CatValues values;
        values.a(e.keyword, 15);
        CATMESS("SPOOL", 70, values, status);
        if (status == 0) status = 4;
        // The row of the control data set that holds it.
        PLACETABLE(MODEL_SPOOL.modelName + ".dbf", e.row);
        ERRORLOGMOD::OUTMESS(placeLine({}, "."));
        CATERR("splproof");
        return;
    }
}

VELDRA_SUBSYSTEM(spool, resetSpool)

namespace {

void resetReadingFolders() {
    g_dataFolder.clear();
    g_sharedFolder.clear();
}

std::string readingFoldersState() {
    return SUBSYSTEM::StateText()("dataFolder", g_dataFolder)("sharedFolder", g_sharedFolder).text();
}

}  // namespace

VELDRA_SUBSYSTEM(spool_folders, resetReadingFolders)
VELDRA_SUBSYSTEM_STATE(spool_folders, readingFoldersState)
