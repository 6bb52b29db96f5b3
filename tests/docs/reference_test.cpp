// The input reference of docs/input/ against the engine's code, so that a
// keyword or a table field added to the code without its row fails here:
//  - every keyword of the keyword table (the order classes that the control
//    data set is sorted by) and every twin has its row in docs/input/
//    keywords.md, a twin in the row of the keyword it stands for; no row
//    names a keyword that the engine does not know; every row says what the
//    keyword does, its value, its default, what it allows and what a value
//    outside that gives; the messages it names are the catalogs' and its
//    table of messages holds their texts;
//  - every field that a reader of the input asks its table for (the field
//    requests of the sources of engine/, the fields a reader reads from a
//    record by their names, and the fields whose presence it tests) has
//    its row in a table section of docs/input/ that names the reader's
//    source file ("Read by"), with its type, width, unit, meaning and
//    range; the section names the keyword that brings its table in; every
//    source such a section names exists; a field that its reader requires
//    is called required in its row, and a row that calls its fields
//    required names fields that a reader requires.
// The checks are first shown to fail on a planted keyword and a planted
// field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/subinp.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/doc_pages.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = VELDRA_SOURCES;

std::string key7(const std::string& keyword) {
    std::string k = keyword.substr(0, std::min<size_t>(keyword.size(), 7));
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return FIXEDTEXT::trimRight(k);
}

// ---------------------------------------------------------------------------
// Keywords

struct KeywordRow {
    int line = 0;
    std::vector<std::string> keywords;  // significant 7 characters, trimmed
    std::vector<std::string> cells;
    std::vector<std::string> headers;
};

std::vector<KeywordRow> keywordRows(const DOCPAGES::Page& page) {
    std::vector<KeywordRow> rows;
    for (const auto& r : page.rows) {
        if (r.headers.empty() || r.headers[0] != "Keyword") continue;
        KeywordRow row;
        row.line = r.line;
        row.cells = r.cells;
        row.headers = r.headers;
        for (const auto& span : DOCPAGES::codeSpans(r.cells[0]))
            if (!span.empty() && span[0] == '#') row.keywords.push_back(key7(span));
        rows.push_back(row);
    }
    return rows;
}

// What the keyword rows lack against the keywords and twins of the code.
std::vector<std::string> keywordFindings(const std::vector<std::string>& keywords,
                                         const std::vector<std::pair<std::string, std::string>>& twins,
                                         const std::vector<KeywordRow>& rows) {
    std::vector<std::string> findings;
    std::map<std::string, const KeywordRow*> rowOf;
    for (const auto& r : rows) {
        if (r.keywords.empty()) findings.push_back("line " + std::to_string(r.line) + ": a row without its keyword");
        for (const auto& k : r.keywords) {
            // A longer form beside its seven characters names the same keyword.
            if (rowOf.count(k) && rowOf[k] != &r)
                findings.push_back("line " + std::to_string(r.line) + ": " + k + " has two rows");
            rowOf[k] = &r;
        }
        // Every column holds something: "-" where there is nothing to say.
        for (size_t c = 1; c < r.headers.size(); ++c)
            if (c >= r.cells.size() || r.cells[c].empty())
                findings.push_back("line " + std::to_string(r.line) + ": the row of " +
                                   (r.keywords.empty() ? "?" : r.keywords[0]) + " says nothing under \"" +
                                   r.headers[c] + "\"");
    }
    std::set<std::string> known;
    for (const auto& k : keywords) {
        known.insert(k);
        if (!rowOf.count(k)) findings.push_back("the keyword " + k + " has no row");
    }
    for (const auto& [twin, primary] : twins) {
        known.insert(twin);
        if (!rowOf.count(twin)) {
            findings.push_back("the keyword " + twin + " (standing for " + primary + ") has no row");
        } else if (!rowOf.count(primary) || rowOf[twin] != rowOf[primary]) {
            findings.push_back("the keyword " + twin + " stands for " + primary + " but has a row of its own");
        }
    }
    for (const auto& [k, row] : rowOf)
        if (!known.count(k))
            findings.push_back("line " + std::to_string(row->line) + ": " + k + " is no keyword of the engine");
    return findings;
}

