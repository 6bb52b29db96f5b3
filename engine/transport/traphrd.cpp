// The geochemistry table's set-up at the first transport interval: the
// paths of the project's PHREEQC database and input template, the check of
// the table's structure, the molar mass of every element component, the
// initial concentrations and mineral amounts from the rows, and each row's
// volume number, centre and grid position written back into the table. The
// helpers that every part of the PHREEQC couplings shares live here too.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "geochemistry.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

// Names are stored as chemistryName returns them: lower case, with each character outside letters,
// digits and blanks as an underscore. A new entry must follow that form or molarMassOf will not
// find it.
struct Element {
    const char* name;
    float mass;
};
// The element table: the first equal name counts.
constexpr std::array<Element, 55> kElements = {{
    {"h", 1.008f},        {"o", 16.0f},        {"ca", 40.08f},      {"mg", 24.312f},      {"na", 22.9898f},
    {"k", 39.102f},       {"fe", 55.847f},     {"mn", 54.938f},     {"al", 26.9815f},     {"ba", 137.34f},
    {"sr", 87.62f},       {"si", 60.08f},      {"cl", 35.453f},     {"c", 61.0191f},      {"alkalinity", 50.05f},
    {"s", 96.06f},        {"n", 14.0067f},     {"b", 10.81f},       {"p", 30.9738f},      {"f", 18.9984f},
    {"li", 6.939f},       {"br", 79.904f},     {"zn", 65.37f},      {"cd", 112.4f},       {"pb", 207.19f},
    {"cu", 63.546f},      {"h_0_", 1.008f},    {"h_1_", 1.008f},    {"o_0_", 16.0f},      {"o__2_", 16.0f},
    {"fe__2_", 55.847f},  {"fe__3_", 55.847f}, {"mn__2_", 54.938f}, {"mn__3_", 54.938f},  {"c__4_", 61.0191f},
    {"c__4_", 16.0431f},  {"s_6_", 96.06f},    {"s__2_", 32.064f},  {"n__5_", 14.0067f},  {"n__3_", 14.0067f},
    {"n_0_", 14.0067f},   {"n__3_", 14.0067f}, {"cu__2_", 63.546f}, {"cu__1_", 63.546f},  {"h__1_", 1.008f},
    {"fe_2_", 55.847f},   {"fe_3_", 55.847f},  {"mn_2_", 54.938f},  {"mn_3_", 54.938f},   {"c_4_", 61.0191f},
    {"s__6_", 96.06f},    {"n_5_", 14.0067f},  {"n_3_", 14.0067f},  {"cu_2_", 63.546f},   {"cu_1_", 63.546f},
}};

// Asks FILENAME for the "geoout" folder and strips trailing separators, but keeps a lone root
// separator. With result set it appends the subfolder and a closing separator: "/work/geo//" gives
// "/work/geo" without it and "/work/geo/result/" with it. Callers of the plain form must therefore
// add their own separator.
bool folderOf(bool result, std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    while (folder.size() > 1 && folder.back() == separator) folder.pop_back();
    if (result) folder += std::string(1, separator) + "result" + separator;
    return true;
}

// Right-aligned integer of the given width; false when it does not fit.
bool putInteger(std::string& text, int32_t position, int32_t width, int64_t value) {
    // Positions count from 1, as DBPOSITION delivers them; a position or width below 1 is refused
    // here, before it can become a string offset.
    if (position < 1 || width < 1) return false;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
    // The width in the format is only a minimum, so a longer number shows up as a longer string:
    // 42 in width 5 gives three blanks and "42", while 123456 gives six characters and is refused.
    // The text is untouched in that case, so neighbouring fields keep their columns.
    if (static_cast<int32_t>(std::string_view(buffer).size()) != width) return false;
    if (text.size() < static_cast<size_t>(position - 1 + width)) return false;
    text.replace(static_cast<size_t>(position - 1), static_cast<size_t>(width), buffer);
    return true;
}

}  // namespace

// The path is cut to the 64 characters the message has room for. If CATMESS leaves status at 0 it
// becomes 4, so a caller can rely on a non-zero status after every call.
void fileMessage(int32_t number, std::string_view path, int32_t& status) {
    CatValues v;
    v.a(path.substr(0, std::min<size_t>(path.size(), 64)), 64);
    CATMESS("TRANS", number, v, status);
    if (status == 0) status = 4;
}

