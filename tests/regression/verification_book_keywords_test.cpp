// The verification book's table of the input pages: every keyword and
// field of a table on a page of docs/input/ (the first column of its rows),
// with the tests whose models give it, found by their text: a keyword by
// its first seven characters after a quote ("#statio, as the engine
// compares them; a shorter one whole between quotes, "#s0"), a field by its name in capitals between quotes ("NAMKF").
// The book's tests are named first, then the other whole runs, then the
// rest; "none" where no test gives it. Beside them, from the checked-in
// list docs/verification/keyword-checks.txt, the test case that holds the
// number the keyword or field sets to a hand value, and what it checks;
// "given only" where no case does. VELDRA_UPDATE_BOOK=1 writes the table
// anew; the test fails when a page has a keyword or field that the
// checked-in table does not list, or the table one that no page has, so
// that the list cannot drift from the pages, and when the list names a row
// that no page has or a test case that no test source defines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// A row of an input page's table: the page, the section above the table and
// the row's first cell as the page writes it.
struct Entry {
    std::string page, section, name;
    bool operator==(const Entry& o) const = default;
    bool operator<(const Entry& o) const {
        return std::tie(page, section, name) < std::tie(o.page, o.section, o.name);
    }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> l;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) l.push_back(line);
    return l;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The names in backticks of a cell.
std::vector<std::string> namesOf(const std::string& cell) {
    std::vector<std::string> names;
    for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at)) {
        const size_t end = cell.find('`', at + 1);
        if (end == std::string::npos) break;
        names.push_back(cell.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return names;
}

// Every row of every table of the input pages whose first cell names a
// keyword or a field in backticks.
std::vector<Entry> pageEntries() {
    std::vector<Entry> entries;
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(fs::path(VELDRA_SOURCES) / "docs" / "input"))
        if (e.path().extension() == ".md") pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    for (const fs::path& page : pages) {
        std::string text;
        EXPECT_TRUE(FILEBYTES::read(page, text)) << page;
        std::string section;
        for (const std::string& line : linesOf(text)) {
            if (line.rfind("#", 0) == 0) section = trimmed(line.substr(line.find(' ') + 1));
            if (line.rfind("| `", 0) != 0) continue;
            const std::string cell = trimmed(line.substr(1, line.find('|', 1) - 1));
            if (namesOf(cell).empty()) continue;
            entries.push_back({page.filename().string(), section, cell});
        }
    }
    return entries;
}

// The texts by which a test's model gives a name of a cell: a kind of the
// boundary nodes table (a row of one character there) by its letter in
// quotes in a test that gives the field ART (casesOf); a name of digits
// alone is no name a test can be found by.
std::vector<std::string> needles(const Entry& entry) {
    std::vector<std::string> n;
    for (const std::string& name : namesOf(entry.name)) {
        if (name.empty() || name.find('<') != std::string::npos || name.find(' ') != std::string::npos) continue;
        if (name.size() == 1 && entry.section == "Boundary nodes table") {
            n.push_back("\"" + name + "\"");
        } else if (name.find_first_not_of("0123456789") == std::string::npos) {
            continue;
        } else if (entry.section == "The project") {
            // A key of the catalogue: a line "geoout   ./result" of a
            // test's catalogue text, or the key alone between quotes.
            n.push_back("\"" + name + " ");
            n.push_back("\\n" + name + " ");
            n.push_back("\"" + name + "\"");
        } else if (entry.section == "Table names") {
            n.push_back("\"" + name + "\"");  // a model's name
        } else if (name[0] == '#') {
            // A keyword shorter than seven characters matches only itself.
            n.push_back(name.size() < 7 ? "\"" + name + "\"" : "\"" + name.substr(0, 7));
        } else {
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            n.push_back("\"" + upper + "\"");
        }
    }
    return n;
}

// The test sources by path below tests/, with their text.
std::map<std::string, std::string> testSources() {
    std::map<std::string, std::string> sources;
    const fs::path root = fs::path(VELDRA_SOURCES) / "tests";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.size() < 9 || name.substr(name.size() - 9) != "_test.cpp") continue;
        if (fs::path(VELDRA_BOOK_TEST).filename() == e.path().filename()) continue;  // this test names them all
        std::string text;
        if (FILEBYTES::read(e.path(), text)) sources[fs::relative(e.path(), root).generic_string()] = text;
    }
    return sources;
}