std::vector<std::string> codeKeywords() {
    std::vector<std::string> keys;
    for (const auto& k : classKeywords()) keys.push_back(FIXEDTEXT::trimRight(k));
    return keys;
}

std::vector<std::pair<std::string, std::string>> codeTwins() {
    std::vector<std::pair<std::string, std::string>> twins;
    for (const auto& [twin, primary] : keywordTwins()) twins.emplace_back(key7(std::string(twin)), key7(std::string(primary)));
    return twins;
}

TEST(InputReference, FindsAPlantedKeywordWithoutItsRow) {
    const DOCPAGES::Page page = DOCPAGES::readPage(kSources, kSources / "docs" / "input" / "keywords.md");
    auto keywords = codeKeywords();
    keywords.push_back("#plante");
    auto twins = codeTwins();
    twins.emplace_back("#sown", "#plante");
    const auto findings = keywordFindings(keywords, twins, keywordRows(page));
    EXPECT_NE(std::find(findings.begin(), findings.end(), "the keyword #plante has no row"), findings.end())
        << ::testing::PrintToString(findings);
    EXPECT_NE(std::find(findings.begin(), findings.end(), "the keyword #sown (standing for #plante) has no row"),
              findings.end());
}

TEST(InputReference, EveryKeywordHasItsRow) {
    const DOCPAGES::Page page = DOCPAGES::readPage(kSources, kSources / "docs" / "input" / "keywords.md");
    ASSERT_FALSE(page.lines.empty()) << "docs/input/keywords.md cannot be read";
    const auto rows = keywordRows(page);
    ASSERT_GT(rows.size(), 100u);
    for (const auto& f : keywordFindings(codeKeywords(), codeTwins(), rows)) ADD_FAILURE() << "keywords.md: " << f;
}

// ---------------------------------------------------------------------------
// The messages of the keywords

// The English messages of both programs' catalogs as their sources hold
// them: "SECTION number" -> the text, its lines joined and each value's
// place as "...".
std::map<std::string, std::string> catalogMessages() {
    std::map<std::string, std::string> messages;
    std::vector<fs::path> files = {kSources / "toolbox" / "base" / "catalog" / "en.inc"};
    for (const auto& e : fs::directory_iterator(kSources / "foundation" / "base" / "catalog"))
        if (e.path().filename().string().rfind("en_", 0) == 0) files.push_back(e.path());
    static const std::regex opening(R"re(^\{"([A-Z0-9_]+)", R"CAT\($)re");
    static const std::regex header(R"(^ *([0-9]{1,4}) (.*)$)");
    for (const auto& file : files) {
        std::istringstream in(FILEBYTES::read(file));
        std::string section, key;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, opening)) {
                section = m[1].str();
                key.clear();
                continue;
            }
            if (line.rfind(")CAT\"}", 0) == 0) {
                section.clear();
                continue;
            }
            if (section.empty()) continue;
            if (line.size() > 4 && std::regex_match(line, m, header) && line.find_first_not_of(' ') < 4) {
                key = section + " " + m[1].str();
                messages[key] = m[2].str();
            } else if (!key.empty()) {
                messages[key] += " " + line;
            }
        }
    }
    static const std::regex place(R"(\[[^\]]*\])");
    static const std::regex blanks(R"(\s+)");
    for (auto& [key, text] : messages)
        text = DOCPAGES::trim(std::regex_replace(std::regex_replace(text, place, "..."), blanks, " "));
    return messages;
}

// A message as the page names it ("525", "SPOOL 70"): bare numbers are the
// input's.
std::string messageKey(const std::string& named) {
    return named.find(' ') == std::string::npos ? "INPUT " + named : named;
}

