// The faults of a model's input are all told before the run ends: a row of
// the control data set whose value no single holds (beyond 3.4e38) is told
// and left out, the input goes on, and a fault of a table read after it is
// told too, in the order of the input; the run then ends after the input
// (INPUT 45) with a non-zero status and writes no result. The values beside
// the refused one, the largest a single holds, run.
//
// The model: the steady strip of 5 cells of 100 m between heads of 100 m and
// 99.5 m on its outer faces, steady from 1 January to 1 February 2020; its heads lie on
// the line between the faces, 99.95, 99.85, 99.75, 99.65 and 99.55 m at the
// cells' centres (each 0.1 m below the one before).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;

// The strip with rows of #dhmax and #epsv of the value real × 10^exp, and
// the effective porosity of cell 3 as its text.
Model strip(const char* real, const char* exp, const char* porosity) {
    Model m = wholerun::steadyStrip(5);
    wholerun::faceHeads(m, 100.0, 99.5);
    m.control.push_back({"#dhmax", "", "", "", "", real, exp});
    m.control.push_back({"#epsv", "", "", "", "", real, exp});
    m.cell = [porosity](int is, int, int) {
        NamedRow c = wholerun::stripCell();
        if (is == 3) c["NE"] = porosity;
        return c;
    };
    return m;
}

// The result folders the run wrote.
std::vector<fs::path> resultFolders(const ModelRun& run) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(run.folder / "result", ec))
        if (entry.is_directory()) found.push_back(entry.path());
    return found;
}

TEST(InputFaults, AValueNoSingleHoldsAndATableFaultAreBothTold) {
    // The largest value a single holds runs: the heads on their line.
    {
        const ModelRun run = wholerun::runModel(strip("3.4", "38", "0.20"), "input_faults_largest");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.console;
        EXPECT_EQ(run.console.find("Message  510"), std::string::npos) << run.console;
        for (int is = 1; is <= 5; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, 1, 1), "H"), 100.0 - 0.1 * (is - 0.5), 1e-3)
                << is;
    }
    // Beyond it: each row told with 510 and its range, then the porosity of
    // 1.5 of cell 3 (above 1) with 3040 naming the parameter table, then the
    // end of the input; with a porosity of 0.2 the rows alone end it so.
    for (const char* porosity : {"1.50", "0.20"}) {
        SCOPED_TRACE(porosity);
        const ModelRun run = wholerun::runModel(strip("3.5", "38", porosity), "input_faults_beyond");
        EXPECT_EQ(run.status, 1) << run.report();
        std::vector<std::string> said = {"Keyword #dhmax (record", "Message  510 in INPUT",
                                         "Allowed: 1.2e-38 to 3.4e+38.", "Keyword #epsv (record",
                                         "Message  510 in INPUT", "Allowed: 0 to 3.4e+38."};
        const bool tableFault = std::string(porosity) == "1.50";
        if (tableFault) {
            said.insert(said.end(), {"Table wrunpar0.dbf, record 3:", "Message 3040 in INPUT", "Field NE"});
        }
        said.push_back("Message   45 in INPUT");
        size_t at = 0;
        for (const std::string& text : said) {
            at = run.console.find(text, at);
            ASSERT_NE(at, std::string::npos) << text << "\n" << run.console;
        }
        EXPECT_EQ(run.console.find("Message 3040 in INPUT") != std::string::npos, tableFault) << run.console;
        EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.console;
        EXPECT_TRUE(resultFolders(run).empty()) << run.report();
    }
}

}  // namespace
