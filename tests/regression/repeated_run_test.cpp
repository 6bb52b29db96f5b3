// A run made again with SOURCE_DATE_EPOCH set writes the same bytes: a row
// of ten cells between two fixed heads, with its heads saved on 1 and 29
// February 2020, result tables and hydrograph tables, run twice in one
// folder (the saved run and the results of the first moved aside before
// the second), every file of the saved run and of the results compared
// byte for byte. The saved arrays carry in their header the date and the
// time of day they were written: both are those of the epoch, 2 January
// 2021 12:34:56 UTC, not the clock's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/file_bytes.h"
#include "tests/support/whole_run_project.h"

namespace fs = std::filesystem;

namespace {

// 1 January 2021 00:00 UTC and a day, 12 h, 34 min and 56 s.
constexpr long long kEpoch = 1609459200LL + 86400 + 12 * 3600 + 34 * 60 + 56;

using namespace EXAMPLEPROJECT;
using wholerun::fixed;

bool writeProject(const fs::path& folder) {
    constexpr int kCells = 10;
    const fs::path data = folder / "talveron" / "rowr" / "data";
    bool ok = writeProjectFiles(folder, "rowr", 64);
    std::vector<Row> control = wholerun::calendarControl("20200101", "20200301");
    for (const char* keyword : {"#rmaske", "#retten"}) control.push_back({keyword, "r", "", "", "", "", "", ""});
    control.push_back({"#gangli", "", "", "s_all", "", "", "", ""});
    ok &= writeTable(data / "rowr.dbf", controlFields(), control);
    ok &= writeTable(data / "rowrrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200201", "1", "1", ""}});
    ok &= writeTable(data / "rowrrett.dbf",
                     {{"DATUM1", 'D', 8, 0}, {"DATUM2", 'D', 8, 0}, {"DATUM3", 'D', 8, 0}, {"DATUM4", 'D', 8, 0},
                      {"DATUM5", 'D', 8, 0}, {"COM", 'C', 20, 0}},
                     {{"20200201", "20200229", "", "", "", ""}});
    ok &= writeParameterTable(data / "rowrpar0.dbf", "0", kCells, 1, 1, 0.0, 0.0, 10.0, [](int is, int, int) {
        Cell cell;
        cell.thickness = 10.0;
        cell.kf = 1.0;
        cell.kfExponent = -4;
        cell.head = 100.0 - is;
        cell.ne = 0.2;
        cell.ns = 0.2;
        cell.s0 = 1.0;
        cell.s0Exponent = -4;
        return cell;
    });
    ok &= writeTable(data / "rowrrast.dbf", boundaryNodeFields(),
                     {{"wst", "", "1", "1", "1", "1", "h", "k"}, {"ost", "", "10", "1", "1", "1", "h", "k"}});
    ok &= writeTable(data / "rowrrabe.dbf", boundaryValueFields(),
                     {{"wst", "", "1", "1", "1", "20200101", "", "", fixed(100.0, 3)},
                      {"ost", "", "10", "1", "1", "20200101", "", "", fixed(90.0, 3)}});
    ok &= writeTable(data / "rowrpest.dbf", observationWellFields(),
                     {{"GWM", "", "45.00", "5.00", "0", "5", "1", "1", "0.0", "10.0", "2.0", "8.0", "aquifer", "1",
                       "row", "the middle"}});
    return ok;
}

// Every file below the folder by its path from there, with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = FILEBYTES::read(e.path());
    return files;
}

TEST(RepeatedRun, WritesTheSameBytesWithTheEpochsDateAndTimeInTheSavedArrays) {
    const fs::path project = fs::temp_directory_path() / ("veldra_repeated_" + std::to_string(::getpid()));
    fs::remove_all(project);
    ASSERT_TRUE(writeProject(project));
    const std::vector<std::string> settings = {"SOURCE_DATE_EPOCH=" + std::to_string(kEpoch)};
    for (int run = 0; run < 2; ++run) {
        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, project / "console.txt", error,
                                                  settings);
        ASSERT_EQ(error, "");
        ASSERT_EQ(status, 0) << FILEBYTES::read(project / "console.txt");
        if (run == 0) {
            fs::rename(project / "save", project / "save.first");
            fs::rename(project / "result", project / "result.first");
        }
    }
    const auto saved = filesBelow(project / "save"), savedFirst = filesBelow(project / "save.first");
    const auto results = filesBelow(project / "result"), resultsFirst = filesBelow(project / "result.first");
    ASSERT_FALSE(saved.empty());
    ASSERT_FALSE(results.empty());
    for (const auto& [all, before, where] :
         {std::tuple{&saved, &savedFirst, "save"}, std::tuple{&results, &resultsFirst, "result"}}) {
        EXPECT_EQ(all->size(), before->size()) << where;
        for (const auto& [name, bytes] : *all) {
            const auto it = before->find(name);
            ASSERT_NE(it, before->end()) << where << "/" << name << " only in the second run";
            EXPECT_TRUE(it->second == bytes) << where << "/" << name << " differs between the runs";
        }
    }
    // The saved heads carry the epoch's date and time in their header
    // record, a text held four characters to a word, each word's bytes in
    // the order of a little-endian integer: read back word by word.
    int arrays = 0;
    for (const auto& [name, bytes] : saved) {
        if (name.rfind("h_", 0) != 0) continue;
        ++arrays;
        ASSERT_GE(bytes.size(), 96u) << name;
        std::string header;
        for (size_t w = 0; w < 96; w += 4) {
            std::string word = bytes.substr(w, 4);
            std::reverse(word.begin(), word.end());
            header += word;
        }
        EXPECT_EQ(header.substr(0, 6), "BINARY") << name;
        EXPECT_NE(header.find(" 02.01.2021 12:34:56:00"), std::string::npos) << name << ": " << header;
    }
    EXPECT_GT(arrays, 0);
    if (!::testing::Test::HasFailure()) fs::remove_all(project);
}

}  // namespace