// What the messages of the keywords page lack against the catalogs: every
// row of its message table holds the catalog's text (a note in brackets
// after it aside), and every message a keyword's row is refused with is one
// of the catalogs'.
std::vector<std::string> messageFindings(const DOCPAGES::Page& page, const std::map<std::string, std::string>& catalog) {
    std::vector<std::string> findings;
    static const std::regex note(R"(\s*\([^()]*\)\s*$)");
    static const std::regex blanks(R"(\s+)");
    static const std::regex named(R"(\b((?:[A-Z][A-Z0-9_]{2,7} )?[0-9]{2,4})\b)");
    for (const auto& r : page.rows) {
        const std::string where = "line " + std::to_string(r.line) + ": ";
        if (!r.headers.empty() && r.headers[0] == "Number" && r.cells.size() >= 2) {
            const std::string key = messageKey(r.cells[0]);
            const auto it = catalog.find(key);
            if (it == catalog.end()) {
                findings.push_back(where + "the message " + r.cells[0] + " is in no catalog");
                continue;
            }
            const std::string text = std::regex_replace(std::regex_replace(r.cells[1], note, ""), blanks, " ");
            if (text != it->second)
                findings.push_back(where + "the message " + r.cells[0] + " reads \"" + it->second + "\", not \"" +
                                   text + "\"");
        }
        if (r.headers.size() == 6 && r.headers[0] == "Keyword" && r.cells.size() == 6) {
            const std::string& refused = r.cells[5];
            for (auto m = std::sregex_iterator(refused.begin(), refused.end(), named); m != std::sregex_iterator(); ++m)
                if (!catalog.count(messageKey((*m)[1].str())))
                    findings.push_back(where + "the refusal " + (*m)[1].str() + " is no message of the catalogs");
        }
    }
    return findings;
}

TEST(InputReference, FindsAMessageThatTheCatalogDoesNotHold) {
    DOCPAGES::Page page;
    page.rows.push_back({10, {"525", "Warning: Incorrect values were found."}, {"Number", "Message"}, "Messages"});
    page.rows.push_back({11, {"110", "Warning: Keyword not known."}, {"Number", "Message"}, "Messages"});
    page.rows.push_back({12, {"4711", "Warning: Planted."}, {"Number", "Message"}, "Messages"});
    page.rows.push_back({13, {"SPOOL 20", "Error: I/O-error during read: ... (a table is missing)"}, {"Number", "Message"},
                         "Messages"});
    page.rows.push_back({14,
                         {"`#plante`", "a", "b", "c", "d", "3040, 4712 (then 0), SPOOL 70"},
                         {"Keyword", "Meaning", "Value", "Default", "Allowed", "Refused with"},
                         "The run"});
    const auto findings = messageFindings(page, catalogMessages());
    EXPECT_EQ(findings, (std::vector<std::string>{
                            "line 11: the message 110 reads \"Warning: Keyword unknown.\", not \"Warning: Keyword "
                            "not known.\"",
                            "line 12: the message 4711 is in no catalog",
                            "line 14: the refusal 4712 is no message of the catalogs"}));
}

TEST(InputReference, TheMessagesOfTheKeywordsAreTheCatalogs) {
    const DOCPAGES::Page page = DOCPAGES::readPage(kSources, kSources / "docs" / "input" / "keywords.md");
    ASSERT_FALSE(page.lines.empty()) << "docs/input/keywords.md cannot be read";
    const auto catalog = catalogMessages();
    ASSERT_TRUE(catalog.count("INPUT 525") && catalog.count("SPOOL 70") && catalog.count("TLVTOOLS 420"));
    for (const auto& f : messageFindings(page, catalog)) ADD_FAILURE() << "keywords.md: " << f;
}

// ---------------------------------------------------------------------------
// Table fields

