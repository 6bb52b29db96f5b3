// The register of named arrays of both programs: its entries are complete
// and unique, its family rules build and recognise the names of arrays made
// at run time, no source of the engine, the tool box or the shared sources
// above the store names a registered array by a string literal, and none
// defines or reads a registered array through another element type than its
// entry's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"

namespace {

namespace fs = std::filesystem;

// At most 8 lower-case letters and digits, the first a letter; a scratch
// array's name starts with "&".
bool isArrayName(std::string_view name) {
    if (name.starts_with('&')) name.remove_prefix(1);
    if (name.empty() || name.size() > 8 || name.front() < 'a' || name.front() > 'z') return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The layers that define arrays: the folders of the engine and the
// subsystems that are still to come, and the parts of the tool box.
const std::set<std::string_view> kOwners = {
    "input",         "modelbuild",     "flow",      "output",    "run",      "util",    "solver",
    "coupling",      "identification", "transport", "particles", "recharge", "contours",
    "toolbox/launcher", "toolbox/graphics", "toolbox/contour", "toolbox/parameters", "toolbox/hydrograph",
    "toolbox/savedmaps"};

TEST(ArrayRegister, EveryEntryIsCompleteAndListedOnce) {
    std::set<std::string_view> seen;
    for (const ARR::Entry& e : ARR::entries()) {
        SCOPED_TRACE(std::string(e.name));
        EXPECT_TRUE(isArrayName(e.name)) << "at most 8 lower-case letters and digits";
        EXPECT_TRUE(seen.insert(e.name).second) << "listed twice";
        EXPECT_NE(e.element.kind, ARR::Element::LikeBase)
            << "only magnifier variants take their base's elements";
        // Texts of the length their definer chooses have the length 0.
        EXPECT_TRUE(e.element.length > 0 || e.element.kind == ARR::Element::Character);
        EXPECT_GE(e.element.typeCode(), 1);
        EXPECT_LE(e.element.typeCode(), 5);
        EXPECT_FALSE(e.extents.empty());
        EXPECT_TRUE(kOwners.contains(e.owner)) << e.owner;
        EXPECT_FALSE(e.meaning.empty());
        EXPECT_EQ(ARR::find(e.name), &e);
        // No family but the magnifier variants (whose characters reach
        // beyond the letters) builds a registered name.
        for (const ARR::Family& f : ARR::families())
            EXPECT_TRUE(f.rule == ARR::Rule::Magnifier || !f.builds(e.name)) << f.prefix;
    }
    for (const ARR::Family& f : ARR::families()) {
        SCOPED_TRACE(std::string(f.prefix));
        EXPECT_TRUE(isArrayName(f.prefix));
        EXPECT_LT(f.prefix.size(), 8u);
        EXPECT_TRUE(seen.insert(f.prefix).second || ARR::find(f.prefix) != nullptr)
            << "a family prefix twice (an array of the prefix's own name may exist beside it)";
        EXPECT_EQ(f.element.kind == ARR::Element::LikeBase, f.rule == ARR::Rule::Magnifier);
        EXPECT_FALSE(f.extents.empty());
        EXPECT_TRUE(kOwners.contains(f.owner)) << f.owner;
        EXPECT_FALSE(f.meaning.empty());
    }
    EXPECT_GT(ARR::entries().size(), 250u);
}

// The lists describe the arrays in words: no numbered references in place
// of a meaning, and plain ASCII (texts of this system are Windows-1252).
TEST(ArrayRegister, MeaningsAreWordsInAscii) {
    const std::regex numbered("[0-9]+\\.[0-9]{3}");
    for (const ARR::Entry& e : ARR::entries()) {
        const std::string text = std::string(e.extents) + " " + std::string(e.meaning);
        EXPECT_FALSE(std::regex_search(text, numbered)) << e.name << ": " << text;
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 127; }))
            << e.name << ": " << text;
    }
}

