// The commands of the documentation, run as a reader runs them: for every
// page (the README and docs/**/*.md) its ```sh blocks on a copy of the
// example in a sandbox of its own, in the page's order, each command ending
// with status 0 and writing what its block says; the files and outputs the
// page shows (```text file=, ```text output) are compared with what the
// commands left. A page with an indented code block, or a block without its
// kind, fails: nothing a page shows slips past unchecked. The sandboxes stay
// in build/test/test-output/docs/ for a person to look into.
//
// The runner itself is checked on planted pages: a broken command, a command
// that no longer writes the file its block names, a file written into a
// folder the page has not made, a file whose content moved away from what
// the page shows, a count one away from what a tool
// reports and a form of the shell that it does not take each fail the page;
// a number with decimals passes one unit of its last digit away, a whole
// number only as itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/doc_check.h"
#include "tests/support/example_run.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = VELDRA_SOURCES;

DOCCOMMANDS::Setup setup() {
    DOCCOMMANDS::Setup s;
    s.sources = kSources;
    s.build = fs::path(VELDRA_PROGRAM).parent_path().parent_path();
    s.veldra = VELDRA_PROGRAM;
    s.talveron = TALVERON_PROGRAM;
    std::string error;
    s.exampleRun = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    EXPECT_FALSE(s.exampleRun.empty()) << error;
    return s;
}