// The fields a source asks its tables for, or tests the presence of.
std::set<std::string> requestedFields(const std::string& whole) {
    // The lines that may hold a request, each with the line before it (a
    // request's name and kind may stand on two lines): the expressions are
    // slow on a whole source.
    std::string source;
    {
        std::istringstream in(whole);
        std::string before;
        for (std::string line; std::getline(in, line); before = line)
            if (line.find("DB") != std::string::npos || line.find("kField") != std::string::npos)
                source += before + "\n" + line + "\n";
    }
    static const std::regex request(R"re(\{\s*"([a-z0-9_]+)"\s*,\s*kField(Integer|Real|Text|Date))re");
    static const std::regex presence(R"re(DBFIELDL\("([a-z0-9_]+)"\))re");
    static const std::regex position(R"re(DBPOSITION\("([a-z0-9_]+)"\))re");
    // A field read from a record by its name: DBASCI(text, "name", ...).
    static const std::regex read(R"re(DB(ASCI|INT|REA8|REA)\(\s*\w+\s*,\s*"([a-z0-9_]+)")re");
    std::set<std::string> fields;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), read); it != std::sregex_iterator(); ++it)
        fields.insert((*it)[2].str());
    for (const std::regex* r : {&request, &presence, &position})
        for (auto it = std::sregex_iterator(source.begin(), source.end(), *r); it != std::sregex_iterator(); ++it)
            fields.insert((*it)[1].str());
    return fields;
}

// The fields documented per source file: the field rows of every section
// whose "Read by" line names the file.
struct Documented {
    std::map<std::string, std::set<std::string>> fields;  // source -> fields
    std::vector<std::string> findings;
};

// The names of a field cell: `a`, `b`, and `x1` to `x10`.
std::vector<std::string> fieldNames(const std::string& cell) {
    std::vector<std::string> names;
    const auto spans = DOCPAGES::codeSpans(cell);
    for (const auto& s : spans) names.push_back(s);
    static const std::regex range(R"(`([a-z_]+)([0-9]+)([a-z_]*)` to `([a-z_]+)([0-9]+)([a-z_]*)`)");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), range); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        if (m[1] != m[4] || m[3] != m[6]) continue;
        for (int k = std::stoi(m[2]); k <= std::stoi(m[5]); ++k) names.push_back(m[1].str() + std::to_string(k) + m[3].str());
    }
    return names;
}

// The sources each heading's section of a page names after "Read by"
// (engine/...), and a finding for each that does not exist.
std::map<std::string, std::vector<std::string>> sectionReaders(const DOCPAGES::Page& page,
                                                               std::vector<std::string>& findings) {
    std::map<std::string, std::vector<std::string>> readers;
    std::string heading;
    static const std::regex headingLine(R"(^#{1,6}\s+(.*?)\s*$)");
    for (size_t k = 0; k < page.lines.size(); ++k) {
        std::smatch m;
        if (std::regex_match(page.lines[k], m, headingLine)) heading = m[1].str();
        if (page.lines[k].rfind("Read by", 0) != 0) continue;
        std::string paragraph;
        for (size_t j = k; j < page.lines.size() && !DOCPAGES::trim(page.lines[j]).empty(); ++j)
            paragraph += page.lines[j] + " ";
        for (const auto& span : DOCPAGES::codeSpans(paragraph)) {
            if (span.rfind("engine/", 0) != 0) continue;
            readers[heading].push_back(span);
            if (!fs::exists(kSources / span))
                findings.push_back(page.name + ":" + std::to_string(k + 1) + ": " + span + " does not exist");
        }
    }
    return readers;
}

Documented documentedFields() {
    Documented d;
    static const std::vector<std::string> kColumns = {"Field", "Type", "Width", "Unit", "Meaning", "Range"};
    for (const auto& e : fs::directory_iterator(kSources / "docs" / "input")) {
        if (e.path().extension() != ".md") continue;
        const DOCPAGES::Page page = DOCPAGES::readPage(kSources, e.path());
        const auto readers = sectionReaders(page, d.findings);
        for (const auto& r : page.rows) {
            if (r.headers.empty() || r.headers[0] != "Field") continue;
            if (r.headers != kColumns)
                d.findings.push_back(page.name + ":" + std::to_string(r.line) +
                                     ": a field table's columns are Field, Type, Width, Unit, Meaning, Range");
            for (size_t c = 1; c < r.headers.size(); ++c)
                if (c >= r.cells.size() || r.cells[c].empty())
                    d.findings.push_back(page.name + ":" + std::to_string(r.line) + ": the row says nothing under \"" +
                                         r.headers[c] + "\"");
            const auto it = readers.find(r.heading);
            if (it == readers.end()) {
                d.findings.push_back(page.name + ":" + std::to_string(r.line) + ": the section \"" + r.heading +
                                     "\" names no reader (\"Read by `engine/input/...`\")");
                continue;
            }
            for (const auto& source : it->second)
                for (const auto& name : fieldNames(r.cells[0])) d.fields[source].insert(name);
        }
    }
    return d;
}