// The tests that give the row's names, the book's first, then the whole
// runs, at most three; "none" without one.
std::string casesOf(const Entry& entry, const std::map<std::string, std::string>& sources) {
    const std::vector<std::string> n = needles(entry);
    std::vector<std::string> book, whole, other;
    for (const auto& [path, text] : sources) {
        const bool kind = entry.section == "Boundary nodes table" && namesOf(entry.name).front().size() == 1;
        if (kind && text.find("\"ART\"") == std::string::npos) continue;
        const bool gives = std::any_of(n.begin(), n.end(), [&](const std::string& s) { return text.find(s) != std::string::npos; });
        if (!gives) continue;
        const std::string stem = fs::path(path).stem().string();
        if (stem.rfind("verification_book_", 0) == 0)
            book.push_back(stem);
        else if (path.rfind("regression/", 0) == 0 || stem.find("whole_run") != std::string::npos ||
                 stem.find("_run_test") != std::string::npos)
            whole.push_back(stem);
        else
            other.push_back(stem);
    }
    std::vector<std::string> all = book;
    all.insert(all.end(), whole.begin(), whole.end());
    all.insert(all.end(), other.begin(), other.end());
    if (all.empty()) return "none";
    std::string cases;
    for (size_t k = 0; k < std::min<size_t>(all.size(), 3); ++k) cases += (k ? ", " : "") + all[k];
    if (all.size() > 3) cases += " (+" + std::to_string(all.size() - 3) + ")";
    return cases;
}

// A row of the list of hand checks: the entry it checks, the test case
// (suite.name) and what it checks, with the line it stands in.
struct HandCheck {
    Entry entry;
    std::string testCase, what;
    int line = 0;
};

// The list docs/verification/keyword-checks.txt: a line "page | table |
// keyword or field | suite.name | what it checks" per check, "#" lines and
// blank lines between them. A line of another form is reported.
std::vector<HandCheck> handChecks(const std::string& text) {
    std::vector<HandCheck> checks;
    int number = 0;
    for (const std::string& line : linesOf(text)) {
        ++number;
        if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
        std::vector<std::string> cells;
        for (size_t at = 0;;) {
            const size_t bar = cells.size() < 4 ? line.find(" | ", at) : std::string::npos;
            cells.push_back(trimmed(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
            if (bar == std::string::npos) break;
            at = bar + 3;
        }
        if (cells.size() != 5 || cells[3].find('.') == std::string::npos || cells[4].empty()) {
            ADD_FAILURE() << "keyword-checks.txt, line " << number << ": not \"page | table | keyword or field | "
                          << "suite.name | what it checks\": " << line;
            continue;
        }
        checks.push_back({{cells[0], cells[1], cells[2]}, cells[3], cells[4], number});
    }
    return checks;
}

// The test cases the test sources define, as "suite.name": each line
// that opens with TEST(, TEST_F( or TEST_P( and names its suite and case.
std::set<std::string> definedCases(const std::map<std::string, std::string>& sources) {
    std::set<std::string> cases;
    const auto word = [](const std::string& s, size_t& at) {
        while (at < s.size() && s[at] == ' ') ++at;
        const size_t from = at;
        while (at < s.size() && (std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == '_')) ++at;
        return s.substr(from, at - from);
    };
    for (const auto& [path, text] : sources)
        for (const std::string& line : linesOf(text))
            for (const char* open : {"TEST(", "TEST_F(", "TEST_P("}) {
                if (line.rfind(open, 0) != 0) continue;
                size_t at = std::string(open).size();
                const std::string suite = word(line, at);
                while (at < line.size() && line[at] == ' ') ++at;
                if (at >= line.size() || line[at] != ',') continue;
                ++at;
                const std::string name = word(line, at);
                if (!suite.empty() && !name.empty()) cases.insert(suite + "." + name);
            }
    return cases;
}

std::string cellText(const std::string& s) {
    std::string t;
    for (char c : s) t += c == '|' ? std::string("\\|") : std::string(1, c);
    return t;
}

// The rows of a written table by their entry (the first three cells): the
// cell of their hand checks (the fifth), empty in a table without one.
std::map<Entry, std::string> tableRows(const std::string& text) {
    std::map<Entry, std::string> entries;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("| ", 0) != 0 || line.rfind("| Page ", 0) == 0) continue;
        std::vector<std::string> cells;
        std::string cell;
        for (size_t k = 1; k < line.size(); ++k) {
            if (line[k] == '\\' && k + 1 < line.size() && line[k + 1] == '|') {
                cell += '|';
                ++k;
            } else if (line[k] == '|') {
                cells.push_back(trimmed(cell));
                cell.clear();
            } else {
                cell += line[k];
            }
        }
        if (cells.size() < 4) continue;
        std::string page = cells[0];
        if (const size_t open = page.find('['), close = page.find(']'); open != std::string::npos && close != std::string::npos)
            page = page.substr(open + 1, close - open - 1);
        entries[{page, cells[1], cells[2]}] = cells.size() > 4 ? cells[4] : "";
    }
    return entries;
}

