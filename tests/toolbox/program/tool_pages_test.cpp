// Every tool of the tool list has its page: for each tool that the program
// registers (installAll, as at start-up), docs/tools/<Name>.md, the name
// exactly as registered, exists, the tool table of the README links it in
// the tool's row, and the page has the parts a user looks for: what the tool
// reads, its questions in order with their defaults, what it writes, its
// command line and whether it needs a window (its command line's part says
// so), and its messages. Checked first with a planted tool that has no
// page and a planted page that does not say whether it needs a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/doc_pages.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/launcher/tlvtools.h"
#include "toolbox/program/talveron_install.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = VELDRA_SOURCES;

// The parts of a tool's page, as its headings.
const std::vector<std::string> kParts = {"What it reads", "Questions", "What it writes", "Command line", "Messages"};

std::vector<std::string> pageFindings(const std::vector<std::string>& tools, const fs::path& root) {
    std::vector<std::string> findings;
    const DOCPAGES::Page readme = DOCPAGES::readPage(root, root / "README.md");
    std::set<std::string> linked;
    for (const auto& r : readme.rows) {
        if (r.headers.empty() || r.headers[0] != "tool") continue;
        const std::string& cell = r.cells[0];
        const size_t open = cell.find('['), close = cell.find("](docs/tools/");
        if (open != 0 || close == std::string::npos) continue;
        const std::string name = cell.substr(1, close - 1);
        if (cell.substr(close + 2) == "docs/tools/" + name + ".md)") linked.insert(name);
    }
    for (const auto& tool : tools) {
        const fs::path page = root / "docs" / "tools" / (tool + ".md");
        if (!fs::exists(page)) {
            findings.push_back(tool + ": no page docs/tools/" + tool + ".md");
            continue;
        }
        if (!linked.count(tool)) findings.push_back(tool + ": the README's tool table does not link its page");
        const DOCPAGES::Page p = DOCPAGES::readPage(root, page);
        std::set<std::string> headings;
        for (const auto& line : p.lines)
            if (line.rfind("## ", 0) == 0) headings.insert(DOCPAGES::trim(line.substr(3)));
        for (const auto& part : kParts)
            if (!headings.count(part)) findings.push_back(tool + ": its page has no part \"## " + part + "\"");
        // The command line's part says whether the tool needs a window.
        bool inCommandLine = false, saysWindow = false;
        for (const auto& line : p.lines) {
            if (line.rfind("## ", 0) == 0) inCommandLine = DOCPAGES::trim(line.substr(3)) == "Command line";
            if (inCommandLine && (line.find("window") != std::string::npos || line.find("display") != std::string::npos))
                saysWindow = true;
        }
        if (headings.count("Command line") && !saysWindow)
            findings.push_back(tool + ": its command line does not say whether it needs a window");
    }
    return findings;
}

class ToolPages : public LauncherFixture {};

std::vector<std::string> registeredTools() {
    TLV::installAll();
    std::vector<std::string> tools;
    for (int32_t k = 1; k <= TLV::kToolCount; ++k)
        if (TLV::LAUNCH.routines[static_cast<size_t>(k - 1)] != nullptr)
            tools.push_back(FIXEDTEXT::trimRight(TLV::toolShortNames()[static_cast<size_t>(k - 1)]));
    return tools;
}

TEST_F(ToolPages, FindsAPlantedToolWithoutItsPage) {
    auto tools = registeredTools();
    tools.push_back("Tlvplant");
    const auto findings = pageFindings(tools, kSources);
    EXPECT_NE(std::find(findings.begin(), findings.end(), "Tlvplant: no page docs/tools/Tlvplant.md"), findings.end())
        << ::testing::PrintToString(findings);
}

TEST_F(ToolPages, FindsAPageThatDoesNotSayWhetherItNeedsAWindow) {
    const fs::path root = fs::path(::testing::TempDir()) / "tool_pages_planted";
    fs::remove_all(root);
    fs::create_directories(root / "docs" / "tools");
    {
        std::ofstream readme(root / "README.md");
        readme << "| tool | what |\n|---|---|\n| [Tlvplant](docs/tools/Tlvplant.md) | a planted tool |\n";
        std::ofstream page(root / "docs" / "tools" / "Tlvplant.md");
        page << "# Tlvplant\n\n## What it reads\n\nA file.\n\n## Questions\n\nNone.\n\n## What it writes\n\n"
                "A table.\n\n## Command line\n\n`talveron Tlvplant file`\n\n## Messages\n\nNone.\n";
    }
    EXPECT_EQ(pageFindings({"Tlvplant"}, root),
              std::vector<std::string>{"Tlvplant: its command line does not say whether it needs a window"});
    fs::remove_all(root);
}

TEST_F(ToolPages, EveryRegisteredToolHasItsPage) {
    const auto tools = registeredTools();
    EXPECT_EQ(tools.size(), static_cast<size_t>(TLV::kToolCount));
    for (const auto& f : pageFindings(tools, kSources)) ADD_FAILURE() << f;
}

}  // namespace