// The fields of the sources that have no row.
std::vector<std::string> fieldFindings(const std::map<std::string, std::string>& sources, const Documented& d) {
    std::vector<std::string> findings = d.findings;
    for (const auto& [file, text] : sources) {
        const auto fields = requestedFields(text);
        if (fields.empty()) continue;
        const auto it = d.fields.find(file);
        for (const auto& f : fields)
            if (it == d.fields.end() || !it->second.count(f))
                findings.push_back(file + ": the field " + f + " has no row in docs/input/");
    }
    return findings;
}

// The sources of the engine that read a table by its fields but no table
// of the user's: what each reads instead.
const std::map<std::string, std::string> kNoInputTable = {
    {"engine/input/subinp_reader.cpp", "the common pattern's own example request"},
    {"engine/output/outpa00_cells.cpp", "the result table it has just written, before it is put in place"},
};

// The sources of the readers: every source of engine/ (in any folder, so
// that a reader added outside engine/input/ is found too) and every source
// a section names.
std::map<std::string, std::string> readerSources(const Documented& d) {
    std::map<std::string, std::string> sources;
    for (const auto& e : fs::recursive_directory_iterator(kSources / "engine"))
        if (e.is_regular_file() && e.path().extension() == ".cpp")
            sources[fs::relative(e.path(), kSources).generic_string()] = FILEBYTES::read(e.path());
    for (const auto& [file, fields] : d.fields) sources[file] = FILEBYTES::read(kSources / file);
    for (const auto& [file, why] : kNoInputTable) sources.erase(file);
    return sources;
}

// The sections of field tables that do not name the keyword that brings
// their table in (a keyword of the engine, in backticks, before the table),
// the control data set aside, which holds the keywords.
std::vector<std::string> sectionKeywordFindings(const DOCPAGES::Page& page, const std::set<std::string>& keywords) {
    std::vector<std::string> findings;
    static const std::regex headingLine(R"(^#{1,6}\s+(.*?)\s*$)");
    std::string heading, text;
    bool table = false, reported = false;
    for (size_t k = 0; k < page.lines.size(); ++k) {
        const std::string& line = page.lines[k];
        std::smatch m;
        if (std::regex_match(line, m, headingLine)) {
            heading = m[1].str();
            text.clear();
            table = reported = false;
            continue;
        }
        if (line.rfind("| Field |", 0) == 0) table = true;
        if (!table) {
            text += line + " ";
            continue;
        }
        if (reported || heading == "The control data set") continue;
        bool named = false;
        for (const auto& span : DOCPAGES::codeSpans(text))
            if (!span.empty() && span[0] == '#' && keywords.count(key7(span))) named = true;
        if (!named)
            findings.push_back(page.name + ":" + std::to_string(k + 1) + ": the section \"" + heading +
                               "\" does not name the keyword that brings its table in");
        reported = true;
    }
    return findings;
}

std::set<std::string> allKeywords() {
    std::set<std::string> keys;
    for (const auto& k : codeKeywords()) keys.insert(k);
    for (const auto& [twin, primary] : codeTwins()) keys.insert(twin);
    return keys;
}

TEST(InputReference, FindsATableSectionWithoutItsKeyword) {
    DOCPAGES::Page page;
    page.name = "planted.md";
    page.lines = {"## Planted table", "", "The table of `#plante`.", "", "| Field | Type | Width | Unit | Meaning | Range |",
                  "|---|---|---|---|---|---|", "| `a` | N | 1 | - | a | - |", "## Zone table", "",
                  "The table of `#zone`.", "", "| Field | Type | Width | Unit | Meaning | Range |"};
    EXPECT_EQ(sectionKeywordFindings(page, allKeywords()),
              std::vector<std::string>{
                  "planted.md:5: the section \"Planted table\" does not name the keyword that brings its table in"});
}