// The entries of a written table.
std::set<Entry> tableEntries(const std::string& text) {
    std::set<Entry> entries;
    for (const auto& [entry, hand] : tableRows(text)) entries.insert(entry);
    return entries;
}

TEST(VerificationBook, EveryInputKeywordAndFieldIsInTheTable) {
    const std::vector<Entry> entries = pageEntries();
    // The pages were read: the steady run's keyword and the zone table's
    // field of the conductivity are among their rows.
    for (const char* name : {"`#statio`", "`namkf`"})
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name.find(name) != std::string::npos; }))
            << name;
    const std::map<std::string, std::string> sources = testSources();
    const std::set<std::string> defined = definedCases(sources);
    ASSERT_TRUE(defined.count("VerificationBook.StripBetweenGivenHeads")) << "the test sources were read";

    // The hand checks of the list, each of a row of a page and by a test
    // case that a test source defines.
    const fs::path list = fs::path(VELDRA_SOURCES) / "docs" / "verification" / "keyword-checks.txt";
    std::string listed;
    ASSERT_TRUE(FILEBYTES::read(list, listed)) << list << " cannot be read";
    const std::set<Entry> onPages(entries.begin(), entries.end());
    std::map<Entry, std::vector<HandCheck>> checks;
    for (const HandCheck& c : handChecks(listed)) {
        EXPECT_TRUE(onPages.count(c.entry)) << "keyword-checks.txt, line " << c.line << ": " << c.entry.page << ", "
                                            << c.entry.section << ": " << c.entry.name << " is on no page";
        EXPECT_TRUE(defined.count(c.testCase))
            << "keyword-checks.txt, line " << c.line << ": no test source defines " << c.testCase;
        checks[c.entry].push_back(c);
    }

    std::string table = "<!-- Written by the test run (" VELDRA_BOOK_TEST
                        "); VELDRA_UPDATE_BOOK=1 writes it anew. -->\n\n"
                        "| Page | Table | Keyword or field | Tests that give it | Checked by hand in |\n"
                        "|---|---|---|---|---|\n";
    size_t none = 0, givenOnly = 0;
    for (const Entry& e : entries) {
        const std::string cases = casesOf(e, sources);
        none += cases == "none";
        std::string hand;
        for (const HandCheck& c : checks[e]) hand += (hand.empty() ? "" : "; ") + ("`" + c.testCase + "`: " + c.what);
        if (hand.empty()) {
            hand = "given only";
            ++givenOnly;
        }
        table += "| [" + e.page + "](../input/" + e.page + ") | " + cellText(e.section) + " | " + cellText(e.name) +
                 " | " + cases + " | " + cellText(hand) + " |\n";
    }
    const fs::path file = fs::path(VELDRA_SOURCES) / "docs" / "verification" / "keywords-table.md";
    const char* update = std::getenv("VELDRA_UPDATE_BOOK");
    if (update != nullptr && std::string(update) == "1") std::ofstream(file, std::ios::binary) << table;
    std::string kept;
    ASSERT_TRUE(FILEBYTES::read(file, kept)) << file << " is missing: run with VELDRA_UPDATE_BOOK=1";
    const std::set<Entry> inTable = tableEntries(kept);
    for (const Entry& e : onPages)
        EXPECT_TRUE(inTable.count(e)) << e.page << ", " << e.section << ": " << e.name
                                     << " is not in the table: run with VELDRA_UPDATE_BOOK=1";
    for (const Entry& e : inTable)
        EXPECT_TRUE(onPages.count(e)) << e.page << ", " << e.section << ": " << e.name
                                      << " is in the table but on no page: run with VELDRA_UPDATE_BOOK=1";
    // The generated table reads back as the entries it was made of.
    EXPECT_EQ(tableEntries(table), onPages);
    // The hand checks of the checked-in table are those of the list (the
    // tests that give a row may grow without a word).
    const std::map<Entry, std::string> keptRows = tableRows(kept), rows = tableRows(table);
    for (const auto& [entry, hand] : rows) {
        if (!keptRows.count(entry)) continue;
        EXPECT_EQ(keptRows.at(entry), hand) << entry.page << ", " << entry.section << ": " << entry.name
                                            << ": the table's hand checks are not keyword-checks.txt's: run "
                                               "with VELDRA_UPDATE_BOOK=1";
    }
    std::cout << entries.size() << " keywords and fields, " << none << " given by no test, " << givenOnly
              << " checked by hand in no case\n";
}

}  // namespace
