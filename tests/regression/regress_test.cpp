// The runner of whole-run cases, driven with a small shell script in place
// of the engine: the reference is written only on request, the run happens
// in a fresh copy without the case file and the reference, a file left in
// the project from an earlier run does not stand in for one the run does
// not write, and the exit status counts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

class RegressTest : public ::testing::Test {
  protected:
    fs::path caseFolder() const { return folder_.path() / "case"; }
    fs::path work() const { return folder_.path() / "work"; }
    fs::path program() const { return folder_.path() / "engine.sh"; }

    void SetUp() override {
        fs::create_directories(caseFolder());
        writeContent(caseFolder() / "case.cfg", "run veldra run\nabsolute 0.01\nrelative 0\ntext out.txt\n");
        engine("echo \"head 1.000\" > out.txt\n");
    }
    // The stand-in engine: a shell script run in the run folder.
    void engine(const std::string& body) {
        writeContent(program(), "#!/bin/sh\n" + body);
        fs::permissions(program(), fs::perms::owner_all);
    }
    // Runs the runner; its exit status, with its output in output_.
    int regress(std::vector<std::string> extra = {}, const fs::path& workFolder = {}) {
        std::vector<std::string> args = {REGRESS_PROGRAM,
                                         "--veldra",
                                         program().string(),
                                         "--case",
                                         caseFolder().string(),
                                         "--work",
                                         (workFolder.empty() ? work() : workFolder).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const fs::path log = folder_.path() / "regress.log";
        const int status = runProgram(args, log.string());
        output_ = fileContent(log);
        return status;
    }
    bool said(const std::string& text) const { return output_.find(text) != std::string::npos; }

    TestFolder folder_{"regress"};
    std::string output_;
};

TEST_F(RegressTest, ReferenceWrittenOnlyOnRequestThenCompared) {
    EXPECT_EQ(regress(), 1);
    EXPECT_TRUE(said("out.txt: no reference")) << output_;
    EXPECT_FALSE(fs::exists(caseFolder() / "reference"));

    EXPECT_EQ(regress({"--update"}), 0) << output_;
    EXPECT_EQ(fileContent(caseFolder() / "reference" / "out.txt"), "head 1.000\n");
    EXPECT_EQ(regress(), 0) << output_;
    // The run's copy holds neither the case file nor the reference.
    EXPECT_TRUE(fs::exists(work() / "run" / "out.txt"));
    EXPECT_FALSE(fs::exists(work() / "run" / "case.cfg"));
    EXPECT_FALSE(fs::exists(work() / "run" / "reference"));

    engine("echo \"head 1.005\" > out.txt\n");
    EXPECT_EQ(regress(), 0) << output_;  // within the case's tolerance
    engine("echo \"head 1.5\" > out.txt\n");
    EXPECT_EQ(regress(), 1);
    EXPECT_TRUE(said("out.txt: line 1, word 2: expected \"1.000\", got \"1.5\"")) << output_;
    EXPECT_EQ(fileContent(caseFolder() / "reference" / "out.txt"), "head 1.000\n");
}

TEST_F(RegressTest, StaleFilesExitStatusAndWorkFolderChecked) {
    ASSERT_EQ(regress({"--update"}), 0) << output_;
    // A file of an earlier run in the project is removed before the run.
    writeContent(caseFolder() / "out.txt", "head 1.000\n");
    engine("exit 0\n");
    EXPECT_EQ(regress(), 1);
    EXPECT_TRUE(said("out.txt: missing: the run did not write it")) << output_;
    EXPECT_EQ(regress({"--update"}), 1);
    EXPECT_EQ(fileContent(caseFolder() / "reference" / "out.txt"), "head 1.000\n");

    engine("echo \"head 1.000\" > out.txt\necho failed\nexit 3\n");
    EXPECT_EQ(regress(), 1);
    EXPECT_TRUE(said("exit status 3, the case expects 0")) << output_;
    EXPECT_TRUE(said("failed")) << output_;  // the console output shown

    // The work folder is emptied, so it may not hold or lie in the case.
    EXPECT_EQ(regress({}, caseFolder() / "work"), 2);
    EXPECT_EQ(regress({}, folder_.path()), 2);
    EXPECT_TRUE(fs::exists(caseFolder() / "case.cfg"));

    writeContent(caseFolder() / "case.cfg", "run talveron\nabsolute 0\nrelative 0\n");
    EXPECT_EQ(regress(), 2);
    EXPECT_TRUE(said("case.cfg runs talveron, which the harness was not given")) << output_;
}

// A case that varies a shared project: its overlay folder's files replace
// the project's in the run's copy (and join it), the project stays as it
// was; a missing overlay folder stops the case.
TEST_F(RegressTest, AnOverlayVariesASharedProject) {
    const fs::path project = folder_.path() / "shared";
    fs::create_directories(project / "data");
    fs::create_directories(caseFolder() / "idle" / "data");
    writeContent(project / "data" / "rate.txt", "1.000\n");
    writeContent(project / "data" / "kept.txt", "kept\n");
    writeContent(caseFolder() / "case.cfg",
                 "project ../shared\noverlay idle\nrun veldra run\nabsolute 0\nrelative 0\ntext out.txt\n");
    writeContent(caseFolder() / "idle" / "data" / "rate.txt", "0.000\n");
    writeContent(caseFolder() / "idle" / "extra.txt", "extra\n");
    engine("cat data/rate.txt data/kept.txt extra.txt > out.txt\n");
    ASSERT_EQ(regress({"--update"}), 0) << output_;
    EXPECT_EQ(fileContent(caseFolder() / "reference" / "out.txt"), "0.000\nkept\nextra\n");
    EXPECT_EQ(fileContent(project / "data" / "rate.txt"), "1.000\n");
    fs::remove_all(caseFolder() / "idle");
    EXPECT_EQ(regress(), 2);
    EXPECT_TRUE(said("no overlay folder")) << output_;
}

}  // namespace