// The names that the helpers of the families build are recognised as the
// members of their families, with their elements; registered names and
// names that no rule builds are not.
TEST(ArrayRegister, FamiliesBuildAndRecogniseTheirNames) {
    struct Case {
        std::string name;
        const char* family;  // null: no family
        ARR::Element element;
    };
    const std::vector<Case> cases = {
        {ARR::magnifierName(ARR::geokf, 1), ARR::FAMILY::lu, ARR::Element::Real},
        {ARR::magnifierName(ARR::geobin, 2), ARR::FAMILY::lu, ARR::Element::Integer},
        {ARR::magnifierName(ARR::geocomf, 94), ARR::FAMILY::lu, ARR::Element::Character},
        {ARR::magnifierName(ARR::componentName(ARR::FAMILY::georh, 3), 1), ARR::FAMILY::lu,
         ARR::Element::Real},
        {ARR::restartName(ARR::geoh), ARR::FAMILY::lnv, ARR::Element::Real},
        {ARR::componentName(ARR::FAMILY::georh, 1), ARR::FAMILY::georh, ARR::Element::Real},
        {ARR::componentName(ARR::FAMILY::georho, 15), ARR::FAMILY::georho, ARR::Element::Real},
        {ARR::componentName(ARR::FAMILY::trarhos, 10), ARR::FAMILY::trarhos, ARR::Element::Real},
        {ARR::periodName(ARR::FAMILY::tohqu, 0), ARR::FAMILY::tohqu, ARR::Element::Real},
        {ARR::periodName(ARR::FAMILY::pvqgqu, 12), ARR::FAMILY::pvqgqu, ARR::Element::Real},
        {ARR::tohqu, nullptr, ARR::Element::Real},   // the array of the whole run beside its periods
        {ARR::georho, nullptr, ARR::Element::Real},  // the density beside the component densities
        {ARR::luigit, nullptr, ARR::Element::Integer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ARR::Family* f = ARR::familyOf(c.name);
        if (c.family == nullptr) {
            EXPECT_EQ(f, nullptr);
        } else {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->prefix, c.family);
        }
        ARR::ElementType element{};
        ASSERT_TRUE(ARR::elementOf(c.name + "  ", element)) << "names are compared without trailing blanks";
        EXPECT_EQ(element.kind, c.element);
    }
    EXPECT_EQ(ARR::magnifierName(ARR::geokf, 1), "lu!kf");
    EXPECT_EQ(ARR::magnifierName(ARR::geokf, 0), "geokf");
    EXPECT_EQ(ARR::restartName(ARR::georho), "lnvrho");
    EXPECT_EQ(ARR::componentName(ARR::FAMILY::pavrh, 10), "pavrha");
    EXPECT_EQ(ARR::periodName(ARR::FAMILY::pvhmn, 10), "pvhmn10");
    ARR::ElementType element{};
    for (std::string name :
         {"pvhmn", "pvhmn01", "georhx", "georh12", "lu", "lu!", "lu!zz", "lnvzz", "cube", "*memcat*"})
        EXPECT_FALSE(ARR::elementOf(name, element)) << name;
}

// ---------------------------------------------------------------------------
// The literals of the engine's sources above the store.

// A string literal of a source, its line and the name of the routine whose
// argument list it stands in (empty outside a call).
struct Literal {
    std::string text;
    int line = 0;
    std::string callee;
};

// The source without comments (replaced by blanks, so that lines keep their
// numbers), and the bodies of its string literals.
struct Code {
    std::string text;
    std::vector<std::pair<size_t, size_t>> spans;
};

Code codeOf(const std::string& source) {
    std::string code(source.size(), ' ');
    std::vector<std::pair<size_t, size_t>> spans;  // literal bodies in code
    for (size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            for (const size_t stop = end == std::string::npos ? source.size() : end + 2; i < stop; ++i)
                if (source[i] == '\n') code[i] = '\n';
        } else if (c == '"' || c == '\'') {
            const size_t start = i;
            code[i++] = c;
            while (i < source.size() && source[i] != c && source[i] != '\n') {
                if (source[i] == '\\') code[i] = source[i], ++i;
                if (i < source.size()) code[i] = source[i], ++i;
            }
            if (i < source.size()) code[i++] = c;
            if (c == '"') spans.emplace_back(start + 1, i - 1);
        } else {
            code[i++] = c;
        }
    }
    return {std::move(code), std::move(spans)};
}

