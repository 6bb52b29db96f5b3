// Failures a user can cause in a project: each case damages a copy of the
// bundled example project (a table missing, a table damaged, a keyword
// misspelt, a field missing), runs the built engine on it as `make example`
// does, and checks that the run ends with the catalog message and a
// non-zero exit status, by itself (no signal, no hang), and that every file
// of the project is as it was before the run.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces the first occurrence of a text in the file by another of the
// same length.
void replaceOnce(const fs::path& file, const std::string& text, const std::string& by) {
    std::string bytes = readFile(file);
    const size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text << " not in " << file;
    ASSERT_EQ(text.size(), by.size());
    bytes.replace(at, text.size(), by);
    writeFile(file, bytes);
}

void truncateTo(const fs::path& file, size_t bytes) {
    writeFile(file, readFile(file).substr(0, bytes));
}

// Every file of the project with its contents.
std::map<fs::path, std::string> snapshot(const fs::path& project) {
    std::map<fs::path, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(project))
        if (item.is_regular_file()) files[fs::relative(item.path(), project)] = readFile(item.path());
    return files;
}

const fs::path kData = fs::path("talveron") / "example" / "data";
const fs::path kShared = fs::path("talveron") / "database";

struct FailureCase {
    const char* name;
    std::function<void(const fs::path& project)> damage;
    const char* message;  // the catalog message's head line, "Message   10 in DBOPEN"
    const char* said = nullptr;  // a line after it: where a table cut short ends
};

const FailureCase kCases[] = {
    {"MissingControlDataSet", [](const fs::path& p) { fs::remove(p / kData / "example.dbf"); },
     "Message   10 in SPOOL"},
    // A table that the control data set names and neither folder holds:
    // named as missing, with its keyword and both places.
    {"MissingBoundaryTable", [](const fs::path& p) { fs::remove(p / kData / "examrast.dbf"); },
     "Message 3180 in SPOOL"},
    {"MissingOutputTimes", [](const fs::path& p) { fs::remove(p / kData / "examzeit.dbf"); },
     "Message 3180 in SPOOL"},
    // A table cut short says where it ends: (5,000 - 609) / 118 = 37 whole
    // records of the 11,163 of the parameter table's header.
    {"TruncatedParameterTable", [](const fs::path& p) { truncateTo(p / kData / "exampar0.dbf", 5000); },
     "Message   10 in DBOPEN", "The file holds 5000 bytes, 37 whole records of the 11163 its header counts."},
    {"TruncatedMagnifierTable", [](const fs::path& p) { truncateTo(p / kShared / "exampar1.dbf", 20000); },
     "Message   10 in DBOPEN", "The file holds 20000 bytes, 164 whole records of the 2883 its header counts."},
    {"RecordCountBeyondTheFile",
     [](const fs::path& p) {
         // A million records claimed in the header of a table of a few
         // hundred.
         std::string bytes = readFile(p / kData / "examrabe.dbf");
         bytes.replace(4, 4, std::string("\x40\x42\x0f\x00", 4));
         writeFile(p / kData / "examrabe.dbf", bytes);
     },
     "Message   10 in DBOPEN", "The file holds 30736 bytes, 326 whole records of the 1000000 its header counts."},
    {"EmptyRatingCurveTable", [](const fs::path& p) { writeFile(p / kData / "examschl.dbf", ""); },
     "Message   10 in DBOPEN"},
    {"TextInPlaceOfATable", [](const fs::path& p) { writeFile(p / kData / "examzeit.dbf", "1.1.2020\n"); },
     "Message   10 in DBOPEN"},
    {"RequiredFieldMissing", [](const fs::path& p) { replaceOnce(p / kData / "examrast.dbf", "NAME", "NAMX"); },
     "Message   60 in DBOPEN"},
    {"LettersInANumberField",
     [](const fs::path& p) { replaceOnce(p / kData / "exampar0.dbf", "  2.00", "  x.yz"); },
     "Message   15 in DBOPEN"},
    {"UnknownKeyword", [](const fs::path& p) { replaceOnce(p / kData / "example.dbf", "#gangli", "#gangly"); },
     "Message   70 in SPOOL"},
    {"InvalidEndDate",
     [](const fs::path& p) { replaceOnce(p / kData / "example.dbf", "20201231", "20209999"); },
     "Message   45 in INPUT"},
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureCaseTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureCaseTest, EndsWithItsMessageAndLeavesTheProjectAsItWas) {
    const FailureCase& c = GetParam();
    // The process number keeps test runs of several build trees apart.
    const fs::path work =
        fs::temp_directory_path() / ("veldra_failure_" + std::string(c.name) + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path project = work / "project";
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
    c.damage(project);
    if (testing::Test::HasFatalFailure()) return;
    const auto before = snapshot(project);

    const fs::path console = work / "console.txt";
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, console, error);
    ASSERT_GE(status, 0) << error;
    EXPECT_NE(status, 0);

    const std::string output = readFile(console);
    const size_t at = output.find(c.message);
    ASSERT_NE(at, std::string::npos) << "no \"" << c.message << "\" in the console output:\n" << output;
    EXPECT_NE(output.find("Error:", at), std::string::npos) << output;
    EXPECT_NE(output.find("Abnormal end of subprocessor VELDRA"), std::string::npos) << output;
    EXPECT_NE(readFile(project / "protokol.txt").find(c.message), std::string::npos);
    if (c.said != nullptr) {
        EXPECT_NE(output.find(c.said, at), std::string::npos) << output;
    }

    for (const auto& [file, bytes] : before) {
        if (file == "protokol.txt") continue;
        ASSERT_TRUE(fs::exists(project / file)) << file << " is gone";
        EXPECT_TRUE(readFile(project / file) == bytes) << file << " was changed";
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Example, FailureCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The example laid into an installation as `make example-install` lays it
// (the installation's catalogue a copy of the project's, its folders named
// from the installation's folder), and the project's own catalogue removed:
// the run in the project does not take the installation's, whose folders
// would be taken from the project's folder. It ends at its start with
// FILNAM 3, naming the catalogue missing in the project and the
// installation's, and writes nothing anywhere in the installation.
TEST(MissingCatalogue, AProjectWithoutItsCatalogueIsRefusedBeforeAnythingIsWritten) {
    const fs::path work = fs::temp_directory_path() / ("veldra_catalogue_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path installation = work / "talveron", project = installation / "example";
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
    std::string catalogue;
    std::istringstream lines(readFile(project / "filname"));
    for (std::string line; std::getline(lines, line);) {
        for (size_t at = line.find("./"); at != std::string::npos; at = line.find("./", at + 11))
            line.replace(at, 2, "./example/");
        catalogue += line + "\n";
    }
    writeFile(installation / "filname", catalogue);
    fs::rename(project / "talveron.cfg", installation / "talveron.cfg");
    fs::remove(project / "filname");
    const auto before = snapshot(installation);

    const fs::path console = work / "console.txt";
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, console, error);
    EXPECT_EQ(status, 1) << error;
    const std::string output = readFile(console);
    const size_t at = output.find("Message    3 in FILNAM");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string said = output.substr(at);
    EXPECT_NE(said.find("Error: The folder has no catalogue filname of its own:"), std::string::npos) << said;
    EXPECT_NE(said.find("/talveron/example/filname"), std::string::npos) << said;
    EXPECT_NE(said.find("/talveron/filname"), std::string::npos) << said;
    EXPECT_EQ(snapshot(installation), before) << "the start wrote or changed a file";
    fs::remove_all(work);
}

}  // namespace
