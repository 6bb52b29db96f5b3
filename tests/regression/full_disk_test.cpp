// A disk that fills while a result table is written, stood in for by a
// file-size limit of the engine's process: the first failed write ends the
// output step with one message that names the table and the reason, no
// partial table is left under its name (nor a staging folder), the run ends
// with a non-zero status instead of "Successful run", and the protocol keeps
// the message.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "example_project.h"
#include "project_damage.h"
#include "runprogram.h"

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

TEST(FullDisk, FirstFailedWriteOfAResultTableEndsTheRunWithOneMessage) {
    const fs::path work = fs::temp_directory_path() / ("veldra_full_disk_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path project = work / "project";
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
    // The first result tables after the first month of the run, so that the
    // test does not wait for a year of steps.
    const fs::path mask = project / "talveron" / "example" / "data" / "examrmas.dbf";
    damage::setField(mask, 1, "DATUM", "20190201");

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

}  // namespace
