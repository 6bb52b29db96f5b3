// The import-flow tables of an output time: the flows through the imported
// boundaries of a first run, the differences to them in a second run with
// their root mean square, the headers of the flow units, and the runs that
// cannot compare.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "engine/output/output_run.h"
#include "saved_fixture.h"

namespace {

namespace fs = std::filesystem;

class ImportFlows : public SavedRunFixture {
  protected:
    void SetUp() override {
        SavedRunFixture::SetUp();
        model(2, 1, 1);
        interval(1, 0.0f, 365.0f);
        BOUNDARY_COUNTS.ns = 3;
        BOUNDARY_COUNTS.nw = 1;
        writeInts("bgvnrb", {0});  // the well's elements: none here
        names("georbn",
              {boundaryNodeName("rnd", 0, 1, 1, 1), boundaryNodeName("fix", 0, 2, 1, 1),
               boundaryNodeName("rnd", 0, 2, 1, 1), "brn   1  1 1"},
              12);
        flows({1.5e-3f, -2.0e-4f, 4.0e-5f, 9.0f});
    }
    void flows(const std::vector<float>& values) { writeReals("sovvr", values); }
    void imports(const std::vector<std::string>& list) { names("gngimpo", list, 12); }
    int32_t run(int32_t n) {
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = -1;
        OUTSAVI(false, kSaveOnly, n, status);
        return status;
    }
    std::vector<std::string> lines(const std::string& file) {
        std::istringstream in(fileContent(result_ / file));
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
    std::string node(int32_t i) { return boundaryNodeName(i == 2 ? "fix" : "rnd", 0, i == 1 ? 1 : 2, 1, 1); }
};

// The first run writes the present flows in the flow unit; the second finds
// them, lists stored and present flows with their difference and keeps the
// root mean square of the differences.
TEST_F(ImportFlows, FirstRunThenDifferences) {
    MODEL_TIME.flowUnit = 4;  // m3/d
    imports({node(3), node(1)});
    ASSERT_EQ(run(2), 0) << output();
    EXPECT_FALSE(fs::exists(result_ / "dq365"));
    EXPECT_EQ(lines("qi365"), (std::vector<std::string>{" Import        qimp_m3/d  ",
                                                        " " + node(3) + "  " + " 3.45600E+00",
                                                        " " + node(1) + "  " + " 1.29600E+02"}));
    EXPECT_NE(output().find("qi365"), std::string::npos);

    flows({1.6e-3f, -2.0e-4f, 2.0e-5f, 9.0f});
    ASSERT_EQ(run(2), 0) << output();
    const double d1 = (2.0e-5 - 4.0e-5), d2 = (1.6e-3 - 1.5e-3);
    const std::vector<std::string> dq = lines("dq365");
    ASSERT_EQ(dq.size(), 5u);
    EXPECT_EQ(dq[0], " Import        qimp_m3/d      qakt_m3/d      dq_m3/d");
    EXPECT_EQ(dq[1], " " + node(3) + "  " + " 3.45600E+00  0.17280E+01 -0.17280E+01");
    EXPECT_EQ(dq[2], " " + node(1) + "  " + " 1.29600E+02  0.13824E+03  0.86400E+01");
    EXPECT_EQ(dq[3], "");
    const double rms = std::sqrt(d1 * d1 + d2 * d2);
    EXPECT_NEAR(OUTPUT_RUN.importRms, rms, 1e-9);
    EXPECT_EQ(OUTPUT_RUN.importRmsMax, OUTPUT_RUN.importRms);
    EXPECT_EQ(dq[4], std::string(27, ' ') + "  Im Mittel:" + exponentText(OUTPUT_RUN.importRms * 86400.0, 13, 5));
    // The stored table stays as the first run wrote it.
    EXPECT_EQ(lines("qi365")[1], " " + node(3) + "  " + " 3.45600E+00");
}

// The header of the difference table of the flow unit m3/min has two
// blanks between its columns; a single import is its own mean.
TEST_F(ImportFlows, MinutesAndASingleImport) {
    MODEL_TIME.flowUnit = 2;
    imports({node(2)});
    ASSERT_EQ(run(1), 0) << output();
    EXPECT_EQ(lines("qi365")[0], " Import        qimp_m3/min");
    flows({1.5e-3f, -1.0e-4f, 4.0e-5f, 9.0f});
    ASSERT_EQ(run(1), 0) << output();
    EXPECT_EQ(lines("dq365")[0], " Import        qimp_m3/min  qakt_m3/min  dq_m3/min");
    EXPECT_NEAR(OUTPUT_RUN.importRms, 1.0e-4, 1e-9);
    EXPECT_TRUE(std::isfinite(OUTPUT_RUN.importRms));
}

// Imports whose order changed since the stored table, and an import that is
// no boundary node of the model, end the output with the path of the table.
TEST_F(ImportFlows, RunsThatCannotCompare) {
    imports({node(1), node(3)});
    ASSERT_EQ(run(2), 0) << output();
    imports({node(3), node(1)});
    const std::string stored = fileContent(result_ / "qi365");
    EXPECT_GT(run(2), 0);
    EXPECT_NE(output().find("Error: I/O-error during read:"), std::string::npos) << output();
    EXPECT_NE(output().find((result_ / "qi365").string()), std::string::npos) << output();
    EXPECT_EQ(tracebackNames().back(), "outsavi");
    EXPECT_FALSE(fs::exists(result_ / "dq365"));
    EXPECT_EQ(fileContent(result_ / "qi365"), stored);

    fs::remove(result_ / "qi365");
    imports({node(1), "brn   1  1 1"});
    EXPECT_GT(run(2), 0);
    EXPECT_NE(output().find("Error: I/O-error during write:"), std::string::npos) << output();
    EXPECT_NE(output().find((result_ / "qi365").string()), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(result_ / "qi365"));

    // A difference table that cannot be put in place (a folder stands at its
    // name) ends the output with its path.
    imports({node(1)});
    ASSERT_EQ(run(1), 0) << output();
    fs::create_directory(result_ / "dq365");
    EXPECT_GT(run(1), 0);
    EXPECT_NE(output().find("Error: I/O-error during write:"), std::string::npos) << output();
    EXPECT_NE(output().find((result_ / "dq365").string()), std::string::npos) << output();
    EXPECT_EQ(tracebackNames().back(), "outsavi");
    EXPECT_TRUE(fs::is_directory(result_ / "dq365"));
    EXPECT_EQ(entriesOf(result_), (std::vector<std::string>{"dq365", "qi365"}));  // no temporary file left
}

}  // namespace
