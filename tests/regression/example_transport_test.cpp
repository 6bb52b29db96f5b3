// A transport run of the bundled example, whose control data set carries
// one tracer (dispersivity 50 m, retardation 2) from a spill that holds a
// cell of the upper aquifer at 1 kg/m3: a copy of the example project
// cut to its first three months, run by the built engine as `make example`
// runs it. The run ends normally, carries the
// component through every interval, closes its mass balance, and its result
// tables show the tracer where it came in and nowhere above it. The same
// with its "#tracer" row switched off: the component then changes the
// density of the water, and every source but the spill still brings none
// of it (the recharge brought 1000 kg of it with every m3 of water, 4.6e8 kg
// a month), so the mass it carries is the tracer's, to the small change of
// the flow that one cell of 1001 kg/m3 makes.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "table_rewrite.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const fs::path kData = fs::path("talveron") / "example" / "data";

// Runs the example's first three months with or without its "#tracer" row
// and checks the run; the mass in the aquifer at its end into stored.
void carry(bool tracer, double& stored) {
    // A folder of this process: test runs of several build trees share /tmp.
    const fs::path work = fs::temp_directory_path() /
                          ("veldra_example_transport_" + std::to_string(::getpid()) + (tracer ? "" : "_density"));
    fs::remove_all(work);
    const fs::path project = work / "project";
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
    // The first three months of the run (of the year that brings the heads
    // to their steady state), with result tables at their end.
    regression::rewrite(project / kData / "example.dbf", {},
            [tracer](std::vector<std::string>& row) {
                if (row[0] == "#end") row[2] = "20190401";
                if (row[0] == "#tracer" && !tracer) row[1] = "n";
                return std::vector<std::string>{};
            },
            {});
    regression::rewrite(project / kData / "examrmas.dbf", {},
            [](std::vector<std::string>& row) {
                row[0] = "20190401";
                return std::vector<std::string>{};
            },
            {});
    if (testing::Test::HasFatalFailure()) return;

    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, work / "console.txt", error);
    const std::string protocol = readFile(project / "protokol.txt");
    ASSERT_EQ(status, 0) << error << readFile(work / "console.txt");
    // Every interval of the run carries the component: the three months.
    EXPECT_EQ(count(protocol, "Information: Migration from"), 3u) << protocol;
    // The mass balance of the run at its end closes.
    std::smatch m;
    const std::regex mass("Mass in aquifer at[^:]*:\\s*([-+0-9.E]+) kg"), balance("mass balance error\\s*:\\s*([-+0-9.E]+) kg");
    ASSERT_TRUE(std::regex_search(protocol, m, mass)) << protocol;
    stored = std::stod(m[1]);
    ASSERT_TRUE(std::regex_search(protocol, m, balance)) << protocol;
    EXPECT_GT(stored, 0.0);
    EXPECT_LE(std::fabs(std::stod(m[1])), 1e-6 * stored);
    // The result table at the end of the run: every concentration between
    // 0 and the spill's 1 kg/m3, the spill's cell at 1, and the tracer in
    // the cell of GWM 1 west of it, where its water flows.
    DBFHandle table = DBFOpen((project / "result" / "db201904.01" / "examres0.dbf").string().c_str(), "rb");
    ASSERT_NE(table, nullptr);
    const int rh = DBFGetFieldIndex(table, "RH1"), column = DBFGetFieldIndex(table, "IS"),
              row = DBFGetFieldIndex(table, "JZ"), layer = DBFGetFieldIndex(table, "MG");
    ASSERT_GE(rh, 0);
    double spill = -1.0, well = -1.0;
    for (int r = 0; r < DBFGetRecordCount(table); ++r) {
        const double c = DBFReadDoubleAttribute(table, r, rh);
        EXPECT_GE(c, 0.0);
        EXPECT_LE(c, 1.0 + 1e-6);
        if (DBFReadIntegerAttribute(table, r, row) != 41 || DBFReadIntegerAttribute(table, r, layer) != 1) continue;
        if (DBFReadIntegerAttribute(table, r, column) == 21) spill = c;
        if (DBFReadIntegerAttribute(table, r, column) == 20) well = c;
    }
    DBFClose(table);
    EXPECT_NEAR(spill, 1.0, 1e-6);
    EXPECT_GT(well, 0.0);
    EXPECT_LT(well, 0.1);
    fs::remove_all(work);
}

TEST(ExampleTransport, TheExampleCarriesATracerAndTheSameComponentWithDensity) {
    double tracer = -1.0, density = -1.0;
    {
        SCOPED_TRACE("with #tracer");
        carry(true, tracer);
    }
    {
        SCOPED_TRACE("without #tracer");
        carry(false, density);
    }
    EXPECT_NEAR(density, tracer, 0.01 * tracer);
}

}  // namespace
