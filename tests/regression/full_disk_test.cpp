// A disk that fills while a result table is written, stood in for by a
// file-size limit of the engine's process: the first failed write ends the
// output step with one message that names the table and the reason, no
// partial table is left under its name (nor a staging folder), the run ends
// with a non-zero status instead of "Successful run", and the protocol keeps
// the message.
//
// Where the test may make mounts of its own (in a mount namespace of its
// process, which the engine inherits and nothing else sees), a real full
// disk (a small tmpfs as the folder of the saved run) and a read-only
// project folder (the copy bound over itself read-only): each run ends
// with status 1 and a message that names the file or folder and the
// reason the system gave.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "example/example_project.h"
#include "project_damage.h"
#include "example/runprogram.h"
#include "tests/support/own_mounts.h"

namespace fs = std::filesystem;

namespace {

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Runs the program with the soft file-size limit of this process lowered
// for the time of the start, so that the program inherits it.
int runWithFileSizeLimit(rlim_t bytes, const fs::path& project, const fs::path& console, std::string& error) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        error = "the file-size limit cannot be set";
        return -1;
    }
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, console, error);
    setrlimit(RLIMIT_FSIZE, &before);
    return status;
}

// A copy of the example in a folder of this process (work/project) whose
// first result tables are those of the date.
fs::path exampleWithFirstTablesAt(const std::string& name, const char* date) {
    const fs::path work = fs::temp_directory_path() / (name + std::to_string(::getpid()));
    fs::remove_all(work);
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, work / "project");
    damage::setField(work / "project" / "talveron" / "example" / "data" / "examrmas.dbf", 1, "DATUM", date);
    return work;
}

TEST(FullDisk, FirstFailedWriteOfAResultTableEndsTheRunWithOneMessage) {
    // The first result tables after the first month of the run, so that the
    // test does not wait for a year of steps.
    const fs::path work = exampleWithFirstTablesAt("veldra_full_disk_", "20190201");
    const fs::path project = work / "project";

    // A result table of the global grid takes some megabytes; every other
    // file before it stays below the limit.
    const fs::path console = work / "console.txt";
    std::string error;
    const int status = runWithFileSizeLimit(1500000, project, console, error);
    ASSERT_GE(status, 0) << error;
    EXPECT_EQ(status, 1);

    const std::string out = damage::readFile(console);
    EXPECT_EQ(occurrences(out, "Message   35 in OUTPUT"), 1u) << out;
    EXPECT_NE(out.find("Error: The output file cannot be written, its writing is stopped:"), std::string::npos);
    EXPECT_NE(out.find("db201902.01/examres0.dbf"), std::string::npos) << out;
    EXPECT_NE(out.find("File too large"), std::string::npos) << out;
    EXPECT_NE(out.find("Abnormal end of subprocessor VELDRA"), std::string::npos);
    EXPECT_EQ(out.find("Successful run"), std::string::npos);
    // Neither shapelib's nor the writer's complaints of single records.
    EXPECT_EQ(out.find("Failure writing"), std::string::npos);
    EXPECT_EQ(out.find("Error during attempt to write field"), std::string::npos);
    EXPECT_EQ(out.find("successfully written:\n  ./result/db201902.01/examres0"), std::string::npos);

    const fs::path folder = project / "result" / "db201902.01";
    for (const char* name : {"examres0.dbf", "examres0.shp", "examres0.shx"})
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    if (fs::exists(folder)) {
        for (const auto& item : fs::directory_iterator(folder))
            EXPECT_EQ(item.path().filename().string().find(".staged"), std::string::npos) << item.path();
    }

    const std::string protocol = damage::readFile(project / "protokol.txt");
    EXPECT_NE(protocol.find("Message   35 in OUTPUT"), std::string::npos);
    EXPECT_NE(protocol.find("File too large"), std::string::npos);
    fs::remove_all(work);
}

