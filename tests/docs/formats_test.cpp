// The pages of docs/formats/ name the code that writes and the code that
// reads their file family: each page has its section "Writers and readers"
// with a paragraph "Written by" and one "Read by", each naming at least one
// source of the repository, and every source the section names exists, so
// that a writer or reader moved or renamed without its page fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/doc_pages.h"

namespace {

namespace fs = std::filesystem;

// Source paths on planted pages are resolved against this root too, though the pages themselves
// lie in the test output folder, so the sources they name as existing must be real files of the
// tree.
const fs::path kSources = VELDRA_SOURCES;

// The whole span must match: `engine/output/output_series.cpp` counts, while a folder, a path
// under docs/ or a command that merely contains a source path is passed over without a finding.
bool isSource(const std::string& span) {
    static const std::regex source(R"(^(engine|foundation|toolbox)/[A-Za-z0-9_/]+\.(cpp|h)$)");
    return std::regex_match(span, source);
}

// What the page's section lacks.
std::vector<std::string> formatFindings(const DOCPAGES::Page& page, const fs::path& root) {
    std::vector<std::string> findings;
    static const std::regex headingLine(R"(^(#{1,6})\s+(.*?)\s*$)");
    bool inSection = false, found = false;
    int written = 0, read = 0;
    for (size_t k = 0; k < page.lines.size(); ++k) {
        std::smatch m;
        if (std::regex_match(page.lines[k], m, headingLine)) {
            // Any heading, of whatever level, ends the section unless its title is exactly this
            // text, so a subheading inside the section closes it as well.
            inSection = m[2].str() == "Writers and readers";
            found = found || inSection;
            continue;
        }
        if (!inSection) continue;
        const bool writers = page.lines[k].rfind("Written by", 0) == 0, readers = page.lines[k].rfind("Read by", 0) == 0;
        if (!writers && !readers) continue;
        std::string paragraph;
        // The paragraph runs to the next blank line or the end of the page, so a source on a
        // wrapped line still counts. The added space keeps words at line ends apart.
        for (size_t j = k; j < page.lines.size() && !DOCPAGES::trim(page.lines[j]).empty(); ++j)
            paragraph += page.lines[j] + " ";
        int named = 0;
        for (const auto& span : DOCPAGES::codeSpans(paragraph)) {
            if (!isSource(span)) continue;
            // Counted before the file is looked up, so a moved source is reported as not existing
            // and not also as a missing writer or reader. The finding carries the one-based line
            // where the paragraph starts: index 4 gives "planted.md:5".
            ++named;
            if (!fs::exists(root / span))
                findings.push_back(page.name + ":" + std::to_string(k + 1) + ": " + span + " does not exist");
        }
        (writers ? written : read) += named;
    }
    // Without the section both counts are zero, so this finding stands alone instead of bringing
    // two more that follow from it.
    if (!found) return {page.name + ": no section \"Writers and readers\""};
    if (written == 0) findings.push_back(page.name + ": names no writer (\"Written by `engine/...`\")");
    if (read == 0) findings.push_back(page.name + ": names no reader (\"Read by `toolbox/...`\")");
    return findings;
}

// Each call overwrites the same file. The temporary stream closes at the end of its statement, so
// the text is on disk before readPage opens it. Passing the file's own folder as root makes the
// page's name plain "planted.md", which the expected findings begin with.
DOCPAGES::Page plantedPage(const std::string& text) {
    const fs::path file = fs::path(VELDRA_TEST_OUTPUT) / "docs_formats_planted" / "planted.md";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return DOCPAGES::readPage(file.parent_path(), file);
}

TEST(FormatPages, FindPlantedFaults) {
    struct Case {
        const char* text;
        const char* finding;
    };
    const Case cases[] = {
        {"# Planted\n\nA family.\n", "planted.md: no section \"Writers and readers\""},
        {"# Planted\n\n## Writers and readers\n\nWritten by `engine/output/moved_away.cpp`.\n\nRead by "
         "`toolbox/tools/hydrograph/inpgang.cpp`.\n",
         "planted.md:5: engine/output/moved_away.cpp does not exist"},
        {"# Planted\n\n## Writers and readers\n\nWritten by the engine.\n\nRead by "
         "`toolbox/tools/hydrograph/inpgang.cpp`.\n",
         "planted.md: names no writer (\"Written by `engine/...`\")"},
        {"# Planted\n\n## Writers and readers\n\nWritten by `engine/output/output_series.cpp`.\n\nRead by\nno one.\n",
         "planted.md: names no reader (\"Read by `toolbox/...`\")"},
    };
    for (const Case& c : cases) {
        const auto findings = formatFindings(plantedPage(c.text), kSources);
        // The finding must match in full, but others may stand beside it.
        EXPECT_NE(std::find(findings.begin(), findings.end(), c.finding), findings.end())
            << c.text << ::testing::PrintToString(findings);
    }
    // The counterpart without faults, with the reader on the line after "Read by", must give no
    // finding at all.
    const auto sound = formatFindings(plantedPage("# Planted\n\n## Writers and readers\n\nWritten by "
                                                  "`engine/output/output_series.cpp`.\n\nRead by\n"
                                                  "`toolbox/tools/hydrograph/inpgang.cpp`.\n"),
                                      kSources);
    EXPECT_TRUE(sound.empty()) << ::testing::PrintToString(sound);
}

TEST(FormatPages, EveryPageNamesItsWritersAndReaders) {
    int pages = 0;
    for (const auto& e : fs::directory_iterator(kSources / "docs" / "formats")) {
        if (e.path().extension() != ".md" || e.path().filename() == "README.md") continue;
        ++pages;
        for (const auto& f : formatFindings(DOCPAGES::readPage(kSources, e.path()), kSources)) ADD_FAILURE() << f;
    }
    // Keeps the test from passing when the loop met few pages or none.
    EXPECT_GE(pages, 4);
}

}  // namespace
