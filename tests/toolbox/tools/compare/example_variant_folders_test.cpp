// The set-up of Tlcompar's page: the example's run copied into an
// installation as the project "example", a second copy beside it as the
// project "idle" with the values table of the run without pumping laid
// over it, the engine run there, then Tlcompar on the two runs. The
// variant reads and writes only in its own folders: every file of the
// example's copy stays byte for byte as it was, and the variant's graph
// files and hydrograph table lie in its own folder "gangline", holding its
// run (without the wells' pumping its observation wells stand higher).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "example/runprogram.h"
#include "tests/support/example_run.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/line_file_reader.h"

namespace {

namespace fs = std::filesystem;

// Every file of a folder tree with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = fileContent(e.path());
    return files;
}

class ExampleVariantFolders : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        std::string error;
        example_ = EXAMPLERUN::exampleProject(VELDRA_PROGRAM, EXAMPLE_PROJECT, root_, error);
        ASSERT_FALSE(example_.empty()) << error;
    }
    fs::path example_;
};

TEST_F(ExampleVariantFolders, TheVariantBesideTheExampleKeepsToItsOwnFolders) {
    // The example's copy holds the graphs of its own run.
    ASSERT_TRUE(fs::exists(example_ / "gangline" / "wellsq.lin"));
    const auto before = contents(example_);
    const fs::path idle = root_ / "idle";
    fs::copy(example_, idle, fs::copy_options::recursive);
    fs::copy(fs::path(EXAMPLE_PROJECT).parent_path() / "tests" / "regression" / "example-idle" / "idle", idle,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The variant's folder starts without the example's graphs, so that
    // what lies there after its run is its own.
    fs::remove_all(idle / "gangline");
    fs::remove_all(idle / "ganglinb");
    std::string error;
    ASSERT_EQ(regression::runProgram({VELDRA_PROGRAM, "run"}, idle, idle / "run.txt", error), 0)
        << error << fileContent(idle / "run.txt");

    // Not one file of the example changed, none came or went.
    const auto after = contents(example_);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
        const auto at = after.find(name);
        ASSERT_NE(at, after.end()) << name << " is gone";
        EXPECT_TRUE(at->second == bytes) << name << " changed";
    }
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << name << " came into the example";

    // The variant's graphs and its hydrograph table in its own folder,
    // those of its own run: without pumping the observation wells' heads
    // stand higher than the example's.
    for (const char* graph : {"gangline/flsq.lin", "gangline/wst___1_46_3.lin", "gangline/gwm_h.lin",
                              "gangline/gwm_m1.lin", "gangline/boundary.txt", "ganglinb/over_all.lin"}) {
        ASSERT_TRUE(fs::exists(idle / graph)) << graph;
        EXPECT_FALSE(fileContent(idle / graph) == fileContent(example_ / graph)) << graph;
        EXPECT_NE(fileContent(idle / "run.txt").find(graph), std::string::npos) << graph;
    }
    auto meanHead = [](const fs::path& file) {
        double sum = 0.0;
        size_t n = 0;
        // The computed curves of the wells (their readings are markers).
        for (const auto& e : readLineFile(file.string(), true).elements)
            if (e.kind == 0 && e.pen == 3 && e.np > 2)
                for (double h : e.y) {
                    sum += h;
                    ++n;
                }
        return n > 0 ? sum / static_cast<double>(n) : 0.0;
    };
    EXPECT_GT(meanHead(idle / "gangline" / "gwm_h.lin"), meanHead(example_ / "gangline" / "gwm_h.lin") + 0.01);

    // Tlcompar as the page runs it, from the example's folder on both
    // runs: its table goes into the example's result folder alone.
    const fs::path table = example_ / "result" / "h_20200701.cmp";
    fs::remove(table);
    std::string out;
    ASSERT_EQ(regression::runProgram({TALVERON_PROGRAM, "Tlcompar", (example_ / "save" / "h_202007.01").string(),
                                      (idle / "save" / "h_202007.01").string()},
                                     example_, root_ / "tlcompar.txt", out),
              0)
        << fileContent(root_ / "tlcompar.txt");
    EXPECT_TRUE(fs::exists(table));
    EXPECT_NE(fileContent(table).find("Comparison example and idle"), std::string::npos) << fileContent(table);
    fs::remove(table);
    EXPECT_EQ(contents(example_).size(), before.size());
}

}  // namespace