// A disk that fills in the second part of the run (the first result table,
// of June in the transient year, after the monthly saves from January on,
// each of which drew the graphs of the hydrographs), over an earlier run's
// hydrographs and graphs (the example's whole run): the graphs go in place
// with the hydrograph files as one set when the run has ended, so the run
// leaves every one of them byte for byte as it found it, beside the earlier
// hydrographs that they show, with no staging folder beside them; its last
// words name them among the earlier run's files of its end. The files that
// the start of the run wrote are no earlier run's.
TEST(FullDisk, InTheSecondPartTheGraphsStayTheEarlierRunsWithItsHydrographs) {
    const fs::path work = exampleWithFirstTablesAt("veldra_full_disk_second_", "20200601");
    const fs::path project = work / "project";
    const fs::path earlier = fs::path(REGRESSION_CASES) / "example" / "reference";
    std::map<fs::path, std::string> kept;
    for (const char* folder : {"gangline", "ganglinb", "save"})
        for (const auto& item : fs::directory_iterator(earlier / folder)) {
            const std::string name = item.path().filename().string();
            if (std::string(folder) == "save" && name.rfind("gangline.", 0) != 0) continue;
            const fs::path relative = fs::path(folder) / name;
            kept[relative] = damage::readFile(item.path());
            fs::create_directories(project / folder);
            damage::writeFile(project / relative, kept[relative]);
        }
    ASSERT_TRUE(kept.count("ganglinb/over_all.lin") && kept.count("gangline/wellsh.lin") &&
                kept.count("save/gangline.hra"));

    const fs::path console = work / "console.txt";
    std::string error;
    const int status = runWithFileSizeLimit(1500000, project, console, error);
    ASSERT_GE(status, 0) << error;
    EXPECT_EQ(status, 1);
    const std::string out = damage::readFile(console);
    EXPECT_NE(out.find("db202006.01/examres0.dbf"), std::string::npos) << out;
    // The earlier run's files of the end are named, the graphs among them.
    EXPECT_NE(out.find("Message 3600 in OUTPUT"), std::string::npos) << out;
    const size_t end = out.find("  end of the run:");
    ASSERT_NE(end, std::string::npos) << out;
    for (const auto& [relative, bytes] : kept) {
        EXPECT_EQ(damage::readFile(project / relative), bytes) << relative << " is not the earlier run's";
        if (relative.parent_path() != "save") {
            EXPECT_NE(out.find(relative.string(), end), std::string::npos) << relative << "\n" << out.substr(end);
        }
    }
    EXPECT_EQ(out.find("Message 3601"), std::string::npos) << out;
    for (const char* folder : {"gangline", "ganglinb", "save"})
        for (const auto& item : fs::directory_iterator(project / folder))
            EXPECT_EQ(item.path().filename().string().find(".staged."), std::string::npos) << item.path();
    // No graph was named as written before: the first name of one is that
    // of the run's last words.
    EXPECT_EQ(out.find("gangline/wellsh.lin"), out.find("gangline/wellsh.lin", end)) << out;
    // The start's files are this run's: no line of the start.
    EXPECT_EQ(out.find("  01.01.2019:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Successful run"), std::string::npos);
    fs::remove_all(work);
}

class OwnMounts : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!ownMounts(why)) GTEST_SKIP() << why;
        work_ = fs::temp_directory_path() / ("veldra_own_mounts_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        project_ = work_ / "project";
        EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project_);
    }
    void TearDown() override {
        mounts_.undo();
        if (!work_.empty()) fs::remove_all(work_);
    }
    int run(std::string& out) const {
        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project_, work_ / "console.txt", error);
        EXPECT_GE(status, 0) << error;
        out = damage::readFile(work_ / "console.txt");
        return status;
    }

    fs::path work_, project_;
    MadeMounts mounts_;
};

TEST_F(OwnMounts, AFullDiskWhileTheSavedArraysAreWrittenSaysNoSpaceLeftOnDevice) {
    // Room for the first two saved arrays of the start (54 KB each) but not
    // for the grid files that follow them.
    fs::create_directories(project_ / "save");
    if (!mounts_.over(project_ / "save", "tmpfs", "tmpfs", 0, "size=300k")) return;
    std::string out;
    EXPECT_EQ(run(out), 1) << out;
    const size_t said = out.find("Error: The file cannot be written:");
    ASSERT_NE(said, std::string::npos) << out;
    EXPECT_EQ(out.find("\n  ./save/", said), out.find('\n', said)) << "the next line names the saved array";
    EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
    EXPECT_NE(out.find("Abnormal end of subprocessor VELDRA"), std::string::npos);
    EXPECT_EQ(out.find("Successful run"), std::string::npos);
    EXPECT_NE(damage::readFile(project_ / "protokol.txt").find("No space left on device"), std::string::npos);
}

TEST_F(OwnMounts, AReadOnlyProjectFolderIsNamedWithTheReasonAndTouchedNot) {
    damage::writeFile(project_ / "protokol.txt", "the protocol of the run before\n");
    const auto before = damage::snapshot(project_);
    if (!mounts_.over(project_, nullptr, project_.c_str(), MS_BIND, nullptr)) return;
    if (!mounts_.over(project_, nullptr, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)) return;
    std::string out;
    // The status the README gives for a run that ended with an error.
    EXPECT_EQ(run(out), 1) << out;
    EXPECT_NE(out.find("Message  150 in VELDRA"), std::string::npos) << out;
    const size_t said = out.find("Error: The protocol cannot be written: its folder takes no files:");
    ASSERT_NE(said, std::string::npos) << out;
    EXPECT_EQ(out.find("\n  " + fs::canonical(project_).string(), said), out.find('\n', said))
        << "the next line names the folder";
    EXPECT_NE(out.find("Read-only file system"), std::string::npos) << out;
    EXPECT_EQ(out.find("I/O-error during write"), std::string::npos) << out;
    EXPECT_NE(out.find("Abnormal end of subprocessor VELDRA"), std::string::npos);
    EXPECT_EQ(damage::snapshot(project_), before) << "the project folder was changed";
}

}  // namespace
