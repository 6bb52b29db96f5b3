// The register of named arrays: its entries are complete and unique, its
// family rules build and recognise the names of arrays made at run time, and
// no layer above the store names a registered array by a string literal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arrays.h"

namespace {

namespace fs = std::filesystem;

bool isArrayName(std::string_view name) {
    if (name.empty() || name.size() > 8 || name.front() < 'a' || name.front() > 'z') return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The layers that define arrays: the folders of the engine and the
// subsystems that are still to come.
const std::set<std::string_view> kOwners = {
    "input",    "modelbuild",     "flow",      "output",    "run",      "util",    "solver",
    "coupling", "identification", "transport", "particles", "recharge", "contours"};

TEST(ArrayRegister, EveryEntryIsCompleteAndListedOnce) {
    std::set<std::string_view> seen;
    for (const ARR::Entry& e : ARR::entries()) {
        SCOPED_TRACE(std::string(e.name));
        EXPECT_TRUE(isArrayName(e.name)) << "at most 8 lower-case letters and digits";
        EXPECT_TRUE(seen.insert(e.name).second) << "listed twice";
        EXPECT_NE(e.element.kind, ARR::Element::LikeBase)
            << "only magnifier variants take their base's elements";
        EXPECT_GT(e.element.length, 0);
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
// numbers) and its string literals.
std::vector<Literal> literalsOf(const std::string& source) {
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
    std::vector<Literal> out;
    for (const auto& [begin, end] : spans) {
        Literal l;
        l.text = code.substr(begin, end - begin);
        l.line = static_cast<int>(
                     std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(begin), '\n')) +
                 1;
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
// - the labels of routines and work-area blocks, and the keys of the
//   logical file-name table: the arguments of these routines;
const std::set<std::string_view> kLabelRoutines = {"CATERR",   "AREABOPN", "AREABCLS",
                                                   "inBlock", "FILENAME", "LOGICALNAMEGIVEN"};
// - file names and the program's name, where they stand (file below
//   engine/, literal).
const std::set<std::pair<std::string_view, std::string_view>> kNotArrays = {
    // the data-set codes of the control data set, which name the standard
    // tables (prefix + code + ".dbf")
    {"input/subinp_control.cpp", "amaske"},
    {"input/subinp_control.cpp", "pmaske"},
    {"input/subinp_control.cpp", "smaske"},
    // the program's name, and the program's name in the argument vector
    // that PETSc is started with
    {"run/veldraup.h", "veldra  "},
    {"solver/amgcl.cpp", "veldra"},
    // the engine that the PEST model command runs when its own path is
    // unknown
    {"pestlib/modPESTCMD.cpp", "veldra"},
    // the listing of an identification iteration, "pidentNN.geo"
    {"identification/pident_results.cpp", "pident"},
    // the field "name" of ArcEGMO's river segment table
    {"coupling/egmotab.cpp", "name"},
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

TEST(ArrayRegister, SourcesNameArraysByTheRegistersConstants) {
    const fs::path engine = VELDRA_ENGINE_SOURCES;
    ASSERT_TRUE(fs::is_directory(engine / "model")) << engine;
    std::vector<std::string> found;
    size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(engine)) {
        const fs::path path = item.path();
        const std::string relative = fs::relative(path, engine).generic_string();
        // The layers below the register, and the register's own lists.
        if (relative.starts_with("base/") || relative.starts_with("store/") ||
            relative.starts_with("model/arrays"))
            continue;
        const std::string ext = path.extension().string();
        if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
        ++files;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const Literal& l : literalsOf(text.str())) {
            if (!registered(l.text) || kLabelRoutines.contains(l.callee) ||
                kNotArrays.contains({relative, l.text}))
                continue;
            found.push_back("engine/" + relative + ":" + std::to_string(l.line) + ": \"" + l.text + "\"");
        }
    }
    EXPECT_GT(files, 100u);
    std::string list;
    for (const std::string& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "array names as string literals; use ARR::name or a family's helper:"
                               << list;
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