// Turns a component name into the key form of the element table. Only the first 10 characters
// count; "Fe(+2)" becomes "fe__2_", because the bracket and the sign each turn into an underscore
// of their own.
std::string chemistryName(std::string_view name) {
    std::string text(name.substr(0, std::min<size_t>(name.size(), 10)));
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ')) c = '_';
    }
    return FIXEDTEXT::trimRight(text);
}

// Normalises the name first, so upper case and trailing blanks do not matter. An unknown name
// gives 0, which TRAPHRD takes as the sign to stop with a message; no real entry may therefore
// have mass 0.
float molarMassOf(std::string_view name) {
    const std::string key = chemistryName(name);
    for (const Element& e : kElements)
        if (key == e.name) return e.mass;
    return 0.0f;
}

bool resultFolder(std::string& folder, int32_t& status) {
    return folderOf(true, folder, status);
}

bool outputFolder(std::string& folder, int32_t& status) {
    return folderOf(false, folder, status);
}

// Accepts a field only if it holds a finite number. A blank field and one with an asterisk, the
// usual filling of a number too wide for its column, are refused before GEOREA8 sees them. The
// value is to be used only when the result is true.
bool answerValue(std::string field, double& value) {
    value = 0.0;
    if (FIXEDTEXT::isBlank(field) || field.find('*') != std::string::npos) return false;
    int32_t flag = 0;
    GEOREA8(field, value, flag);
    return flag == 0 && std::isfinite(value);
}

// Lists the fields from number 9 on in lower case, without "com". It reads the structure of the
// table that is open at the moment, so DBOPEN must come first.
std::vector<std::string> valueFieldNames() {
    std::vector<std::string> names;
    for (int32_t f = 9; f <= DBASE::TABLE.fieldCount; ++f) {
        std::string name = FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(f)]);
        UNCAPSLK(name);
        if (name != "com") names.push_back(name);
    }
    return names;
}

bool templateRow(std::string_view text) {
    // The mark has six letters, so a narrower or absent comment field cannot hold it and no row
    // counts as a template. Leading blanks and letter case are ignored below: "  Muster A" matches
    // too.
    if (DBASE::DBFIELDL("com") < 6) return false;
    std::string value = FIXEDTEXT::trimLeft(DBASE::DBTEXT(text, "com"));
    UNCAPSLK(value);
    return value.rfind("muster", 0) == 0;
}

// Runs the project's own command file in the output folder, or the plain program in the result
// folder. The plain program is chosen only if the caller allows it with direct and the command
// file does not exist. Both a failed start and a non-zero exit code end in a non-zero status.
void runPhreeqc(bool direct, int32_t& status) {
    status = 0;
    std::string output, result;
    if (!outputFolder(output, status) || !resultFolder(result, status)) return;
    const std::string command = output + INSTALL.pathSeparator + "phreeqc";
    std::vector<std::string> arguments;
    std::string folder;
    std::string named = command;
    if (access(command.c_str(), F_OK) == 0 || !direct) {
        arguments = {command};
        folder = output;
    } else {
        // The three file names are relative, so they are looked up in the result folder that
        // becomes the working folder of the run.
        arguments = {"phreeqc", "phreeqc.inp", "phreeqc.out", "phreeqc.dat"};
        folder = result;
        named = "phreeqc";
    }
    int32_t exitCode = 0;
    const int32_t started = runAndWait(arguments, exitCode, folder);
    // A start that failed is reported first, since the exit code has a meaning only for a program
    // that ran.
    if (started != 0) return fileMessage(165, named, status);
    if (exitCode != 0) {
        CATMESS("TRANS", 180, CatValues().i(exitCode).a(named.substr(0, std::min<size_t>(named.size(), 64)), 64), status);
        if (status == 0) status = 4;
    }
}

