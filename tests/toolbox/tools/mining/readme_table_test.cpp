// The progress table of Tgb_fort's page, made as the page says: its CSV
// text and column types taken from the blocks of docs/tools/Tgb_fort.md
// that write them, and converted by
// GDAL's ogr2ogr (started with an argument vector), then read as the tool
// reads it. It must give the rows of the sessions' table
// (mining_example.h): the same names, dates, levels and points.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/doc_pages.h"
#include "tests/support/mining_example.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

// The files examtgbf.csv and examtgbf.csvt as the page first writes them:
// its first blocks ```text write=examtgbf.csv and ```text
// write=examtgbf.csvt (a later one writes the table of another pit).
bool readmeTable(std::string& csv, std::string& types) {
    const fs::path root(VELDRA_SOURCES);
    const DOCPAGES::Page page = DOCPAGES::readPage(root, root / "docs" / "tools" / "Tgb_fort.md");
    for (const auto& b : page.blocks) {
        if (b.kind != "text") continue;
        if (b.option("write") == "examtgbf.csv" && csv.empty()) csv = b.text;
        if (b.option("write") == "examtgbf.csvt" && types.empty()) types = b.text;
    }
    return !csv.empty() && !types.empty();
}

int run(const std::vector<std::string>& arguments, const fs::path& output) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ReadmeTable : public ToolProjectFixture {};

TEST_F(ReadmeTable, TheReadmesTableIsTheSessionsTable) {
    if (!OGRINFO::available()) GTEST_SKIP() << "GDAL's tools are not installed";
    std::string csv, types;
    ASSERT_TRUE(readmeTable(csv, types)) << "the blocks of Tgb_fort's page that write examtgbf.csv and examtgbf.csvt";
    std::ofstream(folder_ / "examtgbf.csv") << csv;
    std::ofstream(folder_ / "examtgbf.csvt") << types;
    ASSERT_EQ(run({"ogr2ogr", "-f", "ESRI Shapefile", (folder_ / "examtgbf.dbf").string(),
                   (folder_ / "examtgbf.csv").string()},
                  folder_ / "ogr2ogr.txt"),
              0)
        << fileContent(folder_ / "ogr2ogr.txt");
    miningexample::writeProgressTable(folder_ / "session.dbf");

    auto rows = [](const fs::path& table) {
        MINING::startRun();
        int32_t status = 0;
        double b[4] = {};
        MINING::READTGBF(table.string(), b[0], b[1], b[2], b[3], status);
        EXPECT_EQ(status, 0) << table;
        return MINING::miningRun().rows;
    };
    const auto readme = rows(folder_ / "examtgbf.dbf");
    const auto session = rows(folder_ / "session.dbf");
    ASSERT_EQ(readme.size(), session.size());
    for (size_t k = 0; k < readme.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(readme[k].name, session[k].name);
        EXPECT_EQ(readme[k].date, session[k].date);
        EXPECT_EQ(readme[k].com, session[k].com);
        EXPECT_FLOAT_EQ(readme[k].level, session[k].level);
        EXPECT_FLOAT_EQ(readme[k].kf, session[k].kf);
        EXPECT_EQ(readme[k].x, session[k].x);
        EXPECT_EQ(readme[k].y, session[k].y);
    }
}

}  // namespace