int lineAt(const std::string& code, size_t at) {
    return static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

// The string literals of a source.
std::vector<Literal> literalsOf(const std::string& source) {
    const auto [code, spans] = codeOf(source);
    std::vector<Literal> out;
    for (const auto& [begin, end] : spans) {
        Literal l;
        l.text = code.substr(begin, end - begin);
        l.line = lineAt(code, begin);
        // The routine whose unclosed parenthesis holds the literal.
        int depth = 0;
        for (size_t k = begin - 1; k-- > 0;) {
            const char c = code[k];
            if (c == ')') ++depth;
            if (c == '(' && depth-- == 0) {
                size_t e = k;
                while (e > 0 && code[e - 1] == ' ') --e;
                size_t s = e;
                while (s > 0 && (std::isalnum(static_cast<unsigned char>(code[s - 1])) || code[s - 1] == '_'))
                    --s;
                l.callee = code.substr(s, e - s);
                break;
            }
            if ((c == ';' || c == '{' || c == '}') && depth == 0) break;
        }
        out.push_back(std::move(l));
    }
    return out;
}

// Literals that equal an array name and still are no array:
// - the labels of routines and work-area blocks, the keys of the logical
//   file-name table and the names of the files of a saved run in its
//   folder: the arguments of these routines;
const std::set<std::string_view> kLabelRoutines = {
    "CATERR",   "AREABOPN",      "AREABCLS",        "inBlock",         "FILENAME",     "LOGICALNAMEGIVEN",
    "folderOf", "catalogueLine", "catalogueHasKey", "readLabelFile",   "readLegendFile", "fixedFile",
    "sheetStart"};
// - file names and the program's name, where they stand (file from the
//   project's root, literal).
const std::set<std::pair<std::string_view, std::string_view>> kNotArrays = {
    // the data-set codes of the control data set, which name the standard
    // tables (prefix + code + ".dbf")
    {"engine/input/subinp_control.cpp", "amaske"},
    {"engine/input/subinp_control.cpp", "pmaske"},
    {"engine/input/subinp_control.cpp", "smaske"},
    // the program's name, and the program's name in the argument vector
    // that PETSc is started with
    {"engine/run/veldraup.h", "veldra  "},
    {"engine/solver/petsc/amgcl_petsc.cpp", "veldra"},
    // the engine that the PEST model command runs when its own path is
    // unknown
    {"engine/pestlib/modPESTCMD.cpp", "veldra"},
    // the listing of an identification iteration, "pidentNN.geo"
    {"engine/identification/pident_results.cpp", "pident"},
    // the field "name" of ArcEGMO's river segment table
    {"engine/coupling/egmotab.cpp", "name"},
    // the fields of the parameter tables that the tool box's parameter
    // tools write (a drawn area's colours and text), known to the input's
    // note of fields no reader reads
    {"engine/input/subinp_parameters.cpp", "cola"},
    {"engine/input/subinp_parameters.cpp", "colb"},
    {"engine/input/subinp_parameters.cpp", "asci"},
    // the engine's program name: the side of a hydrograph file, the keys of
    // a project's file-name table, the program a start file starts
    {"foundation/formats/gangturn.h", "veldra"},
    {"toolbox/launcher/projects.cpp", "veldra"},
    {"toolbox/launcher/projects.cpp", "geoout"},
    {"toolbox/launcher/projects.cpp", "geosav"},
    {"toolbox/util/tlv_startfiles.cpp", "veldra"},
    // the unit word "ascii" of a text dump, of the console's umlauts, and
    // the label layers "asci" of the parameter maps (named like their
    // label arrays, the family asci)
    {"engine/input/subinp_settings.cpp", "asci"},
    {"toolbox/launcher/tlvroutine.cpp", "ascii"},
    {"toolbox/graphics/graprim_mouse.cpp", "asci"},
    {"toolbox/tools/savedmaps/geopara_boundaries.cpp", "asci"},
    // the label menu's entries and the parameter table's fields "asci",
    // "cola" and "colb" that the parameter maps' arrays are named after
    {"toolbox/tools/savedmaps/geopara_tables.cpp", "asci"},
    {"toolbox/tools/savedmaps/geopara_tables.cpp", "cola"},
    {"toolbox/tools/savedmaps/geopara_tables.cpp", "colb"},
    {"toolbox/tools/savedmaps/geopara_tool.cpp", "asci"},
    // the display fields of a parameter table that the editing writes
    {"toolbox/tools/parameters/isoparasw.h", "asci"},
    {"toolbox/tools/parameters/isoparasw.h", "cola"},
    {"toolbox/tools/parameters/isoparasw.h", "colb"},
    // the extra-text fields "asci1" and "asci2" of a points table, shown
    // beside each point by the duplicate dialogue
    {"toolbox/tools/measured/geodoubd.cpp", "asci1"},
    {"toolbox/tools/measured/geodoubd.cpp", "asci2"},
    // the "asci" field of the parameter tables that labels a section, and
    // the label kind of that name
    {"toolbox/tools/sections/cutlabels.cpp", "asci"},
    {"toolbox/tools/sections/geocut.cpp", "asci"},
    // the label fields of the cross-section parameter view, named after
    // the parameter table's fields "asci", "cola" and "colb"
    {"toolbox/tools/sections/geoparac_labels.cpp", "asci"},
    {"toolbox/tools/sections/geoparac_labels.cpp", "cola"},
    {"toolbox/tools/sections/geoparac_labels.cpp", "colb"},
    // the season menu's entry "help" of the interpolation
    {"toolbox/tools/contour/isoipol.cpp", "help"},
    // the saving menu's entry "help" of the measured-values interpolation
    {"toolbox/tools/measured/ipol3.cpp", "help"},
    // the generic hydrograph graph's routine name: its work-area block and
    // its entry on the traceback
    {"toolbox/tools/hydrograph/ganglin.cpp", "ganglin"},
};

// A name that the register knows: an array, a family's prefix or a name
// that a family's rule builds.
bool registered(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (ARR::find(text) != nullptr || ARR::familyOf(text) != nullptr) return true;
    for (const ARR::Family& f : ARR::families())
        if (f.prefix == text) return true;
    return false;
}

// The sources the checks read: every .cpp, .h and .inc of foundation/,
// engine/ and toolbox/ above the store, with its path from the project's
// root; the layers below the register and the register's own lists are left
// out.
std::vector<std::pair<std::string, std::string>> sourcesAboveTheStore() {
    const fs::path root = VELDRA_SOURCES;
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* top : {"foundation", "engine", "toolbox"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& item : fs::recursive_directory_iterator(root / top)) {
            const fs::path path = item.path();
            const std::string relative = fs::relative(path, root).generic_string();
            if (relative.starts_with("foundation/base/") || relative.starts_with("foundation/dictionary/") ||
                relative.starts_with("foundation/store/") || relative.starts_with("foundation/register/arrays"))
                continue;
            const std::string ext = path.extension().string();
            if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out.emplace_back(relative, text.str());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

size_t countUnder(const std::vector<std::pair<std::string, std::string>>& sources, std::string_view top) {
    return static_cast<size_t>(std::count_if(sources.begin(), sources.end(),
                                             [&](const auto& s) { return s.first.starts_with(top); }));
}

TEST(ArrayRegister, SourcesNameArraysByTheRegistersConstants) {
    const auto sources = sourcesAboveTheStore();
    // The walk reached all three trees.
    ASSERT_GT(countUnder(sources, "foundation/"), 10u);
    ASSERT_GT(countUnder(sources, "engine/"), 100u);
    ASSERT_GT(countUnder(sources, "toolbox/"), 100u);
    std::vector<std::string> found;
    for (const auto& [relative, text] : sources) {
        for (const Literal& l : literalsOf(text)) {
            if (!registered(l.text) || kLabelRoutines.contains(l.callee) ||
                kNotArrays.contains({relative, l.text}))
                continue;
            found.push_back(relative + ":" + std::to_string(l.line) + ": \"" + l.text + "\"");
        }
    }
    std::string list;
    for (const std::string& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "array names as string literals; use ARR::name or a family's helper:"
                               << list;
}

// ---------------------------------------------------------------------------
// The element types through which the sources define and read registered
// arrays.

// A place where a source gives a registered array an element type: its
// line, the array's constant and the type code and element length it uses
// there.
struct TypedUse {
    int line = 0;
    std::string array;
    int32_t type = 0;
    int32_t length = 0;
    std::string form;  // the text that gives the type
};

// The type code and length of a view's element type, 0 for one the scan
// does not know.
std::pair<int32_t, int32_t> viewType(std::string t) {
    if (t.starts_with("const ")) t = t.substr(6);
    if (t.starts_with("std::")) t = t.substr(5);
    if (t == "int16_t") return {3, 2};
    if (t == "int32_t") return {3, 4};
    if (t == "float") return {4, 4};
    if (t == "double") return {5, 8};
    if (t == "MEMORYMOD::Logical" || t == "Logical") return {2, 4};
    return {0, 0};
}

// The type code of a store's constant (MEMORYMOD::kReal) or a number.
int32_t typeCodeOf(const std::string& t) {
    static const std::map<std::string, int32_t> codes = {
        {"kCharacter", 1}, {"kLogical", 2}, {"kInteger", 3}, {"kReal", 4}, {"kDouble", 5}};
    const std::string bare = t.starts_with("MEMORYMOD::") ? t.substr(11) : t;
    if (const auto c = codes.find(bare); c != codes.end()) return c->second;
    if (!bare.empty() && std::all_of(bare.begin(), bare.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::stoi(bare);
    return 0;
}

// The typed uses of registered arrays in a source, by their constants:
//   MEMDEF(ARR::name, type, length, ...)            the definition
//   view / optional / lockView / viewIf<T>(..., ARR::name)  typed views
//   MEMRDx / MEMWTx / MEMRx / MEMWx(MEMNR(ARR::name) or required(ARR::name), ...)
//                                                   whole and section copies
// (x: I integer, R real, D double, L logical). A use through a variable
// holding the name or the index is not seen here; the store refuses it at
// run time.
std::vector<TypedUse> typedUsesOf(const std::string& source) {
    const std::string code = codeOf(source).text;
    std::vector<TypedUse> out;
    static const std::regex define(
        R"(\bMEMDEF\s*\(\s*ARR::([A-Za-z_][A-Za-z0-9_]*)\s*,\s*((?:MEMORYMOD::)?k[A-Za-z]+|[0-9]+)\s*,\s*([0-9]+)\s*,)");
    static const std::regex views(
        R"(\b(view|optional|lockView|viewIf)\s*<\s*((?:const\s+)?[A-Za-z_:0-9]+)\s*>\s*\(([^;{}]*?)\bARR::([A-Za-z_][A-Za-z0-9_]*)\b(?!::))");
    static const std::regex copies(
        R"(\b(MEMRD|MEMWT|MEMR|MEMW)([IRDL])\s*\(\s*(?:MEMNR|MEMORYMOD::required|required)\s*\(\s*ARR::([A-Za-z_][A-Za-z0-9_]*)\b(?!::))");
    // Each form matched where its routine's name stands (std::regex over a
    // whole source is slow): the matches of one form, from its anchors.
    auto matches = [&code](const std::regex& form, std::initializer_list<std::string_view> anchors) {
        std::vector<std::pair<size_t, std::smatch>> found;
        for (std::string_view anchor : anchors) {
            for (size_t at = code.find(anchor); at != std::string::npos; at = code.find(anchor, at + 1)) {
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_'))
                    continue;
                std::smatch m;
                const auto from = code.begin() + static_cast<std::ptrdiff_t>(at);
                const auto to = code.begin() + static_cast<std::ptrdiff_t>(std::min(code.size(), at + 400));
                if (std::regex_search(from, to, m, form, std::regex_constants::match_continuous))
                    found.emplace_back(at, std::move(m));
            }
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return found;
    };
    if (code.find("ARR::") == std::string::npos) return out;
    for (const auto& [at, m] : matches(define, {"MEMDEF"})) {
        const int32_t type = typeCodeOf(m[2]);
        if (type == 0) continue;
        out.push_back({lineAt(code, at), m[1], type, std::stoi(m[3]), m.str()});
    }
    for (const auto& [at, m] : matches(views, {"view<", "view <", "optional<", "lockView<", "viewIf<"})) {
        // The name is the view's first argument (viewIf: its second, after
        // the condition), not one of a later call.
        const std::string before = m[3];
        int depth = 0;
        bool inside = true;
        for (char c : before) {
            if (c == '(') ++depth;
            if (c == ')' && --depth < 0) inside = false;
        }
        const bool first = std::all_of(before.begin(), before.end(), [](char c) { return c == ' ' || c == '\n'; });
        if (!inside || depth != 0 || (m[1] != "viewIf") != first) continue;
        const auto [type, length] = viewType(m[2]);
        if (type == 0) continue;
        out.push_back({lineAt(code, at), m[4], type, length, m.str()});
    }
    for (const auto& [at, m] : matches(copies, {"MEMR", "MEMW"})) {
        static const std::map<char, std::pair<int32_t, int32_t>> kinds = {
            {'I', {3, 4}}, {'R', {4, 4}}, {'D', {5, 8}}, {'L', {2, 4}}};
        const auto [type, length] = kinds.at(m[2].str().front());
        out.push_back({lineAt(code, at), m[3], type, length, m.str()});
    }
    std::stable_sort(out.begin(), out.end(), [](const TypedUse& a, const TypedUse& b) { return a.line < b.line; });
    return out;
}

// The array of each constant whose name is no identifier.
#define VELDRA_ARRAY(n, e, x, m)
#define VELDRA_ARRAY_AS(c, n, e, x, m) {#c, n},
#define VELDRA_ARRAY_FAMILY(p, e, r, x, m)
const std::map<std::string_view, std::string_view> kNamedAs = {
#include "foundation/register/arrays_all.inc"
};
#undef VELDRA_ARRAY
#undef VELDRA_ARRAY_AS
#undef VELDRA_ARRAY_FAMILY

// The uses whose element type differs from the register's entry of the array
// (a constant the register does not list is a family prefix or no array).
std::vector<std::string> mistypedUses(std::string_view file, const std::string& source) {
    std::vector<std::string> out;
    for (const TypedUse& u : typedUsesOf(source)) {
        const auto as = kNamedAs.find(u.array);
        const ARR::Entry* e = ARR::find(as == kNamedAs.end() ? std::string_view(u.array) : as->second);
        if (e == nullptr || e->element.admits(u.type, u.length)) continue;
        out.push_back(std::string(file) + ":" + std::to_string(u.line) + ": " + u.array + " as type " +
                      std::to_string(u.type) + ", length " + std::to_string(u.length) + " (" + u.form +
                      "); the register says type " + std::to_string(e->element.typeCode()) + ", length " +
                      std::to_string(e->element.length));
    }
    return out;
}

TEST(ArrayRegister, SourcesUseArraysWithTheirRegisteredElements) {
    const auto sources = sourcesAboveTheStore();
    ASSERT_GT(countUnder(sources, "toolbox/"), 100u);
    std::vector<std::string> found;
    size_t uses = 0;
    for (const auto& [relative, text] : sources) {
        uses += typedUsesOf(text).size();
        for (std::string& m : mistypedUses(relative, text)) found.push_back(std::move(m));
    }
    // The scan reads the typed uses of the kernels (hundreds of views).
    EXPECT_GT(uses, 500u);
    std::string list;
    for (const std::string& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "arrays defined or read through another element type than the register's:"
                               << list;
}

// The type scan on a small source: each form is seen, a right use passes and
// a wrong one is reported with its line.
TEST(ArrayRegister, TheTypeScanFindsEveryFormOfUse) {
    const std::string source =
        "void f() {\n"
        "  MEMDEF(ARR::isodat, MEMORYMOD::kDouble, 8, 4, m, 0, 0, index, status);\n"
        "  MEMDEF(ARR::isodat, MEMORYMOD::kReal, 4, 4, m, 0, 0, index, status);\n"
        "  auto a = bind.view<const float>(ARR::isodat);\n"
        "  auto b = bind.viewIf<float>(n > 0 && ok(x), ARR::pavkf);\n"
        "  MEMRDR(MEMNR(ARR::limits), w, status);  // MEMRDR(MEMNR(ARR::geokf)) in a comment\n"
        "  MEMWTI(required(ARR::geobin, status), v, status);\n"
        "  MEMDEF(ARR::isolstox, MEMORYMOD::kLogical, 1, nx, ny, 0, 0, index, status);\n"
        "  MEMDEF(ARR::names, MEMORYMOD::kCharacter, length, n, 0, 0, 0, index, status);\n"
        "  MEMDEF(ARR::names, MEMORYMOD::kCharacter, 8, n, 0, 0, 0, index, status);\n"
        "  auto c = bind.optional<MEMORYMOD::Logical>(ARR::isollupe);\n"
        "}\n";
    const std::vector<TypedUse> uses = typedUsesOf(source);
    EXPECT_EQ(uses.size(), 9u);
    const std::vector<std::string> wrong = mistypedUses("f.cpp", source);
    ASSERT_EQ(wrong.size(), 4u);
    EXPECT_TRUE(wrong[0].starts_with("f.cpp:3: isodat as type 4, length 4")) << wrong[0];
    EXPECT_TRUE(wrong[1].starts_with("f.cpp:4: isodat as type 4, length 4")) << wrong[1];
    EXPECT_TRUE(wrong[2].starts_with("f.cpp:6: limits as type 4, length 4")) << wrong[2];
    EXPECT_TRUE(wrong[3].starts_with("f.cpp:11: isollupe as type 2, length 4")) << wrong[3];
}

// The scanner itself, on a small source.
TEST(ArrayRegister, TheScannerFindsLiteralsOutsideComments) {
    const std::string source =
        "// \"pavkf\" in a comment\n"
        "void f() { CATERR(\"pavkf\"); MEMNR(\"pavkf\"); /* \"sovh\" */\n"
        "  char c = '\"'; g(h(1), \"divz\"); }\n";
    const std::vector<Literal> l = literalsOf(source);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].text, "pavkf");
    EXPECT_EQ(l[0].callee, "CATERR");
    EXPECT_EQ(l[1].callee, "MEMNR");
    EXPECT_EQ(l[1].line, 2);
    EXPECT_EQ(l[2].text, "divz");
    EXPECT_EQ(l[2].callee, "g");
    EXPECT_EQ(l[2].line, 3);
    EXPECT_TRUE(registered("divz    "));
    EXPECT_TRUE(registered("georh"));
    EXPECT_TRUE(registered("georh1"));
    EXPECT_TRUE(registered("lu!kf"));
    EXPECT_FALSE(registered("lupe"));  // a data-set code, no magnifier variant
    EXPECT_FALSE(registered("subbld"));
}

}  // namespace