TEST(InputReference, EveryTableSectionNamesItsKeyword) {
    const auto keywords = allKeywords();
    for (const auto& e : fs::directory_iterator(kSources / "docs" / "input")) {
        if (e.path().extension() != ".md") continue;
        for (const auto& f : sectionKeywordFindings(DOCPAGES::readPage(kSources, e.path()), keywords)) ADD_FAILURE() << f;
    }
}

TEST(InputReference, FindsAPlantedFieldWithoutItsRow) {
    const Documented d = documentedFields();
    auto sources = readerSources(d);
    ASSERT_TRUE(sources.count("engine/input/subinp_lakes.cpp"));
    sources["engine/input/subinp_lakes.cpp"] += "\nREQUESTFIELDS(table, {{\"planted\", kFieldReal, false}});\n";
    sources["engine/input/subinp_planted.cpp"] = "if (DBASE::DBFIELDL(\"sown\") > 0) return;\n";
    // A reader outside engine/input/ that reads its field from the record.
    sources["engine/graphics/planted.cpp"] = "DBASE::DBREA8(text, \"depth\", depth, flag);\n";
    const auto findings = fieldFindings(sources, d);
    EXPECT_NE(std::find(findings.begin(), findings.end(),
                        "engine/input/subinp_lakes.cpp: the field planted has no row in docs/input/"),
              findings.end())
        << ::testing::PrintToString(findings);
    EXPECT_NE(std::find(findings.begin(), findings.end(),
                        "engine/input/subinp_planted.cpp: the field sown has no row in docs/input/"),
              findings.end());
    EXPECT_NE(std::find(findings.begin(), findings.end(),
                        "engine/graphics/planted.cpp: the field depth has no row in docs/input/"),
              findings.end());
}

TEST(InputReference, ReadsTheFieldsOfEveryKindOfRequest) {
    const auto fields = requestedFields(
        "REQUESTFIELDS(table, {{\"hres\", kFieldReal, true}});\n"
        "if (DBASE::DBFIELDL(\"zexp\") > 0) {}\n"
        "const int32_t at = DBASE::DBPOSITION(\"fgwid\");\n"
        "DBASE::DBASCI(text, \"del\", field, flag);\n"
        "DBASE::DBINT(text, \"grid_type\", type, flag);\n"
        "DBASE::DBREA(text, \"z\", z, flag);\n"
        "DBASE::DBREA8(text, \"sohlhoehe\", bed, flag);\n"
        "DBASE::DBASCI(text, field, value, flag);\n");
    EXPECT_EQ(fields, (std::set<std::string>{"hres", "zexp", "fgwid", "del", "grid_type", "z", "sohlhoehe"}));
}

// ---------------------------------------------------------------------------
// Required fields

// The fields a source asks its tables for with the flag "required", and
// those it asks for without it (a field of both kinds in one source, two
// tables of one source that differ in it, is left to the pages).
struct Requirements {
    std::set<std::string> required, optional;
};

Requirements requirements(const std::string& source) {
    static const std::regex request(
        R"re(\{\s*"([a-z0-9_]+)"\s*,\s*kField(?:Integer|Real|Text|Date)\s*,\s*(true|false)\s*\})re");
    static const std::regex added(
        R"re(add\(\s*"([a-z0-9_]+)"\s*,\s*kField(?:Integer|Real|Text|Date)\s*,\s*(true|false)\s*\))re");
    Requirements r;
    for (const std::regex* e : {&request, &added})
        for (auto it = std::sregex_iterator(source.begin(), source.end(), *e); it != std::sregex_iterator();
             ++it)
            ((*it)[2] == "true" ? r.required : r.optional).insert((*it)[1].str());
    return r;
}

// A row of a field table: its section's sources, its fields and its meaning.
struct FieldRow {
    std::string where;  // page:line
    std::vector<std::string> sources, names;
    std::string meaning;
};