void TRAPHRD(int32_t& status) {
    status = 0;
    // Closes the table with a status of its own, so that the error which led here is kept. It also
    // makes sure that status is positive when TRAPHRD returns.
    auto fail = [&]() {
        if (status <= 0) status = 4;
        int32_t closing = 0;
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
        CATERR("traphrd");
    };
    Geochemistry& chem = TRANSPORT_STATE.chemistry;
    const TransportSettings& t = RUN.control.transport;
    // The set-up is done once per run and only for the table coupling; other calls return with
    // status 0 and change nothing. The mark is set before the work starts, so a later call does
    // not repeat it.
    if (chem.setUp || !t.phreeqcTable) return;
    chem.setUp = true;
    // C counts the hydrogen component as the last one, so there are C - 1 elements. The upper
    // limit keeps the index into the fixed arrays, such as molarMass, within bounds.
    const int32_t C = std::clamp(t.nrho, 0, kMaxComponents);
    const int32_t E = std::max(t.nrhm, 0);
    const int32_t M = static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size());
    const int32_t N = DIVIERDATA.nvol;
    const size_t n = static_cast<size_t>(std::max(N, 0));
    // 2. The project's database and template.
    std::string output;
    if (!outputFolder(output, status)) return fail();
    // At most four characters of the table prefix go into both file names: a prefix "ABCD" leads
    // to "abcdphre.dat" and "abcdphre.inp".
    std::string prefix = FIXEDTEXT::trimRight(MODEL_SPOOL.tablePrefix.substr(0, std::min<size_t>(4, MODEL_SPOOL.tablePrefix.size())));
    UNCAPSLK(prefix);
    const char sep = INSTALL.pathSeparator;
    chem.databasePath = output + sep + "input" + sep + prefix + "phre.dat";
    chem.templatePath = output + sep + "input" + sep + prefix + "phre.inp";
    chem.pHComponent = true;
    // 3. Water volumes at the start of the step and the elevations.
    std::vector<double> volume(n), concentration(n * static_cast<size_t>(C));
    std::vector<float> bottom(n), minerals(n * static_cast<size_t>(E));
    // Only the first column of "sovvol" is read. The array holds two columns of N values, the
    // volumes at the start and at the end of the flow step.
    MEMRD2(MEMORYMOD::required(ARR::sovvol, status), volume, 1, N, 1, 1, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::divz, status), bottom, status);
    std::vector<int32_t> divizu(n);
    if (status == 0) MEMRDI(MEMORYMOD::required(ARR::divizu, status), divizu, status);
    if (status != 0) return fail();
    // 4. The table and its structure.
    const std::string& table = t.transportOutput;
    DBASE::DBOPEN(table, status);
    if (status != 0) return fail();
    // The comment field (its "muster" marks a template row) holds no value.
    const int32_t F = 8 + static_cast<int32_t>(valueFieldNames().size());
    // With minerals the count must match exactly. Fields 9 and 10 are "pe" and "ph", then come C -
    // 1 elements and E minerals, so F is 9 + C + E. For C = 5 and E = 2 that is 16, and F - 9
    // gives the 7 that is expected.
    if (E > 0 && F - 9 != C + E) {
        CATMESS("TRANS", 120, CatValues().i(C + E).i(F - 9), status);
        return fail();
    }
    // The count is tested first, so that fields 9 and 10 exist when their names are compared. The
    // comparison is exact, in lower case.
    if (F < 10 || FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[9]) != "pe" ||
        FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[10]) != "ph") {
        CATMESS("TRANS", 130, CatValues{}, status);
        return fail();
    }
    // 5. The molar mass of every element component. Without minerals the
    // table may carry further value fields after the elements (the columns
    // that PHREEQC fills), but never fewer fields than the components.
    std::vector<std::string> elements, mineralNames;
    // Element i stands in field 10 + i; for C = 4 these are fields 11 to 13. The last component
    // has no field here because it is derived from "ph".
    for (int32_t i = 1; i <= C - 1; ++i) {
        const int32_t f = 10 + i;
        if (f > F) {
            CatValues v;
            v.i(f).i(i).i(F - 10).i(C).i(C - 1).a(table.substr(0, std::min<size_t>(table.size(), 64)), 64);
            CATMESS("TRANS", 126, v, status);
            return fail();
        }
        const std::string name = FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(f)]);
        const float mass = molarMassOf(name);
        if (name.empty() || mass == 0.0f) {
            std::string upper = name;
            CAPSLK(upper);
            CATMESS("TRANS", 125, CatValues().a(upper, 12), status);
            return fail();
        }
        chem.molarMass[static_cast<size_t>(i - 1)] = mass;
        elements.push_back(name);
    }
    for (int32_t m = 1; m <= E && 10 + C - 1 + m <= F; ++m)
        mineralNames.push_back(FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(10 + C - 1 + m)]));
    // 6. Minerals only where observation wells read them.
    const bool withMinerals = E > 0 && M > 0;
    // The volume of every cell key (the first in volume order).
    std::unordered_map<int32_t, int32_t> volumeOf;
    volumeOf.reserve(n);
    // Walking backwards lets the lowest volume number win when a key occurs twice: with the same
    // key at volumes 3 and 9, the 9 is stored first and then overwritten by 3.
    for (size_t i = n; i-- > 0;) volumeOf[divizu[i]] = static_cast<int32_t>(i + 1);
    // Converts table values to model concentrations: with a density unit up to 4, a table value of
    // 250 becomes 0.25. It must stay the inverse of unitToTable, which the coupling step uses for
    // both directions of its exchange.
    const double unitFactor = MODEL_TIME.densityUnit <= 4 ? 0.001 : 1.0;
    // The arrays are stored component by component, n values each. The last component starts at
    // 1e-7, the hydrogen concentration at pH 7, so volumes without a row in the table are neutral
    // and not zero.
    for (size_t i = 0; i < n && C > 0; ++i) concentration[static_cast<size_t>(C - 1) * n + i] = 1e-7;
    // 7. The rows.
    std::string text;
    bool end = false, changed = false;
    while (true) {
        // The flag passed in belongs to the row handled in the previous round: it tells DBUPDATL
        // whether the text was edited. It is reset afterwards, so a template row is passed on as
        // unchanged.
        DBASE::DBUPDATL(text, changed, end, status);
        if (status != 0) return fail();
        if (end) break;
        changed = false;
        if (templateRow(text)) continue;
        int32_t flag = 0, bad = 0, index = 0, is = 0, jz = 0, mgwl = 0;
        std::string lupe;
        float ph = 0.0f;
        DBASE::DBINT(text, "index", index, flag);
        // The flag of "index" is overwritten here and not collected in bad, because the volume
        // number is worked out from the grid position and replaces that field anyway.
        DBASE::DBASCI(text, "lupe", lupe, flag);
        bad |= flag;
        DBASE::DBINT(text, "is", is, flag);
        bad |= flag;
        DBASE::DBINT(text, "jz", jz, flag);
        bad |= flag;
        DBASE::DBINT(text, "mgwl", mgwl, flag);
        bad |= flag;
        DBASE::DBREA(text, "ph", ph, flag);
        bad |= flag;
        std::vector<float> values(elements.size()), amounts(mineralNames.size());
        for (size_t e = 0; e < elements.size(); ++e) {
            DBASE::DBREA(text, elements[e], values[e], flag);
            bad |= flag;
        }
        for (size_t m = 0; m < mineralNames.size(); ++m) {
            DBASE::DBREA(text, mineralNames[m], amounts[m], flag);
            bad |= flag;
        }
        if (bad != 0) {
            fileMessage(80, table, status);
            return fail();
        }
        // The magnifier of the row.
        const int32_t lupeWidth = MODEL_SPOOL.codeForm == 1 ? 1 : 2;
        const std::string code = FIXEDTEXT::fit(lupe, static_cast<size_t>(lupeWidth));
        int32_t magnifier = 0;
        bool known = true;
        // A blank code or "0" means the row lies in the base grid, and the magnifier stays 0.
        // Otherwise the code must parse, lie within 1 to MAGNIFIERS.count and belong to a record
        // in use; the range test stands before the access to the record.
        if (!FIXEDTEXT::isBlank(code) && FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(code)) != "0") {
            char codeCharacter = ' ';
            int32_t parsed = 0;
            GEOLUPRD(code, magnifier, codeCharacter, parsed);
            known = parsed == 0 && magnifier >= 1 && magnifier <= MAGNIFIERS.count &&
                    MAGNIFIERS.record[static_cast<size_t>(magnifier)].lucode != 0;
        }
        if (!known) {
            CATMESS("TRANS", 100, CatValues().a(code, 4).i(is).i(jz).i(mgwl), status);
            return fail();
        }
        // The position is handed over in copies, since INDEXPK takes variables that it also fills
        // when it unpacks. The row's own values are needed again for the messages and for the
        // write-back.
        int32_t key = 0, mm = magnifier, c = is, r = jz, l = mgwl;
        INDEXPK(1, key, mm, c, r, l);
        const auto found = volumeOf.find(key);
        if (found == volumeOf.end() || is < 1 || jz < 1 || mgwl < 1) {
            fileMessage(140, text.substr(0, 64), status);
            return fail();
        }
        const int32_t k = found->second;
        const size_t kk = static_cast<size_t>(k - 1);
        // A volume without water gets zero elements and neutral hydrogen whatever the row says.
        // Otherwise the "ph" value is turned into a concentration: 8 gives 1e-8.
        if (volume[kk] > 0.0) {
            for (size_t e = 0; e < elements.size(); ++e)
                concentration[e * n + kk] = static_cast<double>(values[e]) * unitFactor;
            concentration[static_cast<size_t>(C - 1) * n + kk] = 1.0 / std::pow(10.0, static_cast<double>(ph));
        } else {
            for (size_t e = 0; e < elements.size(); ++e) concentration[e * n + kk] = 0.0;
            concentration[static_cast<size_t>(C - 1) * n + kk] = 1e-7;
        }
        if (withMinerals)
            for (size_t m = 0; m < amounts.size(); ++m) minerals[m * n + kk] = amounts[m];
        // The row's volume, centre and grid position.
        bool fits = putInteger(text, DBASE::DBPOSITION("index"), DBASE::DBFIELDL("index"), k);
        const double x = kk < DIVIERDATA.xfv.size() ? DIVIERDATA.xfv[kk] : 0.0;
        const double y = kk < DIVIERDATA.yfv.size() ? DIVIERDATA.yfv[kk] : 0.0;
        // The coordinates lose their decimals towards zero: 1234.9 becomes 1234 and -3.7 becomes
        // -3.
        fits = fits && putInteger(text, DBASE::DBPOSITION("x"), DBASE::DBFIELDL("x"), static_cast<int64_t>(std::trunc(x)));
        fits = fits && putInteger(text, DBASE::DBPOSITION("y"), DBASE::DBFIELDL("y"), static_cast<int64_t>(std::trunc(y)));
        const int32_t lp = DBASE::DBPOSITION("lupe"), lw = DBASE::DBFIELDL("lupe");
        if (lp >= 1 && lw >= 1 && text.size() >= static_cast<size_t>(lp - 1 + lw))
            text.replace(static_cast<size_t>(lp - 1), static_cast<size_t>(lw), FIXEDTEXT::fit(lupe, static_cast<size_t>(lw)));
        fits = fits && putInteger(text, DBASE::DBPOSITION("is"), DBASE::DBFIELDL("is"), is) &&
               putInteger(text, DBASE::DBPOSITION("jz"), DBASE::DBFIELDL("jz"), jz) &&
               putInteger(text, DBASE::DBPOSITION("mgwl"), DBASE::DBFIELDL("mgwl"), mgwl);
        const int32_t zp = DBASE::DBPOSITION("zu"), zw = DBASE::DBFIELDL("zu");
        char zu[32];
        std::snprintf(zu, sizeof zu, "%*.1f", zw, static_cast<double>(bottom[kk]));
        // The number must fill the field exactly, one decimal included: 12.34 in width 7 gives "
        // 12.3". All conditions are checked before the replacement further down, so a bad field
        // cannot shift the row.
        fits = fits && zp >= 1 && static_cast<int32_t>(std::string_view(zu).size()) == zw &&
               text.size() >= static_cast<size_t>(zp - 1 + zw);
        if (!fits) {
            fileMessage(90, table, status);
            return fail();
        }
        text.replace(static_cast<size_t>(zp - 1), static_cast<size_t>(zw), zu);
        changed = true;
    }
    // 8. The initial state.
    int32_t index = 0;
    // "tramin" is created only here. TRAPHRE asks whether it is present and otherwise works
    // without mineral amounts.
    if (withMinerals) {
        MEMDEF(ARR::tramin, MEMORYMOD::kReal, 4, N, E, 0, 0, index, status);
        if (status == 0) MEMWTR(index, minerals, status);
    }
    if (status == 0) MEMDEF(ARR::traeig, MEMORYMOD::kDouble, 8, N, C, 0, 0, index, status);
    if (status == 0) MEMWTD(index, concentration, status);
    if (status != 0) return fail();
}

}  // namespace TRANSPORT