std::vector<std::string> pageNames() {
    std::vector<std::string> names;
    for (const auto& f : DOCPAGES::pageFiles(kSources)) names.push_back(fs::relative(f, kSources).generic_string());
    return names;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = info.param;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

fs::path sandboxOf(const std::string& name) {
    std::string n = name;
    for (char& c : n)
        if (c == '/') c = '_';
    return fs::path(VELDRA_TEST_OUTPUT) / "docs" / n;
}

class DocCommands : public ::testing::TestWithParam<std::string> {};

TEST_P(DocCommands, RunOnTheExampleAsThePageShowsThem) {
    const DOCPAGES::Page page = DOCPAGES::readPage(kSources, kSources / GetParam());
    ASSERT_FALSE(page.lines.empty()) << "the page cannot be read";
    const auto s = setup();
    ASSERT_FALSE(s.exampleRun.empty());
    const auto failures = DOCCHECK::checkPage(page, s, sandboxOf(GetParam()));
    for (const auto& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Pages, DocCommands, ::testing::ValuesIn(pageNames()), testName);

// A planted page, its failures.
std::vector<std::string> plantedFailures(const std::string& text) {
    TestFolder folder("docpage");
    const fs::path root = folder.path();
    fs::create_directories(root / "docs");
    writeContent(root / "docs" / "planted.md", text);
    const DOCPAGES::Page page = DOCPAGES::readPage(root, root / "docs" / "planted.md");
    const auto s = setup();
    return DOCCHECK::checkPage(page, s, root / "sandbox");
}

bool mentions(const std::vector<std::string>& failures, const std::string& part) {
    for (const auto& f : failures)
        if (f.find(part) != std::string::npos) return true;
    return false;
}

TEST(DocCommandsRunner, PassesAPageWhoseCommandsWork) {
    const auto failures = plantedFailures(
        "# A page\n\n```sh writes=example/result/copy.txt\nmake example\n"
        "cp example/result/error.txt example/result/copy.txt\n```\n\n"
        "```text file=example/result/copy.txt part\nOverall statistics\n```\n");
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(DocCommandsRunner, FailsOnABrokenCommand) {
    // A tool that the tool box has no longer: talveron ends with status 2.
    auto failures = plantedFailures("```sh\nmake example\ncd example\ntalveron Tlvnosuch save/h_202007.01\n```\n");
    EXPECT_TRUE(mentions(failures, "ended with status 2")) << ::testing::PrintToString(failures);
    // A file that the example no longer has.
    failures = plantedFailures("```sh\nmake example\ngdalinfo example/isoline/h20200701_m09.grd\n```\n");
    EXPECT_TRUE(mentions(failures, "ended with status")) << ::testing::PrintToString(failures);
    // A command that runs but no longer writes what its block names.
    failures = plantedFailures("```sh writes=example/isoline/h20200701_m09.lin\nmake example\n```\n");
    EXPECT_TRUE(mentions(failures, "do not write example/isoline/h20200701_m09.lin"))
        << ::testing::PrintToString(failures);
    // A file older than the block that names it (written a second before).
    failures = plantedFailures("```sh\nmake example\nsleep 1\n```\n\n```sh writes=protokol.txt\ncd example\n```\n");
    EXPECT_TRUE(mentions(failures, "was not written by these commands")) << ::testing::PrintToString(failures);
}

TEST(DocCommandsRunner, MakeEndsWithTwoWhenARecipeFails) {
    // The installation's folder must be named talveron: the script of the
    // recipe refuses another with status 1, make then ends with 2 and says
    // which line of the Makefile failed.
    const std::string block = "make example\nexport TALVERON_ROOT=/tmp/models\nmake example-install\n```\n";
    auto failures = plantedFailures("```sh status=2\n" + block +
                                    "\n```text output\ninstall-example: the installation's folder must be named "
                                    "talveron: /tmp/models\n```\n");
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    failures = plantedFailures("```sh status=1\n" + block);
    EXPECT_TRUE(mentions(failures, "ended with status 2 (wanted 1)")) << ::testing::PrintToString(failures);
    EXPECT_TRUE(mentions(failures, ": example-install] Error 1")) << ::testing::PrintToString(failures);
}

TEST(DocCommandsRunner, FailsOnAFileOrOutputThatMovedAwayFromThePage) {
    auto failures = plantedFailures(
        "```sh\nmake example\n```\n\n```text file=example/result/error.txt part\nOverall statistics of a run that "
        "never was\n```\n");
    EXPECT_TRUE(mentions(failures, "is no longer what the page shows")) << ::testing::PrintToString(failures);
    failures = plantedFailures("```sh\nveldra -help\n```\n\n```text output\nThere is no such option\n```\n");
    EXPECT_TRUE(mentions(failures, "no longer print what the page shows")) << ::testing::PrintToString(failures);
    // A count one away from what the tool reports (it changes no record of
    // the example's table).
    failures = plantedFailures(
        "```sh\nmake example\ncd example\ntalveron Tlvwator result/wa202007.01\n```\n\n"
        "```text output\n1 records of examrabe.dbf have been changed\n```\n");
    EXPECT_TRUE(mentions(failures, "no longer print what the page shows")) << ::testing::PrintToString(failures);
}

TEST(DocCommandsRunner, FailsOnAFileWrittenIntoAFolderThatIsNotThere) {
    // The example's project has no folder input: a page must make it first.
    const char* write = "```text write=input/points.txt\n4591000 5712000 97.5\n```\n";
    auto failures = plantedFailures(std::string("```sh\nmake example\nmake example-install\ncd ~/talveron/example\n```\n\n") +
                                    write);
    EXPECT_TRUE(mentions(failures, "into a folder that is not there")) << ::testing::PrintToString(failures);
    failures = plantedFailures(std::string("```sh\nmake example\nmake example-install\ncd ~/talveron/example\n"
                                           "mkdir input\n```\n\n") +
                               write + "\n```text file=input/points.txt\n4591000 5712000 97.5\n```\n");
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(DocCommandsRunner, FailsOnBlocksItCannotTellApartAndOnShellForms) {
    auto failures = plantedFailures("Run it:\n\n    veldra run\n\nand so on.\n");
    EXPECT_TRUE(mentions(failures, ":3: an indented code block")) << ::testing::PrintToString(failures);
    failures = plantedFailures("```\nveldra run\n```\n");
    EXPECT_TRUE(mentions(failures, "no known kind")) << ::testing::PrintToString(failures);
    for (const char* form : {"ogrinfo -al x.dbf | head", "cat > x <<'END'", "for f in a b; do echo $f; done",
                             "echo $(pwd)"}) {
        failures = plantedFailures(std::string("```sh\n") + form + "\n```\n");
        EXPECT_FALSE(failures.empty()) << form;
    }
}

TEST(DocCommandsRunner, NumbersMatchToTheLastDigitThePagePrints) {
    struct Case {
        const char* page;
        const char* printed;
        bool same;
    };
    const Case cases[] = {
        // A level or a rate: one unit of the last digit shown is a rounding.
        {"0  3  -6.535E-01   9.800E+01", "0  3  -6.536E-01   9.800E+01", true},
        {"0  3  -6.535E-01   9.800E+01", "0  3  -6.534E-01   9.800E+01", true},
        {"0  3  -6.535E-01   9.800E+01", "0  3  -6.537E-01   9.800E+01", false},
        {"0  3  -6.535E-01   9.800E+01", "0  3  -6.555E-01   9.800E+01", false},
        {"The lines have 29 a total length of 1.48970E+05 m",
         "The lines have 29 a total length of 1.48971E+05 m", true},
        {"The lines have 29 a total length of 1.48970E+05 m",
         "The lines have 29 a total length of 1.48972E+05 m", false},
        {"head 98.50 m", "head 98.51 m", true},
        {"head 98.50 m", "head 98.49 m", true},
        {"head 98.50 m", "head 98.52 m", false},
        {"head 98.50 m", "head 98.48 m", false},
        {"brn1 10 12;01.01.2019;99,134;", "brn1 10 12;01.01.2019;99,135;", true},
        {"brn1 10 12;01.01.2019;99,134;", "brn1 10 12;01.01.2019;99,136;", false},
        // Printed with other digits: the program's output changed its form.
        {"head 98.50 m", "head 98.5 m", false},
        {"head 98.50 m", "head 98.500 m", false},
        {"length 1.48970E+05 m", "length 148970.0 m", false},
        // A count, a cell, a record's number: only itself.
        {"0 records of examrabe.dbf have been changed", "       0 records of examrabe.dbf have been changed",
         true},
        {"0 records of examrabe.dbf have been changed", "1 records of examrabe.dbf have been changed", false},
        {"examsurv.dbf: 0 records have been changed", "examsurv.dbf: 1 records have been changed", false},
        {"The lines have 29 a total length of 1.48970E+05 m",
         "The lines have 30 a total length of 1.48970E+05 m", false},
        {"2  observation wells assigned", "3  observation wells assigned", false},
        {"cell 1000 of 1500", "cell 1001 of 1500", false},
        {"cell 1000 of 1500", "cell 1000 of 1499", false},
        // Dates and times are words.
        {"brn1 10 12;01.01.2019;99,134;", "brn1 10 12;01.02.2019;99,134;", false},
        {"brn1 10 12;01.01.2019;99,134;", "brn1 10 12;02.01.2019;99,134;", false},
        {"started 12:00:00", "started 12:00:01", false},
        {"a b", "a b c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DOCCHECK::sameLine(c.page, c.printed), c.same)
            << "\"" << c.page << "\" against \"" << c.printed << "\"";
}

}  // namespace