std::vector<FieldRow> fieldRows() {
    std::vector<FieldRow> rows;
    for (const auto& e : fs::directory_iterator(kSources / "docs" / "input")) {
        if (e.path().extension() != ".md") continue;
        const DOCPAGES::Page page = DOCPAGES::readPage(kSources, e.path());
        std::vector<std::string> missing;  // (the check of the fields' rows names them)
        auto readers = sectionReaders(page, missing);
        for (const auto& r : page.rows) {
            if (r.headers.empty() || r.headers[0] != "Field" || r.cells.size() < 5) continue;
            rows.push_back({page.name + ":" + std::to_string(r.line), readers[r.heading],
                            fieldNames(r.cells[0]), r.cells[4]});
        }
    }
    return rows;
}

// Whether a row's meaning calls the field required: it begins with
// "required" (every field of the row, maybe in a case it names), or it
// names the field before "required" ("`kf1` required", "`gwn1`, `gwn2`
// required").
bool calledRequired(const std::string& meaning, const std::string& name) {
    if (meaning.rfind("required", 0) == 0) return true;
    const std::regex named("`" + name + "`(, `[a-z0-9_]+`)* required");
    return std::regex_search(meaning, named);
}

// What the pages say against what the readers ask for: a field that a
// reader requires and that its row does not call required, and a row that
// calls its fields required without a case ("required; ...") while no
// reader of its section requires one of them.
std::vector<std::string> requirementFindings(const std::vector<FieldRow>& rows,
                                             const std::map<std::string, std::string>& sources) {
    std::vector<std::string> findings;
    std::map<std::string, Requirements> of;
    for (const auto& [file, text] : sources) of[file] = requirements(text);
    for (const FieldRow& row : rows) {
        for (const std::string& name : row.names) {
            bool required = false, optional = false;
            for (const std::string& file : row.sources) {
                const auto it = of.find(file);
                if (it == of.end()) continue;
                const Requirements& r = it->second;
                required = required || (r.required.count(name) != 0 && r.optional.count(name) == 0);
                optional = optional || (r.optional.count(name) != 0 && r.required.count(name) == 0);
            }
            if (required && !calledRequired(row.meaning, name))
                findings.push_back(row.where + ": the field " + name +
                                   " is required, its row does not say so");
            if (optional && !required && row.meaning.rfind("required;", 0) == 0)
                findings.push_back(row.where + ": the row calls " + name +
                                   " required, its reader does not require it");
        }
    }
    return findings;
}

TEST(InputReference, FindsARequiredFieldThePageDoesNotCallRequired) {
    const std::map<std::string, std::string> sources = {
        {"engine/input/planted.cpp",
         "{{\"name\", kFieldText, true}, {\"is\", kFieldInteger, false}, {\"kf1\", kFieldReal, true},\n"
         "fields.add(\"gwn1\", kFieldReal, true); fields.add(\"gwn3\", kFieldReal, true);"}};
    const std::vector<std::string> reader = {"engine/input/planted.cpp"};
    const std::vector<FieldRow> rows = {
        {"p:1", reader, {"name"}, "the boundary's name"},
        {"p:2", reader, {"is"}, "required; the column"},
        {"p:3", reader, {"kf1", "ke1"}, "`kf1` required; the conductivity"},
        {"p:4", reader, {"gwn1", "gwn2", "gwn3"}, "`gwn1`, `gwn2` required; rates"}};
    EXPECT_EQ(requirementFindings(rows, sources),
              (std::vector<std::string>{"p:1: the field name is required, its row does not say so",
                                        "p:2: the row calls is required, its reader does not require it",
                                        "p:4: the field gwn3 is required, its row does not say so"}));
}

TEST(InputReference, EveryRequiredFieldIsCalledRequired) {
    const Documented d = documentedFields();
    const auto rows = fieldRows();
    ASSERT_GT(rows.size(), 200u);
    for (const auto& f : requirementFindings(rows, readerSources(d))) ADD_FAILURE() << f;
}

TEST(InputReference, EveryFieldOfEveryReaderHasItsRow) {
    const Documented d = documentedFields();
    ASSERT_GT(d.fields.size(), 30u);
    for (const auto& f : fieldFindings(readerSources(d), d)) ADD_FAILURE() << f;
}

}  // namespace
